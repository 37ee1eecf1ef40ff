// The main window as a user sees it with a job open: every control whole, the job file's name
// in view however long its path, and the preview as wide whatever the job's texts.
#include "app/FrameIds.h"
#include "tests/app_gui/ShellFixture.h"
#include "tests/support/DialogLayout.h"

#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tooltip.h>

#include <filesystem>
#include <string>

namespace {

class FrameLayout : public ShellTest {
protected:
    int PreviewWidth()
    {
        for (int i = 0; i < 20; ++i) toolkit->Yield();
        auto* preview = Find<wxWindow>(FrameId::PreviewPanel);
        return preview ? preview->GetSize().x : 0;
    }

    // The frame's label showing `text`, or null.
    wxStaticText* LabelShowing(const std::string& text)
    {
        for (wxWindow* box : frame->GetChildren())
            for (wxWindow* child : box->GetChildren())
                if (auto* label = dynamic_cast<wxStaticText*>(child); label && label->GetLabel() == text) return label;
        return nullptr;
    }

    std::string Clipped()
    {
        std::string cut;
        for (const std::string& line : ClippedControls(*frame)) cut += line + "\n";
        return cut;
    }
};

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
    EXPECT_EQ(Clipped(), "");
}

// The material's name is the user's own text, as long as the materials file holds it: on screen
// it is shortened within the job settings, the whole name in the tooltip, and the preview keeps
// its width, with this job and with the next.
TEST_F(FrameLayout, ALongMaterialNameIsShortenedAndThePreviewKeepsItsWidth)
{
    OpenFiveRowJob();
    const int usual = PreviewWidth();
    const std::string name = "Aluminium 6082-T6 plate 12 mm, customer supplied, EN 485-2 certificate 2026-0114";
    ASSERT_EQ(name.size(), 80u);
    OpenFiveRowJob([&](Operation& job) { static_cast<JobSetup*>(job.GetData())->Material = name; });
    EXPECT_EQ(PreviewWidth(), usual);
    wxStaticText* material = LabelShowing(name);
    ASSERT_NE(material, nullptr);
    ASSERT_NE(material->GetToolTip(), nullptr);
    EXPECT_EQ(material->GetToolTip()->GetTip(), name);
    EXPECT_EQ(Clipped(), "");

    OpenFiveRowJob();
    EXPECT_EQ(PreviewWidth(), usual) << "after another job is opened";
    EXPECT_EQ(Clipped(), "");
}

}  // namespace
