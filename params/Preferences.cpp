#include "params/Preferences.h"

#include <cstring>

#include "APIAddon.h"
#include "APIElements.h"
#include "APIOperations.h"
#include "APIParams.h"
#include "foundation/ErrorAlert.h"
#include "foundation/LibPartLookup.h"
#include "params/PlacedObjectParams.h"
#include "params/PreferenceBlocks.h"
#include "params/PreferencesFile.h"
#include "params/PrefsLP.h"

namespace {

constexpr const char* kPrefsPartName = "LV_PREFS";
// "Error while managing settings."

using Block = bool (*)(PrefsLP& view, AppData& data, UInt16 mode);

constexpr Block kPoint = [](PrefsLP& v, AppData& d, UInt16 m) {
    return TransferPointPrefs(v, d.pointSettings, m);
};
constexpr Block kConstraint = [](PrefsLP& v, AppData& d, UInt16 m) {
    return TransferConstraintPrefs(v, d.constraintSettings, m);
};
constexpr Block kOutline = [](PrefsLP& v, AppData& d, UInt16 m) {
    return TransferOutlinePrefs(v, d.outlineSettings, m);
};
constexpr Block kContourLine = [](PrefsLP& v, AppData& d, UInt16 m) {
    return TransferContourLinePrefs(v, d.contourLineSettings, m);
};
constexpr Block kTerrain = [](PrefsLP& v, AppData& d, UInt16 m) {
    return TransferTerrainPrefs(v, d.terrainSettings, m);
};
constexpr Block kDigging = [](PrefsLP& v, AppData& d, UInt16 m) {
    return TransferDiggingPrefs(v, d.diggingSettings, m);
};
constexpr Block kRoad = [](PrefsLP& v, AppData& d, UInt16 m) {
    return TransferRoadPrefs(v, d.roadSettings, m);
};
constexpr Block kSection = [](PrefsLP& v, AppData& d, UInt16 m) {
    return TransferSectionPrefs(v, d.sectionSettings, m);
};
constexpr Block kSideWalk = [](PrefsLP& v, AppData& d, UInt16 m) {
    return TransferSideWalkPrefs(v, d.sideWalkSettings, m);
};
constexpr Block kBasin = [](PrefsLP& v, AppData& d, UInt16 m) {
    return TransferBasinPrefs(v, d.basinSettings, m);
};
constexpr Block kBuilding = [](PrefsLP& v, AppData& d, UInt16 m) {
    return TransferBuildingPrefs(v, d.buildingSettings, m);
};
constexpr Block kPaint = [](PrefsLP& v, AppData& d, UInt16 m) {
    return TransferPaintPrefs(v, d.paintSettings, m);
};
constexpr Block kWall = [](PrefsLP& v, AppData& d, UInt16 m) {
    return TransferWallPrefs(v, d.wallSettings, m);
};
constexpr Block kObstacle = [](PrefsLP& v, AppData& d, UInt16 m) {
    return TransferObstaclePrefs(v, d.obstacleSettings, m);
};
constexpr Block kMarker = [](PrefsLP& v, AppData& d, UInt16 m) {
    return TransferMarkerPrefs(v, d.markerSettings, m);
};
constexpr Block kSlopeRange = [](PrefsLP& v, AppData& d, UInt16 m) {
    return TransferSlopeRangePrefs(v, d.slopeRangeSettings, m);
};
constexpr Block kBridge = [](PrefsLP& v, AppData& d, UInt16 m) {
    return TransferBridgePrefs(v, d.bridgeSettings, m);
};
constexpr Block kDitch = [](PrefsLP& v, AppData& d, UInt16 m) {
    return TransferDitchPrefs(v, d.ditchSettings, m);
};
constexpr Block kCurb = [](PrefsLP& v, AppData& d, UInt16 m) {
    return TransferCurbPrefs(v, d.curbSettings, m);
};
constexpr Block kRailway = [](PrefsLP& v, AppData& d, UInt16 m) {
    return TransferRailwayPrefs(v, d.railwaySettings, m);
};
constexpr Block kGradient = [](PrefsLP& v, AppData& d, UInt16 m) {
    return TransferGradientPrefs(v, d.gradientSettings, m);
};
constexpr Block kGeneral = [](PrefsLP& v, AppData& d, UInt16 m) {
    return TransferGeneralPrefs(v, d.generalSettings, m);
};

// Capture and restore run the railway after the ditch and curb, the load
// before them.
constexpr Block kCaptureOrder[] = {
    kPoint,    kConstraint, kOutline,  kContourLine, kTerrain,  kDigging,  kRoad,   kSection,
    kSideWalk, kBasin,      kBuilding, kPaint,       kWall,     kObstacle, kMarker, kSlopeRange,
    kBridge,   kDitch,      kCurb,     kRailway,     kGradient, kGeneral};
constexpr Block kLoadOrder[] = {kPoint, kConstraint, kOutline,  kContourLine, kTerrain,  kDigging,
                                kRoad,  kSection,    kSideWalk, kBasin,       kBuilding, kPaint,
                                kWall,  kObstacle,   kMarker,   kSlopeRange,  kBridge,   kRailway,
                                kDitch, kCurb,       kGradient, kGeneral};

// The first block that fails ends the run with false.
bool RunAllBlocks(API_AddParType** params, AppData& data, UInt16 mode)
{
    PrefsLP view;
    view.Bind(params);
    for (Block block : kCaptureOrder)
        if (!block(view, data, mode)) return false;
    return true;
}

void ReleaseParams(API_AddParType**& params)
{
    if (params != nullptr) HostDisposeLibPartParams(&params);
    params = nullptr;
}

// The part's index among the loaded libraries, asking the user for a library
// folder when it is missing.
bool FindPrefsPart(Int32& index)
{
    return FindLibPartOrAskFolder(TQ_String(kPrefsPartName), &index, true, TQ_String(""),
                                  APILib_ObjectID);
}

// The part's index without asking anyone; -1 when it has none.
Int32 SearchPrefsPart()
{
    TQ_String name(kPrefsPartName);
    const Int32 dot = name.FindChar('.');
    if (dot >= 0) name = name.Mid(0, UInt32(dot));
    API_LibPart record;
    if (SearchLibPartRecord(name, APILib_ObjectID, &record) != NoError) return -1;
    delete record.location;
    return record.index;
}

bool ReadPrefsIntoParams(API_AddParType** params)
{
    TQ_PrefList list;
    TQ_String path;
    MakePrefsFilePath(path);
    return ReadPrefsFile(list, path, true) && ApplyPrefListToParams(list, params);
}

bool WriteParamsToPrefsFile(API_AddParType** params)
{
    TQ_PrefList list;
    if (!ParamsToPrefList(list, params, true)) return false;
    TQ_String path;
    MakePrefsFilePath(path);
    return WritePrefsFile(list, path);
}

ColourTriple ByteColour(int red, int green, int blue)
{
    return {red / 255.0, green / 255.0, blue / 255.0};
}

// Whatever the preferences held, these start every session the same.
void ForceFieldsAfterLoad(AppData& data)
{
    PointSettings& point = data.pointSettings;
    point.counter = 1;
    point.value = 0.0;
    point.text.AssignAnsi("");

    ContourLineSettings& contour = data.contourLineSettings;
    contour.minLevel = 0.0;
    contour.maxLevel = 30.0;
    contour.step = 1.0;
    contour.mainEvery = 5;
    contour.useMeanLevel = 0;
    contour.useMeanLevel2 = 0;
    contour.minDepth = 0.0;
    contour.meanLevel = 20.0;
    contour.meanLevel2 = 25.0;
    contour.maxDepth = 30.0;
    contour.depthColour1 = ByteColour(133, 36, 5);
    contour.depthColour2 = ByteColour(182, 116, 40);
    contour.depthColour3 = ByteColour(114, 166, 11);
    contour.depthColour4 = ByteColour(210, 240, 4);

    DiggingSettings& digging = data.diggingSettings;
    digging.sloped = 0;
    digging.obstacleShow2D = 0;
    digging.obstaclePen = 3;
    digging.obstacleLineType = 5;

    RoadSettings& road = data.roadSettings;
    road.obstacleShow2D = 0;
    road.obstaclePen = 3;
    road.obstacleLineType = 5;

    data.wallSettings.position.AssignAnsi("left");
    data.buildingSettings.ResetAfterLoad();

    SideWalkSettings& sideWalk = data.sideWalkSettings;
    sideWalk.surfaceMaterial = 4;
    sideWalk.fillMaterial = 7;
    sideWalk.cutMaterial = 7;

    data.basinSettings.ResetAfterLoad();

    MarkerSettings& marker = data.markerSettings;
    marker.markerFlag = 0;
    marker.markerStep1 = 10.0;
    marker.markerStep2 = 10.0;
    marker.active = 1;

    SlopeRangeSettings& slopeRange = data.slopeRangeSettings;
    slopeRange.show3D = 0;
    slopeRange.raise = 0.03;
    slopeRange.showZeros = 0;
    slopeRange.show2D = 1;

    data.bridgeSettings.position.AssignAnsi("left");
    data.railwaySettings.ResetAfterLoad();
    data.curbSettings.surfaceMaterial = 7;

    GeneralSettings& general = data.generalSettings;
    general.paintDistance = 0.01;
    general.worksheetId.AssignAnsi("");
    general.worksheetName.AssignAnsi("");
    general.sosiPen = 10;
    general.sosiValue = 1;
    general.roadDialogChoice = 2;
    general.railwayDialogChoice = 2;
}

// True when the records were read from the part and the file.
bool LoadFromPreferences(AppData& data)
{
    Int32 index = SearchPrefsPart();
    if (index < 0) return false;
    API_AddParType** params = nullptr;
    if (!GetLibPartParams(index, &params, nullptr, nullptr, nullptr)) {
        ReleaseParams(params);
        return false;
    }
    if (!ReadPrefsIntoParams(params)) {
        ReleaseParams(params);
        return false;
    }

    // A block that cannot be read keeps its record; the others still load.
    PrefsLP view;
    view.Bind(params);
    for (Block block : kLoadOrder) block(view, data, 0);
    view.SetUnbound();
    ForceFieldsAfterLoad(data);
    ReleaseParams(params);
    return true;
}

// The layer of the host's mesh tool, or 1 when the host cannot tell.
Int32 MeshToolLayer()
{
    API_Element element;
    std::memset(static_cast<void*>(&element), 0, sizeof(element));
    element.header.type = API_MeshID;
    if (HostGetElementDefaults(&element, nullptr) != NoError) return 1;
    return element.header.layer;
}

void SetAllLayers(AppData& data, Int32 layer)
{
    data.pointSettings.layer = layer;
    data.constraintSettings.layer = layer;
    data.outlineSettings.layer = layer;
    data.terrainSettings.layer = layer;
    data.contourLineSettings.layer = layer;
    data.contourLineSettings.editLayer = layer;
    data.diggingSettings.layer = layer;
    data.roadSettings.layer = layer;
    data.sectionSettings.layer = layer;
    data.paintSettings.layer = layer;
    data.wallSettings.layer = layer;
    data.buildingSettings.layer = layer;
    data.sideWalkSettings.layer = layer;
    data.basinSettings.layer = layer;
    data.markerSettings.layer = layer;
    data.obstacleSettings.layer = layer;
    data.slopeRangeSettings.layer = layer;
    data.bridgeSettings.layer = layer;
    data.railwaySettings.layer = layer;
    data.ditchSettings.layer = layer;
    data.curbSettings.layer = layer;
    data.gradientSettings.layer = layer;
}

}  // namespace

