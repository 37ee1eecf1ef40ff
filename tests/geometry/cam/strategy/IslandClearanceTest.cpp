// Islands flush with, tangent to or near the wall and each other: every strategy must keep the
// tool centre its radius from every wall and island of the exact input, measured here on the
// input loops themselves (not through the library), at the default tolerance and at 1e-6.
#include "tests/geometry/cam/ClipperReference.h"
#include "tests/geometry/cam/Shapes.h"
#include "tests/geometry/cam/Toolpath.h"
#include "tests/geometry/kernel/ToleranceScope.h"

#include "geometry/cam/strategy/ContourPasses.h"
#include "geometry/cam/offset/Offset.h"
#include "geometry/cam/offset/RegionLists.h"
#include "geometry/cam/strategy/Strategies.h"
#include "geometry/kernel/Tolerance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Piece {
    geo_point a, b;
    double bulge;
};

// A case file: the tool radius, stepover and raster angle, the smaller tool's radius for contour
// passes, optionally the gap the loops' ends are closed within (1e-4 unless given), then the
// outer loop and the islands, each "outer N" or "island N" and N pieces "ax ay bx by bulge".
struct IslandCase {
    double r = 0, stepover = 0, angle = 0, rp = 0, gap = 1e-4;
    std::vector<std::vector<Piece>> loops;
};

IslandCase loadCase(const std::string& name)
{
    IslandCase c;
    std::ifstream in(std::string(DEVIZEV_TEST_DATA_DIR) + "/" + name + ".case");
    for (std::string word; in >> word;) {
        if (word == "outer" || word == "island") {
            int n = 0;
            in >> n;
            std::vector<Piece> loop(static_cast<size_t>(n));
            for (Piece& p : loop)
                in >> p.a.x >> p.a.y >> p.b.x >> p.b.y >> p.bulge;
            c.loops.push_back(loop);
            continue;
        }
        double v = 0;
        in >> v;
        (word == "r"          ? c.r
         : word == "stepover" ? c.stepover
         : word == "angle"    ? c.angle
         : word == "gap"      ? c.gap
                              : c.rp) = v;
    }
    return c;
}

struct Box {
    double xmin = INFINITY, ymin = INFINITY, xmax = -INFINITY, ymax = -INFINITY;
};

// A loop as a polygon, with the boxes of its runs of sides: finely flattened arcs hold many.
struct Polygon {
    static constexpr size_t kRun = 64;
    std::vector<geo_point> points;
    std::vector<Box> runs; // of sides kRun * i to kRun * (i + 1)
};

// The loops as polygons, arcs flattened to chords within dev of the arc.
std::vector<Polygon> flattened(const IslandCase& c, double dev)
{
    std::vector<Polygon> polys;
    for (const auto& loop : c.loops) {
        std::vector<geo_point> poly;
        for (const Piece& p : loop) {
            poly.push_back(p.a);
            if (p.bulge == 0)
                continue;
            const double chord = std::hypot(p.b.x - p.a.x, p.b.y - p.a.y), sweep = 4 * std::atan(p.bulge);
            const double radius = chord / (2 * std::sin(std::fabs(sweep) / 2));
            const double h = radius * std::cos(sweep / 2) * (sweep > 0 ? 1 : -1);
            const geo_point centre = {(p.a.x + p.b.x) / 2 - (p.b.y - p.a.y) / chord * h,
                                      (p.a.y + p.b.y) / 2 + (p.b.x - p.a.x) / chord * h};
            const int n = std::max(4, static_cast<int>(std::ceil(std::fabs(sweep) / (2 * std::acos(1 - dev / radius)))));
            const double a0 = std::atan2(p.a.y - centre.y, p.a.x - centre.x);
            for (int i = 1; i < n; ++i)
                poly.push_back({centre.x + radius * std::cos(a0 + sweep * i / n),
                                centre.y + radius * std::sin(a0 + sweep * i / n)});
        }
        Polygon polygon;
        for (size_t i = 0; i < poly.size(); ++i) {
            if (i % Polygon::kRun == 0)
                polygon.runs.emplace_back();
            Box& box = polygon.runs.back();
            for (const geo_point& p : {poly[i], poly[(i + 1) % poly.size()]}) {
                box.xmin = std::min(box.xmin, p.x), box.xmax = std::max(box.xmax, p.x);
                box.ymin = std::min(box.ymin, p.y), box.ymax = std::max(box.ymax, p.y);
            }
        }
        polygon.points = std::move(poly);
        polys.push_back(std::move(polygon));
    }
    return polys;
}

