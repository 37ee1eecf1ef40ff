#pragma once
// Drives the small dialogs from a test: a real modal run under the virtual display, with the
// test's actions run inside it, buttons pressed as a user would, and a home of its own so that
// "Materials.txt" lands in a temporary user data directory.
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <wx/dialog.h>

#include <functional>
#include <string>

// What RunModal returns when the actions left the dialog open.
inline constexpr int kLeftOpen = -1;

// Shows the dialog modally, runs the actions inside the modal run and returns the result; a
// dialog the actions left open is ended with kLeftOpen.
int RunModal(wxDialog& dialog, const std::function<void()>& actions);

// Presses the dialog's button with that id.
void Press(wxDialog& dialog, int id);

// Every test gets a fresh home, the application's name and no toolkit assertions.
class SmallDialogTest : public testing::Test {
protected:
    // "Materials.txt" in the user data directory.
    std::string MaterialPath() const;
    void WriteMaterials(const std::string& bytes) const;
    std::string ReadMaterials() const;

    TempHome home;
};
