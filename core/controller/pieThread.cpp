#include "core/controller/pieThread.h"

#include "core/controller/Plugin.h"

#include <vector>

pieThread::pieThread(PluginEntry::Script script, int instance, std::string path, int a, int b)
    : thread(&pieThread::Run, this, script, instance, std::move(path), a, b)
{
}

pieThread::~pieThread()
{
    thread.join();
}

void pieThread::Run(PluginEntry::Script script, int instance, std::string path, int a, int b)
{
    // The library gets a zeroed buffer of its own, one byte longer than the longest path.
    std::vector<char> buffer(Plugin::kThreadPathBytes + 1, '\0');
    path.copy(buffer.data(), Plugin::kThreadPathBytes);
    script(instance, buffer.data(), a, b);
    finished = true;
}
