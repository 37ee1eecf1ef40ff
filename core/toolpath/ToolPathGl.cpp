#include "core/toolpath/ToolPathGl.h"

#include <GL/glew.h>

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

}  // namespace ToolPathGl
