/*
 * Turns the interpreted objects of an import into host elements: tagged survey points and
 * constraint lines, plain drawing elements in a worksheet, or library objects that carry their
 * points as parameter rows, depending on the import's mode. A run readies the object record, the
 * worksheet and the element templates, then makes layers and elements in one undo step. For each
 * object the current layer, pens and constraint flag are set first, and the creator for its kind
 * reads them. What lies outside a limited area is skipped without counting as a failure. The row
 * functions after the class thin and close the point lists before they become parameters.
 */
#include "sosi/SosiPlacement.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "APIErrors.h"
#include "APIOperations.h"
#include "APIParams.h"
#include "HostAPI.h"
#include "foundation/CoordLists.h"
#include "foundation/LibPartLookup.h"
#include "foundation/Localization.h"
#include "foundation/ProgressWindow.h"
#include "foundation/Tolerances.h"
#include "import/PointsThereAlready.h"
#include "params/AppData.h"
#include "params/BaseLP.h"
#include "params/ElementTag.h"
#include "params/ProjectOffset.h"
#include "sosi/SosiGeometry.h"
#include "sosi/SosiLocator.h"
#include "terrain/ElementAccess.h"

// Read in the objects mode: arcs take the segment count that belongs to their radius, Bézier
// curves take the larger count, but at least 3. Drawn elements use a fixed 36 steps instead.
SosiArcSegmentation gSosiArcSegmentation;

namespace {

constexpr UInt16 kUndoExternalCommand = 2;
constexpr Int32 kCreationEntry = 168;  // "Creation..."
// The tight tolerance decides whether a row list closes on itself. The wide one merges
// neighbouring rows and is also the cell side in SnapToEarlierRows, so two rows nearer than it in
// plan lie in the same or in adjoining cells.
constexpr double kRowTolerance = 0.00001;
constexpr double kNearTolerance = 0.01;

// Host defaults for each drawn kind, fetched once by InitTemplates. Creators copy one and change
// the copy, so an element needs no defaults query of its own.
struct Templates {
    API_Element hotspot, line, arc, circle, text, polyline, spline, hatch;
};

// An object type's name with the layer found or made for it. Index 1 stands in when the name is
// empty or the layer cannot be made.
struct SosiLayer {
    TQ_String name;
    Int32 index = 1;
};

// Compares axis by axis, not by distance: at a tolerance of 0.01, rows that differ by 0.009 on
// each axis are near, though about 0.0156 apart. A difference equal to the tolerance is not near.
bool Near3D(const TQ_Coord3DLong& a, const TQ_Coord3DLong& b, double tolerance)
{
    return std::fabs(a.x - b.x) < tolerance && std::fabs(a.y - b.y) < tolerance &&
           std::fabs(a.z - b.z) < tolerance;
}

template <size_t size>
void UnitsOf(const GSUniChar (&units)[size], TQ_String& out)
{
    // The length is bounded by the array, so a field filled to its last unit needs no terminating
    // zero.
    UInt32 n = 0;
    while (n < size && units[n] != 0) ++n;
    out = TQ_String("");
    out.AppendChars(units, n);
}

void PutUnits(const TQ_String& text, GSUniChar* out, UInt32 size)
{
    // Cuts a long text so that the closing zero still fits: a size of 32 keeps 31 units. The size
    // must be at least 1.
    const UInt32 n = text.Length() < size - 1 ? text.Length() : size - 1;
    if (n > 0) std::memcpy(out, text.Units(), n * sizeof(GSUniChar));
    out[n] = 0;
}

// Carries one import through one Run. The creators return false when making something failed and
// true when there was nothing to make, since CreateAll counts each false as a failed object. The
// import is held by reference and must outlive the placer.
class Placer {
public:
    explicit Placer(SOSIFileCls& import) : import(import) {}

    SosiPlacementResult Run(bool inOpenStep);

private:
    // Points at a local of Run, which resets it before returning; null when the mode makes no
    // survey points.
    const SurveyPointsThere* there = nullptr;
    void PrepareLayers();
    bool InitTemplates();
    bool OpenWorksheet();
    bool ObjectRecord();
    GSErrCode CreateAll();
    bool CreateObject(const SOSIData& object);
    void SetCurrent(const SOSIData& object);

    bool Inside(double x, double y) const
    {
        // The borders belong to the area. The test takes file coordinates, so it must come before
        // Plan subtracts the project offset.
        return !import.limitedImport || (import.areaXMin <= x && x <= import.areaXMax &&
                                         import.areaYMin <= y && y <= import.areaYMax);
    }
    bool AllInside(const TQ_List<API_Coord3D>& points) const
    {
        // Tests the points, not the segments between them, so a line may cross a corner of the
        // area unnoticed. Run breaks are markers without a position and are passed over; an empty
        // list passes.
        for (Int32 i = 0; i < points.Count(); ++i)
            if (!IsSosiRunBreak(points[i]) && !Inside(points[i].x, points[i].y)) return false;
        return true;
    }
    static API_Coord Plan(double x, double y) { return {x - gProjectOffsetX, y - gProjectOffsetY}; }

    bool Create(API_Element& element, API_ElementMemo* memo);
    bool CreatePoint(const API_Coord3D& p, bool tagged);
    bool CreateConstraint(const API_Coord3D& a, const API_Coord3D& b);
    bool CreateSwarm(const SOSIData& object);
    bool CreateLine(const SOSIData& object);
    bool CreateCurve(const SOSIData& object);
    bool CreatePolyline(const TQ_List<API_Coord3D>& points);
    bool CreateArc(const SOSIData& object, bool circle);
    bool CreateBezier(const SOSIData& object);
    bool CreateText(const SOSIData& object);
    bool CreateSurface(const SOSIData& object);
    bool PlaceObject(const TQ_List<API_Coord3D>& points, const TQ_String& objectType);

