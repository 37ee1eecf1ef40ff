#include "dialogs/shapes/PolygonW.h"
#include "dialogs/shapes/ShapeSketches.h"
#include "tests/dialogs/shapes/SketchPrinting.h"
#include "tests/dialogs/shapes_gui/ShapeDialogFixture.h"

#include <wx/checkbox.h>

namespace {

PolygonParams Hexagon()
{
    PolygonParams p;
    p.Xorign = 1;
    p.Yorign = 2;
    p.Dia = 3;
    p.Form = 0;
    p.NumSides = 6;
    p.StartAngle = 0;
    p.Direction = 0;
    p.InOut = 1;
    p.Ztop = 0;
    p.Zdepth = -0.5;
    p.Zstep = 0.25;
    p.SpiralStep = false;
    p.StepOver = 37.9;
    return p;
}

std::string Line(const PolygonParams& p)
{
    return opPolygon(p).GetJobLine();
}

class PolygonDialog : public ShapeDialogTest {
protected:
    int Run(PolygonParams& record, const std::function<void(PolygonW&)>& actions)
    {
        return ShapeDialogTest::Run<PolygonW>(record, actions);
    }
};

TEST_F(PolygonDialog, OkWritesAllThirteenFields)
{
    PolygonParams record = Hexagon();
    const int result = Run(record, [&](PolygonW& d) {
        EXPECT_EQ(d.sidesText->GetValue(), "6");
        EXPECT_EQ(d.stepOverSlider->GetValue(), 37);
        EXPECT_FALSE(d.stepOverSlider->IsEnabled());
        Type(d.xText, "-1");
        Type(d.yText, "-2");
        Choose(d.formRadio, 1);
        Type(d.diameterText, "4");
        Type(d.sidesText, "8");
        Type(d.startAngleText, "22.5");
        Choose(d.directionRadio, 1);
        Choose(d.cutLineRadio, 3);
        EXPECT_TRUE(d.stepOverSlider->IsEnabled());
        Slide(d.stepOverSlider, 60);
        Type(d.zTopText, "0.1");
        d.spiralCheck->SetValue(true);
        Type(d.zDepthText, "-0.4");
        Type(d.zStepText, "0.2");
        Press(d, wxID_OK);
    });
    EXPECT_EQ(result, wxID_OK);
    const PolygonParams expected{-1, -2, 4, 1, 8, 22.5, 1, 3, 0.1, -0.4, 0.2, true, 60};
    EXPECT_EQ(Line(record), Line(expected));
}

TEST_F(PolygonDialog, RefusesTooFewSidesAndATooLargeToolForEveryCutLine)
{
    struct Case {
        const char* sides;
        const char* diameter;
        int cutLine;
        const char* message;
    };
    const Case cases[] = {
        {"2", "3", 1, "Polygon Must have more than 2 sides"},
        {"-4", "3", 0, "Polygon Must have more than 2 sides"},
        {"6", "0.25", 1, "Tool dia larger than pocket"},
        {"6", "0.25", 3, "Tool dia larger than pocket"},
        {"x", "3", 0, "Number  of Sides must be a whole number"},
        {"1e10", "3", 0, "Number  of Sides is too large"},
    };
    for (const Case& c : cases) {
        PolygonParams record = Hexagon();
        const size_t seen = boxes.Shown().size();
        EXPECT_EQ(Run(record, [&](PolygonW& d) {
                      Type(d.sidesText, c.sides);
                      Type(d.diameterText, c.diameter);
                      Choose(d.cutLineRadio, c.cutLine);
                      Press(d, wxID_OK);
                  }),
                  kLeftOpen);
        EXPECT_EQ(BoxSince(seen), c.message) << c.sides << " sides";
        EXPECT_EQ(Line(record), Line(Hexagon()));
    }
}

TEST_F(PolygonDialog, CancelLeavesTheRecordWithNewChoicesAndAMovedSlider)
{
    PolygonParams record = Hexagon();
    record.InOut = 3;
    const PolygonParams before = record;
    EXPECT_EQ(Run(record, [](PolygonW& d) {
                  EXPECT_TRUE(d.stepOverSlider->IsEnabled());
                  Choose(d.formRadio, 1);
                  Choose(d.cutLineRadio, 0);
                  EXPECT_FALSE(d.stepOverSlider->IsEnabled());
                  Press(d, wxID_CANCEL);
              }),
              wxID_CANCEL);
    EXPECT_EQ(Line(record), Line(before));
}

TEST_F(PolygonDialog, TheSketchFollowsSidesStartAngleAndChoicesButNotTheDiameter)
{
    PolygonParams record = Hexagon();
    PolygonW dialog(nullptr);
    dialog.SetData(&record, &job, &tool);
    ShapeSketches::PolygonView view;
    view.sides = 6;
    view.cutType = 1;
    EXPECT_EQ(dialog.BuildSketch().Shapes(), ShapeSketches::Polygon(view).Shapes());
    Type(dialog.diameterText, "40");
    EXPECT_EQ(dialog.BuildSketch().Shapes(), ShapeSketches::Polygon(view).Shapes());
    Type(dialog.sidesText, "6.5");  // the whole number it begins with
    EXPECT_EQ(dialog.BuildSketch().Shapes(), ShapeSketches::Polygon(view).Shapes());
    Type(dialog.sidesText, "5");
    Type(dialog.startAngleText, "90");
    Choose(dialog.formRadio, 1);
    Choose(dialog.directionRadio, 1);
    Choose(dialog.cutLineRadio, 2);
    view = {5, 90, 1, 1, 2};
    EXPECT_EQ(dialog.BuildSketch().Shapes(), ShapeSketches::Polygon(view).Shapes());
}

}  // namespace
