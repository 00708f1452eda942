/*
 * Reads the outlines of fills, meshes, slabs and polylines, matches them to the surveyed hotspots,
 * creates fills from point lists and keeps generated objects linked to their terrain. An outline
 * usually comes from ReadOutlinePoly or ReadOutlineCoords3D as a closed list whose last point
 * repeats the first, and the matching functions rely on that form when they drop the last point
 * and close the result again. ReadSurveyHotspots supplies the points for the matching; a caller
 * with many outlines can read them once and pass them in. Functions that change a record, such as
 * AdjustMeshSkirtLevel and CopyObjectSettings, leave it to the caller to send it to the host.
 */
#include "terrain/ElementOutline.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "API3D.h"
#include "APIErrors.h"
#include "APIOperations.h"
#include "GSArray.h"
#include "foundation/LibPartLookup.h"
#include "foundation/ProgressWindow.h"
#include "foundation/Tolerances.h"
#include "params/ElementTag.h"
#include "params/PlacedObjectParams.h"
#include "terrain/CurveUtils.h"
#include "terrain/ElementAccess.h"
#include "terrain/VertexColumn.h"

namespace {

constexpr Int32 kLastElementType = 72;
constexpr UInt32 kLinkToTerrain = HostRequestCode("SSUD");
// The host's answer for a link that is already there; LinkObjectToTerrain counts it as success.
constexpr GSErrCode kLinkExists = GSErrCode(0x810600de);

// The first contour's coordinates 1 .. below its end and the element's count.
template <typename Point, typename Convert>
bool ReadFirstContour(const API_Elem_Head& head, TQ_List<Point>& out, Convert convert)
{
    out.Clear();
    API_Element element;
    std::memset(&element, 0, sizeof element);
    element.header.guid = head.guid;
    if (HostGetElement(&element) != NoError) return false;
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    const MemoDisposal disposal(memo);
    if (HostGetElementMemo(element.header.guid, &memo) != NoError) {
        HostDisposeElementMemo(&memo);
        return false;
    }
    const API_Polygon* poly = nullptr;
    if (element.header.type == API_HatchID) poly = &element.hatch.poly;
    if (element.header.type == API_MeshID) poly = &element.mesh.poly;
    if (element.header.type == API_SlabID) poly = &element.slab.poly;
    if (element.header.type == API_PolyLineID) poly = &element.polyLine.poly;
    // An element of another type has no polygon here and gives 0, so the result is true with an
    // empty list; callers must check the count as well.
    const Int32 n = poly != nullptr ? poly->coordCount : 0;
    if (n > 1 && memo.coords != nullptr) {
        // Coordinates count from 1 and the last one of a contour repeats its first. A square with
        // a square hole has 10 coordinates and a first contour end of 5, so 1 to 4 are read: the
        // hole and the closing point stay out. Without contour ends the whole count is the limit.
        const Int32 contourEnd =
            memo.contourEnds != nullptr && poly->contourCount > 0 ? (*memo.contourEnds)[1] : n;
        std::vector<Point> points;
        for (Int32 i = 1; i < contourEnd && i < n; ++i)
            points.push_back(convert((*memo.coords)[i]));
        out.Append(points.data(), Int32(points.size()));
    }
    HostDisposeElementMemo(&memo);
    return true;
}

bool ListElements(Int32 type, GS::Array<API_Guid>& guids)
{
    return CollectElementsByType(guids, type, nullptr);
}

template <typename Point>
Int32 CreateFill(const TQ_List<Point>& points, const FillAttributes& attributes, API_Element& out)
{
    std::memset(&out, 0, sizeof out);
    out.header.type = API_HatchID;
    out.header.variation = 0;
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    // The defaults overwrite the record, so the type must be set before this call and the caller's
    // attributes after it.
    if (HostGetElementDefaults(&out, nullptr) != NoError) return 0;
    out.header.story = attributes.story;
    out.header.layer = attributes.layer;
    out.hatch.contourPen = attributes.contourPen;
    out.hatch.fillPen = attributes.fillPen;
    out.hatch.fillBackgroundPen = attributes.fillBackgroundPen;
    out.hatch.fillType = attributes.fillType;
    out.hatch.lineType = attributes.lineType;
    TQ_Poly poly;
    for (Int32 i = 0; i < points.Count(); ++i)
        poly.AddVertexPoint(API_Coord{points[i].x, points[i].y}, true, kCoincide);
    if (!SetMemoInfoText(memo, attributes.elementId) || !poly.ToElementPolygon(out, memo)) {
        HostDisposeElementMemo(&memo);
        return 0;
    }
    // From here CreateElementAndSelect releases the memo whether or not it succeeds; only the
    // failures above release it themselves. It also writes the new GUID into out.
    return CreateElementAndSelect(&out, &memo, true) == NoError ? 1 : 0;
}

// Each vertex takes the first point in order that coincides with it: the
// points are walked once, each claiming the vertices it meets unclaimed.
template <typename Point>
void MatchToSurveyPoints(TQ_List<Point>& outline, const std::vector<SurveyHotspot>& hotspots,
                         bool takeHeight)
{
    const bool anyPoint = std::any_of(hotspots.begin(), hotspots.end(),
                                      [](const SurveyHotspot& h) { return h.surveyPoint; });
    if (!anyPoint) {
        outline.Clear();
        return;
    }
    // The last point repeats the first and is not matched by itself. A square comes as 5 points
    // and has 4 vertices; if survey points meet 3 of them, the result is those 3 and a closing
    // point, 4 in all.
    const Int32 vertices = std::max(outline.Count() - 1, 0);
    std::vector<Int32> match(size_t(vertices), -1);
    const VertexColumn column(outline, kCoincide);
    Int32 open = vertices;
    for (size_t k = 0; k < hotspots.size() && open > 0; ++k) {
        if (!hotspots[k].surveyPoint) continue;
        column.ForEachCoinciding(hotspots[k].point.x, hotspots[k].point.y, [&](Int32 i) {
            // An earlier hotspot has claimed this vertex and keeps it, so the host's order decides
            // between two points in the same place. One point may still claim several vertices.
            if (match[size_t(i)] >= 0) return;
            match[size_t(i)] = Int32(k);
            --open;
        });
    }
    std::vector<Point> kept;
    for (Int32 i = 0; i < vertices; ++i) {
        if (match[size_t(i)] < 0) continue;
        const API_Coord3D& point = hotspots[size_t(match[size_t(i)])].point;
        Point m = outline[i];
        m.x = point.x;
        m.y = point.y;
        // A plan point has no z, so this branch must not even be compiled for it. Without
        // takeHeight a 3D vertex keeps its own height and takes only the place of the survey
        // point.
        if constexpr (sizeof(Point) == sizeof(API_Coord3D))
            if (takeHeight) m.z = point.z;
        kept.push_back(m);
    }
    if (!kept.empty()) kept.push_back(kept[0]);
    outline.Clear();
    outline.Append(kept.data(), Int32(kept.size()));
}

template <typename Point>
void MatchToSurveyPoints(TQ_List<Point>& outline, bool takeHeight)
{
    std::vector<SurveyHotspot> hotspots;
    // The result is not needed: a failed read leaves the list empty, and the outline is then
    // emptied as it is when there are no survey points.
    ReadSurveyHotspots(hotspots, false, nullptr);
    MatchToSurveyPoints(outline, hotspots, takeHeight);
}

}  // namespace

