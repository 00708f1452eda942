// Drawn elements as segments, and the chaining of segments into runs. The
// grid and hash behind the crossing test and the chaining must give exactly
// the answers of the pairwise scans written out here.

#include "terrain/SelectionSegments.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <optional>
#include <random>
#include <vector>

#include "APIOperations.h"
#include "ElementFixture.h"
#include "HostFixture.h"
#include "terrain/CurveUtils.h"

namespace LV_TEST_UNIT {

namespace {

constexpr double Pi = std::numbers::pi;

// Creates the line in the simulated host as well, so the returned copy carries the header that
// later identifies it in the sources list.
API_Element Line(double x0, double y0, double x1, double y1)
{
    API_Element e = Blank(API_LineID);
    e.line.begin = {x0, y0};
    e.line.end = {x1, y1};
    EXPECT_EQ(HostCreateElement(&e, nullptr), NoError);
    return e;
}

// Serves circles and arcs alike, the type deciding which. A ratio other than 1 makes the element
// elliptic, and the tests pass equal angles for a whole circle.
API_Element Arc(Int32 type, API_Coord centre, double radius, double from, double to,
                double ratio = 1.0)
{
    API_Element e = Blank(type);
    e.arc.origin = centre;
    e.arc.radius = radius;
    e.arc.axisRatio = ratio;
    e.arc.begAngle = from;
    e.arc.endAngle = to;
    EXPECT_EQ(HostCreateElement(&e, nullptr), NoError);
    return e;
}

// Coordinates from 1, contour ends after a leading 0.
API_Element Polyline(const std::vector<API_Coord>& coords, const std::vector<Int32>& ends,
                     const std::vector<API_PolyArc>& arcs)
{
    API_Element e = Blank(API_PolyLineID);
    // The counts leave out the leading entries added below. Eight coordinates and two contours are
    // announced as 8 and 2, although the handles then hold nine and three items.
    e.polyLine.poly = {Int32(coords.size()), Int32(ends.size()), Int32(arcs.size())};
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    std::vector<API_Coord> all{{0, 0}};
    all.insert(all.end(), coords.begin(), coords.end());
    std::vector<Int32> allEnds{0};
    allEnds.insert(allEnds.end(), ends.begin(), ends.end());
    memo.coords = NewHandle(all);
    memo.contourEnds = NewHandle(allEnds);
    memo.arcs = NewHandle(arcs);
    EXPECT_EQ(HostCreateElement(&e, &memo), NoError);
    // The handles belong to this function and are freed once the host has created the element.
    // Without this the leak check in TearDown would report them.
    HostDisposeElementMemo(&memo);
    return e;
}

// Nodes from 0 with their directions.
API_Element Spline(const std::vector<API_Coord>& nodes, const std::vector<API_SplineDir>& dirs,
                   bool closed)
{
    API_Element e = Blank(API_SplineID);
    e.spline.closed = closed;
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    memo.coords = NewHandle(nodes);
    memo.bezierDirs = NewHandle(dirs);
    EXPECT_EQ(HostCreateElement(&e, &memo), NoError);
    HostDisposeElementMemo(&memo);
    return e;
}

std::vector<TQ_Segment2D> Items(const TQ_List<TQ_Segment2D>& list)
{
    std::vector<TQ_Segment2D> out;
    for (Int32 i = 0; i < list.Count(); ++i) out.push_back(list[i]);
    return out;
}

double Length(const TQ_Segment2D& s)
{
    return std::hypot(s.x1 - s.x0, s.y1 - s.y0);
}

// The test has a direction: the end of a must meet the start of b, each axis within the tolerance.
// Two segments that share a point but run against each other do not count as joined.
bool Joined(const TQ_Segment2D& a, const TQ_Segment2D& b, double tolerance = 1e-9)
{
    return std::fabs(a.x1 - b.x0) < tolerance && std::fabs(a.y1 - b.y0) < tolerance;
}

// Stands in for the dialog that asks how to cut curves. Answering false means the user cancelled.
bool Cancel(CurveDivision&)
{
    return false;
}

class SelectionSegmentsTest : public HostTest {
protected:
    void TearDown() override
    {
        // The lists hold host-side memory, so they are destroyed before leaks are counted. The
        // references segments and sources dangle from here on and must not be used after this
        // line.
        lists.reset();
        ExpectNoLeaks();
    }

