#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "SdkInternal.h"

namespace zorsdk_cm_infra::detail {

namespace {

// Every distinct text in use, keyed by a view of the entry's own characters. Made on first use
// and never freed, so that names held by objects freed at exit stay valid whatever order the
// statics go in; an entry goes with its last name, so the table holds only texts in use.
std::unordered_map<std::string_view, Name::Entry*>& Table() {
    static auto* table = new std::unordered_map<std::string_view, Name::Entry*>();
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

Name::Entry* Name::Acquire(std::string_view text) {
    if (text.empty()) return nullptr;
    auto& table = Table();
    const auto found = table.find(text);
    if (found != table.end()) {
        ++found->second->references;
        return found->second;
    }
    void* memory = std::malloc(offsetof(Entry, text) + text.size() + 1);
    if (memory == nullptr) throw std::bad_alloc();
    auto* entry = static_cast<Entry*>(memory);
    entry->references = 1;
    entry->length = text.size();
    std::memcpy(entry->text, text.data(), text.size());
    entry->text[text.size()] = '\0';
    table.emplace(std::string_view(entry->text, entry->length), entry);
    return entry;
}

void Name::Drop(Entry* entry) {
    if (entry == nullptr || --entry->references != 0) return;
    Table().erase(std::string_view(entry->text, entry->length));
    std::free(entry);
}

}  // namespace zorsdk_cm_infra::detail
