#include <cstddef>
#include <new>

#include "SdkInternal.h"

// Address- and leak-checking builds allocate each record on its own, so that the sanitizers see
// every use after free and every leak of a record.
#if defined(__SANITIZE_ADDRESS__)
#define ZORSDK_POOL_RECORDS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZORSDK_POOL_RECORDS 0
#endif
#endif
#ifndef ZORSDK_POOL_RECORDS
#define ZORSDK_POOL_RECORDS 1
#endif

namespace zorsdk_cm_infra::detail {

#if ZORSDK_POOL_RECORDS
namespace {

constexpr std::size_t kGranule = 8;
constexpr std::size_t kLargestPooled = 512;
constexpr std::size_t kChunkBytes = 64 * 1024;

// Fixed-size blocks of one size class, carved from large chunks; freed blocks are kept on a
// list for the next allocation of that size. A scene holds hundreds of thousands of small
// records, so this spares the general allocator's per-block header and most of its work.
struct SizeClass {
    void* freeList = nullptr;
    char* carve = nullptr;
    std::size_t carveLeft = 0;
};

// Trivially destructible, so that records freed by static destructors at exit still find their
// list. Chunks are never given back: their blocks are reused by later records.
struct Pools {
    SizeClass classes[kLargestPooled / kGranule + 1];
};

Pools& ThreadPools() {
    // One set per thread, so that no lock is needed even when threads work on scenes of their
    // own; a block freed on another thread than the one it came from joins that thread's list.
    static thread_local Pools pools;
    return pools;
}

}  // namespace
#endif

void* PoolAllocate(std::size_t size) {
#if ZORSDK_POOL_RECORDS
    const std::size_t rounded = (size + kGranule - 1) / kGranule * kGranule;
    if (rounded == 0 || rounded > kLargestPooled) return ::operator new(size);
    Pools& pools = ThreadPools();
    SizeClass& sizeClass = pools.classes[rounded / kGranule];
    if (sizeClass.freeList) {
        void* block = sizeClass.freeList;
        sizeClass.freeList = *static_cast<void**>(block);
        return block;
    }
    if (sizeClass.carveLeft < rounded) {
        void* chunk = ::operator new(kChunkBytes);
        sizeClass.carve = static_cast<char*>(chunk);
        sizeClass.carveLeft = kChunkBytes;
    }
    void* block = sizeClass.carve;
    sizeClass.carve += rounded;
    sizeClass.carveLeft -= rounded;
    return block;
#else
    return ::operator new(size);
#endif
}

void PoolFree(void* memory, std::size_t size) {
    if (memory == nullptr) return;
#if ZORSDK_POOL_RECORDS
    const std::size_t rounded = (size + kGranule - 1) / kGranule * kGranule;
    if (rounded == 0 || rounded > kLargestPooled) {
        ::operator delete(memory);
        return;
    }
    SizeClass& sizeClass = ThreadPools().classes[rounded / kGranule];
    *static_cast<void**>(memory) = sizeClass.freeList;
    sizeClass.freeList = memory;
#else
    (void)size;
    ::operator delete(memory);
#endif
}

}  // namespace zorsdk_cm_infra::detail
