// The plugin package installer on packages made at run time: what lands in the target
// folder and in its "Plugins.ini" for good packages, hostile ones and broken ones.
#include "common/TextFile.h"
#include "core/controller/PluginInstaller.h"
#include "core/controller/PluginList.h"
#include "tests/core/controller/TestArchives.h"
#include "tests/support/CaseName.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/fileconf.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;
using TestArchives::Entry;

namespace {

using test_cases::PrintTo;

// The folder entry gets no number in the record, so this package counts as two files. The
// library's mode 0777 is wider than the 0755 the install is expected to leave.
const std::vector<Entry> kGoodEntries = {
    {"lib/", "", Entry::Folder, 0755},
    {"lib/a.so", "library", Entry::File, 0777},
    {"readme.txt", "read me", Entry::File, 0644},
};

// The extension picks the container: a zip for t4plugw, a gzip-compressed tar for the others. So
// t4plugl and t4plugm packages hold the same kind of data.
std::string Pack(const std::string& extension, const std::vector<Entry>& entries)
{
    if (extension == "t4plugw") return TestArchives::Zip(entries);
    return TestArchives::Gzip(TestArchives::Tar(entries));
}

// A file that cannot be opened gives an empty text, so comparing with known contents also fails
// when the file is missing.
std::string Bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Gives each test a folder and a log capture of its own. The target is not made here, so a failed
// install can be checked by the target still being absent.
class PluginInstallerTest : public testing::Test {
protected:
    std::string Package(const std::string& name, const std::string& bytes) const { return dir.Write(name, bytes); }
    fs::path Target() const { return dir.Path() / "plugins"; }
    // Opens the record anew for each call, so it sees what the last install wrote. "(none)" tells
    // a missing key from an empty one, and numbers come back as text.
    wxString Read(const wxString& key) const
    {
        wxFileConfig ini(wxEmptyString, wxEmptyString, (Target() / "Plugins.ini").string(), wxEmptyString,
                         wxCONFIG_USE_LOCAL_FILE | wxCONFIG_USE_RELATIVE_PATH);
        return ini.Read(key, "(none)");
    }

