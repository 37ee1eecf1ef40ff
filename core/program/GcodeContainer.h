#pragma once
// A program source: the numbered lines that the interpreters, the run loops and the toolpath
// generator read. The concrete sources are GcodeFile (a mapped file), GcodeString (a program
// text) and GcodeStringArray (the MDI text).
//
// Besides its own lines a container (the "program container") keeps what macro programs
// need: the sub-program files it has opened, the container lines are currently read from
// (the active one), the sub-program call stack with repeat counts and saved locals #0-#33,
// the sub-programs found so far, and the loop map of WHILE lines of the innermost call level
// (a call keeps its caller's loops in its frame, so a loop number belongs to its own level).
//
// No lock: a container and its sub-program files are read by one thread at a time (an
// executor's run loop or the toolpath worker).
#include "core/program/GcodeSourceOwner.h"

#include <wx/string.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class GcodeContainer;
class MachineState;
class wxMemoryMappedFile;

// The loop map of one call level: loop number n of a "WHILE ... DO n" (1 to 3) whose END has
// not yet let it go -> line index of that WHILE line.
struct GcodeLineMaps {
    std::map<int, int> loop_map;
};

// One sub-program found by FindSub.
struct GcodeSubEntry {
    wxString name;   // the file name asked for; empty when found by number
    int number = -1; // O number; -1 when looked up by label (or by file name alone)
    int label = -1;  // N number to start at; -1 for none
    GcodeContainer* container = nullptr;  // the container holding it
    int start_line = -1;  // its first line: the "O" line or the N-labelled line
    bool found = false;
};

// The number of local parameters a call saves and restores: #0 to #33.
inline constexpr int kSubLocalCount = 34;

// One active sub-program call.
struct GcodeCallFrame {
    GcodeSubEntry* entry = nullptr;
    int start_line = -1;  // the entry's start line minus 1 (the reader advances first)
    GcodeContainer* caller = nullptr;  // the container that was active at the call
    int caller_line = 0;  // the line index holding the call
    int label = -1;
    int repeat = 0;  // passes still to run
    std::array<double, kSubLocalCount> saved_locals{};  // the caller's #0-#33
    GcodeLineMaps saved_loops;  // the caller's open loops
};

// Frames are shared: the look-ahead scan saves the stack, scans (pushing and popping frames of
// its own) and puts the saved stack back, so a popped frame lives exactly as long as the stack
// or a saved copy holds it. A frame that a saved copy also holds is copied before a return
// changes it.
using GcodeCallStack = std::vector<std::shared_ptr<GcodeCallFrame>>;

// Where a run stands among its calls: what the look-ahead scan saves and puts back.
struct GcodeCallPosition {
    GcodeCallStack calls;
    GcodeLineMaps loops;
    GcodeContainer* active = nullptr;
};

class GcodeContainer {
public:
    explicit GcodeContainer(GcodeSourceOwner* owner);
    // Closes every sub-program file this container opened.
    virtual ~GcodeContainer();
    GcodeContainer(const GcodeContainer&) = delete;
    GcodeContainer& operator=(const GcodeContainer&) = delete;

    // Line `index` of this container's own lines: 0, or -2 for an index out of range
    // (negative included) or a source with no text.
    virtual int ReadLine(int index, wxString& out) const = 0;
    // The same line as UTF-8 bytes, for readers that want no wide copy.
    virtual int ReadLineUtf8(int index, std::string& out) const;
    virtual int CountLines() const = 0;
    int GetContainerCount() const { return static_cast<int>(containers.size()); }
    virtual bool IsLoaded() const = 0;
    virtual bool IsFile() const { return false; }

