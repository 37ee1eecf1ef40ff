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
#include "tests/support/DialogDriver.h"
#include "tests/support/DialogLayout.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/filepicker.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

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

// Filled as in use, in a metric job: the shipped metric table in the editor, at the long path of
// this build's resources; a tool of it chosen in the tool dialog, which lists the whole table.
const std::string kMetricTable = DEVIZEV_RESOURCES_DIR "/ToolTable/DefaultMM.wtl";

const JobSetup& MetricJob()
{
    static const JobSetup job = [] {
        JobSetup j;
        j.Units = 1;
        j.ToolTableName = kMetricTable;
        j.SfmHss = 95;
        j.FeedFactor = 1;
        j.PlungeFactor = 0.5;
        j.MaxRPM = 24000;
        j.MaxFeed = 5000;
        j.MaxPlunge = 2500;
        return j;
    }();
    return job;
}

ToolRecord MetricTool()
{
    ToolRecord t;
    t.ToolNum = 3;
    t.UserDia = t.ToolDia = 10;
    t.ToolUnits = 1;
    t.Flutes = 3;
    t.Type = 2;
    t.SFM = 250;
    t.ChipLoad = 0.05;
    t.Speed = 7958;
    t.Feed = 1193.7;
    t.Plunge = 596.8;
    t.RampAngle = 3;
    std::snprintf(t.Description, sizeof t.Description, "%s", "10 mm end mill");
    return t;
}

// A file of more lines than the list holds, deep in the user's folders, chosen while the dialog
// is open.
std::unique_ptr<wxDialog> HoleListAfterALongFile()
{
    static const TempDir home;
    const std::filesystem::path folder = home.Path() / "Documents" / "Customer projects 2026" / "Fixture plates" /
                                         "Drilling templates" / "Mounting plates";
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "mounting-plate-holes-rev-c.csv").string();
    std::ofstream file(path, std::ios::binary);
    for (int line = 1; line <= 26; ++line) file << line * 0.125 << "," << -line * 1.0625 << "\n";
    file.close();
    auto dialog = std::make_unique<HoleList>(nullptr);
    dialog->Show();
    wxTheApp->Yield(true);
    dialog->csvPicker->SetPath(path);
    dialog->ImportCsv(path);
    return dialog;
}

// A tool of the job's table whose description takes the whole of its 63 characters, chosen
// from the list while the dialog is open.
std::unique_ptr<wxDialog> ToolSelectAfterChoosingALongDescription()
{
    static const TempDir folder;
    static JobSetup job = MetricJob();
    job.ToolTableName = folder.Write(
        "long.wtl", "1|10 mm 3-flute carbide end mill, AlTiN coated, 30 mm flutes, Z=3|10.0000|3|2|3.0000|1\n");
    static ToolRecord tool;
    tool = MetricTool();
    auto dialog = std::make_unique<ToolSelect>(nullptr);
    dialog->SetData(&tool, &job);
    dialog->Show();
    wxTheApp->Yield(true);
    Choose(dialog->toolChoice, 1);
    return dialog;
}

INSTANTIATE_TEST_SUITE_P(
    InUse, HoleAndToolDialogFit,
    testing::Values(LayoutCase{"ToolTableOfAMetricJob",
                               [] {
                                   auto dialog = std::make_unique<ToolTable>(nullptr);
                                   dialog->SetFileName(kMetricTable);
                                   EXPECT_TRUE(dialog->LoadToolFile());
                                   return dialog;
                               }},
                    LayoutCase{"ToolSelectOfAMetricJob",
                               [] {
                                   static ToolRecord tool;
                                   tool = MetricTool();
                                   auto dialog = std::make_unique<ToolSelect>(nullptr);
                                   dialog->SetData(&tool, &MetricJob());
                                   return dialog;
                               }},
                    LayoutCase{"ToolSelectAfterChoosingALongDescription", ToolSelectAfterChoosingALongDescription},
                    LayoutCase{"HoleListAfterALongFile", HoleListAfterALongFile},
                    LayoutCase{"ToolStrategyOfAMetricJob",
                               [] {
                                   static ToolRecord tool;
                                   static ToolStrategyRecord strategy;
                                   tool = MetricTool();
                                   strategy = ToolStrategyRecord::Of(tool);
                                   auto dialog = std::make_unique<ToolStrategy>(nullptr);
                                   dialog->SetData(&strategy, &MetricJob(), &tool);
                                   return dialog;
                               }}),
    CaseName<LayoutCase>);

}  // namespace
