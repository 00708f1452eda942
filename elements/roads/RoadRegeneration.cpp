// The update command on a road: new edge heights measured on a copy of the
// terrain that carries only the earthworks placed before the road, written
// into the road object and into the road's cross-sections.

#include <algorithm>
#include <cstring>
#include <vector>

#include "API3D.h"
#include "APIOperations.h"
#include "elements/roads/LinearElements.h"
#include "elements/roads/RoadCls.h"
#include "elements/roads/RoadGeometry.h"
#include "elements/roads/SectionCls.h"
#include "foundation/ErrorAlert.h"
#include "foundation/LibPartLookup.h"
#include "foundation/Localization.h"
#include "params/ArrayTransfers.h"
#include "params/ElementLPs.h"
#include "params/ElementTag.h"
#include "params/PlacedObjectParams.h"
#include "surface/ColouredAreas.h"
#include "terrain/ElementAccess.h"
#include "terrain/ElementCollection.h"
#include "terrain/HeightEngine.h"
#include "terrain/OperatorObjects.h"

namespace {

// Brings a road up to date with its terrain. RegenerateObject finds the terrain and the linked
// objects from the road's parameters, then runs RunRegenerationSteps as one command, which
// measures heights, writes the road object and passes the same edges on to the cross-sections.
// Points are read in the road object's frame, moved to the plan for measuring and moved back
// before writing. UpdateRoadSectionsOnPlan and UpdateRoadSectionsInSectionViews do only the
// cross-section part, using the side edges already held by the road.
constexpr Int32 kParamSkirt = 10;

// The road's cross-section edges and side edges, in the road object's frame.
struct SectionEdges {
    // Holds the left perimeter, and b the right one, in the order in which the road object stores
    // them.
    TQ_List<TQ_Coord3DLong> a;
    TQ_List<TQ_Coord3DLong> b;
};

bool WriteSectionEdges(const API_Guid& guid, RoadCls& road, SectionEdges& edges)
{
    API_Element section;
    // Zeroed before the guid is set, as the element is looked up by its guid alone.
    std::memset(&section, 0, sizeof section);
    section.header.guid = guid;
    if (HostGetElement(&section) != NoError) return false;
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    bool done = GetElementMemo(&memo, section) == NoError;
    if (done) {
        RoadLP view;
        view.Bind(memo.params);
        // The 1 writes, where 0 reads. The side edges go in as they stand, so they must already be
        // in the road object's frame.
        done = TransferLeftPerimeter(view, edges.a, 1) &&
               TransferRightPerimeter(view, edges.b, 1) &&
               TransferRoadLeftEdge(view, road.leftEdge, 1) &&
               TransferRoadRightEdge(view, road.rightEdge, 1) &&
               view.SetDoubleByName("flag_modificato", 0.0) >= 0 &&
               view.SetDoubleByName("language", double(gLanguageIndex + 1)) >= 0;
        view.SetUnbound();
    }
    if (done) {
        GS::Array<API_Guid> one;
        one.Push(guid);
        // No field of the element itself is marked in the mask; the new values travel in the memo.
        API_Element mask;
        std::memset(&mask, 0, sizeof mask);
        done = HostChangeElementParameters(one, &section, &memo, &mask) == NoError;
    }
    DisposeElementMemo(memo);
    return done;
}

bool UpdateSections(RoadCls& road, const API_Element& roadObject, SectionEdges& edges)
{
    // The search covers the current database, which lets the same function serve the plan and,
    // after a switch, each section view.
    GS::Array<API_Guid> guids;
    if (!CollectElementsByType(guids, API_ObjectID, nullptr)) return true;
    // Without the sections known nothing is updated, and the road stays right.
    if (!FilterRoadSectionGuids(guids, road.libPartIndex)) return true;
    GS::Array<API_Guid> own;
    for (const API_Guid& guid : guids) {
        // A cross-section without a readable tag belongs to no road.
        API_Guid roadGuid = APINULLGuid;
        if (ReadSectionRoadGuid(guid, roadGuid) && roadGuid == roadObject.header.guid)
            own.Push(guid);
    }
    // The first failure ends the loop, and the remaining sections are not written.
    for (const API_Guid& guid : own)
        if (!WriteSectionEdges(guid, road, edges)) return false;
    return true;
}

// The same for the cross-sections placed in the section views: each section
// marker's view in turn, then the floor plan again.
bool UpdateSectionsInViews(RoadCls& road, const API_Element& roadObject, SectionEdges& edges)
{
    GS::Array<API_Guid> guids;
    // A failed search is an error here, whereas UpdateSections treats it as nothing to do.
    if (!CollectElementsByType(guids, API_CutPlaneID, nullptr)) return false;
    // All the view guids are read before the loop below switches databases, because the markers
    // are looked up in the database current now.
    std::vector<API_Guid> views;
    views.reserve(guids.GetSize());
    for (const API_Guid& guid : guids) {
        API_Element marker;
        std::memset(&marker, 0, sizeof marker);
        marker.header.guid = guid;
        if (HostGetElement(&marker) != NoError) return false;
        views.push_back(marker.viewMarker.databaseGuid);
    }
    // Nothing has been switched yet, so there is nothing to rebuild or restore.
    if (views.empty()) return true;
    // Failures below break out instead of returning, so that the rebuild and the switch back to
    // the floor plan still happen.
    bool done = true;
    for (const API_Guid& view : views) {
        if (MakeDatabaseCurrent(APIWind_Section, view) != NoError) {
            done = false;
            break;
        }
        HostDeselectAll();
        if (!UpdateSections(road, roadObject, edges)) {
            done = false;
            break;
        }
    }
    bool full = false;
    HostAutomate(APIDo_Rebuild, &full);
    // The switch stands before done in the condition; the other way round, a failure would skip it
    // and leave a section view current.
    return MakeDatabaseCurrent(APIWind_FloorPlan) == NoError && done;
}

// offTerrain receives the count of edge points off the terrain.
bool RunRegenerationSteps(RoadCls& road, const API_Element& roadObject, const API_Element& terrain,
                          const API_Guid& result, const API_Guid& cut, const API_Guid& fill,
                          Int32& offTerrain)
{
    // Remembers for the clean-up at the end whether a working copy was made. Failures are
    // therefore carried in done, with no early return.
    bool created = false;
    // Each step runs only if the one before it succeeded.
    bool done = PruneTerrainLinks(road, terrain.header.guid) &&
                CollectTerrainLinkRecords(road, terrain.header.guid, result, cut, fill) &&
                CreateTerrainWorkingCopy(road, terrain, created) &&
                road.FillTerrainData(terrain, true);
    API_ElementMemo memo;
    // The memo is disposed below even when a failed step meant it was never read, so it has to
    // start zeroed.
    std::memset(&memo, 0, sizeof memo);
    done = done && GetElementMemo(&memo, roadObject) == NoError;
    RoadLP view;
    SectionEdges edges;
    if (done) {
        view.Bind(memo.params);
        road.edgePointsA.Clear();
        road.edgePointsB.Clear();
        road.leftEdge.Clear();
        road.rightEdge.Clear();
        // Edge A must not be empty, because its first point becomes the origin further down.
        done = TransferLeftPerimeter(view, road.edgePointsA, 0) &&
               TransferRightPerimeter(view, road.edgePointsB, 0) &&
               TransferRoadLeftEdge(view, road.leftEdge, 0) &&
               TransferRoadRightEdge(view, road.rightEdge, 0) && road.edgePointsA.Count() > 0;
        // The cross-sections get the perimeters as the road object holds them.
        edges.a = road.edgePointsA;
        edges.b = road.edgePointsB;
        // The assignments give no result to test, so a copy that failed is recognised by its
        // differing count.
        done = done && edges.a.Count() == road.edgePointsA.Count() &&
               edges.b.Count() == road.edgePointsB.Count();
    }
    if (done) {
        // Edge B is turned round for the height step and turned back afterwards. edges.b was
        // copied before this and keeps the stored order.
        ReversePoints(road.edgePointsB);
        TransformPointsToPlacement(roadObject, road.edgePointsA);
        TransformPointsToPlacement(roadObject, road.edgePointsB);
        TransformCoordsToPlacement(roadObject, road.leftEdge);
        TransformCoordsToPlacement(roadObject, road.rightEdge);
        // The heights come from the copy; the rest of the terrain data from
        // the terrain itself.
        road.terrainElement = road.workingCopy;
        // Rebuilds leftEdge and rightEdge from edges A and B, which is why these had to be in plan
        // coordinates first.
        done = SetRoadEdgeHeights(road, &offTerrain);
        // Put back before done is tested, so that a failed measurement does not leave the copy
        // standing in for the terrain.
        road.terrainElement = terrain;
    }
    if (done) {
        // Taken as a copy, since the shift may change the very point it comes from.
        const API_Coord origin{road.edgePointsA[0].x, road.edgePointsA[0].y};
        // The qualified name runs the BaseCls version even if a derived class overrides it.
        // leftEdge and rightEdge belong to RoadCls, and are brought back by the transforms below.
        road.BaseCls::ShiftByOffset(origin);
        ReversePoints(road.edgePointsB);
        TransformCoordsFromPlacement(roadObject, road.leftEdge);
        TransformCoordsFromPlacement(roadObject, road.rightEdge);
        // A local copy, because terrain is const and AccessDouble is used for reading and writing
        // alike.
        double skirt = terrain.mesh.skirtLevel;
        done = TransferRoadLeftEdge(view, road.leftEdge, 1) &&
               TransferRoadRightEdge(view, road.rightEdge, 1) &&
               TransferCutNodes(view, road.cutOutlineA, road.cutOutlineB) &&
               view.AccessDouble(skirt, kParamSkirt, 1) &&
               SetOriginalMeshLevel(view, terrain.mesh.level, roadObject.header.story, 1) &&
               view.SetDoubleByName("language", double(gLanguageIndex + 1)) >= 0;
    }
    // Reached on every path, after the last parameter is written and before the memo is handed on.
    view.SetUnbound();
    done = done && ChangeElementParameters(roadObject, &memo) == NoError &&
           SyncLinkedResultObjects(roadObject, TagKind::Road, true);
    DisposeElementMemo(memo);
    // The cross-sections follow only once the road object and its linked objects have been
    // written.
    done = done && UpdateSections(road, roadObject, edges) &&
           UpdateSectionsInViews(road, roadObject, edges);
    // Runs after success and failure alike; created tells it whether this run made a copy.
    DeleteTerrainWorkingCopy(road, created);
    return done;
}

}  // namespace

