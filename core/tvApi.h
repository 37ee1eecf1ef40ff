#pragma once
// The exported interface of the machine-control core. Every function takes a controller
// instance 0..5 (tvCntlInit takes the profile name first) and answers a result code of
// core/ApiResult.h; none throws.
//
// Texts in are UTF-8 and stay owned by the caller; a null text counts as empty where the
// function allows it. Texts out go into a buffer the caller owns, of `len` bytes: it is
// zero-filled, then receives at most len-1 bytes, so it is always terminated; a null buffer
// or a length below 1 answers -2 and writes nothing. Out pointers are the caller's; on any
// refusal nothing is written through them.

#define TV_API extern "C" __attribute__((visibility("default")))

// Controller instances.
TV_API int tvCntlInit(const char* profileName, int inst);  // answers inst
TV_API int tvCntlCleanup(int inst);
TV_API int tvCntlSetMode(int inst, double mode);  // 0 mill, 1 and 2 lathe, 3 knife, 4 3D printer
TV_API int tvCntlGetMode(int inst, int* mode);

// Error list and log.
TV_API int tvCntlGetLastError(int inst, char* buffer, int len);  // -11: none pending, last text copied
TV_API int tvCntlSetLastError(int inst, const char* text);
TV_API int tvCntlGetLastLogMsg(int inst, char* buffer, int len);  // -11: none pending, last line copied
TV_API int tvCntlLog(int inst, const char* message, const char* sourceFile, int line);  // sourceFile may be null
TV_API int tvCntlGetLogging(int inst, int* flag);
TV_API int tvCntlSetLogging(int inst, int flag);

// Profile.
TV_API int tvProfileGetString(int inst, const char* section, const char* key, char* buffer, int len,
                              const char* fallback);  // fallback may be null
TV_API int tvProfileGetInt(int inst, const char* section, const char* key, int* value, int fallback);
TV_API int tvProfileGetDouble(int inst, const char* section, const char* key, double* value, double fallback);
TV_API int tvProfileWriteString(int inst, const char* section, const char* key, const char* value);
TV_API int tvProfileWriteInt(int inst, const char* section, const char* key, int value);
TV_API int tvProfileWriteDouble(int inst, const char* section, const char* key, double value);
TV_API int tvProfileDeleteKey(int inst, const char* section, const char* key);
TV_API int tvProfileDeleteSection(int inst, const char* section);
TV_API int tvProfileExists(int inst, const char* section, const char* key);  // 1 or 0; key may be null
TV_API int tvProfileSave(int inst);
TV_API int tvProfileGetName(int inst, char* buffer, int len);

// Spindle; a range is 0..19 (-22 otherwise).
TV_API int tvSpindleCalcCSSToRPM(int inst, double diameter, int inch);
TV_API int tvSpindleGetCommandRPM(int inst, double* rpm);
TV_API int tvSpindleSetCommandRPM(int inst, double rpm);
TV_API int tvSpindleGetMotorRPM(int inst, double* rpm);
TV_API int tvSpindleGetTrueRPM(int inst, double* rpm);
TV_API int tvSpindleGetSensorRPM(int inst, double* rpm);
TV_API int tvSpindleSetSensorRPM(int inst, double rpm);
TV_API int tvSpindleGetOverride(int inst, double* factor);
TV_API int tvSpindleSetOverride(int inst, double factor);
TV_API int tvSpindleGetMotorMaxRPM(int inst, double* rpm);
TV_API int tvSpindleSetMotorMaxRPM(int inst, double rpm);
TV_API int tvSpindleGetCurrentRange(int inst, int* range);
TV_API int tvSpindleSetRange(int inst, int range);
TV_API int tvSpindleGetDirection(int inst, int* direction);
TV_API int tvSpindleSetDirection(int inst, int direction);
TV_API int tvSpindleSetDirectionWait(int inst, int direction);
TV_API int tvSpindleGetMaxRPM(int inst, int range, double* rpm);
TV_API int tvSpindleSetMaxRPM(int inst, int range, double rpm);
TV_API int tvSpindleGetMinRPM(int inst, int range, double* rpm);
TV_API int tvSpindleSetMinRPM(int inst, int range, double rpm);
TV_API int tvSpindleGetFeedbackRatio(int inst, int range, double* ratio);
TV_API int tvSpindleSetFeedbackRatio(int inst, int range, double ratio);
TV_API int tvSpindleGetMotorAccel(int inst, int range, double* accel);
TV_API int tvSpindleSetMotorAccel(int inst, int range, double accel);
TV_API int tvSpindleGetAccelTime(int inst, int range, double* time);
TV_API int tvSpindleSetAccelTime(int inst, int range, double time);
TV_API int tvSpindleGetDecelTime(int inst, int range, double* time);
TV_API int tvSpindleSetDecelTime(int inst, int range, double time);
TV_API int tvSpindleGetMotorRatio(int inst, int range, double* ratio);
TV_API int tvSpindleGetReverse(int inst, int range, int* reversed);
TV_API int tvSpindleSetReverse(int inst, int range, int reversed);

