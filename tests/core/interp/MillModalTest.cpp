// The mill dialect's tables and modal settings, driven through execute_line.
#include "tests/core/interp/MillRig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A row passes when its line leaves the parameter at the expected value. The parameters of the G
// code groups hold the code times ten, so G90.1 is stored as 901, while #4014 holds the number of
// the coordinate system.
struct ModalCase {
    const char* line;
    int parameter;
    double expected;
};

// gtest finds this overload through the argument's namespace, so a failing case is shown as its
// G-code line instead of raw bytes.
void PrintTo(const ModalCase& c, std::ostream* os)
{
    *os << c.line;
}

class MillModal : public ::testing::TestWithParam<ModalCase> {};

TEST_P(MillModal, LineSetsItsModalParameter)
{
    MillRig rig;
    const ModalCase& c = GetParam();
    // This is an ASSERT because the parameter proves nothing once the line itself was refused.
    ASSERT_EQ(rig.Line(c.line), 0) << c.line;
    EXPECT_EQ(rig.P(c.parameter), c.expected) << c.line;
}

// G70 stores the same 200 as G20. In #4014, G54 to G59 are systems 1 to 6 and G54.1 adds 6 to its
// P: P1 is 7, P39 is 45, and a missing P counts as P1. G59 with a P word takes P as the system
// number itself, with P0 meaning 1. G68 R30 and G50 S3000 keep their word's value without the
// factor of ten.
INSTANTIATE_TEST_SUITE_P(Codes, MillModal,
                         ::testing::Values(ModalCase{"G20", 4006, 200}, ModalCase{"G70", 4006, 200},
                                           ModalCase{"G21", 4006, 210}, ModalCase{"G91", 4003, 910},
                                           ModalCase{"G90", 4003, 900}, ModalCase{"G18", 4002, 180},
                                           ModalCase{"G19", 4002, 190}, ModalCase{"G17", 4002, 170},
                                           ModalCase{"G90.1", 4004, 901}, ModalCase{"G93", 4005, 930},
                                           ModalCase{"G95", 4005, 950}, ModalCase{"G98", 4010, 980},
                                           ModalCase{"G64", 4015, 640}, ModalCase{"G16", 4017, 160},
                                           ModalCase{"G40.2", 4018, 402}, ModalCase{"G54", 4014, 1},
                                           ModalCase{"G55", 4014, 2}, ModalCase{"G58", 4014, 5},
                                           ModalCase{"G59", 4014, 6}, ModalCase{"G59 P0", 4014, 1},
                                           ModalCase{"G59 P8", 4014, 8}, ModalCase{"G54.1 P1", 4014, 7},
                                           ModalCase{"G54.1", 4014, 7}, ModalCase{"G54.1 P39", 4014, 45},
                                           ModalCase{"G68 R30", 2137, 30}, ModalCase{"G51 X-1", 3007, 1},
                                           ModalCase{"G50 S3000", 2130, 3000}, ModalCase{"G80.1", 4009, 801}));

// P reads the stored value, where G91 is 910, but the program reads #4003 as 91. If #4014 were
// divided too, the IF would compare 0.2 with 2, and #1 would not become 5.
TEST(MillModalReadBack, TheCoordinateSystemNumberReadsAsItIsTheOtherGroupsDividedByTen)
{
    MillRig rig;
    ASSERT_EQ(rig.Lines({"G55 G91", "IF [#4014 EQ 2] THEN #1=5", "#2=#4003"}), 0);
    EXPECT_EQ(rig.P(1), 5.0);
    EXPECT_EQ(rig.P(2), 91.0);
}

struct ModalErrorCase {
    const char* line;
    int error;
};

void PrintTo(const ModalErrorCase& c, std::ostream* os)
{
    *os << c.line;
}

class MillModalError : public ::testing::TestWithParam<ModalErrorCase> {};

// Each row gets a new rig, so the error comes from that one line on the initial state and not from
// modes an earlier row left behind.
TEST_P(MillModalError, LineIsRefusedWithItsError)
{
    MillRig rig;
    EXPECT_EQ(rig.Line(GetParam().line), GetParam().error) << GetParam().line;
}

