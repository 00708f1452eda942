// The application data: the current default settings of every element kind,
// one record per kind, alive from load to unload as gAppData. Tools copy
// their kind's record out and back, or reach one value through the typed
// accessors by settings group and field id.
#pragma once

#include "GSRoot.h"
#include "foundation/TQ_String.h"
#include "params/SettingsRecords.h"

// The first key of every accessor. The numbers are the element kinds kept in
// the element tags, so a tag's kind selects its record. 17 and 19 have none;
// 13 and 14 share the marker record.
namespace SettingsGroup {
enum : Int32 {
    General = 0,
    Point = 1,
    Constraint = 2,
    Outline = 3,
    Terrain = 4,
    ContourLine = 5,
    Road = 6,
    Digging = 7,
    Paint = 8,
    Building = 9,
    Wall = 10,
    SideWalk = 11,
    Basin = 12,
    LevelMarker = 13,
    PointMarker = 14,
    Obstacle = 15,
    Section = 16,
    SlopeRange = 18,
    Bridge = 20,
    Railway = 21,
    Ditch = 22,
    Curb = 23,
    Gradient = 24,
};
}  // namespace SettingsGroup

// A group or id that names no field of the accessor's type reads 0, 0.0 or
// the shared empty text, and setting it does nothing.
class AppData {
public:
    // Every record cleared, both counters 0.
    AppData();
    AppData(const AppData&) = delete;
    AppData& operator=(const AppData&) = delete;

    Int32 GetInt(Int32 group, UInt16 id) const;
    double GetDouble(Int32 group, UInt16 id) const;
    UInt16 GetShort(Int32 group, UInt16 id) const;
    // The stored text, for the caller to copy: do not keep the reference.
    const TQ_String& GetText(Int32 group, UInt16 id) const;
    void SetInt(Int32 group, UInt16 id, Int32 value);
    void SetDouble(Int32 group, UInt16 id, double value);
    void SetShort(Int32 group, UInt16 id, Int16 value);
    void SetText(Int32 group, UInt16 id, const TQ_String& text);

    // The obstacle display of the road-like tools, into the road, railway,
    // general and plateau records alike.
    void SetObstacleDisplay(const Int16& show, const Int16& pen, const Int16& lineType);

    // Every record's defaults, as used when no preferences can be loaded;
    // the layers are 1 and the font fields take fontName.
    void SetDefaults(const TQ_String& fontName);

    PointSettings pointSettings;
    ConstraintSettings constraintSettings;
    OutlineSettings outlineSettings;
    TerrainSettingsHead terrainSettings;
    ContourLineSettings contourLineSettings;
    DiggingSettings diggingSettings;
    RoadSettings roadSettings;
    SectionSettings sectionSettings;
    PaintSettings paintSettings;
    WallSettings wallSettings;
    BuildingSettings buildingSettings;
    SideWalkSettings sideWalkSettings;
    BasinSettings basinSettings;
    MarkerSettings markerSettings;
    ObstacleSettings obstacleSettings;
    GeneralSettings generalSettings;
    SlopeRangeSettings slopeRangeSettings;
    BridgeSettings bridgeSettings;
    RailwaySettings railwaySettings;
    DitchSettings ditchSettings;
    CurbSettings curbSettings;
    GradientSettings gradientSettings;
    // Set by the update command to the number of selected elements.
    Int32 selectedObjectCount;
    // Set by the edit operations; the settings dialogs show it.
    Int32 gEditedElementCount;

private:
    struct Target {
        const void* record;
        const SettingsFieldTable* table;
    };
    Target Find(Int32 group) const;
    void ClearAll();
};

// Null until CreateAppData. The module builds it once the host's service
// table is handed over (texts need host memory) and destroys it before the
// table is taken back.
extern AppData* gAppData;

void CreateAppData();
void DestroyAppData();
