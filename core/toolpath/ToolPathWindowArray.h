#pragma once
// The tool-path windows of one recorder, in creation order, and the OpenGL context they all
// share: made with the first window, deleted after the last.
#include <memory>
#include <vector>

class ToolPathWindow;
class wxGLContext;

struct ToolPathWindowArray {
    ToolPathWindowArray();
    // Destroys the windows before the context they draw with.
    ~ToolPathWindowArray();
    ToolPathWindowArray(const ToolPathWindowArray&) = delete;
    ToolPathWindowArray& operator=(const ToolPathWindowArray&) = delete;

    // The first window on the host window with this id; null when none.
    ToolPathWindow* Find(int hostId) const;

    std::vector<std::unique_ptr<ToolPathWindow>> windows;
    std::unique_ptr<wxGLContext> context;
};