// How far the tool centre at p comes into the walls: its radius less its distance from them,
// or its radius plus that distance when it stands outside the material (even-odd over the loops).
double intrusion(const std::vector<Polygon>& polys, const geo_point& p, double r)
{
    bool inside = false;
    double nearest = INFINITY;
    for (const Polygon& polygon : polys) {
        const std::vector<geo_point>& poly = polygon.points;
        for (size_t i = 0; i < poly.size(); ++i) {
            // A run of sides no nearer than the nearest side yet, none of which the ray from p
            // towards +x can cross, is passed over.
            const Box& box = polygon.runs[i / Polygon::kRun];
            if (i % Polygon::kRun == 0 && (p.y < box.ymin || p.y > box.ymax || p.x > box.xmax) &&
                std::hypot(std::max({box.xmin - p.x, p.x - box.xmax, 0.0}),
                           std::max({box.ymin - p.y, p.y - box.ymax, 0.0})) >= nearest) {
                i += Polygon::kRun - 1;
                continue;
            }
            const geo_point& a = poly[i];
            const geo_point& b = poly[(i + 1) % poly.size()];
            if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y))
                inside = !inside;
            const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
            const double t = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0;
            nearest = std::min(nearest, std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y));
        }
    }
    return inside ? r - nearest : r + nearest;
}

// The material's regions built from the loops' edges, as the polyline operation builds them.
RegionListPtr materialOf(const IslandCase& c)
{
    EdgeListPtr edges(geo_list_new());
    for (const auto& loop : c.loops)
        for (const Piece& p : loop)
            geo_list_append(edges.get(), p.bulge == 0 ? geo_edge_new_line(&p.a, &p.b)
                                                      : geo_edge_new_arc_bulge(&p.a, &p.b, p.bulge));
    RegionListPtr regions(geo_list_new());
    const int made = cam_regions_from_edge_list(edges.get(), nullptr, 0.0, c.gap, regions.get());
    EXPECT_TRUE(made == CAM_OK || made == CAM_OK_UNUSED_EDGES) << made;
    for (geo_list_node* n = geo_list_first(regions.get()); n; n = geo_node_next(n))
        cam_region_mark_boundary(static_cast<cam_region*>(geo_node_data(n)));
    return regions;
}

// The regions the tool centre may take.
RegionListPtr centresOf(const geo_list* material, double r)
{
    RegionListPtr centres(geo_list_new());
    for (geo_list_node* n = geo_list_first(material); n; n = geo_node_next(n))
        EXPECT_EQ(cam_region_offset(static_cast<cam_region*>(geo_node_data(n)), -r, centres.get()), CAM_OK);
    return centres;
}

enum class Strategy { Pocket, Raster, Profile, InsideProfile, Passes };

// How far a tool centre may come into the walls unless a case says otherwise.
constexpr double kClearanceLimit = 1e-4;

struct ClearanceCase {
    const char* name;
    const char* file;
    Strategy strategy;
    double limit = kClearanceLimit; // how far the tool centre may come into the walls
    // Coordinates beyond the default tolerance's resolution: there every strategy refuses them.
    bool refusedAtTheDefaultTolerance = false;
};

void PrintTo(const ClearanceCase& c, std::ostream* os)
{
    *os << c.name;
}

class IslandClearance : public testing::TestWithParam<std::tuple<ClearanceCase, double>> {
protected:
    void SetUp() override { geo_set_tolerance(std::get<1>(GetParam())); }
    void TearDown() override { geo_set_tolerance(1e-12); }
};

