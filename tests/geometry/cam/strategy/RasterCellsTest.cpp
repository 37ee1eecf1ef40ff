// The raster's cells and zig-zag: the cells tile the region and each is crossed once by every
// horizontal line; cut lines run from the boundary's turns to the nearest wall; passes between two
// cuts are spread evenly; the raster begins at the start corner or the start point.
#include "tests/geometry/cam/Shapes.h"
#include "tests/geometry/cam/Toolpath.h"
#include "tests/geometry/kernel/ToleranceScope.h"

#include "geometry/cam/classify/Classify.h"
#include "geometry/cam/model/ContourQueries.h"
#include "geometry/cam/offset/Offset.h"
#include "geometry/cam/strategy/Raster.h"
#include "geometry/cam/strategy/RasterCells.h"
#include "geometry/cam/model/ReturnCodes.h"
#include "geometry/cam/strategy/ScanTable.h"
#include "geometry/kernel/Tolerance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <string>

namespace {

struct CellsFree {
    void operator()(std::vector<cam_contour*>* cells) const
    {
        for (cam_contour* c : *cells)
            cam_contour_free(c);
        delete cells;
    }
};
using CellsPtr = std::unique_ptr<std::vector<cam_contour*>, CellsFree>;

CellsPtr cellsOf(const cam_region* region, const geo_point* split = nullptr)
{
    return CellsPtr(new std::vector<cam_contour*>(cam_raster_cells(region, split)));
}

// Calls f(start, end) for every cut line of the cells.
template <typename F>
void forEachCutLine(const std::vector<cam_contour*>& cells, F f)
{
    for (const cam_contour* c : cells)
        for (geo_list_node* n = geo_list_first(c->uses); n; n = geo_node_next(n)) {
            const auto* use = static_cast<const cam_edge_use*>(geo_node_data(n));
            if (!(use->flags & CAM_RASTER_CUT_LINE))
                continue;
            geo_point a, b;
            cam_edge_use_start_point(use, &a);
            cam_edge_use_end_point(use, &b);
            f(a, b);
        }
}

// The cut lines of all cells as "(x0,y0)-(x1,y1)" with the lower end first, each once.
std::set<std::string> cutLinesOf(const std::vector<cam_contour*>& cells)
{
    std::set<std::string> cuts;
    forEachCutLine(cells, [&](geo_point a, geo_point b) {
        if (b.x < a.x)
            std::swap(a, b);
        char text[96];
        std::snprintf(text, sizeof text, "(%g,%g)-(%g,%g)", a.x, a.y, b.x, b.y);
        cuts.insert(text);
    });
    return cuts;
}

struct CellCase {
    const char* name;
    std::function<cam_region*()> make;
    bool offset; // cells of the tool centre's region, radius 1
    friend std::ostream& operator<<(std::ostream& os, const CellCase& c) { return os << c.name; }
};

cam_contour* islandCircle(double cx, double cy, double r)
{
    cam_contour* c = circleContour(cx, cy, r);
    cam_contour_reverse(c);
    return c;
}

// The points turned about the origin by the angle.
std::vector<geo_point> turned(std::vector<geo_point> pts, double angle)
{
    const geo_point origin = {0, 0};
    for (geo_point& p : pts)
        geo_point_rotate_about(&p, &origin, angle, &p);
    return pts;
}

// A diamond island round (10, 10), clockwise from its top, right, bottom or left corner.
cam_contour* diamondIsland(int first)
{
    std::vector<geo_point> corners = {{10, 14}, {14, 10}, {10, 6}, {6, 10}};
    std::rotate(corners.begin(), corners.begin() + first, corners.end());
    return polygonContour(corners);
}

// An L 10,000 times as large, its left wall bent 10 outwards at the height given: the cut from
// the inner corner at 60,000 ends on the wall 0.05 from the bend. At 1e-6 that is within the
// numeric tolerance of the bend in the parameter of a side 60,000 to 80,000 long, yet 5,000
// point tolerances away.
cam_region* largeLBentAt(double bend)
{
    return regionOf({polygonContour(
        {{0, 0}, {160000, 0}, {160000, 60000}, {60000, 60000}, {60000, 140000}, {0, 140000}, {-10, bend}})});
}

const CellCase kCellCases[] = {
    {"rectangle", [] { return regionOf({polygonContour(rectangle(0, 0, 10, 4))}); }, false},
    {"l_shape", [] { return regionOf({polygonContour({{0, 0}, {16, 0}, {16, 6}, {6, 6}, {6, 14}, {0, 14}})}); }, false},
    {"middle_island",
     [] { return regionOf({polygonContour(rectangle(0, 0, 20, 20)), polygonContour(reversed(rectangle(9, 9, 11, 11)))}); },
     false},
    {"round_island", [] { return regionOf({polygonContour(rectangle(0, 0, 20, 20)), islandCircle(10, 10, 3)}); }, false},
    {"two_islands_side_by_side",
     [] {
         return regionOf({polygonContour(rectangle(0, 0, 30, 20)), polygonContour(reversed(rectangle(5, 5, 10, 15))),
                          polygonContour(reversed(rectangle(18, 8, 24, 12)))});
     },
     false},
    {"dumbbell_centres",
     [] {
         return regionOf({polygonContour({{0, 0}, {10, 0}, {10, 4}, {16, 4}, {16, 0}, {26, 0}, {26, 10}, {16, 10},
                                          {16, 7}, {10, 7}, {10, 10}, {0, 10}})});
     },
     true},
    {"island_on_the_wall_centres",
     [] { return regionOf({polygonContour(rectangle(0, 0, 20, 14)), polygonContour(reversed(rectangle(0, 5, 5, 9)))}); },
     true},
    {"saw_teeth", [] { return regionOf({polygonContour({{0, 0}, {12, 0}, {12, 8}, {9, 4}, {6, 8}, {3, 4}, {0, 8}})}); },
     false},
    // Round each notch the tool centre's arc bottoms out inside the arc, where the cut towards
    // +x leaves along the way back round the arc: the cut still parts the tooth beside it.
    {"saw_teeth_centres",
     [] { return regionOf({polygonContour({{0, 0}, {24, 0}, {24, 16}, {18, 8}, {12, 16}, {6, 8}, {0, 16}})}); }, true},
    // The cut from the island's top is met twice by the first cells' outline, the cut from
    // its bottom once more: the island's uses are listed from each corner in turn.
    {"diamond_island_from_its_top", [] { return regionOf({polygonContour(rectangle(0, 0, 20, 20)), diamondIsland(0)}); },
     false},
    {"diamond_island_from_its_right", [] { return regionOf({polygonContour(rectangle(0, 0, 20, 20)), diamondIsland(1)}); },
     false},
    {"diamond_island_from_its_bottom",
     [] { return regionOf({polygonContour(rectangle(0, 0, 20, 20)), diamondIsland(2)}); }, false},
    {"diamond_island_from_its_left", [] { return regionOf({polygonContour(rectangle(0, 0, 20, 20)), diamondIsland(3)}); },
     false},
    // The island's lowest side rises 0.0015 over 2.3 to the east: round its corner the tool
    // centre's arc bottoms out just past the joint, and the horizontal from there grazes the
    // side within the tolerance. That graze is no cut (it made a cell of no area).
    {"island_with_a_side_almost_level_centres",
     [] {
         return regionOf({polygonContour(rectangle(-20, -20, 20, 20)),
                          polygonContour({{0.22896309741564347, 3.399822837908133},
                                          {2.3273919674770913, 2.3909289138740957},
                                          {2.8469559356058229, 0.12127608674781254},
                                          {1.3964127366274588, -1.7000407721643365},
                                          {-0.93194901493843019, -1.7015329200082712},
                                          {-2.3848254302385716, 0.11792326097679817},
                                          {-1.8681709352741152, 2.3882401563667406}})});
     },
     true},
    // The cut's end was taken for the start of the side beyond the bend (or, kept on its own
    // side, the piece from it to the bend was dropped as too short): the cell from it began at
    // the bend and did not close, and there were no cells.
    {"large_l_cut_ending_just_short_of_a_bend_in_the_wall", [] { return largeLBentAt(60000 - 0.05); }, false},
    // The piece of the side from the bend to the cut's end was dropped as too short, and the
    // arm's cut, mended across the gap, no longer met its twin in the foot.
    {"large_l_cut_ending_just_past_a_bend_in_the_wall", [] { return largeLBentAt(60000 + 0.05); }, false},
};

// Every cut line of the region's cells keeps inside the region (or on its boundary).
void expectCutLinesInside(const cam_region* region)
{
    // Points along each cut, its ends left out: they lie on the boundary.
    constexpr int kSamples = 64;
    CellsPtr cells = cellsOf(region);
    ASSERT_FALSE(cells->empty());
    forEachCutLine(*cells, [&](const geo_point& a, const geo_point& b) {
        for (int k = 1; k < kSamples; ++k) {
            const double t = static_cast<double>(k) / kSamples;
            const geo_point p = {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
            if (cam_region_classify_point(region, &p) == CAM_OUTSIDE) {
                ADD_FAILURE() << "the cut from " << a.x << "," << a.y << " to " << b.x << "," << b.y
                              << " leaves the region at x " << p.x;
                return;
            }
        }
    });
}

class RasterCellsOverRegion : public ::testing::TestWithParam<CellCase> {
protected:
    void SetUp() override
    {
        geo_set_tolerance(1e-6);
        material.reset(GetParam().make());
        if (GetParam().offset) {
            centres.reset(geo_list_new());
            ASSERT_EQ(cam_region_offset(material.get(), -1, centres.get()), CAM_OK);
        }
    }
    void TearDown() override { geo_set_tolerance(1e-12); }
    const cam_region* region() const
    {
        return centres ? static_cast<const cam_region*>(geo_list_first_data(centres.get())) : material.get();
    }
    RegionPtr material;
    RegionListPtr centres;
};

TEST_P(RasterCellsOverRegion, TileTheRegionAndAreCrossedOnceByEveryHorizontal)
{
    CellsPtr cells = cellsOf(region());
    ASSERT_FALSE(cells->empty());
    double area = 0;
    for (const cam_contour* cell : *cells) {
        EXPECT_TRUE(cell->closed);
        EXPECT_GT(cam_contour_area(cell), 0);
        area += cam_contour_area(cell);
        cam_scan_table table;
        const double height = cell->box.ymax - cell->box.ymin;
        ASSERT_TRUE(cam_scan_contour(cell, nullptr, height / 97, 0, &table));
        std::map<int, int> perLine;
        for (int line : table.lines)
            ++perLine[line];
        for (const auto& [line, count] : perLine)
            EXPECT_LE(count, 2) << "line " << line << " of a cell at y " << cell->box.ymin << ".." << cell->box.ymax;
    }
    EXPECT_NEAR(area, cam_region_area(region()), 1e-6 * cam_region_area(region()));
}

TEST_P(RasterCellsOverRegion, EveryCutLineHasItsTwinOfTheOtherClassInTheCellAcross)
{
    CellsPtr cells = cellsOf(region());
    ASSERT_FALSE(cells->empty());
    struct CutEnds {
        geo_point a, b;
        std::uint32_t flags;
        const cam_contour* cell;
    };
    std::vector<CutEnds> cuts;
    for (const cam_contour* cell : *cells)
        for (geo_list_node* n = geo_list_first(cell->uses); n; n = geo_node_next(n)) {
            const auto* use = static_cast<const cam_edge_use*>(geo_node_data(n));
            EXPECT_FALSE(use->flags & CAM_RASTER_CUT_UNCLASSIFIED);
            if (!(use->flags & CAM_RASTER_CUT_LINE))
                continue;
            CutEnds c{{}, {}, use->flags & CAM_RASTER_CUT_LINE, cell};
            cam_edge_use_start_point(use, &c.a);
            cam_edge_use_end_point(use, &c.b);
            EXPECT_NEAR(c.a.y, c.b.y, 1e-9);
            EXPECT_EQ(c.flags, c.b.x > c.a.x ? CAM_RASTER_CUT_EAST : CAM_RASTER_CUT_WEST);
            cuts.push_back(c);
        }
    for (const CutEnds& c : cuts) {
        const auto twins = std::count_if(cuts.begin(), cuts.end(), [&](const CutEnds& t) {
            return t.cell != c.cell && t.flags != c.flags && geo_point_dist(&t.a, &c.b) < 1e-6 &&
                   geo_point_dist(&t.b, &c.a) < 1e-6;
        });
        EXPECT_EQ(twins, 1) << "cut from " << c.a.x << "," << c.a.y << " to " << c.b.x << "," << c.b.y;
    }
}

TEST_P(RasterCellsOverRegion, CutLinesRunInsideTheRegion)
{
    expectCutLinesInside(region());
}

INSTANTIATE_TEST_SUITE_P(Regions, RasterCellsOverRegion, ::testing::ValuesIn(kCellCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct CutCase {
    const char* name;
    std::function<cam_region*()> make;
    std::set<std::string> cuts;
    size_t cells;
};

TEST(RasterCells, CutLinesRunFromEveryTurnOfTheBoundaryToTheNearestWall)
{
    geo_set_tolerance(1e-6);
    const CutCase cases[] = {
        {"rectangle: no turn, one cell", [] { return regionOf({polygonContour(rectangle(0, 0, 10, 4))}); }, {}, 1},
        {"l_shape: from the inner corner to the left wall",
         [] { return regionOf({polygonContour({{0, 0}, {16, 0}, {16, 6}, {6, 6}, {6, 14}, {0, 14}})}); },
         {"(0,6)-(6,6)"},
         2},
        {"middle island: through its top and bottom",
         [] { return regionOf({polygonContour(rectangle(0, 0, 20, 20)), polygonContour(reversed(rectangle(9, 9, 11, 11)))}); },
         {"(0,9)-(9,9)", "(11,9)-(20,9)", "(0,11)-(9,11)", "(11,11)-(20,11)"},
         4},
        {"round island: from its top and bottom points",
         [] { return regionOf({polygonContour(rectangle(0, 0, 20, 20)), islandCircle(10, 10, 3)}); },
         {"(0,7)-(10,7)", "(10,7)-(20,7)", "(0,13)-(10,13)", "(10,13)-(20,13)"},
         4},
        {"saw teeth: from each notch's bottom to the neighbouring teeth",
         [] { return regionOf({polygonContour({{0, 0}, {12, 0}, {12, 8}, {9, 4}, {6, 8}, {3, 4}, {0, 8}})}); },
         {"(0,4)-(3,4)", "(3,4)-(9,4)", "(9,4)-(12,4)"},
         4},
    };
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.name);
        RegionPtr region(c.make());
        CellsPtr cells = cellsOf(region.get());
        EXPECT_EQ(cutLinesOf(*cells), c.cuts);
        EXPECT_EQ(cells->size(), c.cells);
    }
    geo_set_tolerance(1e-12);
}

// Two rectangles 0.0004 apart under a wall, turned by 0.03 radians, tool radius 0.0012: their
// rings merge in a neck a few millionths above the lowest point of the left one's corner arc,
// and the right ring's bottom slants 0.03 from the horizontal through that point. The cut from
// there towards +x passes the neck's arc it grazes but stops where the ray leaves the region;
// it does not run on through the right ring.
TEST(RasterCells, ACutFromARingsLowestPointBesideANarrowNeckKeepsOutOfTheNextRing)
{
    const ToleranceScope millionth(1e-6);
    constexpr double kAngle = -0.03, kRadius = 0.0012;
    RegionPtr material(regionOf({polygonContour(turned(rectangle(0, 0, 0.018, 0.03), kAngle)),
                                 polygonContour(turned(reversed(rectangle(0.003, 0.022, 0.0048, 0.028)), kAngle)),
                                 polygonContour(turned(reversed(rectangle(0.0052, 0.022, 0.009, 0.028)), kAngle))}));
    RegionListPtr centres(geo_list_new());
    ASSERT_EQ(cam_region_offset(material.get(), -kRadius, centres.get()), CAM_OK);
    ASSERT_EQ(geo_list_count(centres.get()), 1);
    expectCutLinesInside(static_cast<const cam_region*>(geo_list_first_data(centres.get())));
}

TEST(RasterCells, AStartPointSplitsItsCellIntoTheStartPieceAboveAndTheOneBelow)
{
    geo_set_tolerance(1e-6);
    // The L's foot (below y = 6) holds the point: it is split at y = 2 from wall to wall, and
    // the upright arm stays as it was.
    RegionPtr region(regionOf({polygonContour({{0, 0}, {16, 0}, {16, 6}, {6, 6}, {6, 14}, {0, 14}})}));
    const geo_point start = {10, 2};
    CellsPtr cells = cellsOf(region.get(), &start);
    ASSERT_EQ(cells->size(), 3u);
    std::vector<const cam_contour*> pieces;
    for (const cam_contour* c : *cells)
        if (c->flags & CAM_RASTER_START_PIECE)
            pieces.push_back(c);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0]->flags, CAM_RASTER_START_PIECE | CAM_RASTER_CELL_EAST | CAM_CONTOUR_JOINTS_CLOSED);
    EXPECT_EQ(pieces[1]->flags, CAM_RASTER_START_PIECE | CAM_RASTER_CELL_WEST | CAM_CONTOUR_JOINTS_CLOSED);
    EXPECT_NEAR(pieces[0]->box.ymin, 2, 1e-9);
    EXPECT_NEAR(pieces[0]->box.ymax, 6, 1e-9);
    EXPECT_NEAR(pieces[1]->box.ymin, 0, 1e-9);
    EXPECT_NEAR(pieces[1]->box.ymax, 2, 1e-9);
    EXPECT_NEAR(cam_contour_area(pieces[0]) + cam_contour_area(pieces[1]), 16 * 6, 1e-6);
    EXPECT_EQ(cutLinesOf(*cells), (std::set<std::string>{"(0,2)-(16,2)", "(0,6)-(6,6)"}));
    // A point outside every cell splits nothing.
    const geo_point outside = {10, 10};
    EXPECT_EQ(cellsOf(region.get(), &outside)->size(), 2u);
    geo_set_tolerance(1e-12);
}

