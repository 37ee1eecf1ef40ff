#pragma once
// The machine settings a controller loads from its profile and saves back, grouped as the
// profile groups them.
#include <wx/string.h>

#include <array>

// G-code defaults of the "DefaultMode" group and the rotary and unit preferences that go with
// them; loaded once per initialisation and never saved.
struct GcodeDefaults {
    wxString defaults_line;               // the modal defaults, e.g. G0G17G90.1G94G20G40G49G50G54G64G97G69
    std::array<wxString, 4> user_lines;   // UserDefaults1 to UserDefaults4
    // Rotary axes go to the nearest equivalent angle unless the profile says 0.
    bool rollover_a = true;
    bool rollover_b = true;
    bool rollover_c = true;
    int setup_units = 200;                // 200 inch, 210 millimetre
};

// Tool-path colours (24-bit) and the draw-limits switch of the "Toolpath" group.
struct ToolPathColors {
    int background_top = 0x2F74B9;
    int background_bottom = 0xB9D5EE;
    int rapid = 0xFF0000;
    int line = 0x19FF80;
    int arc = 0x00FF00;
    int highlight = 0xFFFFFF;
    int axis = 0;
    int limit = 0;
    bool show_limit = false;
};

// The "Preferences" and "ARotoryAxisPosition" values the controller keeps.
struct MachinePreferences {
    bool disable_vbo_toolpath = false;
    double spindle_delay = 1.0;
    double coolant_delay = 0.0;
    double mist_delay = 0.0;
    bool comments_in_messages = false;
    bool deref_axes_in_estop = false;
    bool stop_is_controlled = true;
    bool enable_step_dir_rtap = false;
    std::array<double, 3> rotary_axis_position{};  // X, Y, Z
    int rotation_about = -1;                        // axis the rotary axis turns about
};

// The "Stats" group.
struct MachineStatistics {
    double total_hours = 0.0;
    std::array<double, 6> distance{};  // travelled on X, Y, Z, A, B, C
    int m3 = 0;
    int m4 = 0;
    int m6 = 0;
};
