#pragma once
// A controller instance initialised on a profile inside a temporary home, cleaned up after
// the test.
#include "core/tvApi.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

class ControllerFixture : public ::testing::Test {
protected:
    static constexpr int kInstance = 0;

    void SetUp() override { ASSERT_EQ(tvCntlInit(ProfileBase().c_str(), kInstance), kInstance); }
    void TearDown() override { tvCntlCleanup(kInstance); }

    std::string ProfileBase() const { return (home.Path() / "Qls").string(); }
    std::filesystem::path ProfileFile() const { return home.Path() / "Qls.ini"; }
    // The profile file as written, or "" when it does not exist.
    std::string ProfileText() const;
    // Writes the profile file before the controller is initialised again.
    void WriteProfile(const std::string& text) const;
    // Cleans the instance up and initialises it again on the same profile.
    void Reinit();

    TempHome home;
};
