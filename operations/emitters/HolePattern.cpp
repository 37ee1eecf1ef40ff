/*
 * Turns the settings of a circle, line, list or rectangle of holes into positions in cutting
 * order, and checks a pattern's size and numbers. The circle, line and rectangle generators first
 * compare HoleCount with kMaxHoles and return an empty pattern marked tooMany when it is above.
 * CheckPatternBounds runs the same generators through one template, so it tests the positions the
 * emitters receive, before any rotation.
 */
#include "operations/emitters/HolePattern.h"

#include "operations/base/Limits.h"

#include <cmath>

namespace {

// Bolt circles use these rounded constants; the positions written depend on them.
constexpr double kTurn = 6.2831852;
constexpr double kHalfTurn = 3.1415926;


struct Box {
    double left = 0, right = 0, bottom = 0, top = 0;
};

// The rectangle's extent, unrotated, from its reference point.
Box ArrayBox(const HoleRectangleParams& p)
{
    const double x = p.Xstart, y = p.Ystart, l = p.Length, w = p.Width;
    // Orign picks the point of the box that the reference is: 0 top-left, 1 top-right, 2 centre, 3
    // bottom-left, 4 bottom-right. With 0 at (0, 10), Length 4 and Width 3 span X 0 to 4 and Y 7
    // to 10.
    switch (p.Orign) {
    case 0: return {x, x + l, y - w, y};
    case 1: return {x - l, x, y - w, y};
    case 2: return {x - l / 2, x + l / 2, y - w / 2, y + w / 2};
    case 3: return {x, x + l, y, y + w};
    case 4: return {x - l, x, y, y + w};
    default: return {};
    }
}

long long HoleCount(const HoleCircleParams& p) { return p.Num; }
long long HoleCount(const HoleLineParams& p) { return p.Num; }
long long HoleCount(const HoleListParams&) { return HoleListParams::kEntries; }
// Widened before multiplying, as 100000 by 100000 overflows 32 bits. An outline is counted as its
// full grid too.
long long HoleCount(const HoleRectangleParams& p) { return static_cast<long long>(p.NumLength) * p.NumWidth; }

bool InRange(double v)
{
    return std::fabs(v) <= kMaxMagnitude;  // false for NaN too
}

template <class Params>
std::string CheckBounds(const Params& p)
{
    // Must come before the loop: a pattern over the limit lists no positions, so the loop would
    // find nothing wrong.
    if (HoleCount(p) > kMaxHoles) return kTooManyHoles;
    bool sound = InRange(p.Depth) && InRange(p.Peck) && InRange(p.HoleDia) && InRange(p.Ztop);
    for (const HolePoint& h : VisitingOrder(p).holes) sound = sound && InRange(h.X) && InRange(h.Y);
    return sound ? std::string() : "Hole positions out of range";
}

}  // namespace

HolePattern VisitingOrder(const HoleCircleParams& p)
{
    HolePattern out;
    out.tooMany = HoleCount(p) > kMaxHoles;
    if (out.tooMany) return out;
    const double step = kTurn / p.Num;
    const double a0 = p.StAng * kHalfTurn / 180;
    const double r = p.Dia * 0.5;
    for (int i = 0; i < p.Num; ++i) {
        // Num 4, StAng 90 and Dia 2 about (0, 0) give roughly (0, 1), (-1, 0), (0, -1), (1, 0).
        const double a = i * step + a0;
        out.holes.push_back({std::cos(a) * r + p.Xcen, std::sin(a) * r + p.Ycen});
    }
    return out;
}

HolePattern VisitingOrder(const HoleLineParams& p)
{
    HolePattern out;
    out.tooMany = HoleCount(p) > kMaxHoles;
    if (out.tooMany) return out;
    for (int i = 0; i < p.Num; ++i)
        out.holes.push_back({std::cos(p.Angle) * p.Inc * i + p.Xstart, std::sin(p.Angle) * p.Inc * i + p.Ystart});
    return out;
}

HolePattern VisitingOrder(const HoleListParams& p)
{
    HolePattern out;
    for (const HoleListEntry& e : p.Holes)
        if (e.Used) out.holes.push_back({e.X, e.Y});
    return out;
}

// Always from the bottom-left corner: the outline runs counter-clockwise along the four edges,
// the full array row by row from the bottom, each row back the other way.
HolePattern VisitingOrder(const HoleRectangleParams& p)
{
    HolePattern out;
    out.tooMany = HoleCount(p) > kMaxHoles;
    // Fewer than two holes a side (refused by validation) span no spacing.
    if (out.tooMany || p.NumLength < 2 || p.NumWidth < 2) return out;
    const Box b = ArrayBox(p);
    const double dx = p.Length / (p.NumLength - 1), dy = p.Width / (p.NumWidth - 1);
    auto visit = [&](double x, double y) { out.holes.push_back({x, y}); };
    visit(b.left, b.bottom);
    if (p.Pattern == 0) {
        // Each edge starts after the corner that ended the one before, so no corner is drilled
        // twice. A 4 by 3 outline has 10 holes and edgeEnds 4, 6, 9, 10.
        for (int i = 1; i <= p.NumLength - 1; ++i) visit(b.left + i * dx, b.bottom);
        out.edgeEnds.push_back(out.holes.size());
        for (int j = 1; j <= p.NumWidth - 1; ++j) visit(b.right, b.bottom + j * dy);
        out.edgeEnds.push_back(out.holes.size());
        for (int i = 1; i <= p.NumLength - 1; ++i) visit(b.right - i * dx, b.top);
        out.edgeEnds.push_back(out.holes.size());
        for (int j = 1; j <= p.NumWidth - 2; ++j) visit(b.left, b.top - j * dy);
        out.edgeEnds.push_back(out.holes.size());
        return out;
    }
    for (int j = 0; j < p.NumWidth; ++j) {
        const double y = b.bottom + j * dy;
        if (j % 2 == 0) {
            // The first row skips its corner, already visited above.
            for (int i = j == 0 ? 1 : 0; i < p.NumLength; ++i) visit(b.left + i * dx, y);
        } else {
            for (int i = p.NumLength - 1; i >= 0; --i) visit(b.left + i * dx, y);
        }
    }
    return out;
}

std::string CheckPatternBounds(const HoleCircleParams& p) { return CheckBounds(p); }
std::string CheckPatternBounds(const HoleLineParams& p) { return CheckBounds(p); }
std::string CheckPatternBounds(const HoleListParams& p) { return CheckBounds(p); }
std::string CheckPatternBounds(const HoleRectangleParams& p) { return CheckBounds(p); }
