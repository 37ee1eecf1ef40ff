// The exported Profile family.
#include "core/api/ApiFrame.h"
#include "core/tvApi.h"

using ApiFrame::Call;
using ApiFrame::TextIn;

TV_API int tvProfileGetString(int inst, const char* section, const char* key, char* buffer, int len,
                              const char* fallback)
{
    // Section and key are required, while the fallback is not in the list: a null fallback is
    // passed on as an empty text.
    return ApiFrame::CallTextOut(
        inst, buffer, len,
        [&](Controller& c, wxString& text) {
            text = c.ProfileGetString(TextIn(section), TextIn(key), TextIn(fallback));
            return ApiResult::Ok;
        },
        section, key);
}

TV_API int tvProfileGetInt(int inst, const char* section, const char* key, int* value, int fallback)
{
    // The value pointer is checked by Answer itself, ahead of section and key, so a null in any of
    // the three leaves the output untouched.
    return ApiFrame::Answer(
        inst, value, [&](Controller& c) { return c.ProfileGetInt(TextIn(section), TextIn(key), fallback); }, section, key);
}

TV_API int tvProfileGetDouble(int inst, const char* section, const char* key, double* value, double fallback)
{
    // The fallback goes through as given; unlike the value in tvProfileWriteDouble it is not
    // tested for being finite.
    return ApiFrame::Answer(
        inst, value, [&](Controller& c) { return c.ProfileGetDouble(TextIn(section), TextIn(key), fallback); }, section, key);
}

TV_API int tvProfileWriteString(int inst, const char* section, const char* key, const char* value)
{
    // A null value is refused, but an empty one is passed on, and so is invalid UTF-8, which
    // TextIn turns into an empty text. Both make the same call as tvProfileDeleteKey.
    return Call(
        inst,
        [&](Controller& c) {
            c.ProfileWriteString(TextIn(section), TextIn(key), TextIn(value));
            return ApiResult::Ok;
        },
        section, key, value);
}

TV_API int tvProfileWriteInt(int inst, const char* section, const char* key, int value)
{
    return Call(
        inst,
        [&](Controller& c) {
            c.ProfileWriteInt(TextIn(section), TextIn(key), value);
            return ApiResult::Ok;
        },
        section, key);
}

TV_API int tvProfileWriteDouble(int inst, const char* section, const char* key, double value)
{
    // NaN and the infinities are refused before the profile is touched, but only after the
    // instance and both pointers have passed.
    return ApiFrame::CallWithNumber(
        inst, value,
        [&](Controller& c) {
            c.ProfileWriteDouble(TextIn(section), TextIn(key), value);
            return ApiResult::Ok;
        },
        section, key);
}

TV_API int tvProfileDeleteKey(int inst, const char* section, const char* key)
{
    return Call(
        inst,
        [&](Controller& c) {
            // Deletion is requested by writing an empty value. If the key is empty as well, this
            // becomes the same call that tvProfileDeleteSection makes.
            c.ProfileWriteString(TextIn(section), TextIn(key), wxString());
            return ApiResult::Ok;
        },
        section, key);
}

TV_API int tvProfileDeleteSection(int inst, const char* section)
{
    return Call(
        inst,
        [&](Controller& c) {
            // An empty key together with an empty value stands for the whole section.
            c.ProfileWriteString(TextIn(section), wxString(), wxString());
            return ApiResult::Ok;
        },
        section);
}

TV_API int tvProfileExists(int inst, const char* section, const char* key)
{
    return Call(
        inst,
        [&](Controller& c) {
            const wxString keyText = TextIn(key);
            // The key is optional: null or empty asks about the section itself, which is why only
            // the section is in the required list below. The answer is the return value, 1 or 0,
            // not an ApiResult.
            const bool found = keyText.empty() ? c.ProfileHasSection(TextIn(section))
                                               : c.ProfileExists(TextIn(section), keyText);
            return found ? 1 : 0;
        },
        section);
}

TV_API int tvProfileSave(int inst)
{
    return Call(inst, [](Controller& c) { return c.SaveSettings() ? ApiResult::Ok : ApiResult::WriteFailed; });
}

TV_API int tvProfileGetName(int inst, char* buffer, int len)
{
    return ApiFrame::CallTextOut(inst, buffer, len, [](Controller& c, wxString& text) {
        text = c.GetProfileName();
        return ApiResult::Ok;
    });
}
