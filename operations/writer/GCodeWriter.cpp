/*
 * Turns moves given in an operation's own coordinates into lines of modal G-code. A move updates
 * the current position, turns its target about the rotation centre if one is set, and writes axis,
 * motion and feed words only where they changed, so current and written positions are kept apart.
 * Arcs are tested first and become straight moves when four decimals cannot carry them. Lines are
 * counted as they are appended; passing the line limit or meeting a number that is not finite
 * stops the writer until Reset.
 */
#include "operations/writer/GCodeWriter.h"

#include "common/Numbers.h"
#include "operations/base/Angles.h"
#include "operations/base/Limits.h"
#include "operations/base/UnitSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

std::string FormatGCodeNumber(int n)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d ", n);  // integers carry no locale
    return buf;
}

std::string FormatCoordinate(double v)
{
    return Numbers::Fixed(v, 4) + " ";
}

double PrintedCoordinate(double v)
{
    double read = v;
    Numbers::ParseDouble(FormatCoordinate(v), read);
    return read;
}

std::string FormatFeedRate(double v)
{
    return Numbers::Fixed(v, 2) + " ";
}

namespace {
// Turns (x, y) about (cx, cy) by angle degrees.
void Turn(double& x, double& y, double cx, double cy, double angle)
{
    const double d = std::hypot(x - cx, y - cy);
    const double a = std::atan2(y - cy, x - cx) + angle * kPi / 180;
    x = std::cos(a) * d + cx;
    y = std::sin(a) * d + cy;
}
}  // namespace

// The centre lies on the chord's perpendicular bisector, on the side that gives the shorter arc.
// From (0, 0) to (6, 0) with r = 5, clockwise: c = 6, f = sqrt(25 - 9) = 4, so the offset is (3,
// -4).
bool ArcCentreFromRadius(double p1x, double p1y, double p2x, double p2y, double r, bool clockwise,
                         double& offsetX, double& offsetY)
{
    const double c = std::hypot(p2x - p1x, p2y - p1y);
    if (c > 2 * r) {
        // A chord longer than the diameter by less than 0.0001 counts as a half circle; raising r
        // to c / 2 keeps the square root below from going negative.
        if (std::fabs(2 * r - c) < 0.0001) r = c / 2;
        else return false;
    }
    if (r <= 0.0001 || c == 0) return false;
    const double ux = (p2x - p1x) / c, uy = (p2y - p1y) / c;
    const double nx = clockwise ? uy : -uy, ny = clockwise ? -ux : ux;
    const double f = std::sqrt(r * r - c * c / 4);
    offsetX = c / 2 * ux + f * nx;
    offsetY = c / 2 * uy + f * ny;
    return true;
}

GCodeWriter::GCodeWriter(std::string& out) : output(out)
{
    Reset();
}

// The smallest arc and the count-only setting survive a Reset; the rotation and the feed do not.
void GCodeWriter::Reset()
{
    curX = curY = curZ = UnknownValue;
    writtenX = writtenY = writtenZ = UnknownValue;
    feed = writtenFeed = UnknownValue;
    rotCentreX = rotCentreY = rotAngle = UnknownValue;
    writtenMotion = -1;
    output.clear();
    stopReason.clear();
    nothingCut.clear();
    lineCount = 0;
}

void GCodeWriter::SetUnits(int units)
{
    smallestArc = UnitSystem::Convert(kSmallestArcMm, UnitSystem::kMetric, units);
}

void GCodeWriter::SetPosition(double x, double y, double z)
{
    if (x != UnknownValue) curX = x;
    if (y != UnknownValue) curY = y;
    if (z != UnknownValue) curZ = z;
}

void GCodeWriter::AppendLine(const std::string& text)
{
    if (Stopped()) return;
    // Counted before the text is dropped, so a count-only run stops at the same line as a real
    // one.
    if (++lineCount > kMaxLines) return Stop(kTooManyLines);
    if (!keepText) return;
    output += text;
    output += "\r\n";
}

void GCodeWriter::Stop(const std::string& reason)
{
    // The first reason is kept. It must not be empty, as Stopped() looks only for text.
    if (!Stopped()) stopReason = reason;
}

bool GCodeWriter::WithinLimit(double count, double limit, const char* reason)
{
    if (count <= limit) return true;
    Stop(reason);
    return false;
}

// Turning mixes both axes, so a missing one is filled in from the current position. That happens
// even when no rotation is set and the result is false.
bool GCodeWriter::RotatePoint(double& x, double& y) const
{
    if (x == UnknownValue) {
        if (y == UnknownValue) return false;
        x = curX;
    }
    if (y == UnknownValue) y = curY;
    if (rotCentreX == UnknownValue || rotCentreY == UnknownValue || rotAngle == UnknownValue) return false;
    Turn(x, y, rotCentreX, rotCentreY, rotAngle);
    return true;
}

bool GCodeWriter::RotateOffset(double& i, double& j) const
{
    if (i == UnknownValue && j == UnknownValue) return false;
    if (rotCentreX == UnknownValue || rotCentreY == UnknownValue || rotAngle == UnknownValue) return false;
    // The base point cancels out when the turned start is subtracted, so ArcMove may call this
    // after curX and curY have moved to the arc's end. At 90 degrees, (1, 0) becomes (0, 1).
    double cx = curX + i, cy = curY + j;
    Turn(cx, cy, rotCentreX, rotCentreY, rotAngle);
    double px = curX, py = curY;
    RotatePoint(px, py);
    i = cx - px;
    j = cy - py;
    return true;
}