// Controller values by id (core/controller/ControllerValue.h): -13 for an id without that
// direction, -16 or -2 for an index outside the id's range.
TV_API int tvCntlGetValue(int inst, int id, int index, double* value);
TV_API int tvCntlSetValue(int inst, int id, int index, double value);
TV_API int tvCntlGetBlockDelete(int inst, int level, int* on);  // level 0..9
TV_API int tvCntlSetBlockDelete(int inst, int level, int on);
TV_API int tvCntlGetOptionalStop(int inst, int* on);
TV_API int tvCntlSetOptionalStop(int inst, int on);
TV_API int tvCntlGetSingleBlock(int inst, int* on);
TV_API int tvCntlSetSingleBlock(int inst, int on);  // -18 while #3003 bit 0 locks it
TV_API int tvCntlGetPoundVar(int inst, int number, double* value);  // #0..#14999
TV_API int tvCntlSetPoundVar(int inst, int number, double value);   // #1..#14999
TV_API int tvCntlGcodeInterpGetPos(int inst, int axis, double* position);
TV_API int tvCntlGetDistToGo(int inst, int axis, double* distance);  // always -13
TV_API int tvCntlGetToolOffset(int inst, int kind, double* offset);  // kind 0 X, 1 Y, 2 Z
TV_API int tvCntlGetGcodeLineNbr(int inst, int* line);
// Moves the file run to a line (truncated, and clamped to the program's last line): -2 for NaN
// and a negative line, -18 outside Idle.
TV_API int tvCntlSetGcodeLineNbr(int inst, double line);
TV_API int tvCntlGetGcodeLineCount(int inst, int* count);  // lines of the current program

// Tools: value index 0..9 (core/machine/CoreToolTable.h) of tool 1..255; -2 outside.
TV_API int tvToolLoadFile(int inst, const char* path);  // path in the local code page; -6: created empty
TV_API int tvToolSaveFile(int inst);                    // -8: no file loaded; -41: not written; -42: kept, refused when loaded
TV_API int tvToolGetData(int inst, int index, int tool, double* value);
TV_API int tvToolSetData(int inst, int index, int tool, double value);
TV_API int tvToolGetDesc(int inst, int tool, char* buffer, int len);
TV_API int tvToolSetDesc(int inst, int tool, const char* description);
TV_API int tvToolGetCurrent(int inst, int* tool);
TV_API int tvToolSetCurrent(int inst, int tool);  // 0..255
TV_API int tvToolGetSelected(int inst, int* tool);

