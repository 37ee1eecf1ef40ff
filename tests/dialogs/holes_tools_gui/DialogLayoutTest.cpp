// The hole-pattern and tool dialogs keep their layout: the controls, their ids, labels, sizes
// and order, as the files under data/layouts hold them.
#include "dialogs/holes_tools/HoleCircle.h"
#include "dialogs/holes_tools/HoleList.h"
#include "dialogs/holes_tools/LineHoles.h"
#include "dialogs/holes_tools/RectHoles.h"
#include "dialogs/holes_tools/ToolSelect.h"
#include "dialogs/holes_tools/ToolStrategy.h"
#include "dialogs/holes_tools/ToolTable.h"
#include "tests/support/CaseName.h"
#include "tests/support/DialogLayout.h"

#include <gtest/gtest.h>

namespace {

class HoleAndToolDialogLayout : public testing::TestWithParam<LayoutCase> {};

TEST_P(HoleAndToolDialogLayout, StaysAsItWas)
{
    ExpectLayout(GetParam(), DEVIZEV_TEST_DATA_DIR "/layouts");
}

// At the size it opens with, under the default theme and font, every label, button, choice
// and value is shown whole.
class HoleAndToolDialogFit : public testing::TestWithParam<LayoutCase> {};

TEST_P(HoleAndToolDialogFit, ShowsEveryControlWholeAtItsOpeningSize)
{
    ExpectNothingClipped(GetParam());
}

const auto kHeldLayouts =
    testing::Values(LayoutOf<HoleCircle>("HoleCircle"), LayoutOf<HoleList>("HoleList"), LayoutOf<LineHoles>("LineHoles"),
                    LayoutOf<RectHoles>("RectHoles"), LayoutOf<ToolSelect>("ToolSelect"),
                    LayoutOf<ToolStrategy>("ToolStrategy"));
INSTANTIATE_TEST_SUITE_P(EveryDialog, HoleAndToolDialogLayout, kHeldLayouts, CaseName<LayoutCase>);
INSTANTIATE_TEST_SUITE_P(EveryDialog, HoleAndToolDialogFit, kHeldLayouts, CaseName<LayoutCase>);

// The tool table editor's layout is not held; it is still shown whole.
INSTANTIATE_TEST_SUITE_P(ToolTable, HoleAndToolDialogFit, testing::Values(LayoutOf<ToolTable>("ToolTable")),
                         CaseName<LayoutCase>);

}  // namespace
