/*
 * Turns the text of an asset library into a LibraryModel and stops with an AssetLibraryError at
 * the first fault it meets. ReadLibraryText makes one Reader per text; its Read scans the raw
 * characters, parses them into a JSON tree, checks the header and the member names, then reads
 * schemas, definitions and instances in that order, because each part is checked against names
 * collected from the part before. A Place travels down beside each JSON value and is turned into a
 * path string only for an error message. Connected definitions and nested instances are walked
 * with explicit stacks, so their depth does not consume the call stack.
 */
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <initializer_list>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "LibraryFile.h"
#include "TextCoding.h"
#include "vlrnassetapi/AssetLibrary.h"

namespace velorin::platform::assets::detail {

namespace {

// Objects as ordered maps would look a member up by a linear search while parsing, so an object of
// many members would take quadratic time; members are read in name order.
using Json = nlohmann::json;

// Numbers that JSON cannot hold are spelled as scene files spell them.
struct NonFiniteName {
    // Compared as a whole and with case, so "NaN" or "+inf" is not taken for a number.
    const char* name;
    double value;
};

// NumberOf searches this table only when a value is a JSON string; ordinary numbers never reach
// it.
const NonFiniteName kNonFiniteNames[] = {
    {"nan", std::numeric_limits<double>::quiet_NaN()},
    {"inf", std::numeric_limits<double>::infinity()},
    {"-inf", -std::numeric_limits<double>::infinity()},
};

using core::text::HexDigitValue;
using core::text::Quote;

// Where a member is: a chain of links up to the root, turned into a JSON path only when a
// message needs one, so that reading a good file makes no path strings.
class Place {
public:
    // A place without a parent is the root. Path stops at it and adds no token for it.
    Place() = default;

    // The result points at this place and at the key and copies neither, so both must outlive it.
    // Callers therefore keep each level in a named local, or build the whole chain inside one
    // expression that also uses it.
    Place Member(const char* key) const { return Place(this, key, nullptr, 0); }
    // The text is held by address, so it must be a string that stays put, such as a key inside the
    // parsed JSON tree. A temporary string would leave the link dangling.
    Place Member(const std::string& key) const { return Place(this, nullptr, &key, 0); }
    // Both key pointers stay null, which is how Path tells an array element from a member.
    Place Element(std::size_t index) const { return Place(this, nullptr, nullptr, index); }

    /// The JSON path ("/" at the root).
    std::string Path() const {
        // Links are collected from the innermost outwards and then written in reverse. For
        // top.Member("schemas").Element(2).Member("name") the list is name, 2, schemas, and the
        // path comes out as "/schemas/2/name".
        std::vector<const Place*> links;
        for (const Place* link = this; link && link->mParent; link = link->mParent)
            links.push_back(link);
        // Only the root itself collects no links.
        if (links.empty()) return "/";
        std::string path;
        for (auto it = links.rbegin(); it != links.rend(); ++it) {
            path += '/';
            const Place& link = **it;
            if (link.mKey)
                path += Token(link.mKey);
            else if (link.mKeyText)
                path += Token(*link.mKeyText);
            else
                path += std::to_string(link.mIndex);
        }
        return path;
    }

private:
    // At most one of key and keyText is set; with neither, the index counts.
    Place(const Place* parent, const char* key, const std::string* keyText, std::size_t index)
        : mParent(parent), mKey(key), mKeyText(keyText), mIndex(index) {}

    // A member name as a JSON pointer token.
    static std::string Token(const std::string& key) {
        // "~" and "/" have a meaning in a JSON pointer, so they are replaced character by
        // character: "a/b~c" becomes "a~1b~0c". Doing it in one pass keeps the "~" of a fresh "~1"
        // from being escaped again.
        std::string token;
        for (char c : key) {
            if (c == '~')
                token += "~0";
            else if (c == '/')
                token += "~1";
            else
                token += c;
        }
        return Printable(token);
    }

    // Not owned; null only at the root. Copying a place copies this pointer, not the chain behind
    // it, so a copy depends on the same ancestors as the original.
    const Place* mParent = nullptr;
    const char* mKey = nullptr;
    const std::string* mKeyText = nullptr;
    std::size_t mIndex = 0;
};

// What a JSON value is, for messages.
std::string Describe(const Json& value) {
    // Scalars are shown with their value, containers only by kind or size, so that a message stays
    // short however large the faulty value is.
    switch (value.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return value.get<bool>() ? "true" : "false";
        case Json::value_t::string: {
            // dump gives the string in quotes with its control characters escaped, and the replace
            // handler keeps bad UTF-8 from throwing while an error message is being built.
            std::string shown = value.dump(-1, ' ', false, Json::error_handler_t::replace);
            // The limit is on the quoted form. Cutting to 70 bytes loses the closing quote, so it
            // is put back after the dots.
            if (shown.size() > 80) shown = shown.substr(0, 70) + "...\"";
            return "the string " + shown;
        }
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float: return "the number " + value.dump();
        case Json::value_t::array: return "an array of " + std::to_string(value.size());
        case Json::value_t::object: return "an object";
        default: return "a value of another kind";
    }
}

// The unsigned case must come first, because is_number_integer is true for unsigned values too.
// Read as a signed 64-bit number, 18446744073709551615 would wrap to -1 and seem to fit.
bool FitsInt(const Json& value) {
    if (value.is_number_unsigned())
        return value.get<std::uint64_t>() <=
               static_cast<std::uint64_t>(std::numeric_limits<int>::max());
    if (value.is_number_integer()) {
        const std::int64_t number = value.get<std::int64_t>();
        return number >= std::numeric_limits<int>::min() &&
               number <= std::numeric_limits<int>::max();
    }
    // A number written with a fraction or an exponent is stored as floating point and does not
    // count as an integer, so 3.0 is refused.
    return false;
}

// A number, or one of the spelled non-finite numbers.
bool NumberOf(const Json& value, double& number) {
    // On false the caller's number is left as it was, so callers must test the result before using
    // it.
    if (value.is_number()) {
        number = value.get<double>();
        return true;
    }
    if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        for (const NonFiniteName& name : kNonFiniteNames) {
            if (text == name.name) {
                number = name.value;
                return true;
            }
        }
    }
    return false;
}

// A cycle for a message: its names joined by " -> ", the middle left out when it is long.
std::string Chain(const std::vector<std::string>& names) {
    // Up to 8 names are shown in full. Of 10 names the first 4 and the last 4 are shown with "...
    // (2 more)" between them, so both ends of the loop, which carry the same name, stay visible.
    constexpr std::size_t kShown = 8;
    if (names.size() <= kShown) {
        std::string chain;
        for (const std::string& name : names) chain += (chain.empty() ? "" : " -> ") + name;
        return chain;
    }
    std::string chain;
    for (std::size_t i = 0; i < kShown / 2; ++i) chain += names[i] + " -> ";
    chain += "... (" + std::to_string(names.size() - kShown) + " more) -> ";
    // The separator is left off after the last name only.
    for (std::size_t i = names.size() - kShown / 2; i < names.size(); ++i)
        chain += names[i] + (i + 1 < names.size() ? " -> " : "");
    return chain;
}

// Where the definitions' checks found each definition and property.
struct DefinitionIndex {
    // Definitions may share a name. The entry is made with emplace, which keeps the first, so an
    // instance naming a shared name gets the earliest definition in the file.
    std::unordered_map<std::string, std::size_t> firstByName;
    // Parallel to the model's definitions: element i maps the property names of definition i to
    // their positions in its property list.
    std::vector<std::unordered_map<std::string, std::size_t>> propertiesByName;  // by definition
};

// The definitions as a graph: a definition leads to every definition of each name its
// properties connect, so that no choice among same-named definitions can make a loop.
struct ConnectionGraph {
    // One connected name resolved: the property, the position in its list, the name.
    struct Edge {
        // The property and position serve only to point an error at the right place; the walk
        // itself follows the name, an index into `named`.
        std::size_t property, position, name;
    };
    // Each inner list holds definition indices in file order. For definitions called A, B, A it is
    // {0, 2} for A and {1} for B.
    std::vector<std::vector<std::size_t>> named;  // definitions by name
    std::vector<std::vector<Edge>> edges;         // by definition, in file order
};

// A loop of connected definitions: the definitions from the one reached again back to it, and
// the connection that closed the loop (edge `via` of definition `from`).
struct ConnectionLoop {
    // The first and last element are the same definition, so a definition that connects its own
    // name gives a list of two.
    std::vector<std::size_t> definitions;
    // Usually not the definition the loop is reported from: it is the last one on the path, whose
    // connection led back.
    std::size_t from = 0;
    ConnectionGraph::Edge via{};
};

// A depth-first walk over definitions and names with an explicit stack, so that a name's
// definitions are walked once however many connect it; whether a definition is on the current
// path is a mark of its own.
class ConnectionWalk {
public:
    // Keeps a reference to the graph, which must therefore outlive the walk. The marks are changed
    // by FindLoop and not reset, so one walk object answers for one search.
    explicit ConnectionWalk(const ConnectionGraph& graph)
        : mGraph(graph),
          mDefinitionMarks(graph.edges.size(), Mark::New),
          mNameMarks(graph.named.size(), Mark::New),
          mPathPosition(graph.edges.size(), 0) {}