void SaveSettings(AppData& data)
{
    Int32 index = -1;
    if (!FindPrefsPart(index)) return;
    API_AddParType** params = nullptr;
    const bool saved = GetLibPartParams(index, &params, nullptr, nullptr, nullptr) &&
                       RunAllBlocks(params, data, 1) && WriteParamsToPrefsFile(params);
    ReleaseParams(params);
    if (!saved) ShowErrorAlert(TQ_ErrSettings);
}

void LoadSettings(AppData& data)
{
    Int32 index = -1;
    if (!FindPrefsPart(index)) return;
    API_AddParType** params = nullptr;
    if (!GetLibPartParams(index, &params, nullptr, nullptr, nullptr)) {
        ReleaseParams(params);
        ShowErrorAlert(TQ_ErrSettings);
        return;
    }
    // Reported after the records are read: a file left unwritten would
    // bring the captured settings back at the next palette opening.
    const bool written = WriteParamsToPrefsFile(params);
    const bool read = RunAllBlocks(params, data, 0);
    ReleaseParams(params);
    if (!read || !written) ShowErrorAlert(TQ_ErrSettings);
}

void LoadOrDefaultSettings(AppData& data)
{
    ContourLineSettings& contour = data.contourLineSettings;
    contour.editElementInfo = 0;
    contour.editPointPen = 4;
    contour.editConstraintPen = 64;
    contour.editConstraintLineType = 1;
    contour.editLayer = 1;

    if (!LoadFromPreferences(data)) {
        TQ_String fontName;
        GetDefaultFontName(fontName);
        data.SetDefaults(fontName);
    }
    SetAllLayers(data, MeshToolLayer());
}