    TempDir dir;
    LogCapture log;
};

class GoodPackage : public PluginInstallerTest, public testing::WithParamInterface<std::string> {};

TEST_P(GoodPackage, UnpacksEveryFileAndRecordsThePackageOnce)
{
    const std::string ext = GetParam();
    const std::string pkg = Package("pkg." + ext, Pack(ext, kGoodEntries));
    ASSERT_TRUE(ExtractArchive(pkg, Target().string())) << log.Text();
    EXPECT_EQ(Bytes(Target() / "lib" / "a.so"), "library");
    EXPECT_EQ(Bytes(Target() / "readme.txt"), "read me");
    // Nobody else may change what a package brought.
    EXPECT_EQ(fs::status(Target() / "lib" / "a.so").permissions(), fs::perms(0755));
    EXPECT_EQ(fs::status(Target() / "readme.txt").permissions(), fs::perms(0644));
    // Numbers start at 1 and follow the order of the package's entries, with names relative to the
    // target. "lib/" comes first in the package but takes no number.
    EXPECT_EQ(Read("/pkg/File1"), "lib/a.so");
    EXPECT_EQ(Read("/pkg/File2"), "readme.txt");
    EXPECT_EQ(Read("/pkg/FileCount"), "2");
    EXPECT_EQ(Read("/Plugins/Count"), "1");
    EXPECT_EQ(Read("/Plugins/Package1"), "pkg");

    // Again: the package's record is replaced, the list of packages stays.
    const std::string again = Package("pkg." + ext, Pack(ext, {{"other.txt", "x"}}));
    // The record's group is the package's file name without its extension, so a package called
    // "pkg" again counts as a new version of the first.
    ASSERT_TRUE(ExtractArchive(again, Target().string())) << log.Text();
    EXPECT_EQ(Read("/pkg/File1"), "other.txt");
    // The old group has to go as a whole. Writing the new names over the old ones would set File1
    // and FileCount but leave the former File2 behind.
    EXPECT_EQ(Read("/pkg/File2"), "(none)");
    EXPECT_EQ(Read("/pkg/FileCount"), "1");
    EXPECT_EQ(Read("/Plugins/Count"), "1");
    // What the former install brought and the new one does not goes, with the folder it leaves empty.
    EXPECT_FALSE(fs::exists(Target() / "readme.txt"));
    EXPECT_FALSE(fs::exists(Target() / "lib"));

    const std::string second = Package("second." + ext, Pack(ext, {{"s.txt", "s"}}));
    ASSERT_TRUE(ExtractArchive(second, Target().string())) << log.Text();
    EXPECT_EQ(Read("/Plugins/Count"), "2");
    EXPECT_EQ(Read("/Plugins/Package2"), "second");
    // A successful install logs nothing, even when it replaces a record and removes files.
    EXPECT_EQ(log.Text(), "");
    // No temporary file is left behind.
    for (const auto& e : fs::recursive_directory_iterator(Target()))
        EXPECT_EQ(e.path().filename().string().find(".unpacking"), std::string::npos) << e.path();
}

INSTANTIATE_TEST_SUITE_P(Formats, GoodPackage, testing::Values("t4plugw", "t4plugl", "t4plugm"));

// One entry that must make the whole package fail. The name becomes part of the test's name, so it
// may hold letters, digits and underscores; the reason is a piece of the message expected in the
// log.
struct BadCase {
    const char* name;
    Entry entry;
    const char* reason;
};

class HostilePackage : public PluginInstallerTest,
                       public testing::WithParamInterface<std::tuple<BadCase, std::string>> {};

TEST_P(HostilePackage, FailsWholeAndWritesNothing)
{
    const auto& [c, ext] = GetParam();
    // The harmless entry stands first. An installer that checked names one by one while writing
    // into the target would have put ok.txt there before it met the bad one.
    const std::string pkg = Package("bad." + ext, Pack(ext, {{"ok.txt", "fine"}, c.entry}));
    EXPECT_FALSE(ExtractArchive(pkg, Target().string()));
    EXPECT_FALSE(fs::exists(Target())) << "something was written";
    // From the target, both "../evil" and "a/../../evil" lead to this path, one level above
    // "plugins".
    EXPECT_FALSE(fs::exists(dir.Path() / "evil"));
    EXPECT_FALSE(fs::exists("/abs/evil"));
    EXPECT_NE(log.Text().find(c.reason), std::string::npos) << log.Text();
}

// Each of the 15 entries runs in both containers, which makes 30 tests. Several rows are one rule
// in another spelling: a backslash separates folders as a slash does, a leading "./" does not hide
// the name after it, and the record's name is matched whatever its case.
INSTANTIATE_TEST_SUITE_P(
    Entries, HostilePackage,
    testing::Combine(
        testing::Values(BadCase{"parent", {"../evil", "x"}, "names a parent folder"},
                        BadCase{"deep_parent", {"a/../../evil", "x"}, "names a parent folder"},
                        BadCase{"backslash_parent", {"..\\evil", "x"}, "names a parent folder"},
                        BadCase{"absolute", {"/abs/evil", "x"}, "has an absolute name"},
                        BadCase{"drive", {"C:evil", "x"}, "names a drive"},
                        BadCase{"record", {"Plugins.ini", "[/Plugins]\nCount=0\n"}, "would replace the installer's record"},
                        BadCase{"record_here", {"./Plugins.ini", "x"}, "would replace the installer's record"},
                        BadCase{"record_other_case", {"plugins.INI", "x"}, "would replace the installer's record"},
                        BadCase{"dot_parent", {"./../evil", "x"}, "names a parent folder"},
                        BadCase{"root_folder", {"/", "", Entry::Folder}, "has an absolute name"},
                        BadCase{"dot_file", {".", "x"}, "has no name"},
                        BadCase{"symlink", {"link", "/etc", Entry::Link}, "is a link or a device"},
                        BadCase{"hard_link", {"hard", "/etc/passwd", Entry::HardLink}, "is a link or a device"},
                        // The toolkit takes any name ending in "/" for a folder, whatever the entry is.
                        BadCase{"symlink_named_as_folder", {"dir/", "/etc", Entry::Link}, "is a link or a device"},
                        BadCase{"hard_link_named_as_dot", {"./", "/etc/passwd", Entry::HardLink}, "is a link or a device"}),
        testing::Values("t4plugw", "t4plugl")),
    [](const testing::TestParamInfo<std::tuple<BadCase, std::string>>& info) {
        // Test names must be unique within the suite, so the extension is added, as in
        // "parent_t4plugw".
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param);
    });

