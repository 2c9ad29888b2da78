#pragma once

// A set of object ids in one block of memory, for the scene walk's bookkeeping. Internal to the
// library.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vlrnasset_converters {

/// Object ids held by open addressing (linear probing) in one vector: adding an id costs no
/// allocation of its own, unlike a node-based set, which matters for an element with a hundred
/// thousand sources. Only membership is asked; nothing depends on where an id is stored.
class FlatIdSet {
public:
    /// Adds the id; false when it was there already.
    bool Insert(std::uint64_t id);
    /// True when the id is in the set.
    bool Contains(std::uint64_t id) const;
    /// Takes the id out; nothing when it is not there.
    void Erase(std::uint64_t id);
    std::size_t Size() const { return mSize; }

private:
    // Slot value of an empty slot; the id 0 is held apart.
    static constexpr std::uint64_t kEmpty = 0;

    std::size_t Home(std::uint64_t id) const;
    /// The slot holding id, or the empty slot where its probe ends.
    std::size_t Slot(std::uint64_t id) const;
    void Grow();

    std::vector<std::uint64_t> mSlots;  // a power of two, at most half full
    std::size_t mSize = 0;              // ids held, the id 0 included
    bool mHasZero = false;
};

}  // namespace vlrnasset_converters
