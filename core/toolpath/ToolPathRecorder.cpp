// The recorder's record store: display records made from the runner's motions, written to
// the display file on the generation worker and read back through its mapping.
#include "core/toolpath/ToolPathHost.h"
#include "core/toolpath/ToolPath.h"
#include "core/exec/CanonRunner.h"
#include "core/exec/TrajectoryControl.h"
#include "core/machine/FixtureTable.h"
#include "core/platform/IntValue.h"
#include "core/toolpath/ToolPathGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kNoMaximum = -1e20;
constexpr double kNoMinimum = 1e20;
constexpr int kCoordinateSystemParameter = 4014;  // 1 G54, 2 G55 ...

bool IsLathe(const MachineState& state)
{
    return state.machine_mode == 1 || state.machine_mode == 2;
}

// The offset between the runner's coordinates and the program's for a move in the coordinate
// system (1 = G54; 0 for G28, G30 and G53 moves, which are in machine coordinates): that
// system's fixture offset and the further offset of G10 L20 P0.
std::array<double, 6> WorkOffset(const MachineState& state, int coordinateSystem)
{
    std::array<double, 6> offset{};
    // The first axis's parameter; the others follow it.
    const int first = coordinateSystem > 0 ? FixtureTable::ParameterNumber(coordinateSystem - 1, 0) : -1;
    for (int axis = 0; axis < 6; ++axis) {
        const double fixture = first >= 0 ? state.parameters[std::size_t(first + axis)] : 0.0;
        offset[axis] = *state.shift_offset[axis] + fixture;
    }
    return offset;
}

// The program's frame, the coordinate system in force (#4014): where the path is drawn.
std::array<double, 6> ProgramFrame(const MachineState& state)
{
    return WorkOffset(state, TruncateClamped(state.parameters[kCoordinateSystemParameter]));
}

// For record `index`, made with the offset `recorded` from `start` (the runner's), drawn in the
// frame of offset `frame`: how far that frame lies from the record's, and where the start lies in it.
ToolPathFrameShift FrameShift(int index, const std::array<double, 6>& recorded, const std::array<double, 6>& frame,
                              const std::array<double, 6>& start, bool jump)
{
    ToolPathFrameShift shift;
    shift.record = static_cast<std::size_t>(index);
    for (std::size_t axis = 0; axis < shift.offset.size(); ++axis) {
        shift.offset[axis] = static_cast<float>(frame[axis] - recorded[axis]);
        shift.held[axis] = static_cast<float>(start[axis] - frame[axis]);
    }
    shift.jump = jump;
    return shift;
}

}  // namespace

ToolPath::ToolPath(ToolPathHost* controller, TrajectoryControl* trajectory)
    : controller(controller), trajectory(trajectory),
      display_file(controller ? controller->GetInstance() : 0)
{
    if (controller) {
        buffer_wanted = controller->ProfileGetInt("Preferences", "DisableVboToolPath", 0) != 1;
        render.instance = controller->GetInstance();
    }
    render.trajectory = trajectory;
}

ToolPath::~ToolPath()
{
    // The worker writes into the records, the display file and the mapping: it ends first.
    StopGeneration();
}

void ToolPath::BeginGeneration()
{
    qlMutexLocker lock(&mutex);
    record_count = 0;
    ++generations;
    if (trajectory) trajectory->display_reset = true;
}

void ToolPath::ResetDisplay()
{
    trajectory->soft_max_mins.clear();
    trajectory->path_maxima.fill(kNoMaximum);
    trajectory->path_minima.fill(kNoMinimum);
    record_count = 0;
    last_end = {};
    last_frame = {};
    frame_shifts.clear();
    display_file.Restart();
}

