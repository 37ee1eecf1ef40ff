// The main frame's link to the external controller: saving the program and posting it, and
// the Output Settings that name the controller's folder and show or hide the post button.
#include "app/FrameSettings.h"
#include "app/IpcLink.h"
#include "app/OutputSettings.h"
#include "app/QuorlaneCorvane.h"
#include "common/MessageBox.h"

#include <wx/button.h>
#include <wx/fileconf.h>

namespace {
constexpr int kControllerInstance = 0;
constexpr int kIdle = 0;
}  // namespace

bool QuorlaneCorvane::HasJobForGcode()
{
    std::string why = jobs.WhyNoProgram();
    if (!jobs.CurrentJob()) why = "New Job must be started to save Gcode\n\ror open an existing file";
    if (why.empty()) return true;
    MessageBox::Show(why, "Error Saving Gcode", wxOK | wxICON_EXCLAMATION);
    return false;
}

// The controller's current program is closed first, so that it is closed even when the save
// is cancelled; a controller that cannot be reached answers as a busy one.
void QuorlaneCorvane::OnPostToController(wxCommandEvent&)
{
    ipc_set_search_dir(controllerDir.c_str());
    ipc_close_gcode_file(kControllerInstance);
    if (!HasJobForGcode() || SaveGcode() != GcodeSave::kSaved) return;
    int state = -1;
    if (ipc_get_state(kControllerInstance, &state) != 0 || state != kIdle) {
        MessageBox::Show("Torvo4 is busy and unable to load the file at this time", "Unable to load to Torvo4", wxOK);
        return;
    }
    ipc_load_gcode_file(kControllerInstance, jobs.CurrentJob()->FileName.c_str());
}

void QuorlaneCorvane::OnOutputSettings(wxCommandEvent&)
{
    auto* dialog = new OutputSettings(this, OutputSettings::kId, _("Output Settings"));
    dialog->SetPath(wxString::FromUTF8(controllerDir));
    if (dialog->ShowModal() == wxID_OK) {
        controllerDir = dialog->GetPath().utf8_string();
        // Written at once, as the machine limits are.
        if (settings) {
            FrameSettings::WriteControllerDir(*settings, controllerDir);
            FlushSettings();
        }
        postButton->Show(!controllerDir.empty());
        Layout();
    }
    dialog->Destroy();
}
