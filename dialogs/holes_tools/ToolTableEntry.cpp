/*
 * Turns a tool's type and units numbers into grid texts and back, and finds the descriptions a
 * table line cannot hold.
 */
#include "dialogs/holes_tools/ToolTableEntry.h"

#include <iterator>

namespace ToolTexts {

const char* TypeText(int type)
{
    // Both 4 and -1 lie outside the four names and give the last one; the sign is tested before
    // the index is used.
    return type >= 0 && type < static_cast<int>(std::size(kTypes)) ? kTypes[type] : kTypes[std::size(kTypes) - 1];
}

int TypeOf(std::string_view text, int other)
{
    for (int i = 0; i < static_cast<int>(std::size(kTypes)); ++i)
        if (text == kTypes[i]) return i;
    return other;
}

const char* UnitsText(int units)
{
    return units == 0 ? kUnits[0] : kUnits[1];
}

int UnitsOf(std::string_view text)
{
    return text == kUnits[0] ? 0 : 1;
}

std::string CheckDescription(std::string_view description)
{
    if (description.find('|') == std::string_view::npos) return {};
    return "A tool description may not hold \"|\": it separates the fields of a tool table";
}

}  // namespace ToolTexts
