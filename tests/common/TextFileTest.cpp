#include "common/TextFile.h"
#include "tests/support/OtherPrograms.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>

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

// A file saved back whole keeps every character it was read with, or is not read.
TEST(TextFileDecodeExactly, KeepsEveryCharacterOrSaysWhyNot)
{
    struct Case {
        std::string bytes;
        std::optional<std::string> text;  // none: refused
    } cases[] = {
        // One line of ISO-8859-1 leaves the UTF-8 of the others as it is, mark or none.
        {"umlaut=Gr\xC3\xBC\xC3\x9F" "e\r\nlatin=caf\xE9\r\n", "umlaut=Gr\xC3\xBC\xC3\x9F" "e\r\nlatin=caf\xC3\xA9\r\n"},
        {"\xEF\xBB\xBF[G]\nname=\xFF bad\nk=v\xC3\xA9\n", "[G]\nname=\xC3\xBF bad\nk=v\xC3\xA9\n"},
        {std::string("\xFE\xFF\0k\0=\xD8\x3D\xDE\x00", 10), "k=\xF0\x9F\x98\x80"},
        {std::string("\xFF\xFE[\0G\0]\0\n\0k\0=\0v\0\n\0A", 19), std::nullopt},   // odd last byte
        {std::string("\xFF\xFE[\0G\0]\0\n\0k\0=\0\x00\xD8\n\0", 18), std::nullopt},  // lone surrogate
        {std::string("[G]\nk=v\0w\n", 11), std::nullopt},
    };
    for (const Case& c : cases) {
        std::string text, why;
        EXPECT_EQ(TextFile::DecodeExactly(c.bytes, text, why), c.text.has_value()) << c.bytes;
        if (c.text)
            EXPECT_EQ(text, *c.text);
        else
            EXPECT_FALSE(why.empty());
    }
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

// Opening a pipe for reading waits until a program opens it for writing: a pipe where a file
// is expected is refused at once.
TEST(TextFile, APipeOrADeviceInPlaceOfAFileIsRefusedWithoutWaiting)
{
    TempDir dir;
    const std::string pipe = (dir.Path() / "Materials.txt").string();
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    for (const std::string& path : {pipe, std::string("/dev/zero")}) {
        Lines lines;
        std::string error;
        EXPECT_FALSE(TextFile::ReadLines(path, lines, error));
        EXPECT_EQ(error, "\"" + path + "\" is a pipe or a device, not a file");
    }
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

// Saves through a link to a file and through the file's own name follow each other.
TEST(TextFileFolderLock, ALockThroughALinkHoldsTheFolderWhereTheFileLives)
{
    namespace fs = std::filesystem;
    TempDir dir;
    fs::create_directory(dir.Path() / "shared");
    fs::create_directory(dir.Path() / "settings");
    const std::string real = dir.Write("shared/DevIzev.ini", "");
    const std::string link = (dir.Path() / "settings/DevIzev.ini").string();
    fs::create_symlink(real, link);
    const OtherPrograms::ShortLockWait wait;

    const TextFile::FolderLock throughLink(link);
    ASSERT_TRUE(throughLink.Held()) << throughLink.Error();
    const TextFile::FolderLock direct(real);
    EXPECT_FALSE(direct.Held());
    EXPECT_NE(direct.Error().find("\"" + real + "\" is held by another program's save, which has not ended in 50 ms"),
              std::string::npos)
        << direct.Error();
    EXPECT_TRUE(TextFile::FolderLock((dir.Path() / "settings/other.ini").string()).Held());
}

// A folder the user may write but not read cannot be opened to be locked: a file beside the
// saved one stands in for it, and what cannot be locked at all is said.
TEST(TextFileFolderLock, InAFolderThatCannotBeReadALockFileStandsIn)
{
    namespace fs = std::filesystem;
    TempDir dir;
    fs::permissions(dir.Path(), fs::perms{0711});  // open to "nobody", who the test runs as under root
    const fs::path dropBox = dir.Path() / "drop box";
    const fs::path closedBox = dir.Path() / "closed";
    fs::create_directory(dropBox);
    fs::create_directory(closedBox);
    fs::permissions(dropBox, fs::perms{0333});
    fs::permissions(closedBox, fs::perms{0111});
    const std::string path = (dropBox / "tools.wtl").string();
    const OtherPrograms::ShortLockWait wait;

    const auto outcome = OtherPrograms::RunAll({[&] {
        const TextFile::FolderLock first(path);
        const TextFile::FolderLock second(path);
        // Neither read nor written: no lock can be taken there.
        const TextFile::FolderLock closed((closedBox / "tools.wtl").string());
        return first.Held() && !second.Held() && second.Error().find(path) != std::string::npos && !closed.Held() &&
               closed.Error().find("Permission denied") != std::string::npos;
    }});
    // A program that may read the folder (root, when the tests run as root) holds the lock:
    // one that may not waits for it.
    auto excluded = OtherPrograms::Failed;
    {
        const TextFile::FolderLock reader(path);
        EXPECT_TRUE(reader.Held()) << reader.Error();
        excluded = OtherPrograms::RunAll({[&] { return !TextFile::FolderLock(path).Held(); }});
    }
    fs::permissions(dropBox, fs::perms{0700});
    fs::permissions(closedBox, fs::perms{0700});
    if (outcome == OtherPrograms::CannotBecomeUser) GTEST_SKIP() << "root cannot become another user here";
    EXPECT_EQ(outcome, OtherPrograms::Passed);
    EXPECT_EQ(excluded, OtherPrograms::Passed);
    EXPECT_TRUE(fs::exists(dropBox / ".tools.wtl.lock"));
}
