// A stand-in for the external controller's IPC library: it answers the state the test asks
// for and records every call, one line each, for the test to read back.
#include <string>

#define STANDIN_API extern "C" __attribute__((visibility("default")))

namespace {
int answeredState = 0;
int answeredResult = 0;
std::string calls;

int Record(const std::string& call, int result = 0)
{
    calls += call + "\n";
    return result;
}
}  // namespace

STANDIN_API void StandInAnswerState(int state, int result)
{
    answeredState = state;
    answeredResult = result;
}

STANDIN_API const char* StandInCalls()
{
    return calls.c_str();
}

STANDIN_API void StandInClearCalls()
{
    calls.clear();
}

STANDIN_API int tvCntlGetState(int inst, int* state)
{
    *state = answeredState;
    return Record("state " + std::to_string(inst), answeredResult);
}

STANDIN_API int tvCntlLoadGcodeFile(int inst, const char* path)
{
    return Record("load " + std::to_string(inst) + " " + path);
}

STANDIN_API int tvCntlLoadGcodeString(int inst, const char* text)
{
    return Record("string " + std::to_string(inst) + " " + text);
}

STANDIN_API int tvCntlCloseGCodeFile(int inst)
{
    return Record("close " + std::to_string(inst));
}

// The partial build lacks one of the functions a controller library must have.
#ifndef STANDIN_WITHOUT_TOOLPATH
STANDIN_API int tvToolPathGenerate(int inst)
{
    return Record("generate " + std::to_string(inst));
}
#endif