// The toolkit reads a zip whose end record is cut, or whose directory lists fewer entries than
// the record counts, as a package without files: installed, it would remove the files of the
// package it stands for.
TEST_F(PluginInstallerTest, AZipWithItsDirectoryCutShortFailsAndKeepsTheInstalledPackage)
{
    // Puts files in place that a wrongly accepted package could remove: the broken ones below use
    // the same name and would count as its new version.
    ASSERT_TRUE(ExtractArchive(Package("pkg.t4plugw", Pack("t4plugw", kGoodEntries)), Target().string())) << log.Text();
    const std::string empty = Pack("t4plugw", {});
    std::string countsOne = empty;
    // A zip without entries is just its end record. Bytes 8 and 10 are the low bytes of its two
    // entry counts, on this disk and in total, so the record now promises one entry that the
    // directory does not list.
    countsOne[8] = countsOne[10] = 1;
    // The first cut ends before the entry counts, the second loses the comment length at the very
    // end, and the third has its full length but a wrong count.
    for (const std::string& cut : {empty.substr(0, 8), empty.substr(0, empty.size() - 2), countsOne}) {
        EXPECT_FALSE(ExtractArchive(Package("pkg.t4plugw", cut), Target().string())) << cut.size() << " bytes";
        EXPECT_NE(log.Text().find("its central directory is cut short"), std::string::npos) << log.Text();
        EXPECT_EQ(Bytes(Target() / "lib" / "a.so"), "library");
        EXPECT_EQ(Read("/pkg/FileCount"), "2");
    }
    // The same bytes uncut are accepted, so the failures above come from the damage and not from
    // the package being empty.
    EXPECT_TRUE(ExtractArchive(Package("pkg.t4plugw", empty), Target().string())) << "an empty package is whole";
}

// GNU tar writes a name longer than 100 characters as a record before its entry, which the
// toolkit would unpack as a file of its own, followed by the entry under a cut name.
TEST_F(PluginInstallerTest, ATarWithAGnuLongNameFailsSayingSo)
{
    // 4 + 120 + 3 = 127 characters, more than the 100 that the name field of a tar header holds.
    const std::string name = "lib/" + std::string(120, 'l') + ".so";
    // Lays the two entries out as GNU tar does: first one whose data is the full name with a
    // closing null, then the file itself under the first 100 characters.
    const std::string pkg = Package("long.t4plugl", Pack("t4plugl", {{"././@LongLink", name + '\0', Entry::GnuLongName},
                                                                    {name.substr(0, 100), "library"}}));
    EXPECT_FALSE(ExtractArchive(pkg, Target().string()));
    EXPECT_FALSE(fs::exists(Target())) << "something was written";
    EXPECT_NE(log.Text().find("is a GNU long name, which the installer cannot read"), std::string::npos) << log.Text();
}

// Tools that read a zip's directory and tools that read its entries would unpack other names.
TEST_F(PluginInstallerTest, AZipEntryNamedOtherwiseInItsDirectoryFails)
{
    // A zip entry starts with a header of 30 fixed bytes, followed by its name. The first entry
    // stands at the start of the archive, so its name begins at byte 30.
    constexpr size_t kFirstLocalName = 30;
    std::string zip = Pack("t4plugw", {{"a.so", "library"}});
    // Makes sure the byte changed next really is the first letter of the name; elsewhere the
    // change would damage something else and the install could fail for another reason.
    ASSERT_EQ(zip.substr(kFirstLocalName, 4), "a.so");
    // The entry now calls itself "b.so" while the directory still lists "a.so". The message
    // expected below quotes the directory's name.
    zip[kFirstLocalName] = 'b';
    EXPECT_FALSE(ExtractArchive(Package("pkg.t4plugw", zip), Target().string()));
    EXPECT_FALSE(fs::exists(Target())) << "something was written";
    EXPECT_NE(log.Text().find("the entry \"a.so\" cannot be checked"), std::string::npos) << log.Text();
}

// Names a pax record gives the entry after it, in place of its header's.
struct PaxCase {
    const char* name;
    // Order matters: a pax record applies to what follows it, so it has to stand before the entry
    // it renames.
    std::vector<Entry> entries;
    const char* reason;
};

// Pax records belong to the tar format, so these cases run with t4plugl packages and not as zips.
class PaxNamedPackage : public PluginInstallerTest, public testing::WithParamInterface<PaxCase> {};

TEST_P(PaxNamedPackage, FailsWholeWhenARecordNamesAPlaceOutsideTheTarget)
{
    const PaxCase& c = GetParam();
    const std::string pkg = Package("bad.t4plugl", Pack("t4plugl", c.entries));
    EXPECT_FALSE(ExtractArchive(pkg, Target().string()));
    EXPECT_FALSE(fs::exists(Target())) << "something was written";
    EXPECT_NE(log.Text().find(c.reason), std::string::npos) << log.Text();
}

// Its own header name is harmless, so a refusal has to come from the record in front of it.
const Entry kInnocent = {"innocent.txt", "bad"};

