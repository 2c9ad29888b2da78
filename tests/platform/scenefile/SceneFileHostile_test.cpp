// Hostile scene texts: numbers past their range, NUL characters, nesting without end, control
// characters in names, syntax faults behind other faults, malformed property paths. Each is
// refused with one line naming the place, and leaves the manager as it was. And texts at the
// edges of what loads: numbers of every length, long ids, property paths in any order.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <ostream>
#include <string>

#include "zorscene/SceneFile.h"

namespace velorin::platform::scenefile::testing {
namespace {

using namespace zorsdk_cm_infra;
using velorin::platform::scenefile::SceneFile;
using velorin::platform::scenefile::SceneFileError;

/// A scene file whose second object is the record given.
std::string WithObject(const std::string& record) {
    return R"({"format": "zorscene", "version": 1, "scene": 1, "objects": [
{"id": 1, "class": "KZorScene", "name": "S"},
)" + record +
           "\n]}";
}

/// A scene file whose second object has one property of that type and value text.
std::string WithValue(const std::string& type, const std::string& value) {
    // The value is pasted in as raw JSON, so a string has to bring its own quotes. The single
    // property is at /objects/1/properties/0.
    return WithObject(
        R"({"id": 2, "class": "KZorObject", "name": "O", "properties": [{"path": "p", "type": ")" +
        type + R"(", "value": )" + value + "}]}");
}

/// A scene file whose second object has one property at the path given.
std::string WithPath(const std::string& path) {
    // The path goes between the quotes unescaped, so it must already be valid inside a JSON
    // string. No value is given, which leaves the path as the one thing under test.
    return WithObject(R"({"id": 2, "class": "KZorObject", "properties": [{"path": ")" + path +
                      R"(", "type": "Double"}]})");
}

// Gives depth opening brackets and as many closing ones: Nested(2) is [[]]. The depth must not be
// negative, since it is cast to an unsigned size.
std::string Nested(int depth) {
    return std::string(static_cast<std::size_t>(depth), '[') +
           std::string(static_cast<std::size_t>(depth), ']');
}

// One row of the table: a text to load and what its message must say.
struct HostileText {
    // Becomes part of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    const char* name;
    // A std::string and not a C string, because some texts contain a NUL byte, at which a C string
    // would end.
    std::string text;
    // Either a line number with its colon, for faults found while reading the text, or a space and
    // a JSON path, for faults in what it says.
    const char* place;  // what follows "source:" in the message
    const char* what;
};

// Names the row in the test listing and in failure messages.
void PrintTo(const HostileText& row, std::ostream* os) {
    *os << row.name;
}