    SOSIFileCls& import;
    SosiPlacementResult result;
    Templates templates{};
    API_Element objectRecord{};
    std::vector<SosiLayer> layers;
    bool worksheetExisted = false;
    Int16 defaultPen = 1;
    Int16 defaultLineType = 1;
    Int32 currentLayer = 1;
    Int16 currentPen = 1;
    Int16 currentSecondPen = 1;
    bool constraintFlag = false;
    bool no3DWindow = false;  // asked once, before the elements are made
    // The elements of the KURVE being made, for its group.
    GS::Array<API_Guid>* gathered = nullptr;
    // The tags written, cleared once: a survey holds a million of them. A
    // point's sets its number and height, a line's stays as cleared.
    ElementTag pointTag;
    ElementTag lineTag;
    TagWriter tags;
};

// Elements are counted and gathered for a group here, so a creator that went round this method
// would leave both incomplete. Callers dispose of a memo themselves only when they give up before
// this call.
bool Placer::Create(API_Element& element, API_ElementMemo* memo)
{
    const GSErrCode err = CreateElementAndSelect(&element, memo, memo != nullptr, !no3DWindow);
    if (err != NoError) return false;
    ++result.createdElements;
    if (gathered != nullptr) gathered->Push(element.header.guid);
    return true;
}

bool Placer::CreatePoint(const API_Coord3D& p, bool tagged)
{
    // A point outside is a success with nothing made, which lets a curve or swarm go on with its
    // next point.
    if (!Inside(p.x, p.y)) return true;
    API_Element element = templates.hotspot;
    element.header.layer = currentLayer;
    element.hotspot.pen = currentPen;
    element.hotspot.position = Plan(p.x, p.y);
    if (!Create(element, nullptr)) return false;
    // Swarm points and worksheet points end here as plain hotspots, without registration, tag or
    // survey count.
    if (!tagged) return true;
    RegisterCreatedElement(element);
    ++result.surveyPoints;
    // Compared in project coordinates, after the offset is taken off. A point already there is
    // counted but still made.
    if (there != nullptr && there->Holds(element.hotspot.position.x, element.hotspot.position.y))
        ++result.surveyPointsThereAlready;
    pointTag.number = import.pointSettings.counter;
    // The height travels in the tag: the hotspot's position is a plan position and its template
    // height is 0.
    pointTag.value = p.z;
    return tags.Write(pointTag, TagKind::TerrainPoint, element);
}

bool Placer::CreateConstraint(const API_Coord3D& a, const API_Coord3D& b)
{
    // One end outside is enough to drop the segment, because that end has no survey point to join.
    if (!Inside(a.x, a.y) || !Inside(b.x, b.y)) return true;
    API_Element element = templates.line;
    element.header.layer = currentLayer;
    element.line.pen = currentPen;
    // This member holds a line type here, not a pen: SetCurrent fills it from the type row or from
    // the default line type.
    element.line.lineType = currentSecondPen;
    element.line.begin = Plan(a.x, a.y);
    element.line.end = Plan(b.x, b.y);
    if (!Create(element, nullptr)) return false;
    RegisterCreatedElement(element);
    return tags.Write(lineTag, TagKind::ConstraintLine, element);
}

// Points outside the area drop out one by one, unlike a line, which goes as a whole. The first
// failed creation ends the swarm.
bool Placer::CreateSwarm(const SOSIData& object)
{
    for (Int32 i = 0; i < object.points.Count(); ++i)
        if (!CreatePoint(object.points[i], false)) return false;
    return true;
}

bool Placer::CreatePolyline(const TQ_List<API_Coord3D>& points)
{
    TQ_Poly poly;
    for (Int32 i = 0; i < points.Count(); ++i) {
        // Once the polygon has closed, the remaining points are left out.
        if (poly.IsClosed()) break;
        const API_Coord p = Plan(points[i].x, points[i].y);
        poly.AddVertex(p.x, p.y, true, kCoincide);
    }
    API_Element element = templates.polyline;
    element.header.layer = currentLayer;
    element.polyLine.pen = currentPen;
    API_ElementMemo memo{};
    // The conversion may fail with the memo partly filled, so it is disposed of here.
    if (!poly.ToElementPolygon(element, memo)) {
        HostDisposeElementMemo(&memo);
        return false;
    }
    return Create(element, &memo);
}

// Lines are not clipped: one point outside the area drops the whole line. Two points become a line
// element, other counts go to the polyline, and the objects mode takes either before that choice
// is made.
bool Placer::CreateLine(const SOSIData& object)
{
    if (!AllInside(object.points)) return true;
    if (import.mode == SosiMode_Objects) return PlaceObject(object.points, object.objectType);
    if (object.points.Count() == 2) {
        API_Element element = templates.line;
        element.header.layer = currentLayer;
        element.line.pen = currentPen;
        element.line.begin = Plan(object.points[0].x, object.points[0].y);
        element.line.end = Plan(object.points[1].x, object.points[1].y);
        return Create(element, nullptr);
    }
    return CreatePolyline(object.points);
}

// The objects and worksheet modes keep the curve whole and drop it when one point lies outside.
// Otherwise it becomes separate survey points, with constraint lines if the type row asks for
// them, and each of these is tested against the area by itself.
bool Placer::CreateCurve(const SOSIData& object)
{
    if (import.mode == SosiMode_Objects) {
        if (!AllInside(object.points)) return true;
        return PlaceObject(object.points, object.objectType);
    }
    if (import.mode == SosiMode_Worksheet) {
        if (!AllInside(object.points)) return true;
        return CreatePolyline(object.points);
    }
    const Int32 n = object.points.Count();
    const auto& points = object.points;
    // More than three points are needed, so the smallest closed curve is a triangle with its start
    // repeated. A, B, C, A then gives three points, since the last is skipped, and three
    // constraints: AB, BC and CA.
    const bool closed = n > 3 && std::fabs(points[0].x - points[n - 1].x) < kCoincide &&
                        std::fabs(points[0].y - points[n - 1].y) < kCoincide &&
                        std::fabs(points[0].z - points[n - 1].z) < kCoincide;
    GS::Array<API_Guid> made;
    // From here Create adds each new element to this local list. The loop therefore ends through
    // the success flag and not by a return, so that the pointer is always reset before the list
    // goes out of scope.
    if (import.groupCurves != 0) gathered = &made;
    bool success = true;
    for (Int32 i = 0; success && i < n; ++i) {
        if (!(closed && i == n - 1)) success = CreatePoint(points[i], true);
        if (success && constraintFlag && i < n - 1)
            success = CreateConstraint(points[i], points[i + 1]);
    }
    gathered = nullptr;
    // A single element needs no group, and a curve that failed midway leaves its elements
    // ungrouped.
    if (success && import.groupCurves != 0 && made.GetSize() > 1)
        success = HostElementTool(made, APITool_Group) == NoError;
    return success;
}

bool Placer::CreateArc(const SOSIData& object, bool circle)
{
    TQ_Arc arc;
    const bool found = circle ? ComputeSosiCircle(object, arc) : ComputeSosiArc(object, arc);
    // Two cases share the chord, but straightArcs counts only the one without a centre. An arc
    // whose start and end meet was computed successfully and is not reported as straightened.
    if (!found || IsZeroArc(arc)) {
        // No centre, or no sweep: the chord stands for it.
        if (!found) ++result.straightArcs;
        TQ_List<API_Coord3D> chord;
        const Int32 n = object.points.Count();
        if (n < 2) return true;
        // First and last point: the middle point of a three-point arc is not drawn through.
        const API_Coord3D ends[2] = {object.points[0], object.points[n - 1]};
        chord.Append(ends, 2);
        if (!AllInside(chord)) return true;
        if (import.mode == SosiMode_Objects) return PlaceObject(chord, object.objectType);
        API_Element element = templates.line;
        element.header.layer = currentLayer;
        element.line.pen = currentPen;
        element.line.begin = Plan(ends[0].x, ends[0].y);
        element.line.end = Plan(ends[1].x, ends[1].y);
        return Create(element, nullptr);
    }
    // Every mode needs the points, if only for the area test. In the drawing modes the 36 steps
    // give 37 points, so an arc that bulges out of the area is dropped even when both its ends lie
    // inside.
    TQ_List<API_Coord3D> points;
    if (import.mode == SosiMode_Objects)
        ArcToPoints3DAdaptive(arc, points, gSosiArcSegmentation.segments,
                              gSosiArcSegmentation.smallSegments, gSosiArcSegmentation.smallRadius);
    else
        ArcToPoints3D(arc, points, 36);
    if (!AllInside(points)) return true;
    if (import.mode == SosiMode_Objects) return PlaceObject(points, object.objectType);
    API_Element element = circle ? templates.circle : templates.arc;
    // Both kinds use the same record type, so the reference lets one set of assignments fill
    // whichever member belongs to this element.
    API_ArcType& record = circle ? element.circle : element.arc;
    element.header.layer = currentLayer;
    record.pen = currentPen;
    record.origin = Plan(arc.cx, arc.cy);
    // One radius is enough, as the axis ratio is set to 1.
    record.radius = arc.rx;
    record.mainAxisAngle = 0.0;
    record.axisRatio = 1.0;
    // The flag makes the full circle; the two angles are merely given a defined value.
    if (circle) {
        record.wholeCircle = true;
        record.begAngle = 0.0;
        record.endAngle = 0.0;
    } else {
        record.begAngle = arc.startAngle;
        record.endAngle = arc.endAngle;
    }
    return Create(element, nullptr);
}

// The objects mode places the interpolated points themselves. In the drawing modes they serve the
// area test alone, and the spline is built from the nodes and their directions.
bool Placer::CreateBezier(const SOSIData& object)
{
    const Int32 n =
        import.mode == SosiMode_Objects ? std::max<Int32>(gSosiArcSegmentation.segments, 3) : 36;
    TQ_List<API_Coord3D> points;
    DiscretiseSosiBezier(object, n, points);
    if (!AllInside(points)) return true;
    if (import.mode == SosiMode_Objects) return PlaceObject(points, object.objectType);
    TQ_List<API_Coord> nodes;
    TQ_List<API_SplineDir> directions;
    BuildSosiBezierNodes(object, nodes, directions);
    const Int32 count = nodes.Count();
    // One node makes no curve; the object is passed over and not counted as failed.
    if (count < 2) return true;
    API_ElementMemo memo{};
    // One entry per node in both handles, filled from index 0, unlike the hatch coordinates, which
    // begin at 1.
    memo.coords = reinterpret_cast<API_Coord**>(
        BMAllocateHandle(GSSize(count * sizeof(API_Coord)), ALLOCATE_CLEAR, 0));
    memo.bezierDirs = reinterpret_cast<API_SplineDir**>(
        BMAllocateHandle(GSSize(count * sizeof(API_SplineDir)), ALLOCATE_CLEAR, 0));
    // One of the two may have been allocated, so the memo is disposed of before giving up.
    if (memo.coords == nullptr || memo.bezierDirs == nullptr) {
        HostDisposeElementMemo(&memo);
        return false;
    }
    // The project offset applies to the nodes alone: a direction is relative to its node and does
    // not change when the curve is shifted.
    for (Int32 i = 0; i < count; ++i) {
        (*memo.coords)[i] = Plan(nodes[i].x, nodes[i].y);
        (*memo.bezierDirs)[i] = directions[i];
    }
    API_Element element = templates.spline;
    element.header.layer = currentLayer;
    element.spline.pen = currentPen;
    element.spline.closed = false;
    return Create(element, &memo);
}

bool Placer::CreateText(const SOSIData& object)
{
    if (object.points.Count() < 1) return true;
    const API_Coord3D& first = object.points[0];
    if (!Inside(first.x, first.y)) return true;
    API_Element element = templates.text;
    element.header.layer = currentLayer;
    element.text.pen = currentPen;
    element.text.nLine = object.texts.Count();
    element.text.position = Plan(first.x, first.y);
    double angle = 0.0;
    // The direction runs from the third point to the second. With (10, 5) as second and (10, 0) as
    // third, dx is 0 and dy is 5, which gives a quarter turn. With the two exchanged atan2 returns
    // minus a quarter turn, and the full turn added makes it three quarters.
    if (object.points.Count() >= 3) {
        const double dx = object.points[1].x - object.points[2].x;
        const double dy = object.points[1].y - object.points[2].y;
        // Points that coincide give no direction, so the text stays horizontal.
        if (!(std::fabs(dx) < 0.00001 && std::fabs(dy) < 0.00001)) {
            angle = std::atan2(dy, dx);
            if (angle < 0.0) angle += 2.0 * 3.14159265358979323846;
        }
    }
    element.text.angle = angle;
    TQ_List<char> content;
    TQ_List<Int32> starts;
    JoinSosiTextLines(object.texts, content, starts);
    API_ElementMemo memo{};
    // The extra cleared byte ends the text with a zero, and keeps the allocation above zero size
    // when there is no content.
    memo.textContent =
        reinterpret_cast<char**>(BMAllocateHandle(GSSize(content.Count() + 1), ALLOCATE_CLEAR, 0));
    memo.textLineStarts = reinterpret_cast<Int32**>(
        BMAllocateHandle(GSSize(starts.Count() * sizeof(Int32)), ALLOCATE_CLEAR, 0));
    if (memo.textContent == nullptr || memo.textLineStarts == nullptr) {
        HostDisposeElementMemo(&memo);
        return false;
    }
    if (content.Count() > 0)
        std::memcpy(*memo.textContent, content.Data(), size_t(content.Count()));
    // Needs no check for emptiness: JoinSosiTextLines returns at least the leading 0, and one
    // entry more than there are lines.
    std::memcpy(*memo.textLineStarts, starts.Data(), size_t(starts.Count()) * sizeof(Int32));
    return Create(element, &memo);
}

// Each ring becomes an element of its own; inner rings are not cut out as holes.
bool Placer::CreateSurface(const SOSIData& object)
{
    bool success = true;
    for (Int32 r = 0; r < object.rings.Count(); ++r) {
        const TQ_List<API_Coord3D>& ring = object.rings[r].points;
        // A ring that leaves the area ends the surface. Rings made before it stay, and the result
        // they gave is returned.
        if (!AllInside(ring)) return success;
        if (import.mode == SosiMode_Objects) {
            success = PlaceObject(ring, object.objectType);
            continue;
        }
        TQ_List<API_Coord3D> plain;
        plain.Reserve(ring.Count());
        for (Int32 i = 0; i < ring.Count(); ++i)
            if (!IsSosiRunBreak(ring[i])) plain.Append(&ring[i], 1);
        const Int32 n = plain.Count();
        if (n < 2) continue;
        API_ElementMemo memo{};
        // Polygon coordinates count from 1 and entry 0 stays cleared, hence the extra place. A
        // ring of five points fills entries 1 to 5, and the contour ends become 0 and 5.
        memo.coords = reinterpret_cast<API_Coord**>(
            BMAllocateHandle(GSSize((n + 1) * sizeof(API_Coord)), ALLOCATE_CLEAR, 0));
        memo.contourEnds = reinterpret_cast<Int32**>(
            BMAllocateHandle(GSSize(2 * sizeof(Int32)), ALLOCATE_CLEAR, 0));
        if (memo.coords == nullptr || memo.contourEnds == nullptr) {
            HostDisposeElementMemo(&memo);
            success = false;
            continue;
        }
        for (Int32 i = 0; i < n; ++i) (*memo.coords)[i + 1] = Plan(plain[i].x, plain[i].y);
        (*memo.contourEnds)[1] = n;
        API_Element element = templates.hatch;
        element.header.layer = currentLayer;
        element.hatch.contourPen = currentPen;
        element.hatch.fillPen = currentPen;
        // n vertices, one contour, no arcs.
        element.hatch.poly = {n, 1, 0};
        if (!Create(element, &memo)) success = false;
    }
    return success;
}

// Builds a library object from the shared object record and a parameter memo of its own. The
// defaults are asked for again each time because the parameters are changed in place and then go
// with the element.
bool Placer::PlaceObject(const TQ_List<API_Coord3D>& points, const TQ_String& objectType)
{
    API_Element defaults{};
    defaults.header.type = API_ObjectID;
    API_ElementMemo memo{};
    if (HostGetElementDefaults(&defaults, &memo) != NoError) {
        HostDisposeElementMemo(&memo);
        return false;
    }
    TQ_List<TQ_Coord3DLong> rows;
    BuildSosiObjectRows(points, rows);
    BaseLP view;
    view.Bind(memo.params);
    TQ_String type(objectType);
    // The parameters are written in order up to the first one that fails. An object with an
    // incomplete set is not placed.
    const bool written = view.SetDoubleByName("used_by_Lomvand", 1.0) >= 0 &&
                         view.SetDoubleByName("gs_cont_pen", double(currentPen)) >= 0 &&
                         view.ExchangeStringByName(type, TQ_String("OBJECTTYPE"), 1) &&
                         view.SetDoubleByName("sbagliato", 0.0) >= 0 &&
                         TransferSosiObjectXYZ(memo.params, rows, 1);
    if (!written) {
        HostDisposeElementMemo(&memo);
        return false;
    }
    API_Element element = objectRecord;
    element.header.layer = currentLayer;
    return Create(element, &memo);
}

// Must run before the creator of each object, since it resets what the previous object left
// behind. Layer names are compared without regard to case, while a type row has to match exactly.
void Placer::SetCurrent(const SOSIData& object)
{
    currentLayer = 1;
    for (const SosiLayer& layer : layers)
        if (layer.name.CompareNoCase(object.objectType) == 0) {
            currentLayer = layer.index;
            break;
        }
    currentPen = defaultPen;
    currentSecondPen = defaultLineType;
    constraintFlag = false;
    // The first row of that name decides. A row not marked for import, like a missing row, leaves
    // the default pen and line type and no constraints; the line type is taken over only together
    // with the constraints.
    for (Int32 t = 0; t < import.objectTypes.Count(); ++t) {
        const SOSIOType& row = import.objectTypes[t];
        if (row.name.Compare(object.objectType) != 0) continue;
        if (row.import == 0) break;
        if (row.ownPen != 0) currentPen = row.pen;
        constraintFlag = row.line != 0;
        if (constraintFlag) currentSecondPen = row.lineType;
        break;
    }
}

bool Placer::CreateObject(const SOSIData& object)
{
    // These kinds have no library object form. Returning true keeps them out of the failed count.
    if (import.mode == SosiMode_Objects &&
        (object.kind == SosiKind_Punkt || object.kind == SosiKind_Sverm ||
         object.kind == SosiKind_Tekst))
        return true;
    SetCurrent(object);
    switch (object.kind) {
        case SosiKind_Punkt:
            // A PUNKT without points is passed over, and only the terrain mode asks for a tagged
            // survey point.
            return object.points.Count() < 1 ||
                   CreatePoint(object.points[0], import.mode == SosiMode_Terrain);
        case SosiKind_Sverm:
            return CreateSwarm(object);
        case SosiKind_Linje:
            return CreateLine(object);
        case SosiKind_Kurve:
            return CreateCurve(object);
        case SosiKind_Bue:
        case SosiKind_BueP:
            return CreateArc(object, false);
        case SosiKind_Sirkel:
        case SosiKind_SirkelP:
            return CreateArc(object, true);
        case SosiKind_Bezier:
            return CreateBezier(object);
        case SosiKind_Tekst:
            return CreateText(object);
        case SosiKind_Flate:
            return CreateSurface(object);
        default:
            return true;
    }
}

void Placer::PrepareLayers()
{
    layers.clear();
    for (Int32 t = 0; t < import.objectTypes.Count(); ++t) {
        const SOSIOType& row = import.objectTypes[t];
        // Types that are not imported get no entry, so an object of such a type finds no layer and
        // falls to index 1.
        if (row.import == 0) continue;
        SosiLayer entry;
        entry.name = row.name;
        // One encoding for the lookup and the creation; a layer that exists
        // is used as it stands.
        API_Attribute layer;
        std::memset(&layer, 0, sizeof layer);
        layer.header.typeID = API_LayerAttrID;
        // One byte of the field is held back for the closing zero. The lookup below therefore uses
        // the same shortened name under which a layer would be created.
        CopyUtf8Limited(row.name, layer.header.name, sizeof layer.header.name - 1);
        if (layer.header.name[0] == 0) {
            entry.index = 1;
        } else if (HostGetAttribute(&layer) == NoError) {
            entry.index = layer.header.index;
        } else {
            // The failed lookup may have touched the header, so index and flags are cleared before
            // the layer is made. The host returns the new index in the same header.
            layer.header.index = 0;
            layer.header.flags = 0;
            entry.index = HostCreateAttribute(&layer) == NoError ? layer.header.index : 1;
        }
        layers.push_back(entry);
    }
}

// Fills the templates from the host's defaults, so it has to run before the first element is made
// and, in the worksheet mode, after the worksheet is open. One kind without defaults fails the
// whole run.
bool Placer::InitTemplates()
{
    struct Entry {
        API_Element* element;
        Int32 type;
    } entries[] = {{&templates.hotspot, API_HotspotID}, {&templates.line, API_LineID},
                   {&templates.arc, API_ArcID},         {&templates.circle, API_CircleID},
                   {&templates.text, API_TextID},       {&templates.polyline, API_PolyLineID},
                   {&templates.spline, API_SplineID},   {&templates.hatch, API_HatchID}};
    const Int16 story = Int16(GetCurrentStoryIndex());
    for (Entry& entry : entries) {
        std::memset(entry.element, 0, sizeof(API_Element));
        entry.element->header.type = entry.type;
        if (HostGetElementDefaults(entry.element, nullptr) != NoError) return false;
        // Cleared so that copies do not carry an identity from the defaults.
        entry.element->header.guid = API_Guid{};
        // Worksheet elements keep the story of their defaults; the others go to the current story.
        if (import.mode != SosiMode_Worksheet) entry.element->header.story = story;
    }
    templates.hotspot.hotspot.height = 0.0;
    templates.arc.arc.mainAxisAngle = 0.0;
    templates.text.text.nLine = 1;
    templates.polyline.polyLine.constructionMethod = 0;
    templates.spline.spline.closed = false;
    // Hatches take a solid fill: 65 when it is one, else the first there is.
    Int32 fill = 65;
    API_Attribute attribute;
    std::memset(&attribute, 0, sizeof attribute);
    attribute.header.typeID = API_FilltypeAttrID;
    attribute.header.index = 65;
    const bool solid65 = HostGetAttribute(&attribute) == NoError && attribute.filltype.kind == 3;
    if (!solid65) {
        // Attribute indices start at 1, and one that cannot be read is passed over. If none is
        // solid, fill stays at 65.
        Int32 count = 0;
        if (HostGetAttributeCount(API_FilltypeAttrID, &count) == NoError) {
            for (Int32 i = 1; i <= count; ++i) {
                std::memset(&attribute, 0, sizeof attribute);
                attribute.header.typeID = API_FilltypeAttrID;
                attribute.header.index = i;
                if (HostGetAttribute(&attribute) == NoError && attribute.filltype.kind == 3) {
                    fill = i;
                    break;
                }
            }
        }
    }
    templates.hatch.hatch.fillType = fill;
    // Two-point lines and the chords of straightened arcs keep this type. Constraint lines replace
    // it with the one SetCurrent chose.
    if (import.mode == SosiMode_Terrain) templates.line.line.lineType = import.constraintLineType;
    return true;
}

// Finds the target by its reference, taken from the settings or from the worksheet now open, and
// makes it if there is none. The worksheetExisted flag it sets later decides whether CreateAll has
// old drawing to clear.
bool Placer::OpenWorksheet()
{
    worksheetExisted = false;
    TQ_String ref;
    TQ_String name;
    if (import.worksheetFromSettings != 0) {
        if (gAppData == nullptr) return false;
        ref = gAppData->generalSettings.worksheetId;
        name = gAppData->generalSettings.worksheetName;
    } else {
        API_DatabaseInfo current{};
        // The order matters: the type is checked before the details are asked for, and those fill
        // in the reference and name read below.
        if (HostDatabase(APIDb_GetDatabase, &current) != NoError ||
            current.typeID != APIWind_Worksheet ||
            HostDatabase(APIDb_GetDatabaseInfo, &current) != NoError)
            return false;
        UnitsOf(current.ref, ref);
        UnitsOf(current.name, name);
    }
    GS::Array<API_DatabaseInfo> sheets;
    if (HostDatabase(APIDb_GetWorksheetDatabases, &sheets) != NoError) return false;
    API_DatabaseInfo target{};
    for (UInt32 i = 0; i < sheets.GetSize() && !worksheetExisted; ++i) {
        API_DatabaseInfo info = sheets[i];
        if (HostDatabase(APIDb_GetDatabaseInfo, &info) != NoError) continue;
        TQ_String itsRef;
        UnitsOf(info.ref, itsRef);
        if (itsRef.Compare(ref) == 0) {
            worksheetExisted = true;
            target = info;
        }
    }
    if (worksheetExisted) {
        TQ_String itsName;
        UnitsOf(target.name, itsName);
        // The reference identifies the sheet, so a different name means a rename: a sheet with the
        // wanted reference but an older name is kept and takes the new one.
        if (itsName.Compare(name) != 0) {
            PutUnits(name, target.name, 256);
            if (HostDatabase(APIDb_ModifyDatabase, &target) != NoError) return false;
        }
    } else {
        target.typeID = APIWind_Worksheet;
        PutUnits(ref, target.ref, 32);
        PutUnits(name, target.name, 256);
        if (HostDatabase(APIDb_NewDatabase, &target) != NoError) return false;
    }
    // Brings the sheet to the front, so that the elements made afterwards go into it.
    API_WindowInfo window = target;
    window.typeID = APIWind_Worksheet;
    return HostAutomate(APIDo_ChangeWindow, &window) == NoError;
}

bool Placer::ObjectRecord()
{
    // Cleared in each mode; the modes that place no library objects stop here with success.
    std::memset(&objectRecord, 0, sizeof objectRecord);
    if (import.mode != SosiMode_Objects) return true;
    objectRecord.header.type = API_ObjectID;
    if (HostGetElementDefaults(&objectRecord, nullptr) != NoError) return false;
    objectRecord.header.guid = API_Guid{};
    objectRecord.header.story = Int16(GetCurrentStoryIndex());
    objectRecord.object.libPartIndex = import.objectPartIndex;
    // The object sits at the origin at unit size because its rows already hold project
    // coordinates. Moving it to the first point would shift the geometry twice.
    objectRecord.object.position = {0.0, 0.0};
    objectRecord.object.sizeA = 1.0;
    objectRecord.object.sizeB = 1.0;
    return true;
}

GSErrCode Placer::CreateAll()
{
    // Without application data the pen and line type keep their initial value of 1.
    if (gAppData != nullptr) {
        defaultPen = gAppData->generalSettings.sosiPen;
        defaultLineType = gAppData->generalSettings.sosiValue;
    }
    // Still set on return when elements were made; a cancel, or a run to the end that made none,
    // clears it here.
    gOwnElementCreation = true;
    // Nothing below brings a window forward: a survey makes two million
    // elements, and each would ask twice which window is in front.
    no3DWindow = !IsCurrentWindow3D();
    if (no3DWindow) tags.KnowNo3DWindow();
    if (import.mode == SosiMode_Worksheet && worksheetExisted && import.addToWorksheet == 0) {
        // Overwrite: everything but the coordinate locator, whose offset the
        // import may have just taken.
        GS::Array<API_Guid> all;
        GS::Array<API_Guid> doomed;
        if (HostGetElementList(API_ZombieElemID, &all) == NoError) {
            for (UInt32 i = 0; i < all.GetSize(); ++i) {
                API_Element element{};
                element.header.guid = all[i];
                // An element that cannot be read cannot be told from a locator, so it is left
                // standing.
                if (HostGetElement(&element) != NoError) continue;
                if (IsSosiLocator(element)) continue;
                doomed.Push(all[i]);
            }
        }
        // A refused deletion ends the step before anything new is drawn over the old content.
        if (!doomed.IsEmpty() && HostDeleteElements(doomed) != NoError) return APIERR_GENERAL;
    }
    const Int32 count = import.objects.Count();
    GS::UniString phase =
        LoadLocalizedString(UInt16(TQ_StrGeneral + gLanguageIndex), kCreationEntry).ToUniString();
    char countText[16];
    std::snprintf(countText, sizeof countText, " %d", count);
    phase += GS::UniString(countText);
    ProgressWindow progress(phase, count);
    progress.LimitUpdates(1000);
    for (Int32 i = 0; i < count; ++i) {
        progress.Set(i + 1);
        // One failed object does not stop the import; it is counted and the loop goes on.
        if (!CreateObject(import.objects[i])) ++result.failedObjects;
        // Counts the objects gone through, including the skipped and failed ones. After a cancel
        // it tells how far the import came.
        result.placedObjects = i + 1;
        if (progress.Cancelled()) {
            // The step is taken back whole: the host undoes what was made.
            result.cancelled = true;
            result.createdElements = 0;
            result.straightArcs = 0;
            gOwnElementCreation = false;
            return APIERR_CANCEL;
        }
    }
    progress.Close();
    if (result.createdElements == 0) gOwnElementCreation = false;
    return NoError;
}

// Each early return leaves ran false, except for an import without objects, which succeeds without
// opening an undo step.
SosiPlacementResult Placer::Run(bool inOpenStep)
{
    if (!ObjectRecord()) return result;
    if (import.objects.Count() == 0) {
        result.ran = true;
        return result;
    }
    // Comes before the templates and outside the undo step, so the worksheet is open before the
    // first element is made.
    if (import.mode == SosiMode_Worksheet && !OpenWorksheet()) return result;
    if (!InitTemplates()) return result;
    const GS::UniString undoName =
        LoadLocalizedString(UInt16(TQ_StrUndoNames + gLanguageIndex), kUndoExternalCommand)
            .ToUniString();
    // Objects and worksheet drawings make no survey points: the project's
    // need not be read, which costs as much as the project is large.
    std::optional<SurveyPointsThere> before;
    if (import.mode != SosiMode_Objects && import.mode != SosiMode_Worksheet) before.emplace();
    there = before ? &*before : nullptr;
    // The layers are made in the step: a cancel or an undo takes them back
    // with the elements.
    const auto body = [&]() -> GSErrCode {
        PrepareLayers();
        return CreateAll();
    };
    // When the caller already has a step open, the body runs inside it and the caller's step
    // covers the undo. Otherwise a step of its own is opened here.
    const GSErrCode err = inOpenStep ? body() : HostUndoableCommand(undoName, body);
    there = nullptr;
    // False after a cancel too; the cancelled flag tells that apart from a failure.
    result.ran = err == NoError;
    return result;
}

// Each row, first to last, gives its coordinates to the later rows within a
// centimetre of it (as they are by then). The rows wait in cells of the
// tolerance, so only neighbours are compared: each cell a list through the
// rows, found in one open table of the cells' keys, so a row costs no
// allocation of its own. A row only ever moves onto another's place, so a
// row with no other in its nine cells takes no part: first each block of 4
// by 4 cells counts its rows per cell, up to two, in a word of a small table
// that blocks may share (which only ever counts more), and the table of
// lists holds the other rows alone. A joined survey's rows lie far apart,
// and most are left out.
void SnapToEarlierRows(std::vector<TQ_Coord3DLong>& rows)
{
    // Floor keeps the cells below zero as wide as the others: -0.005 falls in cell -1, where a
    // plain cast would put it in 0. Values too large to convert, and NaN, go to cell 0, which
    // costs time but no correctness, as Near3D has the last word.
    const auto cellOf = [](double v) {
        const double c = std::floor(v / kNearTolerance);
        return c > -1e15 && c < 1e15 ? Int64(c) : Int64(0);
    };
    // Two cells may share a key. Their rows then share a list, which does no harm because the real
    // coordinates are compared before a row moves.
    const auto key = [](Int64 cx, Int64 cy) {
        return UInt64(cx) * 0x9E3779B97F4A7C15ULL ^ UInt64(cy);
    };
    // Spreads the key over all bits, since both tables pick their place from the low ones.
    const auto mix = [](UInt64 z) {
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return size_t(z ^ (z >> 31));
    };
    if (rows.size() < 2) return;

    // A power of two not below the row count, so that a mask can replace the division: 100 rows
    // give 128 words.
    size_t words = 16;
    while (words < rows.size()) words *= 2;
    std::vector<UInt32> counts(words, 0);
    const auto count = [&](Int64 cx, Int64 cy, UInt32** word) {
        *word = &counts[mix(key(cx >> 2, cy >> 2)) & (words - 1)];
        // Two bits for each of the 16 cells fill the 32-bit word. Cell (5, 6) lies in block (1, 1)
        // at inner place (1, 2), which is number 6, so its count sits at bit 12.
        const unsigned shift = unsigned(((cx & 3) << 2) | (cy & 3)) * 2;
        return shift;
    };
    for (const TQ_Coord3DLong& row : rows) {
        UInt32* word = nullptr;
        const unsigned shift = count(cellOf(row.x), cellOf(row.y), &word);
        // Stops at two, which already says that the cell holds more than one row; counting on
        // would carry into the next cell's bits.
        if (((*word >> shift) & 3u) < 2u) *word += UInt32(1) << shift;
    }
    std::vector<Int32> member;
    for (size_t r = 0; r < rows.size(); ++r) {
        const Int64 cx = cellOf(rows[r].x);
        const Int64 cy = cellOf(rows[r].y);
        bool alone = true;
        for (Int64 dx = -1; dx <= 1 && alone; ++dx)
            for (Int64 dy = -1; dy <= 1 && alone; ++dy) {
                UInt32* word = nullptr;
                const unsigned shift = count(cx + dx, cy + dy, &word);
                // The row itself accounts for one in its own cell, and the eight around it must be
                // empty. A word shared with another block can only make a lone row look
                // accompanied, never the reverse.
                alone = ((*word >> shift) & 3u) <= (dx == 0 && dy == 0 ? 1u : 0u);
            }
        // Indices are added in row order, so comparing member numbers below still tells which row
        // came first.
        if (!alone) member.push_back(Int32(r));
    }
    const Int32 n = Int32(member.size());
    if (n < 2) return;
    const auto at = [&](Int32 j) -> TQ_Coord3DLong& { return rows[size_t(member[size_t(j)])]; };

    constexpr Int32 kUnused = -2;  // a slot no cell has taken; -1 ends a list
    // At least twice the number of rows, so a free slot remains and each probe comes to an end:
    // 100 rows give 256 slots.
    size_t size = 16;
    while (size < 2 * size_t(n)) size *= 2;
    const size_t mask = size - 1;
    std::vector<UInt64> slotKey(size);
    std::vector<Int32> head(size, kUnused);
    // Steps on from the hashed place to the cell's slot, or to the unused slot it would take. A
    // search for an absent cell therefore meets a negative head and finds an empty list.
    const auto slotOfKey = [&](UInt64 k) {
        size_t slot = mix(k) & mask;
        while (head[slot] != kUnused && slotKey[slot] != k) slot = (slot + 1) & mask;
        return slot;
    };
    std::vector<Int32> next(static_cast<size_t>(n));
    std::vector<Int32> previous(static_cast<size_t>(n));
    std::vector<size_t> slotOf(static_cast<size_t>(n));
    const auto link = [&](Int32 j, size_t slot) {
        slotOf[size_t(j)] = slot;
        previous[size_t(j)] = -1;
        next[size_t(j)] = head[slot];
        if (head[slot] >= 0) previous[size_t(head[slot])] = j;
        head[slot] = j;
    };
    // A list that loses its last row gets the head -1, not kUnused. The slot stays taken, and
    // probes for cells stored behind it still pass over it.
    const auto unlink = [&](Int32 j) {
        const size_t slot = slotOf[size_t(j)];
        if (previous[size_t(j)] >= 0)
            next[size_t(previous[size_t(j)])] = next[size_t(j)];
        else
            head[slot] = next[size_t(j)];
        if (next[size_t(j)] >= 0) previous[size_t(next[size_t(j)])] = previous[size_t(j)];
    };
    for (Int32 j = 0; j < n; ++j) {
        const UInt64 k = key(cellOf(at(j).x), cellOf(at(j).y));
        const size_t slot = slotOfKey(k);
        if (head[slot] == kUnused) {
            slotKey[slot] = k;
            head[slot] = -1;
        }
        link(j, slot);
    }
    // Matches are collected before one is moved, because moving relinks the very lists being
    // walked.
    std::vector<Int32> near;
    for (Int32 i = 0; i < n; ++i) {
        const TQ_Coord3DLong& row = at(i);
        const Int64 cx = cellOf(row.x);
        const Int64 cy = cellOf(row.y);
        near.clear();
        for (Int64 dx = -1; dx <= 1; ++dx)
            for (Int64 dy = -1; dy <= 1; ++dy) {
                const size_t slot = slotOfKey(key(cx + dx, cy + dy));
                // Earlier rows are never pulled to later ones. With x at 0, 0.008 and 0.016 and
                // the rest equal, the second row moves to 0; the third is then 0.016 from both and
                // stays.
                for (Int32 j = head[slot]; j >= 0; j = next[size_t(j)])
                    if (j > i && Near3D(at(j), row, kNearTolerance)) near.push_back(j);
            }
        // Each one moves to this row's place, so into its cell.
        for (Int32 j : near) {
            at(j).x = row.x;
            at(j).y = row.y;
            at(j).z = row.z;
            // Already in this row's list, so there is nothing to relink.
            if (slotOf[size_t(j)] == slotOf[size_t(i)]) continue;
            unlink(j);
            link(j, slotOf[size_t(i)]);
        }
    }
}

}  // namespace