// Reads only the perimeters from the road object. The caller must have filled leftEdge and
// rightEdge, in that object's frame, and made the floor plan current.
bool UpdateRoadSectionsOnPlan(RoadCls& road, const API_Element& roadObject)
{
    SectionEdges edges;
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    bool read = GetElementMemo(&memo, roadObject) == NoError;
    if (read) {
        RoadLP view;
        view.Bind(memo.params);
        read = TransferLeftPerimeter(view, edges.a, 0) && TransferRightPerimeter(view, edges.b, 0);
        view.SetUnbound();
    }
    DisposeElementMemo(memo);
    return read && UpdateSections(road, roadObject, edges);
}

// Needs the same side edges from the caller. The perimeters are read before any section view
// becomes current.
bool UpdateRoadSectionsInSectionViews(RoadCls& road, const API_Element& roadObject)
{
    SectionEdges edges;
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    bool read = GetElementMemo(&memo, roadObject) == NoError;
    if (read) {
        RoadLP view;
        view.Bind(memo.params);
        read = TransferLeftPerimeter(view, edges.a, 0) && TransferRightPerimeter(view, edges.b, 0);
        view.SetUnbound();
    }
    DisposeElementMemo(memo);
    return read && UpdateSectionsInViews(road, roadObject, edges);
}

