// The controller's profile: values of its ini file addressed by section and key.
#include "common/ConfigFile.h"
#include "common/Numbers.h"
#include "core/controller/Controller.h"

#include <algorithm>
#include <climits>

namespace {

constexpr int kDefaultLineLimit = 2'000'000;    // a few seconds of an endless loop
constexpr int kDefaultMotionLimit = 4'000'000;  // display records, 272 MB of display file
constexpr int kDefaultLimitPerLine = 4;         // room a long program gets per line it holds

// The larger of the fixed fallback and 4 per program line, capped at INT_MAX. With a fallback of
// 2,000,000, a program of 100,000 lines gives 400,000 and so gets 2,000,000, while one of
// 1,000,000 lines gets 4,000,000. The product is formed in long long because it can exceed an int
// before the cap applies.
int DefaultLimit(int fallback, int programLines)
{
    const long long proportional = static_cast<long long>(programLines) * kDefaultLimitPerLine;
    return static_cast<int>(std::clamp<long long>(proportional, fallback, INT_MAX));
}

}  // namespace

wxString Controller::ProfilePath(const wxString& section, const wxString& key) const
{
    return "/" + section + "/" + key;
}

wxString Controller::ProfileGetString(const wxString& section, const wxString& key, const wxString& fallback)
{
    qlMutexLocker lock(&profile_mutex);
    if (!profile) return fallback;
    return profile->Read(ProfilePath(section, key), fallback);
}

// The value is read as a long and checked before narrowing: a number outside the int range yields
// the fallback, not a truncated value.
int Controller::ProfileGetInt(const wxString& section, const wxString& key, int fallback)
{
    qlMutexLocker lock(&profile_mutex);
    if (!profile) return fallback;
    long value = fallback;
    if (!profile->Read(ProfilePath(section, key), &value, fallback)) return fallback;
    return value >= INT_MIN && value <= INT_MAX ? int(value) : fallback;
}

// ProfileGetString locks profile_mutex again on the same thread, so this relies on the mutex being
// recursive. The fallback travels as text with six decimals, so a finer one comes back rounded
// when the key is missing.
double Controller::ProfileGetDouble(const wxString& section, const wxString& key, double fallback)
{
    qlMutexLocker lock(&profile_mutex);
    if (!profile) return fallback;
    const wxString text = ProfileGetString(section, key, wxString::FromUTF8(Numbers::Fixed(fallback, 6)));
    // As strtod: the leading number counts, text without one reads as 0.
    double value = 0.0;
    Numbers::ParseDouble(text.utf8_string(), value);
    return value;
}

// Empty arguments delete: an empty key removes the whole section, an empty value removes the one
// entry. An empty string can therefore not be stored, and a later read of that key returns the
// caller's fallback.
void Controller::ProfileWriteString(const wxString& section, const wxString& key, const wxString& value)
{
    qlMutexLocker lock(&profile_mutex);
    if (!profile) return;
    if (key.empty()) {
        if (profile->HasGroup(section)) profile->DeleteGroup(section);
    } else if (value.empty()) {
        const wxString relative = section + "/" + key;
        if (profile->HasEntry(relative)) profile->DeleteEntry(relative, true);
    } else {
        profile->Write(ProfilePath(section, key), value);
    }
}

void Controller::ProfileWriteInt(const wxString& section, const wxString& key, int value)
{
    ProfileWriteString(section, key, wxString::FromUTF8(Numbers::Int(value)));
}

// Six decimals are kept, so a value such as 0.0000004 is stored as zero.
void Controller::ProfileWriteDouble(const wxString& section, const wxString& key, double value)
{
    ProfileWriteString(section, key, wxString::FromUTF8(Numbers::Fixed(value, 6)));
}

bool Controller::ProfileHasSection(const wxString& section)
{
    qlMutexLocker lock(&profile_mutex);
    return profile && profile->HasGroup(section);
}

// True for a subgroup of that name as well as for a plain entry.
bool Controller::ProfileExists(const wxString& section, const wxString& key)
{
    qlMutexLocker lock(&profile_mutex);
    const wxString relative = section + "/" + key;
    return profile && (profile->HasGroup(relative) || profile->HasEntry(relative));
}

// A setting of 0 or less does not lift the limit, it selects the default: with 0 stored, a program
// of 100 lines may still run 2,000,000 lines. RunScanToLine stops a program at this bound.
int Controller::ProgramLineLimit(int programLines)
{
    const int fallback = DefaultLimit(kDefaultLineLimit, programLines);
    const int limit = ProfileGetInt("Preferences", kLineLimitKey, fallback);
    return limit > 0 ? limit : fallback;
}

// Follows the same rule as ProgramLineLimit, with its own key and the higher fallback of
// 4,000,000.
int Controller::ProgramMotionLimit(int programLines)
{
    const int fallback = DefaultLimit(kDefaultMotionLimit, programLines);
    const int limit = ProfileGetInt("Preferences", kMotionLimitKey, fallback);
    return limit > 0 ? limit : fallback;
}
