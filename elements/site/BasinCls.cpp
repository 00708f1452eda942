/*
 * Creates, edits and regenerates basins: objects whose outline is cut from a terrain at one
 * height. For a new basin, the settings dialog and a picked point come first; a temporary builder
 * object is then placed with that point's height, exploded into polygons and deleted, and the
 * chosen polygons become the basin's stored outline. Regeneration runs the same builder with the
 * stored height, but picks the polygon by comparing it with the old outline and rewrites the
 * existing object. The class passes its state between these steps in members such as inputPoint,
 * settings, outline and objectElement, so the steps depend on their order.
 */
#include "elements/site/BasinCls.h"

#include <cmath>
#include <cstring>

#include "APIErrors.h"
#include "APIOperations.h"
#include "APIParams.h"
#include "GSArray.h"
#include "dialogs/settings/BasinSettingsDialog.h"
#include "elements/site/SelectedSettings.h"
#include "foundation/ErrorAlert.h"
#include "foundation/Input.h"
#include "foundation/LibPartLookup.h"
#include "foundation/Localization.h"
#include "foundation/PolyBoolean.h"
#include "foundation/Tolerances.h"
#include "params/AppData.h"
#include "params/ArrayTransfers.h"
#include "params/ElementLPs.h"
#include "params/ElementTag.h"
#include "params/FlaggedFields.h"
#include "params/PlacedObjectParams.h"
#include "params/SiteTransfers.h"
#include "terrain/ElementAccess.h"
#include "terrain/ElementCollection.h"
#include "terrain/ElementOutline.h"
#include "terrain/HeightEngine.h"
#include "terrain/OperatorObjects.h"
#include "terrain/TerrainResultObject.h"

// FindBasinParts fills this in and PlaceBasinObject reads it, so the lookup has to come first. The
// builder's index is kept per instance in libPartIndex instead.
Int32 gBasinLibPartIndex = -1;

