// POCKET where a ring, a stepover in, swallows an island's outline: the ring before passes the
// stretch of the outline it no longer runs along at less than a stepover, so the tool on
// neither ring reaches the island's wall behind that stretch. What the tool may reach at all
// (Clipper's opening of the material by the tool) must lie in the tool's sweep along the cut.
#include "tests/geometry/cam/ClipperReference.h"
#include "tests/geometry/cam/Toolpath.h"

#include "tests/geometry/kernel/ToleranceScope.h"
#include "geometry/cam/offset/Offset.h"
#include "geometry/cam/strategy/Strategies.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

namespace pocket_island_stretch_test {

constexpr double kSampleStep = 0.05;
// Chords of the samples and of Clipper's rounds stray under 1e-3 inside the arcs; the reach is
// taken this much short.
constexpr double kSweepShortBy = 2e-3;
// The wall left standing behind a stretch is several long and a few tenths wide.
constexpr double kMostUncut = 1e-3;
constexpr int kCircleSides = 720;

struct Circle {
    double x, y, radius;
};

// Drawn at scale 1; the library works on it scaled, Clipper on it as drawn.
struct StretchCase {
    const char* name;
    std::vector<geo_point> wall;
    std::vector<Circle> circles;                // islands
    std::vector<std::vector<geo_point>> blocks; // islands, counter-clockwise
    double radius, stepover, scale;
    friend std::ostream& operator<<(std::ostream& os, const StretchCase& c) { return os << c.name; }
};

const StretchCase kStretches[] = {
    // The rings swing round the circle, which they take in with the wall, and two in cut
    // into the square's left side.
    {"square_met_by_the_rings_round_a_circle_beside_the_wall",
     {{0, 0}, {40, 0}, {40, 30}, {0, 30}},
     {{2.56, 15, 2.06}},
     {rectangle(11, 12, 15, 16)},
     2.2922,
     1.3388,
     1},
    // The first ring cuts off the top of the circle, 0.7 below the wall ring.
    {"circle_whose_top_the_first_ring_cuts_off", {{0, 0}, {40, 0}, {40, 30}, {0, 30}}, {{16.5, 25, 2.5}}, {}, 0.8953,
     1.2557, 1},
    // A block and a circle under the wall, one island for the tool centre; the first ring cuts
    // off the block's top, whose outline runs on 1.3e-5 past the ring at a scale of 1e-3,
    // just over the point tolerance at 1e-6, and the circle's top beside it.
    {"block_and_circle_under_the_wall_a_thousandth_in_size",
     {{0, 0}, {40, 0}, {40, 30}, {0, 30}},
     {{16.5, 25, 2.5}},
     {rectangle(11, 22, 14, 28)},
     0.70653491557,
     1.30629539974,
     1e-3},
};

std::vector<geo_point> circlePoints(const Circle& c)
{
    std::vector<geo_point> pts;
    for (int i = 0; i < kCircleSides; ++i) {
        const double a = 2 * M_PI * i / kCircleSides;
        pts.push_back({c.x + c.radius * std::cos(a), c.y + c.radius * std::sin(a)});
    }
    return pts;
}

std::vector<geo_point> scaled(std::vector<geo_point> pts, double k)
{
    for (geo_point& p : pts)
        p = {p.x * k, p.y * k};
    return pts;
}

cam_region* materialOf(const StretchCase& c)
{
    std::vector<cam_contour*> contours = {polygonContour(scaled(c.wall, c.scale))};
    for (const Circle& circle : c.circles) {
        cam_contour* island = circleContour(circle.x * c.scale, circle.y * c.scale, circle.radius * c.scale);
        cam_contour_reverse(island);
        contours.push_back(island);
    }
    for (const auto& block : c.blocks)
        contours.push_back(polygonContour(reversed(scaled(block, c.scale))));
    return regionOf(contours);
}

// The material Clipper sees, islands taken out, and what of it a tool of the radius reaches,
// short of the walls by the samples' stray.
ClipperLib::Paths reachableMaterial(const StretchCase& c)
{
    ClipperLib::Paths islands;
    for (const Circle& circle : c.circles)
        islands.push_back(toClipper(circlePoints(circle)));
    for (const auto& block : c.blocks)
        islands.push_back(toClipper(block));
    const ClipperLib::Paths material =
        clipperClip({toClipper(c.wall)}, islands, ClipperLib::ctDifference, ClipperLib::pftNonZero);
    return clipperGrow(clipperGrow(material, -c.radius), c.radius - kSweepShortBy);
}

// What the tool of the radius sweeps along the cutting moves (contours and feeds), as drawn.
ClipperLib::Paths sweptByTheTool(const cam_move_list* list, double radius, double scale)
{
    ClipperLib::ClipperOffset offset;
    offset.ArcTolerance = 5e-4 * kClipperScale;
    for (const std::vector<geo_point>& stroke : cutStrokes(list, kSampleStep * scale))
        offset.AddPath(toClipper(scaled(stroke, 1 / scale)), ClipperLib::jtRound, ClipperLib::etOpenRound);
    ClipperLib::Paths out;
    offset.Execute(out, radius * kClipperScale);
    return out;
}

class PocketIslandStretch : public ::testing::TestWithParam<std::tuple<StretchCase, double>> {};

TEST_P(PocketIslandStretch, TheToolReachesTheWallBehindAStretchTheRingsPassBy)
{
    const auto& [shape, tolerance] = GetParam();
    ToleranceScope scope{tolerance};
    RegionPtr material(materialOf(shape));
    RegionListPtr centres(geo_list_new());
    ASSERT_EQ(cam_region_offset(material.get(), -shape.radius * shape.scale, centres.get()), CAM_OK);
    std::unique_ptr<cam_pocket_params, void (*)(cam_pocket_params*)> params(cam_pocket_params_new(),
                                                                            cam_pocket_params_free);
    cam_pocket_params_set_offset(params.get(), shape.radius * shape.scale);
    cam_pocket_params_set_stepover(params.get(), shape.stepover * shape.scale);
    MovesPtr moves(cam_moves_new());
    ASSERT_EQ(cam_pocket_run(centres.get(), params.get(), moves.get()), CAM_OK);

    const ClipperLib::Paths uncut = clipperClip(reachableMaterial(shape),
                                                sweptByTheTool(moves.get(), shape.radius, shape.scale),
                                                ClipperLib::ctDifference, ClipperLib::pftNonZero);
    EXPECT_LT(clipperArea(uncut), kMostUncut);
}

INSTANTIATE_TEST_SUITE_P(Stretches, PocketIslandStretch,
                         testing::Combine(testing::ValuesIn(kStretches), testing::Values(1e-12, 1e-6)),
                         [](const testing::TestParamInfo<std::tuple<StretchCase, double>>& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) < 1e-9 ? "_at_the_kernel_tolerance" : "_at_1e_6");
                         });

} // namespace pocket_island_stretch_test
