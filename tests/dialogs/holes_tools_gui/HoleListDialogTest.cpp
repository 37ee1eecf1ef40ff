// The list of holes: the grid, the comma-separated files read into it, and the record written
// from it on OK.
#include "dialogs/holes_tools/HoleList.h"
#include "tests/dialogs/holes_tools_gui/HoleDialogFixture.h"

#include <wx/filepicker.h>
#include <wx/grid.h>
#include <wx/stattext.h>
#include <wx/tooltip.h>

#include <filesystem>
#include <string>

namespace {

// The hole files the plain tests read.
const std::string kFiles =
    (std::filesystem::path(__FILE__).parent_path().parent_path() / "holes_tools/data/holes/").string();

// The rows in use are 0 and 2, with an empty one between them, so a test can tell a hole kept in
// its own row from one moved up. Entry 5 holds numbers without being in use.
HoleListParams List()
{
    HoleListParams l;
    l.Depth = -0.4;
    l.Peck = 0.1;
    l.Type = kHoleDrill;
    l.HoleDia = 0.5;
    l.Ztop = 0;
    l.Holes[0] = {1, 2, true};
    l.Holes[2] = {-3.5, 4, true};
    l.Holes[5] = {7, 7, false};  // not in use: its numbers stay, and are not shown
    return l;
}

using HoleListDialog = HoleDialogTest<HoleList, opHoleList>;

// Chooses the file in the picker, as the user does.
void Pick(HoleList& d, const std::string& path)
{
    d.csvPicker->SetPath(path);
    // SetPath changes the path without sending an event, so the event of a user's choice is made
    // and sent by hand. ProcessEvent runs the handlers before it returns, which lets a test read
    // the grid and the message straight after Pick.
    wxFileDirPickerEvent event(wxEVT_FILEPICKER_CHANGED, d.csvPicker, d.csvPicker->GetId(), path);
    d.csvPicker->GetEventHandler()->ProcessEvent(event);
}

// Rows count from 0 here but from 1 in the messages: row 3 is refused as "Row 4". The text goes in
// as it is, and is checked on OK.
void SetRow(HoleList& d, int row, const char* x, const char* y)
{
    d.holeGrid->SetCellValue(row, 0, x);
    d.holeGrid->SetCellValue(row, 1, y);
}

TEST_F(HoleListDialog, ShowsTheHolesInUseInTheirRows)
{
    HoleListParams record = List();
    HoleList dialog(nullptr);
    dialog.SetData(&record, &job, &tool);
    EXPECT_EQ(dialog.GetTitle(), "List of Holes");
    EXPECT_EQ(dialog.holeGrid->GetNumberRows(), 20);
    EXPECT_EQ(dialog.holeGrid->GetColLabelValue(0), "X");
    EXPECT_EQ(dialog.holeGrid->GetCellValue(0, 0), "1.0000");
    EXPECT_EQ(dialog.holeGrid->GetCellValue(2, 0), "-3.5000");
    // Row 1 was never set and row 5 is not in use; both must look empty, though entry 5 still
    // holds 7 and 7.
    EXPECT_EQ(dialog.holeGrid->GetCellValue(1, 0), "");
    EXPECT_EQ(dialog.holeGrid->GetCellValue(5, 1), "");
    EXPECT_EQ(dialog.zDepthText->GetValue(), "-0.4000");
    EXPECT_EQ(dialog.FindWindow(HoleList::ID_LIST_HOLE_DIAMETER), dialog.holeDiameterText);
}

TEST_F(HoleListDialog, TheFilePickerSaysWhatItTakesInItsTooltip)
{
    HoleList dialog(nullptr);
    // The tooltip belongs to the control inside the picker, not to the picker around it. The
    // pointer is asserted first because the next check reads through it.
    const wxToolTip* tip = dialog.csvPicker->GetPickerCtrl()->GetToolTip();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->GetTip(), "Select a comma seperated variable file");
}

TEST_F(HoleListDialog, OkWritesTheGridRowByRow)
{
    HoleListParams record = List();
    const int result = Run(record, [](HoleList& d) {
        SetRow(d, 0, "", "");          // emptied: out of use, its numbers kept
        SetRow(d, 1, " 2.5 ", "-1");   // blanks round a number are no part of it
        // Row 19 is the last of the 20, so the reading must go to the end of the grid and pass
        // over the empty rows on the way. Its Y of "0" is a number, not an empty cell.
        SetRow(d, 19, "10", "0");
        Type(d.zDepthText, "-0.6");
        Press(d, wxID_OK);
    });
    EXPECT_EQ(result, wxID_OK);
    // Starting from List() states what must not change: the hole in row 2, the unused numbers of
    // entry 5, and the 1 and 2 of the emptied first row, which only loses its mark of use.
    HoleListParams expected = List();
    expected.Depth = -0.6;
    expected.Holes[0].Used = false;
    expected.Holes[1] = {2.5, -1, true};
    expected.Holes[19] = {10, 0, true};
    EXPECT_EQ(Line(record), Line(expected));
}

