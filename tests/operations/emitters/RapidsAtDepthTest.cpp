// Rapid moves never cross material that is still there. Each operation's program runs through
// the reference interpreter; a height map of the stock, cut down by every feed move of a flat
// end mill, tells whether a rapid (sideways or down) would pass through material not yet
// removed. The stock is a slab whose top is the operations' top of work, as wide as the moves,
// except where an operation works on a part of its own: the surfaced block, the bored hole a
// thread is milled in, the boss a thread is milled round.
#include "tests/core/interp/Rs274Reference.h"
#include "tests/operations/EmitterFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Rs274Reference::MoveKind;

constexpr double kTop = 0, kAir = -1e9;
constexpr double kMillimetresPerInch = 25.4;
// The grid of the height map, the spacing of the points along each move, and how far inside the
// tool's edge a rapid must find material to count it: the grid's cells and the sampling of the
// cuts blur the edge of what was cut by less than this.
constexpr double kCell = 0.2, kSpacing = 0.1, kEdge = 0.1;
// Material this far below the tool's end counts as touched (the four decimals of the program).
constexpr double kDepthTolerance = 1e-3;

struct Point3 {
    double x, y, z;
};

// Points along a move, ends included, no farther apart than kSpacing in the plane or in Z.
std::vector<Point3> SamplesInSpace(const Rs274Reference::Move& m)
{
    std::vector<Point3> out;
    const double dz = m.end.z - m.start.z;
    if (m.kind != MoveKind::Arc) {
        const double length = std::hypot(std::hypot(m.end.x - m.start.x, m.end.y - m.start.y), dz);
        const int n = std::max(1, static_cast<int>(std::ceil(length / kSpacing)));
        for (int i = 0; i <= n; ++i) {
            const double t = static_cast<double>(i) / n;
            out.push_back({m.start.x + (m.end.x - m.start.x) * t, m.start.y + (m.end.y - m.start.y) * t,
                           m.start.z + dz * t});
        }
        return out;
    }
    const double r = std::hypot(m.start.x - m.centre.x, m.start.y - m.centre.y);
    const double a0 = std::atan2(m.start.y - m.centre.y, m.start.x - m.centre.x);
    double sweep = std::atan2(m.end.y - m.centre.y, m.end.x - m.centre.x) - a0;
    const double full = 2 * std::numbers::pi;
    if (m.turn > 0 && sweep <= 0) sweep += full;
    if (m.turn < 0 && sweep >= 0) sweep -= full;
    sweep += (m.turn > 0 ? full : -full) * (std::abs(m.turn) - 1);
    const int n = std::max(1, static_cast<int>(std::ceil(std::hypot(std::fabs(sweep) * r, dz) / kSpacing)));
    for (int i = 0; i <= n; ++i) {
        const double t = static_cast<double>(i) / n;
        out.push_back({m.centre.x + r * std::cos(a0 + sweep * t), m.centre.y + r * std::sin(a0 + sweep * t),
                       m.start.z + dz * t});
    }
    return out;
}

// The height of the stock before the operation at a point (millimetres).
using StockShape = std::function<double(double x, double y)>;

double Slab(double, double)
{
    return kTop;
}

StockShape Block(double x0, double x1, double y0, double y1)
{
    return [=](double x, double y) { return x >= x0 && x <= x1 && y >= y0 && y <= y1 ? kTop : kAir; };
}

StockShape Bored(double diameter)
{
    return [=](double x, double y) { return std::hypot(x, y) <= diameter / 2 ? kAir : kTop; };
}

StockShape Boss(double diameter)
{
    return [=](double x, double y) { return std::hypot(x, y) <= diameter / 2 ? kTop : kAir; };
}

// The stock's height over a grid of cells, lowered where the tool's end passes.
class Stock {
public:
    Stock(const std::vector<Rs274Reference::Move>& moves, double toolRadius, const StockShape& shape)
        : radius(toolRadius)
    {
        x0 = y0 = 1e300;
        double x1 = -1e300, y1 = -1e300;
        for (const auto& m : moves)
            for (const auto& p : {m.start, m.end}) {
                x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
                x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
            }
        x0 -= 2 * radius, y0 -= 2 * radius;
        nx = static_cast<int>((x1 - x0 + 4 * radius) / kCell) + 1;
        ny = static_cast<int>((y1 - y0 + 4 * radius) / kCell) + 1;
        height.resize(static_cast<size_t>(nx) * ny);
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i)
                height[static_cast<size_t>(j) * nx + i] = shape(x0 + (i + 0.5) * kCell, y0 + (j + 0.5) * kCell);
    }

    void Cut(const Point3& p)
    {
        Visit(p, radius, [&](double& h) { h = std::min(h, p.z); });
    }

    // The depth by which the tool's end at p, its edge shrunk by kEdge, is inside material.
    double Inside(const Point3& p)
    {
        double deepest = 0;
        Visit(p, radius - kEdge, [&](double& h) { deepest = std::max(deepest, h - p.z); });
        return deepest;
    }

