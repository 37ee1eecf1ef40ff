#include "core/toolpath/ToolPathArrayFollower.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>
#include <sys/mman.h>

namespace {

// Records filled between two looks at the stop flag: one chunk of the reader.
constexpr std::size_t kRecordsPerStep = 4096;
// A piece keeps its tolerance until the extents want one more than twice as coarse (or a finer
// one): the pieces of a growing path stay few, and only those made before it grew more than
// fourfold are filled again at the end.
constexpr double kToleranceGrowth = 2.0;
constexpr double kFinestServing = 4.0;

// The vertices of a fill go into a piece's block; a record that fits no block of the usual size
// gets one of its own.
class BlockSink : public ToolPathVertexSink {
public:
    BlockSink(ToolPathVertexBlock& block, std::size_t base) : block(block), base(base) {}
    ToolPathVertex* Take(std::size_t n) override
    {
        if (block.Size() == 0 && n > block.Capacity())
            block = ToolPathVertexBlock(std::max(n, ToolPathArrayFollower::kPieceVertices));
        return block.Take(n);
    }
    std::size_t Written() const override { return base + block.Size(); }

private:
    ToolPathVertexBlock& block;
    std::size_t base;
};

}  // namespace

ToolPathVertexBlock::ToolPathVertexBlock(std::size_t capacity)
{
    if (capacity == 0) return;
    void* mapped = ::mmap(nullptr, capacity * sizeof(ToolPathVertex), PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return;
    memory = static_cast<ToolPathVertex*>(mapped);
    this->capacity = capacity;
}

ToolPathVertexBlock::~ToolPathVertexBlock()
{
    Release();
}

ToolPathVertexBlock::ToolPathVertexBlock(ToolPathVertexBlock&& other) noexcept
    : memory(std::exchange(other.memory, nullptr)), capacity(std::exchange(other.capacity, 0)),
      size(std::exchange(other.size, 0))
{
}

ToolPathVertexBlock& ToolPathVertexBlock::operator=(ToolPathVertexBlock&& other) noexcept
{
    if (this != &other) {
        Release();
        memory = std::exchange(other.memory, nullptr);
        capacity = std::exchange(other.capacity, 0);
        size = std::exchange(other.size, 0);
    }
    return *this;
}

void ToolPathVertexBlock::Release()
{
    if (memory) ::munmap(memory, capacity * sizeof(ToolPathVertex));
    memory = nullptr;
    capacity = size = 0;
}

ToolPathVertex* ToolPathVertexBlock::Take(std::size_t n)
{
    if (n > capacity - size) return nullptr;
    ToolPathVertex* room = memory + size;
    size += n;
    return room;
}

bool ToolPathArrayPieces::MoveVerticesInto(std::span<ToolPathVertex> into)
{
    if (into.size() != vertices) return false;
    for (const Piece& piece : pieces)
        if (piece.block.Size() != piece.vertex_count || piece.first_vertex + piece.vertex_count > vertices) return false;
    for (Piece& piece : pieces) {
        const std::span<const ToolPathVertex> from = piece.block.Vertices();
        if (!from.empty()) std::memcpy(into.data() + piece.first_vertex, from.data(), from.size_bytes());
        piece.block = ToolPathVertexBlock(0);
    }
    pieces.clear();
    return true;
}

ToolPathArrayFollower::ToolPathArrayFollower(ToolPathArraySettings settings, const std::string& path,
                                             std::size_t expectedRecords, bool handOut)
    : builder(settings), reader(path, 0), offered_tolerance(settings.arc_tolerance), hand_out(handOut)
{
    builder.BeginFill(built, cursor);
    // Room for as many records and runs of modes as the program has lines: a table that grew
    // would hold its old and new storage at once, while room never written takes no memory.
    const std::size_t expected = std::min<std::size_t>(expectedRecords, ToolPathArrayBuilder::kMaxRecords);
    built.first_vertex.reserve(expected);
    built.strips.reserve(expected);
    shifts_taken = settings.frame_shifts.size();
    thread = std::thread([this] { Run(); });
}

ToolPathArrayFollower::~ToolPathArrayFollower()
{
    stopping = true;
    {
        const std::lock_guard<std::mutex> lock(inbox);
        wake.notify_all();
    }
    if (thread.joinable()) thread.join();
}

void ToolPathArrayFollower::Offer(std::size_t records, std::span<const ToolPathFrameShift> shifts, double tolerance)
{
    const std::lock_guard<std::mutex> lock(inbox);
    if (shifts.size() > shifts_taken) {
        new_shifts.insert(new_shifts.end(), shifts.begin() + static_cast<std::ptrdiff_t>(shifts_taken), shifts.end());
        shifts_taken = shifts.size();
    }
    offered = std::max(offered, records);
    offered_tolerance = tolerance;
    wake.notify_all();
}

std::vector<ToolPathSealedPiece> ToolPathArrayFollower::TakeSealed()
{
    const std::lock_guard<std::mutex> lock(inbox);
    return std::exchange(sealed, {});
}

std::size_t ToolPathArrayFollower::FilledRecords()
{
    const std::lock_guard<std::mutex> lock(inbox);
    return answered;
}

void ToolPathArrayFollower::Run()
{
    std::unique_lock<std::mutex> lock(inbox);
    for (;;) {
        wake.wait(lock, [this] { return stopping || finishing || offered > asked; });
        if (stopping) return;
        const std::size_t end = asked = offered;
        const double tolerance = offered_tolerance;
        const bool last = finishing;
        std::vector<ToolPathFrameShift> shifts = std::exchange(new_shifts, {});
        lock.unlock();
        builder.AddFrameShifts(shifts);
        const bool read = FillUpTo(end, tolerance);
        lock.lock();
        answered = filled;
        if (!read) failed = true;
        // Once finishing, every record offered has been tried: what is missing stays missing.
        if (!read || last) return;
    }
}

bool ToolPathArrayFollower::FillUpTo(std::size_t end, double tolerance)
{
    reader.Extend(end);
    end = std::min(end, reader.Count());
    while (filled < end && !stopping) {
        if (open && (tolerance > kToleranceGrowth * open->tolerance || tolerance < open->tolerance)) SealPiece();
        if (!open) StartPiece(tolerance);
        const std::size_t step = std::min(end, filled + kRecordsPerStep);
        const std::optional<std::size_t> reached = FillInto(*open, filled, step);
        // No record fits an empty block only when the system gives no memory.
        if (!reached || (*reached == filled && open->block.Size() == 0)) return false;
        filled = *reached;
        if (filled < step) SealPiece();  // its block is full
    }
    return true;
}

void ToolPathArrayFollower::StartPiece(double tolerance)
{
    open.emplace();
    open->first_record = open->end_record = filled;
    open->first_strip = open->end_strip = built.strips.size();
    open->base = WrittenVertices();
    open->start = cursor;
    open->tolerance = tolerance;
    open->block = ToolPathVertexBlock(kPieceVertices);
    builder.SetArcTolerance(tolerance);
    builder.ResetBounds();
}

void ToolPathArrayFollower::SealPiece()
{
    if (!open) return;
    open->maxima = builder.Maxima();
    open->minima = builder.Minima();
    open->vertices = open->block.Size();
    sealed_vertices += open->vertices;
    if (open->end_record > open->first_record) {
        if (hand_out) {
            const std::lock_guard<std::mutex> lock(inbox);
            sealed.push_back({pieces.size(), open->base, std::move(open->block)});
        }
        pieces.push_back(std::move(*open));
    }
    open.reset();
}

std::size_t ToolPathArrayFollower::WrittenVertices() const
{
    return sealed_vertices + (open ? open->block.Size() : 0);
}

std::optional<std::size_t> ToolPathArrayFollower::FillInto(Piece& piece, std::size_t first, std::size_t end)
{
    const bool hadArcs = std::exchange(built.has_arcs, false);
    BlockSink sink(piece.block, piece.base);
    const auto chunks = [this](std::size_t from) { return reader.Read(from); };
    const std::optional<std::size_t> reached = builder.FillRecords(first, end, chunks, cursor, built, sink);
    piece.has_arcs = piece.has_arcs || built.has_arcs;
    built.has_arcs = built.has_arcs || hadArcs;
    if (reached) piece.end_record = *reached;
    piece.end_strip = built.strips.size();
    return reached;
}

bool ToolPathArrayFollower::Refill(Piece& piece, double tolerance)
{
    const ToolPathFillCursor after = cursor;
    const std::size_t strips = built.strips.size();
    const int visited = built.visited_count;
    // The line tables name records, not vertices: they stay as they are (a piece filled again
    // would set its last line's entries back to its own records).
    std::vector<std::vector<int>> lineTables = std::exchange(built.line_tables, {});
    builder.SetArcTolerance(tolerance);
    bool refilled = false;
    // A finer tolerance needs more room: the block doubles until the piece fits.
    for (std::size_t capacity = std::max(piece.vertices, kPieceVertices); !refilled; capacity *= 2) {
        Piece again;
        again.base = piece.base;
        again.block = ToolPathVertexBlock(capacity);
        if (again.block.Capacity() == 0) break;
        cursor = piece.start;
        builder.ResetBounds();
        const std::optional<std::size_t> reached = FillInto(again, piece.first_record, piece.end_record);
        cursor = after;
        built.visited_count = visited;
        if (!reached) break;
        // The same records make the same runs of modes: only where they start moves.
        const std::size_t runs = built.strips.size() - strips;
        refilled = *reached == piece.end_record && runs == piece.end_strip - piece.first_strip;
        if (refilled) {
            for (std::size_t i = 0; i < runs; ++i)
                built.strips[piece.first_strip + i].first_vertex = built.strips[strips + i].first_vertex;
            piece.block = std::move(again.block);
            piece.vertices = piece.block.Size();
            piece.tolerance = tolerance;
            piece.maxima = builder.Maxima();
            piece.minima = builder.Minima();
        }
        built.strips.resize(strips);
    }
    built.line_tables = std::move(lineTables);
    return refilled;
}

bool ToolPathArrayFollower::ArcsServe(double built, double wanted)
{
    if (built == wanted) return true;
    return built > 0.0 && wanted > 0.0 && built <= wanted && built >= wanted / kFinestServing;
}

bool ToolPathArrayFollower::SameDrawing(const ToolPathArraySettings& final) const
{
    const ToolPathArraySettings& followed = builder.Settings();
    return followed.rapid_colour == final.rapid_colour && followed.line_colour == final.line_colour &&
           followed.arc_colour == final.arc_colour && followed.rotary_orientation == final.rotary_orientation &&
           followed.rotary_centre == final.rotary_centre &&
           followed.container_line_counts == final.container_line_counts && final.arc_views.empty();
}

std::optional<ToolPathArrayPieces> ToolPathArrayFollower::Finish(std::size_t records,
                                                                 std::span<const ToolPathFrameShift> shifts,
                                                                 const ToolPathArraySettings& final)
{
    Offer(records, shifts, final.arc_tolerance);
    {
        const std::lock_guard<std::mutex> lock(inbox);
        finishing = true;
        wake.notify_all();
    }
    if (thread.joinable()) thread.join();
    // The thread has ended: what it built is this thread's now.
    records = std::min<std::size_t>(records, ToolPathArrayBuilder::kMaxRecords);
    if (failed || filled != records || records == 0 || !SameDrawing(final)) return std::nullopt;
    SealPiece();
    // Pieces sealed and not taken keep their vertices; every other piece is where it was taken to.
    for (ToolPathSealedPiece& waiting : std::exchange(sealed, {})) pieces[waiting.index].block = std::move(waiting.block);

    ToolPathArrayPieces result;
    std::size_t total = 0;
    std::array<float, 4> maxima = result.arrays.maxima;  // nothing widened yet
    std::array<float, 4> minima = result.arrays.minima;
    for (Piece& piece : pieces) {
        if (piece.has_arcs && !ArcsServe(piece.tolerance, final.arc_tolerance) && !Refill(piece, final.arc_tolerance))
            return std::nullopt;
        // The pieces before moved this one's vertices by the vertices they gained or lost.
        const auto shift = static_cast<long long>(total) - static_cast<long long>(piece.base);
        if (shift != 0) {
            for (std::size_t j = piece.first_record; j < piece.end_record; ++j)
                built.first_vertex[j] = static_cast<int>(built.first_vertex[j] + shift);
            for (std::size_t s = piece.first_strip; s < piece.end_strip; ++s)
                built.strips[s].first_vertex = static_cast<int>(built.strips[s].first_vertex + shift);
        }
        result.pieces.push_back({total, piece.vertices, std::move(piece.block)});
        total += piece.vertices;
        if (total > static_cast<std::size_t>(INT_MAX)) return std::nullopt;
        for (int axis = 0; axis < 4; ++axis) {
            maxima[axis] = std::max(maxima[axis], piece.maxima[axis]);
            minima[axis] = std::min(minima[axis], piece.minima[axis]);
        }
    }
    pieces.clear();
    ToolPathArrayBuilder::EndFill(built, cursor, total);
    built.arc_tolerance = final.arc_tolerance;
    built.maxima = maxima;
    built.minima = minima;
    result.arrays = std::move(built);
    result.vertices = total;
    return result;
}
