#pragma once
// The toolpath recorder of one controller. It is created with the controller and its
// trajectory control. During a generation the canonical runner hands it every motion, which
// becomes a display record in the controller's display file; afterwards the GUI thread turns
// the records into vertex arrays for the tool-path windows, which join it when they are
// built.
#include "core/platform/qlThread.h"
#include "core/toolpath/ToolPathArrayFollower.h"
#include "core/toolpath/ToolPathArrays.h"
#include "core/toolpath/ToolPathDisplayFile.h"
#include "core/machine/ToolPathDisplayRecord.h"
#include "core/toolpath/ToolPathRenderData.h"
#include "core/toolpath/ToolPathWindowArray.h"

#include <array>
#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

class Canon;
class MachineState;
struct CanonSegment;
class ToolPathHost;
class TrajectoryControl;

class ToolPath {
public:
    // Reads value i (0 X offset, 1 X-offset wear, 4 Z offset, 5 Z-offset wear) of a tool;
    // non-zero for a bad tool. The interpreter provides it.
    using ToolValueSource = std::function<int(int index, int tool, double& value)>;

    ToolPath(ToolPathHost* controller, TrajectoryControl* trajectory);
    ~ToolPath();
    ToolPath(const ToolPath&) = delete;
    ToolPath& operator=(const ToolPath&) = delete;

    // Generation, asked for on the GUI thread. A worker thread runs the controller's current
    // program through the file executor's interpreter and the canonical runner in display
    // mode; every motion becomes a display record. Nothing signals the end: the progress
    // reaches 100, and the path-ready flag rises when no line failed and no abort came.

    // Starts a worker. While one runs (or a hold lasts), the request is remembered and the
    // worker generates once more after its current run (or once the last hold goes), so the
    // latest program is always the one generated.
    void Generate();
    // Raises the controller's generating flag, then Generate; 0.
    int RequestGenerate();
    // Asks a running worker to stop before its next line and forgets a remembered request; 0.
    int GenerateAbort();
    // Aborts a running worker and waits for its end: called before the recorder goes.
    void StopGeneration();
    // Waits for the worker's end, a remembered request included; also when another thread
    // waits for it too.
    void WaitForGeneration();

    // Keeps generations from running while what they read is changed (the program, the
    // interpreter): aborts a running one, forgets a request made before the first hold and
    // waits for the worker's end; a generation asked for while a hold lasts runs once the last
    // one goes. Holds nest.
    // Without it, a generation asked for on another thread between the stop and the change
    // would read a program while it is unmapped. Take it before the state lock, which the
    // worker needs to end.
    class Hold {
    public:
        explicit Hold(ToolPath* path);  // null: no recorder, nothing to hold
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        ToolPath* path;
    };

    // During a generation, the state its worker restores at its end: the controller's own,
    // which pushes and pops of the machine-state stack act on while the worker's record is
    // the preview's. Null when no generation runs. Under the controller's state lock.
    MachineState* GetStateAfterGeneration() const { return state_after_generation; }
    // The program was replaced or closed: its path leaves the windows at their next update,
    // and a rebuild of its arrays still under way is not shown. Call it with no worker running.
    void DiscardPath();
    // A worker exists and has not ended.
    bool IsGenerating() const;
    // 0..100 of the running or last generation.
    int GetGeneratedPercent() const { return progress; }
    // An abort was asked for: the worker and the runner it drives stop as soon as they see it.
    const std::atomic<bool>& AbortFlag() const { return abort_requested; }
    // A generation is running: the GUI side keeps away from the records.
    bool IsBusy() const { return busy; }
    // The follow mode of the windows (value id 2037).
    bool GetFollowMode() const { return follow_mode; }
    void SetFollowMode(bool on) { follow_mode = on; }

    // Display records.

    // Called by the generation worker before its first line: no records yet, and the first
    // motion starts a new display file.
    void BeginGeneration();
    // Records one motion of a generation as a display record (straight: 1 straight move,
    // 0 arc; turns: the arc's rotation, positive counter-clockwise; rapid: 1 rapid straight
    // move). Called by the canonical runner in display mode, on the generation worker.
    void AppendSegment(int straight, double endX, double endY, double endZ, double endA,
                       double endB, double endC, double centreX, double centreY, double centreZ,
                       double normalX, double normalY, double normalZ, int turns, int rapid,
                       int coordinateSystem, int axisMask, int toolOffset);
    // The same for a segment as the display runner makes it.
    void AppendSegment(const CanonSegment& segment);
    // Record n of the last generation, read-only, valid until the next generation starts;
    // record 0 for a negative n; null when n is beyond the records or there are none.
    // Ends writing: call it only once a generation is over.
    const ToolPathDisplayRecord* GetExecutionRecord(int n);
    const ToolPathDisplayRecord* GetRecord(int n) { return GetExecutionRecord(n); }
    // GetExecutionRecord from any thread: null while a generation runs. The busy flag is read
    // under the recorder's lock, which a starting generation needs before it writes, so no
    // generation loses the records it writes after the read.
    const ToolPathDisplayRecord* GetFinishedRecord(int n);
    // Index of the first record made by the source line; 0 when none is.
    int FindRecordByLine(int line);
    int GetRecordCount() const { return record_count; }
    // Stored only when 0 < index < record count.
    void SetDisplayIndex(int index);
    int GetDisplayIndex() const { return display_index; }
    void SetToolValueSource(ToolValueSource source) { tool_values = std::move(source); }
    const std::string& GetDisplayFilePath() const { return display_file.Path(); }

