#include "core/toolpath/ToolPathArrayFollower.h"
#include "tests/core/toolpath/RecordedPath.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

// A namespace of its own: the suite compiles in batches beside files with helpers of these names.
namespace follower_test {
namespace {

using recorded::Arc;
using recorded::Line;
using recorded::Rapid;

constexpr int kProgramLines = 40000;
// The tolerance of the finished path: half circles of radius 2 take a few chords at it.
constexpr double kFinalTolerance = 0.05;

ToolPathArraySettings Settings(double tolerance)
{
    ToolPathArraySettings settings;
    settings.rapid_colour = 0x0000FF;
    settings.line_colour = 0x00FF00;
    settings.arc_colour = 0xFF0000;
    settings.container_line_counts = {kProgramLines};
    settings.arc_tolerance = tolerance;
    return settings;
}

// Rows of a rapid, a plunge and two half circles there and back, one record a line, enough
// for several pieces of vertices.
std::vector<ToolPathDisplayRecord> Records()
{
    std::vector<ToolPathDisplayRecord> records;
    for (int row = 0; records.size() + 4 <= kProgramLines; ++row) {
        const float x = static_cast<float>(row % 50) * 10.0f;
        const float y = static_cast<float>(row / 50) * 5.0f;
        const int line = static_cast<int>(records.size());
        records.push_back(Rapid(x, y, 1, line));
        records.push_back(Line(x, y, -1, 0, line + 1));
        records.push_back(Arc({x + 4, y, -1}, {x + 2, y, -1}, false, {0, 0, 1}, line + 2));
        records.push_back(Arc({x, y, -1}, {x + 2, y, -1}, true, {0, 0, 1}, line + 3));
    }
    return records;
}

ToolPathArrays BuildWhole(const std::vector<ToolPathDisplayRecord>& records, double tolerance)
{
    ToolPathArrays arrays;
    EXPECT_TRUE(ToolPathArrayBuilder(Settings(tolerance)).Build(records, arrays));
    return arrays;
}

// A display file that grows as a generation writes it.
class GrowingFile {
public:
    explicit GrowingFile(const TempDir& folder) : path((folder.Path() / "Display0.dat").string())
    {
        std::ofstream{path, std::ios::binary};  // the generation's first record makes it
    }
    void Append(std::span<const ToolPathDisplayRecord> records)
    {
        std::ofstream(path, std::ios::binary | std::ios::app)
            .write(reinterpret_cast<const char*>(records.data()), static_cast<std::streamsize>(records.size_bytes()));
    }
    const std::string path;
};

constexpr int kMostWaits = 5000;

// The records written and offered in steps (each at its tolerance), then finished at the
// final tolerance.
struct Step {
    std::size_t records;
    double tolerance;
};
std::optional<ToolPathArrayPieces> Follow(const std::vector<ToolPathDisplayRecord>& records,
                                          const std::vector<Step>& steps, bool handOut = false,
                                          std::vector<ToolPathSealedPiece>* taken = nullptr)
{
    const TempDir folder;
    GrowingFile file(folder);
    ToolPathArrayFollower follower(Settings(steps.front().tolerance), file.path, records.size(), handOut);
    std::size_t written = 0;
    for (const Step& step : steps) {
        file.Append(std::span(records).subspan(written, step.records - written));
        written = step.records;
        follower.Offer(written, {}, step.tolerance);
        // A piece is sealed once the thread has filled past it: taken as soon as there is one.
        for (int wait = 0; taken && taken->empty() && wait < kMostWaits; ++wait) {
            for (ToolPathSealedPiece& piece : follower.TakeSealed()) taken->push_back(std::move(piece));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Each step is filled at its own tolerance before the next arrives: the finish would
        // otherwise take over an offer the thread had not reached yet.
        for (int wait = 0; follower.FilledRecords() < written && wait < kMostWaits; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    file.Append(std::span(records).subspan(written));
    return follower.Finish(records.size(), {}, Settings(kFinalTolerance));
}

std::vector<ToolPathVertex> VerticesOf(ToolPathArrayPieces& pieces)
{
    std::vector<ToolPathVertex> vertices(pieces.vertices);
    EXPECT_TRUE(pieces.MoveVerticesInto(vertices));
    return vertices;
}

void ExpectSameVertices(const std::vector<ToolPathVertex>& got, std::span<const ToolPathVertex> wanted)
{
    ASSERT_EQ(got.size(), wanted.size());
    EXPECT_EQ(std::memcmp(got.data(), wanted.data(), wanted.size_bytes()), 0);
}

void ExpectSameArrays(const ToolPathArrays& got, const ToolPathArrays& wanted)
{
    // The first entry that differs, where one does.
    auto firstDifference = [](const std::vector<int>& a, const std::vector<int>& b) {
        return a.size() == b.size() ? std::mismatch(a.begin(), a.end(), b.begin()).first - a.begin() : -1;
    };
    EXPECT_EQ(firstDifference(got.first_vertex, wanted.first_vertex), std::ssize(wanted.first_vertex));
    ASSERT_EQ(got.line_tables.size(), wanted.line_tables.size());
    for (std::size_t k = 0; k < got.line_tables.size(); ++k)
        EXPECT_EQ(firstDifference(got.line_tables[k], wanted.line_tables[k]), std::ssize(wanted.line_tables[k])) << k;
    EXPECT_TRUE(got.strips == wanted.strips);
    EXPECT_EQ(got.maxima, wanted.maxima);
    EXPECT_EQ(got.minima, wanted.minima);
    EXPECT_EQ(got.visited_count, wanted.visited_count);
    EXPECT_EQ(got.has_arcs, wanted.has_arcs);
    EXPECT_EQ(got.arc_tolerance, wanted.arc_tolerance);
}

TEST(ToolPathArrayFollowerTest, APathFollowedAsItsRecordsArriveIsThePathBuiltWhole)
{
    const auto records = Records();
    const ToolPathArrays whole = BuildWhole(records, kFinalTolerance);
    ASSERT_GT(whole.vertices.size(), 3 * ToolPathArrayFollower::kPieceVertices);
    // Arrivals that split records of one mode run, and one record at a time.
    std::optional<ToolPathArrayPieces> followed =
        Follow(records, {{1, kFinalTolerance}, {2, kFinalTolerance}, {4097, kFinalTolerance}, {30001, kFinalTolerance}});
    ASSERT_TRUE(followed);
    EXPECT_GT(followed->pieces.size(), 3u);
    ExpectSameArrays(followed->arrays, whole);
    ExpectSameVertices(VerticesOf(*followed), whole.vertices);
}

TEST(ToolPathArrayFollowerTest, PiecesWhoseArcsTheFinalExtentsRefuseAreFilledAgain)
{
    const auto records = Records();
    const ToolPathArrays whole = BuildWhole(records, kFinalTolerance);
    // Early pieces at tolerances the growing extents left behind (finer than a quarter of the
    // final one), or that they made coarser than it: both are filled again at the final one.
    for (const double early : {kFinalTolerance / 16, kFinalTolerance / 5, kFinalTolerance * 2}) {
        std::optional<ToolPathArrayPieces> followed =
            Follow(records, {{5000, early}, {20000, kFinalTolerance}});
        ASSERT_TRUE(followed) << early;
        ExpectSameArrays(followed->arrays, whole);
        ExpectSameVertices(VerticesOf(*followed), whole.vertices);
    }
}

TEST(ToolPathArrayFollowerTest, PiecesWithinAQuarterOfTheFinalToleranceStayAsTheyWere)
{
    const auto records = Records();
    constexpr std::size_t kEarly = 8000;
    std::optional<ToolPathArrayPieces> followed = Follow(records, {{kEarly, kFinalTolerance / 3}});
    ASSERT_TRUE(followed);
    // Finer arcs before, the final ones after: the later vertices are the whole path's, moved.
    const ToolPathArrays whole = BuildWhole(records, kFinalTolerance);
    const ToolPathArrays fine = BuildWhole(records, kFinalTolerance / 3);
    const std::vector<ToolPathVertex> vertices = VerticesOf(*followed);
    const auto at = [](const ToolPathArrays& arrays) { return static_cast<std::size_t>(arrays.first_vertex[kEarly]); };
    ASSERT_EQ(at(followed->arrays), at(fine));
    ExpectSameVertices(std::vector(vertices.begin(), vertices.begin() + static_cast<std::ptrdiff_t>(at(fine))),
                       std::span(fine.vertices).first(at(fine)));
    ExpectSameVertices(std::vector(vertices.begin() + static_cast<std::ptrdiff_t>(at(fine)), vertices.end()),
                       std::span(whole.vertices).subspan(at(whole)));
    EXPECT_EQ(followed->arrays.line_tables[0].back(), static_cast<int>(vertices.size()));
}

TEST(ToolPathArrayFollowerTest, PiecesHandedOutKeepTheirPlaceInThePath)
{
    const auto records = Records();
    const ToolPathArrays whole = BuildWhole(records, kFinalTolerance);
    std::vector<ToolPathSealedPiece> taken;
    std::optional<ToolPathArrayPieces> followed =
        Follow(records, {{10000, kFinalTolerance}, {25000, kFinalTolerance}}, true, &taken);
    ASSERT_TRUE(followed);
    ASSERT_FALSE(taken.empty());
    ExpectSameArrays(followed->arrays, whole);
    // A piece handed out comes back without vertices; together they are the whole path's.
    std::vector<ToolPathVertex> vertices;
    for (std::size_t i = 0; i < followed->pieces.size(); ++i) {
        const ToolPathArrayPieces::Piece& piece = followed->pieces[i];
        EXPECT_EQ(piece.first_vertex, vertices.size()) << i;
        const bool handedOut = i < taken.size();
        if (handedOut) {
            EXPECT_EQ(taken[i].index, i);
        }
        const auto from = handedOut ? taken[i].block.Vertices() : piece.block.Vertices();
        EXPECT_EQ(piece.block.Size(), handedOut ? 0u : piece.vertex_count) << i;
        vertices.insert(vertices.end(), from.begin(), from.end());
    }
    ExpectSameVertices(vertices, whole.vertices);
    std::vector<ToolPathVertex> into(followed->vertices);
    EXPECT_FALSE(followed->MoveVerticesInto(into));
}

TEST(ToolPathArrayFollowerTest, AFollowThatCannotServeTheFinishedPathGivesNone)
{
    const auto records = Records();
    const TempDir folder;
    GrowingFile file(folder);
    file.Append(records);
    {
        // More records than the file holds.
        ToolPathArrayFollower follower(Settings(kFinalTolerance), file.path, records.size(), false);
        EXPECT_FALSE(follower.Finish(records.size() + 1, {}, Settings(kFinalTolerance)));
    }
    {
        // A sub-program file came with the generation: the line tables followed are not its.
        ToolPathArrayFollower follower(Settings(kFinalTolerance), file.path, records.size(), false);
        ToolPathArraySettings final = Settings(kFinalTolerance);
        final.container_line_counts.push_back(12);
        EXPECT_FALSE(follower.Finish(records.size(), {}, final));
    }
    {
        // No display file at all.
        ToolPathArrayFollower follower(Settings(kFinalTolerance), file.path + ".gone", records.size(), false);
        EXPECT_FALSE(follower.Finish(records.size(), {}, Settings(kFinalTolerance)));
    }
}

TEST(ToolPathArrayFollowerTest, AFollowerStoppedHalfWayEndsItsThread)
{
    const auto records = Records();
    const TempDir folder;
    GrowingFile file(folder);
    file.Append(records);
    auto follower = std::make_unique<ToolPathArrayFollower>(Settings(kFinalTolerance), file.path, records.size(), true);
    follower->Offer(records.size(), {}, kFinalTolerance);
    follower.reset();  // joins without waiting for a finish that never comes
    SUCCEED();
}

TEST(ToolPathArrayFollowerTest, ArcsServeAPathUpToAQuarterFinerNeverCoarser)
{
    struct Case {
        double built, wanted;
        bool serves;
    };
    for (const Case c : {Case{1.0, 1.0, true}, {0.25, 1.0, true}, {0.24, 1.0, false}, {1.01, 1.0, false},
                         {0.0, 0.0, true}, {0.0, 1.0, false}, {1.0, 0.0, false}})
        EXPECT_EQ(ToolPathArrayFollower::ArcsServe(c.built, c.wanted), c.serves) << c.built << " for " << c.wanted;
}

}  // namespace
}  // namespace follower_test
