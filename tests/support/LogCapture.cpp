#include "tests/support/LogCapture.h"

LogCapture::LogCapture() : previous(wxLog::SetActiveTarget(this)) {}

LogCapture::~LogCapture()
{
    wxLog::SetActiveTarget(previous);
}

const std::vector<std::string>& LogCapture::Messages()
{
    Flush();  // messages logged outside the toolkit's main thread wait in a buffer
    return messages;
}

std::string LogCapture::Text()
{
    std::string text;
    for (const std::string& m : Messages()) text += m + "\n";
    return text;
}

void LogCapture::DoLogTextAtLevel(wxLogLevel, const wxString& message)
{
    messages.push_back(message.utf8_string());
}
