// The plugin list against the stand-in plugin library: loading and refusing libraries, the
// plugins' calls, their script threads, initialising and unloading.
#include "core/controller/PluginList.h"
#include "core/tvApi.h"
#include "tests/core/ControllerFixture.h"
#include "tests/support/CaseName.h"
#include "tests/support/OpenLibrary.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

using test_cases::PrintTo;

// The stand-in's recorded calls; the test holds the library too, so that what it recorded
// outlives the plugin.
class StandInRecord {
public:
    // The path should be the file the plugin is loaded from. A copy of the library is a separate
    // file with a record of its own, so calls made to a plugin from a copy do not show here.
    explicit StandInRecord(const fs::path& path) : library(path) {}

    // The exported function is looked up by name, and its text is copied into the returned string,
    // so a later Clear does not change what a test already holds. The record has one line per
    // call, such as "probe 0\n".
    std::string Calls() { return library.Find<const char* (*)()>("StandInCalls")(); }
    void Clear() { library.Find<void (*)()>("StandInClearCalls")(); }
    void Answer(int kill, int compileAll) { library.Find<void (*)(int, int)>("StandInAnswer")(kill, compileAll); }

private:
    OpenLibrary library;
};

// Reads from controller 0, which is where the list reports its loading errors. The buffer holds
// 512 bytes.
std::string LastError()
{
    char text[512];
    tvCntlGetLastError(0, text, sizeof text);
    return text;
}

class PluginListTest : public ControllerFixture {
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        // The record and the answers live in the library, not in this object, and can outlast a
        // test if the library stays mapped. They are reset here so that a test starts from an
        // empty record and answers of 0.
        record.Clear();
        record.Answer(0, 0);
    }

    // The one plugin loaded from the stand-in's own folder.
    Plugin* LoadStandIn()
    {
        // Returns null when Load refuses the library, so callers assert on the pointer first and
        // print LastError(). NextByType(nullptr, 0) starts at the head of the list, and type 0
        // does not filter by type.
        if (!list.Load(fs::path(PLUGIN_STANDIN).parent_path().string(), "SamplePlugin.so")) return nullptr;
        return list.NextByType(nullptr, 0);
    }

    // Declared before the list and therefore destroyed after it, so the library is still held here
    // while the list and its plugins go away.
    StandInRecord record{PLUGIN_STANDIN};
    PluginList list;
};

TEST_F(PluginListTest, LoadsTheLibraryOnceAndNamesThePlugin)
{
    // Taken before loading, because a new plugin's id is the number of plugins living at that
    // moment. With none living the id is 0 and the short name "PLUGIN0".
    const int firstId = Plugin::Living();
    Plugin* plugin = LoadStandIn();
    ASSERT_NE(plugin, nullptr) << LastError();
    EXPECT_EQ(plugin->GetName(), "SamplePlugin");
    // The stored path is the canonical one, with links and ".." resolved. That is what lets two
    // spellings of one file be recognised as the same library.
    EXPECT_EQ(plugin->GetPath(), fs::canonical(PLUGIN_STANDIN).string());
    EXPECT_EQ(plugin->id, firstId);
    EXPECT_EQ(std::string(plugin->shortName), "PLUGIN" + std::to_string(firstId));
    EXPECT_TRUE(plugin->enabled);
    EXPECT_TRUE(list.Contains(plugin));

    // The same library by another form of its path is the same plugin.
    const fs::path folder = fs::path(PLUGIN_STANDIN).parent_path();
    EXPECT_TRUE(list.Load("/", PLUGIN_STANDIN));
    EXPECT_TRUE(list.Load((folder / "..").string(), "plugins/SamplePlugin.so"));
    // Nothing follows the first plugin, so the two further loads returned true without adding an
    // entry.
    EXPECT_EQ(list.NextByType(plugin, 0), nullptr);
    // One "load" for three calls of Load: the library's init entry was not run again for the
    // repeated paths.
    EXPECT_EQ(record.Calls(), "load\n");
    EXPECT_EQ(list.FindById(firstId), plugin);
    EXPECT_EQ(list.FindForFile("/jobs/part.tap"), plugin);
    EXPECT_EQ(list.FindForFile("/jobs/part.txt"), nullptr);
}

