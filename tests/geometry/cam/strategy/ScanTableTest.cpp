// Scan tables: where a family of parallel lines goes in and out of a contour.
#include "tests/geometry/cam/Shapes.h"

#include "geometry/cam/strategy/ScanTable.h"
#include "geometry/kernel/Tolerance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

class ScanTableTest : public ::testing::Test {
protected:
    void SetUp() override { geo_set_tolerance(1e-6); }
    void TearDown() override { geo_set_tolerance(1e-12); }
};

struct ScanEntry {
    geo_point p;
    int kind;
};

// The entries of the table on the horizontal line at height y, in table order.
std::vector<ScanEntry> scanEntriesAt(const cam_scan_table& table, double y)
{
    std::vector<ScanEntry> found;
    for (int i = 0; i < table.count(); ++i)
        if (std::fabs(table.points[i].y - y) < 1e-9)
            found.push_back({table.points[i], table.kinds[i]});
    return found;
}

void expectScanEntries(const cam_scan_table& table, double y, const std::vector<ScanEntry>& expected)
{
    SCOPED_TRACE("line y = " + std::to_string(y));
    const std::vector<ScanEntry> found = scanEntriesAt(table, y);
    ASSERT_EQ(found.size(), expected.size());
    for (size_t i = 0; i < found.size(); ++i) {
        EXPECT_NEAR(found[i].p.x, expected[i].p.x, 1e-9);
        EXPECT_EQ(found[i].kind, expected[i].kind);
    }
}