namespace {

// Parameter indexes handed to the Access calls. The terrain id and the mesh skirt use the same
// index in the builder and in the basin, while the mesh level has a different one in each.
enum : Int32 {
    kBuilderA = 0,
    kBuilderB = 1,
    kParamIdTerrain = 6,
    kParamMeshSkirt = 10,
    kBuilderMinZ = 28,
    kBuilderMaxZ = 29,
    kBuilderMacroName = 30,
    kParamOriginalMeshLevel = 38,
    kBuilderLevel = 43,
    kBuilderMeshLevel = 44,
};

constexpr Int32 kBasinKind = Int32(TagKind::Basin);
constexpr double kTolerance = kCoincide;
// The largest finite double, standing for "no foot found". ComputeOutline starts its search at
// this value and compares with a strict less-than, so a polygon at kFar cannot be chosen.
constexpr double kFar = 1.79769313486231e308;

// The parameter counts languages from 1 while gLanguageIndex counts from 0, so index 2 is stored
// as 3.0. A negative result from the setter means that the value was not written.
bool WriteLanguage(BaseIDLP& view)
{
    return view.SetDoubleByName("language", double(gLanguageIndex + 1)) >= 0;
}

// The index is not checked here; callers compare it with the list's count first or loop within it.
const TQ_Explode_Poly& PolyAt(const ExplodeCollector& collector, Int32 index)
{
    return collector.polyList[index];
}

// The 1-based vertex k of the polygon.
API_Coord VertexOf(const ExplodeCollector& collector, const TQ_Explode_Poly& poly, Int32 k)
{
    // k is added to the polygon's own offset without a check, so callers must keep it between 1
    // and nCoords. Contour ends are held to that range by ContourEnd.
    return collector.polyCoords[poly.firstCoord + k];
}

// The closing vertex of contour c (1-based), or 0 when the ends are damaged.
Int32 ContourEnd(const ExplodeCollector& collector, const TQ_Explode_Poly& poly, Int32 c)
{
    const Int32 end = collector.polyEnds[poly.firstEnd + c];
    return end >= 1 && end <= poly.prim.nCoords ? end : 0;
}

// The outer contour's vertices without the closing one.
bool OuterContourCoords(const ExplodeCollector& collector, Int32 index, TQ_List<API_Coord>& out)
{
    out.Clear();
    const TQ_Explode_Poly& poly = PolyAt(collector, index);
    Int32 last = poly.prim.nSubPolys > 1 ? ContourEnd(collector, poly, 1) : poly.prim.nCoords - 1;
    if (last < 1) return false;
    // One slot more than the vertices copied, which leaves room for the closing point that
    // FootDistance may append.
    if (!out.Reserve(last + 1)) return false;
    for (Int32 k = 1; k <= last; ++k) out.Insert(VertexOf(collector, poly, k), -1);
    return true;
}

// The distance from p to the nearest perpendicular foot on an edge of the
// ring; kFar when no foot falls on an edge.
double FootDistance(TQ_List<API_Coord>& ring, const API_Coord& p)
{
    if (ring.Count() == 0) return kFar;
    const API_Coord first = ring[0];
    const API_Coord last = ring[ring.Count() - 1];
    // The ring is closed in place, so the caller's list may grow by one point. ComputeOutline
    // therefore builds its polygon from the ring before calling this, and the next
    // OuterContourCoords clears the list again.
    if (!(std::fabs(first.x - last.x) < kTolerance && std::fabs(first.y - last.y) < kTolerance))
        ring.Insert(first, -1);
    double best = kFar;
    for (Int32 i = 0; i + 1 < ring.Count(); ++i) {
        const API_Coord a = ring[i];
        const API_Coord b = ring[i + 1];
        // An edge without length has no direction, and its t below would divide by almost zero.
        if (std::fabs(a.x - b.x) < kTolerance && std::fabs(a.y - b.y) < kTolerance) continue;
        // The edge's line and the perpendicular through p, as
        // a1 x + b1 y = c1 and a2 x + b2 y = c2.
        const double a1 = b.y - a.y, b1 = a.x - b.x, c1 = a1 * a.x + b1 * a.y;
        double a2, b2, c2;
        // The perpendicular of a nearly horizontal edge is vertical and has no finite slope, so it
        // is written directly as x = p.x. For other edges it is y = slope * x + (p.y - slope *
        // p.x), rearranged.
        if (std::fabs(a.y - b.y) < 0.0001) {
            a2 = 1.0, b2 = 0.0, c2 = p.x;
        } else {
            const double slope = (b.x - a.x) / (a.y - b.y);
            a2 = slope, b2 = -1.0, c2 = -(p.y - slope * p.x);
        }
        // Cramer's rule for the two lines. With a = (0,0), b = (4,4) and p = (4,0): the edge gives
        // 4x - 4y = 0, the perpendicular -x - y = -4, det is -8 and the foot is (2,2).
        double det = a1 * b2 - a2 * b1;
        // Keeps the division below finite. An exact zero becomes 1e-8, and other small values are
        // moved out to 0.0001 with their sign kept, so -0.00002 becomes -0.0001.
        if (det == 0.0)
            det = 1e-8;
        else if (det > 0.0 && det < 0.0001)
            det = 0.0001;
        else if (det < 0.0 && det > -0.0001)
            det = -0.0001;
        const API_Coord foot{(c1 * b2 - c2 * b1) / det, (a1 * c2 - a2 * c1) / det};
        double t, deviation;
        // t is the foot's position along the edge, 1 at a and 0 at b. It is measured on the axis
        // where the edge is longer, so the divisor cannot be close to zero; the other axis then
        // serves to check that the foot really lies on the edge's line.
        if (std::fabs(a.x - b.x) > std::fabs(a.y - b.y)) {
            t = (foot.x - b.x) / (a.x - b.x);
            deviation = std::fabs(foot.y - (t * a.y + (1.0 - t) * b.y));
        } else {
            t = (foot.y - b.y) / (a.y - b.y);
            deviation = std::fabs(foot.x - (t * a.x + (1.0 - t) * b.x));
        }
        // Feet exactly on an end point count. A point beyond both ends of an edge gets nothing
        // from that edge, even when one of its corners is close by.
        if (deviation < kTolerance && t >= 0.0 && t <= 1.0)
            best = std::min(best, std::hypot(foot.x - p.x, foot.y - p.y));
    }
    return best;
}

// Rounds up to the next multiple of 1e-9, so 1.2345678901 becomes 1.234567891. Values within the
// same step come out equal, while two values on either side of a multiple still end up one step
// apart.
double SnapUp(double v)
{
    return std::ceil(v * 1e9) * 1e-9;
}

// Looks up both parts, the basin's first, and fails when either is not found. The builder is not
// looked up once the basin's part is missing.
bool FindBasinParts(Int32& builderIndex)
{
    return FindLibPartOrAskFolder(TQ_String("LV_BASIN"), &gBasinLibPartIndex, true, TQ_String(""),
                                  APILib_ObjectID) &&
           FindLibPartOrAskFolder(TQ_String("LV_BasinBuilder"), &builderIndex, true, TQ_String(""),
                                  APILib_ObjectID);
}

// The object tool's defaults with the part's default parameters.
bool ObjectDefaults(Int32 partIndex, API_Element& object, API_ElementMemo& memo)
{
    std::memset(&object, 0, sizeof object);
    object.header.type = API_ObjectID;
    if (!GetObjectDefaultsOfPart(partIndex, object, memo)) return false;
    return true;
}

bool DeleteElement(const API_Guid& guid)
{
    GS::Array<API_Guid> one;
    one.Push(guid);
    return HostDeleteElements(one) == NoError;
}

}  // namespace

