#include "JsonText.h"

#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>

namespace zorconvert {

namespace {

constexpr std::size_t kIndentStep = 2;

/// The bytes a string may hold as they are: ASCII from the space up (DEL included, which JSON
/// leaves as it is) but the quote and the backslash.
struct PlainBytes {
    bool plain[256] = {};
    constexpr PlainBytes() {
        for (int byte = 0x20; byte < 0x80; ++byte) plain[byte] = byte != '"' && byte != '\\';
    }
};
constexpr PlainBytes kPlainBytes;

/// Whether a word of eight bytes holds one that is not plain: below the space, from 0x80 up, a
/// quote or a backslash (bytes that equal a value are found as zero bytes of word ^ value).
bool HasSpecialByte(std::uint64_t word) {
    constexpr std::uint64_t kOnes = UINT64_C(0x0101010101010101);
    constexpr std::uint64_t kHighs = UINT64_C(0x8080808080808080);
    const auto hasZero = [&](std::uint64_t w) { return (w - kOnes) & ~w & kHighs; };
    const std::uint64_t below = (word - kOnes * 0x20) & ~word & kHighs;
    return ((word & kHighs) | below | hasZero(word ^ (kOnes * '"')) |
            hasZero(word ^ (kOnes * '\\'))) != 0;
}

/// Whether the text needs nothing but its quotes, as almost every name: eight bytes at a time.
bool IsPlain(std::string_view text) {
    std::size_t at = 0;
    for (; at + sizeof(std::uint64_t) <= text.size(); at += sizeof(std::uint64_t)) {
        std::uint64_t word = 0;
        std::memcpy(&word, text.data() + at, sizeof word);
        if (HasSpecialByte(word)) return false;
    }
    for (; at < text.size(); ++at)
        if (!kPlainBytes.plain[static_cast<unsigned char>(text[at])]) return false;
    return true;
}

/// What goes before an item of a container: the comma after the one before (the first has
/// none), the line end and the indent. Deep levels take their spaces in several appends.
constexpr char kBreak[] = ",\n                                                                ";
constexpr std::size_t kBreakIndent = sizeof kBreak - 3;  // the spaces it holds

}  // namespace

/// The size a sink's pieces reach before they go.
constexpr std::size_t kPieceSize = 1 << 16;

JsonTextWriter::JsonTextWriter(std::string& out) : mOut(out) {}

JsonTextWriter::JsonTextWriter(Sink sink) : mOut(mBuffer), mSink(std::move(sink)) {
    mBuffer.reserve(kPieceSize + kPieceSize / 4);
}

void JsonTextWriter::Flush() {
    if (!mSink || mOut.empty()) return;
    mSink(mOut);
    mOut.clear();
}

void JsonTextWriter::Key(std::string_view name) {
    NextItem();
    if (IsPlain(name)) {
        char* at = Extend(name.size() + 4);
        at[0] = '"';
        name.copy(at + 1, name.size());
        char* after = at + 1 + name.size();
        after[0] = '"';
        after[1] = ':';
        after[2] = ' ';
    } else {
        AppendQuoted(name);
        mOut += ": ";
    }
    mAfterKey = true;
}

void JsonTextWriter::String(std::string_view text) {
    BeforeValue();
    AppendQuoted(text);
}

void JsonTextWriter::StringOrNull(std::string_view text) {
    if (text.empty())
        Null();
    else
        String(text);
}

void JsonTextWriter::Integer(long long value) {
    BeforeValue();
    mOut += std::to_string(value);
}

void JsonTextWriter::Bool(bool value) {
    BeforeValue();
    mOut += value ? "true" : "false";
}

void JsonTextWriter::Null() {
    BeforeValue();
    mOut += "null";
}

void JsonTextWriter::Double(double value) {
    BeforeValue();
    // The shortest text that reads back as the same value, in nlohmann's own notation.
    mOut += nlohmann::ordered_json(value).dump();
}

void JsonTextWriter::Open(char bracket) {
    BeforeValue();
    mOut += bracket;
    mLevels.push_back(Level{});
}

void JsonTextWriter::Close(char bracket) {
    const bool empty = mLevels.back().empty;
    mLevels.pop_back();
    if (!empty) {
        const std::size_t indent = mLevels.size() * kIndentStep;
        if (indent <= kBreakIndent) {
            mOut.append(kBreak + 1, 1 + indent);
        } else {
            mOut += '\n';
            Indent(mLevels.size());
        }
    }
    mOut += bracket;
    if (mSink && mOut.size() >= kPieceSize) Flush();
}

void JsonTextWriter::BeforeValue() {
    if (mAfterKey)
        mAfterKey = false;
    else
        NextItem();
}

void JsonTextWriter::NextItem() {
    if (mLevels.empty()) return;  // the outermost value
    Level& level = mLevels.back();
    const std::size_t indent = mLevels.size() * kIndentStep;
    const char* from = level.empty ? kBreak + 1 : kBreak;
    level.empty = false;
    if (indent <= kBreakIndent) {
        mOut.append(from, static_cast<std::size_t>(kBreak + 2 - from) + indent);
        return;
    }
    mOut.append(from, static_cast<std::size_t>(kBreak + 2 - from));
    Indent(mLevels.size());
}

void JsonTextWriter::Indent(std::size_t depth) {
    mOut.append(depth * kIndentStep, ' ');
}

char* JsonTextWriter::Extend(std::size_t count) {
    const std::size_t at = mOut.size();
    mOut.resize(at + count);
    return mOut.data() + at;
}

void JsonTextWriter::AppendQuoted(std::string_view text) {
    if (IsPlain(text)) {
        char* quoted = Extend(text.size() + 2);
        quoted[0] = '"';
        text.copy(quoted + 1, text.size());
        quoted[text.size() + 1] = '"';
        return;
    }
    // Escapes and the replacement of invalid UTF-8 exactly as the tree's dump makes them.
    mOut += nlohmann::ordered_json(std::string(text))
                .dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace zorconvert