TEST_F(ScanTableTest, RectangleGivesOnePairPerLineFromLeftToRightWithALineThroughTheOrigin)
{
    ContourPtr c(polygonContour(rectangle(0, 0, 10, 4)));
    const geo_point origin = {3, 0.5};
    cam_scan_table table;
    ASSERT_TRUE(cam_scan_contour(c.get(), &origin, 1, 0, &table));
    ASSERT_EQ(table.count(), 8);
    for (int i = 0; i < table.count(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(table.points[i].y, 0.5 + i / 2, 1e-9);
        EXPECT_NEAR(table.points[i].x, i % 2 ? 10 : 0, 1e-9);
        EXPECT_EQ(table.kinds[i], CAM_SCAN_CROSSING);
        EXPECT_EQ(table.lines[i], table.lines[0] + i / 2);
        // The position names the side the point lies on.
        geo_point at;
        ASSERT_TRUE(cam_edge_use_point_at(table.positions[i].use, &table.positions[i].param, &at));
        EXPECT_NEAR(geo_point_dist(&at, &table.points[i]), 0, 1e-9);
    }
}

TEST_F(ScanTableTest, LinesThroughCornersKeepOnlyWhereTheyGoInOrOut)
{
    // A diamond: the lines through the top and bottom corners only touch it; the one through
    // the side corners crosses it there.
    ContourPtr diamond(polygonContour({{0, -2}, {2, 0}, {0, 2}, {-2, 0}}));
    cam_scan_table table;
    ASSERT_TRUE(cam_scan_contour(diamond.get(), nullptr, 1, 0, &table));
    EXPECT_EQ(table.count(), 6);
    expectScanEntries(table, -2, {});
    expectScanEntries(table, -1, {{{-1, -1}, CAM_SCAN_CROSSING}, {{1, -1}, CAM_SCAN_CROSSING}});
    expectScanEntries(table, 0, {{{-2, 0}, CAM_SCAN_AT_JOINT}, {{2, 0}, CAM_SCAN_AT_JOINT}});
    expectScanEntries(table, 2, {});
    // A notch whose bottom the line y = 2 touches from inside: one stretch across it.
    ContourPtr notched(polygonContour({{0, 0}, {4, 0}, {4, 4}, {2, 2}, {0, 4}}));
    const geo_point origin = {0, 0};
    ASSERT_TRUE(cam_scan_contour(notched.get(), &origin, 1, 0, &table));
    expectScanEntries(table, 2, {{{0, 2}, CAM_SCAN_CROSSING}, {{4, 2}, CAM_SCAN_CROSSING}});
    expectScanEntries(table, 3,
                      {{{0, 3}, CAM_SCAN_CROSSING},
                       {{1, 3}, CAM_SCAN_CROSSING},
                       {{3, 3}, CAM_SCAN_CROSSING},
                       {{4, 3}, CAM_SCAN_CROSSING}});
    expectScanEntries(table, 4, {});
}

TEST_F(ScanTableTest, LinesAtAnAngleRunAlongTheirDirectionAndCoverTheContour)
{
    // At 90 degrees the lines are vertical, crossed from bottom to top, one through x = 4.
    ContourPtr c(polygonContour(rectangle(0, 0, 10, 4)));
    const geo_point origin = {4, 0};
    cam_scan_table table;
    ASSERT_TRUE(cam_scan_contour(c.get(), &origin, 2, M_PI / 2, &table));
    ASSERT_EQ(table.count(), 8); // x = 8, 6, 4, 2: the lines along the sides only touch it
    EXPECT_GT(table.points[0].x, table.points[2].x); // the family advances to -x
    for (int i = 0; i < table.count(); i += 2) {
        EXPECT_NEAR(table.points[i].y, 0, 1e-9);
        EXPECT_NEAR(table.points[i + 1].y, 4, 1e-9);
        EXPECT_NEAR(table.points[i].x, table.points[i + 1].x, 1e-9);
        EXPECT_NEAR(std::remainder(table.points[i].x - 4, 2), 0, 1e-9);
    }
    // A circle at 30 degrees: every line through it crosses it twice, the lines cover it. The
    // lines through (1, 2.25) lie at 0.5 k + 0.25 cos 30 degrees from the centre.
    const geo_point centre = {1, 2}, through = {1, 2.25};
    ContourPtr circle(circleContour(centre.x, centre.y, 3));
    ASSERT_TRUE(cam_scan_contour(circle.get(), &through, 0.5, M_PI / 6, &table));
    EXPECT_EQ(table.count(), 2 * 12); // k = -6 .. 5 lie within the radius
    // Through the centre, the line at -1.5 from it passes through the circle's seam at (4, 2).
    ASSERT_TRUE(cam_scan_contour(circle.get(), &centre, 0.5, M_PI / 6, &table));
    EXPECT_EQ(table.count(), 2 * 11); // levels -2.5 .. 2.5
    EXPECT_EQ(std::count_if(table.points.begin(), table.points.end(),
                            [](const geo_point& p) { return std::fabs(p.x - 4) + std::fabs(p.y - 2) < 1e-9; }),
              1);
    for (int i = 0; i < table.count(); ++i)
        EXPECT_NEAR(geo_point_dist(&table.points[i], &centre), 3, 1e-9);
}

TEST_F(ScanTableTest, ReversingSwapsEveryColumnEndForEnd)
{
    ContourPtr c(polygonContour(rectangle(0, 0, 10, 4)));
    cam_scan_table table;
    ASSERT_TRUE(cam_scan_contour(c.get(), nullptr, 1.5, 0, &table));
    const cam_scan_table before = table;
    table.reverse();
    const int n = table.count();
    ASSERT_GT(n, 2);
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(table.points[i].x, before.points[n - 1 - i].x);
        EXPECT_EQ(table.points[i].y, before.points[n - 1 - i].y);
        EXPECT_EQ(table.positions[i].use, before.positions[n - 1 - i].use);
        EXPECT_EQ(table.kinds[i], before.kinds[n - 1 - i]);
        EXPECT_EQ(table.lines[i], before.lines[n - 1 - i]);
    }
}

TEST_F(ScanTableTest, UnusableInputGivesAnEmptyTable)
{
    ContourPtr closed(polygonContour(rectangle(0, 0, 10, 4)));
    ContourPtr open(polygonContour(rectangle(0, 0, 10, 4), false));
    const geo_point nowhere = {NAN, 0};
    struct Case {
        const char* what;
        const cam_contour* contour;
        const geo_point* origin;
        double spacing, angle;
    } cases[] = {
        {"open contour", open.get(), nullptr, 1, 0},
        {"no contour", nullptr, nullptr, 1, 0},
        {"zero spacing", closed.get(), nullptr, 0, 0},
        {"negative spacing", closed.get(), nullptr, -1, 0},
        {"spacing not a number", closed.get(), nullptr, NAN, 0},
        {"angle not a number", closed.get(), nullptr, 1, NAN},
        {"origin not a number", closed.get(), &nowhere, 1, 0},
        {"more lines than any raster may have", closed.get(), nullptr, 1e-5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cam_scan_table table;
        table.points.push_back({1, 1});
        EXPECT_FALSE(cam_scan_contour(c.contour, c.origin, c.spacing, c.angle, &table));
        EXPECT_EQ(table.count(), 0);
    }
}

} // namespace