const char* GetSosiObjectParamName(UInt32 index)
{
    // TransferSosiObjectXYZ asks for index 1, so the order must hold.
    static const char* const kNames[] = {"OBJECTTYPE", "XYZ", "gs_cont_pen", "used_by_Lomvand",
                                         "sbagliato"};
    return index < 5 ? kNames[index] : "???";
}

SosiPlacementResult PlaceSosiImport(SOSIFileCls& import, bool inOpenStep)
{
    return Placer(import).Run(inOpenStep);
}

// Makes the rows of a library object: takes off the project offset, turns run breaks into tags,
// closes the outline, merges near rows and drops the tags of a level outline. A tag of -1 marks
// the last row of a run. Two runs A, B and C, D give the tags 0, -1, 0, 0.
void BuildSosiObjectRows(const TQ_List<API_Coord3D>& points, TQ_List<TQ_Coord3DLong>& rows)
{
    std::vector<TQ_Coord3DLong> work;
    work.reserve(size_t(points.Count()) + 1);
    for (Int32 i = 0; i < points.Count(); ++i) {
        const API_Coord3D& p = points[i];
        if (IsSosiRunBreak(p)) {
            // The break marks the row before it and makes none of its own. A break at the very
            // start has no row to mark and disappears.
            if (!work.empty()) work.back().tag = -1;
            continue;
        }
        work.push_back({p.x - gProjectOffsetX, p.y - gProjectOffsetY, p.z, 0});
    }
    bool extra = false;
    if (work.size() >= 2) {
        TQ_Coord3DLong& last = work.back();
        const TQ_Coord3DLong first = work.front();
        // Ends that meet in height too are made exactly equal, and the last row ends its run. The
        // tag is set after the copy, which brings the first row's tag along.
        if (Near3D(last, first, kRowTolerance)) {
            last = first;
            last.tag = -1;
        } else if (std::fabs(last.x - first.x) < kRowTolerance &&
                   std::fabs(last.y - first.y) < kRowTolerance) {
            // The ends meet in plan but not in height: from (0, 0, 5) to (0, 0, 7), a row (0, 0,
            // 5) is added at the end.
            extra = true;
        }
    }
    // Copied now, because the thinning below may drop the first row.
    const TQ_Coord3DLong closing = work.empty() ? TQ_Coord3DLong{} : work.front();
    // Neighbours within a centimetre: the first of the pair goes.
    std::vector<TQ_Coord3DLong> kept;
    kept.reserve(work.size() + 1);
    for (size_t i = 0; i < work.size(); ++i) {
        // A row that ends a run is kept, else its mark would be lost and two runs would join. Each
        // row is compared with its original successor, so x at 0, 0.005 and 0.012 leaves just the
        // last.
        if (i + 1 < work.size() && work[i].tag != -1 &&
            Near3D(work[i], work[i + 1], kNearTolerance))
            continue;
        kept.push_back(work[i]);
    }
    // Snapping evens out heights as well, so it comes before the exact comparison of heights
    // below.
    SnapToEarlierRows(kept);
    bool level = true;
    for (size_t i = 1; i < kept.size() && level; ++i) level = kept[i].z == kept[0].z;
    // At one height the run marks are dropped with the other tags.
    if (level)
        for (TQ_Coord3DLong& row : kept) row.tag = 0;
    if (extra) {
        TQ_Coord3DLong copy = closing;
        copy.tag = 0;
        kept.push_back(copy);
    }
    rows.Clear();
    if (!kept.empty()) rows.Append(kept.data(), Int32(kept.size()));
}

