#pragma once
// OpenGL set-up shared by the recorder and the canvases.
namespace ToolPathGl {

// Initialises GLEW for the current context; false when it fails. A missing GLX display after
// a working context is not fatal.
bool InitGlew();

// Whether vertex buffer objects can be used: OpenGL 1.5 and GL_ARB_vertex_buffer_object.
bool HasVertexBuffers();

// Whether the current context draws in software (Mesa's llvmpipe, softpipe or swrast), which
// bins every line of a draw in memory before it rasterizes any.
bool IsSoftwareRenderer();

}  // namespace ToolPathGl
