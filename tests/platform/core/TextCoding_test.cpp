/*
 * Checks three text helpers against fixed expectations: decoding file URIs into paths, quoting
 * text onto one line, and valuing hex digits. The first two are driven by tables, where each row
 * becomes a test of its own. A row's name doubles as the test's name, so it must be unique within
 * its table and hold only letters, digits or underscores. The hex check has no table and compares
 * with the C library over the whole byte range instead.
 */
#include "TextCoding.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

namespace velorin::platform::core::text::testing {
namespace {

using namespace std::string_literals;

struct FileUriRow {
    const char* name;
    std::string uri;
    bool isFileUri;
    std::string path;  // when isFileUri
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the row
// type; the listing then shows the name instead of the struct's raw bytes.
void PrintTo(const FileUriRow& row, std::ostream* os) {
    *os << row.name;
}

const FileUriRow kFileUris[] = {
    {"AbsolutePath", "file:///lib/a.vlrnlib", true, "/lib/a.vlrnlib"},
    {"SchemeInUpperCase", "FILE:///x", true, "/x"},
    {"SchemeInMixedCase", "File:///x", true, "/x"},
    {"LocalHostDropped", "file://localhost/tmp/a", true, "/tmp/a"},
    {"LocalHostInAnyCase", "file://LocalHOST/tmp/a", true, "/tmp/a"},
    {"LocalHostAlone", "file://localhost", true, ""},
    {"HostThatOnlyBeginsWithLocalHostKept", "file://localhostname/a", true, "localhostname/a"},
    {"RelativePathAfterTheSlashes", "file://textures/a.png", true, "textures/a.png"},
    {"NothingAfterTheSlashes", "file://", true, ""},
    {"PercentEscapesDecoded", "file:///my%20lib/a%2Bb.vlrnlib", true, "/my lib/a+b.vlrnlib"},
    {"EscapesInEitherCase", "file:///%2b%2B%c3%A9", true, "/++\xc3\xa9"},
    {"EscapedNulByte", "file:///a%00b", true, "/a\0b"s},
    {"BadEscapesKept", "file:///a%zz%4", true, "/a%zz%4"},
    {"PercentAtTheEnd", "file:///a%", true, "/a%"},
    {"EscapedSlashDoesNotEndTheHost", "file://localhost%2Fx", true, "localhost/x"},
    {"WindowsDrive", "file:///C:/libs/a.vlrnlib", true, "C:/libs/a.vlrnlib"},
    {"WindowsDriveInLowerCase", "file:///d:/a", true, "d:/a"},
    {"WindowsDriveWithBar", "file:///c|/libs/a", true, "c:/libs/a"},
    {"WindowsDriveAfterLocalHost", "file://localhost/D:/x", true, "D:/x"},
    {"WindowsDriveAlone", "file:///C:", true, "C:"},
    {"WindowsDriveWithEscapes", "file:///C:/my%20libs", true, "C:/my libs"},
    {"TwoLettersAreNoDrive", "file:///CD:/x", true, "/CD:/x"},
    {"DigitIsNoDrive", "file:///1:/x", true, "/1:/x"},
    {"DriveNeedsASlashAfter", "file:///C:x", true, "/C:x"},
    {"EscapedColonMakesNoDrive", "file:///C%3A/x", true, "/C:/x"},
    {"OtherScheme", "http://host/a%20b", false, ""},
    {"SchemeWithoutSlashes", "file:/x", false, ""},
    {"SchemeThatOnlyBeginsWithFile", "files:///x", false, ""},
    {"PlainWindowsPath", "C:/libs/a.vlrnlib", false, ""},
    {"PlainPath", "/lib/a%20b", false, ""},
    {"Empty", "", false, ""},
};

class FileUriTest : public ::testing::TestWithParam<FileUriRow> {};

TEST_P(FileUriTest, Decodes) {
    const FileUriRow& row = GetParam();
    // A refused URI must leave the output as it was, which shows only if the string starts with a
    // value that no row expects.
    std::string path = "(untouched)";
    ASSERT_EQ(DecodeFileUri(row.uri, path), row.isFileUri);
    EXPECT_EQ(path, row.isFileUri ? row.path : "(untouched)");
}

INSTANTIATE_TEST_SUITE_P(Uris, FileUriTest, ::testing::ValuesIn(kFileUris),
                         [](const ::testing::TestParamInfo<FileUriRow>& info) {
                             return std::string(info.param.name);
                         });

struct QuoteRow {
    const char* name;
    std::string text;
    std::string quoted;
};

void PrintTo(const QuoteRow& row, std::ostream* os) {
    *os << row.name;
}

// In the raw strings a backslash is an ordinary character, so the three bytes a, NUL, b are
// expected as the eight characters "a\x00b", outer quotes included. The UTF-8 row is not raw
// because it needs the real bytes on both sides.
const QuoteRow kQuotes[] = {
    {"Plain", "Stone", R"("Stone")"},
    {"Empty", "", R"("")"},
    {"Quotes", R"(say "hi")", R"("say \"hi\"")"},
    {"Backslashes", R"(C:\libs\a)", R"("C:\\libs\\a")"},
    {"LineEndsAndTabs", "a\nb\r\tc", R"("a\nb\r\tc")"},
    {"EscapeCharacter", "\x1b[0m", R"("\x1b[0m")"},
    {"Delete", "a\x7f", R"("a\x7f")"},
    {"NulInside", "a\0b"s, R"("a\x00b")"},
    {"Utf8Kept", "caf\xc3\xa9", "\"caf\xc3\xa9\""},
};

class QuoteTest : public ::testing::TestWithParam<QuoteRow> {};

TEST_P(QuoteTest, QuotesOnOneLine) {
    EXPECT_EQ(Quote(GetParam().text), GetParam().quoted);
}

INSTANTIATE_TEST_SUITE_P(Texts, QuoteTest, ::testing::ValuesIn(kQuotes),
                         [](const ::testing::TestParamInfo<QuoteRow>& info) {
                             return std::string(info.param.name);
                         });

// Every byte, against the C library's own idea of a hex digit.
TEST(HexDigitValueTest, MatchesTheCLibraryForEveryByte) {
    // The counter is an int because isxdigit accepts only EOF and values that fit an unsigned
    // char; a negative char would be undefined behaviour.
    for (int byte = 0; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        // stoi runs only for hex digits, as it throws when it finds no number to convert. 'f'
        // gives 15 and 'g' gives -1.
        const int expected =
            std::isxdigit(byte) ? static_cast<int>(std::stoi(std::string(1, c), nullptr, 16)) : -1;
        EXPECT_EQ(HexDigitValue(c), expected) << "byte " << byte;
    }
}

}  // namespace
}  // namespace velorin::platform::core::text::testing