struct RefusalCase {
    const char* name;
    std::string directory;  // "copy": a folder holding a copy of the stand-in
    std::string library;
    // Applied only in the "copy" case; the other cases leave it empty.
    fs::perms copyPerms;
    std::string error;  // in the error list; empty: none
};

class PluginListRefusal : public PluginListTest, public testing::WithParamInterface<RefusalCase> {};

TEST_P(PluginListRefusal, LeavesNothingLoadedAndTheWorkingDirectoryAsItWas)
{
    const RefusalCase& c = GetParam();
    TempDir dir;
    std::string directory = c.directory;
    if (directory == "copy") {
        directory = dir.Path().string();
        fs::copy_file(PLUGIN_STANDIN, dir.Path() / c.library);
        // fs::permissions replaces the whole mode by default, so the umask plays no part: 0666
        // really gives group and others the right to write.
        fs::permissions(dir.Path() / c.library, c.copyPerms);
    }
    // The working directory belongs to the whole process. If a refused load left it changed,
    // relative paths in later code would lead elsewhere.
    const fs::path cwd = fs::current_path();
    EXPECT_FALSE(list.Load(directory, c.library));
    EXPECT_EQ(list.NextByType(nullptr, 0), nullptr);
    // Checked besides the list, because a plugin object that was created and then refused without
    // being destroyed would be missing from the list but still counted here.
    EXPECT_EQ(Plugin::Living(), 0);
    EXPECT_EQ(fs::current_path(), cwd);
    if (!c.error.empty()) {
        // Only a part of the message is compared, so the text around it, such as a path, may vary.
        EXPECT_NE(LastError().find(c.error), std::string::npos) << LastError();
    }
}

// The cases fail for different reasons: no folder, no file, a file mode that is refused, and a
// library that can be opened but lacks tvPluginInit.
INSTANTIATE_TEST_SUITE_P(
    Libraries, PluginListRefusal,
    testing::Values(
        RefusalCase{"folder that does not exist", "/devizev-absent-folder", "SamplePlugin.so", {}, ""},
        RefusalCase{"library that does not exist", fs::path(PLUGIN_STANDIN).parent_path().string(), "Absent.so", {},
                    "does not exist"},
        RefusalCase{"library writable by others", "copy", "Shared.so", fs::perms(0666),
                    "may be changed by other users"},
        RefusalCase{"library without an init entry", fs::path(PLUGIN_STANDIN_WITHOUT_INIT).parent_path().string(),
                    "NoInitPlugin.so", {}, "it has no entry point tvPluginInit"}),
    CaseName<RefusalCase>);

TEST_F(PluginListTest, ADisabledPluginAnswersNotEnabledButStillConfigures)
{
    Plugin* plugin = LoadStandIn();
    ASSERT_NE(plugin, nullptr) << LastError();
    // Drops the "load" line, so the empty record expected below means that no call reached the
    // library.
    record.Clear();
    plugin->enabled = false;
    EXPECT_EQ(plugin->Probe(0), Plugin::kNotEnabled);
    EXPECT_EQ(plugin->Stop(0), Plugin::kNotEnabled);
    EXPECT_EQ(plugin->Diag(0), Plugin::kNotEnabled);
    EXPECT_EQ(plugin->KillScripts(0), Plugin::kNotEnabled);
    EXPECT_EQ(plugin->ExecuteScript(0, "/s.mac", false, 1, 2), Plugin::kNotEnabled);
    EXPECT_EQ(plugin->ExecuteScriptPrivate(0, "/s.mac", true, 1, 2), Plugin::kNotEnabled);
    EXPECT_EQ(plugin->DebugScript(0, "x"), Plugin::kNotEnabled);
    EXPECT_EQ(plugin->CompileScript(0, "x"), Plugin::kNotEnabled);
    // Unlike the calls above, this one answers 0 when disabled. The list-wide compile takes 0 as
    // success, so a disabled plugin does not make it fail.
    EXPECT_EQ(plugin->CompileAllScripts(0, "x"), 0);
    EXPECT_EQ(plugin->GetFileTypes(), "");
    EXPECT_FALSE(plugin->AcceptsFile("part.tap"));
    // Msg returns nothing; that it was dropped shows only in the record staying empty.
    plugin->Msg(1, 2, 3, 4);
    EXPECT_EQ(record.Calls(), "");
    EXPECT_EQ(plugin->Config(0), 13);
    EXPECT_EQ(record.Calls(), "config 0 busy\n");
}

