#pragma once

// Text made in blocks on worker threads and handed on in block order. A writer cuts its output
// into blocks that can be made independently (ranges of objects, ranges of connections), each
// worker makes the next block not taken yet into a buffer of its own, and the calling thread
// hands the finished blocks to the sink strictly in order. Only a few blocks are made ahead of
// the sink, so the memory held stays a few blocks whatever the size of the text.

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "TextOutput.h"
#include "zorscene/Export.h"

namespace velorin::platform::scenefile::detail {

/// How the scene writer spreads its work over threads. Zero fields take the default.
struct WriteThreading {
    /// Worker threads: by default the environment variable ZORSCENE_WRITE_THREADS (read once),
    /// else one per processor, at most kMaxWriteThreads. One makes every block on the calling
    /// thread.
    unsigned threads = 0;
    /// The objects, and the connections, of one block. Lists of fewer than kMinBlocks blocks
    /// are written on the calling thread: starting and waking threads costs more than they
    /// save there.
    std::size_t objectsPerBlock = 0;
    std::size_t connectionsPerBlock = 0;
    /// Scenes whose documents have at least this many members, written to a sink with more
    /// than one thread, hand their text to the sink on a thread of its own while the calling
    /// thread goes on making it (writing a file is as long as making its text). Smaller
    /// scenes call the sink from the calling thread, between the blocks.
    std::size_t relayFrom = 0;
};

constexpr unsigned kMaxWriteThreads = 8;
constexpr std::size_t kObjectsPerBlock = 1024;
constexpr std::size_t kConnectionsPerBlock = 4096;
constexpr std::size_t kMinBlocks = 8;
constexpr std::size_t kRelayFrom = kMinBlocks * kObjectsPerBlock;
/// Texts made aside and not yet handed to the sink; the maker waits when there are more.
constexpr std::size_t kRelayDepth = 4;

/// The threading of the next write: the override when one is set, every field filled in.
WriteThreading CurrentWriteThreading();
/// Makes every later write use threading instead of the machine's (tests compare the bytes of
/// one thread and of several, with blocks small enough to make many). A default WriteThreading
/// goes back to the machine's. Not to be called while a scene is being written.
ZORSCENEFILE_API void OverrideWriteThreading(const WriteThreading& threading);

/// Makes a block: encode(worker, block, out) appends block's text to out. worker (below the
/// thread count) tells which thread it runs on, so that each can keep state of its own.
using BlockEncoder = std::function<void(unsigned worker, std::size_t block, TextOutput& out)>;
/// Takes a finished block; out is cleared once the call returns.
using BlockTaker = std::function<void(TextOutput& out)>;

/// Makes blocks 0 to count - 1 with encode on up to threads threads (on the calling thread alone
/// for fewer than kMinBlocks blocks) and hands each to take, in block order, on the calling
/// thread. The first block (in block order) whose encode throws
/// ends the run: every block before it reaches take, its exception goes on, and no block after
/// it is handed on; what take throws goes on the same way. Every thread has ended when this
/// returns or throws.
void EncodeInOrder(std::size_t count, unsigned threads, const BlockEncoder& encode,
                   const BlockTaker& take);

/// The sink a writer's text finally goes to, on the thread that called the writer.
using TextSink = std::function<void(std::string_view text)>;

/// Runs make on the calling thread, handing it put, which queues a finished text (and leaves
/// the output empty, with room as large); meanwhile a thread of its own hands each text to sink
/// in the order put, one call at a time, and gives the buffer back to make again. At most
/// kRelayDepth texts wait: put waits for the sink beyond that. Returns once every text has
/// reached sink and its thread has ended. What sink throws ends the run (put throws in make)
/// and goes on; what make throws goes on once the texts put before it reached sink. When no
/// thread can be started, put hands each text to sink on the calling thread.
void SinkAside(const std::function<void(const BlockTaker& put)>& make, const TextSink& sink);

/// Runs run(block) for blocks 0 to count - 1 on up to threads threads (the calling thread
/// waits), in no particular order; every thread has ended when this returns. The first
/// exception a block throws goes on once all have ended.
void RunInBlocks(std::size_t count, unsigned threads,
                 const std::function<void(std::size_t block)>& run);

/// Blocks that the calling thread hands over one by one while it goes on working (the jobs),
/// made on worker threads and handed to the taker in order, on the calling thread, whenever
/// it asks. The workers start once kMinBlocks blocks are handed over, so a short list is made
/// on the calling thread at the end; with one thread, each block is made as it is handed over.
/// At most a few blocks a worker wait to be handed on: handing over more waits for the oldest.
template <class Job>
class BlockPipeline {
public:
    /// Makes a block: appends job's text to out, on thread worker (below the thread count).
    using Encoder = std::function<void(unsigned worker, Job& job, TextOutput& out)>;

