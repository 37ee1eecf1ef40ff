#pragma once
// The entry points a plugin library exports, by the names the host looks them up with. A
// plugin library is built against this header and core/controller/Plugin.h; the host passes
// the message and script arguments through and gives their meaning to the plugin.
class Plugin;

#define TV_PLUGIN_API extern "C" __attribute__((visibility("default")))

namespace PluginEntry {
using Attach = int (*)(Plugin* plugin);                   // tvPluginLoad, tvPluginUnload
using Init = int (*)(int instance, Plugin* plugin);       // tvPluginInit
using InstanceCall = int (*)(int instance);               // Cleanup, Stop, Config, Probe, Diag, KillScripts
using Message = int (*)(int a, int b, int c, int d);      // tvPluginMsg, tvPluginAsyncMsg
// tvPluginExecuteScript, tvPluginExecuteScriptPrivate: the script's path in UTF-8.
using Script = int (*)(int instance, const char* path, int a, int b);
// tvPluginDebugScript, tvPluginCompileScript, tvPluginCompileAllScripts: UTF-8 text.
using Text = int (*)(int instance, const char* text);
}  // namespace PluginEntry
