/*
 * Converts text between UTF-8 and wide strings and gives both string classes their construction,
 * comparison and search. The conversions report no errors: a code point or byte that does not fit
 * the encoding becomes U+FFFD and the rest is still converted. Both classes convert through the
 * two helpers at the top, AppendUtf8 and DecodeUtf8.
 */
#include <cstdint>
#include <cstring>
#include <utility>

#include "velorin/platform/core/string/UTF8String.h"
#include "velorin/platform/core/string/WideString.h"

namespace velorin::platform::core::string {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The range of the code point sets the number of bytes; the lead byte takes the top bits and each
// later byte takes six. For example 0x20AC is below 0x10000, so it gives 0xE0|0x02, 0x80|0x02 and
// 0x80|0x2C: E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
    // A negative wchar_t cast to char32_t lands above 0x10FFFF, so it is replaced here too.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::wstring DecodeUtf8(const std::string& in) {
    std::wstring out;
    // Each round of the loop uses at least one byte and adds one character, so the byte count is
    // an upper bound.
    out.reserve(in.size());
    std::size_t i = 0;
    while (i < in.size()) {
        const auto lead = static_cast<unsigned char>(in[i]);
        int extra = 0;
        char32_t cp = 0;
        // The smallest value that needs this many bytes. C0 80 decodes to 0, which is below 0x80,
        // so it is refused as overlong.
        char32_t minimum = 0;
        if (lead < 0x80) {
            cp = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1, cp = lead & 0x1F, minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2, cp = lead & 0x0F, minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3, cp = lead & 0x07, minimum = 0x10000;
        } else {
            out += static_cast<wchar_t>(kReplacement);
            ++i;
            continue;
        }
        // Tests that the last byte of the sequence exists before the loop reads it, so a text cut
        // off in the middle is not read past its end.
        bool valid = (i + static_cast<std::size_t>(extra)) < in.size() || extra == 0;
        for (int k = 1; valid && k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(in[i + k]);
            if ((next & 0xC0) != 0x80) {
                valid = false;
            } else {
                cp = (cp << 6) | (next & 0x3F);
            }
        }
        // Overlong forms and surrogates are not valid UTF-8.
        if (!valid || cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out += static_cast<wchar_t>(kReplacement);
            // Skips the lead byte alone, so that a good character after a broken start survives:
            // E2 41 gives U+FFFD and then "A".
            ++i;
            continue;
        }
        out += static_cast<wchar_t>(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

}  // namespace

UTF8String::UTF8String(const char* text) : mText(text ? text : "") {}
UTF8String::UTF8String(const char* text, std::size_t length)
    : mText(text ? std::string(text, length) : std::string()) {}
UTF8String::UTF8String(std::string text) : mText(std::move(text)) {}

UTF8String::UTF8String(const WideString& text) {
    mText.reserve(text.length());
    for (wchar_t c : text.str()) AppendUtf8(mText, static_cast<char32_t>(c));
}

int UTF8String::compare(const UTF8String& other) const {
    // The standard compare promises only a sign, so the result is brought to -1, 0 or 1.
    const int c = mText.compare(other.mText);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

std::size_t UTF8String::find(const UTF8String& text, std::size_t position) const {
    const std::size_t at = mText.find(text.mText, position);
    return at == std::string::npos ? npos : at;
}

UTF8String& UTF8String::concat(const UTF8String& other) {
    mText += other.mText;
    return *this;
}

WideString UTF8String::toWide() const {
    return WideString(*this);
}

WideString::WideString(const wchar_t* text) : mText(text ? text : L"") {}
WideString::WideString(std::wstring text) : mText(std::move(text)) {}
WideString::WideString(const UTF8String& text) : mText(DecodeUtf8(text.str())) {}

WideString WideString::FromUTF8(const char* text) {
    return WideString(UTF8String(text));
}

int WideString::compare(const WideString& other) const {
    const int c = mText.compare(other.mText);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

UTF8String WideString::toUTF8() const {
    return UTF8String(*this);
}

}  // namespace velorin::platform::core::string
