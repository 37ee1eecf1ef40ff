#pragma once
// The machine-state record: everything the interpreters know about the machine between blocks.
// Most working values live inside the numbered parameters (#5021 is the X position, #4002 the
// plane); the record reaches them through references (pointers) into its own parameter array.
// Those pointers are re-seated by every construction, copy and assignment, so a copy never
// designates another record's storage.
//
// The parameters (all but those the pointers designate and the words of a line) and the tool
// descriptions are kept on the heap, so a record on a thread's stack stays small, and copies
// share them until one side writes (the interpreter copies its record before every line and
// into every queued command). Other names of a member, where the controller code knows it by
// one, are noted beside it.
#include "core/machine/ParameterBlock.h"
#include "core/machine/GCodeBlock.h"

#include <wx/string.h>

#include <array>
#include <cfloat>
#include <memory>
#include <vector>

class GcodeContainer;

// The error trace of the last failed line. The interpreter's backup of the state before each
// line leaves it out (it is more than half of the record): a line refused after the backup is
// put back gets a trace that starts anew at its first entry, and nothing reads an entry at or
// beyond the count.
struct MachineErrorTrace {
    static constexpr int kErrorStackSize = 50;     // at most kErrorStackDepth are filled
    static constexpr int kErrorStackDepth = 48;
    static constexpr int kErrorNameLength = 80;

    int error_stack_count = 0;  // error_trace_count
    std::array<std::array<char, kErrorNameLength>, kErrorStackSize> error_stack{};  // error_trace
};

// The values of the record that copy as they are, but the error trace: every member except
// the references.
struct MachineWorkingValues {
    static constexpr int kParameterCount = ParameterBlock::kCount;  // #0 to #14999
    static constexpr int kMaxToolNumber = 255;     // tools 1 to 255
    static constexpr int kSettingQueueSize = 50;
    static constexpr int kLineLength = 256;  // a line of 255 characters and its terminating zero
    // The normalised line: a parameter setting may put its value in brackets (two more
    // characters) and the text ends with two zeros.
    static constexpr int kBlockTextLength = kLineLength + 4;
    static constexpr double kVacant = -DBL_MAX;  // a vacant ("empty") parameter, also #3100

    // Flags (flag number of the packed layout in brackets).
    bool comp_exit_pending = false;          // [1] G40 converted; the next straight move exits
    bool comp_off_at_end = false;            // [3] M30 returns compensation to G40
    bool program_ended = false;              // [6] program ended by M30 (not while scanning)
    bool mirror_x = false;                   // [8] axis words negated after scaling
    bool mirror_y = false;                   // [9]
    bool mirror_z = false;                   // [10]
    bool mirror_a = false;                   // [11]
    bool mirror_b = false;                   // [12]
    bool mirror_c = false;                   // [13]
    bool clear_axis_offsets_at_end = false;  // [16] M30 zeroes #5030-#5035
    bool diameter_mode = false;              // [20] X words are diameters (lathe)
    bool comp_used = false;                  // [22] G41/G42 programmed ("cutter compensation converted")
    bool least_increment_input = false;      // [23] integer scaling of numbers without a point
    bool block_delete = false;               // [24] lines beginning with "/" are skipped
    bool percent_seen = false;               // [25] the program began with "%"
    bool mist_on = false;                    // [26] M7
    bool flood_on = false;                   // [27] M8
    bool spindle_override_enabled = false;   // [28] set at construction
    bool feed_override_enabled = false;      // [29] set at construction (M48/M49)
    bool probe_pending = false;              // [30] the probe flag
    bool rollover_a = false;                 // [32] rotary A rolls over
    bool rollover_b = false;                 // [35]
    bool rollover_c = false;                 // [38]
    bool macro_call_active = false;          // [41] a G65 call is in progress

    // #0 to #14999, indexed by number; always kParameterCount elements.
    ParameterBlock parameters;

    std::array<double, 3> comp_point{};  // working point of the cutter-compensation solvers

    int tool_in_spindle = 0;  // tool the last M6 put in the spindle during a generation
    int tool_count = kMaxToolNumber;  // highest tool number the tool table accepts
    double tip_tool = 0.0;    // lathe tool whose tip orientation is read ("tool-nose value")
    int sequence_number = 0;  // lines read since the modal state was set
    int speed_feed_mode = 0;  // handed to the tapping cycles (2 after initialisation)
    int spindle_direction = 0;  // 1 stopped (M5), 2 clockwise (M3), 3 counter-clockwise (M4)
    std::array<double, 26> active_g_codes{};
    std::array<int, 7> active_m_codes{};
    std::array<double, 3> active_settings{};

    GCodeBlock block;  // the parsed line
    std::array<char, kBlockTextLength> block_text{};  // the line as prepared for parsing

    // Canned-cycle values of the last cycle.
    double cycle_normal = 0.0;  // coordinate on the plane's normal axis
    double cycle_i = 0.0;
    double cycle_j = 0.0;
    double cycle_k = 0.0;
    int cycle_repeat = 0;        // L
    double cycle_dwell = 0.0;    // P
    double cycle_peck = 0.0;     // Q
    double cycle_retract = 0.0;  // R
    // Whether a cycle has given them since the modal state was set (init_modal_state): a cycle
    // block takes only a depth or an R level that an earlier one gave, never a default.
    bool cycle_normal_given = false;
    bool cycle_retract_given = false;

    std::array<char, kLineLength> file_name{};  // the interpreter's own program file
    int line_length = 0;
    std::array<char, kLineLength> line_text{};  // the line as read

