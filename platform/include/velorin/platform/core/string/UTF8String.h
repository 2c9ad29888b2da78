#pragma once

#include <cstddef>
#include <string>

#include "velorin/platform/core/string/Export.h"

namespace velorin::platform::core::string {

class WideString;

/// Text held as UTF-8. Carries asset names, schema names, asset types and string values.
/// Comparison and ordering are byte-wise, which for UTF-8 equals code-point order.
class VLRN_CORESTRING_API UTF8String {
public:
    /// Returned by find when the text is not found.
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    /// Empty by default. The others take UTF-8 text as it is (a null text is ""), a given
    /// number of bytes of it, or a std::string.
    UTF8String() = default;
    // NOLINTNEXTLINE(google-explicit-constructor): text literals read naturally
    UTF8String(const char* text);
    UTF8String(const char* text, std::size_t length);
    explicit UTF8String(std::string text);
    /// Encodes wide text as UTF-8.
    explicit UTF8String(const WideString& text);

    /// Negative, zero or positive as this text orders before, equal to or after the other.
    int compare(const UTF8String& other) const;
    /// Byte position of the first occurrence of the text at or after position, or npos.
    std::size_t find(const UTF8String& text, std::size_t position = 0) const;
    bool isEmpty() const { return mText.empty(); }
    /// Appends the other text and returns this string.
    UTF8String& concat(const UTF8String& other);
    /// Length in bytes.
    std::size_t length() const { return mText.size(); }

    /// The text; c_str is never null and valid until the string changes.
    const char* c_str() const { return mText.c_str(); }
    const std::string& str() const { return mText; }
    /// The text decoded to wide characters (see WideString(const UTF8String&)).
    WideString toWide() const;

    /// Byte-wise comparison.
    friend bool operator==(const UTF8String& a, const UTF8String& b) { return a.mText == b.mText; }
    friend bool operator!=(const UTF8String& a, const UTF8String& b) { return a.mText != b.mText; }
    friend bool operator<(const UTF8String& a, const UTF8String& b) { return a.mText < b.mText; }

private:
    std::string mText;
};

}  // namespace velorin::platform::core::string