    // Vertex arrays, on the GUI thread.

    // Rebuilds the vertex arrays from the records (containerLineCounts: the line count of
    // each container of the loaded program, empty when none is loaded), uploading the
    // vertices into a buffer object where wanted and offered (a GL context must be current).
    // 0, or -11 when no program is loaded or there are no records; a failed build keeps the
    // previous arrays. Either way the controller's generating flag is lowered.
    int BuildGLArrays(const std::vector<int>& containerLineCounts);
    // Reads and clears the OpenGL error flag.
    static int CheckGLError();
    // Copies the arrays' fields into the render block.
    void FillRenderData();
    ToolPathRenderData& GetRenderData() { return render; }
    const ToolPathArrays& GetArrays() const { return arrays; }
    bool IsBufferInUse() const { return buffer_in_use; }
    // The picture shows the records a running generation had written so far: from the first
    // partial path until the whole path has replaced it.
    bool IsPathPartial() const { return partial_shown || holding_picture; }
    void ResetTrail();

    // Tool-path windows, on the GUI thread. A window is keyed by the id of its host window
    // (wxWindow::GetId); lookups take the first window on that host.

    // Places a window for the controller's machine type into the host window; the first
    // window makes the shared GL context. 0; -39 when no window has that id; -18 (and an
    // error-list entry) when no GL context can be made.
    int CreateToolPathWindow(int hostId);
    // Destroys the first window on the host; after the last one the arrays and the context
    // go too (the next generation rebuilds them). 0, also when no window matched.
    int DeleteToolPathWindow(int hostId);
    // Under the lock: drops a discarded path; once a generation has finished, rebuilds the
    // arrays on a thread of their own and takes them in (when the context can be made current
    // on a shown canvas) as soon as they are built; fills the render block and renders the
    // window on the host where the picture changed. While the worker writes records a window
    // with a path keeps its picture. 0, or the rebuild's error.
    int UpdateToolPathWindow(int hostId);
    // The window's view preset, zoom factor, or preset with no pan and the zoom that shows the
    // whole path: 0, -39 when no window is on the host.
    int SetView(int hostId, int view);
    int SetZoom(int hostId, double zoom);
    int ResetView(int hostId, int view);
    // Mouse-click signalling through every window: the last window's answer (0 with none).
    int SetSignalMouseClicks(bool on);
    // The first window that answers 0 gives the flag; else the last answer (0 with none).
    int IsSignalMouseClicks(bool& on) const;
    // The recorded press or release of the first window that has one; else the last answer
    // (0 with no window, outputs untouched).
    int GetLeftMouseDn(double& x, double& y, double& z) const;
    int GetLeftMouseUp(double& x, double& y, double& z) const;
    int GetWindowCount() const { return static_cast<int>(windows.windows.size()); }
    ToolPathWindow* FindToolPathWindow(int hostId) const { return windows.Find(hostId); }
    wxGLContext* GetContext() const { return windows.context.get(); }

    // Flags shared with the generation worker.
    bool IsPathReady() const { return path_ready; }
    void SetPathReady(bool on) { path_ready = on; }
    bool IsBuilding() const { return building; }

    // The recorder's lock: the worker holds it for each record, the GUI side for each update.
    qlMutex& GetMutex() { return mutex; }

private:
    // The worker's body: generations until no request is left.
    int Entry();
    void RunGeneration();
    // Starts a worker (under generation_mutex, none running); the one that ended before, to join.
    [[nodiscard]] std::thread StartWorkerLocked();
    void TakeHold();
    void ReleaseHold();

    // The records this generation wrote, through the mapping; empty when there are none.
    std::span<const ToolPathDisplayRecord> Records();
    // Records() for a caller that holds the record lock.
    std::span<const ToolPathDisplayRecord> RecordsLocked();
    // GetExecutionRecord for a caller that holds the record lock.
    const ToolPathDisplayRecord* RecordLocked(int n);
    // The same records read by chunks, for the vertex-array builds.
    ToolPathRecordReader RecordReader();

