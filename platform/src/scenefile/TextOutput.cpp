/*
 * Swaps the output's buffer, either to hand a finished text to the caller uncopied or to make room
 * for an append. New buffers come from Reallocate, except when Exchange adopts the caller's. Each
 * swap resets mAt and mEnd, so pointers got earlier from Reserve no longer point into the output.
 */
#include "TextOutput.h"

namespace velorin::platform::scenefile::detail {

TextOutput::Text TextOutput::Take() {
    const std::size_t capacity = static_cast<std::size_t>(mEnd - mData.get());
    Text text;
    // Size() measures from mData, so it must be read before the move empties it.
    text.size = Size();
    text.capacity = capacity;
    text.data = std::move(mData);
    // mData is null now, so Reallocate counts zero characters and copies nothing.
    Reallocate(capacity);
    return text;
}

TextOutput::Text TextOutput::Exchange(Text room) {
    Text text;
    text.size = Size();
    text.capacity = Capacity();
    text.data = std::move(mData);
    // Without usable room, allocate as much as the outgoing text had.
    if (!room.data || room.capacity == 0) {
        Reallocate(text.capacity);
        return text;
    }
    mData = std::move(room.data);
    mAt = mData.get();
    mEnd = mData.get() + room.capacity;
    return text;
}

void TextOutput::Grow(std::size_t more) {
    const std::size_t size = Size();
    std::size_t capacity = static_cast<std::size_t>(mEnd - mData.get()) * 2;
    // With 250 of 256 used and 300 more wanted, doubling gives 512, so 550 is taken; this also
    // covers a capacity of zero.
    if (capacity < size + more) capacity = size + more;
    Reallocate(capacity);
}

void TextOutput::Reallocate(std::size_t capacity) {
    const std::size_t size = mData ? Size() : 0;
    std::unique_ptr<char[]> data(new char[capacity]);
    // Copy before the assignment below frees the old buffer.
    if (size) std::memcpy(data.get(), mData.get(), size);
    mData = std::move(data);
    mAt = mData.get() + size;
    mEnd = mData.get() + capacity;
}

}  // namespace velorin::platform::scenefile::detail