// The moves of the strategy and the radius of the tool that cuts them.
double runStrategy(Strategy strategy, const IslandCase& c, geo_list* material, cam_move_list* moves)
{
    RegionListPtr centres = centresOf(material, c.r);
    cam_pocket_params* pocket = cam_pocket_params_new();
    cam_pocket_params_set_offset(pocket, c.r);
    cam_pocket_params_set_stepover(pocket, c.stepover);
    cam_pocket_params_set_angle(pocket, c.angle);
    cam_pocket_params_set_center_start(pocket, 1);
    cam_pocket_params_set_direction(pocket, CAM_POCKET_CCW);
    double radius = c.r;
    if (strategy == Strategy::Pocket) {
        EXPECT_EQ(cam_pocket_run(centres.get(), pocket, moves), CAM_OK);
    } else if (strategy == Strategy::Raster) {
        EXPECT_EQ(cam_raster_run(centres.get(), pocket, moves), CAM_OK);
    } else if (strategy == Strategy::Passes) {
        pocket->pass_offset = pocket->pass_stepover = c.rp;
        pocket->emit_passes = 1;
        RegionListPtr rest(geo_list_new());
        // At the default tolerance a corner's pass region here cannot be pocketed (an offset
        // fails): refused, which is no cut into the walls.
        const int result = cam_contour_passes_run(material, pocket, rest.get(), moves);
        EXPECT_TRUE(result == CAM_OK || result == CAM_NO_CUT_REGION || result == CAM_OFFSET_FAILED) << result;
        radius = c.rp;
    } else {
        // The finishing pass of a pocket, round every wall and island, or the inside profile of
        // the outer contour alone; arc leads of a tenth of r.
        cam_profile_params* profile = cam_profile_params_new();
        cam_profile_params_set_offset(profile, c.r);
        cam_profile_params_set_direction(profile, 1);
        cam_profile_params_set_side(profile, CAM_PROFILE_SIDE_LEFT);
        cam_profile_params_set_lead_type(profile, CAM_LEAD_ARC);
        cam_profile_params_set_lead_radius(profile, c.r / 10);
        cam_profile_params_set_lead_out_radius(profile, c.r / 10);
        cam_profile_params_set_corner_mode(profile, CAM_PROFILE_CORNER_ROUND);
        cam_profile_params_set_alternate(profile, 1);
        const auto run = strategy == Strategy::Profile ? cam_profile_regions : cam_profile_region_outer;
        for (geo_list_node* n = geo_list_first(material); n; n = geo_node_next(n))
            EXPECT_EQ(run(static_cast<cam_region*>(geo_node_data(n)), profile, moves), CAM_OK);
        cam_profile_params_free(profile);
    }
    cam_pocket_params_free(pocket);
    return radius;
}

// The strategy over the case at the tolerance in force keeps its tool's radius from the loops,
// its centre coming at most `limit` into them.
void expectClearOfTheWalls(const char* file, Strategy strategy, double limit = kClearanceLimit)
{
    const IslandCase c = loadCase(file);
    ASSERT_GE(c.loops.size(), 2u);
    RegionListPtr material = materialOf(c);
    MovesPtr moves(cam_moves_new());
    const double radius = runStrategy(strategy, c, material.get(), moves.get());
    const std::vector<geo_point> cut = cutPoints(moves.get(), radius / 10);
    ASSERT_FALSE(cut.empty());
    EXPECT_TRUE(allFinite(moves.get()));
    const auto polys = flattened(c, std::min(1e-7, limit / 100));
    double worst = 0;
    geo_point at = {0, 0};
    for (const geo_point& p : cut)
        if (const double into = intrusion(polys, p, radius); into > worst) {
            worst = into;
            at = p;
        }
    EXPECT_LE(worst, limit) << "the tool centre comes " << worst << " into the walls at (" << at.x << ", " << at.y
                           << ")";
}

// Given the regions the polyline operation's tolerance makes of the case, every strategy at
// the tolerance in force refuses them as beyond its resolution and cuts nothing.
void expectEveryStrategyRefuses(const char* file)
{
    const IslandCase c = loadCase(file);
    RegionListPtr material, centres;
    {
        const ToleranceScope coarse(1e-6);
        material = materialOf(c);
        centres = centresOf(material.get(), c.r);
    }
    ASSERT_GT(geo_list_count(centres.get()), 0);
    MovesPtr moves(cam_moves_new());
    cam_pocket_params* pocket = cam_pocket_params_new();
    cam_pocket_params_set_offset(pocket, c.r);
    cam_pocket_params_set_stepover(pocket, c.stepover);
    pocket->pass_offset = pocket->pass_stepover = c.rp;
    pocket->emit_passes = 1;
    EXPECT_EQ(cam_pocket_run(centres.get(), pocket, moves.get()), CAM_COORDINATES_TOO_LARGE);
    EXPECT_EQ(cam_raster_run(centres.get(), pocket, moves.get()), CAM_COORDINATES_TOO_LARGE);
    RegionListPtr rest(geo_list_new());
    EXPECT_EQ(cam_contour_passes_run(material.get(), pocket, rest.get(), moves.get()), CAM_COORDINATES_TOO_LARGE);
    EXPECT_EQ(geo_list_count(rest.get()), 0);
    cam_pocket_params_free(pocket);
    cam_profile_params* profile = cam_profile_params_new();
    cam_profile_params_set_offset(profile, c.r);
    auto* region = static_cast<cam_region*>(geo_list_first_data(material.get()));
    EXPECT_EQ(cam_profile_regions(region, profile, moves.get()), CAM_COORDINATES_TOO_LARGE);
    EXPECT_EQ(cam_profile_contour(cam_region_outer(region), profile, moves.get()), CAM_COORDINATES_TOO_LARGE);
    cam_profile_params_free(profile);
    EXPECT_EQ(geo_list_count(moves->moves), 0);
}

