// Property values, strings and numbers as JSON text, in the shapes PropertyValueCodec.cpp lists.
// Values go from the SDK straight to the text in their C++ type: no value object in between.

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <vector>

#include "SceneFileFormat.h"

namespace velorin::platform::scenefile::detail {

using namespace zorsdk_cm_infra;

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

void AppendHexByte(unsigned char byte, TextOutput& out) {
    char* at = out.Reserve(2);
    at[0] = kHexDigits[byte >> 4];
    at[1] = kHexDigits[byte & 0xF];
    out.Advance(at + 2);
}

/// The bytes a JSON string takes as they are: everything but control characters, the quote,
/// the backslash and the bytes of multi-byte UTF-8 sequences, which are checked one by one.
struct PlainBytes {
    bool plain[256] = {};
    constexpr PlainBytes() {
        for (int byte = 0x20; byte < 0x80; ++byte) plain[byte] = byte != '"' && byte != '\\';
    }
};
constexpr PlainBytes kPlainBytes;

/// The well-formed UTF-8 sequences by their first byte: the range of the second byte (which
/// excludes overlong forms, surrogates and code points past U+10FFFF) and the length; every
/// later byte is 0x80 to 0xBF.
struct Utf8Lead {
    unsigned char first, last;
    unsigned char secondLow, secondHigh;
    std::size_t length;
};
constexpr Utf8Lead kUtf8Leads[] = {
    {0xC2, 0xDF, 0x80, 0xBF, 2}, {0xE0, 0xE0, 0xA0, 0xBF, 3}, {0xE1, 0xEC, 0x80, 0xBF, 3},
    {0xED, 0xED, 0x80, 0x9F, 3}, {0xEE, 0xEF, 0x80, 0xBF, 3}, {0xF0, 0xF0, 0x90, 0xBF, 4},
    {0xF1, 0xF3, 0x80, 0xBF, 4}, {0xF4, 0xF4, 0x80, 0x8F, 4},
};

/// The length of the UTF-8 sequence at text[at], or 0 when none starts there.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at) {
    const auto byteAt = [&](std::size_t k) {
        return at + k < text.size() ? static_cast<unsigned char>(text[at + k]) : 0u;
    };
    const unsigned int lead = byteAt(0);
    for (const Utf8Lead& row : kUtf8Leads) {
        if (lead < row.first || lead > row.last) continue;
        if (byteAt(1) < row.secondLow || byteAt(1) > row.secondHigh) return 0;
        for (std::size_t k = 2; k < row.length; ++k)
            if (byteAt(k) < 0x80 || byteAt(k) > 0xBF) return 0;
        return row.length;
    }
    return 0;
}

/// Where the run of plain bytes from at ends: eight bytes at a time while none of a word needs
/// a look (the usual tests for a byte below a bound or equal to a value, on all eight at once;
/// the lowest byte they flag is always right).
std::size_t PlainRunEnd(std::string_view text, std::size_t at) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
    for (; at + 8 <= text.size(); at += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, text.data() + at, sizeof word);
        const std::uint64_t quote = word ^ (kOnes * '"');
        const std::uint64_t backslash = word ^ (kOnes * '\\');
        const std::uint64_t flagged =
            (((word - kOnes * 0x20) & ~word) | ((quote - kOnes) & ~quote) |
             ((backslash - kOnes) & ~backslash) | word) &
            kHighBits;
        if (flagged) return at + static_cast<std::size_t>(__builtin_ctzll(flagged) >> 3);
    }
#endif
    while (at < text.size() && kPlainBytes.plain[static_cast<unsigned char>(text[at])]) ++at;
    return at;
}

/// Writes the escape of a byte below 0x20, a quote or a backslash.
void AppendEscape(std::string_view text, unsigned char byte, TextOutput& out) {
    switch (byte) {
        case '"': out.Append("\\\""); return;
        case '\\': out.Append("\\\\"); return;
        case '\b': out.Append("\\b"); return;
        case '\t': out.Append("\\t"); return;
        case '\n': out.Append("\\n"); return;
        case '\f': out.Append("\\f"); return;
        case '\r': out.Append("\\r"); return;
        case 0:
            throw TextFault("the text " + Quote(text) +
                            " holds a NUL character, which a scene file cannot hold");
        default: out.Append("\\u00"); AppendHexByte(byte, out);
    }
}

