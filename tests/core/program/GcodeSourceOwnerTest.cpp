// A program source needs two things of its owner and nothing else: the folder whose
// "Subroutines" holds the sub-program files, and an error list. These tests give it an owner
// that is no controller.
#include "core/program/GcodeFile.h"
#include "core/program/GcodeString.h"
#include "core/program/GcodeSourceOwner.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

// Stands in for a controller by implementing the two calls a source makes on its owner. The folder
// is a member because GetTorvoDir returns a reference, which has to outlive the call.
class FolderAndErrors : public GcodeSourceOwner {
public:
    explicit FolderAndErrors(const std::filesystem::path& folder) : folder(folder.string()) {}
    const wxString& GetTorvoDir() const override { return folder; }
    int SetLastError(const wxString& text) override
    {
        errors.push_back(text);
        return 0;
    }

    wxString folder;
    std::vector<wxString> errors;
};

class GcodeSourceOwnerTest : public testing::Test {
protected:
    GcodeSourceOwnerTest() { std::filesystem::create_directory(dir.Path() / "Subroutines"); }

    TempDir dir;
    // Must stay declared after dir: members are initialised in declaration order, and this
    // initialiser reads dir.Path().
    FolderAndErrors owner{dir.Path()};
};

TEST_F(GcodeSourceOwnerTest, SubProgramFilesAreFoundInTheOwnersFolder)
{
    dir.Write("Subroutines/O1000", "O1000\nG1 X1\nM99\n");
    GcodeString program(&owner);
    program.SetText("M98 P1000\nM30\n");
    EXPECT_EQ(program.HasSub("O", 1000, -1, 0), 1);
    // A number without a file gives -1 and, as the next check shows, leaves the error list empty.
    EXPECT_EQ(program.HasSub("O", 2000, -1, 0), -1);
    EXPECT_TRUE(owner.errors.empty());
}

TEST_F(GcodeSourceOwnerTest, WhyAFileCannotBeReadGoesToTheOwner)
{
    GcodeFile file(&owner);
    EXPECT_EQ(file.Open(dir.Write("empty.tap", ""), true), -5);
    EXPECT_EQ(owner.errors, (std::vector<wxString>{"file is empty"}));
}

TEST_F(GcodeSourceOwnerTest, WithoutAnOwnerNoSubProgramFileIsLookedForAndNothingIsReported)
{
    dir.Write("Subroutines/O1000", "O1000\nM99\n");
    GcodeString program(nullptr);
    program.SetText("M98 P1000\nM30\n");
    // O1000 exists on disk here, so the -1 comes from the null owner: there is no folder to
    // search.
    EXPECT_EQ(program.HasSub("O", 1000, -1, 0), -1);
    GcodeFile file(nullptr);
    // The code for an empty file is the same -5 as with an owner; just the message has nowhere to
    // go.
    EXPECT_EQ(file.Open(dir.Write("empty.tap", ""), true), -5);
}

}  // namespace
