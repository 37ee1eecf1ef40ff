// POCKET over regions with a lobe narrower than two stepovers but wider than the tool: the ring
// a stepover in no longer enters the lobe while the region stays one piece, so no branch marks
// the material standing in the lobe's middle. The tool's sweep along every cut, grown by
// Clipper, must cover all the tool centre may reach.
#include "tests/geometry/cam/ClipperReference.h"
#include "tests/geometry/cam/Toolpath.h"

#include "tests/geometry/kernel/ToleranceScope.h"
#include "geometry/cam/offset/Offset.h"
#include "geometry/cam/strategy/Strategies.h"

#include <gtest/gtest.h>

#include <ostream>

namespace pocket_lobe_rest_test {

constexpr double kRadius = 1.0;
// Between 2 x the radius and 2 x the stepover: the centre's lobes below are 3 wide.
constexpr double kStepover = 1.8;
constexpr double kSampleStep = 0.02;
// Chords of the samples stray under 1e-4 inside the arcs; the sweep is taken this much short.
constexpr double kSweepShortBy = 1e-3;
// The middle strip of a lobe left standing is 1 wide and several long.
constexpr double kMostUncut = 1e-3;

struct LobeCase {
    const char* name;
    std::vector<geo_point> wall;
    friend std::ostream& operator<<(std::ostream& os, const LobeCase& c) { return os << c.name; }
};

const LobeCase kLobes[] = {
    {"finger_up_from_the_top_wall", {{0, 0}, {20, 0}, {20, 12}, {13, 12}, {13, 20}, {8, 20}, {8, 12}, {0, 12}}},
    {"finger_off_a_corner_at_a_slant",
     {{0, 0}, {20, 0}, {20, 12}, {12, 12}, {17.65685, 17.65685}, {14.12132, 21.19239}, {6.92893, 14}, {0, 14}}},
    {"leg_between_a_wall_and_a_notch", {{0, 0}, {5, 0}, {5, 8}, {10, 8}, {10, 0}, {24, 0}, {24, 16}, {0, 16}}},
};

// What the tool of the radius sweeps along the cutting moves: contours and feeds.
ClipperLib::Paths sweptByTheTool(const cam_move_list* list, double radius)
{
    ClipperLib::ClipperOffset offset;
    offset.ArcTolerance = 1e-4 * kClipperScale;
    for (const cam_move* m : movesOf(list)) {
        std::vector<geo_point> pts;
        if (m->type == CAM_MOVE_CONTOUR) {
            pts = contourSamples(static_cast<const cam_contour*>(m->payload), kSampleStep);
        } else if (m->type == CAM_MOVE_FEED) {
            const auto* s = static_cast<const cam_move_segment*>(m->payload);
            sampleSegment({s->ax, s->ay}, {s->bx, s->by}, kSampleStep, pts);
        }
        if (!pts.empty())
            offset.AddPath(toClipper(pts), ClipperLib::jtRound, ClipperLib::etOpenRound);
    }
    ClipperLib::Paths out;
    offset.Execute(out, radius * kClipperScale);
    return out;
}

class PocketLobeRest : public ::testing::TestWithParam<LobeCase> {};

TEST_P(PocketLobeRest, TheLoopsSweepTheLobeTheNextRingNoLongerEnters)
{
    ToleranceScope tolerance{1e-6};
    RegionPtr material(regionOf({polygonContour(GetParam().wall)}));
    RegionListPtr centres(geo_list_new());
    ASSERT_EQ(cam_region_offset(material.get(), -kRadius, centres.get()), CAM_OK);
    ASSERT_EQ(geo_list_count(centres.get()), 1);
    std::unique_ptr<cam_pocket_params, void (*)(cam_pocket_params*)> params(cam_pocket_params_new(),
                                                                            cam_pocket_params_free);
    cam_pocket_params_set_offset(params.get(), kRadius);
    cam_pocket_params_set_stepover(params.get(), kStepover);
    MovesPtr moves(cam_moves_new());
    ASSERT_EQ(cam_pocket_run(centres.get(), params.get(), moves.get()), CAM_OK);

    const ClipperLib::Paths reach = regionPaths(static_cast<const cam_region*>(geo_list_first_data(centres.get())));
    const ClipperLib::Paths uncut =
        clipperClip(reach, sweptByTheTool(moves.get(), kRadius - kSweepShortBy), ClipperLib::ctDifference);
    EXPECT_LT(clipperArea(uncut), kMostUncut);
}

INSTANTIATE_TEST_SUITE_P(Lobes, PocketLobeRest, testing::ValuesIn(kLobes),
                         [](const testing::TestParamInfo<LobeCase>& info) { return std::string(info.param.name); });

} // namespace pocket_lobe_rest_test
