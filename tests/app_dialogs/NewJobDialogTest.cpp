/*
 * Runs the New Job dialog against a JobSetup record in memory and a materials file in a temporary
 * home. A test fills a record with Existing(), binds it with SetData, then lets RunModal work the
 * controls and press a button. Afterwards it compares the record, the separate z strategy, the
 * message boxes and, for accepted jobs, the G-code header written from the record. SetData has to
 * come before the controls are touched, because it loads them from the record. Refused and
 * cancelled runs are compared with a copy of the record taken beforehand.
 */
#include "app/DialogHelp.h"
#include "app/MaterialFile.h"
#include "app/NewJob.h"
#include "operations/base/DepthPasses.h"
#include "operations/writer/GCodeWriter.h"
#include "tests/app/MaterialDefaults.h"
#include "tests/app_dialogs/SmallDialogDriver.h"
#include "tests/support/CaseName.h"
#include "tests/support/MessageBoxAnswerer.h"

#include <wx/checkbox.h>
#include <filesystem>
#include <fstream>
#include <wx/listbox.h>
#include <wx/radiobox.h>
#include <wx/textctrl.h>

namespace {

using test_cases::PrintTo;

// A record as a job read from a file leaves it, so that every field written is seen to change.
JobSetup Existing()
{
    JobSetup job;
    job.FileName = "part.tap";
    // No materials file in these tests lists this name, so a record that still holds it was not
    // written.
    job.Material = "Unobtainium";
    job.MatNum = 0;
    // Speeds of 1 and factors of 2 occur in no row of the default materials, so a value left over
    // from here cannot pass for one copied from the table.
    job.SfmHss = job.SfmHssTin = job.SfmCarbide = job.SfmCarbideTin = 1;
    job.FeedFactor = job.PlungeFactor = 2;
    job.CustomCode = "G40";
    job.Strategy = " As Entered";
    job.UseGcodeComments = false;
    job.Rapid = 1.5;
    job.Clear = 0.1;
    job.MaxRPM = 4500;
    return job;
}

// Lets the refusal and cancel tests prove that nothing was written. A field of JobSetup that is
// not compared here could change without failing them, so a new field belongs in this list.
bool SameRecord(const JobSetup& a, const JobSetup& b)
{
    return a.FileName == b.FileName && a.Material == b.Material && a.MatNum == b.MatNum && a.SfmHss == b.SfmHss &&
           a.SfmHssTin == b.SfmHssTin && a.SfmCarbide == b.SfmCarbide && a.SfmCarbideTin == b.SfmCarbideTin &&
           a.FeedFactor == b.FeedFactor && a.PlungeFactor == b.PlungeFactor && a.CustomCode == b.CustomCode &&
           a.Units == b.Units && a.Strategy == b.Strategy && a.UseGcodeComments == b.UseGcodeComments &&
           a.Rapid == b.Rapid && a.Clear == b.Clear && a.ToolTableName == b.ToolTableName && a.MaxRPM == b.MaxRPM &&
           a.MaxFeed == b.MaxFeed && a.MaxPlunge == b.MaxPlunge;
}

// Splits at CR LF only. A bare line feed stays inside its element, so the custom code "G43
// H1\nM08" counts as one line. A closing CR LF adds no empty element: "a\r\nb\r\n" gives "a" and
// "b", the same as without the last break.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    for (size_t start = 0; start < text.size();) {
        const size_t end = text.find("\r\n", start);
        // Without a further break, end is npos and the length is huge; substr cuts it to the rest
        // of the text.
        lines.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 2;
    }
    return lines;
}

class NewJobDialog : public SmallDialogTest {
protected:
    // Opens the dialog on the record, chooses the first material and presses OK, touching nothing else.
    static int AcceptFirstMaterial(JobSetup& job)
    {
        NewJob dialog(nullptr);
        dialog.SetData(&job);
        // The lambda runs while the dialog is modal; the button's id comes back as the result, or
        // kLeftOpen if the dialog did not close.
        return RunModal(dialog, [&] {
            dialog.materialList->SetSelection(0);
            Press(dialog, wxID_OK);
        });
    }
};

