#include "common/ConfigFile.h"
#include "common/TextFile.h"
#include "tests/support/LogCapture.h"
#include "tests/support/OtherPrograms.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <wx/log.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

wxString Value(ConfigFile& config, const char* key)
{
    return config.Read(key, "(none)");
}

// Stops every replacement after its new file is written, as a process killed there would.
class KillAtTheRename {
public:
    KillAtTheRename()
    {
        TextFile::SetReplaceHook([](const std::string&) { return false; });
    }
    ~KillAtTheRename() { TextFile::SetReplaceHook({}); }
};

// Counts the toolkit's failed assertions while it lives, in place of showing them.
class ToolkitAssertions {
public:
    ToolkitAssertions() : previous(wxSetAssertHandler(&Count)) { count = 0; }
    ~ToolkitAssertions() { wxSetAssertHandler(previous); }
    int Count() const { return count; }

private:
    static void Count(const wxString&, int, const wxString&, const wxString&, const wxString&) { ++count; }
    static inline int count = 0;
    wxAssertHandler_t previous;
};

}  // namespace

TEST(ConfigFile, ReadsADollarAsTyped)
{
    TempDir dir;
    const std::string path = dir.Write("DevIzev.ini", "[Engrave]\nText=Made by $USER in $HOME ${PATH}\n");
    ConfigFile config(path);
    EXPECT_EQ(Value(config, "/Engrave/Text"), "Made by $USER in $HOME ${PATH}");
}

TEST(ConfigFile, AKillAtTheRenameLeavesTheOldFileWhole)
{
    TempDir dir;
    const std::string old = "[Job]\nUnits=1\n";
    const std::string path = dir.Write("DevIzev.ini", old);
    {
        ConfigFile config(path);
        config.Write("/Job/Units", 0L);
        const KillAtTheRename kill;
        EXPECT_FALSE(config.Flush());
        EXPECT_NE(config.Error().find("DevIzev.ini"), std::string::npos) << config.Error();
        EXPECT_EQ(Bytes(path), old);
    }
    EXPECT_EQ(Bytes(path), "[Job]\nUnits=0\n");  // written whole as the object goes
}

TEST(ConfigFile, KeepsTheEncodingItReadAcrossSaves)
{
    TempDir dir;
    const std::string utf16 = TextFile::EncodeText("[Spindle]\r\nMaxRPM=24000\r\nName=Fr\xC3\xA4se\r\n",
                                                   TextFile::Encoding::Utf16Le);
    const std::string marked = "\xEF\xBB\xBF[Spindle]\nName=Fr\xC3\xA4se\n";
    for (const std::string& bytes : {utf16, marked}) {
        const std::string path = dir.Write("machine.ini", bytes);
        for (int save = 0; save < 2; ++save) {
            ConfigFile config(path);
            EXPECT_EQ(Value(config, "/Spindle/Name"), wxString::FromUTF8("Fr\xC3\xA4se"));
            config.Write("/Spindle/Saves", save);
            ASSERT_TRUE(config.Flush()) << config.Error();
        }
        const std::string saved = Bytes(path);
        EXPECT_EQ(TextFile::EncodingOf(saved), TextFile::EncodingOf(bytes));
        EXPECT_NE(TextFile::DecodeText(saved).find("Saves=1"), std::string::npos);
    }
}

TEST(ConfigFile, AFileItCouldNotReadIsKeptUntilReplacingIsAskedFor)
{
    TempDir dir;
    const std::string exported = std::string("Tool table\0\x01\x02 of another program\n", 35);
    const std::string path = dir.Write("machine.ini", exported);
    ConfigFile config(path);
    EXPECT_TRUE(config.Refused());
    config.Write("/Preferences/LookAhead", 20);
    EXPECT_FALSE(config.Flush());
    EXPECT_NE(config.Error().find("not replaced"), std::string::npos) << config.Error();
    EXPECT_EQ(Bytes(path), exported);

    config.AllowReplacing();
    ASSERT_TRUE(config.Flush()) << config.Error();
    EXPECT_EQ(Bytes(path), "[Preferences]\nLookAhead=20\n");
}

