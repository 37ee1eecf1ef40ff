/*
 * Drives the surface dialog through its own controls and checks what reaches the caller's record.
 * A test hands a record to SetData, types, slides and chooses, presses a button, then compares the
 * button's result and the record. OK stores the fields, while Cancel or a refused check leaves the
 * record as it was. Records are mostly compared by the job line they produce.
 */
#include "dialogs/shapes/ShapeSketches.h"
#include "dialogs/shapes/SurfaceD.h"
#include "tests/dialogs/shapes/SketchPrinting.h"
#include "tests/dialogs/shapes_gui/ShapeDialogFixture.h"

namespace {

SurfaceParams Surface()
{
    SurfaceParams s;
    s.Length = 100;
    s.Width = 50;
    s.Xorign = 0;
    s.Yorign = 0;
    s.Orign = 0;
    s.Ztop = 0;
    s.Zdepth = -0.1;
    s.Zstep = 0.05;
    // The fraction shows how the slider treats it: 37.9 appears as 37, where rounding would give
    // 38.
    s.StepOver = 37.9;
    s.RotAngle = 0;
    return s;
}

// One string covers the whole record, so two records count as equal when they would be written
// alike to the job.
std::string Line(const SurfaceParams& s)
{
    return opSurface(s).GetJobLine();
}

class SurfaceDialog : public ShapeDialogTest {
protected:
    // SetData must come before the modal run, since the actions work on controls already filled
    // from the record.
    int Run(SurfaceParams& record, const std::function<void(SurfaceD&)>& actions)
    {
        SurfaceD dialog(nullptr);
        dialog.SetData(&record, &job, &tool);
        return RunModal(dialog, [&] { actions(dialog); });
    }
};

TEST_F(SurfaceDialog, OkWritesAllTenFieldsAsEntered)
{
    SurfaceParams record = Surface();
    const int result = Run(record, [&](SurfaceD& d) {
        EXPECT_EQ(d.stepOverSlider->GetValue(), 37);
        Type(d.xText, "2");
        Type(d.yText, "-3");
        Type(d.lengthText, "8");
        Type(d.widthText, "6");
        Type(d.rotateAngleText, "12.5");
        Choose(d.referenceRadio, 2);
        Type(d.zTopText, "0.02");
        Type(d.zDepthText, "-0.2");
        Type(d.zStepText, "0.1");
        Slide(d.stepOverSlider, 75);
        Press(d, wxID_OK);
    });
    EXPECT_EQ(result, wxID_OK);
    const SurfaceParams expected{8, 6, 2, -3, 2, 0.02, -0.2, 0.1, 75, 12.5};
    EXPECT_EQ(Line(record), Line(expected));
}

TEST_F(SurfaceDialog, UntouchedStepOverIsStoredAsTheSliderShowsIt)
{
    SurfaceParams record = Surface();
    EXPECT_EQ(Run(record, [](SurfaceD& d) { Press(d, wxID_OK); }), wxID_OK);
    // OK reads the slider and not the old value, so 37.9 becomes 37 though nobody moved it.
    EXPECT_EQ(record.StepOver, 37);
}

TEST_F(SurfaceDialog, TheFirstFailingCheckDecides)
{
    SurfaceParams record = Surface();
    const int result = Run(record, [&](SurfaceD& d) {
        Type(d.zStepText, "0");
        Type(d.zTopText, "5");
        Press(d, wxID_OK);
    });
    EXPECT_EQ(result, kLeftOpen);
    EXPECT_EQ(OnlyBox(), "Cut depth must be larger than Zero");
    // A refused OK must not store part of the input.
    EXPECT_EQ(Line(record), Line(Surface()));
}

TEST_F(SurfaceDialog, CancelAfterMovingTheSliderAndTheReferenceLeavesTheRecordAsItWas)
{
    SurfaceParams record = Surface();
    const int result = Run(record, [&](SurfaceD& d) {
        Slide(d.stepOverSlider, 60);
        Choose(d.referenceRadio, 4);
        Press(d, wxID_CANCEL);
    });
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_EQ(Line(record), Line(Surface()));
}

TEST_F(SurfaceDialog, TheSketchFollowsLengthWidthAndReference)
{
    SurfaceParams record = Surface();
    SurfaceD dialog(nullptr);
    dialog.SetData(&record, &job, &tool);
    EXPECT_EQ(dialog.BuildSketch().Shapes(), ShapeSketches::Surface(100, 50, 0).Shapes());
    Type(dialog.lengthText, "50");
    Type(dialog.widthText, "100");
    Choose(dialog.referenceRadio, 2);
    EXPECT_EQ(dialog.BuildSketch().Shapes(), ShapeSketches::Surface(50, 100, 2).Shapes());
}

TEST_F(SurfaceDialog, HelpOpensItsTopic)
{
    // Declared before the dialog because the handler writes to it by reference.
    std::string topic;
    SurfaceParams record = Surface();
    SurfaceD dialog(nullptr);
    dialog.SetHelpHandler([&](const std::string& t) { topic = t; });
    dialog.SetData(&record, &job, &tool);
    EXPECT_EQ(RunModal(dialog, [&] { Press(dialog, wxID_HELP); }), kLeftOpen);
    EXPECT_EQ(topic, "Surface stock");
}

}  // namespace