TEST_F(NewJobDialog, FirstUseCreatesTheMaterialFileAndListsItsMaterials)
{
    // Stops the test before the dialog creates anything if the path lies outside the temporary
    // home.
    ASSERT_TRUE(MaterialPath().starts_with(home.Path().string()));
    JobSetup job = Existing();
    NewJob dialog(nullptr);
    dialog.SetData(&job);
    EXPECT_EQ(ReadMaterials(), kDefaultMaterialBytes);
    const wxArrayString names = dialog.materialList->GetStrings();
    EXPECT_EQ(std::vector<wxString>(names.begin(), names.end()),
              (std::vector<wxString>{"Aluminum", "Steel", "Brass", "Cast Iron", "Other"}));
    // MatNum counts from 1, so the 0 in the record means that no row is selected.
    EXPECT_EQ(dialog.materialList->GetSelection(), wxNOT_FOUND);
}

TEST_F(NewJobDialog, ShowsTheRecord)
{
    JobSetup job = Existing();
    // Material number 2 is list row 1.
    job.MatNum = 2;
    job.Units = 1;
    job.Strategy = " as entered";  // matched whatever the case
    NewJob dialog(nullptr);
    dialog.SetData(&job);
    EXPECT_EQ(dialog.materialList->GetSelection(), 1);
    EXPECT_EQ(dialog.customCodeText->GetValue(), "G40");
    EXPECT_EQ(dialog.unitsRadio->GetSelection(), 1);
    EXPECT_EQ(dialog.zStrategyRadio->GetSelection(), 1);
    EXPECT_FALSE(dialog.commentsCheck->GetValue());
    // Heights are shown with four decimals, whatever precision the record holds.
    EXPECT_EQ(dialog.rapidHeightText->GetValue(), "1.5000");
    EXPECT_EQ(dialog.clearanceHeightText->GetValue(), "0.1000");
}

TEST_F(NewJobDialog, OutOfRangeValuesFallBackToTheFirstChoices)
{
    JobSetup job = Existing();
    // Each value is just outside its choices or beyond: the default file has five materials, so 6
    // names no row, and the units have only the rows 0 and 1. An unknown material selects nothing,
    // while units and strategy fall back to row 0.
    job.MatNum = 6;
    job.Units = 7;
    job.Strategy = "";
    job.UseGcodeComments = true;
    NewJob dialog(nullptr);
    dialog.SetData(&job);
    EXPECT_EQ(dialog.materialList->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(dialog.unitsRadio->GetSelection(), 0);
    EXPECT_EQ(dialog.zStrategyRadio->GetSelection(), 0);
    EXPECT_TRUE(dialog.commentsCheck->GetValue());
}

// One row of the default materials. The row counts from 0 as in the list box, and the values are
// in the order of the comparison in the test: the four speeds, then the feed and plunge factors.
struct MaterialCase {
    const char* name;
    int row;
    std::array<double, 6> values;
};

class NewJobMaterial : public SmallDialogTest, public testing::WithParamInterface<MaterialCase> {};

TEST_P(NewJobMaterial, OkFillsTheRecordAndTheProgramHeader)
{
    const auto& c = GetParam();
    JobSetup job = Existing();
    NewJob dialog(nullptr);
    dialog.SetData(&job);
    const int result = RunModal(dialog, [&] {
        dialog.materialList->SetSelection(c.row);
        dialog.customCodeText->SetValue("G43 H1\nM08");
        // SetSelection on a wxRadioBox sends no event, so the heights are not converted here; the
        // values set below are read as they stand, in the new units.
        dialog.unitsRadio->SetSelection(1);
        dialog.zStrategyRadio->SetSelection(0);
        dialog.commentsCheck->SetValue(true);
        dialog.rapidHeightText->SetValue("25");
        // Blanks around a number are accepted: this reads as 2.5.
        dialog.clearanceHeightText->SetValue(" 2.5 ");
        Press(dialog, wxID_OK);
    });
    ASSERT_EQ(result, wxID_OK);
    EXPECT_EQ(job.Material, c.name);
    EXPECT_EQ(job.MatNum, c.row + 1);
    EXPECT_EQ((std::array<double, 6>{job.SfmHss, job.SfmHssTin, job.SfmCarbide, job.SfmCarbideTin, job.FeedFactor,
                                     job.PlungeFactor}),
              c.values);
    EXPECT_EQ(job.CustomCode, "G43 H1\nM08");
    EXPECT_EQ(job.Units, 1);
    EXPECT_EQ(job.Strategy, "Equal ");
    // The strategy is kept in two places, the record and the value behind ZStepStrategy(), and OK
    // has to set both.
    EXPECT_EQ(ZStepStrategy(), "Equal ");
    EXPECT_TRUE(job.UseGcodeComments);
    EXPECT_EQ(job.Rapid, 25);
    EXPECT_EQ(job.Clear, 2.5);
    EXPECT_EQ(job.FileName, "part.tap");  // not the dialog's
    EXPECT_EQ(job.MaxRPM, 4500);

    std::string program;
    GCodeWriter writer(program);
    ASSERT_TRUE(writer.EmitJobHeader(job));
    const std::vector<std::string> lines = Lines(program);
    // Two lines before the start line, the start line itself and the six compared below make nine,
    // with the two-line custom code counted as one.
    ASSERT_EQ(lines.size(), 9u) << program;
    EXPECT_TRUE(lines[2].starts_with("(New File Started ")) << lines[2];
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 3, lines.end()),
              (std::vector<std::string>{"(posted for " + std::string(c.name) + " )", "(Strategy: Equal )",
                                        "(Rapid height: 25.0000  Clearance height: 2.5000 )",
                                        "G98 G80 G17 G90 G54 G64 G91.1", "G43 H1\nM08", "G21 G90"}));
    // Lines() gives the same result with or without a final break, so the break is checked on the
    // raw text.
    EXPECT_TRUE(program.ends_with("G21 G90\r\n"));
}

