/*
 * Turns the primitives the host sends while drawing an element into typed records appended to the
 * lists of the current collector. ExplodeElement resets the state of one drawing and starts the
 * host, which calls ExplodeCollect back; CollectPrimitive then picks the handling by primitive
 * type. Begin and end markers file nothing: they switch flags and the hatch record, from which
 * later records take their context. A reference to another element starts a nested drawing through
 * the same callback. Both sides meet in the global gExplodeCollector, so a collector must be alive
 * before anything can be filed.
 */
#include "foundation/PrimitiveCollector.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "APIErrors.h"
#include "foundation/HostCallGuard.h"

ExplodeCollector* gExplodeCollector = nullptr;

namespace {

constexpr double kEps = 1e-5;
constexpr double kPi = 3.14159265358979323846;
// Texts of a 2D symbol are short; a missing terminator must not run on.
constexpr UInt32 kMaxTextUnits = 65535;

// The flags can overlap, and the first one set in this order wins: an arrow drawn while
// inHatchLines is on is filed as HatchLines, not as Arrow.
Int32 Context(const ExplodeCollector& c)
{
    if (c.inHatchBorder) return TQ_ExplodeContext_HatchBorder;
    if (c.inHatchLines) return TQ_ExplodeContext_HatchLines;
    if (c.inArrow) return TQ_ExplodeContext_Arrow;
    if (c.inHoleDimLines) return TQ_ExplodeContext_HoleDimLines;
    return TQ_ExplodeContext_None;
}

template <typename Record>
Record Start(const ExplodeCollector& c, Int32 kind)
{
    // Value-initialised, so that primitive fields the callers don't set, such as those of an edge
    // made from a polygon, are zero rather than leftover memory.
    Record record{};
    record.elemType = c.elemType;
    record.kind = kind;
    record.context = Context(c);
    return record;
}

void AddLine(ExplodeCollector& c, Int32 kind, const API_Prim_Head& head, const API_Coord& begin,
             const API_Coord& end, UInt8 flag)
{
    auto record = Start<TQ_Explode_Line>(c, kind);
    record.prim.head = head;
    // The head may be copied from a triangle or polygon; its type must be changed to match the
    // line record it now sits in, while kind still tells the source.
    record.prim.head.typeID = API_PrimLineID;
    record.prim.c1 = begin;
    record.prim.c2 = end;
    record.flag = flag;
    c.lineList.Insert(record, -1);
}

// Counter-clockwise from the x axis, in [0, 2 pi); 0 at the centre itself.
double AngleAround(const API_Coord& centre, const API_Coord& point)
{
    if (std::fabs(point.x - centre.x) < kEps && std::fabs(point.y - centre.y) < kEps) return 0.0;
    // atan2 answers in (-pi, pi], so the lower half plane is shifted by a full turn: a point
    // straight below the centre gives -pi / 2 and becomes 3 pi / 2.
    double angle = std::atan2(point.y - centre.y, point.x - centre.x);
    if (angle < 0.0) angle += 2.0 * kPi;
    return angle;
}

// The edge from S to E bulging by arcAngle (counter-clockwise when positive).
void AddArcEdge(ExplodeCollector& c, const API_Prim_Head& head, const API_Coord& S,
                const API_Coord& E, double arcAngle, UInt8 flag)
{
    API_Coord centre{0.0, 0.0};
    double radius = 0.0;
    if (std::fabs(arcAngle) >= kEps) {
        // For a half circle the centre is the middle of the chord. Taking it directly avoids the
        // tangent of an angle next to pi / 2, where it has its pole.
        if (std::fabs(std::fabs(arcAngle) - kPi) < kEps) {
            centre = {(S.x + E.x) / 2.0, (S.y + E.y) / 2.0};
        } else {
            // The centre lies on the chord's perpendicular bisector, at a distance set by the
            // cotangent of half the sweep. For S (1, 0), E (0, 1) and a sweep of pi / 2, t is 1
            // and the centre comes out as (0, 0) with radius 1. A negative sweep makes t negative
            // and puts the centre on the other side.
            const double t = 1.0 / std::tan(arcAngle / 2.0);
            centre = {(S.x + E.x - (E.y - S.y) * t) / 2.0, (S.y + E.y + (E.x - S.x) * t) / 2.0};
        }
        radius = std::hypot(S.x - centre.x, S.y - centre.y);
    }
    // Records run counter-clockwise, so an edge that bulges clockwise is filed from E to S. From
    // (0, 1) to (1, 0) with -pi / 2 it becomes the arc from angle 0 to pi / 2.
    const API_Coord& begin = arcAngle > 0.0 ? S : E;
    const API_Coord& end = arcAngle > 0.0 ? E : S;

    auto record = Start<TQ_Explode_Arc>(c, TQ_ExplodeKind_Polygon);
    record.prim.head = head;
    record.prim.head.typeID = API_PrimArcID;
    record.prim.orig = centre;
    record.prim.r = radius;
    record.prim.begAng = AngleAround(centre, begin);
    record.prim.endAng = AngleAround(centre, end);
    record.prim.ratio = 1.0;
    record.flag = flag;
    c.arcList.Insert(record, -1);
}

// Coordinates, ends and arcs in the host's numbering (coords[1..n], ends[0..m]).
void ExplodeEdges(ExplodeCollector& c, const API_PrimPoly& poly, const API_Coord* coords,
                  const Int32* ends, const API_PolyArc* arcs)
{
    UInt8 flag = 0;
    // The flag is the first byte of the current hatch record, copied bytewise; the record is all
    // zeros outside a hatch border, which gives flag 0.
    std::memcpy(&flag, &c.hatch, 1);
    // The arcs are walked once alongside the edges and the cursor moves on only after a match, so
    // they must be sorted by begIndex.
    Int32 arcCursor = 0;
    Int32 running = 1;
    Int32 first = 1;
    // Slot 0 of ends is skipped. With ends 0, 5, 9 the first sub-polygon has coordinates 1 to 5
    // and edges starting at 1 to 4, the second has coordinates 6 to 9 and edges starting at 6 to
    // 8.
    for (Int32 s = 1; s <= poly.nSubPolys; ++s) {
        const Int32 last = ends[s];
        // Ends outside the coordinates: the host's data is damaged.
        if (last < first || last > poly.nCoords) return;
        for (Int32 i = first; i < last; ++i) {
            const API_Coord& S = coords[i];
            const API_Coord& E = coords[i + 1];
            if (arcCursor < poly.nArcs && arcs[arcCursor].begIndex == running) {
                AddArcEdge(c, poly.head, S, E, arcs[arcCursor].arcAngle, flag);
                ++arcCursor;
            } else {
                AddLine(c, TQ_ExplodeKind_Polygon, poly.head, S, E, flag);
            }
            ++running;
        }
        // The closing coordinate repeats the sub-polygon's first.
        ++running;
        // Both running and first now stand on the next sub-polygon's first coordinate; no edge is
        // made across the gap between two sub-polygons.
        first = last + 1;
    }
}

void CollectPolygon(ExplodeCollector& c, const API_PrimPoly& poly, const void* par1,
                    const void* par2, const void* par3)
{
    if (poly.nCoords < 0 || poly.nSubPolys < 0 || poly.nArcs < 0) return;
    // The arc block may be null only when the polygon has no arcs; coordinates and ends are always
    // needed, since slot 0 of each is copied even for zero counts.
    if (par1 == nullptr || par2 == nullptr || (poly.nArcs > 0 && par3 == nullptr)) return;
    const auto* coords = static_cast<const API_Coord*>(par1);
    const auto* ends = static_cast<const Int32*>(par2);
    const auto* arcs = static_cast<const API_PolyArc*>(par3);

    auto record = Start<TQ_Explode_Poly>(c, TQ_ExplodeKind_Polygon);
    record.prim = poly;
    record.hatch = c.hatch;
    // The offsets must be taken before the blocks are appended. A polygon with 5 coordinates fills
    // 6 slots, so if the first one starts at 0, the next has firstCoord 6 and its first vertex at
    // 7.
    record.firstCoord = c.polyCoords.Count();
    record.firstEnd = c.polyEnds.Count();
    record.firstArc = c.polyArcs.Count();
    c.polyList.Insert(record, -1);
    for (Int32 i = 0; i <= poly.nCoords; ++i) c.polyCoords.Insert(coords[i], -1);
    for (Int32 i = 0; i <= poly.nSubPolys; ++i) c.polyEnds.Insert(ends[i], -1);
    for (Int32 i = 0; i < poly.nArcs; ++i) c.polyArcs.Insert(arcs[i], -1);
    // The edges come in addition to the polygon record, and go to the same line and arc lists as
    // directly drawn primitives; kind tells them apart.
    if (c.explodePolygons) ExplodeEdges(c, poly, coords, ends, arcs);
}

void CollectText(ExplodeCollector& c, const API_PrimText& text, const void* par2)
{
    auto record = Start<TQ_Explode_Text>(c, TQ_ExplodeKind_Text);
    record.prim = text;
    const auto* units = static_cast<const GSUniChar*>(par2);
    // The text is zero-terminated 16-bit units in par2. A null pointer counts as length 0, and a
    // text of length 0 is filed as the word ERROR rather than left out.
    UInt32 length = 0;
    while (units != nullptr && length < kMaxTextUnits && units[length] != 0) ++length;
    if (length > 0)
        record.text.AppendChars(units, length);
    else
        record.text.AssignAnsi("ERROR");
    c.textList.Insert(record, -1);
}

void CollectPolyline(ExplodeCollector& c, const API_PrimPLine& pline, const void* par1)
{
    if (pline.nCoords < 0 || (pline.nCoords > 0 && par1 == nullptr)) return;
    auto record = Start<TQ_Explode_PLine>(c, TQ_ExplodeKind_PLine);
    record.prim = pline;
    record.flag = 1;
    record.firstCoord = c.plineCoords.Count();
    c.plineList.Insert(record, -1);
    const auto* coords = static_cast<const API_Coord*>(par1);
    // The host's numbering starts at 1 here too, but unlike for polygons the unused slot 0 is not
    // copied, so firstCoord is the first point itself.
    for (Int32 i = 1; i <= pline.nCoords; ++i) c.plineCoords.Insert(coords[i], -1);
}

bool IsBeingDrawn(const ExplodeCollector& c, const API_Guid& guid)
{
    for (Int32 i = 0; i < c.drawing.Count(); ++i)
        if (c.drawing[i] == guid) return true;
    return false;
}

void CollectNested(ExplodeCollector& c, const void* par1)
{
    if (par1 == nullptr) return;
    API_PrimElemRef reference;
    // Copied into a local, so the reference no longer depends on the host's block once the nested
    // drawing starts.
    std::memcpy(&reference, par1, sizeof reference);
    // An element that (through others) holds itself would be drawn for ever.
    if (IsBeingDrawn(c, reference.guid) || !c.drawing.Insert(reference.guid, -1)) return;
    // The nested drawing re-enters the callback with the same collector. Records made meanwhile
    // must carry the nested element's type, and the outer type must be back before the outer
    // drawing continues.
    const Int32 outerType = c.elemType;
    c.elemType = reference.typeID;
    API_Elem_Head head{};
    head.type = reference.typeID;
    head.guid = reference.guid;
    HostElementShapePrims(head, ExplodeCollect);
    c.elemType = outerType;
    // Takes off the entry added above. Nested calls remove their own before returning, so the last
    // entry is this element's; the same element may then be drawn again later, for instance when
    // it is referenced twice side by side.
    c.drawing.Resize(c.drawing.Count() - 1, true);
}

}  // namespace

