#pragma once
// Carries out the commands of one canonical layer's queue: the controller's RunCanon builds one
// runner per batch. In normal mode moves go to the trajectory control, state changes to the
// state machine, spindle and outputs are switched; in display mode every straight move and
// arc becomes one segment for the segment sink (the controller's is its toolpath recorder)
// and nothing reaches the planner's motion or the motion hooks.
#include "core/interp/CanonCodes.h"

#include <wx/string.h>

#include <array>
#include <atomic>
#include <functional>

class Canon;
class CanonCommand;
struct CanonMotion;
class ExecHost;
class GcodeContainer;
class MachineState;
class TrajectoryControl;

// One motion handed to the toolpath recorder.
struct CanonSegment {
    bool straight = true;
    std::array<double, 6> end{};     // X, Y, Z, A, B, C
    std::array<double, 3> centre{};  // arcs only
    std::array<double, 3> normal{};  // arcs only: the plane normal
    int turns = 0;
    int rapid = 0;
    int system = 0;  // coordinate-system number
    int mask = 0;    // axis mask
    int index = 0;   // tool-length-offset index
};

class CanonRunner {
public:
    using SegmentSink = std::function<void(const CanonSegment&)>;

    // The line counter is moved by sub-program calls and returns (null: not kept); the resume
    // line receives the state's current line on stop, optional stop, end and hold (null: not
    // written). The container serves sub-program calls (null: none can be found).
    CanonRunner(ExecHost& controller, Canon& layer, TrajectoryControl* trajectory, bool display,
                int* lineCounter, MachineState* state, int sourceLine, int* resumeLine, GcodeContainer* container);

    // Display segments go to the sink; without one they are dropped.
    void SetSegmentSink(SegmentSink sink) { segment_sink = std::move(sink); }

    // Empties the queue: -10 when it was empty or the run is stopped (canon abort, or an idle
    // machine in normal mode), else the result of the batch.
    CanonRunResult Run();
    // Executes one command; false when the batch must end at once (the queue was cleared).
    bool Execute(CanonCommand& command);
    CanonRunResult GetResult() const { return result; }

    // The segment a preview records for a move kept apart from the queue (Canon::SetMotionsApart),
    // an arc placed by the plane of `state`, as a queued command's would be.
    static CanonSegment MotionSegment(CanonMotion& motion, const MachineState* state);

    // Runs a scan layer's queue: follows sub-program calls and records the scanned line's last
    // move that leaves the start in the layer's look-ahead record (`found` says whether one did).
    static CanonRunResult Scan(ExecHost& controller, Canon* layer, int* lineCounter, MachineState* state,
                               GcodeContainer* container, double startX, double startY, double startZ, bool* found);

private:
    // Whether the run is to stop at once: canonical abort, a run left for idle, an aborted
    // generation.
    bool Aborted() const;
    // Records a preview's moves kept apart from the queue; false when the run was aborted.
    bool AppendMotionsApart();
    void Move(CanonCommand& command, bool rapid);
    void Arc(CanonCommand& command);
    void ThreadMove(CanonCommand& command);
    void RigidTap(CanonCommand& command);
    void Spindle(CanonCommand& command, int direction);
    void Tap(int event, const wxString& refusal);
    void Hold(CanonCommand& command);
    bool Probe(CanonCommand& command);
    void CallSub(CanonCommand& command);
    void ReturnSub(CanonCommand& command);
    void QueueSubSync(int changed);
    // A sync of the planner with a copy of the runner's state.
    void QueueSync(int syncCode);
    void OverrideEnable(CanonCommand& command, int kind, const char* text);
    void WriteResumeLine();
    // True when the motion back end refused the move (the result becomes -9); otherwise the
    // move tag goes to the planner.
    bool MotionHookRefused(const double* target, const CanonCommand& command, double tag,
                           const double* centre = nullptr, const double* normal = nullptr, int turns = 0);
    void Append(const CanonSegment& segment);
    void AbortBatch();

    ExecHost& controller;
    Canon& layer;
    const std::atomic<bool>& canon_abort;
    const std::atomic<bool>* generation_abort;
    TrajectoryControl* trajectory;
    bool display;
    int* line_counter;
    int spare_line = 0;  // the line counter when the caller keeps none
    MachineState* state;
    int source_line;
    int* resume_line;
    GcodeContainer* container;
    SegmentSink segment_sink;
    CanonRunResult result = CanonRun::CANON_RUN_OK;
};