void KeepFillPolygons(ExplodeCollector& collector)
{
    // Wanted polygons are swapped to the front in one pass. With other, H1, other, H2 the list
    // becomes H1, other, other, H2, then H1, H2, other, other, and is cut to two. The vertex and
    // end arrays stay untouched, because each polygon carries its own offsets into them.
    Int32 kept = 0;
    for (Int32 i = 0; i < collector.polyList.Count(); ++i)
        if (collector.polyList[i].context == TQ_ExplodeContext_HatchBorder)
            collector.polyList.SwapElements(kept++, i);
    collector.polyList.Resize(kept, true);
}

bool ExplodedPolygonToCoordLongs(Int32 index, const ExplodeCollector& collector,
                                 TQ_List<TQ_CoordLong>& out)
{
    out.Clear();
    if (index < 0 || index >= collector.polyList.Count()) return false;
    const TQ_Explode_Poly& poly = PolyAt(collector, index);
    if (!out.Reserve(poly.prim.nCoords)) return false;
    Int32 first = 1;
    for (Int32 c = 1; c <= poly.prim.nSubPolys; ++c) {
        const Int32 last = ContourEnd(collector, poly, c);
        // Catches a damaged end, which ContourEnd reports as 0, as well as ends that do not
        // increase. The points already written stay in out, so its content counts only when the
        // result is true.
        if (last < first) return false;
        for (Int32 k = first; k <= last; ++k) {
            const API_Coord v = VertexOf(collector, poly, k);
            out.Insert({v.x, v.y, k == last ? kPathContourEnd : kPathCorner}, -1);
        }
        // Contours follow one another in the vertex numbering: with ends 5 and 9 the first takes
        // vertices 1 to 5 and the second 6 to 9, and vertices 5 and 9 get the contour end tag.
        first = last + 1;
    }
    return true;
}

bool ExplodedPolygonContours(Int32 index, const ExplodeCollector& collector,
                             TQ_List<TQ_CoordLong>& outer, TQ_List<TQ_CoordLong>& all)
{
    outer.Clear();
    all.Clear();
    if (index < 0 || index >= collector.polyList.Count()) return false;
    const TQ_Explode_Poly& poly = PolyAt(collector, index);
    const Int32 outerEnd = ContourEnd(collector, poly, 1);
    if (outerEnd < 1 || !all.Reserve(poly.prim.nCoords) || !outer.Reserve(outerEnd)) return false;
    for (Int32 k = 1; k <= poly.prim.nCoords; ++k) {
        const API_Coord v = VertexOf(collector, poly, k);
        const TQ_CoordLong point{v.x, v.y, kPathCorner};
        all.Insert(point, -1);
        // The outer contour is the leading run of vertices, so one pass fills both lists. Unlike
        // ExplodedPolygonToCoordLongs, the last vertex of a contour gets no end tag here.
        if (k <= outerEnd) outer.Insert(point, -1);
    }
    return true;
}

