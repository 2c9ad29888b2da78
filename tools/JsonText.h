#pragma once

// JSON text written as it is made, without a document tree: for reports of hundreds of
// thousands of rows, where a tree of them costs more than the rest of the report.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zorconvert {

/// Appends JSON to a string, laid out as nlohmann::json's dump with an indent of two spaces,
/// ensure_ascii off and invalid UTF-8 replaced by U+FFFD: the same text, byte for byte, as the
/// tree of the same values would give. Members and elements are written in the order they are
/// given; each Key is followed by exactly one value (a scalar or a Begin...End pair).
class JsonTextWriter {
public:
    /// Where text goes in pieces: each piece is valid only during the call.
    using Sink = std::function<void(std::string_view)>;

    /// Writes into out, after what it holds.
    explicit JsonTextWriter(std::string& out);
    /// Writes to sink, in pieces of about 64 KiB as containers close, and the rest on Flush.
    explicit JsonTextWriter(Sink sink);
    /// Hands what is left to the sink (nothing without one).
    void Flush();

    void BeginObject() { Open('{'); }
    void EndObject() { Close('}'); }
    void BeginArray() { Open('['); }
    void EndArray() { Close(']'); }
    /// The name of the next member of the object open now.
    void Key(std::string_view name);

    void String(std::string_view text);
    /// A string, or null for an empty one.
    void StringOrNull(std::string_view text);
    void Integer(long long value);
    void Bool(bool value);
    void Null();
    void Double(double value);

private:
    struct Level {
        bool empty = true;
    };
    void Open(char bracket);
    void Close(char bracket);
    /// What comes before a value: nothing after a key, else the separator of its container.
    void BeforeValue();
    void NextItem();
    void Indent(std::size_t depth);
    void AppendQuoted(std::string_view text);
    /// Makes room for count bytes at the end of the text, to be written there.
    char* Extend(std::size_t count);

    std::string mBuffer;  // with a sink
    std::string& mOut;
    Sink mSink;
    std::vector<Level> mLevels;  // the containers open now, outermost first
    bool mAfterKey = false;
};

}  // namespace zorconvert
