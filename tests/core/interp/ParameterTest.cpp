// Parameter references, settings in a line and writes: numbered, named, special, read-only.
#include "tests/core/interp/TestInterpreter.h"

#include <gtest/gtest.h>

#include <wx/datetime.h>

#include <string>

namespace {

// Executes "#1=<reference>" and gives #1.
double Read(InterpreterRig& rig, const std::string& reference)
{
    // A failed read is reported with its reference but does not stop the test. Each call
    // overwrites #1, so a test cannot keep a value there across reads.
    EXPECT_EQ(rig.Line("#1=" + reference), 0) << reference;
    return rig.P(1);
}

// Values are planted straight into the parameter array through P, past the write rules, so that
// only the reading is tested.
TEST(Parameters, SpecialAndNamedReads)
{
    InterpreterRig rig;
    EXPECT_EQ(Read(rig, "#_pi"), 3.141592653589793);
    EXPECT_EQ(Read(rig, "#_e"), 2.718281828459045);
    EXPECT_EQ(Read(rig, "#_empty"), GCodeInterpreter::kEmpty);
    // The bracketed index counts from zero: 5241 + 2 = 5243 here, and 7021 + 1 = 7022 below.
    rig.P(5243) = 12.5;
    EXPECT_EQ(Read(rig, "#_wzg55[2]"), 12.5);
    rig.P(7022) = 3.0;
    EXPECT_EQ(Read(rig, "#_wzp2[1]"), 3.0);
    // These modal numbers are held times ten and divided when read, by name or by number: 970
    // gives 97.0 and 10 gives 1.0.
    rig.P(4013) = 970;
    EXPECT_EQ(Read(rig, "#_bufg[13]"), 97.0);
    rig.P(4001) = 10;
    EXPECT_EQ(Read(rig, "#4001"), 1.0);
    // The coordinate-system number is held as it is.
    rig.P(4014) = 1;
    EXPECT_EQ(Read(rig, "#4014"), 1.0);
    EXPECT_EQ(Read(rig, "#_bufg[14]"), 1.0);
    rig.P(3004) = 5;  // bits 0 and 2
    // Each named bit reads as 0 or 1, bits 0, 1 and 2 in turn, while #_cntl2 gives the whole word,
    // 1 + 4 = 5.
    EXPECT_EQ(Read(rig, "#_m_fhd"), 1.0);
    EXPECT_EQ(Read(rig, "#_m_ov"), 0.0);
    EXPECT_EQ(Read(rig, "#_m_est"), 1.0);
    EXPECT_EQ(Read(rig, "#_cntl2"), 5.0);
    rig.P(20) = 7;
    rig.P(7) = 42;
    // The inner reference is resolved first: #20 holds 7, so ##20 reads #7.
    EXPECT_EQ(Read(rig, "##20"), 42.0);
    EXPECT_EQ(Read(rig, "#[3 + 4]"), 42.0);
    const wxDateTime now = wxDateTime::Now();
    // wxDateTime counts months from 0, hence the + 1; the factors leave two digits each for month
    // and day.
    const double today = now.GetYear() * 10000.0 + (now.GetMonth() + 1) * 100.0 + now.GetDay();
    EXPECT_EQ(Read(rig, "#_date"), today);
    EXPECT_GE(Read(rig, "#3001"), 0.0);
}

TEST(Parameters, OutOfRangeNumbersAreRefused)
{
    InterpreterRig rig;
    // Both ends of the range are tried, as target and as source, written plainly, as an expression
    // and through a named variable's index.
    for (const char* line : {"#15000=1", "#1=#15000", "#1=#[-1]", "#1=#[15000]", "#[-1]=2", "#1=#_absio[-6000]"}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(rig.Line(line), 142);
    }
    EXPECT_EQ(rig.interp.write_parameter(-1, 1.0), 142);
    EXPECT_EQ(rig.interp.write_parameter(15000, 1.0), 142);
}

TEST(Parameters, SettingsApplyAfterTheLine)
{
    InterpreterRig rig;
    rig.P(1) = 9;
    // Values are worked out before any setting is stored, so #2 gets the old 9 and not the new 5.
    // The next line already sees 5, and 5 + 1 = 6.
    ASSERT_EQ(rig.Line("#1=5 #2=#1"), 0);
    EXPECT_EQ(rig.P(1), 5.0);
    EXPECT_EQ(rig.P(2), 9.0);
    ASSERT_EQ(rig.Line("#3=#1+1"), 0);
    EXPECT_EQ(rig.P(3), 6.0);
    ASSERT_EQ(rig.Line("#4=-#1*2 (note)"), 0);
    EXPECT_EQ(rig.P(4), -10.0);
    // What follows the equals sign is read as one expression, so X5 is refused here and not taken
    // as an axis word.
    EXPECT_EQ(rig.Line("#1=#2+1X5"), 179);
    EXPECT_EQ(rig.Line("#1=[1]+[2]"), 12);
    EXPECT_EQ(rig.Line("#1 5"), 77);
}

TEST(Parameters, FiftyOneSettingsOnOneLineAreRefused)
{
    InterpreterRig rig;
    std::string fifty;
    for (int i = 1; i <= 50; ++i) fifty += "#" + std::to_string(i) + "=7";
    ASSERT_EQ(rig.Line(fifty), 0);
    EXPECT_EQ(rig.P(50), 7.0);
    // The accepted line left 7 in these, which would hide whether the refused line stored
    // anything.
    for (int i = 1; i <= 51; ++i) rig.P(i) = 0.0;
    // The 51st setting refuses the whole line: even #1, read first, stays 0.
    EXPECT_EQ(rig.Line(fifty + "#51=7"), 66);
    EXPECT_EQ(rig.P(51), 0.0);
    EXPECT_EQ(rig.P(1), 0.0);
}

TEST(Parameters, MirrorsAndWorkOffsetCopy)
{
    InterpreterRig rig;
    // The mirror works both ways: 3901 is copied to 6711, and a write to 6713 comes back in 3902.
    ASSERT_EQ(rig.Line("#3901=7"), 0);
    EXPECT_EQ(rig.P(6711), 7.0);
    ASSERT_EQ(rig.Line("#6713=3"), 0);
    EXPECT_EQ(rig.P(3902), 3.0);
    rig.P(4014) = 2;  // G55
    // A write to the system in force is also copied to the block from 4140 at the same index: 5243
    // is index 2 of G55, so 4142 follows. For system 7, 7002 is index 1 and goes to 4141.
    ASSERT_EQ(rig.Line("#5243=1.5"), 0);
    EXPECT_EQ(rig.P(4142), 1.5);
    rig.P(4014) = 7;  // the first extended system
    ASSERT_EQ(rig.interp.write_parameter(7002, 4.0), 0);
    EXPECT_EQ(rig.P(4141), 4.0);
    rig.P(4014) = 0;  // no system: nothing is mirrored, nothing indexed below the offsets
    ASSERT_EQ(rig.interp.write_parameter(5201, 2.0), 0);
    EXPECT_EQ(rig.P(5201), 2.0);
}

TEST(Parameters, ControlBitsSetAndClearOneBit)
{
    InterpreterRig rig;
    // Bit 2 is set beforehand to show that neighbours survive: 4 + 1 = 5, 5 + 2 = 7, then 7 - 1 =
    // 6.
    rig.P(3003) = 4;
    ASSERT_EQ(rig.Line("#_m_sbk=1"), 0);
    EXPECT_EQ(rig.P(3003), 5.0);
    ASSERT_EQ(rig.Line("#_m_fin=1"), 0);
    EXPECT_EQ(rig.P(3003), 7.0);
    ASSERT_EQ(rig.Line("#_m_sbk=0"), 0);
    EXPECT_EQ(rig.P(3003), 6.0);
}

TEST(Parameters, LineSettingsOfProtectedCommonVariablesStoreAndRaiseTheAlarmWithoutAStop)
{
    InterpreterRig rig;
    // 6031 and 6032 bound the protected range, so 505 raises the alarm and 511, just past the end,
    // does not.
    rig.P(6031) = 500;
    rig.P(6032) = 510;
    rig.P(505) = 3;
    ASSERT_EQ(rig.Line("#505=1 #511=1"), 0);
    EXPECT_EQ(rig.P(505), 1.0);
    EXPECT_EQ(rig.P(511), 1.0);
    EXPECT_EQ(rig.Errors(), std::vector<std::string>{"MACRO ALARM: 116 Common var 505 is marked as Read Only"});
    EXPECT_EQ(rig.canon.Size(), 0u);  // the program goes on
    // A conversion's write is refused.
    EXPECT_EQ(rig.interp.write_parameter(505, 2.0), 1);
    EXPECT_EQ(rig.P(505), 1.0);
    EXPECT_EQ(rig.Errors(), std::vector<std::string>{"MACRO ALARM: 116 Common var 505 is marked as Read Only"});
    EXPECT_EQ(rig.canon.Size(), 0u);
}

TEST(Parameters, LineSettingsOfReadOnlyNumbersStoreWithoutAnAlarm)
{
    InterpreterRig rig;
    rig.P(3005) = 210;
    ASSERT_EQ(rig.Line("#3005=200"), 0);
    ASSERT_EQ(rig.Line("#3001=123456789"), 0);
    EXPECT_EQ(rig.P(3005), 200.0);
    // P shows the stored cell; a reference to #3001 does not return it, as the next check proves.
    EXPECT_EQ(rig.P(3001), 123456789.0);
    EXPECT_NE(Read(rig, "#3001"), 123456789.0);  // the stopwatch is still read
    EXPECT_TRUE(rig.Errors().empty());
    EXPECT_EQ(rig.canon.Size(), 0u);
    // A conversion's write is ignored without an alarm.
    EXPECT_EQ(rig.interp.write_parameter(3005, 5.0), 0);
    EXPECT_EQ(rig.P(3005), 200.0);
    EXPECT_TRUE(rig.Errors().empty());
}

TEST(Parameters, ScanModeStoresLineSettingsDirectlyAndConversionWritesNothing)
{
    InterpreterRig rig;
    rig.canon.SetScanMode(true);
    rig.P(6031) = 500;
    rig.P(6032) = 510;
    // Outside scan mode 505 would raise the alarm and 3901 would be copied to 6711; here both are
    // only stored.
    ASSERT_EQ(rig.Line("#505=1 #3901=2"), 0);
    EXPECT_EQ(rig.P(505), 1.0);
    EXPECT_EQ(rig.P(3901), 2.0);
    EXPECT_EQ(rig.P(6711), 0.0);
    // The call reports success although nothing is stored, so the result alone does not tell
    // whether a write took place.
    EXPECT_EQ(rig.interp.write_parameter(1, 5.0), 0);
    EXPECT_NE(rig.P(1), 5.0);
    EXPECT_TRUE(rig.Errors().empty());
}

TEST(Parameters, MacroAlarmAndMessageStopReadingTheLine)
{
    InterpreterRig rig;
    // A parenthesis inside the message refuses the line.
    EXPECT_EQ(rig.Line("#3000=12 (Spindle (cold))"), 132);
    // The alarm ends the reading; what was read executes.
    rig.P(1) = 0;
    EXPECT_EQ(rig.Line("#3000=12 (Spindle cold)"), 0);
    // #1=4 stands after the message and is never read, so #1 keeps its 0.
    EXPECT_EQ(rig.Line("#3006=3 (Check tool) #1=4"), 0);
    EXPECT_EQ(rig.P(1), 0.0);
    EXPECT_EQ(rig.Errors(), (std::vector<std::string>{"MACRO ALARM: 12 Spindle cold", "MACRO ALARM: 3 Check tool"}));
}

TEST(Parameters, NamedVariables)
{
    InterpreterRig rig;
    // Names in the list take consecutive numbers from the one given: count is 500 and b is 501.
    ASSERT_EQ(rig.Line("SETVN500[count,b]"), 0);
    ASSERT_EQ(rig.Line("#count=1 #b=2"), 0);
    EXPECT_EQ(rig.P(500), 1.0);
    EXPECT_EQ(rig.P(501), 2.0);
    ASSERT_EQ(rig.Line("[#count]=[#count+1]"), 0);
    EXPECT_EQ(rig.P(500), 2.0);
    // A name has one number, so naming it again moves it from 500 to 510.
    ASSERT_EQ(rig.Line("SETVN510[count]"), 0);
    EXPECT_EQ(rig.controller.variable_names.NumberOf("count"), 510);
    // A number has one name as well: c replaces b at 501, and looking up b then gives -1.
    ASSERT_EQ(rig.Line("SETVN501[c]"), 0);
    EXPECT_EQ(rig.controller.variable_names.NumberOf("b"), -1);
    EXPECT_EQ(rig.controller.variable_names.NumberOf("c"), 501);
    // An empty name names nothing.
    ASSERT_EQ(rig.Line("SETVN520[,d]"), 0);
    // The empty entry still uses up 520, which puts d at 521.
    EXPECT_EQ(rig.controller.variable_names.NumberOf("d"), 521);
    ASSERT_EQ(rig.Line("#9=7"), 0);
    EXPECT_EQ(rig.P(9), 7.0);
    // 550 and 499 lie outside the numbers that can be named; 500 is accepted above.
    EXPECT_EQ(rig.Line("SETVN550[x]"), 256);
    EXPECT_EQ(rig.Line("SETVN499[x]"), 256);
    EXPECT_EQ(rig.Line("SETVN500 a"), 255);
    EXPECT_EQ(rig.Line("SETVN500[a"), 255);
    EXPECT_EQ(rig.Line("[#count=1"), 255);
    EXPECT_EQ(rig.Line("[#d]1"), 77);
    EXPECT_EQ(rig.Line("[count]=1"), 32);
}

}  // namespace
