#pragma once
// A program text handed over as one string and kept as its lines: the controller's string
// source, which the preview loads with every regenerated program. Every carriage return and
// every line feed ends a line; empty lines are dropped.
#include "core/program/GcodeContainer.h"

#include <vector>

class GcodeString : public GcodeContainer {
public:
    explicit GcodeString(GcodeSourceOwner* owner) : GcodeContainer(owner) {}

    // Replaces every line with the lines of `text`; 0. It must not run while a reader reads
    // this source: the loader stops a running generation first.
    int SetText(const wxString& text);

    int ReadLine(int index, wxString& out) const override;
    int CountLines() const override { return static_cast<int>(lines.size()); }
    bool IsLoaded() const override { return !lines.empty(); }

private:
    std::vector<wxString> lines;
};