bool TransferSosiObjectXYZ(API_AddParType** params, TQ_List<TQ_Coord3DLong>& rows, Int16 mode)
{
    // Other modes do nothing and report success.
    if (mode != 0 && mode != 1) return true;
    BaseLP view;
    view.Bind(params);
    const TQ_String name(GetSosiObjectParamName(1));
    TQ_List<double> values;
    Int32 rowCount = 0;
    // A row is four reals wide; reading refuses an array of another width.
    Int32 columns = 4;
    if (mode == 1) {
        if (!Coord3DLongsToDoubles(rows, values, true, false)) return false;
        rowCount = rows.Count();
        return view.AccessDoubleArrayByName(values, rowCount, columns, name, 1);
    }
    if (!view.AccessDoubleArrayByName(values, rowCount, columns, name, 0) || columns != 4)
        return false;
    // Cleared after the read has succeeded, so a missing parameter leaves the caller's rows
    // untouched.
    rows.Clear();
    return DoublesToCoord3DLongs(values, rows, true, false);
}

void JoinSosiTextLines(const TQ_List<TQ_String>& texts, TQ_List<char>& content,
                       TQ_List<Int32>& lineStarts)
{
    std::vector<char> bytes;
    // Begins with the start of the first line, so there is always one entry more than lines. The
    // lines "AB" and "Ø" give six bytes, separator included, and the starts 0, 2, 4, as "Ø" takes
    // two bytes.
    std::vector<Int32> starts{0};
    for (Int32 i = 0; i < texts.Count(); ++i) {
        TQ_ByteText utf8 = texts[i].ToBytes(TQ_Enc_Utf8);
        UInt32 count = utf8.count;
        while (count > 0 && utf8.bytes[count - 1] == 0) --count;
        if (i > 0 && texts.Count() > 1) {
            bytes.push_back('\r');
            bytes.push_back('\n');
        }
        if (utf8.bytes != nullptr) bytes.insert(bytes.end(), utf8.bytes, utf8.bytes + count);
        // The bytes belong to this function once converted and are freed after the copy.
        if (utf8.bytes != nullptr) GS_MemoryManager_Free(utf8.bytes);
        // Starts count the UTF-8 bytes of the lines, not the separators.
        starts.push_back(starts.back() + Int32(count));
    }
    content.Clear();
    lineStarts.Clear();
    if (!bytes.empty()) content.Append(bytes.data(), Int32(bytes.size()));
    lineStarts.Append(starts.data(), Int32(starts.size()));
}

// Writes at most limit bytes and a closing zero, so the buffer must hold limit + 1.
void CopyUtf8Limited(const TQ_String& name, char* out, UInt32 limit)
{
    // Set first, so that an empty name or a failed conversion leaves an empty string.
    out[0] = 0;
    if (name.IsNull() || name.Length() == 0) return;
    TQ_ByteText utf8 = name.ToBytes(TQ_Enc_Utf8);
    if (utf8.bytes == nullptr) return;
    UInt32 count = utf8.count;
    while (count > 0 && utf8.bytes[count - 1] == 0) --count;
    // With a limit of 2, "AØ" has three bytes. The cut would fall before the second byte of "Ø",
    // so the count goes back to 1 and "A" remains.
    if (count > limit) {
        count = limit;
        // Back to the start of the character that the cut would split.
        while (count > 0 && (static_cast<unsigned char>(utf8.bytes[count]) & 0xC0) == 0x80) --count;
    }
    std::memcpy(out, utf8.bytes, count);
    out[count] = 0;
    GS_MemoryManager_Free(utf8.bytes);
}