TEST_P(IslandClearance, KeepsTheToolRadiusFromEveryWallAndIsland)
{
    const ClearanceCase& param = std::get<0>(GetParam());
    if (param.refusedAtTheDefaultTolerance && std::get<1>(GetParam()) < 1e-9)
        expectEveryStrategyRefuses(param.file);
    else
        expectClearOfTheWalls(param.file, param.strategy, param.limit);
}

const ClearanceCase kClearanceCases[] = {
    // An island 0.039 from two walls: the rest area wraps round its corner, and the small tool
    // fits neither between it and the walls.
    {"ContourPassesBesideAnIslandInACorner", "passes-island-near-corner", Strategy::Passes},
    // A circle 0.118 above the wall, too near for the large tool to pass: where the opening's
    // outline meets the circle, its offset outwards took the small tool within 0.015 of it.
    {"ContourPassesUnderACircleNearTheWall", "passes-circle-near-wall", Strategy::Passes},
    // Circles 1.02 from the walls: the neck between island and wall is narrower than a lead arc.
    {"ProfileLeadsBesideIslandsNearTheWalls", "profile-islands-near-walls", Strategy::Profile},
    // An inside profile with an island within the tool's reach of the wall runs round it, its
    // leads clear of it.
    {"InsideProfileRoundAnIslandNearTheWall", "inside-profile-island-near-wall", Strategy::InsideProfile},
    {"InsideProfileBesideIslandsNearTheWalls", "profile-islands-near-walls", Strategy::InsideProfile},
    // A ring corner where an island meets the ring: the excursion to it would cut the island.
    {"PocketExcursionsBesideAnIslandOnARing", "pocket-island-at-ring-corner", Strategy::Pocket, kClearanceLimit, true},
    // A diamond touching the wall at a vertex, nearly level passes: a cut from another island's
    // lowest point ran out through the diamond, and the passes with it.
    {"RasterBesideADiamondTouchingTheWall", "raster-diamond-touching-wall", Strategy::Raster},
    // An arc island 0.0003 from the wall of a pocket 0.04 wide, passes at nearly 180 degrees:
    // where the island's ring meets the wall's, a joint lies a little above the ring's lowest
    // point, and the pass along a cell's bottom ran from it across the ring.
    {"RasterBesideAnArcIslandNearTheWallOfASmallPocket", "raster-arc-island-beside-wall", Strategy::Raster, 1e-7},
    // A rectangular island in a small dumbbell, passes at 64 degrees: a joint of the island's
    // ring a few millionths off a cell's top bounded the pass along it.
    {"RasterRoundARectangleInASmallDumbbell", "raster-rect-island-in-dumbbell", Strategy::Raster, 1e-7},
    // Islands in a small dumbbell, passes at 122 degrees: cuts that would have run along a short
    // edge to its far joint near their level were dropped, and a pass came across a ring.
    {"RasterBesideShortEdgesOfIslandsInADumbbell", "raster-short-edges-beside-islands-in-dumbbell", Strategy::Raster,
     1e-7},
    // Two tangent circles, passes nearly upright: a pass ending in the notch where the two rings
    // meet ended where the line met one ring's arc, a rounding error beyond the joint and so
    // inside the other ring.
    {"RasterIntoTheNotchBetweenTwoRings", "raster-pass-into-the-notch-between-rings", Strategy::Raster, 1e-7},
    // Two rectangles 0.0004 apart, passes at 0.03 radians: their rings merge in a neck a few
    // millionths above the lowest point of the left one's corner arc. The cut from that point
    // went on past the neck's arc, which it grazes, and past where it came back into the region
    // through the right ring (the ring's bottom, slanting 0.03 from it, lies within the point
    // tolerance of so long a cut's middle), so that it ran through the ring, and a pass with it.
    {"RasterUnderTwoIslandsANarrowNeckApart", "raster-islands-a-narrow-neck-apart", Strategy::Raster, 1e-6},
    // A notch 0.0002 deep in the wall: the rings' short arcs there come out straight.
    {"PocketRingsOverANotchInTheWall", "pocket-arc-at-notch", Strategy::Pocket},
    // Two squares 0.0036 apart corner to corner in a pocket 0.04 wide, r 0.00115: the ring round
    // one came 0.00003 into the other's tool centre outline over 0.0005, and the two crossings,
    // closer than the crossing search's tolerance, were taken for a touch.
    {"PocketRingPastTheCornerOfAnotherIsland", "pocket-ring-past-island-corner", Strategy::Pocket, 1e-6},
    // A circle of 0.002 in a rounded pocket, r 0.0003: a ring came 0.00004 over its lowest point,
    // where the circle's two halves meet; taken for a touch, with the circle's start in the lens
    // outside the ring, the circle was dropped and the rings ran through it.
    {"PocketRingGrazingACircleIsland", "pocket-ring-grazing-circle-island", Strategy::Pocket, 1e-6},
    // A triangle of arcs in the corner of the walls, touching the top one, r 0.00113: its grown
    // outline crosses the walls' offset by a lens 0.00001 deep, within the point tolerance at
    // 1e-6; taken for a touch, the lens was left in the tool centre's region, and the passes
    // along it cut the wall.
    {"PocketRingsBesideATriangleGrazingTheWall", "pocket-triangle-island-grazing-wall-offset", Strategy::Pocket, 1e-6},
    {"RasterBesideATriangleGrazingTheWall", "pocket-triangle-island-grazing-wall-offset", Strategy::Raster, 1e-6},
    {"ProfileRoundATriangleGrazingTheWall", "pocket-triangle-island-grazing-wall-offset", Strategy::Profile, 1e-6},
    // A pass region along the wall narrower than the stepover: the link's plunge point a stepover
    // beside a loop's start fell within the small tool's radius of the wall.
    {"ContourPassesPlungeInsideANarrowPassRegion", "passes-plunge-in-narrow-pass", Strategy::Passes, 1e-6},
    // The opening's fillets run tangentially into an island's side and into the walls: the pass
    // regions' horns there, clipped to where the small tool clears the walls, lost their outer
    // loop, and the ring round the island was pocketed as a region of its own, through the island.
    {"ContourPassesBesideFilletsTangentToAnIsland", "passes-fillet-along-island", Strategy::Passes, kClearanceLimit,
     true},
    // The pocket of PocketIslandStretchEndingOnItsCornerArc near the origin.
    {"PocketIslandStretchEndingOnItsCornerArc", "pocket-island-stretch-beside-notch", Strategy::Pocket, 1e-6},
};

