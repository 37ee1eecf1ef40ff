// Sound job-file lines of every kind, one to three of their numbers or of the tool's replaced by
// what a slip of the hand or a damaged file gives: zero, minus zero, negatives, the tiny and the
// huge, texts that are no finite number, values just past a limit, counts of none, one, two or
// not whole. Each operation either is refused, and then writes nothing once the refusal is a
// limit's, or writes a program of finite numbers, within the line limit, that rs274 runs to its
// end; generated again it writes the same program.
//
// More seeds than the committed ones run by hand: DEVIZEV_HOSTILE_SEEDS="first count".
#include "operations/base/Limits.h"
#include "operations/params/HoleParams.h"
#include "operations/records/opCircle.h"
#include "operations/records/opTool.h"
#include "tests/operations/GeneratedCuts.h"
#include "tests/operations/PolylineShapes.h"
#include "tests/operations/records/OperationTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace hostile_fields {

constexpr std::uint32_t kSeeds = 40;
constexpr int kMaxChangedFields = 3;
// rs274's trace of a program is read whole, a few times the program's size: a longer program
// goes to it as its first lines, and the programs kept for it are run once this much has
// gathered.
constexpr size_t kTracedLines = 5000;
constexpr size_t kGatheredBytes = size_t{64} << 20;

// A sound line of one kind and the tool it cuts with.
struct Kind {
    const char* name;
    std::string line;
    bool tap = false;
};

// The tools, as complete TOOL lines; the numbers a case may change are those of kToolFields.
const std::string kEndMill = "2|1|TOOL|0|3|0.25|6.35|1|4|2|200|0.001|3000|10|5|1|0|3|1/4 END MILL|0|0|0|0|0|0|0";
const std::string kTap = "2|1|TOOL|1|7|0.25|0|0|0|0|0|0|0|10|5|0|0|0|1/4-20 TAP|0|1|0.05|500|0|1|800";
// ToolDia, Speed, Feed, Plunge, RampAngle, TapPitch, TapRPM, TapDwell, TapReps.
const std::vector<int> kToolFields = {5, 12, 13, 14, 17, 21, 22, 23, 24};
// rs274's tool table: every tool number the programs change to, in a pocket of its own; tool 0
// is none and has no entry.
std::string ToolTableOf(const std::vector<GeneratedCuts::Cut>& cuts)
{
    std::set<long long> numbers;
    const std::regex change("M06 T([1-9][0-9]*)");
    for (const auto& cut : cuts)
        for (std::sregex_iterator m(cut.program.gcode.begin(), cut.program.gcode.end(), change), end; m != end; ++m)
            numbers.insert(std::stoll((*m)[1]));
    std::string table;
    long long pocket = 0;
    for (long long n : numbers) table += "T" + std::to_string(n) + " P" + std::to_string(++pocket) + " D0.25\n";
    return table;
}

std::string HoleList()
{
    std::string line = "13|1|HOLELIST|-0.5|0.1|2|0.3";
    for (int i = 0; i < HoleListParams::kEntries; ++i) line += i < 3 ? "|1|" + std::to_string(i) + "|1" : "|0|0|0";
    return line + "|0";
}

std::string Polyline()
{
    using namespace PolylineShapes;
    Header h;
    h.InOut = 3;
    h.Zdepth = -0.2;
    return FullLine(Record(h, {Open(0, 0), Line(2, 0), ArcAbout(2, 1, 2, 0.5, true), Line(0, 1), Close()}));
}

