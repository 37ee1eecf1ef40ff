// Offsets of line polygons against Clipper's round-join offsets: the same number of loops,
// areas within the perimeter times Clipper's arc tolerance, and every point of our result at
// the offset distance from the input.
#include "ClipperReference.h"

#include "geometry/cam/ContourQueries.h"
#include "geometry/cam/Offset.h"
#include "geometry/cam/ReturnCodes.h"
#include "geometry/kernel/EdgeOperations.h"
#include "geometry/kernel/Tolerance.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Clipper's largest chord deviation from a true arc, in drawing units.
constexpr double kArcTolerance = 1e-3;

struct Shape {
    const char* name;
    std::vector<std::vector<geo_point>> loops; // the outer contour counter-clockwise, islands clockwise
    double d;
};

std::ostream& operator<<(std::ostream& os, const Shape& s)
{
    return os << "{ " << s.name << ", offsetDelta: " << s.d << " }";
}

std::vector<geo_point> star(int points, double inner, double outer)
{
    std::vector<geo_point> pts;
    for (int i = 0; i < 2 * points; ++i) {
        const double a = 3.141592653589793 * i / points, r = i % 2 ? inner : outer;
        pts.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return pts;
}

std::vector<geo_point> comb(int teeth, double slot)
{
    // Teeth 1 wide and 8 high with slots between them, on a base 2 high.
    const double pitch = 1 + slot;
    const double width = teeth * pitch - slot;
    std::vector<geo_point> pts = {{0, 0}, {width, 0}};
    for (int i = teeth - 1; i >= 0; --i) {
        const double x = i * pitch;
        pts.push_back({x + 1, 8});
        pts.push_back({x, 8});
        if (i) {
            pts.push_back({x, 2});
            pts.push_back({x - slot, 2});
        }
    }
    return pts;
}

std::vector<Shape> shapes()
{
    const auto square = rectangle(0, 0, 10, 10);
    const auto hexagon = ellipse(5, 5, 6);
    const auto l = std::vector<geo_point>{{0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 10}, {0, 10}};
    const auto touching = std::vector<geo_point>{{0, 0}, {5, 0}, {5, 5}, {10, 5}, {10, 10}, {5, 10}, {5, 5}, {0, 5}};
    const auto slot = std::vector<geo_point>{{0, 0}, {10, 0}, {10, 10}, {6, 10}, {6, 2}, {4, 2}, {4, 10}, {0, 10}};
    const auto island = reversed(rectangle(3, 3, 7, 7));
    const auto islands = std::vector<std::vector<geo_point>>{
        rectangle(0, 0, 30, 12), reversed(rectangle(3, 3, 9, 9)), reversed(rectangle(10, 3, 16, 9)),
        reversed(ellipse(2, 3, 24)), reversed(star(5, 1, 2.5))};
    auto shifted = [](std::vector<geo_point> pts, double dx, double dy) {
        for (auto& p : pts)
            p = {p.x + dx, p.y + dy};
        return pts;
    };
    auto both = islands;
    both[3] = shifted(both[3], 21, 6);
    both[4] = shifted(both[4], 26.5, 6);
    return {
        {"square out", {square}, 1},
        {"square in", {square}, -1},
        {"square in to nothing", {square}, -5.5},
        {"triangle out", {ellipse(4, 4, 3)}, 2},
        {"hexagon in", {hexagon}, -0.7},
        {"L out", {l}, 1},
        {"L in", {l}, -1},
        {"star sharp inner corners out", {star(10, 2, 6)}, 0.5},
        {"star sharp inner corners in", {star(10, 2, 6)}, -0.5},
        {"star in past the inner radius", {star(10, 2, 6)}, -1.5},
        {"square with island out", {square, island}, 0.5},
        {"square with island in", {square, island}, -0.5},
        {"square with island in, ring gone", {square, island}, -1.6},
        {"many islands in", both, -0.4},
        {"many islands merge", both, -0.8},
        {"self-touching out", {touching}, 1},
        {"self-touching in", {touching}, -1},
        {"slot narrower than twice the offset out", {slot}, 1.5},
        {"slot arms split in", {slot}, -1.5},
        {"comb slots fill", {comb(8, 0.5)}, 0.4},
        {"comb teeth shrink", {comb(8, 0.5)}, -0.3},
        {"ellipse 12 in", {ellipse(20, 8, 12)}, -2},
        {"ellipse 200 out", {ellipse(20, 8, 200)}, 1.25},
        {"ellipse 200 in", {ellipse(20, 8, 200)}, -3},
        {"ellipse 2000 out", {ellipse(20, 8, 2000)}, 0.5},
        {"ellipse 2000 in deep", {ellipse(20, 8, 2000)}, -6},
    };
}

double minDistance(const std::vector<std::vector<geo_point>>& loops, bool closed, const geo_point& p)
{
    double best = std::numeric_limits<double>::infinity();
    for (const auto& loop : loops)
        for (size_t i = 0; i + (closed ? 0 : 1) < loop.size(); ++i) {
            const geo_point& a = loop[i];
            const geo_point& b = loop[(i + 1) % loop.size()];
            geo_point foot;
            const double t = geo_point_project_segment(&a, &b, &p, &foot);
            const double d = t <= 0 ? geo_point_dist(&p, &a) : t >= 1 ? geo_point_dist(&p, &b) : geo_point_dist(&p, &foot);
            best = std::min(best, d);
        }
    return best;
}

// Compares our loops with Clipper's offset of the same input.
void expectAgreement(const std::vector<std::vector<geo_point>>& input, bool closed, double d,
                     const std::vector<const cam_contour*>& ours)
{
    ClipperLib::ClipperOffset reference(2.0, kArcTolerance * kClipperScale);
    double perimeter = 0;
    for (const auto& pts : input) {
        reference.AddPath(toClipper(pts), ClipperLib::jtRound,
                          closed ? ClipperLib::etClosedPolygon : ClipperLib::etOpenRound);
        ContourPtr c(polygonContour(pts, closed));
        perimeter += cam_contour_length(c.get());
    }
    ClipperLib::Paths expected;
    reference.Execute(expected, d * kClipperScale);

    double ourArea = 0, ourPerimeter = 0, worst = 0;
    for (const cam_contour* contour : ours) {
        ourArea += cam_contour_area(contour);
        ourPerimeter += cam_contour_length(contour);
        for (geo_list_node* u = geo_list_first(contour->uses); u; u = geo_node_next(u)) {
            const geo_edge* e = static_cast<cam_edge_use*>(geo_node_data(u))->edge;
            for (double f : {0.0, 0.25, 0.5, 0.75, 1.0}) {
                geo_param t = {e->start.t + f * (e->end.t - e->start.t), 0};
                geo_edge_param_span(e, &t);
                geo_point p;
                ASSERT_TRUE(geo_edge_point_at(e, &t, &p));
                worst = std::max(worst, std::fabs(minDistance(input, closed, p) - std::fabs(d)));
            }
        }
    }
    EXPECT_EQ(static_cast<int>(ours.size()), static_cast<int>(expected.size()));
    const double tolerance = (perimeter + ourPerimeter) * (kArcTolerance + 1 / kClipperScale);
    EXPECT_NEAR(ourArea, clipperArea(expected), tolerance);
    EXPECT_LE(worst, geo_point_tolerance()) << "a point of the offset is off the offset distance";
}

class OffsetAgainstClipper : public testing::TestWithParam<Shape> {};

TEST_P(OffsetAgainstClipper, AgreesInLoopsAndAreaAndKeepsTheDistance)
{
    const Shape& shape = GetParam();
    std::vector<std::vector<geo_point>> loops;
    std::vector<cam_contour*> contours;
    for (const auto& pts : shape.loops) {
        loops.push_back(onGrid(pts));
        contours.push_back(polygonContour(loops.back()));
    }
    RegionPtr region(regionOf(contours));
    RegionListPtr out(geo_list_new());
    ASSERT_EQ(cam_region_offset(region.get(), shape.d, out.get()), CAM_OK);
    std::vector<const cam_contour*> ours;
    for (geo_list_node* n = geo_list_first(out.get()); n; n = geo_node_next(n))
        for (geo_list_node* c = geo_list_first(static_cast<cam_region*>(geo_node_data(n))->contours); c;
             c = geo_node_next(c))
            ours.push_back(static_cast<const cam_contour*>(geo_node_data(c)));
    expectAgreement(loops, true, shape.d, ours);
}

INSTANTIATE_TEST_SUITE_P(Table, OffsetAgainstClipper, testing::ValuesIn(shapes()));

struct ContourListFree {
    void operator()(geo_list* l) const { geo_list_delete_with(l, cam_contour_free); }
};

class OpenOffsetAgainstClipper : public testing::TestWithParam<Shape> {};

TEST_P(OpenOffsetAgainstClipper, AgreesInLoopsAndAreaAndKeepsTheDistance)
{
    const Shape& shape = GetParam();
    const std::vector<geo_point> pts = onGrid(shape.loops.front());
    ContourPtr open(polygonContour(pts, false));
    std::unique_ptr<geo_list, ContourListFree> out(geo_list_new());
    ASSERT_EQ(cam_contour_offset(open.get(), shape.d, out.get()), CAM_OK);
    std::vector<const cam_contour*> ours;
    for (geo_list_node* n = geo_list_first(out.get()); n; n = geo_node_next(n))
        ours.push_back(static_cast<const cam_contour*>(geo_node_data(n)));
    expectAgreement({pts}, false, std::fabs(shape.d), ours);
    // The other side gives the same band.
    std::unique_ptr<geo_list, ContourListFree> left(geo_list_new());
    ASSERT_EQ(cam_contour_offset(open.get(), -shape.d, left.get()), CAM_OK);
    std::vector<const cam_contour*> leftLoops;
    for (geo_list_node* n = geo_list_first(left.get()); n; n = geo_node_next(n))
        leftLoops.push_back(static_cast<const cam_contour*>(geo_node_data(n)));
    expectAgreement({pts}, false, std::fabs(shape.d), leftLoops);
}

INSTANTIATE_TEST_SUITE_P(
    Table, OpenOffsetAgainstClipper,
    testing::Values(Shape{"line", {{{0, 0}, {10, 0}}}, 1},
                    Shape{"right angle", {{{0, 0}, {10, 0}, {10, 10}}}, 1.5},
                    Shape{"zig-zag tighter than the offset", {{{0, 0}, {2, 3}, {4, 0}, {6, 3}, {8, 0}}}, 1.2},
                    Shape{"hairpin", {{{0, 0}, {20, 0}, {20, 10}, {0, 10}}}, 2},
                    Shape{"nearly closed ring leaves a hole", {{{0, 0}, {20, 0}, {20, 10}, {0, 10}, {0, 3}}}, 2},
                    Shape{"arc of an ellipse", {{{10, 0}, {8.09, 3.53}, {3.09, 5.71}, {-3.09, 5.71}, {-8.09, 3.53}}}, 0.8}));

} // namespace