// The P rows mark the ends of the ranges. System 45 is the last one, so G10 L2 P46 is refused, and
// so is G10 L20 P40, since 40 + 6 is 46. G54.1 P40 breaks the same limit but answers 68 instead of
// 139. A P that is no whole number, such as 1.00015, has its own error, 138, ahead of any range
// error.
INSTANTIATE_TEST_SUITE_P(
    Codes, MillModalError,
    ::testing::Values(ModalErrorCase{"G59.1", 29}, ModalErrorCase{"G59 P-3", 68}, ModalErrorCase{"G54.1 P40", 68},
                      ModalErrorCase{"G61.1", 24}, ModalErrorCase{"G8", 24}, ModalErrorCase{"G10 L3 P1", 99},
                      ModalErrorCase{"G10 L2 P1.00015 X1", 138}, ModalErrorCase{"G10 L2 P256 X1", 139},
                      ModalErrorCase{"G10 L2 P-1 X1", 139}, ModalErrorCase{"G10 L2 P255 X1", 139},
                      ModalErrorCase{"G10 L20 P40 X1", 139}, ModalErrorCase{"G10 L2 P46 X1", 139}, ModalErrorCase{"G10 L1 P0 Z1", 139},
                      ModalErrorCase{"G0 G92 X1", 63}, ModalErrorCase{"G80 X1", 56}, ModalErrorCase{"G92", 5},
                      ModalErrorCase{"G4 P0.001", 142}, ModalErrorCase{"G4", 72}, ModalErrorCase{"M3 M8 M6 M48 M29", 163},
                      ModalErrorCase{"G18 G68 R10", 210}, ModalErrorCase{"G97", 201}, ModalErrorCase{"G96", 200},
                      ModalErrorCase{"G30 P5 X0", 142}, ModalErrorCase{"G51 X0", 10}, ModalErrorCase{"G51 G92 X0", 219},
                      ModalErrorCase{"G51 G28 X0", 218}, ModalErrorCase{"G53 G91 G0 X1", 61}, ModalErrorCase{"G60 G2 X1 R1", 238},
                      ModalErrorCase{"G65", 237}));

TEST(MillInterpreterTables, KnownCodesHaveTheirGroups)
{
    MillRig rig;
    // The G table is indexed by the code times ten, so g[402] is G40.2 and g[50] is G5, whose -1
    // means that it has no group. G80 and G80.1 are in different groups, 9 and 1, although both
    // store their code in #4009.
    const auto& g = rig.interp.g_group_table;
    EXPECT_EQ(g[40], 0);
    EXPECT_EQ(g[801], 1);
    EXPECT_EQ(g[800], 9);
    EXPECT_EQ(g[541], 14);
    EXPECT_EQ(g[611], 15);
    EXPECT_EQ(g[402], 18);
    EXPECT_EQ(g[50], -1);
    // M codes have no decimals here, so this table is indexed by the M number itself.
    const auto& m = rig.interp.m_group_table;
    EXPECT_EQ(m[0], 4);
    EXPECT_EQ(m[61], 4);
    EXPECT_EQ(m[99], 4);
    EXPECT_EQ(m[29], 5);
    EXPECT_EQ(m[6], 6);
    EXPECT_EQ(m[47], 9);
    EXPECT_EQ(m[3], 7);
    EXPECT_EQ(m[9], 8);
    EXPECT_EQ(m[4 + 5], 8);
    EXPECT_STREQ(rig.interp.GetName(), "MILLGCODE");
}

// The active codes hold the plain G number, 54 or 68, where the parameters hold it times ten.
// Their index is the group, so entry 14 shows G59 as 59 while #4014 would hold 6. The plane in
// entry 2 must stay 17, as neither line touches it.
TEST(MillInitialState, ModalCodesAndActiveCodes)
{
    MillRig rig;
    EXPECT_EQ(rig.P(4001), 10);
    EXPECT_EQ(rig.P(3005), 210);
    EXPECT_EQ(rig.P(4007), 400);
    EXPECT_EQ(rig.P(5157), 1e-20);
    EXPECT_EQ(rig.state.tool_count, 255);
    EXPECT_EQ(rig.state.active_g_codes[14], 54);
    EXPECT_EQ(rig.state.active_g_codes[16], 69);
    ASSERT_EQ(rig.Lines({"G59", "G68 R10"}), 0);
    EXPECT_EQ(rig.state.active_g_codes[14], 59);
    EXPECT_EQ(rig.state.active_g_codes[16], 68);
    EXPECT_EQ(rig.state.active_g_codes[2], 17);
}

