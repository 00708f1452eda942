/*
 * Loads the terrain data and turns the outline or polyline named by inputHead into point, segment
 * and side lists. Both readers copy the host element into a local holder that checks its handles
 * first, then walk its coordinates from 1, drop zero-length segments and put an arc's middle point
 * between its two corners. A polyline goes into pathSegments; CreateHatchFromPrims passes those
 * through a temporary hatch so that ReadElementPrims can produce the outline form, pathPrims
 * included. The path lists are shared members, so inputHead must be set before a read, and a later
 * read replaces what an earlier one left in the lists it fills.
 */
#include "terrain/BaseCls.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "APIOperations.h"
#include "GSArray.h"
#include "foundation/PlaneGeometry.h"
#include "foundation/PolyConversions.h"
#include "foundation/Selection.h"
#include "foundation/Tolerances.h"
#include "terrain/CurveUtils.h"
#include "terrain/ElementAccess.h"

namespace {

constexpr double BandMargin = 100.0;

// Compares each axis on its own, so the tolerance is a square around the point and not a circle. A
// difference of exactly kCoincide already counts as apart.
bool Coincide(const API_Coord& a, const API_Coord& b)
{
    return std::fabs(a.x - b.x) < kCoincide && std::fabs(a.y - b.y) < kCoincide;
}

// Zero entries fit even in a null handle, which lets an element without arcs or contours pass.
// Otherwise the handle's real size must cover the count.
bool HandleHolds(const void* handle, Int64 entries, size_t entrySize)
{
    if (entries <= 0) return true;
    if (handle == nullptr) return false;
    return BMGetHandleSize(reinterpret_cast<GSHandle>(const_cast<void*>(handle))) >=
           GSSize(entries) * GSSize(entrySize);
}

// The element the readers read, with its whole memo and its polygon's counts,
// checked against the memo so that walking the counts stays in the handles.
struct PolygonElement {
    // The memo is zeroed at once because the destructor disposes it even when Read was not called
    // or stopped early.
    PolygonElement() { std::memset(&memo, 0, sizeof memo); }
    ~PolygonElement() { HostDisposeElementMemo(&memo); }
    PolygonElement(const PolygonElement&) = delete;
    PolygonElement& operator=(const PolygonElement&) = delete;

    // Call it once per object, since the memo is released only by the destructor. When it returns
    // false the counts may not match the handles, so the accessors must not be used.
    bool Read(const API_Guid& guid)
    {
        std::memset(&element, 0, sizeof element);
        element.header.guid = guid;
        if (HostGetElement(&element) != NoError) return false;
        if (HostGetElementMemo(guid, &memo, APIMemoMask_All) != NoError) return false;
        if (!GetElementPolyCounts(element, coordCount, arcCount, contourCount)) return false;
        if (coordCount < 1 || arcCount < 0 || contourCount < 0) return false;
        // Coordinates and contour ends are used from slot 1, so their handles need one entry more
        // than the count; arcs are used from slot 0. IndexArcs comes last because it walks the
        // arcs handle that was just checked.
        return HandleHolds(memo.coords, Int64(coordCount) + 1, sizeof(API_Coord)) &&
               HandleHolds(memo.contourEnds, contourCount > 0 ? Int64(contourCount) + 1 : 0,
                           sizeof(Int32)) &&
               HandleHolds(memo.arcs, arcCount, sizeof(API_PolyArc)) &&
               firstArc.Resize(coordCount + 1, false) && IndexArcs();
    }

    // The end index of contour k (0-based), or 0 when there is none.
    Int32 ContourEnd(Int32 k) const
    {
        return k >= 0 && k < contourCount ? (*memo.contourEnds)[k + 1] : 0;
    }

    // The arc of the segment that begins at coordinate i, or null.
    const API_PolyArc* ArcAt(Int32 i) const
    {
        // firstArc holds the arc's position plus one, so that 0 can mean a straight segment. An
        // index outside the coordinates also gives null.
        const Int32 k = i >= 1 && i <= coordCount ? firstArc[i] : 0;
        return k > 0 ? &(*memo.arcs)[k - 1] : nullptr;
    }

    const API_Coord& Coord(Int32 i) const { return (*memo.coords)[i]; }

