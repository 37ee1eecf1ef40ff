/*
 * Checks that the values of a job record go into a settings group and come back from it unchanged,
 * and pins the stored text itself: group names, key order, decimals and what odd input reads as.
 * The typed tests run the same checks over a list of record types: Filler fills a record,
 * RememberedValues writes and reads it, and Collector turns the records into text to compare. The
 * other tests fix details of single records, largely against literal settings text. Settings and
 * Text convert between that text and a settings object in memory; only the test about dollar signs
 * opens a file on disk.
 */
#include "app/RememberedValues.h"

#include "common/ConfigFile.h"
#include "common/Numbers.h"
#include "operations/base/JobLine.h"
#include "operations/params/EngraveParams.h"
#include "operations/params/HoleParams.h"
#include "operations/params/ToolRecord.h"
#include "operations/params/ToolStrategyRecord.h"
#include "operations/records/opCircle.h"
#include "operations/records/opEnterGcode.h"
#include "operations/records/opGear.h"
#include "operations/records/opLink.h"
#include "operations/records/opPolygon.h"
#include "operations/records/opPolyline.h"
#include "operations/records/opRectangle.h"
#include "operations/records/opSlotArc.h"
#include "operations/records/opSlotLinear.h"
#include "operations/records/opSpline.h"
#include "operations/records/opSurface.h"
#include "operations/records/opThreadmill.h"
#include "tests/app/SettingsText.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/fileconf.h>
#include <wx/init.h>
#include <wx/sstream.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

namespace {

// Gives every field of a record a value of its own.
struct Filler {
    // The count runs on when one Filler fills several records, so their numbers and texts differ.
    // Flags do not advance it and are true in every record filled.
    int n = 0;
    void operator()(const char*, double& v) { v = ++n; }
    void operator()(const char*, int& v) { v = ++n; }
    void operator()(const char*, bool& v) { v = true; }
    void operator()(const char*, std::string& v) { v = "text " + std::to_string(++n); }
    // The view is passed by value but points at the record's own buffer, so snprintf writes into
    // the record and cuts the text at the size of that buffer.
    void operator()(const char*, JobLine::FixedText<char> v) { std::snprintf(v.bytes, v.size, "tool %d", ++n); }
};

// The record's values as one text, to compare records of any kind.
struct Collector {
    // Each value ends in a semicolon so that neighbours cannot run together: the integers 1 and 23
    // give "1;23;", while 12 and 3 give "12;3;".
    std::string out;
    void operator()(const char*, double v) { out += Numbers::Exact(v) + ";"; }
    void operator()(const char*, int v) { out += Numbers::Int(v) + ";"; }
    void operator()(const char*, bool v) { out += v ? "true;" : "false;"; }
    void operator()(const char*, const std::string& v) { out += v + ";"; }
    void operator()(const char*, JobLine::FixedText<const char> v) { out += std::string(std::string_view(v)) + ";"; }
};

// Runs the record's own field list through a Collector. Only what JobLineFields passes on is
// compared, so a field left out of that list would go unnoticed by the typed tests.
template <class Record>
std::string Values(const Record& r)
{
    Collector c;
    Record::JobLineFields(r, c);
    return c.out;
}

class RememberedValuesTest : public testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so wxWidgets is started before the
    // test body and shut down after it.
    wxInitializer toolkit;
};

// GoogleTest instantiates the typed tests once for each type in Records. A type added there needs
// a JobLineFields that takes both Filler and Collector, and a RememberedValues that can write and
// read it.
template <class Record>
class RememberedGroup : public RememberedValuesTest {};

using Records = testing::Types<ArcSlotParams, KeywaySlotParams, CircleParams, LinkParams, GearParams,
                               HoleCircleParams, HoleLineParams, HoleListParams, HoleRectangleParams,
                               ThreadMillParams, PolygonParams, PolylineParams, RectangleParams, SplineParams, SurfaceParams,
                               EngraveParams, UserGCodeParams, ToolRecord, ToolStrategyRecord>;
