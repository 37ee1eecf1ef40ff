#pragma once
// The shape dialogs' tests: one toolkit for the test program, dialogs built directly and run
// modally through the dialog driver, their boxes answered through the message-box seam.
#include "operations/JobSetup.h"
#include "operations/ToolRecord.h"
#include "tests/support/DialogDriver.h"
#include "tests/support/MessageBoxAnswerer.h"

#include <gtest/gtest.h>
#include <wx/radiobox.h>
#include <wx/slider.h>
#include <wx/textctrl.h>

#include <string>

class ShapeDialogTest : public testing::Test {
protected:
    ShapeDialogTest()
    {
        job.Rapid = 1;
        job.Clear = 0.1;
        tool.ToolDia = 0.25;
    }

    // Types the text over the field's, as the user does (the change event included).
    static void Type(wxTextCtrl* field, const std::string& text) { field->SetValue(wxString::FromUTF8(text)); }

    // The one box shown, or a failure when there was not exactly one.
    std::string OnlyBox() const
    {
        if (boxes.Shown().size() != 1) {
            ADD_FAILURE() << boxes.Shown().size() << " boxes shown";
            return {};
        }
        EXPECT_EQ(boxes.Shown()[0].caption, "Invalid Entry");
        return boxes.Shown()[0].message;
    }

    JobSetup job;
    ToolRecord tool;
    MessageBoxAnswerer boxes;
};