TEST_F(HoleListDialog, ARowMustHoldTwoNumbers)
{
    struct Case {
        const char* x;
        const char* y;
        const char* message;
    };
    // A row with one cell filled is refused by the name of the empty one, where a row with both
    // empty is simply out of use. In "1,5" the comma is no decimal point, so the cell is not read
    // as 1 or as 1.5. The last case holds the range on the negative side.
    const Case cases[] = {
        {"", "3", "Row 4 X must be a number"},
        {"3", "", "Row 4 Y must be a number"},
        {"12.5abc", "1", "Row 4 X must be a number"},
        {"1", "1,5", "Row 4 Y must be a number"},
        {"1", "-2000000", "Row 4 Y is out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        ExpectRefused(List(), [&](HoleList& d) { SetRow(d, 3, c.x, c.y); }, c.message);
    }
}

TEST_F(HoleListDialog, RefusesWhatTheListRefuses)
{
    ExpectRefused(List(), [](HoleList& d) { SetRow(d, 7, "2000000", "0"); }, "Row 8 X is out of range");
    // A depth of 3 is also above the top at 0, but the rapid height is the check that reports.
    ExpectRefused(List(), [](HoleList& d) { Type(d.zDepthText, "3"); }, "Rapid Height below depth of drill");
    ExpectRefused(
        List(),
        [](HoleList& d) {
            // The cycle comes first, since plain drilling leaves the diameter field disabled. Then
            // 0.2 is narrower than the tool's 0.25.
            Choose(d.cycleRadio, kHoleMilled);
            Type(d.holeDiameterText, "0.2");
        },
        "Tool Diameter larger than circle diameter");
}

TEST_F(HoleListDialog, AnEmptyGridIsAListWithNoHoleInUse)
{
    HoleListParams record = List();
    const int result = Run(record, [](HoleList& d) {
        // ClearGrid empties the cells and keeps the 20 rows, so OK reads each row as out of use. A
        // list without holes is accepted, not refused.
        d.holeGrid->ClearGrid();
        Press(d, wxID_OK);
    });
    EXPECT_EQ(result, wxID_OK);
    for (const HoleListEntry& hole : record.Holes) EXPECT_FALSE(hole.Used);
}

TEST_F(HoleListDialog, AFileReplacesTheGridAndOkWritesItsHoles)
{
    HoleListParams record = List();
    const int result = Run(record, [](HoleList& d) {
        // The file's numbers appear as plain text, "-3" and not "-3.0000" as a record's would. Row
        // 2 held -3.5 before and must now hold the file's third hole.
        Pick(d, kFiles + "good.csv");
        EXPECT_EQ(d.importMessage->GetLabel(), "3 holes read from good.csv");
        EXPECT_EQ(d.holeGrid->GetCellValue(1, 0), "-3");
        EXPECT_EQ(d.holeGrid->GetCellValue(1, 1), "4.25");
        EXPECT_EQ(d.holeGrid->GetCellValue(2, 0), "0") << "the old third hole is gone";
        Press(d, wxID_OK);
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_TRUE(boxes.Shown().empty());
    // A file brings holes and nothing else, so depth, peck, cycle and diameter are still those of
    // List().
    HoleListParams expected = List();
    expected.Holes[0] = {1.5, 2.5, true};
    expected.Holes[1] = {-3, 4.25, true};
    expected.Holes[2] = {0, -0.5, true};
    EXPECT_EQ(Line(record), Line(expected));
}

TEST_F(HoleListDialog, AFileSaysWhichLinesItSkippedAndHowManyItLeftOut)
{
    HoleListParams record = List();
    HoleList dialog(nullptr);
    dialog.SetData(&record, &job, &tool);
    Pick(dialog, kFiles + "junk-rows.csv");
    EXPECT_EQ(dialog.importMessage->GetLabel(),
              "2 holes read from junk-rows.csv\nLines 1, 3, 4, 5, 6 and 9 are not an X and a Y number and were "
              "skipped");
    EXPECT_EQ(dialog.holeGrid->GetCellValue(1, 0), "9");
    // The third row held -3.5 from the record. Only two holes were read, so it must be emptied, or
    // an old hole would be drilled among the new ones.
    EXPECT_EQ(dialog.holeGrid->GetCellValue(2, 0), "");
    // The second file is read into the same dialog: its message replaces the first one whole, with
    // no word of the lines skipped before. Of 25 good lines the first 20 fill the grid, down to
    // the last row, and 5 are counted as left out.
    Pick(dialog, kFiles + "too-many-rows.csv");
    EXPECT_EQ(dialog.importMessage->GetLabel(),
              "20 holes read from too-many-rows.csv\nThe list holds 20 holes: 5 more lines were left out");
    EXPECT_EQ(dialog.holeGrid->GetCellValue(19, 1), "40");
    EXPECT_EQ(record.Holes[0].X, 1) << "the record waits for OK";
}

TEST_F(HoleListDialog, AFileThatCannotBeReadIsReportedAndTheGridKept)
{
    HoleListParams record = List();
    HoleList dialog(nullptr);
    dialog.SetData(&record, &job, &tool);
    for (const char* name : {"missing.csv", "folder.csv"}) {
        const std::string path = kFiles + name;
        // ImportCsv is called directly, without going through the picker. Both files fail in one
        // dialog, so the first row must outlast two failures in turn: the grid may be cleared only
        // once a file has been read.
        dialog.ImportCsv(path);
        EXPECT_EQ(dialog.importMessage->GetLabel(), "The file " + path + " cannot be read");
        EXPECT_EQ(dialog.holeGrid->GetCellValue(0, 0), "1.0000");
    }
}

TEST_F(HoleListDialog, CancelAfterReadingAFileLeavesTheRecord)
{
    HoleListParams record = List();
    EXPECT_EQ(Run(record,
                  [](HoleList& d) {
                      Pick(d, kFiles + "good.csv");
                      // The cycle is changed as well, so that both the holes from the file and a
                      // choice outside the grid are shown to wait for OK.
                      Choose(d.cycleRadio, kHolePeck);
                      Press(d, wxID_CANCEL);
                  }),
              wxID_CANCEL);
    EXPECT_EQ(Line(record), Line(List()));
}

}  // namespace
