// The machine settings the controller loads from its profile and saves back.
#include "common/ConfigFile.h"
#include "core/controller/Controller.h"
#include "core/exec/TrajectoryControl.h"

#include <wx/intl.h>

namespace {
// Group and key names are looked up literally, so they must keep the spelling used here; a
// respelled one would miss the stored value and load the default.
const char* const kDefaultMode = "DefaultMode";
const char* const kPreferences = "Preferences";
const char* const kToolpath = "Toolpath";
const char* const kStats = "Stats";
const char* const kRotaryAxis = "ARotoryAxisPosition";
const char* const kAxisDistance[6] = {"DistanceX", "DistanceY", "DistanceZ",
                                      "DistanceA", "DistanceB", "DistanceC"};
const char* const kRotaryAxisKeys[3] = {"XAxis", "YAxis", "ZAxis"};

// Ranges count from 0, so the first group is "SpindleRange0".
wxString RangeGroup(int range)
{
    return wxString::Format("SpindleRange%i", range);
}

// One double of a "SpindleRange%i" group with the spindle's accessors and its default.
struct RangeKey {
    const char* key;
    // The getter delivers its value through the reference; the int results of both accessors are
    // not looked at in this file.
    int (Spindle::*get)(int, double&);
    int (Spindle::*set)(int, double);
    double fallback;
};
// LoadSettings and SaveSettings both walk this table, so a key added here is loaded and saved
// without further code. The ratio defaults to 1, since the spindle refuses 0.
const RangeKey kRangeKeys[] = {
    {"AccelTime", &Spindle::GetAccelTime, &Spindle::SetAccelTime, 0.0},
    {"DecelTime", &Spindle::GetDecelTime, &Spindle::SetDecelTime, 0.0},
    {"FeedbackRatio", &Spindle::GetFeedbackRatio, &Spindle::SetFeedbackRatio, 1.0},
    {"MaxRPM", &Spindle::GetMaxRPM, &Spindle::SetMaxRPM, 0.0},
    {"MinRPM", &Spindle::GetMinRPM, &Spindle::SetMinRPM, 0.0},
};

// One colour of the "Toolpath" group with its place in the controller.
struct ColorKey {
    const char* key;
    // Each colour is an atomic of its own. A reader during a load can see some new and some old
    // colours, but no half-written one.
    std::atomic<int> ToolPathColors::*field;
    int fallback;
};
// Shared by load and save, as the range table is; the fallback applies only while the profile
// lacks the key.
const ColorKey kColorKeys[] = {
    {"BackgroundTopColor", &ToolPathColors::background_top, 16751392},
    {"BackgroundBottomColor", &ToolPathColors::background_bottom, 16442558},
    {"RapidColor", &ToolPathColors::rapid, 255},
    {"LineColor", &ToolPathColors::line, 65312},
    {"ArcColor", &ToolPathColors::arc, 2546003},
    {"HighlightColor", &ToolPathColors::highlight, 16118725},
    {"AxisColor", &ToolPathColors::axis, 255},
    {"LimitColor", &ToolPathColors::limit, 65535},
};

// The rotary rollover preferences, each a flag of the defaults and of the machine state.
struct RolloverKey {
    const char* key;
    bool GcodeDefaults::*field;
    bool MachineStateValues::*state_flag;
};
// Each row names two flags because LoadGcodeDefaults sets both from one profile value, while
// SaveSettings writes back the one in the defaults.
const RolloverKey kRolloverKeys[] = {
    {"AxisRolloverA", &GcodeDefaults::rollover_a, &MachineStateValues::rollover_a},
    {"AxisRolloverB", &GcodeDefaults::rollover_b, &MachineStateValues::rollover_b},
    {"AxisRolloverC", &GcodeDefaults::rollover_c, &MachineStateValues::rollover_c},
};
}  // namespace