const std::vector<Kind>& Kinds()
{
    static const std::vector<Kind> kinds = {
        {"job settings", "1|1|Job|part.tap|Steel|2|95|130|250|250||0|Equal |0|1|0.1||10000|100|50"},
        {"tool change", kEndMill},
        {"keyway slot", "3|1|KEYWAYSLOT|0|0|1|30|0.5|0.01|0|-0.2|0.1"},
        {"arc slot", "4|1|ARCSLOT|0|0|1|0.5|0|90|0|-0.2|0.1"},
        {"circle", "5|1|CIRCLE|0|0|2|0|0|0|-0.3|0.1|0|50"},
        {"circle pocketed", "5|1|CIRCLE|0|0|2|1|3|0|-0.3|0.1|1|40"},
        {"rectangle", "6|1|RECTANGLE|0|0|2|1|0.25|0|2|0|0|-0.2|0.1|15|50"},
        {"circle pocket", "7|1|CIRCLEPOCKET|0|0|1.5|1|0|-0.24|0.1|50"},
        {"rectangle pocket", "8|1|RECTPOCKET|0|0|3|1|3|0|-0.25|0.1|50|0.2|10|1"},
        {"engraving", "9|1|ENGRAVE|0|0|0.5|AB 12|0|-0.01|" DEVIZEV_RESOURCES_DIR "/Fonts/roman-complex.chr|0"},
        {"gear", "10|1|GEAR|0|2|3|12|0|0.1|0.05"},
        {"thread", "11|1|THREAD|0|0|0.5|20|0|-0.5|0|0|0"},
        {"hole circle", "12|1|HOLECIRCLE|0|0|6|2|0|-0.5|0.1|1|0.5|0"},
        {"tapped hole circle", "12|1|HOLECIRCLE|0|0|4|2|15|-0.5|0.1|6|0.25|0", true},
        {"hole list", HoleList()},
        {"hole line", "14|1|HOLELINE|0|1|3|0.75|0.7854|-0.5|0.1|2|0|0.125"},
        {"hole rectangle", "15|1|HOLERCTANGLE|1|2|4|3|5|4|2|1|-0.25|0.05|4|0.5|0|-15"},
        {"link", "16|1|LINK|0|0|3|1|1|0.75|1|0|-0.2|0.1"},
        {"spline", "17|1|SPLINE|0|2|0.3|4|0|-0.1|0.05"},
        {"surface", "18|1|SURFACE|4|3|0|0|0|0|-0.1|0.05|50|0"},
        {"user G-code", "19|1|UserGCode|G0 X1 Y1`G1 Z-0.1 F5`G0 Z1"},
        {"tool strategy", "20|1|TOOLSTRATEGY|300|0.002|4000|20|4|1|1|5"},
        {"polygon", "21|1|POLYGON|0|0|2|0|6|0|0|3|0|-0.2|0.1|0|50"},
        {"polyline", Polyline()},
    };
    return kinds;
}

// What a machinist or a damaged file may put in any field, as the file's text.
const std::vector<std::string> kHostileTexts = {
    "0", "-0", "-1", "-0.0001", "0.0001", "1e-9", "1e-300", "-1e-300", "1000000", "1000000.0001", "-1000000.0001",
    "1e15", "-1e15", "1e300", "nan", "inf", "-inf", "1", "2", "2.5", "0.5", "3", "1000", "1001", "10000", "10001",
    "100000", "100001", "2147483647", "-2147483648", "99999999999", "", "x"};
// Factors of a field's own value: its sign turned, a near miss, an order of magnitude off.
const std::vector<double> kFactors = {-1, 0.5, 0.999, 1.001, 2, 10, 1000, 1e-4};
// Steps just past a bound that the field's own value sits near.
const std::vector<double> kNudges = {-0.0001, 0.0001, -1, 1};

std::vector<std::string> Split(const std::string& line)
{
    std::vector<std::string> out;
    for (std::string_view t : JobLine::Split(line)) out.emplace_back(t);
    return out;
}

std::string Join(const std::vector<std::string>& tokens)
{
    std::string out;
    for (const auto& t : tokens) out += (out.empty() ? "" : "|") + t;
    return out;
}

bool IsNumber(const std::string& token)
{
    double v = 0;
    return Numbers::ParseWholeDouble(token, v);
}

// A hostile text, or the field's own value turned, scaled or nudged past a bound near it.
std::string HostileValue(SeededDraw& draw, const std::string& original)
{
    double v = 0;
    Numbers::ParseDouble(original, v);
    switch (draw.Below(3)) {
    case 0: return kHostileTexts[draw.Below(static_cast<int>(kHostileTexts.size()))];
    case 1: return Numbers::Exact(v * kFactors[draw.Below(static_cast<int>(kFactors.size()))]);
    default: return Numbers::Exact(v + kNudges[draw.Below(static_cast<int>(kNudges.size()))]);
    }
}

