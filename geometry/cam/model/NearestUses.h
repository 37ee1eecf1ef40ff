// The uses of one contour in a tree of boxes, for asking many times which point of the contour
// lies nearest a point: the untangling of an offset asks it for every vertex and piece end, and
// a walk over every use each time made that quadratic in the edges.
#pragma once

#include "geometry/cam/model/Contour.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

class cam_nearest_uses {
public:
    // The contour is not owned and must outlive the index unchanged. The tree is built when
    // the questions grow many; one index answers one thread.
    explicit cam_nearest_uses(const cam_contour* contour);

    // What a question with a limit found: no point at all, the candidate, or a point of the
    // contour nearer than the limit (and no candidate: the search stopped there).
    enum class outcome { none, found, nearer };
    // The first questions are answered by a walk over the uses, which costs less than building
    // the tree while few are asked (a raw offset that crosses nothing asks one). A walk with a
    // hint begins at the hint's use, and the kernel weighs only the uses whose boxes come within
    // reach of the nearest candidate so far: a few dozen such walks cost about what building the
    // tree does, and an untangling that finds a few crossings asks a few. A walk without a hint
    // weighs every use: past the first such question, the tree is built.
    static constexpr int kWalkedQuestions = 1;
    static constexpr int kWalkedHintedQuestions = 32;

    const cam_contour* contour() const { return contour_; }
    // Tells the index how many questions are coming, at least: past the walked ones, the tree
    // is built at the first.
    void expectQuestions(int count) const
    {
        if (count > kWalkedQuestions)
            asked_ = std::max(asked_, count > kWalkedHintedQuestions ? kWalkedHintedQuestions : kWalkedQuestions);
    }
    // Exactly what cam_contour_nearest_point with use ends gives: the same candidate, by the
    // same rule among nearly equal distances.
    bool nearest(const geo_point* p, cam_contour_pos* pos, geo_point* foot) const;
    // The same, unless the search meets a point nearer p than the limit first: then the answer
    // is nearer. Where the nearest point alone decides, as whether an offset point keeps its
    // distance, a point clearly inside the distance settles it without the rule's ties. The
    // hint, when given, is a use copied or offset from uses of the contour (its source, else
    // itself, is theirs): those and their neighbours in travel are weighed first, as the end of
    // an offset use lies nearer the use after its source than the distance where they turn in.
    //
    // Given the least distance of an answer the caller can use, the answer is nearer also where
    // the rule is sure to keep a point nearer than that: it holds one no more than a tolerance
    // farther than any it has weighed, and moves on to a farther one only within a tolerance and
    // where p lies across it more squarely, so from the nearest it climbs past a distance only
    // where a candidate below that distance, met after the nearest, is first replaced by one
    // beyond. About the centre of a curved run much of the run lies at nearly one distance and
    // the chain of near ties the rule must follow there runs long; the candidates about one
    // distance, and those met after each of them, are few.
    outcome nearestUnlessNearer(const geo_point* p, double limit, cam_contour_pos* pos, geo_point* foot,
                                const cam_edge_use* hint = nullptr, double least = 0) const;

    // What the caller concluded from the last answer it was given, under a key naming all else
    // it weighed: the untangling asks the middle of a stretch for the vertex at each end of it,
    // one question after the other, and concludes the same both times. A new question forgets it.
    bool recall(double key, int kind, bool* conclusion) const
    {
        if (!last_.concluded || !(last_.key == key) || last_.kind != kind)
            return false;
        *conclusion = last_.conclusion;
        return true;
    }
    void keep(double key, int kind, bool conclusion) const
    {
        last_.concluded = answered_;
        last_.key = key;
        last_.kind = kind;
        last_.conclusion = conclusion;
    }

private:
    struct Item {
        geo_bbox box;
        cam_edge_use* use;
        int order; // in the contour's travel
        // The use's two ends as the nearest-point rule takes them; false where the kernel gives none.
        geo_point ends[2];
        bool hasEnd[2];
        // For a line, its edge's ends: every candidate lies on that segment; from the first to
        // the second, the inverse of that length squared (0 where none) and the allowance for
        // the rounding of its distance that the segment brings.
        bool line;
        geo_point segment[2];
        geo_point along;
        double inverse2;
        double allowance;
        // A line's own record where its parameters are finite and its ends apart: its projection
        // is worked out here.
        const geo_line* record;
        // How far from the box the rule's candidates may lie (cam_edge_candidate_room).
        double room;
    };
    // A rectangle turned along a node's run of uses: a curved run fills little of its box, and
    // much of the box lies farther from the run than a search reaches.
    struct Strip {
        geo_point axis; // unit; the other side runs across it
        double along[2], across[2];
    };
    struct Node {
        geo_bbox box;
        Strip strip;
        int first, count; // items of a leaf
        int left, right;  // children; -1 at a leaf
        int parent;       // -1 at the root
        int sibling;      // the parent's other child; -1 at the root
        double room;      // the largest of its items'
    };
    // The strip of a leaf from its items' points, of a node above from its children's strips.
    void setStrip(Node& node) const;
    // The rule weighs a use's projection and its two ends.
    static constexpr int kCandidates = 3;
    // An item near the point, with its candidates: the projection first when there is one (at
    // the parameter the kernel gives it), then the use's start and end where they exist.
    struct Near {
        // Left unset: candidatesOf sets all that is read, and the searches make many.
        Near() {}
        const Item* item;
        geo_point candidates[kCandidates];
        int count;
        bool projected;
        geo_param projection;
    };