    BlockPipeline(unsigned threads, Encoder encode, BlockTaker take)
        : mThreads(std::max(threads, 1u)),
          mWindow(std::max<std::size_t>(2 * std::size_t(mThreads), kMinBlocks)),
          mSlots(new Slot[mWindow]),
          mEncode(std::move(encode)),
          mTake(std::move(take)) {}
    ~BlockPipeline() { StopWorkers(); }
    BlockPipeline(const BlockPipeline&) = delete;
    BlockPipeline& operator=(const BlockPipeline&) = delete;

    /// Hands over the next block, and hands on the blocks finished by now.
    void Add(Job job) {
        if (mThreads == 1) {
            mEncode(0, job, mSlots[0].out);
            mTake(mSlots[0].out);
            mSlots[0].out.Clear();
            return;
        }
        while (mAdded - mHanded >= mWindow) {
            if (mWorkers.empty())
                Drain();  // no thread could be started
            else
                HandNext();
        }
        Slot& slot = mSlots[mAdded % mWindow];
        slot.job = std::move(job);
        bool idle = false;
        {
            const std::lock_guard<std::mutex> lock(mMutex);
            ++mAdded;
            idle = mIdle > 0;
        }
        if (idle) mWorkable.notify_one();
        if (mWorkers.empty() && mAdded - mHanded >= kMinBlocks) StartWorkers();
        HandFinished();
    }

    /// Waits for every block handed over and hands each on: nothing runs on the workers
    /// afterwards until the next Add.
    void Drain() {
        if (mWorkers.empty()) {
            // Too few blocks for the workers: made here, and the workers, once started, begin
            // after them.
            for (; mHanded < mAdded; ++mHanded) {
                Slot& slot = mSlots[mHanded % mWindow];
                mEncode(0, slot.job, slot.out);
                mTake(slot.out);
                slot.out.Clear();
                slot.job = Job();
            }
            mNext = mAdded;
            return;
        }
        while (mHanded < mAdded) HandNext();
    }

private:
    struct Slot {
        Job job;
        TextOutput out{1 << 16};
        std::exception_ptr fault;
        bool ready = false;
    };
    static constexpr std::size_t kNone = ~std::size_t(0);

    void StartWorkers() {
        for (unsigned worker = 0; worker < mThreads; ++worker) {
            try {
                mWorkers.emplace_back([this, worker] { Work(worker); });
            } catch (const std::system_error&) {
                break;
            }
        }
    }

    void StopWorkers() {
        {
            const std::lock_guard<std::mutex> lock(mMutex);
            mStop = true;
        }
        mWorkable.notify_all();
        for (std::thread& worker : mWorkers) worker.join();
        mWorkers.clear();
    }

    void Work(unsigned worker) {
        for (;;) {
            std::size_t block = 0;
            {
                std::unique_lock<std::mutex> lock(mMutex);
                ++mIdle;
                mWorkable.wait(lock, [&] { return mStop || mNext < mAdded; });
                --mIdle;
                if (mStop) return;
                block = mNext++;
            }
            Slot& slot = mSlots[block % mWindow];
            try {
                mEncode(worker, slot.job, slot.out);
            } catch (...) {
                slot.fault = std::current_exception();
            }
            bool awaited = false;
            {
                const std::lock_guard<std::mutex> lock(mMutex);
                slot.ready = true;
                awaited = mAwaited == block;
            }
            // Waking a thread is a system call: only a waiting one is woken.
            if (awaited) mReady.notify_one();
        }
    }

    /// Hands on the oldest block not handed on yet, waiting for it.
    void HandNext() {
        Slot& slot = mSlots[mHanded % mWindow];
        {
            std::unique_lock<std::mutex> lock(mMutex);
            mAwaited = mHanded;
            mReady.wait(lock, [&] { return slot.ready; });
            mAwaited = kNone;
        }
        Hand(slot);
    }

    /// Hands on the oldest blocks as long as they are finished.
    void HandFinished() {
        while (mHanded < mAdded) {
            Slot& slot = mSlots[mHanded % mWindow];
            {
                const std::lock_guard<std::mutex> lock(mMutex);
                if (!slot.ready) return;
            }
            Hand(slot);
        }
    }

    void Hand(Slot& slot) {
        if (slot.fault) std::rethrow_exception(slot.fault);
        mTake(slot.out);
        slot.out.Clear();
        slot.job = Job();
        const std::lock_guard<std::mutex> lock(mMutex);
        slot.ready = false;
        ++mHanded;
    }

    const unsigned mThreads;
    const std::size_t mWindow;
    std::unique_ptr<Slot[]> mSlots;
    const Encoder mEncode;
    const BlockTaker mTake;
    std::vector<std::thread> mWorkers;
    std::mutex mMutex;
    std::condition_variable mWorkable;  // a block was handed over, or the workers stop
    std::condition_variable mReady;     // the block awaited is finished
    std::size_t mAdded = 0;             // blocks handed over
    std::size_t mNext = 0;              // the next block a worker takes
    std::size_t mHanded = 0;            // blocks handed on (the calling thread's alone)
    std::size_t mAwaited = kNone;
    unsigned mIdle = 0;
    bool mStop = false;
};

}  // namespace velorin::platform::scenefile::detail