// Fixtures (work offsets) G54..G59 and G54.1 P1..P39.
TV_API int tvFixtureLoadFile(int inst, const char* path);  // -6: created empty
TV_API int tvFixtureSaveFile(int inst);                    // -8: no file loaded; -41: not written; -42: kept, refused when loaded
// Programs and run control. Loading or closing a program ends a running toolpath generation
// first; ask for a new generation afterwards.
TV_API int tvCntlLoadGcodeFile(int inst, const char* path);  // -18 outside Idle; -5..-9, -33 open failures
TV_API int tvCntlLoadGcodeString(int inst, const char* text);
TV_API int tvCntlCloseGCodeFile(int inst);
TV_API int tvCntlRewindFile(int inst);  // -18 outside Idle
TV_API int tvCntlGetGcodeLine(int inst, int line, char* buffer, int len);  // -2: no such line
TV_API int tvCntlGetState(int inst, int* state);
TV_API int tvCntlGetStateName(int inst, int state, char* buffer, int len);  // -25: no name
TV_API int tvCntlIsInCycle(int inst, int* flag);
TV_API int tvCntlConfigStart(int inst);  // -25: event not taken
TV_API int tvCntlConfigStop(int inst);   // -25: event not taken
TV_API int tvCntlMachineStatePush(int inst);
TV_API int tvCntlMachineStatePop(int inst);
TV_API int tvCntlMachineStateClear(int inst);
TV_API int tvCntlSetResetCodes(int inst, const char* codes);
TV_API int tvCntlReset(int inst);
TV_API int tvCntlGetFRO(int inst, double* percent);
TV_API int tvCntlSetFRO(int inst, double percent);  // -18 while #3004 bit 1 locks it
TV_API int tvCntlGetRRO(int inst, double* percent);
TV_API int tvCntlSetRRO(int inst, double percent);
TV_API int tvCntlGetDiaMode(int inst, int* flag);
TV_API int tvCntlSetDiaMode(int inst, int flag);
TV_API int tvCntlGetUnitsCurrent(int inst, int* units);  // 200 inch, 210 mm
TV_API int tvCntlGetUnitsDefault(int inst, int* units);
TV_API int tvCntlGetModalGroup(int inst, int group, double* value);  // group 0..25

// The interpreter's modal data, 240 bytes, little-endian.
struct InterpreterData {
    double modal[25];       // #4001 to #4025
    double feed_rate;       // #2134
    double spindle_speed;   // #2132 in G97, else #2131
    int spindle_direction;  // 1 stopped, 2 clockwise, 3 counter-clockwise
    int mist;               // 0 or 1
    int flood;              // 0 or 1
    int selected_tool;      // #2031
    int length_offset_tool; // #2032
    int d_number;           // #2028
};
TV_API int tvCntlGcodeInterpGetData(int inst, InterpreterData* data);
TV_API int tvCntlGetCoolantDelay(int inst, double* delay);
TV_API int tvCntlSetCoolantDelay(int inst, double delay);
TV_API int tvCntlGetMistDelay(int inst, double* delay);
TV_API int tvCntlSetMistDelay(int inst, double delay);
TV_API int tvCntlGetRunTime(int inst, double* time);
TV_API int tvCtrlGetRunTime(int inst, double* time);  // the same as tvCntlGetRunTime
TV_API int tvCntlGetCwd(int inst, char* buffer, int len);
TV_API int tvCntlGetTorvoDir(int inst, char* buffer, int len);
TV_API int tvCntlProbeFileOpen(int inst, const char* fileName, const char* format, int append);
TV_API int tvCntlProbeFileClose(int inst);

// Toolpath generation and display settings. A generation runs on a worker thread: poll
// tvToolPathGeneratedPercent (100 at the end); errors go to the error list as "Line N: ...".
// A request while a worker runs is carried out after it.
TV_API int tvToolPathGenerate(int inst);  // -18 during a file run outside macro hold
TV_API int tvToolPathGenerateAbort(int inst);
TV_API int tvToolPathGeneratedPercent(int inst, double* percent);
TV_API int tvToolPathGetGenerating(int inst, int* flag);
// A pointer to display record `line` (68 bytes, read-only, valid until the next generation);
// -11 when there is none. With only `size` given, the size alone.
TV_API int tvToolPathGetExecution(int inst, int line, void** record, int* size);
TV_API int tvToolPathSetBackColor(int inst, int top, int bottom);  // colours: red | green << 8 | blue << 16
TV_API int tvToolPathGetBackColor(int inst, unsigned* top, unsigned* bottom);
TV_API int tvToolPathSetPathColor(int inst, int rapid, int line, int arc, int highlight);
TV_API int tvToolPathGetPathColor(int inst, unsigned* rapid, unsigned* line, unsigned* arc, unsigned* highlight);
TV_API int tvToolPathSetAxisColor(int inst, int axis, int limit);
TV_API int tvToolPathGetAxisColor(int inst, unsigned* axis, unsigned* limit);
TV_API int tvToolPathSetDrawLimits(int inst, int flag);
TV_API int tvToolPathGetDrawLimits(int inst, int* flag);
TV_API int tvToolPathSetFollowMode(int inst, int mode);  // on exactly for 1
TV_API int tvToolPathGetFollowMode(int inst, int* mode);