// Several numbers sit one step past a limit or would wrap to a valid value. 18446744073709551615
// is 2^64 - 1, far past 32 bits; -2147483649 is one below the smallest 32-bit integer; 4294967296
// is 2^32, which cut to 32 bits would be 0; and 18446744073709551617 is 2^64 + 1, which cut to 64
// bits would be 1, the id of the scene. 1e400 is past the largest double, about 1.8e308.
const HostileText kHostileTexts[] = {
    // Numbers past their range.
    {"DoubleTooLarge", WithValue("Double", "1e400"), "3:", "the number 1e400 is too large"},
    {"VectorItemTooLarge", WithValue("Double3", "[0, -1e400, 0]"),
     "3:", "the number -1e400 is too large"},
    {"IntegerPast64Bits", WithValue("Integer", "18446744073709551615"),
     " /objects/1/properties/0/value:", "integer 18446744073709551615 is out of the 32-bit range"},
    {"IntegerPast32Bits", WithValue("Integer", "-2147483649"),
     " /objects/1/properties/0/value:", "out of the 32-bit range"},
    {"IdPast64Bits", WithObject(R"({"id": 18446744073709551617, "class": "KZorNode"})"),
     " /objects/1/id:", "expected an object id"},
    {"FlagWordPast32Bits",
     WithObject(
         R"({"id": 2, "class": "KZorObject", "properties": [{"path": "p", "type": "Double", "flags": 4294967296}]})"),
     " /objects/1/properties/0/flags:", "expected a flag word"},
    // Integers out of their range or not written as plain integers, whichever way they are
    // read (ids and small integers have a short way for plain digits).
    {"IdZero", WithObject(R"({"id": 0, "class": "KZorNode"})"),
     " /objects/1/id:", "expected an object id (an integer from 1)"},
    {"IdNegative", WithObject(R"({"id": -3, "class": "KZorNode"})"),
     " /objects/1/id:", "expected an object id (an integer from 1)"},
    {"IdWithAFraction", WithObject(R"({"id": 2.5, "class": "KZorNode"})"),
     " /objects/1/id:", "expected an object id (an integer from 1)"},
    {"IdWithAnExponent", WithObject(R"({"id": 2e0, "class": "KZorNode"})"),
     " /objects/1/id:", "expected an object id (an integer from 1)"},
    {"IdWithALeadingZero", WithObject(R"({"id": 02, "class": "KZorNode"})"),
     "3:", "malformed JSON: expected ',' or '}', found '2'"},
    {"MappingPastItsRange",
     WithObject(
         R"({"id": 2, "class": "KZorMesh", "layerElements": [{"name": "", "mapping": 6, "indices": [0]}]})"),
     " /objects/1/layerElements/0/mapping:", "expected an integer from 0 to 5"},
    {"MappingWithAFraction",
     WithObject(
         R"({"id": 2, "class": "KZorMesh", "layerElements": [{"name": "", "mapping": 1.0, "indices": [0]}]})"),
     " /objects/1/layerElements/0/mapping:", "expected an integer from 0 to 5"},
    {"LayerPastTheElements",
     WithObject(
         R"({"id": 2, "class": "KZorMesh", "layerElements": [{"name": "", "indices": [0]}], "layers": [{"materials": 1}]})"),
     " /objects/1/layers/0/materials:", "expected an integer from 0 to 0"},
    {"ConnectionTypePastItsRange",
     R"({"format": "zorscene", "version": 1, "scene": 1, "objects": [
{"id": 1, "class": "KZorScene", "name": "S"}, {"id": 2, "class": "KZorNode"}],
"connections": [{"src": 2, "dst": 1, "type": 2}]})",
     " /connections/0/type:", "expected an integer from 0 to 1"},
    // NUL characters.
    {"NulInName", WithObject(R"({"id": 2, "class": "KZorNode", "name": "Oak \u0000 Floor"})"),
     "3:", "NUL character"},
    {"NulInClass", WithObject(R"({"id": 2, "class": "KZorSurfaceMaterial\u0000junk"})"),
     "3:", "NUL character"},
    {"NulInPath",
     WithObject(
         R"({"id": 2, "class": "KZorObject", "properties": [{"path": "a\u0000b", "type": "Double"}]})"),
     "3:", "NUL character"},
    {"NulInString", WithValue("String", R"("text\u0000more")"), "3:", "NUL character"},
    {"RawNulInString",
     WithObject(std::string("{\"id\": 2, \"class\": \"KZorNode\", \"name\": \"a") + '\0' + "b\"}"),
     "3:", "control character (a NUL byte)"},
    {"RawNulAfterTheEnd", WithObject(R"({"id": 2, "class": "KZorNode"})") + '\0' + "junk",
     "4:", "text after the end of the JSON value (a NUL byte)"},
    // Nesting.
    {"VersionNestedWithoutEnd",
     R"({"format": "zorscene", "version": )" + Nested(100000) + R"(, "scene": 1, "objects": []})",
     "1:", "nesting deeper than 512 levels"},
    {"VersionAnArray", R"({"format": "zorscene", "version": [2], "scene": 1, "objects": []})",
     " /version:", "expected the version number, found an array"},
    {"NestingPastTheBound",
     WithObject(R"({"id": 2, "properties": )" + Nested(600) + R"(, "class": "KZorNode"})"),
     "3:", "nesting deeper than 512 levels"},
    // Names shown in messages are escaped.
    {"ControlCharactersInAName",
     WithObject(
         R"({"id": 2, "class": "KZorObject", "properties": [{"path": "p", "type": "Dou\nble\u001b"}]})"),
     " /objects/1/properties/0/type:", R"(unknown data type "Dou\nble\x1b")"},
    {"ControlCharactersInAKey", WithObject(R"({"id": 2, "class": "KZorNode", "na\tme": ""})"),
     " /objects/1/na\\tme:", R"(unknown key "na\tme")"},
    // Other files and other orders.
    {"AssetLibraryFile", R"({"format": "vlrnassetlib", "version": 1, "definitions": []})",
     " is an asset library file, not a scene file", ""},
    {"KeyGivenTwice", WithObject(R"({"id": 2, "class": "KZorNode", "name": "a", "name": "b"})"),
     " /objects/1/name:", "given twice"},
    {"EmptyText", "", "1:1:", "malformed JSON"},
    // A fault of the text itself is reported before any other fault, wherever that one is
    // met, and the objects made before it are gone again.
    {"SyntaxFaultAfterAnUnknownKey",
     WithObject(R"({"id": 2, "class": "KZorNode", "colour": 1}, {"id": 3 "class": "KZorNode"})"),
     "3:", "malformed JSON: expected ',' or '}'"},
    {"SyntaxFaultAfterAnUnknownClassAndAWrongName",
     WithObject(
         R"({"id": 2, "class": "SomeoneElsesClass", "name": "n"}, {"id": 3, "class": "KZorNode", "name": 5}, {"id": 4,, "class": "KZorNode"})"),
     "3:", "malformed JSON: expected a member name"},
    {"SyntaxFaultAfterANulCharacter",
     WithObject(R"({"id": 2, "class": "KZorNode", "name": "a\u0000b"}, {"id": 3, "class": })"),
     "3:", "malformed JSON: expected a value"},
    {"SyntaxFaultAfterLibraryKeys",
     R"({"format": "zorscene", "definitions": [], "version": 1 "scene": 1, "objects": []})",
     "1:", "malformed JSON: expected ',' or '}'"},
    {"SyntaxFaultAfterADanglingConnection",
     R"({"format": "zorscene", "version": 1, "scene": 1, "objects": [
{"id": 1, "class": "KZorScene", "name": "S"}],
"connections": [{"src": 7, "dst": 1}], "more": [1, 2}
)",
     "3:", "malformed JSON: expected ',' or ']'"},
    // Property paths.
    {"PathListedTwice",
     WithObject(
         R"({"id": 2, "class": "KZorObject", "properties": [{"path": "a", "type": "Double"}, {"path": "b", "type": "Double"}, {"path": "a", "type": "Bool"}]})"),
     " /objects/1/properties/2/path:", "property \"a\" is listed twice"},
    {"PathListedTwiceOnceEscaped",
     WithObject(
         R"({"id": 2, "class": "KZorObject", "properties": [{"path": "a\u0062", "type": "Double"}, {"path": "ab", "type": "Double"}]})"),
     " /objects/1/properties/1/path:", "property \"ab\" is listed twice"},
    {"PathListedTwiceAmongMany", WithObject([] {
         // Built by a lambda because the row needs a long list: one compound and 200 children.
         std::string record =
             R"({"id": 2, "class": "KZorObject", "properties": [{"path": "level", "type": "Compound"})";
         // Adds level|p0 to level|p199. The compound has index 0, so child i has index i + 1.
         for (int i = 0; i < 200; ++i)
             record += R"(, {"path": "level|p)" + std::to_string(i) + R"(", "type": "Double"})";
         // Repeats p137, first listed at index 138. After the compound and the 200 children the
         // repeat has index 201, which is the place the row expects.
         return record + R"(, {"path": "level|p137", "type": "Double"}]})";
     }()),
     " /objects/1/properties/201/path:", "property \"level|p137\" is listed twice"},
    {"PathStartingWithABar", WithPath("|p"),
     " /objects/1/properties/0/path:", "property path \"|p\" has an empty level"},
    {"PathEndingWithABar", WithPath("p|"),
     " /objects/1/properties/0/path:", "property path \"p|\" has an empty level"},
    {"PathWithTwoBarsInARow", WithPath("p||q"),
     " /objects/1/properties/0/path:", "property path \"p||q\" has an empty level"},
    {"PathOfABarOnly", WithPath("|"),
     " /objects/1/properties/0/path:", "property path \"|\" has an empty level"},
    {"EmptyPath", WithPath(""),
     " /objects/1/properties/0/path:", "property path \"\" has an empty level"},
};

