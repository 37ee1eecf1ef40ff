#pragma once
// The shape dialogs' tests: one toolkit for the test program, dialogs built directly and run
// modally through the dialog driver, their boxes answered through the message-box seam.
#include "operations/params/JobSetup.h"
#include "operations/params/ToolRecord.h"
#include "tests/support/DialogDriver.h"
#include "tests/support/MessageBoxAnswerer.h"

#include <gtest/gtest.h>
#include <wx/radiobox.h>
#include <wx/slider.h>
#include <wx/textctrl.h>

#include <functional>
#include <string>

class ShapeDialogTest : public testing::Test {
protected:
    ShapeDialogTest()
    {
        job.Rapid = 1;
        job.Clear = 0.1;
        tool.ToolDia = 0.25;
    }

    // Runs a dialog of type D on the record; the actions run inside its modal run.
    template <class D, class Record>
    int Run(Record& record, const std::function<void(D&)>& actions)
    {
        D dialog(nullptr);
        dialog.SetData(&record, &job, &tool);
        return RunModal(dialog, [&] { actions(dialog); });
    }

    // Types the text over the field's, as the user does (the change event included).
    static void Type(wxTextCtrl* field, const std::string& text) { field->SetValue(wxString::FromUTF8(text)); }

    // The one box shown, or a failure when there was not exactly one.
    std::string OnlyBox() const { return BoxSince(0); }

    // The one box shown after the first ones, or a failure when there was not exactly one more.
    std::string BoxSince(size_t first) const
    {
        if (boxes.Shown().size() != first + 1) {
            ADD_FAILURE() << boxes.Shown().size() - first << " boxes shown";
            return {};
        }
        EXPECT_EQ(boxes.Shown()[first].caption, "Invalid Entry");
        return boxes.Shown()[first].message;
    }

    JobSetup job;
    ToolRecord tool;
    MessageBoxAnswerer boxes;
};