    API_Element element;
    API_ElementMemo memo;
    Int32 coordCount = 0;
    Int32 arcCount = 0;
    Int32 contourCount = 0;

private:
    // The first arc of each begin index, counted from 1 (0: none).
    bool IndexArcs()
    {
        // Runs backwards so that the lowest arc wins when several begin at one coordinate: with
        // arcs 0 and 2 both beginning at 5, slot 5 first gets 3 and then 1. Slots without an arc
        // are not written here and must already be 0.
        for (Int32 k = arcCount - 1; k >= 0; --k) {
            const Int32 begin = (*memo.arcs)[k].begIndex;
            if (begin >= 1 && begin <= coordCount) firstArc[begin] = k + 1;
        }
        return true;
    }

    TQ_List<Int32> firstArc;
};

// The arc of a segment bulging by angle: its middle point, centre and
// radius. False for an arc too flat to have a centre, which the readers take
// as a straight segment.
bool ArcMiddle(const API_Coord& start, const API_Coord& end, double angle, API_Coord& middle,
               API_Coord& centre, double& radius)
{
    // The middle lies half the bulge angle on from the start, seen from the centre. For start (1,
    // 0), end (-1, 0) and angle pi, the centre is (0, 0), the radius 1 and t is pi/2, so the
    // middle is (0, 1). The output arguments are left untouched when the result is false.
    TQ_Arc arc;
    ArcFromChordAndAngle(arc, start, end, angle);
    if (arc.endAngle == arc.startAngle || !std::isfinite(arc.cx) || !std::isfinite(arc.cy))
        return false;
    centre = API_Coord{arc.cx, arc.cy};
    radius = arc.rx;
    const double t = AngleAboutCentre(centre, start) + angle / 2;
    middle = API_Coord{centre.x + radius * std::cos(t), centre.y + radius * std::sin(t)};
    return true;
}

TQ_Coord3DLong Point3D(const API_Coord& p, Int32 tag)
{
    return TQ_Coord3DLong{p.x, p.y, 0.0, tag};
}

}  // namespace

BaseCls::BaseCls()
{
    // ClearState leaves objectElement and libPartIndex alone, so both get their first values here.
    std::memset(&objectElement, 0, sizeof objectElement);
    ClearState();
    libPartIndex = -1;
}

BaseCls::~BaseCls()
{
    ClearState();
}

// The lists and picked sides that BaseRSWCls adds are not touched here.
void BaseCls::ClearState()
{
    std::memset(&terrainElement, 0, sizeof terrainElement);
    terrainBox = NoBoundsBox();
    terrainTag.Clear();
    cutOutlineA.Clear();
    cutOutlineB.Clear();
    pathPoints3D.Clear();
    pathPoints.Clear();
    pathSegments.Clear();
    pathSides.Clear();
    pathPrims.Clear();
    skirtMaterial = 0;
    skirtLevel = 0;
    terrainMinZ = 0;
    terrainMaxZ = 0;
    std::memset(&inputHead, 0, sizeof inputHead);
    pathClosed = false;
}

bool BaseCls::PlaceGeneratedObject(const TQ_String&, Int16, Int16, void*, API_Element*)
{
    return true;
}

void BaseCls::AfterGeneratedObject(bool, bool) {}

bool BaseCls::FillTerrainData(const API_Element& mesh, bool onFloorPlan)
{
    // The box goes through a local, so terrainBox holds either the full result or the empty box.
    // It must be loaded before the band, which is built from it.
    terrainElement = mesh;
    terrainBox = NoBoundsBox();
    API_Box3D box = NoBoundsBox();
    if (HostDatabase(APIDb_CalcBounds, &terrainElement.header, &box) != NoError) {
        terrainBox = NoBoundsBox();
        return false;
    }
    terrainBox = box;
    if (!terrainTag.ReadFields(TagKind::TerrainMesh, terrainElement, onFloorPlan)) return false;

    // The band builder walks the outline clockwise whichever way it was drawn.
    TQ_Poly outline;
    if (!outline.SetFromElement(terrainElement.header, 0)) return false;
    CutOutlineBand band;
    if (!BuildCutOutlineBand(band, terrainBox, outline, BandMargin)) return false;

    cutOutlineA = band.partA;
    cutOutlineB = band.partB;
    // The list assignments report no result, so a copy that came out short is recognised by its
    // count.
    if (cutOutlineA.Count() != band.partA.Count() || cutOutlineB.Count() != band.partB.Count())
        return false;
    // Set only after every step above succeeded; after a failure these four members keep their
    // former values.
    skirtMaterial = mesh.mesh.sideMaterial.index;
    skirtLevel = mesh.mesh.skirtLevel;
    terrainMinZ = terrainBox.zMin;
    terrainMaxZ = terrainBox.zMax;
    return true;
}

