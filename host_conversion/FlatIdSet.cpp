#include "FlatIdSet.h"

namespace vlrnasset_converters {

namespace {

constexpr std::size_t kFirstCapacity = 16;

}  // namespace

std::size_t FlatIdSet::Home(std::uint64_t id) const {
    // Fibonacci hashing spreads the walk's consecutive ids over the table.
    return static_cast<std::size_t>((id * 0x9E3779B97F4A7C15ULL) >> 32) & (mSlots.size() - 1);
}

std::size_t FlatIdSet::Slot(std::uint64_t id) const {
    const std::size_t mask = mSlots.size() - 1;
    std::size_t at = Home(id);
    while (mSlots[at] != kEmpty && mSlots[at] != id) at = (at + 1) & mask;
    return at;
}

bool FlatIdSet::Insert(std::uint64_t id) {
    if (id == kEmpty) {
        if (mHasZero) return false;
        mHasZero = true;
        ++mSize;
        return true;
    }
    if (2 * (mSize + 1) > mSlots.size()) Grow();
    const std::size_t at = Slot(id);
    if (mSlots[at] == id) return false;
    mSlots[at] = id;
    ++mSize;
    return true;
}

bool FlatIdSet::Contains(std::uint64_t id) const {
    if (id == kEmpty) return mHasZero;
    return !mSlots.empty() && mSlots[Slot(id)] == id;
}

void FlatIdSet::Erase(std::uint64_t id) {
    if (id == kEmpty) {
        if (mHasZero) --mSize;
        mHasZero = false;
        return;
    }
    if (mSlots.empty()) return;
    std::size_t hole = Slot(id);
    if (mSlots[hole] != id) return;
    mSlots[hole] = kEmpty;
    --mSize;
    // Moves back every id of the probe run after the hole that may not stay behind it, so that
    // every probe still reaches its id without meeting an empty slot first.
    const std::size_t mask = mSlots.size() - 1;
    for (std::size_t at = (hole + 1) & mask; mSlots[at] != kEmpty; at = (at + 1) & mask) {
        const std::size_t home = Home(mSlots[at]);
        // The id stays when its home lies cyclically in (hole, at].
        const bool stays = hole <= at ? (hole < home && home <= at) : (hole < home || home <= at);
        if (stays) continue;
        mSlots[hole] = mSlots[at];
        mSlots[at] = kEmpty;
        hole = at;
    }
}

void FlatIdSet::Grow() {
    std::vector<std::uint64_t> old;
    old.swap(mSlots);
    mSlots.assign(old.empty() ? kFirstCapacity : 2 * old.size(), kEmpty);
    for (const std::uint64_t id : old)
        if (id != kEmpty) mSlots[Slot(id)] = id;
}

}  // namespace vlrnasset_converters
