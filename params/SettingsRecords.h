// The settings record of every element kind: plain records of numbers and
// texts that tools copy, show in their dialogs and move to the parameters of
// the objects they place or to the preferences.
//
// Each record names its fields in its FieldId list, with the numbers the
// typed accessors (GetInt, GetDouble, GetShort, GetText and the four setters)
// and the dialogs' change flags use. An id that the record does not know for
// that type reads 0, 0.0 or the shared empty text and is ignored on writing.
// 16-bit fields are read zero-extended. Code outside params/ reaches a field
// by its member; the numbers are for the tables that walk every field.
//
// A record owns its texts. Records may live in TQ_Lists: they hold no pointer
// into themselves, so a byte move relocates them.
//
// Construction gives the cleared record (Clear): every number 0, every text
// the empty text, apart from the few construction values a kind has.
// SetDefaults writes the values a kind gets when no preferences can be
// loaded; the layer default is 1 until the caller sets the mesh tool's layer.
#pragma once

#include <cstddef>
#include <initializer_list>

#include "APIElements.h"
#include "GSRoot.h"
#include "foundation/TQ_String.h"

// Which accessor reaches a field, and how the field is stored.
enum class SettingsAccess : unsigned char { Int, Double, Short, Text };
enum class SettingsStore : unsigned char { I16, I32, F64, Text };

constexpr unsigned char kSettingsRead = 1;
constexpr unsigned char kSettingsWrite = 2;
constexpr unsigned char kSettingsReadWrite = kSettingsRead | kSettingsWrite;

// One id of one accessor type, at a byte offset in its record.
struct SettingsField {
    SettingsAccess access;
    SettingsStore store;
    unsigned char mode;
    UInt16 id;
    UInt16 offset;
};

struct SettingsFieldTable {
    const SettingsField* fields;
    UInt16 count;
};

namespace settings_detail {
Int32 GetInt(const void* record, const SettingsFieldTable& table, UInt16 id);
double GetDouble(const void* record, const SettingsFieldTable& table, UInt16 id);
UInt16 GetShort(const void* record, const SettingsFieldTable& table, UInt16 id);
const TQ_String& GetText(const void* record, const SettingsFieldTable& table, UInt16 id);
void SetInt(void* record, const SettingsFieldTable& table, UInt16 id, Int32 value);
void SetDouble(void* record, const SettingsFieldTable& table, UInt16 id, double value);
void SetShort(void* record, const SettingsFieldTable& table, UInt16 id, Int16 value);
void SetText(void* record, const SettingsFieldTable& table, UInt16 id, const TQ_String& text);
}  // namespace settings_detail

// The text handed out for ids that name no text. It is the empty text while
// the application data lives (see CreateAppData), the null string otherwise.
const TQ_String& SettingsEmptyText();
bool PrepareSettingsEmptyText();
void ReleaseSettingsEmptyText();

// The typed accessors of a record, driven by its field table Record::kFields.
template <class Record>
class SettingsRecord {
public:
    Int32 GetInt(UInt16 id) const { return settings_detail::GetInt(Self(), Record::kFields, id); }
    double GetDouble(UInt16 id) const
    {
        return settings_detail::GetDouble(Self(), Record::kFields, id);
    }
    UInt16 GetShort(UInt16 id) const
    {
        return settings_detail::GetShort(Self(), Record::kFields, id);
    }
    // The stored text, for the caller to copy: do not keep the reference.
    const TQ_String& GetText(UInt16 id) const
    {
        return settings_detail::GetText(Self(), Record::kFields, id);
    }
    void SetInt(UInt16 id, Int32 value)
    {
        settings_detail::SetInt(Self(), Record::kFields, id, value);
    }
    void SetDouble(UInt16 id, double value)
    {
        settings_detail::SetDouble(Self(), Record::kFields, id, value);
    }
    void SetShort(UInt16 id, Int16 value)
    {
        settings_detail::SetShort(Self(), Record::kFields, id, value);
    }
    void SetText(UInt16 id, const TQ_String& text)
    {
        settings_detail::SetText(Self(), Record::kFields, id, text);
    }

private:
    const Record* Self() const { return static_cast<const Record*>(this); }
    Record* Self() { return static_cast<Record*>(this); }
};

// A kind lists each field once, in member order, as X(role, Type, member,
// Id, number, default, preference); its members, FieldId list, field table,
// Clear, SetDefaults and preference block derive from that list. Type is
// Short, Int, Double, Text or Colour; role is Field (reached through the
// table), Wide (a 16-bit Field that GetInt and SetInt reach too), Flag (an
// id for the change flags only), Direct (a Flag that a settings group reaches
// by id) or Plain (a member without id). A default may name SetDefaults'
// argument, or be kKeep for a field SetDefaults leaves as it is. Clear gives
// every number 0 and every text the empty text; a kind's own construction
// values follow in its Clear. Table entries the list cannot say (a field read
// through a second type, write-only entries) are added where the table is
// made.
//
// The preference column places the field among the parameters of the
// preferences part: Pref(n) moves it both ways as the parameter at n, NoPref
// leaves it out; the irregular few are named (PreferenceBlocks.cpp): Font(n),
// Coded(n, toParameter, toField), ReadOnly(n), AlsoInto(n, member), Zero(n)
// and ReadZero.
//
// What one row becomes in each place (member, FieldId, table row, Clear,
// SetDefaults, preference step) is shown in docs/ARCHITECTURE.md, "What a
// kind's field list expands to". The helper macros and the lists stand
// between clang-format off and on: the formatter would break a row and
// realign every backslash of its list.
// clang-format off
#define LV_SETTINGS_TYPE_Short Int16
#define LV_SETTINGS_TYPE_Int Int32
#define LV_SETTINGS_TYPE_Double double
#define LV_SETTINGS_TYPE_Text TQ_String
#define LV_SETTINGS_TYPE_Colour ColourTriple
#define LV_SETTINGS_INIT_Short = 0
#define LV_SETTINGS_INIT_Int = 0
#define LV_SETTINGS_INIT_Double = 0.0
#define LV_SETTINGS_INIT_Text
#define LV_SETTINGS_INIT_Colour = {}
#define LV_SETTINGS_MEMBER(role, Type, member, Id, number, value, pref) \
    LV_SETTINGS_TYPE_##Type member LV_SETTINGS_INIT_##Type;
#define LV_SETTINGS_ID_Field(Id, number) Id = number,
#define LV_SETTINGS_ID_Flag(Id, number) Id = number,
#define LV_SETTINGS_ID_Wide(Id, number) Id = number,
#define LV_SETTINGS_ID_Direct(Id, number) Id = number,
#define LV_SETTINGS_ID_Plain(Id, number)
#define LV_SETTINGS_ID(role, Type, member, Id, number, value, pref) \
    LV_SETTINGS_ID_##role(Id, number)
#define LV_SETTINGS_NUMBER_Field(number) number,
#define LV_SETTINGS_NUMBER_Flag(number) number,
#define LV_SETTINGS_NUMBER_Wide(number) number,
#define LV_SETTINGS_NUMBER_Direct(number) number,
#define LV_SETTINGS_NUMBER_Plain(number)
#define LV_SETTINGS_NUMBER(role, Type, member, Id, number, value, pref) \
    LV_SETTINGS_NUMBER_##role(number)
// clang-format on

// One past the highest field id of a list: the length of the change flags
// of its kind, kFieldCount, which every flag array takes (never a number
// of its own, so that a field added to the list lengthens them all).
constexpr UInt16 SettingsFieldCount(std::initializer_list<UInt16> ids)
{
    UInt16 count = 0;
    for (UInt16 id : ids)
        if (id + 1 > count) count = UInt16(id + 1);
    return count;
}

