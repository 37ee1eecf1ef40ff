#include "core/toolpath/MillGLCanvas.h"

#include "core/toolpath/ToolPathHost.h"
#include "core/toolpath/Trackball.h"

#include <GL/glew.h>

#include <utility>
#include <vector>

namespace {

bool first_background = true;  // GUI thread only

// The axis triad: each axis and its letter as line segments, in the axis's colour.
struct TriadGroup {
    unsigned char red, green, blue;
    std::vector<float> segments;  // x, y, z of both ends of each segment
};

const TriadGroup kTriad[] = {
    {255, 0, 0, {0, 0, 0, 1, 0, 0,                                // X axis
                 1.1f, 0.1f, 0, 1.3f, -0.1f, 0, 1.3f, 0.1f, 0, 1.1f, -0.1f, 0}},
    {0, 255, 0, {0, 0, 0, 0, 1, 0,                                // Y axis
                 -0.1f, 1.3f, 0, 0, 1.2f, 0, 0.1f, 1.3f, 0, 0, 1.2f, 0, 0, 1.2f, 0, 0, 1.1f, 0}},
    {0, 0, 255, {0, 0, 0, 0, 0, -1,                               // Z axis, drawn towards the viewer
                 0, -0.1f, -1.3f, 0, 0.1f, -1.3f, 0, 0.1f, -1.3f, 0, -0.1f, -1.1f,
                 0, -0.1f, -1.1f, 0, 0.1f, -1.1f}},
};

}  // namespace

MillGLCanvas::MillGLCanvas(ToolPathHost* controller, wxWindow* parent, wxWindowID id, const int* attributes,
                           const wxPoint& pos, const wxSize& size, long style, const wxString& name,
                           const wxPalette& palette)
    : tvGLCanvas(controller, parent, id, attributes, pos, size, style, name, palette)
{
}

void MillGLCanvas::PresetRotation(ToolPathView::Preset preset, float q[4]) const
{
    ToolPathView::MillPreset(preset, q);
}

bool MillGLCanvas::TakeFirstBackground()
{
    return std::exchange(first_background, false);
}

void MillGLCanvas::Render(const ToolPathRenderData* render)
{
    last_render = render;
    if (!initialised) {
        // The first render binds the context and draws nothing.
        ActivateContext();
        return;
    }
    if (!render || !ActivateContext()) return;
    BeginFrame(*render);
    DrawBackground();
    DrawAxisTriad();
    SetupView();
    CheckGLError();
    glPushMatrix();
    DrawPath(*render);
    DrawTrail(*render);
    glPopMatrix();
    EndFrame();
}

void MillGLCanvas::DrawBackground()
{
    if (controller) {
        background_top = Unpack(controller->GetColors().background_top);
        background_bottom = Unpack(controller->GetColors().background_bottom);
    }
    // The viewport follows the canvas on every frame: the context may have been bound while
    // the canvas still had its initial size.
    glViewport(0, 0, client_width, client_height);
    if (!TakeFirstBackground()) {
        glClearColor(1, 1, 1, 0);
        const int version = ToolPathView::ParseGLVersion(reinterpret_cast<const char*>(glGetString(GL_VERSION)));
        glLineWidth(1);
        // OpenGL 1.0 and 1.1 neither clear nor smooth.
        if (version > 0x101) {
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glEnable(GL_LINE_SMOOTH);
            GLfloat range[2] = {1, 1};
            glGetFloatv(GL_LINE_WIDTH_RANGE, range);
            glLineWidth(range[0]);
        }
    }
    DrawGradient();
}

void MillGLCanvas::DrawAxisTriad()
{
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, box_width, 0, box_height, 999, -999);
    // One tenth of the box in from the left and lower edges; turns with the view, ignores
    // zoom and pan.
    glTranslatef(1, 1, 0);
    float rotation[16];
    tb_quat_matrix(rotation, view_rotation);
    glMultMatrixf(rotation);
    glBegin(GL_LINES);
    for (const TriadGroup& group : kTriad) {
        glColor3ub(group.red, group.green, group.blue);
        for (auto p = group.segments.begin(); p != group.segments.end(); p += 3) glVertex3f(p[0], p[1], p[2]);
    }
    glEnd();
    glPopMatrix();
    glLoadIdentity();
}

void MillGLCanvas::DrawTrail(const ToolPathRenderData& render)
{
    if (!render.trail || render.trail_count <= 0) return;
    glEnableClientState(GL_VERTEX_ARRAY);
    SetGLColour(highlight);
    glVertexPointer(3, GL_FLOAT, 0, render.trail);
    // The newest part from the start of the ring; once wrapped, the older part after it.
    const int newest = render.trail_count / 3;
    glDrawArrays(GL_LINE_STRIP, 0, newest);
    if (render.trail_wrapped) {
        const int older = render.trail_capacity / 3 - (newest + 1);
        if (older > 0) glDrawArrays(GL_LINE_STRIP, newest + 1, older);
    }
    glDisableClientState(GL_VERTEX_ARRAY);
}