TEST(ConfigFile, AFolderInPlaceOfTheFileIsRefusedAndLeft)
{
    TempDir dir;
    const std::string path = (dir.Path() / "Plugins.ini").string();
    std::filesystem::create_directory(path);
    wxLogNull quiet;
    ConfigFile config(path);
    config.Write("/Plugins/Count", 1);
    EXPECT_FALSE(config.Flush());
    EXPECT_TRUE(std::filesystem::is_directory(path));
}

TEST(ConfigFile, TwoInstancesSavingOneFileKeepWhatEachSaved)
{
    TempDir dir;
    const std::string path =
        dir.Write("DevIzev.ini", "[Colors]\nRapid=1\nFeed=2\nArc=3\n[Dialogs]\nEngrave=x\n[Old]\nGone=1\n");
    ConfigFile first(path);
    ConfigFile second(path);
    first.Write("/Colors/Rapid", 10);
    first.Write("/Machine/MaxX", 300);
    first.Write("/Colors/Arc", 30);
    ASSERT_TRUE(first.Flush()) << first.Error();

    second.Write("/Colors/Feed", 20);
    second.Write("/Colors/Arc", 33);  // changed by both: the later save stands
    second.DeleteGroup("/Old");
    ASSERT_TRUE(second.Flush()) << second.Error();
    // What the second took in from the first is its own from now on.
    EXPECT_EQ(second.ReadLong("/Machine/MaxX", 0), 300);

    ConfigFile reread(path);
    EXPECT_EQ(reread.ReadLong("/Colors/Rapid", 0), 10);
    EXPECT_EQ(reread.ReadLong("/Colors/Feed", 0), 20);
    EXPECT_EQ(reread.ReadLong("/Colors/Arc", 0), 33);
    EXPECT_EQ(reread.ReadLong("/Machine/MaxX", 0), 300);
    EXPECT_EQ(Value(reread, "/Dialogs/Engrave"), "x");
    EXPECT_FALSE(reread.HasEntry("/Old/Gone"));

    // A key the other deleted goes here too, unless this one changed it.
    ConfigFile third(path);
    reread.DeleteEntry("/Dialogs/Engrave");
    ASSERT_TRUE(reread.Flush());
    third.Write("/Colors/Rapid", 11);
    ASSERT_TRUE(third.Flush());
    EXPECT_FALSE(third.HasEntry("/Dialogs/Engrave"));
    EXPECT_EQ(ConfigFile(path).ReadLong("/Colors/Rapid", 0), 11);
}

TEST(ConfigFile, ASaveWithNothingChangedLeavesTheFileAlone)
{
    TempDir dir;
    const std::string text = "; the shop's comment\r\n[A]\r\nB = 1\r\n";
    const std::string path = dir.Write("DevIzev.ini", text);
    {
        ConfigFile config(path);
        EXPECT_EQ(config.ReadLong("/A/B", 0), 1);
        EXPECT_TRUE(config.Flush());
    }
    EXPECT_EQ(Bytes(path), text);
}

// A file is read without losing a character or refused: a save never empties it.
TEST(ConfigFile, TextItCannotDecodeWholeIsRefusedAndOneLatin1LineIsReadAlone)
{
    TempDir dir;
    const std::string brokenUtf16[] = {
        std::string("\xFF\xFE[\0G\0]\0\n\0k\0=\0v\0\n\0A", 19),          // odd last byte
        std::string("\xFF\xFE[\0G\0]\0\n\0k\0=\0\x00\xD8\n\0", 18),  // lone surrogate
    };
    for (const std::string& bytes : brokenUtf16) {
        const std::string path = dir.Write("machine.ini", bytes);
        {
            ConfigFile config(path);
            EXPECT_TRUE(config.Refused());
            EXPECT_NE(config.Error().find("UTF-16"), std::string::npos) << config.Error();
            config.Write("/G/set", 1);
            EXPECT_FALSE(config.Flush());
        }
        EXPECT_EQ(Bytes(path), bytes);
    }

    struct Case {
        std::string bytes, saved;
    } readable[] = {
        {"[Group]\numlaut=Gr\xC3\xBC\xC3\x9F" "e\nlatin=caf\xE9\nk=v\n",
         "[Group]\numlaut=Gr\xC3\xBC\xC3\x9F" "e\nlatin=caf\xC3\xA9\nk=w\n"},
        {"\xEF\xBB\xBF[Group]\nname=\xFF bad\nk=v\n", "\xEF\xBB\xBF[Group]\nname=\xC3\xBF bad\nk=w\n"},
    };
    for (const Case& c : readable) {
        const std::string path = dir.Write("DevIzev.ini", c.bytes);
        {
            ConfigFile config(path);
            EXPECT_FALSE(config.Refused()) << config.Error();
            config.Write("/Group/k", "w");
        }
        EXPECT_EQ(Bytes(path), c.saved);
    }
}

