/*
 * Drives the tool table editor through its grid and buttons, then compares the file it leaves byte
 * for byte. A test starts from a two-tool table in the fixture's folder; Run opens an editor on
 * it, lets the test's actions edit cells and press buttons while the dialog is modal, and returns
 * how it ended. File choosers and message boxes are answered by the test, so nothing waits for a
 * user. Grid row n stands for tool n+1.
 */
#include "dialogs/holes_tools/ToolTable.h"
#include "tests/dialogs/holes_tools_gui/ToolDialogFixture.h"
#include "tests/support/FullDisk.h"

#include <wx/filedlg.h>
#include <wx/grid.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// A line holds number, description, diameter, flutes, material, ramp angle and unit, which is not
// the grid's column order. Material 0 shows as HSS, 2 as Carb and 3 as Carb TIN; unit 0 is Inch
// and 1 is MM. Tests compare whole files, so the four decimals and the CR LF endings count.
constexpr const char* kShop = "1|1/8 end mill|0.1250|2|0|0.0000|0\r\n"
                              "2|1/4 end mill|0.2500|2|2|3.0000|0\r\n";

// Binary mode keeps CR LF untranslated on Windows too. A file that cannot be opened gives an empty
// string, not an error.
std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class ToolTableDialog : public ToolDialogTest {
protected:
    ToolTableDialog() : path(folder.Write("Shop.wtl", kShop)) {}

    // The editor on the table, loaded as the main frame loads it; file dialogs are answered
    // with `answer`.
    int Run(const std::function<void(ToolTable&)>& actions)
    {
        // The editor is new in each call, so what a second Run sees comes from the file and not
        // from the first one's grid.
        ToolTable editor(nullptr);
        editor.SetFileChooser([this](const wxString& title, const wxString&, const wxString& wildcard, long style) {
            requests.push_back(title + " " + wildcard + (style == wxFD_SAVE ? " save" : " open"));
            return wxString::FromUTF8(answer);
        });
        editor.SetFileName(path);
        editor.LoadToolFile();
        // The result is the id the dialog ended with, or kLeftOpen when the actions left it open.
        const int result = RunModal(editor, [&] { actions(editor); });
        // Copied out because the editor is destroyed on return.
        fileName = editor.GetFileName();
        return result;
    }

    // Joins the cells in column order with a bar after each of the six, so a blank row reads as
    // six bars.
    static std::string Row(const ToolTable& d, int row)
    {
        std::string text;
        for (int c = 0; c < ToolTable::kColumns; ++c) text += d.toolGrid->GetCellValue(row, c).utf8_string() + "|";
        return text;
    }

    std::string path;
    // Path the file chooser hands back. It is read when the chooser is called, so it must be set
    // before the button is pressed.
    std::string answer;
    std::string fileName;
    // Title, wildcard and open or save of the choosers called, gathered over the Runs of one test.
    std::vector<wxString> requests;
};

// The number in the file picks the row: tool 1 lands in row 0 and tool 2 in row 1, while rows
// without a tool stay blank.
TEST_F(ToolTableDialog, ShowsEveryToolOfTheTableInTheRowOfItsNumber)
{
    Run([](ToolTable& d) {
        EXPECT_EQ(d.GetTitle(), "Edit Tool table");
        EXPECT_EQ(d.toolGrid->GetNumberRows(), 128);
        EXPECT_EQ(d.toolGrid->GetRowLabelValue(127), "Tool#128");
        EXPECT_EQ(Row(d, 0), "0.1250|Inch|2|HSS|0.0000|1/8 end mill|");
        EXPECT_EQ(Row(d, 1), "0.2500|Inch|2|Carb|3.0000|1/4 end mill|");
        EXPECT_EQ(Row(d, 2), "||||||");
        Press(d, wxID_CANCEL);
    });
    EXPECT_TRUE(boxes.Shown().empty());
}