    // A rebuild of the arrays goes in two halves, each on a thread of its own: the records are
    // counted, then (once the GUI thread has mapped a buffer object of that size, or found
    // none) the vertices are written straight into it, so that they are never held twice.
    // A whole path built while its generation ran comes counted with its vertices in pieces.
    struct CountedRecords {
        ToolPathArraySettings settings;
        ToolPathRecordReader reader;
        int vertices = 0;  // 0 when the records cannot be read or make no path
        int strips = 0;
        std::optional<ToolPathArrayPieces> followed;
    };
    static CountedRecords CountRecords(ToolPathArraySettings settings, ToolPathRecordReader reader);
    // The arrays of the counted records, their vertices written at `mapped` (the counted number)
    // or, when it is null, into the arrays' own vertices; none when the records cannot be read.
    static std::optional<ToolPathArrays> FillArrays(CountedRecords& counted, ToolPathVertex* mapped);
    // A new buffer object for that many vertices, mapped for writing (a GL context current):
    // its address, its name in `name`; null and no buffer when the driver gives none.
    ToolPathVertex* MapNewBuffer(int vertices, unsigned int& name);
    // Unmaps a filled buffer; false, the buffer deleted, when the driver lost its contents.
    static bool UnmapBuffer(unsigned int name);
    void DeleteBuffer();
    void ResetDisplay();
    // Records the moves the line kept apart from the queue, as the display runner would: false,
    // the layer cleared, when the generation or the canonical layer was aborted meanwhile.
    bool RecordMotionsApart(Canon& layer, const MachineState* state);
    void ApplyToolOffsets(int tool, bool straight, double end[6], double centre[3], const double normal[3]) const;
    void WidenArcExtents(const double end[6], const double centre[3], const double normal[3],
                         int turns, std::array<double, 6>& maxima, std::array<double, 6>& minima) const;
    // The chord tolerances of arcs the windows want: for arcs near none of them, half a pixel
    // of the finest window showing the generation's extents (arcs included) whole; with
    // `inViews`, each window that has drawn a frame and half a pixel of its view.
    struct ArcDetail {
        double tolerance = 0.0;
        std::vector<ToolPathArcView> views;
        bool operator==(const ArcDetail&) const = default;
    };
    ArcDetail WantedArcDetail(bool inViews) const;
    // The settings of a build; a whole path's first build leaves the windows out (they have
    // not framed it yet) and takes the tolerance of the whole path.
    ToolPathArraySettings ArraySettings(const std::vector<int>& containerLineCounts, bool inViews = false) const;
    // Whether the arrays drawn have their arcs within half a pixel of every window as it shows
    // them now, and no finer than an eighth (ToolPathView::ArcsWantRebuilding).
    bool ArcsServe(const ArcDetail& wanted) const;
    // The whole path's arrays have arcs subdivided for another view than the windows show now.
    // True once for each view wanted, so that a rebuild that fails is not started again at
    // every update, only once the view changes.
    bool WantsArcsRebuilt();
    std::vector<int> ContainerLineCounts() const;
    void FreeArrays();
    // Makes the arrays the ones drawn, their vertices in the buffer object (0: in the arrays);
    // a GL context must be current.
    void InstallArrays(ToolPathArrays&& built, unsigned int builtBuffer, int builtVertices);
    // The path of a discarded program: no arrays, and the windows draw the empty path.
    void DropPath();
    // Starts a rebuild of the arrays: from the finished generation's records, or (partial) from
    // those a running generation has written so far, drawn without line tables; 0, or -11 when
    // no program is loaded (path-ready stays up for a retry).
    int StartArrayBuild(bool partial, bool inViews = false);
    // A running generation has written enough records beyond the partial path shown.
    bool WantsPartialPath() const;
    // While a generation runs: hands the records it has written to the follower building its
    // whole path (started once the generation's display file has records), with the arc
    // tolerance of the extents so far. A follower of an earlier generation or a discarded path
    // goes.
    void FollowGeneration();
    // The follower builds the path of the generation that has just ended.
    bool FollowerServes() const;
    // Frees the partial path shown while the windows keep their picture (a context current).
    void ReleasePartialPath();
    // Drops the follower and the pieces it handed out (their buffers deleted in a context).
    void ForgetFollower();
    // Uploads the pieces the follower has sealed, each into a buffer object of its own that
    // begins with the last vertex of the piece before (a GL context current); a piece that
    // cannot be uploaded is kept as none, and the follower's path is then built anew.
    void UploadSealedPieces();
    // Makes the followed arrays the ones drawn: their vertices in the build's pieces uploaded
    // while the generation ran, and in buffers uploaded now for the pieces that come with
    // vertices; false (nothing installed) when a piece cannot be had.
    bool InstallPieces(ToolPathArrayPieces& built);
    // A buffer object to delete once a context is current (name 0: none); DeleteRetiredBuffers
    // deletes them, with one current.
    void RetireBuffer(unsigned int name);
    // A new buffer object holding the joint vertex (when there is one) and then the vertices; 0
    // when the driver cannot take them.
    static unsigned int UploadPiece(std::span<const ToolPathVertex> vertices, const ToolPathVertex* joint);
    void DeleteRetiredBuffers();
    // Moves a rebuild on where its half has finished and a shown canvas can take the context:
    // maps the buffer for the fill, or takes the filled arrays in. 0, or -11 when the records
    // gave no path. A rebuild of a discarded path or an earlier generation is dropped.
    int AdvanceArrayBuild();
    bool IsRebuilding() const { return array_count.valid() || array_fill.valid(); }
    // Waits for a rebuild's threads and drops it, its buffer with it (deleted in the current
    // context, or left to the context about to go).
    void AbandonArrayBuild(bool inContext);
    bool MakeAnyContextCurrent();

