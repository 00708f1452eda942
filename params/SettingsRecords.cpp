#include "params/SettingsRecords.h"

#include <cstring>
#include <iterator>
#include <type_traits>

#include "params/FlaggedFields.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

TQ_String gEmptyText;

const SettingsField* FindField(const SettingsFieldTable& table, SettingsAccess access, UInt16 id,
                               unsigned char mode)
{
    for (UInt16 i = 0; i < table.count; ++i) {
        const SettingsField& field = table.fields[i];
        if (field.access == access && field.id == id && (field.mode & mode) != 0) return &field;
    }
    return nullptr;
}

template <class T>
T Load(const void* record, const SettingsField& field)
{
    T value;
    std::memcpy(&value, static_cast<const char*>(record) + field.offset, sizeof value);
    return value;
}

template <class T>
void Store(void* record, const SettingsField& field, T value)
{
    std::memcpy(static_cast<char*>(record) + field.offset, &value, sizeof value);
}

// Numbers are read as the widest type; 16-bit fields zero-extended.
double LoadNumber(const void* record, const SettingsField& field)
{
    switch (field.store) {
        case SettingsStore::I16:
            return double(UInt16(Load<Int16>(record, field)));
        case SettingsStore::I32:
            return double(Load<Int32>(record, field));
        case SettingsStore::F64:
            return Load<double>(record, field);
        case SettingsStore::Text:
            break;
    }
    return 0.0;
}

Int32 LoadInteger(const void* record, const SettingsField& field)
{
    switch (field.store) {
        case SettingsStore::I16:
            return Int32(UInt16(Load<Int16>(record, field)));
        case SettingsStore::I32:
            return Load<Int32>(record, field);
        case SettingsStore::F64:
        case SettingsStore::Text:
            break;
    }
    return 0;
}

// 32-bit values go into 16-bit fields by their low half; 16-bit values into
// 32-bit fields zero-extended, as they are read.
void StoreInteger(void* record, const SettingsField& field, Int32 value)
{
    if (field.store == SettingsStore::I16) Store<Int16>(record, field, Int16(value));
    if (field.store == SettingsStore::I32) Store<Int32>(record, field, value);
}

TQ_String& TextAt(void* record, const SettingsField& field)
{
    return *reinterpret_cast<TQ_String*>(static_cast<char*>(record) + field.offset);
}

const TQ_String& TextAt(const void* record, const SettingsField& field)
{
    return *reinterpret_cast<const TQ_String*>(static_cast<const char*>(record) + field.offset);
}

void MakeEmpty(TQ_String& text)
{
    text.AssignAnsi("");
}

// A font name that could not be had gives the empty text.
void AssignFont(TQ_String& font, const TQ_String& fontName)
{
    if (fontName.IsNull())
        MakeEmpty(font);
    else
        font.CopyFrom(fontName);
}

constexpr SettingsField Field(SettingsAccess access, SettingsStore store, UInt16 id, size_t offset,
                              unsigned char mode = kSettingsReadWrite)
{
    return {access, store, mode, id, UInt16(offset)};
}

}  // namespace

// Field table entries of the record type Rec in scope, by the field's name.
#define LV_SHORT(id, member) \
    Field(SettingsAccess::Short, SettingsStore::I16, Rec::id, offsetof(Rec, member))
#define LV_INT(id, member) \
    Field(SettingsAccess::Int, SettingsStore::I32, Rec::id, offsetof(Rec, member))
#define LV_DOUBLE(id, member) \
    Field(SettingsAccess::Double, SettingsStore::F64, Rec::id, offsetof(Rec, member))
#define LV_TEXT(id, member) \
    Field(SettingsAccess::Text, SettingsStore::Text, Rec::id, offsetof(Rec, member))
#define LV_TABLE(Record, fields)                      \
    static_assert(std::is_standard_layout_v<Record>); \
    const SettingsFieldTable Record::kFields = {fields, UInt16(std::size(fields))}

namespace settings_detail {

Int32 GetInt(const void* record, const SettingsFieldTable& table, UInt16 id)
{
    const SettingsField* field = FindField(table, SettingsAccess::Int, id, kSettingsRead);
    return field != nullptr ? LoadInteger(record, *field) : 0;
}

double GetDouble(const void* record, const SettingsFieldTable& table, UInt16 id)
{
    const SettingsField* field = FindField(table, SettingsAccess::Double, id, kSettingsRead);
    return field != nullptr ? LoadNumber(record, *field) : 0.0;
}

UInt16 GetShort(const void* record, const SettingsFieldTable& table, UInt16 id)
{
    const SettingsField* field = FindField(table, SettingsAccess::Short, id, kSettingsRead);
    return field != nullptr ? UInt16(LoadInteger(record, *field)) : 0;
}

const TQ_String& GetText(const void* record, const SettingsFieldTable& table, UInt16 id)
{
    const SettingsField* field = FindField(table, SettingsAccess::Text, id, kSettingsRead);
    return field != nullptr ? TextAt(record, *field) : SettingsEmptyText();
}

void SetInt(void* record, const SettingsFieldTable& table, UInt16 id, Int32 value)
{
    const SettingsField* field = FindField(table, SettingsAccess::Int, id, kSettingsWrite);
    if (field != nullptr) StoreInteger(record, *field, value);
}

void SetDouble(void* record, const SettingsFieldTable& table, UInt16 id, double value)
{
    const SettingsField* field = FindField(table, SettingsAccess::Double, id, kSettingsWrite);
    if (field != nullptr && field->store == SettingsStore::F64) Store(record, *field, value);
}

void SetShort(void* record, const SettingsFieldTable& table, UInt16 id, Int16 value)
{
    const SettingsField* field = FindField(table, SettingsAccess::Short, id, kSettingsWrite);
    if (field != nullptr) StoreInteger(record, *field, Int32(UInt16(value)));
}

void SetText(void* record, const SettingsFieldTable& table, UInt16 id, const TQ_String& text)
{
    const SettingsField* field = FindField(table, SettingsAccess::Text, id, kSettingsWrite);
    if (field != nullptr) TextAt(record, *field).CopyFrom(text);
}

}  // namespace settings_detail

const TQ_String& SettingsEmptyText()
{
    return gEmptyText;
}

bool PrepareSettingsEmptyText()
{
    return gEmptyText.AssignAnsi("");
}

void ReleaseSettingsEmptyText()
{
    gEmptyText.Clear();
}

// ---------------------------------------------------------------------------
// GeneralSettings

