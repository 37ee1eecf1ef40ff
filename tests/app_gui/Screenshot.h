#pragma once
// Saves what a shown top-level window looks like on the screen, as a PNG file: the toolkit's
// screen device context reads nothing back on GTK 3, so the picture comes from GDK.
#include <string>

class wxWindow;

bool SaveScreenshot(wxWindow& window, const std::string& path);
