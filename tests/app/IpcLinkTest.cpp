// The controller link: where it finds the controller's library, which files it passes over,
// and what its calls answer with and without a library.
#include "app/IpcLink.h"
#include "tests/app/ControllerStandIn.h"
#include "tests/support/CaseName.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using test_cases::PrintTo;

// One copy of the library to place before the search. The default 0755 lets only the owner write
// to it, which the search accepts.
struct Library {
    std::string folder;  // below the test's folder
    fs::perms perms = fs::perms(0755);
};

struct WalkCase {
    const char* name;
    std::vector<Library> libraries;
    std::string searchFrom;  // below the test's folder, unless given as it stands
    std::string foundIn;     // below the test's folder; empty: not found
    std::string logged;      // a text the log must hold; empty: nothing logged
    bool asGiven = false;
};

// Each name fits Linux's limit of 255 bytes for one name, but joined by a slash they make 431
// characters below the root.
const std::string kLong(200, 'x');
const std::string kLonger(230, 'y');

class IpcLinkWalk : public testing::TestWithParam<WalkCase> {};

TEST_P(IpcLinkWalk, FindsTheNearestTrustedLibraryUpToTheRoot)
{
    const WalkCase& c = GetParam();
    TempDir dir;
    // The search answers with canonical paths, so the expected ones must start from the canonical
    // root or a temporary folder behind a link would not match.
    const fs::path root = fs::canonical(dir.Path());
    for (const Library& l : c.libraries) ControllerStandIn::CopyTo(root / l.folder, CONTROLLER_STANDIN, l.perms);
    // The absent and the relative folder must reach the link unchanged; joining them to the root
    // would alter what is tested.
    std::string from = c.asGiven ? c.searchFrom : (root / c.searchFrom).string();
    if (c.searchFrom.ends_with("/") && !from.ends_with("/")) from += "/";

    // Capturing starts before the link exists, so that whatever the search logs is held.
    LogCapture log;
    IpcLink link;
    link.SetSearchDir(from.c_str());
    // An empty foundIn means not found, so this table cannot expect a library in the root itself;
    // the test of the overlong candidate covers that.
    const std::string expected = c.foundIn.empty() ? "" : (root / c.foundIn / IpcLink::LibraryName()).string();
    EXPECT_EQ(link.FindLibrary(), expected);
    if (c.logged.empty())
        EXPECT_EQ(log.Text(), "");
    else
        EXPECT_NE(log.Text().find(c.logged), std::string::npos) << log.Text();
}

// Where a copy is passed over, a second one higher up shows whether the walk goes on. Mode 0757
// lets others write, and the search goes up to ctl; 0775 lets the group write, and with no other
// copy nothing is found. For the overlong folder a copy waits in the root and must not be found: a
// search folder that is too long ends the search.
INSTANTIATE_TEST_SUITE_P(
    Layouts, IpcLinkWalk,
    testing::Values(
        WalkCase{"in the folder itself", {{"ctl/profiles/mill"}, {"ctl"}}, "ctl/profiles/mill", "ctl/profiles/mill", ""},
        WalkCase{"three folders up", {{"ctl"}}, "ctl/profiles/mill/dizi", "ctl", ""},
        WalkCase{"nowhere up to the root", {{"beside/ctl"}}, "ctl/profiles", "", ""},
        WalkCase{"from a folder outside any tree", {}, "/devizev-absent-folder/a/b", "", "", true},
        WalkCase{"trailing slash searches that folder first", {{"ctl/profiles"}, {"ctl"}}, "ctl/profiles/",
                 "ctl/profiles", ""},
        WalkCase{"writable by others is passed over", {{"ctl/profiles", fs::perms(0757)}, {"ctl"}},
                 "ctl/profiles", "ctl", "may be changed by other users"},
        WalkCase{"writable by the group is passed over", {{"ctl", fs::perms(0775)}}, "ctl", "",
                 "may be changed by other users"},
        WalkCase{"folder longer than the limit finds nothing", {{kLonger + "/" + kLong}, {""}},
                 kLonger + "/" + kLong, "", "too long"},
        WalkCase{"relative folder finds nothing", {}, "relative/ctl", "", "not an absolute path", true}),
    CaseName<WalkCase>);

TEST(IpcLink, ACandidateTooLongIsSkippedAndTheWalkGoesOn)
{
    TempDir dir;
    const fs::path root = fs::canonical(dir.Path());
    // The length is chosen so that the folder still fits the limit while the folder with the
    // library's name does not. The temporary root's length counts too, so both sides are asserted
    // before the search.
    const fs::path deep = root / std::string(228, 'd');
    ASSERT_GT((deep / IpcLink::LibraryName()).string().size(), IpcLink::kMaxPath);
    ASSERT_LE(deep.string().size(), IpcLink::kMaxPath);
    ControllerStandIn::CopyTo(deep);
    ControllerStandIn::CopyTo(root);
    IpcLink link;
    link.SetSearchDir(deep.c_str());
    EXPECT_EQ(link.FindLibrary(), (root / IpcLink::LibraryName()).string());
}