namespace general_fields {
using Rec = GeneralSettings;
const SettingsField kFields[] = {
    LV_SHORT(kDeleteFlag, deleteFlag),
    LV_SHORT(kObstacleShow2D, obstacleShow2D),
    LV_SHORT(kObstaclePen, obstaclePen),
    LV_SHORT(kObstacleLineType, obstacleLineType),
    LV_DOUBLE(kSideWalkWidth, sideWalkWidth),
    LV_DOUBLE(kRoadWidth, roadWidth),
    LV_DOUBLE(kRetainingThickness, retainingThickness),
    LV_SHORT(kPaintMaterial, paintMaterial),
    LV_DOUBLE(kPaintDistance, paintDistance),
    LV_DOUBLE(kCameraValue, cameraValue),
    LV_TEXT(kWorksheetId, worksheetId),
    LV_TEXT(kWorksheetName, worksheetName),
    LV_SHORT(kSosiPen, sosiPen),
    LV_SHORT(kSosiValue, sosiValue),
    LV_SHORT(kRoadDialogChoice, roadDialogChoice),
    LV_SHORT(kRailwayDialogChoice, railwayDialogChoice),
};
}  // namespace general_fields
LV_TABLE(GeneralSettings, general_fields::kFields);

void GeneralSettings::Clear()
{
    deleteFlag = obstacleShow2D = obstaclePen = obstacleLineType = paintMaterial = 0;
    sideWalkWidth = roadWidth = retainingThickness = paintDistance = cameraValue = 0.0;
    MakeEmpty(worksheetId);
    MakeEmpty(worksheetName);
    sosiPen = 1;
    sosiValue = 1;
    roadDialogChoice = 2;
    railwayDialogChoice = 2;
}

void GeneralSettings::SetDefaults()
{
    deleteFlag = 0;
    obstacleShow2D = 0;
    obstaclePen = 10;
    obstacleLineType = 5;
    sideWalkWidth = 3.0;
    roadWidth = 6.0;
    retainingThickness = 0.5;
    paintMaterial = 77;
    paintDistance = 0.01;
    cameraValue = 10.0;
    MakeEmpty(worksheetId);
    MakeEmpty(worksheetName);
    sosiPen = 10;
    sosiValue = 1;
    roadDialogChoice = 2;
    railwayDialogChoice = 2;
}

// ---------------------------------------------------------------------------
// PointSettings

namespace point_fields {
using Rec = PointSettings;
const SettingsField kFields[] = {
    LV_SHORT(kPen, pen),      LV_INT(kLayer, layer), LV_TEXT(kName, name),
    LV_DOUBLE(kValue, value), LV_TEXT(kText, text),
};
}  // namespace point_fields
LV_TABLE(PointSettings, point_fields::kFields);

void PointSettings::Clear()
{
    pen = 0;
    layer = 0;
    counter = 0;
    value = 0.0;
    MakeEmpty(name);
    MakeEmpty(text);
}

void PointSettings::SetDefaults(Int16 pointPen)
{
    pen = pointPen;
    layer = 1;
    name.AssignAnsi("Point");
    counter = 1;
    value = 0.0;
    MakeEmpty(text);
}

void SetDefaultPointSettings(PointSettings& settings, Int16 pen)
{
    settings.SetDefaults(pen);
}

// ---------------------------------------------------------------------------
// ConstraintSettings

namespace constraint_fields {
using Rec = ConstraintSettings;
const SettingsField kFields[] = {LV_SHORT(kPen, pen), LV_INT(kLineType, lineType),
                                 LV_INT(kLayer, layer)};
}  // namespace constraint_fields
LV_TABLE(ConstraintSettings, constraint_fields::kFields);

void ConstraintSettings::Clear()
{
    pen = 0;
    lineType = 0;
    layer = 0;
}

void ConstraintSettings::SetDefaults()
{
    pen = 64;
    lineType = 1;
    layer = 1;
}

// ---------------------------------------------------------------------------
// OutlineSettings

namespace outline_fields {
using Rec = OutlineSettings;
const SettingsField kFields[] = {
    LV_SHORT(kPen, pen),
    LV_SHORT(kFillPen, fillPen),
    LV_SHORT(kFillBackgroundPen, fillBackgroundPen),
    LV_INT(kFill, fill),
    LV_INT(kLineType, lineType),
    LV_INT(kLayer, layer),
    LV_TEXT(kName, name),
};
}  // namespace outline_fields
LV_TABLE(OutlineSettings, outline_fields::kFields);

void OutlineSettings::Clear()
{
    pen = fillPen = fillBackgroundPen = 0;
    fill = lineType = layer = 0;
    MakeEmpty(name);
}

void OutlineSettings::SetDefaults()
{
    pen = 13;
    fillPen = 13;
    fillBackgroundPen = 0;
    fill = 65;
    lineType = 1;
    layer = 1;
    name.AssignAnsi("OUTLINE");
}

// ---------------------------------------------------------------------------
// TerrainSettingsHead

namespace terrain_fields {
using Rec = TerrainSettingsHead;
const SettingsField kFields[] = {
    LV_INT(kLineType, lineType),
    LV_SHORT(kContourPen, contourPen),
    LV_SHORT(kRidgePen, ridgePen),
    LV_SHORT(kShow2DTriangles, show2DTriangles),
    LV_SHORT(kFill, fill),
    LV_SHORT(kFillPen, fillPen),
    LV_SHORT(kFillBackgroundPen, fillBackgroundPen),
    LV_SHORT(kFillContourPen, fillContourPen),
    LV_INT(kTopMaterial, topMaterial),
    LV_INT(kSideMaterial, sideMaterial),
    LV_INT(kBottomMaterial, bottomMaterial),
    LV_SHORT(kShow3DTriangles, show3DTriangles),
    LV_TEXT(kName, name),
    LV_INT(kLayer, layer),
    LV_INT(kTerrainBM, terrainBM),
    LV_SHORT(kOverrideMaterials, overrideMaterials),
    LV_SHORT(kOverrideTop, overrideTop),
    LV_SHORT(kOverrideSide, overrideSide),
    LV_SHORT(kOverrideBottom, overrideBottom),
};
}  // namespace terrain_fields
LV_TABLE(TerrainSettingsHead, terrain_fields::kFields);

void TerrainSettingsHead::ClearHead()
{
    lineType = topMaterial = sideMaterial = bottomMaterial = layer = terrainBM = 0;
    contourPen = ridgePen = show2DTriangles = fill = fillPen = fillBackgroundPen = 0;
    fillContourPen = show3DTriangles = 0;
    overrideMaterials = overrideTop = overrideSide = overrideBottom = 0;
    MakeEmpty(name);
}

void TerrainSettingsHead::SetDefaults()
{
    lineType = 1;
    contourPen = 53;
    ridgePen = 73;
    show2DTriangles = 1;
    fill = 38;
    fillPen = 113;
    fillBackgroundPen = 133;
    fillContourPen = 93;
    topMaterial = 95;
    sideMaterial = 33;
    bottomMaterial = 33;
    show3DTriangles = 1;
    name.AssignAnsi("TERRAIN");
    layer = 1;
    terrainBM = 1;
    overrideMaterials = 1;
    overrideTop = 0;
    overrideSide = 0;
    overrideBottom = 0;
}

void ClearTerrainDefaults(TerrainSettingsHead& head)
{
    head.ClearHead();
}

