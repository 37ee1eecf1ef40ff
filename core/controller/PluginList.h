#pragma once
// The plugins loaded into the process, shared by all controller instances: loading a plugin
// library by its canonical path once it passes the trust check, binding its entry points,
// initialising, forwarding to and unloading the plugins. Loading, unloading and initialising
// are done on one thread.
#include "core/controller/Plugin.h"

#include <memory>
#include <string>
#include <vector>

class PluginList {
public:
    PluginList() = default;
    // Unloads every plugin as UnloadAll does.
    ~PluginList();
    PluginList(const PluginList&) = delete;
    PluginList& operator=(const PluginList&) = delete;

    // Loads the library (a relative path is taken from the directory) and calls its load
    // entry, after finishing a package install into the directory that a killed process left. True when it is loaded now or was already. False when the directory does not
    // exist, or the library cannot be trusted, loaded or lacks a required entry point; the
    // reason goes to the error list of controller instance 0, and nothing stays loaded.
    bool Load(const std::string& directory, const std::string& libraryPath);
    // Cleans the named plugin up on every controller, calls its unload entry, clears its key
    // in the "Plugins" group of instance 0's profile and frees it. False when no plugin of
    // that name may be unloaded.
    bool Unload(const std::string& name);
    // Runs the init entry of every plugin not yet initialised; those without kStaysLoaded are
    // then dropped from the list, their libraries left loaded.
    void InitAll(int instance);
    // Calls every unload entry and empties the list; only the first call does anything.
    bool UnloadAll();

    bool Contains(const Plugin* plugin) const;
    // The first plugin after `after` (from the start for null) whose type shares a bit with
    // the mask, any plugin for mask 0; null when none or `after` is not listed.
    Plugin* NextByType(const Plugin* after, int mask) const;
    Plugin* FindById(int id) const;
    Plugin* FindForFile(const std::string& path) const;
    // Every plugin's file types in list order, without the last "|".
    std::string GetAllFileTypes() const;
    // False at the first plugin whose compile-all answers non-zero.
    bool CompileAllScripts(int instance, const std::string& text);
    // Asks every plugin that runs scripts to kill them; true when any answered kScriptsRunning.
    bool KillScriptsAll(int instance);
    // Calls every plugin's cleanup entry for the instance.
    void CallAll(int instance);

private:
    std::vector<std::unique_ptr<Plugin>> plugins;
    bool allUnloaded = false;
};
