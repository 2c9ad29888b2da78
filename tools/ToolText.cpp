#include "ToolText.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace zorconvert {

namespace {

/// The escape of a byte that is not shown as it is, or null for one that is.
const char* ShortEscape(char c) {
    switch (c) {
        case '\n': return "\\n";
        case '\t': return "\\t";
        case '\r': return "\\r";
        default: return nullptr;
    }
}

bool IsControl(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f;
}

/// Whether any of the eight bytes of a word is a control byte: below 0x20, or 0x7f.
bool HasControl(std::uint64_t word) {
    constexpr std::uint64_t kOnes = UINT64_C(0x0101010101010101);
    constexpr std::uint64_t kHighs = UINT64_C(0x8080808080808080);
    // A byte of the high bit set is never a control byte, hence the ~word terms.
    const std::uint64_t below = (word - kOnes * 0x20) & ~word & kHighs;
    const std::uint64_t del = word ^ (kOnes * 0x7f);
    return (below | ((del - kOnes) & ~del & kHighs)) != 0;
}

/// Where the first control byte at or after from is, or the text's size: names rarely hold
/// one, so the text is looked at eight bytes at a time.
std::size_t FindControl(std::string_view text, std::size_t from) {
    const auto hasControlAt = [&](std::size_t at) {
        std::uint64_t word = 0;
        std::memcpy(&word, text.data() + at, sizeof word);
        return HasControl(word);
    };
    std::size_t at = from;
    if (text.size() - at >= sizeof(std::uint64_t)) {
        while (at + sizeof(std::uint64_t) <= text.size() && !hasControlAt(at))
            at += sizeof(std::uint64_t);
        // The last few bytes as the word that ends the text, which overlaps the words before.
        if (at + sizeof(std::uint64_t) > text.size()) {
            at = text.size() - sizeof(std::uint64_t);
            if (!hasControlAt(at)) return text.size();
        }
    }
    while (at < text.size() && !IsControl(text[at])) ++at;
    return at;
}

/// The length of the text once escaped.
std::size_t EscapedSize(std::string_view text) {
    std::size_t size = text.size();
    for (std::size_t at = FindControl(text, 0); at < text.size(); at = FindControl(text, at + 1))
        size += ShortEscape(text[at]) ? 1 : 3;  // "\n", "\xHH"
    return size;
}

/// Appends count spaces.
void AppendSpaces(std::string& into, std::size_t count) {
    static constexpr char kSpaces[] =
        "                                                                ";
    constexpr std::size_t kRun = sizeof kSpaces - 1;
    for (; count > kRun; count -= kRun) into.append(kSpaces, kRun);
    into.append(kSpaces, count);
}

}  // namespace

void AppendEscaped(std::string& into, std::string_view text) {
    // Runs of bytes shown as they are go in at once: names rarely hold anything else.
    std::size_t start = 0;
    for (std::size_t at = FindControl(text, 0); at < text.size(); at = FindControl(text, at + 1)) {
        into.append(text.data() + start, at - start);
        start = at + 1;
        if (const char* escape = ShortEscape(text[at])) {
            into += escape;
        } else {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02x", static_cast<unsigned char>(text[at]));
            into += code;
        }
    }
    into.append(text.data() + start, text.size() - start);
}

std::string EscapeText(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    AppendEscaped(escaped, text);
    return escaped;
}

std::string QuoteText(std::string_view text) {
    return "\"" + EscapeText(text) + "\"";
}

void TableRow::Reset(std::size_t columns) {
    mCells.assign(columns, Cell{});
    if (mOwned.size() < columns) mOwned.resize(columns);
}

void TableRow::Set(std::size_t column, std::string_view text) {
    mCells[column] = Cell{text, false};
}

std::string& TableRow::Own(std::size_t column) {
    mCells[column].owned = true;
    return mOwned[column];
}

std::string_view TableRow::operator[](std::size_t column) const {
    return mCells[column].owned ? std::string_view(mOwned[column]) : mCells[column].view;
}

namespace {

/// The width of each column: its longest cell, escaped.
std::vector<std::size_t> ColumnWidths(std::size_t rowCount, const TableRowViews& rowAt) {
    std::vector<std::size_t> widths;
    TableRow cells;
    for (std::size_t row = 0; row < rowCount; ++row) {
        rowAt(row, cells);
        if (widths.size() < cells.Size()) widths.resize(cells.Size(), 0);
        for (std::size_t column = 0; column < cells.Size(); ++column)
            widths[column] = std::max(widths[column], EscapedSize(cells[column]));
    }
    return widths;
}

/// The dashes under the heading.
std::string HeadingRule(const std::vector<std::size_t>& widths) {
    std::string rule = " ";
    for (std::size_t column = 0; column < widths.size(); ++column)
        rule += " " + std::string(widths[column], '-') + (column + 1 < widths.size() ? " " : "");
    return rule + "\n";
}

/// One row's line, padded to the widths, appended to text.
void AppendRow(std::string& text, const TableRow& cells, const std::vector<std::size_t>& widths) {
    text += ' ';
    for (std::size_t column = 0; column < cells.Size(); ++column) {
        text += ' ';
        const std::size_t start = text.size();
        AppendEscaped(text, cells[column]);
        if (column + 1 < cells.Size())
            AppendSpaces(text, widths[column] - (text.size() - start) + 1);
    }
    text += '\n';
}

/// Lines are gathered into blocks of about this size before they go out: standard error is
/// not buffered, and a line at a time would be a write each.
constexpr std::size_t kTableBlockSize = 1 << 16;

}  // namespace

void WriteColumnViews(std::ostream& out, std::size_t rowCount, const TableRowViews& rowAt,
                      bool underlineHeading) {
    const std::vector<std::size_t> widths = ColumnWidths(rowCount, rowAt);
    std::string block;
    block.reserve(kTableBlockSize * 2);  // a block goes out once a line takes it past the size
    TableRow cells;
    for (std::size_t row = 0; row < rowCount; ++row) {
        rowAt(row, cells);
        AppendRow(block, cells, widths);
        if (underlineHeading && row == 0) block += HeadingRule(widths);
        if (block.size() >= kTableBlockSize) {
            out << block;
            block.clear();
        }
    }
    out << block;
}

void WriteColumns(std::ostream& out, std::size_t rowCount, const TableRowSource& rowAt,
                  bool underlineHeading) {
    std::vector<std::string> texts;  // the row's cells, which the views point into
    WriteColumnViews(
        out, rowCount,
        [&](std::size_t row, TableRow& cells) {
            rowAt(row, texts);
            cells.Reset(texts.size());
            for (std::size_t column = 0; column < texts.size(); ++column)
                cells.Set(column, texts[column]);
        },
        underlineHeading);
}

void WriteColumns(std::ostream& out, const std::vector<std::vector<std::string>>& rows,
                  bool underlineHeading) {
    WriteColumns(
        out, rows.size(),
        [&](std::size_t row, std::vector<std::string>& cells) { cells = rows[row]; },
        underlineHeading);
}

namespace {

std::size_t EditDistance(const std::string& a, const std::string& b) {
    // One row of the table at a time: the words are command names, a few letters long.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}

}  // namespace

std::string FindClosestWord(const std::string& typed, const std::vector<std::string>& words) {
    const std::size_t allowed = std::max<std::size_t>(1, typed.size() / 3);
    std::string best;
    std::size_t bestDistance = allowed + 1;
    for (const std::string& word : words) {
        const std::size_t distance = EditDistance(typed, word);
        if (distance < bestDistance) {
            best = word;
            bestDistance = distance;
        }
    }
    return best;
}

}  // namespace zorconvert
