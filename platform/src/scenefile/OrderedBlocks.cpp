#include "OrderedBlocks.h"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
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
                mWorkable.wait(lock, [&] { return mStop || mNext >= mCount || Free(mNext); });
                if (mStop || mNext >= mCount) return;
                block = mNext++;
            }
            Slot& slot = mSlots[block % mWindow];
            try {
                mEncode(worker, block, slot.out);
            } catch (...) {
                slot.fault = std::current_exception();
            }
            {
                std::lock_guard<std::mutex> lock(mMutex);
                slot.ready = true;
            }
            mReady.notify_one();
        }
    }

    /// Hands the blocks to take in order as they are finished.
    void Hand(const BlockTaker& take) {
        for (std::size_t block = 0; block < mCount; ++block) {
            Slot& slot = mSlots[block % mWindow];
            {
                std::unique_lock<std::mutex> lock(mMutex);
                mReady.wait(lock, [&] { return slot.ready; });
            }
            if (slot.fault) std::rethrow_exception(slot.fault);
            take(slot.out);
            slot.out.Clear();
            {
                std::lock_guard<std::mutex> lock(mMutex);
                slot.ready = false;
                ++mHanded;
            }
            mWorkable.notify_all();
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

}  // namespace

WriteThreading CurrentWriteThreading() {
    static const unsigned machine = MachineThreads();
    WriteThreading threading = Override();
    if (threading.threads == 0) threading.threads = machine;
    if (threading.objectsPerBlock == 0) threading.objectsPerBlock = kObjectsPerBlock;
    if (threading.connectionsPerBlock == 0) threading.connectionsPerBlock = kConnectionsPerBlock;
    return threading;
}

void OverrideWriteThreading(const WriteThreading& threading) {
    Override() = threading;
}

void EncodeInOrder(std::size_t count, unsigned threads, const BlockEncoder& encode,
                   const BlockTaker& take) {
    if (threads > 1 && count > 1) {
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

}  // namespace velorin::platform::scenefile::detail
