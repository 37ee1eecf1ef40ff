#pragma once
// The frame every exported function stands on. Checks run in one order and the first that
// fails answers: the instance (BadInstance), then the required pointers and buffer lengths
// (BadArgument), then the function's own checks in its body. A refused call writes nothing
// into its outputs. Texts cross the interface as UTF-8.
#include "core/ApiResult.h"
#include "core/controller/Controller.h"
#include "core/controller/ControllerTable.h"

#include <wx/string.h>

#include <cmath>

namespace ApiFrame {

// A text argument: null and invalid UTF-8 read as an empty text.
wxString TextIn(const char* text);

// Fills the buffer with zeros, then copies at most length-1 bytes of the text as UTF-8,
// stopping before a character that would not fit whole. The caller has checked buffer and
// length.
void CopyOut(const wxString& text, char* buffer, int length);

// Runs body(controller) for an initialised instance whose required pointers are all given.
template <typename Body, typename... Pointer>
int Call(int instance, Body&& body, const Pointer*... required)
{
    Controller* controller = ControllerTable::Find(instance);
    if (!controller) return ApiResult::BadInstance;
    if (((required == nullptr) || ...)) return ApiResult::BadArgument;
    return body(*controller);
}

// A setter of a number: NaN or an infinity is refused as a missing pointer is (BadArgument),
// before body(controller) runs.
template <typename Body, typename... Pointer>
int CallWithNumber(int instance, double number, Body&& body, const Pointer*... required)
{
    return Call(
        instance, [&](Controller& controller) { return std::isfinite(number) ? body(controller) : ApiResult::BadArgument; },
        required...);
}

// A function that answers one value: *out = get(controller).
template <typename T, typename Get, typename... Pointer>
int Answer(int instance, T* out, Get&& get, const Pointer*... required)
{
    return Call(
        instance,
        [&](Controller& controller) {
            *out = get(controller);
            return ApiResult::Ok;
        },
        out, required...);
}

// A function that answers a text: body(controller, text) gives the result; the text reaches
// the buffer when the result is Ok or NothingThere (which repeats the last text).
template <typename Body, typename... Pointer>
int CallTextOut(int instance, char* buffer, int length, Body&& body, const Pointer*... required)
{
    return Call(
        instance,
        [&](Controller& controller) {
            if (length <= 0) return ApiResult::BadArgument;
            wxString text;
            const int result = body(controller, text);
            if (result == ApiResult::Ok || result == ApiResult::NothingThere) CopyOut(text, buffer, length);
            return result;
        },
        buffer, required...);
}

// An "API:" log line; the text is made only while logging is on.
template <typename MakeText>
void LogCall(Controller& controller, MakeText&& makeText)
{
    if (controller.IsLogging()) controller.Log(makeText());
}

}  // namespace ApiFrame
