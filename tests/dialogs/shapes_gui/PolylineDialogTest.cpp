#include "dialogs/shapes/PolylineW.h"
#include "tests/dialogs/shapes_gui/ShapeDialogFixture.h"

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/notebook.h>
#include <wx/panel.h>

namespace {

PolylineEntity Open(double x, double y) { return {kPolylineOpen, x, y}; }
PolylineEntity LineTo(double x, double y) { return {kPolylineLine, x, y}; }
PolylineEntity Close() { return {kPolylineClose}; }

// A 2 by 1 rectangle from the origin, pocketed, one pass of 0.1.
PolylineParams RectanglePath()
{
    PolylineParams p;
    p.Direction = 1;
    p.InOut = 3;
    p.ZigSpiral = 1;
    p.ZigAngle = 30;
    p.Finish = 0.01;
    p.Zdepth = -0.1;
    p.Zstep = 0.1;
    p.StepOver = 40;
    const PolylineEntity shape[] = {Open(0, 0), LineTo(2, 0), LineTo(2, 1), LineTo(0, 1), Close()};
    std::copy(std::begin(shape), std::end(shape), p.Entities.begin());
    return p;
}

std::vector<std::string> Rows(const PolylineW& d)
{
    std::vector<std::string> rows;
    for (unsigned i = 0; i < d.entityList->GetCount(); ++i) rows.push_back(d.entityList->GetString(i).utf8_string());
    return rows;
}

class PolylineDialog : public ShapeDialogTest {
protected:
    int Run(PolylineParams& record, const std::function<void(PolylineW&)>& actions)
    {
        return ShapeDialogTest::Run<PolylineW>(record, actions);
    }

