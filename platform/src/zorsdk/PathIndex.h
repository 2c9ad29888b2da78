#pragma once

// Finding an object's properties by path: the path hash and the open-addressing index over it.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace zorsdk_cm_infra::detail {

/// Each byte with ASCII upper case folded to lower case, as a table.
struct FoldTable {
    unsigned char bytes[256];
};
constexpr FoldTable MakeFoldTable() {
    FoldTable table{};
    for (int c = 0; c < 256; ++c)
        table.bytes[c] = static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return table;
}
inline constexpr FoldTable kFolded = MakeFoldTable();

/// The hash of property paths: FNV-1a over the ASCII-case-folded bytes, so that a path and any
/// spelling of it that differs only in case share a hash. A record keeps the running state for
/// its own path, so that a child's follows from its parent's and its name without the path ever
/// being spelt out.
struct PathHash {
    static constexpr std::uint32_t kSeed = 2166136261u;
    static std::uint32_t Continue(std::uint32_t state, std::string_view text) {
        // Every property made, copied or looked up hashes its name: a table read folds a byte
        // in fewer instructions than a range test and a branch, and four bytes a turn spend
        // less on the loop itself.
        const char* at = text.data();
        const char* const end = at + text.size();
        for (; end - at >= 4; at += 4) {
            state = Step(Step(Step(Step(state, at[0]), at[1]), at[2]), at[3]);
        }
        for (; at != end; ++at) state = Step(state, *at);
        return state;
    }
    static std::uint32_t Step(std::uint32_t state, char c) {
        return (state ^ kFolded.bytes[static_cast<unsigned char>(c)]) * 16777619u;
    }
    static std::uint32_t Of(std::string_view path) { return Continue(kSeed, path); }
    /// The state of a child named name under a parent (the root's state is the seed).
    static std::uint32_t Child(std::uint32_t parentState, bool parentIsRoot,
                               std::string_view name) {
        return Continue(parentIsRoot ? parentState : Continue(parentState, "|"), name);
    }
};

/// An object's properties by path hash: open addressing over the records' own hashes, so that
/// an exact look-up and one regardless of ASCII case are the same probe sequence (the caller
/// compares the candidates' paths). A slot is eight bytes, the hash and the record's position
/// in its object's creation order, so that a probe past another path touches no record.
/// Properties stay until their object goes, so entries are only ever added.
class PathIndex {
public:
    /// Makes room for count entries in all, so that adding up to that many rehashes nothing.
    void Reserve(std::size_t count) {
        std::size_t slotCount = mSlots.empty() ? kMinSlots : mSlots.size();
        while (count * 4 > slotCount * 3) slotCount *= 2;
        if (slotCount != mSlots.size()) Rehash(slotCount);
    }

    /// Adds the record at position (in creation order) whose path hash is hash.
    void Insert(std::uint32_t hash, std::uint32_t position) {
        // Most insertions find room made: only a full index goes through Reserve.
        if (mSlots.empty() || (mCount + 1) * 4 > mSlots.size() * 3) Reserve(mCount + 1);
        Place(hash, position + 1);
        ++mCount;
    }

    /// Calls visit(position) for each entry whose hash is hash (in no set order) until visit
    /// returns true; gives that position, or kNone.
    template <class F>
    std::uint32_t Probe(std::uint32_t hash, F&& visit) const {
        if (mSlots.empty()) return kNone;
        const std::size_t mask = mSlots.size() - 1;
        for (std::size_t at = Mix(hash) & mask; mSlots[at].position != 0; at = (at + 1) & mask) {
            if (mSlots[at].hash != hash) continue;
            const std::uint32_t position = mSlots[at].position - 1;
            if (visit(position)) return position;
        }
        return kNone;
    }

    std::size_t Count() const { return mCount; }
    std::size_t SlotCount() const { return mSlots.size(); }
    /// The slots an index made empty and given room for count entries has.
    static std::size_t SlotCountFor(std::size_t count) {
        std::size_t slotCount = kMinSlots;
        while (count * 4 > slotCount * 3) slotCount *= 2;
        return slotCount;
    }
    /// Whether every entry sits where inserting all of them in position order into a table of
    /// this size places it: true unless growing moved entries. Two such indexes with as many
    /// slots and the same hash at each position are the same, slot for slot.
    bool InInsertionOrder() const { return mInInsertionOrder; }

    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

private:
    static constexpr std::size_t kMinSlots = 32;

    struct Slot {
        std::uint32_t hash = 0;
        std::uint32_t position = 0;  // the record's position plus one; 0: free
    };

    /// Spreads the hash's bits over the low ones that pick the slot.
    static std::size_t Mix(std::uint32_t hash) {
        return static_cast<std::size_t>(
            (static_cast<std::uint64_t>(hash) * 0x9E3779B97F4A7C15ull) >> 32);
    }

    // Slots keep their hashes, so growing reads no record.
    void Rehash(std::size_t slotCount) {
        if (mCount > 0) mInInsertionOrder = false;
        std::vector<Slot> old(slotCount);
        old.swap(mSlots);
        for (const Slot& slot : old)
            if (slot.position != 0) Place(slot.hash, slot.position);
    }

    void Place(std::uint32_t hash, std::uint32_t position) {
        const std::size_t mask = mSlots.size() - 1;
        std::size_t at = Mix(hash) & mask;
        while (mSlots[at].position != 0) at = (at + 1) & mask;
        mSlots[at] = {hash, position};
    }

    std::vector<Slot> mSlots;  // a power of two in size, at most three quarters full
    std::size_t mCount = 0;
    bool mInInsertionOrder = true;
};

}  // namespace zorsdk_cm_infra::detail
