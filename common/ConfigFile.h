#pragma once
// A settings or profile ini file ("DevIzev.ini", a machine profile, "Plugins.ini") as the
// toolkit's configuration object, read and saved so that nothing in it is lost:
// - a value is read as it stands: a "$" typed into a G-code or an engraving text is no
//   environment variable;
// - the text is decoded as TextFile decodes it: a line that is not valid UTF-8 is read as
//   ISO-8859-1 and leaves the other lines as they are; a file whose text would lose a
//   character (broken UTF-16) is refused as an unreadable one is;
// - a save writes the whole new file beside the old one and renames it over it, in the
//   encoding the file was read in (UTF-8, with or without its mark, or UTF-16);
// - a file that exists but could not be read is refused: saves leave it as it is and say so,
//   until the caller asks for it to be replaced;
// - a save first takes in what another program saved to the file since this one read it:
//   the keys this one did not change take the other's values (a key both changed keeps this
//   one's), so that neither's saved keys silently disappear. A save whose lock another
//   program's save holds too long fails, naming the file, and keeps the changes for the next.
// The toolkit's own flush, which removes the old file before renaming the new one, is never used.
#include "common/TextFile.h"

#include <map>
#include <string>

#include <wx/fileconf.h>

class ConfigFile : public wxFileConfig {
public:
    explicit ConfigFile(const std::string& path);
    ~ConfigFile() override;

    // Saves the changes (see above); false with Error() when the file was refused or could not
    // be written. Nothing is written when nothing changed.
    bool Flush(bool currentOnly = false) override;

    const std::string& Path() const { return path; }
    // Why the last read or save failed.
    const std::string& Error() const { return error; }
    // The file exists and could not be read: it is not replaced.
    bool Refused() const { return refused; }
    // Lets the next save replace a refused file with this configuration, whatever it holds.
    void AllowReplacing();

    // Every value by its full path ("/Group/Key"), as the configuration holds it.
    using Entries = std::map<wxString, wxString>;
    static Entries EntriesOf(wxConfigBase& config);

private:
    struct Loaded;
    static Loaded Load(const std::string& path);
    ConfigFile(const std::string& path, Loaded loaded);
    void TakeInChangesOnDisk(const std::string& bytes);
    // The configuration as the file's bytes.
    std::string Serialized();

    std::string path;
    bool refused = false;
    bool replaceWhole = false;  // the next save takes in nothing of the file
    std::string error;
    TextFile::Encoding encoding = TextFile::Encoding::Utf8;
    std::string diskBytes;  // the file as this object last read or wrote it
    Entries diskEntries;    // its values
};