    /// True, with the loop, when a walk from the definitions in file order runs into one.
    bool FindLoop(ConnectionLoop& loop) {
        // Every definition is tried as a start, since some may not be reachable from the first.
        // Marks carry over between starts, so what an earlier start finished is not walked again
        // and the whole search stays linear in definitions and connections.
        for (std::size_t start = 0; start < mGraph.edges.size(); ++start) {
            if (mDefinitionMarks[start] != Mark::New) continue;
            Open(start);
            while (!mStack.empty()) {
                // Each turn moves the top frame by one step, which may push a frame, pop one, or
                // find the loop. No step calls another step, so the depth lives in mStack alone.
                const bool found = mStack.back().isName ? StepName(loop) : StepDefinition(loop);
                if (found) return true;
            }
        }
        return false;
    }

private:
    using Edge = ConnectionGraph::Edge;
    // New is not reached yet, Open is on the current walk, Done is fully walked without finding a
    // loop. Meeting something Open again means a loop; meeting something Done needs no work.
    enum class Mark : unsigned char { New, Open, Done };

    // A frame walks either a definition's edges or the definitions of the name that the edge
    // `via` of definition `from` connects.
    struct Frame {
        bool isName;
        // An index into graph.named for a name frame and into graph.edges for a definition frame.
        std::size_t node;
        // The next member or edge to look at. It is advanced before anything is pushed, so the
        // frame goes on with the following one when it comes back to the top.
        std::size_t next;
        // This and `via` have meaning only in name frames; definition frames carry zeros here.
        std::size_t from;
        Edge via;
    };

    // Mark, path and stack must change together: StepDefinition undoes the path and the stack when
    // the definition is finished, and Closed relies on mPathPosition pointing into the current
    // path.
    void Open(std::size_t definition) {
        mDefinitionMarks[definition] = Mark::Open;
        mPathPosition[definition] = mPath.size();
        mPath.push_back(definition);
        mStack.push_back({false, definition, 0, 0, Edge{}});
    }

    // The next definition of the name on top; true when it is on the current path.
    bool StepName(ConnectionLoop& loop) {
        Frame& frame = mStack.back();
        const std::vector<std::size_t>& members = mGraph.named[frame.node];
        // Each member was either finished before or opened and finished from here, so by now all
        // are Done and later connections to this name can be skipped.
        if (frame.next == members.size()) {
            mNameMarks[frame.node] = Mark::Done;
            mStack.pop_back();
            return false;
        }
        const std::size_t definition = members[frame.next++];
        // Checked before the New case, because an Open member lies on the path that led here. With
        // A connecting "B" and B connecting "A", the walk opens A, then B, then finds A open: the
        // path {A, B} becomes the loop A, B, A.
        if (mDefinitionMarks[definition] == Mark::Open)
            return Closed(definition, frame.from, frame.via, loop);
        // Open pushes onto mStack and may move its frames, so `frame` must not be used after this
        // call.
        if (mDefinitionMarks[definition] == Mark::New) Open(definition);
        return false;
    }

    // The next connected name of the definition on top; true when it closes a loop.
    bool StepDefinition(ConnectionLoop& loop) {
        Frame& frame = mStack.back();
        const std::size_t from = frame.node;
        // The finished definition is the last one on the path, since everything opened after it
        // has been finished and removed already.
        if (frame.next == mGraph.edges[from].size()) {
            mDefinitionMarks[from] = Mark::Done;
            mPath.pop_back();
            mStack.pop_back();
            return false;
        }
        // Copied out and counted before the push below, which can move the frames and leave
        // `frame` dangling.
        const Edge edge = mGraph.edges[from][frame.next++];
        // All definitions of that name were walked without meeting a loop, so a second connection
        // to it, even from the same list, adds nothing.
        if (mNameMarks[edge.name] == Mark::Done) return false;
        if (mNameMarks[edge.name] == Mark::Open) {
            // Being walked: exactly one of its definitions is open, the one this walk came
            // through.
            for (std::size_t member : mGraph.named[edge.name])
                if (mDefinitionMarks[member] == Mark::Open) return Closed(member, from, edge, loop);
        }
        // The definition and edge are stored in the name's frame, because StepName needs them to
        // say which connection closed a loop.
        mNameMarks[edge.name] = Mark::Open;
        mStack.push_back({true, edge.name, 0, from, edge});
        return false;
    }

    // The loop from the open definition reached again to the end of the path.
    bool Closed(std::size_t definition, std::size_t from, const Edge& via,
                ConnectionLoop& loop) const {
        // Cuts off whatever led into the loop. With the path X, A, B and B leading back to A, the
        // position of A is 1, so the result starts A, B and X is not mentioned.
        loop.definitions.assign(
            mPath.begin() + static_cast<std::ptrdiff_t>(mPathPosition[definition]), mPath.end());
        loop.definitions.push_back(definition);
        loop.from = from;
        loop.via = via;
        return true;
    }

    const ConnectionGraph& mGraph;
    std::vector<Mark> mDefinitionMarks;
    std::vector<Mark> mNameMarks;
    // Entries of definitions that are not open are stale and must not be read.
    std::vector<std::size_t> mPathPosition;  // of an open definition
    std::vector<std::size_t> mPath;          // the open definitions, outermost first
    std::vector<Frame> mStack;
};

// The checks of one library text. Every failure throws AssetLibraryError naming the source,
// the place and the fault.
class Reader {
public:
    // One Reader reads one text: ReadDefinitions appends to mDefinitions, so a second text would
    // find the first one's names and positions still there.
    explicit Reader(std::string source) : mSource(std::move(source)) {}