// Lines at which the toolkit's reading stops with a failed assertion, which the program shows
// and which may end it: the file is refused as one that cannot be read, and kept.
TEST(ConfigFile, AFileTheToolkitCannotReadIsRefusedNamingTheLine)
{
    struct Case {
        const char* text;
        const char* reason;
    } cases[] = {
        {"[A]\nx=1\n[B]\ny=2\n[A]\nz=3\n", "line 5 repeats the group [A]"},
        {"[Tool]\nx=1\n[tool]\n", "line 3 repeats the group [tool]"},
        {"[A]\n[B/../A]\n", "line 2 repeats the group [A]"},
        {"[A]\nx=1\n  =5\n", "line 3 gives a value without a name"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const std::string path = dir.Write("DevIzev.ini", c.text);
        const ToolkitAssertions assertions;
        {
            ConfigFile config(path);
            EXPECT_TRUE(config.Refused()) << c.text;
            EXPECT_NE(config.Error().find(c.reason), std::string::npos) << config.Error();
            config.Write("/A/x", 2);
            EXPECT_FALSE(config.Flush());
        }
        EXPECT_EQ(assertions.Count(), 0) << c.text;
        EXPECT_EQ(Bytes(path), c.text);
    }
}

// The check reads the text the toolkit reads, whatever the file's encoding: a mark before the
// first header or UTF-16 bytes hide no repeated group.
TEST(ConfigFile, ARepeatedGroupIsRefusedInEveryEncoding)
{
    const std::string text = "[A]\nx=1\n[a]\ny=2\n";
    TempDir dir;
    for (const auto encoding : {TextFile::Encoding::Utf8WithMark, TextFile::Encoding::Utf16Le,
                                TextFile::Encoding::Utf16Be}) {
        const std::string bytes = TextFile::EncodeText(text, encoding);
        const std::string path = dir.Write("DevIzev.ini", bytes);
        const ToolkitAssertions assertions;
        {
            ConfigFile config(path);
            EXPECT_TRUE(config.Refused()) << static_cast<int>(encoding);
            EXPECT_NE(config.Error().find("line 3 repeats the group [a]"), std::string::npos) << config.Error();
        }
        EXPECT_EQ(assertions.Count(), 0) << static_cast<int>(encoding);
        EXPECT_EQ(Bytes(path), bytes);
    }
}

TEST(ConfigFile, HeadersTheToolkitTakesForOtherGroupsAreRead)
{
    const char* const texts[] = {
        "[A/B]\nx=1\n[A]\ny=2\n",  // the first header makes A without a header of its own
        "[A]\nx=1\n[ A]\ny=2\n",   // a blank is part of the name
        "[]\nx=1\n[]\ny=2\n",      // the root has no header
    };
    TempDir dir;
    for (const char* text : texts) {
        const std::string path = dir.Write("DevIzev.ini", text);
        const ToolkitAssertions assertions;
        ConfigFile config(path);
        EXPECT_FALSE(config.Refused()) << config.Error();
        EXPECT_EQ(assertions.Count(), 0) << text;
    }
}

// The toolkit is given the file's text, not the file: what it says about a line it cannot
// read still names the file, and the line stays.
TEST(ConfigFile, ALineItCannotReadIsNamedWithItsFileAndKept)
{
    TempDir dir;
    const std::string path = dir.Write("DevIzev.ini", "Tool table exported by the shop server\n[Tool1]\nRad=0.125\n");
    LogCapture log;
    ConfigFile config(path);
    EXPECT_NE(log.Text().find("file '" + path + "', line 1"), std::string::npos) << log.Text();
    config.Write("/Tool1/Rad", "0.25");
    ASSERT_TRUE(config.Flush()) << config.Error();
    EXPECT_EQ(Bytes(path), "Tool table exported by the shop server\n[Tool1]\nRad=0.25\n");
}

// Two programs save one file at once, through a link and through its own name, or in a folder
// they may write but not read: every key either saved is there.
TEST(ConfigFile, TwoProgramsSavingAtOnceThroughALinkOrInAWriteOnlyFolderKeepEveryKey)
{
    namespace fs = std::filesystem;
    constexpr int kSaves = 25;
    TempDir dir;
    // Open to the user "nobody", as whom the programs run when the tests run as root.
    fs::permissions(dir.Path(), fs::perms{0711});
    for (const char* folder : {"shared", "settings", "drop box"}) {
        fs::create_directory(dir.Path() / folder);
        fs::permissions(dir.Path() / folder, fs::perms{0777});
    }
    const std::string real = dir.Write("shared/DevIzev.ini", "[Kept]\nk=1\n");
    const std::string link = (dir.Path() / "settings/DevIzev.ini").string();
    fs::create_symlink(real, link);
    const std::string dropped = dir.Write("drop box/DevIzev.ini", "[Kept]\nk=1\n");
    for (const std::string& file : {real, dropped}) fs::permissions(file, fs::perms{0666});
    fs::permissions(dir.Path() / "drop box", fs::perms{0333});

    const auto saves = [](const std::string& path, const char* group) {
        return [path, group] {
            ConfigFile config(path);
            for (int i = 0; i < kSaves; ++i) {
                config.Write(wxString::Format("/%s/Key%d", group, i), i);
                if (!config.Flush()) return false;
            }
            return true;
        };
    };
    const auto outcome = OtherPrograms::RunAll(
        {saves(link, "ThroughLink"), saves(real, "Direct"), saves(dropped, "First"), saves(dropped, "Second")});
    fs::permissions(dir.Path() / "drop box", fs::perms{0777});
    if (outcome == OtherPrograms::CannotBecomeUser) GTEST_SKIP() << "root cannot become another user here";
    ASSERT_EQ(outcome, OtherPrograms::Passed);

    const std::pair<std::string, std::vector<const char*>> files[] = {{real, {"ThroughLink", "Direct"}},
                                                                     {dropped, {"First", "Second"}}};
    for (const auto& [path, groups] : files) {
        ConfigFile saved(path);
        EXPECT_EQ(saved.ReadLong("/Kept/k", 0), 1);
        for (const char* group : groups)
            for (int i = 0; i < kSaves; ++i)
                EXPECT_TRUE(saved.HasEntry(wxString::Format("/%s/Key%d", group, i))) << path << " " << group << i;
    }
}

// A holder of the lock that never lets go (a stopped program) does not stop the save for good:
// it fails, naming the file, and the next save writes what it kept.
TEST(ConfigFile, ASaveGivesUpOnALockHeldTooLongAndKeepsItsChangesForTheNext)
{
    TempDir dir;
    const std::string old = "[Job]\nUnits=1\n";
    const std::string path = dir.Write("DevIzev.ini", old);
    const OtherPrograms::ShortLockWait wait;
    ConfigFile config(path);
    config.Write("/Job/Units", 0L);
    {
        const TextFile::FolderLock stopped(path);
        ASSERT_TRUE(stopped.Held()) << stopped.Error();
        EXPECT_FALSE(config.Flush());
        EXPECT_NE(config.Error().find("\"" + path + "\" is held by another program's save"), std::string::npos)
            << config.Error();
        EXPECT_EQ(Bytes(path), old);
    }
    ASSERT_TRUE(config.Flush()) << config.Error();
    EXPECT_EQ(Bytes(path), "[Job]\nUnits=0\n");
}