    ToolPathHost* controller;
    TrajectoryControl* trajectory;
    qlMutex mutex;
    ToolValueSource tool_values;

    ToolPathDisplayFile display_file;
    std::atomic<int> record_count{0};
    std::array<double, 6> last_end{};  // previous end in the runner's coordinates
    std::array<double, 6> last_frame{};  // the offset of the frame the previous record is drawn in
    // The records of this generation in machine coordinates, under the lock.
    std::vector<ToolPathFrameShift> frame_shifts;
    std::atomic<int> display_index{0};

    ToolPathArrays arrays;
    std::vector<const int*> line_table_rows;  // the render block's view of the line tables
    std::vector<int> line_table_lengths;
    unsigned int buffer_name = 0;
    bool buffer_wanted = true;
    bool buffer_in_use = false;
    int vertex_count = 0;  // also once the vertices live in the buffer object
    ToolPathRenderData render;
    ToolPathWindowArray windows;  // after the render block, which the canvases point at

    std::atomic<bool> path_ready{false};
    std::atomic<bool> building{false};
    std::atomic<bool> path_discarded{false};
    // The rebuild under way (GUI thread only): its count, then its fill into `fill_buffer`
    // (mapped; 0 for the arrays' own vertices); whether it is partial, and the number of
    // discards and generations when it started: a later discard makes its result stale.
    std::future<CountedRecords> array_count;
    std::future<std::optional<ToolPathArrays>> array_fill;
    unsigned int fill_buffer = 0;
    int fill_vertices = 0;
    bool build_partial = false;
    std::size_t build_records = 0;
    int array_build_discards = 0;
    int array_build_generation = 0;
    std::atomic<int> discards{0};
    std::atomic<int> generations{0};  // generations begun
    // The arrays shown are a partial path of this many records, of generation
    // partial_generation.
    bool partial_shown = false;
    std::size_t partial_records = 0;
    int partial_generation = 0;
    // A partial path made room for the whole one: nothing is drawn until it arrives.
    bool holding_picture = false;
    ArcDetail arcs_asked;  // of the last rebuild started for a view
    // The whole path of the running generation, built as its records come (GUI thread only):
    // the generation and discards it follows, and whether it hands its pieces out for upload.
    std::unique_ptr<ToolPathArrayFollower> follower;
    int follower_generation = 0;
    int follower_discards = 0;
    bool follower_hands_out = false;
    // The pieces the follower handed out, uploaded, by their place among its pieces, with the
    // last vertex of each; and the pieces of the path drawn (empty when it is in one buffer).
    struct UploadedPiece {
        unsigned int buffer = 0;  // 0: the upload failed
        std::size_t vertices = 0;
        ToolPathVertex last{};
    };
    std::vector<UploadedPiece> uploaded_pieces;
    std::vector<UploadedPiece> build_pieces;  // those of the follower finishing in the rebuild
    std::vector<ToolPathBufferPiece> buffer_pieces;
    // Buffer objects to delete once a context is current.
    std::vector<unsigned int> retired_buffers;
    // Retires the pieces' buffers and empties the list.
    void RetirePieces(std::vector<UploadedPiece>& pieces);
    std::atomic<bool> follow_mode{false};

    // Generation state: the worker, whether it runs and whether a request waits for it, all
    // under generation_mutex; the flags the GUI thread reads while the worker runs.
    mutable qlMutex generation_mutex;
    qlCondition generation_ended{&generation_mutex};  // `running` fell
    std::thread worker;
    bool running = false;
    bool pending = false;
    int holds = 0;
    // The running generation's copy of the state it started on (under the state lock).
    MachineState* state_after_generation = nullptr;
    std::atomic<bool> abort_requested{false};
    std::atomic<int> progress{0};
    std::atomic<bool> busy{false};
    // Some window is there to take in a finished path: written on the GUI thread, read by the
    // worker as it ends.
    std::atomic<bool> has_windows{false};
};