void CopyTerrainSettingsHead(TerrainSettingsHead& target, const TerrainSettingsHead& source)
{
    target = source;
}

// ---------------------------------------------------------------------------
// ContourLineSettings

namespace contour_fields {
using Rec = ContourLineSettings;
#define LV_SHORT_AS_INT(id, member) \
    Field(SettingsAccess::Int, SettingsStore::I16, Rec::id, offsetof(Rec, member))
const SettingsField kFields[] = {
    LV_DOUBLE(kMinLevel, minLevel),
    LV_DOUBLE(kMaxLevel, maxLevel),
    LV_DOUBLE(kStep, step),
    LV_DOUBLE(kMinDepth, minDepth),
    LV_DOUBLE(kMeanLevel, meanLevel),
    LV_DOUBLE(kMeanLevel2, meanLevel2),
    LV_DOUBLE(kMaxDepth, maxDepth),
    LV_SHORT(kPen, pen),
    LV_SHORT(kShow2D, show2D),
    LV_SHORT(kShow3D, show3D),
    LV_SHORT(kShowSection, showSection),
    LV_SHORT(kMainLines, mainLines),
    LV_SHORT(kMainPen, mainPen),
    LV_SHORT(kUseMeanLevel, useMeanLevel),
    LV_SHORT(kUseMeanLevel2, useMeanLevel2),
    LV_SHORT(kDepthPen, depthPen),
    LV_SHORT(kDepthColourPen1, depthColourPen1),
    LV_SHORT(kDepthColourPen2, depthColourPen2),
    LV_SHORT(kDepthColourPen3, depthColourPen3),
    LV_SHORT(kDepthColourPen4, depthColourPen4),
    LV_SHORT_AS_INT(kPen, pen),
    LV_SHORT_AS_INT(kShow2D, show2D),
    LV_SHORT_AS_INT(kShow3D, show3D),
    LV_SHORT_AS_INT(kShowSection, showSection),
    LV_SHORT_AS_INT(kMainLines, mainLines),
    LV_SHORT_AS_INT(kMainPen, mainPen),
    LV_SHORT_AS_INT(kUseMeanLevel, useMeanLevel),
    LV_SHORT_AS_INT(kUseMeanLevel2, useMeanLevel2),
    LV_SHORT_AS_INT(kDepthPen, depthPen),
    LV_SHORT_AS_INT(kDepthColourPen1, depthColourPen1),
    LV_SHORT_AS_INT(kDepthColourPen2, depthColourPen2),
    LV_SHORT_AS_INT(kDepthColourPen3, depthColourPen3),
    LV_SHORT_AS_INT(kDepthColourPen4, depthColourPen4),
};
#undef LV_SHORT_AS_INT
}  // namespace contour_fields
LV_TABLE(ContourLineSettings, contour_fields::kFields);

void ContourLineSettings::Clear()
{
    minLevel = maxLevel = step = minDepth = meanLevel = meanLevel2 = maxDepth = 0.0;
    layer = lineType = mainEvery = 0;
    pen = show2D = show3D = showSection = mainLines = mainPen = 0;
    useMeanLevel = useMeanLevel2 = 0;
    depthColour1 = depthColour2 = depthColour3 = depthColour4 = ColourTriple{};
    depthPen = depthColourPen1 = depthColourPen2 = depthColourPen3 = depthColourPen4 = 0;
    editElementInfo = 0.0;
    editPointPen = editConstraintPen = 0;
    editConstraintLineType = editLayer = 0;
}

void ContourLineSettings::SetDefaults()
{
    minLevel = 0.0;
    maxLevel = 30.0;
    step = 1.0;
    layer = 1;
    lineType = 1;
    pen = 8;
    show2D = 1;
    show3D = 1;
    showSection = 0;
    mainLines = 0;
    mainPen = 54;
    mainEvery = 5;
    useMeanLevel = 0;
    useMeanLevel2 = 0;
    minDepth = 0.0;
    meanLevel = 20.0;
    meanLevel2 = 25.0;
    maxDepth = 30.0;
    depthColour1 = {133 / 255.0, 36 / 255.0, 5 / 255.0};
    depthColour2 = {182 / 255.0, 116 / 255.0, 40 / 255.0};
    depthColour3 = {114 / 255.0, 166 / 255.0, 11 / 255.0};
    depthColour4 = {210 / 255.0, 240 / 255.0, 4 / 255.0};
    depthPen = 4;
    depthColourPen1 = 104;
    depthColourPen2 = 19;
    depthColourPen3 = 144;
    depthColourPen4 = 121;
    SetEditDefaults();
}

void ContourLineSettings::SetEditDefaults()
{
    editElementInfo = 0.0;
    editPointPen = 4;
    editConstraintPen = 64;
    editConstraintLineType = 1;
    editLayer = 1;
}

ColourTriple ContourLineSettings::GetColor(UInt16 id) const
{
    switch (id) {
        case kDepthColour1:
            return depthColour1;
        case kDepthColour2:
            return depthColour2;
        case kDepthColour3:
            return depthColour3;
        case kDepthColour4:
            return depthColour4;
        default:
            return ColourTriple{};
    }
}

void ContourLineSettings::SetColor(UInt16 id, const ColourTriple& colour)
{
    switch (id) {
        case kDepthColour1:
            depthColour1 = colour;
            break;
        case kDepthColour2:
            depthColour2 = colour;
            break;
        case kDepthColour3:
            depthColour3 = colour;
            break;
        case kDepthColour4:
            depthColour4 = colour;
            break;
        default:
            break;
    }
}

void CopyContourLineSettings(ContourLineSettings& target, const ContourLineSettings& source)
{
    target = source;
}

// ---------------------------------------------------------------------------
// PaintSettings

namespace paint_fields {
using Rec = PaintSettings;
const SettingsField kFields[] = {
    LV_SHORT(kShow2D, show2D),
    LV_INT(kLayer, layer),
    LV_TEXT(kName, name),
    LV_DOUBLE(kDistance, distance),
    LV_SHORT(kResolution, resolution),
    LV_SHORT(kShowId, showId),
};
}  // namespace paint_fields
LV_TABLE(PaintSettings, paint_fields::kFields);

void PaintSettings::Clear()
{
    show2D = resolution = showId = 0;
    layer = 0;
    distance = 0.0;
    MakeEmpty(name);
}

void PaintSettings::SetDefaults()
{
    show2D = 1;
    layer = 1;
    name.AssignAnsi("COLOURED AREA");
    distance = 0.01;
    resolution = 6;
    showId = 0;
}

// ---------------------------------------------------------------------------
// SlopeRangeSettings

