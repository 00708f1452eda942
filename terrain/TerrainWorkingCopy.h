// A copy of a terrain for measuring an earthwork's ground anew: it carries
// the earthworks linked to the terrain before the element's own objects, so
// that the element measures the ground as it was when it was laid, not the
// ground it shaped itself.
#pragma once

#include "API3D.h"
#include "APIElements.h"
#include "GSArray.h"
#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "terrain/HeightEngine.h"

// One solid link of the terrain as the host keeps it; own is 1 for the
// road's own result, cut and fill objects.
struct RoadOperData {
    API_Guid guid;
    Int32 time;
    UInt32 subTime;
    UInt32 operation;
    UInt32 flags;
    UInt8 own;
};

// What a regeneration keeps of the terrain's links: the elements linked to
// the terrain, their link records in link order, and the terrain copy the
// heights are measured on.
struct TerrainLinkState {
    TerrainLinkState();
    GS::Array<API_Guid> terrainLinks;
    TQ_List<RoadOperData> operData;
    API_Element workingCopy;
};

// Removes the terrain's links to elements that are gone and reads the links
// again when one was removed.
bool PruneTerrainLinks(TerrainLinkState& road, const API_Guid& terrain);
// How an element linked with a terrain stands to it: an operator that shapes
// the terrain (info receives its link), an element the terrain cuts (a wall,
// a building, a curb ...), or a link the host could not read.
enum class TerrainLinkRole { Shapes, CutByTerrain, Unread };
TerrainLinkRole ReadTerrainLink(const API_Guid& terrain, const API_Guid& linked,
                                API_SolidLinkInfo& info);
// The records of the links that shape the terrain, in link order; false when
// a link cannot be read.
bool CollectTerrainLinkRecords(TerrainLinkState& road, const API_Guid& terrain,
                               const API_Guid& result, const API_Guid& cut, const API_Guid& fill);
// By link time, then by the order within one time.
void SortRoadOperData(TerrainLinkState& road);
// An untagged copy of the terrain carrying the earthworks linked before the
// element's own objects; created is set once the copy exists.
bool CreateTerrainWorkingCopy(TerrainLinkState& road, const API_Element& terrain, bool& created);
// Deletes the working copy when it was created.
void DeleteTerrainWorkingCopy(TerrainLinkState& state, bool created);

// The terrain heights of the points as an element laid now would measure
// them: on a working copy that carries the earthworks linked before the
// element's own objects (result, cut, fill), deleted afterwards.
TerrainHeights HeightsBeforeOwnLinks(const API_Element& terrain, const API_Guid& result,
                                     const API_Guid& cut, const API_Guid& fill,
                                     TQ_List<TQ_Coord3DLong>& points);
