// The small readers of a use's ends and tangents: each must give, where it answers, exactly
// what the use accessors give, since the offsets weigh joints with both.
#include "geometry/cam/model/UseHelpers.h"

#include "geometry/kernel/EdgeOperations.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <string>

namespace use_helpers_test {

using test_cases::PrintTo;

using UsePtr = std::unique_ptr<cam_edge_use, void (*)(void*)>;

enum class Kind { line, arc, degenerateArc };

// A use of a line from (0.1, -0.3) to (7.7, 2.9) or of a quarter arc between the same points,
// over the span [from, to] of its edge, travelled in the direction.
struct ReaderCase {
    const char* name;
    Kind kind;
    double from, to;
    int direction;
    bool line;  // lineDirection answers
    bool whole; // wholeRecordEnds answers
};

UsePtr useOf(const ReaderCase& c)
{
    const geo_point p0 = {0.1, -0.3}, p1 = {7.7, 2.9};
    geo_edge* edge = c.kind == Kind::line ? geo_edge_new_line(&p0, &p1) : geo_edge_new_arc_bulge(&p0, &p1, 0.4142);
    if (edge && c.kind == Kind::degenerateArc)
        static_cast<geo_arc*>(edge->curve)->degenerate = 1;
    if (edge) {
        edge->start.t = c.from;
        edge->end.t = c.to;
        if (c.kind != Kind::line)
            edge->end.span = c.to > 1 ? 1 : 0;
    }
    return UsePtr(edge ? cam_edge_use_new(nullptr, edge, c.direction) : nullptr, cam_edge_use_free);
}

bool sameBits(const geo_point& a, const geo_point& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

class UseReaders : public testing::TestWithParam<ReaderCase> {};

TEST_P(UseReaders, AnswerOnlyWhereTheyMayAndThenAsTheAccessorsDo)
{
    const ReaderCase& c = GetParam();
    UsePtr use = useOf(c);
    ASSERT_TRUE(use);
    geo_point start, end, tangent;
    ASSERT_TRUE(cam_edge_use_start_point(use.get(), &start));
    ASSERT_TRUE(cam_edge_use_end_point(use.get(), &end));

    geo_point direction;
    EXPECT_EQ(lineDirection(use.get(), &direction), c.line);
    if (c.line) {
        ASSERT_TRUE(cam_edge_use_start_tangent(use.get(), &tangent));
        EXPECT_TRUE(sameBits(direction, tangent)) << "the tangent at the start";
        ASSERT_TRUE(cam_edge_use_end_tangent(use.get(), &tangent));
        EXPECT_TRUE(sameBits(direction, tangent)) << "the tangent at the end";
    }

    geo_point s, e;
    EXPECT_EQ(wholeRecordEnds(use->edge, &s, &e), c.whole);
    if (c.whole && c.direction > 0) {
        EXPECT_TRUE(s.x == start.x && s.y == start.y);
        EXPECT_TRUE(e.x == end.x && e.y == end.y);
    }

    // Ends as travelled, whole record or not; a zero may differ in sign only.
    ASSERT_TRUE(travelledEnds(use.get(), &s, &e));
    EXPECT_TRUE(s.x == start.x && s.y == start.y) << "start";
    EXPECT_TRUE(e.x == end.x && e.y == end.y) << "end";
    EXPECT_TRUE(useEnd(use.get(), true, &s) && sameBits(s, start));
    EXPECT_TRUE(useEnd(use.get(), false, &e) && sameBits(e, end));
}

INSTANTIATE_TEST_SUITE_P(
    Uses, UseReaders,
    testing::Values(ReaderCase{"whole_line_forward", Kind::line, 0, 1, 1, true, true},
                    ReaderCase{"whole_line_backward", Kind::line, 0, 1, -1, true, true},
                    ReaderCase{"part_of_a_line", Kind::line, 0.25, 0.75, -1, true, false},
                    ReaderCase{"line_past_its_record", Kind::line, -0.5, 1.5, 1, true, false},
                    ReaderCase{"whole_arc_forward", Kind::arc, 0, 1, 1, false, true},
                    ReaderCase{"whole_arc_backward", Kind::arc, 0, 1, -1, false, true},
                    ReaderCase{"part_of_an_arc", Kind::arc, 0.2, 0.9, 1, false, false},
                    ReaderCase{"arc_into_its_complement", Kind::arc, 0, 1.5, 1, false, false},
                    ReaderCase{"degenerate_arc", Kind::degenerateArc, 0, 1, 1, false, false}),
    [](const testing::TestParamInfo<ReaderCase>& info) { return std::string(info.param.name); });

// A line whose parameter is not a number has no tangent of its record's direction at that end.
TEST(UseHelpersTest, ALineWithAnEndThatIsNotANumberHasNoLineDirection)
{
    UsePtr use = useOf({"line", Kind::line, 0, 1, 1, true, true});
    ASSERT_TRUE(use);
    use->edge->end.t = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(lineDirection(use.get(), nullptr));
    geo_point s, e;
    EXPECT_FALSE(wholeRecordEnds(use->edge, &s, &e));
}

} // namespace use_helpers_test