namespace slope_range_fields {
using Rec = SlopeRangeSettings;
const SettingsField kFields[] = {
    LV_SHORT(kRangeLimit1, rangeLimit1),
    LV_SHORT(kRangeLimit2, rangeLimit2),
    LV_SHORT(kRangeLimit3, rangeLimit3),
    LV_SHORT(kRangeLimit4, rangeLimit4),
    LV_SHORT(kRangeLimit5, rangeLimit5),
    LV_SHORT(kRangeLimit6, rangeLimit6),
    LV_SHORT(kRangeColour1, rangeColour1),
    LV_SHORT(kRangeColour2, rangeColour2),
    LV_SHORT(kRangeColour3, rangeColour3),
    LV_SHORT(kRangeColour4, rangeColour4),
    LV_SHORT(kRangeColour5, rangeColour5),
    LV_SHORT(kRangeColour6, rangeColour6),
    LV_SHORT(kRangeColour7, rangeColour7),
    LV_SHORT(kShow3D, show3D),
    LV_DOUBLE(kRaise, raise),
    LV_TEXT(kTextA, textA),
    LV_TEXT(kTextB, textB),
    LV_TEXT(kTextC, textC),
    LV_TEXT(kFont, font),
    LV_DOUBLE(kTextSize, textSize),
    LV_SHORT(kTextPen, textPen),
    LV_SHORT(kFramePen, framePen),
    LV_SHORT(kShowZeros, showZeros),
    LV_INT(kLayer, layer),
    LV_SHORT(kShow2D, show2D),
};
}  // namespace slope_range_fields
LV_TABLE(SlopeRangeSettings, slope_range_fields::kFields);

void SlopeRangeSettings::Clear()
{
    rangeLimit1 = rangeLimit2 = rangeLimit3 = rangeLimit4 = rangeLimit5 = rangeLimit6 = 0;
    rangeColour1 = rangeColour2 = rangeColour3 = rangeColour4 = 0;
    rangeColour5 = rangeColour6 = rangeColour7 = 0;
    show3D = textPen = framePen = showZeros = 0;
    raise = textSize = 0.0;
    layer = 0;
    MakeEmpty(textA);
    MakeEmpty(textB);
    MakeEmpty(textC);
    MakeEmpty(font);
    show2D = 1;
}

void SlopeRangeSettings::SetDefaults(const TQ_String& fontName)
{
    rangeLimit1 = 5;
    rangeLimit2 = 10;
    rangeLimit3 = 15;
    rangeLimit4 = 20;
    rangeLimit5 = 25;
    rangeLimit6 = 30;
    rangeColour1 = 80;
    rangeColour2 = 104;
    rangeColour3 = 100;
    rangeColour4 = 117;
    rangeColour5 = 103;
    rangeColour6 = 3;
    rangeColour7 = 20;
    show3D = 0;
    raise = 0.03;
    MakeEmpty(textA);
    MakeEmpty(textB);
    MakeEmpty(textC);
    AssignFont(font, fontName);
    textSize = 2.5;
    textPen = 1;
    framePen = 1;
    showZeros = 0;
    layer = 1;
    show2D = 1;
}

void SetDefaultSlopeRangeSettings(SlopeRangeSettings& settings, const TQ_String& fontName)
{
    settings.SetDefaults(fontName);
}

void CopySlopeRangeSettings(SlopeRangeSettings& target, const SlopeRangeSettings& source)
{
    target = source;
}

// ---------------------------------------------------------------------------
// RoadSettings

namespace road_fields {
using Rec = RoadSettings;
const SettingsField kFields[] = {
    LV_INT(kLayer, layer),
    LV_DOUBLE(kLeftCutAngle, leftCutAngle),
    LV_DOUBLE(kRightCutAngle, rightCutAngle),
    LV_DOUBLE(kLeftFillAngle, leftFillAngle),
    LV_DOUBLE(kRightFillAngle, rightFillAngle),
    LV_TEXT(kName, name),
    LV_SHORT(kSurfaceMaterial, surfaceMaterial),
    LV_SHORT(kFillMaterial, fillMaterial),
    LV_SHORT(kCutMaterial, cutMaterial),
    LV_SHORT(kResolution, resolution),
    LV_SHORT(kShow2D, show2D),
    LV_SHORT(kPen2D, pen2D),
    LV_SHORT(kPen3D, pen3D),
    LV_SHORT(kObstacleShow2D, obstacleShow2D),
    LV_SHORT(kObstaclePen, obstaclePen),
    LV_SHORT(kObstacleLineType, obstacleLineType),
    LV_DOUBLE(kCutExtension, cutExtension),
    LV_DOUBLE(kFillExtension, fillExtension),
    LV_DOUBLE(kCutDepth, cutDepth),
    LV_DOUBLE(kFillDepth, fillDepth),
};
}  // namespace road_fields
LV_TABLE(RoadSettings, road_fields::kFields);

void RoadSettings::Clear()
{
    layer = 0;
    leftCutAngle = rightCutAngle = leftFillAngle = rightFillAngle = 0.0;
    MakeEmpty(name);
    surfaceMaterial = fillMaterial = cutMaterial = resolution = show2D = pen2D = pen3D = 0;
    obstacleShow2D = obstaclePen = obstacleLineType = 0;
    cutExtension = fillExtension = cutDepth = fillDepth = 0.0;
}

void RoadSettings::SetDefaults()
{
    layer = 1;
    leftCutAngle = rightCutAngle = kPi / 3.0;
    leftFillAngle = rightFillAngle = kPi / 4.0;
    name.AssignAnsi("ROAD");
    surfaceMaterial = 99;
    fillMaterial = 78;
    cutMaterial = 77;
    resolution = 6;
    show2D = 1;
    pen2D = 4;
    pen3D = 4;
    obstacleShow2D = 0;
    obstaclePen = 3;
    obstacleLineType = 5;
    cutExtension = fillExtension = 2.0;
    cutDepth = fillDepth = 2.0;
}

// ---------------------------------------------------------------------------
// SectionSettings

namespace section_fields {
using Rec = SectionSettings;
const SettingsField kFields[] = {
    LV_INT(kLayer, layer),
    LV_DOUBLE(kBottomLevel, bottomLevel),
    LV_SHORT(kStraightPen, straightPen),
    LV_SHORT(kCurvePen, curvePen),
    LV_SHORT(kTerrainPen, terrainPen),
    LV_SHORT(kLeaderLineType, leaderLineType),
    LV_SHORT(kLeaderPen, leaderPen),
    LV_SHORT(kGridLineType, gridLineType),
    LV_SHORT(kGridPen, gridPen),
    LV_TEXT(kFont, font),
    LV_DOUBLE(kTextSize, textSize),
    LV_SHORT(kTextPen, textPen),
    LV_SHORT(kShowPlan, showPlan),
    LV_SHORT(kShowLeft, showLeft),
    LV_SHORT(kShowRight, showRight),
    LV_SHORT(kFlipLeft, flipLeft),
    LV_SHORT(kFlipRight, flipRight),
};
}  // namespace section_fields
LV_TABLE(SectionSettings, section_fields::kFields);