// ---------------------------------------------------------------------------
// General and surface kinds.

// Values several kinds share, and a few remembered dialog choices.
// X(role, Type, member, Id, number, default, preference)
// clang-format off
#define LV_GENERAL_SETTINGS(X)                                                             \
    X(Field, Short, deleteFlag, kDeleteFlag, 0, 0, Pref(253))                              \
    X(Field, Short, obstacleShow2D, kObstacleShow2D, 1, 0, Pref(174))                      \
    X(Field, Short, obstaclePen, kObstaclePen, 2, 10, Pref(175))                           \
    X(Field, Short, obstacleLineType, kObstacleLineType, 3, 5, Pref(176))                  \
    X(Field, Double, sideWalkWidth, kSideWalkWidth, 4, 3.0, Pref(58))                      \
    X(Field, Double, roadWidth, kRoadWidth, 5, 6.0, Pref(68)) /* road and railway */       \
    X(Field, Double, retainingThickness, kRetainingThickness, 6, 0.5, Pref(178))           \
    X(Field, Short, paintMaterial, kPaintMaterial, 7, 77, Pref(123))                       \
    X(Field, Double, paintDistance, kPaintDistance, 8, 0.01, NoPref)                       \
    X(Field, Double, cameraValue, kCameraValue, 9, 10.0, Pref(254))                        \
    X(Field, Text, worksheetId, kWorksheetId, 10, "", NoPref) /* of the SOSI 2D import */  \
    X(Field, Text, worksheetName, kWorksheetName, 11, "", NoPref)                          \
    X(Field, Short, sosiPen, kSosiPen, 12, 10, NoPref)                                     \
    X(Field, Short, sosiValue, kSosiValue, 13, 1, NoPref)                                  \
    X(Field, Short, roadDialogChoice, kRoadDialogChoice, 14, 2, NoPref)       /* 1 to 3 */ \
    X(Field, Short, railwayDialogChoice, kRailwayDialogChoice, 15, 2, NoPref) /* 1 to 3 */
// clang-format on
struct GeneralSettings : SettingsRecord<GeneralSettings> {
    GeneralSettings() { Clear(); }
    void Clear();
    void SetDefaults();
    static const SettingsFieldTable kFields;
    enum FieldId : UInt16 { LV_GENERAL_SETTINGS(LV_SETTINGS_ID) };
    static constexpr UInt16 kFieldCount =
        SettingsFieldCount({LV_GENERAL_SETTINGS(LV_SETTINGS_NUMBER)});

    LV_GENERAL_SETTINGS(LV_SETTINGS_MEMBER)
};

// Attributes of created survey points; the file readers keep a copy.
// X(role, Type, member, Id, number, default, preference)
// clang-format off
#define LV_POINT_SETTINGS(X)                                                        \
    X(Field, Short, pen, kPen, 0, pointPen, Pref(3))                                \
    X(Field, Int, layer, kLayer, 1, 1, NoPref)                                      \
    X(Field, Text, name, kName, 2, "Point", Pref(4)) /* the point code */           \
    X(Flag, Int, counter, kCounter, 3, 1, NoPref)    /* number of the next point */ \
    X(Field, Double, value, kValue, 5, 0.0, NoPref)                                 \
    X(Field, Text, text, kText, 4, "", NoPref)
// clang-format on
struct PointSettings : SettingsRecord<PointSettings> {
    PointSettings() { Clear(); }
    void Clear();
    void SetDefaults(Int16 pointPen);
    static const SettingsFieldTable kFields;
    enum FieldId : UInt16 { LV_POINT_SETTINGS(LV_SETTINGS_ID) };
    static constexpr UInt16 kFieldCount =
        SettingsFieldCount({LV_POINT_SETTINGS(LV_SETTINGS_NUMBER)});

    LV_POINT_SETTINGS(LV_SETTINGS_MEMBER)
};

void SetDefaultPointSettings(PointSettings& settings, Int16 pen = 4);

// X(role, Type, member, Id, number, default, preference)
// clang-format off
#define LV_CONSTRAINT_SETTINGS(X)                     \
    X(Field, Short, pen, kPen, 0, 64, Pref(5))        \
    X(Field, Int, lineType, kLineType, 1, 1, Pref(6)) \
    X(Field, Int, layer, kLayer, 2, 1, NoPref)
// clang-format on
struct ConstraintSettings : SettingsRecord<ConstraintSettings> {
    ConstraintSettings() { Clear(); }
    void Clear();
    void SetDefaults();
    static const SettingsFieldTable kFields;
    enum FieldId : UInt16 { LV_CONSTRAINT_SETTINGS(LV_SETTINGS_ID) };
    static constexpr UInt16 kFieldCount =
        SettingsFieldCount({LV_CONSTRAINT_SETTINGS(LV_SETTINGS_NUMBER)});

    LV_CONSTRAINT_SETTINGS(LV_SETTINGS_MEMBER)
};

// The terrain outline.
// X(role, Type, member, Id, number, default, preference)
// clang-format off
#define LV_OUTLINE_SETTINGS(X)                                             \
    X(Field, Short, pen, kPen, 0, 13, Pref(9))                             \
    X(Field, Short, fillPen, kFillPen, 1, 13, Pref(10))                    \
    X(Field, Short, fillBackgroundPen, kFillBackgroundPen, 2, 0, Pref(11)) \
    X(Field, Int, fill, kFill, 3, 65, Zero(8))                             \
    X(Field, Int, lineType, kLineType, 4, 1, Pref(7))                      \
    X(Field, Int, layer, kLayer, 5, 1, NoPref)                             \
    X(Field, Text, name, kName, 6, "OUTLINE", Pref(12))
// clang-format on
struct OutlineSettings : SettingsRecord<OutlineSettings> {
    OutlineSettings() { Clear(); }
    void Clear();
    void SetDefaults();
    static const SettingsFieldTable kFields;
    enum FieldId : UInt16 { LV_OUTLINE_SETTINGS(LV_SETTINGS_ID) };
    static constexpr UInt16 kFieldCount =
        SettingsFieldCount({LV_OUTLINE_SETTINGS(LV_SETTINGS_NUMBER)});

    LV_OUTLINE_SETTINGS(LV_SETTINGS_MEMBER)
};

// The settings fields of the terrain mesh: what the application data keeps
// and the preferences store. The terrain tools' working record extends it.
// X(role, Type, member, Id, number, default, preference)
// clang-format off
#define LV_TERRAIN_SETTINGS(X)                                                                     \
    X(Field, Int, lineType, kLineType, 0, 1, Pref(20))                                             \
    X(Field, Short, contourPen, kContourPen, 1, 53, Pref(21))                                      \
    X(Field, Short, ridgePen, kRidgePen, 2, 73, Pref(22))                                          \
    X(Field, Short, show2DTriangles, kShow2DTriangles, 3, 1,                                       \
      Coded(27, TriangleSwitch, Triangles2DCode))                                                  \
    X(Field, Short, fill, kFill, 4, 38, Pref(23))                                                  \
    X(Field, Short, fillPen, kFillPen, 5, 113, Pref(25))                                           \
    X(Field, Short, fillBackgroundPen, kFillBackgroundPen, 6, 133, Pref(26))                       \
    X(Field, Short, fillContourPen, kFillContourPen, 7, 93, Pref(24))                              \
    X(Field, Int, topMaterial, kTopMaterial, 8, 95, Pref(29))                                      \
    X(Field, Int, sideMaterial, kSideMaterial, 9, 33, Pref(30))                                    \
    X(Field, Int, bottomMaterial, kBottomMaterial, 10, 33, Pref(31))                               \
    X(Field, Short, show3DTriangles, kShow3DTriangles, 11, 1,                                      \
      Coded(28, TriangleSwitch, Triangles3DCode))                                                  \
    X(Field, Text, name, kName, 12, "TERRAIN", Pref(32))                                           \
    X(Field, Int, layer, kLayer, 13, 1, NoPref)                                                    \
    X(Field, Int, terrainBM, kTerrainBM, 14, 1, Pref(34)) /* the mesh value after its line type */ \
    X(Field, Short, overrideMaterials, kOverrideMaterials, 15, 1, Pref(33)) /* 0 to 3 */           \
    X(Field, Short, overrideTop, kOverrideTop, 16, 0, Pref(35))                                    \
    X(Field, Short, overrideSide, kOverrideSide, 17, 0, Pref(36))                                  \
    X(Field, Short, overrideBottom, kOverrideBottom, 18, 0, Pref(37))
