#include "app/DevIzevApp.h"

#include "app/DialogHelp.h"
#include "app/FirstRunSetup.h"
#include "app/OnScreen.h"
#include "app/QuorlaneCorvane.h"
#include "common/ConfigFile.h"

#include <wx/fs_arc.h>
#include <wx/html/helpctrl.h>
#include <wx/image.h>
#include <wx/sysopt.h>

DevIzevApp::DevIzevApp(std::string dataDir) : dataOverride(std::move(dataDir)) {}

DevIzevApp::~DevIzevApp() = default;

bool DevIzevApp::FirstRunSetup()
{
    return RunFirstRunSetup(folders);
}

wxHtmlHelpController* DevIzevApp::CreateHelpController()
{
    auto* controller = new wxHtmlHelpController(wxHF_DEFAULT_STYLE, nullptr);
    const std::string book = folders.HelpBook();
    if (!book.empty()) controller->AddBook(wxFileName(wxString::FromUTF8(book)));
    return controller;
}

wxHtmlHelpController* DevIzevApp::Help()
{
    if (!help) help.reset(CreateHelpController());
    return help.get();
}

bool DevIzevApp::OnInit()
{
    SetAppName("DevIzev");
    folders = AppFolders::Standard(dataOverride);
    FirstRunSetup();  // start-up goes on without the copies: every setting then reads its default

    // The application's own settings; the toolkit's global configuration belongs to the core.
    settings = std::make_unique<ConfigFile>(folders.SettingsFile());
    wxFileSystem::AddHandler(new wxArchiveFSHandler);
    // The help pages' type comes from their extension by the toolkit's own table: the system's
    // type database can read ".htm" as XHTML, which the help window shows as plain text.
    wxSystemOptions::SetOption("filesys.no-mimetypesmanager", 1);
    wxImage::AddHandler(new wxXPMHandler);
    wxImage::AddHandler(new wxPNGHandler);
    wxImage::AddHandler(new wxJPEGHandler);
    wxImage::AddHandler(new wxGIFHandler);
    DialogHelp::SetHandler([this](const std::string& topic) {
        Help()->Display(wxString::FromUTF8(topic));
        // The window comes back where it was last closed, which may be past this display's edge.
        if (wxFrame* window = help->GetFrame()) KeepOnScreen(*window);
    });

    frame = new QuorlaneCorvane(folders, nullptr, 10000, _("Quorlane Corvane"), wxDefaultPosition, wxDefaultSize,
                                wxDEFAULT_FRAME_STYLE);
    frame->LoadSettings(settings.get());
    frame->Show(true);
    return true;
}

int DevIzevApp::OnExit()
{
    // A frame closed as the loop ended still waits for deletion, and one whose closing was
    // refused still stands; each flushes the settings as it goes, so each goes before them.
    DeletePendingObjects();
    while (!wxTopLevelWindows.empty()) delete wxTopLevelWindows.GetFirst()->GetData();
    settings.reset();
    DialogHelp::SetHandler({});
    help.reset();
    return wxApp::OnExit();
}
