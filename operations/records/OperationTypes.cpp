#include "operations/records/OperationTypes.h"

namespace {
constexpr OperationType kTypes[] = {
    {1, "Job", "Job Settings"},
    {2, "TOOL", "Tool Change"},
    {3, "KEYWAYSLOT", "Keyway Slot"},
    {4, "ARCSLOT", "Arc Slot"},
    {5, "CIRCLE", "Circle"},
    {6, "RECTANGLE", "Rectangle"},
    {7, "CIRCLEPOCKET", "Circle Pocket"},
    {8, "RECTPOCKET", "Rectangle Pocket"},
    {9, "ENGRAVE", "Engrave Text"},
    {10, "GEAR", "Gear"},
    {11, "THREAD", "Thread Dizi"},
    {12, "HOLECIRCLE", "Hole Circle"},
    {13, "HOLELIST", "Hole List"},
    {14, "HOLELINE", "Hole Line"},
    {15, "HOLERCTANGLE", "Hole Rectangle"},  // stored job files carry this spelling
    {16, "LINK", "Link"},
    {17, "SPLINE", "Spline"},
    {18, "SURFACE", "Surface"},
    {19, "UserGCode", "User G Code"},
    {20, "TOOLSTRATEGY", "Tool Strategy"},
    {21, "POLYGON", "Polygon"},
    {22, "POLYLINE", "Polyline"},
};
static_assert(std::size(kTypes) == kLastOperationType);
}  // namespace

const OperationType* FindOperationType(int type)
{
    if (type < kFirstOperationType || type > kLastOperationType) return nullptr;
    return &kTypes[type - 1];
}