// The global record applies to the entries after it, not just to the next one. In
// "after_other_records" a file of 1500 bytes, padded to 1536 in the tar, comes first and the path
// is the second record of its header, so both must be stepped over correctly. The malformed record
// claims a length of 99 bytes but is 18 long.
INSTANTIATE_TEST_SUITE_P(
    Records, PaxNamedPackage,
    testing::Values(
        PaxCase{"absolute_path", {{"x", TestArchives::PaxRecord("path", "/abs/evil"), Entry::PaxHeader}, kInnocent},
                "has an absolute name"},
        PaxCase{"parent_path", {{"x", TestArchives::PaxRecord("path", "a/../../evil"), Entry::PaxHeader}, kInnocent},
                "names a parent folder"},
        PaxCase{"global_absolute_path",
                {{"g", TestArchives::PaxRecord("path", "/abs/evil"), Entry::GlobalPaxHeader}, {"ok.txt", "x"}, kInnocent},
                "has an absolute name"},
        PaxCase{"record_path", {{"x", TestArchives::PaxRecord("path", "Plugins.ini"), Entry::PaxHeader}, kInnocent},
                "would replace the installer's record"},
        PaxCase{"after_other_records",
                {{"ok.txt", std::string(1500, 'o')},
                 {"x", TestArchives::PaxRecord("mtime", "1") + TestArchives::PaxRecord("path", "/abs/evil"),
                  Entry::PaxHeader},
                 kInnocent},
                "has an absolute name"},
        PaxCase{"malformed_record", {{"x", "99 path=/abs/evil\n", Entry::PaxHeader}, kInnocent}, "cannot be checked"}),
    [](const testing::TestParamInfo<PaxCase>& info) { return std::string(info.param.name); });

// As `tar -C folder -czf package .` makes it: "./" first, and before every name.
TEST_F(PluginInstallerTest, APackageOfAFoldersDotIsInstalledWithoutItsDots)
{
    // Both rounds use the package name "dot" and one target, so the second is a reinstall over the
    // first and has to end with the same files and record.
    for (const std::string ext : {"t4plugw", "t4plugl"}) {
        const std::string pkg = Package("dot." + ext, Pack(ext, {{"./", "", Entry::Folder, 0755},
                                                                 {"./readme.txt", "read me"},
                                                                 {"./lib/", "", Entry::Folder, 0755},
                                                                 {"./lib/a.so", "library", Entry::File, 0755}}));
        ASSERT_TRUE(ExtractArchive(pkg, Target().string())) << ext << log.Text();
        EXPECT_EQ(Bytes(Target() / "lib" / "a.so"), "library") << ext;
        // File1 is the second entry of the package: the "./" folder before it takes no number, and
        // the recorded names have lost their leading "./".
        EXPECT_EQ(Read("/dot/File1"), "readme.txt") << ext;
        EXPECT_EQ(Read("/dot/File2"), "lib/a.so") << ext;
        EXPECT_EQ(Read("/dot/FileCount"), "2") << ext;
    }
}

// Files another package names, the user's own and whatever a hand-edited record names outside
// the target stay.
TEST_F(PluginInstallerTest, AReinstallRemovesOnlyWhatNoRecordStillNames)
{
    TempDir outside;
    // The stream is a temporary that closes at the end of the statement, so the text is on the
    // disk before the installer runs.
    std::ofstream(outside.Path() / "precious.txt") << "keep";
    ASSERT_TRUE(ExtractArchive(Package("one.t4plugl", Pack("t4plugl", {{"shared.txt", "s"}, {"a.txt", "a"}})),
                               Target().string()));
    // From here on two records name shared.txt. The one of "two" is what keeps the file when "one"
    // no longer brings it.
    ASSERT_TRUE(ExtractArchive(Package("two.t4plugl", Pack("t4plugl", {{"shared.txt", "s"}})), Target().string()));
    std::ofstream(Target() / "mine.txt") << "mine";
    {
        // The configuration writes its changes out when it is destroyed, so it lives in a block
        // that ends before the next install reads the file.
        wxFileConfig ini(wxEmptyString, wxEmptyString, (Target() / "Plugins.ini").string(), wxEmptyString,
                         wxCONFIG_USE_LOCAL_FILE);
        ini.Write("/one/File3", wxString((outside.Path() / "precious.txt").string()));
        ini.Write("/one/File4", wxString("../" + (outside.Path() / "precious.txt").filename().string()));
        // The install wrote File1 and File2. The count is raised to 4 so that the two names added
        // by hand belong to the record the reinstall goes through.
        ini.Write("/one/FileCount", 4);
    }
    ASSERT_TRUE(ExtractArchive(Package("one.t4plugl", Pack("t4plugl", {{"b.txt", "b"}})), Target().string()))
        << log.Text();
    // The reinstall looks at the names in the old record of "one", not at what lies in the folder.
    // a.txt goes because no record names it now, and mine.txt stays because none ever did.
    EXPECT_FALSE(fs::exists(Target() / "a.txt"));
    EXPECT_TRUE(fs::exists(Target() / "shared.txt"));
    EXPECT_TRUE(fs::exists(Target() / "mine.txt"));
    EXPECT_EQ(Bytes(Target() / "b.txt"), "b");
    EXPECT_EQ(Bytes(outside.Path() / "precious.txt"), "keep");
}