bool PointsCoincide(const API_Coord& a, const API_Coord& b, double tolerance)
{
    const double t = std::fabs(tolerance);
    return std::fabs(a.x - b.x) < t && std::fabs(a.y - b.y) < t;
}

bool ReadOutlinePoly(const API_Elem_Head& element, TQ_List<API_Coord>& out)
{
    if (!ReadFirstContour(element, out, [](const API_Coord& c) { return c; })) return false;
    if (out.Count() > 0 && !PointsCoincide(out[0], out[out.Count() - 1], kCoincide)) {
        // ReadFirstContour left out the closing point, so it is put back here. The value is copied
        // first because Insert changes the list it comes from. A single point coincides with
        // itself and is not doubled.
        const API_Coord first = out[0];
        out.Insert(first, -1);
    }
    return true;
}

bool ReadOutlineCoords3D(const API_Elem_Head& element, TQ_List<API_Coord3D>& out)
{
    if (!ReadFirstContour(element, out, [](const API_Coord& c) {
            return API_Coord3D{c.x, c.y, 0.0};
        }))
        return false;
    if (out.Count() > 0) {
        const API_Coord3D first = out[0];
        const API_Coord3D last = out[out.Count() - 1];
        if (!PointsCoincide({first.x, first.y}, {last.x, last.y}, kCoincide) ||
            !(std::fabs(first.z - last.z) < kCoincide))
            out.Insert(first, -1);
    }
    return true;
}

