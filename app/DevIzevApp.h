#pragma once
// The application: first-run set-up, the settings file, the help book, the image formats and
// the main frame.
#include "app/AppFolders.h"

#include <wx/app.h>

#include <memory>

class wxFileConfig;
class wxHtmlHelpController;
class QuorlaneCorvane;

class DevIzevApp : public wxApp {
public:
    // dataDir: the shipped data folder; empty finds it from the program's path.
    explicit DevIzevApp(std::string dataDir = {});
    ~DevIzevApp() override;

    bool OnInit() override;
    int OnExit() override;

    // Copies the shipped files into the user's folders where missing; false when the settings
    // file could not be copied.
    bool FirstRunSetup();
    // The help controller on the help book (none is opened when the book is missing).
    wxHtmlHelpController* CreateHelpController();

    const AppFolders& Folders() const { return folders; }
    wxFileConfig* Settings() const { return settings.get(); }
    // The help controller, opened on the first request for help: reading the book and the busy
    // cursor it shows would otherwise cost every start some hundredths of a second.
    wxHtmlHelpController* Help();
    QuorlaneCorvane* Frame() const { return frame; }

private:
    std::string dataOverride;
    AppFolders folders;
    std::unique_ptr<wxFileConfig> settings;
    std::unique_ptr<wxHtmlHelpController> help;
    QuorlaneCorvane* frame = nullptr;  // owned by the toolkit
};

