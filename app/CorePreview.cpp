#include "app/CorePreview.h"

#include "core/ApiResult.h"
#include "core/tvApi.h"

#include <vector>

namespace {
constexpr int kInstance = 0;
constexpr int kHomeView = 5;  // the top view the preview starts with
constexpr int kErrorTextSize = 2048;
constexpr int kMostErrors = 10000;  // the error list is drained within this many texts
}  // namespace

// Only the results that tell what the preview shows are looked at; the core keeps the rest
// in its error list.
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
    error.clear();
    state = State::Empty;
    tvCntlCloseGCodeFile(kInstance);  // the core drops the path of the program it had
    if (program.empty()) return;
    ForgetErrors();
    if (tvCntlLoadGcodeString(kInstance, (program + "\r\n").c_str()) != ApiResult::Ok ||
        tvToolPathGenerate(kInstance) != ApiResult::Ok) {
        if (!TakeError(error)) error = "The program could not be handed to the preview";
        state = State::Failed;
        return;
    }
    state = State::Generating;
}

void CorePreview::FitView(int windowId)
{
    if (running) tvToolPathResetView(kInstance, windowId, kHomeView);
}

bool CorePreview::Update(int windowId)
{
    if (!running) return false;
    tvToolPathUpdate(kInstance, windowId);
    if (state != State::Generating) return false;
    // The generating flag falls when the worker failed, or once the path has been drawn.
    int generating = 1;
    double percent = 0;
    if (tvToolPathGetGenerating(kInstance, &generating) != ApiResult::Ok || generating != 0 ||
        tvToolPathGeneratedPercent(kInstance, &percent) != ApiResult::Ok || percent < 100)
        return false;
    state = TakeError(error) ? State::Failed : State::Shown;
    return true;
}

bool CorePreview::Stop()
{
    const bool saved = !running || tvCntlCleanup(kInstance) != ApiResult::WriteFailed;
    running = false;
    return saved;
}

void CorePreview::ForgetErrors()
{
    std::string ignored;
    for (int i = 0; i < kMostErrors && TakeError(ignored); ++i) {
    }
}

bool CorePreview::TakeError(std::string& text)
{
    std::vector<char> buffer(kErrorTextSize);
    if (tvCntlGetLastError(kInstance, buffer.data(), kErrorTextSize) != ApiResult::Ok) return false;
    text = buffer.data();
    return true;
}
