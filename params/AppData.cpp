#include "params/AppData.h"

#include <cstddef>
#include <iterator>
#include <new>

AppData* gAppData = nullptr;

namespace {

alignas(AppData) unsigned char gAppDataStorage[sizeof(AppData)];

// The group reads the contour record's fields by the group's own ids: its
// 32-bit ids are the layer and line type, where the record's GetInt reaches
// its 16-bit fields.
constexpr SettingsField ContourField(SettingsAccess access, SettingsStore store, UInt16 id,
                                     size_t offset)
{
    return {access, store, kSettingsReadWrite, id, UInt16(offset)};
}

#define LV_CONTOUR(access, store, id, member)                                           \
    ContourField(SettingsAccess::access, SettingsStore::store, ContourLineSettings::id, \
                 offsetof(ContourLineSettings, member))

const SettingsField kContourGroupFields[] = {
    LV_CONTOUR(Double, F64, kMinLevel, minLevel),
    LV_CONTOUR(Double, F64, kMaxLevel, maxLevel),
    LV_CONTOUR(Double, F64, kStep, step),
    LV_CONTOUR(Int, I32, kLayer, layer),
    LV_CONTOUR(Int, I32, kLineType, lineType),
    LV_CONTOUR(Short, I16, kPen, pen),
    LV_CONTOUR(Short, I16, kShow2D, show2D),
    LV_CONTOUR(Short, I16, kShow3D, show3D),
    LV_CONTOUR(Short, I16, kShowSection, showSection),
    LV_CONTOUR(Short, I16, kMainLines, mainLines),
    LV_CONTOUR(Short, I16, kMainPen, mainPen),
    LV_CONTOUR(Short, I16, kUseMeanLevel, useMeanLevel),
    LV_CONTOUR(Short, I16, kUseMeanLevel2, useMeanLevel2),
    LV_CONTOUR(Double, F64, kMinDepth, minDepth),
    LV_CONTOUR(Double, F64, kMeanLevel, meanLevel),
    LV_CONTOUR(Double, F64, kMeanLevel2, meanLevel2),
    LV_CONTOUR(Double, F64, kMaxDepth, maxDepth),
    LV_CONTOUR(Short, I16, kDepthPen, depthPen),
    LV_CONTOUR(Short, I16, kDepthColourPen1, depthColourPen1),
    LV_CONTOUR(Short, I16, kDepthColourPen2, depthColourPen2),
    LV_CONTOUR(Short, I16, kDepthColourPen3, depthColourPen3),
    LV_CONTOUR(Short, I16, kDepthColourPen4, depthColourPen4),
};
#undef LV_CONTOUR

const SettingsFieldTable kContourGroupTable = {kContourGroupFields,
                                               UInt16(std::size(kContourGroupFields))};

}  // namespace

AppData::AppData() : selectedObjectCount(0), gEditedElementCount(0)
{
    // The members came up cleared; clear once more, as a reload would.
    ClearAll();
}

void AppData::ClearAll()
{
    pointSettings.Clear();
    constraintSettings.Clear();
    outlineSettings.Clear();
    ClearTerrainDefaults(terrainSettings);
    contourLineSettings.Clear();
    diggingSettings.Clear();
    roadSettings.Clear();
    sectionSettings.Clear();
    paintSettings.Clear();
    wallSettings.Clear();
    buildingSettings.Clear();
    sideWalkSettings.Clear();
    basinSettings.Clear();
    markerSettings.Clear();
    obstacleSettings.Clear();
    generalSettings.Clear();
    slopeRangeSettings.Clear();
    bridgeSettings.Clear();
    railwaySettings.Clear();
    ditchSettings.Clear();
    curbSettings.Clear();
    gradientSettings.Clear();
}

AppData::Target AppData::Find(Int32 group) const
{
    switch (group) {
        case SettingsGroup::General:
            return {&generalSettings, &GeneralSettings::kFields};
        case SettingsGroup::Point:
            return {&pointSettings, &PointSettings::kFields};
        case SettingsGroup::Constraint:
            return {&constraintSettings, &ConstraintSettings::kFields};
        case SettingsGroup::Outline:
            return {&outlineSettings, &OutlineSettings::kFields};
        case SettingsGroup::Terrain:
            return {&terrainSettings, &TerrainSettingsHead::kFields};
        case SettingsGroup::ContourLine:
            return {&contourLineSettings, &kContourGroupTable};
        case SettingsGroup::Road:
            return {&roadSettings, &RoadSettings::kFields};
        case SettingsGroup::Digging:
            return {&diggingSettings, &DiggingSettings::kFields};
        case SettingsGroup::Paint:
            return {&paintSettings, &PaintSettings::kFields};
        case SettingsGroup::Building:
            return {&buildingSettings, &BuildingSettings::kFields};
        case SettingsGroup::Wall:
            return {&wallSettings, &WallSettings::kFields};
        case SettingsGroup::SideWalk:
            return {&sideWalkSettings, &SideWalkSettings::kFields};
        case SettingsGroup::Basin:
            return {&basinSettings, &BasinSettings::kFields};
        case SettingsGroup::LevelMarker:
        case SettingsGroup::PointMarker:
            return {&markerSettings, &MarkerSettings::kFields};
        case SettingsGroup::Obstacle:
            return {&obstacleSettings, &ObstacleSettings::kFields};
        case SettingsGroup::Section:
            return {&sectionSettings, &SectionSettings::kFields};
        case SettingsGroup::SlopeRange:
            return {&slopeRangeSettings, &SlopeRangeSettings::kFields};
        case SettingsGroup::Bridge:
            return {&bridgeSettings, &BridgeSettings::kFields};
        case SettingsGroup::Railway:
            return {&railwaySettings, &RailwaySettings::kFields};
        case SettingsGroup::Ditch:
            return {&ditchSettings, &DitchSettings::kFields};
        case SettingsGroup::Curb:
            return {&curbSettings, &CurbSettings::kFields};
        case SettingsGroup::Gradient:
            return {&gradientSettings, &GradientSettings::kFields};
        default:
            return {nullptr, nullptr};
    }
}

