#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "SdkInternal.h"

namespace zorsdk_cm_infra::detail {

namespace {

// Every distinct text in use, by the entries' own hashes: open addressing with linear probing,
// a power of two in slots and at most half full, so that naming a property costs one probe of
// a slot that holds the hash beside the entry, and no hash of the text beyond the one its path
// needs anyway. Made on first use and never freed, so that names held by objects freed at exit
// stay valid whatever order the statics go in; an entry goes with its last name, so the table
// holds only texts in use.
class NameTable {
public:
    Name::Entry* Find(std::string_view text, std::uint32_t hash) const {
        const std::size_t mask = mSlots.size() - 1;
        for (std::size_t at = Home(hash, mask); mSlots[at].entry != nullptr; at = (at + 1) & mask) {
            const Slot& slot = mSlots[at];
            if (slot.hash == hash && slot.entry->length == text.size() &&
                std::memcmp(slot.entry->text, text.data(), text.size()) == 0)
                return slot.entry;
        }
        return nullptr;
    }

    void Insert(Name::Entry* entry) {
        if ((mCount + 1) * 2 > mSlots.size()) Grow();
        Place({entry, entry->hash});
        ++mCount;
    }

    // Backward-shift deletion: the entries after the freed slot that would be unreachable
    // across the gap move into it, so no tombstones are needed.
    void Erase(const Name::Entry* entry) {
        const std::size_t mask = mSlots.size() - 1;
        std::size_t gap = Home(entry->hash, mask);
        while (mSlots[gap].entry != entry) gap = (gap + 1) & mask;
        for (std::size_t at = (gap + 1) & mask; mSlots[at].entry != nullptr; at = (at + 1) & mask) {
            const std::size_t home = Home(mSlots[at].hash, mask);
            // Whether home lies cyclically in (gap, at]: then the entry stays reachable.
            const bool reachable =
                gap <= at ? (gap < home && home <= at) : (gap < home || home <= at);
            if (reachable) continue;
            mSlots[gap] = mSlots[at];
            gap = at;
        }
        mSlots[gap] = Slot();
        --mCount;
    }

private:
    struct Slot {
        Name::Entry* entry = nullptr;
        std::uint32_t hash = 0;
    };

    static std::size_t Home(std::uint32_t hash, std::size_t mask) {
        return static_cast<std::size_t>(static_cast<std::uint64_t>(hash) * 0x9E3779B97F4A7C15ull >>
                                        32) &
               mask;
    }

    void Place(const Slot& slot) {
        const std::size_t mask = mSlots.size() - 1;
        std::size_t at = Home(slot.hash, mask);
        while (mSlots[at].entry != nullptr) at = (at + 1) & mask;
        mSlots[at] = slot;
    }

    void Grow() {
        std::vector<Slot> old(mSlots.size() * 2);
        old.swap(mSlots);
        for (const Slot& slot : old)
            if (slot.entry != nullptr) Place(slot);
    }

    std::vector<Slot> mSlots = std::vector<Slot>(64);
    std::size_t mCount = 0;
};

NameTable& Table() {
    static auto* table = new NameTable();
    return *table;
}

// The type names by slot, and the slots by name pointer (open addressing, 0 free, at most half
// full).
struct TypeNameTable {
    std::vector<const char*> names{nullptr};
    std::vector<std::uint16_t> slots = std::vector<std::uint16_t>(64, 0);
};

// Made by the first name and never freed, like the names' table; reached without a guard on
// the look-up path.
TypeNameTable* gTypeTable = nullptr;

std::size_t HomeOf(const char* name, std::size_t mask) {
    const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(name));
    return static_cast<std::size_t>((bits >> 3) * 0x9E3779B97F4A7C15ull >> 32) & mask;
}

void Place(TypeNameTable& table, std::uint16_t slot) {
    const std::size_t mask = table.slots.size() - 1;
    std::size_t at = HomeOf(table.names[slot], mask);
    while (table.slots[at] != 0) at = (at + 1) & mask;
    table.slots[at] = slot;
}

std::uint16_t AddTypeName(TypeNameTable& table, const char* name) {
    if (table.names.size() > 0xFFFF) throw std::length_error("too many data type names");
    table.names.push_back(name);
    if (table.names.size() * 2 > table.slots.size()) {
        table.slots.assign(table.slots.size() * 2, 0);
        for (std::size_t slot = 1; slot < table.names.size(); ++slot)
            Place(table, static_cast<std::uint16_t>(slot));
    } else {
        Place(table, static_cast<std::uint16_t>(table.names.size() - 1));
    }
    return static_cast<std::uint16_t>(table.names.size() - 1);
}

}  // namespace

std::uint16_t TypeNames::SlotOf(const char* name) {
    if (name == nullptr) return 0;
    if (gTypeTable == nullptr) gTypeTable = new TypeNameTable();
    TypeNameTable& table = *gTypeTable;
    const std::size_t mask = table.slots.size() - 1;
    for (std::size_t at = HomeOf(name, mask); table.slots[at] != 0; at = (at + 1) & mask)
        if (table.names[table.slots[at]] == name) return table.slots[at];
    const std::uint16_t slot = AddTypeName(table, name);
    sNames = table.names.data();
    return slot;
}

const char* const* TypeNames::sNames = nullptr;

Name::Entry* Name::Acquire(std::string_view text, std::uint32_t hash) {
    if (text.empty()) return nullptr;
    NameTable& table = Table();
    if (Entry* found = table.Find(text, hash)) {
        ++found->references;
        return found;
    }
    void* memory = std::malloc(offsetof(Entry, text) + text.size() + 1);
    if (memory == nullptr) throw std::bad_alloc();
    auto* entry = static_cast<Entry*>(memory);
    entry->references = 1;
    entry->length = text.size();
    entry->hash = hash;
    std::memcpy(entry->text, text.data(), text.size());
    entry->text[text.size()] = '\0';
    table.Insert(entry);
    return entry;
}

void Name::Drop(Entry* entry) {
    if (entry == nullptr || --entry->references != 0) return;
    Table().Erase(entry);
    std::free(entry);
}

}  // namespace zorsdk_cm_infra::detail
