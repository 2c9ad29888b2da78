// The structural scan of an array of records and the threads that decode them.

#include "ObjectBatches.h"

#include <algorithm>
#include <array>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velorin::platform::scenefile::detail {

namespace {

using ByteSet = std::array<bool, 256>;

constexpr ByteSet SetOf(std::string_view bytes) {
    ByteSet set{};
    for (const char c : bytes) set[static_cast<unsigned char>(c)] = true;
    return set;
}

// The bytes that the scan stops at.
constexpr ByteSet kStructural = SetOf("\"\\{}[]");

bool In(const ByteSet& set, char c) {
    return set[static_cast<unsigned char>(c)];
}

/// Items handed to a thread at a time: enough to make the lock rare, few enough to share a
/// batch fairly.
constexpr std::size_t kChunk = 32;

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

/// The scan's state inside one item: the nesting, and whether it stands in a string.
struct ObjectSpans::Scan {
    int depth = 0;
    bool inString = false;

    /// Takes the byte c met at; true when it closes the item. An escape in a string moves at
    /// onto the escaped byte, which is passed over with it.
    bool Take(char c, std::size_t& at) {
        if (c == '\\') {
            if (inString) ++at;
        } else if (c == '"') {
            inString = !inString;
        } else if (inString) {
            // Braces and brackets in strings count for nothing.
        } else if (c == '{' || c == '[') {
            if (++depth > kMaxDepth) throw SpansRefused{};
        } else if (c == '}' || c == ']') {
            return --depth == 0;
        }
        return false;
    }
};

std::string_view ObjectSpans::ScanObject() {
    const std::size_t start = mPosition;
    if (start >= mText.size() || mText[start] != '{') throw SpansRefused{};
    Scan scan;
    std::size_t at = ScanBlocks(start, scan);
    if (at == kClosed) return mText.substr(start, mPosition - start);
    for (; at < mText.size(); ++at) {
        if (!In(kStructural, mText[at])) continue;
        if (scan.Take(mText[at], at)) {
            mPosition = at + 1;
            return mText.substr(start, mPosition - start);
        }
    }
    throw SpansRefused{};
}

/// The scan sixteen bytes at a time, where the processor has the instructions for it: a mask
/// of the bytes that matter, then one step per byte of the mask. Gives kClosed (and
/// mPosition past the item) when the item ends within the blocks, else the offset where the
/// byte-by-byte scan goes on.
std::size_t ObjectSpans::ScanBlocks(std::size_t at, Scan& scan) {
#if defined(__SSE2__)
    const char* const text = mText.data();
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    // "[" and "]" differ from "{" and "}" in the bit 0x20 only.
    const __m128i caseBit = _mm_set1_epi8(0x20);
    const __m128i open = _mm_set1_epi8('{');
    const __m128i close = _mm_set1_epi8('}');
    while (at + 16 <= mText.size()) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
        const __m128i folded = _mm_or_si128(block, caseBit);
        const __m128i found = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(block, quote), _mm_cmpeq_epi8(block, backslash)),
            _mm_or_si128(_mm_cmpeq_epi8(folded, open), _mm_cmpeq_epi8(folded, close)));
        auto mask = static_cast<unsigned>(_mm_movemask_epi8(found));
        std::size_t next = at + 16;
        while (mask != 0) {
            std::size_t byte = at + static_cast<std::size_t>(__builtin_ctz(mask));
            mask &= mask - 1;
            const bool escape = scan.inString && text[byte] == '\\';
            if (scan.Take(text[byte], byte)) {
                mPosition = byte + 1;
                return kClosed;
            }
            if (escape) {
                // byte is the escaped one now: the scan goes on after it.
                next = byte + 1;
                break;
            }
        }
        at = next;
    }
#else
    (void)scan;
#endif
    return at;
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

std::size_t DecodePool::Start(std::size_t items) {
    std::size_t number = 0;
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        number = mStarted++;
        Batch& batch = mBatches.emplace_back();
        batch.number = number;
        batch.items = items;
    }
    mWork.notify_all();
    return number;
}

bool DecodePool::Wait() {
    std::unique_lock<std::mutex> lock(mMutex);
    Batch& batch = mBatches.front();
    while (batch.next < batch.items) RunChunk(0, batch, lock);
    mFinished.wait(lock, [&batch] { return batch.done == batch.items; });
    const bool decoded = !batch.failed;
    mBatches.pop_front();
    return decoded;
}

DecodePool::Batch* DecodePool::Open() {
    for (Batch& batch : mBatches)
        if (batch.next < batch.items) return &batch;
    return nullptr;
}

void DecodePool::Work(std::size_t worker) {
    std::unique_lock<std::mutex> lock(mMutex);
    for (;;) {
        Batch* batch = nullptr;
        mWork.wait(lock, [&] { return mStop || (batch = Open()) != nullptr; });
        if (mStop) return;
        RunChunk(worker, *batch, lock);
    }
}

/// Takes the next items of the batch under the lock and decodes them without it. The batch
/// stays in place meanwhile: it is forgotten only once all its items are done.
void DecodePool::RunChunk(std::size_t worker, Batch& batch, std::unique_lock<std::mutex>& lock) {
    const std::size_t from = batch.next;
    const std::size_t to = std::min(batch.items, from + kChunk);
    batch.next = to;
    const std::size_t number = batch.number;
    bool decoded = !batch.failed;
    lock.unlock();
    try {
        for (std::size_t item = from; item < to && decoded; ++item)
            decoded = mDecode(worker, number, item);
    } catch (...) {
        decoded = false;
    }
    lock.lock();
    if (!decoded) batch.failed = true;
    batch.done += to - from;
    if (batch.done == batch.items) mFinished.notify_all();
}

}  // namespace velorin::platform::scenefile::detail
