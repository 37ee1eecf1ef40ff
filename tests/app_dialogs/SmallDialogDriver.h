#pragma once
// The small dialogs' tests: each with a home of its own so that "Materials.txt" lands in a
// temporary user data directory; the dialogs run through the dialog driver.
#include "tests/support/DialogDriver.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <string>

// Every test gets a fresh home, the application's name and no toolkit assertions.
class SmallDialogTest : public testing::Test {
protected:
    // "Materials.txt" in the user data directory.
    std::string MaterialPath() const;
    void WriteMaterials(const std::string& bytes) const;
    std::string ReadMaterials() const;

    TempHome home;
};