TEST(MillCoordinateSystems, SelectingASystemLoadsAndQueuesItsOffsets)
{
    MillRig rig;
    // System 2 gets a different value on every axis, 10 to 15, so an offset loaded into the wrong
    // axis would show.
    for (int axis = 0; axis < 6; ++axis) ASSERT_EQ(rig.interp.set_fixture_value(axis, 2, 10.0 + axis), 0);
    ASSERT_EQ(rig.interp.set_fixture_value(0, 7, 3.5), 0);
    // This is the axis offset of X, the one G92 sets. It is added only in the queued command: X is
    // sent as 10 + 1 = 11, while #4140 keeps the work offset of 10 alone. The last queued value is
    // the system number.
    rig.P(5030) = 1.0;
    rig.Take();
    ASSERT_EQ(rig.Line("G55"), 0);
    EXPECT_EQ(rig.P(4140), 10.0);
    EXPECT_EQ(rig.P(4145), 15.0);
    const auto offsets = rig.Take(TV_CANON_SET_ORIGIN_OFFSETS);
    ASSERT_EQ(offsets.size(), 1u);
    EXPECT_EQ(offsets[0].values, (std::vector<double>{11, 11, 12, 13, 14, 15, 2}));
    ASSERT_EQ(rig.Line("G54.1 P1"), 0);
    EXPECT_EQ(rig.P(4140), 3.5);
    EXPECT_EQ(rig.P(7001), 3.5);  // fixture 7 lives from #7001
}

TEST(MillFixtureSlots, OutOfRangeToolsAndFixturesAreRefused)
{
    MillRig rig;
    double value = 5.0;
    // The arguments are the index of the value within the tool, the tool number and the output. A
    // refused read also sets the output to 0, so the caller doesn't go on with its old value.
    EXPECT_EQ(rig.interp.get_tool_value(4, 0, value), -2);
    EXPECT_EQ(value, 0.0);
    EXPECT_EQ(rig.interp.get_tool_value(4, 256, value), -2);
    // An index far outside the table is refused even when the tool number is in range.
    EXPECT_EQ(rig.interp.get_tool_value(-100000, 1, value), -2);
    EXPECT_EQ(rig.interp.get_tool_value(1000000, 255, value), -2);
    EXPECT_EQ(rig.interp.set_tool_value(4, 3, 2.5), 0);
    // Each tool takes ten parameters from #7771, so value 4 of tool 3 is at 7771 + 30 + 4 = 7805.
    EXPECT_EQ(rig.P(7771 + 30 + 4), 2.5);
    EXPECT_EQ(rig.interp.get_fixture_value(0, 255, value), -2);
    EXPECT_EQ(rig.interp.get_fixture_value(0, 0, value), -2);
    // Axes run from 0 to 5, so 6 and -1 are the first ones outside at either end.
    EXPECT_EQ(rig.interp.get_fixture_value(6, 1, value), -2);
    EXPECT_EQ(rig.interp.get_fixture_value(-1, 1, value), -2);
    EXPECT_EQ(rig.interp.set_fixture_value(2, 1, 4.0), 0);
    EXPECT_EQ(rig.P(5223), 4.0);
}