// Replaces the numbers of one to three fields of the record's line (after its tag) or of the
// tool's line (among kToolFields); the line keeps its texts.
void Mutate(SeededDraw& draw, std::vector<std::string>& record, std::vector<std::string>& tool)
{
    std::vector<std::pair<std::vector<std::string>*, size_t>> numbers;
    for (size_t i = 3; i < record.size(); ++i)
        if (IsNumber(record[i])) numbers.push_back({&record, i});
    for (int i : kToolFields) numbers.push_back({&tool, static_cast<size_t>(i)});
    for (int n = 1 + draw.Below(kMaxChangedFields); n > 0; --n) {
        auto [tokens, index] = numbers[draw.Below(static_cast<int>(numbers.size()))];
        (*tokens)[index] = HostileValue(draw, (*tokens)[index]);
    }
}

// What the job format defines as it stands although nothing is cut or a controller refuses the
// program; such a case is left out of the check it would fail, for the reason named.
//  - A circle whose side is none of 0 to 3 passes its checks and writes no motion.
//  - A feed that passes the tool's check (.001 and up) but is below .005 is written as F0.00.
//  - A tool number below 0, or a tap's negative Tap RPM, passes the tool's checks and is
//    written as it is.
std::string DefinedAsItStands(Operation& op, const ToolRecord& tool)
{
    if (op.Type() == opCircle::kType) {
        const int side = static_cast<const CircleParams*>(op.GetData())->InOut;
        if (side < 0 || side > 3) return "a circle of no side";
    }
    if (Numbers::Rounded(tool.Feed, 2) == 0) return "a feed written as F0.00";
    if (op.Type() == opTool::kType) {
        const auto& change = *static_cast<const ToolRecord*>(op.GetData());
        if (change.ToolNum < 0 || (change.IsTap() && Numbers::Rounded(change.TapRPM, 0) < 0))
            return "a tool number or Tap RPM below 0";
    }
    return {};
}

// Whether a circle, once generated, holds a step that makes its next generation differ as the
// job format defines: a spiral takes the step the last generation wrote back as its pitch.
bool StepRewrittenAsDefined(Operation& op)
{
    if (op.Type() != opCircle::kType) return false;
    const auto& circle = *static_cast<const CircleParams*>(op.GetData());
    return circle.SpiralStep;
}

// The first lines of a program that rs274 traces within its reading. A peck or tapping cycle
// is one line a hole that rs274 traces as three moves a peck and repetition: a program of them
// goes as that many times fewer lines.
std::string TracedPart(const std::string& gcode)
{
    static const std::regex cycle("G(?:73|83|84|74)[^\\n]* Z (\\S+) +R (\\S+) +(?:Q|L) (\\S+)");
    const std::string head = gcode.substr(0, 4096);
    double moves = 1;
    if (std::smatch m; std::regex_search(head, m, cycle)) {
        const double depth = std::stod(m[2]) - std::stod(m[1]), word = std::stod(m[3]);
        moves = 3 * (m[0].str().find(" Q ") != std::string::npos ? depth / word : word);
    }
    const double lines = std::clamp(kTracedLines / moves, 1.0, static_cast<double>(kTracedLines));
    size_t end = 0;
    for (size_t n = 0; n < lines && end != std::string::npos; ++n) end = gcode.find('\n', end + (n > 0));
    return end == std::string::npos ? gcode : gcode.substr(0, end + 1);
}

// A refusal at a limit of what one operation may make, where generation writes nothing.
bool IsLimitRefusal(const std::string& message)
{
    for (const char* limit : {kTooManyPasses, kTooManyRings, kTooManyRows, kTooManyTeeth, kTooManySides, kTooManyTurns,
                              kTooManyRampTurns, kTooManyHoles, kTooManyTapRepeats, kTooManyPecks, kTooManyLines,
                              kNotFinite})
        if (message == limit) return true;
    return message.ends_with(kOutOfRange);
}

// The seeds to run: the committed ones, or those the environment names.
std::pair<std::uint32_t, std::uint32_t> Seeds()
{
    std::uint32_t first = 1, count = kSeeds;
    if (const char* text = std::getenv("DEVIZEV_HOSTILE_SEEDS")) std::istringstream(text) >> first >> count;
    return {first, count};
}

// The job of the operation tests; each case reads its own tool.
class HostileFields : public OperationTest {
protected:
    std::vector<GeneratedCuts::Cut> cuts;