// Carries the row as its parameter and needs no setup of its own; each test makes a fresh manager.
class SceneFileHostileText : public ::testing::TestWithParam<HostileText> {};

TEST_P(SceneFileHostileText, IsRefusedWithOneLineAndLeavesNothingBehind) {
    const HostileText& hostile = GetParam();
    KZorSdkManager manager;
    // Gives the manager something to lose, so that a load which clears everything on failure would
    // be noticed as well as one which leaves objects behind.
    KZorScene::Create(&manager, "Existing");
    const int objectsBefore = manager.GetObjectCount();
    // Classes are counted too, because a text can name a class that the manager does not know, as
    // the row with SomeoneElsesClass does before its syntax fault.
    const int classesBefore = manager.GetClassCount();
    try {
        // The last argument is the name used for the text in messages; the text itself comes from
        // memory.
        SceneFile::LoadFromText(manager, hostile.text, "hostile.zorscene");
        FAIL() << "loaded without an error";
    } catch (const SceneFileError& e) {
        const std::string message = e.what();
        // The colon after the source name is added here, so the places in the table start behind
        // it. A start position of 0 lets rfind match at the beginning alone.
        EXPECT_EQ(message.rfind(std::string("hostile.zorscene:") + hostile.place, 0), 0u)
            << message;
        EXPECT_NE(message.find(hostile.what), std::string::npos) << message;
        // A line break is below 0x20 too, so this also checks that the message is a single line.
        // Without the cast, bytes from 0x80 up would be negative where char is signed, and would
        // fail the check.
        for (char c : message)
            EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20) << "raw control byte: " << message;
    }
    // Reached only after the expected error, since FAIL leaves the test. Both counts must be back
    // at their values from before the load.
    EXPECT_EQ(manager.GetObjectCount(), objectsBefore);
    EXPECT_EQ(manager.GetClassCount(), classesBefore);
}

