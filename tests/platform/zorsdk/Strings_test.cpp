/*
 * Checks the conversions between UTF8String and WideString, then searching, comparing, appending
 * and copying. Two tables drive the conversion tests: valid text has to survive the trip in both
 * directions, while malformed UTF-8 has to turn into replacement characters without losing the
 * valid characters around it. The expected wide strings hold one code point per wchar_t, so the
 * tables need a 32-bit wchar_t, as on Linux and macOS.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "velorin/platform/core/string/UTF8String.h"
#include "velorin/platform/core/string/WideString.h"

namespace velorin::platform::core::string::testing {
namespace {

struct RoundTripRow {
    const char* name;
    const char* utf8;
    std::wstring wide;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// row type. Failures then show the row's name instead of its raw bytes.
void PrintTo(const RoundTripRow& row, std::ostream* os) {
    *os << row.name;
}

// The rows cover sequences of one to four bytes and the highest code point. For \xE2\x82\xAC the
// payload bits are 0x2, 0x02 and 0x2C, which join as 0x2000 + 0x80 + 0x2C = 0x20AC.
const RoundTripRow kRoundTrips[] = {
    {"Empty", "", L""},
    {"Ascii", "Generic", L"Generic"},
    {"TwoBytes", "caf\xC3\xA9", L"caf\u00E9"},
    {"ThreeBytes", "\xE2\x82\xAC 5", L"\u20AC 5"},
    {"FourBytes", "\xF0\x9F\x8E\xA8", std::wstring(1, static_cast<wchar_t>(0x1F3A8))},
    {"LastCodePoint", "\xF4\x8F\xBF\xBF", std::wstring(1, static_cast<wchar_t>(0x10FFFF))},
    {"Mixed", "C:/\xE6\x9D\x90\xE8\xB3\xAA/a.png", L"C:/\u6750\u8CEA/a.png"},
};

class RoundTripTest : public ::testing::TestWithParam<RoundTripRow> {};

TEST_P(RoundTripTest, Utf8AndWideConvertBothWays) {
    const RoundTripRow& row = GetParam();
    const UTF8String utf8(row.utf8);
    const WideString wide = utf8.toWide();
    EXPECT_EQ(wide.str(), row.wide);
    EXPECT_EQ(WideString(row.wide).toUTF8().str(), std::string(row.utf8));
    // The static function and the converting constructor must agree with toWide and toUTF8.
    EXPECT_EQ(WideString::FromUTF8(row.utf8), wide);
    EXPECT_EQ(UTF8String(wide), utf8);
}

INSTANTIATE_TEST_SUITE_P(Strings, RoundTripTest, ::testing::ValuesIn(kRoundTrips),
                         [](const ::testing::TestParamInfo<RoundTripRow>& info) {
                             // GoogleTest builds test names from this, so row names must be unique
                             // and made of letters, digits and underscores.
                             return std::string(info.param.name);
                         });

struct InvalidRow {
    const char* name;
    std::string utf8;
    std::wstring expected;
};

void PrintTo(const InvalidRow& row, std::ostream* os) {
    *os << row.name;
}

// Has to be defined before kInvalid, whose rows are built from it: objects in one source file are
// initialized in the order of their definitions.
const std::wstring kBad(1, static_cast<wchar_t>(0xFFFD));

// Each byte that belongs to no valid sequence gives one replacement, and decoding resumes at the
// next byte. So \xE2\x82 before "z" gives two and keeps the z. \xC0\xAF is refused although its
// bits would make 0x2F, a slash, and \xF4\x90\x80\x80 because it would make 0x110000. The literal
// "a\x80" is split from "b" since b is a hex digit and would join the escape.
const InvalidRow kInvalid[] = {
    {"LoneContinuation",
     "a\x80"
     "b",
     L"a" + kBad + L"b"},
    {"TruncatedAtEnd", "a\xC3", L"a" + kBad},
    {"TruncatedInMiddle", "\xE2\x82z", kBad + kBad + L"z"},
    {"Overlong", "\xC0\xAF", kBad + kBad},
    {"Surrogate", "\xED\xA0\x80", kBad + kBad + kBad},
    {"BeyondUnicode", "\xF4\x90\x80\x80", kBad + kBad + kBad + kBad},
    {"InvalidLead",
     "\xFF"
     "x",
     kBad + L"x"},
};

class InvalidUtf8Test : public ::testing::TestWithParam<InvalidRow> {};

TEST_P(InvalidUtf8Test, BadSequencesBecomeReplacementCharacters) {
    const InvalidRow& row = GetParam();
    EXPECT_EQ(UTF8String(row.utf8.c_str(), row.utf8.size()).toWide().str(), row.expected);
}

INSTANTIATE_TEST_SUITE_P(Strings, InvalidUtf8Test, ::testing::ValuesIn(kInvalid),
                         [](const ::testing::TestParamInfo<InvalidRow>& info) {
                             return std::string(info.param.name);
                         });

TEST(WideStringTest, CodePointsThatUtf8CannotHoldBecomeReplacements) {
    // A surrogate and the first value past the Unicode range: each becomes U+FFFD, which takes the
    // three bytes EF BF BD.
    const std::wstring wide = {L'a', static_cast<wchar_t>(0xD800), static_cast<wchar_t>(0x110000)};
    EXPECT_EQ(WideString(wide).toUTF8().str(), "a\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(UTF8StringTest, FindFromAPosition) {
    const UTF8String text("assetlibrary_base.vlrnlib in assetlibrary_base.vlrnlib");
    EXPECT_EQ(text.find("assetlibrary_base.vlrnlib"), 0u);
    // The name has 25 characters and " in " has 4, so the second match starts at 29. Starting at 1
    // rules out the match at 0.
    EXPECT_EQ(text.find("assetlibrary_base.vlrnlib", 1), 29u);
    EXPECT_EQ(text.find("missing"), UTF8String::npos);
    // A start beyond the end finds nothing; it is not an error.
    EXPECT_EQ(text.find("lib", 1000), UTF8String::npos);
    EXPECT_EQ(text.find(""), 0u);
}

TEST(UTF8StringTest, CompareOrderAndConcat) {
    // The results are exactly -1, 0 and 1, whereas std::string::compare promises only a sign.
    EXPECT_EQ(UTF8String("Generic").compare("Generic"), 0);
    EXPECT_EQ(UTF8String("Ceramic").compare("Concrete"), -1);
    EXPECT_EQ(UTF8String("b").compare("a"), 1);
    EXPECT_EQ(UTF8String("a").compare("ab"), -1);
    // Byte order is code-point order, so accented letters sort after ASCII.
    EXPECT_EQ(UTF8String("z").compare("\xC3\xA9"), -1);
    EXPECT_TRUE(UTF8String("a") < UTF8String("b"));
    EXPECT_FALSE(UTF8String("b") < UTF8String("a"));
    EXPECT_NE(UTF8String("a"), UTF8String("A"));

    UTF8String text("ceramic");
    // concat appends in place and returns the string itself, so calls can be chained.
    EXPECT_EQ(&text.concat("_type"), &text);
    EXPECT_EQ(text, UTF8String("ceramic_type"));
    EXPECT_EQ(text.length(), 12u);
    EXPECT_STREQ(text.c_str(), "ceramic_type");
    EXPECT_TRUE(UTF8String().isEmpty());
    EXPECT_TRUE(UTF8String(static_cast<const char*>(nullptr)).isEmpty());
    EXPECT_FALSE(text.isEmpty());
    EXPECT_EQ(UTF8String("abc", 2), UTF8String("ab"));
    // The length comes from the std::string, so the zero byte in the middle counts and does not
    // end the text.
    EXPECT_EQ(UTF8String(std::string("x\0y", 3)).length(), 3u);

    // A copy must own its text: if the two shared a buffer, appending to the copy would change the
    // original.
    UTF8String copy = text;
    copy.concat("!");
    EXPECT_EQ(text, UTF8String("ceramic_type"));
    copy = text;
    EXPECT_EQ(copy, text);
}

TEST(WideStringTest, CompareAndEmptiness) {
    EXPECT_EQ(WideString(L"a").compare(WideString(L"b")), -1);
    EXPECT_EQ(WideString(L"b").compare(WideString(L"a")), 1);
    EXPECT_EQ(WideString(L"a").compare(WideString(L"a")), 0);
    EXPECT_TRUE(WideString().isEmpty());
    // A null pointer makes an empty string, as it does for UTF8String.
    EXPECT_TRUE(WideString(static_cast<const wchar_t*>(nullptr)).isEmpty());
    EXPECT_EQ(WideString(L"path").length(), 4u);
    EXPECT_TRUE(WideString(L"a") < WideString(L"b"));
}

}  // namespace
}  // namespace velorin::platform::core::string::testing
