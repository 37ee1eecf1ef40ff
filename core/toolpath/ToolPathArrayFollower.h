#pragma once
// The vertex arrays of a running generation, built while it runs: a thread of its own takes the
// display records as they reach the display file and fills them in pieces, each at the arc
// tolerance that the extents made so far want. Once the generation is over, the pieces whose
// arcs the final extents do not accept (coarser than their tolerance, or finer than a quarter of
// it, which the extents growing more than fourfold makes) are filled again, and the arrays are
// handed over with their vertices still in the pieces, to be copied into place piece by piece.
#include "core/toolpath/ToolPathArrays.h"
#include "core/toolpath/ToolPathDisplayFile.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

// Vertices in memory of their own, given back to the system as soon as the block goes: a block
// copied into a buffer object and freed leaves no heap behind that the peak would count twice.
class ToolPathVertexBlock {
public:
    // Room for `capacity` vertices; none when the system gives no memory.
    explicit ToolPathVertexBlock(std::size_t capacity);
    ~ToolPathVertexBlock();
    ToolPathVertexBlock(ToolPathVertexBlock&& other) noexcept;
    ToolPathVertexBlock& operator=(ToolPathVertexBlock&& other) noexcept;
    ToolPathVertexBlock(const ToolPathVertexBlock&) = delete;
    ToolPathVertexBlock& operator=(const ToolPathVertexBlock&) = delete;

    // Room for n more vertices after those taken, or null.
    ToolPathVertex* Take(std::size_t n);
    std::span<const ToolPathVertex> Vertices() const { return {memory, size}; }
    std::size_t Size() const { return size; }
    std::size_t Capacity() const { return capacity; }

private:
    void Release();
    ToolPathVertex* memory = nullptr;
    std::size_t capacity = 0;
    std::size_t size = 0;
};

// A piece of a followed path, sealed: its place among the pieces, the index of its first vertex
// as it was filled, and its vertices.
struct ToolPathSealedPiece {
    std::size_t index = 0;
    std::size_t first_vertex = 0;
    ToolPathVertexBlock block{0};
};

// Built arrays whose vertices are in their pieces.
struct ToolPathArrayPieces {
    struct Piece {
        std::size_t first_vertex = 0;  // in the whole path
        std::size_t vertex_count = 0;
        // Empty for a piece handed out while the generation ran and kept as it was.
        ToolPathVertexBlock block{0};
    };
    ToolPathArrays arrays;  // everything but the vertices
    std::vector<Piece> pieces;
    std::size_t vertices = 0;
    // Copies the vertices in path order into `into`, which holds exactly `vertices`, freeing each
    // piece once copied; false (nothing freed) when the size differs or a piece was handed out.
    bool MoveVerticesInto(std::span<ToolPathVertex> into);
};

class ToolPathArrayFollower {
public:
    // Vertices a piece is made for: a record that needs more starts a piece of its own.
    static constexpr std::size_t kPieceVertices = 1 << 15;

    // Follows the display file at the path with the settings of a whole path (no windows),
    // their tolerance the one the extents so far want; `expectedRecords` sizes the first-vertex
    // and strip tables, which grow if more come. With `handOut` each piece, once sealed, waits for
    // TakeSealed, which takes its vertices away.
    ToolPathArrayFollower(ToolPathArraySettings settings, const std::string& path, std::size_t expectedRecords,
                          bool handOut);
    // Stops the thread, dropping what it built.
    ~ToolPathArrayFollower();
    ToolPathArrayFollower(const ToolPathArrayFollower&) = delete;
    ToolPathArrayFollower& operator=(const ToolPathArrayFollower&) = delete;

    // The first `records` records have reached the file; `shifts` are the frame shifts of the
    // generation so far (those it has not had are taken); `tolerance` the arc tolerance the
    // extents so far want.
    void Offer(std::size_t records, std::span<const ToolPathFrameShift> shifts, double tolerance);
    // The pieces sealed since the last call, in order (none without `handOut`).
    std::vector<ToolPathSealedPiece> TakeSealed();
    // The records filled by the offers the thread has finished with.
    std::size_t FilledRecords();
    // The generation is over with `records` records in the file and these frame shifts; `final`
    // the settings of its whole path. Fills what is left, fills again the pieces whose arcs do
    // not serve the final tolerance, and hands over the arrays (a piece sealed and not taken yet
    // comes with its vertices); none when a record could not be
    // read, the path needs more vertices than an int counts, or the settings differ from those
    // followed in anything but the tolerance and the frame shifts.
    std::optional<ToolPathArrayPieces> Finish(std::size_t records, std::span<const ToolPathFrameShift> shifts,
                                              const ToolPathArraySettings& final);

    // Whether arcs filled at tolerance `built` serve a path that wants `wanted`: never coarser,
    // nor finer than a quarter of it (0 for both: the fixed points a radian).
    static bool ArcsServe(double built, double wanted);

private:
    // A run of records filled at one tolerance, into one block.
    struct Piece {
        std::size_t first_record = 0;
        std::size_t end_record = 0;
        std::size_t first_strip = 0;
        std::size_t end_strip = 0;
        std::size_t base = 0;  // the index of its first vertex when it was filled
        std::size_t vertices = 0;
        ToolPathFillCursor start;
        double tolerance = 0.0;
        bool has_arcs = false;
        std::array<float, 4> maxima{};
        std::array<float, 4> minima{};
        ToolPathVertexBlock block{0};
    };

    void Run();
    // Fills the records up to `end` (as far as the file has them); false when one could not be
    // read.
    bool FillUpTo(std::size_t end, double tolerance);
    void StartPiece(double tolerance);
    void SealPiece();
    // Fills the piece again at the tolerance, its vertex indices as they were.
    bool Refill(Piece& piece, double tolerance);
    // Fills records from `first` to `end` into the piece; the first not filled, or nullopt.
    std::optional<std::size_t> FillInto(Piece& piece, std::size_t first, std::size_t end);
    std::size_t WrittenVertices() const;
    bool SameDrawing(const ToolPathArraySettings& final) const;

    ToolPathArrayBuilder builder;
    ToolPathRecordReader reader;
    ToolPathArrays built;
    ToolPathFillCursor cursor;
    std::vector<Piece> pieces;
    std::optional<Piece> open;  // the piece being filled
    std::size_t filled = 0;     // records filled
    std::size_t sealed_vertices = 0;
    bool failed = false;

    // What the GUI side has offered, under `inbox`.
    std::mutex inbox;
    std::condition_variable wake;
    std::size_t offered = 0;
    std::size_t asked = 0;  // the records offered when the thread last looked
    std::size_t answered = 0;  // the records filled when the thread last finished an offer
    double offered_tolerance = 0.0;
    std::vector<ToolPathFrameShift> new_shifts;
    const bool hand_out;
    std::vector<ToolPathSealedPiece> sealed;  // waiting for TakeSealed
    std::size_t shifts_taken = 0;  // of the generation's shifts, those offered so far
    bool finishing = false;
    std::atomic<bool> stopping{false};
    std::thread thread;
};
