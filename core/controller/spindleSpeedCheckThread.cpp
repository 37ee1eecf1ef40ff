/*
 * Runs one cancellable at-speed wait on its own thread.
 */
#include "core/controller/spindleSpeedCheckThread.h"

#include "core/controller/Controller.h"

spindleSpeedCheckThread::spindleSpeedCheckThread(Controller& owner) : controller(owner) {}

spindleSpeedCheckThread::~spindleSpeedCheckThread()
{
    cancel = true;
    if (thread.joinable()) thread.join();
}

void spindleSpeedCheckThread::Run()
{
    // The thread stays joinable after its wait returns, so a second call starts nothing.
    if (!thread.joinable()) thread = std::thread([this] { controller.WaitSpindleAtSpeed(&cancel); });
}