    LibraryModel Read(const std::string& text) {
        // Must run before Parse, so that nesting beyond the bound is refused before the parser
        // builds anything from it.
        CheckText(text);
        const Json root = Parse(text);
        const Place top;
        if (!root.is_object())
            Fail(top, "a library file holds one JSON object, found " + Describe(root));
        // Comes before the check for unknown members, so a scene file or another version is named
        // as such instead of failing on the first key this reader does not know.
        CheckHeader(root, top);
        CheckMembers(root, top,
                     {"format", "version", "name", "searchFolders", "schemas", "definitions",
                      "connectedInstances", "instances"});
        LibraryModel model;
        // The fallback is used only when the member is absent; a name given as "" is kept empty.
        model.name = OptionalString(root, "name", top, "AssetLibrary");
        if (const Json* folders = OptionalArray(root, "searchFolders", top)) {
            const Place place = top.Member("searchFolders");
            for (std::size_t i = 0; i < folders->size(); ++i)
                model.searchFolders.push_back(NonEmptyString((*folders)[i], place.Element(i)));
        }
        // The order is needed: definitions look up schema names, and instances look up definitions
        // and their properties.
        ReadSchemas(root, top, model);
        ReadDefinitions(root, top, model);
        ReadInstances(root, top, model);
        return model;
    }

private:
    // Being noreturn lets the checks end in a call of it, without a return value that could never
    // be used.
    [[noreturn]] void Fail(const Place& place, const std::string& what) const {
        throw AssetLibraryError(mSource + ": " + place.Path() + ": " + what);
    }