    static void keepChainItems(const geo_point& p, const std::vector<Near>& near, double limit,
                               std::vector<const Near*>& kept);
    // For a line item, no more than the square of its nearest candidate's distance from p,
    // whose own share of the allowance is given.
    static double lineDistanceBelow2(const Item& item, const geo_point& p, double allowance);
    // A line's projection of p into near when it lies on the line; false where the kernel must
    // be asked.
    static bool projectOnLine(const Item& item, const geo_point& p, Near& near);
    // The item with its candidates for p, into near (returned).
    static Near& candidatesOf(const Item& item, const geo_point& p, Near& near);
    // The candidates of near in their order, ranked by their squared distances from p as they
    // are weighed: the first nearest, and the square of the next (the same where two tie).
    struct Ranking {
        int near = -1; // in near; -1 before any candidate
        int at = 0;    // among its candidates
        double nearest2 = std::numeric_limits<double>::infinity();
        double next2 = std::numeric_limits<double>::infinity();
        bool numberless = false; // a candidate of no number came
        void add(int n, int k, double d2)
        {
            if (!(d2 >= 0)) {
                numberless = true;
            } else if (d2 < nearest2) {
                next2 = nearest2;
                nearest2 = d2;
                near = n;
                at = k;
            } else if (d2 < next2) {
                next2 = d2;
            }
        }
    };
    // Where the nearest candidate among near lies more than two tolerances nearer p than every
    // other, the rule takes it wherever it comes in travel and weighs no tie: its place and
    // point into pos and foot. False where the rule must be asked.
    static bool isolatedAnswer(const std::vector<Near>& near, const Ranking& ranking, cam_contour_pos* pos,
                               geo_point* foot);
    // The parameter of the candidate at of near on its use.
    static geo_param candidateParam(const Near& near, int at);
    // The rule's hold as it weighs candidates in travel: what it holds and how squarely p lies
    // across that, where it has been weighed.
    struct Rule {
        double best = std::numeric_limits<double>::infinity(), bestAlong = 0;
        bool found = false, alongKnown = false;
        cam_contour_pos pos{};
        geo_point foot{};
        // Weighs the candidate at k of n, for p.
        void weigh(const geo_point& p, const Near& n, int k);
        // What it holds, into at and point; false where it holds nothing.
        bool answer(cam_contour_pos* at, geo_point* point) const;
    };
    // The rule (cam_uses_nearest_point with use ends) over the uses of the items weighed, given
    // in travel order, from the candidates found for them: the kernel's own for each use.
    static bool ruleAnswer(const geo_point& p, const std::vector<const Near*>& weighed, cam_contour_pos* pos,
                           geo_point* foot);
    // The item of a use with an edge, at its place in travel.
    static Item itemOf(cam_edge_use* use, int order);

    void buildOnce() const;
    // The nodes over the items [first, first + count), in travel order; each node's strip is set
    // once its children's are.
    int build(int first, int count) const;
    // The distance of the nearest candidate, and into near (among others) every item whose box
    // lies within the first reach of it, the reach widened by the tolerance; a negative answer
    // as soon as a candidate comes nearer than the limit. The items already in near (weighed
    // and none nearer than the limit) start the search: the walk skips them, and their
    // nearest candidate bounds it from the first node on. Every candidate in near is ranked.
    double nearestWithin(const geo_point& p, double tol, double limit, std::vector<Near>& near,
                         Ranking& ranking) const;
    // The items whose boxes come within reach of p with their candidates, and the distances of
    // those candidates.
    void within(const geo_point& p, double reach, std::vector<Near>& items, std::vector<double>& dists) const;
    // Whether the rule, holding a candidate at or after the item from in travel no farther from p
    // than the ceiling, could go on to hold one beyond it: true where a candidate within
    // kClimbBand tolerances below the ceiling is first replaced by one beyond (or where a
    // distance of no number is met).
    bool climbsPast(const geo_point& p, int from, double ceiling) const;
    // Whether the first candidate after the one at of held, in travel, that the rule takes over
    // it lies beyond the ceiling (false where none does).
    bool replacedBeyond(const geo_point& p, const Near& held, int at, double ceiling) const;

