// Untangling raw offsets made by hand: crossings become partner vertices, each side is judged
// by its distance from the source, and the valid stretches come back as loops. The areas are
// checked against Clipper's offsets of the same polygons.
#include "tests/geometry/cam/ClipperReference.h"

#include "tests/geometry/kernel/ToleranceScope.h"
#include "geometry/cam/model/ContourQueries.h"
#include "geometry/cam/offset/Offset.h"
#include "geometry/cam/offset/OffsetResults.h"
#include "geometry/cam/offset/RawOffset.h"
#include "geometry/cam/model/ReturnCodes.h"
#include "geometry/cam/offset/Untangle.h"
#include "geometry/kernel/Memory.h"
#include "geometry/kernel/Point.h"
#include "geometry/kernel/Tolerance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

namespace untangle_test {

constexpr double kPi = 3.141592653589793;
// Clipper's largest chord deviation from a true arc, in drawing units.
constexpr double kArcTolerance = 1e-3;

geo_point rightNormal(const geo_point& a, const geo_point& b)
{
    geo_point t = {b.x - a.x, b.y - a.y};
    geo_vec_normalize(&t, &t);
    return {t.y, -t.x};
}

geo_point moved(const geo_point& p, const geo_point& n, double d)
{
    return {p.x + d * n.x, p.y + d * n.y};
}

void pushEdge(cam_contour* c, geo_edge* edge)
{
    cam_edge_use* use = cam_edge_use_new(c, edge, 1);
    if (!cam_contour_push_use(c, use, 0))
        cam_edge_use_free(use);
}

// The raw offset of a closed line polygon to the right of its travel by d, as the offsetting
// makes it: every side moved by d, an arc about the vertex at each corner turning left (it
// opens up on the right), and a new piece after each corner turning right (the offsets of its
// two sides cross there).
geo_list* handRawOffset(const std::vector<geo_point>& pts, double d)
{
    const size_t n = pts.size();
    geo_list* pieces = geo_list_new();
    cam_contour* piece = nullptr;
    for (size_t i = 0; i < n; ++i) {
        const geo_point& a = pts[i];
        const geo_point& b = pts[(i + 1) % n];
        const geo_point& c = pts[(i + 2) % n];
        const geo_point n1 = rightNormal(a, b), n2 = rightNormal(b, c);
        if (!piece) {
            piece = cam_contour_new(nullptr, nullptr);
            geo_list_append(pieces, piece);
        }
        const geo_point s = moved(a, n1, d), e = moved(b, n1, d);
        pushEdge(piece, geo_edge_new_line(&s, &e));
        const geo_point ab = {b.x - a.x, b.y - a.y}, bc = {c.x - b.x, c.y - b.y};
        if (geo_vec_cross(&ab, &bc) > 0) {
            const geo_point f = moved(b, n2, d);
            pushEdge(piece, geo_edge_new_arc_center(&b, &e, &f, 1));
        } else if (i + 1 < n) {
            piece = nullptr;
        }
    }
    for (geo_list_node* k = geo_list_first(pieces); k; k = geo_node_next(k)) {
        auto* c = static_cast<cam_contour*>(geo_node_data(k));
        cam_contour_update_closed(c);
        cam_contour_update_bbox(c);
    }
    return pieces;
}

struct UntangleCase {
    const char* name;
    std::vector<geo_point> pts; // travelled so that the offset lies on the right
    double d;
    int loops;
};

std::ostream& operator<<(std::ostream& os, const UntangleCase& c)
{
    return os << "{ " << c.name << ", d: " << c.d << " }";
}

double totalArea(const geo_list* loops)
{
    double area = 0;
    for (geo_list_node* n = geo_list_first(loops); n; n = geo_node_next(n))
        area += std::fabs(cam_contour_area(static_cast<cam_contour*>(geo_node_data(n))));
    return area;
}

double perimeter(const std::vector<geo_point>& pts)
{
    double length = 0;
    for (size_t i = 0; i < pts.size(); ++i)
        length += geo_point_dist(&pts[i], &pts[(i + 1) % pts.size()]);
    return length;
}

// What Clipper keeps of the polygon's side: grown by d when the polygon runs counter-clockwise
// (its right is outside), shrunk by d when it runs clockwise.
double clipperOffsetArea(const std::vector<geo_point>& pts, double d, double sourceArea)
{
    const bool clockwise = sourceArea < 0;
    const std::vector<geo_point> ccw = clockwise ? reversed(pts) : pts;
    return clipperArea(clipperGrow({toClipper(ccw)}, clockwise ? -d : d));
}

const std::vector<geo_point> kL = {{0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 10}, {0, 10}};
// Two 4 by 4 squares joined by a neck 1 wide and 2 long.
const std::vector<geo_point> kNeck = {{0, 0}, {4, 0}, {4, 1.5}, {6, 1.5}, {6, 0}, {10, 0},
                                      {10, 4}, {6, 4}, {6, 2.5}, {4, 2.5}, {4, 4}, {0, 4}};
// A slot 2 wide and 8 deep in a 10 by 10 square.
const std::vector<geo_point> kSlot = {{0, 0}, {10, 0}, {10, 10}, {6, 10}, {6, 2}, {4, 2}, {4, 10}, {0, 10}};

// The raw offset of the source by d as the offset from pieces makes it.
geo_list* rawOffsetOf(const cam_contour* source, double d, const cam_offset_options* options)
{
    std::unique_ptr<geo_list, void (*)(geo_list*)> working(geo_list_new(), [](geo_list* l) {
        geo_list_delete_with(l, geo_free_data);
    });
    std::unique_ptr<geo_list, void (*)(geo_list*)> pieceOverrides(geo_list_new(), [](geo_list* l) {
        geo_list_delete_with(l, geo_free_data);
    });
    geo_list* uses = cam_contour_offset_copy(source, d, nullptr, working.get());
    geo_list* pieces = uses ? cam_contour_offset_pieces(source, uses, d, working.get(), pieceOverrides.get()) : nullptr;
    geo_list* raw = pieces ? cam_contour_offset_raw(pieces, d, options, pieceOverrides.get()) : nullptr;
    geo_list_delete_with(pieces, cam_contour_free);
    return raw;
}

class Untangling : public testing::TestWithParam<double> {
protected:
    ToleranceScope tolerance{GetParam()};
};

TEST_P(Untangling, HandMadeRawOffsetsGiveClippersLoops)
{
    const UntangleCase cases[] = {
        {"square, outward: one closed raw loop crossing nothing", rectangle(0, 0, 10, 10), 1, 1},
        {"square, inward", reversed(rectangle(0, 0, 10, 10)), 2, 1},
        {"square, inward past its middle", reversed(rectangle(0, 0, 10, 10)), 6, 0},
        {"L shape, outward round its concave corner", kL, 1, 1},
        {"L shape, inward", reversed(kL), 1, 1},
        {"neck, inward by more than half its width", reversed(kNeck), 0.6, 2},
        {"neck, inward by less than half its width", reversed(kNeck), 0.4, 1},
        {"slot, outward closing it", kSlot, 1.5, 1},
        {"slot, outward leaving it open", kSlot, 0.5, 1},
        {"slot, inward", reversed(kSlot), 0.5, 1},
    };
    for (const UntangleCase& c : cases) {
        ContourPtr source(polygonContour(c.pts));
        ContourListPtr raw(handRawOffset(c.pts, c.d));
        cam_contours_untangle(source.get(), c.d, nullptr, raw.get());
        cam_known_orientations known;
        ContourListPtr loops(cam_contours_offset_to_loops(raw.get(), nullptr, false, &known));
        ASSERT_EQ(geo_list_count(loops.get()), c.loops) << c.name;
        // Each loop's orientation as handed on is the one it has as it stands.
        ASSERT_EQ(known.size(), static_cast<size_t>(c.loops)) << c.name;
        for (geo_list_node* n = geo_list_first(loops.get()); n; n = geo_node_next(n)) {
            const auto* loop = static_cast<cam_contour*>(geo_node_data(n));
            EXPECT_TRUE(loop->closed) << c.name;
            EXPECT_TRUE(cam_offset_result_is_valid(source.get(), loop, c.d, nullptr)) << c.name;
            const auto found = std::find_if(known.begin(), known.end(),
                                            [loop](const cam_known_orientation& k) { return k.loop == loop; });
            ASSERT_NE(found, known.end()) << c.name;
            EXPECT_EQ(found->orientation, cam_contour_orientation(loop)) << c.name;
        }
        const double reference = clipperOffsetArea(c.pts, c.d, cam_contour_area(source.get()));
        EXPECT_NEAR(totalArea(loops.get()), reference, kArcTolerance * perimeter(c.pts)) << c.name;
        for (geo_list_node* n = geo_list_first(raw.get()); n; n = geo_node_next(n))
            EXPECT_EQ(static_cast<cam_contour*>(geo_node_data(n))->vertices, nullptr) << c.name;
    }
}

TEST_P(Untangling, LShapeOutwardCrossesOnceAndDropsTheSmallLoop)
{
    ContourPtr source(polygonContour(kL));
    ContourListPtr raw(handRawOffset(kL, 1));
    ASSERT_EQ(geo_list_count(raw.get()), 2);
    cam_contours_untangle(source.get(), 1, nullptr, raw.get());
    // Each piece: its end vertices and the crossing at (5, 5), valid before it on the first
    // piece and after it on the second.
    auto* first = static_cast<cam_contour*>(geo_list_first_data(raw.get()));
    auto* second = static_cast<cam_contour*>(geo_list_last_data(raw.get()));
    ASSERT_EQ(geo_list_count(first->vertices), 3);
    ASSERT_EQ(geo_list_count(second->vertices), 3);
    auto* cross = static_cast<cam_isect_vertex*>(geo_node_data(geo_list_second(first->vertices)));
    EXPECT_NEAR(cross->point.x, 5, 1e-9);
    EXPECT_NEAR(cross->point.y, 5, 1e-9);
    ASSERT_NE(cross->partner, nullptr);
    EXPECT_EQ(cross->partner->use->contour, second);
    EXPECT_EQ(cross->flags & CAM_ISECT_SIDES, std::uint32_t{CAM_ISECT_BEFORE_OUT | CAM_ISECT_AFTER_IN});
    EXPECT_EQ(cross->partner->flags & CAM_ISECT_SIDES, std::uint32_t{CAM_ISECT_BEFORE_IN | CAM_ISECT_AFTER_OUT});
    ContourListPtr loops(cam_contours_offset_to_loops(raw.get(), nullptr));
    ASSERT_EQ(geo_list_count(loops.get()), 1);
    // The L's 64, strips 1 wide along its 40 less the square where two strips overlap at the
    // concave corner, and five quarter circles of radius 1.
    EXPECT_NEAR(totalArea(loops.get()), 64 + 40 - 1 + 5 * kPi / 4, 1e-9);
}

TEST_P(Untangling, HitAtAJointOfConsecutiveUsesMakesNoVertex)
{
    ContourListPtr contours(geo_list_new());
    geo_list_append(contours.get(), polygonContour({{0, 0}, {5, 0}, {5, 5}, {0, 5}}, false));
    ASSERT_TRUE(cam_contours_make_vertices(contours.get(), true, false));
    EXPECT_EQ(static_cast<cam_contour*>(geo_list_first_data(contours.get()))->vertices, nullptr);
}

TEST_P(Untangling, NearPairAboutAJointCollapsesToOneVertex)
{
    const double gap = 5 * geo_numeric_tolerance();
    struct NearPairCase {
        const char* name;
        std::vector<geo_point> path; // two lines, the second beginning near the first's end
        int left;
    };
    const NearPairCase cases[] = {
        {"a step of 5 n at the joint", {{0, 0}, {5, 0}, {5, gap}, {10, gap}}, 1},
        {"a straight joint", {{0, 0}, {5, 0}, {5, 0}, {10, 0}}, 1},
    };
    for (const NearPairCase& c : cases) {
        ContourPtr path(cam_contour_new(nullptr, nullptr));
        pushEdge(path.get(), geo_edge_new_line(&c.path[0], &c.path[1]));
        pushEdge(path.get(), geo_edge_new_line(&c.path[2], &c.path[3]));
        ContourPtr across(polygonContour({{5, -1}, {5, 1}}, false));
        // The crossing line passes through the joint: each use of the path hits it.
        cam_edge_use* a = useAt(path.get(), 0);
        cam_edge_use* b = cam_contour_last_use(path.get());
        cam_edge_use* line = cam_contour_first_use(across.get());
        const geo_param ta = cam_edge_use_end_param(a), tb = cam_edge_use_start_param(b);
        const geo_point pa = {5, 0}, pb = c.path[2];
        geo_param la = {0.5, 0}, lb = {0.5 + pb.y / 2, 0};
        ASSERT_NE(cam_isect_vertex_new(a, &ta, line, &la, CAM_ISECT_KIND_PLAIN, &pa), nullptr);
        ASSERT_NE(cam_isect_vertex_new(b, &tb, line, &lb, CAM_ISECT_KIND_PLAIN, &pb), nullptr);
        ASSERT_EQ(geo_list_count(path->vertices), 2) << c.name;
        for (int k = 0; k < 3 && cam_contour_settle_offset_vertices(path.get()); ++k) {
        }
        EXPECT_EQ(geo_list_count(path->vertices), c.left) << c.name;
        EXPECT_EQ(geo_list_count(across->vertices), c.left) << c.name;
        cam_contour_clear_vertices(path.get());
        cam_contour_clear_vertices(across.get());
    }
}

TEST_P(Untangling, DuplicateAtOnePlaceKeepsTheVertexWhoseSidesAreKnown)
{
    ContourPtr path(polygonContour({{0, 0}, {10, 0}}, false));
    ContourPtr across(polygonContour({{5, -1}, {5, 1}}, false));
    cam_edge_use* use = cam_contour_first_use(path.get());
    cam_edge_use* line = cam_contour_first_use(across.get());
    const geo_param t = {0.5, 0};
    const geo_point p = {5, 0};
    cam_isect_vertex* plain = cam_isect_vertex_new(use, &t, line, &t, CAM_ISECT_KIND_PLAIN, &p);
    cam_isect_vertex* sided = cam_isect_vertex_new(use, &t, line, &t, CAM_ISECT_KIND_OUT_IN, &p);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(sided, nullptr);
    EXPECT_EQ(cam_isect_duplicate_choice(plain, sided), plain);
    EXPECT_EQ(cam_isect_duplicate_choice(sided, plain), plain);
    EXPECT_TRUE(cam_contour_settle_offset_vertices(path.get()));
    ASSERT_EQ(geo_list_count(path->vertices), 1);
    EXPECT_EQ(geo_list_first_data(path->vertices), sided);
    EXPECT_EQ(geo_list_count(across->vertices), 1);
    EXPECT_FALSE(cam_contour_settle_offset_vertices(path.get()));
    cam_contour_clear_vertices(path.get());
    cam_contour_clear_vertices(across.get());
}

TEST_P(Untangling, VerticesCompareInTravelOrderWhicheverWayTheirUseRuns)
{
    struct CompareCase {
        const char* name;
        bool reversed; // the path's uses run against their edges
        int useA;
        double ta;
        int useB;
        double tb;
        int order;
    };
    const double nudge = 0.5 * geo_numeric_tolerance();
    const CompareCase cases[] = {
        {"earlier on one use", false, 0, 0.25, 0, 0.75, -1},
        {"later on one use", false, 0, 0.75, 0, 0.25, 1},
        {"within the tolerance on one use", false, 0, 0.5, 0, 0.5 + nudge, 0},
        {"earlier on a reversed use", true, 0, 0.75, 0, 0.25, -1},
        {"later on a reversed use", true, 0, 0.25, 0, 0.75, 1},
        {"on the use before", false, 0, 0.5, 1, 0.5, -1},
        {"on the use after", false, 1, 0.5, 0, 0.5, 1},
        {"the end of one use and the start of the next", false, 0, 1, 1, 0, 0},
    };
    for (const CompareCase& c : cases) {
        ContourPtr path(polygonContour({{0, 0}, {4, 0}, {4, 4}, {0, 4}}, false));
        if (c.reversed)
            cam_contour_reverse(path.get());
        const geo_param pa = {c.ta, 0}, pb = {c.tb, 0};
        cam_isect_vertex* a =
            cam_isect_vertex_new(useAt(path.get(), c.useA), &pa, nullptr, nullptr, CAM_ISECT_KIND_PLAIN, nullptr);
        cam_isect_vertex* b =
            cam_isect_vertex_new(useAt(path.get(), c.useB), &pb, nullptr, nullptr, CAM_ISECT_KIND_PLAIN, nullptr);
        ASSERT_TRUE(a && b) << c.name;
        EXPECT_EQ(cam_isect_vertex_compare(a, b), c.order) << c.name;
        EXPECT_EQ(cam_isect_vertex_compare(b, a), -c.order) << c.name;
        cam_contour_clear_vertices(path.get());
    }
}

// The path (0,0) -> (4,0) -> (4,4) -> (0,4) with a vertex on its first use and one at (4,2).
TEST_P(Untangling, SamplesLieOnTheStretchesBesideAVertex)
{
    struct SampleCase {
        const char* name;
        bool closed;
        double firstAt; // the first vertex's parameter on the first use
        int vertexIndex;
        bool before;
        bool exists;
        geo_point sample;
    };
    const SampleCase cases[] = {
        {"before the first, from the start of an open path", false, 0.5, 0, true, true, {1, 0}},
        {"after the first, up to the end of its use", false, 0.5, 0, false, true, {4, 0}},
        {"before the second, from the end of the use before", false, 0.5, 1, true, true, {4, 0}},
        {"after the second, to the end of its use", false, 0.5, 1, false, true, {4, 3}},
        {"before the start of an open path", false, 0, 0, true, false, {0, 0}},
        {"after the first at the start, on its use", false, 0, 0, false, true, {4, 0}},
        {"before the start of a closed path, round the seam", true, 0, 0, true, true, {0, 2}},
    };
    for (const SampleCase& c : cases) {
        ContourPtr path(polygonContour({{0, 0}, {4, 0}, {4, 4}, {0, 4}}, c.closed));
        cam_contour_update_closed(path.get());
        const geo_param first = {c.firstAt, 0}, half = {0.5, 0};
        cam_isect_vertex_new(useAt(path.get(), 0), &first, nullptr, nullptr, CAM_ISECT_KIND_PLAIN, nullptr);
        cam_isect_vertex_new(useAt(path.get(), 1), &half, nullptr, nullptr, CAM_ISECT_KIND_PLAIN, nullptr);
        geo_list_node* node = c.vertexIndex ? geo_list_second(path->vertices) : geo_list_first(path->vertices);
        geo_point s = {-1, -1};
        const bool made = c.before ? cam_isect_sample_before(node, &s) : cam_isect_sample_after(node, &s);
        EXPECT_EQ(made, c.exists) << c.name;
        if (made) {
            EXPECT_NEAR(s.x, c.sample.x, 1e-9) << c.name;
            EXPECT_NEAR(s.y, c.sample.y, 1e-9) << c.name;
        }
        cam_contour_clear_vertices(path.get());
    }
}

TEST_P(Untangling, EndVerticesOpenAndCloseTheValidStretch)
{
    // Beside the bottom of the square at distance 1: valid at both ends; pulled in, invalid.
    ContourPtr square(polygonContour(rectangle(0, 0, 10, 10)));
    struct EndCase {
        const char* name;
        double y;
        std::uint32_t first, last;
    };
    const EndCase cases[] = {
        {"at the distance", -1, CAM_ISECT_BEFORE_IN | CAM_ISECT_AFTER_OUT, CAM_ISECT_BEFORE_OUT | CAM_ISECT_AFTER_IN},
        {"too near", -0.5, CAM_ISECT_BEFORE_OUT | CAM_ISECT_AFTER_IN, CAM_ISECT_BEFORE_IN | CAM_ISECT_AFTER_OUT},
    };
    for (const EndCase& c : cases) {
        ContourPtr path(polygonContour({{2, c.y}, {8, c.y}}, false));
        cam_contour_add_offset_end_vertices(path.get(), cam_nearest_uses(square.get()), 1, nullptr);
        ASSERT_EQ(geo_list_count(path->vertices), 2) << c.name;
        EXPECT_EQ(static_cast<cam_isect_vertex*>(geo_list_first_data(path->vertices))->flags, c.first) << c.name;
        EXPECT_EQ(static_cast<cam_isect_vertex*>(geo_list_last_data(path->vertices))->flags, c.last) << c.name;
        cam_contour_clear_vertices(path.get());
    }
}

TEST_P(Untangling, TheEndVertexOfAClosedContourGoesLastThoughItLiesWhereTheFirstStarts)
{
    ContourPtr square(polygonContour(rectangle(0, 0, 10, 10)));
    struct ClosedCase {
        const char* name;
        bool crossingAtStart; // a vertex already sits at the start of the first use
    };
    const ClosedCase cases[] = {{"ring crossing nothing", false}, {"ring with a vertex at its start", true}};
    for (const ClosedCase& c : cases) {
        ContourPtr ring(polygonContour(rectangle(-1, -1, 11, 11)));
        cam_contour_update_closed(ring.get());
        ASSERT_TRUE(ring->closed) << c.name;
        cam_edge_use* first = cam_contour_first_use(ring.get());
        cam_edge_use* last = cam_contour_last_use(ring.get());
        const geo_param start = cam_edge_use_start_param(first), middle = {0.5, 0};
        if (c.crossingAtStart) {
            ASSERT_NE(cam_isect_vertex_new(first, &start, nullptr, nullptr, CAM_ISECT_KIND_PLAIN, nullptr), nullptr);
        }
        ASSERT_NE(cam_isect_vertex_new(last, &middle, nullptr, nullptr, CAM_ISECT_KIND_PLAIN, nullptr), nullptr);
        cam_contour_add_offset_end_vertices(ring.get(), cam_nearest_uses(square.get()), 1, nullptr);
        const auto* end = static_cast<cam_isect_vertex*>(geo_list_last_data(ring->vertices));
        const auto* before = static_cast<cam_isect_vertex*>(geo_node_data(geo_list_first(geo_node_next(ring->vertices))));
        ASSERT_EQ(geo_list_count(ring->vertices), 3) << c.name;
        EXPECT_EQ(end->use, last) << c.name;
        EXPECT_EQ(end->param.t, cam_edge_use_end_param(last).t) << c.name;
        EXPECT_EQ(before->param.t, 0.5) << c.name;
        EXPECT_EQ(static_cast<cam_isect_vertex*>(geo_list_first_data(ring->vertices))->use, first) << c.name;
        cam_contour_clear_vertices(ring.get());
    }
}

TEST_P(Untangling, ADonePartnerAtAContoursStartLeavesItAStartVertexOfItsOwn)
{
    // A valid raw line beside the square's bottom, and a second valid one starting in its middle,
    // crossing it there by hand: both stretches beside the crossing are valid, so the crossing is
    // done, its partner too. The partner sits at the second contour's start when the end vertices
    // are added and goes after them: the contour gets a start vertex of its own, else its stretch
    // would close no piece and be lost. In either order of the two contours in the list.
    ContourPtr square(polygonContour(rectangle(0, 0, 10, 10)));
    const cam_nearest_uses near(square.get());
    for (const bool crossedFirst : {true, false}) {
        const char* name = crossedFirst ? "the crossed contour first" : "the crossed contour last";
        ContourListPtr raw(geo_list_new());
        cam_contour* crossed = polygonContour({{2, -1}, {8, -1}}, false);
        cam_contour* starting = polygonContour({{5, -1}, {5, -3}}, false);
        for (cam_contour* c : crossedFirst ? std::vector{crossed, starting} : std::vector{starting, crossed}) {
            cam_contour_update_bbox(c);
            geo_list_append(raw.get(), c);
        }
        cam_edge_use* a = cam_contour_first_use(crossed);
        cam_edge_use* b = cam_contour_first_use(starting);
        const geo_param middle = {0.5, 0}, start = cam_edge_use_start_param(b);
        const geo_point p = {5, -1};
        ASSERT_NE(cam_isect_vertex_new(a, &middle, b, &start, CAM_ISECT_KIND_PLAIN, &p), nullptr) << name;
        cam_contours_untangle(near, 1, nullptr, raw.get(), true);
        ASSERT_EQ(geo_list_count(crossed->vertices), 2) << name;
        ASSERT_EQ(geo_list_count(starting->vertices), 2) << name;
        const auto* first = static_cast<cam_isect_vertex*>(geo_list_first_data(starting->vertices));
        const auto* end = static_cast<cam_isect_vertex*>(geo_list_last_data(starting->vertices));
        EXPECT_EQ(first->param.t, start.t) << name;
        EXPECT_EQ(first->partner, nullptr) << name;
        EXPECT_EQ(end->param.t, cam_edge_use_end_param(b).t) << name;
        EXPECT_EQ(end->partner, nullptr) << name;
        for (geo_list_node* n = geo_list_first(crossed->vertices); n; n = geo_node_next(n))
            EXPECT_FALSE(static_cast<cam_isect_vertex*>(geo_node_data(n))->flags & CAM_ISECT_DONE) << name;
    }
}

// The ends of every use of every loop, as travelled, in order.
std::vector<geo_point> loopEnds(const geo_list* loops)
{
    std::vector<geo_point> ends;
    for (geo_list_node* l = geo_list_first(loops); l; l = geo_node_next(l))
        for (geo_list_node* n = geo_list_first(static_cast<cam_contour*>(geo_node_data(l))->uses); n;
             n = geo_node_next(n)) {
            geo_point s = {0, 0}, e = {0, 0};
            cam_edge_use_start_point(static_cast<cam_edge_use*>(geo_node_data(n)), &s);
            cam_edge_use_end_point(static_cast<cam_edge_use*>(geo_node_data(n)), &e);
            ends.push_back(s);
            ends.push_back(e);
        }
    return ends;
}

TEST_P(Untangling, PiecesTakenDuringTheUntanglingMakeTheLoopsTakenAfterIt)
{
    // Raw contours beside the square: lines along its sides, and a line along its bottom crossed
    // by hand in its middle by one starting there, a crossing done with both its sides valid.
    // Contours with a done vertex, or partner to one, leave their pieces for later; the others
    // are taken early, and every loop comes out the same to the bit, in the same order.
    ContourPtr square(polygonContour(rectangle(0, 0, 10, 10)));
    const cam_nearest_uses near(square.get());
    const auto top = [] { return polygonContour({{8, 11}, {2, 11}}, false); };
    const auto right = [] { return polygonContour({{11, 2}, {11, 8}}, false); };
    struct EarlyCase {
        const char* name;
        bool crossing; // the crossed line and the one starting on it, between the other two
        int taken;     // contours whose pieces are taken early
        int loops;     // the line starting on the crossing loses its start vertex, and its piece
    };
    const EarlyCase cases[] = {
        {"every contour settled", false, 2, 2},
        {"a done crossing between settled contours", true, 2, 3},
    };
    for (const EarlyCase& c : cases) {
        std::vector<std::vector<geo_point>> results;
        for (const bool early : {false, true}) {
            ContourListPtr raw(geo_list_new());
            std::vector<cam_contour*> contours = {right()};
            if (c.crossing) {
                contours.push_back(polygonContour({{2, -1}, {8, -1}}, false));
                contours.push_back(polygonContour({{5, -1}, {5, -3}}, false));
            }
            contours.push_back(top());
            for (cam_contour* contour : contours) {
                cam_contour_update_bbox(contour);
                geo_list_append(raw.get(), contour);
            }
            if (c.crossing) {
                cam_edge_use* a = cam_contour_first_use(contours[1]);
                cam_edge_use* b = cam_contour_first_use(contours[2]);
                const geo_param middle = {0.5, 0}, start = cam_edge_use_start_param(b);
                const geo_point p = {5, -1};
                ASSERT_NE(cam_isect_vertex_new(a, &middle, b, &start, CAM_ISECT_KIND_PLAIN, &p), nullptr) << c.name;
            }
            cam_offset_early_pieces pieces;
            cam_contours_untangle(near, 1, nullptr, raw.get(), true, early ? &pieces : nullptr);
            if (early) {
                ASSERT_EQ(pieces.ranges.size(), contours.size()) << c.name;
                EXPECT_EQ(std::count_if(pieces.ranges.begin(), pieces.ranges.end(),
                                        [](const cam_offset_early_pieces::Range& r) { return r.begin >= 0; }),
                          c.taken)
                    << c.name;
            }
            ContourListPtr loops(
                cam_contours_offset_to_loops(raw.get(), nullptr, true, nullptr, early ? &pieces : nullptr));
            EXPECT_EQ(geo_list_count(loops.get()), c.loops) << c.name;
            results.push_back(loopEnds(loops.get()));
        }
        ASSERT_EQ(results[0].size(), results[1].size()) << c.name;
        for (size_t i = 0; i < results[0].size(); ++i)
            EXPECT_TRUE(geo_point_same_bits(&results[0][i], &results[1][i])) << c.name << ", end " << i;
    }
}

TEST_P(Untangling, PiecesAreTakenFromValidToValid)
{
    struct PredCase {
        const char* name;
        std::uint32_t v, w;
        bool taken;
    };
    const PredCase cases[] = {
        {"valid after, valid before", CAM_ISECT_AFTER_OUT, CAM_ISECT_BEFORE_OUT, true},
        {"valid after, invalid before", CAM_ISECT_AFTER_OUT, CAM_ISECT_BEFORE_IN, false},
        {"invalid after, valid before", CAM_ISECT_AFTER_IN, CAM_ISECT_BEFORE_OUT, false},
        {"valid into a shared stretch", CAM_ISECT_AFTER_OUT, CAM_ISECT_SAME_START, true},
        {"a shared stretch kept", CAM_ISECT_SAME_START, CAM_ISECT_SAME_END, true},
        {"out of a shared stretch", CAM_ISECT_SAME_END, CAM_ISECT_BEFORE_OUT, true},
        {"the copy of a shared stretch", CAM_ISECT_OPPOSITE_START, CAM_ISECT_OPPOSITE_END, false},
        {"plain vertices", CAM_ISECT_PLAIN, CAM_ISECT_PLAIN, false},
        {"out of the copy of a shared stretch, valid", CAM_ISECT_OPPOSITE_END | CAM_ISECT_AFTER_OUT,
         CAM_ISECT_BEFORE_OUT, true},
        {"out of the copy of a shared stretch, invalid", CAM_ISECT_OPPOSITE_END | CAM_ISECT_AFTER_IN,
         CAM_ISECT_BEFORE_OUT, false},
        {"into the copy of a shared stretch, invalid", CAM_ISECT_AFTER_OUT,
         CAM_ISECT_OPPOSITE_START | CAM_ISECT_BEFORE_IN, false},
    };
    ContourPtr path(polygonContour({{0, 0}, {10, 0}}, false));
    cam_edge_use* use = cam_contour_first_use(path.get());
    for (const PredCase& c : cases) {
        const cam_isect_vertex v = {{2, 0}, nullptr, use, {0.2, 0}, c.v};
        const cam_isect_vertex w = {{8, 0}, nullptr, use, {0.8, 0}, c.w};
        EXPECT_EQ(cam_piece_pred_offset(&v, &w), c.taken) << c.name;
        EXPECT_FALSE(cam_piece_pred_offset(&v, &v)) << c.name;
    }
}

TEST_P(Untangling, SliverLoopIsDropped)
{
    // A raw offset that is a closed loop of no area beside the square's bottom.
    ContourPtr square(polygonContour(rectangle(0, 0, 10, 10)));
    const double h = 0.25 * geo_point_tolerance();
    ContourListPtr raw(geo_list_new());
    cam_contour* sliver = polygonContour({{2, -1}, {8, -1}, {8, -1 - h}});
    cam_contour_update_closed(sliver);
    cam_contour_update_bbox(sliver);
    geo_list_append(raw.get(), sliver);
    cam_contours_untangle(square.get(), 1, nullptr, raw.get());
    ContourListPtr loops(cam_contours_offset_to_loops(raw.get(), nullptr));
    EXPECT_EQ(geo_list_count(loops.get()), 0);
}

TEST_P(Untangling, OpenLoopsContinuingOneAnotherAreJoined)
{
    // Two raw pieces along the bottom of the square, the second beginning where the first ends.
    ContourPtr square(polygonContour(rectangle(0, 0, 10, 10)));
    ContourListPtr raw(geo_list_new());
    for (const auto& pts : {std::vector<geo_point>{{1, -1}, {4, -1}}, std::vector<geo_point>{{4, -1}, {9, -1}}}) {
        cam_contour* c = polygonContour(pts, false);
        cam_contour_update_bbox(c);
        geo_list_append(raw.get(), c);
    }
    cam_contours_untangle(square.get(), 1, nullptr, raw.get());
    ContourListPtr loops(cam_contours_offset_to_loops(raw.get(), nullptr));
    ASSERT_EQ(geo_list_count(loops.get()), 1);
    EXPECT_NEAR(cam_contour_length(static_cast<cam_contour*>(geo_list_first_data(loops.get()))), 8, 1e-9);
}

TEST_P(Untangling, AStretchSharedFromAJointKeepsItsMarksOverTheCrossingThere)
{
    // Two sharp corners of raw offsets share the stretch from (5.5, 11.5) to (4.5, 11.5): one
    // turns onto it at its joint, the other leaves it at its joint. Those joints cross the other
    // contour there too; the shared stretch's marks stay, the crossings go.
    ContourPtr a(polygonContour({{6, 11.5}, {4.5, 11.5}, {4.5, 10}}, false));
    ContourPtr b(polygonContour({{5.5, 10}, {5.5, 11.5}, {4, 11.5}}, false));
    cam_contour_update_bbox(a.get());
    cam_contour_update_bbox(b.get());
    std::unique_ptr<geo_list, decltype(&geo_list_delete)> list(contourList({a.get(), b.get()}), geo_list_delete);
    ASSERT_TRUE(cam_contours_make_vertices(list.get(), false, false));
    for (cam_contour* c : {a.get(), b.get()})
        for (int k = 0; k < 10 && cam_contour_settle_offset_vertices(c); ++k) {
        }
    for (cam_contour* c : {a.get(), b.get()}) {
        std::vector<std::uint32_t> marks;
        for (geo_list_node* n = geo_list_first(c->vertices); n; n = geo_node_next(n))
            marks.push_back(static_cast<cam_isect_vertex*>(geo_node_data(n))->flags);
        EXPECT_EQ(marks, (std::vector<std::uint32_t>{CAM_ISECT_SAME_START, CAM_ISECT_SAME_END}));
        cam_contour_clear_vertices(c);
    }
}

TEST_P(Untangling, RawOffsetUntangledByHandGivesTheOffsetInEveryCornerMode)
{
    // The L offset outward by 1: the L's 64 and strips 1 wide along its 40 less their overlap at
    // the concave corner, and at each of the five convex corners a quarter circle (round), the
    // whole unit square (sharp), or the square less the triangle cut off across it (square).
    const double cut = 1 - std::tan(kPi / 8);
    const struct {
        int mode;
        double area;
    } cases[] = {
        {CAM_CORNER_MODE_ROUND, 64 + 40 - 1 + 5 * kPi / 4},
        {CAM_CORNER_MODE_SHARP, 64 + 40 - 1 + 5},
        {CAM_CORNER_MODE_SQUARE, 64 + 40 - 1 + 5 * (1 - cut * cut / 2)},
    };
    ContourPtr source(polygonContour(kL));
    for (const auto& c : cases) {
        cam_offset_options options;
        options.corner_mode = c.mode;
        ContourListPtr raw(rawOffsetOf(source.get(), 1, &options));
        ASSERT_NE(raw, nullptr);
        std::vector<int> uses;
        for (geo_list_node* n = geo_list_first(raw.get()); n; n = geo_node_next(n))
            uses.push_back(geo_list_count(static_cast<cam_contour*>(geo_node_data(n))->uses));
        cam_contours_untangle(source.get(), 1, &options, raw.get());
        ContourListPtr byHand(cam_contours_offset_to_loops(raw.get(), nullptr));
        ContourListPtr offset(geo_list_new());
        ASSERT_EQ(cam_contour_offset(source.get(), 1, &options, offset.get()), CAM_OK);
        ASSERT_EQ(geo_list_count(byHand.get()), 1) << c.mode;
        ASSERT_EQ(geo_list_count(offset.get()), 1) << c.mode;
        EXPECT_NEAR(totalArea(byHand.get()), c.area, 1e-9) << c.mode;
        EXPECT_NEAR(totalArea(offset.get()), c.area, 1e-9) << c.mode;
        // The raw contours are kept as they were.
        std::vector<int> after;
        for (geo_list_node* n = geo_list_first(raw.get()); n; n = geo_node_next(n))
            after.push_back(geo_list_count(static_cast<cam_contour*>(geo_node_data(n))->uses));
        EXPECT_EQ(after, uses) << c.mode;
    }
}

TEST_P(Untangling, SharpCornersOverlappingTwiceKeepTheOffset)
{
    // The slot 2 wide offset outward by 1.5 with sharp corners: the corners beside the slot
    // overlap each other and the slot's offsets overlap twice; the slot fills and the offset is
    // the 13 by 13 square.
    ContourPtr source(polygonContour(kSlot));
    cam_offset_options options;
    options.corner_mode = CAM_CORNER_MODE_SHARP;
    ContourListPtr raw(rawOffsetOf(source.get(), 1.5, &options));
    ASSERT_NE(raw, nullptr);
    cam_contours_untangle(source.get(), 1.5, &options, raw.get());
    ContourListPtr loops(cam_contours_offset_to_loops(raw.get(), nullptr));
    ASSERT_EQ(geo_list_count(loops.get()), 1);
    const auto* loop = static_cast<cam_contour*>(geo_list_first_data(loops.get()));
    EXPECT_TRUE(loop->closed);
    EXPECT_NEAR(cam_contour_area(loop), 169, 1e-9);
}

TEST_P(Untangling, SquareCapsOfAnOpenSourceAreValid)
{
    // The line from (0, 0) to (10, 0) offset by 1 with square caps: the cap at its start runs
    // from (0, 1) out to x = -1 and back to (0, -1).
    ContourPtr line(polygonContour({{0, 0}, {10, 0}}, false));
    cam_offset_options options;
    options.corner_mode = CAM_CORNER_MODE_SQUARE;
    for (const geo_point& p : {geo_point{-1, 1}, geo_point{-1, 0}, geo_point{-0.5, -1}, geo_point{11, 0.5}})
        EXPECT_TRUE(cam_offset_point_is_valid(line.get(), 1, &options, &p)) << p.x << " " << p.y;
    for (const geo_point& p : {geo_point{-1.5, 0}, geo_point{-0.5, 0}, geo_point{10.5, 0}})
        EXPECT_FALSE(cam_offset_point_is_valid(line.get(), 1, &options, &p)) << p.x << " " << p.y;
}

// The offset's pipeline frees its raw contours once their stretches are assembled, so the
// loops take over the uses lying whole inside a stretch instead of copying them. The loops must
// come out use for use as the copies make them, and the raw contours stay safe to free.
TEST_P(Untangling, LoopsTakingTheRawUsesOverAreTheLoopsCopiesMake)
{
    struct Case {
        const char* name;
        std::vector<geo_point> pts;
        double d;
        int mode;   // a corner mode of the offset's raw contours; -1: made by hand
        bool takes; // a stretch runs whole over some raw use, or is the one stretch of a one-use piece
    };
    const Case cases[] = {
        {"square, outward, one raw loop", rectangle(0, 0, 10, 10), 1, -1, true},
        {"L shape, outward, two raw pieces crossing", kL, 1, -1, true},
        {"neck, inward, two loops of single-use pieces", reversed(kNeck), 0.6, -1, true},
        {"slot, outward closing it", kSlot, 1.5, -1, true},
        {"slot, sharp corners overlapping twice", kSlot, 1.5, CAM_CORNER_MODE_SHARP, true},
        {"square, round corners, one raw loop taken whole", rectangle(0, 0, 10, 10), 1, CAM_CORNER_MODE_ROUND, true},
        {"L shape, round corners", kL, 1, CAM_CORNER_MODE_ROUND, true},
        {"L shape, square corners", kL, 1, CAM_CORNER_MODE_SQUARE, true},
        {"L shape, inward, raw pieces of one use crossing their neighbours", reversed(kL), 1, CAM_CORNER_MODE_ROUND,
         true},
    };
    auto usesOf = [](const geo_list* contours) {
        std::vector<const cam_edge_use*> uses;
        for (geo_list_node* c = geo_list_first(contours); c; c = geo_node_next(c))
            for (geo_list_node* u = geo_list_first(static_cast<cam_contour*>(geo_node_data(c))->uses); u;
                 u = geo_node_next(u))
                uses.push_back(static_cast<const cam_edge_use*>(geo_node_data(u)));
        return uses;
    };
    for (const Case& c : cases) {
        ContourPtr source(polygonContour(c.pts));
        cam_offset_options options;
        options.corner_mode = c.mode < 0 ? CAM_CORNER_MODE_ROUND : c.mode;
        auto assembled = [&](bool take, std::vector<const cam_edge_use*>& rawUses) {
            ContourListPtr raw(c.mode < 0 ? handRawOffset(c.pts, c.d) : rawOffsetOf(source.get(), c.d, &options));
            // A use of no length inside a raw contour: dropped by either way.
            auto* first = static_cast<cam_contour*>(geo_list_first_data(raw.get()));
            if (cam_edge_use* use = cam_contour_first_use(first); use && geo_list_count(first->uses) > 2) {
                const geo_point end = endOf(use);
                cam_edge_use* point = cam_edge_use_new(first, geo_edge_new_line(&end, &end), 1);
                geo_list_insert_after(first->uses, geo_list_first(first->uses), point);
                // What the offset walk found of the joints no longer holds.
                first->flags &= ~std::uint32_t{CAM_CONTOUR_JOINTS_CLOSED};
            }
            rawUses = usesOf(raw.get());
            cam_contours_untangle(source.get(), c.d, &options, raw.get());
            ContourListPtr loops(cam_contours_offset_to_loops(raw.get(), nullptr, take));
            const std::vector<const cam_edge_use*> left = usesOf(raw.get());
            if (take && c.takes)
                EXPECT_LT(left.size(), rawUses.size()) << c.name;
            else
                EXPECT_EQ(left, rawUses) << c.name;
            rawUses = left;
            // The raw contours go here, before the loops are looked at.
            return loops;
        };
        std::vector<const cam_edge_use*> copiedLeft, takenLeft;
        ContourListPtr copied = assembled(false, copiedLeft);
        ContourListPtr taken = assembled(true, takenLeft);
        ASSERT_EQ(geo_list_count(taken.get()), geo_list_count(copied.get())) << c.name;
        ASSERT_GE(geo_list_count(taken.get()), 1) << c.name;
        for (geo_list_node *a = geo_list_first(copied.get()), *b = geo_list_first(taken.get()); a && b;
             a = geo_node_next(a), b = geo_node_next(b)) {
            const auto* x = static_cast<cam_contour*>(geo_node_data(a));
            const auto* y = static_cast<cam_contour*>(geo_node_data(b));
            EXPECT_EQ(y->closed, x->closed) << c.name;
            std::vector<const cam_edge_use*> xs, ys;
            for (geo_list_node* u = geo_list_first(x->uses); u; u = geo_node_next(u))
                xs.push_back(static_cast<const cam_edge_use*>(geo_node_data(u)));
            for (geo_list_node* u = geo_list_first(y->uses); u; u = geo_node_next(u))
                ys.push_back(static_cast<const cam_edge_use*>(geo_node_data(u)));
            ASSERT_EQ(ys.size(), xs.size()) << c.name;
            for (size_t k = 0; k < xs.size(); ++k) {
                EXPECT_EQ(ys[k]->edge->type, xs[k]->edge->type) << c.name << " use " << k;
                EXPECT_EQ(ys[k]->direction, xs[k]->direction) << c.name << " use " << k;
                EXPECT_EQ(ys[k]->flags, xs[k]->flags) << c.name << " use " << k;
                EXPECT_EQ(ys[k]->contour, y) << c.name << " use " << k;
                EXPECT_EQ(startOf(ys[k]).x, startOf(xs[k]).x) << c.name << " use " << k;
                EXPECT_EQ(startOf(ys[k]).y, startOf(xs[k]).y) << c.name << " use " << k;
                EXPECT_EQ(endOf(ys[k]).x, endOf(xs[k]).x) << c.name << " use " << k;
                EXPECT_EQ(endOf(ys[k]).y, endOf(xs[k]).y) << c.name << " use " << k;
            }
        }
    }
}

// A raw contour whose offset walk found closing would change nothing is flagged so, and the
// loop made of it whole, which then skips the closing, is the loop the closing makes: the same
// uses to the bit, box, closed flag and orientation (as the walk proved it). At the edges: a use of the removal length
// (twice the point tolerance, to the bit) and one an ulp longer, a joint of the source one ulp
// apart (left as it is) and one the closing moves, arcs of the source meeting their neighbours
// exactly, and many short sides whose offsets meet their corner arcs only within an ulp.
TEST_P(Untangling, ALoopOfARawContourWholeIsTheLoopTheClosingMakes)
{
    const double p = geo_point_tolerance();
    const double ulpLonger = 2 * p * std::nextafter(1.0, 2.0);
    auto lines = [](const std::vector<geo_point>& from, const std::vector<geo_point>& to) {
        ContourPtr c(cam_contour_new(nullptr, nullptr));
        for (size_t k = 0; k < from.size(); ++k)
            cam_contour_push_edge(c.get(), geo_edge_new_line(&from[k], &to[k]), 0);
        c->closed = 1;
        cam_contour_update_bbox(c.get());
        return c;
    };
    const double past10 = std::nextafter(10.0, 11.0);
    const geo_point a = {0, 0}, b = {10, 0}, c = {10, 10}, d = {0, 10};
    struct Case {
        const char* name;
        ContourPtr source;
        bool flagged;
    };
    Case cases[] = {
        {"square", ContourPtr(polygonContour(rectangle(0, 0, 10, 10))), true},
        {"polygon of many short sides", ContourPtr(polygonContour(ellipse(50, 30, 400))), true},
        {"square with a side of the removal length", ContourPtr(polygonContour({{0, 0}, {2 * p, 0}, b, c, d})),
         false},
        {"square with a side an ulp longer", ContourPtr(polygonContour({{0, 0}, {ulpLonger, 0}, b, c, d})), true},
        {"square with a joint an ulp apart", lines({a, {past10, 0}, c, d}, {b, c, d, a}), true},
        {"square with a joint twice the point tolerance apart", lines({a, {10 + 2 * p, 0}, c, d}, {b, c, d, a}),
         false},
        {"slot of half circles", ringOfUses({{false, {0, 0}, {}, {10, 0}},
                                             {true, {10, 0}, {11, 1}, {10, 2}},
                                             {false, {10, 2}, {}, {0, 2}},
                                             {true, {0, 2}, {-1, 1}, {0, 0}}}),
         true},
    };
    for (Case& k : cases) {
        SCOPED_TRACE(k.name);
        cam_offset_options options;
        auto assembled = [&](bool flagKept, cam_known_orientations& known, bool& flagged) {
            ContourListPtr raw(rawOffsetOf(k.source.get(), 1, &options));
            EXPECT_EQ(geo_list_count(raw.get()), 1);
            auto* contour = static_cast<cam_contour*>(geo_list_first_data(raw.get()));
            flagged = contour->flags & CAM_CONTOUR_JOINTS_CLOSED;
            // The walk proves the orientation of every flagged one here, which its loop takes on.
            EXPECT_EQ(static_cast<bool>(contour->flags & CAM_CONTOUR_WALKED_CCW), flagged);
            EXPECT_FALSE(contour->flags & CAM_CONTOUR_WALKED_CW);
            if (!flagKept)
                contour->flags &= ~std::uint32_t{CAM_CONTOUR_JOINTS_CLOSED};
            cam_contours_untangle(k.source.get(), 1, &options, raw.get());
            return ContourListPtr(cam_contours_offset_to_loops(raw.get(), nullptr, true, &known));
        };
        cam_known_orientations closedKnown, skippedKnown;
        bool flagged = false, unused = false;
        ContourListPtr closed = assembled(false, closedKnown, unused);
        ContourListPtr skipped = assembled(true, skippedKnown, flagged);
        EXPECT_EQ(flagged, k.flagged);
        ASSERT_EQ(geo_list_count(skipped.get()), 1);
        ASSERT_EQ(geo_list_count(closed.get()), 1);
        const auto* x = static_cast<cam_contour*>(geo_list_first_data(closed.get()));
        const auto* y = static_cast<cam_contour*>(geo_list_first_data(skipped.get()));
        EXPECT_EQ(y->closed, x->closed);
        EXPECT_EQ(y->flags, x->flags);
        EXPECT_EQ(std::memcmp(&y->box, &x->box, sizeof(geo_bbox)), 0);
        ASSERT_EQ(skippedKnown.size(), 1u);
        ASSERT_EQ(closedKnown.size(), 1u);
        EXPECT_EQ(skippedKnown[0].orientation, closedKnown[0].orientation);
        EXPECT_EQ(skippedKnown[0].orientation, CAM_CCW);
        ASSERT_EQ(geo_list_count(y->uses), geo_list_count(x->uses));
        int n = 0;
        for (geo_list_node *u = geo_list_first(x->uses), *v = geo_list_first(y->uses); u && v;
             u = geo_node_next(u), v = geo_node_next(v), ++n) {
            const auto* xu = static_cast<const cam_edge_use*>(geo_node_data(u));
            const auto* yu = static_cast<const cam_edge_use*>(geo_node_data(v));
            const geo_point xs = startOf(xu), xe = endOf(xu), ys = startOf(yu), ye = endOf(yu);
            EXPECT_EQ(yu->edge->type, xu->edge->type) << "use " << n;
            EXPECT_EQ(yu->direction, xu->direction) << "use " << n;
            EXPECT_EQ(std::memcmp(&ys, &xs, sizeof xs), 0) << "use " << n;
            EXPECT_EQ(std::memcmp(&ye, &xe, sizeof xe), 0) << "use " << n;
            EXPECT_EQ(std::memcmp(&yu->edge->box, &xu->edge->box, sizeof(geo_bbox)), 0) << "use " << n;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Tolerances, Untangling, testing::Values(1e-12, 1e-6));

// Each thread keeps the vertices it frees for its next untangling. Untangled on one thread and
// assembled (the vertices freed) on another, and offset on several threads at once, every
// offset must come out as on one thread alone.
TEST(UntanglingOnThreads, VerticesFreedOnAnotherThreadLeaveEveryOffsetWhole)
{
    ContourPtr source(polygonContour(ellipse(20, 8, 120)));
    const double distances[] = {1, 3, 6};
    struct Outcome {
        int loops;
        double area;
        bool operator==(const Outcome&) const = default;
    };
    auto offsetOf = [&](double d) {
        ContourListPtr out(geo_list_new());
        if (cam_contour_offset(source.get(), -d, out.get()) != CAM_OK)
            return Outcome{-1, 0};
        return Outcome{geo_list_count(out.get()), totalArea(out.get())};
    };
    std::vector<Outcome> alone;
    for (double d : distances)
        alone.push_back(offsetOf(d));
    ASSERT_EQ(alone.front().loops, 1);
    ASSERT_GT(alone.back().area, 0);
    // Untangled here, freed there, and the freed vertices made again by the next offsets. The
    // raw offset lies right of the travel: inside the ellipse run clockwise.
    ContourPtr clockwise(polygonContour(reversed(ellipse(20, 8, 120))));
    for (double d : distances) {
        ContourListPtr raw(rawOffsetOf(clockwise.get(), d, nullptr));
        ASSERT_NE(raw, nullptr);
        cam_contours_untangle(clockwise.get(), d, nullptr, raw.get());
        ContourListPtr loops;
        std::thread([&] { loops.reset(cam_contours_offset_to_loops(raw.get(), nullptr)); }).join();
        EXPECT_GE(geo_list_count(loops.get()), 1) << d;
    }
    constexpr int kThreads = 4, kRounds = 3;
    std::vector<std::vector<Outcome>> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round)
                for (double d : distances)
                    seen[t].push_back(offsetOf(d));
        });
    for (std::thread& t : threads)
        t.join();
    for (int t = 0; t < kThreads; ++t)
        for (size_t k = 0; k < seen[t].size(); ++k)
            EXPECT_EQ(seen[t][k], alone[k % alone.size()]) << "thread " << t << ", offset " << k;
}

} // namespace untangle_test
