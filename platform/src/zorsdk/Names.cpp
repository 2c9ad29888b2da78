#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <unordered_map>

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

}  // namespace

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