TEST(IpcLink, AFolderReachedThroughALinkYieldsTheCanonicalPath)
{
    TempDir dir;
    const fs::path root = fs::canonical(dir.Path());
    ControllerStandIn::CopyTo(root / "real");
    // Only the real folder gets a copy. The path returned must name it and not the alias the
    // search started from.
    fs::create_directory_symlink(root / "real", root / "alias");
    IpcLink link;
    link.SetSearchDir((root / "alias").c_str());
    EXPECT_EQ(link.FindLibrary(), (root / "real" / IpcLink::LibraryName()).string());
}

TEST(IpcLink, ALibraryOfAnotherUserIsPassedOver)
{
    if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
    TempDir dir;
    const fs::path root = fs::canonical(dir.Path());
    const fs::path copy = ControllerStandIn::CopyTo(root / "ctl");
    ControllerStandIn::CopyTo(root);
    // The copy keeps mode 0755, so its owner is the only reason to pass it over. The copy in the
    // root still belongs to the user running the test and is found instead.
    ASSERT_EQ(chown(copy.c_str(), 65534, 65534), 0);
    LogCapture log;
    IpcLink link;
    link.SetSearchDir((root / "ctl").c_str());
    EXPECT_EQ(link.FindLibrary(), (root / IpcLink::LibraryName()).string());
    EXPECT_NE(log.Text().find("belongs to another user"), std::string::npos) << log.Text();
}

TEST(IpcLink, WithoutALibraryEveryCallAnswersUnavailable)
{
    IpcLink link;
    // A value the call could not plausibly leave by chance: 12 must still stand after the failed
    // GetState.
    int state = 12;
    EXPECT_EQ(link.CloseGcodeFile(0), IpcLink::kUnavailable);
    EXPECT_EQ(link.GetState(0, &state), IpcLink::kUnavailable);
    EXPECT_EQ(state, 12);
    EXPECT_EQ(link.LoadGcodeFile(0, "/x.tap"), IpcLink::kUnavailable);
    link.SetSearchDir(nullptr);  // changes nothing
    EXPECT_FALSE(link.LoadLibrary());
}

TEST(IpcLink, CallsReachTheLibraryFoundAndItStaysLoaded)
{
    TempDir dir;
    const fs::path root = fs::canonical(dir.Path());
    const fs::path copy = ControllerStandIn::CopyTo(root / "ctl");
    IpcLink link;
    // Only ctl was made. The two folders below it do not exist, and the walk must still climb from
    // them.
    link.SetSearchDir((root / "ctl" / "profiles" / "mill").c_str());
    ASSERT_TRUE(link.LoadLibrary());
    // Opening the same file again in one process reaches the library the link has loaded, so the
    // answers set here are the ones the link gets. This must happen before the file is removed.
    ControllerStandIn::Controls controls(copy);
    ASSERT_TRUE(controls.IsOpen());
    controls.AnswerState(3, 0);
    int state = -1;
    EXPECT_EQ(link.CloseGcodeFile(0), 0);
    EXPECT_EQ(link.GetState(0, &state), 0);
    EXPECT_EQ(state, 3);
    EXPECT_EQ(link.LoadGcodeFile(0, "/jobs/part.tap"), 0);
    EXPECT_EQ(controls.Calls(), "close 0\nstate 0\nload 0 /jobs/part.tap\n");

    // Neither a new folder nor the file's removal makes it search again.
    fs::remove(copy);
    link.SetSearchDir("");
    controls.ClearCalls();
    EXPECT_EQ(link.CloseGcodeFile(0), 0);
    EXPECT_EQ(controls.Calls(), "close 0\n");
}

TEST(IpcLink, ALibraryLackingAFunctionIsNotUsed)
{
    TempDir dir;
    const fs::path root = fs::canonical(dir.Path());
    // This build lacks one function. The load fails as a whole, so even CloseGcodeFile answers
    // unavailable.
    ControllerStandIn::CopyTo(root / "partial", CONTROLLER_STANDIN_PARTIAL);
    LogCapture log;
    IpcLink link;
    link.SetSearchDir((root / "partial").c_str());
    EXPECT_FALSE(link.LoadLibrary());
    EXPECT_EQ(link.CloseGcodeFile(0), IpcLink::kUnavailable);
    EXPECT_NE(log.Text().find("has no function tvToolPathGenerate"), std::string::npos) << log.Text();
}

}  // namespace
