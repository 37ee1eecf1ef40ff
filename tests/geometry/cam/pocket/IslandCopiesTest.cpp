// The rest of a pocket level where the rings split round an island: a square ring about a round
// island of many sides, the next regions its offset in by the step less the island. Worked out
// from the operands whose copied island runs were cut short, the rest (the ring shrunk by the
// tool radius, less the island, less the next regions grown by the radius) must be the same
// pieces, use for use, as from the whole operands; and the runs must have been cut short.
#include "tests/geometry/cam/Shapes.h"

#include "tests/geometry/kernel/ToleranceScope.h"
#include "geometry/cam/boolean/Boolean.h"
#include "geometry/cam/model/ContourQueries.h"
#include "geometry/cam/offset/Offset.h"
#include "geometry/cam/offset/RegionLists.h"
#include "geometry/cam/pocket/IslandCopies.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

namespace island_copies_test {

constexpr double kRadius = 0.5, kStep = 0.6, kIslandRadius = 31;

struct LevelCase {
    const char* name;
    int sides;
    double ringHalf;  // the ring, a square about the island's centre
    double slotWidth; // of a slot cut into the island towards a corner of the ring (0: none)
    friend std::ostream& operator<<(std::ostream& os, const LevelCase& c) { return os << c.name; }
};

const LevelCase kLevels[] = {
    // The next ring's sides dip into the island: eight necks.
    {"ring_splitting_round_a_240_gon", 240, 31.9, 0},
    {"ring_splitting_round_a_960_gon", 960, 31.9, 0},
    // A slot a few hundredths wider than the tool faces the corner: the tool centre's island
    // runs a few hundredths beside itself there, and the next region enters between.
    {"ring_splitting_round_a_slotted_480_gon", 480, 31.9, 2 * kRadius + 0.04},
};

// The island's material outline, clockwise: the polygon, with a slot of the width cut in 8
// deep from the rim at 45 degrees.
std::vector<geo_point> islandPoints(const LevelCase& c)
{
    const double slotAt = M_PI / 4, half = c.slotWidth / 2 / kIslandRadius;
    std::vector<geo_point> pts;
    for (int i = 0; i < c.sides; ++i) {
        const double a = 2 * M_PI * i / c.sides;
        if (c.slotWidth > 0 && std::fabs(a - slotAt) < half)
            continue;
        pts.push_back({kIslandRadius * std::cos(a), kIslandRadius * std::sin(a)});
        if (c.slotWidth > 0 && a < slotAt - half && 2 * M_PI * (i + 1) / c.sides > slotAt - half) {
            const geo_point u = {std::cos(slotAt), std::sin(slotAt)}, n = {-u.y, u.x};
            const double h = c.slotWidth / 2, deep = kIslandRadius - 8;
            for (const auto& [along, side] : {std::pair{kIslandRadius, -h}, std::pair{deep, -h}, std::pair{deep, h},
                                              std::pair{kIslandRadius, h}})
                pts.push_back({along * u.x + side * n.x, along * u.y + side * n.y});
        }
    }
    return reversed(pts);
}

std::vector<geo_point> square(double half)
{
    return rectangle(-half, -half, half, half);
}

// The rest pieces: the ring's square shrunk by the radius less the island, less the next
// regions grown by the radius.
RegionListPtr restOf(const cam_region* ring, const geo_list* next)
{
    const double half = cam_region_outer(ring)->box.xmax - kRadius;
    RegionPtr shrunkSquare(regionOf({polygonContour(square(half))}));
    RegionListPtr shrunk(geo_list_new()), grown(geo_list_new()), rest(geo_list_new());
    cam_region* pieces = shrunkSquare.get();
    for (geo_list_node* n = geo_list_second(ring->contours); n; n = geo_node_next(n)) {
        RegionPtr hole(cam_region_of_contour_copy(static_cast<cam_contour*>(geo_node_data(n)), true));
        cam_region_subtract(pieces, hole.get(), shrunk.get());
    }
    for (geo_list_node* n = geo_list_first(next); n; n = geo_node_next(n))
        cam_region_offset(static_cast<cam_region*>(geo_node_data(n)), kRadius, grown.get());
    for (geo_list_node* n = geo_list_first(shrunk.get()); n; n = geo_node_next(n))
        cam_region_subtract_list(static_cast<cam_region*>(geo_node_data(n)), grown.get(), rest.get());
    return rest;
}

class IslandCopies : public ::testing::TestWithParam<LevelCase> {};

TEST_P(IslandCopies, TheRestFromRunsCutShortIsTheRestFromTheWholeIsland)
{
    const LevelCase& c = GetParam();
    ToleranceScope scope{1e-6};
    RegionPtr material(regionOf({polygonContour(square(36)), polygonContour(islandPoints(c))}));
    RegionListPtr centres(geo_list_new());
    ASSERT_EQ(cam_region_offset(material.get(), -kRadius, centres.get()), CAM_OK);
    ASSERT_EQ(geo_list_count(centres.get()), 1);
    const cam_contour* island =
        static_cast<cam_contour*>(geo_node_data(geo_list_second(static_cast<cam_region*>(geo_list_first_data(centres.get()))->contours)));
    RegionPtr ring(regionOf({polygonContour(square(c.ringHalf)), cam_contour_copy_span(island, nullptr, nullptr)}));
    RegionPtr nextSquare(regionOf({polygonContour(square(c.ringHalf - kStep))}));
    RegionPtr hole(cam_region_of_contour_copy(island, true));
    RegionListPtr next(cam_region_subtract(nextSquare.get(), hole.get(), nullptr));
    ASSERT_EQ(geo_list_count(next.get()), 4);

    cam_island_copies copies;
    ASSERT_TRUE(cam_island_copies_find(ring.get(), next.get(), &copies));
    cam_region* shortRaw = nullptr;
    RegionListPtr shortNext(geo_list_new());
    bool shortened = false;
    ASSERT_TRUE(cam_rest_operands_shortened(copies, ring.get(), next.get(), kRadius, &shortRaw, shortNext.get(), &shortened));
    RegionPtr shortRing(shortRaw);
    ASSERT_TRUE(shortened);
    const int islandUses = geo_list_count(island->uses);
    const int shortUses = geo_list_count(static_cast<cam_contour*>(geo_node_data(geo_list_second(shortRing->contours)))->uses);
    EXPECT_LT(shortUses, islandUses / 2);

    const RegionListPtr whole = restOf(ring.get(), next.get());
    const RegionListPtr cut = restOf(shortRing.get(), shortNext.get());
    ASSERT_GE(geo_list_count(whole.get()), 8);
    ASSERT_EQ(geo_list_count(cut.get()), geo_list_count(whole.get()));
    for (geo_list_node *a = geo_list_first(whole.get()), *b = geo_list_first(cut.get()); a && b;
         a = geo_node_next(a), b = geo_node_next(b)) {
        const cam_contour* p = cam_region_outer(static_cast<cam_region*>(geo_node_data(a)));
        const cam_contour* q = cam_region_outer(static_cast<cam_region*>(geo_node_data(b)));
        ASSERT_EQ(geo_list_count(q->uses), geo_list_count(p->uses));
        for (int k = 0; k < geo_list_count(p->uses); ++k) {
            const geo_point s = startOf(useAt(p, k)), t = startOf(useAt(q, k));
            EXPECT_EQ(s.x, t.x);
            EXPECT_EQ(s.y, t.y);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, IslandCopies, testing::ValuesIn(kLevels),
                         [](const testing::TestParamInfo<LevelCase>& info) { return std::string(info.param.name); });

} // namespace island_copies_test
