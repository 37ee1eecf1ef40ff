// The link, arc slot and keyway slot dialogs: their fields, their operations' checks and their
// sketches to scale.
#include "dialogs/shapes/ArcSlot.h"
#include "dialogs/shapes/KeywaySlot.h"
#include "dialogs/shapes/Link.h"
#include "dialogs/shapes/SlotSketches.h"
#include "tests/dialogs/shapes/SketchPrinting.h"
#include "tests/dialogs/shapes_gui/ShapeDialogFixture.h"

#include <wx/stattext.h>

namespace {

template <class Op, class Record>
std::string Line(const Record& r)
{
    return Op(r).GetJobLine();
}

LinkParams Link1()
{
    return {1, 2, 4, 1, 1, 1.5, 0, 0, -0.5, 0.25};
}

ArcSlotParams ArcSlot1()
{
    return {1, 2, 3, 0.5, 10, 90, 0, -0.5, 0.25};
}

KeywaySlotParams Keyway1()
{
    return {1, 2, 3, 30, 0.5, 0.01, 0, -0.5, 0.25};
}

class SlotDialogs : public ShapeDialogTest {};

TEST_F(SlotDialogs, TheLinkDialogWritesAllTenFieldsOnOk)
{
    LinkParams record = Link1();
    const int result = Run<Link>(record, [&](Link& d) {
        EXPECT_EQ(d.radius2Text->GetValue(), "1.5000");
        Type(d.xText, "-1");
        Type(d.yText, "0.5");
        Type(d.lengthText, "6");
        Type(d.widthText, "2");
        Type(d.radius1Text, "1.25");
        Type(d.radius2Text, "2");
        Choose(d.directionRadio, 1);
        Type(d.zTopText, "0.1");
        Type(d.zDepthText, "-0.3");
        Type(d.zStepText, "0.1");
        Press(d, wxID_OK);
    });
    EXPECT_EQ(result, wxID_OK);
    const LinkParams expected{-1, 0.5, 6, 2, 1.25, 2, 1, 0.1, -0.3, 0.1};
    EXPECT_EQ(Line<opLink>(record), Line<opLink>(expected));
}

TEST_F(SlotDialogs, TheLinkDialogRefusesAWidthBeyondAnEndWithTheLinksMessage)
{
    struct Case {
        const char* radius1;
        const char* width;
        const char* message;
    };
    // The first end is checked before the second (of radius 1.5).
    const Case cases[] = {{"1", "2.01", "Width must be less than 2 times R1"},
                          {"1", "3.5", "Width must be less than 2 times R1"},
                          {"2", "3.5", "Width must be less than 2 time R2"}};
    for (const Case& c : cases) {
        LinkParams record = Link1();
        const size_t seen = boxes.Shown().size();
        EXPECT_EQ(Run<Link>(record, [&](Link& d) {
                      Type(d.radius1Text, c.radius1);
                      Type(d.widthText, c.width);
                      Press(d, wxID_OK);
                  }),
                  kLeftOpen);
        EXPECT_EQ(BoxSince(seen), c.message) << c.width;
        EXPECT_EQ(Line<opLink>(record), Line<opLink>(Link1()));
    }
    // Twice a radius is still a link.
    LinkParams record = Link1();
    EXPECT_EQ(Run<Link>(record, [](Link& d) {
                  Type(d.widthText, "2");
                  Press(d, wxID_OK);
              }),
              wxID_OK);
}

TEST_F(SlotDialogs, TheLinkDialogCancelLeavesTheRecordWithANewDirection)
{
    LinkParams record = Link1();
    EXPECT_EQ(Run<Link>(record, [](Link& d) {
                  Choose(d.directionRadio, 1);
                  Type(d.lengthText, "9");
                  Press(d, wxID_CANCEL);
              }),
              wxID_CANCEL);
    EXPECT_EQ(Line<opLink>(record), Line<opLink>(Link1()));
}

TEST_F(SlotDialogs, TheLinkSketchFollowsLengthWidthAndRadii)
{
    LinkParams record = Link1();
    Link dialog(nullptr);
    dialog.SetData(&record, &job, &tool);
    EXPECT_EQ(dialog.BuildSketch().Shapes(), SlotSketches::Link(4, 1, 1, 1.5).Shapes());
    Type(dialog.lengthText, "3");
    Type(dialog.widthText, "0.5");
    Type(dialog.radius1Text, "");
    Type(dialog.radius2Text, "2abc");
    EXPECT_EQ(dialog.BuildSketch().Shapes(), SlotSketches::Link(3, 0.5, 0, 2).Shapes());
}

TEST_F(SlotDialogs, TheArcSlotDialogWritesAllNineFieldsOnOk)
{
    ArcSlotParams record = ArcSlot1();
    const int result = Run<ArcSlot>(record, [&](ArcSlot& d) {
        Type(d.xText, "3");
        Type(d.yText, "-3");
        Type(d.radiusText, "2");
        Type(d.widthText, "0.3");
        Type(d.startAngleText, "45");
        Type(d.arcAngleText, "-60");
        Type(d.zTopText, "0.5");
        Type(d.zDepthText, "-1");
        Type(d.zStepText, "0.2");
        Press(d, wxID_OK);
    });
    EXPECT_EQ(result, wxID_OK);
    const ArcSlotParams expected{3, -3, 2, 0.3, 45, -60, 0.5, -1, 0.2};
    EXPECT_EQ(Line<opSlotArc>(record), Line<opSlotArc>(expected));
}

TEST_F(SlotDialogs, TheSlotDialogsRefuseASlotNoWiderThanTheToolAndTheFirstFailingCheckWins)
{
    struct Case {
        const char* width;
        const char* step;
        const char* arcMessage;
        const char* keywayMessage;
    };
    const Case cases[] = {
        {"0.25", "0.25", "Slot must be wider than tool diameter", "Slot width must be more than tool diameter"},
        {"0.25", "0", "Cut depth must be larger than Zero", "Cut depth must be larger than Zero"},
    };
    for (const Case& c : cases) {
        ArcSlotParams arc = ArcSlot1();
        size_t seen = boxes.Shown().size();
        Run<ArcSlot>(arc, [&](ArcSlot& d) {
            Type(d.widthText, c.width);
            Type(d.zStepText, c.step);
            Type(d.zTopText, "5");  // above the rapid height: tested after the step
            Type(d.zTopText, "0");
            Press(d, wxID_OK);
        });
        EXPECT_EQ(BoxSince(seen), c.arcMessage);
        EXPECT_EQ(Line<opSlotArc>(arc), Line<opSlotArc>(ArcSlot1()));
        KeywaySlotParams keyway = Keyway1();
        seen = boxes.Shown().size();
        Run<KeywaySlot>(keyway, [&](KeywaySlot& d) {
            Type(d.widthText, c.width);
            Type(d.zStepText, c.step);
            Press(d, wxID_OK);
        });
        EXPECT_EQ(BoxSince(seen), c.keywayMessage);
        EXPECT_EQ(Line<opSlotLinear>(keyway), Line<opSlotLinear>(Keyway1()));
    }
}

TEST_F(SlotDialogs, TheArcSlotSketchFollowsRadiusWidthAndAngles)
{
    ArcSlotParams record = ArcSlot1();
    ArcSlot dialog(nullptr);
    dialog.SetData(&record, &job, &tool);
    EXPECT_EQ(dialog.BuildSketch().Shapes(), SlotSketches::ArcSlot(3, 0.5, 10, 90).Shapes());
    Type(dialog.radiusText, "1");
    Type(dialog.startAngleText, "0");
    Type(dialog.arcAngleText, "0");
    EXPECT_EQ(dialog.BuildSketch().Shapes(), SlotSketches::ArcSlot(1, 0.5, 0, 0).Shapes());
}

TEST_F(SlotDialogs, TheKeywayDialogWritesAllNineFieldsAndAcceptsAFinishPassTheSlotHasNoRoomFor)
{
    KeywaySlotParams record = Keyway1();
    const int result = Run<KeywaySlot>(record, [&](KeywaySlot& d) {
        Type(d.xText, "-2");
        Type(d.yText, "4");
        Type(d.lengthText, "5");
        Type(d.angleText, "-15");
        Type(d.widthText, "0.375");
        Type(d.finishText, "0.5");  // more than the slot leaves: not the dialog's to judge
        Type(d.zTopText, "0");
        Type(d.zDepthText, "-0.2");
        Type(d.zStepText, "0.1");
        Press(d, wxID_OK);
    });
    EXPECT_EQ(result, wxID_OK);
    const KeywaySlotParams expected{-2, 4, 5, -15, 0.375, 0.5, 0, -0.2, 0.1};
    EXPECT_EQ(Line<opSlotLinear>(record), Line<opSlotLinear>(expected));
}

TEST_F(SlotDialogs, TheKeywayDialogRefusesALengthOfZeroAfterTheOtherChecks)
{
    KeywaySlotParams record = Keyway1();
    EXPECT_EQ(Run<KeywaySlot>(record, [](KeywaySlot& d) {
                  Type(d.lengthText, "0");
                  Press(d, wxID_OK);
              }),
              kLeftOpen);
    EXPECT_EQ(OnlyBox(), "Length must be larger than zero");
}

TEST_F(SlotDialogs, TheKeywaySketchFollowsLengthAngleAndWidth)
{
    KeywaySlotParams record = Keyway1();
    KeywaySlot dialog(nullptr);
    dialog.SetData(&record, &job, &tool);
    EXPECT_EQ(dialog.BuildSketch().Shapes(), SlotSketches::KeywaySlot(3, 30, 0.5).Shapes());
    Type(dialog.angleText, "90");
    Type(dialog.lengthText, "50");
    Type(dialog.widthText, "10");
    EXPECT_EQ(dialog.BuildSketch().Shapes(), SlotSketches::KeywaySlot(50, 90, 10).Shapes());
}

}  // namespace
