// Pocket rings offset a stepover inwards, checked against Clipper's offset: where a short arc
// rounds one of its corners, the offset of that arc, trimmed at both ends by its neighbours'
// offsets, is shorter than the distance a loop closes across, and must stay part of the one
// ring; where a side is shorter than twice the stepover, the offsets of its neighbours cross
// the side's within the point tolerance of each other, and the ring goes on round that corner.
#include "tests/geometry/cam/ClipperReference.h"

#include "tests/geometry/kernel/ToleranceScope.h"
#include "geometry/cam/model/ContourQueries.h"
#include "geometry/cam/offset/Offset.h"
#include "geometry/cam/model/ReturnCodes.h"
#include "geometry/kernel/EdgeOperations.h"

#include <gtest/gtest.h>

#include <cmath>

namespace pocket_ring_offset_test {

// One ring of the pocket of polyline_fullcircle-r1.9in.job at the polyline operation's kernel
// tolerance, as its rings reached the island's lower side; the last use is the short arc.
const std::vector<RingUse> kRing = {
    {false, {-3.6622388061607429, -3.1616362912865643}, {}, {-3.7016250399755122, -3.1666547407311159}},
    {true, {-3.7016250399755122, -3.1666547407311159}, {-3.884926759686735, -3.116304051880431},
     {-3.9782392815537895, -2.9506915958886162}},
    {false, {-3.9782392815537895, -2.9506915958886162}, {}, {-4.0077655008227575, -2.7022553923243464}},
    {true, {-4.0077655008227584, -2.7022553923243464}, {-4.0117364408747749, -2.6995589503647897},
     {-4.0156999486729266, -2.6968501123523163}},
    {false, {-4.0156999486729266, -2.6968501123523163}, {}, {-4.0486543374279291, -3.0339075309290164}},
    {true, {-4.0486543374279291, -3.033907530929016}, {-3.8670076507557982, -3.1451782105904287},
     {-3.7125776938242563, -3.3103967228166584}},
    {true, {-3.7125776938242581, -3.3103967228166606}, {-3.6897408174168125, -3.2353727493678837},
     {-3.6619141773743809, -3.1626725517106062}},
    {true, {-3.6619141773743804, -3.1626725517106062}, {-3.662076558217271, -3.1621544477181844},
     {-3.6622388061607429, -3.1616362912865639}},
};
constexpr double kStepover = 0.00032631677247172672;
constexpr double kOperationTolerance = 1e-6;
// Spacing of the points Clipper gets: their chords stray under 1e-6 from these arcs.
constexpr double kSampleStep = 1e-3;

// How far a point of the ring's offset may lie off the stepover, what Clipper's points are
// sampled at and how far the area taken off may differ from Clipper's.
struct RingCheck {
    double stepover, distanceRoom, sampleStep, areaRoom;
};

// The ring offset a stepover inwards is one closed loop, every point of it a stepover from the
// ring, and takes off the ring's area what Clipper takes off the ring's points.
void expectOneLoopAStepoverIn(const cam_contour* ring, const RingCheck& check)
{
    ContourListPtr loops(geo_list_new());
    ASSERT_EQ(cam_contour_offset(ring, -check.stepover, loops.get()), CAM_OK);
    ASSERT_EQ(geo_list_count(loops.get()), 1);
    const auto* loop = static_cast<const cam_contour*>(geo_list_first_data(loops.get()));
    EXPECT_TRUE(loop->closed);
    for (const geo_point& p : contourSamples(loop, check.stepover / 4)) {
        geo_point foot;
        cam_contour_pos pos;
        ASSERT_TRUE(cam_contour_nearest_point(ring, &p, true, &pos, &foot));
        EXPECT_NEAR(geo_point_dist(&p, &foot), check.stepover, check.distanceRoom) << p.x << " " << p.y;
    }
    const ClipperLib::Paths source{toClipper(contourSamples(ring, check.sampleStep))};
    const double clipperLoss = clipperArea(source) - clipperArea(clipperGrow(source, -check.stepover));
    EXPECT_NEAR(cam_contour_area(ring) - cam_contour_area(loop), clipperLoss, check.areaRoom);
}

// A corner cut across the short arc's piece comes nearer the ring than the stepover.
TEST(PocketRingOffset, AShortCornerArcStaysInTheOneRingAStepoverIn)
{
    ToleranceScope tolerance{kOperationTolerance};
    ContourPtr ring = ringOfUses(kRing);
    expectOneLoopAStepoverIn(ring.get(), {kStepover, 1e-9, kSampleStep, 1e-6});
}

// The innermost ring of a random pocket (inch, point tolerance 1e-5): two long arcs bulging into
// it and a line leave a thin sliver a tool radius in, which Clipper finds (4.4e-6 in2, some
// 0.01 in round, 9e-4 in wide on average). Its area is below the point tolerance, yet it is
// material a pocket's last pass must reach: the offset keeps it at the radius and a little less.
const std::vector<RingUse> kThinRing = {
    {true, {0.090563645307569399, 0.14140152884444851}, {0.093956931300273092, 0.13730734872867917},
     {0.096839308163115229, 0.13308822560537378}},
    {false, {0.096839308163115229, 0.13308822560537378}, {}, {0.15892663170513716, 0.032703206119434086}},
    {true, {0.15892663170513729, 0.032703206119434211}, {0.17284072026670289, 0.079824056248696332},
     {0.18894193353511934, 0.1257434170066854}},
    {false, {0.18894193353511923, 0.12574341700668529}, {}, {0.18564578210953156, 0.16161916086049999}},
    {true, {0.18564578210953164, 0.16161916086049968}, {0.13819676673857403, 0.1509759712266559},
     {0.09056364530757284, 0.14140152884445081}},
};
constexpr double kThinRingToolRadius = 0.03435;
// Chords of the samples stray under 1e-7 from the arcs.
constexpr double kThinSampleStep = 1e-4;

TEST(PocketRingOffset, ASliverTheToolRadiusInsideARingOfArcsIsKept)
{
    struct SliverCase {
        double tolerance;
        double radiusShare; // of the tool radius
    };
    // The kernel's finest tolerance and the polyline operation's, the radius and just under it.
    const SliverCase cases[] = {{1e-12, 1}, {1e-12, 0.99}, {kOperationTolerance, 1}, {kOperationTolerance, 0.99}};
    for (const SliverCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "tolerance " << c.tolerance << ", radius share " << c.radiusShare);
        ToleranceScope tolerance{c.tolerance};
        ContourPtr ring = ringOfUses(kThinRing);
        const double distance = c.radiusShare * kThinRingToolRadius;
        const ClipperLib::Paths source{toClipper(contourSamples(ring.get(), kThinSampleStep))};
        const double clipperSliver = clipperArea(clipperGrow(source, -distance));
        ASSERT_GT(clipperSliver, 4e-6);
        ContourListPtr loops(geo_list_new());
        ASSERT_EQ(cam_contour_offset(ring.get(), -distance, loops.get()), CAM_OK);
        ASSERT_EQ(geo_list_count(loops.get()), 1);
        const auto* loop = static_cast<const cam_contour*>(geo_list_first_data(loops.get()));
        EXPECT_TRUE(loop->closed);
        EXPECT_NEAR(std::fabs(cam_contour_area(loop)), clipperSliver, 1e-7);
        // The region offset bounds a region by it, as the pocket's passes do.
        RegionPtr region(regionOf({ring.release()}));
        RegionListPtr regions(geo_list_new());
        ASSERT_EQ(cam_region_offset(region.get(), -distance, regions.get()), CAM_OK);
        ASSERT_EQ(geo_list_count(regions.get()), 1);
        EXPECT_NEAR(cam_region_area(static_cast<const cam_region*>(geo_list_first_data(regions.get()))), clipperSliver,
                    1e-7);
    }
}