// The rows follow the order of the list box, since each is selected by its index. The speeds and
// factors are those of the default file, which the dialog creates in the fresh home.
INSTANTIATE_TEST_SUITE_P(Materials, NewJobMaterial,
                         testing::Values(MaterialCase{"Aluminum", 0, {500, 650, 850, 1000, 1, 0.5}},
                                         MaterialCase{"Steel", 1, {95, 130, 250, 250, 1, 0.5}},
                                         MaterialCase{"Brass", 2, {260, 325, 550, 750, 1, 0.5}},
                                         MaterialCase{"Cast Iron", 3, {95, 110, 225, 270, 1, 0.5}},
                                         MaterialCase{"Other", 4, {100, 100, 100, 100, 1, 0.5}}),
                         CaseName<MaterialCase>);

// With comments off the header shrinks to the setup codes, the custom code and the units line. The
// record's units are inches, hence G20 where the metric case above ends in G21.
TEST_F(NewJobDialog, OkKeepsTheCommentFlagOffAndTheHeaderShort)
{
    JobSetup job = Existing();
    ASSERT_EQ(AcceptFirstMaterial(job), wxID_OK);
    EXPECT_FALSE(job.UseGcodeComments);
    EXPECT_EQ(job.Strategy, " As Entered");
    EXPECT_EQ(ZStepStrategy(), " As Entered");
    std::string program;
    GCodeWriter writer(program);
    writer.EmitJobHeader(job);
    EXPECT_EQ(program, "G98 G80 G17 G90 G54 G64 G91.1\r\nG40\r\nG20 G90\r\n");
}