TEST_F(PluginListTest, AnEnabledPluginPassesCallsThroughWithinTheInstanceRange)
{
    Plugin* plugin = LoadStandIn();
    ASSERT_NE(plugin, nullptr) << LastError();
    record.Clear();
    // Instances 0 to 5 are accepted: 5 passes in the Diag call below, while 6 is the first one
    // refused. The refused calls leave no line in the record.
    EXPECT_EQ(plugin->Probe(6), Plugin::kBadInstance);
    EXPECT_EQ(plugin->Config(6), Plugin::kBadInstance);
    EXPECT_EQ(plugin->Probe(0), 11);
    EXPECT_EQ(plugin->Stop(1), 12);
    EXPECT_EQ(plugin->Diag(5), 14);
    EXPECT_EQ(plugin->DebugScript(0, "G0"), 21);
    EXPECT_EQ(plugin->CompileScript(0, "G1"), 22);
    plugin->Msg(1, 2, 3, 4);
    plugin->busy = true;  // as while its configuration runs: messages are dropped
    plugin->Msg(5, 6, 7, 8);
    plugin->busy = false;
    // Cleanup has no result, so its range check is seen in the record, which has "cleanup 2" and
    // no "cleanup 6".
    plugin->Cleanup(6);
    plugin->Cleanup(2);
    EXPECT_EQ(record.Calls(), "probe 0\nstop 1\ndiag 5\ndebug 0 G0\ncompile 0 G1\nmsg 1 2 3 4\ncleanup 2\n");

    // Null pointers stand for a library that does not export these functions. The plugin has to
    // answer kNoEntry instead of calling through them.
    plugin->entry.config = nullptr;
    plugin->entry.probe = nullptr;
    EXPECT_EQ(plugin->Config(0), Plugin::kNoEntry);
    EXPECT_EQ(plugin->Probe(0), Plugin::kNoEntry);
}

TEST_F(PluginListTest, FileTypesReadBackAsTheyWereSet)
{
    Plugin* plugin = LoadStandIn();
    ASSERT_NE(plugin, nullptr) << LastError();
    // The bar at the end closes the last type and does not add an empty one.
    plugin->SetFileTypes("nc|tap|");
    EXPECT_EQ(plugin->GetFileTypes(), "nc|tap|");
    EXPECT_TRUE(plugin->AcceptsFile("/jobs/part.tap"));
    // Extensions are compared with case, and only the last part of the path counts: the ".tap" of
    // a folder name does not match.
    EXPECT_FALSE(plugin->AcceptsFile("/jobs/part.TAP"));
    EXPECT_FALSE(plugin->AcceptsFile("/jobs.tap/part"));
    plugin->SetFileTypes("a||b");
    // Two bars in a row do give an empty type, and a last type without a closing bar is kept.
    EXPECT_EQ(plugin->fileTypes, (std::vector<std::string>{"a", "", "b"}));

    // A second plugin, from a copy of the library.
    TempDir dir;
    // A copy has its own canonical path, so Load treats it as a new plugin and names it after the
    // file, "Second".
    fs::copy_file(PLUGIN_STANDIN, dir.Path() / "Second.so");
    ASSERT_TRUE(list.Load(dir.Path().string(), "Second.so")) << LastError();
    Plugin* second = list.NextByType(plugin, 0);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetName(), "Second");
    plugin->SetFileTypes("nc|");
    second->SetFileTypes("tap|");
    // The plugins' types are joined in list order and the closing bar is left off: "nc|" and
    // "tap|" give "nc|tap".
    EXPECT_EQ(list.GetAllFileTypes(), "nc|tap");
    // The first plugin gave up tap when its types were set to "nc|", so the search goes on to the
    // second.
    EXPECT_EQ(list.FindForFile("x.tap"), second);
}

