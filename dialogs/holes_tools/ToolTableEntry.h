#pragma once
// One tool of a ".wtl" tool table, and the texts its units and material are shown as in the
// tool dialogs' grids.
#include <string>
#include <string_view>

struct ToolTableEntry {
    int number = 0;          // 1 to ToolTableStore::kSlots; the entry lives in that slot
    std::string description; // one line, without "|"
    double diameter = 0;     // in the tool's own units
    int flutes = 0;
    int type = 0;            // 0 HSS, 1 HSS TIN, 2 Carb, 3 Carb TIN
    double rampAngle = 0;
    int units = 0;           // 0 inch, 1 millimetre
};

namespace ToolTexts {

inline constexpr const char* kTypes[] = {"HSS", "HSS TIN", "Carb", "Carb TIN"};
inline constexpr const char* kUnits[] = {"Inch", "MM"};

// "HSS", "HSS TIN", "Carb", and "Carb TIN" for any other number.
const char* TypeText(int type);
// The number of a type name; a text that names none gives `other`.
int TypeOf(std::string_view text, int other);
// "MM" for any units but 0, which is "Inch".
const char* UnitsText(int units);
// 0 for "Inch", 1 for any other text.
int UnitsOf(std::string_view text);

// Why a description cannot be stored in a tool table, or empty: "|" separates the fields of
// its lines and has no escape.
std::string CheckDescription(std::string_view description);

}  // namespace ToolTexts