TYPED_TEST_SUITE(RememberedGroup, Records);

// The settings are saved to text and parsed again before the read, so the values must survive
// their written form and not just the object in memory. Filler hands out whole numbers, which lose
// nothing when a key is stored with few decimals.
TYPED_TEST(RememberedGroup, ReadsBackEveryValueItWrote)
{
    TypeParam accepted;
    Filler fill;
    TypeParam::JobLineFields(accepted, fill);
    if constexpr (std::is_same_v<TypeParam, HoleListParams>) accepted.Holes = {};  // a new list starts empty
    auto settings = Settings("");
    RememberedValues::Write(*settings, accepted, "/data");
    TypeParam fresh;
    RememberedValues::Read(*Settings(Text(*settings)), fresh, "/data");
    EXPECT_EQ(Values(fresh), Values(accepted)) << Text(*settings);
}

// A fresh record as a read with nothing stored leaves it: a missing flag reads as set.
template <class Record>
Record ReadFromNothing()
{
    Record expected;
    // The requires expression is false for a record without a SpiralStep member, and the
    // assignment is then not compiled for it. This lets one function serve every type in Records.
    if constexpr (requires { expected.SpiralStep; }) expected.SpiralStep = true;
    return expected;
}

// Reading from empty settings must not overwrite defaults with zeros or empty texts, so the result
// is compared with a default-constructed record, SpiralStep aside.
TYPED_TEST(RememberedGroup, LeavesAFreshRecordAsItIsWhenNothingWasStored)
{
    TypeParam fresh;
    RememberedValues::Read(*Settings(""), fresh);
    EXPECT_EQ(Values(fresh), Values(ReadFromNothing<TypeParam>()));
}

TYPED_TEST(RememberedGroup, AMetricJobsValuesNeverReachAnInchJobNorTheOtherWayRound)
{
    TypeParam metric, inch;
    // One Filler fills both records, so the inch values go on counting where the metric ones
    // stopped and a mix-up of the two would show.
    Filler fill;
    TypeParam::JobLineFields(metric, fill);
    TypeParam::JobLineFields(inch, fill);
    if constexpr (std::is_same_v<TypeParam, HoleListParams>) metric.Holes = inch.Holes = {};
    auto settings = Settings("");
    RememberedValues::Write(*settings, metric, "/data", UnitSystem::kMetric);
    // Only metric values are stored at this point, so an inch read has to find nothing and leave
    // the fresh record as it was.
    TypeParam read;
    RememberedValues::Read(*settings, read, "/data", UnitSystem::kInch);
    EXPECT_EQ(Values(read), Values(ReadFromNothing<TypeParam>())) << Text(*settings);

    // With both systems stored in the same settings, each read must return its own values; the
    // second write must not have replaced the first.
    RememberedValues::Write(*settings, inch, "/data", UnitSystem::kInch);
    TypeParam readMetric, readInch;
    RememberedValues::Read(*settings, readMetric, "/data", UnitSystem::kMetric);
    RememberedValues::Read(*settings, readInch, "/data", UnitSystem::kInch);
    EXPECT_EQ(Values(readMetric), Values(metric));
    EXPECT_EQ(Values(readInch), Values(inch));
}

// The settings start with an inch diameter of 1. Writing 25 for a metric job has to land in
// CutCircleMM and leave the 1.0000 in CutCircle alone.
TEST_F(RememberedValuesTest, AMetricJobsGroupIsTheInchGroupsNameFollowedByMM)
{
    auto settings = Settings("[CutCircle]\nDia=1.0000\n");
    CircleParams circle;
    circle.Dia = 25;
    RememberedValues::Write(*settings, circle, {}, UnitSystem::kMetric);
    EXPECT_EQ(settings->Read("/CutCircleMM/Dia"), "25.0000");
    EXPECT_EQ(settings->Read("/CutCircle/Dia"), "1.0000");
    ToolStrategyRecord strategy;
    RememberedValues::Write(*settings, strategy, {}, UnitSystem::kMetric);
    EXPECT_TRUE(settings->HasGroup("/ToolMM")) << "the tool strategy shares the tool's group";
}