TEST_F(PluginListTest, ScriptsGetTheWholePathOrAtMost259BytesOnTheirThread)
{
    Plugin* plugin = LoadStandIn();
    ASSERT_NE(plugin, nullptr) << LastError();
    record.Clear();
    // One slash and 299 letters make 300 bytes, longer than the 259 a script thread is given.
    const std::string path = "/" + std::string(299, 's');
    // With false the script runs in the caller and the plugin's own answer comes back, here the
    // 300 bytes it received. With true it runs on a thread and the result is 0, whatever the
    // script answers later.
    EXPECT_EQ(plugin->ExecuteScript(0, path, false, 1, 2), 300);
    EXPECT_EQ(plugin->ExecuteScript(0, path, true, 3, 4), 0);
    EXPECT_EQ(plugin->ExecuteScriptPrivate(1, path, true, 5, 6), 0);
    // Needed before the record is read, since the threads may not have made their calls yet. It
    // also destroys the plugin, so the pointer must not be used afterwards.
    list.UnloadAll();  // waits for the script threads
    const std::string calls = record.Calls();
    // The two threads may finish in either order, so the lines are searched for one by one instead
    // of comparing the whole text.
    EXPECT_NE(calls.find("execute 0 300 1 2\n"), std::string::npos) << calls;
    EXPECT_NE(calls.find("execute 0 259 3 4\n"), std::string::npos) << calls;
    EXPECT_NE(calls.find("private 1 259 5 6\n"), std::string::npos) << calls;
    // "unload\n" is seven characters long. Being last, it shows that the library was told to
    // unload only after the scripts had run.
    EXPECT_EQ(calls.substr(calls.size() - 7), "unload\n");
}

TEST_F(PluginListTest, AMissingScriptEntryIsNamedInTheErrorList)
{
    Plugin* plugin = LoadStandIn();
    ASSERT_NE(plugin, nullptr) << LastError();
    plugin->entry.executeScript = nullptr;
    plugin->entry.debugScript = nullptr;
    // The missing entry is reported to the caller straight away even for a threaded run, where a
    // started script would give 0.
    EXPECT_EQ(plugin->ExecuteScript(0, "/s.mac", true, 0, 0), Plugin::kNoEntry);
    EXPECT_EQ(LastError(), "No execute script function!!");
    // DebugScript answers 0 here, not kNoEntry, so the error list is the only sign that the entry
    // is missing.
    EXPECT_EQ(plugin->DebugScript(0, "x"), 0);
    EXPECT_EQ(LastError(), "No debug script function!!");
}

TEST_F(PluginListTest, InitAllDropsPluginsThatDoNotStayLoaded)
{
    Plugin* plugin = LoadStandIn();
    ASSERT_NE(plugin, nullptr) << LastError();
    list.InitAll(0);
    list.InitAll(1);  // initialised once only
    EXPECT_TRUE(plugin->initialised);
    EXPECT_TRUE(list.Contains(plugin));

    // Without kStaysLoaded the plugin is needed only for its init call. Clearing the flag on the
    // next line makes InitAll call it again.
    plugin->type = Plugin::kRunsScripts;
    plugin->initialised = false;
    record.Clear();
    list.InitAll(2);
    // The plugin has been destroyed by now; the pointer is only handed over for the search and is
    // not followed here.
    EXPECT_FALSE(list.Contains(plugin));
    EXPECT_EQ(Plugin::Living(), 0);
    // The record ends with the init call: a plugin dropped this way gets neither a cleanup nor an
    // unload call.
    EXPECT_EQ(record.Calls(), "init 2\n");
}

