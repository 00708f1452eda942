/*
 * Feeds hand-built streams of drawing primitives to the simulated host and checks how
 * ExplodeElement sorts them into an ExplodeCollector's lists. The helpers at the top build single
 * primitives, and a test sets them as the stream of a created element, keyed by its guid, before
 * exploding that element. The collector passed in holds both the options and the results, and its
 * lists grow from one call to the next until it is cleared. Entries of variable length, such as
 * polygons, point into shared coordinate, end and arc lists by a first index, so the checks follow
 * those offsets.
 */
#include "foundation/PrimitiveCollector.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "APIOperations.h"
#include "HostFixture.h"
#include "SimPrimitives.h"

namespace LV_TEST_UNIT {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Zeroes the whole head before setting type and pen, so a field a test doesn't mention is 0. The
// polygon and the triangle pass pens 5 and 7 instead of the default 1, which lets a check tell a
// copied pen from a default one.
API_Prim_Head Head(Int32 type, Int16 pen = 1)
{
    API_Prim_Head head{};
    head.typeID = type;
    head.pen = pen;
    return head;
}

// A primitive with a head and nothing else, which is enough for the begin and end markers. Those
// that carry a record get it as block 1 through With.
sim::ShapePrim Control(Int32 type)
{
    return sim::ShapePrim::Of(Head(type));
}

sim::ShapePrim Line(double x1, double y1, double x2, double y2)
{
    API_PrimLine line{};
    line.head = Head(API_PrimLineID);
    line.c1 = {x1, y1};
    line.c2 = {x2, y2};
    return sim::ShapePrim::Of(line);
}

// Copies guid and type from the header, so the element must already have been created. Two
// elements can refer to each other because streams are set after both exist.
sim::ShapePrim Reference(const API_Elem_Head& element)
{
    API_PrimElemRef reference{};
    reference.guid = element.guid;
    reference.typeID = element.type;
    return Control(API_PrimElemRefID).With(1, std::vector<API_PrimElemRef>{reference});
}

// Unit square, counter-clockwise from the origin, one sub-polygon; its top
// edge (3 to 4) bulges out by a half circle and its left edge (4 to 5) in
// by a quarter circle drawn clockwise.
sim::ShapePrim ArcSquare()
{
    API_PrimPoly poly{};
    poly.head = Head(API_PrimPolyID, 5);
    poly.nCoords = 5;
    poly.nSubPolys = 1;
    poly.nArcs = 2;
    // Entry 0 is a filler, because vertices are numbered from 1. Five vertices therefore take six
    // entries, and vertex 5 repeats vertex 1 to close the outline.
    const std::vector<API_Coord> coords = {{0, 0}, {0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
    // Also led by a filler: sub-polygon 1 ends at vertex 5, and the 0 before it lets its start be
    // found as the previous end plus one.
    const std::vector<Int32> ends = {0, 5};
    // The arcs have no filler entry. Each gives its start vertex, end vertex and signed angle,
    // where a positive angle runs counter-clockwise.
    const std::vector<API_PolyArc> arcs = {{3, 4, kPi}, {4, 5, -kPi / 2}};
    return sim::ShapePrim::Of(poly).With(1, coords).With(2, ends).With(3, arcs);
}

class PrimitiveCollectorTest : public HostTest {
protected:
    void TearDown() override { ExpectNoLeaks(); }

    // The header is copied after the host has created the element, as its guid is the key for
    // SetStream and ExplodeElement. A failed creation is reported by EXPECT_EQ but doesn't stop
    // the test.
    API_Elem_Head CreateElement(Int32 type)
    {
        API_Element element;
        std::memset(&element, 0, sizeof element);
        element.header.type = type;
        element.header.layer = 1;
        EXPECT_EQ(HostCreateElement(&element, nullptr), NoError);
        return element.header;
    }
};

TEST_F(PrimitiveCollectorTest, OneStreamIsFiledByKindWithItsContexts)
{
    const API_Elem_Head hatch = CreateElement(API_HatchID);
    API_PrimHatch border{};
    border.contourDrawn = true;
    border.fillPen = 4;

    API_PrimPoint point{};
    point.head = Head(API_PrimPointID);
    point.loc = {2, 3};
    API_PrimArc arc{};
    arc.head = Head(API_PrimArcID);
    arc.reflected = true;
    arc.r = 1;
    arc.begAng = 0.5;
    arc.endAng = 1.5;
    API_PrimText text{};
    text.head = Head(API_PrimTextID);
    text.size = 2.5;
    API_PrimTri triangle{};
    triangle.head = Head(API_PrimTriID, 7);
    triangle.c[0] = {0, 0};
    triangle.c[1] = {1, 0};
    triangle.c[2] = {0, 1};
    API_PrimPLine pline{};
    pline.head = Head(API_PrimPLineID);
    pline.nCoords = 2;

    // The contexts overlap on purpose. The first line lies in both a hatch border and an arrow,
    // the second in an arrow and hole-dimension lines. The arrow then ends while the
    // hole-dimension lines are still open, so the third line falls back to that context. An end
    // marker must therefore close its own kind, not simply whichever was opened last.
    host.Prims().SetStream(
        hatch.guid,
        {sim::ShapePrim::Of(point),
         Control(API_PrimHatchBorderBegID).With(1, std::vector<API_PrimHatch>{border}),
         Control(API_PrimArrowBegID), Line(0, 0, 1, 1), Control(API_PrimArrowEndID),
         Control(API_PrimHatchBorderEndID), Control(API_PrimArrowBegID),
         Control(API_PrimHoleDimLinesBegID), Line(1, 1, 2, 2), Control(API_PrimArrowEndID),
         Line(2, 2, 3, 3), Control(API_PrimHoleDimLinesEndID), Control(API_PrimHatchLinesBegID),
         sim::ShapePrim::Of(arc), Control(API_PrimHatchLinesEndID),
         // A hatch border without its record still counts as one.
         Control(API_PrimHatchBorderBegID), sim::ShapePrim::Of(text),
         Control(API_PrimHatchBorderEndID),
         sim::ShapePrim::Of(text).With(2, std::vector<GSUniChar>{u'T', u'x', 0}),
         sim::ShapePrim::Of(triangle),
         sim::ShapePrim::Of(pline).With(1, std::vector<API_Coord>{{9, 9}, {1, 2}, {3, 4}}),
         Control(API_PrimPictID), Control(API_PrimCtrlID)});

    ExplodeCollector collector;
    EXPECT_EQ(ExplodeElement(collector, hatch), NoError);

    ASSERT_EQ(collector.pointList.Count(), 1);
    EXPECT_EQ(collector.pointList[0].kind, TQ_ExplodeKind_Point);
    EXPECT_EQ(collector.pointList[0].elemType, API_HatchID);
    EXPECT_EQ(collector.pointList[0].prim.loc.y, 3.0);

    // Hatch border before arrow before hole-dimension lines.
    ASSERT_EQ(collector.lineList.Count(), 6);
    const Int32 contexts[] = {TQ_ExplodeContext_HatchBorder, TQ_ExplodeContext_Arrow,
                              TQ_ExplodeContext_HoleDimLines};
    for (Int32 i = 0; i < 3; ++i) {
        EXPECT_EQ(collector.lineList[i].context, contexts[i]) << i;
        EXPECT_EQ(collector.lineList[i].kind, TQ_ExplodeKind_Line);
        EXPECT_EQ(collector.lineList[i].flag, 1);
    }

    // The arc was set as reflected with angles 0.5 to 1.5, and it is filed with the two swapped.
    ASSERT_EQ(collector.arcList.Count(), 1);
    EXPECT_EQ(collector.arcList[0].context, TQ_ExplodeContext_HatchLines);
    EXPECT_EQ(collector.arcList[0].prim.begAng, 1.5);
    EXPECT_EQ(collector.arcList[0].prim.endAng, 0.5);

    // The first text came without its character block, so it is kept with "ERROR" as its string.
    // The second has block 2 and lies outside every context.
    ASSERT_EQ(collector.textList.Count(), 2);
    EXPECT_EQ(collector.textList[0].text.ToUniString().ToUtf8(), "ERROR");
    EXPECT_EQ(collector.textList[0].context, TQ_ExplodeContext_HatchBorder);
    EXPECT_EQ(collector.textList[0].prim.size, 2.5);
    EXPECT_EQ(collector.textList[1].text.ToUniString().ToUtf8(), "Tx");
    EXPECT_EQ(collector.textList[1].context, TQ_ExplodeContext_None);

    // The triangle's edges in order, as lines.
    const API_Coord corners[] = {{0, 0}, {1, 0}, {0, 1}, {0, 0}};
    // The three drawn lines come first, so edge k is entry 3 + k. The corner table repeats its
    // first point, which makes edge 2 run from (0, 1) back to (0, 0).
    for (Int32 k = 0; k < 3; ++k) {
        const TQ_Explode_Line& edge = collector.lineList[3 + k];
        EXPECT_EQ(edge.kind, TQ_ExplodeKind_Triangle);
        EXPECT_EQ(edge.prim.head.typeID, API_PrimLineID);
        EXPECT_EQ(edge.prim.head.pen, 7);
        EXPECT_EQ(edge.prim.c1.x, corners[k].x);
        EXPECT_EQ(edge.prim.c1.y, corners[k].y);
        EXPECT_EQ(edge.prim.c2.x, corners[k + 1].x);
        EXPECT_EQ(edge.prim.c2.y, corners[k + 1].y);
        EXPECT_EQ(edge.flag, 1);
    }

    ASSERT_EQ(collector.plineList.Count(), 1);
    // The filler (9, 9) is dropped here, so two points are stored and the first is (1, 2). Polygon
    // coordinates, by contrast, keep their filler.
    EXPECT_EQ(collector.plineList[0].firstCoord, 0);
    ASSERT_EQ(collector.plineCoords.Count(), 2);
    EXPECT_EQ(collector.plineCoords[0].x, 1.0);
    EXPECT_EQ(collector.plineCoords[1].y, 4.0);
    // The element type is set only while an element is being exploded and is back to 0 afterwards.
    EXPECT_EQ(collector.elemType, 0);
}

TEST_F(PrimitiveCollectorTest, APolygonKeepsItsBlocksAndBreaksIntoEdgesOnRequest)
{
    const API_Elem_Head fill = CreateElement(API_HatchID);
    API_PrimHatch border{};
    border.contourDrawn = false;
    host.Prims().SetStream(fill.guid, {ArcSquare()});

    // One collector serves both runs below, so the second polygon is appended behind the first.
    ExplodeCollector collector;
    ExplodeElement(collector, fill);
    ASSERT_EQ(collector.polyList.Count(), 1);
    EXPECT_EQ(collector.polyCoords.Count(), 6);
    EXPECT_EQ(collector.polyEnds.Count(), 2);
    EXPECT_EQ(collector.polyArcs.Count(), 2);
    EXPECT_EQ(collector.lineList.Count(), 0);
    EXPECT_EQ(collector.arcList.Count(), 0);

    host.Prims().SetStream(
        fill.guid, {Control(API_PrimHatchBorderBegID).With(1, std::vector<API_PrimHatch>{border}),
                    ArcSquare(), Control(API_PrimHatchBorderEndID)});
    collector.explodePolygons = 1;
    ExplodeElement(collector, fill);
    ASSERT_EQ(collector.polyList.Count(), 2);
    const TQ_Explode_Poly& second = collector.polyList[1];
    // The first polygon left 6 coordinates, 2 ends and 2 arcs, fillers included, and these counts
    // are the second one's offsets.
    EXPECT_EQ(second.firstCoord, 6);
    EXPECT_EQ(second.firstEnd, 2);
    EXPECT_EQ(second.firstArc, 2);
    EXPECT_EQ(second.context, TQ_ExplodeContext_HatchBorder);
    // Because the filler is stored, vertex n is found at firstCoord + n: entry 6 + 3 is vertex 3,
    // (1, 1).
    EXPECT_EQ(collector.polyCoords[second.firstCoord + 3].x, 1.0);

    // Bottom and right edges are lines, drawn as the border is (not at all).
    ASSERT_EQ(collector.lineList.Count(), 2);
    for (Int32 i = 0; i < 2; ++i) {
        EXPECT_EQ(collector.lineList[i].kind, TQ_ExplodeKind_Polygon);
        EXPECT_EQ(collector.lineList[i].prim.head.typeID, API_PrimLineID);
        EXPECT_EQ(collector.lineList[i].prim.head.pen, 5);
        EXPECT_EQ(collector.lineList[i].flag, 0);
    }
    EXPECT_EQ(collector.lineList[1].prim.c1.x, 1.0);
    EXPECT_EQ(collector.lineList[1].prim.c2.y, 1.0);

    ASSERT_EQ(collector.arcList.Count(), 2);
    // The half circle over the top edge: centre at the chord's middle.
    const API_PrimArc& half = collector.arcList[0].prim;
    EXPECT_EQ(half.head.typeID, API_PrimArcID);
    EXPECT_NEAR(half.orig.x, 0.5, 1e-12);
    EXPECT_NEAR(half.orig.y, 1.0, 1e-12);
    EXPECT_NEAR(half.r, 0.5, 1e-12);
    EXPECT_NEAR(half.begAng, 0.0, 1e-12);
    EXPECT_NEAR(half.endAng, kPi, 1e-12);
    EXPECT_EQ(half.ratio, 1.0);
    EXPECT_FALSE(half.reflected);
    // Clockwise from (0, 1) to (0, 0) about (-0.5, 0.5): recorded
    // counter-clockwise from the end point.
    const API_PrimArc& quarter = collector.arcList[1].prim;
    EXPECT_NEAR(quarter.orig.x, -0.5, 1e-12);
    EXPECT_NEAR(quarter.orig.y, 0.5, 1e-12);
    EXPECT_NEAR(quarter.r, std::sqrt(0.5), 1e-12);
    // Seen from the centre, the end point (0, 0) lies at (0.5, -0.5), which is 1.75 pi, and the
    // start point (0, 1) at (0.5, 0.5), which is 0.25 pi. The begin angle is thus larger than the
    // end angle, and the arc passes through zero.
    EXPECT_NEAR(quarter.begAng, 1.75 * kPi, 1e-12);
    EXPECT_NEAR(quarter.endAng, 0.25 * kPi, 1e-12);
    EXPECT_EQ(collector.arcList[1].kind, TQ_ExplodeKind_Polygon);
}

TEST_F(PrimitiveCollectorTest, NestedElementsCarryTheirTypeAndACircleIsStopped)
{
    const API_Elem_Head outer = CreateElement(API_ObjectID);
    const API_Elem_Head inner = CreateElement(API_HatchID);
    host.Prims().SetStream(outer.guid, {Line(0, 0, 1, 0), Reference(inner), Line(0, 0, 2, 0)});
    // The inner element refers back to the outer one and to itself.
    host.Prims().SetStream(inner.guid, {Line(0, 0, 3, 0), Reference(outer), Reference(inner)});

    ExplodeCollector collector;
    EXPECT_EQ(ExplodeElement(collector, outer), NoError);
    // Outer line, inner line, outer line: the references back to the outer element and to the
    // inner one itself add nothing and cause no error. The last line shows that the outer type is
    // restored after the nested element.
    ASSERT_EQ(collector.lineList.Count(), 3);
    EXPECT_EQ(collector.lineList[0].elemType, API_ObjectID);
    EXPECT_EQ(collector.lineList[1].elemType, API_HatchID);
    EXPECT_EQ(collector.lineList[1].prim.c2.x, 3.0);
    EXPECT_EQ(collector.lineList[2].elemType, API_ObjectID);
}

TEST_F(PrimitiveCollectorTest, OptionsTurnKindsOffAndClearStartsAfresh)
{
    const API_Elem_Head line = CreateElement(API_LineID);
    host.Prims().SetStream(line.guid, {Line(0, 0, 1, 0), ArcSquare()});
    ExplodeCollector collector;
    // With polygons off, explodePolygons has no effect. The empty arc list proves it, since arcs
    // are still on and the square would otherwise yield two.
    collector.lines = 0;
    collector.polygons = 0;
    collector.explodePolygons = 1;
    ExplodeElement(collector, line);
    EXPECT_EQ(collector.lineList.Count(), 0);
    EXPECT_EQ(collector.polyList.Count(), 0);
    EXPECT_EQ(collector.arcList.Count(), 0);

    collector.Clear();
    EXPECT_EQ(collector.explodePolygons, 0);
    EXPECT_EQ(collector.lines, 1);
    ExplodeElement(collector, line);
    // Just the line itself: explodePolygons is off again after Clear, or the square's two straight
    // edges would make it three.
    EXPECT_EQ(collector.lineList.Count(), 1);
    EXPECT_EQ(collector.polyList.Count(), 1);

    // The global still points to the collector after ExplodeElement has returned.
    ExplodeCollector* const active = gExplodeCollector;
    EXPECT_EQ(active, &collector);
}

}  // namespace

}  // namespace LV_TEST_UNIT
