// The gear and spline dialogs of the rotary axis: pictures instead of sketches, whole-number
// counts and the set-up numbered from 1.
#include "dialogs/shapes/Gear.h"
#include "dialogs/shapes/Spline.h"
#include "tests/dialogs/shapes_gui/ShapeDialogFixture.h"

#include <wx/radiobox.h>

#include <limits>

namespace {

GearParams Gear1()
{
    return {0, 2, 3, 24, 2, 0.1, 0.05};
}

SplineParams Spline1()
{
    return {0, 3, 0.5, 6, 0, -0.2, 0.1};
}

std::string Line(const GearParams& g)
{
    return opGear(g).GetJobLine();
}

std::string Line(const SplineParams& s)
{
    return opSpline(s).GetJobLine();
}

class RotaryDialogs : public ShapeDialogTest {};

TEST_F(RotaryDialogs, TheGearDialogWritesAllSevenFieldsWithTheSetUpFromOne)
{
    GearParams record = Gear1();
    const int result = Run<Gear>(record, [](Gear& d) {
        EXPECT_EQ(d.teethText->GetValue(), "24");
        EXPECT_EQ(d.setupRadio->GetSelection(), 1);
        Type(d.xOriginText, "-1");
        Type(d.xEndText, "1.5");
        Type(d.diameterText, "2.5");
        Type(d.teethText, "12");
        Choose(d.setupRadio, 3);
        Type(d.toothDepthText, "0.2");
        Type(d.stepDepthText, "0.0001");
        Press(d, wxID_OK);
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(Line(record), Line(GearParams{-1, 1.5, 2.5, 12, 4, 0.2, 0.0001}));
}

TEST_F(RotaryDialogs, TheGearDialogShowsASetUpOutsideOneToFourAsTheFirstAndStoresIt)
{
    for (int setup : {0, 5, -1, std::numeric_limits<int>::min()}) {
        GearParams record = Gear1();
        record.Setup = setup;
        EXPECT_EQ(Run<Gear>(record, [](Gear& d) {
                      EXPECT_EQ(d.setupRadio->GetSelection(), 0);
                      Press(d, wxID_OK);
                  }),
                  wxID_OK);
        EXPECT_EQ(record.Setup, 1) << setup;
    }
}

TEST_F(RotaryDialogs, TheGearDialogRefusesWithTheGearsMessagesInTheirOrder)
{
    struct Case {
        const char* teeth;
        const char* xEnd;
        const char* step;
        double rapid;
        const char* message;
    };
    const Case cases[] = {
        {"24", "2", "0.00005", 1, "Cut depth must be larger than Zero"},
        {"24", "2", "0.05", 0, "Rapid height is below edge of work"},
        {"", "2", "0.05", 1, "Number Teeth must be a whole number"},
        {"12.7", "2", "0.05", 1, "Number Teeth must be a whole number"},
        {"0", "2", "0.05", 1, "Number of teeth must be greater than zero"},
        {"24", "0", "0.05", 1, "Xstart must be different than Xend"},
    };
    for (const Case& c : cases) {
        job.Rapid = c.rapid;
        GearParams record = Gear1();
        const size_t seen = boxes.Shown().size();
        EXPECT_EQ(Run<Gear>(record, [&](Gear& d) {
                      Type(d.teethText, c.teeth);
                      Type(d.xEndText, c.xEnd);
                      Type(d.stepDepthText, c.step);
                      Press(d, wxID_OK);
                  }),
                  kLeftOpen);
        EXPECT_EQ(BoxSince(seen), c.message);
        EXPECT_EQ(Line(record), Line(Gear1()));
    }
}

TEST_F(RotaryDialogs, TheGearDialogCancelLeavesTheRecordWithANewSetUp)
{
    GearParams record = Gear1();
    EXPECT_EQ(Run<Gear>(record, [](Gear& d) {
                  Choose(d.setupRadio, 2);
                  Type(d.diameterText, "9");
                  Press(d, wxID_CANCEL);
              }),
              wxID_CANCEL);
    EXPECT_EQ(Line(record), Line(Gear1()));
}

TEST_F(RotaryDialogs, TheSplineDialogWritesAllSevenFields)
{
    SplineParams record = Spline1();
    const int result = Run<Spline>(record, [](Spline& d) {
        EXPECT_EQ(d.countText->GetValue(), "6");
        EXPECT_EQ(d.zTopText->GetId(), Spline::ID_Z_TOP);
        Type(d.x1Text, "1");
        Type(d.x2Text, "4");
        Type(d.widthText, "0.25");  // as wide as the tool
        Type(d.countText, "4");
        Type(d.zTopText, "0.5");    // Z zero on the shaft's axis: the top above it
        Type(d.zDepthText, "0");
        Type(d.zStepText, "0.1");
        Press(d, wxID_OK);
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(Line(record), Line(SplineParams{1, 4, 0.25, 4, 0.5, 0, 0.1}));
}

TEST_F(RotaryDialogs, TheSplineDialogRefusesWithTheSplinesMessagesInTheirOrder)
{
    struct Case {
        const char* x1;
        const char* x2;
        const char* width;
        const char* count;
        const char* zTop;
        const char* message;
    };
    const Case cases[] = {
        {"0", "3", "0.5", "6", "1.0001", "Rapid height is below edge of work"},
        {"0", "3", "0.5", "-3", "0", "Number of teeth must be greater than zero"},
        {"5", "5", "0.5", "6", "0", "X1 must be different than X2"},
        {"5", "2", "0.5", "6", "0", "X1 must be less than X2"},
        {"0", "3", "0.249", "6", "0", "Slot width must be greater than tool diameter"},
    };
    for (const Case& c : cases) {
        SplineParams record = Spline1();
        const size_t seen = boxes.Shown().size();
        EXPECT_EQ(Run<Spline>(record, [&](Spline& d) {
                      Type(d.x1Text, c.x1);
                      Type(d.x2Text, c.x2);
                      Type(d.widthText, c.width);
                      Type(d.countText, c.count);
                      Type(d.zTopText, c.zTop);
                      Press(d, wxID_OK);
                  }),
                  kLeftOpen);
        EXPECT_EQ(BoxSince(seen), c.message);
        EXPECT_EQ(Line(record), Line(Spline1()));
    }
}

}  // namespace