// Lifetimes of two collectors must not overlap: the newer one takes over the global pointer, and
// the destructor sets it to null rather than back to an earlier collector.
ExplodeCollector::ExplodeCollector()
{
    Clear();
    gExplodeCollector = this;
}

ExplodeCollector::~ExplodeCollector()
{
    gExplodeCollector = nullptr;
    Clear();
}

// Options have to be set after this call, because it resets them. It leaves the list of elements
// being drawn alone; ExplodeElement manages that.
void ExplodeCollector::Clear()
{
    hotspotList.Clear();
    pointList.Clear();
    lineList.Clear();
    arcList.Clear();
    textList.Clear();
    plineList.Clear();
    polyList.Clear();
    polyCoords.Clear();
    polyEnds.Clear();
    polyArcs.Clear();
    plineCoords.Clear();
    elemType = 0;
    std::memset(&hatch, 0, sizeof hatch);
    explodePolygons = 0;
    hotspots = points = lines = arcs = texts = polylines = triangles = polygons = 1;
}

// The collector passed must be the one gExplodeCollector points to, since the callback writes
// there and not to this parameter.
GSErrCode ExplodeElement(ExplodeCollector& collector, const API_Elem_Head& head)
{
    collector.elemType = head.type;
    collector.inHatchBorder = collector.inHatchLines = 0;
    collector.inHoleDimLines = collector.inArrow = 0;
    std::memset(&collector.hatch, 0, sizeof collector.hatch);
    collector.drawing.Clear();
    // The outermost element is entered first, so that a nested reference back to it is caught as
    // well.
    collector.drawing.Insert(head.guid, -1);
    const GSErrCode err = HostElementShapePrims(head, ExplodeCollect);
    collector.drawing.Clear();
    collector.elemType = 0;
    return err;
}

