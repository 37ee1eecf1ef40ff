#pragma once
// A shared library loaded once and kept: the module stays loaded until the process ends, so
// the functions found in it stay valid for the rest of the run.
#include <wx/dynlib.h>

#include <string>

class SharedLibrary {
public:
    enum LoadResult : int {
        Loaded = 0,
        AlreadyLoaded = 1,  // a module is loaded already; nothing changed
        LoadFailed = 2,
    };

    SharedLibrary() = default;
    virtual ~SharedLibrary();
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // Loads the file at exactly that path (no suffix or prefix added) with the toolkit's flags.
    int Load(const std::string& path, int flags = wxDL_DEFAULT);
    bool IsLoaded() const { return module.IsLoaded(); }
    // The path the module was loaded from; empty until loaded.
    const std::string& Path() const { return path; }
    // The module's function of that name; null when no module is loaded or the name is not
    // found.
    void* GetSymbol(const char* name) const;
    // The file-name suffix of shared libraries on this platform (".so").
    static std::string GetSuffix();

private:
    std::string path;
    wxDynamicLibrary module;
};