bool BaseCls::ReadPolylineSegments()
{
    pathPoints3D.Clear();
    pathPoints.Clear();
    pathSegments.Clear();
    pathClosed = false;

    PolygonElement source;
    if (!source.Read(inputHead.guid)) return false;

    bool ok = true;
    // Keeps the 2D and 3D lists in step. Once an insert fails, ok stays false and later calls add
    // nothing, so the result need be tested only at the end.
    auto append = [this, &ok](const API_Coord& p, Int32 tag) {
        ok = ok && pathPoints3D.Insert(Point3D(p, tag), -1) &&
             pathPoints.Insert(TQ_CoordLong{p.x, p.y, tag}, -1);
    };
    // Read guarantees at least one coordinate, so the first and last points used below exist.
    append(source.Coord(1), kPathCorner);
    // Only the first contour is read.
    const Int32 contourEnd = source.ContourEnd(0);
    for (Int32 i = 1; ok && i < source.coordCount; ++i) {
        const API_Coord start = source.Coord(i);
        const API_Coord end = source.Coord(i + 1);
        if (!Coincide(start, end)) {
            // Starts out as straight and is turned into an arc only if ArcMiddle finds a centre.
            // Corners A, B, C with an arc from B to C give the points A, B, middle, C with tags 0,
            // 0, 2, 0 and two segments.
            PrimPoly segment{start, end, 1, {0, 0}, {0, 0}, 0};
            const API_PolyArc* arc = source.ArcAt(i);
            if (arc != nullptr && ArcMiddle(start, end, arc->arcAngle, segment.middle,
                                            segment.centre, segment.radius)) {
                segment.straight = 0;
                append(segment.middle, kPathArcMiddle);
            }
            append(end, kPathCorner);
            ok = ok && pathSegments.Insert(segment, -1);
        }
        // Tested for skipped segments too, since the contour may end on a repeated point. Without
        // contours contourEnd is 0, which i + 1 cannot equal, so the walk runs to the last
        // coordinate.
        if (i + 1 == contourEnd) break;
    }
    if (!ok) return false;

    const TQ_Coord3DLong& first = pathPoints3D[0];
    const TQ_Coord3DLong& last = pathPoints3D[pathPoints3D.Count() - 1];
    // A path reduced to a single point compares with itself and counts as closed, though it has no
    // segments.
    pathClosed = Coincide({first.x, first.y}, {last.x, last.y});
    return true;
}