    // A candidate of the rule: its item with every candidate of it, its place among them and its
    // distance from the point asked about.
    struct Held {
        Near near;
        int at;
        double distance;
    };
    // Visits the items from first to last (exclusive) in travel, or backwards, that come within
    // the bound of p, the bound asked again at every node; stops at the first visit that answers
    // true (and answers true).
    template <class Bound, class Visit>
    bool walkInTravel(const geo_point& p, int first, int last, bool backwards, Bound bound, Visit visit) const;
    // The first candidate in travel no farther from p than the level, after the one first holds
    // (from the start where its place is -1), into first; false where none is, or a distance of
    // no number comes first.
    bool firstWithin(const geo_point& p, double level, Held& first) const;
    // Whether the rule takes the candidate whatever it holds then: every earlier candidate lies
    // more than a tolerance farther, or within one and met less squarely. False also where more
    // than kHeldChecks candidates come that near.
    bool takenWhateverHeld(const geo_point& p, const Held& taken) const;
    // The rule's answer holding the candidate, from there on in travel: the uses farther than
    // what it holds and a tolerance are passed over a node at a time.
    void ruleFrom(const geo_point& p, const Held& held, cam_contour_pos* pos, geo_point* foot) const;
    // The rule's answer from a candidate about the nearest it takes whatever it held before
    // (none where no such candidate is found among the first met within a few levels above the
    // nearest): where the chain of near ties runs long, the rule's walk down to the nearest
    // settles it before the chain's end, and the uses about the far end need no weighing.
    std::optional<outcome> answerFromEntry(const geo_point& p, double nearest, cam_contour_pos* pos,
                                           geo_point* foot) const;

    const cam_contour* contour_;
    // The last question and its answer: the untangling asks the middle of a stretch once for
    // the vertex at each end of it, one question after the other.
    struct Answer {
        geo_point p;
        double limit;
        double least;
        outcome result;
        cam_contour_pos pos;
        geo_point foot;
        bool concluded;
        double key;
        int kind;
        bool conclusion;
    };
    outcome answer(const geo_point* p, double limit, cam_contour_pos* pos, geo_point* foot, const cam_edge_use* hint,
                   double least) const;
    // A question before the tree: the uses are walked once, and the kernel weighs only those
    // whose boxes come within reach of the nearest candidate so far, beginning with the use the
    // hint comes from. Without a hint, or where the uses weighed leave the answer open, every
    // use is weighed.
    outcome walkedAnswer(const geo_point* p, double limit, cam_contour_pos* pos, geo_point* foot,
                         const cam_edge_use* hint) const;
    // The answer from the items found near p (their candidates ranked) and the nearest
    // candidate's distance among them; the tree widens the search where the chain of near ties
    // reaches beyond them, else no answer comes.
    std::optional<outcome> answerFromNear(const geo_point& p, double nearest, const std::vector<Near>& near,
                                          const Ranking& ranking, bool tree, cam_contour_pos* pos,
                                          geo_point* foot) const;
    // Whether a candidate of the uses sharing the hint's source, or of their neighbours, lies
    // nearer p than the limit; those items, once each, with their candidates into near.
    bool hintNearer(const geo_point& p, double limit, const cam_edge_use* hint, std::vector<Near>& near) const;
    // The same for the item of the last answer and its neighbours in travel, where p lies no
    // farther from the last point asked about than that point from its answer: questions
    // without a hint come in travel too (points along a ring), and a search begun there meets
    // the reach of the nearest at once instead of walking down from the root.
    bool lastAnswerNearer(const geo_point& p, double limit, std::vector<Near>& near) const;
    // Keeps the item of an answer found at p, when it is among those weighed, for the next
    // question without a hint.
    void keepAnswered(const geo_point& p, const cam_contour_pos& pos, const geo_point& foot,
                      const std::vector<Near>& near) const;

    mutable bool answered_ = false;
    mutable Answer last_ = {};
    mutable int asked_ = 0;
    mutable bool built_ = false;
    mutable std::vector<Item> items_;
    mutable std::vector<Node> nodes_;
    // The largest coordinate of the items' boxes.
    mutable double scale_ = 0;
    // The leaf holding each item.
    mutable std::vector<int> leafOf_;
    // Each item's stamp: the last search that began with it among its seeds.
    mutable std::vector<unsigned> stamped_;
    mutable unsigned stamp_ = 0;
    // The items by their uses' sources (else the uses): an open table (of a power of two slots,
    // empty ones of no source) of each source's first and last item in travel, and each item's
    // next one sharing its source (-1 at the last): made in one pass, where sorting the
    // sources took a fifth of building the tree.
    struct SourceSlot {
        const cam_edge_use* source;
        int first, last;
    };
    mutable std::vector<SourceSlot> sourceSlots_;
    mutable std::vector<int> sameSource_;
    // The slot of the source in the table: its own, or the empty one where it would go.
    SourceSlot& slotOf(const cam_edge_use* source) const;
    // The source looked up last, and its first item (-1: none).
    mutable const cam_edge_use* lastSource_ = nullptr;
    mutable int lastFirst_ = -1;
    // The item of the last answer found through the tree, and the point asked about; -1 before.
    mutable int lastItem_ = -1;
    mutable geo_point lastAsked_ = {};
    mutable double lastDistance2_ = 0;
};
