// Hostile scene texts: numbers past their range, NUL characters, nesting without end, control
// characters in names. Each is refused with one line naming the place, and leaves the manager
// as it was.

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "zorscene/SceneFile.h"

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
    return WithObject(
        R"({"id": 2, "class": "KZorObject", "name": "O", "properties": [{"path": "p", "type": ")" +
        type + R"(", "value": )" + value + "}]}");
}

std::string Nested(int depth) {
    return std::string(static_cast<std::size_t>(depth), '[') +
           std::string(static_cast<std::size_t>(depth), ']');
}

struct HostileText {
    const char* name;
    std::string text;
    const char* place;  // what follows "source:" in the message
    const char* what;
};

// Names the row in the test listing and in failure messages.
void PrintTo(const HostileText& row, std::ostream* os) {
    *os << row.name;
}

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
};

class SceneFileHostileText : public ::testing::TestWithParam<HostileText> {};

TEST_P(SceneFileHostileText, IsRefusedWithOneLineAndLeavesNothingBehind) {
    const HostileText& hostile = GetParam();
    KZorSdkManager manager;
    KZorScene::Create(&manager, "Existing");
    const int objectsBefore = manager.GetObjectCount();
    const int classesBefore = manager.GetClassCount();
    try {
        SceneFile::LoadFromText(manager, hostile.text, "hostile.zorscene");
        FAIL() << "loaded without an error";
    } catch (const SceneFileError& e) {
        const std::string message = e.what();
        EXPECT_EQ(message.rfind(std::string("hostile.zorscene:") + hostile.place, 0), 0u)
            << message;
        EXPECT_NE(message.find(hostile.what), std::string::npos) << message;
        for (char c : message)
            EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20) << "raw control byte: " << message;
    }
    EXPECT_EQ(manager.GetObjectCount(), objectsBefore);
    EXPECT_EQ(manager.GetClassCount(), classesBefore);
}

INSTANTIATE_TEST_SUITE_P(Texts, SceneFileHostileText, ::testing::ValuesIn(kHostileTexts),
                         [](const ::testing::TestParamInfo<HostileText>& info) {
                             return std::string(info.param.name);
                         });

TEST(SceneFileHostileText, NumbersAtTheEdgesOfTheirRangesAreKept) {
    KZorSdkManager manager;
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
    ASSERT_EQ(loaded.scene->GetZorSdkManager(), &manager);
    const KZorObject* object = manager.GetObject(1);
    EXPECT_EQ(object->FindProperty("small").Get<int>(), -2147483647 - 1);
    EXPECT_EQ(object->FindProperty("large").Get<int>(), 2147483647);
    EXPECT_EQ(object->FindProperty("tiny").Get<double>(), 0.0);
    EXPECT_EQ(object->FindProperty("tinier").Get<double>(), 0.0);
    EXPECT_TRUE(std::signbit(object->FindProperty("tinier").Get<double>()));
    EXPECT_EQ(object->FindProperty("max").Get<double>(), 1.7976931348623157e308);
    EXPECT_EQ(object->FindProperty("word").GetFlags(), 4294967295u);
}

}  // namespace
