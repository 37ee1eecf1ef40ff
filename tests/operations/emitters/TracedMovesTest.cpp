// Several programs in one run of the reference interpreter: each gets its own moves and stops,
// from its own start, and the message of the one the interpreter stops in, while the programs
// after it still run.
#include "tests/operations/emitters/TracedMoves.h"

#include <gtest/gtest.h>

namespace traced_moves {

using Rs274Reference::EventKind;
using Rs274Reference::MoveKind;

TEST(TracedMoves, EachProgramOfARunGetsItsOwnMovesStopsAndError)
{
    const std::string rs274 = Rs274Reference::FindRs274();
    if (rs274.empty()) GTEST_SKIP() << "rs274 is not installed";
    const auto traces = TracedMoves::RunEach(rs274, {{false, 5, "", "G01 X1 Y0 Z0 F100\nM01\nG00 Z5\n"},
                                                     {true, 1, "", "G01 X1 F10\nG999\nG00 X2\n"},
                                                     {false, 5, "S1000 M3\n", "G00 X2 Y3\nM01\n"}});
    ASSERT_EQ(traces.size(), 3u);

    EXPECT_EQ(traces[0].error, "");
    ASSERT_EQ(traces[0].moves.size(), 2u);
    EXPECT_EQ(traces[0].moves[0].kind, MoveKind::Feed);
    EXPECT_DOUBLE_EQ(traces[0].moves[0].start.z, 5);
    EXPECT_DOUBLE_EQ(traces[0].moves[0].end.x, 1);
    ASSERT_EQ(traces[0].events.size(), 1u);
    EXPECT_EQ(traces[0].events[0].kind, EventKind::OptionalStop);
    EXPECT_EQ(traces[0].events[0].moves, 1u);

    // In inches, stopped at the code it does not know: the move before it is kept.
    EXPECT_NE(traces[1].error.find("G999"), std::string::npos) << traces[1].error;
    ASSERT_EQ(traces[1].moves.size(), 1u);
    EXPECT_DOUBLE_EQ(traces[1].moves[0].start.z, 25.4);
    EXPECT_DOUBLE_EQ(traces[1].moves[0].end.x, 25.4);

    EXPECT_EQ(traces[2].error, "");
    ASSERT_EQ(traces[2].moves.size(), 1u);
    EXPECT_DOUBLE_EQ(traces[2].moves[0].start.x, 0);
    EXPECT_DOUBLE_EQ(traces[2].moves[0].end.y, 3);
    EXPECT_EQ(traces[2].moves[0].settings.direction, 1);
    ASSERT_EQ(traces[2].events.size(), 1u);
    EXPECT_EQ(traces[2].events[0].moves, 1u);
}

}  // namespace traced_moves
