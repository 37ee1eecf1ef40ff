/*
 * Probes the current OpenGL context through GLEW and the renderer's name; InitGlew must come
 * first, as glewInit fills the flags HasVertexBuffers reads.
 */
#include "core/toolpath/ToolPathGl.h"

#include <GL/glew.h>

#include <cstring>
#include <initializer_list>

namespace ToolPathGl {

bool InitGlew()
{
    const GLenum result = glewInit();
#ifdef GLEW_ERROR_NO_GLX_DISPLAY
    if (result == GLEW_ERROR_NO_GLX_DISPLAY) return true;
#endif
    return result == GLEW_OK;
}

bool HasVertexBuffers()
{
    return GLEW_VERSION_1_5 && GLEW_ARB_vertex_buffer_object;
}

bool IsSoftwareRenderer()
{
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // Null without a current context: reported as not software.
    if (!renderer) return false;
    // Substrings, since Mesa's llvmpipe name carries version details.
    for (const char* name : {"llvmpipe", "softpipe", "Software Rasterizer"})
        if (std::strstr(renderer, name)) return true;
    return false;
}

}  // namespace ToolPathGl