// Hand-wheel slots 0..11 (-2 otherwise).
TV_API int tvMpgSetAxis(int inst, int mpg, int axis);  // axis -1..11, or 13 the jog channel
TV_API int tvMpgGetAxis(int inst, int mpg, int* axis);
TV_API int tvMpgSetInc(int inst, int mpg, double increment);  // -1: the axis's own increment
TV_API int tvMpgGetInc(int inst, int mpg, double* increment);  // -13 for -1
TV_API int tvMpgSetAccel(int inst, int mpg, double accel);
TV_API int tvMpgGetAccel(int inst, int mpg, double* accel);
TV_API int tvMpgSetRate(int inst, int mpg, double rate);
TV_API int tvMpgGetRate(int inst, int mpg, double* rate);
TV_API int tvMpgSetCountsPerDetent(int inst, int mpg, int counts);  // -1 stores 4, 0 is ignored
TV_API int tvMpgGetCountsPerDetent(int inst, int mpg, int* counts);
TV_API int tvMpgMoveCounts(int inst, int mpg, int delta);  // -18 while the machine is not enabled

// Soft limits.
TV_API int tvSoftLimitSetState(int inst, int axis, int state);  // -13: no such value
TV_API int tvSoftLimitGetState(int inst, int axis, int* state);  // -13: no such value
TV_API int tvSoftLimitMaxMinsClear(int inst);

// Waits for input `signal` (1..64, 1050..1113): mode 0 reads it, 1 and 2 wait for a change,
// 3 for on, 4 for off; timeout in seconds, 0 without limit. -31 machine not enabled, -40 timed out.
TV_API int tvSignalWait(int inst, int signal, int mode, double timeout);

// Starts a dry run to the line; -18 when the state machine does not take it.
TV_API int tvCntlDryRunToEntity(int inst, int line);

// Tool-path windows. A host window is passed as its wxWidgets window id (wxWindow::GetId); the
// core places a panel with an OpenGL canvas over its client area (the host keeps owning its
// window; the core owns panel and canvas until tvToolPathDelete or tvCntlCleanup). GUI thread
// only. The canvas follows the machine type at creation: lathe (1, 2), knife (3), else mill.
TV_API int tvToolPathCreate(int inst, int hostWindowId);  // -39: no window has that id; -18: no GL context
TV_API int tvToolPathDelete(int inst, int hostWindowId);  // 0 also for a host without window
// Rebuilds the arrays after a generation, follows the host's size and draws; call it from a
// timer. 0 while busy; -11 when the rebuild finds no program or no record.
TV_API int tvToolPathUpdate(int inst, int hostWindowId);
// View 0 top, 1 bottom, 2 Y+, 3 Y-, 4 isometric, 5 home (others change nothing); -39 for a
// host without window.
TV_API int tvToolPathSetView(int inst, int hostWindowId, int view);
TV_API int tvToolPathSetZoom(int inst, int hostWindowId, double zoom);
// The view preset with no pan and the zoom at which the whole path fills the window; -39 for a
// host without window.
TV_API int tvToolPathResetView(int inst, int hostWindowId, int view);
// While signalling is on, a left click records its world X and Y instead of turning the view;
// the getters answer -11 until a press is recorded, and on a lathe window. Switching forgets
// the recorded click.
TV_API int tvToolPathSetSignalMouseClicks(int inst, int flag);
TV_API int tvToolPathIsSignalMouseClicks(int inst, int* flag);
TV_API int tvToolPathGetLeftMouseDn(int inst, double* x, double* y, double* z);  // z is 0
TV_API int tvToolPathGetLeftMouseUp(int inst, double* x, double* y, double* z);