static GSErrCode CollectPrimitive(const API_Prim_Head* primitive, const void* par1,
                                  const void* par2, const void* par3)
{
    ExplodeCollector* c = gExplodeCollector;
    if (c == nullptr || primitive == nullptr) return NoError;
    switch (primitive->typeID) {
        case API_PrimPointID:
            if (c->points) {
                auto record = Start<TQ_Explode_Point>(*c, TQ_ExplodeKind_Point);
                std::memcpy(&record.prim, primitive, sizeof record.prim);
                c->pointList.Insert(record, -1);
            }
            break;
        case API_PrimLineID:
            if (c->lines) {
                auto record = Start<TQ_Explode_Line>(*c, TQ_ExplodeKind_Line);
                std::memcpy(&record.prim, primitive, sizeof record.prim);
                record.flag = 1;
                c->lineList.Insert(record, -1);
            }
            break;
        case API_PrimArcID:
            if (c->arcs) {
                auto record = Start<TQ_Explode_Arc>(*c, TQ_ExplodeKind_Arc);
                std::memcpy(&record.prim, primitive, sizeof record.prim);
                // A reflected arc has its angles exchanged to keep the counter-clockwise rule: 2.0
                // to 0.5 is filed as 0.5 to 2.0. The reflected field itself stays as it came, so
                // readers must not swap again.
                if (record.prim.reflected) std::swap(record.prim.begAng, record.prim.endAng);
                record.flag = 1;
                c->arcList.Insert(record, -1);
            }
            break;
        case API_PrimTextID:
            if (c->texts) {
                API_PrimText text;
                std::memcpy(&text, primitive, sizeof text);
                CollectText(*c, text, par2);
            }
            break;
        case API_PrimPLineID:
            if (c->polylines) {
                API_PrimPLine pline;
                std::memcpy(&pline, primitive, sizeof pline);
                CollectPolyline(*c, pline, par1);
            }
            break;
        case API_PrimTriID:
            if (c->triangles) {
                API_PrimTri triangle;
                std::memcpy(&triangle, primitive, sizeof triangle);
                // The modulo closes the outline: the edges run from corner 0 to 1, 1 to 2 and 2 to
                // 0.
                for (int k = 0; k < 3; ++k)
                    AddLine(*c, TQ_ExplodeKind_Triangle, triangle.head, triangle.c[k],
                            triangle.c[(k + 1) % 3], 1);
            }
            break;
        case API_PrimPolyID:
            if (c->polygons) {
                API_PrimPoly poly;
                std::memcpy(&poly, primitive, sizeof poly);
                CollectPolygon(*c, poly, par1, par2, par3);
            }
            break;
        case API_PrimHatchBorderBegID:
            // Polygons that arrive before the end marker store a copy of this record; without data
            // it is zeroed, so that they don't get the previous border's.
            if (par1 != nullptr)
                std::memcpy(&c->hatch, par1, sizeof c->hatch);
            else
                std::memset(&c->hatch, 0, sizeof c->hatch);
            c->inHatchBorder = 1;
            break;
        case API_PrimHatchBorderEndID:
            std::memset(&c->hatch, 0, sizeof c->hatch);
            c->inHatchBorder = 0;
            break;
        case API_PrimHatchLinesBegID:
            c->inHatchLines = 1;
            break;
        case API_PrimHatchLinesEndID:
            c->inHatchLines = 0;
            break;
        case API_PrimHoleDimLinesBegID:
            c->inHoleDimLines = 1;
            break;
        case API_PrimHoleDimLinesEndID:
            c->inHoleDimLines = 0;
            break;
        case API_PrimArrowBegID:
            c->inArrow = 1;
            break;
        case API_PrimArrowEndID:
            c->inArrow = 0;
            break;
        case API_PrimElemRefID:
            CollectNested(*c, par1);
            break;
        default:  // pictures, generic control primitives, unknown types
            break;
    }
    return NoError;
}

GSErrCode ExplodeCollect(const API_Prim_Head* primitive, const void* par1, const void* par2,
                         const void* par3)
{
    return GuardHostCall(APIERR_MEMFULL,
                         [&] { return CollectPrimitive(primitive, par1, par2, par3); });
}
