// Preloaded into the real program by bench_app_cold_start: the first buffer swap of any GL
// window is the first frame on the screen. It writes one byte to the descriptor named by
// DEVIZEV_FIRST_FRAME_FD and ends the process at once, so that shutting down is not timed.
#include <GL/glx.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>

extern "C" void glXSwapBuffers(Display* display, GLXDrawable drawable)
{
    using Swap = void (*)(Display*, GLXDrawable);
    static const auto next = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "glXSwapBuffers"));
    if (next) next(display, drawable);
    glXWaitGL();  // the frame is drawn, not only queued
    if (const char* fd = std::getenv("DEVIZEV_FIRST_FRAME_FD")) {
        const char drawn = 1;
        if (::write(std::atoi(fd), &drawn, 1) != 1) ::_exit(4);
    }
    ::_exit(0);
}