TEST_F(NewJobDialog, SwitchingTheUnitsKeepsTheHeightsTheSameHeights)
{
    MessageBoxAnswerer boxes;  // a refusal fails the test rather than waiting for a click
    JobSetup job = Existing();  // inch, rapid 1.5, clearance 0.1
    // A rapid height of 1 inch converts to exactly 25.4, which allows the exact comparison at the
    // end.
    job.Rapid = 1;
    NewJob dialog(nullptr);
    dialog.SetData(&job);
    ASSERT_EQ(RunModal(dialog, [&] {
                  dialog.materialList->SetSelection(0);
                  // Unlike a plain SetSelection, Choose makes the dialog react to the change,
                  // which is what converts the heights: 0.1 inch becomes 2.5400.
                  Choose(dialog.unitsRadio, 1);
                  EXPECT_EQ(dialog.rapidHeightText->GetValue(), "25.4000");
                  EXPECT_EQ(dialog.clearanceHeightText->GetValue(), "2.5400");
                  Choose(dialog.unitsRadio, 0);
                  EXPECT_EQ(dialog.rapidHeightText->GetValue(), "1.0000");
                  dialog.clearanceHeightText->SetValue("abc");  // no number: left for OK to refuse
                  Choose(dialog.unitsRadio, 1);
                  EXPECT_EQ(dialog.clearanceHeightText->GetValue(), "abc");
                  // Entered after the switch to millimetres, so it is stored as 5 without
                  // conversion.
                  dialog.clearanceHeightText->SetValue("5");
                  Press(dialog, wxID_OK);
              }),
              wxID_OK);
    EXPECT_EQ(job.Units, 1);
    EXPECT_EQ(job.Rapid, 25.4);
    EXPECT_EQ(job.Clear, 5);
    EXPECT_TRUE(boxes.Shown().empty());
}

// Heights kept with more decimals than the fields show come back from OK as they were, also
// after the heights were shown in millimetres and back.
TEST_F(NewJobDialog, OkGivesBackTheHeightsThatWereNotEdited)
{
    // Reading the fields back would lose digits: 1.23456789 is shown as 1.2346. In millimetres
    // 0.1234 becomes 3.13436, shown as 3.1344, which would return as about 0.123402. The dialog
    // therefore has to keep the full value for as long as the user leaves a field alone.
    for (const bool switchUnits : {false, true}) {
        MessageBoxAnswerer boxes;
        JobSetup job = Existing();
        job.Rapid = 1.23456789;
        job.Clear = 0.1234;
        NewJob dialog(nullptr);
        dialog.SetData(&job);
        ASSERT_EQ(RunModal(dialog, [&] {
                      dialog.materialList->SetSelection(0);
                      if (switchUnits) {
                          Choose(dialog.unitsRadio, 1);
                          Choose(dialog.unitsRadio, 0);
                      }
                      Press(dialog, wxID_OK);
                  }),
                  wxID_OK);
        EXPECT_DOUBLE_EQ(job.Rapid, 1.23456789);
        EXPECT_DOUBLE_EQ(job.Clear, 0.1234);
        // Converting to millimetres and back may change the last bits, so exact equality is asked
        // only when the units stayed put.
        if (!switchUnits) {
            EXPECT_EQ(job.Rapid, 1.23456789);
        }
        EXPECT_TRUE(boxes.Shown().empty());
    }
}

// "Steel" is also the end of "Stainless Steel". A match on part of the name could take the second
// row and give 70 and 0.4 instead of 95 and 0.5.
TEST_F(NewJobDialog, TheMaterialIsFoundByItsWholeName)
{
    WriteMaterials("Steel,95,130,250,250,1,.5\r\nStainless Steel,70,90,180,200,.8,.4\r\n");
    JobSetup job = Existing();
    ASSERT_EQ(AcceptFirstMaterial(job), wxID_OK);
    EXPECT_EQ(job.Material, "Steel");
    EXPECT_EQ(job.SfmHss, 95);
    EXPECT_EQ(job.PlungeFactor, 0.5);
}

// The bytes around the name are dropped from the record but remain in the file, so the lookup of
// the row has to succeed although the stored name and the file's text differ.
TEST_F(NewJobDialog, TheMaterialNameIsTakenWithoutInvisibleMarks)
{
    WriteMaterials("\xE2\x80\x8BSteel\xEF\xBB\xBF,95,130,250,250,1,.5\r\n");
    JobSetup job = Existing();
    ASSERT_EQ(AcceptFirstMaterial(job), wxID_OK);
    EXPECT_EQ(job.Material, "Steel");
    EXPECT_EQ(job.SfmHss, 95) << "the row is still found";
}

