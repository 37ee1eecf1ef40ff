// The exported Cntl functions of program loading and run control: load, close and rewind,
// program lines, states and their names, the Config state, the machine-state stack, the
// reset codes, overrides, modes, modal data, delays, run time, directories and probe file.
#include "core/api/ApiFrame.h"
#include "core/program/GcodeContainer.h"
#include "core/platform/IntValue.h"
#include "core/toolpath/ToolPath.h"
#include "core/exec/Traj.h"
#include "core/exec/TrajectoryControl.h"
#include "core/tvApi.h"

#include <wx/filefn.h>
#include <wx/intl.h>

#include <cmath>
#include <cstddef>
#include <map>

using ApiFrame::Answer;
using ApiFrame::Call;
using ApiFrame::TextIn;

// The caller supplies the memory for this record, so its layout is part of the interface and a
// change must stop the build. The 25 modal values fill bytes 0 to 199 at 8 bytes each, which puts
// feed_rate at 200; d_number at 236 takes the last 4 of the 240 bytes.
static_assert(sizeof(InterpreterData) == 240);
static_assert(offsetof(InterpreterData, feed_rate) == 200 && offsetof(InterpreterData, spindle_direction) == 216 &&
              offsetof(InterpreterData, d_number) == 236);

namespace {

// The names of the exported interface (not the state machine's own display names).
const std::map<int, const char*>& StateNames()
{
    // Built once, on the first call, and shared by reference afterwards. Not every number has an
    // entry: 150 counts as in cycle below but has no name here.
    static const std::map<int, const char*> names = {
        {0, "Idle"},
        {1, "Hold"},
        {2, "File:Subroutine"},
        {3, "MDI:Subroutine"},
        {4, "Jogging"},
        {5, "Dry Run"},
        {6, "Homing"},
        {7, "Config"},
        {100, "File:Run"},
        {101, "File:Run:Feed Hold"},
        {102, "File:Run:Probe"},
        {103, "File:Run:Probe:Feed Hold"},
        {104, "File:Run:Threading"},
        {105, "File:Run:Threading:Feed Hold"},
        {106, "File:Run:Feed Hold:Jog"},
        {107, "File:Run:Tapping"},
        {108, "File:Run:Macro Hold"},
        {109, "File:Run:Macro Hold:Jog"},
        {110, "File:Run:Single Block"},
        {199, "File:Run:Ending"},
        {200, "MDI:Run"},
        {201, "MDI:Run:Feed Hold"},
        {202, "MDI:Run:Probe"},
        {203, "MDI:Run:Probe:Feed Hold"},
        {204, "MDI:Run:Threading"},
        {205, "MDI:Run:Threading:Feed Hold"},
        {206, "MDI:Run:Tapping"},
        {207, "MDI:Run:Macro Hold"},
        {208, "MDI:Run:Macro Hold:Jog"},
    };
    return names;
}

// A file run in progress: 100 to 107 and 110 to 198 (macro hold and ending are not).
bool IsInCycle(StateNumber state)
{
    // The second range starts at 110, so 108 and 109 fall in the gap, and it stops short of 199.
    // MDI states, from 200 up, lie outside both ranges.
    return (state >= 100 && state <= 107) || (state >= 110 && state <= 198);
}

int PostConfigEvent(int inst, StateEventId event, const char* logText)
{
    // The log text arrives as an untranslated literal and is translated here, only when a line is
    // actually logged. The line is written before the event is posted, so a refused event leaves
    // its trace too.
    return Call(inst, [&](Controller& c) {
        ApiFrame::LogCall(c, [&] { return wxString(wxGetTranslation(logText)); });
        return c.PostEvent(event) == 1 ? ApiResult::Ok : ApiResult::EventRefused;
    });
}

Traj* Planner(Controller& c)
{
    // Null when the controller has no trajectory control. Callers test for it: the override
    // getters then answer 100 percent and the setters store nothing.
    return c.GetTrajectoryControl() ? c.GetTrajectoryControl()->GetTraj() : nullptr;
}

}  // namespace

TV_API int tvCntlLoadGcodeFile(int inst, const char* path)
{
    return Call(inst, [&](Controller& c) { return c.LoadGcodeFile(TextIn(path)); }, path);
}

