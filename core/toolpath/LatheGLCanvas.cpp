/*
 * Render paints each frame in a fixed order between BeginFrame and EndFrame: the cleared gradient
 * background, the view setup, then the path on top. A null render block or a context that cannot
 * be bound skips the whole frame.
 */
#include "core/toolpath/LatheGLCanvas.h"

#include "core/ApiResult.h"

#include <GL/glew.h>

LatheGLCanvas::LatheGLCanvas(ToolPathHost* controller, wxWindow* parent, wxWindowID id, const int* attributes,
                             const wxPoint& pos, const wxSize& size, long style, const wxString& name,
                             const wxPalette& palette)
    : tvGLCanvas(controller, parent, id, attributes, pos, size, style, name, palette)
{
    background_top = wxColour(0, 0, 128);
    background_bottom = wxColour(50, 106, 119);
    // Virtual calls made from this body already reach this class's PresetRotation; from the base
    // constructor they would not.
    SetViewHome();
}

void LatheGLCanvas::PresetRotation(ToolPathView::Preset preset, float q[4]) const
{
    ToolPathView::LathePreset(preset, q);
}

int LatheGLCanvas::SetSignalMouseClicks(bool)
{
    return ApiResult::NothingThere;
}

// The flag is left untouched, so a caller must check the returned code before reading it.
int LatheGLCanvas::IsSignalMouseClicks(bool&) const
{
    return ApiResult::NothingThere;
}

int LatheGLCanvas::GetLeftMouseDn(double&, double&, double&) const
{
    return ApiResult::NothingThere;
}

int LatheGLCanvas::GetLeftMouseUp(double&, double&, double&) const
{
    return ApiResult::NothingThere;
}

void LatheGLCanvas::Render(const ToolPathRenderData* render)
{
    // Draws from the first render on: binding the context is part of every frame.
    if (!render || !ActivateContext()) return;
    BeginFrame(*render);
    DrawBackground();
    CheckGLError();
    SetupView();
    CheckGLError();
    DrawPath(*render);
    EndFrame();
}

void LatheGLCanvas::DrawBackground()
{
    glViewport(0, 0, client_width, client_height);
    glClearColor(1, 1, 1, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_LINE_SMOOTH);
    GLfloat range[2] = {1, 1};
    glGetFloatv(GL_LINE_WIDTH_RANGE, range);
    // The narrowest width the driver offers; 1 stays if the query writes nothing.
    glLineWidth(range[0]);
    DrawGradient();
}
