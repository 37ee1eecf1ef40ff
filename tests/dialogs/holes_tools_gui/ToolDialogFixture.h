#pragma once
// The tool dialogs' tests: one toolkit for the test program, dialogs built directly and run
// modally through the dialog driver, their boxes answered through the message-box seam, tool
// tables written into a temporary folder.
#include "operations/params/JobSetup.h"
#include "operations/params/ToolRecord.h"
#include "tests/support/DialogDriver.h"
#include "tests/support/MessageBoxAnswerer.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/grid.h>
#include <wx/textctrl.h>

#include <string>

class ToolDialogTest : public testing::Test {
protected:
    // An inch job in steel on a machine of 4500 rpm, feed 100 and plunge 60.
    static JobSetup Steel()
    {
        JobSetup job;
        job.SfmHss = 95;
        job.SfmHssTin = 130;
        job.SfmCarbide = 250;
        job.SfmCarbideTin = 300;
        job.FeedFactor = 1;
        job.PlungeFactor = 0.5;
        job.MaxRPM = 4500;
        job.MaxFeed = 100;
        job.MaxPlunge = 60;
        job.Rapid = 1;
        job.Clear = 0.1;
        return job;
    }

    // Types the text over the field's, as the user does (the change event included).
    static void Type(wxTextCtrl* field, const std::string& text) { field->SetValue(wxString::FromUTF8(text)); }

    // Types the text into the cell through the cell's own editor, as the user does, and leaves
    // the cell: the grid holds what the editor makes of the text.
    static void TypeInCell(wxGrid& grid, int row, int column, const std::string& text)
    {
        grid.SetGridCursor(row, column);
        grid.EnableCellEditControl();
        wxGridCellEditor* editor = grid.GetCellEditor(row, column);
        auto* field = dynamic_cast<wxTextCtrl*>(editor->GetControl());
        editor->DecRef();
        ASSERT_NE(field, nullptr);
        field->SetValue(wxString::FromUTF8(text));
        grid.DisableCellEditControl();
    }

    // The one box shown, or a failure when there was not exactly one.
    std::string OnlyBox(const char* caption = "Invalid Entry") const
    {
        if (boxes.Shown().size() != 1) {
            ADD_FAILURE() << boxes.Shown().size() << " boxes shown";
            return {};
        }
        EXPECT_EQ(boxes.Shown()[0].caption, caption);
        return boxes.Shown()[0].message;
    }

    JobSetup job = Steel();
    MessageBoxAnswerer boxes;
    TempDir folder;
};