    // Calls sub-program O<number> (or the file `name` when not empty), starting at the line
    // labelled N<label> when label >= 0, `repeat` times. `line` is the caller's line index in,
    // the line before the sub-program's first line out. The caller's loops wait in the frame;
    // the sub-program starts without any. `arguments` is 34 values for #0-#33,
    // or null to keep them. -1 when the sub-program is not found; else 1 when the active
    // container changed, 0 when not.
    virtual int CallSub(const wxString& name, int number, int repeat, int label,
                        MachineState& state, int& line, const double* arguments);
    // Ends one pass of the innermost call. While passes remain, `line` goes back to the
    // sub-program's start (without loops) and 0 is returned. On the last pass the frame is
    // popped, the calling container made active again, its loops and #0-#33 restored and `line`
    // set to the call's line
    // (or, for target >= 0, to the line before the caller's line N<target>). -1 on an empty
    // stack; else 1 when the active container changed, 0 when not.
    // `free_frame`: the canonical runner passes true, the scan runner false because the scan
    // puts its saved stack back; shared frames serve both (a popped frame is freed once no
    // saved stack holds it).
    virtual int ReturnSub(MachineState& state, int& line, int target, bool free_frame);
    // Makes this container active and drops every call frame and loop; 0.
    virtual int ClearCallStack();
    // Clears the call stack, closes every sub-program file and forgets every entry; 0.
    virtual int ClearSubs();
    // FindSub by number with an empty name: 1 when found, -1 when not (files may be opened
    // and entries added, as by FindSub).
    virtual int HasSub(const wxString& prefix, int number, int label, int start);
    // The entry of a sub-program: an earlier entry; else, for a name, the sub-program in that
    // file; else the sub-program in this container; else the file "O<number>" in the
    // "Subroutines" folder of the owner's working directory. Null when none.
    virtual GcodeSubEntry* FindSub(const wxString& name, const wxString& prefix, int number,
                                   int label, int start);
    // Index of the line of the active container that carries N number n, searched from
    // `start` to the end and then from the first line; -1 when none or start is negative.
    virtual int FindLineNumber(int start, int n) const;
    virtual void ClearText() {}
    // The path of the active program file, empty when the lines come from no file.
    virtual wxString GetFileName() const;

    // Reading through the active container.
    int GetLine(int index, wxString& out) const;  // -18 when no container is active
    int GetLineUtf8(int index, std::string& out) const;
    int GetLineCount() const;
    int GetContainerLineCount(int i) const;  // 0 for i outside the container list
    int GetActiveNumber() const;
    void SetActive(GcodeContainer* container) { active = container; }
    GcodeContainer* GetActive() const { return active; }
    int GetNumber() const { return number; }
    GcodeSourceOwner* GetOwner() const { return owner; }

    // Loops of the current call level: the WHILE line of loop n, and the END n that closes it
    // (the first after the WHILE line in the active container).
    void SetLoopStart(int while_line, int n);
    void EndLoop(int n);  // its WHILE found the condition false
    int GetLoopStart(int n) const;  // -1 when none recorded
    int FindLoopEnd(int while_line, int n) const;  // -1 when none
    const GcodeLineMaps& GetLineMaps() const { return line_maps; }
    // Why a program may not end here: a sub-program call or a loop of the current level is still
    // open (its lines have lost their way, and a run or preview that simply stopped would look
    // complete). Empty when it may.
    wxString OpenAtEndText() const;

    const GcodeCallStack& GetCallStack() const { return call_stack; }
    GcodeCallPosition SaveCallPosition() const { return {call_stack, line_maps, active}; }
    void RestoreCallPosition(GcodeCallPosition position);
    const std::vector<std::unique_ptr<GcodeSubEntry>>& GetSubprograms() const { return subprograms; }

    // Where the line of 8-bit text that starts at `start` ends: `end` is the first byte of its
    // line end (a line feed, a carriage return and a line feed, or a carriage return alone) or
    // the size, `next` the first byte after the line end.
    struct LineEnd {
        std::size_t end;
        std::size_t next;
    };
    static LineEnd FindLineEnd(std::string_view bytes, std::size_t start);
    // Program text is UTF-8; a line that is not valid UTF-8 is read as ISO-8859-1.
    static wxString DecodeLine(std::string_view bytes);

protected:
    // Searches this container's own lines (not the active container's) for N number n.
    int FindOwnLineNumber(int start, int n) const;
    // A new program replaces the old one: the calls and loops of the old lines are dropped.
    void ProgramReplaced() { GcodeContainer::ClearCallStack(); }
    // The non-empty pieces of `text` between any of the `separators`.
    static std::vector<wxString> NonEmptyPieces(const wxString& text, const wxString& separators);
    // Line `index` of a source kept as a list of lines: 0, or -2 for an index out of range.
    static int ReadListed(const std::vector<wxString>& lines, int index, wxString& out);
    // Maps a program file. 0; -5 when it cannot be mapped or is empty (the reason goes to the
    // owner's error list), -7 when a writer holds it, -8 when it is no disk file, -9 when its
    // size cannot be read, -33 when it does not exist. Never throws.
    int MapProgramFile(wxMemoryMappedFile& mapping, const wxString& path, bool read_only);

    GcodeLineMaps line_maps;
    // [0] is this container; the others are the sub-program files it opened (owned here).
    std::vector<GcodeContainer*> containers;
    int number = 0;  // index in the opening container's list; 0 for a program container
    GcodeContainer* active;
    GcodeSourceOwner* owner;
    std::vector<std::unique_ptr<GcodeSubEntry>> subprograms;
    GcodeCallStack call_stack;

private:
    bool LocateSub(GcodeSubEntry& entry, const wxString& prefix) const;
    GcodeSubEntry* AddFileSub(const wxString& path, const wxString& name, const wxString& prefix,
                              int number, int label);
};