Int32 RoadCls::RegenerateObject(const API_Element& roadObject)
{
    if (!EnsureFloorPlanWindow(false)) return TQ_ErrDatabase;
    HostDeselectAll();
    API_Guid result = APINULLGuid, cut = APINULLGuid, fill = APINULLGuid, terrainGuid = APINULLGuid;
    RoadLP view;
    if (!ReadOperatorIds(view, roadObject, &result, &cut, &fill, nullptr, TagKind::Road, true) ||
        !OpenParamsOnElement(view, TagKind::Road, roadObject, terrainGuid, true))
        return TQ_ErrObject;
    API_Element terrain;
    std::memset(&terrain, 0, sizeof terrain);
    terrain.header.guid = terrainGuid;
    if (HostGetElement(&terrain) != NoError) return TQ_ErrObject;
    terrainLinks.Clear();
    const GSErrCode listed = HostGetSolidLinkedElements(terrainGuid, &terrainLinks);
    // APIERR_GENERAL does not stop the update; terrainLinks was cleared just before the call.
    if (listed != NoError && listed != APIERR_GENERAL) return TQ_ErrObject;

    bool done = false;
    Int32 offTerrain = 0;
    // The command itself always reports NoError; the real outcome leaves through done, which stays
    // false if the steps never run.
    HostUndoableCommand(ExternalCommandName(), [&]() -> GSErrCode {
        done = RunRegenerationSteps(*this, roadObject, terrain, result, cut, fill, offTerrain);
        return NoError;
    });
    if (!done) return TQ_ErrObject;
    // The contour service is optional, and is called only after the command has ended
    // successfully.
    if (gPaintContourServices.updateContourLines != nullptr)
        gPaintContourServices.updateContourLines(terrain);
    WarnPointsOffTerrain(offTerrain);
    return 0;
}