bool BaseCls::ReadElementPrims(bool reverseIfClockwise, bool collectPrims, bool allContours,
                               bool closeContours, bool markContourEnds)
{
    // pathSegments and pathClosed are left alone, so segments read from a polyline survive this
    // call.
    pathPoints3D.Clear();
    pathPoints.Clear();
    pathSides.Clear();
    pathPrims.Clear();
    TQ_List<Prim> prims;

    PolygonElement source;
    if (!source.Read(inputHead.guid)) return false;

    bool ok = true;
    auto append = [this, &ok](const API_Coord& p, Int32 tag) {
        ok = ok && pathPoints3D.Insert(Point3D(p, tag), -1) &&
             pathPoints.Insert(TQ_CoordLong{p.x, p.y, tag}, -1);
    };
    // 1 clockwise, 0 counter-clockwise, as the first contour runs.
    unsigned char clockwise = 1;
    const Int32 n = source.coordCount;
    // Each pass reads one contour. With contour ends 5 and 10, the first pass covers coordinates 1
    // to 5 and the second starts at 6.
    for (Int32 contour = 0, first = 1; ok && first <= n; ++contour) {
        const Int32 firstSlot = pathPoints.Count();
        append(source.Coord(first), kPathCorner);
        const Int32 contourEnd = source.ContourEnd(contour);
        bool atEnd = false;
        for (Int32 i = first; ok && i < n; ++i) {
            const API_Coord start = source.Coord(i);
            const API_Coord end = source.Coord(i + 1);
            if (!Coincide(start, end)) {
                Prim prim{Point3D(start, 0), Point3D(end, 0), {0, 0, 0, 0}, 1};
                API_Coord middle, centre;
                double radius;
                const API_PolyArc* arc = source.ArcAt(i);
                if (arc != nullptr &&
                    ArcMiddle(start, end, arc->arcAngle, middle, centre, radius)) {
                    prim.p3 = Point3D(middle, kPathArcMiddle);
                    prim.straight = 0;
                    append(middle, kPathArcMiddle);
                }
                append(end, kPathCorner);
                // One side and one prim are added per segment kept, so both lists have the same
                // order here. pathSides stays in the order drawn, whatever happens to the prims
                // below.
                ok = ok && prims.Insert(prim, -1) &&
                     pathSides.Insert(PrimSeg{start, end, prim.straight}, -1);
            }
            if (i + 1 == contourEnd) {
                atEnd = true;
                break;
            }
        }
        // A contour without a recorded end stops the reading before closing, marking and the
        // direction test; if it is the first, clockwise keeps its initial 1.
        if (!ok || !atEnd) break;

        const Int32 last = pathPoints.Count() - 1;
        // Makes the ends exactly equal where they may differ within the tolerance. It copies the
        // tag as well, so it must run before the end is marked, or the first point would carry the
        // end tag too.
        if (closeContours) {
            pathPoints3D[firstSlot] = pathPoints3D[last];
            pathPoints[firstSlot] = pathPoints[last];
        }
        if (markContourEnds) {
            pathPoints3D[last].tag = kPathContourEnd;
            pathPoints[last].tag = kPathContourEnd;
        }
        // The direction is taken while pathPoints holds the first contour alone; that one answer
        // then serves for all contours.
        if (contour == 0) {
            TQ_Poly poly;
            ok = poly.SetFromCoordLongs(pathPoints, 1);
            clockwise = poly.clockwise;
        }
        if (!allContours || contour + 1 >= source.contourCount) break;
        // The next contour starts after the index that joins the two.
        first = contourEnd + 1;
    }
    if (!ok) return false;

    // Only the 3D points are turned round; pathPoints keeps the drawn order. In this case
    // collectPrims has no effect and pathPrims stays empty.
    if (reverseIfClockwise && clockwise == 1) {
        TQ_Coord3DLong* points = pathPoints3D.Data();
        for (Int32 lo = 0, hi = pathPoints3D.Count() - 1; lo < hi; ++lo, --hi)
            std::swap(points[lo], points[hi]);
    } else if (collectPrims) {
        const Int32 count = prims.Count();
        for (Int32 k = 0; ok && k < count; ++k) {
            // A counter-clockwise outline is read from the back with each prim's ends swapped: AB,
            // BC, CA become AC, CB, BA. An arc's middle point holds for both directions.
            Prim prim = prims[clockwise == 1 ? k : count - 1 - k];
            if (clockwise != 1) std::swap(prim.p1, prim.p2);
            ok = pathPrims.Insert(prim, -1);
        }
    }
    return ok;
}

Int32 BaseCls::CountArcSegments() const
{
    Int32 count = 0;
    for (Int32 i = 0; i < pathSegments.Count(); ++i)
        if (pathSegments[i].straight == 0) ++count;
    return count;
}