    [[noreturn]] void FailAt(const std::string& text, std::size_t offset,
                             const std::string& what) const {
        std::size_t line = 1, column = 1;
        for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
            if (text[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        throw AssetLibraryError(mSource + ":" + std::to_string(line) + ":" +
                                std::to_string(column) + ": " + what);
    }

    // What the JSON parser would build but no library may hold, found in one pass over the
    // text before anything is built: nesting deeper than the bound, a NUL character (raw, or
    // escaped in a string) and a number beyond a double's range.
    void CheckText(const std::string& text) const {
        // Counts open arrays and objects together. Exactly kMaxNesting levels pass; the next
        // opening bracket fails.
        int depth = 0;
        const std::size_t size = text.size();
        for (std::size_t i = 0; i < size; ++i) {
            const char c = text[i];
            if (c == '\0') FailAt(text, i, "a NUL character, which no library file holds");
            if (c == '{' || c == '[') {
                if (++depth > kMaxNesting)
                    FailAt(text, i,
                           "nesting deeper than " + std::to_string(kMaxNesting) + " levels");
            } else if (c == '}' || c == ']') {
                // A closing bracket too many is ignored here so that depth does not go negative;
                // the parser reports it as malformed JSON.
                if (depth > 0) --depth;
            } else if (c == '"') {
                // Skips the string as a whole, so that brackets and digits inside it are not
                // counted. The loop ends on the closing quote, which the outer loop then steps
                // over.
                for (++i; i < size && text[i] != '"'; ++i) {
                    if (text[i] == '\0')
                        FailAt(text, i, "a NUL character, which no library file holds");
                    if (text[i] != '\\' || i + 1 >= size) continue;
                    // The compare starts after the backslash, at the "u". Only the full escape of
                    // the NUL character matches; other escapes pass.
                    if (text.compare(i + 1, 5, "u0000") == 0)
                        FailAt(text, i,
                               "a text holds a NUL character (\\u0000), which no name or value "
                               "of a library can hold");
                    // Steps over the escaped character. Without this, an escaped quote would end
                    // the string too early, and an escaped backslash followed by the plain text
                    // u0000 would be taken for a NUL.
                    ++i;
                }
            } else if (c == '-' || (c >= '0' && c <= '9')) {
                const std::size_t start = i;
                bool exponent = false;
                // Takes any run of number characters without checking its form. Something like 1-2
                // is swallowed as one token here and left for the parser to refuse.
                while (i + 1 < size &&
                       (std::isdigit(static_cast<unsigned char>(text[i + 1])) ||
                        text[i + 1] == '.' || text[i + 1] == 'e' || text[i + 1] == 'E' ||
                        text[i + 1] == '+' || text[i + 1] == '-')) {
                    exponent = exponent || text[i + 1] == 'e' || text[i + 1] == 'E';
                    ++i;
                }
                // Only an exponent or some 300 digits reach beyond a double.
                const std::size_t length = i + 1 - start;
                // Short plain numbers skip the conversion, which keeps the usual file to a single
                // cheap pass.
                if (exponent || length > 300) CheckNumberRange(text, start, length);
            }
        }
    }

    void CheckNumberRange(const std::string& text, std::size_t start, std::size_t length) const {
        const std::string token = text.substr(start, length);
        // strtod sets errno on a range fault but does not clear it on success, so an old value
        // would be mistaken for this number's.
        errno = 0;
        const double value = std::strtod(token.c_str(), nullptr);
        // ERANGE is also possible for a number too close to zero. Only an infinite result is
        // refused, so 1e999 fails while 1e-999 is let through.
        if (errno == ERANGE && std::isinf(value))
            FailAt(text, start,
                   "the number " + (token.size() > 40 ? token.substr(0, 37) + "..." : token) +
                       " is too large for a double");
    }

    Json Parse(const std::string& text) const {
        try {
            return Json::parse(text);
        } catch (const Json::parse_error& error) {
            // The parser's text starts with its exception id and place; the cause follows.
            std::string what = error.what();
            const std::size_t colon = what.find(": ");
            if (colon != std::string::npos) what = what.substr(colon + 2);
            // The parser counts bytes from 1 and FailAt from 0; a byte of 0 stays at the start
            // instead of wrapping round.
            FailAt(text, error.byte > 0 ? error.byte - 1 : 0, "malformed JSON: " + what);
        }
    }

    void CheckHeader(const Json& root, const Place& top) const {
        // The contains test is required, not just polite: reading a missing key of a const JSON
        // object with [] is undefined behaviour. The same pattern guards the other member reads.
        if (!root.contains("format"))
            Fail(top,
                 "missing member \"format\" (a library file has \"format\": \"vlrnassetlib\")");
        const Json& format = root["format"];
        if (format.is_string() && format.get_ref<const std::string&>() == "zorscene")
            throw AssetLibraryError(mSource + ": is a scene file, not an asset library file");
        if (!format.is_string() || format.get_ref<const std::string&>() != "vlrnassetlib")
            Fail(top.Member("format"), "expected \"vlrnassetlib\", found " + Describe(format));
        if (!root.contains("version")) Fail(top, "missing member \"version\"");
        const Json& version = root["version"];
        // Non-negative whole numbers are stored as unsigned, so 1 passes, while 1.0, -1 and "1"
        // are reported as unsupported.
        if (!version.is_number_unsigned() || version.get<std::uint64_t>() != 1)
            Fail(top.Member("version"), "unsupported version: found " + Describe(version) +
                                            ", this reader reads version 1");
    }

    void CheckMembers(const Json& object, const Place& place,
                      std::initializer_list<const char*> known) const {
        // Unknown keys are refused instead of skipped, so a misspelled optional member cannot
        // silently fall back to its default. A new member of the format must be added to the list
        // at the call too.
        for (auto it = object.begin(); it != object.end(); ++it) {
            bool isKnown = false;
            for (const char* name : known) isKnown = isKnown || it.key() == name;
            if (!isKnown) Fail(place.Member(it.key()), "unknown key " + Quote(it.key()));
        }
    }

    // Gives back the same value, so a caller can check and bind it in one line. The reference
    // points into the parsed tree.
    const Json& RequireObject(const Json& value, const Place& place, const char* what) const {
        if (!value.is_object())
            Fail(place,
                 std::string("expected ") + what + " (a JSON object), found " + Describe(value));
        return value;
    }

    std::string NonEmptyString(const Json& value, const Place& place) const {
        if (!value.is_string()) Fail(place, "expected a string, found " + Describe(value));
        const std::string& text = value.get_ref<const std::string&>();
        if (text.empty()) Fail(place, "may not be empty");
        return text;
    }

    std::string RequireString(const Json& object, const char* key, const Place& place) const {
        // A missing member is reported at the object that lacks it, a bad one at the member's own
        // path.
        if (!object.contains(key)) Fail(place, std::string("missing member \"") + key + "\"");
        return NonEmptyString(object[key], place.Member(key));
    }

    std::string OptionalString(const Json& object, const char* key, const Place& place,
                               const std::string& fallback) const {
        // Only absence gives the fallback. A member written as null is a fault, as it is not a
        // string.
        if (!object.contains(key)) return fallback;
        const Json& value = object[key];
        if (!value.is_string())
            Fail(place.Member(key), "expected a string, found " + Describe(value));
        return value.get<std::string>();
    }

    // Null means the member is absent, which callers treat as nothing to read. Otherwise the
    // pointer leads into the parsed tree and is valid as long as Read holds it.
    const Json* OptionalArray(const Json& object, const char* key, const Place& place) const {
        if (!object.contains(key)) return nullptr;
        const Json& value = object[key];
        if (!value.is_array())
            Fail(place.Member(key), "expected an array, found " + Describe(value));
        return &value;
    }

    const Json* OptionalObject(const Json& object, const char* key, const Place& place) const {
        if (!object.contains(key)) return nullptr;
        const Json& value = object[key];
        if (!value.is_object())
            Fail(place.Member(key), "expected an object, found " + Describe(value));
        return &value;
    }

    // Schemas: unique names, known parents, no parent cycles.
    void ReadSchemas(const Json& root, const Place& top, LibraryModel& model) const {
        const Json* schemas = OptionalArray(root, "schemas", top);
        if (!schemas) return;
        const Place list = top.Member("schemas");
        // Maps a schema's name to its position, which serves both to find duplicates and to
        // resolve parents below.
        std::unordered_map<std::string, std::size_t> index;
        for (std::size_t i = 0; i < schemas->size(); ++i) {
            const Place place = list.Element(i);
            const Json& schema = RequireObject((*schemas)[i], place, "a schema");
            CheckMembers(schema, place, {"name", "assetType", "parent"});
            SchemaModel entry;
            entry.name = RequireString(schema, "name", place);
            entry.assetType = RequireString(schema, "assetType", place);
            // An absent parent and an empty one mean the same: no parent.
            entry.parent = OptionalString(schema, "parent", place, "");
            const auto inserted = index.emplace(entry.name, i);
            if (!inserted.second)
                Fail(place.Member("name"), "duplicate schema name " + Quote(entry.name) +
                                               " (first at " +
                                               list.Element(inserted.first->second).Path() + ")");
            model.schemas.push_back(std::move(entry));
        }
        // Parents are resolved after all schemas are read, so a schema may name a parent that
        // stands later in the file.
        std::vector<std::size_t> parents(model.schemas.size());
        for (std::size_t i = 0; i < model.schemas.size(); ++i) {
            const std::string& parent = model.schemas[i].parent;
            if (parent.empty()) {
                parents[i] = i;  // a root is its own parent here
                continue;
            }
            const auto found = index.find(parent);
            if (found == index.end())
                Fail(list.Element(i).Member("parent"), "unknown parent schema " + Quote(parent));
            parents[i] = found->second;
        }
        CheckSchemaCycles(model, parents, list);
    }

    // Each schema has one parent, so the walk up from any schema either reaches a root, or a
    // schema seen on an earlier walk, or runs into a loop; every schema is passed once. Of the
    // loops, the one holding the first schema in file order is reported, from that schema.
    void CheckSchemaCycles(const LibraryModel& model, const std::vector<std::size_t>& parents,
                           const Place& list) const {
        // Used both for a schema no walk has passed and for no loop found. As the largest value,
        // it also lets the first loop member win the comparison below.
        constexpr std::size_t kUnseen = std::numeric_limits<std::size_t>::max();
        std::vector<std::size_t> walk(model.schemas.size(), kUnseen);  // the walk that saw it
        std::size_t first = kUnseen;                                   // the first schema on a loop
        for (std::size_t start = 0; start < model.schemas.size(); ++start) {
            std::size_t current = start;
            while (walk[current] == kUnseen) {
                // Marking with the number of the start, not just as seen, is what separates
                // running into this same walk from running into an older one.
                walk[current] = start;
                if (parents[current] == current) break;
                current = parents[current];
            }
            // Ending on a schema of an earlier walk means that any loop beyond it was dealt with
            // then. For parents 0 to 1, 1 to 2 and 2 to 1, the walk from 0 comes back to 1
            // carrying its own mark, so the loop is 1, 2; the walks from 1 and 2 stop here at
            // once.
            if (walk[current] != start || parents[current] == current) continue;
            // This walk closed a loop through current: find its first member.
            std::size_t member = current;
            // Goes round the loop once from current; the test stands at the end because the walk
            // starts on the member it ends on.
            do {
                if (member < first) first = member;
                member = parents[member];
            } while (member != current);
        }
        if (first == kUnseen) return;
        std::vector<std::string> names{model.schemas[first].name};
        // Starts from the parent of `first` and adds `first` again afterwards, so the names read
        // as a closed chain such as B -> C -> B.
        for (std::size_t member = parents[first]; member != first; member = parents[member])
            names.push_back(model.schemas[member].name);
        names.push_back(model.schemas[first].name);
        Fail(list.Element(first).Member("parent"), "schema " + Quote(model.schemas[first].name) +
                                                       " derives from itself: " + Chain(names));
    }

    void ReadDefinitions(const Json& root, const Place& top, LibraryModel& model) {
        const Json* definitions = OptionalArray(root, "definitions", top);
        if (!definitions) return;
        const Place list = top.Member("definitions");
        // Positions are not used here, only whether the name exists.
        std::unordered_map<std::string, std::size_t> schemaNames;
        for (std::size_t i = 0; i < model.schemas.size(); ++i)
            schemaNames.emplace(model.schemas[i].name, i);
        for (std::size_t i = 0; i < definitions->size(); ++i) {
            const Place place = list.Element(i);
            const Json& definition = RequireObject((*definitions)[i], place, "a definition");
            CheckMembers(definition, place, {"name", "schema", "properties", "implementations"});
            DefinitionModel entry;
            entry.name = RequireString(definition, "name", place);
            entry.schema = RequireString(definition, "schema", place);
            if (schemaNames.count(entry.schema) == 0)
                Fail(place.Member("schema"), "unknown schema " + Quote(entry.schema));
            // Property names must be unique within one definition, unlike the names of definitions
            // themselves, which may repeat.
            std::unordered_map<std::string, std::size_t> names;
            if (const Json* properties = OptionalArray(definition, "properties", place)) {
                const Place propertyList = place.Member("properties");
                entry.properties.reserve(properties->size());
                for (std::size_t k = 0; k < properties->size(); ++k) {
                    const Place propertyPlace = propertyList.Element(k);
                    PropertyModel property = ReadProperty((*properties)[k], propertyPlace);
                    // The name is copied into the map before the property is moved into the entry.
                    const auto inserted = names.emplace(property.name, k);
                    if (!inserted.second)
                        Fail(propertyPlace.Member("name"),
                             "duplicate property name " + Quote(property.name) + " in definition " +
                                 Quote(entry.name) + " (first at " +
                                 propertyList.Element(inserted.first->second).Path() + ")");
                    entry.properties.push_back(std::move(property));
                }
            }
            if (const Json* implementations = OptionalArray(definition, "implementations", place)) {
                const Place implementationList = place.Member("implementations");
                for (std::size_t k = 0; k < implementations->size(); ++k)
                    entry.implementations.push_back(
                        ReadImplementation((*implementations)[k], implementationList.Element(k)));
            }
            // Keeps the first of several definitions with the same name, since emplace does not
            // replace. It must come before the entry is moved from.
            mDefinitions.firstByName.emplace(entry.name, i);
            // Pushed for every definition, even one without properties, so that positions here
            // stay equal to positions in model.definitions.
            mDefinitions.propertiesByName.push_back(std::move(names));
            model.definitions.push_back(std::move(entry));
        }
        // Runs only after all definitions are known, because a property may connect one that
        // stands later in the file.
        CheckConnectedDefinitions(model, list);
    }

    // Every connected name must be a definition, and no definition may lead back to itself.
    void CheckConnectedDefinitions(const LibraryModel& model, const Place& list) const {
        // Unknown names fail while the graph is being built, so the walk only ever sees
        // connections that lead to existing definitions.
        const ConnectionGraph graph = ResolveConnections(model, list);
        ConnectionLoop loop;
        if (!ConnectionWalk(graph).FindLoop(loop)) return;
        std::vector<std::string> names;
        names.reserve(loop.definitions.size());
        for (std::size_t definition : loop.definitions)
            names.push_back(model.definitions[definition].name);
        // The place is the connection that closed the loop, while the text starts from the
        // definition that was reached again. For A connecting B and B connecting A, the path
        // points into B and the chain reads A -> B -> A.
        FailConnected(
            list, loop.from, loop.via.property, loop.via.position,
            "definition " + Quote(names.front()) +
                " leads back to itself through its connected definitions: " + Chain(names));
    }

    // The definitions by name, and each connected name of each definition resolved to them.
    ConnectionGraph ResolveConnections(const LibraryModel& model, const Place& list) const {
        const std::size_t count = model.definitions.size();
        ConnectionGraph graph;
        std::unordered_map<std::string, std::size_t> nameIndex;  // name -> its position in named
        for (std::size_t i = 0; i < count; ++i) {
            // Offers the next free position in `named`. When the name is known already, emplace
            // keeps the old position and no new list is added.
            const auto inserted = nameIndex.emplace(model.definitions[i].name, graph.named.size());
            if (inserted.second) graph.named.emplace_back();
            graph.named[inserted.first->second].push_back(i);
        }
        graph.edges.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            const auto& properties = model.definitions[i].properties;
            for (std::size_t k = 0; k < properties.size(); ++k) {
                for (std::size_t m = 0; m < properties[k].connected.size(); ++m) {
                    const auto found = nameIndex.find(properties[k].connected[m]);
                    if (found == nameIndex.end())
                        FailConnected(
                            list, i, k, m,
                            "unknown connected definition " + Quote(properties[k].connected[m]));
                    // Pushed property by property and position by position, so the walk, and with
                    // it the loop that gets reported, follows the order of the file.
                    graph.edges[i].push_back({k, m, found->second});
                }
            }
        }
        return graph;
    }

    // Fails at the place where a definition's property names a connected definition. The
    // place's links are temporaries of this one expression.
    [[noreturn]] void FailConnected(const Place& list, std::size_t definition, std::size_t property,
                                    std::size_t position, const std::string& what) const {
        Fail(list.Element(definition)
                 .Member("properties")
                 .Element(property)
                 .Member("connected")
                 .Element(position),
             what);
    }

    int ReadType(const Json& property, const Place& place) const {
        if (!property.contains("type")) Fail(place, "missing member \"type\"");
        const Json& type = property["type"];
        const Place typePlace = place.Member("type");
        if (type.is_string()) {
            const std::string& name = type.get_ref<const std::string&>();
            // A code of 0 counts as an unknown name and falls through to the failure.
            if (const int code = AssetTypeCode(name)) return code;
            Fail(
                typePlace,
                "unknown type " + Quote(name) +
                    " (known: blob, string, uri, boolean, integer, scalar, color, reference, enum, "
                    "or a type code from 1 to 12)");
        }
        if (type.is_number_unsigned() && type.get<std::uint64_t>() >= 1 &&
            type.get<std::uint64_t>() <= 12)
            return static_cast<int>(type.get<std::uint64_t>());
        // Reached for whole numbers outside 1 to 12, negative ones included. A number such as 1.0
        // is not an integer to the parser and gets the general message below.
        if (type.is_number_integer())
            Fail(typePlace, "unknown type code " + type.dump() + " (type codes run from 1 to 12)");
        Fail(typePlace, "expected a type name or code, found " + Describe(type));
    }

    PropertyModel ReadProperty(const Json& value, const Place& place) const {
        const Json& property = RequireObject(value, place, "a property");
        CheckMembers(property, place,
                     {"name", "type", "value", "flags", "unit", "textAttributes", "connected",
                      "connectionEnabled"});
        PropertyModel entry;
        entry.name = RequireString(property, "name", place);
        if (entry.name.find('|') != std::string::npos)
            Fail(place.Member("name"),
                 "a property name may not contain \"|\", which joins the levels of a scene path");
        // Type, flags and unit are read before the value, because together they decide what form
        // the value must have.
        entry.type = ReadType(property, place);
        // Starts as Reference, the kind without a value, so a type for which KindOfType set
        // nothing would be handled as one.
        ValueKind kind = ValueKind::Reference;
        KindOfType(entry.type, kind);
        if (property.contains("flags")) {
            const Json& flags = property["flags"];
            // The range is tested in 64 bits before narrowing, so 4294967296 is refused instead of
            // becoming 0.
            if (!flags.is_number_unsigned() ||
                flags.get<std::uint64_t>() > std::numeric_limits<std::uint32_t>::max())
                Fail(place.Member("flags"),
                     "expected a flag word (an integer from 0 to 4294967295), found " +
                         Describe(flags));
            entry.flags = static_cast<unsigned int>(flags.get<std::uint64_t>());
        }
        if (property.contains("unit")) {
            const Json& unit = property["unit"];
            // Checked before the code itself, so a unit on any other kind fails whatever it holds.
            if (kind != ValueKind::Scalar) Fail(place.Member("unit"), "only scalars have a unit");
            if (!FitsInt(unit))
                Fail(place.Member("unit"),
                     "expected a unit code (a 32-bit integer), found " + Describe(unit));
            entry.unit = unit.get<int>();
        }
        if (const Json* attributes = OptionalObject(property, "textAttributes", place)) {
            const Place attributePlace = place.Member("textAttributes");
            for (auto it = attributes->begin(); it != attributes->end(); ++it) {
                if (!it.value().is_string())
                    Fail(attributePlace.Member(it.key()),
                         "expected a string, found " + Describe(it.value()));
                entry.textAttributes[it.key()] = it.value().get<std::string>();
            }
        }
        // Only the names are taken here. Whether they exist is checked once every definition has
        // been read.
        if (const Json* connected = OptionalArray(property, "connected", place)) {
            const Place connectedPlace = place.Member("connected");
            for (std::size_t i = 0; i < connected->size(); ++i)
                entry.connected.push_back(
                    NonEmptyString((*connected)[i], connectedPlace.Element(i)));
        }
        if (property.contains("connectionEnabled")) {
            const Json& enabled = property["connectionEnabled"];
            if (!enabled.is_boolean())
                Fail(place.Member("connectionEnabled"),
                     "expected true or false, found " + Describe(enabled));
            entry.connectionEnabled = enabled.get<bool>();
        }
        const Place valuePlace = place.Member("value");
        // For a reference a value is a fault; for every other kind a missing one is. The reader
        // never fills in a default value.
        if (kind == ValueKind::Reference) {
            if (property.contains("value")) Fail(valuePlace, "a reference has no value");
        } else {
            if (!property.contains("value")) Fail(place, "missing member \"value\"");
            entry.value = ReadValue(kind, entry.flags, entry.unit, property["value"], valuePlace);
        }
        return entry;
    }

    double ReadElementNumber(const Json& value, const Place& place) const {
        double number = 0;
        if (!NumberOf(value, number))
            Fail(place,
                 "expected a number (or \"nan\", \"inf\", \"-inf\"), found " + Describe(value));
        return number;
    }

    std::array<double, 4> ReadColor(const Json& value, const Place& place) const {
        // Alpha is not optional: an array of three numbers is refused.
        if (!value.is_array() || value.size() != 4)
            Fail(place, "a colour is [red, green, blue, alpha], found " + Describe(value));
        std::array<double, 4> color{};
        for (std::size_t i = 0; i < 4; ++i)
            color[i] = ReadElementNumber(value[i], place.Element(i));
        return color;
    }

    std::string ReadElementString(const Json& value, const Place& place) const {
        if (!value.is_string()) Fail(place, "expected a string, found " + Describe(value));
        return value.get<std::string>();
    }

    bool ReadElementBoolean(const Json& value, const Place& place) const {
        if (!value.is_boolean()) Fail(place, "expected true or false, found " + Describe(value));
        return value.get<bool>();
    }

    int ReadElementInteger(const Json& value, const Place& place) const {
        // Tested apart from the range so that 2.5 is called no integer, while 3000000000 is said
        // not to fit in 32 bits.
        if (!value.is_number_integer())
            Fail(place, "expected an integer, found " + Describe(value));
        if (!FitsInt(value)) Fail(place, value.dump() + " does not fit in a 32-bit integer");
        return value.get<int>();
    }

    // A list value is an array of elements; so is a URI with several elements, and a scalar
    // vector or matrix.
    const Json& RequireList(const Json& value, const Place& place) const {
        if (!value.is_array())
            Fail(place, "a list (flag 0x4) is an array, found " + Describe(value));
        return value;
    }

    [[noreturn]] void FailSingle(const Json& value, const Place& place,
                                 const char* expected) const {
        std::string what = std::string("expected ") + expected + ", found " + Describe(value);
        // An array where one element belongs most likely lacks the list flag, so the message names
        // it.
        if (value.is_array()) what += " (several elements need the list flag 0x4)";
        Fail(place, what);
    }

    // Fills only the member that belongs to the kind and leaves the others empty. The same
    // function reads a definition's default value and an instance's own, with the flags and unit
    // of the definition's property in both cases.
    ValueModel ReadValue(ValueKind kind, unsigned int flags, int unit, const Json& value,
                         const Place& place) const {
        const bool list = IsListFlag(flags);
        ValueModel result;
        switch (kind) {
            case ValueKind::Blob: result.blob = ReadBlob(value, place); break;
            case ValueKind::String: result.strings = ReadStrings(list, value, place); break;
            case ValueKind::Uri: result.strings = ReadUris(value, place); break;
            case ValueKind::Boolean: result.booleans = ReadBooleans(list, value, place); break;
            case ValueKind::Integer: result.integers = ReadIntegers(list, value, place); break;
            case ValueKind::Scalar:
                // With the list flag each element is one number and any count is allowed. Without
                // it ReadScalar takes a single number, or a vector or matrix where the property is
                // not a distance.
                result.scalars =
                    list ? ReadElements<double>(value, place, &Reader::ReadElementNumber)
                         : ReadScalar(IsDistance(flags, unit), value, place);
                break;
            case ValueKind::Color:
                if (list)
                    result.colors =
                        ReadElements<std::array<double, 4>>(value, place, &Reader::ReadColor);
                else
                    result.colors.push_back(ReadColor(value, place));
                break;
            case ValueKind::Reference: Fail(place, "a reference has no value");
        }
        return result;
    }

    // The elements of a list value, each read by `read` at its place.
    template <class Element>
    std::vector<Element> ReadElements(const Json& value, const Place& place,
                                      Element (Reader::*read)(const Json&, const Place&)
                                          const) const {
        // Fails first if the value is not an array. An empty array is accepted and gives an empty
        // vector; callers that need an element check for that themselves.
        const Json& elements = RequireList(value, place);
        std::vector<Element> result;
        result.reserve(elements.size());
        for (std::size_t i = 0; i < elements.size(); ++i)
            result.push_back((this->*read)(elements[i], place.Element(i)));
        return result;
    }

    std::vector<std::string> ReadStrings(bool list, const Json& value, const Place& place) const {
        if (list) return ReadElements<std::string>(value, place, &Reader::ReadElementString);
        if (!value.is_string()) FailSingle(value, place, "a string");
        return {value.get<std::string>()};
    }

    // A URI value is a string or an array of them, whether or not it is flagged a list.
    std::vector<std::string> ReadUris(const Json& value, const Place& place) const {
        // A single string becomes a list of one, so later code sees the same form for both
        // spellings.
        if (value.is_string()) return {value.get<std::string>()};
        if (!value.is_array())
            Fail(place, "expected a URI string or an array of them, found " + Describe(value));
        std::vector<std::string> uris;
        uris.reserve(value.size());
        for (std::size_t i = 0; i < value.size(); ++i)
            uris.push_back(ReadElementString(value[i], place.Element(i)));
        return uris;
    }

    std::vector<bool> ReadBooleans(bool list, const Json& value, const Place& place) const {
        if (!list) {
            if (!value.is_boolean()) FailSingle(value, place, "true or false");
            return {value.get<bool>()};
        }
        // RequireList runs first, so a value that is no array gets the message about lists and not
        // the one about being empty.
        if (RequireList(value, place).empty())
            Fail(place, "a boolean list has at least one element");
        return ReadElements<bool>(value, place, &Reader::ReadElementBoolean);
    }

    std::vector<int> ReadIntegers(bool list, const Json& value, const Place& place) const {
        if (list) return ReadElements<int>(value, place, &Reader::ReadElementInteger);
        // Catches other kinds here to give the hint about the list flag; the range is then checked
        // by ReadElementInteger.
        if (!value.is_number_integer()) FailSingle(value, place, "an integer");
        return {ReadElementInteger(value, place)};
    }

    // A scalar that is not a list: one number (all a distance can be), or a vector or matrix.
    std::vector<double> ReadScalar(bool distance, const Json& value, const Place& place) const {
        double number = 0;
        // A distance is decided by flags and unit together and has no vector form, so an array
        // fails here even with 2, 3, 4 or 16 numbers.
        if (distance) {
            if (!NumberOf(value, number)) FailSingle(value, place, "one number (a distance)");
            return {number};
        }
        if (NumberOf(value, number)) return {number};
        if (!value.is_array()) Fail(place, "expected a number, found " + Describe(value));
        const std::size_t count = value.size();
        // Any other count is refused, so an array of 5 or 9 numbers needs the list flag.
        if (count != 2 && count != 3 && count != 4 && count != 16)
            Fail(place,
                 "a scalar that is not a list is a number or an array of 2, 3, 4 or 16 "
                 "numbers, found " +
                     Describe(value));
        std::vector<double> scalars;
        scalars.reserve(count);
        for (std::size_t i = 0; i < count; ++i)
            scalars.push_back(ReadElementNumber(value[i], place.Element(i)));
        return scalars;
    }

    std::vector<unsigned char> ReadBlob(const Json& value, const Place& place) const {
        if (!value.is_string())
            Fail(place, "a blob is a string of hex digits, found " + Describe(value));
        const std::string& text = value.get_ref<const std::string&>();
        // Two digits make a byte, so the loop below can read text[i + 1] without running past the
        // end. An empty string passes and gives an empty blob.
        if (text.size() % 2 != 0)
            Fail(place,
                 "a blob has an even number of hex digits, found " + std::to_string(text.size()));
        auto digit = [&](char c) {
            const int value = HexDigitValue(c);
            if (value < 0) Fail(place, "'" + Printable(std::string(1, c)) + "' is not a hex digit");
            return value;
        };
        std::vector<unsigned char> bytes;
        bytes.reserve(text.size() / 2);
        // The first digit of a pair is the high half: "41" gives 4 * 16 + 1 = 65.
        for (std::size_t i = 0; i < text.size(); i += 2)
            bytes.push_back(static_cast<unsigned char>(digit(text[i]) * 16 + digit(text[i + 1])));
        return bytes;
    }

    ImplementationModel ReadImplementation(const Json& value, const Place& place) const {
        const Json& implementation = RequireObject(value, place, "an implementation");
        CheckMembers(
            implementation, place,
            {"name", "language", "languageVersion", "renderAPI", "renderAPIVersion", "tables"});
        ImplementationModel entry;
        entry.name = RequireString(implementation, "name", place);
        // The name is the only member an implementation must have; the other texts default to
        // empty.
        entry.language = OptionalString(implementation, "language", place, "");
        entry.languageVersion = OptionalString(implementation, "languageVersion", place, "");
        entry.renderAPI = OptionalString(implementation, "renderAPI", place, "");
        entry.renderAPIVersion = OptionalString(implementation, "renderAPIVersion", place, "");
        const Json* tables = OptionalArray(implementation, "tables", place);
        if (!tables) return entry;
        const Place tableList = place.Member("tables");
        for (std::size_t i = 0; i < tables->size(); ++i) {
            const Place tablePlace = tableList.Element(i);
            const Json& table = RequireObject((*tables)[i], tablePlace, "a binding table");
            CheckMembers(table, tablePlace, {"name", "targetName", "targetType", "entries"});
            BindingTableModel tableEntry;
            tableEntry.name = RequireString(table, "name", tablePlace);
            tableEntry.targetName = OptionalString(table, "targetName", tablePlace, "");
            tableEntry.targetType = OptionalString(table, "targetType", tablePlace, "");
            if (const Json* entries = OptionalArray(table, "entries", tablePlace)) {
                const Place entryList = tablePlace.Member("entries");
                for (std::size_t k = 0; k < entries->size(); ++k) {
                    const Place entryPlace = entryList.Element(k);
                    const Json& row =
                        RequireObject((*entries)[k], entryPlace, "a binding table entry");
                    CheckMembers(row, entryPlace,
                                 {"source", "sourceType", "destination", "destinationType"});
                    BindingEntryModel rowEntry;
                    // A row needs both source and destination, while their types may be left out.
                    rowEntry.source = RequireString(row, "source", entryPlace);
                    rowEntry.sourceType = OptionalString(row, "sourceType", entryPlace, "");
                    rowEntry.destination = RequireString(row, "destination", entryPlace);
                    rowEntry.destinationType =
                        OptionalString(row, "destinationType", entryPlace, "");
                    tableEntry.entries.push_back(std::move(rowEntry));
                }
            }
            entry.tables.push_back(std::move(tableEntry));
        }
        return entry;
    }

    // Instances. "connectedInstances" lists instances that others connect, each by its
    // position there; "instances" lists the saved ones. Wherever an instance is expected, a
    // number is the connected instance of that position (in "connectedInstances" only one
    // before the entry it is in, so that references cannot loop), and an object is an
    // instance written in place, as older files write every connected instance.
    void ReadInstances(const Json& root, const Place& top, LibraryModel& model) const {
        // Positions differ from those in the model as soon as an entry holds instances written in
        // place. If connectedInstances[0] contains one such instance, that one becomes model
        // instance 0, the entry itself 1, and pool[0] is 1.
        std::vector<std::size_t> pool;  // the model position of each connected instance
        if (const Json* connected = OptionalArray(root, "connectedInstances", top)) {
            const Place list = top.Member("connectedInstances");
            pool.reserve(connected->size());
            for (std::size_t i = 0; i < connected->size(); ++i) {
                const Place place = list.Element(i);
                // A number is allowed in the other lists but not here, so this is checked before
                // the tree is read.
                if (!(*connected)[i].is_object())
                    Fail(place, "expected a connected instance (a JSON object), found " +
                                    Describe((*connected)[i]));
                // The tree is read before its position is added, so during entry i the pool holds
                // exactly the i entries before it. That is what keeps an entry from naming itself
                // or a later one.
                pool.push_back(ReadInstanceTree((*connected)[i], place, pool, model));
            }
        }
        const Json* instances = OptionalArray(root, "instances", top);
        if (!instances) return;
        const Place list = top.Member("instances");
        // For each pooled instance, the element of "instances" that saved it, or the maximum value
        // while none has.
        std::vector<std::size_t> savedAt(pool.size(), std::numeric_limits<std::size_t>::max());
        model.saved.reserve(instances->size());
        for (std::size_t i = 0; i < instances->size(); ++i) {
            const Json& entry = (*instances)[i];
            const Place place = list.Element(i);
            // Takes any number, also negative or fractional ones, so that PoolPosition can refuse
            // them with a message about positions.
            if (entry.is_number()) {
                const std::size_t position = PoolPosition(entry, place, pool.size());
                if (savedAt[position] != std::numeric_limits<std::size_t>::max())
                    Fail(place, "connected instance " + std::to_string(position) +
                                    " is saved twice (also at " +
                                    list.Element(savedAt[position]).Path() + ")");
                savedAt[position] = i;
                model.saved.push_back(pool[position]);
            } else {
                // An instance written in place has no position that another entry could name, so
                // it needs no check for being saved twice.
                model.saved.push_back(ReadInstanceTree(entry, place, pool, model));
            }
        }
    }

    // The position a reference names among the connected instances before it (there are
    // `before` of them).
    std::size_t PoolPosition(const Json& value, const Place& place, std::size_t before) const {
        if (!value.is_number_unsigned())
            Fail(place, "expected an instance or the position of a connected instance, found " +
                            Describe(value));
        const std::uint64_t position = value.get<std::uint64_t>();
        // With nothing before it, every position is refused. The comparison is made in 64 bits, so
        // the cast below cannot lose anything.
        if (position >= before)
            Fail(place, "refers to connected instance " + value.dump() + ", but only " +
                            std::to_string(before) + " come before it");
        return static_cast<std::size_t>(position);
    }

    // One instance object with the instances written in place within it, walked with an
    // explicit stack; each is added to the model after those it connects. Gives the position
    // of the outermost.
    std::size_t ReadInstanceTree(const Json& value, const Place& place,
                                 const std::vector<std::size_t>& pool, LibraryModel& model) const {
        // One instance being read: its connected lists are walked list by list, element by
        // element; an element written in place is read on a frame of its own first.
        struct Frame {
            // Copies only the innermost link of the place; its ancestors stay in the frame below,
            // which remains on the stack as long as this one.
            Frame(const Json& object, const Place& at) : json(&object), place(at) {}
            const Json* json;
            Place place;
            InstanceModel entry;
            // Null when the instance has none. In that case `list` is never set and must not be
            // read.
            const Json* connected = nullptr;  // the instance's "connected" object
            Json::const_iterator list;        // the list being walked
            std::size_t element = 0;
            // These places point at one another and at `place` within the same frame, so a frame
            // must not be copied or moved once it is in use.
            Place connectedPlace;
            Place listPlace;
            Place elementPlace;
        };
        // A vector would move its frames when it grows and break the links between their places,
        // as well as the reference held in the loop below.
        std::deque<Frame> stack;  // frames keep their places: a deque never moves its elements
        std::size_t made = 0;
        stack.emplace_back(value, place);
        BeginInstance(stack.back(), model);
        while (!stack.empty()) {
            Frame& frame = stack.back();
            // A turn does one of three things: read the next element of the current list, go on to
            // the next list, or finish the instance. A frame whose element was written in place
            // simply waits until it is on top again.
            if (frame.connected && frame.list != frame.connected->end()) {
                const Json& elements = frame.list.value();
                if (frame.element < elements.size()) {
                    const Json& element = elements[frame.element];
                    frame.elementPlace = frame.listPlace.Element(frame.element);
                    // Advanced before a new frame is pushed, so this frame resumes at the
                    // following element.
                    ++frame.element;
                    if (element.is_object()) {
                        stack.emplace_back(element, frame.elementPlace);
                        BeginInstance(stack.back(), model);
                    } else {
                        // BeginList has already added the list being walked, so back() is that
                        // list. Anything but an object must be a position here, and PoolPosition
                        // refuses the rest.
                        frame.entry.connected.back().second.push_back(
                            pool[PoolPosition(element, frame.elementPlace, pool.size())]);
                    }
                    continue;
                }
                ++frame.list;
                BeginList(frame, model);
                continue;
            }
            // Added only after all it connects, so connected instances have lower positions than
            // the one connecting them. For A holding B and C in place, and B holding D, the order
            // is D, B, C, A.
            model.instances.push_back(std::move(frame.entry));
            made = model.instances.size() - 1;
            stack.pop_back();
            // Hands the position to the list that was waiting for it. The frame below has not
            // moved on meanwhile, so the elements keep their order.
            if (!stack.empty()) stack.back().entry.connected.back().second.push_back(made);
        }
        // The last instance finished is the outermost one, so this is its position.
        return made;
    }

    template <class Frame>
    void BeginList(Frame& frame, const LibraryModel& model) const {
        // At the end there is nothing to start; the caller's loop then finds the list at its end
        // and finishes the instance.
        if (frame.list == frame.connected->end()) return;
        const std::string& name = frame.list.key();
        // The name is the key inside the JSON tree, not a copy, so the link to it stays good while
        // the list is walked.
        frame.listPlace = frame.connectedPlace.Member(name);
        RequireProperty(model, frame.entry.definition, name, frame.listPlace);
        if (!frame.list.value().is_array())
            Fail(frame.listPlace,
                 "expected an array of instances, found " + Describe(frame.list.value()));
        // Added even when the array is empty, so a property connected to nothing is still recorded
        // in the instance.
        frame.entry.connected.emplace_back(name, std::vector<std::size_t>());
        frame.entry.connected.back().second.reserve(frame.list.value().size());
        frame.element = 0;
    }

    // Reads everything of an instance but its connected instances, and starts on those.
    template <class Frame>
    void BeginInstance(Frame& frame, const LibraryModel& model) const {
        const Json& instance = RequireObject(*frame.json, frame.place, "an instance");
        // Must stay a reference to the frame's own place: connectedPlace links to it and is used
        // long after this function has returned.
        const Place& path = frame.place;
        CheckMembers(instance, path,
                     {"name", "definition", "values", "connectionEnabled", "connected"});
        InstanceModel& entry = frame.entry;
        entry.definition = RequireString(instance, "definition", path);
        const auto definition = mDefinitions.firstByName.find(entry.definition);
        if (definition == mDefinitions.firstByName.end())
            Fail(path.Member("definition"), "unknown definition " + Quote(entry.definition));
        // An instance without a name takes that of its definition.
        entry.name = OptionalString(instance, "name", path, entry.definition);
        if (const Json* values = OptionalObject(instance, "values", path)) {
            const Place valueList = path.Member("values");
            entry.values.reserve(values->size());
            for (auto it = values->begin(); it != values->end(); ++it) {
                const Place valuePlace = valueList.Member(it.key());
                // Type, flags and unit come from the definition's property; the instance supplies
                // only the value and cannot change them.
                const PropertyModel& property =
                    RequireProperty(model, entry.definition, it.key(), valuePlace);
                ValueKind kind = ValueKind::Reference;
                KindOfType(property.type, kind);
                if (kind == ValueKind::Reference) Fail(valuePlace, "a reference has no value");
                ValueModel read =
                    ReadValue(kind, property.flags, property.unit, it.value(), valuePlace);
                const std::size_t count = CountOf(kind, property.value);
                // The two element counts are compared through ShapeOf and not directly, so
                // different counts pass where ShapeOf gives both the same shape.
                if (ShapeOf(kind, property.type, property.flags, property.unit,
                            CountOf(kind, read)) !=
                    ShapeOf(kind, property.type, property.flags, property.unit, count))
                    Fail(valuePlace, "the value does not fit property " + Quote(it.key()) +
                                         ", whose value has " + std::to_string(count) +
                                         " element(s)");
                entry.values.emplace_back(it.key(), std::move(read));
            }
        }
        if (const Json* states = OptionalObject(instance, "connectionEnabled", path)) {
            const Place stateList = path.Member("connectionEnabled");
            for (auto it = states->begin(); it != states->end(); ++it) {
                const Place statePlace = stateList.Member(it.key());
                RequireProperty(model, entry.definition, it.key(), statePlace);
                entry.connectionEnabled.emplace_back(it.key(),
                                                     ReadElementBoolean(it.value(), statePlace));
            }
        }
        // Set last, when everything else has been read. From here on ReadInstanceTree drives the
        // walk through this pointer.
        frame.connected = OptionalObject(instance, "connected", path);
        if (!frame.connected) return;
        frame.connectedPlace = path.Member("connected");
        frame.list = frame.connected->begin();
        // Starts the first list. An empty object is at its end at once and adds nothing.
        BeginList(frame, model);
    }

    const PropertyModel& RequireProperty(const LibraryModel& model, const std::string& definition,
                                         const std::string& name, const Place& place) const {
        // BeginInstance has looked this name up before, so at() finds it. It also picks the same
        // first definition of that name for every property of the instance.
        const std::size_t index = mDefinitions.firstByName.at(definition);
        const auto& properties = mDefinitions.propertiesByName[index];
        const auto found = properties.find(name);
        if (found == properties.end())
            Fail(place, "definition " + Quote(definition) + " has no property " + Quote(name));
        // Points into the model. It stays valid while instances are read, because no definition is
        // added then.
        return model.definitions[index].properties[found->second];
    }

    std::string mSource;
    // Filled by ReadDefinitions and only read afterwards. It stays empty when the library has no
    // definitions, and then any instance fails as naming an unknown one.
    DefinitionIndex mDefinitions;
};

}  // namespace

std::string Printable(const std::string& text) {
    std::string shown;
    shown.reserve(text.size());
    for (char c : text) {
        // char may be signed, in which case the bytes of a UTF-8 letter would be negative and pass
        // for control characters below 0x20. As unsigned they are 0x80 and above and are copied
        // unchanged.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n') {
            shown += "\\n";
        } else if (c == '\t') {
            shown += "\\t";
        } else if (c == '\r') {
            shown += "\\r";
        } else if (byte < 0x20 || byte == 0x7f) {
            // Covers the remaining control characters and 0x7f. An escape character, byte 27, is
            // shown as a backslash, "x1b", and no longer reaches a terminal.
            shown += "\\x";
            core::text::AppendHexByte(shown, byte);
        } else {
            shown += c;
        }
    }
    return shown;
}

LibraryModel ReadLibraryText(const std::string& text, const std::string& sourceName) {
    // A fresh reader for each call, so nothing is carried over from one library to the next.
    Reader reader(sourceName);
    try {
        return reader.Read(text);
    } catch (const AssetLibraryError&) {
        // Already names the source and the place, so it passes unchanged; the handler below would
        // put a second prefix in front.
        throw;
    } catch (const std::exception& error) {
        // Whatever else reading raised: still a fault of this file, named as such.
        throw AssetLibraryError(sourceName + ": cannot be read: " + error.what());
    }
}

}  // namespace velorin::platform::assets::detail