    // Both outputs are emptied first, so several conversions in one test do not add up. The
    // division reads as by count or not, chord length, chord count: {true, 1.0, 36} cuts into 36
    // chords, {false, 1.0, 36} into chords of length 1.
    Int32 Convert(const std::vector<API_Element>& selected,
                  CurveDivision division = {true, 1.0, 36}, CurveDivisionQuestion ask = nullptr)
    {
        SelectElements(selected);
        segments.Clear();
        sources.Clear();
        return ConvertSelectionToPolylines(true, false, division, ask, segments, sources);
    }

    struct Lists {
        TQ_List<TQ_Segment2D> segments;
        TQ_List<API_Elem_Head> sources;
    };
    // Held in an optional so that TearDown can destroy the lists early. It must stay declared
    // before the two references, because members are initialised in declaration order and the
    // references bind to its contents.
    std::optional<Lists> lists{std::in_place};
    TQ_List<TQ_Segment2D>& segments = lists->segments;
    TQ_List<API_Elem_Head>& sources = lists->sources;
};

TEST_F(SelectionSegmentsTest, ALineCrossingAnEarlierOneIsLeftOutButListed)
{
    const API_Element a = Line(0, 0, 10, 0);
    const API_Element b = Line(5, -5, 5, 5);    // crosses a
    const API_Element c = Line(10, 0, 10, 10);  // shares a's end
    // b meets a at (5, 0), inside both, and is dropped. c only touches a at the shared end (10,
    // 0), which is no crossing, so it stays as the second segment. The sources still name all
    // three elements.
    ASSERT_EQ(Convert({a, b, c}), 1);
    const auto out = Items(segments);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].x1, 10);
    EXPECT_EQ(out[1].y1, 10);
    EXPECT_EQ(sources.Count(), 3);
}