TEST_F(RememberedValuesTest, WritesTheCircleKeysInTheirOrderWithFourDecimals)
{
    // The members are initialized in another order than the keys are written: 37 comes last here
    // but is stored as StepOver, the fourth key, and the 1 and 3 after the diameter are Direction
    // and InOut. The flag is stored as 0 or 1.
    CircleParams circle{1.5, -2, 3, 1, 3, 0.1, -0.5, 0.125, false, 37};
    auto settings = Settings("");
    RememberedValues::Write(*settings, circle);
    EXPECT_EQ(Text(*settings), "[CutCircle]\nXorign=1.5000\nYorign=-2.0000\nDia=3.0000\nStepOver=37.0000\n"
                               "Ztop=0.1000\nZdepth=-0.5000\nZstep=0.1250\nInOut=3\nDirection=1\nSpiralStep=0\n");
}

// An entity's type is initialized first but written last of its six keys. Entities that were not
// filled are written too, with type -1, so the group has the same number of keys for any polyline.
TEST_F(RememberedValuesTest, WritesThePolylineHeaderThenSixKeysForEachOfTheTwentyEntities)
{
    PolylineParams polyline;
    polyline.Entities[0] = {kPolylineOpen, 1.5, -2};
    polyline.Entities[1] = {kPolylineCcwRadius, 3, 0, 0, 0, 0.75};
    auto settings = Settings("");
    RememberedValues::Write(*settings, polyline);
    const std::string text = Text(*settings);
    const std::string start = "[Polyline]\nZtop=0.0000\nZdepth=0.0000\nZstep=0.0000\nStepOver=0.0000\nZigAngle=0.0000\n"
                              "Finish=0.0000\nInOut=0\nDirection=0\nZigSpiral=0\n"
                              "X0=1.5000\nY0=-2.0000\nCX0=0.0000\nCY0=0.0000\nR0=0.0000\nType0=1\n"
                              "X1=3.0000\nY1=0.0000\nCX1=0.0000\nCY1=0.0000\nR1=0.7500\nType1=10\n";
    EXPECT_EQ(text.substr(0, start.size()), start);
    const std::string end = "X19=0.0000\nY19=0.0000\nCX19=0.0000\nCY19=0.0000\nR19=0.0000\nType19=-1\n";
    ASSERT_GE(text.size(), end.size());
    EXPECT_EQ(text.substr(text.size() - end.size()), end);
    // One line for the group name, 9 header keys and 6 keys for each of 20 entities make 130
    // lines.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1 + 9 + 6 * 20);
}

// Both records go into one settings object, so the groups also have to appear in the order of the
// writes. The key orders differ: the rectangle has RotAngle before Orign, the surface has it last.
TEST_F(RememberedValuesTest, WritesTheRectangleAndSurfaceKeysInTheirOrder)
{
    auto settings = Settings("");
    RememberedValues::Write(*settings, RectangleParams{});
    RememberedValues::Write(*settings, SurfaceParams{});
    EXPECT_EQ(Text(*settings),
              "[Rectangle]\nXorign=0.0000\nYorign=0.0000\nLength=0.0000\nWidth=0.0000\nZtop=0.0000\nZdepth=0.0000\n"
              "Zstep=0.0000\nRotAngle=0.0000\nOrign=0\nInOut=0\nDirection=0\nCorR=0.0000\nStepOver=0.0000\n"
              "[Surface]\nXorign=0.0000\nYorign=0.0000\nLength=0.0000\nWidth=0.0000\nZtop=0.0000\nZdepth=0.0000\n"
              "Zstep=0.0000\nOrign=0\nStepOver=0.0000\nRotAngle=0.0000\n");
}

