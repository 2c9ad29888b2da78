#include "JsonCursor.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "TextCoding.h"

namespace velorin::platform::scenefile::detail {

using core::text::AppendHexByte;
using core::text::HexDigitValue;

namespace {

/// Offset of the first byte from at on that ends the plain run of a string: the quote, the
/// backslash, a control character or a byte of a multi-byte UTF-8 sequence; text.size() when
/// there is none. With SSE2, sixteen bytes are tested at a time: as signed bytes, those from
/// 0x80 are negative, so one comparison finds them and the control characters together.
[[gnu::always_inline]] inline std::size_t PlainRunEnd(std::string_view text, std::size_t at) {
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i space = _mm_set1_epi8(0x20);
    for (; at + 16 <= text.size(); at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
        const __m128i special = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)),
            _mm_cmplt_epi8(bytes, space));
        const int mask = _mm_movemask_epi8(special);
        if (mask != 0)
            return at + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    }
#endif
    for (; at < text.size(); ++at) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x20 || byte >= 0x80 || byte == '"' || byte == '\\') return at;
    }
    return at;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

/// Whether the eight bytes at text are all digits, and their value in value: the bytes as one
/// little-endian word, tested and combined in pairs, fours and eights with three multiplies.
[[gnu::always_inline]] inline bool EightDigits(const char* text, std::uint64_t& value) {
#if !defined(__BYTE_ORDER__) || __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
    return false;  // the digits one at a time
#endif
    std::uint64_t word = 0;
    std::memcpy(&word, text, sizeof word);
    // Each byte from '0' to '9' has 0x3 as its high nibble and a low one below ten; adding 6
    // to a low nibble carries into the high one for ten or more.
    const std::uint64_t low = word & 0x0F0F0F0F0F0F0F0FULL;
    if ((word & 0xF0F0F0F0F0F0F0F0ULL) != 0x3030303030303030ULL ||
        ((low + 0x0606060606060606ULL) & 0xF0F0F0F0F0F0F0F0ULL) != 0)
        return false;
    std::uint64_t digits = low;
    digits = (digits * 10 + (digits >> 8)) & 0x00FF00FF00FF00FFULL;
    digits = (digits * 100 + (digits >> 16)) & 0x0000FFFF0000FFFFULL;
    digits = (digits * 10000 + (digits >> 32)) & 0x00000000FFFFFFFFULL;
    value = digits;
    return true;
}

void AppendUtf8(std::string& out, unsigned int code) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

/// Length of the UTF-8 sequence starting at text[at] (a byte from 0x80), or 0 when it is not
/// a well-formed one (overlong forms, surrogates and code points beyond U+10FFFF included).
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) {
        return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0u;
    };
    const unsigned int lead = byte(0);
    const auto continuation = [&](std::size_t i, unsigned int low, unsigned int high) {
        const unsigned int b = byte(i);
        return b >= low && b <= high;
    };
    if (lead >= 0xC2 && lead <= 0xDF) return continuation(1, 0x80, 0xBF) ? 2 : 0;
    if (lead == 0xE0) return continuation(1, 0xA0, 0xBF) && continuation(2, 0x80, 0xBF) ? 3 : 0;
    if ((lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE || lead == 0xEF)
        return continuation(1, 0x80, 0xBF) && continuation(2, 0x80, 0xBF) ? 3 : 0;
    if (lead == 0xED) return continuation(1, 0x80, 0x9F) && continuation(2, 0x80, 0xBF) ? 3 : 0;
    if (lead == 0xF0)
        return continuation(1, 0x90, 0xBF) && continuation(2, 0x80, 0xBF) &&
                       continuation(3, 0x80, 0xBF)
                   ? 4
                   : 0;
    if (lead >= 0xF1 && lead <= 0xF3)
        return continuation(1, 0x80, 0xBF) && continuation(2, 0x80, 0xBF) &&
                       continuation(3, 0x80, 0xBF)
                   ? 4
                   : 0;
    if (lead == 0xF4)
        return continuation(1, 0x80, 0x8F) && continuation(2, 0x80, 0xBF) &&
                       continuation(3, 0x80, 0xBF)
                   ? 4
                   : 0;
    return 0;
}

