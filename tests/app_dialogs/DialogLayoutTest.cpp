// The small dialogs keep their layout: the controls, their ids, labels, sizes and order, as the
// files under data/layouts hold them.
#include "app/About.h"
#include "app/ListOps.h"
#include "app/MachineSettings.h"
#include "app/MaterialTable.h"
#include "app/NewJob.h"
#include "app/OutputSettings.h"
#include "tests/app/MaterialDefaults.h"
#include "tests/app_dialogs/SmallDialogDriver.h"
#include "tests/support/CaseName.h"
#include "tests/support/DialogLayout.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class SmallDialogLayout : public testing::TestWithParam<LayoutCase> {};

TEST_P(SmallDialogLayout, StaysAsItWas)
{
    ExpectLayout(GetParam(), DEVIZEV_TEST_DATA_DIR "/layouts");
}

// At the size it opens with, under the default theme and font, every label, button, choice
// and value is shown whole.
TEST_P(SmallDialogLayout, ShowsEveryControlWholeAtItsOpeningSize)
{
    ExpectNothingClipped(GetParam());
}

INSTANTIATE_TEST_SUITE_P(EveryDialog, SmallDialogLayout,
                         testing::Values(LayoutOf<About>("About"), LayoutOf<MachineSettings>("MachineSettings"),
                                         LayoutOf<NewJob>("NewJob")),
                         CaseName<LayoutCase>);

// The dialogs whose layout is not held are still shown whole.
class SmallDialogFit : public testing::TestWithParam<LayoutCase> {};

TEST_P(SmallDialogFit, ShowsEveryControlWholeAtItsOpeningSize)
{
    ExpectNothingClipped(GetParam());
}

INSTANTIATE_TEST_SUITE_P(EveryOtherDialog, SmallDialogFit,
                         testing::Values(LayoutOf<MaterialTable>("MaterialTable"),
                                         LayoutOf<OutputSettings>("OutputSettings"),
                                         LayoutCase{"GcodeListing",
                                                    [] { return std::make_unique<ListOps>(nullptr, wxID_ANY, "Gcode"); }}),
                         CaseName<LayoutCase>);

// Filled as in use: the material table with the materials a first start writes.
class FilledSmallDialog : public SmallDialogTest {};

TEST_F(FilledSmallDialog, TheMaterialTableShowsEveryMaterialWhole)
{
    WriteMaterials(kDefaultMaterialBytes);
    ExpectNothingClipped(LayoutOf<MaterialTable>("MaterialTable"));
}

// The controller's folder deep in the user's folders: its own name in view.
TEST_F(FilledSmallDialog, OutputSettingsShowTheNameOfADeepFolder)
{
    const std::filesystem::path folder = home.Path() / "Documents" / "Customer projects 2026" / "Machine programs" /
                                         "Torvo4 profiles" / "Fixture plates";
    std::filesystem::create_directories(folder);
    ExpectNothingClipped({"OutputSettingsOfADeepFolder", [&] {
                              auto dialog = std::make_unique<OutputSettings>(nullptr);
                              dialog->SetPath(folder.string());
                              return dialog;
                          }});
}

}  // namespace
