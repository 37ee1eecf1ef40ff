#pragma once
// A program text handed over as one string and kept as its lines: the controller's string
// source, which the preview loads with every regenerated program. Every carriage return and
// every line feed ends a line; empty lines are dropped.
//
// The lines are kept as UTF-8 bytes, each followed by a line feed, with the offset of each
// line's first byte: a million-line program costs its own text and four bytes a line, and a
// line becomes a wxString only when it is read.
#include "core/program/GcodeContainer.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class GcodeString : public GcodeContainer {
public:
    explicit GcodeString(GcodeSourceOwner* owner) : GcodeContainer(owner) {}

    // Replaces every line with the lines of `text`; 0. It must not run while a reader reads
    // this source: the loader stops a running generation first.
    int SetText(const wxString& text);
    // The same for UTF-8 bytes: a text that is not valid UTF-8 has no lines, as its wxString
    // has no characters. -2 (and the old lines stay) for a text of 4 GiB or more.
    int SetUtf8(std::string_view text);

    int ReadLine(int index, wxString& out) const override;
    int ReadLineUtf8(int index, std::string& out) const override;
    int CountLines() const override { return static_cast<int>(starts.size()); }
    bool IsLoaded() const override { return !starts.empty(); }

private:
    // The bytes of line `index`, which is in range.
    std::string_view LineBytes(int index) const;

    std::string text;
    std::vector<std::uint32_t> starts;
};
