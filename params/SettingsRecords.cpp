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

void ClearField(Int16& value)
{
    value = 0;
}

void ClearField(Int32& value)
{
    value = 0;
}

void ClearField(double& value)
{
    value = 0.0;
}

void ClearField(TQ_String& text)
{
    MakeEmpty(text);
}

void ClearField(ColourTriple& colour)
{
    colour = ColourTriple{};
}

// A default SetDefaults leaves alone.
struct KeepValue {};
constexpr KeepValue kKeep;

template <class T>
void SetDefault(T&, KeepValue)
{
}

template <class T, class V>
void SetDefault(T& field, V value)
{
    field = T(value);
}

void SetDefault(TQ_String& text, const char* value)
{
    text.AssignAnsi(value);
}

void SetDefault(TQ_String& font, const TQ_String& fontName)
{
    AssignFont(font, fontName);
}

constexpr SettingsField Field(SettingsAccess access, SettingsStore store, UInt16 id, size_t offset,
                              unsigned char mode = kSettingsReadWrite)
{
    return {access, store, mode, id, UInt16(offset)};
}

}  // namespace

// The table of Record, from its entries.
#define LV_TABLE(Record, fields)                      \
    static_assert(std::is_standard_layout_v<Record>); \
    const SettingsFieldTable Record::kFields = {fields, UInt16(std::size(fields))}