// Takes only the profile lock, inside the getters. It writes the defaults and the machine state
// directly, so a caller on a running controller has to hold the state lock.
int Controller::LoadGcodeDefaults()
{
    const int millMode = ProfileGetInt(kDefaultMode, "MillMode", 1);
    // MillMode only supplies the fallback for ControlMode: 1 gives 0, any other value gives 1. A
    // stored ControlMode decides alone. With neither key present the result is mode 0.
    const int controlMode = ProfileGetInt(kDefaultMode, "ControlMode", millMode == 1 ? 0 : 1);
    machine_state.machine_mode = controlMode;
    machine_state.diameter_mode = controlMode == 1;
    // Modes 1 and 2 share the G18 and G99 defaults and have no default tool offset code, but only
    // mode 1 switches diameter mode on.
    const bool millLike = controlMode != 1 && controlMode != 2;

    // Only an exact 1 switches a rollover on. A missing key counts as 1, while 0 or 2 switches it
    // off.
    for (const RolloverKey& rollover : kRolloverKeys) {
        gcode_defaults.*rollover.field = ProfileGetInt(kPreferences, rollover.key, 1) == 1;
        machine_state.*rollover.state_flag = gcode_defaults.*rollover.field;
    }

    // The defaults line is the modal codes one after the other, without separators.
    const wxString units = ProfileGetString(kDefaultMode, "UnitsMode", "G20");
    // The order of the rows is the order of the codes in the line. With an empty profile in mode 0
    // the line becomes "G0G17G90.1G94G20G40G49G50G54G64G97G69"; in mode 1, G18 and G99 replace G17
    // and G94, and G49 is left out.
    const struct {
        const char* key;
        wxString fallback;
    } modal[] = {
        {"MotionMode", "G0"},
        {"Plane", millLike ? "G17" : "G18"},
        {"CenterMode", "G90.1"},
        // The lathe's feed per revolution is G99; it knows no G95.
        {"FeedMode", millLike ? "G94" : "G99"},
        {"UnitsMode", "G20"},
        {"CutterComp", "G40"},
        {"ToolOffset", millLike ? "G49" : ""},
        {"Scale", "G50"},
        {"FixtureOffest", "G54"},
        {"CVMode", "G64"},
        {"SpindleMode", "G97"},
        {"RotationMode", "G69"},
    };
    // The line is built by appending, so without the clear a reload would add the codes a second
    // time.
    gcode_defaults.defaults_line.clear();
    for (const auto& entry : modal) gcode_defaults.defaults_line += ProfileGetString(kDefaultMode, entry.key, entry.fallback);

    // The keys count from 1, the array from 0: "UserDefaults1" fills user_lines[0].
    const char* const userFallbacks[4] = {"G52 X0 Y0 Z0 A0 B0 C0", "G92.1", "", ""};
    for (int i = 0; i < 4; ++i)
        gcode_defaults.user_lines[i] = ProfileGetString(kDefaultMode, wxString::Format("UserDefaults%d", i + 1), userFallbacks[i]);

    // The units code only chooses the fallback: G20 gives 200, anything else 210. A stored
    // SetupUnits is taken as it stands, even if it disagrees with UnitsMode.
    gcode_defaults.setup_units = ProfileGetInt(kPreferences, "SetupUnits", units == "G20" ? 200 : 210);
    return 0;
}

// Missing counters start from 0. SaveSettings writes the same keys, so saving before this has run
// would replace the stored totals with whatever the members hold.
void Controller::LoadStatistics()
{
    spindle.SetSpindleHours(ProfileGetDouble(kStats, "SpindleHours", 0.0));
    statistics.total_hours = ProfileGetDouble(kStats, "TotalHours", 0.0);
    for (int axis = 0; axis < 6; ++axis) statistics.distance[axis] = ProfileGetDouble(kStats, kAxisDistance[axis], 0.0);
    statistics.m3 = ProfileGetInt(kStats, "M3", 0);
    statistics.m4 = ProfileGetInt(kStats, "M4", 0);
    statistics.m6 = ProfileGetInt(kStats, "M6", 0);
}

// Needs the trajectory control and its Traj to exist, as both are used without a check. The G-code
// defaults and the statistics are not read here; they have loaders of their own.
void Controller::LoadSettings()
{
    for (const ColorKey& color : kColorKeys) colors.*color.field = ProfileGetInt(kToolpath, color.key, color.fallback);
    // Any positive number shows the limit; SaveSettings writes it back as 1 or 0.
    colors.show_limit = ProfileGetInt(kToolpath, "ShowLimit", 0) > 0;

    // Flags compared with 1 treat any other number as off, unlike those further down that test for
    // not 0, where 2 or -1 also means on.
    preferences.disable_vbo_toolpath = ProfileGetInt(kPreferences, "DisableVboToolPath", 0) == 1;
    preferences.spindle_delay = ProfileGetDouble(kPreferences, "SpindleDelay", 1.0);
    preferences.coolant_delay = ProfileGetDouble(kPreferences, "CoolantDelay", 1.0);
    preferences.mist_delay = ProfileGetDouble(kPreferences, "MistDelay", 1.0);
    preferences.comments_in_messages = ProfileGetInt(kPreferences, "CommentsInMessages", 0) == 1;
    preferences.deref_axes_in_estop = ProfileGetInt(kPreferences, "DerefAxesInEstop", 0) == 1;
    preferences.stop_is_controlled = ProfileGetInt(kPreferences, "StopIsControlled", 1) == 1;
    for (int axis = 0; axis < 3; ++axis)
        preferences.rotary_axis_position[axis] = ProfileGetDouble(kRotaryAxis, kRotaryAxisKeys[axis], 0.0);
    preferences.rotation_about = ProfileGetInt(kRotaryAxis, "RotationAbout", -1);

    // A value the spindle refuses (a negative speed, a ratio of 0 or less) keeps the range's
    // previous value.
    for (int range = 0; range < Spindle::kRangeCount; ++range) {
        const wxString group = RangeGroup(range);
        // The setters' results are dropped, so a refused value raises no message.
        for (const RangeKey& field : kRangeKeys) (spindle.*field.set)(range, ProfileGetDouble(group, field.key, field.fallback));
        spindle.SetReverse(range, ProfileGetInt(group, "Reversed", 0) != 0);
    }
    spindle.SetMotorMaxRPM(ProfileGetDouble(kPreferences, "MotorMaxRPM", 3600.0));
    preferences.enable_step_dir_rtap = ProfileGetInt(kPreferences, "EnableStepDirRtap", 0) != 0;
    spindle.SetStabilizeWait(ProfileGetInt(kPreferences, "EnableSpindleStabilizeWait", 0) != 0);
    // The profile holds a percentage, the spindle takes a fraction: the default 10 becomes 0.1.
    spindle.SetStabilizeTolerance(ProfileGetInt(kPreferences, "SpindleStabilizeWaitPercent", 10) / 100.0);

    trajectory->SetLookAhead(ProfileGetInt(kPreferences, "LookAhead", 20), false);
    Traj* traj = trajectory->GetTraj();
    // The switch and the angle are separate keys: an angle in the profile is handed over even
    // while the stop is off.
    traj->SetCvAngleStopEnabled(ProfileGetInt(kPreferences, "UseCvAnlgeStop", 0) > 0);
    traj->SetCvAngleStop(ProfileGetDouble(kPreferences, "CvAnlgeStopDeg", 0.0));
    traj->SetCvDistanceEnabled(ProfileGetInt(kPreferences, "UseCvDistance", 0) > 0);
}

