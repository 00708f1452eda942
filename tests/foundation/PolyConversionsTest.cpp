#include "foundation/PolyConversions.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "APIOperations.h"
#include "HostFixture.h"
#include "foundation/PlaneGeometry.h"

namespace LV_TEST_UNIT {

namespace {

constexpr double Pi = std::numbers::pi;
constexpr double Near = 1e-9;

struct Pt {
    double x, y;
};

// A closed polygon of straight edges, then the listed edges made arcs of the
// given sweeps between their vertices.
TQ_Poly Shape(const std::vector<Pt>& points, const std::vector<std::pair<Int32, double>>& arcs)
{
    TQ_Poly poly;
    for (const Pt& p : points) poly.vertices.Insert(API_Coord{p.x, p.y}, -1);
    for (size_t i = 0; i < points.size(); ++i) poly.edges.Insert(TQ_Poly::Straight, -1);
    const Int32 n = poly.vertices.Count();
    for (const auto& [edge, sweep] : arcs) {
        TQ_Arc arc;
        ArcFromChordAndAngle(arc, poly.vertices[edge], poly.vertices[(edge + 1) % n], sweep);
        poly.arcs.Insert(arc, -1);
        poly.edges[edge] = poly.arcs.Count() - 1;
    }
    poly.clockwise = poly.Area() > 0 ? 1 : 0;
    return poly;
}

// A square with a half-circle bulge on its right edge, and a hole in it
// whose last edge is an arc (the case that ends an encoding on an arc).
TQ_Poly Outer()
{
    return Shape({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{1, Pi}});
}

TQ_Poly Hole()
{
    return Shape({{3, 3}, {3, 6}, {6, 6}, {6, 3}}, {{3, -Pi / 2}});
}

// Same vertices and edges; arcs compared by what they draw.
void ExpectSamePoly(const TQ_Poly& actual, const TQ_Poly& expected, const std::string& what)
{
    SCOPED_TRACE(what);
    ASSERT_EQ(actual.vertices.Count(), expected.vertices.Count());
    ASSERT_EQ(actual.edges.Count(), expected.edges.Count());
    for (Int32 i = 0; i < expected.vertices.Count(); ++i) {
        EXPECT_NEAR(actual.vertices[i].x, expected.vertices[i].x, Near) << "vertex " << i;
        EXPECT_NEAR(actual.vertices[i].y, expected.vertices[i].y, Near) << "vertex " << i;
    }
    for (Int32 i = 0; i < expected.edges.Count(); ++i) {
        const TQ_Arc* want = expected.EdgeArc(i);
        const TQ_Arc* got = actual.EdgeArc(i);
        ASSERT_EQ(got != nullptr, want != nullptr) << "edge " << i;
        if (want == nullptr) continue;
        EXPECT_NEAR(got->cx, want->cx, 1e-7) << "edge " << i;
        EXPECT_NEAR(got->cy, want->cy, 1e-7) << "edge " << i;
        EXPECT_NEAR(got->rx, want->rx, 1e-7) << "edge " << i;
        EXPECT_NEAR(got->endAngle - got->startAngle, want->endAngle - want->startAngle, 1e-7)
            << "edge " << i;
        const API_Coord start = got->PointAt(got->startAngle);
        EXPECT_NEAR(start.x, actual.vertices[i].x, 1e-7) << "edge " << i;
        EXPECT_NEAR(start.y, actual.vertices[i].y, 1e-7) << "edge " << i;
    }
    EXPECT_EQ(actual.clockwise, expected.clockwise);
    EXPECT_NEAR(actual.Area(), expected.Area(), 1e-6);
}

std::vector<Int32> Tags(const TQ_List<TQ_CoordLong>& list)
{
    std::vector<Int32> tags;
    for (Int32 i = 0; i < list.Count(); ++i) tags.push_back(list[i].tag);
    return tags;
}

TQ_List<TQ_CoordLong> Records(const std::vector<TQ_CoordLong>& records)
{
    TQ_List<TQ_CoordLong> list;
    for (const TQ_CoordLong& r : records) list.Insert(r, -1);
    return list;
}

template <typename T>
T** HandleOf(const std::vector<T>& items)
{
    GSHandle handle = BMAllocateHandle(GSSize(items.size() * sizeof(T)), ALLOCATE_CLEAR, 0);
    if (!items.empty()) std::memcpy(*handle, items.data(), items.size() * sizeof(T));
    return reinterpret_cast<T**>(handle);
}

template <typename T>
std::vector<T> Items(T** handle)
{
    const GSSize size = BMGetHandleSize(reinterpret_cast<GSHandle>(handle));
    return std::vector<T>(*handle, *handle + size / GSSize(sizeof(T)));
}

template <typename T>
T* BlockOf(const std::vector<T>& items)
{
    GSPtr block = BMAllocatePtr(GSSize(items.size() * sizeof(T)), ALLOCATE_CLEAR, 0);
    if (!items.empty()) std::memcpy(block, items.data(), items.size() * sizeof(T));
    return reinterpret_cast<T*>(block);
}

template <typename T>
std::vector<T> BlockItems(T* block)
{
    const GSSize size = BMGetPtrSize(reinterpret_cast<GSPtr>(block));
    return std::vector<T>(block, block + size / GSSize(sizeof(T)));
}

std::vector<std::pair<Int32, double>> Sides(API_EdgeSide** handle)
{
    std::vector<std::pair<Int32, double>> sides;
    for (const API_EdgeSide& side : Items(handle)) sides.emplace_back(side.kind, side.angle);
    return sides;
}

std::vector<std::pair<Int32, bool>> Materials(API_OverriddenMaterial* block)
{
    std::vector<std::pair<Int32, bool>> materials;
    for (const API_OverriddenMaterial& m : BlockItems(block))
        materials.emplace_back(m.index, m.overridden);
    return materials;
}

API_Element Zeroed(Int32 type)
{
    API_Element element;
    std::memset(&element, 0, sizeof element);
    element.header.type = type;
    return element;
}

}  // namespace

class PolyConversionsTest : public HostTest {
protected:
    void TearDown() override { ExpectNoLeaks(); }
};

TEST_F(PolyConversionsTest, TaggedEncodingsRoundTripArcsAndHoles)
{
    // The outer contour ends on a straight edge, the hole on an arc; a
    // second outline ends the first contour on an arc.
    const TQ_Poly endsOnArc = Shape({{0, 0}, {0, 8}, {8, 8}, {8, 0}}, {{0, 1.0}, {3, Pi / 2}});
    for (Int32 mode = 0; mode <= 2; ++mode) {
        for (const TQ_Poly* first : {&endsOnArc, static_cast<const TQ_Poly*>(nullptr)}) {
            const TQ_Poly outer = first != nullptr ? *first : Outer();
            // Mode 0 keeps only an arc's centre: its arcs run counter-clockwise.
            const TQ_Poly hole =
                mode == 0 ? Shape({{3, 3}, {3, 6}, {6, 6}, {6, 3}}, {{3, Pi / 2}}) : Hole();
            TQ_List<TQ_CoordLong> list;
            ASSERT_TRUE(outer.ToCoordLongs(list, mode));
            ASSERT_TRUE(hole.ToCoordLongs(list, mode));
            TQ_HPoly read;
            ASSERT_TRUE(read.SetFromCoordLongs(list, mode));
            ASSERT_EQ(read.Count(), 2);
            const std::string what = "mode " + std::to_string(mode);
            ExpectSamePoly(read[0], outer, what + " outer");
            ExpectSamePoly(read[1], hole, what + " hole");
        }
    }
}

TEST_F(PolyConversionsTest, EncodingsTagArcsPerMode)
{
    // A triangle whose last edge is an arc, and one whose first edge is.
    const TQ_Poly last = Shape({{0, 0}, {4, 0}, {0, 4}}, {{2, 1.0}});
    const TQ_Poly first = Shape({{0, 0}, {4, 0}, {0, 4}}, {{0, -1.0}});
    struct Case {
        const TQ_Poly* poly;
        Int32 mode;
        std::vector<Int32> tags;
    };
    const Case cases[] = {
        // Mode 0 marks the contour's end also after an arc.
        {&last, 0, {15, 15, 79, 900, -1}},
        {&first, 0, {79, 900, 3015, 15, -1}},
        {&last, 1, {0, 0, 0, 2, -1}},
        {&first, 1, {0, 2, 0, 0, -1}},
        // Mode 2 repeats the closing arc's end point with -1.
        {&last, 2, {15, 15, 15, 900, 3015, 3015, -1}},
        {&first, 2, {15, 900, 3015, 3015, 15, -1}},
        // Other modes write nothing for an arc edge and end no contour.
        {&first, 7, {15, 15, 15}},
    };
    for (const Case& c : cases) {
        TQ_List<TQ_CoordLong> list;
        list.Insert(TQ_CoordLong{9, 9, 5}, -1);  // records are appended
        ASSERT_TRUE(c.poly->ToCoordLongs(list, c.mode));
        std::vector<Int32> expected = {5};
        expected.insert(expected.end(), c.tags.begin(), c.tags.end());
        EXPECT_EQ(Tags(list), expected) << "mode " << c.mode;
    }

    // The mode-1 middle point lies halfway along the arc; the contour
    // repeats its first point.
    TQ_List<TQ_CoordLong> list;
    ASSERT_TRUE(Outer().ToCoordLongs(list, 1));
    ASSERT_EQ(list.Count(), 6);
    EXPECT_NEAR(list[2].x, 15, Near);
    EXPECT_NEAR(list[2].y, 5, Near);
    EXPECT_EQ(list[5].x, 0);
    EXPECT_EQ(list[5].y, 0);

    // An open polyline gets no end mark.
    TQ_Poly open = Shape({{0, 0}, {1, 0}, {1, 1}}, {});
    open.edges.Resize(2, true);
    list.Clear();
    ASSERT_TRUE(open.ToCoordLongs(list, 1));
    EXPECT_EQ(Tags(list), (std::vector<Int32>{0, 0, 0}));
}

TEST_F(PolyConversionsTest, ReadersCloseContoursAndRefuseMalformedLists)
{
    // Every contour read is closed: a repeated first point goes, a missing
    // one is implied, and the walk stops after -1.
    TQ_Poly poly;
    ASSERT_TRUE(poly.SetFromCoordLongs(
        Records({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, -1}, {7, 7, 0}}), 1));
    EXPECT_EQ(poly.vertices.Count(), 3);
    EXPECT_EQ(poly.edges.Count(), 3);
    EXPECT_EQ(poly.clockwise, 0);
    ASSERT_TRUE(poly.SetFromCoordLongs(Records({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}}), 1));
    EXPECT_EQ(poly.edges.Count(), 3);
    EXPECT_EQ(poly.clockwise, 1);

    // A middle point as the last record closes with an arc to record 0.
    ASSERT_TRUE(poly.SetFromCoordLongs(Records({{0, 0, 0}, {2, 0, 0}, {1, -1, 2}}), 1));
    ASSERT_EQ(poly.vertices.Count(), 2);
    ASSERT_NE(poly.EdgeArc(1), nullptr);
    EXPECT_NEAR(poly.EdgeArc(1)->rx, 1, Near);
    // A middle point on the chord makes a straight edge, not an empty arc.
    ASSERT_TRUE(poly.SetFromCoordLongs(Records({{0, 0, 0}, {2, 0, 0}, {2, 1, 2}, {2, 2, 0}}), 1));
    EXPECT_EQ(poly.arcs.Count(), 0);
    EXPECT_EQ(poly.EdgeArc(1), nullptr);

    struct Bad {
        const char* what;
        Int32 mode;
        std::vector<TQ_CoordLong> records;
    };
    const Bad bad[] = {
        {"mode 1 middle point first", 1, {{1, 1, 2}, {0, 0, 0}, {2, 0, 0}}},
        {"mode 1 two middle points", 1, {{0, 0, 0}, {1, 1, 2}, {1, 2, 2}, {2, 0, 0}}},
        {"mode 0 centre first", 0, {{1, 1, 900}, {0, 0, 15}, {2, 0, 15}}},
        {"mode 0 centre after centre", 0, {{0, 0, 79}, {1, 1, 900}, {1, 2, 900}, {2, 0, 15}}},
        {"mode 2 centre without middle", 2, {{0, 0, 15}, {2, 0, 15}, {1, 0, 900}}},
        {"mode 2 centre ending on a centre",
         2,
         {{0, 0, 15}, {1, 0, 900}, {1, 1, 3015}, {1, 0, 900}, {2, 0, 3015}}},
        {"mode 2 middle point ends the contour", 2, {{0, 0, 15}, {1, 0, 900}, {1, 1, -1}}},
        {"unknown mode", 3, {{0, 0, 15}, {1, 0, 15}, {1, 1, 15}}},
    };
    for (const Bad& b : bad) {
        const TQ_List<TQ_CoordLong> list = Records(b.records);
        EXPECT_FALSE(poly.SetFromCoordLongs(list, b.mode)) << b.what;
        EXPECT_EQ(poly.vertices.Count(), 0) << b.what;
        TQ_HPoly many;
        EXPECT_FALSE(many.SetFromCoordLongs(list, b.mode)) << b.what;
        EXPECT_EQ(many.Count(), 0) << b.what;
    }

    // Several contours, and none at all.
    TQ_HPoly many;
    ASSERT_TRUE(many.SetFromCoordLongs(
        Records({{0, 0, 0}, {1, 0, 0}, {1, 1, -1}, {5, 5, 0}, {6, 5, 0}, {6, 6, -1}}), 1));
    EXPECT_EQ(many.Count(), 2);
    ASSERT_TRUE(many.SetFromCoordLongs(TQ_List<TQ_CoordLong>(), 1));
    ASSERT_EQ(many.Count(), 1);
    EXPECT_EQ(many[0].vertices.Count(), 0);
}

