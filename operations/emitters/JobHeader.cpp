// The head of every program, written by the job-settings operation.
#include "common/Text.h"
#include "operations/writer/GCodeWriter.h"

#include <ctime>

// Writes the opening lines of a program: with comments on, a local time stamp and the job's
// settings; then, whatever that flag says, the modal codes, the job's custom code and the units.
bool GCodeWriter::EmitJobHeader(const JobSetup& job)
{
    if (job.UseGcodeComments) {
        char stamp[64] = {};
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        std::strftime(stamp, sizeof stamp, "%m/%d/%y %H:%M:%S", &local);
        AppendLine("(***New File Started***)");
        AppendLine("(created by Qls Dizi, V4)");
        AppendLine(std::string("(New File Started ") + stamp + ")");
        AppendLine("(posted for " + Text::CommentSafe(job.Material) + " )");
        AppendLine("(Strategy: " + Text::CommentSafe(job.Strategy) + ")");
        AppendLine("(Rapid height: " + FormatCoordinate(job.Rapid) + " Clearance height: " + FormatCoordinate(job.Clear) + ")");
    }
    AppendLine("G98 G80 G17 G90 G54 G64 G91.1");
    AppendLine(job.CustomCode);
    // Follows CustomCode, so these units and absolute positioning hold even if that text chose
    // others.
    AppendLine(job.Units == 0 ? "G20 G90" : "G21 G90");
    return true;
}