// Writes the current settings into the profile object and then flushes it to disk. It covers only
// part of what LoadSettings reads: LookAhead, the Cv keys and the spindle stabilize keys, among
// others, are not written, so the profile keeps the values it has for them.
bool Controller::SaveSettings()
{
    for (const ColorKey& color : kColorKeys) ProfileWriteInt(kToolpath, color.key, colors.*color.field);
    ProfileWriteInt(kToolpath, "ShowLimit", colors.show_limit);

    ProfileWriteDouble(kPreferences, "SpindleDelay", preferences.spindle_delay);
    ProfileWriteDouble(kPreferences, "CoolantDelay", preferences.coolant_delay);
    ProfileWriteDouble(kPreferences, "MistDelay", preferences.mist_delay);
    for (const RolloverKey& rollover : kRolloverKeys) {
        // The flag is copied under the state lock and written after its release, so the state lock
        // is not held while ProfileWriteInt waits for the profile lock.
        bool on = false;
        {
            // Leaving the configuration reloads the defaults under the state lock.
            const qlMutexLocker lock(&state_mutex);
            on = gcode_defaults.*rollover.field;
        }
        ProfileWriteInt(kPreferences, rollover.key, on);
    }

    // The values come from the spindle, not from what was loaded. If a range refused a profile
    // value at load, saving replaces that value with the one the spindle kept.
    for (int range = 0; range < Spindle::kRangeCount; ++range) {
        const wxString group = RangeGroup(range);
        for (const RangeKey& field : kRangeKeys) {
            // Written as 0 if the getter leaves it untouched.
            double value = 0.0;
            (spindle.*field.get)(range, value);
            ProfileWriteDouble(group, field.key, value);
        }
        bool reversed = false;
        spindle.GetReverse(range, reversed);
        ProfileWriteInt(group, "Reversed", reversed);
    }
    double motorMax = 0.0;
    spindle.GetMotorMaxRPM(motorMax);
    ProfileWriteDouble(kPreferences, "MotorMaxRPM", motorMax);

    ProfileWriteDouble(kStats, "TotalHours", statistics.total_hours);
    ProfileWriteDouble(kStats, "SpindleHours", spindle.GetSpindleHours());
    // Axes 0 to 5 are X, Y, Z, A, B and C, in the order of kAxisDistance; LoadStatistics uses the
    // same order.
    for (int axis = 0; axis < 6; ++axis) ProfileWriteDouble(kStats, kAxisDistance[axis], statistics.distance[axis]);
    ProfileWriteInt(kStats, "M3", statistics.m3);
    ProfileWriteInt(kStats, "M4", statistics.m4);
    ProfileWriteInt(kStats, "M6", statistics.m6);

    for (int axis = 0; axis < 3; ++axis)
        ProfileWriteDouble(kRotaryAxis, kRotaryAxisKeys[axis], preferences.rotary_axis_position[axis]);
    ProfileWriteInt(kRotaryAxis, "RotationAbout", preferences.rotation_about);

    // Starts as true, so a controller without a profile reports success: its writes did nothing
    // and there is nothing to flush.
    bool flushed = true;
    std::string reason;
    {
        qlMutexLocker lock(&profile_mutex);
        if (profile) flushed = profile->Flush();
        // Reached with false only after a flush was tried, so profile is not null here. The text
        // is copied under the same lock as the flush, before another thread can use the profile,
        // and is reported after the lock is released.
        if (!flushed) reason = profile->Error();
    }
    if (!flushed)
        SetLastError(wxString::Format(_("Profile could not be saved: %s: %s"), profile_name + ".ini",
                                      wxString::FromUTF8(reason)));
    return flushed;
}