bool BaseCls::CreateHatchFromPrims(Int16 story)
{
    // Only the segments' start points are copied and the outline returns to the first one, so
    // pathSegments must describe a closed path.
    const Int32 m = pathSegments.Count();
    if (m == 0) return false;

    API_Element hatch;
    std::memset(&hatch, 0, sizeof hatch);
    hatch.header.type = API_HatchID;
    hatch.header.variation = 0;
    if (HostGetElementDefaults(&hatch, nullptr) != NoError) return false;
    const Int32 arcCount = CountArcSegments();
    // The closing point counts as a coordinate, and the handle has the unused slot 0 besides: four
    // segments give coordCount 5, six slots and a contour end of 5.
    hatch.hatch.poly.coordCount = m + 1;
    hatch.hatch.poly.contourCount = 1;
    hatch.hatch.poly.arcCount = arcCount;
    hatch.header.story = story;

    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    memo.coords = reinterpret_cast<API_Coord**>(
        BMAllocateHandle(GSSize(m + 2) * GSSize(sizeof(API_Coord)), ALLOCATE_CLEAR, 0));
    memo.contourEnds =
        reinterpret_cast<Int32**>(BMAllocateHandle(2 * sizeof(Int32), ALLOCATE_CLEAR, 0));
    memo.arcs = reinterpret_cast<API_PolyArc**>(
        BMAllocateHandle(GSSize(arcCount) * GSSize(sizeof(API_PolyArc)), ALLOCATE_CLEAR, 0));
    if (memo.coords == nullptr || memo.contourEnds == nullptr || memo.arcs == nullptr) {
        HostDisposeElementMemo(&memo);
        return false;
    }
    API_Coord* coords = *memo.coords;
    for (Int32 j = 0; j < m; ++j) coords[j + 1] = pathSegments[j].start;
    coords[m + 1] = pathSegments[0].start;
    (*memo.contourEnds)[1] = m + 1;
    API_PolyArc* arcs = *memo.arcs;
    // PrimPoly stores no bulge angle, so it is worked out again from the three points. Segment j
    // runs from coordinate j to j + 1; an arc as third segment is entered with the indices 3 and
    // 4.
    for (Int32 j = 1, k = 0; j <= m && k < arcCount; ++j) {
        const PrimPoly& segment = pathSegments[j - 1];
        if (segment.straight != 0) continue;
        TQ_Arc arc;
        ArcFromThreePoints(arc, segment.start, segment.end, segment.middle);
        arcs[k++] = API_PolyArc{j, j + 1, arc.endAngle - arc.startAngle};
    }

    if (CreateElementAndSelect(&hatch, &memo, true) != NoError) return false;
    HostDeselectAll();
    SelectElementByGuid(hatch.header, true);
    // The reader finds its element through inputHead, so the caller's head is replaced here. It
    // still names the hatch after the deletion and must be set again before another read.
    inputHead = hatch.header;
    const bool read = ReadElementPrims(false, true, false, true, false);
    GS::Array<API_Guid> guids;
    guids.Push(hatch.header.guid);
    // Runs whether or not the read succeeded, so a failed read leaves no hatch behind.
    HostDeleteElements(guids);
    return read;
}

void BaseCls::ShiftByOffset(const API_Coord& offset)
{
    // The box, the levels and the path lists keep their coordinates; an offset of (10, 0) moves an
    // outline point from x 12 to x 2.
    for (TQ_List<TQ_CoordLong>* list : {&cutOutlineA, &cutOutlineB}) {
        for (Int32 i = 0; i < list->Count(); ++i) {
            (*list)[i].x -= offset.x;
            (*list)[i].y -= offset.y;
        }
    }
}

BaseRSWCls::BaseRSWCls() : firstSide(0), lastSide(0) {}

BaseRSWCls::~BaseRSWCls() = default;

// Not virtual: a call through a BaseCls reference shifts the cut outlines but not the edge points.
void BaseRSWCls::ShiftByOffset(const API_Coord& offset)
{
    for (TQ_List<TQ_Coord3DLong>* list : {&edgePointsA, &edgePointsB}) {
        for (Int32 i = 0; i < list->Count(); ++i) {
            (*list)[i].x -= offset.x;
            (*list)[i].y -= offset.y;
        }
    }
    BaseCls::ShiftByOffset(offset);
}

void ReversePrimPolyList(TQ_List<PrimPoly>& list)
{
    PrimPoly* entries = list.Data();
    for (Int32 lo = 0, hi = list.Count() - 1; lo < hi; ++lo, --hi)
        std::swap(entries[lo], entries[hi]);
    // Covers every entry, including the middle one of an odd count, which the loop above leaves in
    // place. A to B, B to C thus becomes C to B, B to A, still a connected path.
    for (Int32 i = 0; i < list.Count(); ++i) std::swap(entries[i].start, entries[i].end);
}
