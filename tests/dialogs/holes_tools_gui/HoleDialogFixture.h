#pragma once
// The hole dialogs' tests: the shape dialogs' fixture, and a dialog of type D run modally on a
// record with the test's actions inside the run.
#include "operations/records/Operation.h"
#include "tests/dialogs/shapes_gui/ShapeDialogFixture.h"

#include <functional>

template <class D, class Op>
class HoleDialogTest : public ShapeDialogTest {
protected:
    using Record = typename D::Record;

    int Run(Record& record, const std::function<void(D&)>& actions)
    {
        D dialog(nullptr);
        dialog.SetData(&record, &job, &tool);
        return RunModal(dialog, [&] { actions(dialog); });
    }

    // Makes the current tool a tap of 20 threads an inch at 300 rpm, repeated reps times, at a
    // feed the machine allows.
    void UseTap(double reps)
    {
        tool.ToolType = 1;
        tool.TapReps = reps;
        tool.TapPitch = 20;
        tool.TapRPM = 300;
        job.MaxFeed = 100;
    }

    // The record as the job file has it: equal lines, equal records.
    static std::string Line(const Record& r) { return Op(r).GetJobLine(); }

    // Runs the actions and presses OK: the dialog must stay open with the record unchanged and
    // exactly one box saying the message.
    void ExpectRefused(Record record, const std::function<void(D&)>& enter, const std::string& message)
    {
        MessageBoxAnswerer answers;
        const Record before = record;
        const int result = Run(record, [&](D& d) {
            enter(d);
            Press(d, wxID_OK);
        });
        EXPECT_EQ(result, kLeftOpen);
        ASSERT_EQ(answers.Shown().size(), 1u);
        EXPECT_EQ(answers.Shown()[0].message, message);
        EXPECT_EQ(answers.Shown()[0].caption, "Invalid Entry");
        EXPECT_EQ(Line(record), Line(before));
    }
};