// A use running over part of its carrier (the line or bulge arc it was cut from), between the
// carrier's parameters t0 and t1.
struct CarrierUse {
    bool arc;
    geo_point a, b;
    double bulge, t0, t1;
};

// The closed ring of the uses, in their order.
ContourPtr carrierRing(const std::vector<CarrierUse>& uses)
{
    ContourPtr ring(cam_contour_new(nullptr, nullptr));
    for (const CarrierUse& u : uses) {
        geo_edge* edge = u.arc ? geo_edge_new_arc_bulge(&u.a, &u.b, u.bulge) : geo_edge_new_line(&u.a, &u.b);
        geo_param start{u.t0, 0}, end{u.t1, 0};
        geo_edge_param_span(edge, &start);
        geo_edge_param_span(edge, &end);
        geo_edge_set_range(edge, &start, &end);
        cam_contour_push_edge(ring.get(), edge, 0);
    }
    ring->closed = 1;
    cam_contour_update_bbox(ring.get());
    return ring;
}

// The thirteenth ring of the pocket of a 40 x 30 rectangle (scale 1) with a 6 x 3.5 island flush
// with its bottom and a 3 x 6 one 1.04 from its left wall, exactly as the pocket had it: each
// use runs over part of the wall or island side it was cut from. Its left side, 0.525 long
// between the two islands' grown outlines, is shorter than twice the stepover: the offsets of
// that side, of the lower island's top and of the upper island's corner arc cross within the
// point tolerance of one another, and the offset's corner there is the side's offset between
// two of those crossings, 6e-6 long.
const std::vector<CarrierUse> kNarrowSideRing = {
    {false, {0x1p+1, 0x1.df32867a80a58p+2}, {0x1p+3, 0x1.df32867a80a58p+2},
     0, 0x1.5331669c01b92p-2, 0x1p+0},
    {true, {0x1p+3, 0x1.df32867a80a58p+2}, {0x1.7f99433d40526p+3, 0x1.bffffffffffeap+1},
     -0x1.a827999fcef42p-2, 0x0p+0, 0x1.d4ad093b94008p-1},
    {false, {0x0p+0, 0x1.fe650cf5014aep+1}, {0x1.4p+5, 0x1.fe650cf5014aep+1},
     0, 0x1.321d01fb69234p-2, 0x1.ccf5e51ab311ap-1},
    {false, {0x1.2019af30afebp+5, 0x0p+0}, {0x1.2019af30afebp+5, 0x1.ep+4},
     0, 0x1.1035e4c6ef9f7p-3, 0x1.bbf286ce44185p-1},
    {false, {0x1.4p+5, 0x1.a0335e615fd6dp+4}, {0x0p+0, 0x1.a0335e615fd6dp+4},
     0, 0x1.9850d72a67733p-4, 0x1.ccf5e51ab3122p-1},
    {false, {0x1.fe650cf5014aep+1, 0x1.ep+4}, {0x1.fe650cf5014aep+1, 0x0p+0},
     0, 0x1.1035e4c6ef9ebp-3, 0x1.117ea73621ca4p-2},
    {false, {0x1.0aca4faeb062bp+0, 0x1.5fcca19ea0293p+4}, {0x1.02b293ebac18bp+2, 0x1.5fcca19ea0293p+4},
     0, 0x1.f6aa86d236ccap-1, 0x1p+0},
    {true, {0x1.02b293ebac177p+2, 0x1.5fcca19ea0293p+4}, {0x1.00f28d33165f1p+3, 0x1.2p+4},
     -0x1.a827999fcef56p-2, 0x0p+0, 0x1p+0},
    {false, {0x1.00f28d33165f1p+3, 0x1.2p+4}, {0x1.00f28d33165f1p+3, 0x1.8p+3},
     0, 0x0p+0, 0x1p+0},
    {true, {0x1.00f28d33165f1p+3, 0x1.7fffffffffff4p+3}, {0x1.02b293ebac192p+2, 0x1.0066bcc2bfadap+3},
     -0x1.a827999fcef09p-2, 0x0p+0, 0x1p+0},
    {false, {0x1.02b293ebac18bp+2, 0x1.0066bcc2bfadap+3}, {0x1.0aca4faeb062bp+0, 0x1.0066bcc2bfadap+3},
     0, 0x0p+0, 0x1.2aaf25b9266abp-6},
    {false, {0x1.fe650cf5014aep+1, 0x1.ep+4}, {0x1.fe650cf5014aep+1, 0x0p+0},
     0, 0x1.7740ac64ef1aep-1, 0x1.8036cb12885c7p-1},
};
constexpr double kNarrowSideStepover = 0.26514342822009662;
// Spacing of the points Clipper gets: their chords stray under 1e-6 from the ring's arcs of
// radius 4.
constexpr double kNarrowSideSampleStep = 4e-3;
// The areas taken off differ by 5e-5 where Clipper's chords stand for arcs.
constexpr double kNarrowSideAreaRoom = 1e-4;

TEST(PocketRingOffset, ASideShorterThanTwiceTheStepoverLeavesTheOneRingACornerBesideIt)
{
    ToleranceScope tolerance{kOperationTolerance};
    ContourPtr ring = carrierRing(kNarrowSideRing);
    // The corner lies off the stepover by up to the point tolerance.
    expectOneLoopAStepoverIn(ring.get(),
                             {kNarrowSideStepover, geo_point_tolerance(), kNarrowSideSampleStep, kNarrowSideAreaRoom});
}

} // namespace pocket_ring_offset_test