std::string Printable(char c) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == 0) return "a NUL byte";
    if (byte >= 0x20 && byte < 0x7F) return std::string("'") + c + "'";
    std::string shown = "byte 0x";
    AppendHexByte(shown, byte);
    return shown;
}

}  // namespace

bool JsonNumber::ToInt64(long long& value) const {
    if (!integer) return false;
    if (shortForm) {
        const auto magnitude = static_cast<long long>(digits);
        value = text[0] == '-' ? -magnitude : magnitude;
        return true;
    }
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

double JsonNumber::ToDouble() const {
    // Digits below 2^53 and up to 22 places: both the digits and the power of ten are exact
    // doubles, so one division rounds as reading the text does.
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                         1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (shortForm && digits < (std::uint64_t(1) << 53) && fraction <= 22) {
        const double magnitude = static_cast<double>(digits) / kPowers[fraction];
        return text[0] == '-' ? -magnitude : magnitude;
    }
    double value = 0.0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec == std::errc()) return value;
    // Out of range: too large, or so small that it is zero. The magnitude is the count of
    // integer digits (less the leading zeros of a fraction) plus the exponent.
    std::size_t i = text[0] == '-' ? 1 : 0;
    long long magnitude = 0;
    bool nonZero = false;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        if (text[i] != '0' || nonZero) {
            nonZero = true;
            ++magnitude;
        }
    }
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && IsDigit(text[i]); ++i) {
            if (nonZero) continue;
            if (text[i] != '0')
                nonZero = true;
            else
                --magnitude;
        }
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        long long exponent = 0;
        const bool negative = text[i + 1] == '-';
        const auto read = std::from_chars(text.data() + i + 1 + (text[i + 1] == '+' ? 1 : 0),
                                          text.data() + text.size(), exponent);
        if (read.ec != std::errc())
            exponent = negative ? std::numeric_limits<long long>::min() / 2
                                : std::numeric_limits<long long>::max() / 2;
        magnitude = exponent > 0 && magnitude > std::numeric_limits<long long>::max() - exponent
                        ? std::numeric_limits<long long>::max()
                        : magnitude + exponent;
    }
    if (magnitude > 0)
        throw SyntaxFault(offset, "the number " + std::string(text) + " is too large for a double");
    return text[0] == '-' ? -0.0 : 0.0;
}

JsonCursor::JsonCursor(std::string_view text) : mText(text) {}

std::size_t JsonCursor::Offset() {
    SkipSpace();
    return mPosition;
}

void JsonCursor::EndsTooEarly() {
    Fail("malformed JSON: the text ends too early");
}

void JsonCursor::Unexpected(const char* expected) {
    Fail(std::string("malformed JSON: expected ") + expected + ", found " +
         Printable(mText[mPosition]));
}

JsonCursor::Kind JsonCursor::PeekNumber() {
    if (mText[mPosition] == '-' || IsDigit(mText[mPosition])) return Kind::Number;
    Unexpected("a value");
}

void JsonCursor::Enter(bool array) {
    if (mFrames.size() >= static_cast<std::size_t>(kMaxDepth))
        Fail("nesting deeper than " + std::to_string(kMaxDepth) + " levels");
    ++mPosition;
    Frame& frame = mFrames.emplace_back();
    frame.array = array;
    mFirst = true;
}

void JsonCursor::BeginObject() {
    if (Next() != '{') Unexpected("'{'");
    Enter(false);
}

void JsonCursor::BeginArray() {
    if (Next() != '[') Unexpected("'['");
    Enter(true);
}

bool JsonCursor::NextMember(std::string_view& key) {
    char c = Next();
    if (c == '}') {
        ++mPosition;
        mFrames.pop_back();
        mFirst = false;
        return false;
    }
    if (!mFirst) {
        if (c != ',') Unexpected("',' or '}'");
        ++mPosition;
        c = Next();
    }
    if (c != '"') Unexpected("a member name");
    Frame& frame = mFrames.back();
    key = ScanString(mKeyScratch, true);
    // Keys of the top level are kept as copies: the text before the current record may be
    // given back (see SceneFile::Load), and paths name them long after.
    frame.escaped = key.data() == mKeyScratch.data() || mFrames.size() == 1;
    if (frame.escaped) frame.keyText.assign(key);
    frame.key = key;
    frame.started = true;
    if (Next() != ':') Unexpected("':'");
    ++mPosition;
    mFirst = false;
    return true;
}