TEST(MillAxisOffsets, G92AndG52SetTheAxisOffsets)
{
    MillRig rig;
    // G92 X0 must make the current point read as 0. With the point at 5 and a work offset of 1,
    // the axis offset becomes 5 - 1 - 0 = 4.
    rig.P(5021) = 5.0;
    rig.P(4140) = 1.0;
    rig.P(5050) = 7.0;
    ASSERT_EQ(rig.Line("G92 X0"), 0);
    EXPECT_EQ(rig.P(5030), 4.0);
    ASSERT_EQ(rig.Line("G92.1"), 0);
    EXPECT_EQ(rig.P(5030), 0.0);
    // G92.3 takes its offsets from #5050 on. The 7 written above is still there, so neither G92
    // nor G92.1 has changed that parameter.
    ASSERT_EQ(rig.Line("G92.3"), 0);
    EXPECT_EQ(rig.P(5030), 7.0);
    ASSERT_EQ(rig.Line("G52 X2 Z-1"), 0);
    EXPECT_EQ(rig.P(5030), 2.0);
    EXPECT_EQ(rig.P(5032), -1.0);
    ASSERT_EQ(rig.Line("G20 G52 Y1"), 0);  // inch words into the millimetre machine
    EXPECT_DOUBLE_EQ(rig.P(5031), 25.4);
}