TV_API int tvCntlLoadGcodeString(int inst, const char* text)
{
    // The text is handed on as raw UTF-8 instead of going through TextIn, which would turn a
    // program with one invalid byte into an empty text.
    return Call(inst, [&](Controller& c) { return c.LoadGcodeUtf8(text); }, text);
}

TV_API int tvCntlCloseGCodeFile(int inst)
{
    return Call(inst, [](Controller& c) { return c.CloseGcodeFile(); });
}

TV_API int tvCntlRewindFile(int inst)
{
    return Call(inst, [](Controller& c) {
        ApiFrame::LogCall(c, [] { return wxString(_("API: tvCntlRewindFile() called.")); });
        // The rewind is allowed only in Idle. The call has been logged by then, so a refused one
        // shows in the log as well.
        return c.GetState() == kStateIdle ? c.RewindFile() : ApiResult::Refused;
    });
}

TV_API int tvCntlGetGcodeLine(int inst, int line, char* buffer, int len)
{
    // CallTextOut is not used because it fills the buffer only for Ok and NothingThere; here the
    // buffer is filled for whatever result the line read gives.
    return Call(
        inst,
        [&](Controller& c) {
            // Call tests only the pointers, and CopyOut needs room for at least the closing zero,
            // so the length is checked here.
            if (len <= 0) return ApiResult::BadArgument;
            wxString text;
            // This result stands when the controller has no current source to read from.
            int result = -2;
            // While a generation runs, the worker switches the active container: the listing
            // then reads the program's own lines.
            const bool generating = c.GetToolPath() && c.GetToolPath()->IsGenerating();
            {
                // A generation starting after that answer, the run loop and a load switch the
                // containers under the state lock.
                const qlMutexLocker lock(&c.StateMutex());
                // The source is fetched and read under the same lock, so a switch of containers
                // cannot come between the two steps. ReadLine serves the listing during a
                // generation, GetLine otherwise.
                if (GcodeContainer* source = c.GetCurrentSource())
                    result = generating ? source->ReadLine(line, text) : source->GetLine(line, text);
            }
            // A failed read may have left something in the text; clearing it makes the caller's
            // buffer all zeros.
            if (result != 0) text.clear();
            ApiFrame::CopyOut(text, buffer, len);
            return result;
        },
        buffer);
}

TV_API int tvCntlGetState(int inst, int* state)
{
    return Answer(inst, state, [](Controller& c) { return c.GetState(); });
}

TV_API int tvCntlGetStateName(int inst, int state, char* buffer, int len)
{
    return ApiFrame::CallTextOut(inst, buffer, len, [&](Controller&, wxString& text) {
        // The lookup uses the number passed in, not the controller's present state, so a name can
        // be asked for at any time. An unlisted number answers EventRefused and leaves the buffer
        // as it was.
        const auto found = StateNames().find(state);
        if (found == StateNames().end()) return ApiResult::EventRefused;
        text = found->second;
        return ApiResult::Ok;
    });
}

TV_API int tvCntlIsInCycle(int inst, int* flag)
{
    // MDI runs and macro holds answer 0 here, though their state names contain "Run".
    return Answer(inst, flag, [](Controller& c) { return IsInCycle(c.GetState()) ? 1 : 0; });
}

TV_API int tvCntlConfigStart(int inst)
{
    return PostConfigEvent(inst, evtStartConfig, "API: tvCntlConfigStart() called.");
}

TV_API int tvCntlConfigStop(int inst)
{
    return PostConfigEvent(inst, evtStopConfig, "API: tvCntlConfigStop() called.");
}

TV_API int tvCntlMachineStatePush(int inst)
{
    return Call(inst, [](Controller& c) {
        ApiFrame::LogCall(c, [] { return wxString(_("API: tvCntlMachineStatePush() called.")); });
        c.MachineStatePush();
        return ApiResult::Ok;
    });
}

TV_API int tvCntlMachineStatePop(int inst)
{
    return Call(inst, [](Controller& c) {
        ApiFrame::LogCall(c, [] { return wxString(_("API: tvCntlMachineStatePop() called.")); });
        c.MachineStatePop();
        return ApiResult::Ok;
    });
}

TV_API int tvCntlMachineStateClear(int inst)
{
    return Call(inst, [](Controller& c) {
        ApiFrame::LogCall(c, [] { return wxString(_("API: tvCntlMachineStateClear() called.")); });
        c.MachineStateClear();
        return ApiResult::Ok;
    });
}