/// Writes what starts at text[at], a byte that is not plain; gives back how many bytes it took.
std::size_t AppendSpecial(std::string_view text, std::size_t at, TextOutput& out) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80) {
        AppendEscape(text, byte, out);
        return 1;
    }
    const std::size_t length = Utf8SequenceLength(text, at);
    if (length == 0)
        throw TextFault("the text " + Quote(text) + " is not UTF-8 (byte " + std::to_string(at) +
                        ")");
    out.Append(text.substr(at, length));
    return length;
}

// Numbers whose exact decimal expansion has at most 15 significant digits are written from
// that expansion, formatted as the JSON library formats its digits. For them the library's
// search for the shortest digits finds exactly that expansion: no other number of at most 15
// significant digits lies within half a unit in the last place of the double (the digits are
// at least 10^-15 of the value apart, half a unit at most 2^-53 of it). Whole numbers and
// binary fractions (0.5, 0.375, 2.25) are such numbers; everything else takes the general way.
constexpr std::uint64_t kFifteenDigits = 1000000000000000ull;  // 10^15
constexpr int kMaxFractionBits = 21;                           // 5^22 > 10^15

/// 5^k for the fraction bits k a short expansion can have.
struct PowersOfFive {
    std::uint64_t power[kMaxFractionBits + 1] = {};
    constexpr PowersOfFive() {
        power[0] = 1;
        for (int k = 1; k <= kMaxFractionBits; ++k) power[k] = power[k - 1] * 5;
    }
};
constexpr PowersOfFive kPowersOfFive;

/// Writes a whole number below 10^15 ("12.0"), or gives back false.
bool EncodeWholeNumber(double magnitude, TextOutput& out) {
    if (!(magnitude < 1e15)) return false;
    const auto whole = static_cast<std::uint64_t>(magnitude);
    if (static_cast<double>(whole) != magnitude) return false;
    char* at = out.Reserve(24);
    at = std::to_chars(at, at + 20, whole).ptr;
    *at++ = '.';
    *at++ = '0';
    out.Advance(at);
    return true;
}

/// Writes a positive binary fraction whose expansion has at most 15 significant digits, or
/// gives back false.
bool EncodeBinaryFraction(double magnitude, TextOutput& out) {
    // magnitude = mantissa * 2^-fractionBits with an odd mantissa: its expansion is
    // mantissa * 5^fractionBits * 10^-fractionBits.
    std::uint64_t bits = 0;
    std::memcpy(&bits, &magnitude, sizeof bits);
    const auto biasedExponent = static_cast<int>(bits >> 52);
    if (biasedExponent == 0) return false;  // subnormal: far too many fraction bits
    std::uint64_t mantissa = (bits & ((std::uint64_t(1) << 52) - 1)) | (std::uint64_t(1) << 52);
    const int zeros = __builtin_ctzll(mantissa);
    mantissa >>= zeros;
    const int fractionBits = 1075 - biasedExponent - zeros;
    if (fractionBits <= 0 || fractionBits > kMaxFractionBits ||
        mantissa > (kFifteenDigits - 1) / kPowersOfFive.power[fractionBits])
        return false;
    char* at = out.Reserve(32);
    const int length = static_cast<int>(
        std::to_chars(at, at + 16, mantissa * kPowersOfFive.power[fractionBits]).ptr - at);
    out.Advance(nlohmann::detail::dtoa_impl::format_buffer(at, length, -fractionBits, -4,
                                                           std::numeric_limits<double>::digits10));
    return true;
}

// The JSON text of each C++ type the SDK reads values in.
void EncodeTyped(bool value, TextOutput& out) {
    if (value)
        out.Append("true");
    else
        out.Append("false");
}
void EncodeTyped(int value, TextOutput& out) {
    EncodeInteger(value, out);
}
void EncodeTyped(float value, TextOutput& out) {
    EncodeNumber(static_cast<double>(value), out);
}
void EncodeTyped(double value, TextOutput& out) {
    EncodeNumber(value, out);
}
void EncodeTyped(const KString& value, TextOutput& out) {
    EncodeString(value.Str(), out);
}

template <class T>
void EncodeTyped(const zorVectorTemplate4<T>& value, TextOutput& out);

/// Items as a JSON array: "[a, b, c]".
template <class Item>
void EncodeItems(const Item* items, std::size_t count, TextOutput& out) {
    out.Append('[');
    for (std::size_t i = 0; i < count; ++i) {
        if (i) out.Append(", ");
        EncodeTyped(items[i], out);
    }
    out.Append(']');
}