INSTANTIATE_TEST_SUITE_P(Cases, IslandClearance,
                         testing::Combine(testing::ValuesIn(kClearanceCases), testing::Values(1e-12, 1e-6)),
                         [](const testing::TestParamInfo<std::tuple<ClearanceCase, double>>& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) < 1e-9 ? "AtTheDefaultTolerance" : "AtAMillionth");
                         });

// A wall run from a circle island round into a rectangle's corner: its offset beside it was cut
// short where the turn round its far end began inside the rectangle, and the turns round its
// ends ran through the circle and the rectangle. (At the default tolerance an offset of its rest
// areas fails, and nothing is cut.)
TEST(IslandClearanceAtAMillionth, ContourPassesAlongAWallRunBetweenTwoIslands)
{
    geo_set_tolerance(1e-6);
    expectClearOfTheWalls("passes-wall-run-ends", Strategy::Passes);
    geo_set_tolerance(1e-12);
}

// A rectangle in a pocket 0.04 wide with notches in its wall, r 0.00032, all 1e5 from the
// origin: a stretch of the island's ring the next loops pass by, clipped just after its corner
// arc begins, was closed on itself; the arc's end, moved back past its start, made it a whole
// circle of radius 396 in the cut. (At the default tolerance the tool centre region cannot be
// offset this far from the origin.)
TEST(IslandClearanceAtAMillionth, PocketIslandStretchEndingOnItsCornerArcFarFromTheOrigin)
{
    geo_set_tolerance(1e-6);
    expectClearOfTheWalls("pocket-island-stretch-beside-notch-at-1e5", Strategy::Pocket, 1e-6);
    geo_set_tolerance(1e-12);
}

// Clipper's offset of the paths by d, its round joins within a thousandth of |d|.
ClipperLib::Paths clipperOffset(const ClipperLib::Paths& paths, double d, ClipperLib::EndType end)
{
    ClipperLib::ClipperOffset offset;
    offset.ArcTolerance = std::fabs(d) * 1e-3 * kClipperScale;
    offset.AddPaths(paths, ClipperLib::jtRound, end);
    ClipperLib::Paths out;
    offset.Execute(out, d * kClipperScale);
    return out;
}

