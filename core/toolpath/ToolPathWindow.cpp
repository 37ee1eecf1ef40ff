/*
 * Places a panel with one OpenGL canvas in a host window, keeps both the size of the host's client
 * area, and passes view, zoom and mouse requests on to the canvas. The constructor builds panel,
 * then canvas, then the size binding. From there Update drives the drawing: it follows the host
 * first, then renders while the canvas asks for a frame. The host, panel and canvas are weak
 * references that turn null when wxWidgets destroys them, hence the checks before use.
 */
#include "core/toolpath/ToolPathWindow.h"

#include "core/ApiResult.h"
#include "core/toolpath/LatheGLCanvas.h"
#include "core/toolpath/MillGLCanvas.h"
#include "core/toolpath/TangGLCanvas.h"
#include "core/toolpath/ToolPathWindowArray.h"

#include <wx/glcanvas.h>

ToolPathWindowArray::ToolPathWindowArray() = default;

ToolPathWindowArray::~ToolPathWindowArray()
{
    // Members are destroyed in reverse order of declaration, which would delete the context first;
    // clearing here keeps it alive until the last canvas is gone.
    windows.clear();
    context.reset();
}

ToolPathWindow* ToolPathWindowArray::Find(int hostId) const
{
    for (const auto& window : windows)
        if (window->GetParentHandle() == hostId) return window.get();
    return nullptr;
}

ToolPathWindow::ToolPathWindow(ToolPathHost* controller, wxWindow* host, int machineType)
    : host_id(host->GetId())
{
    // Must come first: it sets the panel and creation_rect that the canvas is made from.
    CreatePanel(host);
    const wxPoint pos = creation_rect.GetPosition();
    const wxSize size = creation_rect.GetSize();
    tvGLCanvas* made = nullptr;
    if (machineType == 1 || machineType == 2)
        made = new LatheGLCanvas(controller, panel, wxID_ANY, nullptr, pos, size, 0, "ToolPath");
    else if (machineType == 3)
        made = new TangGLCanvas(controller, panel, wxID_ANY, nullptr, pos, size, 0, "ToolPath");
    else
        made = new MillGLCanvas(controller, panel, wxID_ANY, nullptr, pos, size, 0, "ToolPath");
    canvas = made;
    panel->Show();
    // A size step out and back gives the canvas its size event.
    const wxSize panelSize = panel->GetSize();
    panel->SetSize(wxSize(panelSize.x + 1, panelSize.y));
    panel->SetSize(panelSize);
    made->SetClientArea(panelSize.x, panelSize.y);
    host->Bind(wxEVT_SIZE, &ToolPathWindow::OnHostSize, this);
}

void ToolPathWindow::CreatePanel(wxWindow* parent)
{
    host = parent;
    creation_rect = wxRect(parent->GetClientAreaOrigin(), parent->GetClientSize());
    panel = new wxPanel(parent, wxID_ANY, creation_rect.GetPosition(), creation_rect.GetSize(),
                        wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
    panel->Show();
}

ToolPathWindow::~ToolPathWindow()
{
    // Set before anything is torn down, so that a size event or update arriving meanwhile does
    // nothing. The host may live on, so its binding to this object must go too.
    closing = true;
    if (host) host->Unbind(wxEVT_SIZE, &ToolPathWindow::OnHostSize, this);
    // A host destroyed before the window took its children with it.
    if (canvas) canvas->Destroy();
    if (panel) panel->Destroy();
}

void ToolPathWindow::Update(const ToolPathRenderData& render)
{
    if (closing || !host || !panel || !canvas) return;
    FollowHost();
    for (int frame = 0; frame < 2 && canvas->NeedsFrame(render); ++frame) canvas->Render(&render);
}

void ToolPathWindow::FollowHost()
{
    const wxRect now(host->GetClientAreaOrigin(), host->GetClientSize());
    // last_rect starts empty, so the first call with a client area of some size places the panel
    // and canvas.
    if (now == last_rect) return;
    panel->Move(now.GetPosition());
    panel->SetSize(now.GetSize());
    canvas->Move(now.GetPosition());
    canvas->SetSize(now.GetSize());
    last_rect = now;
}

// The panel is sized in the same layout pass as the host, so that the canvas has its new
// size by the next update.
void ToolPathWindow::OnHostSize(wxSizeEvent& event)
{
    // Lets the host's own size handling run as well.
    event.Skip();
    if (!closing && host && panel && canvas) FollowHost();
}

void ToolPathWindow::MarkReset()
{
    // Stays set until TakeReset, so several rebuilds between two updates count as one.
    reset = true;
    if (canvas) canvas->Invalidate();
}

void ToolPathWindow::SetContext(wxGLContext* shared)
{
    context = shared;
    if (canvas) canvas->SetContext(shared);
}

bool ToolPathWindow::MakeContextCurrent()
{
    return canvas && canvas->MakeContextCurrent();
}

int ToolPathWindow::SetView(int preset)
{
    return canvas ? canvas->SetView(preset) : ApiResult::Ok;
}

int ToolPathWindow::SetZoom(double zoom)
{
    return canvas ? canvas->SetZoom(zoom) : ApiResult::Ok;
}

int ToolPathWindow::ResetView(int preset)
{
    return canvas ? canvas->ResetView(preset) : ApiResult::Ok;
}

int ToolPathWindow::SetSignalMouseClicks(bool on)
{
    return canvas ? canvas->SetSignalMouseClicks(on) : ApiResult::NothingThere;
}

// Without a canvas this is no Ok, so a search through the windows that stops at the first Ok goes
// on to the next one.
int ToolPathWindow::IsSignalMouseClicks(bool& on) const
{
    return canvas ? canvas->IsSignalMouseClicks(on) : ApiResult::NothingThere;
}

int ToolPathWindow::GetLeftMouseDn(double& x, double& y, double& z) const
{
    return canvas ? canvas->GetLeftMouseDn(x, y, z) : ApiResult::NothingThere;
}

int ToolPathWindow::GetLeftMouseUp(double& x, double& y, double& z) const
{
    return canvas ? canvas->GetLeftMouseUp(x, y, z) : ApiResult::NothingThere;
}

// Reads and clears the mark together, so one mark empties the trail once.
bool ToolPathWindow::TakeReset()
{
    const bool was = reset;
    reset = false;
    return was;
}
