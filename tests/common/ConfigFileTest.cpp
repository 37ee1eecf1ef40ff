#include "common/ConfigFile.h"
#include "common/TextFile.h"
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
