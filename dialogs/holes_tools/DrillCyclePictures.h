#pragma once
// The pictures of the hole cycles' Z values, built into the program: 300 x 300, one for the
// drilling cycles, one for milled holes and one for tapping.
#include "dialogs/holes_tools/DrillCycle.h"

#include <wx/bitmap.h>

namespace DrillCyclePictures {

// "Bitmaps/DRILLMEASURE.xpm", "Bitmaps/HOLEMILL.xpm" and "Bitmaps/TAPMEASURE.xpm"; an empty
// bitmap for any other name.
wxBitmap FindBitmap(const wxString& name);
const char* NameOf(DrillCycle::Picture picture);

}  // namespace DrillCyclePictures