bool GCodeWriter::AllFinite(std::initializer_list<double> values)
{
    for (double v : values)
        if (!std::isfinite(v)) {
            Stop(kNotFinite);
            return false;
        }
    return true;
}

void GCodeWriter::AppendAxisWords(std::string& line, double x, double y, double z)
{
    struct Axis {
        char letter;
        double value;
        double& written;
    } axes[] = {{'X', x, writtenX}, {'Y', y, writtenY}, {'Z', z, writtenZ}};
    for (auto& a : axes) {
        if (a.value != a.written && a.value != UnknownValue) {
            line += a.letter;
            line += FormatCoordinate(a.value);
            a.written = a.value;
        }
    }
}

bool GCodeWriter::LinearMove(int mode, double x, double y, double z)
{
    if ((mode != 0 && mode != 1) || Stopped()) return false;
    // The current position stays unrotated; only the local x and y are turned for output.
    SetPosition(x, y, z);
    RotatePoint(x, y);
    if (!AllFinite({x, y, z, feed})) return false;
    // An axis given as UnknownValue stays where it is, so it matches the written position.
    if (x == writtenX && y == writtenY && (z == writtenZ || z == UnknownValue)) return false;
    std::string line;
    if (mode != writtenMotion) {
        line += "G" + FormatGCodeNumber(mode);
        writtenMotion = static_cast<short>(mode);
    }
    AppendAxisWords(line, x, y, z);
    // A rapid move leaves a new feed pending, and the next feed move writes it.
    if (feed != writtenFeed && writtenMotion != 0 && feed != UnknownValue) {
        line += "F" + FormatFeedRate(feed);
        writtenFeed = feed;
    }
    if (!line.empty()) AppendLine(line);
    return true;
}

double GCodeWriter::WrittenRadius(double x, double y, double i, double j) const
{
    if (i == UnknownValue) i = 0;
    if (j == UnknownValue) j = 0;
    const double radius = std::hypot(i, j);
    if (writtenX == UnknownValue || writtenY == UnknownValue) return radius;
    if (x == UnknownValue && y == UnknownValue) x = curX, y = curY;
    RotatePoint(x, y);
    RotateOffset(i, j);
    auto written = [](double v) { return std::round(v / kCoordinateStep) * kCoordinateStep; };
    const double cx = written(writtenX) + written(i), cy = written(writtenY) + written(j);
    // The offset (0.00004, 0) is written as 0, which makes the smallest of these radii 0.
    return std::min({radius, std::hypot(written(i), written(j)), std::hypot(written(x) - cx, written(y) - cy)});
}

bool GCodeWriter::ArcMove(int code, double x, double y, double z, double i, double j)
{
    if ((code != 2 && code != 3) || (i == 0 && j == 0) || Stopped()) return false;
    // Controllers refuse an arc this small as one without radius; its chord is as good a cut.
    if (WrittenRadius(x, y, i, j) < smallestArc) return LinearMove(1, x, y, z);
    // An arc whose end differs from its start only below the fourth decimal is a whole circle
    // to a controller, meant as a sliver of one: it is cut as the straight move it nearly is.
    if (bool exactly = false; EndPrintsAsWritten(x, y, &exactly) && !exactly) return LinearMove(1, x, y, z);
    SetPosition(x, y, z);
    RotatePoint(x, y);
    RotateOffset(i, j);
    if (!AllFinite({x, y, z, i, j, feed})) return false;
    std::string line;
    if (code != writtenMotion) {
        line += "G" + FormatGCodeNumber(code);
        writtenMotion = static_cast<short>(code);
    }
    AppendAxisWords(line, x, y, z);
    if (i != UnknownValue && i != 0) line += "I" + FormatCoordinate(i);
    if (j != UnknownValue && j != 0) line += "J" + FormatCoordinate(j);
    if (feed != writtenFeed && feed != UnknownValue) {
        line += "F" + FormatFeedRate(feed);
        writtenFeed = feed;
    }
    if (!line.empty()) AppendLine(line);
    return true;
}

bool GCodeWriter::SweptArcMove(int code, double x, double y, double z, double i, double j, double sweep)
{
    // Unlike ArcMove's own test, this also catches an end exactly on the written position, since
    // the sweep shows that no whole turn is meant.
    if (std::fabs(sweep) < kPi && EndPrintsAsWritten(x, y)) return LinearMove(1, x, y, z);
    return ArcMove(code, x, y, z, i, j);
}

bool GCodeWriter::EndPrintsAsWritten(double x, double y, bool* exactly) const
{
    // With neither x nor y given, an arc is a full turn, as in a helix, and must not be taken for
    // a sliver.
    if ((x == UnknownValue && y == UnknownValue) || writtenX == UnknownValue || writtenY == UnknownValue) return false;
    RotatePoint(x, y);
    if (exactly) *exactly = x == writtenX && y == writtenY;
    return PrintedCoordinate(x) == PrintedCoordinate(writtenX) && PrintedCoordinate(y) == PrintedCoordinate(writtenY);
}

bool GCodeWriter::ArcMoveRadius(int code, double x, double y, double z, double r)
{
    if (code != 2 && code != 3) return false;
    double i = 0, j = 0;
    // Both x and y must be given: UnknownValue would count here as a coordinate of almost 0.
    if (!ArcCentreFromRadius(curX, curY, x, y, r, code == 2, i, j)) return false;
    ArcMove(code, x, y, z, i, j);
    // True means a centre was found, even if ArcMove wrote nothing.
    return true;
}