// clang-format on
struct TerrainSettingsHead : SettingsRecord<TerrainSettingsHead> {
    TerrainSettingsHead() { ClearHead(); }
    // Every number 0, the name the empty text.
    void ClearHead();
    void SetDefaults();
    static const SettingsFieldTable kFields;
    enum FieldId : UInt16 { LV_TERRAIN_SETTINGS(LV_SETTINGS_ID) };
    static constexpr UInt16 kFieldCount =
        SettingsFieldCount({LV_TERRAIN_SETTINGS(LV_SETTINGS_NUMBER)});

    LV_TERRAIN_SETTINGS(LV_SETTINGS_MEMBER)
};

void ClearTerrainDefaults(TerrainSettingsHead& head);
void CopyTerrainSettingsHead(TerrainSettingsHead& target, const TerrainSettingsHead& source);

// Red, green and blue between 0 and 1.
struct ColourTriple {
    double red;
    double green;
    double blue;
};

constexpr ColourTriple ByteColour(int red, int green, int blue)
{
    return {red / 255.0, green / 255.0, blue / 255.0};
}

// The contour-lines object with its depth colouring, then the values the
// contour modify tool remembers (the edit block, reached directly). GetInt
// and SetInt reach the 16-bit fields (Wide) as 32-bit numbers; the layer and
// line type (Direct) are read and written directly, and reached by id in the
// contour settings group only.
// X(role, Type, member, Id, number, default, preference)
// clang-format off
#define LV_CONTOUR_LINE_SETTINGS(X)                                                    \
    X(Field, Double, minLevel, kMinLevel, 0, 0.0, NoPref)                              \
    X(Field, Double, maxLevel, kMaxLevel, 1, 30.0, NoPref)                             \
    X(Field, Double, step, kStep, 2, 1.0, NoPref)                                      \
    X(Direct, Int, layer, kLayer, 3, 1, NoPref)                                        \
    X(Direct, Int, lineType, kLineType, 4, 1, Pref(16))                                \
    X(Wide, Short, pen, kPen, 5, 8, Pref(15))                                          \
    X(Wide, Short, show2D, kShow2D, 6, 1, Pref(17))                                    \
    X(Wide, Short, show3D, kShow3D, 7, 1, Pref(19))                                    \
    X(Wide, Short, showSection, kShowSection, 8, 0, Pref(18))                          \
    X(Wide, Short, mainLines, kMainLines, 9, 0, Pref(13))                              \
    X(Wide, Short, mainPen, kMainPen, 10, 54, Pref(14))                                \
    X(Flag, Int, mainEvery, kMainEvery, 11, 5, NoPref) /* one line in how many */      \
    X(Wide, Short, useMeanLevel, kUseMeanLevel, 12, 0, NoPref)                         \
    X(Wide, Short, useMeanLevel2, kUseMeanLevel2, 13, 0, NoPref)                       \
    X(Field, Double, minDepth, kMinDepth, 14, 0.0, NoPref)                             \
    X(Field, Double, meanLevel, kMeanLevel, 15, 20.0, NoPref)                          \
    X(Field, Double, meanLevel2, kMeanLevel2, 16, 25.0, NoPref)                        \
    X(Field, Double, maxDepth, kMaxDepth, 17, 30.0, NoPref)                            \
    X(Flag, Colour, depthColour1, kDepthColour1, 18, ByteColour(133, 36, 5), NoPref)   \
    X(Flag, Colour, depthColour2, kDepthColour2, 19, ByteColour(182, 116, 40), NoPref) \
    X(Flag, Colour, depthColour3, kDepthColour3, 20, ByteColour(114, 166, 11), NoPref) \
    X(Flag, Colour, depthColour4, kDepthColour4, 21, ByteColour(210, 240, 4), NoPref)  \
    X(Wide, Short, depthPen, kDepthPen, 22, 4, Pref(38))                               \
    X(Wide, Short, depthColourPen1, kDepthColourPen1, 26, 104, Pref(39))               \
    X(Wide, Short, depthColourPen2, kDepthColourPen2, 23, 19, Pref(40))                \
    X(Wide, Short, depthColourPen3, kDepthColourPen3, 25, 144, Pref(41))               \
    X(Wide, Short, depthColourPen4, kDepthColourPen4, 24, 121, Pref(42))
// clang-format on
// The edit block, after the fields above.
// X(role, Type, member, Id, number, default, preference)
// clang-format off
#define LV_CONTOUR_EDIT_SETTINGS(X)                                               \
    X(Plain, Double, editElementInfo, , , 0.0, NoPref) /* the remembered value */ \
    X(Plain, Short, editPointPen, , , 4, NoPref)                                  \
    X(Plain, Short, editConstraintPen, , , 64, NoPref)                            \
    X(Plain, Int, editConstraintLineType, , , 1, NoPref)                          \
    X(Plain, Int, editLayer, , , 1, NoPref)
// clang-format on
struct ContourLineSettings : SettingsRecord<ContourLineSettings> {
    ContourLineSettings() { Clear(); }
    void Clear();
    void SetDefaults();
    // The edit block's own defaults; SetDefaults includes them.
    void SetEditDefaults();
    // kDepthColour1 to 4; another id reads black and writes nothing.
    ColourTriple GetColor(UInt16 id) const;
    void SetColor(UInt16 id, const ColourTriple& colour);
    static const SettingsFieldTable kFields;
    enum FieldId : UInt16 { LV_CONTOUR_LINE_SETTINGS(LV_SETTINGS_ID) };
    static constexpr UInt16 kFieldCount =
        SettingsFieldCount({LV_CONTOUR_LINE_SETTINGS(LV_SETTINGS_NUMBER)});

    LV_CONTOUR_LINE_SETTINGS(LV_SETTINGS_MEMBER)
    LV_CONTOUR_EDIT_SETTINGS(LV_SETTINGS_MEMBER)
};

void CopyContourLineSettings(ContourLineSettings& target, const ContourLineSettings& source);

// Coloured areas projected on the terrain.
// X(role, Type, member, Id, number, default, preference)
// clang-format off
#define LV_PAINT_SETTINGS(X)                                                                 \
    X(Field, Short, show2D, kShow2D, 0, 1, Pref(118))                                        \
    X(Field, Int, layer, kLayer, 1, 1, NoPref)                                               \
    X(Field, Text, name, kName, 2, "COLOURED AREA", Pref(122))                               \
    X(Field, Double, distance, kDistance, 3, 0.01, Pref(120)) /* offset above the terrain */ \
    X(Field, Short, resolution, kResolution, 4, 6, Pref(121))                                \
    X(Field, Short, showId, kShowId, 5, 0, Pref(119))
