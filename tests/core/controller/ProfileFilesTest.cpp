// The profile's two file utilities: numbered backups of a profile and the conversion of an XML
// profile into an ini profile.
#include "common/TextFile.h"
#include "core/ApiResult.h"
#include "core/controller/Controller.h"
#include "core/controller/ControllerTable.h"
#include "tests/core/ControllerFixture.h"
#include "tests/support/TempDir.h"

#include <wx/fileconf.h>
#include <wx/filefn.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Reads the bytes unchanged. A file that is missing or empty gives an empty string, so existence
// has to be checked separately.
std::string Text(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Creates the folders on the way and replaces an existing file. The stream is a temporary, so the
// file is closed when the statement ends and the code under test sees the full text.
void Write(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A controller whose folder (the working directory when it was initialised) is a temporary one.
class ProfileFilesTest : public ControllerFixture {
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        previous = wxGetCwd();
        ASSERT_TRUE(wxSetWorkingDirectory(folder.Path().string()));
        // Has to stand between the two directory changes: the controller takes its folder from the
        // working directory at this moment. Afterwards the old directory is restored, so the tests
        // also show that the folder was remembered.
        Reinit();
        ASSERT_TRUE(wxSetWorkingDirectory(previous));
    }

    // Looked up at every call, so no reference is kept across a Reinit. The controller must exist,
    // as the result is not checked for null.
    Controller& C() { return *ControllerTable::Find(kInstance); }
    fs::path Profile() const { return folder.Path() / "Profiles" / "Mill" / "Machine.ini"; }
    // The number is text, so that the tests can name "01" with its leading zero as well as the
    // non-number "notes".
    fs::path Backup(const char* number) const
    {
        return folder.Path() / "Profiles" / "Mill" / "Backups" / (std::string("Machine.ini.") + number);
    }

    TempDir folder;
    wxString previous;
};

TEST_F(ProfileFilesTest, EachBackupIsTheNextNumberedCopy)
{
    Write(Profile(), "first");
    C().BackupProfile("Mill");
    EXPECT_EQ(Text(Backup("01")), "first");
    Write(Profile(), "second");
    C().BackupProfile("Mill");
    EXPECT_EQ(Text(Backup("02")), "second");
    EXPECT_EQ(Text(Backup("01")), "first");

    // Numbers go on from the largest, whatever lies between.
    fs::remove(Backup("02"));
    // What remains is 01, 07 and "notes". The text suffix is ignored and the largest number is 7,
    // so the next backup is 08, not the free 02.
    Write(Backup("07"), "old");
    Write(Backup("notes"), "not a backup");
    C().BackupProfile("Mill");
    EXPECT_EQ(Text(Backup("08")), "second");
}

TEST_F(ProfileFilesTest, TwentyBackupsAreKeptByOverwritingTheOldest)
{
    Write(Profile(), "new");
    const auto now = fs::file_time_type::clock::now();
    // Fills every slot up to the limit. The ages run from 11 hours for number 1 to 30 hours for
    // number 20, apart from number 5 with 100 hours, so choosing by number instead of by age would
    // hit another file.
    for (int n = 1; n <= Controller::kProfileBackups; ++n) {
        char number[8];
        std::snprintf(number, sizeof number, "%02d", n);
        Write(Backup(number), "backup " + std::string(number));
        // Number 5 is the oldest.
        fs::last_write_time(Backup(number), now - std::chrono::hours(n == 5 ? 100 : 10 + n));
    }
    C().BackupProfile("Mill");
    EXPECT_EQ(Text(Backup("05")), "new");
    EXPECT_FALSE(fs::exists(Backup("21")));
    // If the copy kept the old time, number 5 would remain the oldest and the next backup would
    // overwrite it again.
    EXPECT_GT(fs::last_write_time(Backup("05")), now - std::chrono::hours(1)) << "the copy is the newest now";
    EXPECT_EQ(Text(Backup("20")), "backup 20");
}

TEST_F(ProfileFilesTest, ABackupNeedsAProfileAndOneFolderName)
{
    C().BackupProfile("Mill");  // no profile yet
    EXPECT_FALSE(fs::exists(Backup("01")));
    // These two profiles lie where the bad names lead: ".." to the folder itself, the others to
    // "Profiles". Without them a missing backup could simply mean that there was nothing to copy.
    Write(folder.Path() / "Machine.ini", "outside");
    Write(folder.Path() / "Profiles" / "Machine.ini", "outside");
    for (const char* name : {"..", ".", "", "Mill/..", "../Profiles"}) C().BackupProfile(name);
    EXPECT_FALSE(fs::exists(folder.Path() / "Backups"));
    EXPECT_FALSE(fs::exists(folder.Path() / "Profiles" / "Backups"));
}

TEST_F(ProfileFilesTest, AnXmlProfileBecomesAnIniProfileOnce)
{
    // The base has no extension: ConvertProfile reads the base with ".xml" and writes the base
    // with ".ini".
    const fs::path base = folder.Path() / "Old";
    // The elements below the root become groups and the elements inside those become keys, so
    // Stats with M3 is read back as "/Stats/M3". The "$HOME" checks that the title is carried over
    // literally.
    Write(base.string() + ".xml",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<profile>\n  <Preferences>\n    <LookAhead>30</LookAhead>\n"
          "    <Title>Mill $HOME 1</Title>\n  </Preferences>\n  <Stats><M3>4</M3></Stats>\n</profile>\n");
    Controller::ConvertProfile(wxString::FromUTF8(base.string()));
    {
        wxFileConfig ini(wxEmptyString, wxEmptyString, base.string() + ".ini", wxEmptyString,
                         wxCONFIG_USE_LOCAL_FILE | wxCONFIG_USE_RELATIVE_PATH);
        // wxFileConfig expands environment variables on reading by default, which would replace
        // "$HOME" and hide what the file really holds.
        ini.SetExpandEnvVars(false);
        EXPECT_EQ(ini.Read("/Preferences/LookAhead", "-"), "30");
        EXPECT_EQ(ini.Read("/Preferences/Title", "-"), "Mill $HOME 1");
        EXPECT_EQ(ini.Read("/Stats/M3", "-"), "4");
    }
    // An ini already there stays as it is.
    const std::string written = Text(base.string() + ".ini");
    // The value differs from the first one, 9 instead of 4, so a second conversion would change
    // the ini and be noticed.
    Write(base.string() + ".xml", "<profile><Stats><M3>9</M3></Stats></profile>");
    Controller::ConvertProfile(wxString::FromUTF8(base.string()));
    EXPECT_EQ(Text(base.string() + ".ini"), written);
}

TEST_F(ProfileFilesTest, AnXmlFileThatIsNoProfileWritesNothing)
{
    // A well-formed file with another root element, a text that is not XML, and an empty file.
    // They can share one base name because none of them may leave an ini behind.
    for (const char* xml : {"<settings><Stats><M3>4</M3></Stats></settings>", "not xml at all", ""}) {
        const fs::path base = folder.Path() / "Other";
        Write(base.string() + ".xml", xml);
        Controller::ConvertProfile(wxString::FromUTF8(base.string()));
        EXPECT_FALSE(fs::exists(base.string() + ".ini")) << xml;
    }
    Controller::ConvertProfile(wxString::FromUTF8((folder.Path() / "Absent").string()));
    EXPECT_FALSE(fs::exists(folder.Path() / "Absent.ini"));
}

// How the profile is replaced: in its own encoding, "$" as typed, and whole or not at all.
class ProfileSavingTest : public ControllerFixture {
protected:
    std::string Get(const char* section, const char* key)
    {
        char text[256];
        // The default "(none)" marks a missing key in the comparisons that follow.
        EXPECT_EQ(tvProfileGetString(kInstance, section, key, text, sizeof text, "(none)"), ApiResult::Ok);
        return text;
    }
    // Cleaning up saves the profile: the file is written in between.
    void StartOn(const std::string& bytes)
    {
        // Cleaning up must come before the write, or its save would replace the bytes just
        // written. Init returns the instance number when it succeeds.
        ASSERT_EQ(tvCntlCleanup(kInstance), 0);
        WriteProfile(bytes);
        ASSERT_EQ(tvCntlInit(ProfileBase().c_str(), kInstance), kInstance);
    }
};

TEST_F(ProfileSavingTest, AUtf16ProfileIsSavedInUtf16AndReadsBack)
{
    // Opened in binary so that the byte order mark and the line ends arrive unchanged.
    std::ifstream in(std::filesystem::path(DEVIZEV_TEST_DATA_DIR) / "repro" /
                         "profile_dataloss_utf16-bom-profile-unreadable-after-save.ini",
                     std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    StartOn(bytes.str());
    // Values are handed out in UTF-8 whatever the file's encoding: C3 A4 is the letter ä.
    EXPECT_EQ(Get("Spindle", "Name"), "Fr\xC3\xA4se");
    ASSERT_EQ(tvProfileWriteString(kInstance, "Spindle", "Start", "G0 X$HOME"), ApiResult::Ok);
    ASSERT_EQ(tvProfileSave(kInstance), ApiResult::Ok);
    EXPECT_EQ(TextFile::EncodingOf(ProfileText()), TextFile::Encoding::Utf16Le);

    // Starts again from the saved file, so the values below come from the disk and not from
    // memory.
    Reinit();
    EXPECT_EQ(Get("Spindle", "Name"), "Fr\xC3\xA4se");
    EXPECT_EQ(Get("Spindle", "MaxRPM"), "24000");
    EXPECT_EQ(Get("Spindle", "Start"), "G0 X$HOME");
}

TEST_F(ProfileSavingTest, AKillAtTheRenameLeavesTheOldProfileWhole)
{
    StartOn("[Spindle]\nMaxRPM=24000\n");
    ASSERT_EQ(tvProfileWriteInt(kInstance, "Spindle", "MaxRPM", 12000), ApiResult::Ok);
    // A hook that returns false stops the save at the point of replacing the file.
    TextFile::SetReplaceHook([](const std::string&) { return false; });
    const int saved = tvProfileSave(kInstance);
    // The hook is not tied to a controller, so it is removed before the checks; otherwise later
    // saves, including the one at cleanup, would be stopped too.
    TextFile::SetReplaceHook({});
    EXPECT_NE(saved, ApiResult::Ok);
    EXPECT_EQ(ProfileText(), "[Spindle]\nMaxRPM=24000\n");
}

}  // namespace
