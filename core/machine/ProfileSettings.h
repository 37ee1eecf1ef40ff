#pragma once
// The machine settings a controller loads from its profile and saves back, grouped as the
// profile groups them.
#include <wx/string.h>

#include <array>
#include <atomic>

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

// Tool-path colours (24-bit) and the draw-limits switch of the "Toolpath" group. Setters and
// getters on any thread, and the paint, each take one value at a time.
struct ToolPathColors {
    std::atomic<int> background_top{0x2F74B9};
    std::atomic<int> background_bottom{0xB9D5EE};
    std::atomic<int> rapid{0xFF0000};
    std::atomic<int> line{0x19FF80};
    std::atomic<int> arc{0x00FF00};
    std::atomic<int> highlight{0xFFFFFF};
    std::atomic<int> axis{0};
    std::atomic<int> limit{0};
    std::atomic<bool> show_limit{false};
};

// The "Preferences" and "ARotoryAxisPosition" values the controller keeps. Leaving the
// configuration reloads them while other threads read them: each is read on its own.
struct MachinePreferences {
    std::atomic<bool> disable_vbo_toolpath{false};
    std::atomic<double> spindle_delay{1.0};
    std::atomic<double> coolant_delay{0.0};
    std::atomic<double> mist_delay{0.0};
    std::atomic<bool> comments_in_messages{false};
    std::atomic<bool> deref_axes_in_estop{false};
    std::atomic<bool> stop_is_controlled{true};
    std::atomic<bool> enable_step_dir_rtap{false};
    std::array<std::atomic<double>, 3> rotary_axis_position{};  // X, Y, Z
    std::atomic<int> rotation_about{-1};                        // axis the rotary axis turns about

    std::array<double, 3> RotaryAxisPosition() const
    {
        return {rotary_axis_position[0], rotary_axis_position[1], rotary_axis_position[2]};
    }
};

// The "Stats" group.
struct MachineStatistics {
    double total_hours = 0.0;
    std::array<double, 6> distance{};  // travelled on X, Y, Z, A, B, C
    // Counted by the run loop while a save may read them.
    std::atomic<int> m3{0};
    std::atomic<int> m4{0};
    std::atomic<int> m6{0};
};