// clang-format on
struct PaintSettings : SettingsRecord<PaintSettings> {
    PaintSettings() { Clear(); }
    void Clear();
    void SetDefaults();
    static const SettingsFieldTable kFields;
    enum FieldId : UInt16 { LV_PAINT_SETTINGS(LV_SETTINGS_ID) };
    static constexpr UInt16 kFieldCount =
        SettingsFieldCount({LV_PAINT_SETTINGS(LV_SETTINGS_NUMBER)});

    LV_PAINT_SETTINGS(LV_SETTINGS_MEMBER)
};

// The slope-range legend object.
// X(role, Type, member, Id, number, default, preference)
// clang-format off
#define LV_SLOPE_RANGE_SETTINGS(X)                                                               \
    X(Field, Short, rangeLimit1, kRangeLimit1, 0, 5, Pref(200)) /* 0 .. 5: upper slope limits */ \
    X(Field, Short, rangeLimit2, kRangeLimit2, 1, 10, Pref(201))                                 \
    X(Field, Short, rangeLimit3, kRangeLimit3, 2, 15, Pref(202))                                 \
    X(Field, Short, rangeLimit4, kRangeLimit4, 3, 20, Pref(203))                                 \
    X(Field, Short, rangeLimit5, kRangeLimit5, 4, 25, Pref(204))                                 \
    X(Field, Short, rangeLimit6, kRangeLimit6, 5, 30, Pref(205))                                 \
    X(Field, Short, rangeColour1, kRangeColour1, 6, 80,                                          \
      Pref(206)) /* 6 .. 12: pens of the seven ranges */                                         \
    X(Field, Short, rangeColour2, kRangeColour2, 7, 104, Pref(207))                              \
    X(Field, Short, rangeColour3, kRangeColour3, 8, 100, Pref(208))                              \
    X(Field, Short, rangeColour4, kRangeColour4, 9, 117, Pref(209))                              \
    X(Field, Short, rangeColour5, kRangeColour5, 10, 103, Pref(210))                             \
    X(Field, Short, rangeColour6, kRangeColour6, 11, 3, Pref(211))                               \
    X(Field, Short, rangeColour7, kRangeColour7, 12, 20, Pref(212))                              \
    X(Field, Short, show3D, kShow3D, 13, 0, NoPref)                                              \
    X(Field, Double, raise, kRaise, 14, 0.03, NoPref)                                            \
    X(Field, Text, textA, kTextA, 15, "", Pref(213))                                             \
    X(Field, Text, textB, kTextB, 16, "", Pref(214))                                             \
    X(Field, Text, textC, kTextC, 17, "", Pref(215))                                             \
    X(Field, Text, font, kFont, 18, fontName, Font(216))                                         \
    X(Field, Double, textSize, kTextSize, 19, 2.5, Pref(217))                                    \
    X(Field, Short, textPen, kTextPen, 20, 1, Pref(218))                                         \
    X(Field, Short, framePen, kFramePen, 21, 1, Pref(219))                                       \
    X(Field, Short, showZeros, kShowZeros, 22, 0, NoPref)                                        \
    X(Field, Int, layer, kLayer, 23, 1, NoPref)                                                  \
    X(Field, Short, show2D, kShow2D, 24, 1, NoPref) /* 1 when cleared */
// clang-format on
struct SlopeRangeSettings : SettingsRecord<SlopeRangeSettings> {
    SlopeRangeSettings() { Clear(); }
    void Clear();
    void SetDefaults(const TQ_String& fontName);
    static const SettingsFieldTable kFields;
    enum FieldId : UInt16 { LV_SLOPE_RANGE_SETTINGS(LV_SETTINGS_ID) };
    static constexpr UInt16 kFieldCount =
        SettingsFieldCount({LV_SLOPE_RANGE_SETTINGS(LV_SETTINGS_NUMBER)});

    LV_SLOPE_RANGE_SETTINGS(LV_SETTINGS_MEMBER)
};

void SetDefaultSlopeRangeSettings(SlopeRangeSettings& settings, const TQ_String& fontName);
void CopySlopeRangeSettings(SlopeRangeSettings& target, const SlopeRangeSettings& source);

// ---------------------------------------------------------------------------
// Road-like kinds.

// X(role, Type, member, Id, number, default, preference)
// clang-format off
#define LV_ROAD_SETTINGS(X)                                                    \
    X(Field, Int, layer, kLayer, 0, 1, NoPref)                                 \
    X(Field, Double, leftCutAngle, kLeftCutAngle, 1, kPi / 3.0, Pref(69))      \
    X(Field, Double, rightCutAngle, kRightCutAngle, 2, kPi / 3.0, Pref(71))    \
    X(Field, Double, leftFillAngle, kLeftFillAngle, 3, kPi / 4.0, Pref(70))    \
    X(Field, Double, rightFillAngle, kRightFillAngle, 4, kPi / 4.0, Pref(72))  \
    X(Field, Text, name, kName, 5, "ROAD", Pref(82))                           \
    X(Field, Short, surfaceMaterial, kSurfaceMaterial, 6, 99, Pref(76))        \
    X(Field, Short, fillMaterial, kFillMaterial, 7, 78, Pref(78))              \
    X(Field, Short, cutMaterial, kCutMaterial, 8, 77, Pref(77))                \
    X(Field, Short, resolution, kResolution, 9, 6, Pref(75))                   \
    X(Field, Short, show2D, kShow2D, 10, 1, Pref(79))                          \
    X(Field, Short, pen2D, kPen2D, 11, 4, Pref(80))                            \
    X(Field, Short, pen3D, kPen3D, 12, 4, Pref(81))                            \
    X(Field, Short, obstacleShow2D, kObstacleShow2D, 13, 0, ReadOnly(174))     \
    X(Field, Short, obstaclePen, kObstaclePen, 14, 3, ReadOnly(175))           \
    X(Field, Short, obstacleLineType, kObstacleLineType, 15, 5, ReadOnly(176)) \
    X(Field, Double, cutExtension, kCutExtension, 18, 2.0, NoPref)             \
    X(Field, Double, fillExtension, kFillExtension, 19, 2.0, NoPref)           \
    X(Field, Double, cutDepth, kCutDepth, 16, 2.0, AlsoInto(73, cutExtension)) \
    X(Field, Double, fillDepth, kFillDepth, 17, 2.0, AlsoInto(74, fillExtension))
// clang-format on
struct RoadSettings : SettingsRecord<RoadSettings> {
    RoadSettings() { Clear(); }
    void Clear();
    void SetDefaults();
    static const SettingsFieldTable kFields;
    enum FieldId : UInt16 { LV_ROAD_SETTINGS(LV_SETTINGS_ID) };
    static constexpr UInt16 kFieldCount =
        SettingsFieldCount({LV_ROAD_SETTINGS(LV_SETTINGS_NUMBER)});

    LV_ROAD_SETTINGS(LV_SETTINGS_MEMBER)
};

// The cross-sections drawn by the road object.
// X(role, Type, member, Id, number, default, preference)
// clang-format off
#define LV_SECTION_SETTINGS(X)                                       \
    X(Field, Int, layer, kLayer, 0, 1, NoPref)                       \
    X(Field, Double, bottomLevel, kBottomLevel, 1, 0.0, Pref(83))    \
    X(Field, Short, straightPen, kStraightPen, 2, 7, Pref(84))       \
    X(Field, Short, curvePen, kCurvePen, 3, 20, Pref(85))            \
    X(Field, Short, terrainPen, kTerrainPen, 4, 4, Pref(86))         \
    X(Field, Short, leaderLineType, kLeaderLineType, 5, 4, Pref(87)) \
    X(Field, Short, leaderPen, kLeaderPen, 6, 63, Pref(88))          \
    X(Field, Short, gridLineType, kGridLineType, 7, 1, Pref(89))     \
    X(Field, Short, gridPen, kGridPen, 8, 1, Pref(90))               \
    X(Field, Text, font, kFont, 9, fontName, Font(91))               \
    X(Field, Double, textSize, kTextSize, 10, 2.0, Pref(92))         \
    X(Field, Short, textPen, kTextPen, 11, 1, Pref(93))              \
    X(Field, Short, showPlan, kShowPlan, 12, 0, Pref(94))            \
    X(Field, Short, showLeft, kShowLeft, 13, 1, Pref(95))            \
    X(Field, Short, showRight, kShowRight, 14, 1, Pref(97))          \
    X(Field, Short, flipLeft, kFlipLeft, 15, 0, Pref(96))            \
    X(Field, Short, flipRight, kFlipRight, 16, 0, Pref(98))