template <class T>
void EncodeTyped(const zorVectorTemplate2<T>& value, TextOutput& out) {
    EncodeItems(&value[0], 2, out);
}
template <class T>
void EncodeTyped(const zorVectorTemplate3<T>& value, TextOutput& out) {
    EncodeItems(&value[0], 3, out);
}
// Four doubles, and the rows of a 4x4 matrix.
template <class T>
void EncodeTyped(const zorVectorTemplate4<T>& value, TextOutput& out) {
    EncodeItems(&value[0], 4, out);
}
// String, colour, scalar and integer lists.
template <class T>
void EncodeTyped(const std::vector<T>& list, TextOutput& out) {
    EncodeItems(list.data(), list.size(), out);
}
void EncodeTyped(const zorURI& value, TextOutput& out) {
    out.Append('[');
    for (int i = 0; i < value.GetCount(); ++i) {
        if (i) out.Append(", ");
        EncodeString(value.GetURI(i).Str(), out);
    }
    out.Append(']');
}
void EncodeTyped(const zorBlob& value, TextOutput& out) {
    out.Append('"');
    for (unsigned char byte : value.Bytes()) AppendHexByte(byte, out);
    out.Append('"');
}
void EncodeTyped(const zorDistance& value, TextOutput& out) {
    out.Append("{\"value\": ");
    EncodeNumber(value.GetValue(), out);
    out.Append(", \"unit\": ");
    EncodeString(value.GetUnitName().Str(), out);
    out.Append('}');
}

/// Reads the value as a T and writes it; false when the SDK cannot read it.
template <class T>
bool EncodeAs(const KZorProperty& property, TextOutput& out) {
    T value{};
    if (!property.Get(&value, ZorTypeOf<T>::value)) return false;
    EncodeTyped(value, out);
    return true;
}

}  // namespace

void EncodeNumber(double value, TextOutput& out) {
    if (std::isnan(value)) {
        out.Append("\"nan\"");
    } else if (std::isinf(value)) {
        if (value > 0)
            out.Append("\"inf\"");
        else
            out.Append("\"-inf\"");
    } else {
        if (std::signbit(value)) out.Append('-');
        const double magnitude = std::fabs(value);
        if (!EncodeWholeNumber(magnitude, out) && !EncodeBinaryFraction(magnitude, out)) {
            // The JSON library's shortest round-trip form, so files keep their exact bytes.
            char* at = out.Reserve(32);
            out.Advance(nlohmann::detail::to_chars(at, at + 32, magnitude));
        }
    }
}

void EncodeInteger(long long value, TextOutput& out) {
    char* at = out.Reserve(24);
    out.Advance(std::to_chars(at, at + 24, value).ptr);
}

void EncodeString(std::string_view text, TextOutput& out) {
    std::size_t run = PlainRunEnd(text, 0);
    if (run == text.size()) {
        // Most texts are plain all through: one copy between the quotes.
        char* at = out.Reserve(text.size() + 2);
        *at++ = '"';
        std::memcpy(at, text.data(), text.size());
        at += text.size();
        *at++ = '"';
        out.Advance(at);
        return;
    }
    out.Append('"');
    std::size_t at = 0;
    for (;;) {
        out.Append(text.substr(at, run - at));
        if (run == text.size()) break;
        at = run + AppendSpecial(text, run, out);
        run = PlainRunEnd(text, at);
    }
    out.Append('"');
}

bool EncodePropertyValue(const KZorProperty& property, EZorType type, TextOutput& out) {
    switch (type) {
        case eZorUndefined:
        case eZorReference: out.Append("null"); return true;
        case eZorBool: return EncodeAs<bool>(property, out);
        case eZorInt:
        case eZorEnum: return EncodeAs<int>(property, out);
        case eZorFloat: return EncodeAs<float>(property, out);
        case eZorDouble: return EncodeAs<double>(property, out);
        case eZorDouble2: return EncodeAs<zorDouble2>(property, out);
        case eZorDouble3: return EncodeAs<zorDouble3>(property, out);
        case eZorDouble4: return EncodeAs<zorDouble4>(property, out);
        case eZorDouble4x4: return EncodeAs<zorDouble44>(property, out);
        case eZorString: return EncodeAs<KString>(property, out);
        case eZorBlob: return EncodeAs<zorBlob>(property, out);
        case eZorDistance: return EncodeAs<zorDistance>(property, out);
        case eZorURI: return EncodeAs<zorURI>(property, out);
        case eZorStringList: return EncodeAs<zorStringList>(property, out);
        case eZorColor4List: return EncodeAs<zorColor4List>(property, out);
        case eZorScalarList: return EncodeAs<zorScalarList>(property, out);
        case eZorIntegerList: return EncodeAs<zorIntegerList>(property, out);
    }
    return false;
}

}  // namespace velorin::platform::scenefile::detail
