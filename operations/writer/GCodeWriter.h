#pragma once
// The modal G-code writer each operation owns. Motion goes through the move functions, which
// write a word only when its value changed; everything else is appended as whole lines.
#include "operations/params/JobSetup.h"
#include "operations/params/ToolRecord.h"
#include "operations/writer/GCodeFormat.h"

#include <initializer_list>
#include <string>

struct EngraveParams;
struct ArcSlotParams;
struct KeywaySlotParams;
struct LinkParams;
struct GearParams;
struct SplineParams;
struct CircleParams;
struct CirclePocketParams;
struct HoleCircleParams;
struct HoleLineParams;
struct HoleListParams;
struct HoleRectangleParams;
struct ToolStrategyRecord;

// Entry-move arguments.
struct ArcRamp {
    double StartX = 0, StartY = 0;   // where the cut begins
    double CentreI = 0, CentreJ = 0; // arc centre minus start
    double EndX = 0, EndY = 0;       // far end of the ramp arc
    bool Clockwise = false;          // legs from the start toward the end run clockwise
    double TargetZ = 0;
};

struct HelixEntry {
    double CentreX = 0, CentreY = 0; // entry point and helix centre
    bool Clockwise = false;
    double TargetZ = 0;
    double Width = 0;                // width of the free space the helix must fit in
};

struct RectangleParams;
struct RectPocketParams;
struct SurfaceParams;
struct PolygonParams;
struct PolylineParams;
struct ThreadMillParams;

struct LineRamp {
    double StartX = 0, StartY = 0, EndX = 0, EndY = 0, TargetZ = 0;
};

// Centre of the arc of radius r from p1 to p2 in the given sense, as an offset from p1.
// False (offset untouched) when no such arc exists.
bool ArcCentreFromRadius(double p1x, double p1y, double p2x, double p2y, double r, bool clockwise,
                         double& offsetX, double& offsetY);

class GCodeWriter {
public:
    // Controllers refuse an arc of radius up to about a thousandth of a millimetre as one without
    // radius, and the four decimals of its centre and end may take a tenth of that off: a smaller
    // arc is written as its chord, which lies no farther from it than twice this.
    static constexpr double kSmallestArcMm = 0.002;

    explicit GCodeWriter(std::string& output);
    GCodeWriter(const GCodeWriter&) = delete;
    GCodeWriter& operator=(const GCodeWriter&) = delete;

    // Modal memory. Reset sets every value to UnknownValue (motion to -1) and empties the output.
    double rotCentreX, rotCentreY;
    double rotAngle;                 // degrees, counter-clockwise; applies only while all three are known
    double feed;                     // current feed, written on the next feed move
    double writtenFeed;
    short writtenMotion;             // 0..3, -1 after Reset
    std::string& output;
    double curX, curY, curZ;         // position in the operation's own coordinates
    double writtenX, writtenY, writtenZ;  // last written, after rotation

    void Reset();
    // The job's units (UnitSystem), which set the smallest arc written: millimetres until set.
    void SetUnits(int units);
    void SetPosition(double x, double y, double z);
    void SetFeed(double f) { feed = f; }
    // Ignored once stopped; the line past kMaxLines stops the writer instead.
    void AppendLine(const std::string& text);

    // Stops the writer for good (until Reset): nothing more is written, and the operation
    // drops what was written. Emitters stop at a limit of Limits.h, moves at a number that is
    // not finite; validation reports the reason.
    void Stop(const std::string& reason);
    bool Stopped() const { return !stopReason.empty(); }
    const std::string& StopReason() const { return stopReason; }
    // Stops with reason unless count is at most limit; NaN is not. A count below 0 makes
    // nothing and is within.
    bool WithinLimit(double count, double limit, const char* reason);
    // Why an operation wrote its lines but nothing that cuts (a font that cannot be read); the
    // list marks its row and the reason stands under the preview. Reset clears it.
    void NoteNothingCut(const std::string& reason) { nothingCut = reason; }
    const std::string& NothingCutReason() const { return nothingCut; }
    // Lines are counted but not kept: a trial run that only asks whether the writer stops.
    void CountOnly() { keepText = false; }
    bool KeepsText() const { return keepText; }

    bool RotatePoint(double& x, double& y) const;
    bool RotateOffset(double& i, double& j) const;

    bool LinearMove(int mode, double x, double y, double z);
    bool ArcMove(int code, double x, double y, double z, double i, double j);
    // An arc that turns `sweep` radians: one of less than half a turn whose end the four
    // decimals write where its start was written, which a controller would run as a whole turn,
    // goes as the feed to its end, which it hardly differs from. Otherwise as ArcMove.
    bool SweptArcMove(int code, double x, double y, double z, double i, double j, double sweep);
    bool ArcMoveRadius(int code, double x, double y, double z, double r);

