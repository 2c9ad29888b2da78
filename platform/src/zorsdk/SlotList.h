#pragma once

// Ordered pointer lists with O(1) append and removal by slot, the shape of every list of
// objects and of connections in the SDK's records.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zorsdk_cm_infra::detail {

/// The physical slots of a SlotList: most lists hold one entry (an object's document, a
/// property's texture), so one slot is kept inline and more go to the heap, growing by half.
template <class T>
class InlineSlots {
public:
    InlineSlots() = default;
    InlineSlots(const InlineSlots&) = delete;
    InlineSlots& operator=(const InlineSlots&) = delete;
    ~InlineSlots() {
        if (mCapacity > 1) delete[] mHeap;
    }

    std::size_t size() const { return mSize; }
    bool empty() const { return mSize == 0; }
    T* data() { return mCapacity > 1 ? mHeap : &mInline; }
    const T* data() const { return mCapacity > 1 ? mHeap : &mInline; }
    T& operator[](std::size_t index) { return data()[index]; }
    const T& operator[](std::size_t index) const { return data()[index]; }
    T& back() { return data()[mSize - 1]; }
    const T* begin() const { return data(); }
    const T* end() const { return data() + mSize; }
    void push_back(T item) {
        if (mSize == mCapacity) Grow();
        data()[mSize++] = item;
    }
    void pop_back() { --mSize; }
    /// Drops the entries past count (the room stays).
    void shrink(std::size_t count) { mSize = static_cast<std::uint32_t>(count); }

private:
    void Grow() {
        const std::uint32_t capacity = mCapacity < 4 ? 4 : mCapacity + mCapacity / 2;
        T* heap = new T[capacity];
        for (std::uint32_t i = 0; i < mSize; ++i) heap[i] = data()[i];
        if (mCapacity > 1) delete[] mHeap;
        mHeap = heap;
        mCapacity = capacity;
    }

    union {
        T mInline = nullptr;
        T* mHeap;
    };
    std::uint32_t mSize = 0;
    std::uint32_t mCapacity = 1;  // 1: the inline slot
};

// ---------------------------------------------------------------------------------------------
// An ordered list of non-null pointers with O(1) append and O(1) removal by slot. Removed slots
// become tombstones; they are trimmed at the end and compacted away when they outnumber the live
// entries, and Relocator::Moved(item, list, slot) tells each moved item its new slot (a type,
// not a stored callback, so that the many short lists stay small). A cursor (a physical slot and
// the number of live entries before it) makes sequential access by logical index, and access
// near the last position used, O(1) amortised even with tombstones about.
template <class T, class Relocator>
class SlotList {
public:
    SlotList() = default;
    SlotList(const SlotList&) = delete;
    SlotList& operator=(const SlotList&) = delete;

    std::size_t Count() const { return mLive; }
    bool Empty() const { return mLive == 0; }
    /// The item in a physical slot (null for a tombstone or past the end), for consistency checks.
    T AtSlot(std::size_t slot) const { return slot < mSlots.size() ? mSlots[slot] : nullptr; }
    /// The number of physical slots, tombstones included.
    std::size_t SlotCount() const { return mSlots.size(); }

    /// Appends and returns the item's slot.
    std::size_t Append(T item) {
        mSlots.push_back(item);
        ++mLive;
        return mSlots.size() - 1;
    }

    void Remove(std::size_t slot) {
        if (slot >= mSlots.size() || mSlots[slot] == nullptr) return;
        mSlots[slot] = nullptr;
        --mLive;
        if (slot < mCursorSlot) --mCursorIndex;
        while (!mSlots.empty() && mSlots.back() == nullptr) mSlots.pop_back();
        if (mCursorSlot > mSlots.size()) {
            mCursorSlot = static_cast<std::uint32_t>(mSlots.size());
            mCursorIndex = mLive;
        }
        const std::size_t dead = mSlots.size() - mLive;
        if (dead > kMinTombstones && dead > mLive) Compact();
    }

    /// The item at a logical index, or null when out of range.
    T At(std::size_t index) const {
        if (index >= mLive) return nullptr;
        if (mLive == mSlots.size()) return mSlots[index];
        // Start from whichever known position is nearest: the cursor, the front or the back.
        const std::size_t fromCursor =
            index >= mCursorIndex ? index - mCursorIndex : mCursorIndex - index;
        if (index < fromCursor) {
            mCursorSlot = 0;
            mCursorIndex = 0;
        } else if (mLive - index < fromCursor) {
            mCursorSlot = static_cast<std::uint32_t>(mSlots.size());
            mCursorIndex = mLive;
        }
        if (index >= mCursorIndex) {
            for (;;) {
                T item = mSlots[mCursorSlot];
                if (item != nullptr) {
                    if (mCursorIndex == index) return item;
                    ++mCursorIndex;
                }
                ++mCursorSlot;
            }
        }
        for (;;) {
            --mCursorSlot;
            T item = mSlots[mCursorSlot];
            if (item != nullptr) {
                --mCursorIndex;
                if (mCursorIndex == index) return item;
            }
        }
    }

    /// Drops every entry at once, telling none of them (for a list whose items all go).
    void Clear() {
        mSlots.shrink(0);
        mLive = 0;
        mCursorSlot = 0;
        mCursorIndex = 0;
    }

    /// The live items in order (a copy, so callers may remove while walking it).
    std::vector<T> Snapshot() const {
        std::vector<T> items;
        items.reserve(mLive);
        for (T item : mSlots)
            if (item != nullptr) items.push_back(item);
        return items;
    }

    template <class F>
    void ForEach(F&& visit) const {
        for (T item : mSlots)
            if (item != nullptr) visit(item);
    }

private:
    static constexpr std::size_t kMinTombstones = 16;

    void Compact() {
        std::size_t write = 0;
        for (std::size_t read = 0; read < mSlots.size(); ++read) {
            T item = mSlots[read];
            if (item == nullptr) continue;
            if (write != read) {
                mSlots[write] = item;
                Relocator::Moved(item, this, write);
            }
            ++write;
        }
        mSlots.shrink(write);
        // The live entries before the cursor now fill the slots before it.
        mCursorSlot = mCursorIndex;
    }

    // 32-bit counts keep the many short lists small; no list comes near four billion entries.
    InlineSlots<T> mSlots;
    std::uint32_t mLive = 0;
    mutable std::uint32_t mCursorSlot = 0;
    mutable std::uint32_t mCursorIndex = 0;
};

}  // namespace zorsdk_cm_infra::detail
