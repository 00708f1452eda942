/*
 * Finds the heights a terrain had before its own result, cut and fill elements shaped it.
 * HeightsBeforeOwnLinks drives the steps: it lists the solid links, drops dead ones, records the
 * rest in time order, replays the earlier ones on a temporary copy, measures that copy and deletes
 * it. TerrainLinkState carries the links, records and copy from step to step, so the order of the
 * calls is fixed.
 */
#include "terrain/TerrainWorkingCopy.h"

#include <algorithm>
#include <cstring>

#include "APIErrors.h"
#include "APIOperations.h"
#include "params/PlacedObjectParams.h"
#include "terrain/ElementAccess.h"

namespace {

// Only the guid is filled in for the query; an error of whatever kind counts as not existing.
bool Exists(const API_Guid& guid)
{
    API_Element element;
    std::memset(&element, 0, sizeof element);
    element.header.guid = guid;
    return HostGetElement(&element) == NoError;
}

}  // namespace

TerrainLinkState::TerrainLinkState()
{
    std::memset(&workingCopy, 0, sizeof workingCopy);
}

void DeleteTerrainWorkingCopy(TerrainLinkState& state, bool created)
{
    // Until the copy is created, workingCopy may hold the terrain's own header, guid included, so
    // deleting without this test could remove the real terrain.
    if (!created) return;
    GS::Array<API_Guid> copy;
    copy.Push(state.workingCopy.header.guid);
    HostDeleteElements(copy);
}

bool PruneTerrainLinks(TerrainLinkState& road, const API_Guid& terrain)
{
    bool removed = false;
    for (const API_Guid& guid : road.terrainLinks) {
        if (guid == APINULLGuid || Exists(guid)) continue;
        HostRemoveSolidLink(terrain, guid);
        removed = true;
    }
    // The loop leaves the list itself alone, so after a removal it is read afresh from the host.
    if (!removed) return true;
    road.terrainLinks.Clear();
    return HostGetSolidLinkedElements(terrain, &road.terrainLinks) == NoError;
}

TerrainLinkRole ReadTerrainLink(const API_Guid& terrain, const API_Guid& linked,
                                API_SolidLinkInfo& info)
{
    info = {};
    // A link has a direction, so it is asked both ways. Only Shapes leaves usable data in info;
    // the reverse record is read just to tell the role.
    if (HostGetSolidLinkInfo(terrain, linked, &info) == NoError) return TerrainLinkRole::Shapes;
    API_SolidLinkInfo reverse{};
    if (HostGetSolidLinkInfo(linked, terrain, &reverse) == NoError)
        return TerrainLinkRole::CutByTerrain;
    return TerrainLinkRole::Unread;
}

bool CollectTerrainLinkRecords(TerrainLinkState& road, const API_Guid& terrain,
                               const API_Guid& result, const API_Guid& cut, const API_Guid& fill)
{
    road.operData.Clear();
    if (!road.operData.Reserve(Int32(road.terrainLinks.GetSize()))) return false;
    for (const API_Guid& guid : road.terrainLinks) {
        if (guid == APINULLGuid) continue;
        API_SolidLinkInfo info{};
        // A wall, a building or a curb is cut by the terrain: linked to the
        // copy it would be the copy's target, and the terrain it measures is
        // the same without it.
        const TerrainLinkRole role = ReadTerrainLink(terrain, guid, info);
        if (role == TerrainLinkRole::CutByTerrain) continue;
        // An unreadable link fails the whole collection, since leaving it out would give a copy
        // with the wrong shape.
        if (role == TerrainLinkRole::Unread) return false;
        // Null guids were skipped above, so a result, cut or fill that is null marks nothing as
        // own.
        const bool own = guid == result || guid == cut || guid == fill;
        if (!road.operData.Insert(
                RoadOperData{guid, info.time, info.subTime, info.operation, info.flags, UInt8(own)},
                -1))
            return false;
    }
    SortRoadOperData(road);
    return true;
}

// Orders by time, then subTime: (5,2), (5,1), (3,9) becomes (3,9), (5,1), (5,2). Equal pairs keep
// their listed order. CreateTerrainWorkingCopy relies on this order to know where to stop.
void SortRoadOperData(TerrainLinkState& road)
{
    RoadOperData* begin = road.operData.Data();
    std::stable_sort(begin, begin + road.operData.Count(),
                     [](const RoadOperData& a, const RoadOperData& b) {
                         if (a.time != b.time) return a.time < b.time;
                         return a.subTime < b.subTime;
                     });
}

bool CreateTerrainWorkingCopy(TerrainLinkState& road, const API_Element& terrain, bool& created)
{
    road.workingCopy = terrain;
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    if (GetElementMemo(&memo, terrain) != NoError) {
        DisposeElementMemo(memo);
        return false;
    }
    if (CreateElementAndSelect(&road.workingCopy, &memo, true) != NoError) return false;
    // Set before the links are made, so that the caller deletes the copy even when one of them
    // fails.
    created = true;
    for (Int32 i = 0; i < road.operData.Count(); ++i) {
        const RoadOperData& record = road.operData[i];
        // Stops at the first own record instead of skipping it: with records at times 1, 2 (own)
        // and 3, only the one at 1 is linked to the copy.
        if (record.own != 0) break;
        if (record.guid == APINULLGuid) continue;
        if (HostCreateSolidLink(road.workingCopy.header.guid, record.guid, record.operation,
                                record.flags) != NoError)
            return false;
    }
    // The copy stays untagged, so that no tool takes it for a terrain of its own.
    return true;
}

TerrainHeights HeightsBeforeOwnLinks(const API_Element& terrain, const API_Guid& result,
                                     const API_Guid& cut, const API_Guid& fill,
                                     TQ_List<TQ_Coord3DLong>& points)
{
    TerrainLinkState state;
    const GSErrCode listed = HostGetSolidLinkedElements(terrain.header.guid, &state.terrainLinks);
    // APIERR_GENERAL is let through like success; with an empty list the copy is simply measured
    // without links.
    if (listed != NoError && listed != APIERR_GENERAL) return {};
    bool created = false;
    TerrainHeights heights;
    if (PruneTerrainLinks(state, terrain.header.guid) &&
        CollectTerrainLinkRecords(state, terrain.header.guid, result, cut, fill) &&
        CreateTerrainWorkingCopy(state, terrain, created))
        heights = CalcZOnTriangles(state.workingCopy, points);
    // Also reached when a step above failed; the heights are then the default ones, and created
    // tells whether there is a copy to delete.
    DeleteTerrainWorkingCopy(state, created);
    return heights;
}
