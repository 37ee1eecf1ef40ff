/*
 * Checks the surfacing operation from job line to program. CreateOperationFromJobLine or ShapeJob
 * reads the line, then the tests look at the record, the validation message or the G-code. The
 * generator cuts parallel rows across the width, back and forth at each depth, and is also run on
 * records that validation refuses. Expected positions rest on ShapeJob's rapid height 1, clearance
 * 0.1 and tool diameter 0.25.
 */
#include "OperationTestSupport.h"
#include "operations/records/opSurface.h"

namespace {

// Values: Length, Width, X, Y, Orign, Ztop, Zdepth, Zstep, StepOver, RotAngle.
std::string Surface(const std::string& values)
{
    return "18|1|SURFACE|" + values;
}

TEST(SurfaceJobLine, RoundTripKeepsTheValuesInOrder)
{
    // A round trip alone would still pass if reading and writing swapped the same two fields, so
    // fields are also checked by name below.
    ExpectRoundTrip(Surface("4.0000|2.5000|-1.0000|3.0000|4|0.1000|-0.2000|0.0500|60.0000|12.5000"));
    auto op = CreateOperationFromJobLine(Surface("4|2.5|-1|3|4|0.1|-0.2|0.05|60|12.5"));
    ASSERT_NE(op, nullptr);
    const auto& s = *static_cast<SurfaceParams*>(op->GetData());
    EXPECT_EQ(s.Length, 4);
    EXPECT_EQ(s.Width, 2.5);
    EXPECT_EQ(s.Xorign, -1);
    EXPECT_EQ(s.Orign, 4);
    EXPECT_EQ(s.StepOver, 60);
    EXPECT_EQ(s.RotAngle, 12.5);
}

TEST(SurfaceValidation, FirstFailingCheckWins)
{
    ShapeJob s;
    // Rows two to four all have a step-over of 0. The top above the rapid height 1, then the depth
    // equal to the top, win over it in turn, which fixes the order of these three checks.
    const std::pair<const char*, const char*> cases[] = {
        {"2|1|0|0|3|0|-1|0|50|0", "Cut depth must be larger than Zero"},
        {"2|1|0|0|3|1.5|-1|0.1|0|0", "Rapid height is below top of work"},
        {"2|1|0|0|3|0|0|0.1|0|0", "Z finish must be less than Z start"},
        {"2|1|0|0|3|0|-1|0.1|0|0", "Step Over must be larger than Zero"},
        {"2|1|0|0|3|0|-1|0.1|-5|0", "Step Over must be larger than Zero"},
        {"2|1|0|0|3|0|-1|0.1|100|0", ""},  // rows a tool diameter apart just meet
        {"2|1|0|0|3|0|-1|0.1|100.01|0", "Step Over must not be greater than 100"},
        {"2|1|0|0|3|0|-1|0.1|150|0", "Step Over must not be greater than 100"},
        {"-2|1|0|0|3|0|-1|0.1|50|0", "Length cannot be negative"},
        {"2|-1|0|0|3|0|-1|0.1|50|0", "Width cannot be negative"},
        {"2|-1e-9|0|0|3|0|-1|0.1|50|0", "Width cannot be negative"},
        {"0|0|0|0|3|0|-1|0.1|50|0", ""},  // a single row on a line
        {"2|1|0|0|3|0|-1|0.1|0.5|0", ""},
    };
    for (auto [values, message] : cases) EXPECT_EQ(s.Check(Surface(values)), message) << values;
}

TEST(SurfaceGCode, TwoRowsWithAFractionalPassCountCutTheFinalDepthTwice)
{
    ShapeJob s;
    // Rows 0.125 apart at most: 0.2 wide gives two rows 0.1 apart; 1 deep in steps of 0.4 is
    // 3.5 passes: -0.4, -0.8, -1.0 and -1.0 again. An even row count ends at the start side.
    const std::string pass =
        "X2.2500 F10.00 \r\n"
        "Y0.0500 \r\n"
        "X-0.2500 \r\n"
        "G00 Z1.0000 \r\n";
    // Each pass goes by rapid to 0.1 above its depth and feeds down from there, at X-0.25, a tool
    // diameter outside the stock.
    EXPECT_EQ(s.GCode(Surface("2|0.2|0|0|3|0|-1|0.4|50|0")),
              "G00 Z1.0000 \r\n"
              "X-0.2500 Y0.1500 \r\n"
              "Z-0.3000 \r\n"
              "G01 Z-0.4000 F5.00 \r\n" + pass +
              "Y0.1500 \r\n"
              "Z-0.7000 \r\n"
              "G01 Z-0.8000 F5.00 \r\n" + pass +
              "Y0.1500 \r\n"
              "Z-0.9000 \r\n"
              "G01 Z-1.0000 F5.00 \r\n" + pass +
              "Y0.1500 \r\n"
              "Z-0.9000 \r\n"
              "G01 Z-1.0000 F5.00 \r\n" + pass);
}

TEST(SurfaceGCode, CommentsAndAnOddRowCountEndingAtTheFarSide)
{
    ShapeJob s;
    s.job.UseGcodeComments = true;
    // The spacing limit 0.25 * 50% = 0.125 fits exactly 8 times into the width of 1, yet nine rows
    // are cut, 1/9 apart.
    auto op = s.Generated(Surface("2|1|0|1|0|0|-0.5|0.5|50|0"));
    const std::string text = op->GetGcodeText();
    EXPECT_EQ(text.substr(0, text.find("G00")),
              "(***Surface Stock***)\r\n"
              "(Xorign: 0.0000  Yorign: 1.0000  )\r\n"
              "(Length: 2.0000 Width: 1.0000  )\r\n"
              "(Rapid: 1.0000  Ztop: 0.0000  Zdepth: -0.5000  Zstep: 0.5000 )\r\n"
              "(Ypass: 09  Ystep: 0.1111 )\r\n"
              "(Zpass: 1.0000  Zstep: 0.5000 )\r\n");
    // Nine rows from 1/18 below the top edge to 1/18 above the bottom one.
    EXPECT_NE(text.find("G00 Z1.0000 \r\nX-0.2500 Y0.9444 \r\n"), std::string::npos);
    const std::string end = "Y0.0556 \r\nX2.2500 \r\nG00 Z1.0000 \r\n";
    EXPECT_EQ(text.substr(text.size() - end.size()), end);
}

TEST(SurfaceGCode, NarrowStockIsOneRowRotatedWithoutComments)
{
    ShapeJob s;
    auto op = s.Generated(Surface("2|0.1|0|0|2|0|-0.1|0.2|100|10"));
    // The row's ends lie 1.25 either side of the origin; turned by 10 degrees they are at 1.25 *
    // cos = 1.2310 and 1.25 * sin = 0.2171.
    EXPECT_EQ(op->GetGcodeText(),
              "(Rotated around X,Y orign by 10.0000 degrees)\r\n"
              "G00 Z1.0000 \r\n"
              "X-1.2310 Y-0.2171 \r\n"
              "Z0.0000 \r\n"
              "G01 Z-0.1000 F5.00 \r\n"
              "X1.2310 Y0.2171 F10.00 \r\n"
              "G00 Z1.0000 \r\n");
    // The entered step of 0.2 is deeper than the whole cut, so generating writes 0.1 back into the
    // record.
    EXPECT_EQ(static_cast<SurfaceParams*>(op->GetData())->Zstep, 0.1);
}

TEST(SurfaceGCode, NoRowSpacingWritesNothing)
{
    ShapeJob s;
    EXPECT_EQ(s.GCode(Surface("2|1|0|0|3|0|-1|0.1|0|0")), "");
    // A spacing of 2.5e-303 would ask for about 4e302 rows, far more than an int can count.
    EXPECT_EQ(s.GCode(Surface("2|1|0|0|3|0|-1|0.1|1e-300|0")), "");
    EXPECT_EQ(s.GCode(Surface("2|-1|0|0|3|0|-1|0.1|50|0")), "");
    s.tool.ToolDia = 0;
    EXPECT_EQ(s.GCode(Surface("2|1|0|0|3|0|-1|0.1|50|0")), "");
}

}  // namespace