private:
    template <class F>
    void Visit(const Point3& p, double r, F&& f)
    {
        const int i0 = std::max(0, static_cast<int>(std::floor((p.x - r - x0) / kCell)));
        const int i1 = std::min(nx - 1, static_cast<int>(std::ceil((p.x + r - x0) / kCell)));
        const int j0 = std::max(0, static_cast<int>(std::floor((p.y - r - y0) / kCell)));
        const int j1 = std::min(ny - 1, static_cast<int>(std::ceil((p.y + r - y0) / kCell)));
        for (int j = j0; j <= j1; ++j)
            for (int i = i0; i <= i1; ++i) {
                const double cx = x0 + (i + 0.5) * kCell, cy = y0 + (j + 0.5) * kCell;
                if (std::hypot(cx - p.x, cy - p.y) <= r) f(height[static_cast<size_t>(j) * nx + i]);
            }
    }

    const double radius;
    double x0, y0;
    int nx, ny;
    std::vector<double> height;
};

// Every rapid that runs into material, as "call N: from (x, y, z) to (x, y, z), D deep".
std::vector<std::string> RapidsThroughMaterial(const std::vector<Rs274Reference::Move>& moves, double toolRadius,
                                               const StockShape& shape)
{
    Stock stock(moves, toolRadius, shape);
    std::vector<std::string> faults;
    for (const auto& m : moves) {
        const auto points = SamplesInSpace(m);
        if (m.kind != MoveKind::Traverse) {
            for (const Point3& p : points) stock.Cut(p);
            continue;
        }
        double deepest = 0;
        for (const Point3& p : points) deepest = std::max(deepest, stock.Inside(p));
        if (deepest > kDepthTolerance) {
            std::ostringstream s;
            s << "call " << m.call << ": from (" << m.start.x << ", " << m.start.y << ", " << m.start.z << ") to ("
              << m.end.x << ", " << m.end.y << ", " << m.end.z << "), " << deepest << " deep";
            faults.push_back(s.str());
        }
    }
    return faults;
}

struct RapidCase {
    const char* name;
    const char* line;  // top of work at 0
    double rampAngle;
    int units = 1;     // 0 inch: a 1/4 in tool, else a 6 mm tool
    StockShape stock = Slab;  // in millimetres
};

void PrintTo(const RapidCase& c, std::ostream* os)
{
    *os << c.name;
}

class RapidsAtDepth : public EmitterTest, public testing::WithParamInterface<RapidCase> {};

TEST_P(RapidsAtDepth, NeverCrossMaterialNotYetRemoved)
{
    const RapidCase& c = GetParam();
    const bool inch = c.units == 0;
    job.Units = c.units;
    job.Rapid = inch ? 0.5 : 10;
    job.Clear = inch ? 0.04 : 1;
    tool.ToolDia = inch ? 0.25 : 6;
    tool.Feed = inch ? 12 : 300;
    tool.Plunge = inch ? 4 : 100;
    tool.RampAngle = c.rampAngle;
    auto op = Read(c.line);
    ASSERT_NE(op, nullptr);
    ASSERT_EQ(op->Validate(job, &tool), "");
    op->GenerateGCode(job, tool);
    const std::string gcode = op->GetGcodeText();
    ASSERT_FALSE(gcode.empty());

    const std::string rs274 = Rs274Reference::FindRs274();
    if (rs274.empty()) GTEST_SKIP() << "rs274 is not installed";
    const auto trace = Rs274Reference::Run(rs274, (inch ? "G20" : "G21") + std::string(" G17 G90 G40 G49 G80\n") +
                                                      gcode + "M2\n");
    ASSERT_EQ(trace.error, "");
    ASSERT_FALSE(trace.moves.empty());
    const double radius = tool.ToolDia / 2 * (inch ? kMillimetresPerInch : 1);
    EXPECT_EQ(RapidsThroughMaterial(trace.moves, radius, c.stock), std::vector<std::string>{}) << gcode;
}

