#pragma once
// A tool-path window: a panel the core places over the client area of a host window (found by
// its wxWidgets window id, and owned by the host) with one OpenGL canvas for the controller's
// machine type: a LatheGLCanvas for types 1 and 2, a TangGLCanvas for 3, else a
// MillGLCanvas. The panel follows the host's size as the host gets it; an update renders
// only when the picture would change. GUI thread only.
#include "core/toolpath/ToolPathRenderData.h"
#include "core/toolpath/tvGLCanvas.h"

#include <wx/gdicmn.h>
#include <wx/panel.h>
#include <wx/weakref.h>

class ToolPathHost;

class ToolPathWindow {
public:
    ToolPathWindow(ToolPathHost* controller, wxWindow* host, int machineType);
    // Destroys the canvas and the panel (unless the host took them with it already); the host
    // stays.
    ~ToolPathWindow();
    ToolPathWindow(const ToolPathWindow&) = delete;
    ToolPathWindow& operator=(const ToolPathWindow&) = delete;

    // The host's window id: the window's key.
    int GetParentHandle() const { return host_id; }
    tvGLCanvas* GetCanvas() const { return canvas.get(); }

    // Moves and sizes panel and canvas when the host's client area changed since the last
    // update, then renders the block (which the recorder keeps alive) when the picture would
    // change: at most twice, so that a new size shows at once.
    void Update(const ToolPathRenderData& render);

    void SetContext(wxGLContext* shared);
    wxGLContext* GetContext() const { return context; }
    // Makes the shared context current on the canvas once it is shown on screen.
    bool MakeContextCurrent();

    int SetView(int preset);
    int SetZoom(double zoom);
    int ResetView(int preset);
    // Mouse-click signalling of the canvas; -11 on a lathe window.
    int SetSignalMouseClicks(bool on);
    int IsSignalMouseClicks(bool& on) const;
    int GetLeftMouseDn(double& x, double& y, double& z) const;
    int GetLeftMouseUp(double& x, double& y, double& z) const;

    // Set after every rebuild of the arrays; the window's next update draws the new path and
    // empties the trail.
    void MarkReset();
    bool TakeReset();

private:
    void CreatePanel(wxWindow* parent);
    // Places panel and canvas over the host's client area when it changed.
    void FollowHost();
    void OnHostSize(wxSizeEvent& event);

    int host_id;
    wxWeakRef<wxWindow> host;
    wxWeakRef<wxPanel> panel;
    wxWeakRef<tvGLCanvas> canvas;
    wxGLContext* context = nullptr;  // the recorder's
    bool reset = false;
    bool closing = false;
    wxRect last_rect;      // the host's client area as last applied
    wxRect creation_rect;  // the host's client area when the panel was made
};
