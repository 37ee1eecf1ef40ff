// A stand-in plugin library: it enables itself, claims the file types nc and tap, and records
// every call of the host, one line each. The build without init lacks a required entry point.
#include "core/controller/Plugin.h"

#include <mutex>
#include <string>

namespace {
// Guards calls, so a line is appended whole even when the host calls in from several threads, and
// a reader never copies a half-written log.
std::mutex callsMutex;
std::string calls;
Plugin* self = nullptr;
int killAnswer = 0;
int compileAllAnswer = 0;

// Logs and answers in one expression: the entry points return whatever this returns, and one that
// passes no result answers 0.
int Record(const std::string& call, int result = 0)
{
    const std::lock_guard lock(callsMutex);
    calls += call + "\n";
    return result;
}

// Each number brings its own leading space, so results can be chained: Args(1, 2) + Args(3, 4)
// after "msg" logs "msg 1 2 3 4".
std::string Args(int a, int b)
{
    return " " + std::to_string(a) + " " + std::to_string(b);
}
}  // namespace

TV_PLUGIN_API const char* StandInCalls()
{
    const std::lock_guard lock(callsMutex);
    // Static so that the returned pointer outlives the lock and stays unaffected by later records.
    // The next call reassigns the copy, so a caller must finish with the text or copy it before
    // then.
    static std::string copy;
    copy = calls;
    return copy.c_str();
}

TV_PLUGIN_API void StandInClearCalls()
{
    const std::lock_guard lock(callsMutex);
    calls.clear();
}

// Sets what later kill and compile-all calls return. Both start at 0, and clearing the log leaves
// them as they are.
TV_PLUGIN_API void StandInAnswer(int kill, int compileAll)
{
    killAnswer = kill;
    compileAllAnswer = compileAll;
}

TV_PLUGIN_API int tvPluginLoad(Plugin* plugin)
{
    // Kept because tvPluginConfig gets only an instance number yet has to read the busy flag; the
    // host's object must still exist then.
    self = plugin;
    plugin->enabled = true;
    plugin->type = Plugin::kStaysLoaded | Plugin::kRunsScripts;
    plugin->fileTypes = {"nc", "tap"};
    return Record("load");
}

TV_PLUGIN_API int tvPluginUnload(Plugin*)
{
    return Record("unload");
}

#ifndef STANDIN_WITHOUT_INIT
TV_PLUGIN_API int tvPluginInit(int inst, Plugin*)
{
    return Record("init " + std::to_string(inst));
}
#endif

TV_PLUGIN_API int tvPluginCleanup(int inst)
{
    return Record("cleanup " + std::to_string(inst));
}

TV_PLUGIN_API int tvPluginMsg(int a, int b, int c, int d)
{
    return Record("msg" + Args(a, b) + Args(c, d));
}

TV_PLUGIN_API int tvPluginAsyncMsg(int a, int b, int c, int d)
{
    return Record("async msg" + Args(a, b) + Args(c, d));
}

// The result is the length of the path received.
TV_PLUGIN_API int tvPluginExecuteScript(int inst, const char* path, int a, int b)
{
    // Needs a non-null, terminated path. The log holds its length in bytes, not its text:
    // "/tmp/a.nc" on instance 0 with 1 and 2 logs "execute 0 9 1 2" and returns 9.
    const std::string p = path;
    return Record("execute " + std::to_string(inst) + " " + std::to_string(p.size()) + Args(a, b),
                  static_cast<int>(p.size()));
}

TV_PLUGIN_API int tvPluginExecuteScriptPrivate(int inst, const char* path, int a, int b)
{
    const std::string p = path;
    return Record("private " + std::to_string(inst) + " " + std::to_string(p.size()) + Args(a, b),
                  static_cast<int>(p.size()));
}

TV_PLUGIN_API int tvPluginDebugScript(int inst, const char* text)
{
    // The fixed results of debug, compile, stop, config, probe and diag all differ, so a returned
    // value tells which of them was reached.
    return Record("debug " + std::to_string(inst) + " " + text, 21);
}

TV_PLUGIN_API int tvPluginCompileScript(int inst, const char* text)
{
    return Record("compile " + std::to_string(inst) + " " + text, 22);
}

TV_PLUGIN_API int tvPluginCompileAllScripts(int inst, const char* text)
{
    return Record("compile all " + std::to_string(inst) + " " + text, compileAllAnswer);
}

TV_PLUGIN_API int tvPluginKillScripts(int inst)
{
    return Record("kill " + std::to_string(inst), killAnswer);
}

TV_PLUGIN_API int tvPluginStop(int inst)
{
    return Record("stop " + std::to_string(inst), 12);
}

// Records whether the host marked the plugin busy while configuring it.
TV_PLUGIN_API int tvPluginConfig(int inst)
{
    // Before a load self is null and the line says idle.
    return Record("config " + std::to_string(inst) + (self && self->busy ? " busy" : " idle"), 13);
}

TV_PLUGIN_API int tvPluginProbe(int inst)
{
    return Record("probe " + std::to_string(inst), 11);
}

TV_PLUGIN_API int tvPluginDiag(int inst)
{
    return Record("diag " + std::to_string(inst), 14);
}
