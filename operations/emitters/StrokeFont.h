#pragma once
// An engraving font read from a ".chr" text file, handed out one character at a time as an
// advance width and the points of its pen strokes, in font units (capitals are 21 units high).
//
// One line per character in a fixed order: line 1 is code 33 ("!"), line n is code 32 + n, up to
// line 95 for code 127; codes 0-32 (the space included) never have a line and later lines are
// ignored. A line is a leading field that is not read, one blank, the advance width, ";" and the
// points "x,y" with one blank between them; a ";" right after a y lifts the pen after that point.
// "65 8;4,0 4,2; 4,4 4,18;" has width 8 and draws (4,0)-(4,2), then (4,4)-(4,18).
#include <array>
#include <string>
#include <vector>

class StrokeFont {
public:
    static constexpr int FirstCode = 33;
    static constexpr int LastCode = 127;

    // Reads the font at once; the caller tests IsOpened.
    explicit StrokeFont(const std::string& path);
    StrokeFont(const StrokeFont&) = delete;
    StrokeFont& operator=(const StrokeFont&) = delete;

    // True when a font is already open or the file could be read and holds at least one
    // well-formed character line; false for a missing, unreadable, empty or garbage file.
    bool Open(const std::string& path);
    // The parsed characters stay after closing.
    void Close() { opened = false; }
    bool IsOpened() const { return opened; }

    // What is wrong with the file, one sentence each: why it did not open, or which character
    // lines are missing or malformed. Empty for a complete, well-formed font.
    const std::vector<std::string>& Problems() const { return problems; }
    // Why a font that is not open cannot be used, naming its file: "Cannot find font file
    // "<path>"", then the first problem.
    std::string NotOpenedReason() const;

    // The file has a well-formed line for the code, so engraving it draws what the font means.
    bool HasGlyph(int code) const;

    // Codes 0-127 start reading that character's points; any other code is refused.
    bool SelectChar(int code);
    double GetAdvance() const { return advances[selectedCode]; }

    // The selected character has points left to read (false for a blank glyph).
    bool HasPoints() const { return strokeText.find(',') != std::string::npos; }

    // The next point, x first. A character without points reads as the single point (0, 0).
    double ReadX();
    double ReadY();

    // Set by ReadY on the character's last point, and on a point that ends a stroke.
    bool IsEndOfChar() const { return endOfChar; }
    bool IsPenUp() const { return penUp; }
    void ClearEndOfChar() { endOfChar = false; }
    void ClearPenUp() { penUp = false; }

private:
    void Parse(const std::vector<std::string>& lines);

    int selectedCode = 0;
    std::string strokeText;  // the selected character's points not read yet
    bool opened = false;
    std::array<std::string, LastCode + 1> pointLists;
    std::array<double, LastCode + 1> advances{};
    std::array<bool, LastCode + 1> wellFormed{};
    bool endOfChar = false;
    bool penUp = false;
    std::string fontPath;
    std::vector<std::string> problems;
};