// A "|" would split the job's line: the record would read back shifted, so it never gets in.
TEST_F(NewJobDialog, ABarInTheCustomCodeOrTheMaterialIsRefused)
{
    WriteMaterials("Steel,95,130,250,250,1,.5\r\nBrass|yellow,1,1,1,1,1,1\r\n");
    struct Case {
        int material;
        const char* code;
    };
    // Each case has the bar in one place only, first the custom code, then the material name, so
    // neither check can stand in for the other.
    for (Case c : {Case{0, "G40 | G49"}, Case{1, "G40"}}) {
        JobSetup job = Existing();
        const JobSetup before = job;
        MessageBoxAnswerer boxes;
        NewJob dialog(nullptr);
        dialog.SetData(&job);
        const int result = RunModal(dialog, [&] {
            dialog.materialList->SetSelection(c.material);
            dialog.customCodeText->SetValue(c.code);
            Press(dialog, wxID_OK);
        });
        EXPECT_EQ(result, kLeftOpen) << c.code;
        EXPECT_TRUE(SameRecord(job, before));
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].message, "Text fields cannot contain the character |");
    }
}

// One refused entry: what is selected and typed, and the message box expected in answer. The name
// labels the test case.
struct RefusalCase {
    const char* name;
    int material;  // -1: none selected
    const char* rapid;
    const char* clear;
    const char* message;
    const char* caption;
};

class NewJobRefusal : public SmallDialogTest, public testing::WithParamInterface<RefusalCase> {};

TEST_P(NewJobRefusal, OkKeepsTheDialogOpenAndTheRecordUnchanged)
{
    const auto& c = GetParam();
    JobSetup job = Existing();
    const JobSetup before = job;
    const std::string strategyBefore = ZStepStrategy();
    MessageBoxAnswerer boxes;
    NewJob dialog(nullptr);
    dialog.SetData(&job);
    const int result = RunModal(dialog, [&] {
        if (c.material >= 0) dialog.materialList->SetSelection(c.material);
        // Differs from the record's " As Entered", so a strategy stored before the checks are
        // finished would show up in SameRecord.
        dialog.zStrategyRadio->SetSelection(0);
        TypeKeys(dialog.rapidHeightText, c.rapid);
        TypeKeys(dialog.clearanceHeightText, c.clear);
        Press(dialog, wxID_OK);
    });
    EXPECT_EQ(result, kLeftOpen);
    EXPECT_TRUE(SameRecord(job, before));
    EXPECT_EQ(ZStepStrategy(), strategyBefore);
    // Exactly one box: the first failed check ends OK, even if later ones would fail too.
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].message, c.message);
    EXPECT_EQ(boxes.Shown()[0].caption, c.caption);
}

// Some rows also fix the order of the checks. A clearance of -1000001 is reported as out of range,
// not as negative, so the range comes first. With -1 over -2 the rapid is above the clearance, and
// only the sign check can refuse it.
INSTANTIATE_TEST_SUITE_P(
    Cases, NewJobRefusal,
    testing::Values(
        RefusalCase{"no material", -1, "1", "0.1", "You must select a material", "Material Selection Error"},
        RefusalCase{"emptied rapid height", 1, "", "0.1", "Rapid Height must be a number", "Invalid Entry"},
        RefusalCase{"letters after the rapid height", 1, "12abc", "0.1", "Rapid Height must be a number",
                    "Invalid Entry"},
        RefusalCase{"letters after the clearance height", 1, "1", "0.1in", "Clearance Height must be a number",
                    "Invalid Entry"},
        RefusalCase{"clearance height in words", 1, "1", "one", "Clearance Height must be a number", "Invalid Entry"},
        // Every operation on the work top would be refused: its rapids would not clear it.
        RefusalCase{"rapid height under the clearance", 1, "0.05", "0.1",
                    "Rapid Height must be above the Clearance Height", "Invalid Entry"},
        RefusalCase{"rapid height at the clearance", 1, "2", "2", "Rapid Height must be above the Clearance Height",
                    "Invalid Entry"},
        RefusalCase{"both heights zero", 1, "0", "0", "Rapid Height must be above the Clearance Height",
                    "Invalid Entry"},
        // The descents by rapid that stop at the clearance would plunge into the work.
        RefusalCase{"clearance height under the work top", 1, "5", "-1", "Clearance Height cannot be negative",
                    "Invalid Entry"},
        RefusalCase{"both heights under the work top", 1, "-1", "-2", "Clearance Height cannot be negative",
                    "Invalid Entry"},
        // Beyond the range of every number of a job: every operation would be refused.
        RefusalCase{"rapid height beyond the range", 1, "1e7", "0.1", "Rapid Height is out of range", "Invalid Entry"},
        RefusalCase{"clearance height beyond the range", 1, "1", "-1000001", "Clearance Height is out of range",
                    "Invalid Entry"}),
    CaseName<RefusalCase>);

