#include "OrderedBlocks.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdlib>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace velorin::platform::scenefile::detail {

namespace {

/// Worker threads from ZORSCENE_WRITE_THREADS (a whole number from 1), else from the machine.
unsigned MachineThreads() {
    if (const char* given = std::getenv("ZORSCENE_WRITE_THREADS")) {
        char* end = nullptr;
        const unsigned long threads = std::strtoul(given, &end, 10);
        if (end != given && *end == '\0' && threads >= 1)
            return static_cast<unsigned>(std::min<unsigned long>(threads, 64));
    }
    const unsigned processors = std::thread::hardware_concurrency();
    return std::clamp(processors, 1u, kMaxWriteThreads);
}

WriteThreading& Override() {
    static WriteThreading threading;
    return threading;
}

/// The state shared by the workers and the calling thread of one EncodeInOrder. Block b is
/// made in slot b % slots, and only once block b - slots was handed on.
class BlockRun {
public:
    BlockRun(std::size_t count, const BlockEncoder& encode, std::size_t window)
        : mCount(count), mWindow(window), mSlots(new Slot[window]), mEncode(encode) {}

    void Work(unsigned worker) {
        for (;;) {
            std::size_t block = 0;
            {
                std::unique_lock<std::mutex> lock(mMutex);
                ++mIdle;
                mWorkable.wait(lock, [&] { return mStop || mNext >= mCount || Free(mNext); });
                --mIdle;
                if (mStop || mNext >= mCount) return;
                block = mNext++;
            }
            Slot& slot = mSlots[block % mWindow];
            try {
                mEncode(worker, block, slot.out);
            } catch (...) {
                slot.fault = std::current_exception();
            }
            bool awaited = false;
            {
                std::lock_guard<std::mutex> lock(mMutex);
                slot.ready = true;
                awaited = mAwaited == block;
            }
            // Waking a thread is a system call: only one that waits is woken.
            if (awaited) mReady.notify_one();
        }
    }

    /// Hands the blocks to take in order as they are finished.
    void Hand(const BlockTaker& take) {
        for (std::size_t block = 0; block < mCount; ++block) {
            Slot& slot = mSlots[block % mWindow];
            {
                std::unique_lock<std::mutex> lock(mMutex);
                mAwaited = block;
                mReady.wait(lock, [&] { return slot.ready; });
                mAwaited = kNone;
            }
            if (slot.fault) std::rethrow_exception(slot.fault);
            take(slot.out);
            slot.out.Clear();
            bool idle = false;
            {
                std::lock_guard<std::mutex> lock(mMutex);
                slot.ready = false;
                ++mHanded;
                idle = mIdle > 0;
            }
            // The slot freed takes one block more.
            if (idle) mWorkable.notify_one();
        }
    }

    void Stop() {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mStop = true;
        }
        mWorkable.notify_all();
    }

private:
    struct Slot {
        TextOutput out{1 << 16};
        std::exception_ptr fault;
        bool ready = false;
    };

    static constexpr std::size_t kNone = ~std::size_t(0);

    bool Free(std::size_t block) const { return block < mHanded + mWindow; }

    const std::size_t mCount;
    const std::size_t mWindow;
    std::unique_ptr<Slot[]> mSlots;
    const BlockEncoder& mEncode;
    std::mutex mMutex;
    std::condition_variable mWorkable;  // a block may be taken, or the run stops
    std::condition_variable mReady;     // a block is finished
    std::size_t mNext = 0;              // the next block to take
    std::size_t mHanded = 0;            // the blocks handed on
    std::size_t mAwaited = kNone;       // the block the calling thread waits for
    unsigned mIdle = 0;                 // workers waiting for a block to take
    bool mStop = false;
};

/// Ends the workers of a run, however it ends.
class Workers {
public:
    explicit Workers(BlockRun& run) : mRun(run) {}
    ~Workers() {
        mRun.Stop();
        for (std::thread& thread : mThreads) thread.join();
    }
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    /// Starts up to count workers; fewer when the system runs out of threads.
    void Start(unsigned count) {
        for (unsigned worker = 0; worker < count; ++worker) {
            try {
                mThreads.emplace_back([this, worker] { mRun.Work(worker); });
            } catch (const std::system_error&) {
                return;
            }
        }
    }
    bool Any() const { return !mThreads.empty(); }

private:
    BlockRun& mRun;
    std::vector<std::thread> mThreads;
};

/// The texts between the thread making them and the thread handing them to the sink, and the
/// buffers that come back for the maker to reuse.
class TextRelay {
public:
    /// Thrown by Put once the sink has failed: the maker stops there.
    struct Stopped {};

    /// Queues out's text and gives out a buffer that came back (the best fit), or a new one.
    void Put(TextOutput& out) {
        TextOutput::Text room;
        {
            std::unique_lock<std::mutex> lock(mMutex);
            mRoomWaited = true;
            mRoom.wait(lock, [&] { return mSinkFault || mQueue.size() < kRelayDepth; });
            mRoomWaited = false;
            if (mSinkFault) throw Stopped{};
            room = FitFor(out.Capacity());
        }
        if (!room.data) {
            room.data.reset(new char[out.Capacity()]);
            room.capacity = out.Capacity();
        }
        TextOutput::Text text = out.Exchange(std::move(room));
        bool waited = false;
        {
            const std::lock_guard<std::mutex> lock(mMutex);
            mQueue.push_back(std::move(text));
            waited = mReadyWaited;
        }
        // Waking a thread is a system call: only a waiting one is woken.
        if (waited) mReady.notify_one();
    }

