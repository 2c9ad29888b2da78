#pragma once

// The shared texts of property names and labels.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include "PathIndex.h"
#include "zorsdk/zorsdk.h"

namespace zorsdk_cm_infra::detail {

// Records

/// A property's name or label. Records of many objects carry the same few names, so each
/// distinct text is kept once, shared by every record that holds it and freed with the last;
/// a name is one pointer, and copying it allocates nothing. The SDK is used from one thread at
/// a time, so the counts need no lock.
class ZORSDK_API Name {
public:
    struct Entry {
        std::size_t references;
        std::size_t length;
        std::uint32_t hash;  // PathHash::Of(text): a property's path hash when under a root
        char text[1];        // length characters and a terminating NUL
    };

    Name() = default;
    explicit Name(std::string_view text) : mEntry(Acquire(text, PathHash::Of(text))) {}
    /// The name of text whose PathHash::Of the caller has at hand.
    Name(std::string_view text, std::uint32_t hash) : mEntry(Acquire(text, hash)) {}
    Name(const Name& other) : mEntry(other.mEntry) {
        if (mEntry) ++mEntry->references;
    }
    Name(Name&& other) noexcept : mEntry(other.mEntry) { other.mEntry = nullptr; }
    Name& operator=(Name other) noexcept {
        std::swap(mEntry, other.mEntry);
        return *this;
    }
    ~Name() { Drop(mEntry); }

    std::string_view View() const {
        return mEntry ? std::string_view(mEntry->text, mEntry->length) : std::string_view();
    }
    const char* CStr() const { return mEntry ? mEntry->text : ""; }
    bool Empty() const { return mEntry == nullptr; }
    /// PathHash::Of the text, kept from when it was first named.
    std::uint32_t Hash() const { return mEntry ? mEntry->hash : PathHash::kSeed; }

private:
    static Entry* Acquire(std::string_view text, std::uint32_t hash);
    static void Drop(Entry* entry);
    Entry* mEntry = nullptr;
};

/// The names of the data types that records hold, each kept once by the pointer its data type
/// holds, so that a record keeps a two-byte slot instead of the pointer. Slot 0 is no name (a
/// record whose type was never set). A data type's name outlives the records of that type; the
/// table only grows, by distinct name pointers (the built-in types' and the few a host makes).
struct ZORSDK_API TypeNames {
    /// The slot of name, added on first use; throws std::length_error past 65,535 names.
    static std::uint16_t SlotOf(const char* name);
    /// Records read their type on most calls: an array read, no call.
    static const char* NameAt(std::uint16_t slot) { return slot == 0 ? nullptr : sNames[slot]; }

private:
    static const char* const* sNames;  // by slot; set with the first name
};

}  // namespace zorsdk_cm_infra::detail
