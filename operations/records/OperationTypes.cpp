/*
 * Holds the fixed table of operation types and looks entries up by number. The position in the
 * table is the key, so rows must stay in number order without gaps.
 */
#include "operations/records/OperationTypes.h"

namespace {
// Names the last field in the rows below; a row without it keeps the default false.
constexpr bool kMills = true;
constexpr OperationType kTypes[] = {
    {1, "Job", "Job Settings"},
    {2, "TOOL", "Tool Change"},
    {3, "KEYWAYSLOT", "Keyway Slot", kMills},
    {4, "ARCSLOT", "Arc Slot", kMills},
    {5, "CIRCLE", "Circle", kMills},
    {6, "RECTANGLE", "Rectangle", kMills},
    {7, "CIRCLEPOCKET", "Circle Pocket", kMills},
    {8, "RECTPOCKET", "Rectangle Pocket", kMills},
    {9, "ENGRAVE", "Engrave Text", kMills},
    {10, "GEAR", "Gear", kMills},
    {11, "THREAD", "Thread Dizi", kMills},
    {12, "HOLECIRCLE", "Hole Circle"},
    {13, "HOLELIST", "Hole List"},
    {14, "HOLELINE", "Hole Line"},
    {15, "HOLERCTANGLE", "Hole Rectangle"},  // stored job files carry this spelling
    {16, "LINK", "Link", kMills},
    {17, "SPLINE", "Spline", kMills},
    {18, "SURFACE", "Surface", kMills},
    {19, "UserGCode", "User G Code"},
    {20, "TOOLSTRATEGY", "Tool Strategy"},
    {21, "POLYGON", "Polygon", kMills},
    {22, "POLYLINE", "Polyline", kMills},
};
// Compares only the number of rows, so two swapped rows would still compile.
static_assert(std::size(kTypes) == kLastOperationType);
}  // namespace

const OperationType* FindOperationType(int type)
{
    if (type < kFirstOperationType || type > kLastOperationType) return nullptr;
    // Type 1 is at index 0 and type 22 at index 21.
    return &kTypes[type - 1];
}