bool JsonCursor::NextItem() {
    const char c = Next();
    Frame& frame = mFrames.back();
    if (c == ']') {
        ++mPosition;
        mFrames.pop_back();
        mFirst = false;
        return false;
    }
    if (!mFirst) {
        if (c != ',') Unexpected("',' or ']'");
        ++mPosition;
        ++frame.index;
    }
    frame.started = true;
    mFirst = false;
    return true;
}

std::string_view JsonCursor::String() {
    if (Next() != '"') Unexpected("a string");
    return ScanString(mScratch, false);
}

std::string_view JsonCursor::ScanString(std::string& into, bool allowNul) {
    const std::size_t start = ++mPosition;
    // The common case: no escapes; the view points into the text. Most strings are a plain
    // run up to their quote.
    std::size_t i = PlainRunEnd(mText, start);
    if (i < mText.size() && mText[i] == '"') {
        mPosition = i + 1;
        return std::string_view(mText.data() + start, i - start);
    }
    while (i < mText.size() && mText[i] != '"' && mText[i] != '\\') {
        i = PassUtf8OrFail(i);
        i = PlainRunEnd(mText, i);
    }
    if (i < mText.size() && mText[i] == '"') {
        mPosition = i + 1;
        return mText.substr(start, i - start);
    }
    return ScanEscaped(into, allowNul, start, i);
}

std::size_t JsonCursor::PassUtf8OrFail(std::size_t at) {
    const auto byte = static_cast<unsigned char>(mText[at]);
    if (byte < 0x20) {
        mPosition = at;
        Fail("malformed JSON: a control character (" + Printable(mText[at]) +
             ") inside a string; write it as an escape");
    }
    const std::size_t length = Utf8SequenceLength(mText, at);
    if (length == 0) {
        mPosition = at;
        Fail("malformed JSON: a string that is not UTF-8");
    }
    return at + length;
}

std::string_view JsonCursor::ScanEscaped(std::string& into, bool allowNul, std::size_t start,
                                         std::size_t at) {
    // From the first backslash (or the end of the text) on, the string is decoded into a copy.
    into.assign(mText.data() + start, at - start);
    std::size_t i = at;
    while (i < mText.size()) {
        const char c = mText[i];
        if (c == '"') {
            mPosition = i + 1;
            return into;
        }
        if (c == '\\') {
            mPosition = i;
            if (i + 1 >= mText.size()) break;
            i = AppendEscape(into, allowNul, i);
            continue;
        }
        const auto byte = static_cast<unsigned char>(c);
        const std::size_t run =
            byte >= 0x20 && byte < 0x80 ? PlainRunEnd(mText, i) : PassUtf8OrFail(i);
        into.append(mText.data() + i, run - i);
        i = run;
    }
    mPosition = mText.size();
    Fail("malformed JSON: the text ends inside a string");
}

std::size_t JsonCursor::AppendEscape(std::string& into, bool allowNul, std::size_t at) {
    // mPosition is at the backslash, where its faults are placed.
    const char escape = mText[at + 1];
    std::size_t next = at + 2;
    switch (escape) {
        case '"': into.push_back('"'); break;
        case '\\': into.push_back('\\'); break;
        case '/': into.push_back('/'); break;
        case 'b': into.push_back('\b'); break;
        case 'f': into.push_back('\f'); break;
        case 'n': into.push_back('\n'); break;
        case 'r': into.push_back('\r'); break;
        case 't': into.push_back('\t'); break;
        case 'u': AppendUtf8(into, ScanUnicodeEscape(next, allowNul)); break;
        default: Fail("malformed JSON: unknown escape in a string");
    }
    return next;
}

