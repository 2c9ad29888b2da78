#pragma once

// A forward reader of JSON text that the scene file reader steers value by value: it never
// builds a document, keeps no copy of the text, and knows at every step the JSON path of the
// value it stands at, so that messages can name the place without any path being built while
// nothing is wrong. Nothing in it recurses: nesting is counted and refused beyond kMaxDepth.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace velorin::platform::scenefile::detail {

/// A fault in the text itself (syntax, nesting, a number out of range), at a byte offset.
class SyntaxFault : public std::runtime_error {
public:
    SyntaxFault(std::size_t offset, const std::string& what)
        : std::runtime_error(what), mOffset(offset) {}
    std::size_t GetOffset() const { return mOffset; }

private:
    std::size_t mOffset;
};

/// A number as written: its text, and whether it is written as an integer (no fraction, no
/// exponent). Converting it is the reader's choice, so that an integer field never passes
/// through a double.
struct JsonNumber {
    std::string_view text;
    std::size_t offset = 0;
    bool integer = false;
    /// Without an exponent and with at most 18 digits: then digits holds them all (the
    /// fraction's too, of which there are fraction), and the number is digits / 10^fraction.
    bool shortForm = false;
    std::uint64_t digits = 0;
    int fraction = 0;

    /// The integer, or false when it does not fit 64 bits (or is not written as an integer).
    bool ToInt64(long long& value) const;
    /// The nearest double; throws SyntaxFault when the number is too large for one (numbers
    /// too small for one become zero, as the C library reads them).
    double ToDouble() const;
};

class JsonCursor {
public:
    static constexpr int kMaxDepth = 512;

    enum class Kind { Object, Array, String, Number, True, False, Null };

    explicit JsonCursor(std::string_view text);

    /// The kind of the next value, without reading it.
    Kind Peek() {
        switch (Next()) {
            case '{': return Kind::Object;
            case '[': return Kind::Array;
            case '"': return Kind::String;
            case 't': return Kind::True;
            case 'f': return Kind::False;
            case 'n': return Kind::Null;
            default: return PeekNumber();
        }
    }
    /// "{" and then one member per NextMember, which gives its key and is false at "}".
    void BeginObject();
    bool NextMember(std::string_view& key);
    /// "[" and then one item per NextItem, false at "]".
    void BeginArray();
    bool NextItem();
    /// A string value. The view stays valid until the next string is read. A string holding a
    /// NUL character (written \u0000) is refused: no name or value of a scene can hold one.
    std::string_view String();
    JsonNumber Number();
    /// A number that is a non-negative integer of at most 18 digits (no sign, fraction or
    /// exponent), read into value; false, with nothing read, for any other value, which Number
    /// then reads with its checks and messages. Ids and counts are most of a file's numbers.
    bool SmallInteger(long long& value);
    bool Bool();
    void Null();
    /// Passes over the next value, however nested (up to kMaxDepth).
    void Skip();
    /// Passes over the next value and the rest of every object and array open around it, then
    /// Finish: the check of the whole remaining text, with the faults and messages of reading
    /// it, for a cursor that stands before a value.
    void SkipToEnd();
    /// After the top-level value: only white space may follow.
    void Finish();

    /// The JSON path of the value last reached ("/objects/3/class"), "" at the top.
    std::string Path() const;
    /// The path with one more level below it.
    std::string PathTo(std::string_view key) const;
    /// Offset of the next token (white space passed).
    std::size_t Offset();

    struct Frame {
        bool array = false;
        bool started = false;  // an element has been reached
        std::size_t index = 0;
        std::string_view key;  // into the text, unless escaped
        bool escaped = false;  // the key is held in keyText (it had escapes, or is a top key)
        std::string keyText;
    };
    /// A place to come back to, for members whose meaning depends on members that follow.
    struct Place {
        std::size_t position = 0;
        bool first = false;
        std::vector<Frame> frames;
    };
    /// The place of the value just reached by NextMember or NextItem.
    Place Here() const;
    void Return(const Place& place);

    [[noreturn]] void Fail(const std::string& what) { throw SyntaxFault(mPosition, what); }

private:
    void SkipSpace() {
        // Most tokens follow a single space or none.
        while (mPosition < mText.size() && static_cast<unsigned char>(mText[mPosition]) <= ' ' &&
               IsSpace(mText[mPosition]))
            ++mPosition;
    }
    static bool IsSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }
    /// After SkipSpace: the next byte, or a fault at the end of the text.
    char Next() {
        SkipSpace();
        if (mPosition >= mText.size()) EndsTooEarly();
        return mText[mPosition];
    }
    [[noreturn]] void EndsTooEarly();
    Kind PeekNumber();  // a number, or a fault
    [[noreturn]] void Unexpected(const char* expected);
    std::string_view ScanString(std::string& into, bool allowNul);
    // ScanString's pieces: the copy from the first escape on, one UTF-8 sequence (a control
    // character is a fault), one escape, and a \u escape with its surrogate pair.
    std::string_view ScanEscaped(std::string& into, bool allowNul, std::size_t start,
                                 std::size_t at);
    std::size_t PassUtf8OrFail(std::size_t at);
    std::size_t AppendEscape(std::string& into, bool allowNul, std::size_t at);
    unsigned int ScanUnicodeEscape(std::size_t& at, bool allowNul);
    void ScanNumber(JsonNumber& number);
    void ScanWord(std::string_view word);
    void Enter(bool array);
    // Skip and SkipToEnd: levels holds, per level opened, whether it is an array.
    void PassOver(std::vector<char>& levels, std::size_t base);
    bool PassValue(std::vector<char>& levels, std::size_t base);
    bool PassSeparator(std::vector<char>& levels);
    void PassMemberName();

    std::string_view mText;
    std::size_t mPosition = 0;
    bool mFirst = true;  // the open object or array has no element yet
    std::vector<Frame> mFrames;
    std::string mScratch;
    std::string mKeyScratch;
    std::string mSkipScratch;
};

}  // namespace velorin::platform::scenefile::detail
