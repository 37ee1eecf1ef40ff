#pragma once
// Small readers of a program line's text.
#include <string>
#include <string_view>

// The block-delete level of a line: -1 without a "/" or with a "(" before the first "/";
// otherwise the digit after the "/", 0 when no digit follows.
int ParseBlockDeleteLevel(std::string_view line);

// The line cut at its first "(" and then at its first ";", lower-cased.
std::string StripLineComment(std::string_view line);
