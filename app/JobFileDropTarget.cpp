/*
 * Hands dropped files to the main frame and returns its answer.
 */
#include "app/JobFileDropTarget.h"

#include "app/QuorlaneCorvane.h"

bool JobFileDropTarget::OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& files)
{
    return frame.OnDropFiles(x, y, files);
}
