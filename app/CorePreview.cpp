#include "app/CorePreview.h"

#include "core/ApiResult.h"
#include "core/tvApi.h"

namespace {
constexpr int kInstance = 0;
}

// The core's results are not looked at: it keeps its own error text, and a program it cannot
// read simply shows no toolpath.
void CorePreview::Start(const std::string& profileName)
{
    tvCntlInit(profileName.c_str(), kInstance);
    tvCntlSetMode(kInstance, 0.0);
    running = true;
}

void CorePreview::AttachTo(int windowId)
{
    if (running) tvToolPathCreate(kInstance, windowId);
}

void CorePreview::SetColors(const FrameSettings::Colors& c)
{
    if (!running) return;
    if (c.backgroundTop && c.backgroundBottom) tvToolPathSetBackColor(kInstance, *c.backgroundTop, *c.backgroundBottom);
    if (c.rapid && c.linear && c.arc && c.highlight)
        tvToolPathSetPathColor(kInstance, *c.rapid, *c.linear, *c.arc, *c.highlight);
}

void CorePreview::Load(const std::string& program)
{
    if (!running) return;
    tvCntlCloseGCodeFile(kInstance);
    if (program.empty()) return;
    tvCntlLoadGcodeString(kInstance, (program + "\r\n").c_str());
    tvToolPathGenerate(kInstance);
}

void CorePreview::Update(int windowId)
{
    if (running) tvToolPathUpdate(kInstance, windowId);
}

bool CorePreview::Stop()
{
    const bool saved = !running || tvCntlCleanup(kInstance) != ApiResult::WriteFailed;
    running = false;
    return saved;
}
