/*
 * Turns the bytes of a comma-separated file into pairs of X and Y cell texts, with an account of
 * what was not taken. ReadFile checks the size and reads a bounded buffer, Decode brings that to
 * 8-bit text, Parse splits it into lines and cells, and Report words the outcome. A file that
 * cannot be read comes back with its error set and no rows. Parse and Report need the same
 * capacity, because the report quotes it as the size of the list.
 */
#include "dialogs/holes_tools/HoleCsv.h"

#include "common/Numbers.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace HoleCsv {
namespace {

// The casts matter: isspace is undefined for a negative char, which bytes above 0x7F can be.
std::string_view Trim(std::string_view s)
{
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

bool IsNumber(std::string_view cell)
{
    // The value is dropped: only the verdict counts, and Parse keeps the cell's own text.
    double value = 0;
    return Numbers::ParseWholeDouble(cell, value);
}

// Code units of width bytes in the given order, each kept when it is ASCII and otherwise made
// a character no number holds: the cells that matter here are numbers.
std::string Narrow(std::string_view bytes, size_t width, bool bigEndian)
{
    std::string out;
    out.reserve(bytes.size() / width);
    // An incomplete unit at the end of the bytes is dropped.
    for (size_t i = 0; i + width <= bytes.size(); i += width) {
        unsigned long unit = 0;
        for (size_t b = 0; b < width; ++b) {
            // Takes the most significant byte first in either order: the little-endian pair 31 00
            // is read as 00, then 31, giving 0x31, the digit 1.
            const auto byte = static_cast<unsigned char>(bytes[i + (bigEndian ? b : width - 1 - b)]);
            unit = unit << 8 | byte;
        }
        out.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
    }
    return out;
}

// The text without its byte-order mark, as 8-bit text.
std::string Decode(std::string_view bytes)
{
    // The four-byte marks carry an explicit length because they contain zero bytes, where a view
    // made from the bare literal would end.
    struct Mark {
        std::string_view bytes;
        size_t width;
        bool bigEndian;
    };
    // UTF-32 first: its little-endian mark begins with UTF-16's.
    static constexpr Mark kMarks[] = {
        {{"\xFF\xFE\x00\x00", 4}, 4, false}, {{"\x00\x00\xFE\xFF", 4}, 4, true},
        {"\xFF\xFE", 2, false},              {"\xFE\xFF", 2, true},
    };
    for (const Mark& m : kMarks)
        if (bytes.starts_with(m.bytes)) return Narrow(bytes.substr(m.bytes.size()), m.width, m.bigEndian);
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    return std::string(bytes);
}

std::string LineList(const std::vector<size_t>& lines)
{
    std::string text;
    const size_t named = lines.size() > kNamedLines ? kNamedLines : lines.size();
    for (size_t i = 0; i < named; ++i) {
        if (i > 0) text += i + 1 == named && named == lines.size() ? " and " : ", ";
        text += std::to_string(lines[i]);
    }
    if (named < lines.size()) text += " and " + std::to_string(lines.size() - named) + " more";
    return text;
}

}  // namespace

Import Parse(std::string_view text, size_t capacity)
{
    Import import;
    size_t lineNumber = 0;
    while (!text.empty()) {
        // "\r\n", "\n" and "\r" each end a line.
        const size_t end = text.find_first_of("\r\n");
        const std::string_view line = text.substr(0, end);
        size_t next = end == std::string_view::npos ? text.size() : end + 1;
        if (end != std::string_view::npos && text[end] == '\r' && next < text.size() && text[next] == '\n') ++next;
        text.remove_prefix(next);
        // Blank lines count too, so the reported numbers match the lines of the file.
        ++lineNumber;
        if (Trim(line).empty()) continue;
        // Tested before the cells are looked at, so a line past the capacity counts as left out
        // even when it holds no numbers.
        if (import.rows.size() >= capacity) {
            ++import.leftOut;
            continue;
        }
        const size_t comma = line.find(',');
        const std::string_view x = Trim(line.substr(0, comma));
        const std::string_view rest = comma == std::string_view::npos ? std::string_view() : line.substr(comma + 1);
        const std::string_view y = Trim(rest.substr(0, rest.find(',')));
        // A heading such as "X,Y" ends up here and is reported as a skipped line.
        if (comma == std::string_view::npos || !IsNumber(x) || !IsNumber(y)) {
            import.skippedLines.push_back(lineNumber);
            continue;
        }
        import.rows.push_back({std::string(x), std::string(y)});
    }
    return import;
}

Import ReadFile(const std::string& path, size_t capacity)
{
    Import failed;
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || std::filesystem::is_directory(path, ec)) {
        failed.error = "The file " + path + " cannot be read";
        return failed;
    }
    if (size > kMaxFileBytes) {
        failed.error = "The file " + path + " is too large for a list of holes";
        return failed;
    }
    // The size may change after it was asked: no more than the limit is read.
    std::ifstream in(path, std::ios::binary);
    std::string bytes(kMaxFileBytes, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A file shorter than the buffer sets both the fail and end-of-file bits, which is a normal
    // read; failure without end of file, as when the file did not open, is an error.
    if (in.bad() || (!in && !in.eof())) {
        failed.error = "The file " + path + " cannot be read";
        return failed;
    }
    // Cuts off the unread zero filler, which Parse would otherwise take as text.
    bytes.resize(static_cast<size_t>(in.gcount()));
    return Parse(Decode(bytes), capacity);
}

std::string Report(const Import& import, size_t capacity)
{
    if (!import.error.empty()) return import.error;
    std::string report;
    const auto& skipped = import.skippedLines;
    if (!skipped.empty())
        report += (skipped.size() == 1 ? "Line " + LineList(skipped) + " is" : "Lines " + LineList(skipped) + " are") +
                  " not an X and a Y number and " + (skipped.size() == 1 ? "was" : "were") + " skipped";
    if (import.leftOut > 0) {
        if (!report.empty()) report += "\n";
        report += "The list holds " + std::to_string(capacity) + " holes: " + std::to_string(import.leftOut) +
                  (import.leftOut == 1 ? " more line was" : " more lines were") + " left out";
    }
    return report;
}

}  // namespace HoleCsv