void SectionSettings::Clear()
{
    layer = 0;
    bottomLevel = textSize = 0.0;
    straightPen = curvePen = terrainPen = leaderLineType = leaderPen = gridLineType = 0;
    gridPen = textPen = showPlan = showLeft = showRight = flipLeft = flipRight = 0;
    MakeEmpty(font);
}

void SectionSettings::SetDefaults(const TQ_String& fontName)
{
    layer = 1;
    bottomLevel = 0.0;
    straightPen = 7;
    curvePen = 20;
    terrainPen = 4;
    leaderLineType = 4;
    leaderPen = 63;
    gridLineType = 1;
    gridPen = 1;
    AssignFont(font, fontName);
    textSize = 2.0;
    textPen = 1;
    showPlan = 0;
    showLeft = 1;
    showRight = 1;
    flipLeft = 0;
    flipRight = 0;
}

// ---------------------------------------------------------------------------
// SideWalkSettings

namespace sidewalk_fields {
using Rec = SideWalkSettings;
const SettingsField kFields[] = {
    LV_INT(kLayer, layer),
    LV_TEXT(kName, name),
    LV_SHORT(kSurfaceMaterial, surfaceMaterial),
    LV_SHORT(kFillMaterial, fillMaterial),
    LV_SHORT(kCutMaterial, cutMaterial),
    LV_SHORT(kResolution, resolution),
    LV_SHORT(kShow2D, show2D),
    LV_SHORT(kPen2D, pen2D),
    LV_SHORT(kPen3D, pen3D),
    LV_SHORT(kLeftSide, leftSide),
};
}  // namespace sidewalk_fields
LV_TABLE(SideWalkSettings, sidewalk_fields::kFields);

void SideWalkSettings::Clear()
{
    layer = 0;
    MakeEmpty(name);
    surfaceMaterial = fillMaterial = cutMaterial = resolution = show2D = pen2D = pen3D = 0;
    thickness = length2 = 0.0;
    leftSide = 1;
}

void SideWalkSettings::SetDefaults()
{
    layer = 1;
    name.AssignAnsi("SIDEWALK");
    surfaceMaterial = 4;
    fillMaterial = 7;
    cutMaterial = 7;
    resolution = 6;
    thickness = 0.15;
    length2 = 0.6;
    show2D = 1;
    pen2D = 4;
    pen3D = 4;
    leftSide = 1;
}

// ---------------------------------------------------------------------------
// RailwaySettings

namespace railway_fields {
using Rec = RailwaySettings;
// The track fields read as doubles too, but are never written that way.
#define LV_SHORT_AS_DOUBLE(id, member) \
    Field(SettingsAccess::Double, SettingsStore::I16, Rec::id, offsetof(Rec, member), kSettingsRead)
const SettingsField kFields[] = {
    LV_INT(kLayer, layer),
    LV_DOUBLE(kLeftCutAngle, leftCutAngle),
    LV_DOUBLE(kRightCutAngle, rightCutAngle),
    LV_DOUBLE(kLeftFillAngle, leftFillAngle),
    LV_DOUBLE(kRightFillAngle, rightFillAngle),
    LV_TEXT(kName, name),
    LV_SHORT(kRailMaterial, railMaterial),
    LV_SHORT(kTieMaterial, tieMaterial),
    LV_SHORT(kSurfaceMaterial, surfaceMaterial),
    LV_SHORT(kFillMaterial, fillMaterial),
    LV_SHORT(kCutMaterial, cutMaterial),
    LV_SHORT(kResolution, resolution),
    LV_SHORT(kShow2D, show2D),
    LV_SHORT(kPen2D, pen2D),
    LV_SHORT(kPen3D, pen3D),
    LV_SHORT(kObstacleShow2D, obstacleShow2D),
    LV_SHORT(kObstaclePen, obstaclePen),
    LV_SHORT(kObstacleLineType, obstacleLineType),
    LV_DOUBLE(kCutExtension, cutExtension),
    LV_DOUBLE(kFillExtension, fillExtension),
    LV_SHORT(kHasTrack, hasTrack),
    LV_SHORT(kDoubleTrack, doubleTrack),
    LV_DOUBLE(kTrackGauge, trackGauge),
    LV_DOUBLE(kTieDistance, tieDistance),
    LV_SHORT(kLevelCrossing, levelCrossing),
    LV_SHORT_AS_DOUBLE(kHasTrack, hasTrack),
    LV_SHORT_AS_DOUBLE(kDoubleTrack, doubleTrack),
};
#undef LV_SHORT_AS_DOUBLE
}  // namespace railway_fields
LV_TABLE(RailwaySettings, railway_fields::kFields);

void RailwaySettings::Clear()
{
    layer = 0;
    leftCutAngle = rightCutAngle = leftFillAngle = rightFillAngle = 0.0;
    MakeEmpty(name);
    railMaterial = tieMaterial = surfaceMaterial = fillMaterial = cutMaterial = 0;
    resolution = show2D = pen2D = pen3D = obstacleShow2D = obstaclePen = obstacleLineType = 0;
    cutExtension = fillExtension = trackGauge = tieDistance = 0.0;
    hasTrack = doubleTrack = levelCrossing = 0;
}

void RailwaySettings::SetDefaults()
{
    layer = 1;
    leftCutAngle = rightCutAngle = kPi / 3.0;
    leftFillAngle = rightFillAngle = kPi / 4.0;
    name.AssignAnsi("RAILWAY");
    railMaterial = 99;
    tieMaterial = 3;
    surfaceMaterial = 76;
    fillMaterial = 78;
    cutMaterial = 77;
    resolution = 6;
    show2D = 1;
    pen2D = 4;
    pen3D = 4;
    obstacleShow2D = 0;
    obstaclePen = 3;
    obstacleLineType = 5;
    cutExtension = fillExtension = 2.0;
    hasTrack = 1;
    doubleTrack = 0;
    trackGauge = 1.435;
    tieDistance = 0.6;
    levelCrossing = 0;
}

void RailwaySettings::ResetAfterLoad()
{
    layer = 1;
    obstacleShow2D = 0;
    obstaclePen = 3;
    obstacleLineType = 5;
}

// ---------------------------------------------------------------------------
// DitchSettings

namespace ditch_fields {
using Rec = DitchSettings;
const SettingsField kFields[] = {
    LV_SHORT(kDitchKind, ditchKind),
    LV_DOUBLE(kDitchValue, ditchValue),
    LV_SHORT(kProfileFromUI, profileFromUI),
    LV_DOUBLE(kTopWidth, topWidth),
    LV_DOUBLE(kBottomWidth, bottomWidth),
    LV_DOUBLE(kDepth, depth),
    LV_SHORT(kSizeA, sizeA),
    LV_DOUBLE(kLeftAngle, leftAngle),
    LV_DOUBLE(kRightAngle, rightAngle),
    LV_DOUBLE(kWallThickness, wallThickness),
    LV_SHORT(kProfileIndex, profileIndex),
    LV_SHORT(kCurbPen, curbPen),
    LV_SHORT(kPen3D, pen3D),
    LV_SHORT(kSurfaceMaterial, surfaceMaterial),
    LV_SHORT(kCutMaterial, cutMaterial),
    LV_SHORT(kResolution, resolution),
    LV_INT(kLayer, layer),
    LV_TEXT(kName, name),
    LV_DOUBLE(kOffset1, offset1),
    LV_DOUBLE(kOffset2, offset2),
    LV_DOUBLE(kOffset3, offset3),
    LV_SHORT(kOwnArcResolution, ownArcResolution),
    LV_SHORT(kArcResolution, arcResolution),
};
}  // namespace ditch_fields
LV_TABLE(DitchSettings, ditch_fields::kFields);

