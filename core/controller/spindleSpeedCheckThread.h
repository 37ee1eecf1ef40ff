#pragma once
// The spindle-speed check of one wait of the canonical runner: a thread of its own that polls
// the spindle (Controller::WaitSpindleAtSpeed) and broadcasts the spindle-at-speed condition
// once it turns at its command. The waiting runner owns it; it ends with the wait.
#include <atomic>
#include <thread>

class Controller;

class spindleSpeedCheckThread {
public:
    explicit spindleSpeedCheckThread(Controller& controller);
    // Stops the polling and joins the thread.
    ~spindleSpeedCheckThread();
    spindleSpeedCheckThread(const spindleSpeedCheckThread&) = delete;
    spindleSpeedCheckThread& operator=(const spindleSpeedCheckThread&) = delete;

    void Run();

private:
    Controller& controller;
    std::atomic<bool> cancel{false};
    std::thread thread;
};
