/*
 * Exercises the material table dialog against a real file of comma-separated lines, each a name
 * and six values. Building the dialog loads the file into the grid and reports lines it had to
 * adjust; OK checks the cells and writes the table back, while Cancel and Help write nothing. The
 * tests compare the file byte for byte, CRLF line ends included. MessageBoxAnswerer answers the
 * message boxes and records them, so it has to exist before the dialog whose constructor may show
 * one.
 */
#include "app/DialogHelp.h"
#include "app/MaterialTable.h"
#include "tests/app/MaterialDefaults.h"
#include "tests/app_dialogs/SmallDialogDriver.h"
#include "tests/support/CaseName.h"
#include "tests/support/MessageBoxAnswerer.h"

#include <wx/grid.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using test_cases::PrintTo;

// Collects the cells of one row as UTF-8, so that a whole row can be compared at once.
std::vector<std::string> Row(const wxGrid& grid, int row)
{
    std::vector<std::string> cells;
    for (int c = 0; c < grid.GetNumberCols(); ++c) cells.push_back(grid.GetCellValue(row, c).utf8_string());
    return cells;
}

class MaterialTableDialog : public SmallDialogTest {};

// The five default materials leave rows of the eight blank, and OK must not write those. Values
// are kept as text: the space in " 95" and the missing zero in ".5" have to survive the round
// trip.
TEST_F(MaterialTableDialog, ShowsTheDefaultsAndOkWritesThemBackUnchanged)
{
    WriteMaterials(kDefaultMaterialBytes);
    MaterialTable dialog(nullptr);
    const wxGrid& grid = *dialog.materialGrid;
    EXPECT_EQ(grid.GetNumberRows(), 8);
    EXPECT_EQ(grid.GetNumberCols(), 7);
    EXPECT_EQ(grid.GetColLabelValue(1), "HSS ");
    EXPECT_EQ(Row(grid, 3), (std::vector<std::string>{"Cast Iron", " 95", "110", "225", "270", "1", ".5"}));
    EXPECT_EQ(Row(grid, 5), std::vector<std::string>(7));
    ASSERT_EQ(RunModal(dialog, [&] { Press(dialog, wxID_OK); }), wxID_OK);
    EXPECT_EQ(ReadMaterials(), kDefaultMaterialBytes);
}

// Eleven materials exceed the eight rows of a short table, so the grid grows to 12, which keeps
// one blank row for a new entry.
TEST_F(MaterialTableDialog, EveryMaterialOfALongFileIsShownAndKept)
{
    std::string bytes;
    for (int i = 1; i <= 11; ++i) bytes += "Alloy " + std::to_string(i) + ",1,2,3,4,1,.5\r\n";
    WriteMaterials(bytes);
    MaterialTable dialog(nullptr);
    EXPECT_EQ(dialog.materialGrid->GetNumberRows(), 12);  // and one to add to
    EXPECT_EQ(dialog.materialGrid->GetCellValue(10, 0), "Alloy 11");
    ASSERT_EQ(RunModal(dialog, [&] { Press(dialog, wxID_OK); }), wxID_OK);
    EXPECT_EQ(ReadMaterials(), bytes);
}

// An empty name removes the row even though its six values are still filled in. Row 5 stays blank
// and is skipped, so the new material from row 6 directly follows the last one in the file.
TEST_F(MaterialTableDialog, ClearingANameRemovesThatMaterialAlone)
{
    WriteMaterials(kDefaultMaterialBytes);
    MaterialTable dialog(nullptr);
    ASSERT_EQ(RunModal(dialog, [&] {
                  dialog.materialGrid->SetCellValue(1, 0, "");
                  dialog.materialGrid->SetCellValue(6, 0, "Wood");
                  for (int c = 1; c < 7; ++c) dialog.materialGrid->SetCellValue(6, c, "1");
                  Press(dialog, wxID_OK);
              }),
              wxID_OK);
    EXPECT_EQ(ReadMaterials(),
              "Aluminum,500,650,850,1000,1,.5\r\n"
              "Brass,260,325,550,750,1,.5\r\n"
              "Cast Iron, 95,110,225,270,1,.5\r\n"
              "Other,100,100,100,100,1,.5\r\n"
              "Wood,1,1,1,1,1,1\r\n");
}