unsigned int JsonCursor::ScanUnicodeEscape(std::size_t& at, bool allowNul) {
    const auto hex4 = [&](std::size_t from, unsigned int& code) {
        if (from + 4 > mText.size()) return false;
        code = 0;
        for (std::size_t k = from; k < from + 4; ++k) {
            const int digit = HexDigitValue(mText[k]);
            if (digit < 0) return false;
            code = code * 16 + static_cast<unsigned int>(digit);
        }
        return true;
    };
    unsigned int code = 0;
    if (!hex4(at, code)) Fail("malformed JSON: \\u must be followed by 4 hex digits");
    at += 4;
    if (code >= 0xDC00 && code <= 0xDFFF)
        Fail("malformed JSON: a \\u escape of a lone low surrogate");
    if (code >= 0xD800 && code <= 0xDBFF) {
        unsigned int low = 0;
        if (at + 1 >= mText.size() || mText[at] != '\\' || mText[at + 1] != 'u' ||
            !hex4(at + 2, low) || low < 0xDC00 || low > 0xDFFF)
            Fail("malformed JSON: a \\u escape of a high surrogate without its pair");
        at += 6;
        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    }
    if (code == 0 && !allowNul)
        Fail(
            "a text holds a NUL character (\\u0000), which no name or value of a scene can "
            "hold");
    return code;
}

void JsonCursor::ScanNumber(JsonNumber& number) {
    // The digits are added up on the way (past 18 of them the sum is not used), so that short
    // numbers need no second look at their text.
    const std::size_t start = mPosition;
    std::size_t i = start;
    std::uint64_t sum = 0;
    std::size_t count = 0;
    const auto digits = [&]() {
        const std::size_t from = i;
        // Eight digits at a time while eight follow (fractions of doubles are long), then one
        // at a time.
        for (std::uint64_t eight = 0; i + 8 <= mText.size() && EightDigits(mText.data() + i, eight);
             i += 8)
            sum = sum * 100000000 + eight;
        for (; i < mText.size() && IsDigit(mText[i]); ++i)
            sum = sum * 10 + static_cast<std::uint64_t>(mText[i] - '0');
        count += i - from;
        return i - from;
    };
    if (i < mText.size() && mText[i] == '-') ++i;
    if (i < mText.size() && mText[i] == '0') {
        ++i;
    } else if (digits() == 0) {
        mPosition = i;
        Fail("malformed JSON: a number needs digits");
    }
    number.integer = true;
    std::size_t fraction = 0;
    if (i < mText.size() && mText[i] == '.') {
        ++i;
        number.integer = false;
        fraction = digits();
        if (fraction == 0) {
            mPosition = i;
            Fail("malformed JSON: a number needs digits after '.'");
        }
    }
    bool exponent = false;
    if (i < mText.size() && (mText[i] == 'e' || mText[i] == 'E')) {
        ++i;
        number.integer = false;
        exponent = true;
        if (i < mText.size() && (mText[i] == '+' || mText[i] == '-')) ++i;
        if (digits() == 0) {
            mPosition = i;
            Fail("malformed JSON: a number needs digits in its exponent");
        }
    }
    number.text = mText.substr(start, i - start);
    number.offset = start;
    number.shortForm = !exponent && count <= 18;
    number.digits = sum;
    number.fraction = static_cast<int>(fraction);
    mPosition = i;
}

bool JsonCursor::SmallInteger(long long& value) {
    SkipSpace();
    std::size_t i = mPosition;
    const std::size_t end = mText.size();
    if (i >= end || !IsDigit(mText[i])) return false;
    std::uint64_t sum = 0;
    if (mText[i] == '0') {
        ++i;  // a zero alone: a digit after it is for Number to refuse
    } else {
        // Up to 19 digits are taken: a 19th (or any digit after) sends the number to Number.
        const std::size_t stop = std::min(end, i + 19);
        for (; i < stop && IsDigit(mText[i]); ++i)
            sum = sum * 10 + static_cast<std::uint64_t>(mText[i] - '0');
        if (i - mPosition > 18) return false;
    }
    if (i < end && (IsDigit(mText[i]) || mText[i] == '.' || mText[i] == 'e' || mText[i] == 'E'))
        return false;
    mPosition = i;
    value = static_cast<long long>(sum);
    return true;
}

JsonNumber JsonCursor::Number() {
    const char c = Next();
    if (c != '-' && !IsDigit(c)) Unexpected("a number");
    JsonNumber number;
    ScanNumber(number);
    return number;
}

void JsonCursor::ScanWord(std::string_view word) {
    if (mText.compare(mPosition, word.size(), word) != 0) Unexpected("a value");
    mPosition += word.size();
}

bool JsonCursor::Bool() {
    const char c = Next();
    if (c == 't') {
        ScanWord("true");
        return true;
    }
    if (c != 'f') Unexpected("true or false");
    ScanWord("false");
    return false;
}

