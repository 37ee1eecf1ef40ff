#pragma once
// The seams through which a controller would reach motion hardware, machine inputs and
// outputs, event macros, probe files and message listeners. This program runs the core as a
// simulator for the toolpath preview: every hook is empty and gives a fixed answer, so each
// caller takes its path of nothing to wait for and nothing failed. The controller derives
// from this class, so the hooks are called as its own members; the canonical layer and the
// interpreters reach them through their host (CanonHost::Hooks). A back end (or a test) that
// derives from the controller answers them its own way. None takes a lock.
#include <wx/string.h>

#include <initializer_list>

class MachineState;

// Messages raised through SendMsg, PostMsg, PostToolMsg and PostMsgText.
enum ControllerMessage : int {
    MSG_TOOL_CHANGED = 1001,
    MSG_CONFIG_ENDED = 1003,
    MSG_CONFIG_STARTED = 1004,
    MSG_RUN_STARTED = 1005,
    MSG_DRY_RUN_STOPPED = 1007,
    MSG_ENABLE_CHANGED = 1008,
    MSG_LINE_CHANGED = 1009,
    MSG_PROBE_STOPPED = 1014,
    MSG_PROBE_STARTED = 1015,
    MSG_PROGRAM_LOADED = 1025,
    MSG_ERROR_ADDED = 1026,
    MSG_PARAMETER_CHANGED = 1028,
};

// Signals set through SetOutputSignal and read through GetInputSignal.
enum ControllerSignal : int {
    SIGNAL_PROBE_OTHER = 161,           // the probe input of a probe number other than 1 to 3
    SIGNAL_PROBE_1 = 183,               // probes 1 to 3 read 183 to 185
    SIGNAL_DIGITAL_OUTPUT_BASE = 1050,  // + P for M64 and M65
    SIGNAL_MACRO_RUN = 1115,
    SIGNAL_BLOCK_DELETE = 1116,
    SIGNAL_SINGLE_BLOCK = 1117,
    SIGNAL_OPTIONAL_STOP = 1119,
    SIGNAL_ENABLED = 1120,
    SIGNAL_TOOL_CHANGE = 1121,
    SIGNAL_STOP_LOCK = 1135,  // while on, a stop is refused
    SIGNAL_SPINDLE_ON = 1141,
    SIGNAL_SPINDLE_FORWARD = 1142,
    SIGNAL_SPINDLE_REVERSE = 1143,
    SIGNAL_FLOOD = 1144,
    SIGNAL_MIST = 1145,
    SIGNAL_MACRO_ALARM = 1147,
    SIGNAL_RESET = 1148,
};

// The input that reads the probe of the number.
constexpr int ProbeInputSignal(int probe)
{
    return probe >= 1 && probe <= 3 ? SIGNAL_PROBE_1 + probe - 1 : SIGNAL_PROBE_OTHER;
}

class BackEndHooks {
public:
    static constexpr int kProbeNotSupported = -13;

    virtual ~BackEndHooks() = default;

    // Messages go nowhere.
    virtual void SendMsg(int /*code*/, int /*p1*/, int /*p2*/) const {}
    virtual void PostMsg(int /*code*/, int /*p1*/, int /*p2*/, int /*p3*/) const {}
    virtual void PostToolMsg(int /*code*/, int /*tool*/, int /*p2*/, int /*p3*/) const {}
    virtual void PostMsgText(int /*code*/, int /*value*/, const wxString& /*text*/) const {}

    // Outputs are accepted; inputs read as off.
    virtual bool SetOutputSignal(int /*signal*/, int /*state*/) const { return true; }
    virtual bool GetInputSignal(int /*signal*/) const { return false; }

    // Without move tags, queued motions carry the tag -1 and GetMoveTag is never asked.
    virtual bool HasMoveTag() const { return false; }
    virtual double GetMoveTag() const { return 0.0; }

    // Motion is always done and never busy; a move answered with true would be refused.
    virtual bool IsMotionDone() const { return true; }
    virtual bool IsMotionBusy() const { return false; }
    virtual bool MotionMoveLinear(const double* /*target6*/, const wxString& /*text*/,
                                  const MachineState* /*state*/) const
    {
        return false;
    }
    virtual bool MotionMoveFull(const double* /*start3*/, const double* /*target6*/, const double* /*centre3*/,
                                const double* /*normal3*/, int /*turns*/, const wxString& /*text*/,
                                const MachineState* /*state*/) const
    {
        return false;
    }
    virtual int MotionSend(const wxString& /*text*/, void* /*data*/) const { return 0; }
    virtual int MotionStartProbe() const { return 0; }  // kProbeNotSupported: the back end cannot probe
    virtual int MotionStopProbe() const { return 0; }
    virtual int MotionCycleStart() const { return 0; }
    virtual int MotionStop() const { return 0; }
    virtual int MotionStopHoming() const { return 0; }
    virtual void MotionStartDryRun() const {}
    virtual int SetMotionMode(int /*mode*/) const { return 0; }

    // Macros run nothing.
    virtual int CallEventMacro(const wxString& /*name*/, int /*type*/,
                               std::initializer_list<double> /*arguments*/) const
    {
        return 0;
    }
    virtual int CallSpindleToolMacro(const wxString& /*name*/, int /*type*/,
                                     std::initializer_list<double> /*values*/, int /*count*/) const
    {
        return 0;
    }

    virtual bool ToolChangeBegin(int /*tool*/) const { return true; }
    virtual bool ToolChangeFinish(int /*tool*/) const { return true; }

    virtual double GetExtraOffset(int /*axis*/, const MachineState* /*state*/) const { return 0.0; }
    virtual double GetToolPathViewValue(int /*index*/) const { return 0.0; }

    virtual int ProbeFileOpen(const wxString& /*fileName*/, const wxString& /*format*/, bool /*append*/) const
    {
        return 0;
    }
    virtual int ProbeFileClose() const { return 0; }
    virtual int MpgMoveCounts(int /*axis*/, int /*counts*/) const { return 0; }

    // Leaving the configuration state: A first, B after the reload, C last.
    virtual int ConfigExitHookA() const { return 0; }
    virtual void ConfigExitHookB() const {}
    virtual int ConfigExitHookC() const { return 0; }
};