Int32 CreateFillFromCoords(const TQ_List<API_Coord>& points, const FillAttributes& attributes,
                           API_Element& out)
{
    return CreateFill(points, attributes, out);
}

Int32 CreateFillFromCoords3D(const TQ_List<API_Coord3D>& points, const FillAttributes& attributes,
                             API_Element& out)
{
    return CreateFill(points, attributes, out);
}

bool ReadSurveyHotspots(std::vector<SurveyHotspot>& out, bool withShown, ProgressWindow* progress)
{
    out.clear();
    GS::Array<API_Guid> listed;
    if (HostGetElementList(API_HotspotID, &listed) != NoError) return false;
    // Per listed hotspot: 1 passes filter 0, 3 also the filters 2 and 4.
    std::vector<UInt8> passes(listed.GetSize(), 0);
    size_t count = 0;
    // A filter passes when every condition in it holds: a shown point, as
    // most are, is known by one ask.
    constexpr UInt32 kShown = API_Filter_OnVisibleLayer | API_Filter_OnCurrentStory;
    // Filtering runs ahead of reading so that the progress window gets the true number of steps
    // and the list its final size. Without withShown no hotspot is marked as shown, whatever its
    // layer or story.
    for (UInt32 i = 0; i < listed.GetSize(); ++i) {
        if (withShown && HostFilterElement(listed[i], kShown))
            passes[i] = 3;
        else if (HostFilterElement(listed[i], 0))
            passes[i] = 1;
        else
            continue;
        ++count;
    }
    if (progress != nullptr) progress->NextPhase(Int32(count));
    out.reserve(count);
    ElementTag tag;
    // The host reads the GUID alone and fills the whole record: it is
    // cleared once, not per hotspot.
    API_Element element;
    std::memset(&element, 0, sizeof element);
    Int32 read = 0;
    for (UInt32 i = 0; i < listed.GetSize(); ++i) {
        if (passes[i] == 0) continue;
        if (progress != nullptr) {
            progress->Step();
            // The window is asked about a cancel only once in kItemsBetweenCancelAsks hotspots. A
            // cancelled read hands back an empty list, so no caller can work with part of the
            // points.
            if (++read % kItemsBetweenCancelAsks == 0 && progress->Cancelled()) {
                out.clear();
                return false;
            }
        }
        SurveyHotspot hotspot;
        hotspot.shown = passes[i] == 3;
        element.header.guid = listed[i];
        if (HostGetElement(&element) == NoError) {
            hotspot.story = element.header.story;
            hotspot.point = {element.hotspot.position.x, element.hotspot.position.y, 0.0};
            if (tag.ReadHeight(element, &hotspot.point.z)) hotspot.surveyPoint = true;
        }
        // Added even when the record could not be read or carries no height; callers must look at
        // surveyPoint before they use the position.
        out.push_back(hotspot);
    }
    return true;
}

bool CollectSurveyPointPositions(TQ_List<API_Coord3D>& out)
{
    std::vector<SurveyHotspot> hotspots;
    if (!ReadSurveyHotspots(hotspots, false, nullptr)) return false;
    std::vector<API_Coord3D> points;
    for (const SurveyHotspot& hotspot : hotspots)
        if (hotspot.surveyPoint) points.push_back(hotspot.point);
    return out.Append(points.data(), Int32(points.size()));
}

void MatchOutlineToTerrainPoints(TQ_List<API_Coord>& outline)
{
    MatchToSurveyPoints(outline, false);
}

void CollectOutlineTerrainPoints(TQ_List<API_Coord3D>& outline)
{
    MatchToSurveyPoints(outline, true);
}

void CollectOutlineTerrainPoints(TQ_List<API_Coord3D>& outline,
                                 const std::vector<SurveyHotspot>& hotspots)
{
    MatchToSurveyPoints(outline, hotspots, true);
}

