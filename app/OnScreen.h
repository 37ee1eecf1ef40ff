#pragma once
// Keeps a window wholly on the display it stands on: a window past an edge (a size or place
// remembered from a larger screen, or a size grown to its contents) is moved and, if need be,
// shrunk into the display's work area.
class wxTopLevelWindow;

void KeepOnScreen(wxTopLevelWindow& window);