void DitchSettings::Clear()
{
    ditchKind = profileFromUI = sizeA = profileIndex = curbPen = pen3D = 0;
    surfaceMaterial = cutMaterial = resolution = ownArcResolution = arcResolution = 0;
    ditchValue = topWidth = bottomWidth = depth = leftAngle = rightAngle = wallThickness = 0.0;
    offset1 = offset2 = offset3 = 0.0;
    layer = 0;
    MakeEmpty(name);
}

void DitchSettings::SetDefaults()
{
    ditchKind = 1;
    ditchValue = 0.0;
    profileFromUI = 1;
    topWidth = 3.0;
    bottomWidth = 1.0;
    depth = 1.0;
    leftAngle = rightAngle = kPi / 3.0;
    wallThickness = 0.05;
    curbPen = 4;
    pen3D = 4;
    surfaceMaterial = 6;
    cutMaterial = 77;
    resolution = 6;
    layer = 1;
    name.AssignAnsi("DITCH");
    offset1 = -1.5;
    offset2 = 1.5;
    offset3 = -1.0;
    arcResolution = 1;
}

// ---------------------------------------------------------------------------
// CurbSettings

namespace curb_fields {
using Rec = CurbSettings;
const SettingsField kFields[] = {
    LV_INT(kLayer, layer),
    LV_TEXT(kName, name),
    LV_SHORT(kSurfaceMaterial, surfaceMaterial),
    LV_SHORT(kProfileIndex, profileIndex),
    LV_SHORT(kProfileFromUI, profileFromUI),
    LV_SHORT(kResolution, resolution),
    LV_SHORT(kCurbPen, curbPen),
    LV_SHORT(kPen3D, pen3D),
    LV_DOUBLE(kHeight, height),
    LV_DOUBLE(kTopWidth, topWidth),
    LV_DOUBLE(kLeftAngle, leftAngle),
    LV_DOUBLE(kRightAngle, rightAngle),
};
}  // namespace curb_fields
LV_TABLE(CurbSettings, curb_fields::kFields);

void CurbSettings::Clear()
{
    layer = 0;
    MakeEmpty(name);
    curbValue1 = surfaceMaterial = curbValue2 = profileIndex = resolution = curbPen = pen3D = 0;
    curbLength = height = topWidth = leftAngle = rightAngle = 0.0;
    profileFromUI = 1;
}

void CurbSettings::SetDefaults()
{
    layer = 1;
    name.AssignAnsi("CURB");
    curbValue1 = 0;
    surfaceMaterial = 6;
    curbValue2 = 7;
    profileFromUI = 1;
    resolution = 6;
    curbPen = 4;
    pen3D = 4;
    curbLength = 1.0;
    height = 0.2;
    topWidth = 0.1;
    leftAngle = rightAngle = kPi / 2.0;
}

// ---------------------------------------------------------------------------
// GradientSettings

namespace gradient_fields {
using Rec = GradientSettings;
const SettingsField kFields[] = {
    LV_INT(kLayer, layer),
    LV_TEXT(kName, name),
    LV_SHORT(kTextColour, textColour),
    LV_SHORT(kBold, bold),
    LV_SHORT(kItalic, italic),
    LV_SHORT(kUnderline, underline),
    LV_SHORT(kGradientValue, gradientValue),
    LV_SHORT(kFontSize, fontSize),
    LV_SHORT(kLineColour, lineColour),
    LV_SHORT(kFormatUnit, formatUnit),
    LV_DOUBLE(kDirectionX, directionX),
    LV_DOUBLE(kDirectionY, directionY),
    LV_DOUBLE(kSlope, slope),
};
}  // namespace gradient_fields
LV_TABLE(GradientSettings, gradient_fields::kFields);

void GradientSettings::Clear()
{
    layer = 0;
    MakeEmpty(name);
    textColour = 5;
    bold = italic = underline = gradientValue = formatUnit = 0;
    fontSize = 3;
    lineColour = 5;
    directionX = directionY = slope = 0.0;
}

void GradientSettings::SetDefaults()
{
    layer = 1;
    name.AssignAnsi("GRADIENT");
    textColour = 5;
    bold = italic = underline = gradientValue = formatUnit = 0;
    fontSize = 3;
    lineColour = 5;
    directionX = directionY = slope = 0.0;
}

// ---------------------------------------------------------------------------
// DiggingSettings

namespace digging_fields {
using Rec = DiggingSettings;
const SettingsField kFields[] = {
    LV_SHORT(kSloped, sloped),
    LV_DOUBLE(kLevel, level),
    LV_INT(kLayer, layer),
    LV_DOUBLE(kCutAngle, cutAngle),
    LV_DOUBLE(kFillAngle, fillAngle),
    LV_TEXT(kName, name),
    LV_SHORT(kTopMaterial, topMaterial),
    LV_SHORT(kFillMaterial, fillMaterial),
    LV_SHORT(kCutMaterial, cutMaterial),
    LV_DOUBLE(kSlope, slope),
    LV_SHORT(kResolution, resolution),
    LV_SHORT(kShow2D, show2D),
    LV_SHORT(kPen2D, pen2D),
    LV_SHORT(kPen3D, pen3D),
    LV_SHORT(kObstacleShow2D, obstacleShow2D),
    LV_SHORT(kObstaclePen, obstaclePen),
    LV_SHORT(kObstacleLineType, obstacleLineType),
    LV_DOUBLE(kCutExtension, cutExtension),
    LV_DOUBLE(kFillExtension, fillExtension),
};
}  // namespace digging_fields
LV_TABLE(DiggingSettings, digging_fields::kFields);

void DiggingSettings::Clear()
{
    sloped = topMaterial = fillMaterial = cutMaterial = resolution = show2D = pen2D = pen3D = 0;
    obstacleShow2D = obstaclePen = obstacleLineType = 0;
    level = cutAngle = fillAngle = slope = cutExtension = fillExtension = 0.0;
    layer = 0;
    MakeEmpty(name);
}

