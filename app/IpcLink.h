#pragma once
// The link to a separately running machine controller of the same family, reached through
// its IPC library "Torvo4IPC" (with the platform's suffix). That library is not part of this
// program: the link finds it by walking up from the controller folder the user set, loads it
// on first use and keeps it loaded for the rest of the run.
#include "app/SharedLibrary.h"

#include <string>

class IpcLink {
public:
    // What every call answers while the library cannot be found or loaded.
    static constexpr int kUnavailable = -17;
    // Longest folder or library path the search takes; a longer one counts as not found.
    static constexpr size_t kMaxPath = 259;

    static std::string LibraryName();

    // The folder the search starts from; a null text changes nothing.
    void SetSearchDir(const char* dir);
    // The library's canonical path: the first file of its name in the search folder or one of
    // the folders above it, up to the file-system root, that may be trusted. A file passed
    // over is named in the log with the reason. Empty when none is found.
    std::string FindLibrary() const;
    // Finds and loads the library and its five functions. Once loaded, nothing is searched
    // again; a library that lacks a function stays loaded and is looked up again next time.
    bool LoadLibrary();

    // The controller's calls; kUnavailable when the library cannot be loaded.
    int CloseGcodeFile(int instance);
    int GetState(int instance, int* state);
    int LoadGcodeFile(int instance, const char* path);

private:
    using InstanceCall = int (*)(int);
    using StateCall = int (*)(int, int*);
    using TextCall = int (*)(int, const char*);

    template <class Function, class... Args>
    int Call(Function& function, Args... args);

    std::string searchDir;
    bool loaded = false;
    StateCall getState = nullptr;
    TextCall loadGcodeFile = nullptr;
    InstanceCall closeGcodeFile = nullptr;
    SharedLibrary library;
};

// The program's one link, as the main frame uses it.
void ipc_set_search_dir(const char* dir);
int ipc_close_gcode_file(int instance);
int ipc_get_state(int instance, int* state);
int ipc_load_gcode_file(int instance, const char* path);