TV_API int tvCntlSetResetCodes(int inst, const char* codes)
{
    return Call(
        inst,
        [&](Controller& c) {
            ApiFrame::LogCall(c, [] { return wxString(_("API: tvCntlSetResetCodes() called.")); });
            // The codes are only stored here; tvCntlReset runs them later. An empty text is
            // accepted, and invalid UTF-8 is stored as one.
            c.SetResetCodes(TextIn(codes));
            return ApiResult::Ok;
        },
        codes);
}

TV_API int tvCntlReset(int inst)
{
    return Call(inst, [](Controller& c) {
        ApiFrame::LogCall(c, [] { return wxString(_("API: tvCntlReset() called.")); });
        // The result is whatever running the stored codes gives, passed on unchanged.
        return c.RunResetCodes(c.GetResetCodes());
    });
}

TV_API int tvCntlGetFRO(int inst, double* percent)
{
    // The planner keeps a factor and the interface speaks in percent, so a factor of 1.5 is
    // answered as 150.
    return Answer(inst, percent, [](Controller& c) { return Planner(c) ? Planner(c)->GetFeedOverride() * 100.0 : 100.0; });
}

TV_API int tvCntlSetFRO(int inst, double percent)
{
    return ApiFrame::CallWithNumber(inst, percent, [&](Controller& c) {
        // #3004 bit 1 (CNTL2) locks the feed-rate override.
        const double lock = c.LockCurrentState()->parameters[3004];
        // NaN and the infinities have no integer value, so they are ruled out before the cast and
        // count as not locked. A parameter value of 6 has bit 1 set and locks the override; 5 does
        // not.
        if (std::isfinite(lock) && (static_cast<long long>(lock) & 2) != 0) {
            c.SetLastError(_("Feed Rate Override disabled by CNTL2"));
            return ApiResult::Refused;
        }
        // Percent becomes a factor: 80 is stored as 0.8. Without a planner nothing is stored, yet
        // the answer is still Ok.
        if (Traj* traj = Planner(c)) traj->SetFeedOverride(percent / 100.0);
        return ApiResult::Ok;
    });
}

TV_API int tvCntlGetRRO(int inst, double* percent)
{
    return Answer(inst, percent, [](Controller& c) { return Planner(c) ? Planner(c)->GetRapidOverride() * 100.0 : 100.0; });
}

TV_API int tvCntlSetRRO(int inst, double percent)
{
    return ApiFrame::CallWithNumber(inst, percent, [&](Controller& c) {
        // The same percent-to-factor step as for the feed rate, but #3004 is not consulted, so its
        // lock does not hold back the rapid override.
        if (Traj* traj = Planner(c)) traj->SetRapidOverride(percent / 100.0);
        return ApiResult::Ok;
    });
}

TV_API int tvCntlGetDiaMode(int inst, int* flag)
{
    return Answer(inst, flag, [](Controller& c) { return c.LockCurrentState()->diameter_mode ? 1 : 0; });
}

TV_API int tvCntlSetDiaMode(int inst, int flag)
{
    return Call(inst, [&](Controller& c) {
        // The object returned by LockCurrentState lives until the end of this statement, so the
        // flag is written before it is destroyed. Any non-zero flag turns the mode on.
        c.LockCurrentState()->diameter_mode = flag != 0;
        return ApiResult::Ok;
    });
}

TV_API int tvCntlGetUnitsCurrent(int inst, int* units)
{
    // The block in motion's units: the interpreter may have read lines ahead of it.
    return Answer(inst, units, [](Controller& c) { return TruncateClamped(c.LockStateInForce()->parameters[4006]); });
}

TV_API int tvCntlGetUnitsDefault(int inst, int* units)
{
    // This reads the interpreter's current state, not the state in force that
    // tvCntlGetUnitsCurrent uses.
    return Answer(inst, units, [](Controller& c) { return TruncateClamped(c.LockCurrentState()->parameters[3005]); });
}

