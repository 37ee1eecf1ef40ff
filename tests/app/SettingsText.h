#pragma once
// A settings object over a text, as the application's is over "DevIzev.ini", and the text it
// would save.
#include <wx/fileconf.h>
#include <wx/sstream.h>

#include <memory>
#include <string>

inline std::unique_ptr<wxFileConfig> Settings(const std::string& text)
{
    wxStringInputStream in(wxString::FromUTF8(text));
    return std::make_unique<wxFileConfig>(in);
}

inline std::string Text(wxFileConfig& settings)
{
    wxStringOutputStream out;
    settings.Save(out);
    return out.GetString().utf8_string();
}
