// A pocket ring offset a stepover inwards where a short arc rounds one of its corners: the offset
// of that arc, trimmed at both ends by its neighbours' offsets, is shorter than the distance a
// loop closes across, and must stay part of the one ring. Checked against Clipper's offset.
#include "ClipperReference.h"

#include "../kernel/ToleranceScope.h"
#include "geometry/cam/ContourQueries.h"
#include "geometry/cam/Offset.h"
#include "geometry/cam/ReturnCodes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace pocket_ring_offset_test {

// A use of the ring: a line, or the arc through the middle point, from a to b.
struct RingUse {
    bool arc;
    geo_point a, middle, b;
};

// One ring of the pocket of polyline_fullcircle-r1.9in.job at the polyline operation's kernel
// tolerance, as its rings reached the island's lower side; the last use is the short arc.
const RingUse kRing[] = {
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
    ContourPtr ring(cam_contour_new(nullptr, nullptr));
    for (const RingUse& u : kRing)
        cam_contour_push_edge(ring.get(), u.arc ? geo_edge_new_arc_3pt(&u.a, &u.middle, &u.b) : geo_edge_new_line(&u.a, &u.b),
                              0);
    ring->closed = 1;
    cam_contour_update_bbox(ring.get());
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

} // namespace pocket_ring_offset_test
