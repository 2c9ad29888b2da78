#pragma once

// Text as the tool shows it to people: names from a file printed so that no byte of them can
// move the cursor or end a line, and the closest of a few known words to a mistyped one.

#include <cstddef>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace zorconvert {

/// The text with every control character written as an escape: "\n", "\t", "\r", and "\xHH"
/// for the others (escape, NUL, DEL, ...). Other bytes, UTF-8 included, are kept as they are;
/// a backslash too, so that a message the file readers escaped already reads the same.
std::string EscapeText(std::string_view text);
/// The same appended to into.
void AppendEscaped(std::string& into, std::string_view text);

/// The text escaped and in double quotes, as names from a file are shown in messages.
std::string QuoteText(std::string_view text);

/// Rows of cells as aligned columns, two spaces in from the left; every cell escaped, since
/// names come from the file. With underlineHeading the first row is underlined with dashes.
void WriteColumns(std::ostream& out, const std::vector<std::vector<std::string>>& rows,
                  bool underlineHeading);

/// Gives the cells of a row (row 0 the heading) into cells, which holds the previous row's.
using TableRowSource = std::function<void(std::size_t row, std::vector<std::string>& cells)>;
/// The same for a table of rowCount rows made when it is written, for a table too large to
/// hold: rowAt is asked for every row twice, to measure the columns and to write them.
void WriteColumns(std::ostream& out, std::size_t rowCount, const TableRowSource& rowAt,
                  bool underlineHeading);

/// One row's cells for a table made as it is written: each cell a view of text that lives at
/// least until the next row is asked for, or a text of the row's own for a cell made of parts.
class TableRow {
public:
    /// Makes the row columns cells wide, every cell empty.
    void Reset(std::size_t columns);
    void Set(std::size_t column, std::string_view text);
    /// The cell's own text, to be filled (it is not emptied).
    std::string& Own(std::size_t column);
    std::size_t Size() const { return mCells.size(); }
    std::string_view operator[](std::size_t column) const;

private:
    struct Cell {
        std::string_view view;
        bool owned = false;
    };
    std::vector<Cell> mCells;
    std::vector<std::string> mOwned;  // one per column, kept between rows for their buffers
};
/// Gives the cells of a row (row 0 the heading) into cells, which holds the previous row's.
using TableRowViews = std::function<void(std::size_t row, TableRow& cells)>;
/// WriteColumns for cells given as views: no copy of each cell twice a row.
void WriteColumnViews(std::ostream& out, std::size_t rowCount, const TableRowViews& rowAt,
                      bool underlineHeading);

/// The word of words closest to typed by edit distance, or "" when none is close enough to be
/// a likely typing slip (at most a third of the typed word's letters, and at least one, apart).
std::string FindClosestWord(const std::string& typed, const std::vector<std::string>& words);

}  // namespace zorconvert