void ToolPath::ApplyToolOffsets(int tool, bool straight, double end[6], double centre[3],
                                const double normal[3]) const
{
    if (!tool_values) return;
    auto value = [&](int index) {
        double v = 0.0;
        return tool_values(index, tool, v) == 0 ? v : 0.0;
    };
    const double z = value(4) + value(5);
    end[2] -= z;
    // A straight move has no centre: its stored centre stays the negated work offset.
    if (!straight && normal[2] == 0.0) centre[2] -= z;
    if (controller && IsLathe(controller->CurrentState())) {
        const double x = value(0) + value(1) / 2.0;
        end[0] -= x;
        if (!straight && normal[0] == 0.0) centre[0] -= x;
    }
}

// Widens the extents by the arc from the last end point to end: in each of the four extreme
// directions of its plane the extent is on the circle when the arc passes that direction,
// otherwise at the farther of its two ends; the axial axis is bounded by the ends.
void ToolPath::WidenArcExtents(const double end[6], const double centre[3], const double normal[3],
                               int turns, std::array<double, 6>& maxima, std::array<double, 6>& minima) const
{
    const ArcPlane plane = ArcPlane::FromNormal(normal[0], normal[1], normal[2]);
    const unsigned passed = ArcDirectionsPassed(last_end.data(), end, centre, turns > 0 ? 1 : -1, plane);
    const double radius = passed == 0 ? 0.0
                                      : std::hypot(last_end[plane.u] - centre[plane.u],
                                                   last_end[plane.v] - centre[plane.v]);
    auto widen = [&](int axis, unsigned plus, unsigned minus) {
        const double hi = (passed & plus) ? centre[axis] + radius : std::max(last_end[axis], end[axis]);
        const double lo = (passed & minus) ? centre[axis] - radius : std::min(last_end[axis], end[axis]);
        maxima[axis] = std::max(maxima[axis], hi);
        minima[axis] = std::min(minima[axis], lo);
    };
    widen(plane.u, kPassesPlusU, kPassesMinusU);
    widen(plane.v, kPassesPlusV, kPassesMinusV);
    maxima[plane.w] = std::max({maxima[plane.w], last_end[plane.w], end[plane.w]});
    minima[plane.w] = std::min({minima[plane.w], last_end[plane.w], end[plane.w]});
}

void ToolPath::AppendSegment(int straight, double endX, double endY, double endZ, double endA,
                             double endB, double endC, double centreX, double centreY, double centreZ,
                             double normalX, double normalY, double normalZ, int turns, int rapid,
                             int coordinateSystem, int axisMask, int toolOffset)
{
    AppendSegment(CanonSegment{straight != 0,
                               {endX, endY, endZ, endA, endB, endC},
                               {centreX, centreY, centreZ},
                               {normalX, normalY, normalZ},
                               turns,
                               rapid,
                               coordinateSystem,
                               axisMask,
                               toolOffset});
}