// An install killed at the moment its record is replaced, or just before, is settled by the
// next install or start: the record and the target agree, on the new package or the old one.
TEST_F(PluginInstallerTest, AnInstallKilledAtItsRecordIsSettledByTheNextInstallOrStart)
{
    // The two moments lie on either side of the rename that puts the new Plugins.ini in place.
    enum class Kill { BeforeTheRecord, AfterTheRecord };
    // Settling is tried in two ways: through an install of some other package and through loading
    // the plugin list.
    enum class Next { Install, Start };
    for (const Kill kill : {Kill::BeforeTheRecord, Kill::AfterTheRecord})
        for (const Next next : {Next::Install, Next::Start}) {
            const std::string what = std::string(kill == Kill::AfterTheRecord ? "after" : "before") +
                                     (next == Next::Install ? ", install" : ", start");
            // Each of the four rounds starts without a target, so nothing settled in one round can
            // help the next.
            fs::remove_all(Target());
            ASSERT_TRUE(ExtractArchive(Package("pkg.t4plugl", Pack("t4plugl", {{"a.so", "one"}, {"old.txt", "o"}})),
                                       Target().string()));
            // The new version changes a.so, drops old.txt and adds sub/new.txt, so a mixture of
            // the two versions would show in at least one of the files.
            const std::string v2 = Package("pkg.t4plugl", Pack("t4plugl", {{"a.so", "two"}, {"sub/new.txt", "n"}}));
            // The block runs in a child process, so the hook and the sudden end stay there while
            // the files it leaves are seen here. Exit code 0 means the hook ended it at the
            // record; 1 means the install returned without getting there.
            EXPECT_EXIT(
                {
                    TextFile::SetReplaceHook([&](const std::string& temporary) {
                        const fs::path temp = temporary;
                        // Replacements of other files go ahead. The temporary file of the record
                        // is recognised by the start of its name.
                        if (!temp.filename().string().starts_with(".Plugins.ini.")) return true;
                        // Does the replacement itself before ending the process, so the new record
                        // is in place and nothing that follows it has been done.
                        if (kill == Kill::AfterTheRecord) fs::rename(temp, temp.parent_path() / "Plugins.ini");
                        // Ends at once without running destructors, so the installer gets no
                        // chance to tidy up, much as when it is killed.
                        std::_Exit(0);
                    });
                    ExtractArchive(v2, Target().string());
                    std::_Exit(1);
                },
                testing::ExitedWithCode(0), "")
                << what;
            if (kill == Kill::AfterTheRecord) {  // the record names files the target lacks
                // Confirms that the kill hit the intended moment. Had the install already finished
                // its work, the checks after the settling would prove nothing.
                ASSERT_EQ(Read("/pkg/File2"), "sub/new.txt") << what;
                ASSERT_FALSE(fs::exists(Target() / "sub" / "new.txt")) << what;
            }
            if (next == Next::Install) {
                // Another package is installed on purpose: installing "pkg" again would rewrite
                // its files and record and hide whether the settling worked.
                ASSERT_TRUE(ExtractArchive(Package("other.t4plugl", Pack("t4plugl", {{"o.so", "x"}})), Target().string()));
            } else {
                PluginList().Load(Target().string(), "a.so");  // not a library: only the settling counts here
            }
            // The record decides the direction. If the new one is in place the install is carried
            // to its end, otherwise the old version stays whole, and no round may end with files
            // of both.
            if (kill == Kill::AfterTheRecord) {
                EXPECT_EQ(Read("/pkg/File2"), "sub/new.txt") << what;
                EXPECT_EQ(Bytes(Target() / "a.so"), "two") << what;
                EXPECT_EQ(Bytes(Target() / "sub" / "new.txt"), "n") << what;
                EXPECT_FALSE(fs::exists(Target() / "old.txt")) << what;
            } else {
                EXPECT_EQ(Read("/pkg/File2"), "old.txt") << what;
                EXPECT_EQ(Bytes(Target() / "a.so"), "one") << what;
                EXPECT_EQ(Bytes(Target() / "old.txt"), "o") << what;
                EXPECT_FALSE(fs::exists(Target() / "sub")) << what;
            }
            // Lists what lies beside the target, where an unfinished install keeps its folder. The
            // names are sorted because a directory is read in no fixed order.
            std::vector<std::string> names;
            for (const auto& entry : fs::directory_iterator(dir.Path())) names.push_back(entry.path().filename().string());
            std::sort(names.begin(), names.end());
            const std::vector<std::string> left = next == Next::Install
                                                      ? std::vector<std::string>{"other.t4plugl", "pkg.t4plugl", "plugins"}
                                                      : std::vector<std::string>{"pkg.t4plugl", "plugins"};
            EXPECT_EQ(names, left) << what;
            // Removed so that the next round, which installs no other package, finds just the
            // names it expects. Where the file does not exist the call does nothing.
            fs::remove(dir.Path() / "other.t4plugl");
        }
}