// clang-format on
struct SectionSettings : SettingsRecord<SectionSettings> {
    SectionSettings() { Clear(); }
    void Clear();
    void SetDefaults(const TQ_String& fontName);
    static const SettingsFieldTable kFields;
    enum FieldId : UInt16 { LV_SECTION_SETTINGS(LV_SETTINGS_ID) };
    static constexpr UInt16 kFieldCount =
        SettingsFieldCount({LV_SECTION_SETTINGS(LV_SETTINGS_NUMBER)});

    LV_SECTION_SETTINGS(LV_SETTINGS_MEMBER)
};

// The sidewalk; its width is GeneralSettings::sideWalkWidth.
// X(role, Type, member, Id, number, default, preference)
// clang-format off
#define LV_SIDE_WALK_SETTINGS(X)                                       \
    X(Field, Int, layer, kLayer, 0, 1, NoPref)                         \
    X(Field, Text, name, kName, 1, "SIDEWALK", Pref(67))               \
    X(Field, Short, surfaceMaterial, kSurfaceMaterial, 2, 4, Pref(61)) \
    X(Field, Short, fillMaterial, kFillMaterial, 3, 7, Pref(63))       \
    X(Field, Short, cutMaterial, kCutMaterial, 4, 7, Pref(62))         \
    X(Field, Short, resolution, kResolution, 5, 6, Pref(60))           \
    X(Flag, Double, thickness, kThickness, 7, 0.15, Pref(59))          \
    X(Flag, Double, length2, kLength2, 6, 0.6, NoPref)                 \
    X(Field, Short, show2D, kShow2D, 8, 1, Pref(64))                   \
    X(Field, Short, pen2D, kPen2D, 9, 4, Pref(65))                     \
    X(Field, Short, pen3D, kPen3D, 10, 4, Pref(66))                    \
    X(Field, Short, leftSide, kLeftSide, 11, 1, NoPref) /* 1 when cleared */
// clang-format on
struct SideWalkSettings : SettingsRecord<SideWalkSettings> {
    SideWalkSettings() { Clear(); }
    void Clear();
    void SetDefaults();
    static const SettingsFieldTable kFields;
    enum FieldId : UInt16 { LV_SIDE_WALK_SETTINGS(LV_SETTINGS_ID) };
    static constexpr UInt16 kFieldCount =
        SettingsFieldCount({LV_SIDE_WALK_SETTINGS(LV_SETTINGS_NUMBER)});

    LV_SIDE_WALK_SETTINGS(LV_SETTINGS_MEMBER)
};

// GetDouble also reads the track fields 20 and 21 as numbers; SetDouble
// leaves them alone.
// X(role, Type, member, Id, number, default, preference)
// clang-format off
#define LV_RAILWAY_SETTINGS(X)                                                 \
    X(Field, Int, layer, kLayer, 0, 1, NoPref)                                 \
    X(Field, Double, leftCutAngle, kLeftCutAngle, 1, kPi / 3.0, Pref(158))     \
    X(Field, Double, rightCutAngle, kRightCutAngle, 2, kPi / 3.0, Pref(160))   \
    X(Field, Double, leftFillAngle, kLeftFillAngle, 3, kPi / 4.0, Pref(159))   \
    X(Field, Double, rightFillAngle, kRightFillAngle, 4, kPi / 4.0, Pref(161)) \
    X(Field, Text, name, kName, 5, "RAILWAY", Pref(173))                       \
    X(Field, Short, railMaterial, kRailMaterial, 6, 99, Pref(165))             \
    X(Field, Short, tieMaterial, kTieMaterial, 7, 3, Pref(166))                \
    X(Field, Short, surfaceMaterial, kSurfaceMaterial, 8, 76, Pref(167))       \
    X(Field, Short, fillMaterial, kFillMaterial, 9, 78, Pref(169))             \
    X(Field, Short, cutMaterial, kCutMaterial, 10, 77, Pref(168))              \
    X(Field, Short, resolution, kResolution, 11, 6, Pref(164))                 \
    X(Field, Short, show2D, kShow2D, 12, 1, Pref(170))                         \
    X(Field, Short, pen2D, kPen2D, 13, 4, Pref(171))                           \
    X(Field, Short, pen3D, kPen3D, 14, 4, Pref(172))                           \
    X(Field, Short, obstacleShow2D, kObstacleShow2D, 15, 0, ReadOnly(174))     \
    X(Field, Short, obstaclePen, kObstaclePen, 16, 3, ReadOnly(175))           \
    X(Field, Short, obstacleLineType, kObstacleLineType, 17, 5, ReadOnly(176)) \
    X(Field, Double, cutExtension, kCutExtension, 18, 2.0, Pref(162))          \
    X(Field, Double, fillExtension, kFillExtension, 19, 2.0, Pref(163))        \
    X(Field, Short, hasTrack, kHasTrack, 20, 1, NoPref)                        \
    X(Field, Short, doubleTrack, kDoubleTrack, 21, 0, NoPref)                  \
    X(Field, Double, trackGauge, kTrackGauge, 22, 1.435, NoPref)               \
    X(Field, Double, tieDistance, kTieDistance, 23, 0.6, NoPref)               \
    X(Field, Short, levelCrossing, kLevelCrossing, 24, 0, NoPref)
// clang-format on
struct RailwaySettings : SettingsRecord<RailwaySettings> {
    RailwaySettings() { Clear(); }
    void Clear();
    void SetDefaults();
    // Layer 1 and the obstacle display 0, 3, 5 after the preferences loaded.
    void ResetAfterLoad();
    const TQ_String& GetString(UInt16 id) const { return GetText(id); }
    void SetString(UInt16 id, const TQ_String& text) { SetText(id, text); }
    static const SettingsFieldTable kFields;
    enum FieldId : UInt16 { LV_RAILWAY_SETTINGS(LV_SETTINGS_ID) };
    static constexpr UInt16 kFieldCount =
        SettingsFieldCount({LV_RAILWAY_SETTINGS(LV_SETTINGS_NUMBER)});

    LV_RAILWAY_SETTINGS(LV_SETTINGS_MEMBER)
};

