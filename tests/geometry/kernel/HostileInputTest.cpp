// Degenerate edges and values that are not numbers: every operation answers with its failure
// value or a finite result, never with a number that is not one.
#include "geometry/kernel/EdgeIntersection.h"
#include "geometry/kernel/EdgeOperations.h"
#include "geometry/kernel/Polynomial.h"
#include "geometry/kernel/SpanQueries.h"
#include "geometry/kernel/Tolerance.h"
#include "tests/geometry/kernel/Edges.h"
#include "tests/geometry/kernel/GeometryExpect.h"
#include "tests/geometry/kernel/HitList.h"
#include "tests/geometry/kernel/NonFinite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

bool finite(const geo_point& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Holds a recipe, not an edge, so a test can build a fresh edge for each use and even pair an
// entry with a separate copy of itself.
struct NamedEdge {
    std::string name;
    std::function<EdgePtr()> make;
};

// Both tests of degenerate edges walk this table. A plain line and a full circle stand among the
// collapsed shapes, so the pairwise test also sets a degenerate edge against a sound one. An entry
// added here joins both tests.
std::vector<NamedEdge> edges()
{
    return {
        {"zero_length_line", [] { return lineEdge(1, 1, 1, 1); }},
        {"line", [] { return lineEdge(0, 0, 2, 1); }},
        {"zero_chord_arc",
         [] {
             // Equal ends leave a chord of length zero, so the nonzero bulge has no chord
             // direction to bend from.
             const geo_point p = {1, 1};
             return EdgePtr(geo_edge_new_arc_bulge(&p, &p, 0.5));
         }},
        {"point_arc",
         [] {
             // The start coincides with the centre, which makes the radius zero.
             const geo_point c = {1, 1};
             return EdgePtr(geo_edge_new_circle(&c, &c));
         }},
        {"straight_arc",
         [] {
             // All three points lie on y = 1, so no circle of finite radius passes through them.
             const geo_point a = {0, 1}, m = {1, 1}, b = {2, 1};
             return EdgePtr(geo_edge_new_arc_3pt(&a, &m, &b));
         }},
        {"tiny_arc", [] { return arcEdge(1, 1, 1 + 1e-9, 1, 1, 1 + 1e-9, 1); }},
        {"circle", [] { return circleEdge(1, 1, 1); }},
        {"nearly_full_arc", [] { return arcEdge(1, 1, 2, 1, 2, 1 - 1e-9, 1); }},
    };
}

// Length and box must be finite for each edge. The other queries may refuse, and their outputs are
// looked at only after they report success.
TEST(HostileInput, DegenerateEdgesGiveFiniteMeasuresOrTheirFailure)
{
    for (const NamedEdge& named : edges()) {
        SCOPED_TRACE(named.name);
        EdgePtr e = named.make();
        ASSERT_TRUE(e);
        EXPECT_TRUE(std::isfinite(geo_edge_length(e.get())));
        geo_point p = {0, 0}, d = {0, 0};
        if (geo_edge_mid_point_dir(e.get(), 1, &p, &d)) {
            EXPECT_TRUE(finite(p));
            EXPECT_TRUE(finite(d));
        }
        const geo_point probe = {1.5, 0.5};
        geo_param t = {0, 0};
        geo_point foot = {0, 0};
        if (geo_edge_project_point(e.get(), &probe, &t, &foot)) {
            EXPECT_TRUE(std::isfinite(t.t));
            EXPECT_TRUE(finite(foot));
        }
        double distance = 0;
        if (geo_edge_near_point(e.get(), &probe, 10, &t, &distance)) {
            EXPECT_TRUE(std::isfinite(distance));
        }
        // Half a unit to either side, then a shift tiny beside the unit-sized shapes. A null
        // offset counts as a proper refusal and skips the checks; an edge that does come back must
        // have readable, finite ends.
        for (const double offset : {-0.5, 0.5, 1e-13}) {
            const EdgePtr o(geo_edge_offset(e.get(), offset));
            if (!o)
                continue;
            geo_point s, end;
            ASSERT_TRUE(geo_edge_start_point(o.get(), &s));
            ASSERT_TRUE(geo_edge_end_point(o.get(), &end));
            EXPECT_TRUE(finite(s) && finite(end)) << offset;
            EXPECT_TRUE(std::isfinite(o->box.xmin) && std::isfinite(o->box.ymax)) << offset;
        }
        // Left unset on purpose of the check below: it is read only when the call succeeds.
        geo_point at;
        if (geo_edge_offset_point_at(e.get(), &e->start, 0.25, &at)) {
            EXPECT_TRUE(finite(at));
        }
        EXPECT_TRUE(std::isfinite(e->box.xmin) && std::isfinite(e->box.xmax));
    }
}

// Each ordered pair is tried, 8 times 8 = 64 in all, so both edges of a pair take the first and
// the second place, and each shape also meets its own copy.
TEST(HostileInput, DegenerateEdgesMeetEveryOtherEdgeInFiniteHitsOnBoth)
{
    const std::vector<NamedEdge> all = edges();
    for (const NamedEdge& first : all) {
        for (const NamedEdge& second : all) {
            SCOPED_TRACE(first.name + " against " + second.name);
            const EdgePtr a = first.make(), b = second.make();
            HitList list;
            // The count may not be negative even when an edge meets its own copy, unlike the
            // carrier tests on bare lines, where -1 reports collinearity.
            const int n = geo_edge_intersect(a.get(), b.get(), list.get());
            EXPECT_GE(n, 0);
            for (const geo_hit& h : list.hits()) {
                EXPECT_TRUE(std::isfinite(h.x) && std::isfinite(h.y));
                EXPECT_TRUE(std::isfinite(h.first.t) && std::isfinite(h.second.t));
                geo_point pa, pb;
                // Evaluating each edge at its own parameter must lead back to the hit point, which
                // ties together the three parts of a hit: the point and the two parameters.
                ASSERT_TRUE(geo_edge_point_at(a.get(), &h.first, &pa));
                ASSERT_TRUE(geo_edge_point_at(b.get(), &h.second, &pb));
                EXPECT_LT(std::hypot(pa.x - h.x, pa.y - h.y), 1e-8);
                EXPECT_LT(std::hypot(pb.x - h.x, pb.y - h.y), 1e-8);
            }
        }
    }
}

TEST(HostileInput, ValuesThatAreNotNumbersGiveTheDefinedFailure)
{
    for (const double bad : {nan, inf, -inf}) {
        SCOPED_TRACE(bad);
        // A quarter circle from (1, 0) to (0, 1), built anew for each bad value because some of
        // the calls below may change the edge.
        EdgePtr e = arcEdge(0, 0, 1, 0, 0, 1, 1);
        const geo_param p = {bad, 0};
        geo_point out[3];
        EXPECT_FALSE(geo_edge_eval(e.get(), &p, 2, out));
        EXPECT_FALSE(geo_edge_point_tangent(e.get(), &p, &out[0], &out[1]));
        EXPECT_EQ(geo_edge_offset(e.get(), bad), nullptr);
        EXPECT_EQ(geo_edge_offset_into(e.get(), bad, nullptr), 0);
        EXPECT_EQ(geo_edge_set_range(e.get(), &p, nullptr), nullptr);
        EXPECT_EQ(geo_edge_copy_between(e.get(), &p, nullptr), nullptr);
        // These two calls are judged by what they leave behind: the end parameter must still be 1
        // after both.
        geo_edge_trim_end(e.get(), bad);
        geo_edge_set_end_param(e.get(), &p);
        EXPECT_EQ(e->end.t, 1) << "the range keeps its numbers";
        EXPECT_EQ(geo_edge_length_between(e.get(), &p, nullptr), 0);
        // One bad coordinate is enough; y stays an ordinary 0.
        const geo_point q = {bad, 0};
        geo_param t;
        EXPECT_FALSE(geo_edge_project_point(e.get(), &q, &t, &out[0]));
        EXPECT_FALSE(geo_edge_near_point(e.get(), &q, 1, &t, nullptr));
        EXPECT_FALSE(geo_edge_near_point(e.get(), &out[0], bad, &t, nullptr));
        const geo_point origin = {0, 0};
        geo_edge_rotate_cs(e.get(), &origin, bad, 0);
        geo_point s;
        ASSERT_TRUE(geo_edge_start_point(e.get(), &s));
        EXPECT_TRUE(finite(s)) << "a rotation that is not one leaves the edge alone";
        double r[2];
        int m[2];
        // Zero roots is the answer to a bad coefficient, so a caller that loops over the count
        // never reads r or m.
        EXPECT_EQ(geo_bernstein_quadratic_roots(bad, 1, 1, r, m), 0);
    }
}

// The probe lies level with the point (4, 5). Projection onto a circle of radius 1 around it would
// answer (5, 5), so the check tells the point itself from a circle around it. The tolerance of
// 1e-15 leaves room for about one rounding step at this size.
TEST(HostileInput, APointArcProjectsOntoItsPointAndNotOntoItsPlaceholderCircle)
{
    const geo_point c = {4, 5};
    const EdgePtr point(geo_edge_new_circle(&c, &c));
    const geo_point probe = {10, 5};
    geo_param t;
    geo_point foot;
    ASSERT_TRUE(geo_edge_project_point(point.get(), &probe, &t, &foot));
    EXPECT_POINT_NEAR(foot, c, 1e-15);
}

} // namespace