bool ConstraintCrossesOthers(const API_Coord& p0, const API_Coord& p1, bool switchToFloorPlan)
{
    GS::Array<API_Guid> guids;
    if (!ListElements(API_LineID, guids)) return false;
    const bool switchNeeded = switchToFloorPlan && IsCurrentWindow3D();
    const TQ_Segment2D segment{p0.x, p0.y, p1.x, p1.y};
    for (UInt32 i = 0; i < guids.GetSize(); ++i) {
        API_Element line;
        std::memset(&line, 0, sizeof line);
        line.header.guid = guids[i];
        if (HostGetElement(&line) != NoError) continue;
        // Only the tag is read on the floor plan. The 3D window's database is made current again
        // before the result is looked at, so no way out of the loop leaves the floor plan current.
        if (switchNeeded && MakeDatabaseCurrent(APIWind_FloorPlan) != NoError) continue;
        ElementTag tag;
        const bool isConstraint = tag.Read(TagKind::ConstraintLine, line);
        if (switchNeeded) MakeDatabaseCurrent(APIWind_3DModel);
        if (!isConstraint) continue;
        const API_Coord b = line.line.begin;
        const API_Coord e = line.line.end;
        // Constraint lines may meet at their ends: a line from (10, 0) to (10, 5) shares an end
        // with the segment from (0, 0) to (10, 0) and is passed over without a test for a
        // crossing.
        if (PointsCoincide(b, p0, kCoincide) || PointsCoincide(b, p1, kCoincide) ||
            PointsCoincide(e, p0, kCoincide) || PointsCoincide(e, p1, kCoincide))
            continue;
        API_Coord at;
        if (SegmentIntersection(segment, TQ_Segment2D{b.x, b.y, e.x, e.y}, at)) return true;
    }
    return false;
}

// Goes through the element types one by one and reads each element that passes the filter until
// the GUID turns up, so a miss costs a read of the whole project. An element that is filtered out
// or cannot be read counts as missing.
bool ElementExists(const API_Guid& guid)
{
    for (Int32 type = 1; type <= kLastElementType; ++type) {
        GS::Array<API_Guid> guids;
        if (HostGetElementList(type, &guids) != NoError) continue;
        for (UInt32 i = 0; i < guids.GetSize(); ++i) {
            if (!HostFilterElement(guids[i], 0)) continue;
            API_Element element;
            std::memset(&element, 0, sizeof element);
            element.header.guid = guids[i];
            if (HostGetElement(&element) == NoError && element.header.guid == guid) return true;
        }
    }
    return false;
}

bool TestPointInElementPolygon(const TQ_Poly& polygon, const API_Coord& point)
{
    TQ_Poly flat;
    if (polygon.arcs.Count() > 0) {
        // A polygon whose arcs cannot be flattened gives the same answer as a point outside.
        if (!polygon.FlattenArcs(flat, 36, 0.001)) return false;
        return flat.ClassifyPoint(point, nullptr, kCoincide) == 1;
    }
    return polygon.ClassifyPoint(point, nullptr, kCoincide) == 1;
}

bool IsPointInElementPolygon(const TQ_Poly& polygon, API_Coord point)
{
    return TestPointInElementPolygon(polygon, point);
}

bool LinkObjectToTerrain(const API_Element& terrain, const API_Element& object)
{
    // The host takes the object first and the terrain second, the reverse of this function's
    // parameters. Linking twice does no harm, as an existing link counts as done.
    const GSErrCode err =
        HostCreateSolidLink(object.header.guid, terrain.header.guid, kLinkToTerrain, 1);
    return err == NoError || err == kLinkExists;
}