namespace Basin {

BasinCls::BasinCls() : changeFlags{}, inputPoint{0.0, 0.0, 0.0}
{
    settings.Clear();
    settings.SetDefaults();
}

BasinCls::~BasinCls() = default;

bool BasinCls::ComputeOutline(const ExplodeCollector& collector, TQ_List<TQ_CoordLong>& out) const
{
    out.Clear();
    const Int32 count = collector.polyList.Count();
    if (count == 0) return false;
    // A single polygon is taken as it is, without a look at the input point and without snapping
    // to the grid.
    if (count == 1) return ExplodedPolygonToCoordLongs(0, collector, out);

    // The polygon whose border passes nearest to the point.
    const API_Coord p{inputPoint.x, inputPoint.y};
    TQ_List<TQ_Poly> outers;
    if (!outers.Resize(count, false)) return false;
    Int32 chosen = -1;
    double nearest = kFar;
    TQ_List<API_Coord> ring;
    for (Int32 r = 0; r < count; ++r) {
        if (!OuterContourCoords(collector, r, ring)) continue;
        outers[r].SetFromCoords(ring, true);
        const double d = FootDistance(ring, p);
        if (d < nearest) nearest = d, chosen = r;
    }
    // Reached when no polygon had a readable outer contour with a perpendicular foot from the
    // point.
    if (chosen < 0) return false;

    // Its group: every polygon whose border meets a member's joins.
    TQ_List<UInt8> used;
    TQ_List<Int32> queue;
    if (!used.Resize(count, false) || !queue.Reserve(count)) return false;
    used[chosen] = 1;
    queue.Insert(chosen, -1);
    // The queue grows while it is being read, so membership spreads along chains: if A meets B and
    // B meets C, C joins through B even when it does not meet A. The used marks let each polygon
    // in once, which bounds the queue at count.
    for (Int32 head = 0; head < queue.Count(); ++head) {
        const Int32 f = queue[head];
        for (Int32 j = 0; j < count; ++j) {
            if (used[j] != 0 || outers[j].ClassifyPoly(outers[f], kTolerance) != 0) continue;
            used[j] = 1;
            queue.Insert(j, -1);
        }
    }

    // Merged, on a grid of 1e-9 so that nearly equal vertices meet.
    TQ_List<TQ_HPoly> results;
    TQ_List<TQ_CoordLong> points;
    if (!results.Reserve(queue.Count())) return false;
    for (Int32 k = 0; k < count; ++k) {
        // Members are merged in the order of the collected list, not in the order in which the
        // queue found them.
        if (used[k] == 0 || !ExplodedPolygonToCoordLongs(k, collector, points)) continue;
        for (Int32 i = 0; i < points.Count(); ++i) {
            points[i].x = SnapUp(points[i].x);
            points[i].y = SnapUp(points[i].y);
        }
        TQ_HPoly current;
        if (!current.SetFromCoordLongs(points, 1)) continue;
        // Tries to unite the new polygon with the results gathered so far. A union in one piece
        // replaces both: current grows, and results[m] is taken out. Going from the back keeps the
        // indexes still to be visited valid after a removal.
        for (Int32 m = results.Count() - 1; m >= 0; --m) {
            TQ_List<TQ_HPoly> united;
            PolyBoolean(current, PolyBooleanUnion, results[m], united);
            // Anything other than a single piece means that the two stay separate results.
            if (united.Count() != 1) continue;
            current = united[0];
            // The result joins the current polygon; the others keep their order.
            for (Int32 k = m; k + 1 < results.Count(); ++k) results.SwapElements(k, k + 1);
            results.Resize(results.Count() - 1, true);
        }
        results.Insert(current, -1);
    }
    for (Int32 m = 0; m < results.Count(); ++m)
        for (Int32 c = 0; c < results[m].Count(); ++c)
            if (!results[m][c].ToCoordLongs(out, 1)) return false;
    return out.Count() > 0;
}

bool BasinCls::PickRegeneratedOutline(const ExplodeCollector& collector,
                                      TQ_List<TQ_CoordLong>& old) const
{
    TQ_HPoly previous;
    if (!previous.SetFromCoordLongs(old, 1) || previous.Count() == 0) return false;
    // Just the first contour of the old outline takes part in the comparison, and the candidates
    // are likewise built from their outer contours, so holes do not influence the choice.
    const TQ_Poly& contour = previous[0];
    const bool single = collector.polyList.Count() == 1;
    TQ_List<TQ_CoordLong> outer, all;
    for (Int32 k = 0; k < collector.polyList.Count(); ++k) {
        if (!ExplodedPolygonContours(k, collector, outer, all)) continue;
        TQ_Poly candidate;
        if (!candidate.SetFromCoordLongs(outer, 1)) continue;
        // 0: the borders meet; 1: the new polygon lies inside the old one;
        // 2: it holds the old one, taken only when it is the one area.
        const Int32 relation = contour.ClassifyPoly(candidate, kTolerance);
        if (relation != 0 && relation != 1 && !(single && relation == 2)) continue;
        // The list that held the old outline now receives the new one with all its contours. This
        // is safe for the comparison because previous was built from it beforehand; without a
        // match this method leaves the list as it was.
        return ExplodedPolygonToCoordLongs(k, collector, old);
    }
    return false;
}

Int32 BasinCls::RunSettingsDialog()
{
    BasinDialogData data;
    if (!RunBasinSettingsDialog(data, &settings)) return data.header.resultFlag != 0 ? 0 : 1;
    // These flags later tell ApplySettingsToSelected which fields the user changed.
    TakeChangeFlags(changeFlags, data.changed);
    return 0;
}

// Builds the temporary builder object from the terrain's box, the skirt level and inputPoint.z,
// which must hold the wanted height by now. The placed element stays in objectElement, where
// ExplodeBuilder and DeleteBuilderObject find it.
bool BasinCls::PlaceGeneratedObject(const TQ_String& partName, Int16, Int16, void*, API_Element*)
{
    OperatorObjectDefaults defaults;
    if (!ObjectDefaults(libPartIndex, objectElement, defaults.memo)) return false;
    const double storyLevel = GetStoryLevel(terrainElement.header.story);
    if (storyLevel == kNoStoryLevel) return false;
    API_ObjectType& object = objectElement.object;
    objectElement.header.layer = settings.layer;
    objectElement.header.story = terrainElement.header.story;
    object.libPartIndex = libPartIndex;
    object.angle = 0.0;
    object.position = {terrainBox.xMin, terrainBox.yMin};
    double a = std::fabs(terrainBox.xMax - terrainBox.xMin);
    double b = std::fabs(terrainBox.yMax - terrainBox.yMin);
    object.sizeA = a;
    object.sizeB = b;
    // The object's level counts from its story: on a story at 3.0 it becomes -3.0, which cancels
    // the story's height. The heights passed as parameters can then be absolute.
    object.level = 0.0 - storyLevel;  // stands at absolute 0
    if (!SetMemoInfoText(defaults.memo, TQ_String("Lomvand"))) return false;

    BasinBuilderLP view;
    view.Bind(defaults.memo.params);
    Int32 idTerrain = terrainElement.header.guid == APINULLGuid ? -1 : 0;
    TQ_String macro(partName);
    double minZ = terrainBox.zMin, maxZ = terrainBox.zMax, level = inputPoint.z;
    // Turns the terrain's level, relative to its story, into an absolute one: 0.5 on a story at
    // 3.0 gives 3.5.
    double meshLevel = terrainElement.mesh.level + storyLevel;
    double skirt = skirtLevel;
    // The chain stops at the first write that fails, and no object is created then. The view is
    // unbound before the result is tested, so this happens on success and failure alike.
    const bool written =
        view.AccessLong(idTerrain, kParamIdTerrain, 1) &&
        view.AccessString(macro, kBuilderMacroName, 1) && view.AccessDouble(a, kBuilderA, 1) &&
        view.AccessDouble(b, kBuilderB, 1) && view.AccessDouble(minZ, kBuilderMinZ, 1) &&
        view.AccessDouble(maxZ, kBuilderMaxZ, 1) && view.AccessDouble(level, kBuilderLevel, 1) &&
        view.AccessDouble(meshLevel, kBuilderMeshLevel, 1) &&
        view.AccessDouble(skirt, kParamMeshSkirt, 1) && WriteMeshParams(*this, view, kBasinKind);
    view.SetUnbound();
    if (!written) return false;
    gOwnElementCreation = true;
    if (CreateElementAndSelect(&objectElement, &defaults.memo, false) != NoError) {
        gOwnElementCreation = false;
        return false;
    }
    return true;
}

bool BasinCls::PlaceBasinObject(const TQ_List<TQ_CoordLong>& plan)
{
    ElementTag tag;
    tag.Clear();
    tag.terrainRef = GuidToTQString(terrainElement.header.guid);

    API_Element object;
    OperatorObjectDefaults defaults;
    if (!ObjectDefaults(gBasinLibPartIndex, object, defaults.memo)) return false;
    // A copy, because CreateOnTerrain passes the member outline, which keeps its plan coordinates
    // this way. Differing counts reveal a copy that did not succeed.
    TQ_List<TQ_CoordLong> local(plan);
    if (local.Count() != plan.Count()) return false;
    for (Int32 i = 0; i < local.Count(); ++i) {
        // The outline is stored relative to the object's position, the lower left corner of the
        // terrain's box: with that corner at (10,20), the vertex (12,25) is stored as (2,5).
        local[i].x -= terrainBox.xMin;
        local[i].y -= terrainBox.yMin;
    }
    const double storyLevel = GetStoryLevel(terrainElement.header.story);
    if (storyLevel == kNoStoryLevel) return false;
    object.header.layer = settings.layer;
    object.header.story = terrainElement.header.story;
    object.object.lineType = settings.lineType;
    object.object.libPartIndex = gBasinLibPartIndex;
    // Unlike the builder, whose size is that of the terrain's box, the basin has unit size and
    // takes its shape from the stored outline.
    object.object.sizeA = object.object.sizeB = 1.0;
    object.object.position = {terrainBox.xMin, terrainBox.yMin};
    object.object.angle = 0.0;
    // Relative to the story, as the element's level is, whereas the mesh level parameter below has
    // the story's height added.
    object.object.level = terrainElement.mesh.level;
    if (!SetMemoInfoText(defaults.memo, settings.name)) return false;

    BasinLP view;
    view.Bind(defaults.memo.params);
    Int32 idTerrain = terrainElement.header.guid == APINULLGuid ? -1 : 0;
    double meshLevel = terrainElement.mesh.level + storyLevel;
    double skirt = skirtLevel;
    const bool written = TransferBasinArray(view, local, 1) &&
                         view.AccessLong(idTerrain, kParamIdTerrain, 1) &&
                         view.AccessDouble(meshLevel, kParamOriginalMeshLevel, 1) &&
                         view.AccessDouble(skirt, kParamMeshSkirt, 1) &&
                         TransferBasinSettings(view, settings, 1) && WriteLanguage(view);
    view.SetUnbound();
    if (!written) return false;
    if (!CreateOwnElement(object, defaults.memo)) return false;
    // The tag and the link both refer to the placed object, so they follow its creation. If either
    // fails the method returns false, which makes the surrounding step fail.
    return tag.Write(TagKind::Basin, object) && LinkObjectToTerrain(terrainElement, object);
}

bool BasinCls::DeleteBuilderObject()
{
    return DeleteElement(objectElement.header.guid);
}

GSErrCode BasinCls::ExplodeBuilder(ExplodeCollector& collector)
{
    return ExplodeElement(collector, objectElement.header);
}

Int32 BasinCls::CreateOnTerrain(const API_Element& terrain)
{
    HostDeselectAll();
    if (!EnsureFloorPlanWindow(true)) return TQ_ErrDatabase;
    if (!FindBasinParts(libPartIndex)) return 0;
    if (!StoryExists(terrain.header.story)) return TQ_ErrDatabase;
    TQ_Poly terrainPolygon;
    if (!FillTerrainData(terrain, true) || !terrainPolygon.SetFromElement(terrain.header, 0))
        return TQ_ErrObject;
    if (gAppData == nullptr) return TQ_ErrObject;
    gSettingsMode = SettingsMode::Create;
    settings.Assign(gAppData->basinSettings);
    if (RunSettingsDialog() != 0) return 0;
    // Confirmed settings become the new defaults before the point is asked for, so they remain
    // even if the user then cancels the input. The picked height is put into settings later and
    // does not reach these defaults.
    gAppData->basinSettings.Assign(settings);

    const TQ_String prompt = LoadLocalizedString(UInt16(TQ_StrPrompts + gLanguageIndex), 5);
    // A point outside the terrain's polygon brings an alert and another prompt; the loop ends with
    // a point inside, a cancel, which returns 0, or an input error.
    for (;;) {
        API_Neig neig{};
        const GSErrCode input =
            GetPointWithPrompt(inputPoint, neig, prompt, nullptr, nullptr, nullptr, nullptr,
                               TQ_NoSnapFilter, nullptr, nullptr, true);
        if (input != NoError) return input == APIERR_CANCEL ? 0 : TQ_ErrPointInput;
        if (IsPointInElementPolygon(terrainPolygon, {inputPoint.x, inputPoint.y})) break;
        ShowErrorAlert(TQ_ErrPointOutsideTerrain);
    }

    // One step from the height to the basin: a failure anywhere takes the
    // builder back with everything else.
    const bool placed = PlaceTerrainObjectInStep(
        *this,
        [&] {
            // Replaces the z of the click by the terrain's height there. It has to be known before
            // the builder is placed, since PlaceGeneratedObject passes it on as the builder's
            // level.
            if (!TerrainHeightAt(*this, {inputPoint.x, inputPoint.y}, inputPoint.z)) return false;
            settings.height = inputPoint.z;
            return true;
        },
        [&] {
            ExplodeCollector collector;
            if (ExplodeBuilder(collector) != NoError) return false;
            KeepFillPolygons(collector);
            // The collector already holds the polygons, so the builder can go before the basin is
            // placed.
            return ComputeOutline(collector, outline) && DeleteBuilderObject() &&
                   PlaceBasinObject(outline);
        });
    return placed ? 0 : TQ_ErrObject;
}

void BasinCls::EditDefaultSettings()
{
    if (gAppData == nullptr) return;
    gSettingsMode = SettingsMode::Default;
    settings.Assign(gAppData->basinSettings);
    if (RunSettingsDialog() == 0) gAppData->basinSettings.Assign(settings);
}

bool BasinCls::ReadSelectedSettings(const TQ_List<API_Element>& selected)
{
    if (!ReadFirstSelectedSettings<BasinLP>(selected, settings, TransferBasinSettings))
        return false;
    // The line type belongs to the object element itself, so it is read from there. The list must
    // not be empty; EditSelected makes sure of that.
    settings.lineType = selected[0].object.lineType;
    return true;
}

bool BasinCls::ApplySettingsToSelected(TQ_List<API_Element>& selected)
{
    API_Element mask;
    BasinSettings::BuildElementMask(changeFlags, mask);
    // Sets both fields whether or not they were changed; the user's changes come in through the
    // mask, which is built from the change flags.
    auto prepare = [&](API_Element& object) {
        object.header.layer = settings.layer;
        object.object.lineType = settings.lineType;
    };
    // Basins keep their own IDs.
    return WriteFlaggedSettings<BasinLP>(
        selected, changeFlags, settings, TransferBasinSettings,
        SelectedElementFields<decltype(prepare)>{mask, prepare, nullptr, true},
        [](BasinLP& view) { return WriteLanguage(view); });
}

Int32 BasinCls::EditSelected(TQ_List<API_Element>& selected)
{
    if (selected.Count() == 0) return 0;
    // Basins are read and changed on the floor plan; the 3D window the user
    // worked in comes back afterwards, rebuilt unless nothing could be read.
    bool was3D = false;
    if (!EnterFloorPlanForEdit(was3D)) return 0;
    if (!ReadSelectedSettings(selected)) {
        SwitchTo3DAndRebuild(was3D, false, 0);
        return TQ_ErrObject;
    }
    gSettingsMode = SettingsMode::Edit;
    if (RunSettingsDialog() != 0) {
        SwitchTo3DAndRebuild(was3D, true, 0);
        return 0;
    }
    bool failed = false;
    // The command reports NoError in either case, so the outcome travels out through the captured
    // variable failed, which decides on the rebuild and the return value.
    HostUndoableCommand(ExternalCommandName(), [&]() -> GSErrCode {
        failed = !ApplySettingsToSelected(selected);
        return NoError;
    });
    SwitchTo3DAndRebuild(was3D, !failed, 0);
    return failed ? TQ_ErrObject : 0;
}

}  // namespace Basin

