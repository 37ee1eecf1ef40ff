#pragma once
// Result codes of the exported functions. Every family uses the same meaning for a code; the
// numbers are part of the interface and are never renumbered.
namespace ApiResult {

constexpr int Ok = 0;                  // success (tvCntlInit answers its instance number)
constexpr int BadInstance = -1;        // instance outside 0..5, empty slot or not initialised
constexpr int BadArgument = -2;        // null pointer, buffer length below 1, index out of range
constexpr int FileMapFailed = -5;      // program file could not be mapped (or is empty)
constexpr int FileEmpty = -6;          // program file empty; tool or fixture file did not exist
constexpr int FileShared = -7;         // program file held by another process
constexpr int FileBadType = -8;        // program file not a regular file; tool or fixture save without a loaded file
constexpr int FileBadSize = -9;        // program file size not mappable
constexpr int NothingThere = -11;      // no pending error or log line (the last text is copied), no record
constexpr int UnknownValueId = -13;    // a value id that does not exist
constexpr int BadValueIndex = -16;     // a value index outside the range of its id
constexpr int Refused = -18;           // refused in the current state or configuration
constexpr int BadRange = -22;          // spindle range index outside 0..19
constexpr int EventRefused = -25;      // state-machine event not taken, or state number without a name
constexpr int NotEnabled = -31;        // the machine is not enabled
constexpr int FileNotFound = -33;      // program file does not exist
constexpr int NoToolPathWindow = -39;  // no tool-path window for the parent window handle
constexpr int TimedOut = -40;          // a wait timed out
constexpr int WriteFailed = -41;       // the profile, a tool file or a fixture file could not be written
constexpr int FileUnreadable = -42;    // a tool or fixture file that cannot be read as an ini document

}  // namespace ApiResult
