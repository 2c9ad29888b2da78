#include "ToolText.h"

#include <algorithm>
#include <cstdio>

namespace zorconvert {

std::string EscapeText(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '\n': escaped += "\\n"; continue;
            case '\t': escaped += "\\t"; continue;
            case '\r': escaped += "\\r"; continue;
            default: break;
        }
        if (byte < 0x20 || byte == 0x7f) {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02x", byte);
            escaped += code;
        } else {
            escaped += c;
        }
    }
    return escaped;
}

std::string QuoteText(const std::string& text) {
    return "\"" + EscapeText(text) + "\"";
}

namespace {

/// The width of each column: its longest cell.
std::vector<std::size_t> ColumnWidths(const std::vector<std::vector<std::string>>& rows) {
    std::vector<std::size_t> widths;
    for (const auto& row : rows)
        for (std::size_t column = 0; column < row.size(); ++column) {
            if (widths.size() <= column) widths.push_back(0);
            widths[column] = std::max(widths[column], row[column].size());
        }
    return widths;
}

}  // namespace

void WriteColumns(std::ostream& out, std::vector<std::vector<std::string>> rows,
                  bool underlineHeading) {
    for (auto& row : rows)
        for (std::string& cell : row) cell = EscapeText(cell);
    const std::vector<std::size_t> widths = ColumnWidths(rows);
    for (std::size_t rowIndex = 0; rowIndex < rows.size(); ++rowIndex) {
        const std::vector<std::string>& row = rows[rowIndex];
        std::string line = " ";
        for (std::size_t column = 0; column < row.size(); ++column) {
            line += ' ';
            line += row[column];
            if (column + 1 < row.size())
                line += std::string(widths[column] - row[column].size() + 1, ' ');
        }
        out << line << "\n";
        if (underlineHeading && rowIndex == 0) {
            std::string rule = " ";
            for (std::size_t column = 0; column < widths.size(); ++column)
                rule += " " + std::string(widths[column], '-') +
                        (column + 1 < widths.size() ? " " : "");
            out << rule << "\n";
        }
    }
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
