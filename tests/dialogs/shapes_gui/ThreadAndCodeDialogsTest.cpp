// The thread milling dialog, whose pitch is named by the job's units, and the dialog of the
// user's own G-code, which keeps the text as typed.
#include "dialogs/shapes/EnterGCode.h"
#include "dialogs/shapes/ThreadMill.h"
#include "tests/dialogs/shapes_gui/ShapeDialogFixture.h"

#include <wx/radiobox.h>
#include <wx/stattext.h>

namespace {

// The values stand in the order x, y, diameter, pitch, top, bottom, then the three radio choices,
// all at their first entry.
ThreadMillParams Thread1()
{
    return {1, 2, 0.5, 20, 0, -0.5, 0, 0, 0};
}

// Comparing job lines checks the fields together, in the form the job would store them.
std::string Line(const ThreadMillParams& t)
{
    return opThreadmill(t).GetJobLine();
}

class ThreadAndCodeDialogs : public ShapeDialogTest {};

TEST_F(ThreadAndCodeDialogs, TheThreadDialogWritesAllNineFields)
{
    ThreadMillParams record = Thread1();
    const int result = Run<ThreadMill>(record, [](ThreadMill& d) {
        Type(d.xText, "-1");
        Type(d.yText, "-2");
        Type(d.diameterText, "0.75");
        Type(d.pitchText, "16");
        Type(d.zTopText, "0.1");
        Type(d.zBottomText, "0.1");  // a thread of no height is the user's to judge
        Choose(d.inOutRadio, 1);
        Choose(d.handRadio, 1);
        Choose(d.millingRadio, 1);
        Press(d, wxID_OK);
    });
    EXPECT_EQ(result, wxID_OK);
    // Every expected value differs from the one in Thread1, so a field that OK failed to write
    // would show up here.
    EXPECT_EQ(Line(record), Line(ThreadMillParams{-1, -2, 0.75, 16, 0.1, 0.1, 1, 1, 1}));
}

TEST_F(ThreadAndCodeDialogs, TheThreadDialogNamesThePitchByTheJobsUnits)
{
    ThreadMillParams record = Thread1();
    ThreadMill inch(nullptr);
    inch.SetData(&record, &job, &tool);
    EXPECT_EQ(inch.pitchLabel->GetLabel(), "TPI");
    EXPECT_EQ(inch.unitLabel->GetLabel(), "Current job is in INCH units");
    // The units are changed only after the first dialog has been filled, so each dialog takes its
    // labels from the units in force at its own SetData.
    job.Units = 1;
    ThreadMill metric(nullptr);
    metric.SetData(&record, &job, &tool);
    EXPECT_EQ(metric.pitchLabel->GetLabel(), "Pitch");
    EXPECT_EQ(metric.unitLabel->GetLabel(), "Current job is in METRIC units");
    // Only the label depends on the units: the stored 20 is shown as the same text in both dialogs
    // and is not converted.
    EXPECT_EQ(metric.pitchText->GetValue(), inch.pitchText->GetValue());
}

TEST_F(ThreadAndCodeDialogs, TheThreadDialogRefusesWithTheThreadsMessages)
{
    struct Case {
        const char* zTop;
        const char* zBottom;
        const char* pitch;
        const char* message;
    };
    // Each row gives top, bottom and pitch, and the one message they must raise. A bottom of 0.1
    // over a top of 0 is refused, while the test above shows that equal heights pass. An empty
    // pitch fails as no number, before the comparison with zero that the last row reaches.
    const Case cases[] = {
        {"1.5", "-5", "20", "Rapid height is below top of work"},
        {"0", "0.1", "20", "Zdepth is below top of work"},
        {"0", "-0.5", "", "TPI must be a number"},  // named as the inch job names it
        {"0", "-0.5", "0", "Pitch must be larger than Zero"},
    };
    for (const Case& c : cases) {
        ThreadMillParams record = Thread1();
        // The recorded boxes pile up over the rows, so the count taken before the run lets
        // BoxSince pick out the message of this row alone.
        const size_t seen = boxes.Shown().size();
        EXPECT_EQ(Run<ThreadMill>(record, [&](ThreadMill& d) {
                      Type(d.zTopText, c.zTop);
                      Type(d.zBottomText, c.zBottom);
                      Type(d.pitchText, c.pitch);
                      Press(d, wxID_OK);
                  }),
                  kLeftOpen);
        EXPECT_EQ(BoxSince(seen), c.message);
        // The heights and pitch typed before the refusal must not have reached the record.
        EXPECT_EQ(Line(record), Line(Thread1()));
    }
}

// Both radio choices and a typed diameter are pending when Cancel is pressed, so neither kind of
// control may write to the record before OK.
TEST_F(ThreadAndCodeDialogs, TheThreadDialogCancelLeavesTheRecordWithNewChoices)
{
    ThreadMillParams record = Thread1();
    EXPECT_EQ(Run<ThreadMill>(record, [](ThreadMill& d) {
                  Choose(d.inOutRadio, 1);
                  Choose(d.handRadio, 1);
                  Type(d.diameterText, "3");
                  Press(d, wxID_CANCEL);
              }),
              wxID_CANCEL);
    EXPECT_EQ(Line(record), Line(Thread1()));
}

TEST_F(ThreadAndCodeDialogs, TheCodeDialogKeepsSeveralLinesAsTyped)
{
    UserGCodeParams record{"G0 X0"};
    // Leading and trailing spaces, a blank line and the final line break are all here because
    // trimming or joining lines would change the user's program.
    const std::string typed = "G0 X1 Y2\n  M8 (coolant)  \n\nG1 Z-0.1 F5\n";
    EXPECT_EQ(Run<EnterGCode>(record, [&](EnterGCode& d) {
                  EXPECT_EQ(d.codeText->GetValue(), "G0 X0");
                  EXPECT_TRUE(d.codeText->IsMultiLine());
                  Type(d.codeText, typed);
                  Press(d, wxID_OK);
              }),
              wxID_OK);
    EXPECT_EQ(record.Code, typed);
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(ThreadAndCodeDialogs, TheCodeDialogAcceptsAnEmptyTextAndCancelKeepsTheOldOne)
{
    // The same record serves both runs: Cancel must leave "G0 X0" in it, and the second dialog
    // then replaces that with the empty text.
    UserGCodeParams record{"G0 X0"};
    EXPECT_EQ(Run<EnterGCode>(record, [](EnterGCode& d) {
                  Type(d.codeText, "M30");
                  Press(d, wxID_CANCEL);
              }),
              wxID_CANCEL);
    EXPECT_EQ(record.Code, "G0 X0");
    EXPECT_EQ(Run<EnterGCode>(record, [](EnterGCode& d) {
                  Type(d.codeText, "");
                  Press(d, wxID_OK);
              }),
              wxID_OK);
    EXPECT_EQ(record.Code, "");
}

TEST_F(ThreadAndCodeDialogs, TheCodeDialogRefusesABarWhichTheJobFileCannotHold)
{
    UserGCodeParams record{"G0 X1"};
    const int result = Run<EnterGCode>(record, [](EnterGCode& d) {
        Type(d.codeText, "G0 X1 | G1 X2");
        Press(d, wxID_OK);
        // The first OK is refused and the dialog is still running, so the text can be corrected
        // and OK pressed again within the same modal run.
        EXPECT_TRUE(d.IsModal());
        Type(d.codeText, "G1 X2");
        Press(d, wxID_OK);
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(OnlyBox(), "Text fields cannot contain the character |");
    // Only the corrected text is stored; the one box comes from the first attempt.
    EXPECT_EQ(record.Code, "G1 X2");
}

}  // namespace