// SetDefaults leaves sizeA, profileIndex and ownArcResolution as they are.
// X(role, Type, member, Id, number, default, preference)
// clang-format off
#define LV_DITCH_SETTINGS(X)                                                                     \
    X(Field, Short, ditchKind, kDitchKind, 0, 1, NoPref) /* 1 the first form, else the second */ \
    X(Field, Double, ditchValue, kDitchValue, 1, 0.0, NoPref)                                    \
    X(Field, Short, profileFromUI, kProfileFromUI, 2, 1, Pref(220))                              \
    X(Field, Double, topWidth, kTopWidth, 3, 3.0, Pref(224))                                     \
    X(Field, Double, bottomWidth, kBottomWidth, 4, 1.0, Pref(225))                               \
    X(Field, Double, depth, kDepth, 5, 1.0, Pref(226))                                           \
    X(Field, Short, sizeA, kSizeA, 8, kKeep, ReadZero) /* the object's A size */                 \
    X(Field, Double, leftAngle, kLeftAngle, 6, kPi / 3.0, Pref(227))                             \
    X(Field, Double, rightAngle, kRightAngle, 7, kPi / 3.0, Pref(228))                           \
    X(Field, Double, wallThickness, kWallThickness, 9, 0.05, Pref(229))                          \
    X(Field, Short, profileIndex, kProfileIndex, 10, kKeep, Pref(221))                           \
    X(Field, Short, curbPen, kCurbPen, 14, 4, Pref(230))                                         \
    X(Field, Short, pen3D, kPen3D, 15, 4, Pref(231))                                             \
    X(Field, Short, surfaceMaterial, kSurfaceMaterial, 16, 6, Pref(222))                         \
    X(Field, Short, cutMaterial, kCutMaterial, 17, 77, Pref(223))                                \
    X(Field, Short, resolution, kResolution, 18, 6, Pref(232))                                   \
    X(Field, Int, layer, kLayer, 19, 1, NoPref)                                                  \
    X(Field, Text, name, kName, 20, "DITCH", Pref(233))                                          \
    X(Field, Double, offset1, kOffset1, 11, -1.5, NoPref)                                        \
    X(Field, Double, offset2, kOffset2, 12, 1.5, NoPref)                                         \
    X(Field, Double, offset3, kOffset3, 13, -1.0, NoPref) /* added to the ditch's base level */  \
    X(Field, Short, ownArcResolution, kOwnArcResolution, 21, kKeep, NoPref)                      \
    X(Field, Short, arcResolution, kArcResolution, 22, 1, NoPref)
// clang-format on
struct DitchSettings : SettingsRecord<DitchSettings> {
    DitchSettings() { Clear(); }
    void Clear();
    void SetDefaults();
    static const SettingsFieldTable kFields;
    enum FieldId : UInt16 { LV_DITCH_SETTINGS(LV_SETTINGS_ID) };
    static constexpr UInt16 kFieldCount =
        SettingsFieldCount({LV_DITCH_SETTINGS(LV_SETTINGS_NUMBER)});

    LV_DITCH_SETTINGS(LV_SETTINGS_MEMBER)
};

// SetDefaults leaves profileIndex as it is.
// X(role, Type, member, Id, number, default, preference)
// clang-format off
#define LV_CURB_SETTINGS(X)                                                              \
    X(Field, Int, layer, kLayer, 11, 1, NoPref)                                          \
    X(Field, Text, name, kName, 10, "CURB", Pref(244))                                   \
    X(Plain, Short, curbValue1, , , 0, NoPref)                                           \
    X(Field, Short, surfaceMaterial, kSurfaceMaterial, 2, 6, Pref(236))                  \
    X(Plain, Short, curbValue2, , , 7, NoPref)                                           \
    X(Field, Short, profileIndex, kProfileIndex, 1, kKeep, Pref(235))                    \
    X(Field, Short, profileFromUI, kProfileFromUI, 0, 1, Pref(234)) /* 1 when cleared */ \
    X(Field, Short, resolution, kResolution, 9, 6, Pref(243))                            \
    X(Field, Short, curbPen, kCurbPen, 7, 4, Pref(241))                                  \
    X(Field, Short, pen3D, kPen3D, 8, 4, Pref(242))                                      \
    X(Plain, Double, curbLength, , , 1.0, NoPref)                                        \
    X(Field, Double, height, kHeight, 6, 0.2, Pref(240))                                 \
    X(Field, Double, topWidth, kTopWidth, 3, 0.1, Pref(237))                             \
    X(Field, Double, leftAngle, kLeftAngle, 4, kPi / 2.0, Pref(238))                     \
    X(Field, Double, rightAngle, kRightAngle, 5, kPi / 2.0, Pref(239))
// clang-format on
struct CurbSettings : SettingsRecord<CurbSettings> {
    CurbSettings() { Clear(); }
    void Clear();
    void SetDefaults();
    static const SettingsFieldTable kFields;
    enum FieldId : UInt16 { LV_CURB_SETTINGS(LV_SETTINGS_ID) };
    static constexpr UInt16 kFieldCount =
        SettingsFieldCount({LV_CURB_SETTINGS(LV_SETTINGS_NUMBER)});

    LV_CURB_SETTINGS(LV_SETTINGS_MEMBER)
};

// The gradient (slope) marker.
// X(role, Type, member, Id, number, default, preference)
// clang-format off
#define LV_GRADIENT_SETTINGS(X)                                                    \
    X(Field, Int, layer, kLayer, 8, 1, NoPref)                                     \
    X(Field, Text, name, kName, 9, "GRADIENT", Pref(252))                          \
    X(Field, Short, textColour, kTextColour, 0, 5, Pref(246)) /* 5 when cleared */ \
    X(Field, Short, bold, kBold, 1, 0, Pref(248))                                  \
    X(Field, Short, italic, kItalic, 2, 0, Pref(249))                              \
    X(Field, Short, underline, kUnderline, 3, 0, Pref(250))                        \
    X(Field, Short, gradientValue, kGradientValue, 4, 0, ReadZero)                 \
    X(Field, Short, fontSize, kFontSize, 5, 3, Pref(247))     /* 3 when cleared */ \
    X(Field, Short, lineColour, kLineColour, 6, 5, Pref(245)) /* 5 when cleared */ \
    X(Field, Short, formatUnit, kFormatUnit, 7, 0, Pref(251))                      \
    X(Field, Double, directionX, kDirectionX, 10, 0.0, NoPref)                     \
    X(Field, Double, directionY, kDirectionY, 11, 0.0, NoPref)                     \
    X(Field, Double, slope, kSlope, 12, 0.0, NoPref)
// clang-format on
struct GradientSettings : SettingsRecord<GradientSettings> {
    GradientSettings() { Clear(); }
    void Clear();
    void SetDefaults();
    static const SettingsFieldTable kFields;
    enum FieldId : UInt16 { LV_GRADIENT_SETTINGS(LV_SETTINGS_ID) };
    static constexpr UInt16 kFieldCount =
        SettingsFieldCount({LV_GRADIENT_SETTINGS(LV_SETTINGS_NUMBER)});

    LV_GRADIENT_SETTINGS(LV_SETTINGS_MEMBER)
};

// ---------------------------------------------------------------------------
// Site kinds.

// The plateau and the sloped plateau.
// X(role, Type, member, Id, number, default, preference)
// clang-format off
#define LV_DIGGING_SETTINGS(X)                                                 \
    X(Field, Short, sloped, kSloped, 0, 0, NoPref)                             \
    X(Field, Double, level, kLevel, 1, 10.0, Pref(44))                         \
    X(Field, Int, layer, kLayer, 2, 1, NoPref)                                 \
    X(Field, Double, cutAngle, kCutAngle, 3, kPi / 3.0, Pref(46))              \
    X(Field, Double, fillAngle, kFillAngle, 4, kPi / 4.0, Pref(47))            \
    X(Field, Text, name, kName, 5, "PLATEAU", Pref(57))                        \
    X(Field, Short, topMaterial, kTopMaterial, 6, 69, Pref(51))                \
    X(Field, Short, fillMaterial, kFillMaterial, 7, 78, Pref(53))              \
    X(Field, Short, cutMaterial, kCutMaterial, 8, 77, Pref(52))                \
    X(Field, Double, slope, kSlope, 9, 5.0 * kPi / 180.0, Pref(45))            \
    X(Field, Short, resolution, kResolution, 10, 6, Pref(50))                  \
    X(Field, Short, show2D, kShow2D, 11, 1, Pref(54))                          \
    X(Field, Short, pen2D, kPen2D, 12, 4, Pref(55))                            \
    X(Field, Short, pen3D, kPen3D, 13, 4, Pref(56))                            \
    X(Field, Short, obstacleShow2D, kObstacleShow2D, 14, 0, ReadOnly(174))     \
    X(Field, Short, obstaclePen, kObstaclePen, 15, 3, ReadOnly(175))           \
    X(Field, Short, obstacleLineType, kObstacleLineType, 16, 5, ReadOnly(176)) \
    X(Field, Double, cutExtension, kCutExtension, 17, 2.0, Pref(48))           \
    X(Field, Double, fillExtension, kFillExtension, 18, 2.0, Pref(49))
