// A pocket ring offset a stepover inwards where a short arc rounds one of its corners: the offset
// of that arc, trimmed at both ends by its neighbours' offsets, is shorter than the distance a
// loop closes across, and must stay part of the one ring. Checked against Clipper's offset.
#include "tests/geometry/cam/ClipperReference.h"

#include "tests/geometry/kernel/ToleranceScope.h"
#include "geometry/cam/model/ContourQueries.h"
#include "geometry/cam/offset/Offset.h"
#include "geometry/cam/model/ReturnCodes.h"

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

TEST(PocketRingOffset, AShortCornerArcStaysInTheOneRingAStepoverIn)
{
    ToleranceScope tolerance{kOperationTolerance};
    ContourPtr ring = ringOfUses(kRing);
    ContourListPtr loops(geo_list_new());
    ASSERT_EQ(cam_contour_offset(ring.get(), -kStepover, loops.get()), CAM_OK);
    ASSERT_EQ(geo_list_count(loops.get()), 1);
    const auto* loop = static_cast<const cam_contour*>(geo_list_first_data(loops.get()));
    EXPECT_TRUE(loop->closed);
    // Every point of the ring a stepover from the one it came from; a corner cut across the
    // short arc's piece comes nearer.
    for (const geo_point& p : contourSamples(loop, kStepover / 4)) {
        geo_point foot;
        cam_contour_pos pos;
        ASSERT_TRUE(cam_contour_nearest_point(ring.get(), &p, true, &pos, &foot));
        EXPECT_NEAR(geo_point_dist(&p, &foot), kStepover, 1e-9) << p.x << " " << p.y;
    }
    // What the offset takes off the ring's area, as Clipper takes it off the ring's points.
    const ClipperLib::Paths source{toClipper(contourSamples(ring.get(), kSampleStep))};
    const double clipperLoss = clipperArea(source) - clipperArea(clipperGrow(source, -kStepover));
    EXPECT_NEAR(cam_contour_area(ring.get()) - cam_contour_area(loop), clipperLoss, 1e-6);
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

} // namespace pocket_ring_offset_test