void JsonCursor::Null() {
    if (Next() != 'n') Unexpected("null");
    ScanWord("null");
}

void JsonCursor::Skip() {
    std::vector<char> levels;
    PassOver(levels, mFrames.size());
}

void JsonCursor::SkipToEnd() {
    std::vector<char> levels;
    levels.reserve(mFrames.size());
    for (const Frame& frame : mFrames) levels.push_back(static_cast<char>(frame.array));
    PassOver(levels, 0);
    mFrames.clear();
    mFirst = false;
    Finish();
}

void JsonCursor::PassOver(std::vector<char>& levels, std::size_t base) {
    // Counts the open objects and arrays instead of recursing; commas and colons are checked
    // as the grammar wants them.
    bool expectValue = true;
    for (;;) {
        if (expectValue) {
            expectValue = PassValue(levels, base);
            if (expectValue) continue;
        }
        if (levels.empty()) return;
        expectValue = PassSeparator(levels);
    }
}

bool JsonCursor::PassValue(std::vector<char>& levels, std::size_t base) {
    // True when a level was opened that holds an element: its first value comes next.
    const char c = Next();
    if (c == '{' || c == '[') {
        if (base + levels.size() >= static_cast<std::size_t>(kMaxDepth))
            Fail("nesting deeper than " + std::to_string(kMaxDepth) + " levels");
        ++mPosition;
        levels.push_back(static_cast<char>(c == '['));
        const char inside = Next();
        if (inside == (c == '[' ? ']' : '}')) {
            ++mPosition;
            levels.pop_back();
            return false;
        }
        if (c == '{') PassMemberName();
        return true;
    }
    if (c == '"') {
        ScanString(mSkipScratch, true);
    } else if (c == '-' || IsDigit(c)) {
        JsonNumber number;
        ScanNumber(number);
    } else if (c == 't') {
        ScanWord("true");
    } else if (c == 'f') {
        ScanWord("false");
    } else if (c == 'n') {
        ScanWord("null");
    } else {
        Unexpected("a value");
    }
    return false;
}

bool JsonCursor::PassSeparator(std::vector<char>& levels) {
    // After a value inside an open level: a comma and the next element (true), or its end.
    const char c = Next();
    const bool array = levels.back();
    if (c == (array ? ']' : '}')) {
        ++mPosition;
        levels.pop_back();
        return false;
    }
    if (c != ',') Unexpected(array ? "',' or ']'" : "',' or '}'");
    ++mPosition;
    if (!array) PassMemberName();
    return true;
}

void JsonCursor::PassMemberName() {
    if (Next() != '"') Unexpected("a member name");
    ScanString(mSkipScratch, true);
    if (Next() != ':') Unexpected("':'");
    ++mPosition;
}

void JsonCursor::Finish() {
    SkipSpace();
    if (mPosition < mText.size())
        Fail(std::string("malformed JSON: text after the end of the JSON value (") +
             Printable(mText[mPosition]) + ")");
}

namespace {

/// Keys are shown as written, except control characters, which are escaped so that the path
/// stays on one line.
void AppendKey(std::string_view key, std::string& path) {
    for (char c : key) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n') {
            path += "\\n";
        } else if (c == '\t') {
            path += "\\t";
        } else if (c == '\r') {
            path += "\\r";
        } else if (byte < 0x20 || byte == 0x7F) {
            path += "\\x";
            AppendHexByte(path, byte);
        } else {
            path += c;
        }
    }
}

}  // namespace

std::string JsonCursor::Path() const {
    std::string path;
    for (const Frame& frame : mFrames) {
        if (!frame.started) break;
        path += '/';
        if (frame.array)
            path += std::to_string(frame.index);
        else
            AppendKey(frame.escaped ? std::string_view(frame.keyText) : frame.key, path);
    }
    return path;
}

std::string JsonCursor::PathTo(std::string_view key) const {
    std::string path = Path();
    path += '/';
    AppendKey(key, path);
    return path;
}

JsonCursor::Place JsonCursor::Here() const {
    Place place;
    place.position = mPosition;
    place.first = mFirst;
    place.frames = mFrames;
    return place;
}

void JsonCursor::Return(const Place& place) {
    mPosition = place.position;
    mFirst = place.first;
    mFrames = place.frames;
}

}  // namespace velorin::platform::scenefile::detail
