// Every shape dialog keeps its layout: the controls, their ids, labels, sizes and order, as the
// files under data/layouts hold them.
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
#include "tests/support/CaseName.h"
#include "tests/support/DialogLayout.h"

#include <gtest/gtest.h>

namespace {

class ShapeDialogLayout : public testing::TestWithParam<LayoutCase> {};

TEST_P(ShapeDialogLayout, StaysAsItWas)
{
    ExpectLayout(GetParam(), DEVIZEV_TEST_DATA_DIR "/layouts");
}

// At the size it opens with, under the default theme and font, every label, button, choice
// and value is shown whole.
TEST_P(ShapeDialogLayout, ShowsEveryControlWholeAtItsOpeningSize)
{
    ExpectNothingClipped(GetParam());
}

INSTANTIATE_TEST_SUITE_P(EveryDialog, ShapeDialogLayout,
                         testing::Values(LayoutOf<ArcSlot>("ArcSlot"), LayoutOf<CutCircle>("CutCircle"),
                                         LayoutOf<CutRectangle>("CutRectangle"), LayoutOf<Engrave>("Engrave"),
                                         LayoutOf<EnterGCode>("EnterGCode"), LayoutOf<Gear>("Gear"),
                                         LayoutOf<KeywaySlot>("KeywaySlot"), LayoutOf<Link>("Link"),
                                         LayoutOf<PolygonW>("PolygonW"), LayoutOf<PolylineW>("PolylineW"),
                                         LayoutOf<Spline>("Spline"), LayoutOf<SurfaceD>("SurfaceD"),
                                         LayoutOf<ThreadMill>("ThreadMill")),
                         CaseName<LayoutCase>);

// Filled as in use: the engraving of a text in a metric job, its font at the long path of this
// test's data.
class ShapeDialogInUse : public testing::TestWithParam<LayoutCase> {};

TEST_P(ShapeDialogInUse, ShowsEveryControlWholeAtItsOpeningSize)
{
    ExpectNothingClipped(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Filled, ShapeDialogInUse,
                         testing::Values(LayoutCase{"EngraveInAMetricJob",
                                                    [] {
                                                        static EngraveParams record;
                                                        static JobSetup job;
                                                        static ToolRecord tool;
                                                        record = {10, 20, 6, "ABBA BAAB", 0, -0.2,
                                                                  DEVIZEV_TEST_DATA_DIR "/Fonts/default.chr", 15};
                                                        job.Units = 1;
                                                        tool.ToolDia = 3;
                                                        auto dialog = std::make_unique<Engrave>(nullptr);
                                                        dialog->SetFontFolder(DEVIZEV_TEST_DATA_DIR "/Fonts");
                                                        dialog->SetData(&record, &job, &tool);
                                                        return dialog;
                                                    }}),
                         CaseName<LayoutCase>);

}  // namespace
