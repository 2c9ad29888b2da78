#pragma once

// Room for records of one size, shared by the objects of a manager.

#include <cstddef>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define ZORSDK_POOL_POISON(room, size) ASAN_POISON_MEMORY_REGION(room, size)
#define ZORSDK_POOL_UNPOISON(room, size) ASAN_UNPOISON_MEMORY_REGION(room, size)
#else
#define ZORSDK_POOL_POISON(room, size) static_cast<void>(0)
#define ZORSDK_POOL_UNPOISON(room, size) static_cast<void>(0)
#endif

namespace zorsdk_cm_infra::detail {

/// Room for records of Size bytes aligned to Align, taken from chunks that grow up to 64 KiB and
/// given back to a free list that the next record takes first. A scene's objects have some hundred
/// thousand records of a few kinds that come and go together: taking them from chunks costs no
/// allocation per record, keeps the records of one object next to each other, and frees a
/// whole scene's records a chunk at a time. The pool is counted: the manager and every object
/// holding records from it keep a reference, so that an object outliving its manager keeps its
/// records' memory. (Chunks of 2 MiB, and asking for huge pages for those, were tried on a scene
/// of a million records: the larger chunks changed nothing measurable, and the huge pages' first
/// touch cost more system time than the small pages' faults they saved.) Given-back room is
/// poisoned for AddressSanitizer, so that a record used after it goes is still caught. The SDK is
/// used from one thread at a time: no lock.
template <std::size_t Size, std::size_t Align>
class RecordPool {
public:
    static_assert(Size >= sizeof(void*) && Size % Align == 0 && Align % alignof(void*) == 0 &&
                      Align <= alignof(std::max_align_t),
                  "room must hold the free-list link and keep records aligned");

    static RecordPool* Create() { return new RecordPool(); }
    void Ref() { ++mReferences; }
    void Unref() {
        if (--mReferences == 0) delete this;
    }

    /// Room for one record, not constructed.
    void* Take() {
        if (mFree != nullptr) {
            Link* room = mFree;
            ZORSDK_POOL_UNPOISON(room, Size);
            mFree = room->next;
            return room;
        }
        if (mNext == mEnd) Grow();
        void* room = mNext;
        mNext += Size;
        ZORSDK_POOL_UNPOISON(room, Size);
        return room;
    }

    /// Gives back room from Take, its record destroyed.
    void Give(void* room) {
        auto* link = static_cast<Link*>(room);
        link->next = mFree;
        mFree = link;
        ZORSDK_POOL_POISON(room, Size);
    }

    /// Bytes held in chunks, for the tests.
    std::size_t Capacity() const { return mCapacity; }

    RecordPool(const RecordPool&) = delete;
    RecordPool& operator=(const RecordPool&) = delete;

private:
    static constexpr std::size_t kFirstChunk = 32 * Size;
    static constexpr std::size_t kLargestChunk = std::size_t{64} * 1024;

    struct Link {
        Link* next;
    };
    struct alignas(std::max_align_t) Chunk {
        Chunk* next;
    };

    RecordPool() = default;
    ~RecordPool() {
        while (mChunks != nullptr) {
            Chunk* next = mChunks->next;
            std::free(mChunks);
            mChunks = next;
        }
    }

    void Grow() {
        const std::size_t bytes = mChunkBytes;
        void* memory = std::malloc(sizeof(Chunk) + bytes);
        if (memory == nullptr) throw std::bad_alloc();
        auto* chunk = static_cast<Chunk*>(memory);
        chunk->next = mChunks;
        mChunks = chunk;
        mNext = reinterpret_cast<unsigned char*>(chunk + 1);
        mEnd = mNext + bytes / Size * Size;
        ZORSDK_POOL_POISON(mNext, static_cast<std::size_t>(mEnd - mNext));
        mCapacity += static_cast<std::size_t>(mEnd - mNext);
        if (mChunkBytes < kLargestChunk) mChunkBytes *= 2;
    }

    Chunk* mChunks = nullptr;
    unsigned char* mNext = nullptr;
    unsigned char* mEnd = nullptr;
    Link* mFree = nullptr;
    std::size_t mChunkBytes = kFirstChunk;
    std::size_t mCapacity = 0;
    std::size_t mReferences = 1;  // the creator's
};

/// The room of every T of the process, for the small records that connections make (edges,
/// their lists, the parts of a property record that hold them): taken from chunks instead of
/// one allocation each, they cost a few instructions to make and to free, no allocator header
/// each, and sit next to those made about the same time. Made on first use and never freed, like
/// the names' table, so that records freed at exit find it whatever order the statics go in.
/// Freed room is kept for the next T rather than given back to the system. Only what changes
/// connections takes or gives room, and the SDK is changed from one thread at a time (its names'
/// table is process-wide too): no lock.
template <class T>
struct SmallRecordPool {
    using Pool = RecordPool<sizeof(T), alignof(T)>;
    static Pool& Get() {
        static Pool* const pool = Pool::Create();
        return *pool;
    }
    static void* Take(std::size_t size) {
        if (size != sizeof(T)) throw std::bad_alloc();  // a derived type would not fit
        return Get().Take();
    }
    static void Give(void* room) {
        if (room != nullptr) Get().Give(room);
    }
};

/// One counted reference to a pool (or none), given back when it goes.
template <class Pool>
class PoolReference {
public:
    PoolReference() = default;
    explicit PoolReference(Pool* pool) : mPool(pool) {
        if (mPool) mPool->Ref();
    }
    PoolReference(const PoolReference&) = delete;
    PoolReference& operator=(const PoolReference&) = delete;
    ~PoolReference() {
        if (mPool) mPool->Unref();
    }
    /// Holds pool (taking a reference of its own) instead of what it held.
    void Reset(Pool* pool) {
        if (pool) pool->Ref();
        if (mPool) mPool->Unref();
        mPool = pool;
    }
    /// Takes over the creator's reference of a pool just made.
    void Adopt(Pool* pool) {
        if (mPool) mPool->Unref();
        mPool = pool;
    }
    Pool* Get() const { return mPool; }

private:
    Pool* mPool = nullptr;
};

}  // namespace zorsdk_cm_infra::detail
