// Point markers and level markers.
#pragma once

#include "APIElements.h"
#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "foundation/TQ_Poly.h"
#include "foundation/TQ_String.h"
#include "params/SettingsRecords.h"
#include "terrain/BaseCls.h"

class AppData;

// The height a level marker holds where there is no terrain.
constexpr double kNoTerrainLevel = -9999999999.0;
// The most nodes one level grid may hold; a larger grid is refused before
// anything is asked or probed.
constexpr Int64 kMaxLevelGridNodes = 4000000;

extern Int32 gPointMarkerLibPartIndex;
extern Int32 gLevelMarkerLibPartIndex;

class MarkerCls : public BaseCls {
public:
    MarkerCls();
    ~MarkerCls() override;

    // Point markers of the current story, replacing the story's old ones.
    Int32 PlacePointMarkers();
    bool PlacePointMarkerObject();
    // 0 to go on, 1 when cancelled.
    Int32 ShowSettingsDialog(bool level, bool editing, bool pointOnly);
    Int32 EditSelected(TQ_List<API_Element>& levelMarkers, TQ_List<API_Element>& pointMarkers);
    bool ReadSettingsFromObject(TQ_List<API_Element>& levelMarkers,
                                TQ_List<API_Element>& pointMarkers);
    bool ApplySettingsToObjects(TQ_List<API_Element>& levelMarkers,
                                TQ_List<API_Element>& pointMarkers);

    // Level markers on the terrain: a grid or single markers by field 0.
    Int32 PlaceLevelMarkers(const API_Element& terrain);
    Int32 PlaceLevelGridByInput();
    // The grid's origin and counts from the reference point and the steps;
    // false with gridRefused set for steps of 0 or less or too many nodes.
    bool ComputeGridSize();
    // ComputeGridSize, then the question with the node count; false when
    // the grid was refused or the user answered No.
    bool SizeLevelGrid();
    bool ComputeGridLevels(const TQ_Poly& terrainPolygon);
    bool PlaceLevelGrid(const TQ_Poly& terrainPolygon);
    Int32 PlaceSingleLevelMarkersByInput();
    bool PlaceSingleLevelMarker();
    // The terrain height at the point: from the terrain's faces, else by the
    // probe.
    bool HeightAt(const API_Coord& point, double& z);
    // The terrain's outline holds the point (boundary included).
    bool OnTerrain(const TQ_Poly& terrainPolygon, const API_Coord& point) const;

    MarkerSettings settings;
    UInt8 changeFlags[MarkerSettings::kFieldCount];
    API_Coord clicked;
    double clickedHeight;
    TQ_List<API_Coord3D> pointCoords;
    TQ_List<TQ_String> pointCodes;
    TQ_List<TQ_String> pointComments;
    API_Coord gridOrigin;
    Int32 nx;
    Int32 ny;
    bool gridRefused;
    TQ_List<double> levels;
    Int32 probedNodes;  // grid nodes whose height needed the probe
};

// The spot-height marker command; shows its own alerts.
void RunMarkerCommand(AppData& appData);
// The level marker against the terrain, in one undoable command.
Int32 RegenerateMarkerObjects(MarkerCls& marker, const API_Element& terrain,
                              const API_Element& levelMarker);
// The 1-based number of the first edge that carries the point within the
// tolerance, or -1.
Int32 FindOutlineEdgeAtPoint(const TQ_Poly& polygon, const API_Coord& point, double tolerance);
bool MoveMarkerToGridOrigin(MarkerCls& marker, API_Element& markerElement);