void ToolPath::AppendSegment(const CanonSegment& segment)
{
    const bool straight = segment.straight;
    const int turns = segment.turns, rapid = segment.rapid, coordinateSystem = segment.system,
              axisMask = segment.mask, toolOffset = segment.index;
    qlMutexLocker lock(&mutex);
    // Read before it is exchanged: a locked exchange for every segment costs more than the rest
    // of its record.
    if (trajectory && trajectory->display_reset.load(std::memory_order_relaxed) &&
        trajectory->display_reset.exchange(false))
        ResetDisplay();

    std::array<double, 6> end = segment.end;
    std::array<double, 3> centre = segment.centre;
    const double* normal = segment.normal.data();
    if (toolOffset > 0) ApplyToolOffsets(toolOffset, straight, end.data(), centre.data(), normal);

    if (display_file.IsWriting() && controller) {
        const MachineState& state = controller->CurrentState();
        const std::array<double, 6> workOffset = WorkOffset(state, coordinateSystem);
        ToolPathDisplayRecord record{};
        if (straight) record.flags |= ToolPathDisplayRecord::kStraight;
        if (straight && rapid == 1) record.flags |= ToolPathDisplayRecord::kRapid;
        if (*state.modal_group[2] == 910) record.flags |= ToolPathDisplayRecord::kIncremental;
        if (state.comp_used) record.flags |= ToolPathDisplayRecord::kCutterComp;
        if (!straight && turns > 0) record.flags |= ToolPathDisplayRecord::kCounterClockwise;
        record.SetAxisMask(axisMask);
        for (int axis = 0; axis < 6; ++axis)
            record.end[axis] = (axisMask >> axis & 1) ? static_cast<float>(end[axis] - workOffset[axis])
                                                      : ToolPathDisplayRecord::kAbsentAxis;
        for (int axis = 0; axis < 3; ++axis) {
            record.centre[axis] = static_cast<float>(centre[axis] - workOffset[axis]);
            record.normal[axis] = static_cast<float>(normal[axis]);
        }
        record.source_line = state.line_number;
        record.sequence_number = state.sequence_number;
        record.feed_rate = static_cast<float>(*state.feed_rate);
        record.tool_offset = static_cast<std::uint8_t>(toolOffset);
        record.coordinate_system = static_cast<std::uint8_t>(coordinateSystem);
        record.container = static_cast<std::uint8_t>(state.container_number);
        // Every writer of the count holds the record lock: it needs no locked increment.
        const int index = record_count.load(std::memory_order_relaxed);
        if (display_file.Append(record)) {
            // A motion in machine coordinates is drawn in the program's frame.
            const std::array<double, 6> frame = coordinateSystem == 0 ? ProgramFrame(state) : workOffset;
            const bool jump = index > 0 && frame != last_frame;
            if (coordinateSystem == 0 || jump)
                frame_shifts.push_back(FrameShift(index, workOffset, frame, last_end, jump));
            last_frame = frame;
            record_count.store(index + 1, std::memory_order_release);
        }
    }

    if (trajectory) {
        auto& maxima = trajectory->path_maxima;
        auto& minima = trajectory->path_minima;
        if (!straight) WidenArcExtents(end.data(), centre.data(), normal, turns, maxima, minima);
        for (int axis = 0; axis < 6; ++axis) {
            minima[axis] = std::min(minima[axis], end[axis]);
            maxima[axis] = std::max(maxima[axis], end[axis]);
        }
    }
    last_end = end;
}

std::span<const ToolPathDisplayRecord> ToolPath::Records()
{
    qlMutexLocker lock(&mutex);
    return RecordsLocked();
}

std::span<const ToolPathDisplayRecord> ToolPath::RecordsLocked()
{
    display_file.FinishWriting();  // writing is over once records are read
    int mapped = 0;
    const ToolPathDisplayRecord* base = display_file.Records(mapped);
    // Only what this generation wrote: never a file left by an earlier session.
    const int count = std::min(mapped, record_count.load());
    if (!base || count <= 0) return {};
    return {base, static_cast<std::size_t>(count)};
}

ToolPathRecordReader ToolPath::RecordReader()
{
    qlMutexLocker lock(&mutex);
    display_file.FinishWriting();  // writing is over once records are read
    return display_file.Reader(static_cast<std::size_t>(std::max(record_count.load(), 0)));
}

const ToolPathDisplayRecord* ToolPath::GetExecutionRecord(int n)
{
    const qlMutexLocker lock(&mutex);
    return RecordLocked(n);
}

const ToolPathDisplayRecord* ToolPath::RecordLocked(int n)
{
    const auto records = RecordsLocked();
    if (records.empty() || n >= static_cast<int>(records.size())) return nullptr;
    return &records[std::max(n, 0)];
}

const ToolPathDisplayRecord* ToolPath::GetFinishedRecord(int n)
{
    // One lock for the flag and the record: a caller reads every record through here.
    const qlMutexLocker lock(&mutex);
    return busy ? nullptr : RecordLocked(n);
}

int ToolPath::FindRecordByLine(int line)
{
    const auto records = Records();
    const auto found = std::find_if(records.begin(), records.end(),
                                    [line](const ToolPathDisplayRecord& r) { return r.source_line == line; });
    return found == records.end() ? 0 : static_cast<int>(found - records.begin());
}

void ToolPath::SetDisplayIndex(int index)
{
    if (index > 0 && index < record_count) display_index = index;
}