    // #n= settings of the current line, applied together after the line's other words
    // (parameter_occurrence, parameter_numbers, parameter_values).
    int setting_count = 0;
    std::array<int, kSettingQueueSize> setting_numbers{};
    std::array<double, kSettingQueueSize> setting_values{};

    std::array<double, 6> axis_scale{};  // G51 factors X..C

    // Working values of the lathe dialect's turning cycles.
    std::array<double, 4> turn_values_a{};
    int turn_count = 0;
    std::array<double, 10> turn_values_b{};

    double polar_origin_x = 0.0;  // G16 centre
    double polar_origin_y = 0.0;
    double polar_angle = 0.0;  // last polar angle (degrees) and radius
    double polar_radius = 0.0;
    double peck_retract = 0.0;  // G73 retract
    int default_motion = 0;     // last_motion: code x 10 of the last G0 or G1
    int last_m96_p = 0;
    int last_m97_p = 0;
    double programmed_speed = 0.0;
    int machine_mode = 0;        // machine_type: 1, 2 lathe, 3 knife, 4 3D printer, else mill
    double commanded_rpm = 0.0;  // the spindle's clamped commanded speed
    int line_number = 0;         // current_line: index of the line being executed
    int container_number = 0;    // program container of the current line (0 = main program)
    const GcodeContainer* line_source = nullptr;  // not owned; only identifies the source
    bool exact_stop_line = false;  // exact_stop: G9 for this line's moves

    double nose_comp_x = 0.0;  // the lathe dialect's nose-radius shifts
    double nose_comp_z = 0.0;
    double spindle_wait_marker = 0.0;

    // Tool descriptions, element t-1 for tool t; reached only through MachineState's
    // accessors. Copies share them: a change replaces the whole table, never one a copy sees.
    std::shared_ptr<const std::vector<wxString>> tool_description;
};

// The values of the record that copy as they are: every member except the references.
struct MachineStateValues : MachineWorkingValues, MachineErrorTrace {};

class MachineState : public MachineStateValues {
public:
    MachineState();
    MachineState(const MachineState& other);
    // A record of those values, with an empty error trace.
    explicit MachineState(const MachineWorkingValues& values);
    MachineState& operator=(const MachineState& other);
    ~MachineState() = default;

    // Seats every reference to its parameter (or member) of this record.
    void FixPointers();

    static bool IsParameterNumber(int number) { return number >= 0 && number < kParameterCount; }
    // What #number reads back as from its stored value: the modal groups #4001 to #4022 hold
    // ten times their G code and read back divided by ten, except #4014, which holds the
    // coordinate-system number itself (1 for G54).
    static double ReadBackValue(int number, double stored)
    {
        return number >= 4001 && number <= 4022 && number != 4014 ? stored / 10.0 : stored;
    }
    static bool IsToolNumber(int tool) { return tool >= 1 && tool <= kMaxToolNumber; }

    // The description of tool 1..255; empty for any other number.
    const wxString& ToolDescription(int tool) const;
    // False (nothing stored) for a tool outside 1..255.
    bool SetToolDescription(int tool, const wxString& text);

    // References into this record's parameters (parameter numbers beside them).
    std::array<double*, 6> common_offset{};  // #5201-#5206
    std::array<double*, 6> shift_offset{};   // #5110-#5115 ("further offset")
    double* axis_offset_a = nullptr;         // #5033
    double* position_a = nullptr;            // #5024
    double* work_offset_a = nullptr;         // #4143
    double* axis_offset_b = nullptr;         // #5034
    double* position_b = nullptr;            // #5025
    double* work_offset_b = nullptr;         // #4144
    double* axis_offset_c = nullptr;         // #5035
    double* position_c = nullptr;            // #5026
    double* work_offset_c = nullptr;         // #4145
    double* position_x = nullptr;            // #5021 ("current point")
    double* position_y = nullptr;            // #5022
    double* position_z = nullptr;            // #5023
    std::array<double*, 6> end_point{};      // #5001-#5006 ("set position")
    double* axis_offset_x = nullptr;         // #5030 (G52, G92)
    double* axis_offset_y = nullptr;         // #5031
    double* axis_offset_z = nullptr;         // #5032
    double* work_offset_x = nullptr;         // #4140 (active work offset)
    double* work_offset_y = nullptr;         // #4141
    double* work_offset_z = nullptr;         // #4142
    std::array<double*, 3> program_point{};  // #5157-#5159
    double* rotation_centre_x = nullptr;     // #2135
    double* rotation_centre_y = nullptr;     // #2136
    double* rotation_angle = nullptr;        // #2137
    double* feed_rate = nullptr;             // #2134
    double* spindle_speed = nullptr;         // #2132
    std::array<double*, 18> modal_group{};   // #4001-#4018: element g-1 is group g
    double* units_setting = nullptr;         // #3005 (default length units)
    double* current_tool = nullptr;          // #2029
    double* d_number = nullptr;              // #2028
    double* length_offset_number = nullptr;  // #2032
    double* tool_offset_x = nullptr;         // #2033
    double* tool_offset_y = nullptr;         // #2036
    double* tool_offset_z = nullptr;         // #2035
    double* comp_radius = nullptr;           // #2034
    double* tip_tool_ref = nullptr;          // this record's tip_tool ("tool-nose value")
    double* selected_tool = nullptr;         // #2031
    double* css_limit = nullptr;             // #2130
    double* surface_speed = nullptr;         // #2131
};