TEST_F(PolyConversionsTest, FlattenedArcsFollowTheSharedAngleGrid)
{
    // A half circle of radius 10 from angle 0 to pi, closed by its diameter.
    const TQ_Poly half = Shape({{10, 0}, {-10, 0}}, {{0, Pi}});
    ASSERT_EQ(half.arcs[0].startAngle, 0);
    TQ_Poly flat;
    ASSERT_TRUE(half.FlattenArcs(flat, 12, 0.001));
    // 112 pieces by the deviation; the grid step is pi / 128.
    ASSERT_EQ(flat.vertices.Count(), 129);
    EXPECT_EQ(flat.edges.Count(), 129);
    EXPECT_EQ(flat.arcs.Count(), 0);
    for (Int32 i = 1; i < 128; ++i) {
        EXPECT_NEAR(flat.vertices[i].x, 10 * std::cos(i * Pi / 128), Near) << i;
        EXPECT_NEAR(flat.vertices[i].y, 10 * std::sin(i * Pi / 128), Near) << i;
    }
    EXPECT_NEAR(flat.vertices[128].x, -10, Near);
    EXPECT_EQ(flat.clockwise, 0);

    // By count (no deviation): a clockwise quarter arc starting off the grid
    // in 12 pieces takes the multiples of pi / 32 between its ends,
    // descending.
    TQ_Arc arc{0, 0, 0.3 + Pi / 2, 0.3, 1, 1, 1.0, 0};
    TQ_Poly open;
    open.vertices.Insert(arc.PointAt(arc.startAngle), -1);
    open.edges.Insert(0, -1);
    open.arcs.Insert(arc, -1);
    open.vertices.Insert(arc.PointAt(arc.endAngle), -1);
    ASSERT_TRUE(open.FlattenArcs(flat, 12, 0));
    std::vector<double> angles;
    for (Int32 i = 1; i < flat.vertices.Count() - 1; ++i)
        angles.push_back(std::atan2(flat.vertices[i].y, flat.vertices[i].x));
    std::vector<double> expected;
    for (Int32 k = 19; k * Pi / 32 > 0.3; --k) expected.push_back(k * Pi / 32);
    ASSERT_EQ(angles.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(angles[i], expected[i], Near);
    EXPECT_EQ(flat.edges.Count(), flat.vertices.Count() - 1);

    // The grid stays put when the angles are given below 0.
    arc = TQ_Arc{0, 0, -Pi / 2, 0.1 - Pi / 2, 1, 1, 1.0, 0};
    TQ_Poly points;
    points.vertices.Insert(arc.PointAt(arc.startAngle), -1);
    ASSERT_TRUE(TQ_Poly::AppendArcPoints(points, arc, 0.05));
    ASSERT_EQ(points.vertices.Count(), 4);  // two multiples of pi / 64, the end point
    EXPECT_NEAR(std::atan2(points.vertices[1].y, points.vertices[1].x), -31 * Pi / 64, Near);

    // A step of 0, or a sweep of 0, only adds the end point; negative
    // arguments give nothing.
    points.Clear();
    ASSERT_TRUE(TQ_Poly::AppendArcPoints(points, TQ_Arc{0, 0, 1, 2, 1, 1, 1.0, 0}, 0));
    EXPECT_EQ(points.vertices.Count(), 1);
    ASSERT_TRUE(TQ_Poly::AppendArcPoints(points, TQ_Arc{0, 0, 1, 1, 1, 1, 1.0, 0}, 0.1));
    EXPECT_EQ(points.vertices.Count(), 2);
    EXPECT_EQ(points.edges.Count(), 2);
    EXPECT_FALSE(half.FlattenArcs(flat, -1, 0));
    EXPECT_FALSE(half.FlattenArcs(flat, 12, -0.5));
    EXPECT_EQ(flat.vertices.Count(), 0);

    // Huge angles end the walk along the grid.
    points.Clear();
    ASSERT_TRUE(
        TQ_Poly::AppendArcPoints(points, TQ_Arc{0, 0, 1e17, 1e17 + 100, 1, 1, 1.0, 0}, 0.1));
    EXPECT_LE(points.vertices.Count(), 1100);

    // A huge radius does not ask for unbounded memory.
    const TQ_Poly wide = Shape({{0, 0}, {1e9, 0}}, {{0, 3}});
    ASSERT_TRUE(wide.FlattenArcs(flat, 12, 1e-6));
    EXPECT_LE(flat.vertices.Count(), 2000002);
}

TEST_F(PolyConversionsTest, ElementPolygonsRoundTripPerType)
{
    // The memo layout of a closed triangle.
    API_Element record = Zeroed(API_PolyLineID);
    API_ElementMemo memo{};
    const TQ_Poly triangle = Shape({{0, 0}, {4, 0}, {0, 3}}, {});
    ASSERT_TRUE(triangle.ToElementPolygon(record, memo));
    EXPECT_EQ(record.polyLine.poly.coordCount, 4);
    EXPECT_EQ(record.polyLine.poly.contourCount, 1);
    EXPECT_EQ(record.polyLine.poly.arcCount, 0);
    EXPECT_EQ(Items(memo.vertexIds), (std::vector<Int32>{3, 1, 2, 3, 1}));
    EXPECT_EQ(Items(memo.edgeIds), (std::vector<Int32>{0, 1, 2, 3, 1}));
    EXPECT_EQ(Items(memo.contourEnds), (std::vector<Int32>{0, 4}));
    EXPECT_EQ(Items(memo.contourIds), (std::vector<Int32>{0, 1}));
    EXPECT_EQ((*memo.coords)[4].x, 0);
    EXPECT_EQ((*memo.coords)[4].y, 0);
    // An open polyline ends on its last vertex.
    TQ_Poly open = triangle;
    open.edges.Resize(2, true);
    ASSERT_TRUE(open.ToElementPolygon(record, memo));
    EXPECT_EQ(record.polyLine.poly.coordCount, 3);
    EXPECT_EQ(Items(memo.vertexIds), (std::vector<Int32>{3, 1, 2, 3}));
    EXPECT_EQ((*memo.coords)[3].y, 3);
    HostDisposeElementMemo(&memo);

    // Through the element database and back, for every kind of outline.
    const TQ_Poly outer = Outer();
    for (Int32 type : {API_WallID, API_SlabID, API_RoofID, API_MeshID, API_ZoneID, API_HatchID,
                       API_PolyLineID, API_DetailID}) {
        API_Element element = Zeroed(type);
        ASSERT_EQ(HostGetElementDefaults(&element, nullptr), NoError);
        API_ElementMemo made{};
        ASSERT_TRUE(outer.ToElementPolygon(element, made));
        Int32 coords, arcs, contours;
        ASSERT_TRUE(GetElementPolyCounts(element, coords, arcs, contours));
        EXPECT_EQ(coords, 5);
        EXPECT_EQ(arcs, 1);
        ASSERT_EQ(HostCreateElement(&element, &made), NoError);
        HostDisposeElementMemo(&made);

        TQ_Poly read;
        ASSERT_TRUE(read.SetFromElement(element.header, 0)) << type;
        ExpectSamePoly(read, outer, "type " + std::to_string(type));
        // The wanted orientation turns it; an arc keeps drawing the same
        // bulge.
        ASSERT_TRUE(read.SetFromElement(element.header, 1));
        EXPECT_EQ(read.clockwise, 1);
        EXPECT_GT(read.Area(), 0);
        EXPECT_NEAR(read.Area(), -outer.Area(), 1e-6);
    }

    // An element with a hole gives its first contour only.
    API_Element fill = Zeroed(API_HatchID);
    ASSERT_EQ(HostGetElementDefaults(&fill, nullptr), NoError);
    fill.hatch.poly = {10, 2, 1};
    API_ElementMemo memo2{};
    memo2.coords = HandleOf(std::vector<API_Coord>{{0, 0},
                                                   {0, 0},
                                                   {10, 0},
                                                   {10, 10},
                                                   {0, 10},
                                                   {0, 0},
                                                   {3, 3},
                                                   {3, 6},
                                                   {6, 6},
                                                   {6, 3},
                                                   {3, 3}});
    memo2.contourEnds = HandleOf(std::vector<Int32>{0, 5, 10});
    memo2.arcs = HandleOf(std::vector<API_PolyArc>{{7, 8, 1.0}});
    ASSERT_EQ(HostCreateElement(&fill, &memo2), NoError);
    HostDisposeElementMemo(&memo2);
    TQ_Poly read;
    ASSERT_TRUE(read.SetFromElement(fill.header, 0));
    EXPECT_EQ(read.vertices.Count(), 4);
    EXPECT_EQ(read.edges.Count(), 4);
    EXPECT_EQ(read.arcs.Count(), 0);
    EXPECT_EQ(read.clockwise, 0);
}

TEST_F(PolyConversionsTest, PerEdgePartsFollowTheNewEdgeCount)
{
    // Three side records and two materials become E + 2 = 6 entries each;
    // the added ones repeat entry 1.
    API_Element slab = Zeroed(API_SlabID);
    ASSERT_EQ(HostGetElementDefaults(&slab, nullptr), NoError);
    API_ElementMemo memo{};
    memo.edgeSides = HandleOf(std::vector<API_EdgeSide>{{0, 0.0}, {1, 0.5}, {2, 0.25}});
    memo.edgeMaterials = BlockOf(std::vector<API_OverriddenMaterial>{{0, false}, {7, true}});
    ASSERT_TRUE(Outer().ToElementPolygon(slab, memo));
    using Side = std::pair<Int32, double>;
    using Material = std::pair<Int32, bool>;
    EXPECT_EQ(Sides(memo.edgeSides),
              (std::vector<Side>{{0, 0.0}, {1, 0.5}, {2, 0.25}, {1, 0.5}, {1, 0.5}, {1, 0.5}}));
    EXPECT_EQ(
        Materials(memo.edgeMaterials),
        (std::vector<Material>{{0, false}, {7, true}, {7, true}, {7, true}, {7, true}, {7, true}}));

    // The host keeps them with the element.
    ASSERT_EQ(HostCreateElement(&slab, &memo), NoError);
    HostDisposeElementMemo(&memo);
    ASSERT_EQ(HostGetElementMemo(slab.header.guid, &memo, APIMemoMask_Polygon), NoError);
    EXPECT_EQ(Sides(memo.edgeSides).size(), 6u);
    EXPECT_EQ(Materials(memo.edgeMaterials)[5], (Material{7, true}));

    // A triangle keeps the first five; absent parts stay absent.
    const TQ_Poly triangle = Shape({{0, 0}, {4, 0}, {0, 3}}, {});
    ASSERT_TRUE(triangle.ToElementPolygon(slab, memo));
    EXPECT_EQ(Sides(memo.edgeSides),
              (std::vector<Side>{{0, 0.0}, {1, 0.5}, {2, 0.25}, {1, 0.5}, {1, 0.5}}));
    EXPECT_EQ(Materials(memo.edgeMaterials).size(), 5u);
    HostDisposeElementMemo(&memo);
    API_ElementMemo bare{};
    ASSERT_TRUE(triangle.ToElementPolygon(slab, bare));
    EXPECT_EQ(bare.edgeSides, nullptr);
    EXPECT_EQ(bare.edgeMaterials, nullptr);
    HostDisposeElementMemo(&bare);

    // Memory running out for either part leaves the memo as it was.
    for (int nth : {6, 7}) {
        API_ElementMemo kept{};
        kept.edgeSides = HandleOf(std::vector<API_EdgeSide>{{3, 1.0}});
        kept.edgeMaterials = BlockOf(std::vector<API_OverriddenMaterial>{{4, true}});
        host.Mem().FailNthAllocation(nth);
        EXPECT_FALSE(triangle.ToElementPolygon(slab, kept)) << nth;
        EXPECT_EQ(Sides(kept.edgeSides), (std::vector<Side>{{3, 1.0}})) << nth;
        EXPECT_EQ(Materials(kept.edgeMaterials), (std::vector<Material>{{4, true}})) << nth;
        EXPECT_EQ(kept.coords, nullptr) << nth;
        HostDisposeElementMemo(&kept);
    }
}

TEST_F(PolyConversionsTest, ElementReadersRefuseWhatTheMemoCannotBack)
{
    // The right counts for this memo are 4 coordinates, 1 contour, 1 arc.
    auto memoOf = [] {
        API_ElementMemo memo{};
        memo.coords = HandleOf(std::vector<API_Coord>{{0, 0}, {0, 0}, {4, 0}, {4, 4}, {0, 0}});
        memo.contourEnds = HandleOf(std::vector<Int32>{0, 4});
        memo.arcs = HandleOf(std::vector<API_PolyArc>{{2, 3, 1.0}});
        return memo;
    };
    struct Case {
        const char* what;
        API_Polygon counts;
        bool nullCoords;
        bool ok;
    };
    const Case cases[] = {
        {"fitting counts", {4, 1, 1}, false, true},
        {"more coordinates than the handle", {5, 1, 1}, false, false},
        {"more contours than the handle", {4, 2, 1}, false, false},
        {"more arcs than the handle", {4, 1, 2}, false, false},
        {"negative count", {-1, 1, 1}, false, false},
        {"coordinates without a handle", {4, 1, 1}, true, false},
    };
    for (const Case& c : cases) {
        API_Element element = Zeroed(API_PolyLineID);
        element.polyLine.poly = c.counts;
        API_ElementMemo memo = memoOf();
        if (c.nullCoords) BMKillHandle(reinterpret_cast<GSHandle*>(&memo.coords));
        TQ_Poly poly = Outer();
        EXPECT_EQ(poly.SetFromElementMemo(element, memo), c.ok) << c.what;
        EXPECT_EQ(poly.vertices.Count(), c.ok ? 3 : 0) << c.what;
        HostDisposeElementMemo(&memo);
    }

    // Coordinates that run out before the contour's end leave an open chain
    // whose flag follows its own area, not the polygon's earlier contents.
    API_Element element = Zeroed(API_PolyLineID);
    element.polyLine.poly = {4, 1, 0};
    API_ElementMemo memo = memoOf();
    (*memo.contourEnds)[1] = 9;
    (*memo.coords)[4] = {0, 4};
    TQ_Poly poly = Shape({{0, 0}, {0, 1}, {1, 1}}, {});
    ASSERT_EQ(poly.clockwise, 1);
    ASSERT_TRUE(poly.SetFromElementMemo(element, memo));
    EXPECT_EQ(poly.vertices.Count(), 4);
    EXPECT_EQ(poly.edges.Count(), 3);
    EXPECT_EQ(poly.clockwise, 0);
    // A type without a polygon is refused both ways.
    const API_Element hotspot = Zeroed(API_HotspotID);
    EXPECT_FALSE(poly.SetFromElementMemo(hotspot, memo));
    API_Element hotspotCopy = hotspot;
    EXPECT_FALSE(Outer().ToElementPolygon(hotspotCopy, memo));
    EXPECT_NE(memo.coords, nullptr);
    HostDisposeElementMemo(&memo);

    // Host errors, an unknown element, an element type without polygon.
    API_Element point = Zeroed(API_HotspotID);
    ASSERT_EQ(HostGetElementDefaults(&point, nullptr), NoError);
    ASSERT_EQ(HostCreateElement(&point, nullptr), NoError);
    EXPECT_FALSE(poly.SetFromElement(point.header, 0));
    API_Elem_Head unknown{};
    EXPECT_FALSE(poly.SetFromElement(unknown, 0));
    API_Element fill = Zeroed(API_HatchID);
    ASSERT_EQ(HostGetElementDefaults(&fill, nullptr), NoError);
    API_ElementMemo made{};
    ASSERT_TRUE(Outer().ToElementPolygon(fill, made));
    ASSERT_EQ(HostCreateElement(&fill, &made), NoError);
    HostDisposeElementMemo(&made);
    host.Failures().FailNthCall("HostGetElementMemo", 1, APIERR_MEMFULL);
    EXPECT_FALSE(poly.SetFromElement(fill.header, 0));
    EXPECT_EQ(poly.vertices.Count(), 0);
    host.Failures().FailNthCall("HostGetElement", 1, APIERR_GENERAL);
    EXPECT_FALSE(poly.SetFromElement(fill.header, 0));
    EXPECT_TRUE(poly.SetFromElement(fill.header, 0));

    // A polygon that is not one, and memory running out, leave the memo as
    // it was.
    TQ_Poly single;
    single.vertices.Insert(API_Coord{1, 1}, -1);
    API_Element line = Zeroed(API_PolyLineID);
    API_ElementMemo kept = memoOf();
    EXPECT_FALSE(single.ToElementPolygon(line, kept));
    host.Mem().FailNthAllocation(4);
    EXPECT_FALSE(Outer().ToElementPolygon(line, kept));
    EXPECT_EQ(line.polyLine.poly.coordCount, 0);
    EXPECT_EQ(BMGetHandleSize(reinterpret_cast<GSHandle>(kept.coords)),
              GSSize(5 * sizeof(API_Coord)));
    HostDisposeElementMemo(&kept);
}

TEST_F(PolyConversionsTest, HostPolygonDataFromPolygonsAndTaggedPoints)
{
    // The outline with its arc as the last edge, clockwise.
    const TQ_Poly poly = Shape({{0, 0}, {0, 10}, {10, 10}, {10, 0}}, {{3, -Pi / 2}});
    ASSERT_EQ(poly.clockwise, 1);
    Geometry::Polygon2DData fromPoly{};
    ASSERT_TRUE(PolyToPolygon2DData(fromPoly, poly));
    EXPECT_EQ(fromPoly.nVertices, 5);
    EXPECT_EQ(fromPoly.nContours, 1);
    EXPECT_EQ((*fromPoly.contourEnds)[1], 5);
    ASSERT_EQ(fromPoly.nArcs, 1);
    EXPECT_TRUE(fromPoly.status & Geometry::Polygon2DData_Oriented);
    EXPECT_TRUE(fromPoly.status & Geometry::Polygon2DData_BoxComputed);
    // The arc bulges below y = 0 by the sagitta of a quarter circle.
    const double radius = 10 / std::sqrt(2.0);
    EXPECT_NEAR(fromPoly.boundBox.yMin, 5 - radius, 1e-9);
    // Run counter-clockwise: the arc now turns by +pi / 2.
    const Geometry::PolyArcRec arc = (*fromPoly.arcs)[1];
    EXPECT_NEAR(arc.arcAngle, Pi / 2, 1e-9);
    EXPECT_EQ(arc.endIndex, arc.begIndex + 1);
    const API_Coord begin = (*fromPoly.vertices)[arc.begIndex];
    EXPECT_NEAR(begin.x, 0, Near);
    EXPECT_NEAR(begin.y, 0, Near);
    for (Int32 i = 0; i <= fromPoly.nVertices; ++i) {
        UInt32 info;
        std::memcpy(&info, *fromPoly.vertexInfos + 4 * i, 4);
        EXPECT_EQ(info, 0x20202020u);
        std::memcpy(&info, *fromPoly.edgeInfos + 4 * i, 4);
        EXPECT_EQ(info, 0x20202020u);
    }

    // The same outline as tagged points (arc: marker 1, middle, end) gives
    // the same data, whichever way it runs.
    const double m = 5 - radius;
    Geometry::Polygon2DData fromPoints{};
    ASSERT_TRUE(CoordLongsToPolygon2DData(
        fromPoints,
        Records(
            {{0, 0, 0}, {5, 5, 1}, {5, m, 2}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, -1}})));
    EXPECT_TRUE(SamePolygon2DData(fromPoly, fromPoints));
    EXPECT_TRUE(SamePolygon2DData(fromPoints, fromPoly));
    // The mirrored bulge is another shape.
    Geometry::Polygon2DData mirrored{};
    ASSERT_TRUE(CoordLongsToPolygon2DData(mirrored, Records({{0, 0, 0},
                                                             {5, 5, 1},
                                                             {5, 10 - m, 2},
                                                             {10, 0, 0},
                                                             {10, 10, 0},
                                                             {0, 10, 0},
                                                             {0, 0, -1}})));
    EXPECT_FALSE(SamePolygon2DData(fromPoly, mirrored));

    Geometry::Polygon2DData copy{};
    ASSERT_TRUE(CopyToPolygon2DData(copy, fromPoly));
    EXPECT_TRUE(SamePolygon2DData(copy, fromPoly));
    ASSERT_TRUE(CopyToPolygon2DData(copy, mirrored));  // the old contents go
    EXPECT_TRUE(SamePolygon2DData(copy, mirrored));

    // Counts or positions that differ.
    Geometry::Polygon2DData square{};
    ASSERT_TRUE(PolyToPolygon2DData(square, Shape({{0, 0}, {0, 10}, {10, 10}, {10, 0}}, {})));
    EXPECT_FALSE(SamePolygon2DData(fromPoly, square));
    Geometry::Polygon2DData moved{};
    ASSERT_TRUE(PolyToPolygon2DData(moved, Shape({{0, 0}, {0, 10}, {10, 10}, {10, 1e-6}}, {})));
    EXPECT_FALSE(SamePolygon2DData(square, moved));

    // Refused: an arc marker first, a marker without its points, an open
    // contour, too few points. The target is left empty.
    const std::vector<std::vector<TQ_CoordLong>> bad = {
        {{5, 5, 1}, {5, m, 2}, {10, 0, 0}, {10, 10, 0}, {0, 0, 0}},
        {{0, 0, 0}, {10, 10, 0}, {10, 0, 0}, {5, 5, 1}, {5, m, 2}},
        {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, -1}},
        {{0, 0, 0}, {0, 0, -1}},
    };
    for (const auto& records : bad) {
        EXPECT_FALSE(CoordLongsToPolygon2DData(copy, Records(records)));
        EXPECT_EQ(copy.nVertices, 0);
        EXPECT_EQ(copy.vertices, nullptr);
    }
    TQ_Poly open = poly;
    open.edges.Resize(3, true);
    EXPECT_FALSE(PolyToPolygon2DData(copy, open));
    // Memory running out at any step fails cleanly.
    int failures = 0;
    for (int nth = 1; nth <= 12; ++nth) {
        host.Mem().FailNthAllocation(nth);
        const bool built = PolyToPolygon2DData(copy, poly);
        host.Mem().FailNthAllocation(0);
        EXPECT_EQ(built, copy.nVertices == 5) << nth;
        failures += built ? 0 : 1;
    }
    EXPECT_GE(failures, 8);
    ASSERT_TRUE(PolyToPolygon2DData(copy, poly));
    EXPECT_TRUE(SamePolygon2DData(copy, fromPoly));

    for (Geometry::Polygon2DData* p : {&fromPoly, &fromPoints, &mirrored, &copy, &square, &moved})
        Geometry::FreePolygon2DData(p);
}

}  // namespace LV_TEST_UNIT
