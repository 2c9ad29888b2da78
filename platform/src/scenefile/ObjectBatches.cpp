// The structural scan of an array of records and the threads that decode them.

#include "ObjectBatches.h"

#include <algorithm>
#include <array>

namespace velorin::platform::scenefile::detail {

namespace {

using ByteSet = std::array<bool, 256>;

constexpr ByteSet SetOf(std::string_view bytes) {
    ByteSet set{};
    for (const char c : bytes) set[static_cast<unsigned char>(c)] = true;
    return set;
}

// What the scan stops at outside strings, and inside them.
constexpr ByteSet kStructural = SetOf("\"{}[]");
constexpr ByteSet kStringEnd = SetOf("\"\\");

bool In(const ByteSet& set, char c) {
    return set[static_cast<unsigned char>(c)];
}

/// Items handed to a thread at a time: enough to make the lock rare, few enough to share a
/// batch fairly.
constexpr std::size_t kChunk = 4;

}  // namespace

ObjectSpans::ObjectSpans(std::string_view text, std::size_t open) : mText(text) {
    if (open >= text.size() || text[open] != '[') throw SpansRefused{};
    mPosition = open + 1;
    SkipSpace();
    if (mPosition < mText.size() && mText[mPosition] == ']') {
        ++mPosition;
        mDone = true;
    }
}

void ObjectSpans::SkipSpace() {
    while (mPosition < mText.size()) {
        const char c = mText[mPosition];
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t') return;
        ++mPosition;
    }
}

bool ObjectSpans::Next(std::vector<std::string_view>& spans, std::size_t bytes) {
    spans.clear();
    std::size_t taken = 0;
    while (!mDone && (spans.empty() || taken < bytes)) {
        spans.push_back(ScanObject());
        taken += spans.back().size();
        PassSeparator();
    }
    return !spans.empty();
}

std::string_view ObjectSpans::ScanObject() {
    const std::size_t start = mPosition;
    if (start >= mText.size() || mText[start] != '{') throw SpansRefused{};
    const char* const text = mText.data();
    const std::size_t size = mText.size();
    std::size_t at = start;
    int depth = 0;
    for (;;) {
        while (at < size && !In(kStructural, text[at])) ++at;
        if (at >= size) throw SpansRefused{};
        const char c = text[at++];
        if (c == '"') {
            at = PassString(at);
        } else if (c == '{' || c == '[') {
            if (++depth > kMaxDepth) throw SpansRefused{};
        } else if (--depth == 0) {
            mPosition = at;
            return mText.substr(start, at - start);
        }
    }
}

std::size_t ObjectSpans::PassString(std::size_t at) const {
    const char* const text = mText.data();
    const std::size_t size = mText.size();
    for (;;) {
        while (at < size && !In(kStringEnd, text[at])) ++at;
        if (at >= size) throw SpansRefused{};
        if (text[at] == '"') return at + 1;
        at += 2;  // the escaped byte, whatever it is, ends no string
    }
}

void ObjectSpans::PassSeparator() {
    SkipSpace();
    if (mPosition < mText.size() && mText[mPosition] == ',') {
        ++mPosition;
        SkipSpace();
        return;
    }
    if (mPosition < mText.size() && mText[mPosition] == ']') {
        ++mPosition;
        mDone = true;
        return;
    }
    throw SpansRefused{};
}

DecodePool::DecodePool(std::size_t workers, Decode decode) : mDecode(std::move(decode)) {
    mThreads.reserve(workers);
    try {
        for (std::size_t worker = 1; worker <= workers; ++worker)
            mThreads.emplace_back([this, worker] { Work(worker); });
    } catch (...) {
        Stop();
        throw;
    }
}

DecodePool::~DecodePool() {
    Stop();
}

void DecodePool::Stop() {
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        mStop = true;
    }
    mWork.notify_all();
    for (std::thread& thread : mThreads) thread.join();
    mThreads.clear();
}

void DecodePool::Start(std::size_t items) {
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        mItems = items;
        mNext = 0;
        mDone = 0;
        mFailed = false;
    }
    mWork.notify_all();
}

bool DecodePool::Wait() {
    std::unique_lock<std::mutex> lock(mMutex);
    while (mNext < mItems) RunChunk(0, lock);
    mFinished.wait(lock, [this] { return mDone == mItems; });
    return !mFailed;
}

void DecodePool::Work(std::size_t worker) {
    std::unique_lock<std::mutex> lock(mMutex);
    for (;;) {
        mWork.wait(lock, [this] { return mStop || mNext < mItems; });
        if (mStop) return;
        RunChunk(worker, lock);
    }
}

/// Takes the next items under the lock and decodes them without it.
void DecodePool::RunChunk(std::size_t worker, std::unique_lock<std::mutex>& lock) {
    const std::size_t from = mNext;
    const std::size_t to = std::min(mItems, from + kChunk);
    mNext = to;
    bool decoded = !mFailed;
    lock.unlock();
    try {
        for (std::size_t item = from; item < to && decoded; ++item) decoded = mDecode(worker, item);
    } catch (...) {
        decoded = false;
    }
    lock.lock();
    if (!decoded) mFailed = true;
    mDone += to - from;
    if (mDone == mItems) mFinished.notify_all();
}

}  // namespace velorin::platform::scenefile::detail
