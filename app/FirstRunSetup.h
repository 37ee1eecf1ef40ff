#pragma once
// First-run set-up: the user's data folder with copies of the shipped settings, material table,
// tool tables and fonts, and the document folders for jobs and G-code.
#include "app/AppFolders.h"

// Copies only what is missing: an existing "ToolTable" or "Fonts" folder is never refilled.
// False (after the box "Unable to copy INI") when the settings file could not be copied; then
// nothing after it is done.
bool RunFirstRunSetup(const AppFolders& folders);