// The material of the case as Clipper paths: the outer loop minus the islands, arcs flattened
// within r x 1e-4.
ClipperLib::Paths clipperMaterial(const IslandCase& c, double r)
{
    const auto polys = flattened(c, r * 1e-4);
    ClipperLib::Paths islands;
    for (size_t i = 1; i < polys.size(); ++i) {
        islands.push_back(toClipper(polys[i].points));
        if (!ClipperLib::Orientation(islands.back()))
            ClipperLib::ReversePath(islands.back());
    }
    return clipperClip({toClipper(polys.front().points)}, clipperClip(islands, {}, ClipperLib::ctUnion, ClipperLib::pftNonZero),
                       ClipperLib::ctDifference, ClipperLib::pftNonZero);
}

// What a tool of radius r could reach in the material: Clipper's opening of it by r.
ClipperLib::Paths clipperReach(const ClipperLib::Paths& material, double r)
{
    return clipperOffset(clipperOffset(material, -r, ClipperLib::etClosedPolygon), r, ClipperLib::etClosedPolygon);
}

// The area of what a tool of radius r could reach (Clipper's opening of the loops by r) and the
// cut strokes leave standing, shrunk by `margin`: nothing when no patch is wider than twice the
// margin.
double uncutBeyond(const IslandCase& c, const cam_move_list* moves, double r, double margin)
{
    const ClipperLib::Paths reach = clipperReach(clipperMaterial(c, r), r);
    ClipperLib::Paths strokes;
    for (const std::vector<geo_point>& stroke : cutStrokes(moves, r / 4))
        strokes.push_back(toClipper(stroke));
    const ClipperLib::Paths swept = clipperOffset(strokes, r, ClipperLib::etOpenRound);
    const ClipperLib::Paths uncut = clipperClip(reach, swept, ClipperLib::ctDifference, ClipperLib::pftNonZero);
    return clipperArea(clipperOffset(uncut, -margin, ClipperLib::etClosedPolygon));
}

// Two island corners 3.6 apart under a tool of radius 1.97, the neck between them closed to it:
// growing the tool centre's region back, the arcs about the two corners shrink to the corners,
// and the grown loop passes each corner twice. Its pieces were chained again with the loop
// round the other island run backwards, the opening lost its outline, and the whole region
// (1,165) passed for rest where Clipper's opening leaves 11.3.
TEST(ContourPassesRestAreas, AreWhatTheToolCannotReachBesideIslandCornersNearerThanTheTool)
{
    geo_set_tolerance(1e-6);
    const IslandCase c = loadCase("passes-island-corners-nearer-than-the-tool");
    RegionListPtr material = materialOf(c);
    cam_pocket_params* pocket = cam_pocket_params_new();
    cam_pocket_params_set_offset(pocket, c.r);
    RegionListPtr rest(geo_list_new());
    EXPECT_EQ(cam_contour_passes_run(material.get(), pocket, rest.get(), nullptr), CAM_OK);
    cam_pocket_params_free(pocket);
    const ClipperLib::Paths paths = clipperMaterial(c, c.r);
    const double unreachable =
        clipperArea(paths) - clipperArea(clipperClip(paths, clipperReach(paths, c.r), ClipperLib::ctIntersection,
                                                     ClipperLib::pftNonZero));
    double area = 0;
    for (geo_list_node* n = geo_list_first(rest.get()); n; n = geo_node_next(n))
        area += cam_region_area(static_cast<const cam_region*>(geo_node_data(n)));
    EXPECT_NEAR(area, unreachable, 0.01 * unreachable);
    EXPECT_EQ(geo_list_count(rest.get()), 5); // four corners of the walls and the island's gap to the wall
    geo_set_tolerance(1e-12);
}

// How wide a patch may stand, in tool radii (its half width here): the scallops between passes
// a stepover apart.
constexpr double kUncutHalfWidth = 0.15;

struct CoverageCase {
    const char* name;
    const char* file;
};

void PrintTo(const CoverageCase& c, std::ostream* os)
{
    *os << c.name;
}

class CoverageAtTolerance : public testing::TestWithParam<std::tuple<CoverageCase, double>> {
protected:
    void SetUp() override { geo_set_tolerance(std::get<1>(GetParam())); }
    void TearDown() override { geo_set_tolerance(1e-12); }
};

std::string coverageCaseName(const testing::TestParamInfo<std::tuple<CoverageCase, double>>& info)
{
    return std::string(std::get<0>(info.param).name) +
           (std::get<1>(info.param) < 1e-9 ? "AtTheDefaultTolerance" : "AtAMillionth");
}

class RasterCoverage : public CoverageAtTolerance {};