TEST_F(RememberedValuesTest, ReadsTheLeadingNumberAndIgnoresTextsWithoutOne)
{
    struct Case {
        const char* stored;
        double expected;
    };
    // "12abc" reads as 12 because the number in front counts. Texts with no number, an overflowing
    // one such as 1e999, and nan or an infinity all leave the field at 0, so no non-finite value
    // gets into a record.
    const Case cases[] = {{"12abc", 12}, {" 2.5", 2.5}, {"abc", 0}, {"", 0}, {"1e999", 0}, {"nan", 0}, {"-inf", 0}};
    for (const Case& c : cases) {
        CircleParams circle;
        RememberedValues::Read(*Settings(std::string("[CutCircle]\nXorign=") + c.stored + "\n"), circle);
        EXPECT_EQ(circle.Xorign, c.expected) << c.stored;
    }
    CircleParams circle;
    RememberedValues::Read(*Settings("[CutCircle]\nInOut=2 pockets\nDirection=x\n"), circle);
    EXPECT_EQ(circle.InOut, 2);
    EXPECT_EQ(circle.Direction, 0);
}

// Of these texts only "0" clears the flag. Even "no" and an empty value read as set, in line with
// a missing key.
TEST_F(RememberedValuesTest, AFlagIsSetUnlessStoredAsZero)
{
    for (const auto& [stored, expected] : {std::pair{"0", false}, {"1", true}, {"no", true}, {"", true}}) {
        CircleParams circle;
        RememberedValues::Read(*Settings(std::string("[CutCircle]\nSpiralStep=") + stored + "\n"), circle);
        EXPECT_EQ(circle.SpiralStep, expected) << '"' << stored << '"';
    }
}