// Nothing may be written beside the target, or the disk fills while unpacking.
TEST_F(PluginInstallerTest, AnInstallThatCannotWriteSaysWhyAndLeavesNothing)
{
    // Unpacks to 200000 bytes, too many for the disk of 65536 used below. The package itself lies
    // outside that disk.
    const std::string pkg = Package("pkg.t4plugl", Pack("t4plugl", {{"big.bin", std::string(200000, 'b')}}));
    dir.Write("file", "a file where a folder should be");
    // The target's parent is an ordinary file, so the first step, making a folder beside the
    // target, fails with ENOTDIR.
    EXPECT_FALSE(ExtractArchive(pkg, (dir.Path() / "file" / "plugins").string()));
    EXPECT_NE(log.Text().find("was not installed: cannot make a folder in \"" + (dir.Path() / "file").string() +
                              "\": " + std::strerror(ENOTDIR)),
              std::string::npos)
        << log.Text();

    const SmallDisk disk(dir.Path() / "disk", 64 * 1024);
    // The check above has already run here, so a skip leaves out just the full and the read-only
    // disk.
    if (!disk.Mounted()) GTEST_SKIP() << "mounting a small disk takes root's privilege";
    const fs::path target = dir.Path() / "disk" / "plugins";
    EXPECT_FALSE(ExtractArchive(pkg, target.string()));
    EXPECT_NE(log.Text().find("the entry \"big.bin\" cannot be unpacked: " + std::string(std::strerror(ENOSPC))),
              std::string::npos)
        << log.Text();
    // What was unpacked before the disk filled up has to be removed again, along with the folder
    // that held it.
    EXPECT_TRUE(fs::is_empty(dir.Path() / "disk"));
    // Comes last because nothing can be written or removed on the disk afterwards. The install now
    // fails at making its folder, before it unpacks anything.
    ASSERT_TRUE(disk.MakeReadOnly());
    EXPECT_FALSE(ExtractArchive(pkg, target.string()));
    EXPECT_NE(log.Text().find("cannot make a folder in \"" + target.parent_path().string() + "\": " +
                              std::strerror(EROFS)),
              std::string::npos)
        << log.Text();
}

TEST_F(PluginInstallerTest, APaxRecordsNameInsideTheTargetIsWhereTheFileGoes)
{
    // 7 + 120 + 3 = 130 characters, too long for the header's name field of 100, which is why a
    // pax record carries the name.
    const std::string name = "plugin/" + std::string(120, 'n') + ".so";
    const std::string pkg = Package(
        "long.t4plugl",
        Pack("t4plugl", {{"x", TestArchives::PaxRecord("path", name), Entry::PaxHeader}, {"short.so", "library"},
                         {"docs/Plugins.ini", "a package's own file of that name, in a folder"}}));
    ASSERT_TRUE(ExtractArchive(pkg, Target().string())) << log.Text();
    EXPECT_EQ(Bytes(Target() / name), "library");
    // The header's own name is replaced by the record's, not used beside it.
    EXPECT_FALSE(fs::exists(Target() / "short.so"));
    EXPECT_EQ(Read("/long/File1"), wxString(name));
    // The installer keeps the name Plugins.ini for itself at the top of the target; inside a
    // folder it is a file like others.
    EXPECT_EQ(Read("/long/File2"), "docs/Plugins.ini");
}

