#pragma once
// Hole positions read from a comma-separated file: one hole a line, its X and Y the first two
// cells (cells after them are ignored). Numbers are read with a point whatever the locale, and
// a cell must be one whole number (blanks around it allowed). A line whose X and Y are not
// numbers is skipped and named, never read as a hole at 0; blank lines are passed over. The
// file may be UTF-8, with or without a byte-order mark, or UTF-16 or UTF-32 with one, and have
// any line ends.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace HoleCsv {

// A file larger than this is no list of holes, and is not read.
inline constexpr size_t kMaxFileBytes = 1 << 20;
// How many skipped lines a report names one by one.
inline constexpr size_t kNamedLines = 10;

struct Row {
    std::string x, y;  // the cells as the file has them, without the blanks around them
};

struct Import {
    std::vector<Row> rows;            // the holes read, at most as many as asked for
    std::vector<size_t> skippedLines; // 1-based numbers of the lines that were not two numbers
    size_t leftOut = 0;               // lines past the last hole the list holds
    std::string error;                // why the file was not read; empty when it was
};

// The holes of the text, at most capacity of them.
Import Parse(std::string_view text, size_t capacity);
// The same from a file.
Import ReadFile(const std::string& path, size_t capacity);
// What the user is told: the error, the skipped lines and the lines left out, one a line;
// empty when every line was taken.
std::string Report(const Import& import, size_t capacity);

}  // namespace HoleCsv
