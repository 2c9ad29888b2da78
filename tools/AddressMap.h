#pragma once

// Sets and maps keyed by the address of an object, for the walks over a scene's objects: open
// addressing over one array, where a node-based container costs a node per entry and a cache
// miss per look-up. Which slot an address lands in changes only the speed, never what a walk
// finds: nothing iterates over the slots.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace zorconvert {

namespace detail {

/// Slots for expected entries at most half full: a power of two, at least 64.
inline std::size_t SlotCountFor(std::size_t expected) {
    std::size_t slots = 64;
    while (slots < expected * 2) slots *= 2;
    return slots;
}

/// The first slot to probe for an address (Fibonacci hashing; the low bits of an address are
/// its alignment).
inline std::size_t FirstSlot(const void* address, std::size_t mask) {
    const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(address));
    return static_cast<std::size_t>(((bits >> 4) * UINT64_C(0x9E3779B97F4A7C15)) >> 20) & mask;
}

}  // namespace detail

/// Addresses met, each once; null is never entered.
class AddressSet {
public:
    explicit AddressSet(std::size_t expected = 0) : mSlots(detail::SlotCountFor(expected)) {}
    /// True when the address was not in the set before.
    bool Insert(const void* address) {
        if ((mCount + 1) * 2 > mSlots.size()) Grow();
        if (!Place(mSlots, address)) return false;
        ++mCount;
        return true;
    }
    bool Contains(const void* address) const {
        const std::size_t mask = mSlots.size() - 1;
        for (std::size_t slot = detail::FirstSlot(address, mask); mSlots[slot];
             slot = (slot + 1) & mask)
            if (mSlots[slot] == address) return true;
        return false;
    }
    bool IsEmpty() const { return mCount == 0; }

private:
    static bool Place(std::vector<const void*>& slots, const void* address) {
        const std::size_t mask = slots.size() - 1;
        std::size_t slot = detail::FirstSlot(address, mask);
        while (slots[slot]) {
            if (slots[slot] == address) return false;
            slot = (slot + 1) & mask;
        }
        slots[slot] = address;
        return true;
    }
    void Grow() {
        std::vector<const void*> larger(mSlots.size() * 2, nullptr);
        for (const void* address : mSlots)
            if (address) Place(larger, address);
        mSlots.swap(larger);
    }
    std::vector<const void*> mSlots;  // null for a free slot
    std::size_t mCount = 0;
};

/// A small value per address; null is never entered.
template <typename Value>
class AddressMap {
public:
    explicit AddressMap(std::size_t expected = 0) : mSlots(detail::SlotCountFor(expected)) {}
    /// The value of the address, default-made when the address is new (then second is true).
    /// The pointer holds until the next Insert.
    std::pair<Value*, bool> Insert(const void* address) {
        if ((mCount + 1) * 2 > mSlots.size()) Grow();
        Slot& slot = Probe(mSlots, address);
        if (slot.address) return {&slot.value, false};
        slot.address = address;
        ++mCount;
        return {&slot.value, true};
    }

private:
    struct Slot {
        const void* address = nullptr;  // null for a free slot
        Value value{};
    };
    static Slot& Probe(std::vector<Slot>& slots, const void* address) {
        const std::size_t mask = slots.size() - 1;
        std::size_t slot = detail::FirstSlot(address, mask);
        while (slots[slot].address && slots[slot].address != address) slot = (slot + 1) & mask;
        return slots[slot];
    }
    void Grow() {
        std::vector<Slot> larger(mSlots.size() * 2);
        for (Slot& slot : mSlots)
            if (slot.address) Probe(larger, slot.address) = std::move(slot);
        mSlots.swap(larger);
    }
    std::vector<Slot> mSlots;
    std::size_t mCount = 0;
};

}  // namespace zorconvert
