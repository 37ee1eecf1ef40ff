#pragma once
// One loaded plugin library and the record it shares with the host. The library receives a
// pointer to this object in its load, init and unload entry points and may set the enabled
// flag, the type bits and the file types through it; the host calls the library only through
// the operations below, which check the plugin is enabled and the entry point is there.
#include "core/controller/PluginEntryPoints.h"
#include "core/controller/TorvoObject.h"
#include "core/platform/qlThread.h"

#include <wx/dynlib.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class pieThread;

class Plugin : public TorvoObject {
public:
    // Bits of `type`.
    static constexpr int kStaysLoaded = 1;  // the plugin is kept after its init entry
    static constexpr int kRunsScripts = 4;
    // Results of the operations.
    static constexpr int kBadInstance = -1;  // an instance above kMaxInstance
    static constexpr int kNoEntry = -13;     // the library has no such entry point
    static constexpr int kNotEnabled = -31;  // the library has not enabled the plugin
    static constexpr int kScriptsRunning = -32;  // a kill answer KillScriptsAll counts
    static constexpr int kMaxInstance = 5;
    // Bytes of a script path that a script thread hands over, at most.
    static constexpr size_t kThreadPathBytes = 259;

    struct EntryPoints {
        PluginEntry::Attach load = nullptr;
        PluginEntry::Attach unload = nullptr;
        PluginEntry::Init init = nullptr;
        PluginEntry::InstanceCall cleanup = nullptr;
        PluginEntry::Message msg = nullptr;
        PluginEntry::Message asyncMsg = nullptr;  // bound, never called by the host
        PluginEntry::Script executeScript = nullptr;
        PluginEntry::Script executeScriptPrivate = nullptr;
        PluginEntry::Text debugScript = nullptr;
        PluginEntry::Text compileScript = nullptr;
        PluginEntry::Text compileAllScripts = nullptr;
        PluginEntry::InstanceCall killScripts = nullptr;
        PluginEntry::InstanceCall stop = nullptr;
        PluginEntry::InstanceCall config = nullptr;
        PluginEntry::InstanceCall probe = nullptr;
        PluginEntry::InstanceCall diag = nullptr;
    };

    // Takes the living-plugin count as its id and its short name "PLUGIN<id>".
    Plugin();
    // Waits for the plugin's script threads, then frees the library when it still holds it.
    ~Plugin() override;
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    void Poll() override {}

    // Waits for the plugin's script requests that still run.
    void FinishScripts();

    // Passed to the library one at a time; dropped while its configuration entry runs.
    void Msg(int a, int b, int c, int d);
    int Probe(int instance);
    int Stop(int instance);
    int Diag(int instance);
    // Runs whether or not the plugin is enabled.
    int Config(int instance);
    void Cleanup(int instance);
    int KillScripts(int instance);
    // With async, the script runs on a thread of its own and 0 is answered at once; the
    // thread hands the library at most kThreadPathBytes of the UTF-8 path.
    int ExecuteScript(int instance, const std::string& path, bool async, int a, int b);
    int ExecuteScriptPrivate(int instance, const std::string& path, bool async, int a, int b);
    int DebugScript(int instance, const std::string& text);
    int CompileScript(int instance, const std::string& text);
    int CompileAllScripts(int instance, const std::string& text);

    // File types as one text, each followed by "|" ("nc|tap|"); empty while not enabled.
    std::string GetFileTypes() const;
    // The tokens between "|" separators; an empty token between two is an empty type.
    void SetFileTypes(const std::string& text);
    // Whether the path's extension is one of the file types, case included.
    bool AcceptsFile(const std::string& path) const;

    const std::string& GetName() const { return name; }
    void SetName(const std::string& text) { name = text; }
    const std::string& GetPath() const { return path; }
    void SetPath(const std::string& text) { path = text; }

    // The number of plugins alive, which the next plugin takes as its id.
    static int Living() { return living; }

    // The record shared with the library.
    char shortName[24] = {};
    int id;
    int type = 0;
    std::string path;  // the library's canonical path
    EntryPoints entry;
    std::unique_ptr<wxDynamicLibrary> library;
    std::vector<std::string> fileTypes;
    qlMutex messageMutex;  // held while a message is delivered
    std::atomic<bool> busy{false};  // while the configuration entry runs
    bool canUnload = true;
    bool enabled = false;  // set by the library, never by the host
    std::string name;      // the library file's base name
    bool initialised = false;

private:
    // A script request through the entry (missing: the message in the instance's error list).
    int RunScript(PluginEntry::Script script, const char* missing, int instance, const std::string& path, bool async,
                  int a, int b);
    // A text request through the entry (missing: the message in the instance's error list, 0).
    int CallText(PluginEntry::Text call, const char* missing, int instance, const std::string& text);
    // An instance call that needs the plugin enabled and the instance in range.
    int CallEnabled(PluginEntry::InstanceCall call, int instance) const;

    std::vector<std::unique_ptr<pieThread>> scripts;
    static inline std::atomic<int> living{0};
};