// Row 9 becomes tool 10, with 6 written as 6.0000, MM as unit 1 and Carb TIN as material 3.
// Clearing a tool's row does not delete it: tool 2 keeps its old line.
TEST_F(ToolTableDialog, OkWritesTheRowsAndHandsBackTheTablesName)
{
    const int result = Run([](ToolTable& d) {
        d.toolGrid->SetCellValue(0, ToolTable::kDiameter, "0.1875");
        for (int c = 0; c < ToolTable::kColumns; ++c) d.toolGrid->SetCellValue(1, c, "");  // stays in the file
        const char* added[] = {"6", "MM", "3", "Carb TIN", "1.5", "6 mm rougher"};
        for (int c = 0; c < ToolTable::kColumns; ++c) d.toolGrid->SetCellValue(9, c, added[c]);
        d.toolGrid->SetCellValue(4, ToolTable::kDescription, "   ");  // blanks alone make no tool
        Press(d, wxID_OK);
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(fileName, path);
    EXPECT_EQ(Bytes(path), "1|1/8 end mill|0.1875|2|0|0.0000|0\r\n"
                           "2|1/4 end mill|0.2500|2|2|3.0000|0\r\n"
                           "10|6 mm rougher|6.0000|3|3|1.5000|1\r\n");
    EXPECT_TRUE(boxes.Shown().empty());
}

// Zero is how a tool is deleted, unlike a blanked row, which leaves the tool in the file.
TEST_F(ToolTableDialog, ADiameterOfZeroTakesTheToolOut)
{
    Run([](ToolTable& d) {
        d.toolGrid->SetCellValue(0, ToolTable::kDiameter, "0");
        Press(d, wxID_OK);
    });
    EXPECT_EQ(Bytes(path), "2|1/4 end mill|0.2500|2|2|3.0000|0\r\n");
}

TEST_F(ToolTableDialog, RowsThatCannotBeStoredAreRefusedAndNothingIsWritten)
{
    // The first case lacks a diameter as well, so its message shows that the bar is reported ahead
    // of the missing diameter.
    const struct {
        int column;
        const char* text;
        const char* message;
    } cases[] = {
        {ToolTable::kDescription, "1/4|end mill",
         "Tool#3, \"Description\": A tool description may not hold \"|\": it separates the fields of a tool table"},
        {ToolTable::kDescription, "only a description", "Tool#3, \"Tool Dia\": a tool needs its diameter (0 removes it)"},
        {ToolTable::kFlutes, "two", "Tool#3, \"Flutes\": \"two\" is not a whole number"},
        {ToolTable::kRampAngle, "3 deg", "Tool#3, \"Ramp Angle\": \"3 deg\" is not a number"},
        // Written as 0.0000, it would vanish from the table at the next save.
        {ToolTable::kDiameter, "0.00004",
         "Tool#3, \"Tool Dia\": \"0.00004\" is 0.0000 in the table's four decimals, which removes the tool"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        MessageBoxAnswerer answers;
        const int result = Run([&](ToolTable& d) {
            // Cases outside the description get a valid diameter first, so that a missing one
            // cannot be the complaint. The 0.00004 case then overwrites it.
            if (c.column != ToolTable::kDescription) d.toolGrid->SetCellValue(2, ToolTable::kDiameter, "0.5");
            d.toolGrid->SetCellValue(2, c.column, c.text);
            d.toolGrid->SetCellValue(0, ToolTable::kDiameter, "0.3");  // not written either
            Press(d, wxID_OK);
        });
        EXPECT_EQ(result, kLeftOpen);
        ASSERT_EQ(answers.Shown().size(), 1u);
        EXPECT_EQ(answers.Shown()[0].caption, "Invalid Entry");
        EXPECT_EQ(answers.Shown()[0].message, c.message);
        EXPECT_EQ(Bytes(path), kShop);
    }
}

// The number cells keep what was typed: a number with blanks around it is that number, and any
// other text reaches the checks above to be refused by name, rather than being dropped for the
// cell's old value, rounded to nothing or read as a hexadecimal number.
TEST_F(ToolTableDialog, TextTypedIntoANumberCellIsTakenOrRefusedAsTyped)
{
    // Goes through typing rather than SetCellValue, which would bypass the cell's editor.
    const int result = Run([](ToolTable& d) {
        TypeInCell(*d.toolGrid, 0, ToolTable::kDiameter, " 0.1875 ");
        TypeInCell(*d.toolGrid, 0, ToolTable::kRampAngle, "1.125");
        Press(d, wxID_OK);
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(Bytes(path), "1|1/8 end mill|0.1875|2|0|1.1250|0\r\n"
                           "2|1/4 end mill|0.2500|2|2|3.0000|0\r\n");

    const struct {
        int column;
        const char* text;
        const char* message;
    } refused[] = {
        {ToolTable::kDiameter, "0,25", "Tool#1, \"Tool Dia\": \"0,25\" is not a number"},
        {ToolTable::kDiameter, "0x10", "Tool#1, \"Tool Dia\": \"0x10\" is not a number"},
        {ToolTable::kDiameter, "1e400", "Tool#1, \"Tool Dia\": \"1e400\" is not a number"},
        {ToolTable::kDiameter, "0.00004",
         "Tool#1, \"Tool Dia\": \"0.00004\" is 0.0000 in the table's four decimals, which removes the tool"},
        {ToolTable::kRampAngle, "3 deg", "Tool#1, \"Ramp Angle\": \"3 deg\" is not a number"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.text);
        MessageBoxAnswerer answers;
        // The run above has changed the table, so the file is compared with its present content
        // rather than with kShop.
        const std::string before = Bytes(path);
        EXPECT_EQ(Run([&](ToolTable& d) {
                      TypeInCell(*d.toolGrid, 0, c.column, c.text);
                      EXPECT_EQ(d.toolGrid->GetCellValue(0, c.column), c.text);
                      Press(d, wxID_OK);
                  }),
                  kLeftOpen);
        ASSERT_EQ(answers.Shown().size(), 1u);
        EXPECT_EQ(answers.Shown()[0].message, c.message);
        EXPECT_EQ(Bytes(path), before);
    }
}

// OK and Save both fail here, so two boxes come up, and neither button may close the dialog or
// leave a half-written table.
TEST_F(ToolTableDialog, AFailedSaveSaysWhyKeepsTheDialogOpenAndTheFileAsItWas)
{
    const int result = Run([](ToolTable& d) {
        d.toolGrid->SetCellValue(0, ToolTable::kDiameter, "0.3");
        // Lives until the actions end, so both presses below meet the full disk.
        FullDisk full;
        Press(d, wxID_OK);
        Press(d, ToolTable::ID_SAVE);
    });
    EXPECT_EQ(result, kLeftOpen);
    ASSERT_EQ(boxes.Shown().size(), 2u);
    for (const auto& box : boxes.Shown()) {
        EXPECT_EQ(box.caption, "Error...");
        EXPECT_EQ(box.message.rfind("Unable to save Tool table file" + path + "\r", 0), 0u) << box.message;
        EXPECT_NE(box.message.find("File too large"), std::string::npos) << box.message;
    }
    EXPECT_EQ(Bytes(path), kShop);
}

TEST_F(ToolTableDialog, CancelWritesNothing)
{
    EXPECT_EQ(Run([](ToolTable& d) {
                  d.toolGrid->SetCellValue(0, ToolTable::kDiameter, "0.3");
                  d.Close();
              }),
              wxID_CANCEL);
    EXPECT_EQ(Bytes(path), kShop);
}

TEST_F(ToolTableDialog, SaveAsksBeforeWritingToANewFileAndMergesWithWhatItHolds)
{
    const std::string other = folder.Write("Other.wtl", "5|kept|0.5000|4|2|0.0000|0\r\n");
    boxes.Queue(wxYES);
    Run([&](ToolTable& d) {
        d.fileText->SetValue(wxString::FromUTF8(other));
        Press(d, ToolTable::ID_SAVE);
        Press(d, wxID_CANCEL);  // what Save wrote stays written
    });
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[0].message, "Save to New File: " + other);
    EXPECT_EQ(boxes.Shown()[1].message, "Tool table saved to: " + other);
    // Tools of both tables end up in the file: 1 and 2 from the grid, 5 from what it already held.
    EXPECT_EQ(Bytes(other), std::string(kShop) + "5|kept|0.5000|4|2|0.0000|0\r\n");

    // No saves to the table that is open.
    MessageBoxAnswerer answers({wxNO});
    Run([&](ToolTable& d) {
        d.toolGrid->SetCellValue(0, ToolTable::kDiameter, "0.3");
        d.fileText->SetValue(wxString::FromUTF8(other));
        Press(d, ToolTable::ID_SAVE);
        EXPECT_EQ(d.fileText->GetValue().utf8_string(), path);
        Press(d, wxID_CANCEL);
    });
    EXPECT_EQ(Bytes(path).rfind("1|1/8 end mill|0.3000|", 0), 0u);
}

TEST_F(ToolTableDialog, LoadReplacesTheGridAndAnEmptyNameAsksWhereToSave)
{
    answer = folder.Write("Two.wtl", "3|3 flutes|0.3750|3|2|3.0000|0\r\n");
    Run([&](ToolTable& d) {
        Press(d, ToolTable::ID_LOAD);
        EXPECT_EQ(Row(d, 0), "||||||");
        EXPECT_EQ(Row(d, 2), "0.3750|Inch|3|Carb|3.0000|3 flutes|");
        Press(d, wxID_CANCEL);
    });
    EXPECT_EQ(requests, std::vector<wxString>{"Select Tool File Tool table (*.wtl)|*.wtl open"});

    path.clear();  // no table yet: OK asks for one
    answer = (folder.Path() / "New.wtl").string();
    EXPECT_EQ(Run([](ToolTable& d) {
                  d.toolGrid->SetCellValue(0, ToolTable::kDiameter, "1");
                  Press(d, wxID_OK);
              }),
              wxID_OK);
    EXPECT_EQ(fileName, answer);
    // Cells left blank are stored as zeros: flutes 0, material 0, ramp angle 0.0000 and unit 0.
    // The description stays empty.
    EXPECT_EQ(Bytes(answer), "1||1.0000|0|0|0.0000|0\r\n");
}

// The extra bar in the first line makes eight fields where a tool has seven. The box names that
// line, and the save writes it back unchanged, after the tools.
TEST_F(ToolTableDialog, LinesThatGiveNoToolAreNamedAndKeptOnSave)
{
    path = folder.Write("Odd.wtl", "1|a|b|0.5000|2|0|3.0000|0\r\n2|ok|0.2500|2|0|0.0000|0\r\n");
    Run([](ToolTable& d) { Press(d, wxID_OK); });
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].caption, "Tool Table");
    EXPECT_NE(boxes.Shown()[0].message.find("Line 1: has 8 fields"), std::string::npos);
    EXPECT_EQ(Bytes(path), "2|ok|0.2500|2|0|0.0000|0\r\n1|a|b|0.5000|2|0|3.0000|0\r\n");
}

}  // namespace