TEST_F(PluginListTest, UnloadByNameCleansUpEveryControllerAndClearsItsProfileKey)
{
    Plugin* plugin = LoadStandIn();
    ASSERT_NE(plugin, nullptr) << LastError();
    plugin->canUnload = false;
    EXPECT_FALSE(list.Unload("SamplePlugin"));
    plugin->canUnload = true;
    // The name is compared with case, so this finds no plugin and the loaded one stays.
    EXPECT_FALSE(list.Unload("samplePlugin"));
    record.Clear();
    ASSERT_EQ(tvProfileWriteString(0, "Plugins", "SamplePlugin", "on"), 0);
    EXPECT_TRUE(list.Unload("SamplePlugin"));
    // Controllers are cleaned up before the library's unload entry runs. Controller 0 is the one
    // existing here, hence a single cleanup line.
    EXPECT_EQ(record.Calls(), "cleanup 0\nunload\n");
    EXPECT_EQ(list.NextByType(nullptr, 0), nullptr);
    EXPECT_EQ(tvProfileExists(0, "Plugins", "SamplePlugin"), 0);
    // Unloading an empty list succeeds, however often it is repeated.
    EXPECT_TRUE(list.UnloadAll());
    EXPECT_TRUE(list.UnloadAll());
}

TEST_F(PluginListTest, IdsAreTheLivingCountAndAreTakenAgain)
{
    TempDir dir;
    for (const char* name : {"A.so", "B.so", "C.so"}) fs::copy_file(PLUGIN_STANDIN, dir.Path() / name);
    ASSERT_TRUE(list.Load(dir.Path().string(), "A.so")) << LastError();
    ASSERT_TRUE(list.Load(dir.Path().string(), "B.so")) << LastError();
    Plugin* a = list.NextByType(nullptr, 0);
    Plugin* b = list.NextByType(a, 0);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->id, a->id + 1);
    // With ids 0 and 1 for A and B, unloading A leaves one plugin living, so C is given id 1 as
    // well. An id therefore does not identify a plugin for good.
    const int survivor = b->id;
    ASSERT_TRUE(list.Unload("A"));
    ASSERT_TRUE(list.Load(dir.Path().string(), "C.so")) << LastError();
    EXPECT_EQ(list.NextByType(b, 0)->id, survivor);
}

TEST_F(PluginListTest, ScriptKillsAndCompilesGoToEveryPlugin)
{
    Plugin* plugin = LoadStandIn();
    ASSERT_NE(plugin, nullptr) << LastError();
    record.Answer(Plugin::kScriptsRunning, 0);
    // True means that a plugin answered kScriptsRunning.
    EXPECT_TRUE(list.KillScriptsAll(0));
    EXPECT_TRUE(list.CompileAllScripts(0, "all"));
    plugin->type = Plugin::kStaysLoaded;  // runs no scripts: not asked
    EXPECT_FALSE(list.KillScriptsAll(0));
    EXPECT_EQ(list.NextByType(nullptr, Plugin::kRunsScripts), nullptr);
    EXPECT_EQ(list.NextByType(nullptr, Plugin::kStaysLoaded), plugin);
    record.Answer(0, 5);
    // The type does not matter for compiling: the plugin is asked all the same, and its 5 turns
    // the result to false.
    EXPECT_FALSE(list.CompileAllScripts(0, "all"));
    // The number is passed on as the instance, and the call arrives at the plugin as a cleanup.
    list.CallAll(3);
    EXPECT_NE(record.Calls().find("cleanup 3\n"), std::string::npos);
}

}  // namespace
