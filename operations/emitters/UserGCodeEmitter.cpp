// The user's own G-code, written verbatim: it is not parsed, and the modal state is left as it
// is, since every operation starts from its own reset writer.
#include "operations/writer/GCodeWriter.h"

bool GCodeWriter::EmitUserGCode(const std::string& code, const JobSetup& job, const ToolRecord&)
{
    if (job.UseGcodeComments) AppendLine("(***Start User G Code***)");
    AppendLine(code);
    if (job.UseGcodeComments) AppendLine("(***End User G Code***)");
    return true;
}
