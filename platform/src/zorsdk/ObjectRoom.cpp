// Where objects and their records live: one allocation holds the record and, right after it,
// the object, so that a walk over a manager's objects meets both in adjacent memory.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "SdkInternal.h"

namespace zorsdk_cm_infra {

namespace {

// The room before an object, kept a multiple of the allocator's alignment so that the object
// is aligned as any allocation is.
constexpr std::size_t kRecordRoom = (sizeof(KZorObjectData) + alignof(std::max_align_t) - 1) /
                                    alignof(std::max_align_t) * alignof(std::max_align_t);

// The object that operator new last handed out and whose constructor has not yet taken the
// room before it. A constructor that meets another address (an object made on the stack, in
// an array, or a base other than the first) takes an allocation of its own instead.
thread_local void* tPendingObject = nullptr;

}  // namespace

void* KZorObject::operator new(std::size_t size) {
    void* block = std::malloc(kRecordRoom + size);
    if (block == nullptr) throw std::bad_alloc();
    void* object = static_cast<char*>(block) + kRecordRoom;
    tPendingObject = object;
    return object;
}

void* KZorObject::operator new(std::size_t size, std::align_val_t alignment) {
    return ::operator new(size, alignment);
}

void KZorObject::operator delete(void* room) noexcept {
    if (room == nullptr) return;
    if (tPendingObject == room) tPendingObject = nullptr;
    std::free(static_cast<char*>(room) - kRecordRoom);
}

void KZorObject::operator delete(void* room, std::align_val_t alignment) noexcept {
    ::operator delete(room, alignment);
}

void KZorObject::Internal_Prefetch() const {
    // The record most often sits in the room right before the object (see operator new); for
    // one made apart this fetches other lines to no use, and a prefetch never faults. The
    // address is worked out as a number: the room may not be this object's.
    constexpr std::size_t kLine = 64;
    const auto object = reinterpret_cast<std::uintptr_t>(this);
    for (std::size_t at = 0; at < kRecordRoom + kLine; at += kLine)
        // NOLINTNEXTLINE(performance-no-int-to-ptr): a hint, never dereferenced
        __builtin_prefetch(reinterpret_cast<const void*>(object - kRecordRoom + at));
}

void KZorObject::DataDisposer::operator()(KZorObjectData* data) const {
    detail::FreeObjectData(data);
}

namespace detail {

KZorObjectData* MakeObjectData(const KZorObject* self) {
    void* object = const_cast<KZorObject*>(self);  // NOLINT(cppcoreguidelines-pro-type-const-cast)
    const bool inRoom = object == tPendingObject;
    tPendingObject = nullptr;
    if (!inRoom) return new KZorObjectData();
    auto* data = new (static_cast<char*>(object) - kRecordRoom) KZorObjectData();
    data->inObjectRoom = true;
    return data;
}

void FreeObjectData(KZorObjectData* data) {
    if (data == nullptr) return;
    if (data->inObjectRoom)
        data->~KZorObjectData();  // the room goes with the object (KZorObject::operator delete)
    else
        delete data;
}

void ObjectName::Assign(const char* text) {
    const std::size_t length = std::strlen(text);
    char* target = length > kInline ? new char[length + 1] : mInline;
    std::memmove(target, text, length + 1);  // text may be this name's own
    Release();
    mText = target;
}

}  // namespace detail
}  // namespace zorsdk_cm_infra
