#pragma once
// A dialog's sketch as a list of outlines in the pixels of its 300 x 300 preview panel (origin
// top left, y downwards), built without a window so that its geometry is tested as data; the
// painter draws it on the panel.
#include <string>
#include <vector>

struct SketchPoint {
    int x = 0, y = 0;
    bool operator==(const SketchPoint&) const = default;
};

enum class SketchColour { Black, Blue, Red, Green };
enum class SketchDash { Solid, DotDash, ShortDash };

struct SketchPen {
    SketchColour colour = SketchColour::Black;
    int width = 1;
    SketchDash dash = SketchDash::Solid;
    bool operator==(const SketchPen&) const = default;
};

struct SketchShape {
    enum class Kind {
        Line,              // a to b
        Arc,               // counter-clockwise on the screen from a to b about c; a == b is a full circle
        Pie,               // the arc's slice, filled with the pen's colour
        Ellipse,           // in the box at a of size b
        Rectangle,         // at a of size b
        RoundedRectangle,  // at a of size b, corner radius
        Text,              // its top-left corner at a, in the label font and the text colour
    };
    Kind kind = Kind::Line;
    SketchPen pen;
    SketchPoint a, b, c;
    double radius = 0;
    std::string text;
    bool operator==(const SketchShape&) const = default;
};

class Sketch {
public:
    // The side of the square panel every sketch is drawn for.
    static constexpr int kPanelSize = 300;
    static constexpr int kCentre = kPanelSize / 2;

    // A computed coordinate as a pixel: truncated toward zero; a value far outside the panel
    // (infinite ones included) is held at a bound the toolkit draws safely, and NaN is 0.
    static int Pixel(double value);
    static SketchPoint At(double x, double y) { return {Pixel(x), Pixel(y)}; }

    void SetPen(SketchPen pen) { current = pen; }
    void Line(SketchPoint from, SketchPoint to);
    void Arc(SketchPoint from, SketchPoint to, SketchPoint centre);
    void Pie(SketchPoint from, SketchPoint to, SketchPoint centre);
    void Ellipse(SketchPoint corner, SketchPoint size);
    void Rectangle(SketchPoint corner, SketchPoint size);
    void RoundedRectangle(SketchPoint corner, SketchPoint size, double radius);
    void Text(SketchPoint corner, const std::string& text);

    // The blue dot-dash centre lines through the panel's middle; the vertical one ends at
    // bottom.
    void CentreLines(int bottom);
    // The red mark of a reference point: a circle of radius 6 and an X across it.
    void ReferenceMark(SketchPoint point);
    // A tool of 20 pixels diameter centred on the point, in the current pen.
    void Tool(double x, double y);

    const std::vector<SketchShape>& Shapes() const { return shapes; }

private:
    void Add(SketchShape::Kind kind, SketchPoint a, SketchPoint b, SketchPoint c = {}, double radius = 0);

    SketchPen current;
    std::vector<SketchShape> shapes;
};

// The pens every sketch shares.
namespace SketchPens {
inline constexpr SketchPen kCentreLine{SketchColour::Blue, 1, SketchDash::DotDash};
inline constexpr SketchPen kMark{SketchColour::Red, 2, SketchDash::Solid};
inline constexpr SketchPen kOutline{SketchColour::Black, 2, SketchDash::Solid};
inline constexpr SketchPen kPath{SketchColour::Blue, 2, SketchDash::ShortDash};
inline constexpr SketchPen kToolOutline{SketchColour::Blue, 1, SketchDash::Solid};
}  // namespace SketchPens
