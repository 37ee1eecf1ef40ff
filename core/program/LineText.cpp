/*
 * Two stateless scans of one line, both treating "(" as the start of a comment.
 */
#include "core/program/LineText.h"

#include <algorithm>
#include <cctype>

int ParseBlockDeleteLevel(std::string_view line)
{
    const size_t slash = line.find('/');
    // Without a "(" find gives npos, which is never below slash: "/2 G0" yields 2, "(a/2)" yields
    // -1.
    if (slash == std::string_view::npos || line.find('(') < slash) return -1;
    const bool digit = slash + 1 < line.size() && std::isdigit(static_cast<unsigned char>(line[slash + 1]));
    return digit ? line[slash + 1] - '0' : 0;
}

std::string StripLineComment(std::string_view line)
{
    line = line.substr(0, line.find('('));
    line = line.substr(0, line.find(';'));
    std::string text(line);
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}
