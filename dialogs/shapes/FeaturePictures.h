#pragma once
// The pictures of the engraving, thread, gear and spline dialogs, drawn when looked up.
#include <wx/bitmap.h>

namespace FeaturePictures {

// A V-shaped engraving tool over a grooved block: "Z Top" and "Z Depth" (300 x 300).
wxBitmap EngraveMeasure();
// A threaded bore with the cutter inside it, the major diameter marked (199 x 300).
wxBitmap InsideThread();
// A threaded boss with the cutter beside it, the minor diameter marked (224 x 300).
wxBitmap OutsideThread();
// A gear blank and a disc cutter on its arbor, stock and tool diameters marked (300 x 170).
wxBitmap Gear();
// The cutter in the middle and the four set-ups of the blank around it, numbered (133 x 218).
wxBitmap GearAxisLocation();
// The cutter at the blank's edge: the depth, the rapid height and one step (300 x 174).
wxBitmap GearCutDepth();
// A shaft along X with lengthwise slots from X1 to X2 and the slot width (300 x 300).
wxBitmap SplineShaft();
// An end mill over a slot in the stock with Z Top, Z Step and Z Depth, and an end view of the
// shaft with Y zero at its centre (300 x 300).
wxBitmap SplineDepths();

}  // namespace FeaturePictures
