// Text as the tool shows it: escapes, aligned tables (also those made row by row as they are
// written), and the report's text store that rows point into.

#include "ToolText.h"

#include <gtest/gtest.h>

#include <sstream>

#include "ConversionReport.h"

namespace zorconvert::testing {
namespace {

using namespace zorconvert;

TEST(EscapeText, ControlBytesBecomeEscapesAndEverythingElseStays) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain name", "plain name"},
        {"line\nend", "line\\nend"},
        {"tab\there\r", "tab\\there\\r"},
        {std::string("nul\0byte", 8), "nul\\x00byte"},
        {"\x1b[2Jescape", "\\x1b[2Jescape"},
        {"del\x7f", "del\\x7f"},
        {"back\\slash", "back\\slash"},
        {"caf\xc3\xa9", "caf\xc3\xa9"},  // UTF-8 is kept
        {"", ""},
    };
    for (const auto& [text, escaped] : cases) {
        EXPECT_EQ(EscapeText(text), escaped);
        std::string appended = "x";
        AppendEscaped(appended, text);
        EXPECT_EQ(appended, "x" + escaped);
    }
    EXPECT_EQ(QuoteText("a\nb"), "\"a\\nb\"");
}

TEST(EscapeText, FindsAControlByteAtEveryPlaceOfNamesShorterAndLongerThanAWord) {
    // Names are looked at several bytes at a time: a control byte at any place, in the first,
    // a middle or the overlapping last group, is escaped; the bytes next to the control range
    // (space, '~', 0x80, 0xff) never are. The widths of a table follow the escaped length.
    const std::pair<char, std::string> controls[] = {
        {'\n', "\\n"}, {'\x01', "\\x01"}, {'\x1f', "\\x1f"}, {'\x7f', "\\x7f"}, {'\0', "\\x00"}};
    const std::string neighbours = " ~\x80\xff";
    for (std::size_t length = 1; length <= 19; ++length) {
        std::string plain;
        for (std::size_t i = 0; i < length; ++i) plain += neighbours[i % neighbours.size()];
        EXPECT_EQ(EscapeText(plain), plain) << "length " << length;
        for (std::size_t at = 0; at < length; ++at) {
            for (const auto& [control, escape] : controls) {
                std::string text = plain;
                text[at] = control;
                const std::string expected = plain.substr(0, at) + escape + plain.substr(at + 1);
                ASSERT_EQ(EscapeText(text), expected) << "length " << length << ", at " << at;
                std::ostringstream out;
                WriteColumns(out, {{text, "|"}}, false);
                ASSERT_EQ(out.str(), "  " + expected + "  |\n") << "length " << length;
            }
        }
    }
}

TEST(WriteColumns, AlignsByTheEscapedWidthAndUnderlinesTheHeading) {
    std::ostringstream out;
    WriteColumns(out, {{"Name", "Kind"}, {"a\tb", "x"}, {"long name", "y"}}, true);
    EXPECT_EQ(out.str(),
              "  Name       Kind\n"
              "  ---------  ----\n"
              "  a\\tb       x\n"
              "  long name  y\n");
}

TEST(WriteColumns, ATableMadeRowByRowIsWrittenWholeAcrossItsBlocks) {
    // Far more text than one block of output, with the widest cell in the last row, so that
    // every row must be measured before the first is written.
    const std::size_t rows = 5000;
    const auto rowAt = [&](std::size_t row, std::vector<std::string>& cells) {
        cells = {row == 0 ? "Row" : "row " + std::to_string(row),
                 row + 1 == rows ? "the widest cell of all" : "cell"};
    };
    std::ostringstream out;
    WriteColumns(out, rows, rowAt, false);
    const std::string text = out.str();
    std::istringstream lines(text);
    std::string line;
    std::size_t count = 0;
    const std::size_t firstWidth = std::string("row 4999").size();
    while (std::getline(lines, line)) {
        std::vector<std::string> cells;
        rowAt(count, cells);
        const std::string expected =
            "  " + cells[0] + std::string(firstWidth - cells[0].size() + 2, ' ') + cells[1];
        ASSERT_EQ(line, expected) << "row " << count;
        ++count;
    }
    EXPECT_EQ(count, rows);
    EXPECT_EQ(text.back(), '\n');
}

TEST(ReportTexts, KeptTextsStayPutAcrossBlocksAndSharedOnesAreKeptOnce) {
    ReportTexts texts;
    std::vector<std::pair<std::string, std::string_view>> kept;
    // Small texts over several blocks, and one larger than a block.
    for (int i = 0; i < 20000; ++i) {
        std::string text = "object " + std::to_string(i);
        kept.emplace_back(text, texts.Keep(text));
    }
    const std::string large(200000, 'L');
    const std::string_view keptLarge = texts.Keep(large);
    for (const auto& [text, view] : kept) ASSERT_EQ(view, text);
    EXPECT_EQ(keptLarge, large);
    EXPECT_TRUE(texts.Keep("").empty());

    const std::string_view first = texts.Share(std::string("KZorTexture"));
    const std::string_view second = texts.Share(std::string("KZorTexture"));
    EXPECT_EQ(first, "KZorTexture");
    EXPECT_EQ(first.data(), second.data());
    EXPECT_NE(texts.Share("KZorNode").data(), first.data());
}

TEST(ReportTexts, AStoreThatExtendsAnotherKeepsItAlive) {
    std::string_view inBase, inExtension;
    std::shared_ptr<const ReportTexts> extension;
    {
        auto base = std::make_shared<ReportTexts>();
        inBase = base->Keep(std::string("from the observer"));
        auto extended = std::make_shared<ReportTexts>(base);
        inExtension = extended->Keep(std::string("from the finish"));
        extension = extended;
    }
    EXPECT_EQ(inBase, "from the observer");
    EXPECT_EQ(inExtension, "from the finish");
}

}  // namespace
}  // namespace zorconvert::testing