Int32 AppData::GetInt(Int32 group, UInt16 id) const
{
    const Target target = Find(group);
    if (target.record == nullptr) return 0;
    return settings_detail::GetInt(target.record, *target.table, id);
}

double AppData::GetDouble(Int32 group, UInt16 id) const
{
    const Target target = Find(group);
    if (target.record == nullptr) return 0.0;
    return settings_detail::GetDouble(target.record, *target.table, id);
}

UInt16 AppData::GetShort(Int32 group, UInt16 id) const
{
    const Target target = Find(group);
    if (target.record == nullptr) return 0;
    return settings_detail::GetShort(target.record, *target.table, id);
}

const TQ_String& AppData::GetText(Int32 group, UInt16 id) const
{
    const Target target = Find(group);
    if (target.record == nullptr) return SettingsEmptyText();
    return settings_detail::GetText(target.record, *target.table, id);
}

void AppData::SetInt(Int32 group, UInt16 id, Int32 value)
{
    const Target target = Find(group);
    if (target.record == nullptr) return;
    settings_detail::SetInt(const_cast<void*>(target.record), *target.table, id, value);
}

void AppData::SetDouble(Int32 group, UInt16 id, double value)
{
    const Target target = Find(group);
    if (target.record == nullptr) return;
    settings_detail::SetDouble(const_cast<void*>(target.record), *target.table, id, value);
}

void AppData::SetShort(Int32 group, UInt16 id, Int16 value)
{
    const Target target = Find(group);
    if (target.record == nullptr) return;
    settings_detail::SetShort(const_cast<void*>(target.record), *target.table, id, value);
}

void AppData::SetText(Int32 group, UInt16 id, const TQ_String& text)
{
    const Target target = Find(group);
    if (target.record == nullptr) return;
    settings_detail::SetText(const_cast<void*>(target.record), *target.table, id, text);
}

void AppData::SetObstacleDisplay(const Int16& show, const Int16& pen, const Int16& lineType)
{
    roadSettings.obstacleShow2D = railwaySettings.obstacleShow2D = show;
    roadSettings.obstaclePen = railwaySettings.obstaclePen = pen;
    roadSettings.obstacleLineType = railwaySettings.obstacleLineType = lineType;
    generalSettings.obstacleShow2D = diggingSettings.obstacleShow2D = show;
    generalSettings.obstaclePen = diggingSettings.obstaclePen = pen;
    generalSettings.obstacleLineType = diggingSettings.obstacleLineType = lineType;
}

void AppData::SetDefaults(const TQ_String& fontName)
{
    SetDefaultPointSettings(pointSettings, 4);
    constraintSettings.SetDefaults();
    outlineSettings.SetDefaults();
    terrainSettings.SetDefaults();
    contourLineSettings.SetDefaults();
    diggingSettings.SetDefaults();
    roadSettings.SetDefaults();
    sectionSettings.SetDefaults(fontName);
    paintSettings.SetDefaults();
    wallSettings.SetDefaults();
    buildingSettings.SetDefaults();
    sideWalkSettings.SetDefaults();
    basinSettings.SetDefaults();
    markerSettings.SetDefaults(fontName);
    obstacleSettings.SetDefaults();
    generalSettings.SetDefaults();
    SetDefaultSlopeRangeSettings(slopeRangeSettings, fontName);
    bridgeSettings.SetDefaults();
    railwaySettings.SetDefaults();
    ditchSettings.SetDefaults();
    curbSettings.SetDefaults();
    gradientSettings.SetDefaults();
}

void CreateAppData()
{
    if (gAppData != nullptr) return;
    PrepareSettingsEmptyText();
    gAppData = ::new (static_cast<void*>(gAppDataStorage)) AppData();
}

void DestroyAppData()
{
    if (gAppData == nullptr) return;
    gAppData->~AppData();
    gAppData = nullptr;
    ReleaseSettingsEmptyText();
}