// The gzip trailer: the check sum and the length of the unpacked data.
TEST_F(PluginInstallerTest, ACompressedPackageWhoseTrailerFailsOrIsCutWritesNothing)
{
    const std::string whole = Pack("t4plugl", kGoodEntries);
    constexpr size_t kTrailerBytes = 8;
    std::string badCrc = whole;
    // Changes the first byte of the check sum, which takes the first four bytes of the trailer.
    // The length takes the last four.
    badCrc[whole.size() - kTrailerBytes] ^= 0x55;
    std::string badLength = whole;
    // The length is stored low byte first, so this is its highest byte: setting the lowest bit
    // there adds 16 MiB to a length that was small.
    badLength[whole.size() - 1] ^= 0x01;
    // The cut rows keep 4, 0 and 2 bytes of the trailer: the whole check sum, nothing, and half of
    // the check sum. The compressed data before it is complete in all five rows.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"bad_crc", badCrc},
        {"bad_length", badLength},
        {"no_length", whole.substr(0, whole.size() - 4)},
        {"no_trailer", whole.substr(0, whole.size() - kTrailerBytes)},
        {"half_a_crc", whole.substr(0, whole.size() - kTrailerBytes + 2)},
    };
    for (const auto& c : cases) {
        const std::string pkg = Package(std::string(c.name) + ".t4plugl", c.bytes);
        EXPECT_FALSE(ExtractArchive(pkg, Target().string())) << c.name;
        EXPECT_FALSE(fs::exists(Target())) << c.name;
        EXPECT_NE(log.Text().find("cut short or fail their check"), std::string::npos) << c.name << log.Text();
    }
    // The unchanged bytes install, so the refusals above are due to the trailer.
    ASSERT_TRUE(ExtractArchive(Package("pkg.t4plugl", whole), Target().string())) << log.Text();
}

// Packages found to install what they should not.
TEST_F(PluginInstallerTest, TheReproducerPackagesFailWholeAndWriteNothing)
{
    const fs::path repro = fs::path(DEVIZEV_TEST_DATA_DIR) / "repro";
    for (const char* name : {"plugin_integrity_gzip-bad-crc-installs.t4plugl",
                             "plugin_integrity_gzip-trailer-cut-installs.t4plugl",
                             "plugin_integrity_pax-absolute-name-accepted.t4plugl",
                             "plugin_integrity_entry-overwrites-plugins-ini.t4plugw"}) {
        // A missing package is refused too, so without this check a misplaced test file would let
        // the test pass for the wrong reason.
        ASSERT_TRUE(fs::exists(repro / name)) << name;
        EXPECT_FALSE(ExtractArchive((repro / name).string(), Target().string())) << name;
        EXPECT_FALSE(fs::exists(Target())) << name;
    }
}

// A file and a folder of one name pass the check and can only fail as they are unpacked.
TEST_F(PluginInstallerTest, APackageThatStopsHalfWayWritesNothing)
{
    const fs::path repro = fs::path(DEVIZEV_TEST_DATA_DIR) / "repro";
    for (const char* name : {"plugin_partial_dup-file-then-folder.t4plugl", "plugin_partial_dup-file-then-folder.t4plugw",
                             "plugin_partial_dup-folder-then-file.t4plugl", "plugin_partial_dup-folder-then-file.t4plugw"}) {
        // Copied into the test's own folder as "dup" with the same extension. The substr(1) drops
        // the dot that extension() returns, since "dup." already has one.
        const std::string pkg = Package("dup." + fs::path(name).extension().string().substr(1),
                                        Bytes(repro / name));
        EXPECT_FALSE(ExtractArchive(pkg, Target().string())) << name;
        EXPECT_FALSE(fs::exists(Target())) << name;
        EXPECT_NE(log.Text().find("cannot be unpacked"), std::string::npos) << name << log.Text();
        // Nor is anything left beside it.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1) << name;
        // The rounds alternate between two extensions, so a package left here would make the next
        // round count two entries instead of one.
        fs::remove(pkg);
    }
}

// An install killed while unpacking leaves its folder beside the target, and nothing in it.
TEST_F(PluginInstallerTest, WhatAKilledInstallLeftBesideTheTargetGoesAtTheNextInstall)
{
    // The folder is named after the target: a dot, "plugins", ".installing-" and a suffix. The
    // next install has to recognise it by that form, so a change of the naming must be made here
    // as well.
    const fs::path left = dir.Path() / ".plugins.installing-abc123";
    fs::create_directories(left / "lib");
    std::ofstream(left / "lib" / "half.so") << "half";
    ASSERT_TRUE(ExtractArchive(Package("pkg.t4plugl", Pack("t4plugl", kGoodEntries)), Target().string())) << log.Text();
    EXPECT_FALSE(fs::exists(left));
    EXPECT_FALSE(fs::exists(Target() / "lib" / "half.so"));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.Path())) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    // Just the package and the target remain, so the new install has removed its own working
    // folder along with the old one.
    EXPECT_EQ(names, (std::vector<std::string>{"pkg.t4plugl", "plugins"}));
}

