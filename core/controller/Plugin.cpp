/*
 * Stands between the controller and a plugin library's table of entry functions, any of which may
 * be null. Most calls first check that the plugin is enabled and the entry exists, and answer with
 * a status code if not. Scripts run either directly on the caller's thread or on a pieThread kept
 * in the scripts list, which has to be emptied while the library is still usable. Config raises a
 * busy flag that makes Msg drop its messages.
 */
#include "core/controller/Plugin.h"

#include "common/Text.h"
#include "core/controller/Controller.h"
#include "core/controller/ControllerTable.h"
#include "core/controller/pieThread.h"

#include <wx/translation.h>

#include <algorithm>
#include <cstdio>

namespace {

// A missing script entry is named in the instance's error list.
void ReportMissing(int instance, const char* message)
{
    if (Controller* c = ControllerTable::Find(instance)) c->SetLastError(wxGetTranslation(message));
}

}  // namespace

// The id is the count before this plugin is added: with living at 2 it becomes 2, and the short
// name PLUGIN2.
Plugin::Plugin() : id(living++)
{
    std::snprintf(shortName, sizeof shortName, "PLUGIN%d", id);
}

Plugin::~Plugin()
{
    FinishScripts();  // a running script still uses the library
    --living;
}

void Plugin::FinishScripts()
{
    scripts.clear();
}

void Plugin::Msg(int a, int b, int c, int d)
{
    if (!enabled) return;
    const qlMutexLocker lock(&messageMutex);
    // The mutex lets one message into the library at a time. A message that finds Config running
    // is dropped, not queued.
    if (!busy && entry.msg) entry.msg(a, b, c, d);
}

// The order of the tests decides the code: a disabled plugin answers kNotEnabled even if the
// instance is too high or the entry is null.
int Plugin::CallEnabled(PluginEntry::InstanceCall call, int instance) const
{
    if (!enabled) return kNotEnabled;
    if (instance > kMaxInstance) return kBadInstance;
    if (!call) return kNoEntry;
    return call(instance);
}

int Plugin::Probe(int instance)
{
    return CallEnabled(entry.probe, instance);
}

int Plugin::Stop(int instance)
{
    return CallEnabled(entry.stop, instance);
}

int Plugin::Diag(int instance)
{
    return CallEnabled(entry.diag, instance);
}

// Does not test enabled, so a disabled plugin can still be configured.
int Plugin::Config(int instance)
{
    if (instance > kMaxInstance) return kBadInstance;
    if (!entry.config) return kNoEntry;
    busy = true;
    const int result = entry.config(instance);
    busy = false;
    return result;
}

void Plugin::Cleanup(int instance)
{
    if (instance <= kMaxInstance && entry.cleanup) entry.cleanup(instance);
}

int Plugin::KillScripts(int instance)
{
    if (!enabled) return kNotEnabled;
    // Having no kill entry counts as success, not as kNoEntry.
    return entry.killScripts ? entry.killScripts(instance) : 0;
}

int Plugin::RunScript(PluginEntry::Script script, const char* missing, int instance, const std::string& scriptPath,
                      bool async, int a, int b)
{
    if (!enabled) return kNotEnabled;
    if (!script) {
        ReportMissing(instance, missing);
        return kNoEntry;
    }
    // Only this direct call hands back the script's own result; an asynchronous request returns 0
    // without it.
    if (!async) return script(instance, scriptPath.c_str(), a, b);
    // Finished requests go as new ones come, so their number stays that of those running.
    std::erase_if(scripts, [](const std::unique_ptr<pieThread>& t) { return t->Finished(); });
    // The path is passed as a new string limited to kThreadPathBytes; the direct call above gets
    // it whole.
    scripts.push_back(std::make_unique<pieThread>(
        script, instance, std::string(Text::Utf8Prefix(scriptPath, kThreadPathBytes)), a, b));
    return 0;
}

int Plugin::ExecuteScript(int instance, const std::string& scriptPath, bool async, int a, int b)
{
    return RunScript(entry.executeScript, "No execute script function!!", instance, scriptPath, async, a, b);
}

int Plugin::ExecuteScriptPrivate(int instance, const std::string& scriptPath, bool async, int a, int b)
{
    return RunScript(entry.executeScriptPrivate, "No execute private script function!!", instance, scriptPath, async,
                     a, b);
}

int Plugin::CallText(PluginEntry::Text call, const char* missing, int instance, const std::string& text)
{
    if (!enabled) return kNotEnabled;
    if (!call) {
        ReportMissing(instance, missing);
        // A missing entry is reported in the error list but returns 0, unlike in RunScript.
        return 0;
    }
    return call(instance, text.c_str());
}

int Plugin::DebugScript(int instance, const std::string& text)
{
    return CallText(entry.debugScript, "No debug script function!!", instance, text);
}

int Plugin::CompileScript(int instance, const std::string& text)
{
    return CallText(entry.compileScript, "No compile script function!!", instance, text);
}

int Plugin::CompileAllScripts(int instance, const std::string& text)
{
    // Here a disabled plugin and a missing entry both give 0, with no error text.
    if (!enabled || !entry.compileAllScripts) return 0;
    return entry.compileAllScripts(instance, text.c_str());
}

std::string Plugin::GetFileTypes() const
{
    std::string text;
    if (!enabled) return text;
    // Each type gets a bar after it, the last one too: "nc|tap|". SetFileTypes turns that back
    // into the same two types.
    for (const std::string& t : fileTypes) text += t + "|";
    return text;
}

void Plugin::SetFileTypes(const std::string& text)
{
    fileTypes.clear();
    for (size_t start = 0; start < text.size();) {
        // Without a further bar, min turns npos into the text's length. For "nc|tap" the bars are
        // 2 and 6, and start then becomes 7 and ends the loop.
        const size_t bar = std::min(text.find('|', start), text.size());
        fileTypes.push_back(text.substr(start, bar - start));
        start = bar + 1;
    }
}

bool Plugin::AcceptsFile(const std::string& file) const
{
    if (!enabled) return false;
    const size_t slash = file.find_last_of('/');
    const size_t dot = file.rfind('.');
    // A dot before the last slash belongs to a folder, so "/a.b/part" has no extension and is
    // refused.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
    const std::string ext = file.substr(dot + 1);
    // The match is exact, case included: "NC" does not match a listed "nc".
    return std::find(fileTypes.begin(), fileTypes.end(), ext) != fileTypes.end();
}