    /// No text follows: the sink's thread ends once the queue is empty.
    void Close() {
        {
            const std::lock_guard<std::mutex> lock(mMutex);
            mClosed = true;
        }
        mReady.notify_one();
    }

    /// On the sink's thread: hands the texts to sink in order until Close. What sink throws is
    /// kept for the maker, and ends the handing.
    void Deliver(const TextSink& sink) {
        for (;;) {
            TextOutput::Text text;
            bool waited = false;
            {
                std::unique_lock<std::mutex> lock(mMutex);
                mReadyWaited = true;
                mReady.wait(lock, [&] { return mClosed || !mQueue.empty(); });
                mReadyWaited = false;
                if (mQueue.empty()) return;
                text = std::move(mQueue.front());
                mQueue.pop_front();
                waited = mRoomWaited;
            }
            if (waited) mRoom.notify_one();
            try {
                sink(std::string_view(text.data.get(), text.size));
            } catch (...) {
                {
                    const std::lock_guard<std::mutex> lock(mMutex);
                    mSinkFault = std::current_exception();
                }
                mRoom.notify_one();
                return;
            }
            const std::lock_guard<std::mutex> lock(mMutex);
            mFree.push_back(std::move(text));
        }
    }

    /// Once the sink's thread has ended: what the sink threw, or null.
    std::exception_ptr SinkFault() const { return mSinkFault; }

private:
    /// The smallest buffer come back that holds capacity, or none; without one, the smallest
    /// goes, so that no more buffers are kept than texts can wait.
    TextOutput::Text FitFor(std::size_t capacity) {
        std::size_t best = mFree.size();
        std::size_t smallest = mFree.size();
        for (std::size_t i = 0; i < mFree.size(); ++i) {
            const std::size_t room = mFree[i].capacity;
            if (room >= capacity && (best == mFree.size() || room < mFree[best].capacity)) best = i;
            if (smallest == mFree.size() || room < mFree[smallest].capacity) smallest = i;
        }
        TextOutput::Text room;
        if (best < mFree.size()) {
            room = std::move(mFree[best]);
            mFree.erase(mFree.begin() + static_cast<std::ptrdiff_t>(best));
        } else if (smallest < mFree.size()) {
            mFree.erase(mFree.begin() + static_cast<std::ptrdiff_t>(smallest));
        }
        return room;
    }

    std::mutex mMutex;
    std::condition_variable mRoom;   // a text left the queue, or the sink failed
    std::condition_variable mReady;  // a text was queued, or the maker closed
    std::deque<TextOutput::Text> mQueue;
    std::vector<TextOutput::Text> mFree;  // buffers back from the sink
    std::exception_ptr mSinkFault;
    bool mRoomWaited = false;   // the maker waits for room
    bool mReadyWaited = false;  // the sink's thread waits for a text
    bool mClosed = false;
};

}  // namespace

void SinkAside(const std::function<void(const BlockTaker& put)>& make, const TextSink& sink) {
    TextRelay relay;
    std::thread writer;
    try {
        writer = std::thread([&] { relay.Deliver(sink); });
    } catch (const std::system_error&) {
        make([&](TextOutput& out) { sink(out.View()); });
        return;
    }
    // The sink's fault comes first: the one-thread writer would have met it before going on.
    const auto finish = [&] {
        relay.Close();
        writer.join();
        if (const std::exception_ptr fault = relay.SinkFault()) std::rethrow_exception(fault);
    };
    try {
        make([&](TextOutput& out) { relay.Put(out); });
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

WriteThreading CurrentWriteThreading() {
    static const unsigned machine = MachineThreads();
    WriteThreading threading = Override();
    if (threading.threads == 0) threading.threads = machine;
    if (threading.objectsPerBlock == 0) threading.objectsPerBlock = kObjectsPerBlock;
    if (threading.connectionsPerBlock == 0) threading.connectionsPerBlock = kConnectionsPerBlock;
    if (threading.relayFrom == 0) threading.relayFrom = kRelayFrom;
    return threading;
}

void OverrideWriteThreading(const WriteThreading& threading) {
    Override() = threading;
}

void EncodeInOrder(std::size_t count, unsigned threads, const BlockEncoder& encode,
                   const BlockTaker& take) {
    if (threads > 1 && count >= kMinBlocks) {
        // Two blocks a worker: each can start the next while the one it made waits its turn.
        BlockRun run(count, encode, 2 * std::size_t(threads));
        Workers workers(run);
        workers.Start(static_cast<unsigned>(std::min<std::size_t>(threads, count)));
        if (workers.Any()) {
            run.Hand(take);
            return;
        }
    }
    TextOutput out(1 << 16);
    for (std::size_t block = 0; block < count; ++block) {
        encode(0, block, out);
        take(out);
        out.Clear();
    }
}

void RunInBlocks(std::size_t count, unsigned threads,
                 const std::function<void(std::size_t block)>& run) {
    std::atomic<std::size_t> next{0};
    std::mutex faultMutex;
    std::exception_ptr fault;
    const auto work = [&] {
        for (std::size_t block = next++; block < count; block = next++) {
            try {
                run(block);
            } catch (...) {
                const std::lock_guard<std::mutex> lock(faultMutex);
                if (!fault) fault = std::current_exception();
            }
        }
    };
    std::vector<std::thread> workers;
    const auto helpers = static_cast<unsigned>(std::min<std::size_t>(threads, count));
    for (unsigned i = 1; i < helpers; ++i) {
        try {
            workers.emplace_back(work);
        } catch (const std::system_error&) {
            break;
        }
    }
    // The calling thread takes its share too.
    work();
    for (std::thread& worker : workers) worker.join();
    if (fault) std::rethrow_exception(fault);
}

}  // namespace velorin::platform::scenefile::detail