// clang-format on
struct DiggingSettings : SettingsRecord<DiggingSettings> {
    DiggingSettings() { Clear(); }
    void Clear();
    void SetDefaults();
    static const SettingsFieldTable kFields;
    enum FieldId : UInt16 { LV_DIGGING_SETTINGS(LV_SETTINGS_ID) };
    static constexpr UInt16 kFieldCount =
        SettingsFieldCount({LV_DIGGING_SETTINGS(LV_SETTINGS_NUMBER)});

    LV_DIGGING_SETTINGS(LV_SETTINGS_MEMBER)
};

// SetShort(kLayer) writes the 32-bit layer; GetShort(kLayer) reads 0.
// X(role, Type, member, Id, number, default, preference)
// clang-format off
#define LV_BUILDING_SETTINGS(X)                                                               \
    X(Field, Short, pen3D, kPen3D, 0, 1, Pref(113))                                           \
    X(Field, Short, material, kMaterial, 1, 18, Pref(110))                                    \
    X(Field, Short, showRoof, kShowRoof, 2, 0, Pref(107))                                     \
    X(Field, Double, roofAngle, kRoofAngle, 3, 25.0 * kPi / 180.0, Pref(108))                 \
    X(Field, Short, roofMaterial, kRoofMaterial, 4, 50, Pref(111))                            \
    X(Field, Short, fill, kFill, 5, 65, Pref(114))                                            \
    X(Field, Short, fillPen, kFillPen, 6, 2, Pref(115))                                       \
    X(Field, Short, fillBackgroundPen, kFillBackgroundPen, 7, 19, Pref(116))                  \
    X(Field, Short, pen2D, kPen2D, 8, 1, Pref(112))                                           \
    X(Field, Int, layer, kLayer, 9, 1, NoPref)                                                \
    X(Field, Text, name, kName, 10, "BUILDING", Pref(117))                                    \
    X(Field, Double, height, kHeight, 11, 9.0, NoPref) /* negative: a depth below the base */ \
    X(Field, Short, resolution, kResolution, 12, 6, Pref(109))                                \
    X(Field, Double, buildingH, kBuildingH, 13, 0.0, NoPref)
// clang-format on
struct BuildingSettings : SettingsRecord<BuildingSettings> {
    BuildingSettings() { Clear(); }
    void Clear();
    void SetDefaults();
    // Layer 1, height 9.0 and buildingH 0.0 after the preferences loaded.
    void ResetAfterLoad();
    void Assign(const BuildingSettings& other) { *this = other; }
    // Copies the flagged fields (one flag per field id); layer and name
    // stay.
    static void CopyChangedFields(const UInt8* flags, BuildingSettings& target,
                                  const BuildingSettings& source);
    static const SettingsFieldTable kFields;
    enum FieldId : UInt16 { LV_BUILDING_SETTINGS(LV_SETTINGS_ID) };
    static constexpr UInt16 kFieldCount =
        SettingsFieldCount({LV_BUILDING_SETTINGS(LV_SETTINGS_NUMBER)});

    LV_BUILDING_SETTINGS(LV_SETTINGS_MEMBER)
};

// X(role, Type, member, Id, number, default, preference)
// clang-format off
#define LV_BASIN_SETTINGS(X)                                                  \
    X(Field, Short, pen3D, kPen3D, 0, 6, Pref(100))                           \
    X(Field, Short, material, kMaterial, 1, 28, Pref(99))                     \
    X(Field, Int, lineType, kLineType, 3, 1, Pref(102))                       \
    X(Field, Short, fill, kFill, 4, 65, Pref(103))                            \
    X(Field, Short, fillPen, kFillPen, 5, 6, Pref(104))                       \
    X(Field, Short, fillBackgroundPen, kFillBackgroundPen, 6, 105, Pref(105)) \
    X(Field, Short, pen2D, kPen2D, 2, 6, Pref(101))                           \
    X(Field, Int, layer, kLayer, 8, 1, NoPref)                                \
    X(Field, Short, showFill, kShowFill, 7, 1, NoPref)                        \
    X(Field, Text, name, kName, 9, "BASIN", Pref(106))                        \
    X(Field, Double, height, kHeight, 10, 1.0, NoPref) /* negative: a depth below the base */
// clang-format on
struct BasinSettings : SettingsRecord<BasinSettings> {
    BasinSettings() { Clear(); }
    void Clear();
    void SetDefaults();
    // Layer 1, showFill 1 and material 28 after the preferences loaded.
    void ResetAfterLoad();
    void Assign(const BasinSettings& other) { *this = other; }
    // Copies the flagged fields (one flag per field id); the line type,
    // layer and name go by the element record.
    static void CopyChangedFields(const UInt8* flags, BasinSettings& target,
                                  const BasinSettings& source);
    // A cleared record with -1 in the layer and the line type when they are
    // flagged.
    static void BuildElementMask(const UInt8* flags, API_Element& mask);
    static const SettingsFieldTable kFields;
    enum FieldId : UInt16 { LV_BASIN_SETTINGS(LV_SETTINGS_ID) };
    static constexpr UInt16 kFieldCount =
        SettingsFieldCount({LV_BASIN_SETTINGS(LV_SETTINGS_NUMBER)});

    LV_BASIN_SETTINGS(LV_SETTINGS_MEMBER)
};

// X(role, Type, member, Id, number, default, preference)
// clang-format off
#define LV_WALL_SETTINGS(X)                                                       \
    X(Field, Short, pen3D, kPen3D, 0, 99, Pref(126))                              \
    X(Field, Short, material, kMaterial, 1, 18, Pref(128))                        \
    X(Field, Double, thickness, kThickness, 2, 0.45, Pref(125))                   \
    X(Field, Text, position, kPosition, 3, "left", NoPref) /* side of the path */ \
    X(Field, Short, fill, kFill, 4, 4, Pref(130))                                 \
    X(Field, Short, fillPen, kFillPen, 5, 2, Pref(131))                           \
    X(Field, Short, fillBackgroundPen, kFillBackgroundPen, 6, 19, Pref(132))      \
    X(Field, Short, pen2D, kPen2D, 7, 1, Pref(129))                               \
    X(Field, Int, layer, kLayer, 8, 1, NoPref)                                    \
    X(Field, Text, name, kName, 9, "WALL", Pref(133))                             \
    X(Field, Double, height, kHeight, 10, 3.0, Pref(124))                         \
    X(Field, Short, resolution, kResolution, 11, 24, Pref(127))
// clang-format on
struct WallSettings : SettingsRecord<WallSettings> {
    WallSettings() { Clear(); }
    void Clear();
    void SetDefaults();
    // Copies the flagged fields (the position text included); the layer and
    // name are not copied.
    static void CopyChangedFields(const UInt8* flags, WallSettings& target,
                                  const WallSettings& source);
    static const SettingsFieldTable kFields;
    enum FieldId : UInt16 { LV_WALL_SETTINGS(LV_SETTINGS_ID) };
    static constexpr UInt16 kFieldCount =
        SettingsFieldCount({LV_WALL_SETTINGS(LV_SETTINGS_NUMBER)});