// A short line is filled by repeating its last field, so "Wood,1,2" gets four more 2s, and a long
// line loses what follows the seventh field. The file changes only with OK, which then writes the
// completed lines.
TEST_F(MaterialTableDialog, ShortAndLongLinesAreShownFilledAndNamed)
{
    WriteMaterials("Wood,1,2\r\nSteel,95,130,250,250,1,.5,extra\r\n");
    MessageBoxAnswerer boxes;
    MaterialTable dialog(nullptr);
    EXPECT_EQ(Row(*dialog.materialGrid, 0), (std::vector<std::string>{"Wood", "1", "2", "2", "2", "2", "2"}));
    EXPECT_EQ(Row(*dialog.materialGrid, 1), (std::vector<std::string>{"Steel", "95", "130", "250", "250", "1", ".5"}));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].message,
              "\"" + MaterialPath() +
                  "\":\rline 1: 3 fields instead of 7; the last one stands for the missing ones"
                  "\rline 2: 8 fields instead of 7; those after the seventh are dropped");
    ASSERT_EQ(RunModal(dialog, [&] { Press(dialog, wxID_OK); }), wxID_OK);
    EXPECT_EQ(ReadMaterials(), "Wood,1,2,2,2,2,2\r\nSteel,95,130,250,250,1,.5\r\n");
}

// A name beginning with a byte-order mark would start the file with one, and read back without.
TEST_F(MaterialTableDialog, InvisibleMarksAreTakenOffTheNamesSoTheyReadBackAsWritten)
{
    std::ifstream repro(DEVIZEV_RESOURCES_DIR "/../tests/app/data/repro/material_dataloss_first-name-starting-with-BOM.txt",
                        std::ios::binary);
    ASSERT_TRUE(repro);
    WriteMaterials(std::string(std::istreambuf_iterator<char>(repro), {}));
    MessageBoxAnswerer boxes;  // the comment line is named
    MaterialTable dialog(nullptr);
    ASSERT_EQ(RunModal(dialog, [&] {
                  // The literal is split because a hex escape takes in every hex digit that
                  // follows, and the B of Brass is one. There is a mark at each end of the name,
                  // and both must be gone from the file.
                  dialog.materialGrid->SetCellValue(1, 0, wxString::FromUTF8("\xE2\x80\x8F" "Brass\xEF\xBB\xBF"));
                  for (int c = 1; c < 7; ++c) dialog.materialGrid->SetCellValue(1, c, "1");
                  Press(dialog, wxID_OK);
              }),
              wxID_OK);
    EXPECT_EQ(ReadMaterials(), "Steel,1,2,3,4,5,6\r\nBrass,1,1,1,1,1,1\r\n");
}

// Without a file the dialog still opens with blank rows, and an entry that was cancelled must not
// create one.
TEST_F(MaterialTableDialog, AMissingFileGivesAnEmptyGridAndCancelWritesNothing)
{
    MaterialTable dialog(nullptr);
    EXPECT_EQ(Row(*dialog.materialGrid, 0), std::vector<std::string>(7));
    ASSERT_EQ(RunModal(dialog, [&] {
                  dialog.materialGrid->SetCellValue(0, 0, "Wood");
                  Press(dialog, wxID_CANCEL);
              }),
              wxID_CANCEL);
    EXPECT_FALSE(std::filesystem::exists(MaterialPath()));
}

// Larger than any text file the program reads: it is there, and cannot be read.
TEST_F(MaterialTableDialog, AFileThatCannotBeReadIsReplacedOnlyWhenOkIsConfirmed)
{
    const std::string unreadable(17 * 1024 * 1024, 'x');
    WriteMaterials(unreadable);
    // The answers are used in order: OK to the notice when the first dialog opens, No to its
    // question about replacing the file, then OK and Yes for the second dialog.
    MessageBoxAnswerer boxes({wxOK, wxNO, wxOK, wxYES});
    MaterialTable dialog(nullptr);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_NE(boxes.Shown()[0].message.find("It is kept as it is"), std::string::npos) << boxes.Shown()[0].message;
    auto addWood = [](MaterialTable& table) {
        table.materialGrid->SetCellValue(0, 0, "Wood");
        for (int c = 1; c < 7; ++c) table.materialGrid->SetCellValue(0, c, "1");
        Press(table, wxID_OK);
    };
    // Answering No keeps the dialog open with the entry in it and leaves the file at its full
    // size.
    EXPECT_EQ(RunModal(dialog, [&] { addWood(dialog); }), kLeftOpen);
    EXPECT_NE(boxes.Shown()[1].message.find("Replace it with this table?"), std::string::npos);
    EXPECT_EQ(ReadMaterials().size(), unreadable.size());

    // The file is still unreadable, so the new dialog shows the notice again before its question
    // is answered with Yes.
    MaterialTable again(nullptr);
    ASSERT_EQ(RunModal(again, [&] { addWood(again); }), wxID_OK);
    EXPECT_EQ(ReadMaterials(), "Wood,1,1,1,1,1,1\r\n");
}

