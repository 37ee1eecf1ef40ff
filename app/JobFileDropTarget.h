#pragma once
// Files dropped on the main frame: the first one is opened as a job.
#include <wx/dnd.h>

class QuorlaneCorvane;

class JobFileDropTarget : public wxFileDropTarget {
public:
    explicit JobFileDropTarget(QuorlaneCorvane& frame) : frame(frame) {}
    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& files) override;

private:
    QuorlaneCorvane& frame;
};