TEST(RasterCells, AStartPointOnACellsOutlineRestartsThatCellThereAndSplitsNothing)
{
    geo_set_tolerance(1e-6);
    struct Case {
        const char* name;
        geo_point start;
        std::set<std::string> cuts;
    };
    const Case cases[] = {
        {"on the left wall of the foot", {0, 3}, {"(0,6)-(6,6)"}},
        // The cut is split at the point in both cells, so that its halves still pair.
        {"on the cut between the foot and the arm", {3, 6}, {"(0,6)-(3,6)", "(3,6)-(6,6)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RegionPtr region(regionOf({polygonContour({{0, 0}, {16, 0}, {16, 6}, {6, 6}, {6, 14}, {0, 14}})}));
        CellsPtr cells = cellsOf(region.get(), &c.start);
        ASSERT_EQ(cells->size(), 2u);
        EXPECT_EQ(cutLinesOf(*cells), c.cuts);
        size_t cutUses = 0;
        for (const cam_contour* cell : *cells)
            for (geo_list_node* n = geo_list_first(cell->uses); n; n = geo_node_next(n))
                cutUses += (static_cast<const cam_edge_use*>(geo_node_data(n))->flags & CAM_RASTER_CUT_LINE) != 0;
        EXPECT_EQ(cutUses, 2 * c.cuts.size());
        const cam_contour* front = cells->front();
        EXPECT_EQ(front->flags & CAM_RASTER_START_PIECE, CAM_RASTER_START_PIECE);
        EXPECT_EQ(cells->back()->flags & CAM_RASTER_START_PIECE, 0u);
        const cam_edge_use* first = cam_contour_first_use(front);
        const cam_edge_use* last = cam_contour_last_use(front);
        geo_point a, b;
        cam_edge_use_start_point(first, &a);
        cam_edge_use_end_point(last, &b);
        EXPECT_TRUE(geo_point_equal(&a, &c.start));
        EXPECT_TRUE(geo_point_equal(&b, &c.start));
        EXPECT_EQ(first->flags & (CAM_RASTER_START_USE | CAM_RASTER_REACHED), CAM_RASTER_START_USE | CAM_RASTER_START_REACHED);
        EXPECT_EQ(last->flags & (CAM_RASTER_START_USE | CAM_RASTER_REACHED), CAM_RASTER_START_USE | CAM_RASTER_END_REACHED);
    }
    geo_set_tolerance(1e-12);
}

TEST(RasterPassCount, SpreadsThePassesEvenlyWithTheParityAsked)
{
    struct Case {
        double height, stepover;
        int parity, passes;
    };
    const Case cases[] = {
        {10, 3, CAM_RASTER_PARITY_EVEN, 4}, // 2.5 apart
        {10, 3, CAM_RASTER_PARITY_ODD, 5},  // 2 apart
        {10, 3, CAM_RASTER_PARITY_FREE, 4},
        {9, 3, CAM_RASTER_PARITY_FREE, 3}, // a whole number of stepovers needs no more
        {9, 3, CAM_RASTER_PARITY_EVEN, 4},
        {9, 3, CAM_RASTER_PARITY_ODD, 3},
        {0.5, 3, CAM_RASTER_PARITY_FREE, 1},
        {0.5, 3, CAM_RASTER_PARITY_EVEN, 2},
        {0, 3, CAM_RASTER_PARITY_FREE, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.height << " / " << c.stepover << " parity " << c.parity);
        const int passes = cam_raster_pass_count(c.height, c.stepover, c.parity);
        EXPECT_EQ(passes, c.passes);
        EXPECT_LE(c.height / passes, c.stepover);
    }
}

// --- The zig-zag over the cells --------------------------------------------------------------

struct Stroke {
    geo_point a, b;
    int path;
    bool line = true;
};

// Every use of the raster's paths in cutting order, with the path it belongs to.
std::vector<Stroke> strokesOf(const geo_list* paths)
{
    std::vector<Stroke> out;
    int index = 0;
    for (geo_list_node* c = geo_list_first(paths); c; c = geo_node_next(c), ++index)
        for (geo_list_node* n = geo_list_first(static_cast<cam_contour*>(geo_node_data(c))->uses); n; n = geo_node_next(n)) {
            Stroke s{{}, {}, index};
            cam_edge_use_start_point(static_cast<cam_edge_use*>(geo_node_data(n)), &s.a);
            cam_edge_use_end_point(static_cast<cam_edge_use*>(geo_node_data(n)), &s.b);
            s.line = static_cast<cam_edge_use*>(geo_node_data(n))->edge->type == GEO_EDGE_LINE;
            out.push_back(s);
        }
    return out;
}

// The passes (horizontal strokes longer than the shortest span cut) in cutting order.
std::vector<Stroke> passesOf(const std::vector<Stroke>& strokes, double longerThan)
{
    std::vector<Stroke> out;
    for (const Stroke& s : strokes)
        if (std::fabs(s.a.y - s.b.y) < 1e-9 && std::fabs(s.a.x - s.b.x) > longerThan)
            out.push_back(s);
    return out;
}

class RasterZigZag : public ::testing::Test {
protected:
    void SetUp() override { geo_set_tolerance(1e-6); }
    void TearDown() override { geo_set_tolerance(1e-12); }
    std::vector<Stroke> raster(const cam_region* region, double stepover, const geo_point* start = nullptr)
    {
        int result = 0;
        paths.reset(cam_raster_contours(region, stepover, 0, 0, start, &result));
        EXPECT_EQ(result, CAM_OK);
        return paths ? strokesOf(paths.get()) : std::vector<Stroke>{};
    }
    ContourListPtr paths;
};

TEST_F(RasterZigZag, CellsBesideAMiddleIslandAreCutOneAfterTheOther)
{
    RegionPtr region(regionOf({polygonContour(rectangle(0, 0, 20, 20)), polygonContour(reversed(rectangle(9, 9, 11, 11)))}));
    // The rows beside the island, in cutting order: those left of it all come together, and
    // so do those right of it.
    std::string sides;
    for (const Stroke& s : passesOf(raster(region.get(), 0.5), 1))
        if (s.a.y > 9 + 1e-9 && s.a.y < 11 - 1e-9) {
            EXPECT_TRUE(std::max(s.a.x, s.b.x) <= 9 + 1e-9 || std::min(s.a.x, s.b.x) >= 11 - 1e-9);
            const char side = s.a.x < 10 ? 'L' : 'R';
            if (sides.empty() || sides.back() != side)
                sides += side;
        }
    EXPECT_EQ(sides.size(), 2u) << sides;
}

TEST_F(RasterZigZag, EveryRowOfALargeLCrossesItFromWallToWallWhereACutEndsNearABend)
{
    // The L of the cells above, its wall bent 0.05 below the inner corner: RASTER refused it.
    constexpr double kBend = 60000 - 0.05, kStep = 7000, kCorner = 60000, kTop = 140000;
    RegionPtr region(largeLBentAt(kBend));
    const auto leftWall = [&](double y) { return y <= kBend ? -10 * y / kBend : -10 * (kTop - y) / (kTop - kBend); };
    std::set<double> rows;
    for (const Stroke& s : passesOf(raster(region.get(), kStep), 1)) {
        rows.insert(s.a.y);
        // The row along the cut may run either side of the corner.
        if (std::fabs(s.a.y - kCorner) < 1)
            continue;
        EXPECT_NEAR(std::min(s.a.x, s.b.x), leftWall(s.a.y), 1e-4) << "row " << s.a.y;
        EXPECT_NEAR(std::max(s.a.x, s.b.x), s.a.y < kCorner ? 160000 : kCorner, 1e-4) << "row " << s.a.y;
    }
    ASSERT_FALSE(rows.empty());
    EXPECT_LE(*rows.begin(), kStep);
    EXPECT_GE(*rows.rbegin(), kTop - kStep);
    for (auto row = rows.begin(); std::next(row) != rows.end(); ++row)
        EXPECT_LE(*std::next(row) - *row, kStep + 1e-6) << *row;
}

TEST_F(RasterZigZag, TheNextCellIsEnteredThroughTheTwinOfTheCutTheLastOneLeftBy)
{
    // A U: the cut from each inner corner to the outer wall parts the base from the two arms.
    // Begun on the base's bottom, the base is cut first; the cell cut second lies beyond its
    // exit cut and follows on in the same path; the third arm is reached by a new path.
    RegionPtr region(regionOf({polygonContour({{0, 0}, {30, 0}, {30, 20}, {20, 20}, {20, 8}, {10, 8}, {10, 20}, {0, 20}})}));
    const geo_point start = {15, 0};
    const auto cellOfPass = [](const Stroke& s) {
        const double x = std::min(s.a.x, s.b.x), y = s.a.y;
        return y < 8 + 1e-9 ? 'B' : x < 10 ? 'L' : 'R';
    };
    std::string cells;
    std::vector<int> firstPath, lastPath;
    for (const Stroke& s : passesOf(raster(region.get(), 1, &start), 1)) {
        const char cell = cellOfPass(s);
        if (cells.empty() || cells.back() != cell) {
            cells += cell;
            firstPath.push_back(s.path);
            lastPath.push_back(s.path);
        }
        lastPath.back() = s.path;
    }
    ASSERT_EQ(cells.size(), 3u) << cells;
    EXPECT_EQ(std::set<char>(cells.begin(), cells.end()), (std::set<char>{'B', 'L', 'R'}));
    EXPECT_EQ(cells[0], 'B') << cells;
    EXPECT_EQ(firstPath[1], lastPath[0]) << cells;
    EXPECT_NE(firstPath[2], lastPath[1]) << cells;
}

struct LeaveCase {
    const char* name;
    std::function<cam_region*()> make;
    double stepover;
    bool started;
    geo_point start;
    std::function<char(const Stroke&)> cellOfPass;
    size_t cells;
};

TEST_F(RasterZigZag, TheLastPassLeavesItsCellAlongTheSideToACutIntoACellStillToCut)
{
    // Each shape was cut before as one path per cell, the tool lifted between them. Now the
    // last pass of a cell goes on along the cell's side to a cut line whose cell beyond is
    // still to cut, and the zig-zag goes on there: one path, each cell's passes together, and
    // every stroke between two cells' passes runs along the region's outline.
    const auto span = [](const Stroke& s) { return std::fabs(s.b.x - s.a.x); };
    const LeaveCase cases[] = {
        {"a U: one arm, down its side into the base, up the other side into the other arm",
         [] { return regionOf({polygonContour({{0, 0}, {30, 0}, {30, 20}, {20, 20}, {20, 8}, {10, 8}, {10, 20}, {0, 20}})}); },
         1.5, false, {},
         [span](const Stroke& s) { return s.a.y < 8 - 1e-9 || span(s) > 10 + 1e-9 ? 'B' : std::min(s.a.x, s.b.x) < 10 ? 'L' : 'R'; }, 3},
        {"an L: its arm, then down the side into the foot",
         [] { return regionOf({polygonContour({{0, 0}, {16, 0}, {16, 6}, {6, 6}, {6, 14}, {0, 14}})}); }, 1.2, false, {},
         [span](const Stroke& s) { return s.a.y < 6 - 1e-9 || span(s) > 6 + 1e-9 ? 'F' : 'A'; }, 2},
        {"a square split at a start point: the half above, then down its side into the half below",
         [] { return regionOf({polygonContour(rectangle(0, 0, 10, 10))}); }, 1, true, {5, 5},
         [](const Stroke& s) { return s.a.y >= 5 - 1e-9 ? 'A' : 'B'; }, 2},
    };
    for (const LeaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        RegionPtr region(c.make());
        const std::vector<Stroke> strokes = raster(region.get(), c.stepover, c.started ? &c.start : nullptr);
        ASSERT_FALSE(strokes.empty());
        EXPECT_EQ(geo_list_count(paths.get()), 1);
        std::string cells;
        size_t lastPass = 0;
        for (size_t i = 0; i < strokes.size(); ++i) {
            const Stroke& s = strokes[i];
            if (std::fabs(s.a.y - s.b.y) > 1e-9 || span(s) <= 1)
                continue;
            const char cell = c.cellOfPass(s);
            if (!cells.empty() && cells.back() != cell)
                for (size_t k = lastPass + 1; k < i; ++k) {
                    const geo_point middle = {(strokes[k].a.x + strokes[k].b.x) / 2, (strokes[k].a.y + strokes[k].b.y) / 2};
                    EXPECT_LT(distanceToBoundary(region.get(), middle), 1e-6) << "stroke " << k << " into " << cell;
                }
            if (cells.empty() || cells.back() != cell)
                cells += cell;
            lastPass = i;
        }
        EXPECT_EQ(cells.size(), c.cells) << cells;
        EXPECT_EQ(std::set<char>(cells.begin(), cells.end()).size(), c.cells) << cells;
    }
}

TEST_F(RasterZigZag, ADiscSplitAtAStartPointHasEveryRowCutOnceAndNoneFartherApartThanTheStepover)
{
    // The halves of a disc split at the start hold arcs whose boxes may be the whole circle's;
    // the split line is then a row at a half's bottom or top all the same, cut once, not left
    // standing between rows two stepovers apart nor run again from the other half.
    constexpr double kRadius = 7, kStep = 1.8;
    const geo_point starts[] = {{-5.24, -3.13}, {2.5, 1.1}, {0.3, -5.2}, {-1.9, 4.4}};
    for (const geo_point& start : starts) {
        SCOPED_TRACE(testing::Message() << start.x << ", " << start.y);
        RegionPtr region(regionOf({circleContour(0, 0, kRadius)}));
        std::vector<double> rows;
        // The passes: lines along x, but for the lead from the start point.
        for (const Stroke& s : passesOf(raster(region.get(), kStep, &start), 0.5))
            if (s.line && !geo_point_equal(&s.a, &start))
                rows.push_back(s.a.y);
        ASSERT_FALSE(rows.empty());
        std::sort(rows.begin(), rows.end());
        EXPECT_TRUE(std::adjacent_find(rows.begin(), rows.end(), [](double a, double b) { return b - a < 1e-6; }) == rows.end())
            << "a row cut twice";
        EXPECT_TRUE(std::find_if(rows.begin(), rows.end(), [&](double y) { return std::fabs(y - start.y) < 1e-6; }) != rows.end())
            << "the split line is not cut";
        for (size_t i = 0; i + 1 < rows.size(); ++i)
            EXPECT_LE(rows[i + 1] - rows[i], kStep + 1e-6) << rows[i] << " to " << rows[i + 1];
        EXPECT_LE(rows.front() + kRadius, kStep);
        EXPECT_LE(kRadius - rows.back(), kStep);
    }
}

struct BandCase {
    const char* name;
    std::function<cam_region*()> make;
    double stepover, bottom, top; // the band between two cut lines
    int passes;
    double endX;     // where the last pass ends: at the exit cut's end
    bool nextRight;  // the cell beyond the exit lies right of x = 12, else left of x = 8
};

TEST_F(RasterZigZag, PassesBetweenTwoCutsAreSpreadEvenlySoTheLastLeadsOnIntoTheCellBeyondTheExit)
{
    // Each band is entered at its lower right cut, from the cell right of the lower island,
    // with its bottom left of the island still to cut: its first pass runs along its bottom
    // from right to left. Its exit is the first cut of the top found that way round its
    // outline. The passes are spread from cut to cut in the count whose parity brings the
    // last one to the exit's end, and the path goes on into the cell beyond it.
    const auto stacked = [](double upper) {
        return [upper] {
            return regionOf({polygonContour(rectangle(0, 0, 20, upper + 8)), polygonContour(reversed(rectangle(8, 8, 12, 12))),
                             polygonContour(reversed(rectangle(8, upper, 12, upper + 4)))});
        };
    };
    const BandCase cases[] = {
        {"6 high, the exit left of the upper island: four passes 1.5 apart", stacked(18), 1.5, 12, 18, 4, 0, false},
        {"10 high at a stepover of 3, run and left the other way: an even count, four 2.5 apart", stacked(22), 3, 12, 22,
         4, 0, false},
        // A notch from the left wall over the band leaves it one cut at the top, on the right.
        {"10 high at a stepover of 3, run and left the same way: an odd count, five 2 apart",
         [] {
             return regionOf({polygonContour({{0, 0}, {20, 0}, {20, 34}, {0, 34}, {0, 26}, {12, 26}, {12, 22}, {0, 22}}),
                              polygonContour(reversed(rectangle(8, 8, 12, 12)))});
         },
         3, 12, 22, 5, 20, true},
    };
    for (const BandCase& c : cases) {
        SCOPED_TRACE(c.name);
        RegionPtr region(c.make());
        const std::vector<Stroke> passes = passesOf(raster(region.get(), c.stepover), 1);
        std::vector<Stroke> band;
        for (const Stroke& s : passes)
            if (s.a.y > c.bottom + 1e-9 && s.a.y < c.top + 1e-9 && std::fabs(std::fabs(s.b.x - s.a.x) - 20) < 1e-9)
                band.push_back(s);
        std::string rows;
        for (const Stroke& s : band)
            rows += std::to_string(s.a.x) + "," + std::to_string(s.a.y) + "->" + std::to_string(s.b.x) + " ";
        ASSERT_EQ(band.size(), static_cast<size_t>(c.passes)) << rows;
        const double spacing = (c.top - c.bottom) / c.passes;
        for (size_t i = 0; i < band.size(); ++i)
            EXPECT_NEAR(band[i].a.y, c.bottom + spacing * static_cast<double>(i + 1), 1e-9);
        EXPECT_NEAR(band.back().b.x, c.endX, 1e-9);
        const auto last = std::find_if(passes.begin(), passes.end(), [&](const Stroke& s) {
            return geo_point_equal(&s.a, &band.back().a) && geo_point_equal(&s.b, &band.back().b);
        });
        ASSERT_NE(last, passes.end());
        ASSERT_NE(last + 1, passes.end());
        EXPECT_EQ((last + 1)->path, last->path);
        EXPECT_GT((last + 1)->a.y, c.top);
        if (c.nextRight)
            EXPECT_GE(std::min((last + 1)->a.x, (last + 1)->b.x), 12 - 1e-9);
        else
            EXPECT_LE(std::max((last + 1)->a.x, (last + 1)->b.x), 8 + 1e-9);
    }
}

TEST_F(RasterZigZag, AStartPointInsideSplitsItsCellAndLeadsAlongThePassesToTheNearerEnd)
{
    struct Case {
        const char* name;
        geo_point start, end;
    };
    const Case cases[] = {
        {"nearer the left wall", {3, 5}, {0, 5}},
        {"in the middle: the right end", {5, 5}, {10, 5}},
        {"nearer the right wall", {8, 2.5}, {10, 2.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RegionPtr region(regionOf({polygonContour(rectangle(0, 0, 10, 10))}));
        const std::vector<Stroke> strokes = raster(region.get(), 1, &c.start);
        ASSERT_GE(strokes.size(), 2u);
        EXPECT_TRUE(geo_point_equal(&strokes[0].a, &c.start));
        EXPECT_TRUE(geo_point_equal(&strokes[0].b, &c.end));
        // Then the split line itself, across the square, and on upwards from there.
        EXPECT_TRUE(geo_point_equal(&strokes[1].a, &c.end));
        EXPECT_NEAR(strokes[1].b.y, c.start.y, 1e-9);
        EXPECT_NEAR(std::fabs(strokes[1].b.x - c.end.x), 10, 1e-9);
        // The rows on either side keep the stepover from the split line (the walls at the top
        // and bottom are cut round as the cells' caps).
        std::set<long> rows;
        for (const Stroke& s : passesOf(strokes, 1))
            if (s.a.y > 1e-9 && s.a.y < 10 - 1e-9)
                rows.insert(std::lround((s.a.y - c.start.y) * 1e6));
        for (long row : rows)
            EXPECT_EQ(row % 1000000, 0) << row << " from " << c.start.y;
    }
}

TEST_F(RasterZigZag, AStartPointOnTheOutlineBeginsTheCellItLiesOnThere)
{
    // On the cut between the L's foot and its arm the raster begins in the first cell round
    // the point, the arm: along the cut to the nearer wall, then the arm's bottom from wall to
    // wall and up. No lead runs along the horizontal to the nearest crossing first.
    RegionPtr region(regionOf({polygonContour({{0, 0}, {16, 0}, {16, 6}, {6, 6}, {6, 14}, {0, 14}})}));
    const geo_point start = {3, 6}, wall = {0, 6}, across = {6, 6}, up = {6, 7};
    const std::vector<Stroke> strokes = raster(region.get(), 1, &start);
    ASSERT_GE(strokes.size(), 3u);
    EXPECT_TRUE(geo_point_equal(&strokes[0].a, &start));
    EXPECT_TRUE(geo_point_equal(&strokes[0].b, &wall));
    EXPECT_TRUE(geo_point_equal(&strokes[1].b, &across));
    EXPECT_TRUE(geo_point_equal(&strokes[2].b, &up));
}

TEST_F(RasterZigZag, ACutFoundByTheSearchIsRunTowardsTheEndTheSearchFound)
{
    // Without a start point the search from the first cell's outline finds the free end of
    // the right arm's bottom cut at the outer wall (30, 8): the cut is run towards it, from the
    // inner corner out, and the arm is cut upwards from there.
    RegionPtr region(regionOf({polygonContour({{0, 0}, {30, 0}, {30, 20}, {20, 20}, {20, 8}, {10, 8}, {10, 20}, {0, 20}})}));
    const std::vector<Stroke> strokes = raster(region.get(), 1);
    ASSERT_GE(strokes.size(), 3u);
    const geo_point corner = {20, 8}, wall = {30, 8}, above = {30, 9};
    EXPECT_TRUE(geo_point_equal(&strokes[0].a, &corner));
    EXPECT_TRUE(geo_point_equal(&strokes[0].b, &wall));
    EXPECT_TRUE(geo_point_equal(&strokes[1].b, &above));
}

TEST_F(RasterZigZag, BeginsAtTheStartCornerBetweenTwoIslandDerivedUses)
{
    // The square's top and left come from an island, its bottom and right from the wall: the
    // wall reaches the lowest y, so the raster starts at the highest corner between island
    // uses, the top left one; from a start point it comes in down to that height, then across.
    auto square = [] {
        cam_contour* c = polygonContour(rectangle(0, 0, 10, 10));
        for (int i = 0; i < 4; ++i)
            useAt(c, i)->flags = i < 2 ? CAM_USE_BOUNDARY : CAM_USE_ISLAND;
        return regionOf({c});
    };
    RegionPtr region(square());
    std::vector<Stroke> strokes = raster(region.get(), 1);
    ASSERT_FALSE(strokes.empty());
    EXPECT_NEAR(strokes[0].a.x, 0, 1e-9);
    EXPECT_NEAR(strokes[0].a.y, 10, 1e-9);
    const geo_point start = {-3, 15};
    strokes = raster(region.get(), 1, &start);
    ASSERT_GE(strokes.size(), 3u);
    const geo_point down = {-3, 10}, corner = {0, 10};
    EXPECT_TRUE(geo_point_equal(&strokes[0].a, &start));
    EXPECT_TRUE(geo_point_equal(&strokes[0].b, &down));
    EXPECT_TRUE(geo_point_equal(&strokes[1].b, &corner));
}

} // namespace
