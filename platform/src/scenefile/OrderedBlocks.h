#pragma once

// Text made in blocks on worker threads and handed on in block order. A writer cuts its output
// into blocks that can be made independently (ranges of objects, ranges of connections), each
// worker makes the next block not taken yet into a buffer of its own, and the calling thread
// hands the finished blocks to the sink strictly in order. Only a few blocks are made ahead of
// the sink, so the memory held stays a few blocks whatever the size of the text.

#include <cstddef>
#include <functional>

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
};

constexpr unsigned kMaxWriteThreads = 8;
constexpr std::size_t kObjectsPerBlock = 1024;
constexpr std::size_t kConnectionsPerBlock = 4096;
constexpr std::size_t kMinBlocks = 8;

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

/// Runs run(block) for blocks 0 to count - 1 on up to threads threads (the calling thread
/// waits), in no particular order; every thread has ended when this returns. The first
/// exception a block throws goes on once all have ended.
void RunInBlocks(std::size_t count, unsigned threads,
                 const std::function<void(std::size_t block)>& run);

}  // namespace velorin::platform::scenefile::detail