TEST_F(MaterialTableDialog, CancelLeavesTheFileUntouched)
{
    WriteMaterials(kDefaultMaterialBytes);
    MaterialTable dialog(nullptr);
    ASSERT_EQ(RunModal(dialog, [&] {
                  dialog.materialGrid->SetCellValue(0, 1, "999");
                  // Clearing a name would remove a material on OK, so this edit and the changed
                  // value both have to be dropped.
                  dialog.materialGrid->SetCellValue(2, 0, "");
                  Press(dialog, wxID_CANCEL);
              }),
              wxID_CANCEL);
    EXPECT_EQ(ReadMaterials(), kDefaultMaterialBytes);
}

TEST_F(MaterialTableDialog, HelpOpensItsTopicAndWritesNothing)
{
    std::vector<std::string> topics;
    // The handler is global and holds a reference to the local list, so the previous one must be
    // put back before the test ends. The check in between is an EXPECT, which does not return
    // early on failure.
    const DialogHelp::Handler previous = DialogHelp::SetHandler([&](const std::string& t) { topics.push_back(t); });
    MaterialTable dialog(nullptr);
    EXPECT_EQ(RunModal(dialog, [&] { Press(dialog, wxID_HELP); }), kLeftOpen);
    DialogHelp::SetHandler(previous);
    EXPECT_EQ(topics, std::vector<std::string>{"Material"});
    EXPECT_FALSE(std::filesystem::exists(MaterialPath()));
}

// Row and column count from 0 as in the grid, while the messages count rows from 1: row 2 is
// reported as "Row 3".
struct BadCellCase {
    const char* name;
    int row, column;
    const char* text;
    const char* message;
};

class MaterialTableRefusal : public SmallDialogTest, public testing::WithParamInterface<BadCellCase> {};

TEST_P(MaterialTableRefusal, OkKeepsTheDialogOpenAndTheFileUntouched)
{
    const auto& c = GetParam();
    WriteMaterials(kDefaultMaterialBytes);
    MessageBoxAnswerer boxes;
    MaterialTable dialog(nullptr);
    const int result = RunModal(dialog, [&] {
        dialog.materialGrid->SetCellValue(c.row, c.column, wxString::FromUTF8(c.text));
        Press(dialog, wxID_OK);
        // The grid cursor must move to the refused cell, so that the user sees which entry the
        // message is about.
        EXPECT_EQ(dialog.materialGrid->GetGridCursorRow(), c.row);
        EXPECT_EQ(dialog.materialGrid->GetGridCursorCol(), c.column);
    });
    EXPECT_EQ(result, kLeftOpen);
    EXPECT_EQ(ReadMaterials(), kDefaultMaterialBytes);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].message, c.message);
    EXPECT_EQ(boxes.Shown()[0].caption, "Invalid Entry");
}

// A comma or line break in a cell would split the line when the file is read back, so both are
// refused. Steel already stands in row 1 of the defaults, and the entry with an invisible mark
// counts as the same name because the mark is taken off before names are compared.
INSTANTIATE_TEST_SUITE_P(
    Cases, MaterialTableRefusal,
    testing::Values(
        BadCellCase{"comma in a name", 2, 0, "Brass, yellow", "Row 3, \"Material\": a field cannot hold a comma"},
        BadCellCase{"comma in a value", 0, 6, "0,5", "Row 1, \"% Plunge\": a field cannot hold a comma"},
        BadCellCase{"line break", 1, 0, "Ste\nel", "Row 2, \"Material\": a field cannot hold a line break"},
        BadCellCase{"no number", 4, 1, "fast", "Row 5, \"HSS \": \"fast\" is not a number"},
        BadCellCase{"name twice", 4, 0, "Steel", "Row 5, \"Material\": \"Steel\" names an earlier material too"},
        BadCellCase{"name twice but for a mark", 4, 0, "\xE2\x80\x8BSteel",
                    "Row 5, \"Material\": \"Steel\" names an earlier material too"},
        BadCellCase{"bar in a name", 3, 0, "Cast|Iron", "Row 4, \"Material\": a name cannot hold the character |"}),
    CaseName<BadCellCase>);

}  // namespace
