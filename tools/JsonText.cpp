#include "JsonText.h"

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

/// Whether the text needs nothing but its quotes, as almost every name.
bool IsPlain(std::string_view text) {
    for (const char c : text)
        if (!kPlainBytes.plain[static_cast<unsigned char>(c)]) return false;
    return true;
}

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
    AppendQuoted(name);
    mOut += ": ";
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
        mOut += '\n';
        Indent(mLevels.size());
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
    if (!level.empty) mOut += ',';
    level.empty = false;
    mOut += '\n';
    Indent(mLevels.size());
}

void JsonTextWriter::Indent(std::size_t depth) {
    mOut.append(depth * kIndentStep, ' ');
}

void JsonTextWriter::AppendQuoted(std::string_view text) {
    if (IsPlain(text)) {
        const std::size_t at = mOut.size();
        mOut.resize(at + text.size() + 2);
        char* quoted = mOut.data() + at;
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