TV_API int tvCntlGetModalGroup(int inst, int group, double* value)
{
    return Call(
        inst,
        [&](Controller& c) {
            // Held in a named variable because codes refers into the state; with a temporary, the
            // reference would be used after the lock object had gone.
            const LockedState state = c.LockStateInForce();
            const auto& codes = state->active_g_codes;
            // The group is a zero-based index, so the size itself is already out of range. The
            // size is cast to int to keep the comparison signed.
            if (group < 0 || group >= static_cast<int>(codes.size())) return ApiResult::BadArgument;
            *value = codes[group];
            return ApiResult::Ok;
        },
        value);
}

TV_API int tvCntlGcodeInterpGetData(int inst, InterpreterData* data)
{
    return Call(
        inst,
        [&](Controller& c) {
            // One lock covers the whole record, so its values belong to the same moment. It is the
            // interpreter's state, which may be ahead of the block in motion, unlike the one
            // tvCntlGetModalGroup reads.
            const LockedState locked = c.LockCurrentState();
            const MachineState& state = *locked;
            const auto& p = state.parameters;
            InterpreterData out{};
            // modal[0] comes from #4001 and modal[24] from #4025; the units code of #4006
            // therefore lands in modal[5].
            for (int i = 0; i < 25; ++i) out.modal[i] = p[4001 + i];
            out.feed_rate = p[2134];
            // #4013 selects the source: at exactly 970 the speed comes from #2132, with any other
            // value from #2131.
            out.spindle_speed = p[4013] == 970.0 ? p[2132] : p[2131];
            out.spindle_direction = state.spindle_direction;
            out.mist = state.mist_on ? 1 : 0;
            out.flood = state.flood_on ? 1 : 0;
            // Parameters are stored as doubles, while this field and the next two are integers,
            // hence the conversion.
            out.selected_tool = TruncateClamped(p[2031]);
            out.length_offset_tool = TruncateClamped(p[2032]);
            out.d_number = TruncateClamped(p[2028]);
            *data = out;
            return ApiResult::Ok;
        },
        data);
}

TV_API int tvCntlGetCoolantDelay(int inst, double* delay)
{
    // The explicit load gives the lambda a plain double to return, since an atomic cannot be
    // copied.
    return Answer(inst, delay, [](Controller& c) { return c.preferences.coolant_delay.load(); });
}

TV_API int tvCntlSetCoolantDelay(int inst, double delay)
{
    // Only NaN and the infinities are refused; a negative delay is stored as given. The mist delay
    // follows the same rule.
    return ApiFrame::CallWithNumber(inst, delay, [&](Controller& c) {
        c.preferences.coolant_delay = delay;
        return ApiResult::Ok;
    });
}

TV_API int tvCntlGetMistDelay(int inst, double* delay)
{
    return Answer(inst, delay, [](Controller& c) { return c.preferences.mist_delay.load(); });
}

TV_API int tvCntlSetMistDelay(int inst, double delay)
{
    return ApiFrame::CallWithNumber(inst, delay, [&](Controller& c) {
        c.preferences.mist_delay = delay;
        return ApiResult::Ok;
    });
}

TV_API int tvCntlGetRunTime(int inst, double* time)
{
    return Answer(inst, time, [](Controller& c) { return c.GetRunTime(); });
}

TV_API int tvCtrlGetRunTime(int inst, double* time)
{
    // A second exported name for the same function; forwarding keeps the two answers identical.
    return tvCntlGetRunTime(inst, time);
}

TV_API int tvCntlGetCwd(int inst, char* buffer, int len)
{
    return ApiFrame::CallTextOut(inst, buffer, len, [](Controller&, wxString& text) {
        // The working directory belongs to the process, so every instance gets the same answer,
        // but the instance must still be initialised.
        text = wxGetCwd();
        return ApiResult::Ok;
    });
}

TV_API int tvCntlGetTorvoDir(int inst, char* buffer, int len)
{
    return ApiFrame::CallTextOut(inst, buffer, len, [](Controller& c, wxString& text) {
        text = c.GetTorvoDir();
        return ApiResult::Ok;
    });
}

TV_API int tvCntlProbeFileOpen(int inst, const char* fileName, const char* format, int append)
{
    // Both texts are required, and any non-zero append value counts as true.
    return Call(
        inst, [&](Controller& c) { return c.ProbeFileOpen(TextIn(fileName), TextIn(format), append != 0); },
        fileName, format);
}

TV_API int tvCntlProbeFileClose(int inst)
{
    return Call(inst, [](Controller& c) { return c.ProbeFileClose(); });
}
