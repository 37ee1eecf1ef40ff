#pragma once
// The pictures of the tool dialogs, drawn when asked for.
#include <wx/bitmap.h>

namespace ToolPictures {

inline constexpr int kTapWidth = 288;
inline constexpr int kTapHeight = 108;

// "Bitmaps/tap.xpm": a tap lying along the picture, square drive on the left, shank, then the
// fluted thread with its chamfered point on the right. An empty bitmap for any other name.
wxBitmap FindBitmap(const wxString& name);

}  // namespace ToolPictures
