/*
 * Checks for each shape dialog in one table that it has the expected window id and title, and that
 * its Help button passes the right topic to the help handler without closing it. Each row carries
 * a factory, and the parameterised test builds its dialog from that, replaces the help handler and
 * presses Help.
 */
#include "dialogs/shapes/ArcSlot.h"
#include "dialogs/shapes/CutCircle.h"
#include "dialogs/shapes/CutRectangle.h"
#include "dialogs/shapes/Engrave.h"
#include "dialogs/shapes/EnterGCode.h"
#include "dialogs/shapes/Gear.h"
#include "dialogs/shapes/KeywaySlot.h"
#include "dialogs/shapes/Link.h"
#include "dialogs/shapes/PolygonW.h"
#include "dialogs/shapes/PolylineW.h"
#include "dialogs/shapes/Spline.h"
#include "dialogs/shapes/SurfaceD.h"
#include "dialogs/shapes/ThreadMill.h"
#include "tests/dialogs/shapes_gui/ShapeDialogFixture.h"
#include "tests/support/CaseName.h"

#include <memory>

namespace {

struct DialogCase {
    const char* name;
    // A factory rather than a dialog, because gtest copies the rows before a test body runs, and a
    // wxWidgets window should be created only once the application is up.
    std::function<OperationDialog*()> create;
    int id;
    const char* title;
    // The exact string given to the help handler. It may differ from the title, as "Cut Circle"
    // and "Cut a Circle" do.
    const char* topic;
};
using test_cases::PrintTo;

// D must derive from OperationDialog and take a parent pointer. The caller owns the dialog
// returned.
template <class D>
std::function<OperationDialog*()> Maker()
{
    return [] { return new D(nullptr); };
}

const DialogCase kDialogs[] = {
    {"CutCircle", Maker<CutCircle>(), 10088, "Cut Circle", "Cut a Circle"},
    {"CutRectangle", Maker<CutRectangle>(), 10091, "Cut Rectangle", "Cut a rectangle"},
    {"SurfaceD", Maker<SurfaceD>(), 10028, "Surface Stock", "Surface stock"},
    {"Link", Maker<Link>(), 10156, "Link", "Cut a rectangle"},
    {"ArcSlot", Maker<ArcSlot>(), 10005, "Arc Slot", "Arc Slot"},
    {"KeywaySlot", Maker<KeywaySlot>(), 10017, "Keyway Slot", "Keyway Slot"},
    {"PolygonW", Maker<PolygonW>(), 10014, "Polygon", "PolygonW"},
    {"PolylineW", Maker<PolylineW>(), 10198, "Polyline", "Polyline"},
    {"Engrave", Maker<Engrave>(), 10128, "Engrave Text", "Engraving"},
    {"EnterGCode", Maker<EnterGCode>(), 10180, "Enter g Code", "User G Code"},
    {"Gear", Maker<Gear>(), 10100, "Gear", "Gear Cutting"},
    {"Spline", Maker<Spline>(), 10112, "Spline", "Spline"},
    {"ThreadMill", Maker<ThreadMill>(), 10113, "Thread Dizi", "Thread Milling"},
};

class DialogHelpTopics : public ShapeDialogTest, public testing::WithParamInterface<DialogCase> {};

TEST_P(DialogHelpTopics, OpenWithTheirIdAndTitleAndHelpOpensTheirTopicLeavingThemOpen)
{
    const DialogCase& c = GetParam();
    // No SetData follows, so id, title and Help have to work on a dialog that was given no record.
    std::unique_ptr<OperationDialog> dialog(c.create());
    EXPECT_EQ(dialog->GetId(), c.id);
    EXPECT_EQ(dialog->GetTitle(), c.title);
    std::string topic;
    dialog->SetHelpHandler([&](const std::string& t) { topic = t; });
    EXPECT_EQ(RunModal(*dialog, [&] { Press(*dialog, wxID_HELP); }), kLeftOpen);
    EXPECT_EQ(topic, c.topic);
}

INSTANTIATE_TEST_SUITE_P(EveryShapeDialog, DialogHelpTopics, testing::ValuesIn(kDialogs), CaseName<DialogCase>);

}  // namespace
