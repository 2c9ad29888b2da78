#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <utility>

namespace zorsdk_cm_infra {

/// The SDK's string: object names, property names and paths, string property values.
/// Positions are byte positions; Find gives -1 when the text is absent.
class KString {
public:
    /// Empty by default; null text is taken as "".
    KString() = default;
    // The SDK's calls take text literals and std::string where a KString is asked for, and
    // give a KString where C text is asked for, so these conversions are implicit.
    // NOLINTNEXTLINE(google-explicit-constructor): implicit on purpose, see above
    KString(const char* text) : mText(text ? text : "") {}
    KString(const char* text, std::size_t length)
        : mText(text ? std::string(text, length) : std::string()) {}
    // NOLINTNEXTLINE(google-explicit-constructor): implicit on purpose, see above
    KString(const std::string& text) : mText(text) {}
    // NOLINTNEXTLINE(google-explicit-constructor): implicit on purpose, see above
    KString(std::string&& text) : mText(std::move(text)) {}

    /// The text, never null, valid until the string changes.
    const char* Buffer() const { return mText.c_str(); }
    // NOLINTNEXTLINE(google-explicit-constructor): implicit on purpose, see the constructors
    operator const char*() const { return mText.c_str(); }
    const std::string& Str() const { return mText; }
    /// Length in bytes.
    std::size_t GetLen() const { return mText.size(); }
    bool IsEmpty() const { return mText.empty(); }
    void Clear() { mText.clear(); }

    /// A copy with ASCII letters in lower case; other bytes unchanged.
    KString Lower() const {
        KString result(*this);
        for (char& c : result.mText)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return result;
    }
    /// A copy with ASCII letters in upper case.
    KString Upper() const {
        KString result(*this);
        for (char& c : result.mText)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        return result;
    }

    /// Position of the first occurrence at or after start, or -1.
    int Find(const char* text, std::size_t start = 0) const {
        if (!text || start > mText.size()) return -1;
        const std::size_t at = mText.find(text, start);
        return at == std::string::npos ? -1 : static_cast<int>(at);
    }
    /// The same for one byte.
    int Find(char c, std::size_t start = 0) const {
        if (start > mText.size()) return -1;
        const std::size_t at = mText.find(c, start);
        return at == std::string::npos ? -1 : static_cast<int>(at);
    }

    /// The first count bytes, the last count bytes, and count bytes from first (to the end by
    /// default); each gives what there is when the string is shorter.
    KString Left(std::size_t count) const { return KString(mText.substr(0, count)); }
    KString Right(std::size_t count) const {
        return count >= mText.size() ? *this : KString(mText.substr(mText.size() - count));
    }
    KString Mid(std::size_t first, std::size_t count = std::string::npos) const {
        return first >= mText.size() ? KString() : KString(mText.substr(first, count));
    }

    /// Replaces the first occurrence of find at or after start. An empty find text
    /// matches nothing, so the string is unchanged and false is returned.
    bool FindAndReplace(const char* find, const char* replaceBy, std::size_t start = 0) {
        if (!find || !*find || start > mText.size()) return false;
        const std::size_t at = mText.find(find, start);
        if (at == std::string::npos) return false;
        mText.replace(at, std::strlen(find), replaceBy ? replaceBy : "");
        return true;
    }

    /// Negative, zero or positive, byte-wise.
    int Compare(const char* other) const {
        const int c = mText.compare(other ? other : "");
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    /// The same with ASCII letters compared without case.
    int CompareNoCase(const char* other) const { return Lower().Compare(KString(other).Lower()); }

    /// Concatenation; comparison is byte-wise, a null text equal to "".
    KString& operator+=(const KString& other) {
        mText += other.mText;
        return *this;
    }
    friend KString operator+(KString a, const KString& b) { return a += b; }
    friend KString operator+(KString a, const char* b) { return a += KString(b); }
    friend bool operator==(const KString& a, const KString& b) { return a.mText == b.mText; }
    friend bool operator==(const KString& a, const char* b) { return a.mText == (b ? b : ""); }
    friend bool operator!=(const KString& a, const KString& b) { return a.mText != b.mText; }
    friend bool operator!=(const KString& a, const char* b) { return !(a == b); }
    friend bool operator<(const KString& a, const KString& b) { return a.mText < b.mText; }

private:
    std::string mText;
};

}  // namespace zorsdk_cm_infra