bool AdjustMeshSkirtLevel(API_Element& mesh, const double* zmin, bool& changed)
{
    changed = false;
    double lowest = 0.0;
    if (zmin != nullptr) {
        lowest = *zmin;
    } else {
        API_ElementMemo memo;
        std::memset(&memo, 0, sizeof memo);
        if (HostGetElementMemo(mesh.header.guid, &memo) != NoError) {
            HostDisposeElementMemo(&memo);
            return false;
        }
        // Starts at the largest double so that any height replaces it; a mesh without heights
        // keeps it, and the test below then leaves the skirt alone. The heights count from 1, the
        // level coordinates from 0.
        lowest = 1.79769313486231e308;
        if (memo.heights != nullptr)
            for (Int32 i = 1; i <= mesh.mesh.poly.coordCount; ++i)
                lowest = std::fmin(lowest, (*memo.heights)[i]);
        if (memo.levelCoords != nullptr)
            for (Int32 i = 0; i < mesh.mesh.levelCoordCount; ++i)
                lowest = std::fmin(lowest, (*memo.levelCoords)[i].c.z);
        HostDisposeElementMemo(&memo);
    }
    // The skirt level counts downwards. With a lowest height of -5 and a skirt of 3, 5 - 3 is
    // above the tolerance and the skirt becomes 6, one unit below the lowest point; a skirt of 5.5
    // already reaches far enough and stays. Only the record changes, so the caller must send it to
    // the host when changed is set.
    if (-lowest - mesh.mesh.skirtLevel > kCoincide) {
        mesh.mesh.skirtLevel = 1.0 - lowest;
        changed = true;
    }
    return true;
}

// A field added here must be marked in MarkObjectSettingsMask too, or the host ignores the copied
// value.
void CopyObjectSettings(const API_Element& source, API_Element& target)
{
    target.header.story = source.header.story;
    target.object.position = source.object.position;
    target.object.angle = source.object.angle;
    target.object.mirrored = source.object.mirrored;
    target.object.level = source.object.level;
    target.object.pen = source.object.pen;
}

void CopyObjectSettingsToBoth(const API_Element& source, API_Element& target1, API_Element& target2)
{
    for (API_Element* target : {&target1, &target2}) {
        CopyObjectSettings(source, *target);
        target->object.lineType = source.object.lineType;
        target->object.sizeA = source.object.sizeA;
    }
}

void MarkObjectSettingsMask(API_Element& mask)
{
    std::memset(&mask, 0, sizeof mask);
    std::memset(&mask.header.story, 0xff, sizeof mask.header.story);
    std::memset(&mask.object.position, 0xff, sizeof mask.object.position);
    std::memset(&mask.object.angle, 0xff, sizeof mask.object.angle);
    std::memset(&mask.object.mirrored, 0xff, sizeof mask.object.mirrored);
    std::memset(&mask.object.level, 0xff, sizeof mask.object.level);
    std::memset(&mask.object.pen, 0xff, sizeof mask.object.pen);
    // The partners' copies of the line type and size only reach the host marked.
    std::memset(&mask.object.lineType, 0xff, sizeof mask.object.lineType);
    std::memset(&mask.object.sizeA, 0xff, sizeof mask.object.sizeA);
}

TQ_String& ZeroPaddedNumberText(TQ_String& out, Int32 n)
{
    char digits[16];
    // Pads to five places and never cuts: 42 gives "00042", 123456 stays as it is, and -7 gives
    // "-0007" because the sign takes a place.
    std::snprintf(digits, sizeof digits, "%05d", static_cast<int>(n));
    out.AssignAnsi(digits);
    return out;
}

bool RegenerateOnLinkedTerrain(BaseCls& owner, BaseLP& view, TagKind kind,
                               const API_Element& object, bool onFloorPlan,
                               const std::function<bool(const API_Element& terrain)>& regenerate)
{
    // Stays null when the parameters name no terrain, which ends the work below before the link is
    // touched.
    API_Guid meshGuid = APINULLGuid;
    if (!OpenParamsOnElement(view, kind, object, meshGuid, true)) return false;
    API_Element terrain;
    std::memset(&terrain, 0, sizeof terrain);
    terrain.header.guid = meshGuid;
    if (meshGuid == APINULLGuid || HostGetElement(&terrain) != NoError ||
        !owner.FillTerrainData(terrain, onFloorPlan))
        return false;
    // The heights are read without the object's own cut; a failure after
    // the unlink links it again.
    if (!RemoveTerrainLink(object, terrain)) return false;
    const bool regenerated = regenerate(terrain);
    // The link comes first in the expression so that it is made even when regenerate failed; the
    // other way round, a failure would leave the object unlinked. An object that had no link
    // before has one afterwards.
    return LinkObjectToTerrain(terrain, object) && regenerated;
}