// The generator names each test after its row, so a failing text can be found in the table by
// name.
INSTANTIATE_TEST_SUITE_P(Texts, SceneFileHostileText, ::testing::ValuesIn(kHostileTexts),
                         [](const ::testing::TestParamInfo<HostileText>& info) {
                             return std::string(info.param.name);
                         });

// The counterpart to the refused numbers above: values exactly at a limit, or too small for a
// double, must load. It shares the suite's name but is a plain TEST, so it has no parameter and
// does not use the fixture class.
TEST(SceneFileHostileText, NumbersAtTheEdgesOfTheirRangesAreKept) {
    KZorSdkManager manager;
    // The exponent of "tinier" has 20 digits and does not fit in 64 bits itself, so reading it
    // must not overflow on the way to zero.
    const auto loaded = SceneFile::LoadFromText(
        manager,
        WithObject(R"({"id": 2, "class": "KZorObject", "name": "O", "properties": [
{"path": "small", "type": "Integer", "value": -2147483648},
{"path": "large", "type": "Integer", "value": 2147483647},
{"path": "tiny", "type": "Double", "value": 1e-400},
{"path": "tinier", "type": "Double", "value": -1e-99999999999999999999},
{"path": "max", "type": "Double", "value": 1.7976931348623157e308},
{"path": "word", "type": "Double", "flags": 4294967295}]})") +
            "",
        "edges");
    // The scene must exist and belong to the manager given, as the next line looks up the object
    // there.
    ASSERT_EQ(loaded.scene->GetZorSdkManager(), &manager);
    // The manager was empty, so index 0 is the scene and index 1 the second object of the text.
    const KZorObject* object = manager.GetObject(1);
    // Written as a subtraction because 2147483648 does not fit in an int, so the plain literal
    // would have a wider type.
    EXPECT_EQ(object->FindProperty("small").Get<int>(), -2147483647 - 1);
    EXPECT_EQ(object->FindProperty("large").Get<int>(), 2147483647);
    // 1e-400 is below the smallest positive double, about 4.9e-324, and becomes zero instead of
    // being refused as 1e400 is.
    EXPECT_EQ(object->FindProperty("tiny").Get<double>(), 0.0);
    EXPECT_EQ(object->FindProperty("tinier").Get<double>(), 0.0);
    // The sign needs its own check, because -0.0 == 0.0 holds and the line above would accept
    // either.
    EXPECT_TRUE(std::signbit(object->FindProperty("tinier").Get<double>()));
    EXPECT_EQ(object->FindProperty("max").Get<double>(), 1.7976931348623157e308);
    // 2^32 - 1, all 32 bits set; one more is the flag word refused in the table.
    EXPECT_EQ(object->FindProperty("word").GetFlags(), 4294967295u);
}

