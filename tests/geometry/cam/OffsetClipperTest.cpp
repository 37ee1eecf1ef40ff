// Offsets of line polygons against Clipper's offsets: the same number of loops, areas within the
// perimeter times Clipper's arc tolerance (round corners) or its grid (sharp and square
// corners), and every point of our result at the offset distance from the input (round) or not
// closer (sharp and square).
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

// One row of the tables. The open path tests read only the first loop and take it as a path
// without its closing edge.
struct Shape {
    const char* name;
    std::vector<std::vector<geo_point>> loops; // the outer contour counter-clockwise, islands clockwise
    // Positive adds material and negative takes it away, so a negative distance also widens the
    // islands. For an open path the sign picks the side.
    double d;
};

// GoogleTest prints the parameter of a failing test through this operator, which puts the row's
// name in the message.
std::ostream& operator<<(std::ostream& os, const Shape& s)
{
    return os << "{ " << s.name << ", offsetDelta: " << s.d << " }";
}

// Gives 2 * points vertices counter-clockwise from angle 0, even ones on the outer radius and odd
// ones on the inner. With 10 points the vertices are 18 degrees apart.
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
    // The last tooth has no slot after it: 8 teeth with slots of 0.5 have a pitch of 1.5 and a
    // width of 8 * 1.5 - 0.5 = 11.5.
    const double width = teeth * pitch - slot;
    std::vector<geo_point> pts = {{0, 0}, {width, 0}};
    // The base runs left to right, so the teeth are walked right to left to keep the contour
    // counter-clockwise.
    for (int i = teeth - 1; i >= 0; --i) {
        const double x = i * pitch;
        pts.push_back({x + 1, 8});
        pts.push_back({x, 8});
        // Adds the floor of the slot to the left of this tooth, ending below the right side of the
        // next one. The leftmost tooth has no such slot; the closing edge runs from its top at (0,
        // 8) down to (0, 0).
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
    // Two 5 by 5 squares joined only at (5, 5), which the loop passes through twice.
    const auto touching = std::vector<geo_point>{{0, 0}, {5, 0}, {5, 5}, {10, 5}, {10, 10}, {5, 10}, {5, 5}, {0, 5}};
    // The slot is 2 wide, so 1.5 outward from both sides (3 > 2) fills it. Inward by 1.5, the arms
    // shrink from 4 wide to 1 while the base, 2 high, vanishes between them, which leaves two
    // loops.
    const auto slot = std::vector<geo_point>{{0, 0}, {10, 0}, {10, 10}, {6, 10}, {6, 2}, {4, 2}, {4, 10}, {0, 10}};
    // The wall round this island is 3 wide. Taking 1.6 from both sides (3.2 > 3) breaks the ring,
    // but with round corners a small piece stays in each corner: the inset corner (1.6, 1.6) is
    // 1.98 from the island's vertex (3, 3), which is more than 1.6.
    const auto island = reversed(rectangle(3, 3, 7, 7));
    // The two square islands stand 1 apart. An offset of -0.4 leaves 0.2 between them, while -0.8
    // makes them overlap and merge.
    const auto islands = std::vector<std::vector<geo_point>>{
        rectangle(0, 0, 30, 12), reversed(rectangle(3, 3, 9, 9)), reversed(rectangle(10, 3, 16, 9)),
        reversed(ellipse(2, 3, 24)), reversed(star(5, 1, 2.5))};
    auto shifted = [](std::vector<geo_point> pts, double dx, double dy) {
        for (auto& p : pts)
            p = {p.x + dx, p.y + dy};
        return pts;
    };
    // The ellipse and the star were built round the origin. They are moved to their places in the
    // plate here, before the table uses them.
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

// Distance from p to the nearest segment of the loops. A closed loop also has the segment from its
// last vertex back to the first. The result is infinite when there is no segment at all, so a
// check for an upper bound then fails instead of passing unnoticed.
double minDistance(const std::vector<std::vector<geo_point>>& loops, bool closed, const geo_point& p)
{
    double best = std::numeric_limits<double>::infinity();
    for (const auto& loop : loops)
        for (size_t i = 0; i + (closed ? 0 : 1) < loop.size(); ++i) {
            const geo_point& a = loop[i];
            const geo_point& b = loop[(i + 1) % loop.size()];
            geo_point foot;
            const double t = geo_point_project_segment(&a, &b, &p, &foot);
            // Past either end of the segment the foot lies on the extended line, so the distance
            // to that end counts. For the segment (0, 0) to (10, 0) and the point (13, 4) that is
            // 5, not the 4 to the line.
            const double d = t <= 0 ? geo_point_dist(&p, &a) : t >= 1 ? geo_point_dist(&p, &b) : geo_point_dist(&p, &foot);
            best = std::min(best, d);
        }
    return best;
}

// Our corner modes and the joins of Clipper that make the same corners. Clipper's miters are
// squared only beyond its miter limit, which is set out of reach as ours has none.
struct CornerMode {
    const char* name;
    int mode;
    ClipperLib::JoinType join;
};

constexpr CornerMode kRound = {"round", CAM_CORNER_MODE_ROUND, ClipperLib::jtRound};
// A ratio to the offset distance, so it is not scaled to the grid. The tips of the ten-pointed
// star are about 17 degrees sharp and their miters reach about 6.7 times the offset; a low limit
// such as 2 would cut them off and the areas would disagree.
constexpr double kMiterLimit = 1e4;

std::ostream& operator<<(std::ostream& os, const CornerMode& m)
{
    return os << m.name;
}

ClipperLib::Paths clipperOffset(const std::vector<std::vector<geo_point>>& input, double d, ClipperLib::JoinType join,
                                ClipperLib::EndType end)
{
    // Clipper works in integer grid units, so the arc tolerance is scaled like the points and the
    // distance. The result stays on the grid, and callers divide by the scale to get drawing
    // units.
    ClipperLib::ClipperOffset reference(kMiterLimit, kArcTolerance * kClipperScale);
    for (const auto& pts : input)
        reference.AddPath(toClipper(pts), join, end);
    ClipperLib::Paths expected;
    reference.Execute(expected, d * kClipperScale);
    return expected;
}

// The perimeter turns a distance tolerance into one for areas: moving a boundary of length P by e
// changes its area by about P * e.
double perimeterOf(const std::vector<std::vector<geo_point>>& input, bool closed)
{
    double perimeter = 0;
    for (const auto& pts : input) {
        ContourPtr c(polygonContour(pts, closed));
        perimeter += cam_contour_length(c.get());
    }
    return perimeter;
}

// Calls back with points along every use of the contours.
template <class F> void forSamples(const std::vector<const cam_contour*>& contours, F f)
{
    // Hands each point to a callback instead of returning a list, because the ASSERT below needs a
    // function that returns void.
    for (const cam_contour* contour : contours)
        for (geo_list_node* u = geo_list_first(contour->uses); u; u = geo_node_next(u)) {
            const geo_edge* e = static_cast<cam_edge_use*>(geo_node_data(u))->edge;
            // Both ends of an edge are sampled, so a vertex shared by two edges is visited twice.
            // That does no harm to callers that keep the largest deviation.
            for (double t : {0.0, 0.25, 0.5, 0.75, 1.0}) {
                // Interpolating from start to end works in either direction of the parameter. The
                // second member is a placeholder until geo_edge_param_span has been given the
                // parameter, which must happen before the point is evaluated.
                geo_param param = {e->start.t + t * (e->end.t - e->start.t), 0};
                geo_edge_param_span(e, &param);
                geo_point p;
                // A failure leaves only this function. The test is marked as failed, but the
                // caller goes on with the samples taken so far.
                ASSERT_TRUE(geo_edge_point_at(e, &param, &p));
                f(p);
            }
        }
}

// How far a point of ours lies off the offset distance: beyond it or nearer for round corners,
// nearer only for sharp and square ones.
double offDistance(const std::vector<std::vector<geo_point>>& input, bool closed, double d, const CornerMode& mode,
                   const geo_point& p)
{
    // The apex of a sharp right-angled corner offset by 1 is 1.414 from the vertex. That gives
    // 0.414 with round corners, an error, but -0.414 with sharp ones, which callers drop because
    // their maximum starts at 0.
    const double off = minDistance(input, closed, p) - std::fabs(d);
    return mode.mode == CAM_CORNER_MODE_ROUND ? std::fabs(off) : -off;
}

// Compares our loops with Clipper's offset of the same closed input.
void expectAgreement(const std::vector<std::vector<geo_point>>& input, double d,
                     const std::vector<const cam_contour*>& ours, const CornerMode& mode)
{
    // The input must already be on Clipper's grid, or its rounding would show up as an error of
    // the offset.
    const double perimeter = perimeterOf(input, true);
    const ClipperLib::Paths expected = clipperOffset(input, d, mode.join, ClipperLib::etClosedPolygon);

    double ourArea = 0, ourPerimeter = 0, worst = 0;
    // With no loops of ours the sums and the worst deviation stay 0, so an offset that leaves
    // nothing is judged by the loop count and by Clipper's area.
    for (const cam_contour* contour : ours) {
        ourArea += cam_contour_area(contour);
        ourPerimeter += cam_contour_length(contour);
    }
    forSamples(ours, [&](const geo_point& p) { worst = std::max(worst, offDistance(input, true, d, mode, p)); });
    EXPECT_EQ(static_cast<int>(ours.size()), static_cast<int>(expected.size()));
    // Sharp and square corners are made of straight lines on both sides, so only the rounding to
    // the grid can differ. Round ones also differ by the chords Clipper puts in place of arcs.
    const double grid = mode.mode == CAM_CORNER_MODE_ROUND ? kArcTolerance + 1 / kClipperScale : 1 / kClipperScale;
    // A 10 by 10 square offset outward by 1 with round corners has perimeters 40 and 46.3, which
    // allow about 0.086 plus the grid's share. Sharp corners would add 4 - pi = 0.86 and be
    // noticed.
    EXPECT_NEAR(ourArea, clipperArea(expected), (perimeter + ourPerimeter) * grid);
    EXPECT_LE(worst, geo_point_tolerance()) << "a point of the offset is off the offset distance";
}

// The input moved onto Clipper's grid (into loops) as a region of the contours.
RegionPtr gridRegion(const std::vector<std::vector<geo_point>>& input, std::vector<std::vector<geo_point>>& loops,
                     std::vector<cam_contour*>& contours)
{
    // Both vectors are filled in input order, so one index finds a loop's points and its contour.
    // The contour pointers also go into the region, so the caller has to keep the region while it
    // uses them.
    for (const auto& pts : input) {
        loops.push_back(onGrid(pts));
        contours.push_back(polygonContour(loops.back()));
    }
    return RegionPtr(regionOf(contours));
}

// The pointers are borrowed from the regions and last only as long as the list that holds them.
std::vector<const cam_contour*> contoursOf(const geo_list* regions)
{
    std::vector<const cam_contour*> contours;
    for (geo_list_node* n = geo_list_first(regions); n; n = geo_node_next(n))
        for (geo_list_node* c = geo_list_first(static_cast<cam_region*>(geo_node_data(n))->contours); c;
             c = geo_node_next(c))
            contours.push_back(static_cast<const cam_contour*>(geo_node_data(c)));
    return contours;
}

void expectRegionAgreement(const Shape& shape, const CornerMode& mode)
{
    std::vector<std::vector<geo_point>> loops;
    std::vector<cam_contour*> contours;
    RegionPtr region = gridRegion(shape.loops, loops, contours);
    RegionListPtr out(geo_list_new());
    // Called with null, the setter returns options that have to be freed, which the unique_ptr
    // does even when an ASSERT leaves the function early.
    std::unique_ptr<cam_offset_options, decltype(&cam_offset_options_free)> options(
        cam_offset_options_set_corner_mode(nullptr, mode.mode), cam_offset_options_free);
    ASSERT_EQ(cam_region_offset(region.get(), shape.d, options.get(), out.get()), CAM_OK);
    // Compares against the snapped loops, not shape.loops, because the region was built from the
    // snapped ones.
    expectAgreement(loops, shape.d, contoursOf(out.get()), mode);
}

class OffsetAgainstClipper : public testing::TestWithParam<Shape> {};

TEST_P(OffsetAgainstClipper, AgreesInLoopsAndAreaAndKeepsTheDistance)
{
    expectRegionAgreement(GetParam(), kRound);
}

INSTANTIATE_TEST_SUITE_P(Table, OffsetAgainstClipper, testing::ValuesIn(shapes()));

// Takes each row of shapes() once with sharp and once with square corners. Round corners have the
// suite above.
class CornerModeAgainstClipper : public testing::TestWithParam<std::tuple<CornerMode, Shape>> {};

TEST_P(CornerModeAgainstClipper, AgreesInLoopsAndAreaAndKeepsTheDistance)
{
    expectRegionAgreement(std::get<1>(GetParam()), std::get<0>(GetParam()));
}

constexpr CornerMode kSharp = {"sharp", CAM_CORNER_MODE_SHARP, ClipperLib::jtMiter};
constexpr CornerMode kSquare = {"square", CAM_CORNER_MODE_SQUARE, ClipperLib::jtSquare};

INSTANTIATE_TEST_SUITE_P(Table, CornerModeAgainstClipper,
                         testing::Combine(testing::Values(kSharp, kSquare), testing::ValuesIn(shapes())));

// Brings Clipper's grid points back to drawing units before measuring. An empty result gives
// infinity, so a missing band fails the check.
double distanceToPolygons(const ClipperLib::Paths& paths, const geo_point& p)
{
    std::vector<std::vector<geo_point>> loops;
    for (const auto& path : paths) {
        loops.emplace_back();
        for (const auto& q : path)
            loops.back().push_back({q.X / kClipperScale, q.Y / kClipperScale});
    }
    return minDistance(loops, true, p);
}

double distanceToContours(const std::vector<const cam_contour*>& contours, const geo_point& p)
{
    double best = std::numeric_limits<double>::infinity();
    for (const cam_contour* c : contours) {
        cam_contour_pos pos;
        geo_point foot;
        // A contour without a nearest point is skipped. If none has one the distance stays
        // infinite and the bound on it fails.
        if (cam_contour_nearest_point(c, &p, &pos, &foot))
            best = std::min(best, geo_point_dist(&p, &foot));
    }
    return best;
}

// Clipper offsets an open path into the closed band around it; our offset of each side runs
// round both ends, so the two sides together trace that band.
class OpenOffsetAgainstClipper : public testing::TestWithParam<std::tuple<CornerMode, Shape>> {};

TEST_P(OpenOffsetAgainstClipper, BothSidesTogetherTraceClippersBandAndKeepTheDistance)
{
    const CornerMode& mode = std::get<0>(GetParam());
    const Shape& shape = std::get<1>(GetParam());
    // The same snapped points go to our offset, to Clipper and into the distance check.
    const std::vector<geo_point> pts = onGrid(shape.loops.front());
    ContourPtr open(polygonContour(pts, false));
    std::unique_ptr<cam_offset_options, decltype(&cam_offset_options_free)> options(
        cam_offset_options_set_corner_mode(nullptr, mode.mode), cam_offset_options_free);
    ContourListPtr right(geo_list_new()), left(geo_list_new());
    // The sign chooses the side: the positive distance fills the right list and the negative one
    // the left.
    ASSERT_EQ(cam_contour_offset(open.get(), shape.d, options.get(), right.get()), CAM_OK);
    ASSERT_EQ(cam_contour_offset(open.get(), -shape.d, options.get(), left.get()), CAM_OK);
    std::vector<const cam_contour*> ours;
    for (geo_list* side : {right.get(), left.get()}) {
        // Each side has to give something by itself, so that an empty one is reported directly and
        // not only as a gap in the band.
        ASSERT_GT(geo_list_count(side), 0);
        for (geo_list_node* n = geo_list_first(side); n; n = geo_node_next(n))
            ours.push_back(static_cast<const cam_contour*>(geo_node_data(n)));
    }
    // Clipper has no miter end for open paths, so sharp corners share the square ends with square
    // ones. Such an end reaches past the path by the offset distance: the line of length 10 offset
    // by 1 gives a band 12 long and 2 wide.
    const ClipperLib::Paths band = clipperOffset(
        {pts}, shape.d, mode.join, mode.mode == CAM_CORNER_MODE_ROUND ? ClipperLib::etOpenRound : ClipperLib::etOpenSquare);
    const double grid = 2 / kClipperScale;
    const double arcs = mode.mode == CAM_CORNER_MODE_ROUND ? kArcTolerance : 0;
    double worst = 0, apart = 0;
    forSamples(ours, [&](const geo_point& p) {
        worst = std::max(worst, offDistance({pts}, false, shape.d, mode, p));
        apart = std::max(apart, distanceToPolygons(band, p));
    });
    EXPECT_LE(worst, geo_point_tolerance()) << "a point of the offset is off the offset distance";
    EXPECT_LE(apart, arcs + grid) << "a point of the offset is off Clipper's band";
    // The check above would still pass if a stretch of the band had nothing of ours beside it.
    // Measuring from Clipper's vertices to our contours finds such a gap.
    double uncovered = 0;
    for (const auto& path : band)
        for (const auto& q : path)
            uncovered = std::max(uncovered, distanceToContours(ours, {q.X / kClipperScale, q.Y / kClipperScale}));
    // Where two of Clipper's chords cross, the crossing may lie farther inside the arcs.
    EXPECT_LE(uncovered, 2 * arcs + grid) << "a vertex of Clipper's band is off both sides of ours";
}

// The ends of the nearly closed ring are 3 apart. With 2 on each side the band closes over the gap
// (4 > 3), and what remains open in the middle becomes a hole.
INSTANTIATE_TEST_SUITE_P(
    Table, OpenOffsetAgainstClipper,
    testing::Combine(testing::Values(kRound, kSharp, kSquare), testing::Values(Shape{"line", {{{0, 0}, {10, 0}}}, 1},
                    Shape{"right angle", {{{0, 0}, {10, 0}, {10, 10}}}, 1.5},
                    Shape{"zig-zag tighter than the offset", {{{0, 0}, {2, 3}, {4, 0}, {6, 3}, {8, 0}}}, 1.2},
                    Shape{"hairpin", {{{0, 0}, {20, 0}, {20, 10}, {0, 10}}}, 2},
                    Shape{"nearly closed ring leaves a hole", {{{0, 0}, {20, 0}, {20, 10}, {0, 10}, {0, 3}}}, 2},
                    Shape{"arc of an ellipse", {{{10, 0}, {8.09, 3.53}, {3.09, 5.71}, {-3.09, 5.71}, {-8.09, 3.53}}}, 0.8})));

} // namespace