    // Entry moves: each descends from curZ to its target.
    bool RampAlongArc(ArcRamp& a, const JobSetup& job, const ToolRecord& tool);
    bool LinkArcEntry(ArcRamp& a, double radius, const JobSetup& job, ToolRecord& tool);
    bool PocketEntry(const HelixEntry& h, const JobSetup& job, const ToolRecord& tool);
    bool HelixDown(const HelixEntry& h, const JobSetup& job, const ToolRecord& tool, double radius, double pitch);
    bool ZigZagRamp(LineRamp& l, const JobSetup& job, const ToolRecord& tool);

    // Emitters: one per operation kind, each in its own source file of emitters/, the layer
    // above; only the records and the emitters call them.
    bool EmitJobHeader(const JobSetup& job);
    bool EmitEngrave(const EngraveParams& p, const JobSetup& job, const ToolRecord& tool);
    // Each writes the step it cuts with back into the record's Zstep.
    bool EmitArcSlot(ArcSlotParams& p, const JobSetup& job, const ToolRecord& tool);
    // May be called again with the same record; starts and ends at the rapid height.
    bool EmitKeywaySlot(KeywaySlotParams& p, const JobSetup& job, const ToolRecord& tool);
    // False when the direction is neither 0 nor 1. Its arc entry sets the tool's RampAngle to
    // 90 when it finds no centre, so every later ramp with that tool plunges straight.
    bool EmitLink(LinkParams& p, const JobSetup& job, ToolRecord& tool);
    bool EmitGear(const GearParams& p, const JobSetup& job, const ToolRecord& tool);
    bool EmitSpline(SplineParams& p, const JobSetup& job, const ToolRecord& tool);
    bool EmitHoleCircle(const HoleCircleParams& p, const JobSetup& job, const ToolRecord& tool);
    bool EmitHoleLine(const HoleLineParams& p, const JobSetup& job, const ToolRecord& tool);
    bool EmitHoleList(const HoleListParams& p, const JobSetup& job, const ToolRecord& tool);
    bool EmitHoleRectangle(const HoleRectangleParams& p, const JobSetup& job, const ToolRecord& tool);
    // rec.Zstep becomes the step that was cut (a pocket circle keeps it); false when InOut is
    // not 0..3. Both start and end at the rapid height with the tool's feed set.
    bool EmitCutCircle(CircleParams& rec, const JobSetup& job, const ToolRecord& tool);
    bool EmitCirclePocket(CirclePocketParams& rec, const JobSetup& job, const ToolRecord& tool);
    bool EmitToolChange(const JobSetup& job, const ToolRecord& t);
    // Writes the changes of spindle and coolant, then hands the strategy's data to the tool.
    bool EmitToolStrategy(const ToolStrategyRecord& s, const JobSetup& job, ToolRecord& tool);
    bool EmitUserGCode(const std::string& code, const JobSetup& job, const ToolRecord& tool);
    bool EmitCutRectangle(RectangleParams& p, const JobSetup& job, const ToolRecord& tool);
    bool EmitRectPocket(RectPocketParams& p, const JobSetup& job, const ToolRecord& tool);
    bool EmitSurface(SurfaceParams& p, const JobSetup& job, const ToolRecord& tool);
    bool EmitPolygon(PolygonParams& p, const JobSetup& job, const ToolRecord& tool);
    bool EmitThreadMill(const ThreadMillParams& p, const JobSetup& job, const ToolRecord& tool);
    // Builds the shape's paths in a PocketPathBuilder: on the line, the profile inside or
    // outside, or a pocket with its finishing profile. False when the shape gives no cut.
    bool EmitPolyline(PolylineParams& p, const JobSetup& job, const ToolRecord& tool);
    // The program EmitPolyline gives, written afresh.
    bool WritePolyline(PolylineParams& p, const JobSetup& job, const ToolRecord& tool);

private:
    std::string stopReason;
    std::string nothingCut;
    long long lineCount = 0;
    bool keepText = true;
    // Arcs of a smaller radius, in the job's units, are written as their chords.
    double smallestArc = kSmallestArcMm;

    // The radius of an arc to (x, y) about the offset (i, j) from here, the smaller of those from
    // its centre to its start and to its end as the four decimals write them: a controller
    // measures them so, and an end the decimals put on the centre leaves the arc no radius.
    double WrittenRadius(double x, double y, double i, double j) const;
    void AppendAxisWords(std::string& line, double x, double y, double z);
    // Whether the point given (an axis as UnknownValue stays where it is), turned by the
    // rotation, prints as the position last written; `exactly`, whether it is that position.
    bool EndPrintsAsWritten(double x, double y, bool* exactly = nullptr) const;
    // False, and stopped, when one of the values is not finite.
    bool AllFinite(std::initializer_list<double> values);
    void PlungeStraight(double z) { LinearMove(1, UnknownValue, UnknownValue, z); }
};