namespace {

Int32 RegenerateBasinOnPlan(Basin::BasinCls& basin, const API_Element& basinObject)
{
    if (!EnsureFloorPlanWindow(false)) return TQ_ErrDatabase;
    if (!FindLibPartOrAskFolder(TQ_String("LV_BasinBuilder"), &basin.libPartIndex, true,
                                TQ_String(""), APILib_ObjectID))
        return 0;
    BasinLP view;
    API_Element terrain;
    std::memset(&terrain, 0, sizeof terrain);
    // The first call supplies the terrain's guid from the basin, and the second uses it to load
    // the terrain, so their order matters.
    if (!OpenParamsOnElement(view, TagKind::Basin, basinObject, terrain.header.guid, true) ||
        HostGetElement(&terrain) != NoError)
        return TQ_ErrObject;
    if (!StoryExists(terrain.header.story)) return TQ_ErrDatabase;
    if (!basin.FillTerrainData(terrain, false)) return TQ_ErrObject;

    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    // Releases the memo on every way out of the function. It must live until the end, because the
    // step below writes the new outline into the same parameters.
    MemoDisposal disposal(memo);
    if (GetElementMemo(&memo, basinObject) != NoError) return TQ_ErrObject;
    view.Bind(memo.params);
    double height = 0.0, negative = 0.0;
    TQ_List<TQ_CoordLong>& outline = basin.outline;
    const bool read = view.AccessDouble(height, 2, 0) && view.AccessDouble(negative, 46, 0) &&
                      TransferBasinArray(view, outline, 0) && outline.Count() > 0;
    view.SetUnbound();
    if (!read) return TQ_ErrObject;
    // The builder's level is the sum of the two stored values: 12.0 and -1.5 give 10.5. The x and
    // y of the point are not needed, as the outline is picked by comparison with the old one.
    basin.inputPoint.z = height + negative;
    basin.settings.height = basin.inputPoint.z;
    // The stored outline is relative to the object, while the builder's polygons are compared in
    // plan coordinates. The opposite conversion is made before the new outline is written back.
    TransformPointsToPlacement(basinObject, outline);

    // One step from the builder to the rewritten basin. Without an area at
    // its level where it stands, the whole step goes and the basin stays.
    bool unlinked = false, relinked = true;
    const bool done = PlaceTerrainObjectInStep(
        basin, [] { return true; },
        [&] {
            ExplodeCollector collector;
            if (basin.ExplodeBuilder(collector) != NoError) return false;
            KeepFillPolygons(collector);
            // The link is removed last, so when no outline fits or the builder cannot be deleted,
            // the basin's link has not been touched.
            if (!basin.PickRegeneratedOutline(collector, outline) || !basin.DeleteBuilderObject() ||
                !RemoveTerrainLink(basinObject, terrain))
                return false;
            unlinked = true;
            TransformPointsFromPlacement(basinObject, outline);
            view.Bind(memo.params);
            double skirt = basin.skirtLevel;
            bool written = TransferBasinArray(view, outline, 1) &&
                           view.AccessDouble(skirt, kParamMeshSkirt, 1) && WriteLanguage(view);
            view.SetUnbound();
            if (written) written = ChangeElementParameters(basinObject, &memo) == NoError;
            // The link is made again even when writing failed: the step is rolled back then, but
            // the link outlasts it and the basin stays attached.
            relinked = LinkObjectToTerrain(terrain, basinObject);
            return written && relinked;
        });
    // Links are not part of a step: the one taken off for a step that was
    // rolled back is made again, so that no basin is cut loose from its terrain.
    if (unlinked && !relinked) LinkObjectToTerrain(terrain, basinObject);
    return done ? 0 : TQ_ErrObject;
}

}  // namespace

Int32 RegenerateBasinObject(Basin::BasinCls& basin, const API_Element& basinObject)
{
    // The basin is rebuilt on the floor plan; the 3D window the user worked
    // in comes back to the front afterwards.
    const bool was3D = IsCurrentWindow3D();
    const Int32 result = RegenerateBasinOnPlan(basin, basinObject);
    if (was3D) EnsureWindow3D(false);
    return result;
}
