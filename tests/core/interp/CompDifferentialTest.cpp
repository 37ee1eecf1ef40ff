// Cutter radius compensation against the reference interpreter (rs274): closed squares and
// L-shapes under G41 and G42, compared end point by end point in order.
#include "tests/core/interp/MillRig.h"
#include "tests/core/interp/Rs274Reference.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kToolTable = "T1 P1 D0.5 ;half-inch cutter\n";
constexpr double kRadius = 6.35;  // millimetres: rs274 reads the table's diameter in inches

struct End {
    bool arc;
    double x, y;
};

std::vector<End> OurEnds(const std::string& program)
{
    MillRig rig;
    rig.interp.set_tool_value(7, 1, kRadius);
    EXPECT_EQ(rig.Run(program), 0);
    std::vector<End> ends;
    for (const auto& command : rig.Take()) {
        const auto& v = command.values;
        if (command.code == TV_CANON_ARC_FEED || command.code == TV_CANON_STRAIGHT_FEED ||
            command.code == TV_CANON_STRAIGHT_TRAVERSE)
            ends.push_back({command.code == TV_CANON_ARC_FEED, v[0], v[1]});
    }
    return ends;
}

// Where the two are built to differ, per contour:
//
// | move                 | this mill                                       | rs274                                          |
// |----------------------|-------------------------------------------------|------------------------------------------------|
// | lead-in (G41/G42 D1) | ends one radius off the first contour move's    | ends where the line from the start touches the |
// |                      | start, square to that move                      | cutter circle about the contour's start        |
// | every other move     | the same: outside corners as arcs about the programmed corner, the L's inside    |
// |                      | corner at the crossing of the offset paths, the last corner before G40 left open |
//
// So the lead-in's end is checked against each interpreter's own rule, and every other end
// point, arc or straight, against the reference.
struct Contour {
    const char* name;
    const char* body;
    End ours_lead_in, reference_lead_in;
};

const Contour kContours[] = {
    {"square G41 clockwise", "G41 D1 G1 X0 Y0\nG1 X0 Y50\nG1 X50 Y50\nG1 X50 Y0\nG1 X0 Y0\n",
     {false, -kRadius, 0}, {false, -6.35, 2.6303}},
    {"square G42 counter-clockwise", "G42 D1 G1 X0 Y0\nG1 X50 Y0\nG1 X50 Y50\nG1 X0 Y50\nG1 X0 Y0\n",
     {false, 0, -kRadius}, {false, 2.6303, -6.35}},
    {"L-shape G41 clockwise",
     "G41 D1 G1 X0 Y0\nG1 X0 Y50\nG1 X20 Y50\nG1 X20 Y20\nG1 X50 Y20\nG1 X50 Y0\nG1 X0 Y0\n",
     {false, -kRadius, 0}, {false, -6.35, 2.6303}},
    {"L-shape G42 counter-clockwise",
     "G42 D1 G1 X0 Y0\nG1 X50 Y0\nG1 X50 Y20\nG1 X20 Y20\nG1 X20 Y50\nG1 X0 Y50\nG1 X0 Y0\n",
     {false, 0, -kRadius}, {false, 2.6303, -6.35}},
};

void ExpectEnd(const End& actual, const End& expected, double tolerance)
{
    EXPECT_EQ(actual.arc, expected.arc);
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

TEST(CompDifferential, ContoursMatchTheReferenceInterpreterOutsideTheLeadIn)
{
    const std::string rs274 = Rs274Reference::FindRs274();
    if (rs274.empty()) GTEST_SKIP() << "rs274 (Debian package linuxcnc-uspace) is not installed";
    constexpr std::size_t kLeadIn = 1;  // after the rapid to the start
    for (const Contour& contour : kContours) {
        SCOPED_TRACE(contour.name);
        const std::string program =
            std::string("G21 G17 G90 F100\nT1 M6\nG0 X-20 Y-20 Z0\n") + contour.body + "G40 G1 X-20 Y-20\nM2\n";
        const Rs274Reference::Trace reference = Rs274Reference::Run(rs274, program, kToolTable);
        ASSERT_EQ(reference.error, "");
        std::vector<End> expected;
        for (const auto& move : reference.moves)
            expected.push_back({move.kind == Rs274Reference::MoveKind::Arc, move.end.x, move.end.y});
        const std::vector<End> ours = OurEnds(program);
        ASSERT_EQ(ours.size(), expected.size());
        ASSERT_GT(ours.size(), kLeadIn);
        for (std::size_t i = 0; i < ours.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "move " << i);
            if (i == kLeadIn) {
                ExpectEnd(ours[i], contour.ours_lead_in, 1e-9);
                ExpectEnd(expected[i], contour.reference_lead_in, 1e-4);
            } else {
                ExpectEnd(ours[i], expected[i], 1e-4);  // rs274 prints four decimals
            }
        }
    }
}

}  // namespace
