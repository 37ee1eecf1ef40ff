#pragma once
// The folders the application reads and writes. The data folder (shipped settings, materials,
// tool tables, fonts, logo) is found from the program's own path, never from the process's
// current directory; the user's folders come from the toolkit under the name "DevIzev".
#include <string>

struct AppFolders {
    std::string data;       // the shipped data files
    std::string userData;   // the user's copies: "DevIzev.ini", "Materials.txt", "ToolTable", "Fonts"
    std::string documents;  // the user's documents folder

    // The standard folders; the toolkit's application name must be set. An empty dataOverride
    // locates the data folder from the program's path.
    static AppFolders Standard(const std::string& dataOverride = {});
    // The user data folder the toolkit gives the application; its name must be set.
    static std::string StandardUserData();
    // "Materials.txt" in that folder: the table the New Job dialog and the editor use.
    static std::string StandardMaterialsFile();

    // Where the job and G-code file dialogs open.
    std::string JobsDir() const;
    std::string GcodeDir() const;
    std::string SettingsFile() const;
    // The core's profile name (the core appends ".ini").
    std::string ProfileName() const;
    // The help book beside the program, or in the data folder; empty when neither exists.
    std::string HelpBook() const;
};

// Joins folder and name with the platform's separator.
std::string JoinPath(const std::string& folder, const std::string& name);