    // Reads, validates and generates one case as the job list would, the tool first: a tool the
    // job list refuses cuts nothing. A program written is kept in `cuts` for rs274.
    void Run(const std::string& what, const std::string& line, const std::string& toolLine)
    {
        const std::string name = what + (job.Units ? ", mm: " : ", inch: ") + line + " with " + toolLine;
        auto toolOp = CreateOperationFromJobLine(toolLine);
        ASSERT_NE(toolOp, nullptr) << name;
        if (!toolOp->Validate(job, nullptr).empty()) return;
        ToolRecord tool = *static_cast<ToolRecord*>(toolOp->GetData());
        auto op = CreateOperationFromJobLine(line);
        if (!op) {
            // Only the polyline refuses a line that is not all numbers as it reads it.
            EXPECT_TRUE(line.starts_with("22|")) << name;
            return;
        }
        const std::string message = op->Validate(job, &tool);
        ToolRecord used = tool;
        op->GenerateGCode(job, used);
        const std::string gcode = op->GetGcodeText();
        EXPECT_TRUE(AllFinite(gcode)) << name;
        if (!message.empty()) {
            if (IsLimitRefusal(message)) {
                EXPECT_EQ(gcode, "") << name << ": " << message;
            }
            return;
        }
        const std::string defined = DefinedAsItStands(*op, tool);
        if (defined.empty()) {
            EXPECT_NE(gcode, "") << name;
        }
        EXPECT_LE(std::count(gcode.begin(), gcode.end(), '\n'), kMaxLines) << name;
        // The job list validates and generates again after every edit, with the step the
        // generation wrote back; programs are compared whole, without a diff of their lines.
        if (!StepRewrittenAsDefined(*op)) {
            EXPECT_EQ(op->Validate(job, &tool), "") << name << " once generated";
            used = tool;
            op->GenerateGCode(job, used);
            EXPECT_TRUE(op->GetGcodeText() == gcode) << name << " generated again";
        }
        if (!defined.empty()) return;
        const std::string traced = TracedPart(gcode);
        gathered += traced.size();
        cuts.push_back({traced.size() < gcode.size() ? name + ", its first lines" : name,
                        {GeneratedCuts::ForTheReference(traced), job.Units == 0, job.Rapid, "G40 G49\nS1000 M3\n"},
                        [](const Rs274Reference::Trace&) { return std::string(); }});
        if (gathered > kGatheredBytes) RunGathered();
    }

    // The programs gathered so far run through rs274, which changes to each tool they name.
    void RunGathered()
    {
        GeneratedCuts::ExpectEachClean(cuts, ToolTableOf(cuts));
        cuts.clear();
        gathered = 0;
    }

private:
    size_t gathered = 0;
};

TEST_F(HostileFields, EveryKindsLineIsSoundAsItStands)
{
    for (int units : {0, 1}) {
        job.Units = units;
        for (const Kind& kind : Kinds()) {
            auto op = CreateOperationFromJobLine(kind.line);
            ASSERT_NE(op, nullptr) << kind.name;
            auto tool = CreateOperationFromJobLine(kind.tap ? kTap : kEndMill);
            EXPECT_EQ(op->Validate(job, static_cast<ToolRecord*>(tool->GetData())), "") << kind.name;
            Run(kind.name, kind.line, kind.tap ? kTap : kEndMill);
        }
    }
    EXPECT_EQ(cuts.size(), 2 * Kinds().size());
    RunGathered();
}

TEST_F(HostileFields, AreRefusedOrWriteAProgramThatRuns)
{
    const auto [first, count] = Seeds();
    for (std::uint32_t seed = first; seed < first + count; ++seed) {
        SeededDraw draw(seed);
        job.Units = static_cast<int>(seed % 2);
        SetZStepStrategy(draw.Below(2) ? "Equal " : "");
        for (const Kind& kind : Kinds()) {
            std::vector<std::string> record = Split(kind.line), tool = Split(kind.tap ? kTap : kEndMill);
            Mutate(draw, record, tool);
            Run("seed " + std::to_string(seed) + ", " + kind.name, Join(record), Join(tool));
        }
    }
    RunGathered();
}

}  // namespace hostile_fields
