/*
 * Loads plugin libraries into the process and keeps them in one list that the controller instances
 * share. A library passes the path check, is opened and has its entry points bound before its
 * plugin joins the list; InitAll then runs the init entries and keeps just the plugins marked to
 * stay. Lookups walk the list in load order, so the earlier plugin wins where several match.
 * Unload works backwards: cleanup on the controllers, scripts finished, the unload entry, and last
 * the plugin with its library.
 */
#include "core/controller/PluginList.h"

#include "common/TrustedLibrary.h"
#include "core/controller/Controller.h"
#include "core/controller/ControllerTable.h"
#include "core/controller/PluginInstaller.h"

#include <wx/log.h>
#include <wx/translation.h>

#include <algorithm>
#include <filesystem>

namespace {

constexpr int kProfileInstance = 0;  // whose error list and profile the list uses

void ReportRefused(const std::string& library, const std::string& reason)
{
    // Without a controller 0 the message is dropped; Load still answers false.
    if (Controller* c = ControllerTable::Find(kProfileInstance))
        c->SetLastError(wxString::Format(_("The plugin \"%s\" was not loaded: %s"), wxString::FromUTF8(library),
                                         wxString::FromUTF8(reason)));
}

// Binds the entry points; the name of the first required one the library lacks, else null.
const char* BindEntryPoints(const wxDynamicLibrary& library, Plugin::EntryPoints& e)
{
    wxLogNull quiet;  // a missing name is answered here
    const char* missing = nullptr;
    const auto bind = [&](auto& slot, const char* name, bool required) {
        // The cast takes its type from the slot, so the signatures in EntryPoints must match what
        // the libraries export; nothing checks them here. An optional name that is missing leaves
        // a null slot, to be tested before a call as Unload does.
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(library.GetSymbol(name));
        // A library lacking both tvPluginInit and tvPluginMsg is reported for tvPluginInit, the
        // one bound first.
        if (!slot && required && !missing) missing = name;
    };
    bind(e.load, "tvPluginLoad", true);
    bind(e.unload, "tvPluginUnload", false);
    bind(e.init, "tvPluginInit", true);
    bind(e.cleanup, "tvPluginCleanup", true);
    bind(e.msg, "tvPluginMsg", true);
    bind(e.asyncMsg, "tvPluginAsyncMsg", true);
    bind(e.executeScript, "tvPluginExecuteScript", false);
    bind(e.executeScriptPrivate, "tvPluginExecuteScriptPrivate", false);
    bind(e.debugScript, "tvPluginDebugScript", false);
    bind(e.compileScript, "tvPluginCompileScript", false);
    bind(e.compileAllScripts, "tvPluginCompileAllScripts", false);
    bind(e.killScripts, "tvPluginKillScripts", false);
    bind(e.stop, "tvPluginStop", false);
    bind(e.config, "tvPluginConfig", false);
    bind(e.probe, "tvPluginProbe", false);
    bind(e.diag, "tvPluginDiag", false);
    return missing;
}

}  // namespace

PluginList::~PluginList()
{
    UnloadAll();
}

// The library is found relative to the directory without changing the process's working
// directory, which every thread shares.
bool PluginList::Load(const std::string& directory, const std::string& libraryPath)
{
    std::error_code error;
    // With the error code passed in, a path that cannot be examined answers false instead of
    // throwing.
    if (!std::filesystem::is_directory(directory, error)) return false;
    FinishInterruptedInstalls(wxString::FromUTF8(directory));  // the library loaded is the one recorded
    // An absolute libraryPath replaces the directory in this join.
    const std::filesystem::path given = std::filesystem::path(directory) / libraryPath;
    std::string reason;
    const auto canonical = TrustedLibrary::Check(given.string(), reason);
    if (!canonical) {
        ReportRefused(given.string(), reason);
        return false;
    }
    // Comparing canonical paths makes two spellings of one file meet the same plugin, so its load
    // entry is not run a second time.
    if (std::any_of(plugins.begin(), plugins.end(), [&](const auto& p) { return p->GetPath() == *canonical; }))
        return true;

    auto plugin = std::make_unique<Plugin>();
    auto library = std::make_unique<wxDynamicLibrary>();
    // wxDL_VERBATIM keeps wxWidgets from appending a library suffix to the name; wxDL_QUIET keeps
    // the failure out of the log, as ReportRefused tells it.
    if (!library->Load(wxString::FromUTF8(*canonical), wxDL_DEFAULT | wxDL_VERBATIM | wxDL_QUIET)) {
        ReportRefused(*canonical, "it cannot be loaded");
        return false;
    }
    Plugin::EntryPoints entry;
    if (const char* missing = BindEntryPoints(*library, entry)) {
        ReportRefused(*canonical, std::string("it has no entry point ") + missing);
        return false;  // the library goes with its holder
    }
    plugin->library = std::move(library);
    plugin->entry = entry;
    plugin->SetPath(*canonical);
    // The plugin is listed before its load entry runs, so Contains already finds it from there.
    // The vector holds pointers, so the address handed to the library stays the same when the list
    // grows.
    Plugin* loaded = plugins.emplace_back(std::move(plugin)).get();
    loaded->entry.load(loaded);
    // Set after the load entry, so the file's stem replaces a name given there: "gauge.dll"
    // becomes "gauge", the name Unload looks for.
    loaded->SetName(std::filesystem::path(*canonical).stem().string());
    return true;
}