// Each number must give the same bits as strtod. 2^53 is a bound because not every integer above
// it is a double: 9007199254740993 lies halfway between two and rounds to 9007199254740992. 22
// fraction digits are one because 10^22 is the largest power of ten that a double holds exactly,
// so dividing by 10^23 would bring in a second rounding.
TEST(SceneFileHostileText, NumbersAreReadAsTheCLibraryReadsThem) {
    // Around the bounds of the short forms read without the C library: 15 to 19 digits, 2^53,
    // 22 and 23 fraction digits, and what only the C library reads (exponents, long digits);
    // runs of digits read eight at a time, ending on, before and after an eighth digit.
    const char* const kNumbers[] = {"12345678",
                                    "87654321.123456789",
                                    "1234567.87654321",
                                    "-99999999.9999999",
                                    "0",
                                    "-0",
                                    "-0.0",
                                    "0.1",
                                    "0.30000000000000004",
                                    "123.456",
                                    "-97.125",
                                    "999999999999999",
                                    "9007199254740991",
                                    "9007199254740992",
                                    "9007199254740993",
                                    "123456789012345678",
                                    "1234567890123456789",
                                    "0.9209960937499999",
                                    "0.12345678901234567",
                                    "1.0000000000000002",
                                    "0.0000000000000000000001",
                                    "0.00000000000000000000001",
                                    "4.35",
                                    "2.675",
                                    "1e23",
                                    "8.98846567431158e307",
                                    "4.9e-324",
                                    "2.2250738585072011e-308",
                                    "17976931348623157e292",
                                    "0.000001",
                                    "1E5",
                                    "-1.5e+3"};
    // All numbers go into a single object, one property each, so one load covers the whole list.
    std::string record = R"({"id": 2, "class": "KZorObject", "name": "O", "properties": [)";
    // Property n0 holds the first number, n1 the second and so on; the loop below finds them again
    // by the same index.
    for (std::size_t i = 0; i < std::size(kNumbers); ++i)
        record += std::string(i ? ", " : "") + R"({"path": "n)" + std::to_string(i) +
                  R"(", "type": "Double", "value": )" + kNumbers[i] + "}";
    KZorSdkManager manager;
    SceneFile::LoadFromText(manager, WithObject(record + "]}"), "numbers");
    const KZorObject* object = manager.GetObject(1);
    for (std::size_t i = 0; i < std::size(kNumbers); ++i) {
        // Adds the number as written to any failure message in this round.
        SCOPED_TRACE(kNumbers[i]);
        const double read = object->FindProperty(("n" + std::to_string(i)).c_str()).Get<double>();
        // strtod takes its decimal point from the current locale. The expected values rely on the
        // "C" locale, which a program has at its start unless it sets another.
        const double expected = std::strtod(kNumbers[i], nullptr);
        // Bits are compared because == would take -0.0 for 0.0, and the list has both "-0" and
        // "-0.0". memcpy is the well-defined way to get at them.
        std::uint64_t readBits = 0, expectedBits = 0;
        std::memcpy(&readBits, &read, sizeof read);
        std::memcpy(&expectedBits, &expected, sizeof expected);
        EXPECT_EQ(readBits, expectedBits) << read << " for " << expected;
    }
}

