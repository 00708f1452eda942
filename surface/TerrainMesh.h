// The terrain mesh tool: creating the terrain from its outline, editing the
// terrains of the project and their defaults, and the repair run by the
// update command.
#pragma once

#include <vector>

#include "APIElements.h"
#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "foundation/TQ_Poly.h"
#include "params/SettingsRecords.h"

class ContourLineCls;
struct SurveyHotspot;

constexpr Int16 kTerrainFieldCount = TerrainSettingsHead::kFieldCount;

// The z of a constraint end whose height is not known yet.
constexpr double kTerrainNoHeight = -1.79769313486231e308;

// The terrain tools' working record: the settings the application data keeps
// (the head, built with their defaults), the fields the settings dialog
// changed, and the working lists of one terrain build.
struct TerrainSettings {
    TerrainSettings();
    ~TerrainSettings();
    TerrainSettings(const TerrainSettings&) = delete;
    TerrainSettings& operator=(const TerrainSettings&) = delete;

    TerrainSettingsHead head;
    // The creation first looks for the coordinate locator's library part
    // (the host flavour that uses it sets this).
    bool askCoordinateLocator = false;
    // One flag per field id: the user changed that field while editing.
    UInt8 changeFlags[kTerrainFieldCount];
    // The outline, closed, with the heights of the survey points on it.
    TQ_List<API_Coord3D> outlineVertices;
    // The survey points inside the outline or on it, apart from the ones
    // that gave an outline vertex its height.
    TQ_List<API_Coord3D> innerPoints;
    // The constraint lines inside the outline.
    TQ_List<TQ_Segment3D> constraintSegments;
    // Per inner point: it is an end of a kept constraint segment.
    TQ_List<bool> innerPointUsed;
};

Int32 CreateTerrainFromOutline(TerrainSettings& settings, const API_Element& outline);
void EditTerrainDefaults(TerrainSettings& settings);
Int32 EditSelectedTerrain(TerrainSettings& settings, TQ_List<API_Element>& terrains);
// Repairs the skirts of the listed terrains, then hands each terrain to
// refreshContours (may be null); 0, 42 or 43.
Int32 UpdateSelectedTerrains(TerrainSettings& settings, TQ_List<API_Element>& terrains,
                             void (*refreshContours)(const API_Element& terrain) = nullptr);

// Runs the terrain settings dialog; mode 0 defaults, 1 creation, 2 editing a
// terrain without contour-lines object, 3 editing one with it. 0 when
// confirmed, 1 when cancelled.
Int32 RunTerrainSettingsStep(TerrainSettings& settings, Int16 mode, Int32* libPartIndex,
                             UInt64* reserved, ContourLineCls& contour);
// Writes the flagged fields into every listed mesh.
bool ApplyTerrainDisplayChanges(TerrainSettings& settings, TQ_List<API_Element>& terrains);
void ReadTerrainSettingsFromMesh(TerrainSettings& settings, const TQ_List<API_Element>& terrains);

// The steps of one terrain build, on settings.outlineVertices. The match
// reads the survey points (those the host's filters 2 and 4 pass), or takes
// them as read.
bool MatchOutlineWithSurveyPoints(TerrainSettings& settings, bool* cornerWithoutPoint);
bool MatchOutlineWithSurveyPoints(TerrainSettings& settings,
                                  const std::vector<SurveyHotspot>& hotspots,
                                  bool* cornerWithoutPoint);
// Asks the progress window every 1,024 lines; false, with cancelled set,
// when the user cancelled.
bool CollectConstraintSegments(TerrainSettings& settings, bool* cancelled = nullptr);
void SnapConstraintSegments(TerrainSettings& settings);
bool CreateTerrainMeshElement(TerrainSettings& settings, API_Element& mesh, API_ElementMemo& memo);
// Writes the terrain's tag anew: its own GUID and stamp, the project offset
// and its level.
bool WriteTerrainTag(const API_Element& mesh);
// Hands the skirt level of each terrain whose flag is set to the objects
// linked to it.
bool SyncLinkedSkirtParams(TQ_List<API_Element>& terrains, const std::vector<bool>& changed);
// The altitude range of the survey points on and inside the outline; both
// stay at their start values when a corner has no survey point. The match
// is left in settings; the form with hotspots tells whether every corner
// found its point.
void ComputeTerrainZRange(TerrainSettings& settings, const TQ_List<API_Coord3D>& outline,
                          double* zMin, double* zMax);
bool ComputeTerrainZRange(TerrainSettings& settings, const TQ_List<API_Coord3D>& outline,
                          const std::vector<SurveyHotspot>& hotspots, double* zMin, double* zMax);