void DiggingSettings::SetDefaults()
{
    sloped = 0;
    level = 10.0;
    layer = 1;
    cutAngle = kPi / 3.0;
    fillAngle = kPi / 4.0;
    name.AssignAnsi("PLATEAU");
    topMaterial = 69;
    fillMaterial = 78;
    cutMaterial = 77;
    slope = 5.0 * kPi / 180.0;
    resolution = 6;
    show2D = 1;
    pen2D = 4;
    pen3D = 4;
    obstacleShow2D = 0;
    obstaclePen = 3;
    obstacleLineType = 5;
    cutExtension = fillExtension = 2.0;
}

// ---------------------------------------------------------------------------
// BuildingSettings

namespace building_fields {
using Rec = BuildingSettings;
const SettingsField kFields[] = {
    LV_SHORT(kPen3D, pen3D),
    LV_SHORT(kMaterial, material),
    LV_SHORT(kShowRoof, showRoof),
    LV_DOUBLE(kRoofAngle, roofAngle),
    LV_SHORT(kRoofMaterial, roofMaterial),
    LV_SHORT(kFill, fill),
    LV_SHORT(kFillPen, fillPen),
    LV_SHORT(kFillBackgroundPen, fillBackgroundPen),
    LV_SHORT(kPen2D, pen2D),
    LV_INT(kLayer, layer),
    LV_TEXT(kName, name),
    LV_DOUBLE(kHeight, height),
    LV_SHORT(kResolution, resolution),
    LV_DOUBLE(kBuildingH, buildingH),
    // The layer also takes a 16-bit value, but does not read as one.
    Field(SettingsAccess::Short, SettingsStore::I32, Rec::kLayer, offsetof(Rec, layer),
          kSettingsWrite),
};
}  // namespace building_fields
LV_TABLE(BuildingSettings, building_fields::kFields);

void BuildingSettings::Clear()
{
    pen3D = material = showRoof = roofMaterial = fill = fillPen = fillBackgroundPen = 0;
    pen2D = resolution = 0;
    roofAngle = height = buildingH = 0.0;
    layer = 0;
    MakeEmpty(name);
}

void BuildingSettings::SetDefaults()
{
    pen3D = 1;
    material = 18;
    showRoof = 0;
    roofAngle = 25.0 * kPi / 180.0;
    roofMaterial = 50;
    fill = 65;
    fillPen = 2;
    fillBackgroundPen = 19;
    pen2D = 1;
    layer = 1;
    name.AssignAnsi("BUILDING");
    height = 9.0;
    resolution = 6;
    buildingH = 0.0;
}

void BuildingSettings::ResetAfterLoad()
{
    layer = 1;
    height = 9.0;
    buildingH = 0.0;
}

void BuildingSettings::CopyChangedFields(const UInt8* flags, BuildingSettings& target,
                                         const BuildingSettings& source)
{
    CopyFlaggedFields(flags, target, source,
                      {kPen3D, kMaterial, kShowRoof, kRoofAngle, kRoofMaterial, kFill, kFillPen,
                       kFillBackgroundPen, kPen2D, kHeight, kResolution, kBuildingH});
}

// ---------------------------------------------------------------------------
// BasinSettings

namespace basin_fields {
using Rec = BasinSettings;
const SettingsField kFields[] = {
    LV_SHORT(kPen3D, pen3D),       LV_SHORT(kMaterial, material),
    LV_INT(kLineType, lineType),   LV_SHORT(kFill, fill),
    LV_SHORT(kFillPen, fillPen),   LV_SHORT(kFillBackgroundPen, fillBackgroundPen),
    LV_SHORT(kPen2D, pen2D),       LV_INT(kLayer, layer),
    LV_SHORT(kShowFill, showFill), LV_TEXT(kName, name),
    LV_DOUBLE(kHeight, height),
};
}  // namespace basin_fields
LV_TABLE(BasinSettings, basin_fields::kFields);

void BasinSettings::Clear()
{
    pen3D = material = fill = fillPen = fillBackgroundPen = pen2D = showFill = 0;
    lineType = layer = 0;
    height = 0.0;
    MakeEmpty(name);
}

void BasinSettings::SetDefaults()
{
    pen3D = 6;
    material = 28;
    lineType = 1;
    fill = 65;
    fillPen = 6;
    fillBackgroundPen = 105;
    pen2D = 6;
    layer = 1;
    showFill = 1;
    name.AssignAnsi("BASIN");
    height = 1.0;
}

void BasinSettings::CopyChangedFields(const UInt8* flags, BasinSettings& target,
                                      const BasinSettings& source)
{
    CopyFlaggedFields(
        flags, target, source,
        {kPen3D, kMaterial, kPen2D, kFill, kFillPen, kFillBackgroundPen, kShowFill, kHeight});
}

void BasinSettings::BuildElementMask(const UInt8* flags, API_Element& mask)
{
    std::memset(&mask, 0, sizeof mask);
    if (flags[kLayer] != 0) std::memset(&mask.header.layer, 0xFF, sizeof mask.header.layer);
    if (flags[kLineType] != 0)
        std::memset(&mask.object.lineType, 0xFF, sizeof mask.object.lineType);
}

void BasinSettings::ResetAfterLoad()
{
    layer = 1;
    showFill = 1;
    material = 28;
}

// ---------------------------------------------------------------------------
// WallSettings

namespace wall_fields {
using Rec = WallSettings;
const SettingsField kFields[] = {
    LV_SHORT(kPen3D, pen3D),
    LV_SHORT(kMaterial, material),
    LV_DOUBLE(kThickness, thickness),
    LV_TEXT(kPosition, position),
    LV_SHORT(kFill, fill),
    LV_SHORT(kFillPen, fillPen),
    LV_SHORT(kFillBackgroundPen, fillBackgroundPen),
    LV_SHORT(kPen2D, pen2D),
    LV_INT(kLayer, layer),
    LV_TEXT(kName, name),
    LV_DOUBLE(kHeight, height),
    LV_SHORT(kResolution, resolution),
};
}  // namespace wall_fields
LV_TABLE(WallSettings, wall_fields::kFields);

void WallSettings::Clear()
{
    pen3D = material = fill = fillPen = fillBackgroundPen = pen2D = resolution = 0;
    thickness = height = 0.0;
    layer = 0;
    MakeEmpty(position);
    MakeEmpty(name);
}

void WallSettings::SetDefaults()
{
    pen3D = 99;
    material = 18;
    thickness = 0.45;
    position.AssignAnsi("left");
    fill = 4;
    fillPen = 2;
    fillBackgroundPen = 19;
    pen2D = 1;
    layer = 1;
    name.AssignAnsi("WALL");
    height = 3.0;
    resolution = 24;
}

// ---------------------------------------------------------------------------
// BridgeSettings