// Uses ids of 19, 18 and 1 digits, both as the ids of objects and as the ends of connections, so
// each length has to be found again after it was read.
TEST(SceneFileHostileText, IdsOfAnyLengthFindTheirObjects) {
    KZorSdkManager manager;
    // The connections form a chain: One is a source of Eighteen, and Eighteen is a source of the
    // scene. The id of the scene also stands in the "scene" entry, ahead of the object it names.
    const auto loaded = SceneFile::LoadFromText(manager, R"({"format": "zorscene", "version": 1,
"scene": 1234567890123456789, "objects": [
{"id": 1234567890123456789, "class": "KZorScene", "name": "S"},
{"id": 999999999999999999, "class": "KZorNode", "name": "Eighteen"},
{"id": 7, "class": "KZorNode", "name": "One"}],
"connections": [{"src": 999999999999999999, "dst": 1234567890123456789},
{"src": 7, "dst": 999999999999999999}]})",
                                                "ids");
    // The counts are asserted before an object is taken at index 0. A count of 1 also shows that
    // One was not attached to the scene by mistake.
    ASSERT_EQ(loaded.scene->GetSrcObjectCount(), 1);
    const KZorObject* eighteen = loaded.scene->GetSrcObject(0);
    EXPECT_STREQ(eighteen->GetName(), "Eighteen");
    ASSERT_EQ(eighteen->GetSrcObjectCount(), 1);
    EXPECT_STREQ(eighteen->GetSrcObject(0)->GetName(), "One");
}

TEST(SceneFileHostileText, PropertiesFindTheirParentsInAnyOrderAndWithEscapedPaths) {
    // Children of a compound listed after other compounds and their children, and paths
    // written with escapes (\u007c is the bar), which are read into a buffer that the next
    // escaped path overwrites.
    KZorSdkManager manager;
    SceneFile::LoadFromText(manager, WithObject(R"({"id": 2, "class": "KZorObject", "properties": [
{"path": "A", "type": "Compound"},
{"path": "A|BB", "type": "Compound"},
{"path": "Q", "type": "Compound"},
{"path": "Q|xx", "type": "Compound"},
{"path": "A\u007cBB\u007cd", "type": "Double", "value": 1},
{"path": "Q\u007cxx\u007cd", "type": "Double", "value": 2},
{"path": "A|e", "type": "Double", "value": 3},
{"path": "Q|xx|f", "type": "Double", "value": 4},
{"path": "A|BB|g", "type": "Double", "value": 5}]})"),
                            "parents");
    const KZorObject* object = manager.GetObject(1);
    // The expected tree, with a different value for each child, so that a value stored at the
    // wrong path shows up.
    const struct {
        const char* path;
        const char* parent;
        double value;
    } kChildren[] = {{"A|BB|d", "A|BB", 1},
                     {"Q|xx|d", "Q|xx", 2},
                     {"A|e", "A", 3},
                     {"Q|xx|f", "Q|xx", 4},
                     {"A|BB|g", "A|BB", 5}};
    for (const auto& child : kChildren) {
        SCOPED_TRACE(child.path);
        // Looks the property up by its full path, with plain bars even where the text had escapes.
        const KZorProperty property = object->FindPropertyHierarchical(child.path);
        // An invalid property ends the whole test here, not just this round, because the next
        // lines read from it.
        ASSERT_TRUE(property.IsValid());
        EXPECT_EQ(property.Get<double>(), child.value);
        // The full path of the parent is compared because the name d occurs under both A|BB and
        // Q|xx.
        EXPECT_STREQ(property.GetParent().GetHierarchicalName().Buffer(), child.parent);
    }
    // A|BB has d and g, Q|xx has d and f. A child hung under the wrong compound, or made twice,
    // would change these counts.
    EXPECT_EQ(object->FindPropertyHierarchical("A|BB").GetChildCount(), 2);
    EXPECT_EQ(object->FindPropertyHierarchical("Q|xx").GetChildCount(), 2);
}

}  // namespace
}  // namespace velorin::platform::scenefile::testing
