// hershey2chr FONT.jhf FONT.chr: converts a Hershey font into an engraving font.
#include "common/TextFile.h"
#include "tools/HersheyFont.h"

#include <iostream>

// Each step runs only if the one before succeeded, so the output is not written until the whole
// font has converted, and the message comes from the first failure. Wrong usage exits with 2, a
// failed conversion with 1.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: hershey2chr FONT.jhf FONT.chr\n";
        return 2;
    }
    std::vector<std::string> lines;
    std::vector<StrokeGlyph> glyphs;
    std::string chr;
    std::string error;
    const bool ok = TextFile::ReadLines(argv[1], lines, error) && HersheyFont::Parse(lines, glyphs, error) &&
                    HersheyFont::ToChr(glyphs, chr, error) && TextFile::WriteAtomically(argv[2], chr, error);
    if (!ok) {
        std::cerr << "hershey2chr: " << argv[1] << ": " << error << "\n";
        return 1;
    }
    return 0;
}
