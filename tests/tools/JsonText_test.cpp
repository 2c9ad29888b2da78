// The JSON text writer against nlohmann::json's own dump of the same values: the report is
// written without a tree, and must read exactly as the tree of it would be dumped.

#include "JsonText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <string>

namespace zorconvert::testing {
namespace {

using Json = nlohmann::ordered_json;

/// The tree's own text, as the report was dumped from a tree.
std::string DumpTree(const Json& json, int indent) {
    return json.dump(indent, ' ', false, Json::error_handler_t::replace);
}

/// Writes a tree through the writer, value by value in the tree's order.
void WriteTree(JsonTextWriter& writer, const Json& json) {
    switch (json.type()) {
        case Json::value_t::object:
            writer.BeginObject();
            for (const auto& [key, value] : json.items()) {
                writer.Key(key);
                WriteTree(writer, value);
            }
            writer.EndObject();
            return;
        case Json::value_t::array:
            writer.BeginArray();
            for (const Json& element : json) WriteTree(writer, element);
            writer.EndArray();
            return;
        case Json::value_t::string: writer.String(json.get_ref<const std::string&>()); return;
        case Json::value_t::boolean: writer.Bool(json.get<bool>()); return;
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned: writer.Integer(json.get<long long>()); return;
        case Json::value_t::number_float: writer.Double(json.get<double>()); return;
        default: writer.Null(); return;
    }
}

std::string WriteText(const Json& json) {
    std::string text;
    JsonTextWriter writer(text);
    WriteTree(writer, json);
    return text;
}

/// Texts the escaping must get right: quotes, backslashes, control bytes, UTF-8 of every
/// length, and every kind of invalid UTF-8 (which the dump replaces by U+FFFD).
const std::string kTrickyTexts[] = {
    "",
    "plain name 01",
    "say \"hi\"",
    "back\\slash",
    "line\nend\ttab\rret\bback\fform",
    std::string("nul\0byte", 8),
    "\x01\x1f\x7f",
    "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80",
    "lone \x80 continuation",
    "cut \xe2\x82",
    "cut at end \xf0\x9f\x98",
    "overlong \xc0\xaf",
    "surrogate \xed\xa0\x80",
    "beyond \xf4\x90\x80\x80",
    "bytes \xfe\xff",
    "{\"key\": [1, 2]}",
};

TEST(JsonTextWriter, StringsAreEscapedAsTheTreeEscapesThem) {
    for (const std::string& text : kTrickyTexts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(WriteText(Json(text)), DumpTree(Json(text), -1));
    }
    for (int byte = 0; byte < 256; ++byte) {
        const std::string text = "a" + std::string(1, static_cast<char>(byte)) + "b";
        SCOPED_TRACE(byte);
        EXPECT_EQ(WriteText(Json(text)), DumpTree(Json(text), -1));
    }
}

TEST(JsonTextWriter, RandomBytesAreEscapedAsTheTreeEscapesThem) {
    std::mt19937 random(20261225);
    std::uniform_int_distribution<int> length(0, 12), byte(0, 255);
    for (int i = 0; i < 2000; ++i) {
        std::string text(static_cast<std::size_t>(length(random)), ' ');
        for (char& c : text) c = static_cast<char>(byte(random));
        SCOPED_TRACE(i);
        EXPECT_EQ(WriteText(Json(text)), DumpTree(Json(text), -1));
    }
}

TEST(JsonTextWriter, NestingIsLaidOutAsTheTreeDumpsIt) {
    Json tree = Json::object();
    tree["empty object"] = Json::object();
    tree["empty array"] = Json::array();
    tree["null"] = nullptr;
    tree["flags"] = Json::array({true, false});
    tree["integers"] = Json::array(
        {0, -1, 42, std::numeric_limits<int>::max(), std::numeric_limits<long long>::min()});
    tree["doubles"] =
        Json::array({0.1, -0.0, 1e300, 2.5, 1.0 / 3.0, std::numeric_limits<double>::quiet_NaN(),
                     std::numeric_limits<double>::infinity()});
    tree["rows"] = Json::array({Json::object(), Json{{"name", "a\"b"}, {"inner", Json::array()}},
                                Json::array({Json::array({1}), Json::object()})});
    tree[std::string("key \x01 \xff")] = "weird key";
    for (const Json& json : {tree, Json::object(), Json::array(), Json(7), Json(nullptr)}) {
        SCOPED_TRACE(DumpTree(json, -1));
        EXPECT_EQ(WriteText(json), DumpTree(json, 2));
    }
}

TEST(JsonTextWriter, ASinkGetsTheSameTextInPieces) {
    Json rows = Json::array();
    for (int i = 0; i < 3000; ++i)
        rows.push_back(Json{{"name", "Material " + std::to_string(i)}, {"index", i}});
    const Json tree = Json{{"rows", rows}, {"count", 3000}};
    std::string text;
    int pieces = 0;
    JsonTextWriter writer([&](std::string_view piece) {
        text += piece;
        ++pieces;
    });
    WriteTree(writer, tree);
    writer.Flush();
    EXPECT_EQ(text, DumpTree(tree, 2));
    EXPECT_GT(pieces, 1);  // about 150 KB of text
}

}  // namespace
}  // namespace zorconvert::testing