TEST_F(SelectionSegmentsTest, CirclesAndArcsAreCutByCountOrByLength)
{
    // The start-up options cut a whole circle into 36 chords, end to end.
    ASSERT_EQ(Convert({Arc(API_CircleID, {0, 0}, 5, 0, 0)}), 1);
    auto out = Items(segments);
    ASSERT_EQ(out.size(), 36u);
    for (size_t i = 0; i + 1 < out.size(); ++i) EXPECT_TRUE(Joined(out[i], out[i + 1]));
    EXPECT_TRUE(Joined(out.back(), out.front()));
    EXPECT_EQ(sources.Count(), 1);

    struct Row {
        const char* name;
        double radius, sweep, length;
        size_t chords;
        double last;  // length of the last chord
    };
    // For the first row a chord of length 1 on radius 10 spans 2 asin(0.05), about 0.10004
    // radians. Ten of them cover 1.0004 of the 1.05, and the remaining 0.0496 gives an eleventh
    // chord about 0.496 long. In the last row a half turn leaves a quarter turn, whose chord on
    // radius 1 is the square root of 2.
    const Row rows[] = {
        // 2 asin(1 / 20) per chord: 10 chords and a shorter one.
        {"long arc", 10, 1.05, 1.0, 11, 2 * 10 * std::sin((1.05 - 10 * 2 * std::asin(0.05)) / 2)},
        {"arc shorter than a chord", 10, 0.05, 1.0, 0, 0},
        {"no length cuts nothing", 10, 1.0, 0.0, 0, 0},
        {"negative length cuts nothing", 10, 1.0, -1.0, 0, 0},
        // Longer than the diameter: half turns.
        {"chord beyond the diameter", 1, 1.5 * Pi, 5.0, 2, std::sqrt(2.0)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(Convert({Arc(API_ArcID, {0, 0}, row.radius, 0.5, 0.5 + row.sweep)},
                          {false, row.length, 36}),
                  1);
        out = Items(segments);
        ASSERT_EQ(out.size(), row.chords);
        // One sum is enough to check four numbers, since a NaN or an infinity in any of them
        // leaves the sum not finite.
        for (const TQ_Segment2D& s : out) EXPECT_TRUE(std::isfinite(s.x0 + s.y0 + s.x1 + s.y1));
        // The rows that expect no chords leave the vector empty, and back() on an empty vector is
        // undefined.
        if (!out.empty()) {
            EXPECT_NEAR(Length(out.back()), row.last, 1e-9);
        }
    }

    // A clockwise arc steps backwards; no count cuts nothing.
    std::vector<TQ_Segment2D> chords;
    // From Pi down to 0 on radius 2 in four steps of -Pi/4: the first chord runs from (-2, 0) to
    // (-1.414, 1.414). A positive y there shows that the arc goes over the top and not round
    // below.
    SegmentArc(TQ_Arc{0, 0, Pi, 0, 2, 2, 1.0, 0}, {true, 1.0, 4}, chords);
    ASSERT_EQ(chords.size(), 4u);
    EXPECT_NEAR(chords[0].x0, -2, 1e-12);
    EXPECT_NEAR(chords[0].y1, std::sqrt(2.0), 1e-12);
    chords.clear();
    SegmentArc(TQ_Arc{0, 0, 0, Pi, 2, 2, 1.0, 0}, {true, 1.0, 0}, chords);
    EXPECT_TRUE(chords.empty());
}

TEST_F(SelectionSegmentsTest, EllipticArcsAreLeftOutAndACancelledDialogConvertsNothing)
{
    const API_Element ellipse = Arc(API_CircleID, {0, 0}, 5, 0, 0, 0.5);
    const API_Element line = Line(20, 0, 30, 0);
    // Unlike a line dropped for crossing another, the ellipse is missing from the sources too. The
    // line's guid is therefore the one entry.
    ASSERT_EQ(Convert({ellipse, line}), 1);
    EXPECT_EQ(segments.Count(), 1);
    ASSERT_EQ(sources.Count(), 1);
    EXPECT_EQ(sources[0].guid, line.header.guid);

    // Curves ask first; a cancel converts nothing and still succeeds.
    ASSERT_EQ(Convert({Arc(API_CircleID, {0, 0}, 5, 0, 0), line}, {true, 1.0, 36}, Cancel), 1);
    EXPECT_EQ(segments.Count(), 0);
    EXPECT_EQ(sources.Count(), 0);
    // Straight lines alone do not ask.
    ASSERT_EQ(Convert({line}, {true, 1.0, 36}, Cancel), 1);
    EXPECT_EQ(segments.Count(), 1);
}

TEST_F(SelectionSegmentsTest, PolylineContoursStaySeparateAndArcEdgesAreCut)
{
    // Contour 1: a square's three sides with a repeated corner; contour 2: a
    // half circle from (20, 0) to (30, 0), then a straight edge.
    const API_Element poly =
        Polyline({{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}, {20, 0}, {30, 0}, {30, 10}}, {5, 8},
                 {{6, 7, Pi}});
    // Contour 1 holds coordinates 1 to 5 and has four edges, but the one between the repeated
    // corners has no length and gives no segment, which leaves 3. Contour 2 gives 6 chords for its
    // arc and 1 straight edge.
    ASSERT_EQ(Convert({poly}, {true, 1.0, 6}), 1);
    const auto out = Items(segments);
    ASSERT_EQ(out.size(), 3u + 6u + 1u);
    EXPECT_TRUE(Joined(out[1], out[2]));
    EXPECT_FALSE(Joined(out[2], out[3]));  // no bridge from (0, 10) to (20, 0)
    EXPECT_EQ(out[3].x0, 20);
    for (size_t i = 3; i < 9; ++i) {
        // The half circle between (20, 0) and (30, 0) has its centre at (25, 0) and radius 5, so
        // each chord must end at that distance. In the last round out[i + 1] is the straight edge,
        // which must start where the arc stops.
        EXPECT_NEAR(std::hypot((out[i].x1 - 25), out[i].y1), 5, 1e-9);
        EXPECT_TRUE(Joined(out[i], out[i + 1], 1e-9));
    }
    EXPECT_EQ(out[9].y1, 10);
    EXPECT_EQ(sources.Count(), 1);
}

TEST_F(SelectionSegmentsTest, SplinesAreCutIntoEqualChordsFromFirstToLastNode)
{
    // A quarter-circle-like open spline and a closed one.
    const API_Element open = Spline({{0, 0}, {10, 10}}, {{0, 5.5, 0}, {5.5, 0, Pi / 2}}, false);
    ASSERT_EQ(Convert({open}, {true, 1.0, 8}), 1);
    auto out = Items(segments);
    ASSERT_EQ(out.size(), 8u);
    EXPECT_EQ(out.front().x0, 0);
    EXPECT_EQ(out.back().x1, 10);
    EXPECT_EQ(out.back().y1, 10);
    for (size_t i = 0; i + 1 < out.size(); ++i) {
        EXPECT_TRUE(Joined(out[i], out[i + 1]));
        // The chords are equal only within a hundredth, unlike the end points above, which must
        // match the nodes exactly.
        EXPECT_NEAR(Length(out[i]), Length(out[0]), 0.01);
    }

    const API_Element closed =
        Spline({{0, 0}, {10, 0}, {5, 8}}, {{2, 2, -Pi / 6}, {2, 2, Pi / 2}, {2, 2, Pi}}, true);
    // Cut by length this time, so the count of 0 plays no part. The straight lines between the
    // three nodes already measure about 28.9, which is why more than 20 chords of length 1 are
    // expected.
    ASSERT_EQ(Convert({closed}, {false, 1.0, 0}), 1);
    out = Items(segments);
    ASSERT_GT(out.size(), 20u);
    EXPECT_TRUE(Joined(out.back(), out.front()));
    // A step of nothing cuts nothing rather than looping.
    ASSERT_EQ(Convert({closed}, {false, 0.0, 0}), 1);
    EXPECT_EQ(segments.Count(), 0);
    EXPECT_EQ(sources.Count(), 1);
}

TEST_F(SelectionSegmentsTest, AChordCrossingAnEarlierLineIsLeftOut)
{
    // The line runs through the circle: the two chords it crosses go.
    const API_Element line = Line(-10, 0.1, 10, 0.1);
    // Twelve chords of 30 degrees put corners at (5, 0) and (-5, 0). At height 0.1 the line misses
    // these corners and cuts just the chord above each, so 10 of 12 remain. The line is selected
    // first; as the earlier segment it is the one that stays.
    ASSERT_EQ(Convert({line, Arc(API_CircleID, {0, 0}, 5, 0, 0)}, {true, 1.0, 12}), 1);
    const auto out = Items(segments);
    ASSERT_EQ(out.size(), 1u + 10u);
    for (size_t i = 1; i < out.size(); ++i) {
        API_Coord at;
        EXPECT_FALSE(SegmentIntersection(out[0], out[i], at));
    }
}

// --- The index against the pairwise scans -----------------------------------

// The plain chaining, position by position as the list is reordered.
void ChainPlain(std::vector<TQ_Segment2D>& s)
{
    const size_t n = s.size();
    if (n < 2) return;
    // Two points are the same when both axes differ by less than 5e-5. This is not transitive: a
    // may match b and b match c while a and c are too far apart, so the order of comparisons can
    // change the result.
    auto same = [](double x0, double y0, double x1, double y1) {
        return std::fabs(x0 - x1) < 5e-5 && std::fabs(y0 - y1) < 5e-5;
    };
    auto reverse = [](TQ_Segment2D& g) {
        std::swap(g.x0, g.x1);
        std::swap(g.y0, g.y1);
    };
    // The copy is needed because erase destroys the original. The callers here move a segment
    // towards the front or leave it in place, so erasing does not shift the target position.
    auto move = [&](size_t from, size_t to) {
        const TQ_Segment2D g = s[from];
        s.erase(s.begin() + long(from));
        s.insert(s.begin() + long(to), g);
    };
    size_t front = 0;
    // First pass: a segment with two or more later segments at one of its ends is a branch and
    // goes to the front, in the order found. Earlier segments are not counted, so of three arms
    // meeting in a point only the first sees two others and moves.
    for (size_t i = 0; i + 1 < n; ++i) {
        int atStart = 0, atEnd = 0;
        for (size_t j = i + 1; j < n; ++j) {
            if (same(s[j].x0, s[j].y0, s[i].x0, s[i].y0) ||
                same(s[j].x1, s[j].y1, s[i].x0, s[i].y0))
                ++atStart;
            if (same(s[j].x0, s[j].y0, s[i].x1, s[i].y1) ||
                same(s[j].x1, s[j].y1, s[i].x1, s[i].y1))
                ++atEnd;
        }
        // Moving i forward shifts just the segments between front and i, so position i + 1 still
        // holds the next one to look at.
        if (atStart >= 2 || atEnd >= 2) move(i, front++);
    }
    // Second pass: grows runs from the segments behind the branches, which stay as they are. The
    // order of the four tests below matters. Two equal segments match at their ends and at their
    // starts, and the first test wins, so the second is reversed and put behind.
    for (size_t i = front; i + 1 < n; ++i) {
        for (size_t j = i + 1; j < n; ++j) {
            // Read anew in each round and copied, because a move to position i puts another
            // segment there and shifts this one.
            const TQ_Segment2D me = s[i];
            TQ_Segment2D& o = s[j];
            if (same(o.x1, o.y1, me.x1, me.y1)) {
                reverse(o);
                move(j, i + 1);
            } else if (same(o.x0, o.y0, me.x0, me.y0)) {
                reverse(o);
                move(j, i);
                // The loop's increment turns this into i + 1, so the scan starts over against the
                // new head of the run.
                j = i;
            } else if (same(o.x1, o.y1, me.x0, me.y0)) {
                // The segment ends where the run begins. If i to j already chain head to tail, it
                // closes a ring and must stay: moving it to the front would only rotate the ring,
                // the next last segment would match again, and the loop would not end.
                bool run = true;
                for (size_t k = i; k < j && run; ++k)
                    run = same(s[k].x1, s[k].y1, s[k + 1].x0, s[k + 1].y0);
                if (!run) {
                    move(j, i);
                    j = i;
                }
            } else if (j != i + 1 && same(o.x0, o.y0, me.x1, me.y1)) {
                // Follows in the right direction already, so it is moved without reversing. One
                // that already lies at i + 1 is left out by the condition.
                move(j, i + 1);
            }
        }
    }
}

// Compares order and coordinates with exact equality and no tolerance: the indexed versions may
// not even swap two segments or flip one.
void ExpectSame(const std::vector<TQ_Segment2D>& a, const std::vector<TQ_Segment2D>& b)
{
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        ASSERT_TRUE(a[i].x0 == b[i].x0 && a[i].y0 == b[i].y0 && a[i].x1 == b[i].x1 &&
                    a[i].y1 == b[i].y1)
            << "at " << i;
}

TEST_F(SelectionSegmentsTest, TheGridKeepsWhatThePairwiseScanKeeps)
{
    for (unsigned seed = 1; seed <= 30; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        std::uniform_int_distribution<int> grid(0, 12);
        std::uniform_real_distribution<double> real(-50, 50);
        std::vector<TQ_Segment2D> candidates;
        TQ_List<TQ_Segment2D> plain;
        TQ_List<TQ_Segment2D> indexed;
        // Both lists start with the same segments, so the index must also take in what it did not
        // add itself.
        for (int i = 0; i < 40; ++i) {  // already in the list
            const TQ_Segment2D s{double(grid(random)), double(grid(random)), double(grid(random)),
                                 double(grid(random))};
            if (!SegmentCrossesAny(s, plain)) {
                plain.Insert(s, -1);
                indexed.Insert(s, -1);
            }
        }
        for (int i = 0; i < 400; ++i) {
            // The 13 values of grid give kind 0 in 4 cases and each other kind in 3, so about 6 of
            // 13 candidates are short ones.
            const int kind = grid(random) % 4;
            TQ_Segment2D s;
            if (kind == 0)  // long, over many cells
                s = {real(random), real(random), real(random), real(random)};
            else if (kind == 1)  // on the lattice: shared ends, touching, collinear
                s = {double(grid(random)), double(grid(random)), double(grid(random)),
                     double(grid(random))};
            else {  // short
                const double x = real(random) / 4, y = real(random) / 4;
                s = {x, y, x + real(random) / 50, y + real(random) / 50};
            }
            candidates.push_back(s);
        }
        // The list grows during the scan, so a candidate is also tested against the candidates
        // kept before it. The grid has to register each segment it keeps in the same way.
        for (const TQ_Segment2D& s : candidates)
            if (!SegmentCrossesAny(s, plain)) plain.Insert(s, -1);
        AppendUncrossedSegments(candidates, indexed);
        ExpectSame(Items(indexed), Items(plain));
    }
}

TEST_F(SelectionSegmentsTest, TheHashChainsAsThePairwiseScan)
{
    for (unsigned seed = 1; seed <= 1000; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        // Lattices of 2 by 2 up to 6 by 6 points for 5 to 44 segments. The small ones force many
        // shared ends, and with them branches, rings and duplicates.
        const int side = 2 + int(seed % 5);
        std::uniform_int_distribution<int> point(0, side * side - 1);
        std::uniform_int_distribution<int> coin(0, 9);
        // A nudged point stays within the 5e-5 of its lattice point, but two nudged in opposite
        // directions can lie up to 8e-5 apart and no longer match.
        std::uniform_real_distribution<double> jitter(-4e-5, 4e-5);
        std::vector<TQ_Segment2D> input;
        const int n = 5 + int(seed % 40);
        // Shared lattice points, some nudged within (or just beyond) the
        // tolerance.
        auto at = [&](int p, double& x, double& y) {
            x = p % side;
            y = p / side;
            if (coin(random) == 0) {
                x += jitter(random);
                y += jitter(random);
            }
        };
        while (int(input.size()) < n) {
            const int a = point(random), b = point(random);
            // Segments from a point to itself pass in about one case of ten. Both their ends match
            // the same neighbours, which exercises the order of the tests.
            if (a == b && coin(random) != 0) continue;  // a few of no length
            TQ_Segment2D s;
            at(a, s.x0, s.y0);
            at(b, s.x1, s.y1);
            input.push_back(s);
        }
        std::vector<TQ_Segment2D> expected = input;
        ChainPlain(expected);
        TQ_List<TQ_Segment2D> list;
        for (const TQ_Segment2D& s : input) list.Insert(s, -1);
        ChainSegments(list);
        ExpectSame(Items(list), expected);
    }
}

TEST_F(SelectionSegmentsTest, ARingChainsHeadToTailAndBranchesStayInFront)
{
    // A square ring, shuffled and partly reversed.
    TQ_List<TQ_Segment2D> ring;
    for (const TQ_Segment2D& s :
         std::vector<TQ_Segment2D>{{1, 1, 1, 0}, {0, 0, 1, 0}, {0, 1, 1, 1}, {0, 0, 0, 1}})
        ring.Insert(s, -1);
    // By the pairwise rules (0,0)-(1,0) is reversed and put behind the first segment, then
    // (0,1)-(1,1) goes in front of it. The last one, (0,0)-(0,1), closes the ring and stays where
    // it is.
    ChainSegments(ring);
    auto out = Items(ring);
    ASSERT_EQ(out.size(), 4u);
    // The modulo compares the last segment with the first, so the ring must close as well.
    for (size_t i = 0; i < 4; ++i) EXPECT_TRUE(Joined(out[i], out[(i + 1) % 4])) << i;

    // A star of three arms at (0, 0) and a separate line: the first arm
    // touches two later ones at the centre and goes in front.
    TQ_List<TQ_Segment2D> star;
    for (const TQ_Segment2D& s : std::vector<TQ_Segment2D>{
             {0, 0, 1, 0}, {5, 5, 6, 5}, {0, 1, 0, 0}, {0, 0, -1, 0}, {6, 5, 7, 5}})
        star.Insert(s, -1);
    ChainSegments(star);
    out = Items(star);
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(out[0].x1, 1);  // the branch, untouched
    // The remaining runs: (5,5)-(6,5)-(7,5) and (0,1)-(0,0)-(-1,0).
    EXPECT_TRUE(Joined(out[1], out[2]));
    EXPECT_FALSE(Joined(out[2], out[3]));
    EXPECT_TRUE(Joined(out[3], out[4]));
}

}  // namespace

}  // namespace LV_TEST_UNIT
