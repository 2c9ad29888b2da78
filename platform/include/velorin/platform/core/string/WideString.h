#pragma once

#include <cstddef>
#include <string>

#include "velorin/platform/core/string/Export.h"

namespace velorin::platform::core::string {

class UTF8String;

/// Text held as wide characters (UTF-32 on this platform). Carries URIs and file paths
/// to and from the asset API.
class VLRN_CORESTRING_API WideString {
public:
    /// Empty by default; the others take wide text as it is (a null text is "").
    WideString() = default;
    // NOLINTNEXTLINE(google-explicit-constructor): wide text literals read naturally
    WideString(const wchar_t* text);
    explicit WideString(std::wstring text);
    /// Decodes UTF-8; invalid sequences become U+FFFD.
    explicit WideString(const UTF8String& text);
    /// The same from a null-terminated UTF-8 text (null is "").
    static WideString FromUTF8(const char* text);

    /// -1, 0 or 1 as this text orders before, equal to or after the other, by character code.
    int compare(const WideString& other) const;
    bool isEmpty() const { return mText.empty(); }
    /// Length in characters.
    std::size_t length() const { return mText.size(); }
    /// The text; c_str is never null and valid until the string changes.
    const wchar_t* c_str() const { return mText.c_str(); }
    const std::wstring& str() const { return mText; }
    /// The text encoded as UTF-8.
    UTF8String toUTF8() const;

    /// Comparison by character code.
    friend bool operator==(const WideString& a, const WideString& b) { return a.mText == b.mText; }
    friend bool operator!=(const WideString& a, const WideString& b) { return a.mText != b.mText; }
    friend bool operator<(const WideString& a, const WideString& b) { return a.mText < b.mText; }

private:
    std::wstring mText;
};

}  // namespace velorin::platform::core::string
