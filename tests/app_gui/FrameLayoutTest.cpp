// The main window as a user sees it with a job open: every control whole, and the job file's
// name in view however long its path.
#include "app/FrameIds.h"
#include "tests/app_gui/ShellFixture.h"
#include "tests/support/DialogLayout.h"

#include <wx/textctrl.h>
#include <wx/tooltip.h>

#include <filesystem>
#include <string>

namespace {

class FrameLayout : public ShellTest {};

TEST_F(FrameLayout, AJobAtALongPathShowsItsNameWithTheWholePathInTheTooltip)
{
    const std::filesystem::path path =
        Documents() / "Jobs" / "customer-projects-2026" / "bracket-prototypes" / "pocket-plate-with-islands.job";
    std::filesystem::create_directories(path.parent_path());
    JobList saved;
    JobFixture::AppendFiveRows(saved);
    std::string message;
    ASSERT_TRUE(JobFile::Write(path.string(), saved.JobLines(), message));
    ASSERT_TRUE(frame->LoadJob(path.string()));
    for (int i = 0; i < 20; ++i) toolkit->Yield();

    auto* field = Find<wxTextCtrl>(FrameId::JobFileText);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->GetValue(), path.string());
    ASSERT_NE(field->GetToolTip(), nullptr);
    EXPECT_EQ(field->GetToolTip()->GetTip(), path.string());
    EXPECT_EQ(field->GetInsertionPoint(), field->GetLastPosition()) << "the end of the path in view";
    std::string cut;
    for (const std::string& line : ClippedControls(*frame)) cut += line + "\n";
    EXPECT_EQ(cut, "");
}

}  // namespace