    LV_WALL_SETTINGS(LV_SETTINGS_MEMBER)
};

// X(role, Type, member, Id, number, default, preference)
// clang-format off
#define LV_BRIDGE_SETTINGS(X)                                                     \
    X(Field, Short, pen3D, kPen3D, 0, 6, Pref(136))                               \
    X(Field, Short, material, kMaterial, 1, 4, Pref(137))                         \
    X(Field, Short, roadMaterial, kRoadMaterial, 2, 102, Pref(138))               \
    X(Field, Short, sideWalkMaterial, kSideWalkMaterial, 3, 53, Pref(139))        \
    X(Field, Double, roadWidth, kRoadWidth, 4, 6.0, Pref(135))                    \
    X(Field, Text, position, kPosition, 5, "left", NoPref)                        \
    X(Field, Short, fill, kFill, 6, 24, Pref(141))                                \
    X(Field, Short, fillPen, kFillPen, 7, 102, Pref(142))                         \
    X(Field, Short, fillBackgroundPen, kFillBackgroundPen, 8, 24, Pref(143))      \
    X(Field, Short, pen2D, kPen2D, 9, 1, Pref(140))                               \
    X(Field, Int, layer, kLayer, 10, 1, NoPref)                                   \
    X(Field, Text, name, kName, 11, "BRIDGE", Pref(144))                          \
    X(Field, Double, thickness, kThickness, 12, 0.2, Pref(134)) /* of the deck */ \
    X(Field, Short, sideWalkLeft, kSideWalkLeft, 13, 1, Pref(145))                \
    X(Field, Short, sideWalkRight, kSideWalkRight, 14, 1, Pref(146))              \
    X(Field, Double, sideWalkWidthLeft, kSideWalkWidthLeft, 15, 0.5, Pref(147))   \
    X(Field, Double, sideWalkThickLeft, kSideWalkThickLeft, 16, 0.1, Pref(149))   \
    X(Field, Double, sideWalkWidthRight, kSideWalkWidthRight, 17, 0.5, Pref(148)) \
    X(Field, Double, sideWalkThickRight, kSideWalkThickRight, 18, 0.1, Pref(150)) \
    X(Field, Short, railingLeft, kRailingLeft, 19, 1, Pref(151))                  \
    X(Field, Short, railingRight, kRailingRight, 20, 1, Pref(152))                \
    X(Field, Short, railway, kRailway, 21, 0, Pref(153))                          \
    X(Field, Short, doubleTrack, kDoubleTrack, 22, 0,                             \
      Coded(154, BridgeTrackCount, BridgeDoubleTrack))                            \
    X(Field, Double, tieDistance, kTieDistance, 23, 0.9, Pref(156))               \
    X(Field, Double, trackGauge, kTrackGauge, 24, 1.435, Pref(155))
// clang-format on
struct BridgeSettings : SettingsRecord<BridgeSettings> {
    BridgeSettings() { Clear(); }
    void Clear();
    void SetDefaults();
    // Copies the flagged fields (one flag per field id, the position text
    // included); the layer and name are not copied.
    static void CopyChangedFields(const UInt8* flags, BridgeSettings& target,
                                  const BridgeSettings& source);
    static const SettingsFieldTable kFields;
    enum FieldId : UInt16 { LV_BRIDGE_SETTINGS(LV_SETTINGS_ID) };
    static constexpr UInt16 kFieldCount =
        SettingsFieldCount({LV_BRIDGE_SETTINGS(LV_SETTINGS_NUMBER)});

    LV_BRIDGE_SETTINGS(LV_SETTINGS_MEMBER)
};

// The retaining wall; its thickness is GeneralSettings::retainingThickness.
// X(role, Type, member, Id, number, default, preference)
// clang-format off
#define LV_OBSTACLE_SETTINGS(X)                                              \
    X(Field, Double, height, kHeight, 0, 0.5, Pref(177))                     \
    X(Field, Double, leftAngle, kLeftAngle, 1, kPi / 2.0, Pref(179))         \
    X(Field, Double, rightAngle, kRightAngle, 2, kPi / 2.0, Pref(180))       \
    X(Field, Short, pen3D, kPen3D, 3, 1, Pref(181))                          \
    X(Field, Short, resolution, kResolution, 4, 6, Pref(182))                \
    X(Field, Short, material, kMaterial, 5, 53, Pref(183))                   \
    X(Field, Short, pen2D, kPen2D, 6, 1, Pref(184))                          \
    X(Field, Short, fill, kFill, 7, 4, Pref(185))                            \
    X(Field, Short, fillPen, kFillPen, 8, 2, Pref(186))                      \
    X(Field, Short, fillBackgroundPen, kFillBackgroundPen, 9, 19, Pref(187)) \
    X(Field, Text, name, kName, 10, "RETAINING WALL", Pref(188))             \
    X(Field, Int, layer, kLayer, 11, 1, NoPref)
// clang-format on
struct ObstacleSettings : SettingsRecord<ObstacleSettings> {
    ObstacleSettings() { Clear(); }
    void Clear();
    void SetDefaults();
    static const SettingsFieldTable kFields;
    enum FieldId : UInt16 { LV_OBSTACLE_SETTINGS(LV_SETTINGS_ID) };
    static constexpr UInt16 kFieldCount =
        SettingsFieldCount({LV_OBSTACLE_SETTINGS(LV_SETTINGS_NUMBER)});

    LV_OBSTACLE_SETTINGS(LV_SETTINGS_MEMBER)
};

// The level marker and the point marker share one record.
// X(role, Type, member, Id, number, default, preference)
// clang-format off
#define LV_MARKER_SETTINGS(X)                                       \
    X(Field, Short, markerFlag, kMarkerFlag, 0, 0,                  \
      NoPref) /* selects the tools' two ways of placing */          \
    X(Field, Int, layer, kLayer, 1, 1, NoPref)                      \
    X(Field, Short, type, kType, 2, 3, Pref(189)) /* symbol type */ \
    X(Field, Double, size, kSize, 3, 3.0, Pref(190))                \
    X(Field, Short, markerPen, kMarkerPen, 4, 1, Pref(192))         \
    X(Field, Double, textAngle, kTextAngle, 5, 0.0, Pref(191))      \
    X(Field, Short, textPen, kTextPen, 6, 1, Pref(193))             \
    X(Field, Text, font, kFont, 7, fontName, Font(194))             \
    X(Field, Double, textSize, kTextSize, 8, 2.5, Pref(195))        \
    X(Field, Short, italic, kItalic, 9, 0, Pref(196))               \
    X(Field, Short, showLevel, kShowLevel, 10, 1, Pref(197))        \
    X(Field, Short, showCode, kShowCode, 11, 0, Pref(198))          \
    X(Field, Short, showComment, kShowComment, 12, 0, Pref(199))    \
    X(Field, Double, markerStep1, kMarkerStep1, 13, 10.0, NoPref)   \
    X(Field, Double, markerStep2, kMarkerStep2, 14, 10.0, NoPref)   \
    X(Field, Short, active, kActive, 15, 1, NoPref)
// clang-format on
struct MarkerSettings : SettingsRecord<MarkerSettings> {
    MarkerSettings() { Clear(); }
    void Clear();
    void SetDefaults(const TQ_String& fontName);
    static const SettingsFieldTable kFields;
    enum FieldId : UInt16 { LV_MARKER_SETTINGS(LV_SETTINGS_ID) };
    static constexpr UInt16 kFieldCount =
        SettingsFieldCount({LV_MARKER_SETTINGS(LV_SETTINGS_NUMBER)});

    LV_MARKER_SETTINGS(LV_SETTINGS_MEMBER)
};
