#pragma once
// The MDI source: a text buffer that its owners (the MDI start, the reset codes) fill and
// then split into lines. A line feed or a carriage return alone ends a line; empty lines are
// dropped and the carriage return of a CR-LF line end stays in its line.
#include "core/program/GcodeContainer.h"

#include <vector>

class GcodeStringArray : public GcodeContainer {
public:
    explicit GcodeStringArray(GcodeSourceOwner* owner) : GcodeContainer(owner) {}

    void SetText(const wxString& buffer) { text = buffer; }
    const wxString& GetText() const { return text; }
    // Replaces the lines with those of the text buffer; true.
    bool SplitLines();
    // Empties the text buffer, not the lines (the MDI run loop after an error).
    void ClearText() override { text.clear(); }
    // Reads the file at `path` into the text buffer and splits it: 0, or a failure code of
    // MapProgramFile.
    int Open(const wxString& path);

    int ReadLine(int index, wxString& out) const override;
    int CountLines() const override { return static_cast<int>(lines.size()); }
    bool IsLoaded() const override { return !lines.empty(); }

private:
    wxString text;
    std::vector<wxString> lines;
};
