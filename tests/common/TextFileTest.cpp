#include "common/TextFile.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

using Lines = std::vector<std::string>;

TEST(TextFileSplitLines, AnyLineEndAndEncodingGivesUtf8Lines)
{
    struct Case {
        std::string bytes;
        Lines lines;
    } cases[] = {
        {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"a\r\n\r\nb\r\n", {"a", "", "b"}},
        {"", {}},
        {"\xEF\xBB\xBF" "caf\xC3\xA9\n", {"caf\xC3\xA9"}},
        {"caf\xE9\r\nok", {"caf\xC3\xA9", "ok"}},
        {std::string("\xFF\xFE" "a\0\r\0\n\0\xE9\0", 10), {"a", "\xC3\xA9"}},
        {std::string("\xFE\xFF\0a\0\n\xD8\x3D\xDE\x00", 10), {"a", "\xF0\x9F\x98\x80"}},
        {std::string("\xFF\xFE\x00\xD8z", 5), {"\xEF\xBF\xBD\xEF\xBF\xBD"}},
    };
    for (const Case& c : cases) EXPECT_EQ(TextFile::SplitLines(c.bytes), c.lines);
}

TEST(TextFile, ReadsWhatItWroteAndNamesFilesItCannotRead)
{
    TempDir dir;
    const std::string path = (dir.Path() / "out.txt").string();
    std::string error;
    ASSERT_TRUE(TextFile::WriteAtomically(path, "one\r\ntwo\r\n", error)) << error;
    Lines lines;
    ASSERT_TRUE(TextFile::ReadLines(path, lines, error)) << error;
    EXPECT_EQ(lines, (Lines{"one", "two"}));

    for (const std::string& bad : {(dir.Path() / "missing.txt").string(), dir.Path().string()}) {
        EXPECT_FALSE(TextFile::ReadLines(bad, lines, error));
        EXPECT_NE(error.find(bad), std::string::npos) << error;
    }
    EXPECT_FALSE(TextFile::WriteAtomically((dir.Path() / "no/such/folder.txt").string(), "x", error));
    EXPECT_NE(error.find("no/such/folder.txt"), std::string::npos) << error;
}

TEST(TextFile, AReplacedFileKeepsItsPermissionsAndItsLinkAndLeavesNothingBeside)
{
    namespace fs = std::filesystem;
    TempDir dir;
    const std::string path = dir.Write("job.job", "old\r\n");
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // A name the old fixed temporary used, taken by something else.
    fs::create_directory(path + ".tmp");
    fs::create_symlink(path, dir.Path() / "link.job");

    std::string error;
    ASSERT_TRUE(TextFile::WriteAtomically(path, "new\r\n", error)) << error;
    ASSERT_TRUE(TextFile::WriteAtomically((dir.Path() / "link.job").string(), "linked\r\n", error)) << error;

    EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_TRUE(fs::is_symlink(dir.Path() / "link.job"));
    Lines lines;
    ASSERT_TRUE(TextFile::ReadLines(path, lines, error)) << error;
    EXPECT_EQ(lines, (Lines{"linked"}));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.Path())) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"job.job", "job.job.tmp", "link.job"}));
}

// A save killed before its rename leaves its temporary; the next save of the file removes it
// once its process is gone and it has lain there a while, and nothing else.
TEST(TextFile, ASaveRemovesTheTemporariesKilledSavesOfItLeft)
{
    namespace fs = std::filesystem;
    TempDir dir;
    const std::string path = dir.Write("job.job", "old\r\n");
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
    // Process 4194305 is above any PID Linux gives.
    const std::string gone = ".job.job.4194305.7.tmp", live = ".job.job." + std::to_string(::getpid()) + ".0.tmp",
                      recent = ".job.job.4194305.8.tmp", other = ".notes.txt.4194305.1.tmp", odd = ".job.job.x.1.tmp";
    for (const std::string& name : {gone, live, recent, other, odd}) {
        dir.Write(name, "half");
        if (name != recent) fs::last_write_time(dir.Path() / name, old);
    }

    std::string error;
    ASSERT_TRUE(TextFile::WriteAtomically(path, "new\r\n", error)) << error;

    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.Path())) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    std::vector<std::string> kept{"job.job", live, recent, other, odd};
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(names, kept);
}

TEST(TextFile, ANewFileGetsTheUsualPermissions)
{
    namespace fs = std::filesystem;
    TempDir dir;
    const mode_t mask = ::umask(022);
    const std::string path = (dir.Path() / "new.txt").string();
    std::string error;
    ASSERT_TRUE(TextFile::WriteAtomically(path, "x", error)) << error;
    ::umask(mask);
    EXPECT_EQ(fs::status(path).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
}