// The raster and the finishing pass round the walls and islands together cut all the tool can
// reach (by Clipper's opening of the loops), but the scallops.
TEST_P(RasterCoverage, CutsAllTheToolCanReachWithTheFinishingPass)
{
    const IslandCase c = loadCase(std::get<0>(GetParam()).file);
    RegionListPtr material = materialOf(c);
    MovesPtr moves(cam_moves_new());
    runStrategy(Strategy::Raster, c, material.get(), moves.get());
    runStrategy(Strategy::Profile, c, material.get(), moves.get());
    EXPECT_EQ(uncutBeyond(c, moves.get(), c.r, kUncutHalfWidth * c.r), 0.0);
}

const CoverageCase kCoverageCases[] = {
    // A square island in a rounded pocket 0.04 wide, passes at 0.8 degrees to its sides: the
    // ring's arcs reach their highest and lowest points a few millionths from their joints,
    // within the point tolerance, so neither the arcs nor the joints were turns in y and the
    // region could not be split into cells.
    {"SquareIslandAtASlightAngle", "raster-square-island-at-a-slight-angle"},
    // Cuts ending at joints a few millionths off their level, passes at 1.7 degrees: the pass at
    // their height ran a hair above them over part of its span, and its middle, taken for the
    // whole, lay on the boundary, so the pass was dropped.
    {"PassOverSlantedCuts", "raster-pass-over-slanted-cuts"},
    // Rectangle islands, passes at 7.6 degrees: cuts from the islands' turns met the far joint
    // of a short edge leaving the turn (a ten-thousandth or so along, within ten point
    // tolerances of the cut's level) and would have run along that edge; they were dropped, and
    // a strip beside an island stayed uncut.
    {"ShortEdgesBesideRectangleIslands", "raster-short-edges-beside-rectangle-islands"},
    // A dumbbell at the inch scale, passes at 101 degrees: a cut from a turn of the wall ended at
    // a joint 4e-5 off its level. The pass along the top of the cell below stopped at the cut's
    // other end, yet marked the cut as run, and the cell above, entered by it, left it out: a
    // strip 0.02 beyond the tool's reach stayed uncut.
    {"StripBesideACutEndingOffItsLevel", "raster-strip-beside-a-cut-ending-off-its-level"},
};

INSTANTIATE_TEST_SUITE_P(Cases, RasterCoverage,
                         testing::Combine(testing::ValuesIn(kCoverageCases), testing::Values(1e-12, 1e-6)),
                         coverageCaseName);

class PocketCoverage : public CoverageAtTolerance {};

// POCKET and the finishing pass together cut all the tool can reach, but the scallops, or
// POCKET refuses: a rest it cannot work out must not pass for cut.
TEST_P(PocketCoverage, CutsAllTheToolCanReachWithTheFinishingPassOrRefuses)
{
    const IslandCase c = loadCase(std::get<0>(GetParam()).file);
    RegionListPtr material = materialOf(c);
    RegionListPtr centres = centresOf(material.get(), c.r);
    cam_pocket_params* pocket = cam_pocket_params_new();
    cam_pocket_params_set_offset(pocket, c.r);
    cam_pocket_params_set_stepover(pocket, c.stepover);
    cam_pocket_params_set_center_start(pocket, 1);
    cam_pocket_params_set_direction(pocket, CAM_POCKET_CCW);
    MovesPtr moves(cam_moves_new());
    const int result = cam_pocket_run(centres.get(), pocket, moves.get());
    cam_pocket_params_free(pocket);
    if (result == CAM_OFFSET_FAILED)
        return;
    ASSERT_EQ(result, CAM_OK);
    runStrategy(Strategy::Profile, c, material.get(), moves.get());
    EXPECT_EQ(uncutBeyond(c, moves.get(), c.r, kUncutHalfWidth * c.r), 0.0);
}

const CoverageCase kPocketCoverageCases[] = {
    // Islands at the inch scale, one with its lower side kinked by a few millionths: the offset
    // of the first loop's region by the tool radius, which bounds the rest where the loops
    // split, loses a stretch at the default tolerance and fails; the rest was taken for none,
    // and a patch 0.8 stepovers wide below another island stood uncut.
    {"IslandSideKinkedAtTheInchScale", "pocket-island-side-kinked-at-inch-scale"},
};

INSTANTIATE_TEST_SUITE_P(Cases, PocketCoverage,
                         testing::Combine(testing::ValuesIn(kPocketCoverageCases), testing::Values(1e-12, 1e-6)),
                         coverageCaseName);

