// The small dialogs keep their layout: the controls, their ids, labels, sizes and order, as the
// files under data/layouts hold them.
#include "app/About.h"
#include "app/MachineSettings.h"
#include "app/NewJob.h"
#include "tests/support/CaseName.h"
#include "tests/support/DialogLayout.h"

#include <gtest/gtest.h>

namespace {

class SmallDialogLayout : public testing::TestWithParam<LayoutCase> {};

TEST_P(SmallDialogLayout, StaysAsItWas)
{
    ExpectLayout(GetParam(), DEVIZEV_TEST_DATA_DIR "/layouts");
}

INSTANTIATE_TEST_SUITE_P(EveryDialog, SmallDialogLayout,
                         testing::Values(LayoutOf<About>("About"), LayoutOf<MachineSettings>("MachineSettings"),
                                         LayoutOf<NewJob>("NewJob")),
                         CaseName<LayoutCase>);

}  // namespace