// The number of decimals depends on the key: 1.25 is stored with one and, being an exact tie, goes
// to the even digit as 1.2; 499.6 is stored with none as 500; the repeats keep six. The newline in
// each expected text makes sure that no further digits follow.
TEST_F(RememberedValuesTest, WritesTheTapValuesWithTheirOwnPrecision)
{
    ToolRecord tool;
    tool.TapPitch = 1.25;
    tool.TapRPM = 499.6;
    tool.TapReps = 2;
    auto settings = Settings("");
    RememberedValues::Write(*settings, tool);
    const std::string text = Text(*settings);
    for (const char* line : {"TapPitch=1.2\n", "TapRPM=500\n", "TapDwell=0\n", "TapReps=2.000000\n", "UserDia=0.0000\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in " << text;
    EXPECT_LT(text.find("UserDia="), text.find("ToolDia="));
}

// The limit counts bytes, not characters. In the second read 62 bytes plus 2 would make 64, so the
// whole character is dropped instead of leaving half a UTF-8 sequence. The same record is read
// into twice, so bytes left from the longer first text would show as well.
TEST_F(RememberedValuesTest, KeepsTheFirst63BytesOfADescriptionWithoutCuttingACharacter)
{
    ToolRecord tool;
    RememberedValues::Read(*Settings("[Tool]\nDescription=" + std::string(80, 'd') + "\n"), tool);
    EXPECT_EQ(std::string(tool.Description), std::string(63, 'd'));
    // 62 bytes and a two-byte character: the character does not fit.
    RememberedValues::Read(*Settings("[Tool]\nDescription=" + std::string(62, 'e') + "\xc3\xa9\n"), tool);
    EXPECT_EQ(std::string(tool.Description), std::string(62, 'e'));
}

// Written from one record type and read into the other: the two use the same group and key names,
// so a change to either one's keys affects both.
TEST_F(RememberedValuesTest, TheToolAndTheToolStrategyShareTheirCuttingData)
{
    ToolStrategyRecord strategy;
    strategy.Feed = 12.5;
    strategy.Flood = 1;
    auto settings = Settings("");
    RememberedValues::Write(*settings, strategy);
    ToolRecord tool;
    RememberedValues::Read(*settings, tool);
    EXPECT_EQ(tool.Feed, 12.5);
    EXPECT_EQ(tool.Flood, 1);
}

// The mark replaces the working directory when writing and is replaced by the current one when
// reading, so the font is still found after the directory has moved. A path outside it is stored
// as it is.
TEST_F(RememberedValuesTest, StoresAFontInsideTheWorkingDirectoryByItsMark)
{
    EngraveParams engrave;
    engrave.FontFile = "/opt/devizev/Fonts/script.chr";
    auto settings = Settings("");
    RememberedValues::Write(*settings, engrave, "/opt/devizev");
    EXPECT_EQ(settings->Read("/Engrave/FontFile"), "%WORKING_DIR%/Fonts/script.chr");
    // The write must put the mark into the settings only and leave the caller's record with its
    // real path.
    EXPECT_EQ(engrave.FontFile, "/opt/devizev/Fonts/script.chr");

    EngraveParams read;
    RememberedValues::Read(*settings, read, "/home/m/devizev");
    EXPECT_EQ(read.FontFile, "/home/m/devizev/Fonts/script.chr");

    engrave.FontFile = "/elsewhere/a.chr";
    RememberedValues::Write(*settings, engrave, "/opt/devizev");
    EXPECT_EQ(settings->Read("/Engrave/FontFile"), "/elsewhere/a.chr");
}

// The settings file as the application opens it: the texts come back as the user typed them.
TEST_F(RememberedValuesTest, TextsTypedWithADollarComeBackFromTheSettingsFileAsTyped)
{
    TempDir dir;
    const std::string path = (dir.Path() / "DevIzev.ini").string();
    EngraveParams engrave;
    engrave.Text = "Made by $USER in $HOME";
    UserGCodeParams code;
    // The line break matters too: the settings format has one line for each key, so the code must
    // come back with its two lines intact.
    code.Code = "(${PATH})\nG0 X1";
    {
        // The inner scope destroys this object before the file is opened again, so the texts read
        // later can only come from disk. By default wxFileConfig expands names after a dollar sign
        // when reading, which would change them.
        ConfigFile settings(path);
        RememberedValues::Write(settings, engrave);
        RememberedValues::Write(settings, code);
        ASSERT_TRUE(settings.Flush()) << settings.Error();
    }
    ConfigFile settings(path);
    EngraveParams engraveRead;
    UserGCodeParams codeRead;
    RememberedValues::Read(settings, engraveRead);
    RememberedValues::Read(settings, codeRead);
    EXPECT_EQ(engraveRead.Text, "Made by $USER in $HOME");
    EXPECT_EQ(codeRead.Code, "(${PATH})\nG0 X1");
}

// A read that created its group would leave an empty CutCircle section in the user's file at the
// next save.
TEST_F(RememberedValuesTest, ReadingAGroupNeverStoredAddsNothingToTheFile)
{
    auto settings = Settings("[Colors]\nBack=1\n");
    CircleParams circle;
    RememberedValues::Read(*settings, circle);
    EXPECT_TRUE(circle.SpiralStep);
    EXPECT_FALSE(settings->HasGroup("/CutCircle"));
    EXPECT_EQ(Text(*settings), "[Colors]\nBack=1\n");
}

// Both calls work in a group of their own but must put the current path back, or a caller's later
// relative keys would end up in the wrong group.
TEST_F(RememberedValuesTest, LeavesTheSettingsPathAsItFoundIt)
{
    auto settings = Settings("");
    settings->SetPath("/Colors");
    CircleParams circle;
    RememberedValues::Write(*settings, circle);
    RememberedValues::Read(*settings, circle);
    EXPECT_EQ(settings->GetPath(), "/Colors");
}

}  // namespace