// Every shape that cuts in passes, each 6 mm deep in passes of 2 mm (0.24 in in passes of
// 0.1 in), plunging straight and ramping at 3 degrees, both ways round.
INSTANTIATE_TEST_SUITE_P(
    Operations, RapidsAtDepth,
    testing::Values(
        RapidCase{"circle_inside", "5|1|CIRCLE|0|0|30|0|0|0|-6|2|0|50", 0},
        RapidCase{"circle_outside", "5|1|CIRCLE|0|0|30|0|1|0|-6|2|0|50", 3},
        RapidCase{"circle_groove", "5|1|CIRCLE|0|0|30|1|2|0|-6|2|0|50", 0},
        RapidCase{"circle_pocket", "7|1|CIRCLEPOCKET|0|0|40|0|0|-6|2|50", 0},
        RapidCase{"circle_pocket_ramped", "7|1|CIRCLEPOCKET|0|0|40|1|0|-6|2|90", 3},
        // Rings the tool's width apart, the widest a circular pocket takes.
        RapidCase{"circle_pocket_whole_tool_step", "7|1|CIRCLEPOCKET|0|0|40|0|0|-6|2|99", 0},
        RapidCase{"circle_pocket_inch", "7|1|CIRCLEPOCKET|0|0|1.5|1|0|-0.24|0.1|90", 3, 0},
        RapidCase{"circle_cut_as_pocket", "5|1|CIRCLE|0|0|40|0|3|0|-6|2|0|50", 3},
        RapidCase{"rectangle_inside", "6|1|RECTANGLE|0|0|40|30|0|0|0|0|0|-6|2|0|50", 0},
        RapidCase{"rectangle_inside_ramped", "6|1|RECTANGLE|0|0|40|30|4|1|0|0|0|-6|2|0|50", 3},
        RapidCase{"rectangle_outside", "6|1|RECTANGLE|0|0|40|30|3|1|0|1|0|-6|2|0|50", 3},
        RapidCase{"rectangle_outside_clockwise", "6|1|RECTANGLE|0|0|40|30|3|0|0|1|0|-6|2|0|50", 0},
        RapidCase{"rectangle_groove", "6|1|RECTANGLE|0|0|40|30|0|0|0|2|0|-6|2|0|50", 0},
        RapidCase{"rectangle_groove_ramped", "6|1|RECTANGLE|0|0|40|30|5|1|0|2|0|-6|2|15|50", 3},
        RapidCase{"rectangle_groove_inch", "6|1|RECTANGLE|0|0|2|1|0|1|1|2|0|-0.24|0.1|0|50", 3, 0},
        RapidCase{"rectangle_pocket", "8|1|RECTPOCKET|0|0|40|30|0|0|-6|2|50|0|0|0", 0},
        RapidCase{"rectangle_pocket_ramped", "8|1|RECTPOCKET|0|0|40|30|1|0|-6|2|50|3|10|1", 3},
        RapidCase{"rectangle_pocket_tall", "8|1|RECTPOCKET|0|0|20|40|0|0|-6|2|90|0|0|0", 3},
        RapidCase{"rectangle_pocket_wide_step", "8|1|RECTPOCKET|0|0|40|30|0|0|-6|2|180|0|0|0", 0},
        RapidCase{"rectangle_pocket_tall_wide_step", "8|1|RECTPOCKET|0|0|30|40|0|0|-6|2|150|0|0|1", 3},
        RapidCase{"polygon_inside", "21|1|POLYGON|0|0|30|0|6|0|0|0|0|-6|2|0|50", 3},
        RapidCase{"polygon_outside", "21|1|POLYGON|0|0|30|1|5|0|1|1|0|-6|2|0|50", 0},
        RapidCase{"polygon_on_the_line", "21|1|POLYGON|0|0|30|1|5|0|1|2|0|-6|2|0|50", 3},
        RapidCase{"polygon_pocket", "21|1|POLYGON|0|0|30|0|6|0|0|3|0|-6|2|0|50", 0},
        RapidCase{"polygon_pocket_ramped", "21|1|POLYGON|0|0|30|0|8|0|1|3|0|-6|2|0|50", 3},
        RapidCase{"polygon_pocket_wide_step", "21|1|POLYGON|0|0|40|0|8|0|1|3|0|-6|2|0|150", 3},
        RapidCase{"keyway_slot", "3|1|KEYWAYSLOT|0|0|30|20|10|0.5|0|-6|2", 0},
        RapidCase{"keyway_slot_ramped", "3|1|KEYWAYSLOT|0|0|30|20|10|0.5|0|-6|2", 3},
        RapidCase{"arc_slot", "4|1|ARCSLOT|0|0|20|10|0|120|0|-6|2", 3},
        RapidCase{"link", "16|1|LINK|0|0|40|8|10|6|1|0|-6|2", 3},
        RapidCase{"surface", "18|1|SURFACE|40|30|0|0|0|0|-4|2|50|0", 0, 1, Block(0, 40, -30, 0)},
        RapidCase{"milled_holes", "12|1|HOLECIRCLE|0|0|3|40|0|-6|2|4|12|0", 3},
        RapidCase{"pocketed_holes", "12|1|HOLECIRCLE|0|0|3|40|0|-6|2|5|16|0", 0},
        RapidCase{"pocketed_holes_wide_step", "12|1|HOLECIRCLE|0|0|3|60|0|-6|2|5|24|0", 3},
        // Thread milling runs in a hole bored first, or round a boss turned first.
        RapidCase{"thread_inside", "11|1|THREAD|0|0|20|1.5|0|-6|0|0|0", 0, 1, Bored(20 - 2 * 1.5)},
        RapidCase{"thread_outside", "11|1|THREAD|0|0|20|1.5|0|-6|1|0|0", 0, 1, Boss(20)}),
    [](const testing::TestParamInfo<RapidCase>& info) { return std::string(info.param.name); });

}  // namespace
