/*
 * Runs the first-start setup against a temporary home and checks what it leaves on disk: files
 * copied from the shipped resources, the document folders below the home, and the message shown
 * when no settings file can be copied. Every test builds its own fixture, so its first run meets a
 * fresh home. A second run inside a test stands for a later start.
 */
#include "app/FirstRunSetup.h"
#include "common/TextFile.h"
#include "tests/support/MessageBoxAnswerer.h"
#include "tests/support/TempDir.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>
#include <wx/init.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

class FirstRunSetupTest : public testing::Test {
protected:
    // These paths are taken from home, so home must stay declared above folders: members are built
    // in the order they are declared.
    FirstRunSetupTest() : folders{DEVIZEV_RESOURCES_DIR, (home.Path() / ".DevIzev").string(), home.Path().string()} {}

    fs::path User(const std::string& name) const { return fs::path(folders.userData) / name; }

    wxInitializer toolkit;
    TempHome home;
    MessageBoxAnswerer boxes;
    AppFolders folders;
};

TEST_F(FirstRunSetupTest, CopiesTheShippedFilesAndMakesTheDocumentFolders)
{
    ASSERT_TRUE(RunFirstRunSetup(folders));
    EXPECT_TRUE(boxes.Shown().empty());
    for (const char* name : {"DevIzev.ini", "Materials.txt", "ToolTable/DefaultINCH.wtl", "ToolTable/DefaultMM.wtl",
                             "Fonts/default.chr"})
        EXPECT_TRUE(fs::is_regular_file(User(name))) << name;
    EXPECT_EQ(fs::file_size(User("Materials.txt")), fs::file_size(fs::path(DEVIZEV_RESOURCES_DIR) / "Materials.txt"));
    EXPECT_TRUE(fs::is_directory(home.Path() / "QLS_Mill/Jobs"));
    EXPECT_TRUE(fs::is_directory(home.Path() / "QLS_Mill/Gcode"));
}

TEST_F(FirstRunSetupTest, ALaterRunCopiesMissingFilesButNeverRefillsAFolder)
{
    ASSERT_TRUE(RunFirstRunSetup(folders));
    // One deleted file lies in a folder that still exists, the other directly in the user folder.
    // Only the second comes back.
    fs::remove(User("ToolTable/DefaultMM.wtl"));
    fs::remove(User("Materials.txt"));
    const std::string mine = "[OutpuSettings]\nTorvo4Dir=/mine\n";
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // next run.
    std::ofstream(User("DevIzev.ini")) << mine;
    ASSERT_TRUE(RunFirstRunSetup(folders));
    EXPECT_FALSE(fs::exists(User("ToolTable/DefaultMM.wtl")));
    EXPECT_TRUE(fs::exists(User("Materials.txt")));
    std::ifstream settings(User("DevIzev.ini"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(settings), {}), mine);  // the user's own settings stay
}

TEST_F(FirstRunSetupTest, WithoutASettingsFileToCopyItStopsAfterSaying)
{
    TempDir empty;
    // Only the source folder changes, so the last checks show how far the run got: the user folder
    // is made, nothing after it.
    folders.data = empty.Path().string();
    EXPECT_FALSE(RunFirstRunSetup(folders));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].message, "Unable to copy INI");
    EXPECT_EQ(boxes.Shown()[0].caption, "Message");
    EXPECT_TRUE(fs::is_directory(folders.userData));
    EXPECT_FALSE(fs::exists(User("ToolTable")));
    EXPECT_FALSE(fs::exists(home.Path() / "QLS_Mill"));
}

// A copy stopped where a killed process would stop leaves no half-copied settings to be taken
// for the user's own at the next start, which copies them whole.
TEST_F(FirstRunSetupTest, ACopyKilledBeforeItsRenameLeavesNoSettingsFile)
{
    TextFile::SetReplaceHook([](const std::string&) { return false; });
    EXPECT_FALSE(RunFirstRunSetup(folders));
    // The hook outlives the call, so it is cleared before the run that must succeed.
    TextFile::SetReplaceHook({});
    EXPECT_FALSE(fs::exists(User("DevIzev.ini")));
    ASSERT_TRUE(RunFirstRunSetup(folders));
    EXPECT_EQ(fs::file_size(User("DevIzev.ini")), fs::file_size(fs::path(DEVIZEV_RESOURCES_DIR) / "DevIzev.ini"));
}

}  // namespace
