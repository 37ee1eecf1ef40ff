#pragma once
// Controller values read and written by number through Controller::GetValue and SetValue
// (tvCntlGetValue, tvCntlSetValue), with the machine-state readers the run loops share and
// the date and time texts of #3011, #3012 and the interpreter's _date and _time.
#include <wx/datetime.h>
#include <wx/string.h>

class MachineState;

enum ControllerValueId : int {
    CV_RESERVED = 2001,           // write accepted and ignored; no read
    CV_BLOCK_DELETE = 2005,       // index: level 0..9
    CV_MACHINE_TYPE = 2006,       // 0 mill, 1 and 2 lathe, 3 knife, 4 3D printer
    CV_MOTION_PERIOD = 2007,      // seconds; read only
    CV_DIST_TO_GO = 2009,         // not kept: always UnknownValueId
    CV_DISPLAY_INDEX = 2011,      // read: the planner block's move tag; write: the toolpath's display index
    CV_FEED_OVERRIDE = 2013,      // fraction, 1.0 = 100 %
    CV_INTERP_POSITION = 2014,    // index: axis 0..5 (#5001 + axis); read only
    CV_LINE_NUMBER = 2015,        // current program line; a write moves the file run (SetGcodeLine)
    CV_LINE_COUNT = 2016,         // lines of the current program source's active part; read only
    CV_PARAMETER = 2017,          // index: # parameter number
    CV_GENERATED_PERCENT = 2018,  // toolpath generation progress; read only
    CV_OPTIONAL_STOP = 2026,
    CV_GENERATING = 2028,         // 1.0 while a toolpath is generated; read only
    CV_RAPID_OVERRIDE = 2030,     // fraction
    CV_SINGLE_BLOCK = 2031,
    CV_SOFT_LIMIT = 2033,         // not kept: always UnknownValueId
    CV_FOLLOW_MODE = 2037,        // on exactly when written with 1.0
    CV_OUTPUT = 2038,             // read: Ok with the caller's value left alone
    CV_TOOL_OFFSET = 2039,        // index: kind 0 X, 1 Y, 2 Z, 3..6 read 0.0; read only
    CV_AXIS_SCALE = 2046,         // index: axis 0..5 (the six axis scale factors)
    CV_LINE_SOURCE = 2047,        // the program source part of the current line (0 the program); read only
    CV_RUN_FLAG_1 = 2048,         // 2048..2050: the controller's three run flags; read only
    CV_RUN_FLAG_3 = 2050,
};

// Tool offset of a machine state: kind 0 X (#2033), 1 Y (#2036), 2 Z (#2035); 0.0 for
// other kinds and a null state.
double GetStateToolOffset(int kind, const MachineState* state);
// Common work offset #5201 + axis; 0.0 for an axis outside 0..5 and a null state.
double GetStateCommonOffset(int axis, const MachineState* state);

// "%Y-%m-%d" and "%H:%M:%S" in local time.
wxString FormatDateString(const wxDateTime& date);
wxString FormatTimeString(const wxDateTime& date);
