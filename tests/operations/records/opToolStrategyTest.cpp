/*
 * Checks that a tool strategy, a set of cutting data laid over the tool in use, survives its job
 * line, is validated and is turned into G-code. Strategy() supplies a sound record, and the tests
 * change one or two of its fields and compare the message or the G-code text exactly. Generation
 * works on two things at once: it returns text and writes the strategy's values into the tool it
 * is given. Tests that generate repeatedly therefore share that tool and must reset it or follow
 * its changes in order.
 */
#include "operations/records/opCircle.h"
#include "operations/records/opTool.h"
#include "operations/records/opToolStrategy.h"
#include "tests/operations/records/OperationTest.h"
#include "tests/support/CaseName.h"

namespace {

// Passes validation unchanged, so a case that breaks one field gets the message for that field.
// Speed equals the value the fixture below gives its tool, which keeps the spindle word out of the
// G-code until a test changes it.
ToolStrategyRecord Strategy()
{
    ToolStrategyRecord s;
    s.SFM = 300;
    s.ChipLoad = 0.002;
    s.Speed = 4000;
    s.Feed = 20;
    s.Plunge = 4;
    s.RampAngle = 5;
    return s;
}

// Starts the tool at the strategy's own 4000 rpm. This Generate hides the inherited one of the
// same name, so the inherited one has to be called with its class name.
class ToolStrategy : public OperationTest {
protected:
    ToolStrategy() { tool.Speed = 4000; }
    std::string Generate(const ToolStrategyRecord& s)
    {
        opToolStrategy op(s);
        return OperationTest::Generate(op);
    }
};

TEST(ToolStrategyJobLine, RoundTripKeepsEveryField)
{
    ToolStrategyRecord s = Strategy();
    s.Flood = 1;
    s.Mist = 1;
    // The flags are written as whole numbers and the measures with four decimals, so 0.002 becomes
    // 0.0020. RampAngle comes last, after both coolant flags.
    const std::string line = "TOOLSTRATEGY|300.0000|0.0020|4000.0000|20.0000|4.0000|1|1|5.0000";
    ExpectJobLineRoundTrip(opToolStrategy(s), line);
    // A line that pairs the number 20 with the keyword TOOL gives a null pointer, not an
    // operation.
    EXPECT_EQ(CreateOperationFromJobLine("20|1|TOOL|300"), nullptr);
}

using StrategyCheckCase = ::CheckCase<ToolStrategyRecord>;

class ToolStrategyValidation : public ToolStrategy, public testing::WithParamInterface<StrategyCheckCase> {};

// The change function may edit both the strategy and the current tool before validation. An empty
// message means the strategy is accepted.
TEST_P(ToolStrategyValidation, FirstFailingCheckWins)
{
    const auto& c = GetParam();
    ToolStrategyRecord s = Strategy();
    ToolRecord current;
    c.change(s, current);
    EXPECT_EQ(opToolStrategy(s).Validate(job, &current), c.message) << c.name;
}

// Two rows break two fields to fix the order of checks: with SFM and Feed both 0 the surface speed
// is reported, and with Speed 10001 and Plunge 51 the speed is. A plunge of 0.005 passes here
// although a tool with the same plunge is refused.
INSTANTIATE_TEST_SUITE_P(
    Checks, ToolStrategyValidation,
    testing::Values(
        StrategyCheckCase{"sound", [](ToolStrategyRecord&, ToolRecord&) {}, ""},
        StrategyCheckCase{"the current tool is not read", [](ToolStrategyRecord&, ToolRecord& t) { t.ToolDia = -1; }, ""},
        StrategyCheckCase{"surface speed", [](ToolStrategyRecord& s, ToolRecord&) { s.SFM = 0, s.Feed = 0; },
                  "Surface Feet per Minute must be larger than 1"},
        StrategyCheckCase{"chip load", [](ToolStrategyRecord& s, ToolRecord&) { s.ChipLoad = 0.00009; },
                  "Chip Load must be larger than .0001"},
        StrategyCheckCase{"spindle", [](ToolStrategyRecord& s, ToolRecord&) { s.Speed = 5; },
                  "Spiindle speed must be greater than 10"},
        StrategyCheckCase{"feed", [](ToolStrategyRecord& s, ToolRecord&) { s.Feed = 0; }, "Feed must be greater than .001"},
        StrategyCheckCase{"plunge below a tool's limit", [](ToolStrategyRecord& s, ToolRecord&) { s.Plunge = 0.005; }, ""},
        StrategyCheckCase{"plunge", [](ToolStrategyRecord& s, ToolRecord&) { s.Plunge = 0.0005; },
                  "Plunge must be greater than .001"},
        StrategyCheckCase{"speed maximum", [](ToolStrategyRecord& s, ToolRecord&) { s.Speed = 10001, s.Plunge = 51; },
                  "Requested speed greater than Machine maximum"},
        StrategyCheckCase{"feed maximum", [](ToolStrategyRecord& s, ToolRecord&) { s.Feed = 101; },
                  "Requested feed greater than Machine maximum"},
        StrategyCheckCase{"plunge maximum", [](ToolStrategyRecord& s, ToolRecord&) { s.Plunge = 51; },
                  "Requested Plunge greater than Machine maximum"}),
    CaseName<StrategyCheckCase>);

// Coolant that is on is switched on again: "M8" whenever the strategy has flood.
TEST_F(ToolStrategy, SameSpeedWithoutCoolantWritesOnlyCommentsYetHandsOverItsData)
{
    EXPECT_EQ(Generate(Strategy()), "");
    EXPECT_EQ(tool.Feed, 20);
    EXPECT_EQ(tool.Plunge, 4);
    EXPECT_EQ(tool.RampAngle, 5);
    EXPECT_EQ(tool.ChipLoad, 0.002);
    EXPECT_EQ(tool.SFM, 300);
    EXPECT_EQ(tool.ToolDia, 1);  // the tool itself stays
    // The tool already holds the strategy's values by now, so this second run shows that the
    // comments do not depend on a change.
    job.UseGcodeComments = true;
    EXPECT_EQ(Generate(Strategy()),
              "(***Tool Strategy Change***)\r\n"
              "(Feed: 20.0000  SFM: 300.0000  Plunge: 4.0000  ChipLoad: 0.0020  )\r\n"
              "(Ramp Angle: 5.0000 RPM: 4000.0000  )\r\n");
}

TEST_F(ToolStrategy, SpindleAndCoolantChanges)
{
    // The tool starts with flood on and mist off. M9 comes first in the rows where either flag
    // differs from that, and the coolant still wanted is then switched on again. The third row has
    // no difference and so no M9.
    struct Case {
        int flood, mist;
        double speed;
        const char* gcode;
    } cases[] = {
        {0, 0, 4000, "M9\r\n"},                        // flood off: M9 and no M8
        {1, 1, 4000, "M9\r\nM7\r\nM8\r\n"},            // mist added: mist first
        {1, 0, 2999.7, "M8\r\nS3000\r\n"},             // same coolant is written again
        {0, 1, 5000, "M9\r\nM7\r\nS5000\r\n"},
    };
    for (const auto& c : cases) {
        // Generate leaves the previous row's values in the tool, so the starting state must be
        // restored before the next row.
        tool.Speed = 4000;
        tool.Flood = 1;
        tool.Mist = 0;
        ToolStrategyRecord s = Strategy();
        s.Flood = c.flood;
        s.Mist = c.mist;
        s.Speed = c.speed;
        EXPECT_EQ(Generate(s), c.gcode) << c.flood << c.mist << c.speed;
        EXPECT_EQ(tool.Flood, c.flood);
        EXPECT_EQ(tool.Mist, c.mist);
        // The tool keeps the exact speed: 2999.7 is written as S3000 but stored unrounded.
        EXPECT_EQ(tool.Speed, c.speed);
    }
}

// Regeneration as the job list runs it: a tool makes its record current, each strategy after
// it changes the current tool, and the operations after the strategy cut with its data until
// the next tool.
TEST_F(ToolStrategy, OverridesTheToolForLaterOperations)
{
    // Speed, feed and plunge all differ from the strategy's 4000, 20 and 4, so the numbers in the
    // G-code tell whose data was used.
    ToolRecord mill;
    mill.ToolNum = 1;
    mill.ToolDia = 1;
    mill.Speed = 3000;
    mill.Feed = 9;
    mill.Plunge = 3;
    opTool change(mill);
    opToolStrategy strategy(Strategy());
    CircleParams c;
    c.Dia = 4;
    c.Ztop = 0;
    c.Zdepth = -0.5;
    c.Zstep = 0.5;
    // Both circles have the same geometry, so a different feed can come only from the current
    // tool.
    opCircle before(c), after(c);

    ToolRecord current;
    // Captures current by reference, so what the strategy writes into it is still there for the
    // next operation.
    auto regenerate = [&](Operation& op) {
        op.GenerateGCode(job, current);
        return op.GetGcodeText();
    };
    regenerate(change);
    // Generating a tool change does not touch the current tool; its record has to be copied over
    // before the next operation is generated.
    current = change.Params();
    const std::string withTool = regenerate(before);
    EXPECT_EQ(regenerate(strategy), "S4000\r\n");
    const std::string withStrategy = regenerate(after);
    EXPECT_NE(withTool.find("F9.00"), std::string::npos);
    EXPECT_NE(withStrategy.find("F20.00"), std::string::npos) << withStrategy;
    // F20.00 is the strategy's feed and F4.00 its plunge; the tool's own F9.00 must be gone.
    EXPECT_NE(withStrategy.find("F4.00"), std::string::npos) << withStrategy;
    EXPECT_EQ(withStrategy.find("F9.00"), std::string::npos) << withStrategy;
    // The strategy replaces cutting data only, so the tool number remains that of the mill.
    EXPECT_EQ(current.ToolNum, 1);
    EXPECT_EQ(current.RampAngle, 5);

    regenerate(change);  // the next tool change brings back the tool's own data
    current = change.Params();
    EXPECT_EQ(current.Feed, 9);
    EXPECT_NE(regenerate(before).find("F9.00"), std::string::npos);
}

TEST_F(ToolStrategy, DisabledStrategyLeavesTheToolAlone)
{
    // Enabled, this strategy would have set the feed to 20; 9 is the value the fixture's tool
    // starts with.
    opToolStrategy op(Strategy());
    op.SetEnabled(false);
    op.GenerateGCode(job, tool);
    EXPECT_EQ(tool.Feed, 9);
    EXPECT_EQ(op.Validate(job, &tool), "");
}

}  // namespace