namespace {

// An edge or a whole loop (edge -1) with a distance of its own.
struct OwnDistance {
    // The loop is an index into the shape's loops, and edge i runs from vertex i to the next one,
    // the last edge back to vertex 0.
    int loop, edge;
    // A size without a sign, also in the rows that offset inward.
    double distance;
};

struct VaryingShape {
    const char* name;
    std::vector<std::vector<geo_point>> loops; // the outer contour counter-clockwise, islands clockwise
    // Sets the direction, and the distance of the edges that have none of their own.
    double d;
    std::vector<OwnDistance> own;
};

std::ostream& operator<<(std::ostream& os, const VaryingShape& s)
{
    return os << "{ " << s.name << ", offsetDelta: " << s.d << " }";
}

// Clipper's picture of an offset whose distance changes from edge to edge: the material with
// the round band about every edge at that edge's distance added (outward) or taken away.
ClipperLib::Paths clipperVaryingOffset(const std::vector<std::vector<geo_point>>& loops, bool outward,
                                       const std::vector<std::vector<double>>& distances)
{
    // Each edge gets a band of its own with round ends. At a shared vertex the two round ends
    // overlap and the larger distance prevails, which is how a change of distance is joined.
    ClipperLib::Paths bands;
    for (size_t l = 0; l < loops.size(); ++l)
        for (size_t i = 0; i < loops[l].size(); ++i) {
            const std::vector<geo_point> edge = {loops[l][i], loops[l][(i + 1) % loops[l].size()]};
            const ClipperLib::Paths band = clipperOffset({edge}, distances[l][i], ClipperLib::jtRound, ClipperLib::etOpenRound);
            bands.insert(bands.end(), band.begin(), band.end());
        }
    ClipperLib::Clipper clipper;
    for (const auto& loop : loops)
        clipper.AddPath(toClipper(loop), ClipperLib::ptSubject, true);
    clipper.AddPaths(bands, ClipperLib::ptClip, true);
    ClipperLib::Paths result;
    // Neighbouring bands overlap at the vertices. The nonzero rule keeps the overlap filled, where
    // even-odd would turn it into a hole. In the material a clockwise island cancels the winding
    // of the outer contour and stays empty.
    clipper.Execute(outward ? ClipperLib::ctUnion : ClipperLib::ctDifference, result, ClipperLib::pftNonZero,
                    ClipperLib::pftNonZero);
    return result;
}

class VaryingOffsetAgainstClipper : public testing::TestWithParam<VaryingShape> {};

TEST_P(VaryingOffsetAgainstClipper, AgreesInLoopsAndAreaAndKeepsEachEdgesDistance)
{
    const VaryingShape& shape = GetParam();
    std::vector<std::vector<geo_point>> loops;
    std::vector<cam_contour*> contours;
    RegionPtr region = gridRegion(shape.loops, loops, contours);
    cam_offset_options options;
    std::vector<std::vector<double>> distances;
    // Starts each edge at the size of the common distance; the loop below then overwrites those
    // with their own, so both offsets get the same values.
    for (const auto& loop : loops)
        distances.emplace_back(loop.size(), std::fabs(shape.d));
    for (const OwnDistance& o : shape.own) {
        // Own distances are keyed by address, the contour for a whole loop and the edge use for a
        // single edge. The options can therefore be filled only after the region has been built.
        const void* key = contours[o.loop];
        if (o.edge < 0)
            std::fill(distances[o.loop].begin(), distances[o.loop].end(), o.distance);
        else {
            // The uses are taken to follow the vertices in order, so the use reached after o.edge
            // steps belongs to distances[o.loop][o.edge].
            geo_list_node* n = geo_list_first(contours[o.loop]->uses);
            for (int k = 0; k < o.edge; ++k)
                n = geo_node_next(n);
            key = geo_node_data(n);
            distances[o.loop][o.edge] = o.distance;
        }
        ASSERT_TRUE(cam_offset_options_set_distance(&options, key, o.distance));
    }
    RegionListPtr out(geo_list_new());
    ASSERT_EQ(cam_region_offset(region.get(), shape.d, &options, out.get()), CAM_OK);
    const std::vector<const cam_contour*> ours = contoursOf(out.get());

    // One row has a common distance of 0, whose sign says nothing. The direction is therefore read
    // from the largest distance in the options.
    const ClipperLib::Paths expected =
        clipperVaryingOffset(loops, cam_offset_options_max(&options, shape.d) > 0, distances);
    double ourArea = 0, ourPerimeter = 0;
    for (const cam_contour* contour : ours) {
        ourArea += cam_contour_area(contour);
        ourPerimeter += cam_contour_length(contour);
    }
    EXPECT_EQ(static_cast<int>(ours.size()), static_cast<int>(expected.size()));
    const double perimeter = perimeterOf(loops, true);
    EXPECT_NEAR(ourArea, clipperArea(expected), (perimeter + ourPerimeter) * (kArcTolerance + 1 / kClipperScale));
    // Every point lies at its nearest edge's own distance, and no nearer to any other edge.
    double worst = 0;
    forSamples(ours, [&](const geo_point& p) {
        // Takes the smallest of distance minus own distance over the edges. Zero means that one
        // edge is met exactly and none is too near; a negative value is too near some edge, a
        // positive one too far from all. With the right side of the square at 2 and the others at
        // 1, (12, 5) gives 0 and (11, 5) gives -1.
        double off = std::numeric_limits<double>::infinity();
        for (size_t l = 0; l < loops.size(); ++l)
            for (size_t i = 0; i < loops[l].size(); ++i)
                off = std::min(off, minDistance({{loops[l][i], loops[l][(i + 1) % loops[l].size()]}}, false, p) -
                                        distances[l][i]);
        worst = std::max(worst, std::fabs(off));
    });
    EXPECT_LE(worst, geo_point_tolerance()) << "a point of the offset is off its edge's distance";
}

std::vector<VaryingShape> varyingShapes()
{
    const auto square = rectangle(0, 0, 10, 10);
    // Edges 2 and 3 meet at the inner corner (4, 4), and edge 1 is the short side from (10, 0) to
    // (10, 4).
    const auto l = std::vector<geo_point>{{0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 10}, {0, 10}};
    // With 1.5 for the whole island (edge -1) and 0.5 for the square, the wall of 3 keeps a width
    // of 1.
    const auto island = reversed(rectangle(3, 3, 7, 7));
    return {
        {"square, one side farther out", {square}, 1, {{0, 1, 2}}},
        {"square, one side farther in", {square}, -1, {{0, 1, 2.5}}},
        {"square, one side not offset", {square}, 1, {{0, 2, 0}}},
        {"triangle, three distances out", {ellipse(4, 4, 3)}, 1, {{0, 0, 0.75}, {0, 2, 1.25}}},
        {"triangle, far side reaching past a sharp corner", {ellipse(4, 4, 3)}, 1, {{0, 0, 0.5}, {0, 2, 2}}},
        {"star, alternate points farther out", {star(5, 2, 6)}, 0.5, {{0, 0, 1.5}, {0, 3, 1.5}, {0, 4, 2}, {0, 7, 1}}},
        {"star, alternate points farther in", {star(6, 3, 6)}, -0.3, {{0, 1, 0.9}, {0, 4, 0.6}, {0, 8, 1.2}}},
        {"hexagon, alternating in", {ellipse(5, 5, 6)}, -0.5, {{0, 1, 1.5}, {0, 3, 1.5}, {0, 5, 1.5}}},
        {"L, inner corner sides differ out", {l}, 1, {{0, 2, 0.5}, {0, 3, 2}}},
        {"L, inner corner sides differ in", {l}, -1, {{0, 2, 1.5}, {0, 3, 0.5}}},
        {"L, short side far out", {l}, 0.5, {{0, 1, 3}}},
        {"island with its own distance", {square, island}, -0.5, {{1, -1, 1.5}}},
        {"island side with its own distance", {square, island}, -0.5, {{1, 0, 2}}},
        {"distance given only per edge", {square}, 0, {{0, 0, 1}, {0, 1, 2}, {0, 2, 1}, {0, 3, 2}}},
    };
}

INSTANTIATE_TEST_SUITE_P(Table, VaryingOffsetAgainstClipper, testing::ValuesIn(varyingShapes()));

} // namespace
