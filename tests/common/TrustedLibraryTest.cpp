/*
 * Checks which library files are accepted for loading, judged by permissions, ownership and file
 * type. The parameterised cases build a library in its own folder, set the modes of both and
 * compare the verdict and the reason. The separate tests cover links, things that are not regular
 * files, missing paths and a foreign owner. An accepted library is answered with its canonical
 * path, a refused one with an empty result and a reason.
 */
#include "common/TrustedLibrary.h"
#include "tests/support/CaseName.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

using test_cases::PrintTo;

struct TrustCase {
    const char* name;
    fs::perms file;
    fs::perms folder;
    const char* reason;  // empty: trusted
};

class TrustedLibraryCheck : public testing::TestWithParam<TrustCase> {};

TEST_P(TrustedLibraryCheck, TrustsOnlyWhatNobodyElseCanChangeOrSwap)
{
    const TrustCase& c = GetParam();
    TempDir dir;
    // The temporary folder may itself be reached through a link, so it is resolved first;
    // otherwise the canonical path compared below could differ.
    const fs::path folder = fs::canonical(dir.Path()) / "lib";
    fs::create_directory(folder);
    const std::string library = dir.Write("lib/libx.so", "ELF");
    // Modes are set explicitly after creation because the umask would otherwise strip bits such as
    // group write.
    fs::permissions(library, c.file);
    fs::permissions(folder, c.folder);
    std::string reason;
    const auto trusted = TrustedLibrary::Check(library, reason);
    if (std::string(c.reason).empty()) {
        // ASSERT, not EXPECT, since the next line dereferences the result.
        ASSERT_TRUE(trusted) << reason;
        EXPECT_EQ(*trusted, (folder / "libx.so").string());
    } else {
        EXPECT_FALSE(trusted);
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    }
}

// In a sticky folder only the owner of the entry, the owner of the folder or root may rename or
// delete it. Mode 01777 therefore passes where 0777 is refused.
INSTANTIATE_TEST_SUITE_P(
    Permissions, TrustedLibraryCheck,
    testing::Values(TrustCase{"private file and folder", fs::perms(0600), fs::perms(0700), ""},
                    TrustCase{"readable by all", fs::perms(0755), fs::perms(0755), ""},
                    TrustCase{"file writable by the group", fs::perms(0664), fs::perms(0755), "may be changed"},
                    TrustCase{"file writable by others", fs::perms(0646), fs::perms(0755), "may be changed"},
                    TrustCase{"folder writable by others", fs::perms(0644), fs::perms(0777),
                              "the folder \""},
                    TrustCase{"sticky folder writable by others", fs::perms(0644), fs::perms(01777), ""}),
    CaseName<TrustCase>);

TEST(TrustedLibrary, AnswersTheCanonicalPathAndRefusesWhatIsNoFile)
{
    TempDir dir;
    const fs::path root = fs::canonical(dir.Path());
    dir.Write("libx.so", "ELF");
    fs::create_directory(root / "sub");
    fs::create_symlink(root / "libx.so", root / "sub" / "alias.so");
    std::string reason;
    // The path goes through ".." and a link in another folder, yet the answer must name the real
    // file.
    EXPECT_EQ(TrustedLibrary::Check((root / "sub" / ".." / "sub" / "alias.so").string(), reason),
              (root / "libx.so").string());
    EXPECT_FALSE(TrustedLibrary::Check((root / "sub").string(), reason));
    EXPECT_NE(reason.find("is not a regular file"), std::string::npos) << reason;
    EXPECT_FALSE(TrustedLibrary::Check((root / "absent.so").string(), reason));
    EXPECT_NE(reason.find("does not exist"), std::string::npos) << reason;
}

TEST(TrustedLibrary, RefusesAFileOfAnotherUser)
{
    if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
    TempDir dir;
    const std::string library = dir.Write("libx.so", "ELF");
    ASSERT_EQ(chown(library.c_str(), 65534, 65534), 0);
    std::string reason;
    EXPECT_FALSE(TrustedLibrary::Check(library, reason));
    EXPECT_NE(reason.find("belongs to another user"), std::string::npos) << reason;
}

}  // namespace
