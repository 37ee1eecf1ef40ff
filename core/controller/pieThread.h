#pragma once
// One asynchronous script request of a plugin: a thread of its own that hands the script's
// path to the plugin's execute entry (the plain or the private one). Its result is the
// library's own business.
// The owner joins it before the library can go.
#include "core/controller/PluginEntryPoints.h"

#include <atomic>
#include <string>
#include <thread>

class pieThread {
public:
    // Starts at once; the path is the script's UTF-8 path, already cut to the bytes handed over.
    pieThread(PluginEntry::Script script, int instance, std::string path, int a, int b);
    ~pieThread();
    pieThread(const pieThread&) = delete;
    pieThread& operator=(const pieThread&) = delete;

    bool Finished() const { return finished; }

private:
    void Run(PluginEntry::Script script, int instance, std::string path, int a, int b);

    std::atomic<bool> finished{false};
    std::thread thread;
};