// What a kind's field list derives in this file (see SettingsRecords.h).
// clang-format off
#define LV_SETTINGS_STORE_Short SettingsStore::I16
#define LV_SETTINGS_STORE_Int SettingsStore::I32
#define LV_SETTINGS_STORE_Double SettingsStore::F64
#define LV_SETTINGS_STORE_Text SettingsStore::Text
#define LV_SETTINGS_ROW_Field(Type, Id, member) \
    Field(SettingsAccess::Type, LV_SETTINGS_STORE_##Type, Rec::Id, offsetof(Rec, member)),
#define LV_SETTINGS_ROW_Wide(Type, Id, member) \
    LV_SETTINGS_ROW_Field(Type, Id, member)    \
        Field(SettingsAccess::Int, SettingsStore::I16, Rec::Id, offsetof(Rec, member)),
#define LV_SETTINGS_ROW_Flag(Type, Id, member)
#define LV_SETTINGS_ROW_Direct(Type, Id, member)
#define LV_SETTINGS_ROW_Plain(Type, Id, member)
#define LV_SETTINGS_ROW(role, Type, member, Id, number, value, pref) \
    LV_SETTINGS_ROW_##role(Type, Id, member)
#define LV_SETTINGS_CLEAR(role, Type, member, Id, number, value, pref) ClearField(member);
#define LV_SETTINGS_DEFAULT(role, Type, member, Id, number, value, pref) SetDefault(member, value);
// The colour fields by id.
#define LV_SETTINGS_COLOUR_Colour(Id, member) \
    case Rec::Id:                             \
        return &record.member;
#define LV_SETTINGS_COLOUR_Short(Id, member)
#define LV_SETTINGS_COLOUR_Int(Id, member)
#define LV_SETTINGS_COLOUR_Double(Id, member)
#define LV_SETTINGS_COLOUR_Text(Id, member)
#define LV_SETTINGS_COLOUR(role, Type, member, Id, number, value, pref) \
    LV_SETTINGS_COLOUR_##Type(Id, member)
// The table of Record from its list, then any entries the list cannot say.
#define LV_SETTINGS_TABLE(Record, LIST, ...)                                 \
    namespace Record##_fields                                                \
    {                                                                        \
        using Rec = Record;                                                  \
        const SettingsField kFields[] = {LIST(LV_SETTINGS_ROW) __VA_ARGS__}; \
    }                                                                        \
    LV_TABLE(Record, Record##_fields::kFields)
// clang-format on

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

LV_SETTINGS_TABLE(GeneralSettings, LV_GENERAL_SETTINGS);

void GeneralSettings::Clear()
{
    LV_GENERAL_SETTINGS(LV_SETTINGS_CLEAR)
    sosiPen = 1;
    sosiValue = 1;
    roadDialogChoice = 2;
    railwayDialogChoice = 2;
}

// clang-format off
void GeneralSettings::SetDefaults()
{
    LV_GENERAL_SETTINGS(LV_SETTINGS_DEFAULT)
}  // clang-format on

// ---------------------------------------------------------------------------
// PointSettings

LV_SETTINGS_TABLE(PointSettings, LV_POINT_SETTINGS);

void PointSettings::Clear()
{
    LV_POINT_SETTINGS(LV_SETTINGS_CLEAR)
}

void PointSettings::SetDefaults(Int16 pointPen)
{
    LV_POINT_SETTINGS(LV_SETTINGS_DEFAULT)
}

void SetDefaultPointSettings(PointSettings& settings, Int16 pen)
{
    settings.SetDefaults(pen);
}

// ---------------------------------------------------------------------------
// ConstraintSettings

LV_SETTINGS_TABLE(ConstraintSettings, LV_CONSTRAINT_SETTINGS);

void ConstraintSettings::Clear()
{
    LV_CONSTRAINT_SETTINGS(LV_SETTINGS_CLEAR)
}

// clang-format off
void ConstraintSettings::SetDefaults()
{
    LV_CONSTRAINT_SETTINGS(LV_SETTINGS_DEFAULT)
}
// clang-format on

// ---------------------------------------------------------------------------
// OutlineSettings

LV_SETTINGS_TABLE(OutlineSettings, LV_OUTLINE_SETTINGS);

void OutlineSettings::Clear()
{
    LV_OUTLINE_SETTINGS(LV_SETTINGS_CLEAR)
}

// clang-format off
void OutlineSettings::SetDefaults()
{
    LV_OUTLINE_SETTINGS(LV_SETTINGS_DEFAULT)
}  // clang-format on

// ---------------------------------------------------------------------------
// TerrainSettingsHead

LV_SETTINGS_TABLE(TerrainSettingsHead, LV_TERRAIN_SETTINGS);

void TerrainSettingsHead::ClearHead()
{
    LV_TERRAIN_SETTINGS(LV_SETTINGS_CLEAR)
}

void TerrainSettingsHead::SetDefaults()
{
    LV_TERRAIN_SETTINGS(LV_SETTINGS_DEFAULT)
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

LV_SETTINGS_TABLE(ContourLineSettings, LV_CONTOUR_LINE_SETTINGS);

void ContourLineSettings::Clear()
{
    LV_CONTOUR_LINE_SETTINGS(LV_SETTINGS_CLEAR)
    LV_CONTOUR_EDIT_SETTINGS(LV_SETTINGS_CLEAR)
}

void ContourLineSettings::SetDefaults()
{
    LV_CONTOUR_LINE_SETTINGS(LV_SETTINGS_DEFAULT)
    SetEditDefaults();
}

void ContourLineSettings::SetEditDefaults()
{
    LV_CONTOUR_EDIT_SETTINGS(LV_SETTINGS_DEFAULT)
}

namespace {

template <class Record>
auto ColourField(Record& record, UInt16 id) -> decltype(&record.depthColour1)
{
    using Rec = std::remove_const_t<Record>;
    switch (id) {
        LV_CONTOUR_LINE_SETTINGS(LV_SETTINGS_COLOUR)
        default:
            return nullptr;
    }
}

}  // namespace

ColourTriple ContourLineSettings::GetColor(UInt16 id) const
{
    const ColourTriple* colour = ColourField(*this, id);
    return colour != nullptr ? *colour : ColourTriple{};
}

void ContourLineSettings::SetColor(UInt16 id, const ColourTriple& colour)
{
    if (ColourTriple* field = ColourField(*this, id)) *field = colour;
}

void CopyContourLineSettings(ContourLineSettings& target, const ContourLineSettings& source)
{
    target = source;
}

// ---------------------------------------------------------------------------
// PaintSettings

LV_SETTINGS_TABLE(PaintSettings, LV_PAINT_SETTINGS);

void PaintSettings::Clear()
{
    LV_PAINT_SETTINGS(LV_SETTINGS_CLEAR)
}

// clang-format off
void PaintSettings::SetDefaults()
{
    LV_PAINT_SETTINGS(LV_SETTINGS_DEFAULT)
}  // clang-format on

// ---------------------------------------------------------------------------
// SlopeRangeSettings

LV_SETTINGS_TABLE(SlopeRangeSettings, LV_SLOPE_RANGE_SETTINGS);

void SlopeRangeSettings::Clear()
{
    LV_SLOPE_RANGE_SETTINGS(LV_SETTINGS_CLEAR)
    show2D = 1;
}

void SlopeRangeSettings::SetDefaults(const TQ_String& fontName)
{
    LV_SLOPE_RANGE_SETTINGS(LV_SETTINGS_DEFAULT)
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

LV_SETTINGS_TABLE(RoadSettings, LV_ROAD_SETTINGS);

void RoadSettings::Clear()
{
    LV_ROAD_SETTINGS(LV_SETTINGS_CLEAR)
}

// clang-format off
void RoadSettings::SetDefaults()
{
    LV_ROAD_SETTINGS(LV_SETTINGS_DEFAULT)
}  // clang-format on

// ---------------------------------------------------------------------------
// SectionSettings

LV_SETTINGS_TABLE(SectionSettings, LV_SECTION_SETTINGS);

void SectionSettings::Clear()
{
    LV_SECTION_SETTINGS(LV_SETTINGS_CLEAR)
}

void SectionSettings::SetDefaults(const TQ_String& fontName){
    LV_SECTION_SETTINGS(LV_SETTINGS_DEFAULT)}

// ---------------------------------------------------------------------------
// SideWalkSettings

LV_SETTINGS_TABLE(SideWalkSettings, LV_SIDE_WALK_SETTINGS);

void SideWalkSettings::Clear()
{
    LV_SIDE_WALK_SETTINGS(LV_SETTINGS_CLEAR)
    leftSide = 1;
}

// clang-format off
void SideWalkSettings::SetDefaults()
{
    LV_SIDE_WALK_SETTINGS(LV_SETTINGS_DEFAULT)
}
// clang-format on

// ---------------------------------------------------------------------------
// RailwaySettings

// The track fields read as doubles too, but are never written that way.
LV_SETTINGS_TABLE(RailwaySettings, LV_RAILWAY_SETTINGS,
                  Field(SettingsAccess::Double, SettingsStore::I16, Rec::kHasTrack,
                        offsetof(Rec, hasTrack), kSettingsRead),
                  Field(SettingsAccess::Double, SettingsStore::I16, Rec::kDoubleTrack,
                        offsetof(Rec, doubleTrack), kSettingsRead));

void RailwaySettings::Clear()
{
    LV_RAILWAY_SETTINGS(LV_SETTINGS_CLEAR)
}

void RailwaySettings::SetDefaults()
{
    LV_RAILWAY_SETTINGS(LV_SETTINGS_DEFAULT)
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

LV_SETTINGS_TABLE(DitchSettings, LV_DITCH_SETTINGS);

void DitchSettings::Clear()
{
    LV_DITCH_SETTINGS(LV_SETTINGS_CLEAR)
}

// clang-format off
void DitchSettings::SetDefaults()
{
    LV_DITCH_SETTINGS(LV_SETTINGS_DEFAULT)
}  // clang-format on

// ---------------------------------------------------------------------------
// CurbSettings

LV_SETTINGS_TABLE(CurbSettings, LV_CURB_SETTINGS);

void CurbSettings::Clear()
{
    LV_CURB_SETTINGS(LV_SETTINGS_CLEAR)
    profileFromUI = 1;
}

// clang-format off
void CurbSettings::SetDefaults()
{
    LV_CURB_SETTINGS(LV_SETTINGS_DEFAULT)
}  // clang-format on

// ---------------------------------------------------------------------------
// GradientSettings

LV_SETTINGS_TABLE(GradientSettings, LV_GRADIENT_SETTINGS);

void GradientSettings::Clear()
{
    LV_GRADIENT_SETTINGS(LV_SETTINGS_CLEAR)
    textColour = 5;
    fontSize = 3;
    lineColour = 5;
}

// clang-format off
void GradientSettings::SetDefaults()
{
    LV_GRADIENT_SETTINGS(LV_SETTINGS_DEFAULT)
}
// clang-format on

// ---------------------------------------------------------------------------
// DiggingSettings

LV_SETTINGS_TABLE(DiggingSettings, LV_DIGGING_SETTINGS);

void DiggingSettings::Clear()
{
    LV_DIGGING_SETTINGS(LV_SETTINGS_CLEAR)
}

// clang-format off
void DiggingSettings::SetDefaults()
{
    LV_DIGGING_SETTINGS(LV_SETTINGS_DEFAULT)
}  // clang-format on

// ---------------------------------------------------------------------------
// BuildingSettings

// The layer also takes a 16-bit value, but does not read as one.
LV_SETTINGS_TABLE(BuildingSettings, LV_BUILDING_SETTINGS,
                  Field(SettingsAccess::Short, SettingsStore::I32, Rec::kLayer,
                        offsetof(Rec, layer), kSettingsWrite));

void BuildingSettings::Clear()
{
    LV_BUILDING_SETTINGS(LV_SETTINGS_CLEAR)
}

void BuildingSettings::SetDefaults()
{
    LV_BUILDING_SETTINGS(LV_SETTINGS_DEFAULT)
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

LV_SETTINGS_TABLE(BasinSettings, LV_BASIN_SETTINGS);

void BasinSettings::Clear()
{
    LV_BASIN_SETTINGS(LV_SETTINGS_CLEAR)
}

void BasinSettings::SetDefaults()
{
    LV_BASIN_SETTINGS(LV_SETTINGS_DEFAULT)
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

LV_SETTINGS_TABLE(WallSettings, LV_WALL_SETTINGS);

void WallSettings::Clear()
{
    LV_WALL_SETTINGS(LV_SETTINGS_CLEAR)
}

void WallSettings::SetDefaults()
{
    LV_WALL_SETTINGS(LV_SETTINGS_DEFAULT)
}

void WallSettings::CopyChangedFields(const UInt8* flags, WallSettings& target,
                                     const WallSettings& source)
{
    CopyFlaggedFields(flags, target, source,
                      {kPen3D, kMaterial, kThickness, kPosition, kFill, kFillPen,
                       kFillBackgroundPen, kPen2D, kHeight, kResolution});
}

// ---------------------------------------------------------------------------
// BridgeSettings

LV_SETTINGS_TABLE(BridgeSettings, LV_BRIDGE_SETTINGS);

void BridgeSettings::Clear()
{
    LV_BRIDGE_SETTINGS(LV_SETTINGS_CLEAR)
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

// clang-format off
void BridgeSettings::SetDefaults()
{
    LV_BRIDGE_SETTINGS(LV_SETTINGS_DEFAULT)
}  // clang-format on

// ---------------------------------------------------------------------------
// ObstacleSettings

LV_SETTINGS_TABLE(ObstacleSettings, LV_OBSTACLE_SETTINGS);

void ObstacleSettings::Clear()
{
    LV_OBSTACLE_SETTINGS(LV_SETTINGS_CLEAR)
}

// clang-format off
void ObstacleSettings::SetDefaults()
{
    LV_OBSTACLE_SETTINGS(LV_SETTINGS_DEFAULT)
}
// clang-format on

// ---------------------------------------------------------------------------
// MarkerSettings

LV_SETTINGS_TABLE(MarkerSettings, LV_MARKER_SETTINGS);

void MarkerSettings::Clear()
{
    LV_MARKER_SETTINGS(LV_SETTINGS_CLEAR)
}

void MarkerSettings::SetDefaults(const TQ_String& fontName)
{
    LV_MARKER_SETTINGS(LV_SETTINGS_DEFAULT)
}
