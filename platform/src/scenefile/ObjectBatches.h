#pragma once

// Reading the records of a JSON array of objects on several threads: a scan that finds where
// each record's text begins and ends without reading it, and a pool of threads that decode a
// batch of such texts while the thread that started them waits for them or does other work.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

namespace velorin::platform::scenefile::detail {

/// Thrown by ObjectSpans for a text it does not take: the caller then reads the text the
/// one-pass way, which reports whatever is wrong with it.
struct SpansRefused {};

/// Finds the items of a JSON array of objects by their braces and brackets, passing strings by
/// their quotes and escapes. It checks nothing else: every item is read in full later, and an
/// item that is not one well-formed object is refused then, so the items found are the
/// array's own whenever the array is well formed. Anything but objects separated by commas, or
/// nesting deeper than kMaxDepth, is refused (SpansRefused).
class ObjectSpans {
public:
    static constexpr int kMaxDepth = 64;

    /// open: the offset of the array's "[" in text.
    ObjectSpans(std::string_view text, std::size_t open);

    /// Replaces spans with the next items, as many as make up bytes of text (one at least);
    /// false once the array has no more.
    bool Next(std::vector<std::string_view>& spans, std::size_t bytes);
    /// Once Next gave false: the offset just past the array's "]".
    std::size_t End() const { return mPosition; }

private:
    struct Scan;
    static constexpr std::size_t kClosed = std::string_view::npos;

    std::string_view ScanObject();
    std::size_t ScanBlocks(std::size_t at, Scan& scan);
    void PassSeparator();
    void SkipSpace();

    std::string_view mText;
    std::size_t mPosition = 0;
    bool mDone = false;
};

/// Threads that decode the items of batches, the oldest batch first. Batches are numbered
/// from 0 in the order they are started; decode(worker, batch, item) decodes item number item
/// of batch number batch. worker is 0 on the thread that waits, 1 to workers on the pool's
/// own. It gives false (or throws) when the item cannot be decoded; the other items of the
/// batch are then passed over.
class DecodePool {
public:
    using Decode = std::function<bool(std::size_t worker, std::size_t batch, std::size_t item)>;

    DecodePool(std::size_t workers, Decode decode);
    DecodePool(const DecodePool&) = delete;
    DecodePool& operator=(const DecodePool&) = delete;
    /// Lets the threads finish the items they hold, and joins them.
    ~DecodePool();

    /// Starts the next batch, of items items (at least one); gives its number.
    std::size_t Start(std::size_t items);
    /// Waits until every item of the oldest batch not waited for is decoded, decoding its
    /// items on the calling thread while some are left to hand out; the batch is forgotten
    /// then. False when an item could not be decoded.
    bool Wait();

private:
    struct Batch {
        std::size_t number = 0, items = 0, next = 0, done = 0;
        bool failed = false;
    };

    void Work(std::size_t worker);
    /// The oldest batch with items left to hand out, or null.
    Batch* Open();
    void RunChunk(std::size_t worker, Batch& batch, std::unique_lock<std::mutex>& lock);
    void Stop();

    Decode mDecode;
    std::mutex mMutex;
    std::condition_variable mWork, mFinished;
    std::deque<Batch> mBatches;  // started and not waited for, oldest first
    std::size_t mStarted = 0;
    bool mStop = false;
    std::vector<std::thread> mThreads;
};

}  // namespace velorin::platform::scenefile::detail