// G92 only renames the current point, so a rapid to the same words must end where the rapid before
// it ended. With G55, X1 ends at 10 + 1 = 11. G92 X5 then has to leave an axis offset of -4, and
// X5 ends at 10 - 4 + 5 = 11 again. Each row puts other offsets into that sum, because one that is
// counted twice or left out moves the tool.
TEST(MillAxisOffsets, AMoveToTheWordsOfAG92LeavesTheToolWhereItStands)
{
    const struct {
        const char* name;
        std::vector<std::string> setup;
    } cases[] = {
        {"no other offset", {}},
        {"a tool length offset", {"G43 H3"}},
        {"a tool length offset of G44", {"G44 H3"}},
        {"a work offset", {"G55"}},
        {"the shifts of G10 L2 P0 and L20 P0", {"G10 L2 P0 X3 Z-2", "G10 L20 P0 Y4"}},
        {"every offset and an earlier G92", {"G55 G43 H3", "G10 L2 P0 X3", "G92 X7 Z1", "G52 Y-1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MillRig rig;
        rig.interp.set_fixture_value(0, 2, 10.0);  // G55 X
        rig.P(7771 + 30 + 4) = 12.7;               // tool 3's Z offset
        for (const std::string& line : c.setup) ASSERT_EQ(rig.Line(line), 0) << line;
        ASSERT_EQ(rig.Lines({"G0 X1 Y2 Z3", "G92 X5 Y0 Z-4", "G0 X5 Y0 Z-4"}), 0);
        const auto rapids = rig.Take(TV_CANON_STRAIGHT_TRAVERSE);
        ASSERT_GE(rapids.size(), 2u);
        // The last two rapids are the moves on either side of the G92, whatever the setup lines
        // queued before them.
        const auto& before = rapids[rapids.size() - 2].values;
        const auto& after = rapids.back().values;
        for (std::size_t axis = 0; axis < 3; ++axis) EXPECT_NEAR(after[axis], before[axis], 1e-12) << axis;
    }
}

// L2 writes systems by their number, while L20 counts from the extended ones, so its P1 is system
// 7 at #7001. Under G91 the word is added to the stored value, 10 + 1 = 11. P0 names no system: L2
// P0 and L20 P0 write two separate shifts, at #5201 and #5110 on.
TEST(MillG10, L2AndL20WriteWorkOffsets)
{
    MillRig rig;
    rig.Take();
    ASSERT_EQ(rig.Line("G10 L2 P1 X10"), 0);
    EXPECT_EQ(rig.P(5221), 10.0);
    EXPECT_EQ(rig.P(4140), 10.0);  // G54 is active: mirrored and queued
    EXPECT_EQ(rig.Take(TV_CANON_SET_ORIGIN_OFFSETS).size(), 1u);
    ASSERT_EQ(rig.Line("G91 G10 L2 P1 X1"), 0);
    EXPECT_EQ(rig.P(5221), 11.0);
    // This drops what the G91 line queued, so that the empty check below speaks for the L20 line
    // alone.
    rig.Take();
    ASSERT_EQ(rig.Line("G90 G10 L20 P1 X10"), 0);
    EXPECT_EQ(rig.P(7001), 10.0);
    EXPECT_TRUE(rig.Take(TV_CANON_SET_ORIGIN_OFFSETS).empty());  // fixture 7 is not active
    ASSERT_EQ(rig.Line("G10 L2 P0 X3"), 0);
    EXPECT_EQ(rig.P(5201), 3.0);
    ASSERT_EQ(rig.Line("G10 L20 P0 Y4"), 0);
    EXPECT_EQ(rig.P(5111), 4.0);
}

// Tool 3 is the active length offset when G10 L1 rewrites it, so #2035 must follow without another
// G43. It becomes the sum of Z and W, -1.5 + 0.25 = -1.25.
TEST(MillG10, L1SetsToolValuesAndTheActiveOffset)
{
    MillRig rig;
    ASSERT_EQ(rig.Line("G43 H3"), 0);
    EXPECT_EQ(rig.P(2032), 3);
    ASSERT_EQ(rig.Line("G10 L1 P3 Z-1.5 W0.25 Q7"), 0);
    EXPECT_EQ(rig.P(7771 + 34), -1.5);
    EXPECT_EQ(rig.P(7771 + 35), 0.25);
    EXPECT_EQ(rig.P(7771 + 36), 7);
    EXPECT_EQ(rig.P(2035), -1.25);
    ASSERT_EQ(rig.Line("G49"), 0);
    EXPECT_EQ(rig.P(2035), 0.0);
    EXPECT_EQ(rig.P(4008), 490);
}

// Z, W and D are scaled by 25.4 before they are stored, and the active offset is the sum of the
// scaled values, -25.4 + 12.7 = -12.7.
TEST(MillG10, L1LengthsAreTakenInTheProgramsUnits)
{
    MillRig rig;
    ASSERT_EQ(rig.Lines({"G43 H3", "G20", "G10 L1 P3 Z-1 W0.5 D0.25 Q7"}), 0);
    EXPECT_DOUBLE_EQ(rig.P(7771 + 34), -25.4);
    EXPECT_DOUBLE_EQ(rig.P(7771 + 35), 12.7);
    EXPECT_DOUBLE_EQ(rig.P(7771 + 37), 6.35);
    EXPECT_EQ(rig.P(7771 + 36), 7);  // a tool type, not a length
    EXPECT_DOUBLE_EQ(rig.P(2035), -12.7);
}

TEST(MillUnits, InchWordsBecomeMillimetres)
{
    MillRig rig;
    rig.Take();
    // G20 stands on the same line as the move, so the units must change before the axis words are
    // converted.
    ASSERT_EQ(rig.Line("G20 G0 X1 Y-2"), 0);
    const auto moves = rig.Take(TV_CANON_STRAIGHT_TRAVERSE);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_DOUBLE_EQ(moves[0].values[0], 25.4);
    EXPECT_DOUBLE_EQ(moves[0].values[1], -50.8);
    EXPECT_DOUBLE_EQ(rig.P(5021), 25.4);
}

// Only axes with a word take part: X goes to 1 and then to 0, while Y and Z stay at 6 and 7 in
// both moves.
TEST(MillHome, G28MovesThroughTheIntermediatePointToMachineZero)
{
    MillRig rig;
    ASSERT_EQ(rig.Line("G0 X5 Y6 Z7"), 0);
    rig.Take();
    ASSERT_EQ(rig.Line("G28 X1"), 0);
    const auto moves = rig.Take(TV_CANON_STRAIGHT_TRAVERSE);
    ASSERT_EQ(moves.size(), 2u);
    // Coordinate system 0 and the mask of the X word alone (bit 0, as in the display record).
    EXPECT_EQ(moves[0].values, (std::vector<double>{1, 6, 7, 0, 0, 0, 0, 1, 0, -1}));
    EXPECT_EQ(moves[1].values, (std::vector<double>{0, 6, 7, 0, 0, 0, 0, 1, 0, -1}));
    EXPECT_EQ(rig.P(5021), 0.0);
    // G30 goes to the point kept from #5181 on, here X9, instead of machine zero.
    rig.P(5181) = 9;
    // The two legs take the current motion mode. After this G1 they are queued as feeds, where
    // those of G28 above were rapids.
    ASSERT_EQ(rig.Line("G1 X1 F100"), 0);
    rig.Take();
    ASSERT_EQ(rig.Line("G30 X3"), 0);
    const auto feeds = rig.Take(TV_CANON_STRAIGHT_FEED);
    ASSERT_EQ(feeds.size(), 2u);
    EXPECT_EQ(feeds[1].values[0], 9.0);
    EXPECT_EQ(rig.P(5021), 9.0);
}

// The F word is applied before G59.1 is refused, and a refused block isn't rolled back.
TEST(MillModalState, EarlierStepsOfAFailingBlockStay)
{
    MillRig rig;
    EXPECT_EQ(rig.Line("F250 G59.1"), 29);
    EXPECT_EQ(rig.P(2134), 250.0);
}

// Deferred active codes: a preview stores them once a batch of lines, and must store what the
// interpreter storing after every line holds at that point.
struct DeferredCodesCase {
    const char* name;
    std::vector<std::string> lines;
};

void PrintTo(const DeferredCodesCase& c, std::ostream* os)
{
    *os << c.name;
}

class MillDeferredActiveCodes : public ::testing::TestWithParam<DeferredCodesCase> {};

// Both rigs run the same lines with the same line numbers, one storing after every line and the
// other once at the end. The line number matters because the sequence number is compared as well.
TEST_P(MillDeferredActiveCodes, TheDeferredStoreHoldsWhatStoringEveryLineHolds)
{
    const DeferredCodesCase& c = GetParam();
    MillRig everyLine;
    MillRig deferred;
    deferred.interp.set_active_codes_deferred(true);
    const auto before = deferred.state.active_g_codes;
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
        ASSERT_EQ(everyLine.Line(c.lines[i], int(i)), 0) << c.lines[i];
        ASSERT_EQ(deferred.Line(c.lines[i], int(i)), 0) << c.lines[i];
    }
    // Without this check, a rig that ignored the deferral would pass the comparisons below.
    EXPECT_EQ(deferred.state.active_g_codes, before) << "stored before the deferred store";
    deferred.interp.store_deferred_active_codes();
    EXPECT_EQ(deferred.state.active_g_codes, everyLine.state.active_g_codes);
    EXPECT_EQ(deferred.state.active_m_codes, everyLine.state.active_m_codes);
    EXPECT_EQ(deferred.state.active_settings, everyLine.state.active_settings);
    EXPECT_EQ(deferred.state.sequence_number, everyLine.state.sequence_number);
}

// The G4 row ends on a non-modal code, which belongs to its own line only. The rows with empty
// lines check that lines without any code leave the same result as storing each time. The names
// use the index because gtest allows no spaces or commas in them.
INSTANTIATE_TEST_SUITE_P(
    Programs, MillDeferredActiveCodes,
    ::testing::Values(
        DeferredCodesCase{"modal codes of every group", {"G91 G18 G55 G64 G98", "G17 G68 R10", "G0 X1"}},
        DeferredCodesCase{"non-modal code of the last line", {"G91", "G4 P0.1"}},
        DeferredCodesCase{"spindle, coolant, feed and speed", {"M3 S1200 F300", "M8", "M7", "G1 X5"}},
        DeferredCodesCase{"empty and comment lines after the last move", {"G1 X1 F100 M4", "", "(done)", "", "  "}},
        DeferredCodesCase{"only empty lines", {"", ""}}),
    [](const ::testing::TestParamInfo<DeferredCodesCase>& info) { return "Case" + std::to_string(info.index); });

// #4003 is changed behind the interpreter's back between the two stores. If the second one read
// the modal state again, the active codes would turn from G91 to G90.
TEST(MillDeferredActiveCodes, ASecondStoreWithoutANewLineChangesNothing)
{
    MillRig rig;
    rig.interp.set_active_codes_deferred(true);
    ASSERT_EQ(rig.Lines({"G91 M3 S500", "G1 X1 F20"}), 0);
    rig.interp.store_deferred_active_codes();
    const auto codes = rig.state.active_g_codes;
    const auto settings = rig.state.active_settings;
    rig.state.parameters[4003] = 900;  // what a store now would take
    rig.interp.store_deferred_active_codes();
    EXPECT_EQ(rig.state.active_g_codes, codes);
    EXPECT_EQ(rig.state.active_settings, settings);
}

}  // namespace
