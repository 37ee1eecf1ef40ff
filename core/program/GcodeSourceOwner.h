#pragma once
// What a program source needs of the controller that owns it: the folder whose "Subroutines"
// holds the sub-program files, and the error list that hears why a program file could not be
// read. A source without an owner finds no sub-program files and reports nowhere.
#include <wx/string.h>

class GcodeSourceOwner {
public:
    // The controller's working folder; sub-program "O<number>" is its Subroutines/O<number>.
    virtual const wxString& GetTorvoDir() const = 0;
    // Adds the text to the error list.
    virtual int SetLastError(const wxString& text) = 0;

protected:
    ~GcodeSourceOwner() = default;
};