// The rapid height is an absolute Z, the clearance a height above an operation's top of work:
// the dialog takes any rapid plane above the clearance plane of a work top at zero, where every
// operation dialog starts; a raised top is for the operation to check.
TEST_F(NewJobDialog, HeightsAreAcceptedWithTheRapidAboveTheClearance)
{
    // The pairs sit near the limits: a rapid barely above the clearance, a clearance of zero,
    // which is not negative, and a rapid of 1000000, which is still in range.
    for (auto [rapid, clear] :
         {std::pair{"0.1001", "0.1"}, std::pair{"1", "0"}, std::pair{"25", "2"}, std::pair{"1000000", "2"}}) {
        JobSetup job = Existing();
        MessageBoxAnswerer boxes;
        NewJob dialog(nullptr);
        dialog.SetData(&job);
        const int result = RunModal(dialog, [&] {
            dialog.materialList->SetSelection(1);
            dialog.rapidHeightText->SetValue(rapid);
            dialog.clearanceHeightText->SetValue(clear);
            Press(dialog, wxID_OK);
        });
        EXPECT_EQ(result, wxID_OK) << rapid << " " << clear;
        EXPECT_TRUE(boxes.Shown().empty());
    }
}

// Every control changed here differs from the record, so a handler that wrote to the record before
// OK would be noticed.
TEST_F(NewJobDialog, CancelChangesNothing)
{
    JobSetup job = Existing();
    const JobSetup before = job;
    NewJob dialog(nullptr);
    dialog.SetData(&job);
    const int result = RunModal(dialog, [&] {
        dialog.materialList->SetSelection(3);
        dialog.customCodeText->SetValue("M08");
        dialog.unitsRadio->SetSelection(1);
        dialog.zStrategyRadio->SetSelection(0);
        dialog.commentsCheck->SetValue(true);
        dialog.rapidHeightText->SetValue("9");
        Press(dialog, wxID_CANCEL);
    });
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_TRUE(SameRecord(job, before));
}

TEST_F(NewJobDialog, AMaterialFileThatCannotBeMadeIsReportedAndOffersNothing)
{
    // A file where the user data folder should be.
    const std::filesystem::path folder = std::filesystem::path(MaterialPath()).parent_path();
    // A plain file with the folder's name keeps the directory from being created. The stream makes
    // no directories itself, so the folder's parent must already exist.
    std::ofstream(folder.string()) << "not a folder";
    // Has to exist before the dialog, because the message appears while the dialog is being set
    // up, not while it runs.
    MessageBoxAnswerer boxes;
    JobSetup job = Existing();
    NewJob dialog(nullptr);
    dialog.SetData(&job);
    EXPECT_EQ(dialog.materialList->GetCount(), 0u);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].caption, "Material Table");
}

TEST_F(NewJobDialog, HelpOpensItsTopicAndLeavesTheDialogOpen)
{
    std::vector<std::string> topics;
    // The handler is shared by the whole program and this one refers to a local vector. It must be
    // put back before the test returns, so the check in between is an EXPECT, which does not leave
    // the function early.
    const DialogHelp::Handler previous = DialogHelp::SetHandler([&](const std::string& t) { topics.push_back(t); });
    JobSetup job = Existing();
    NewJob dialog(nullptr);
    dialog.SetData(&job);
    EXPECT_EQ(RunModal(dialog, [&] { Press(dialog, wxID_HELP); }), kLeftOpen);
    DialogHelp::SetHandler(previous);
    EXPECT_EQ(topics, std::vector<std::string>{"New Job"});
}

}  // namespace
