// The box tree over a contour's uses answers nearest-point questions exactly as the walk over
// every use does, ties among nearly equal distances included.
#include "tests/geometry/cam/Shapes.h"

#include "tests/geometry/kernel/ToleranceScope.h"
#include "geometry/cam/model/ContourQueries.h"
#include "geometry/cam/model/NearestUses.h"
#include "geometry/kernel/EdgeOperations.h"
#include "geometry/kernel/Tolerance.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <utility>

namespace nearest_uses_test {

constexpr double kPi = 3.141592653589793;

// A ring of n arcs through the corners of a regular n-gon of radius r, each bulging by the
// bulge; with direction -1 every use runs against its edge, the edges made end to start.
cam_contour* arcRing(int n, double r, double bulge, int direction)
{
    cam_contour* c = cam_contour_new(nullptr, nullptr);
    auto corner = [&](int i) {
        const double a = 2 * kPi * i / n;
        return geo_point{r * std::cos(a), r * std::sin(a)};
    };
    for (int i = 0; i < n; ++i) {
        const geo_point p = corner(i), q = corner(i + 1);
        geo_edge* e = direction > 0 ? geo_edge_new_arc_bulge(&p, &q, bulge) : geo_edge_new_arc_bulge(&q, &p, -bulge);
        cam_edge_use* use = cam_edge_use_new(c, e, direction);
        if (!cam_contour_push_use(c, use, 0))
            cam_edge_use_free(use);
    }
    return c;
}

std::vector<geo_point> shifted(std::vector<geo_point> pts, double dx, double dy)
{
    for (geo_point& p : pts)
        p = {p.x + dx, p.y + dy};
    return pts;
}

// An open run of n short lines along the x axis from x0 to x0 + length.
cam_contour* fineRun(int n, double length, double x0 = 0)
{
    std::vector<geo_point> pts;
    for (int i = 0; i <= n; ++i)
        pts.push_back({x0 + length * i / n, 0});
    return polygonContour(pts, false);
}

struct ShapeCase {
    const char* name;
    std::function<cam_contour*()> make;
    std::vector<geo_point> special; // points where many candidates lie nearly equally near
};

class NearestUses : public testing::TestWithParam<double> {};

TEST_P(NearestUses, GivesTheCandidateTheWalkOverEveryUseGives)
{
    ToleranceScope tolerance{GetParam()};
    const ShapeCase cases[] = {
        {"square", [] { return polygonContour(rectangle(0, 0, 10, 10)); }, {{5, 5}, {-1, -1}, {3, 3}, {10, 10}}},
        {"regular 200-gon, about its centre", [] { return polygonContour(ellipse(10, 10, 200)); }, {{0, 0}, {1e-9, 0}}},
        {"flat ellipse", [] { return polygonContour(ellipse(20, 3, 300)); }, {{0, 0}, {19, 0}, {-19.5, 0}}},
        {"ring of arcs", [] { return arcRing(48, 8, 0.3, 1); }, {{0, 0}, {8, 0}}},
        {"ring of arcs run backwards", [] { return arcRing(48, 8, -0.3, -1); }, {{0, 0}, {8, 0}}},
        {"fine open run", [] { return fineRun(2000, 1); }, {{0.5, 1e-7}, {0.5, 0.01}, {-0.1, 0}, {1.1, 0.1}}},
        {"one full circle", [] { return circleContour(0, 0, 5); }, {{0, 0}}},
        // Where rounding is largest against the distances weighed.
        {"flat ellipse far out", [] { return polygonContour(shifted(ellipse(20, 3, 300), 1e6, -1e6)); },
         {{1e6, -1e6}, {1e6 + 19, -1e6}}},
        {"fine open run far out", [] { return fineRun(2000, 1, 1e6); }, {{1e6 + 0.5, 1e-7}, {1e6 - 0.1, 0}}},
    };
    constexpr int kGrid = 23;
    for (const ShapeCase& c : cases) {
        ContourPtr contour(c.make());
        const cam_nearest_uses index(contour.get());
        std::vector<geo_point> points = c.special;
        const geo_bbox& box = contour->box;
        const double w = box.xmax - box.xmin, h = box.ymax - box.ymin;
        for (int i = 0; i < kGrid; ++i)
            for (int j = 0; j < kGrid; ++j)
                points.push_back({box.xmin - w / 2 + 2 * w * i / (kGrid - 1), box.ymin - h / 2 + 2 * h * j / (kGrid - 1)});
        for (const geo_point& p : points) {
            cam_contour_pos want{}, got{};
            geo_point wantFoot{}, gotFoot{};
            const bool wanted = cam_contour_nearest_point(contour.get(), &p, true, &want, &wantFoot);
            ASSERT_EQ(index.nearest(&p, &got, &gotFoot), wanted) << c.name << " at " << p.x << ", " << p.y;
            if (!wanted)
                continue;
            EXPECT_EQ(got.use, want.use) << c.name << " at " << p.x << ", " << p.y;
            EXPECT_EQ(got.param.t, want.param.t) << c.name << " at " << p.x << ", " << p.y;
            EXPECT_EQ(got.param.span, want.param.span) << c.name << " at " << p.x << ", " << p.y;
            EXPECT_EQ(gotFoot.x, wantFoot.x) << c.name << " at " << p.x << ", " << p.y;
            EXPECT_EQ(gotFoot.y, wantFoot.y) << c.name << " at " << p.x << ", " << p.y;
        }
    }
}

// Three separate lines whose nearest candidates to the origin lie 0.9 tolerances apart, each
// met more squarely than the one before: the rule passes the answer from the very nearest end
// to a foot 1.8 tolerances farther, beyond a search of only what lies within the tolerance.
TEST_P(NearestUses, AChainOfNearTiesCarriesTheAnswerBeyondTheNearest)
{
    ToleranceScope tolerance{GetParam()};
    const double tol = geo_point_tolerance();
    const double d2 = 1 + 0.9 * tol, d3 = 1 + 1.8 * tol;
    const geo_point slant = {std::sqrt(0.75), -0.5};
    const std::pair<geo_point, geo_point> lines[] = {
        {{2, 0}, {1, 0}},                                  // ends 1 away, met along its travel
        {{-slant.x, d2 - slant.y}, {0, d2}},               // ends d2 away, met at 60 degrees
        {{-0.5, -d3}, {0.5, -d3}},                         // its foot d3 away, met squarely
    };
    ContourPtr contour(cam_contour_new(nullptr, nullptr));
    for (const auto& [a, b] : lines)
        ASSERT_TRUE(cam_contour_push_edge(contour.get(), geo_edge_new_line(&a, &b), 0));
    const geo_point origin = {0, 0};
    cam_contour_pos want, got;
    geo_point wantFoot, gotFoot;
    ASSERT_TRUE(cam_contour_nearest_point(contour.get(), &origin, true, &want, &wantFoot));
    ASSERT_EQ(want.use, useAt(contour.get(), 2));
    // The first questions are walked over every use; the last ones here go through the tree.
    // A question asked again is answered from memory: another comes between.
    const cam_nearest_uses index(contour.get());
    const geo_point elsewhere = {0, 5};
    for (int k = 0; k <= cam_nearest_uses::kWalkedQuestions; ++k) {
        cam_contour_pos other;
        ASSERT_TRUE(index.nearest(&elsewhere, &other, nullptr));
        ASSERT_TRUE(index.nearest(&origin, &got, &gotFoot));
        EXPECT_EQ(got.use, want.use) << "question " << k;
        EXPECT_EQ(got.param.t, want.param.t) << "question " << k;
        EXPECT_EQ(gotFoot.y, wantFoot.y) << "question " << k;
    }
    // The first question of an index walks the uses from the one hinted at.
    for (int hinted = 0; hinted < 3; ++hinted) {
        const cam_nearest_uses fresh(contour.get());
        ASSERT_EQ(fresh.nearestUnlessNearer(&origin, 0.5, &got, &gotFoot, useAt(contour.get(), hinted)),
                  cam_nearest_uses::outcome::found)
            << "hint " << hinted;
        EXPECT_EQ(got.use, want.use) << "hint " << hinted;
        EXPECT_EQ(got.param.t, want.param.t) << "hint " << hinted;
        EXPECT_EQ(gotFoot.y, wantFoot.y) << "hint " << hinted;
    }
}

// Forty separate lines round the origin, the nearest candidate of each (its end) 0.9 tolerances
// farther than the one before and met more squarely: the chain of near ties runs 35 tolerances
// past the nearest, across many widenings of the tree's search, and carries the answer to the
// last line.
constexpr int kChainLines = 40;

// The forty lines, in travel as laid out or backwards.
ContourPtr chainOfLines(bool backwards)
{
    const double tol = geo_point_tolerance();
    ContourPtr contour(cam_contour_new(nullptr, nullptr));
    for (int j = 0; j < kChainLines; ++j) {
        const int k = backwards ? kChainLines - 1 - j : j;
        const double r = 1 + 0.9 * k * tol, phi = kPi * k / kChainLines;
        const double slant = (10 + 70.0 * k / kChainLines) * kPi / 180; // from the radius
        const geo_point end = {r * std::cos(phi), r * std::sin(phi)};
        const geo_point start = {end.x + 0.1 * std::cos(phi + slant), end.y + 0.1 * std::sin(phi + slant)};
        EXPECT_TRUE(cam_contour_push_edge(contour.get(), geo_edge_new_line(&start, &end), 0));
    }
    return contour;
}

// Asked through the tree (after the walked questions), the index gives the walk's answer for the
// origin, which lies on the use at the place given.
void expectTreeAnswersAtTheOrigin(const cam_contour* contour, int wanted)
{
    const geo_point origin = {0, 0}, elsewhere = {0, 5};
    cam_contour_pos want, got, other;
    geo_point wantFoot, gotFoot;
    ASSERT_TRUE(cam_contour_nearest_point(contour, &origin, true, &want, &wantFoot));
    ASSERT_EQ(want.use, useAt(contour, wanted));
    const cam_nearest_uses index(contour);
    for (int k = 0; k < cam_nearest_uses::kWalkedQuestions; ++k)
        ASSERT_TRUE(index.nearest(&elsewhere, &other, nullptr));
    ASSERT_TRUE(index.nearest(&origin, &got, &gotFoot));
    EXPECT_EQ(got.use, want.use);
    EXPECT_EQ(got.param.t, want.param.t);
    EXPECT_EQ(gotFoot.x, wantFoot.x);
    EXPECT_EQ(gotFoot.y, wantFoot.y);
}

TEST_P(NearestUses, AChainAcrossManyWideningsCarriesTheAnswerToItsEnd)
{
    ToleranceScope tolerance{GetParam()};
    constexpr int kLines = kChainLines;
    const ContourPtr contour = chainOfLines(false);
    expectTreeAnswersAtTheOrigin(contour.get(), kLines - 1);
}

// The same forty lines, in travel as laid out (the rule climbs from the nearest end to the last
// line) and backwards (each line comes nearer than the one before by less than a tolerance and
// is met less squarely, and the rule keeps to within a tolerance of the nearest). Told the least
// distance it can use, the index answers nearer only where the rule's own answer lies nearer than
// that, and else gives that answer.
TEST_P(NearestUses, TheLeastUsableDistanceCutsTheQuestionShortOnlyWhereTheRuleCannotClimbToIt)
{
    ToleranceScope tolerance{GetParam()};
    const double tol = geo_point_tolerance();
    for (bool backwards : {false, true}) {
        const ContourPtr contour = chainOfLines(backwards);
        const geo_point origin = {0, 0}, elsewhere = {0, 5};
        cam_contour_pos want, got, other;
        geo_point wantFoot, gotFoot;
        ASSERT_TRUE(cam_contour_nearest_point(contour.get(), &origin, true, &want, &wantFoot));
        const double answered = geo_point_dist(&origin, &wantFoot);
        int cut = 0;
        for (double least : {1 + 10 * tol, 1 + 20 * tol, 1 + 30 * tol, 1 + 50 * tol}) {
            const cam_nearest_uses index(contour.get());
            for (int k = 0; k < cam_nearest_uses::kWalkedQuestions; ++k)
                ASSERT_TRUE(index.nearest(&elsewhere, &other, nullptr));
            const auto outcome = index.nearestUnlessNearer(&origin, 0.5, &got, &gotFoot, nullptr, least);
            const char* order = backwards ? "backwards" : "as laid out";
            if (outcome == cam_nearest_uses::outcome::nearer) {
                EXPECT_LT(answered, least) << order << ", least " << (least - 1) / tol;
                ++cut;
                continue;
            }
            ASSERT_EQ(outcome, cam_nearest_uses::outcome::found) << order;
            EXPECT_EQ(got.use, want.use) << order << ", least " << (least - 1) / tol;
            EXPECT_EQ(gotFoot.x, wantFoot.x) << order << ", least " << (least - 1) / tol;
            EXPECT_EQ(gotFoot.y, wantFoot.y) << order << ", least " << (least - 1) / tol;
        }
        // Backwards, the rule stays by the nearest: no question follows the chain.
        if (backwards) {
            EXPECT_EQ(cut, 4);
        }
    }
}

// Eight separate lines, each with its end nearest the origin, at these distances past 1 (in
// point tolerances) and met the more squarely the smaller the cosine, in travel. The rule keeps
// the first (4.5) over the second, met less squarely, steps down by near ties to 0.95 and keeps
// that over the very nearest. A walk begun holding the second, the first candidate within four
// tolerances of the nearest, would go on to 2.7 and 1.9 and end at the nearest.
TEST_P(NearestUses, AWalkBegunNearTheNearestStartsOnlyFromACandidateTheRuleTakesWhateverItHeld)
{
    ToleranceScope tolerance{GetParam()};
    const double tol = geo_point_tolerance();
    const std::pair<double, double> ends[] = {{4.5, 0.2}, {3.8, 0.9}, {3.0, 0.95},  {2.85, 0.92},
                                              {2.7, 0.95}, {1.9, 0.93}, {0.95, 0.94}, {0, 0.99}};
    ContourPtr contour(cam_contour_new(nullptr, nullptr));
    for (int k = 0; k < 8; ++k) {
        const double r = 1 + ends[k].first * tol, phi = kPi * k / 8, slant = std::acos(ends[k].second);
        const geo_point end = {r * std::cos(phi), r * std::sin(phi)};
        const geo_point start = {end.x + 0.1 * std::cos(phi + slant), end.y + 0.1 * std::sin(phi + slant)};
        ASSERT_TRUE(cam_contour_push_edge(contour.get(), geo_edge_new_line(&start, &end), 0));
    }
    expectTreeAnswersAtTheOrigin(contour.get(), 6);
}

struct GapCase {
    const char* name;
    double gap; // in point tolerances, from the nearest candidate to the next
    bool squareFirst; // whether the use met squarely comes first in travel
};

// The end of one line lies nearest the origin, met along its travel; the foot on a second line
// lies the gap farther, met squarely. Within a tolerance the rule takes the square one, past it
// the nearest: the answer must be the walk's on either side of the tolerance and of the two
// tolerances beyond which the nearest decides alone, in the tree and with a hint.
TEST_P(NearestUses, TheNearestDecidesAloneOnlyWithRoomBeforeTheNext)
{
    ToleranceScope tolerance{GetParam()};
    const double tol = geo_point_tolerance();
    const GapCase cases[] = {
        {"level", 0, false},
        {"half a tolerance", 0.5, false},
        {"a tolerance", 1, false},
        {"a tolerance, square first", 1, true},
        {"one and a half", 1.5, false},
        {"two tolerances", 2, false},
        {"two tolerances, square first", 2, true},
        {"just past two", 2 + 1e-6, false},
        {"two and a half, square first", 2.5, true},
        {"five", 5, false},
    };
    const geo_point origin = {0, 0};
    for (const GapCase& c : cases) {
        const double y = -(1 + c.gap * tol);
        const std::pair<geo_point, geo_point> along = {{2, 0}, {1, 0}}, square = {{-0.5, y}, {0.5, y}};
        ContourPtr contour(cam_contour_new(nullptr, nullptr));
        for (const auto& [a, b] : c.squareFirst ? std::vector{square, along} : std::vector{along, square})
            ASSERT_TRUE(cam_contour_push_edge(contour.get(), geo_edge_new_line(&a, &b), 0));
        cam_contour_pos want{};
        geo_point wantFoot{};
        ASSERT_TRUE(cam_contour_nearest_point(contour.get(), &origin, true, &want, &wantFoot));
        // The level gap and the one inside the tolerance go to the square use, the wide ones not.
        if (c.gap < 1) {
            EXPECT_EQ(want.use, useAt(contour.get(), c.squareFirst ? 0 : 1)) << c.name;
        } else if (c.gap > 2) {
            EXPECT_EQ(want.use, useAt(contour.get(), c.squareFirst ? 1 : 0)) << c.name;
        }
        for (int hinted = -1; hinted < 2; ++hinted) {
            const cam_nearest_uses index(contour.get());
            index.expectQuestions(2);
            cam_contour_pos got{};
            geo_point gotFoot{};
            ASSERT_EQ(index.nearestUnlessNearer(&origin, 0.5, &got, &gotFoot,
                                                hinted < 0 ? nullptr : useAt(contour.get(), hinted)),
                      cam_nearest_uses::outcome::found)
                << c.name;
            EXPECT_EQ(got.use, want.use) << c.name << ", hint " << hinted;
            EXPECT_EQ(got.param.t, want.param.t) << c.name << ", hint " << hinted;
            EXPECT_EQ(got.param.span, want.param.span) << c.name << ", hint " << hinted;
            EXPECT_EQ(gotFoot.x, wantFoot.x) << c.name << ", hint " << hinted;
            EXPECT_EQ(gotFoot.y, wantFoot.y) << c.name << ", hint " << hinted;
        }
    }
}

// Beyond the ends of an open run, run forwards and backwards, an end alone lies nearest: the
// place the index gives is the use's own start or end as the walk gives it.
TEST_P(NearestUses, BeyondTheEndsOfAnOpenRunTheEndsAreTheWalks)
{
    ToleranceScope tolerance{GetParam()};
    const geo_point points[] = {{-1, 0.5}, {-0.5, -2}, {11, 0.5}, {12, -1}, {5, 3}};
    for (bool backwards : {false, true}) {
        ContourPtr contour(polygonContour({{0, 0}, {2, 1}, {5, 0}, {8, 1}, {10, 0}}, false));
        if (backwards)
            cam_contour_reverse(contour.get());
        const cam_nearest_uses index(contour.get());
        index.expectQuestions(2);
        for (const geo_point& p : points) {
            cam_contour_pos want{}, got{};
            geo_point wantFoot{}, gotFoot{};
            ASSERT_TRUE(cam_contour_nearest_point(contour.get(), &p, true, &want, &wantFoot));
            ASSERT_TRUE(index.nearest(&p, &got, &gotFoot)) << p.x << ", " << p.y;
            EXPECT_EQ(got.use, want.use) << p.x << ", " << p.y << (backwards ? ", backwards" : "");
            EXPECT_EQ(got.param.t, want.param.t) << p.x << ", " << p.y << (backwards ? ", backwards" : "");
            EXPECT_EQ(got.param.span, want.param.span) << p.x << ", " << p.y;
            EXPECT_EQ(gotFoot.x, wantFoot.x) << p.x << ", " << p.y;
            EXPECT_EQ(gotFoot.y, wantFoot.y) << p.x << ", " << p.y;
        }
    }
}

// With a limit, the search may stop at a point nearer than it; it says so only where the walk
// over every use finds its nearest point nearer than the limit, and otherwise gives the walk's
// candidate.
TEST_P(NearestUses, StopsAtAPointNearerThanTheLimitOnlyWhereThereIsOne)
{
    ToleranceScope tolerance{GetParam()};
    ContourPtr contour(polygonContour(ellipse(20, 3, 300)));
    const cam_nearest_uses index(contour.get());
    constexpr int kGrid = 31;
    int nearer = 0, found = 0;
    for (double limit : {0.5, 2.0})
        for (int i = 0; i < kGrid; ++i)
            for (int j = 0; j < kGrid; ++j) {
                const geo_point p = {-25 + 50.0 * i / (kGrid - 1), -6 + 12.0 * j / (kGrid - 1)};
                cam_contour_pos want{}, got{};
                geo_point wantFoot{}, gotFoot{};
                ASSERT_TRUE(cam_contour_nearest_point(contour.get(), &p, true, &want, &wantFoot));
                const double distance = geo_point_dist(&p, &wantFoot);
                const cam_nearest_uses::outcome outcome = index.nearestUnlessNearer(&p, limit, &got, &gotFoot);
                switch (outcome) {
                case cam_nearest_uses::outcome::nearer:
                    ++nearer;
                    EXPECT_LT(distance, limit) << p.x << ", " << p.y;
                    break;
                case cam_nearest_uses::outcome::found:
                    ++found;
                    EXPECT_EQ(got.use, want.use) << p.x << ", " << p.y;
                    EXPECT_EQ(got.param.t, want.param.t) << p.x << ", " << p.y;
                    break;
                case cam_nearest_uses::outcome::none:
                    ADD_FAILURE() << "no nearest point at " << p.x << ", " << p.y;
                }
                // Asked again, the same; asked without the limit, the walk's candidate.
                cam_contour_pos again{};
                EXPECT_EQ(index.nearestUnlessNearer(&p, limit, &again, nullptr), outcome) << p.x << ", " << p.y;
                if (outcome == cam_nearest_uses::outcome::found) {
                    EXPECT_EQ(again.use, want.use) << p.x << ", " << p.y;
                }
                ASSERT_TRUE(index.nearest(&p, &again, &gotFoot));
                EXPECT_EQ(again.use, want.use) << p.x << ", " << p.y;
                EXPECT_EQ(again.param.t, want.param.t) << p.x << ", " << p.y;
            }
    EXPECT_GT(nearer, 0);
    EXPECT_GT(found, 0);
}

// A hint starts the search with the uses about it: near the answer, beside it or far from it,
// what the search finds must be what the walk over every use finds, on lines and on arcs, in
// the tree and in the walk that answers an index's first question.
TEST_P(NearestUses, AHintAnywhereLeavesTheAnswerAsTheWalkGivesIt)
{
    ToleranceScope tolerance{GetParam()};
    const std::pair<const char*, std::function<cam_contour*()>> shapes[] = {
        {"flat ellipse", [] { return polygonContour(ellipse(20, 3, 300)); }},
        {"ring of arcs", [] { return arcRing(48, 8, 0.3, 1); }},
    };
    // Steps along the travel from the walk's nearest use to the hinted one.
    const int steps[] = {0, 1, -1, 2, 150};
    constexpr int kGrid = 17;
    for (const auto& [name, make] : shapes) {
        ContourPtr contour(make());
        const int count = geo_list_count(contour->uses);
        const geo_bbox& box = contour->box;
        struct Wanted {
            geo_point p;
            cam_contour_pos pos;
            geo_point foot;
            int at; // the place of its use in travel
        };
        std::vector<Wanted> wanted;
        for (int i = 0; i < kGrid; ++i)
            for (int j = 0; j < kGrid; ++j) {
                Wanted w = {{box.xmin - 2 + (box.xmax - box.xmin + 4) * i / (kGrid - 1),
                             box.ymin - 2 + (box.ymax - box.ymin + 4) * j / (kGrid - 1)},
                            {},
                            {},
                            0};
                ASSERT_TRUE(cam_contour_nearest_point(contour.get(), &w.p, true, &w.pos, &w.foot));
                while (useAt(contour.get(), w.at) != w.pos.use)
                    ++w.at;
                wanted.push_back(w);
            }
        // One index for all: the first question is walked, the others go through the tree.
        const cam_nearest_uses index(contour.get());
        index.nearest(&wanted.front().foot, nullptr, nullptr);
        int found = 0;
        for (int step : steps)
            for (const Wanted& w : wanted) {
                const double distance = geo_point_dist(&w.p, &w.foot);
                const cam_edge_use* hint = useAt(contour.get(), ((w.at + step) % count + count) % count);
                for (double limit : {distance / 2, distance * (1 - 1e-9), distance * 2}) {
                    for (bool first : {false, true}) {
                        const cam_nearest_uses fresh(contour.get());
                        cam_contour_pos got{};
                        geo_point gotFoot{};
                        const auto outcome =
                            (first ? fresh : index).nearestUnlessNearer(&w.p, limit, &got, &gotFoot, hint);
                        if (distance < limit) {
                            EXPECT_EQ(outcome, cam_nearest_uses::outcome::nearer)
                                << name << " at " << w.p.x << ", " << w.p.y << (first ? ", first" : "");
                            continue;
                        }
                        ASSERT_EQ(outcome, cam_nearest_uses::outcome::found)
                            << name << " at " << w.p.x << ", " << w.p.y << ", step " << step;
                        ++found;
                        EXPECT_EQ(got.use, w.pos.use)
                            << name << " at " << w.p.x << ", " << w.p.y << ", step " << step << (first ? ", first" : "");
                        EXPECT_EQ(got.param.t, w.pos.param.t) << name << " at " << w.p.x << ", " << w.p.y;
                        EXPECT_EQ(gotFoot.x, w.foot.x) << name << " at " << w.p.x << ", " << w.p.y;
                        EXPECT_EQ(gotFoot.y, w.foot.y) << name << " at " << w.p.x << ", " << w.p.y;
                    }
                }
            }
        EXPECT_GT(found, 0) << name;
    }
}

// The distance of the nearest of all candidates the rule weighs (each use's projection and
// ends), whichever the rule takes among near ties.
double nearestCandidateDistance(const cam_contour* contour, const geo_point& p)
{
    double nearest = std::numeric_limits<double>::infinity();
    for (geo_list_node* n = geo_list_first(contour->uses); n; n = geo_node_next(n)) {
        const auto* use = static_cast<const cam_edge_use*>(geo_node_data(n));
        geo_param param;
        geo_point q;
        if (geo_edge_project_point(use->edge, &p, &param, &q))
            nearest = std::min(nearest, geo_point_dist(&p, &q));
        for (const geo_point& end : {startOf(use), endOf(use)})
            nearest = std::min(nearest, geo_point_dist(&p, &end));
    }
    return nearest;
}

struct TravelCase {
    const char* name;
    std::function<cam_contour*()> make;
    double distance; // of the points from their use, either side of it
};

// The untangling of an offset asks about points along the raw offset in travel, each with the
// use it lies on; the checks of a pocket's rings ask along a ring without one, some without a
// limit: a point beside each use's start, middle and end, either side, just past its end and a
// rounding step off, each with the limit just inside and just outside its distance, with the
// limit the validity check sets and with none. Whatever the index keeps from one question for
// the next, every answer must be the walk's, and nearer only where the walk finds a point nearer.
TEST_P(NearestUses, QuestionsInTravelAlongAnOffsetGetTheWalksAnswers)
{
    ToleranceScope tolerance{GetParam()};
    const TravelCase cases[] = {
        {"flat ellipse, near", [] { return polygonContour(ellipse(20, 3, 300)); }, 0.05},
        {"flat ellipse, past its narrow middle", [] { return polygonContour(ellipse(20, 3, 300)); }, 2},
        {"ring of arcs", [] { return arcRing(48, 8, 0.3, 1); }, 1},
        {"ring of arcs run backwards", [] { return arcRing(48, 8, -0.3, -1); }, 1},
        {"fine open run", [] { return fineRun(400, 1); }, 0.01},
        {"flat ellipse far out", [] { return polygonContour(shifted(ellipse(20, 3, 300), 1e6, -1e6)); }, 0.5},
    };
    const double tol = geo_point_tolerance();
    // Along each use, as shares of its parameter span; past the end by a rounding step.
    const double shares[] = {0, 0.5, 1, 1 + 1e-9};
    for (const TravelCase& c : cases) {
        ContourPtr contour(c.make());
        // One index asked with the uses, one without.
        const cam_nearest_uses hinted(contour.get()), bare(contour.get());
        hinted.expectQuestions(2);
        bare.expectQuestions(2);
        int nearer = 0, found = 0;
        for (geo_list_node* n = geo_list_first(contour->uses); n; n = geo_node_next(n)) {
            const auto* use = static_cast<const cam_edge_use*>(geo_node_data(n));
            const geo_param start = cam_edge_use_start_param(use), end = cam_edge_use_end_param(use);
            for (double share : shares)
                for (double side : {1.0, -1.0}) {
                    const geo_param at = {start.t + share * (end.t - start.t), start.span};
                    geo_point foot, tangent;
                    ASSERT_TRUE(cam_edge_use_point_tangent_at(use, &at, &foot, &tangent)) << c.name;
                    ASSERT_TRUE(geo_vec_normalize(&tangent, &tangent)) << c.name;
                    const geo_point p = {foot.x + side * c.distance * tangent.y, foot.y - side * c.distance * tangent.x};
                    cam_contour_pos want{};
                    geo_point wantFoot{};
                    ASSERT_TRUE(cam_contour_nearest_point(contour.get(), &p, true, &want, &wantFoot));
                    const double distance = nearestCandidateDistance(contour.get(), p);
                    for (double limit : {distance * (1 - 1e-9), distance * (1 + 1e-9), c.distance - 1000 * tol, 0.0})
                        for (const cam_nearest_uses* index : {&hinted, &bare}) {
                            cam_contour_pos got{};
                            geo_point gotFoot{};
                            const auto outcome =
                                index->nearestUnlessNearer(&p, limit, &got, &gotFoot, index == &hinted ? use : nullptr);
                            const char* asked = index == &hinted ? ", with its use" : ", without";
                            if (distance < limit) {
                                ++nearer;
                                EXPECT_EQ(outcome, cam_nearest_uses::outcome::nearer)
                                    << c.name << " at " << p.x << ", " << p.y << ", limit " << limit << asked;
                                continue;
                            }
                            ++found;
                            ASSERT_EQ(outcome, cam_nearest_uses::outcome::found)
                                << c.name << " at " << p.x << ", " << p.y << ", limit " << limit << asked;
                            EXPECT_EQ(got.use, want.use) << c.name << " at " << p.x << ", " << p.y << asked;
                            EXPECT_EQ(got.param.t, want.param.t) << c.name << " at " << p.x << ", " << p.y << asked;
                            EXPECT_EQ(gotFoot.x, wantFoot.x) << c.name << " at " << p.x << ", " << p.y << asked;
                            EXPECT_EQ(gotFoot.y, wantFoot.y) << c.name << " at " << p.x << ", " << p.y << asked;
                        }
                }
        }
        // Both answers come for every shape: the table reaches either side of the limits.
        EXPECT_GT(nearer, 0) << c.name;
        EXPECT_GT(found, 0) << c.name;
    }
}

// A raw offset's use names the use of the working copy it was offset from through the source
// they share; where several uses of the copy share one source (a use cut in two, or copies of
// one use far apart), the hint brings all of them and their neighbours first. Each question,
// with a hint of each such source, must get the walk's answer.
TEST_P(NearestUses, AHintWhoseSourceSeveralUsesShareLeavesTheWalksAnswer)
{
    ToleranceScope tolerance{GetParam()};
    ContourPtr sources(polygonContour(ellipse(20, 3, 40)));
    ContourPtr contour(polygonContour(ellipse(20, 3, 120)));
    std::vector<cam_edge_use*> named;
    for (geo_list_node* n = geo_list_first(sources->uses); n; n = geo_node_next(n))
        named.push_back(static_cast<cam_edge_use*>(geo_node_data(n)));
    // Runs of three uses share a source, and every seventh use shares the first source instead.
    int k = 0;
    for (geo_list_node* n = geo_list_first(contour->uses); n; n = geo_node_next(n), ++k)
        static_cast<cam_edge_use*>(geo_node_data(n))->source = named[k % 7 == 6 ? 0 : k / 3];
    const cam_nearest_uses index(contour.get());
    index.expectQuestions(2);
    int found = 0;
    for (geo_list_node* n = geo_list_first(contour->uses); n; n = geo_node_next(n)) {
        const auto* use = static_cast<const cam_edge_use*>(geo_node_data(n));
        const geo_point s = startOf(use), e = endOf(use);
        // Inside beside its middle, and outside beyond its end.
        const geo_point inside = {(s.x + e.x) * 0.45, (s.y + e.y) * 0.45}, outside = {e.x * 1.1, e.y * 1.1};
        for (const geo_point& p : {inside, outside}) {
            cam_contour_pos want{}, got{};
            geo_point wantFoot{}, gotFoot{};
            ASSERT_TRUE(cam_contour_nearest_point(contour.get(), &p, true, &want, &wantFoot));
            const double distance = geo_point_dist(&p, &wantFoot);
            for (const cam_edge_use* hint : {use, static_cast<const cam_edge_use*>(use->source)}) {
                EXPECT_EQ(index.nearestUnlessNearer(&p, 2 * distance, &got, &gotFoot, hint),
                          cam_nearest_uses::outcome::nearer)
                    << p.x << ", " << p.y;
                ASSERT_EQ(index.nearestUnlessNearer(&p, distance / 2, &got, &gotFoot, hint),
                          cam_nearest_uses::outcome::found)
                    << p.x << ", " << p.y;
                ++found;
                EXPECT_EQ(got.use, want.use) << p.x << ", " << p.y;
                EXPECT_EQ(got.param.t, want.param.t) << p.x << ", " << p.y;
                EXPECT_EQ(gotFoot.x, wantFoot.x) << p.x << ", " << p.y;
                EXPECT_EQ(gotFoot.y, wantFoot.y) << p.x << ", " << p.y;
            }
        }
    }
    EXPECT_GT(found, 0);
}

// A use without an edge has no place among the items: the uses about a hint are still those
// next to it in travel, and every answer the walk's.
TEST_P(NearestUses, AUseWithoutAnEdgeLeavesTheOthersAnswersAsTheWalkGivesThem)
{
    ToleranceScope tolerance{GetParam()};
    ContourPtr contour(polygonContour(ellipse(20, 3, 60)));
    cam_edge_use* bare = cam_edge_use_new(contour.get(), nullptr, 1);
    ASSERT_NE(geo_list_insert_after(contour->uses, geo_list_first(contour->uses), bare), nullptr);
    const cam_nearest_uses index(contour.get());
    index.expectQuestions(2);
    for (geo_list_node* n = geo_list_first(contour->uses); n; n = geo_node_next(n)) {
        const auto* hint = static_cast<const cam_edge_use*>(geo_node_data(n));
        geo_point start;
        if (!cam_edge_use_start_point(hint, &start))
            continue;
        const geo_point p = {start.x * 0.8, start.y * 0.8};
        cam_contour_pos want{}, got{};
        geo_point wantFoot{}, gotFoot{};
        ASSERT_TRUE(cam_contour_nearest_point(contour.get(), &p, true, &want, &wantFoot));
        ASSERT_EQ(index.nearestUnlessNearer(&p, geo_point_dist(&p, &wantFoot) / 2, &got, &gotFoot, hint),
                  cam_nearest_uses::outcome::found)
            << p.x << ", " << p.y;
        EXPECT_EQ(got.use, want.use) << p.x << ", " << p.y;
        EXPECT_EQ(got.param.t, want.param.t) << p.x << ", " << p.y;
    }
}

// Separate lines from a to b, each the middle third of its line record, so that its
// parameters run over a part of the record only; with direction -1 each use runs against it.
cam_contour* cutLines(const std::vector<std::pair<geo_point, geo_point>>& lines, int direction)
{
    cam_contour* c = cam_contour_new(nullptr, nullptr);
    for (const auto& [a, b] : lines) {
        const geo_point before = {2 * a.x - b.x, 2 * a.y - b.y}, after = {2 * b.x - a.x, 2 * b.y - a.y};
        geo_edge* e = geo_edge_new_line(&before, &after);
        const geo_param start = {1.0 / 3, 1}, end = {2.0 / 3, 1};
        geo_edge_set_range(e, &start, &end);
        cam_edge_use* use = cam_edge_use_new(c, e, direction);
        if (!cam_contour_push_use(c, use, 0))
            cam_edge_use_free(use);
    }
    return c;
}

cam_contour* reversedContour(cam_contour* c)
{
    cam_contour_reverse(c);
    return c;
}

// Every kind of use the tree holds, at the edges of what it works out itself: a single use,
// lines of no length (alone, among others, or all on one point), lines over a part of their
// records, uses running against their edges, and arcs among lines. About each use and across
// its box, with the tree and with each use as the hint, the answers must be the walk's.
TEST_P(NearestUses, EveryKindOfUseGetsTheWalksAnswer)
{
    ToleranceScope tolerance{GetParam()};
    const std::pair<const char*, std::function<cam_contour*()>> shapes[] = {
        {"one line", [] { return polygonContour({{0, 0}, {3, 1}}, false); }},
        {"one line of no length", [] { return polygonContour({{1, 1}, {1, 1}}, false); }},
        {"every use on one point", [] { return polygonContour(std::vector<geo_point>(7, {2, -1})); }},
        {"lines of no length among others",
         [] { return polygonContour({{0, 0}, {4, 0}, {4, 0}, {4, 3}, {4, 3}, {4, 3}, {0, 3}}); }},
        {"lines over part of their records",
         [] { return cutLines({{{0, 0}, {4, 1}}, {{4, 1}, {5, 4}}, {{5, 4}, {-1, 3}}}, 1); }},
        {"lines over part of their records, run against them",
         [] { return cutLines({{{0, 0}, {4, 1}}, {{4, 1}, {5, 4}}, {{5, 4}, {-1, 3}}}, -1); }},
        {"lines run backwards", [] { return reversedContour(polygonContour(ellipse(6, 2, 40))); }},
        {"arcs and lines in turn", [] { return barrelRing().release(); }},
    };
    constexpr int kGrid = 13;
    constexpr double kOff = 0.25; // of the points beside each use's ends and middle
    for (const auto& [name, make] : shapes) {
        ContourPtr contour(make());
        std::vector<geo_point> points;
        const geo_bbox& box = contour->box;
        const double w = box.xmax - box.xmin + 2, h = box.ymax - box.ymin + 2;
        for (int i = 0; i < kGrid; ++i)
            for (int j = 0; j < kGrid; ++j)
                points.push_back({box.xmin - 1 + w * i / (kGrid - 1), box.ymin - 1 + h * j / (kGrid - 1)});
        for (geo_list_node* n = geo_list_first(contour->uses); n; n = geo_node_next(n)) {
            const auto* use = static_cast<const cam_edge_use*>(geo_node_data(n));
            const geo_point s = startOf(use), e = endOf(use);
            for (const geo_point& q : {s, e, geo_point{(s.x + e.x) / 2, (s.y + e.y) / 2}})
                for (const geo_point& off : {geo_point{kOff, kOff}, geo_point{-kOff, kOff / 2}})
                    points.push_back({q.x + off.x, q.y + off.y});
        }
        const int count = geo_list_count(contour->uses);
        const cam_nearest_uses index(contour.get());
        index.expectQuestions(2);
        for (const geo_point& p : points) {
            cam_contour_pos want{}, got{};
            geo_point wantFoot{}, gotFoot{};
            ASSERT_TRUE(cam_contour_nearest_point(contour.get(), &p, true, &want, &wantFoot)) << name;
            ASSERT_TRUE(index.nearest(&p, &got, &gotFoot)) << name << " at " << p.x << ", " << p.y;
            EXPECT_EQ(got.use, want.use) << name << " at " << p.x << ", " << p.y;
            EXPECT_EQ(got.param.t, want.param.t) << name << " at " << p.x << ", " << p.y;
            EXPECT_EQ(gotFoot.x, wantFoot.x) << name << " at " << p.x << ", " << p.y;
            EXPECT_EQ(gotFoot.y, wantFoot.y) << name << " at " << p.x << ", " << p.y;
            const double distance = geo_point_dist(&p, &wantFoot);
            if (!(distance > 0))
                continue;
            for (int k = 0; k < count; ++k) {
                const cam_edge_use* hint = useAt(contour.get(), k);
                EXPECT_EQ(index.nearestUnlessNearer(&p, 2 * distance, &got, &gotFoot, hint),
                          cam_nearest_uses::outcome::nearer)
                    << name << " at " << p.x << ", " << p.y << ", hint " << k;
                ASSERT_EQ(index.nearestUnlessNearer(&p, distance / 2, &got, &gotFoot, hint),
                          cam_nearest_uses::outcome::found)
                    << name << " at " << p.x << ", " << p.y << ", hint " << k;
                EXPECT_EQ(got.use, want.use) << name << " at " << p.x << ", " << p.y << ", hint " << k;
                EXPECT_EQ(got.param.t, want.param.t) << name << " at " << p.x << ", " << p.y << ", hint " << k;
                EXPECT_EQ(gotFoot.x, wantFoot.x) << name << " at " << p.x << ", " << p.y << ", hint " << k;
                EXPECT_EQ(gotFoot.y, wantFoot.y) << name << " at " << p.x << ", " << p.y << ", hint " << k;
            }
        }
    }
}

TEST_P(NearestUses, EmptyContourAndMissingPointHaveNoNearestPoint)
{
    ToleranceScope tolerance{GetParam()};
    ContourPtr empty(cam_contour_new(nullptr, nullptr));
    const geo_point p = {1, 2};
    cam_contour_pos pos;
    geo_point foot;
    EXPECT_FALSE(cam_nearest_uses(empty.get()).nearest(&p, &pos, &foot));
    EXPECT_FALSE(cam_nearest_uses(nullptr).nearest(&p, &pos, &foot));
    ContourPtr square(polygonContour(rectangle(0, 0, 10, 10)));
    EXPECT_FALSE(cam_nearest_uses(square.get()).nearest(nullptr, &pos, &foot));
    const geo_point lost = {std::nan(""), 0};
    EXPECT_EQ(cam_nearest_uses(square.get()).nearest(&lost, &pos, &foot),
              cam_contour_nearest_point(square.get(), &lost, true, &pos, &foot));
}

INSTANTIATE_TEST_SUITE_P(Tolerances, NearestUses, testing::Values(1e-12, 1e-6));

} // namespace nearest_uses_test
