#pragma once
// Collects what the toolkit's log receives while the object lives, instead of printing it.
#include <wx/log.h>

#include <string>
#include <vector>

class LogCapture : public wxLog {
public:
    LogCapture();
    ~LogCapture() override;
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Every message so far, oldest first.
    const std::vector<std::string>& Messages();
    // All messages in one text, one per line.
    std::string Text();

protected:
    void DoLogTextAtLevel(wxLogLevel level, const wxString& message) override;

private:
    std::vector<std::string> messages;
    wxLog* previous;
};