    static void Point(wxTextCtrl* x, wxTextCtrl* y, const std::string& xs, const std::string& ys)
    {
        Type(x, xs);
        Type(y, ys);
    }
};

TEST_F(PolylineDialog, DrawingAContourEntityByEntityWritesItWithEmptySlotsAfter)
{
    PolylineParams record;  // fresh: no entity yet
    const int result = Run(record, [&](PolylineW& d) {
        EXPECT_EQ(Rows(d), std::vector<std::string>{"You must start witn an Open"});
        EXPECT_TRUE(d.openAddButton->IsEnabled());
        EXPECT_FALSE(d.linePage->IsEnabled());
        Point(d.openXText, d.openYText, "0", "0");
        Press(d, PolylineW::ID_OPEN_ADD);  // in place of the placeholder
        EXPECT_TRUE(d.linePage->IsEnabled());
        EXPECT_EQ(d.entityPages->GetSelection(), 1);
        Point(d.lineXText, d.lineYText, "2", "0");
        Press(d, PolylineW::ID_LINE_ADD);
        Point(d.lineXText, d.lineYText, "2", "1");
        Press(d, PolylineW::ID_LINE_ADD);
        // The next line and arc start from the point reached.
        EXPECT_EQ(d.arcEndXText->GetValue(), "2.0000");
        EXPECT_EQ(d.arcEndYText->GetValue(), "1.0000");
        Press(d, PolylineW::ID_CLOSE_ADD);
        EXPECT_EQ(d.lineXText->GetValue(), "0.0000");
        EXPECT_FALSE(d.linePage->IsEnabled());
        EXPECT_EQ(d.entityPages->GetSelection(), 0);
        EXPECT_EQ(Rows(d), (std::vector<std::string>{"Open X 0.0000 Y 0.0000", "Line X 2.0000 Y 0.0000",
                                                      "Line X 2.0000 Y 1.0000", "Close"}));
        // Drawn to scale: 480 pixels over the widened width of 2.2.
        EXPECT_DOUBLE_EQ(d.PreviewMapping().scale, 480 / 2.2);
        Type(d.zDepthText, "-0.1");
        Type(d.zStepText, "0.1");
        Press(d, wxID_OK);
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(record.Entities[0], Open(0, 0));
    EXPECT_EQ(record.Entities[2], LineTo(2, 1));
    EXPECT_EQ(record.Entities[3], Close());
    for (int i = 4; i < PolylineParams::kEntities; ++i) EXPECT_EQ(record.Entities[i], PolylineEntity{}) << i;
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(PolylineDialog, TheFirstOpenReplacesThePlaceholderWithEitherButton)
{
    for (const int button : {PolylineW::ID_OPEN_ADD, PolylineW::ID_OPEN_REPLACE}) {
        PolylineParams record;
        Run(record, [&](PolylineW& d) {
            d.entityList->SetSelection(wxNOT_FOUND);  // Add needs no selection
            Point(d.openXText, d.openYText, "1", "2");
            Press(d, button);
            EXPECT_EQ(Rows(d), std::vector<std::string>{"Open X 1.0000 Y 2.0000"}) << button;
            // What follows is added after it.
            Point(d.lineXText, d.lineYText, "3", "2");
            Press(d, PolylineW::ID_LINE_ADD);
            EXPECT_EQ(Rows(d).size(), 2u) << button;
            Press(d, wxID_CANCEL);
        });
    }
}

TEST_F(PolylineDialog, TheZLevelsComeInTheOrderOfEveryOtherDialog)
{
    PolylineParams record = RectanglePath();
    Run(record, [&](PolylineW& d) {
        // The keyboard visits the fields in the order they were made.
        std::vector<wxWindow*> fields;
        for (wxWindow* child : d.zTopText->GetParent()->GetChildren())
            if (child == d.zTopText || child == d.zDepthText || child == d.zStepText) fields.push_back(child);
        EXPECT_EQ(fields, (std::vector<wxWindow*>{d.zTopText, d.zDepthText, d.zStepText}));
        Press(d, wxID_CANCEL);
    });
}

TEST_F(PolylineDialog, OkWritesTheCutSettingsAndCancelChangesNothing)
{
    PolylineParams record = RectanglePath();
    EXPECT_EQ(Run(record, [&](PolylineW& d) {
        EXPECT_EQ(d.stepOverSlider->GetValue(), 40);
        EXPECT_TRUE(d.stepOverSlider->IsEnabled());
        Choose(d.cutPathRadio, 1);
        EXPECT_FALSE(d.stepOverSlider->IsEnabled());
        EXPECT_FALSE(d.zigAngleText->IsEnabled());
        Choose(d.directionRadio, 0);
        Type(d.zDepthText, "-0.3");
        d.entityList->SetSelection(1);
        Point(d.lineXText, d.lineYText, "3", "0");
        Press(d, PolylineW::ID_LINE_REPLACE);
        Press(d, wxID_CANCEL);
    }), wxID_CANCEL);
    EXPECT_EQ(record, RectanglePath());

    EXPECT_EQ(Run(record, [&](PolylineW& d) {
        Choose(d.cutPathRadio, 1);
        Choose(d.directionRadio, 0);
        Type(d.zDepthText, "-0.3");
        d.entityList->SetSelection(1);
        Point(d.lineXText, d.lineYText, "3", "0");
        Press(d, PolylineW::ID_LINE_REPLACE);
        Point(d.lineXText, d.lineYText, "3", "1");
        d.entityList->SetSelection(2);
        Press(d, PolylineW::ID_LINE_REPLACE);
        Press(d, wxID_OK);
    }), wxID_OK);
    PolylineParams expected = RectanglePath();
    expected.InOut = 1;
    expected.Direction = 0;
    expected.Zdepth = -0.3;
    expected.Entities[1] = LineTo(3, 0);
    expected.Entities[2] = LineTo(3, 1);
    EXPECT_EQ(record, expected);
}

TEST_F(PolylineDialog, AnEntityThatCannotJoinTheContourIsRefusedByItsNumber)
{
    PolylineParams record = RectanglePath();
    Run(record, [&](PolylineW& d) {
        const std::vector<std::string> before = Rows(d);
        // A line to where the contour stands has no length.
        d.entityList->SetSelection(2);
        Point(d.lineXText, d.lineYText, "2", "0");
        Press(d, PolylineW::ID_LINE_REPLACE);
        EXPECT_EQ(BoxSince(0), "Entity 3 (Line) cannot join the contour: it has no length");
        // A radius short of half its chord.
        Choose(d.arcTypeRadio, PolylineW::kRadiusArc);
        Point(d.arcEndXText, d.arcEndYText, "2", "1");
        Type(d.arcCentreXText, "0.25");
        Press(d, PolylineW::ID_ARC_REPLACE);
        EXPECT_EQ(BoxSince(1), "Entity 3 (CW Radius) cannot join the contour: its radius cannot reach its end point");
        // An end point off the circle about the centre leaves a gap.
        Choose(d.arcTypeRadio, PolylineW::kCentreArc);
        Point(d.arcCentreXText, d.arcCentreYText, "2", "0.25");
        Press(d, PolylineW::ID_ARC_REPLACE);
        EXPECT_EQ(BoxSince(2), "Entity 3 (CW ABS Center) cannot join the contour: its end point is not on the circle "
                               "about its centre");
        // An Open inside the contour.
        Press(d, PolylineW::ID_OPEN_REPLACE);
        EXPECT_EQ(BoxSince(3), "Entity 3 (Open) leaves a gap: a contour ends with a Close before the next Open");
        // A radius of 0 says so first.
        Choose(d.arcTypeRadio, PolylineW::kRadiusArc);
        Type(d.arcCentreXText, "0");
        Press(d, PolylineW::ID_ARC_REPLACE);
        ASSERT_EQ(boxes.Shown().size(), 5u);
        EXPECT_EQ(boxes.Shown()[4].message, "Radius cannot be zero");
        EXPECT_EQ(boxes.Shown()[4].caption, "Error");
        EXPECT_EQ(Rows(d), before);
        Press(d, wxID_OK);
    });
    EXPECT_EQ(record, RectanglePath());
}

TEST_F(PolylineDialog, OkRefusesAListThatIsNoClosedContour)
{
    struct Case {
        std::function<void(PolylineW&)> edit;
        const char* message;
    };
    const Case cases[] = {
        {[](PolylineW& d) { d.entityList->SetSelection(4), d.DeleteSelected(); }, "List must end with a CLOSE"},
        {[](PolylineW& d) { d.entityList->SetSelection(0), d.DeleteSelected(); }, "List must start with an OPEN"},
        {[](PolylineW& d) { d.entityList->SetSelection(4), d.InsertBlank(); }, "List must end with a CLOSE"},
        {[&](PolylineW& d) {
             boxes.Queue(wxYES);
             Press(d, PolylineW::ID_CLEAR_LIST);
         },
         "Cannot save an empty list, use Cancel"},
        // The line across makes the contour cross itself.
        {[](PolylineW& d) {
             d.entityList->SetSelection(2);
             d.lineXText->SetValue("0"), d.lineYText->SetValue("1");
             d.AddLine(false);
             d.entityList->SetSelection(3);
             d.lineXText->SetValue("2"), d.lineYText->SetValue("1");
             d.AddLine(false);
         },
         "Entity 5 (Close) crosses entity 3 (Line): a contour may cross neither itself nor another"},
    };
    for (const Case& c : cases) {
        PolylineParams record = RectanglePath();
        const size_t first = boxes.Shown().size() + (c.message[0] == 'C' ? 1 : 0);
        EXPECT_EQ(Run(record, [&](PolylineW& d) {
            c.edit(d);
            Press(d, wxID_OK);
        }), kLeftOpen);
        EXPECT_EQ(BoxSince(first), c.message);
        EXPECT_EQ(record, RectanglePath());
    }
}

TEST_F(PolylineDialog, SelectingAnArcShowsItsKindAndReplaceKeepsIt)
{
    PolylineParams record = RectanglePath();
    record.Entities[2] = {kPolylineCwIncCentre, 2, 1, 0, 0.5};
    const PolylineParams stored = record;
    EXPECT_EQ(Run(record, [&](PolylineW& d) {
        d.entityList->SetSelection(2);
        wxCommandEvent select(wxEVT_LISTBOX, PolylineW::ID_LIST);
        select.SetInt(2);
        d.entityList->GetEventHandler()->ProcessEvent(select);
        EXPECT_EQ(d.entityPages->GetSelection(), 2);
        EXPECT_EQ(d.arcAbsIncButton->GetLabel(), "INC");
        EXPECT_EQ(d.arcDirectionButton->GetLabel(), "CW");
        EXPECT_EQ(d.arcCentreYText->GetValue(), "0.5000");
        EXPECT_EQ(d.entityList->GetString(2), "CW INC Center X 2.0000 Y 1.0000 C X 0.0000 Y 0.5000");
        Press(d, PolylineW::ID_ARC_REPLACE);
        Press(d, wxID_OK);
    }), wxID_OK);
    EXPECT_EQ(record, stored);
}

TEST_F(PolylineDialog, ClearListAsksFirstAndKeepsTheListOnNo)
{
    PolylineParams record = RectanglePath();
    boxes.Queue(wxNO);
    Run(record, [&](PolylineW& d) {
        Press(d, PolylineW::ID_CLEAR_LIST);
        EXPECT_EQ(d.Entities().size(), 5u);
        boxes.Queue(wxYES);
        Press(d, PolylineW::ID_CLEAR_LIST);
        EXPECT_TRUE(d.Entities().empty());
        EXPECT_EQ(d.entityList->GetCount(), 0u);
        EXPECT_TRUE(d.BuildSketch().Shapes().empty());
        EXPECT_FALSE(d.linePage->IsEnabled());
    });
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[0].message, "Are you sure you want to clear all data?");
    EXPECT_EQ(boxes.Shown()[0].caption, "Really?");
}

}  // namespace
