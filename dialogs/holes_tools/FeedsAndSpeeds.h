#pragma once
// The cutting data the tool dialog works out for a milling tool from the job's material, the
// tool and the machine: the surface speed and chip load first, then from those (as the user
// sees or overrides them) the spindle speed, feed and plunge feed, held to the machine's maxima.
#include "operations/params/JobSetup.h"

#include <optional>

namespace FeedsAndSpeeds {

// Tool types, as ToolRecord::Type holds them.
enum ToolType { kHss = 0, kHssTin = 1, kCarbide = 2, kCarbideTin = 3 };

// The tool's diameter in the job's units (the tool's own units are 0 inch, 1 millimetre).
double DiameterInJobUnits(double diameter, int toolUnits, const JobSetup& job);

// The material's surface speed for the tool type, 100 for an unknown type: feet per minute
// in an inch job, metres per minute in a metric one.
double SurfaceSpeed(int toolType, const JobSetup& job);

// The chip load per tooth for a tool of that diameter (job units): a hundredth of the diameter,
// at most 0.01 inch (0.254 mm); a third of it for high-speed steel; times the material's feed
// factor, and never below 0.0001. None for a diameter that is not above 0.
std::optional<double> ChipLoad(double diameter, int toolType, const JobSetup& job);

struct Cutting {
    double speed;   // spindle speed, revolutions per minute, held to the machine's maximum
    double feed;    // from that speed
    double plunge;  // from the feed before the machine's maximum holds it, at least 0.01
};

// From the surface speed and chip load as shown, and the number of flutes. None for a diameter
// that is not above 0.
std::optional<Cutting> Compute(double diameter, double surfaceSpeed, double chipLoad, int flutes, const JobSetup& job);

// The decimals the dialogs show the spindle speed and the plunge feed with (the feed's depend
// on the dialog).
inline constexpr int kSpeedDecimals = 0;
inline constexpr int kPlungeDecimals = 2;

// The largest number of that many decimals not above the maximum: what a field shows for it,
// so that the value offered is one the machine's checks accept.
double ShownMaximum(double maximum, int decimals);
// A value as the dialogs show it: the shown maximum when it is at or above that.
double Limited(double value, double maximum, int decimals);
// Whether a value reaches the shown maximum, and is shown in red.
bool AtMaximum(double value, double maximum, int decimals);

}  // namespace FeedsAndSpeeds