bool PluginList::Unload(const std::string& name)
{
    // Of two plugins with the same name, the first that may be unloaded is taken.
    const auto found = std::find_if(plugins.begin(), plugins.end(),
                                    [&](const auto& p) { return p->GetName() == name && p->canUnload; });
    if (found == plugins.end()) return false;
    Plugin& plugin = **found;
    for (int instance = 0; instance < ControllerTable::kSize; ++instance)
        if (ControllerTable::Find(instance)) plugin.Cleanup(instance);
    plugin.FinishScripts();  // the unload entry may take away what a script uses
    if (plugin.entry.unload) plugin.entry.unload(&plugin);
    if (Controller* c = ControllerTable::Find(kProfileInstance))
        c->ProfileWriteString("Plugins", wxString::FromUTF8(name), wxEmptyString);
    // Destroys the Plugin, so the reference above is dead from here on.
    plugins.erase(found);
    return true;
}

void PluginList::InitAll(int instance)
{
    std::erase_if(plugins, [instance](const std::unique_ptr<Plugin>& p) {
        // The flag belongs to the plugin, not to the instance: a later InitAll for another
        // instance does not run the init entry again.
        if (p->initialised) return false;
        p->entry.init(instance, p.get());
        p->initialised = true;
        if (p->type & Plugin::kStaysLoaded) return false;
        // Detaching gives up the handle, so destroying the plugin on its removal does not unload
        // the library.
        p->library->Detach();  // what it set up while initialising stays in place
        return true;
    });
}

bool PluginList::UnloadAll()
{
    if (allUnloaded) return true;
    for (const auto& p : plugins) {
        // Scripts must end before the unload entry, as in Unload.
        p->FinishScripts();
        if (p->entry.unload) p->entry.unload(p.get());
        if (p->canUnload) p->library->Detach();
    }
    plugins.clear();
    // Makes the destructor's call do nothing after an explicit UnloadAll.
    allUnloaded = true;
    return true;
}

bool PluginList::Contains(const Plugin* plugin) const
{
    return std::any_of(plugins.begin(), plugins.end(), [plugin](const auto& p) { return p.get() == plugin; });
}

Plugin* PluginList::NextByType(const Plugin* after, int mask) const
{
    // To walk the matches, start with null and pass each result back in. With mask 2, a plugin of
    // type 6 matches (6 & 2 is 2) and one of type 4 does not.
    auto from = plugins.begin();
    if (after) {
        from = std::find_if(plugins.begin(), plugins.end(), [after](const auto& p) { return p.get() == after; });
        if (from == plugins.end()) return nullptr;
        ++from;
    }
    const auto found =
        std::find_if(from, plugins.end(), [mask](const auto& p) { return mask == 0 || (p->type & mask) != 0; });
    return found == plugins.end() ? nullptr : found->get();
}

Plugin* PluginList::FindById(int id) const
{
    const auto found = std::find_if(plugins.begin(), plugins.end(), [id](const auto& p) { return p->id == id; });
    return found == plugins.end() ? nullptr : found->get();
}

Plugin* PluginList::FindForFile(const std::string& path) const
{
    const auto found =
        std::find_if(plugins.begin(), plugins.end(), [&path](const auto& p) { return p->AcceptsFile(path); });
    return found == plugins.end() ? nullptr : found->get();
}

std::string PluginList::GetAllFileTypes() const
{
    std::string all;
    // No separator is added between plugins, so each plugin's text must bring its own closing "|";
    // just the last one is cut.
    for (const auto& p : plugins) all += p->GetFileTypes();
    if (!all.empty() && all.back() == '|') all.pop_back();
    return all;
}

bool PluginList::CompileAllScripts(int instance, const std::string& text)
{
    // Plugins after the one that fails are not asked; an empty list answers true.
    return std::all_of(plugins.begin(), plugins.end(),
                       [&](const auto& p) { return p->CompileAllScripts(instance, text) == 0; });
}

bool PluginList::KillScriptsAll(int instance)
{
    bool running = false;
    // Goes on after a plugin answers kScriptsRunning, so the later ones are told to stop as well.
    for (const auto& p : plugins)
        if ((p->type & Plugin::kRunsScripts) && p->KillScripts(instance) == Plugin::kScriptsRunning) running = true;
    return running;
}

void PluginList::CallAll(int instance)
{
    for (const auto& p : plugins)
        if (p->entry.cleanup) p->entry.cleanup(instance);
}