TEST_F(PluginInstallerTest, APackageNamedAfterTheListOfPackagesIsRefused)
{
    // Gives the list of packages an entry that would be lost if the group "/Plugins" were replaced
    // by a package's record.
    ASSERT_TRUE(ExtractArchive(Package("first.t4plugl", Pack("t4plugl", {{"first.so", "x"}})), Target().string()));
    const fs::path repro = fs::path(DEVIZEV_TEST_DATA_DIR) / "repro";
    // A package of this name would have its record in the very group that holds Count and
    // Package1. The lower-case name is refused as well. It also gives the t4plugl file's bytes the
    // zip extension, and the message must still be about the name.
    for (const char* name : {"Plugins.t4plugl", "plugins.t4plugw"}) {
        const std::string pkg = Package(name, Bytes(repro / "plugin_dataloss_package-named-plugins-erases-record.t4plugl"));
        EXPECT_FALSE(ExtractArchive(pkg, Target().string())) << name;
        EXPECT_NE(log.Text().find("would replace the list of packages"), std::string::npos) << log.Text();
    }
    EXPECT_FALSE(fs::exists(Target() / "plug.so"));
    EXPECT_EQ(Read("/Plugins/Count"), "1");
    EXPECT_EQ(Read("/Plugins/Package1"), "first");
}

// A file of the package in the way of a folder already in the target, or the other way round.
TEST_F(PluginInstallerTest, APackageWhoseFilesCannotAllGoInWritesNothing)
{
    // A folder now stands where the package wants to put a file.
    fs::create_directories(Target() / "readme.txt");
    const std::string pkg = Package("pkg.t4plugl", Pack("t4plugl", kGoodEntries));
    EXPECT_FALSE(ExtractArchive(pkg, Target().string()));
    // Nothing stood in the way of lib/a.so, so its absence shows that one file that cannot go in
    // holds back the others and the record.
    EXPECT_FALSE(fs::exists(Target() / "lib"));
    EXPECT_FALSE(fs::exists(Target() / "Plugins.ini"));
}

TEST_F(PluginInstallerTest, ATruncatedPackageWritesNothing)
{
    for (const std::string ext : {"t4plugw", "t4plugl"}) {
        // The zip's directory and the gzip trailer stand at the end, so half of the bytes lacks
        // them in either container.
        const std::string whole = Pack(ext, {{"big.bin", std::string(200000, 'b')}, {"after.txt", "x"}});
        const std::string pkg = Package("cut." + ext, whole.substr(0, whole.size() / 2));
        EXPECT_FALSE(ExtractArchive(pkg, Target().string())) << ext;
        EXPECT_FALSE(fs::exists(Target())) << ext;
    }
}

TEST_F(PluginInstallerTest, AnUnknownKindOrAMissingFileIsRefused)
{
    // The extension decides whether a package is handled at all, and the message gives the full
    // path as it was passed in.
    const std::string rar = Package("pkg.rar", "Rar!");
    EXPECT_FALSE(ExtractArchive(rar, Target().string()));
    EXPECT_NE(log.Text().find("can't handle '" + rar + "'"), std::string::npos) << log.Text();
    // The kind is known here but the file does not exist; the target must not be made for it
    // either.
    EXPECT_FALSE(ExtractArchive((dir.Path() / "absent.t4plugw").string(), Target().string()));
    EXPECT_FALSE(fs::exists(Target()));
}

TEST_F(PluginInstallerTest, ALinkAlreadyInTheTargetIsNotFollowed)
{
    TempDir outside;
    fs::create_directories(Target());
    // Followed, this link would put the package's lib/a.so into the folder outside. The target
    // exists beforehand in this test, so the outside folder is checked instead of the target's
    // absence.
    fs::create_directory_symlink(outside.Path(), Target() / "lib");
    const std::string pkg = Package("pkg.t4plugw", Pack("t4plugw", kGoodEntries));
    EXPECT_FALSE(ExtractArchive(pkg, Target().string()));
    EXPECT_TRUE(fs::is_empty(outside.Path()));
    EXPECT_NE(log.Text().find("Cannot create file"), std::string::npos) << log.Text();
}

}  // namespace
