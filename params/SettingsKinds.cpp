#include "params/SettingsKinds.h"

#include <array>
#include <cstddef>
#include <iterator>
#include <type_traits>

#include "params/ElementLPs.h"
#include "params/PreferenceBlocks.h"
#include "params/RoadTransfers.h"
#include "params/SiteTransfers.h"
#include "params/SurfaceTransfers.h"

namespace {

// The contour group reads the contour record's fields by the group's own
// ids: its 32-bit ids are the layer and line type (Direct), where the
// record's GetInt reaches its 16-bit fields.
constexpr SettingsField ContourField(SettingsAccess access, SettingsStore store, UInt16 id,
                                     size_t offset)
{
    return {access, store, kSettingsReadWrite, id, UInt16(offset)};
}

#define LV_GROUP_STORE_Short SettingsStore::I16
#define LV_GROUP_STORE_Int SettingsStore::I32
#define LV_GROUP_STORE_Double SettingsStore::F64
#define LV_GROUP_ROW_Field(Type, Id, member)                                           \
    ContourField(SettingsAccess::Type, LV_GROUP_STORE_##Type, ContourLineSettings::Id, \
                 offsetof(ContourLineSettings, member)),
#define LV_GROUP_ROW_Wide(Type, Id, member) LV_GROUP_ROW_Field(Type, Id, member)
#define LV_GROUP_ROW_Direct(Type, Id, member) LV_GROUP_ROW_Field(Type, Id, member)
#define LV_GROUP_ROW_Flag(Type, Id, member)
#define LV_GROUP_ROW(role, Type, member, Id, number, value, pref) \
    LV_GROUP_ROW_##role(Type, Id, member)

const SettingsField kContourGroupFields[] = {LV_CONTOUR_LINE_SETTINGS(LV_GROUP_ROW)};

const SettingsFieldTable kContourGroupTable = {kContourGroupFields,
                                               UInt16(std::size(kContourGroupFields))};

// The records' own steps, where a kind's differ from the rest.

template <class Record>
void ClearRecord(Record& record)
{
    record.Clear();
}

void ClearRecord(TerrainSettingsHead& record)
{
    ClearTerrainDefaults(record);
}

template <class Record>
void DefaultRecord(Record& record, const TQ_String& fontName)
{
    if constexpr (requires { record.SetDefaults(fontName); })
        record.SetDefaults(fontName);
    else
        record.SetDefaults();
}

void DefaultRecord(PointSettings& record, const TQ_String&)
{
    record.SetDefaults(4);
}

void ForcePoint(AppData& data)
{
    PointSettings& point = data.pointSettings;
    point.counter = 1;
    point.value = 0.0;
    point.text.AssignAnsi("");
}

void ForceContourLine(AppData& data)
{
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
}

void ForceDigging(AppData& data)
{
    DiggingSettings& digging = data.diggingSettings;
    digging.sloped = 0;
    digging.obstacleShow2D = 0;
    digging.obstaclePen = 3;
    digging.obstacleLineType = 5;
}

void ForceRoad(AppData& data)
{
    RoadSettings& road = data.roadSettings;
    road.obstacleShow2D = 0;
    road.obstaclePen = 3;
    road.obstacleLineType = 5;
}

void ForceWall(AppData& data)
{
    data.wallSettings.position.AssignAnsi("left");
}

void ForceBuilding(AppData& data)
{
    data.buildingSettings.ResetAfterLoad();
}

void ForceSideWalk(AppData& data)
{
    SideWalkSettings& sideWalk = data.sideWalkSettings;
    sideWalk.surfaceMaterial = 4;
    sideWalk.fillMaterial = 7;
    sideWalk.cutMaterial = 7;
}

void ForceBasin(AppData& data)
{
    data.basinSettings.ResetAfterLoad();
}

void ForceMarker(AppData& data)
{
    MarkerSettings& marker = data.markerSettings;
    marker.markerFlag = 0;
    marker.markerStep1 = 10.0;
    marker.markerStep2 = 10.0;
    marker.active = 1;
}

void ForceSlopeRange(AppData& data)
{
    SlopeRangeSettings& slopeRange = data.slopeRangeSettings;
    slopeRange.show3D = 0;
    slopeRange.raise = 0.03;
    slopeRange.showZeros = 0;
    slopeRange.show2D = 1;
}

void ForceBridge(AppData& data)
{
    data.bridgeSettings.position.AssignAnsi("left");
}

void ForceRailway(AppData& data)
{
    data.railwaySettings.ResetAfterLoad();
}

void ForceCurb(AppData& data)
{
    data.curbSettings.surfaceMaterial = 7;
}

void ForceGeneral(AppData& data)
{
    GeneralSettings& general = data.generalSettings;
    general.paintDistance = 0.01;
    general.worksheetId.AssignAnsi("");
    general.worksheetName.AssignAnsi("");
    general.sosiPen = 10;
    general.sosiValue = 1;
    general.roadDialogChoice = 2;
    general.railwayDialogChoice = 2;
}

// The plain plateau's transfer; the sloped one's is the tools' own.
bool TransferPlateauSettings(DiggingLP& view, DiggingSettings& record, UInt16 mode)
{
    return TransferDiggingSettings(view, record, 0, mode);
}

// What a row needs beside the record: its groups, its steps and its own
// functions. Fields left out take the record's defaults.
struct KindBasics {
    Int32 group;
    Int32 alsoGroup = -1;
    UInt8 loadStep;
    const SettingsFieldTable* fields = nullptr;
    void (*afterLoad)(AppData& data) = nullptr;
    const char* libPart = nullptr;
};

template <auto Member>
using RecordOf = std::remove_cvref_t<decltype(std::declval<AppData&>().*Member)>;

template <auto Member, auto Prefs>
constexpr SettingsKindRow Kind(const KindBasics& basics)
{
    using Record = RecordOf<Member>;
    SettingsKindRow row;
    row.group = basics.group;
    row.alsoGroup = basics.alsoGroup;
    row.record = [](AppData& data) -> void* { return &(data.*Member); };
    row.fields = basics.fields != nullptr ? basics.fields : &Record::kFields;
    row.clear = [](AppData& data) { ClearRecord(data.*Member); };
    row.setDefaults = [](AppData& data, const TQ_String& fontName) {
        DefaultRecord(data.*Member, fontName);
    };
    if constexpr (requires(Record & record) { record.layer = 1; })
        row.setLayer = [](AppData& data, Int32 layer) { (data.*Member).layer = layer; };
    row.prefs = [](PrefsLP& view, AppData& data, UInt16 mode) {
        return Prefs(view, data.*Member, mode);
    };
    row.loadStep = basics.loadStep;
    row.afterLoad = basics.afterLoad;
    return row;
}

template <auto Member, auto Prefs, class View, auto Transfer>
constexpr SettingsKindRow Kind(const KindBasics& basics)
{
    SettingsKindRow row = Kind<Member, Prefs>(basics);
    row.libPart = basics.libPart;
    row.partTransfer = [](API_AddParType** params, AppData& data, UInt16 mode) {
        View view;
        view.Bind(params);
        const bool done = Transfer(view, data.*Member, mode);
        view.SetUnbound();
        return done;
    };
    return row;
}

using A = AppData;
namespace G = SettingsGroup;

// In the order of the capture; the load reads the railway before the ditch
// and the curb.
constexpr SettingsKindRow kRows[] = {
    Kind<&A::pointSettings, TransferPointPrefs>(
        {.group = G::Point, .loadStep = 1, .afterLoad = ForcePoint}),
    Kind<&A::constraintSettings, TransferConstraintPrefs>({.group = G::Constraint, .loadStep = 2}),
    Kind<&A::outlineSettings, TransferOutlinePrefs>({.group = G::Outline, .loadStep = 3}),
    Kind<&A::contourLineSettings, TransferContourLinePrefs, ContourLineLP,
         TransferContourLineSettings>({.group = G::ContourLine,
                                       .loadStep = 4,
                                       .fields = &kContourGroupTable,
                                       .afterLoad = ForceContourLine,
                                       .libPart = "LV_CONTOURLINES"}),
    Kind<&A::terrainSettings, TransferTerrainPrefs>({.group = G::Terrain, .loadStep = 5}),
    Kind<&A::diggingSettings, TransferDiggingPrefs, DiggingLP, TransferPlateauSettings>(
        {.group = G::Digging, .loadStep = 6, .afterLoad = ForceDigging, .libPart = "LV_PLATEAU"}),
    Kind<&A::roadSettings, TransferRoadPrefs, RoadLP, TransferRoadSettings>(
        {.group = G::Road, .loadStep = 7, .afterLoad = ForceRoad, .libPart = "LV_ROAD"}),
    Kind<&A::sectionSettings, TransferSectionPrefs, RoadLP, TransferSectionSettings>(
        {.group = G::Section, .loadStep = 8, .libPart = "LV_ROAD"}),
    Kind<&A::sideWalkSettings, TransferSideWalkPrefs, SideWalkLP, TransferSideWalkSettings>(
        {.group = G::SideWalk,
         .loadStep = 9,
         .afterLoad = ForceSideWalk,
         .libPart = "LV_SIDEWALK"}),
    Kind<&A::basinSettings, TransferBasinPrefs, BasinLP, TransferBasinSettings>(
        {.group = G::Basin, .loadStep = 10, .afterLoad = ForceBasin, .libPart = "LV_BASIN"}),
    Kind<&A::buildingSettings, TransferBuildingPrefs, BuildingLP, TransferBuildingSettings>(
        {.group = G::Building,
         .loadStep = 11,
         .afterLoad = ForceBuilding,
         .libPart = "LV_BUILDING"}),
    Kind<&A::paintSettings, TransferPaintPrefs, PaintLP, TransferPaintSettings>(
        {.group = G::Paint, .loadStep = 12, .libPart = "LV_PAINTER"}),
    Kind<&A::wallSettings, TransferWallPrefs, WallLP, TransferWallSettings>(
        {.group = G::Wall, .loadStep = 13, .afterLoad = ForceWall, .libPart = "LV_WALL"}),
    Kind<&A::obstacleSettings, TransferObstaclePrefs, ObstacleLP, TransferObstacleSettings>(
        {.group = G::Obstacle, .loadStep = 14, .libPart = "LV_RETAINING_WALL"}),
    Kind<&A::markerSettings, TransferMarkerPrefs, MarkerLP, TransferLevelMarkerSettings>(
        {.group = G::LevelMarker,
         .alsoGroup = G::PointMarker,
         .loadStep = 15,
         .afterLoad = ForceMarker,
         .libPart = "LV_LEVEL_MARKER"}),
    Kind<&A::slopeRangeSettings, TransferSlopeRangePrefs, SlopeRangeLP, TransferSlopeRangeSettings>(
        {.group = G::SlopeRange,
         .loadStep = 16,
         .afterLoad = ForceSlopeRange,
         .libPart = "LV_SLOPE_RANGE"}),
    Kind<&A::bridgeSettings, TransferBridgePrefs, BridgeLP, TransferBridgeSettings>(
        {.group = G::Bridge, .loadStep = 17, .afterLoad = ForceBridge, .libPart = "LV_BRIDGE"}),
    Kind<&A::ditchSettings, TransferDitchPrefs, DitchLP, TransferDitchSettings>(
        {.group = G::Ditch, .loadStep = 19, .libPart = "LV_DITCH"}),
    Kind<&A::curbSettings, TransferCurbPrefs, CurbLP, TransferCurbSettings>(
        {.group = G::Curb, .loadStep = 20, .afterLoad = ForceCurb, .libPart = "LV_CURB"}),
    Kind<&A::railwaySettings, TransferRailwayPrefs, RailwayLP, TransferRailwaySettings>(
        {.group = G::Railway, .loadStep = 18, .afterLoad = ForceRailway, .libPart = "LV_RAILWAY"}),
    Kind<&A::gradientSettings, TransferGradientPrefs, GradientLP, TransferGradientSettings>(
        {.group = G::Gradient, .loadStep = 21, .libPart = "LV_slope_marker"}),
    Kind<&A::generalSettings, TransferGeneralPrefs>(
        {.group = G::General, .loadStep = 22, .afterLoad = ForceGeneral}),
};

constexpr Int32 kGroupCount = 32;

// The row of each group, or -1.
constexpr std::array<signed char, kGroupCount> kRowOfGroup = [] {
    std::array<signed char, kGroupCount> rows{};
    rows.fill(-1);
    for (size_t i = 0; i < std::size(kRows); ++i) {
        rows[size_t(kRows[i].group)] = static_cast<signed char>(i);
        if (kRows[i].alsoGroup >= 0) rows[size_t(kRows[i].alsoGroup)] = static_cast<signed char>(i);
    }
    return rows;
}();

}  // namespace

std::span<const SettingsKindRow> SettingsKinds()
{
    return kRows;
}

const SettingsKindRow* FindSettingsKind(Int32 group)
{
    if (group < 0 || group >= kGroupCount) return nullptr;
    const signed char row = kRowOfGroup[size_t(group)];
    return row < 0 ? nullptr : &kRows[row];
}