// The tool centre's region of that case shrunk by the tool radius again, as POCKET bounds the
// rest where its loops split: where the region's outline runs from the arc round an island's
// corner onto the island's kinked side it turns by 2e-8, and at the default tolerance the raw
// offsets of the two stood 2e-9 apart, beyond the reach of a loop of untangled pieces; closed,
// the arc and the line touched at their joint, and the stretch on ended nowhere. The offset
// failed; its area is Clipper's opening of the material by twice the radius.
TEST(ToolCentreRegionOffset, KeepsTheStretchPastANearlyTangentJointAtTheDefaultTolerance)
{
    const ToleranceScope fine(1e-12);
    const IslandCase c = loadCase("pocket-island-side-kinked-at-inch-scale");
    RegionListPtr material = materialOf(c);
    RegionListPtr centres = centresOf(material.get(), c.r);
    RegionListPtr shrunk(geo_list_new());
    for (geo_list_node* n = geo_list_first(centres.get()); n; n = geo_node_next(n))
        ASSERT_EQ(cam_region_offset(static_cast<cam_region*>(geo_node_data(n)), -c.r, shrunk.get()), CAM_OK);
    double area = 0;
    for (geo_list_node* n = geo_list_first(shrunk.get()); n; n = geo_node_next(n))
        area += cam_region_area(static_cast<const cam_region*>(geo_node_data(n)));
    const double want = clipperArea(clipperOffset(clipperMaterial(c, c.r), -2 * c.r, ClipperLib::etClosedPolygon));
    EXPECT_NEAR(area, want, 1e-3 * want);
}

// The moves of the strategy over the case at the tolerance in force.
MovesPtr strategyMoves(const char* file, Strategy strategy)
{
    const IslandCase c = loadCase(file);
    RegionListPtr material = materialOf(c);
    MovesPtr moves(cam_moves_new());
    runStrategy(strategy, c, material.get(), moves.get());
    return moves;
}

class IslandClearanceAtTolerance : public testing::TestWithParam<double> {
protected:
    void SetUp() override { geo_set_tolerance(GetParam()); }
    void TearDown() override { geo_set_tolerance(1e-12); }
};

// Arcs the kernel takes as straight (no radius, the end as centre) must not reach the writers:
// the rings' short arcs over a notch in the wall, and the short arcs where two islands' tool
// centre outlines meet at a neck narrower than the tool, which a boolean drops as tiny and whose
// neighbour's join, running along the line beside it, rebuilt flat.
TEST_P(IslandClearanceAtTolerance, PocketRingsHoldNoArcWithoutARadius)
{
    for (const char* file : {"pocket-arc-at-notch", "pocket-islands-at-a-narrow-neck"}) {
        SCOPED_TRACE(file);
        const MovesPtr moves = strategyMoves(file, Strategy::Pocket);
        int flat = 0;
        for (const cam_move* m : movesOf(moves.get())) {
            if (m->type != CAM_MOVE_CONTOUR)
                continue;
            const auto* contour = static_cast<const cam_contour*>(m->payload);
            for (geo_list_node* n = geo_list_first(contour->uses); n; n = geo_node_next(n)) {
                const geo_edge* edge = static_cast<const cam_edge_use*>(geo_node_data(n))->edge;
                double radius = 0;
                flat += edge->type == GEO_EDGE_ARC && geo_edge_arc_radius(edge, &radius) && !(radius > 0);
            }
        }
        EXPECT_EQ(flat, 0);
    }
}

// The inside profile follows the wall and goes round the island where the two meet: the island's
// right side is cut at the tool radius, and nothing else is cut but the outer loop.
TEST_P(IslandClearanceAtTolerance, InsideProfileGoesRoundAnIslandNearTheWall)
{
    const MovesPtr moves = strategyMoves("inside-profile-island-near-wall", Strategy::InsideProfile);
    int contours = 0;
    for (const cam_move* m : movesOf(moves.get()))
        contours += m->type == CAM_MOVE_CONTOUR;
    EXPECT_EQ(contours, 1);
    const std::vector<geo_point> cut = cutPoints(moves.get(), 0.1);
    EXPECT_TRUE(std::any_of(cut.begin(), cut.end(), [](const geo_point& p) {
        return std::fabs(p.x - 8) < 1e-6 && p.y > 10.5 && p.y < 13.5;
    }));
}

INSTANTIATE_TEST_SUITE_P(Tolerances, IslandClearanceAtTolerance, testing::Values(1e-12, 1e-6),
                         [](const testing::TestParamInfo<double>& info) {
                             return info.param < 1e-9 ? "Default" : "Millionth";
                         });

} // namespace
