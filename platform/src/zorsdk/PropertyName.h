#pragma once

// The shared texts of property names and labels.

#include <cstddef>
#include <string_view>
#include <utility>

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
        char text[1];  // length characters and a terminating NUL
    };

    Name() = default;
    explicit Name(std::string_view text) : mEntry(Acquire(text)) {}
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

private:
    static Entry* Acquire(std::string_view text);
    static void Drop(Entry* entry);
    Entry* mEntry = nullptr;
};

}  // namespace zorsdk_cm_infra::detail