namespace bridge_fields {
using Rec = BridgeSettings;
const SettingsField kFields[] = {
    LV_SHORT(kPen3D, pen3D),
    LV_SHORT(kMaterial, material),
    LV_SHORT(kRoadMaterial, roadMaterial),
    LV_SHORT(kSideWalkMaterial, sideWalkMaterial),
    LV_DOUBLE(kRoadWidth, roadWidth),
    LV_TEXT(kPosition, position),
    LV_SHORT(kFill, fill),
    LV_SHORT(kFillPen, fillPen),
    LV_SHORT(kFillBackgroundPen, fillBackgroundPen),
    LV_SHORT(kPen2D, pen2D),
    LV_INT(kLayer, layer),
    LV_TEXT(kName, name),
    LV_DOUBLE(kThickness, thickness),
    LV_SHORT(kSideWalkLeft, sideWalkLeft),
    LV_SHORT(kSideWalkRight, sideWalkRight),
    LV_DOUBLE(kSideWalkWidthLeft, sideWalkWidthLeft),
    LV_DOUBLE(kSideWalkThickLeft, sideWalkThickLeft),
    LV_DOUBLE(kSideWalkWidthRight, sideWalkWidthRight),
    LV_DOUBLE(kSideWalkThickRight, sideWalkThickRight),
    LV_SHORT(kRailingLeft, railingLeft),
    LV_SHORT(kRailingRight, railingRight),
    LV_SHORT(kRailway, railway),
    LV_SHORT(kDoubleTrack, doubleTrack),
    LV_DOUBLE(kTieDistance, tieDistance),
    LV_DOUBLE(kTrackGauge, trackGauge),
};
}  // namespace bridge_fields
LV_TABLE(BridgeSettings, bridge_fields::kFields);

void BridgeSettings::Clear()
{
    pen3D = material = roadMaterial = sideWalkMaterial = fill = fillPen = fillBackgroundPen = 0;
    pen2D = sideWalkLeft = sideWalkRight = railingLeft = railingRight = railway = 0;
    doubleTrack = 0;
    roadWidth = thickness = sideWalkWidthLeft = sideWalkThickLeft = 0.0;
    sideWalkWidthRight = sideWalkThickRight = tieDistance = trackGauge = 0.0;
    layer = 0;
    MakeEmpty(position);
    MakeEmpty(name);
}

void BridgeSettings::CopyChangedFields(const UInt8* flags, BridgeSettings& target,
                                       const BridgeSettings& source)
{
    CopyFlaggedFields(flags, target, source,
                      {kPen3D,
                       kMaterial,
                       kRoadMaterial,
                       kSideWalkMaterial,
                       kRoadWidth,
                       kPosition,
                       kFill,
                       kFillPen,
                       kFillBackgroundPen,
                       kPen2D,
                       kThickness,
                       kSideWalkLeft,
                       kSideWalkRight,
                       kSideWalkWidthLeft,
                       kSideWalkThickLeft,
                       kSideWalkWidthRight,
                       kSideWalkThickRight,
                       kRailingLeft,
                       kRailingRight,
                       kRailway,
                       kDoubleTrack,
                       kTieDistance,
                       kTrackGauge});
}

void BridgeSettings::SetDefaults()
{
    pen3D = 6;
    material = 4;
    roadMaterial = 102;
    sideWalkMaterial = 53;
    roadWidth = 6.0;
    position.AssignAnsi("left");
    fill = 24;
    fillPen = 102;
    fillBackgroundPen = 24;
    pen2D = 1;
    layer = 1;
    name.AssignAnsi("BRIDGE");
    thickness = 0.2;
    sideWalkLeft = 1;
    sideWalkRight = 1;
    sideWalkWidthLeft = 0.5;
    sideWalkThickLeft = 0.1;
    sideWalkWidthRight = 0.5;
    sideWalkThickRight = 0.1;
    railingLeft = 1;
    railingRight = 1;
    railway = 0;
    doubleTrack = 0;
    tieDistance = 0.9;
    trackGauge = 1.435;
}

// ---------------------------------------------------------------------------
// ObstacleSettings

namespace obstacle_fields {
using Rec = ObstacleSettings;
const SettingsField kFields[] = {
    LV_DOUBLE(kHeight, height),
    LV_DOUBLE(kLeftAngle, leftAngle),
    LV_DOUBLE(kRightAngle, rightAngle),
    LV_SHORT(kPen3D, pen3D),
    LV_SHORT(kResolution, resolution),
    LV_SHORT(kMaterial, material),
    LV_SHORT(kPen2D, pen2D),
    LV_SHORT(kFill, fill),
    LV_SHORT(kFillPen, fillPen),
    LV_SHORT(kFillBackgroundPen, fillBackgroundPen),
    LV_TEXT(kName, name),
    LV_INT(kLayer, layer),
};
}  // namespace obstacle_fields
LV_TABLE(ObstacleSettings, obstacle_fields::kFields);

void ObstacleSettings::Clear()
{
    height = leftAngle = rightAngle = 0.0;
    pen3D = resolution = material = pen2D = fill = fillPen = fillBackgroundPen = 0;
    MakeEmpty(name);
    layer = 0;
}

void ObstacleSettings::SetDefaults()
{
    height = 0.5;
    leftAngle = rightAngle = kPi / 2.0;
    pen3D = 1;
    resolution = 6;
    material = 53;
    pen2D = 1;
    fill = 4;
    fillPen = 2;
    fillBackgroundPen = 19;
    name.AssignAnsi("RETAINING WALL");
    layer = 1;
}

// ---------------------------------------------------------------------------
// MarkerSettings

namespace marker_fields {
using Rec = MarkerSettings;
const SettingsField kFields[] = {
    LV_SHORT(kMarkerFlag, markerFlag),
    LV_INT(kLayer, layer),
    LV_SHORT(kType, type),
    LV_DOUBLE(kSize, size),
    LV_SHORT(kMarkerPen, markerPen),
    LV_DOUBLE(kTextAngle, textAngle),
    LV_SHORT(kTextPen, textPen),
    LV_TEXT(kFont, font),
    LV_DOUBLE(kTextSize, textSize),
    LV_SHORT(kItalic, italic),
    LV_SHORT(kShowLevel, showLevel),
    LV_SHORT(kShowCode, showCode),
    LV_SHORT(kShowComment, showComment),
    LV_DOUBLE(kMarkerStep1, markerStep1),
    LV_DOUBLE(kMarkerStep2, markerStep2),
    LV_SHORT(kActive, active),
};
}  // namespace marker_fields
LV_TABLE(MarkerSettings, marker_fields::kFields);

void MarkerSettings::Clear()
{
    markerFlag = type = markerPen = textPen = italic = showLevel = showCode = showComment = 0;
    active = 0;
    layer = 0;
    size = textAngle = textSize = markerStep1 = markerStep2 = 0.0;
    MakeEmpty(font);
}

void MarkerSettings::SetDefaults(const TQ_String& fontName)
{
    markerFlag = 0;
    layer = 1;
    type = 3;
    size = 3.0;
    markerPen = 1;
    textAngle = 0.0;
    textPen = 1;
    AssignFont(font, fontName);
    textSize = 2.5;
    italic = 0;
    showLevel = 1;
    showCode = 0;
    showComment = 0;
    markerStep1 = 10.0;
    markerStep2 = 10.0;
    active = 1;
}
