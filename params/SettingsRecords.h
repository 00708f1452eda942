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

// ---------------------------------------------------------------------------
// General and surface kinds.

// Values several kinds share, and a few remembered dialog choices.
struct GeneralSettings : SettingsRecord<GeneralSettings> {
    GeneralSettings() { Clear(); }
    void Clear();
    void SetDefaults();
    static const SettingsFieldTable kFields;
    enum FieldId : UInt16 {
        kDeleteFlag = 0,
        kObstacleShow2D = 1,
        kObstaclePen = 2,
        kObstacleLineType = 3,
        kSideWalkWidth = 4,
        kRoadWidth = 5,
        kRetainingThickness = 6,
        kPaintMaterial = 7,
        kPaintDistance = 8,
        kCameraValue = 9,
        kWorksheetId = 10,
        kWorksheetName = 11,
        kSosiPen = 12,
        kSosiValue = 13,
        kRoadDialogChoice = 14,
        kRailwayDialogChoice = 15,
    };

    Int16 deleteFlag = 0;
    Int16 obstacleShow2D = 0;
    Int16 obstaclePen = 0;
    Int16 obstacleLineType = 0;
    double sideWalkWidth = 0.0;
    double roadWidth = 0.0;  // road and railway
    double retainingThickness = 0;
    Int16 paintMaterial = 0;
    double paintDistance = 0.0;
    double cameraValue = 0.0;
    TQ_String worksheetId;  // of the SOSI 2D import
    TQ_String worksheetName;
    Int16 sosiPen = 0;
    Int16 sosiValue = 0;
    Int16 roadDialogChoice = 0;     // 1 to 3
    Int16 railwayDialogChoice = 0;  // 1 to 3
};

// Attributes of created survey points; the file readers keep a copy.
struct PointSettings : SettingsRecord<PointSettings> {
    PointSettings() { Clear(); }
    void Clear();
    void SetDefaults(Int16 pointPen);
    static const SettingsFieldTable kFields;
    enum FieldId : UInt16 {
        kPen = 0,
        kLayer = 1,
        kName = 2,
        kCounter = 3,  // a change flag only
        kText = 4,
        kValue = 5,
    };

    Int16 pen = 0;
    Int32 layer = 0;
    TQ_String name;     // the point code
    Int32 counter = 0;  // number of the next point
    double value = 0;
    TQ_String text;
};

void SetDefaultPointSettings(PointSettings& settings, Int16 pen = 4);

struct ConstraintSettings : SettingsRecord<ConstraintSettings> {
    ConstraintSettings() { Clear(); }
    void Clear();
    void SetDefaults();
    static const SettingsFieldTable kFields;
    enum FieldId : UInt16 {
        kPen = 0,
        kLineType = 1,
        kLayer = 2,
    };

    Int16 pen = 0;
    Int32 lineType = 0;
    Int32 layer = 0;
};

// The terrain outline.
struct OutlineSettings : SettingsRecord<OutlineSettings> {
    OutlineSettings() { Clear(); }
    void Clear();
    void SetDefaults();
    static const SettingsFieldTable kFields;
    enum FieldId : UInt16 {
        kPen = 0,
        kFillPen = 1,
        kFillBackgroundPen = 2,
        kFill = 3,
        kLineType = 4,
        kLayer = 5,
        kName = 6,
    };

    Int16 pen = 0;
    Int16 fillPen = 0;
    Int16 fillBackgroundPen = 0;
    Int32 fill = 0;
    Int32 lineType = 0;
    Int32 layer = 0;
    TQ_String name;
};

// The settings fields of the terrain mesh: what the application data keeps
// and the preferences store. The terrain tools' working record extends it.
struct TerrainSettingsHead : SettingsRecord<TerrainSettingsHead> {
    TerrainSettingsHead() { ClearHead(); }
    // Every number 0, the name the empty text.
    void ClearHead();
    void SetDefaults();
    static const SettingsFieldTable kFields;
    enum FieldId : UInt16 {
        kLineType = 0,
        kContourPen = 1,
        kRidgePen = 2,
        kShow2DTriangles = 3,
        kFill = 4,
        kFillPen = 5,
        kFillBackgroundPen = 6,
        kFillContourPen = 7,
        kTopMaterial = 8,
        kSideMaterial = 9,
        kBottomMaterial = 10,
        kShow3DTriangles = 11,
        kName = 12,
        kLayer = 13,
        kTerrainBM = 14,
        kOverrideMaterials = 15,
        kOverrideTop = 16,
        kOverrideSide = 17,
        kOverrideBottom = 18,
    };

    Int32 lineType = 0;
    Int16 contourPen = 0;
    Int16 ridgePen = 0;
    Int16 show2DTriangles = 0;
    Int16 fill = 0;
    Int16 fillPen = 0;
    Int16 fillBackgroundPen = 0;
    Int16 fillContourPen = 0;
    Int32 topMaterial = 0;
    Int32 sideMaterial = 0;
    Int32 bottomMaterial = 0;
    Int16 show3DTriangles = 0;
    TQ_String name;
    Int32 layer = 0;
    Int32 terrainBM = 0;          // the mesh value after its line type
    Int16 overrideMaterials = 0;  // 0 to 3
    Int16 overrideTop = 0;
    Int16 overrideSide = 0;
    Int16 overrideBottom = 0;
};

void ClearTerrainDefaults(TerrainSettingsHead& head);
void CopyTerrainSettingsHead(TerrainSettingsHead& target, const TerrainSettingsHead& source);

// Red, green and blue between 0 and 1.
struct ColourTriple {
    double red;
    double green;
    double blue;
};

// The contour-lines object with its depth colouring, then the values the
// contour modify tool remembers (the edit block, reached directly).
// GetInt and SetInt reach the 16-bit fields as 32-bit numbers; the layer,
// line type and mainEvery are read and written directly.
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
    enum FieldId : UInt16 {
        kMinLevel = 0,
        kMaxLevel = 1,
        kStep = 2,
        kLayer = 3,
        kLineType = 4,
        kPen = 5,
        kShow2D = 6,
        kShow3D = 7,
        kShowSection = 8,
        kMainLines = 9,
        kMainPen = 10,
        kMainEvery = 11,  // a change flag only
        kUseMeanLevel = 12,
        kUseMeanLevel2 = 13,
        kMinDepth = 14,
        kMeanLevel = 15,
        kMeanLevel2 = 16,
        kMaxDepth = 17,
        kDepthColour1 = 18,
        kDepthColour2 = 19,
        kDepthColour3 = 20,
        kDepthColour4 = 21,
        kDepthPen = 22,
        kDepthColourPen2 = 23,
        kDepthColourPen4 = 24,
        kDepthColourPen3 = 25,
        kDepthColourPen1 = 26,
    };

    double minLevel = 0.0;
    double maxLevel = 0.0;
    double step = 0.0;
    Int32 layer = 0;
    Int32 lineType = 0;
    Int16 pen = 0;
    Int16 show2D = 0;
    Int16 show3D = 0;
    Int16 showSection = 0;
    Int16 mainLines = 0;
    Int16 mainPen = 0;
    Int32 mainEvery = 0;  // every how many lines one is a main line
    Int16 useMeanLevel = 0;
    Int16 useMeanLevel2 = 0;
    double minDepth = 0.0;
    double meanLevel = 0.0;
    double meanLevel2 = 0.0;
    double maxDepth = 0.0;
    ColourTriple depthColour1 = {};
    ColourTriple depthColour2 = {};
    ColourTriple depthColour3 = {};
    ColourTriple depthColour4 = {};
    Int16 depthPen = 0;
    Int16 depthColourPen1 = 0;
    Int16 depthColourPen2 = 0;
    Int16 depthColourPen3 = 0;
    Int16 depthColourPen4 = 0;
    double editElementInfo = 0.0;  // the modify tool's remembered value
    Int16 editPointPen = 0;
    Int16 editConstraintPen = 0;
    Int32 editConstraintLineType = 0;
    Int32 editLayer = 0;
};

void CopyContourLineSettings(ContourLineSettings& target, const ContourLineSettings& source);

// Coloured areas projected on the terrain.
struct PaintSettings : SettingsRecord<PaintSettings> {
    PaintSettings() { Clear(); }
    void Clear();
    void SetDefaults();
    static const SettingsFieldTable kFields;
    enum FieldId : UInt16 {
        kShow2D = 0,
        kLayer = 1,
        kName = 2,
        kDistance = 3,
        kResolution = 4,
        kShowId = 5,
    };

    Int16 show2D = 0;
    Int32 layer = 0;
    TQ_String name;
    double distance = 0;  // offset above the terrain
    Int16 resolution = 0;
    Int16 showId = 0;
};

// The slope-range legend object.
struct SlopeRangeSettings : SettingsRecord<SlopeRangeSettings> {
    SlopeRangeSettings() { Clear(); }
    void Clear();
    void SetDefaults(const TQ_String& fontName);
    static const SettingsFieldTable kFields;
    enum FieldId : UInt16 {
        kRangeLimit1 = 0,
        kRangeLimit2 = 1,
        kRangeLimit3 = 2,
        kRangeLimit4 = 3,
        kRangeLimit5 = 4,
        kRangeLimit6 = 5,
        kRangeColour1 = 6,
        kRangeColour2 = 7,
        kRangeColour3 = 8,
        kRangeColour4 = 9,
        kRangeColour5 = 10,
        kRangeColour6 = 11,
        kRangeColour7 = 12,
        kShow3D = 13,
        kRaise = 14,
        kTextA = 15,
        kTextB = 16,
        kTextC = 17,
        kFont = 18,
        kTextSize = 19,
        kTextPen = 20,
        kFramePen = 21,
        kShowZeros = 22,
        kLayer = 23,
        kShow2D = 24,
    };

    Int16 rangeLimit1 = 0;  // 0 .. 5: upper slope limits
    Int16 rangeLimit2 = 0;
    Int16 rangeLimit3 = 0;
    Int16 rangeLimit4 = 0;
    Int16 rangeLimit5 = 0;
    Int16 rangeLimit6 = 0;
    Int16 rangeColour1 = 0;  // 6 .. 12: pens of the seven ranges
    Int16 rangeColour2 = 0;
    Int16 rangeColour3 = 0;
    Int16 rangeColour4 = 0;
    Int16 rangeColour5 = 0;
    Int16 rangeColour6 = 0;
    Int16 rangeColour7 = 0;
    Int16 show3D = 0;
    double raise = 0.0;
    TQ_String textA;
    TQ_String textB;
    TQ_String textC;
    TQ_String font;
    double textSize = 0.0;
    Int16 textPen = 0;
    Int16 framePen = 0;
    Int16 showZeros = 0;
    Int32 layer = 0;
    Int16 show2D = 0;  // 1 when cleared
};

void SetDefaultSlopeRangeSettings(SlopeRangeSettings& settings, const TQ_String& fontName);
void CopySlopeRangeSettings(SlopeRangeSettings& target, const SlopeRangeSettings& source);

// ---------------------------------------------------------------------------
// Road-like kinds.

struct RoadSettings : SettingsRecord<RoadSettings> {
    RoadSettings() { Clear(); }
    void Clear();
    void SetDefaults();
    static const SettingsFieldTable kFields;
    enum FieldId : UInt16 {
        kLayer = 0,
        kLeftCutAngle = 1,
        kRightCutAngle = 2,
        kLeftFillAngle = 3,
        kRightFillAngle = 4,
        kName = 5,
        kSurfaceMaterial = 6,
        kFillMaterial = 7,
        kCutMaterial = 8,
        kResolution = 9,
        kShow2D = 10,
        kPen2D = 11,
        kPen3D = 12,
        kObstacleShow2D = 13,
        kObstaclePen = 14,
        kObstacleLineType = 15,
        kCutDepth = 16,
        kFillDepth = 17,
        kCutExtension = 18,
        kFillExtension = 19,
    };

    Int32 layer = 0;
    double leftCutAngle = 0.0;
    double rightCutAngle = 0.0;
    double leftFillAngle = 0.0;
    double rightFillAngle = 0.0;
    TQ_String name;
    Int16 surfaceMaterial = 0;
    Int16 fillMaterial = 0;
    Int16 cutMaterial = 0;
    Int16 resolution = 0;
    Int16 show2D = 0;
    Int16 pen2D = 0;
    Int16 pen3D = 0;
    Int16 obstacleShow2D = 0;
    Int16 obstaclePen = 0;
    Int16 obstacleLineType = 0;
    double cutExtension = 0.0;
    double fillExtension = 0.0;
    double cutDepth = 0.0;
    double fillDepth = 0.0;
};

// The cross-sections drawn by the road object.
struct SectionSettings : SettingsRecord<SectionSettings> {
    SectionSettings() { Clear(); }
    void Clear();
    void SetDefaults(const TQ_String& fontName);
    static const SettingsFieldTable kFields;
    enum FieldId : UInt16 {
        kLayer = 0,
        kBottomLevel = 1,
        kStraightPen = 2,
        kCurvePen = 3,
        kTerrainPen = 4,
        kLeaderLineType = 5,
        kLeaderPen = 6,
        kGridLineType = 7,
        kGridPen = 8,
        kFont = 9,
        kTextSize = 10,
        kTextPen = 11,
        kShowPlan = 12,
        kShowLeft = 13,
        kShowRight = 14,
        kFlipLeft = 15,
        kFlipRight = 16,
    };

    Int32 layer = 0;
    double bottomLevel = 0.0;
    Int16 straightPen = 0;
    Int16 curvePen = 0;
    Int16 terrainPen = 0;
    Int16 leaderLineType = 0;
    Int16 leaderPen = 0;
    Int16 gridLineType = 0;
    Int16 gridPen = 0;
    TQ_String font;
    double textSize = 0.0;
    Int16 textPen = 0;
    Int16 showPlan = 0;
    Int16 showLeft = 0;
    Int16 showRight = 0;
    Int16 flipLeft = 0;
    Int16 flipRight = 0;
};

// The sidewalk; its width is GeneralSettings::sideWalkWidth.
struct SideWalkSettings : SettingsRecord<SideWalkSettings> {
    SideWalkSettings() { Clear(); }
    void Clear();
    void SetDefaults();
    static const SettingsFieldTable kFields;
    enum FieldId : UInt16 {
        kLayer = 0,
        kName = 1,
        kSurfaceMaterial = 2,
        kFillMaterial = 3,
        kCutMaterial = 4,
        kResolution = 5,
        kLength2 = 6,  // change flags only
        kThickness = 7,
        kShow2D = 8,
        kPen2D = 9,
        kPen3D = 10,
        kLeftSide = 11,
    };

    Int32 layer = 0;
    TQ_String name;
    Int16 surfaceMaterial = 0;
    Int16 fillMaterial = 0;
    Int16 cutMaterial = 0;
    Int16 resolution = 0;
    double thickness = 0.0;
    double length2 = 0.0;
    Int16 show2D = 0;
    Int16 pen2D = 0;
    Int16 pen3D = 0;
    Int16 leftSide = 0;  // 1 when cleared
};

// GetDouble also reads the track fields 20 and 21 as numbers; SetDouble
// leaves them alone.
struct RailwaySettings : SettingsRecord<RailwaySettings> {
    RailwaySettings() { Clear(); }
    void Clear();
    void SetDefaults();
    // Layer 1 and the obstacle display 0, 3, 5 after the preferences loaded.
    void ResetAfterLoad();
    const TQ_String& GetString(UInt16 id) const { return GetText(id); }
    void SetString(UInt16 id, const TQ_String& text) { SetText(id, text); }
    static const SettingsFieldTable kFields;
    enum FieldId : UInt16 {
        kLayer = 0,
        kLeftCutAngle = 1,
        kRightCutAngle = 2,
        kLeftFillAngle = 3,
        kRightFillAngle = 4,
        kName = 5,
        kRailMaterial = 6,
        kTieMaterial = 7,
        kSurfaceMaterial = 8,
        kFillMaterial = 9,
        kCutMaterial = 10,
        kResolution = 11,
        kShow2D = 12,
        kPen2D = 13,
        kPen3D = 14,
        kObstacleShow2D = 15,
        kObstaclePen = 16,
        kObstacleLineType = 17,
        kCutExtension = 18,
        kFillExtension = 19,
        kHasTrack = 20,
        kDoubleTrack = 21,
        kTrackGauge = 22,
        kTieDistance = 23,
        kLevelCrossing = 24,
    };

    Int32 layer = 0;
    double leftCutAngle = 0.0;
    double rightCutAngle = 0.0;
    double leftFillAngle = 0.0;
    double rightFillAngle = 0.0;
    TQ_String name;
    Int16 railMaterial = 0;
    Int16 tieMaterial = 0;
    Int16 surfaceMaterial = 0;
    Int16 fillMaterial = 0;
    Int16 cutMaterial = 0;
    Int16 resolution = 0;
    Int16 show2D = 0;
    Int16 pen2D = 0;
    Int16 pen3D = 0;
    Int16 obstacleShow2D = 0;
    Int16 obstaclePen = 0;
    Int16 obstacleLineType = 0;
    double cutExtension = 0.0;
    double fillExtension = 0.0;
    Int16 hasTrack = 0;
    Int16 doubleTrack = 0;
    double trackGauge = 0.0;
    double tieDistance = 0.0;
    Int16 levelCrossing = 0;
};

// SetDefaults leaves sizeA, profileIndex and ownArcResolution as they are.
struct DitchSettings : SettingsRecord<DitchSettings> {
    DitchSettings() { Clear(); }
    void Clear();
    void SetDefaults();
    static const SettingsFieldTable kFields;
    enum FieldId : UInt16 {
        kDitchKind = 0,
        kDitchValue = 1,
        kProfileFromUI = 2,
        kTopWidth = 3,
        kBottomWidth = 4,
        kDepth = 5,
        kLeftAngle = 6,
        kRightAngle = 7,
        kSizeA = 8,
        kWallThickness = 9,
        kProfileIndex = 10,
        kOffset1 = 11,
        kOffset2 = 12,
        kOffset3 = 13,
        kCurbPen = 14,
        kPen3D = 15,
        kSurfaceMaterial = 16,
        kCutMaterial = 17,
        kResolution = 18,
        kLayer = 19,
        kName = 20,
        kOwnArcResolution = 21,
        kArcResolution = 22,
    };

    Int16 ditchKind = 0;  // 1 the first form, else the second
    double ditchValue = 0.0;
    Int16 profileFromUI = 0;
    double topWidth = 0.0;
    double bottomWidth = 0.0;
    double depth = 0.0;
    Int16 sizeA = 0;  // the object's A size
    double leftAngle = 0.0;
    double rightAngle = 0.0;
    double wallThickness = 0.0;
    Int16 profileIndex = 0;
    Int16 curbPen = 0;
    Int16 pen3D = 0;
    Int16 surfaceMaterial = 0;
    Int16 cutMaterial = 0;
    Int16 resolution = 0;
    Int32 layer = 0;
    TQ_String name;
    double offset1 = 0.0;
    double offset2 = 0.0;
    double offset3 = 0.0;  // added to the ditch's base level
    Int16 ownArcResolution = 0;
    Int16 arcResolution = 0;
};

// SetDefaults leaves profileIndex as it is.
struct CurbSettings : SettingsRecord<CurbSettings> {
    CurbSettings() { Clear(); }
    void Clear();
    void SetDefaults();
    static const SettingsFieldTable kFields;
    enum FieldId : UInt16 {
        kProfileFromUI = 0,
        kProfileIndex = 1,
        kSurfaceMaterial = 2,
        kTopWidth = 3,
        kLeftAngle = 4,
        kRightAngle = 5,
        kHeight = 6,
        kCurbPen = 7,
        kPen3D = 8,
        kResolution = 9,
        kName = 10,
        kLayer = 11,
    };

    Int32 layer = 0;
    TQ_String name;
    Int16 curbValue1 = 0;
    Int16 surfaceMaterial = 0;
    Int16 curbValue2 = 0;
    Int16 profileIndex = 0;
    Int16 profileFromUI = 0;  // 1 when cleared
    Int16 resolution = 0;
    Int16 curbPen = 0;
    Int16 pen3D = 0;
    double curbLength = 0.0;
    double height = 0.0;
    double topWidth = 0.0;
    double leftAngle = 0.0;
    double rightAngle = 0.0;
};

// The gradient (slope) marker.
struct GradientSettings : SettingsRecord<GradientSettings> {
    GradientSettings() { Clear(); }
    void Clear();
    void SetDefaults();
    static const SettingsFieldTable kFields;
    enum FieldId : UInt16 {
        kTextColour = 0,
        kBold = 1,
        kItalic = 2,
        kUnderline = 3,
        kGradientValue = 4,
        kFontSize = 5,
        kLineColour = 6,
        kFormatUnit = 7,
        kLayer = 8,
        kName = 9,
        kDirectionX = 10,
        kDirectionY = 11,
        kSlope = 12,
    };

    Int32 layer = 0;
    TQ_String name;
    Int16 textColour = 0;  // 5 when cleared
    Int16 bold = 0;
    Int16 italic = 0;
    Int16 underline = 0;
    Int16 gradientValue = 0;
    Int16 fontSize = 0;    // 3 when cleared
    Int16 lineColour = 0;  // 5 when cleared
    Int16 formatUnit = 0;
    double directionX = 0.0;
    double directionY = 0.0;
    double slope = 0.0;
};

// ---------------------------------------------------------------------------
// Site kinds.

// The plateau and the sloped plateau.
struct DiggingSettings : SettingsRecord<DiggingSettings> {
    DiggingSettings() { Clear(); }
    void Clear();
    void SetDefaults();
    static const SettingsFieldTable kFields;
    enum FieldId : UInt16 {
        kSloped = 0,
        kLevel = 1,
        kLayer = 2,
        kCutAngle = 3,
        kFillAngle = 4,
        kName = 5,
        kTopMaterial = 6,
        kFillMaterial = 7,
        kCutMaterial = 8,
        kSlope = 9,
        kResolution = 10,
        kShow2D = 11,
        kPen2D = 12,
        kPen3D = 13,
        kObstacleShow2D = 14,
        kObstaclePen = 15,
        kObstacleLineType = 16,
        kCutExtension = 17,
        kFillExtension = 18,
    };

    Int16 sloped = 0;
    double level = 0.0;
    Int32 layer = 0;
    double cutAngle = 0.0;
    double fillAngle = 0.0;
    TQ_String name;
    Int16 topMaterial = 0;
    Int16 fillMaterial = 0;
    Int16 cutMaterial = 0;
    double slope = 0.0;
    Int16 resolution = 0;
    Int16 show2D = 0;
    Int16 pen2D = 0;
    Int16 pen3D = 0;
    Int16 obstacleShow2D = 0;
    Int16 obstaclePen = 0;
    Int16 obstacleLineType = 0;
    double cutExtension = 0.0;
    double fillExtension = 0.0;
};

// SetShort(kLayer) writes the 32-bit layer; GetShort(kLayer) reads 0.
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
    enum FieldId : UInt16 {
        kPen3D = 0,
        kMaterial = 1,
        kShowRoof = 2,
        kRoofAngle = 3,
        kRoofMaterial = 4,
        kFill = 5,
        kFillPen = 6,
        kFillBackgroundPen = 7,
        kPen2D = 8,
        kLayer = 9,
        kName = 10,
        kHeight = 11,
        kResolution = 12,
        kBuildingH = 13,
    };

    Int16 pen3D = 0;
    Int16 material = 0;
    Int16 showRoof = 0;
    double roofAngle = 0.0;
    Int16 roofMaterial = 0;
    Int16 fill = 0;
    Int16 fillPen = 0;
    Int16 fillBackgroundPen = 0;
    Int16 pen2D = 0;
    Int32 layer = 0;
    TQ_String name;
    double height = 0.0;  // negative: a depth below the base
    Int16 resolution = 0;
    double buildingH = 0.0;
};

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
    enum FieldId : UInt16 {
        kPen3D = 0,
        kMaterial = 1,
        kPen2D = 2,
        kLineType = 3,
        kFill = 4,
        kFillPen = 5,
        kFillBackgroundPen = 6,
        kShowFill = 7,
        kLayer = 8,
        kName = 9,
        kHeight = 10,
    };

    Int16 pen3D = 0;
    Int16 material = 0;
    Int32 lineType = 0;
    Int16 fill = 0;
    Int16 fillPen = 0;
    Int16 fillBackgroundPen = 0;
    Int16 pen2D = 0;
    Int32 layer = 0;
    Int16 showFill = 0;
    TQ_String name;
    double height = 0.0;  // negative: a depth below the base
};

struct WallSettings : SettingsRecord<WallSettings> {
    WallSettings() { Clear(); }
    void Clear();
    void SetDefaults();
    static const SettingsFieldTable kFields;
    enum FieldId : UInt16 {
        kPen3D = 0,
        kMaterial = 1,
        kThickness = 2,
        kPosition = 3,
        kFill = 4,
        kFillPen = 5,
        kFillBackgroundPen = 6,
        kPen2D = 7,
        kLayer = 8,
        kName = 9,
        kHeight = 10,
        kResolution = 11,
    };

    Int16 pen3D = 0;
    Int16 material = 0;
    double thickness = 0.0;
    TQ_String position;  // side of the path
    Int16 fill = 0;
    Int16 fillPen = 0;
    Int16 fillBackgroundPen = 0;
    Int16 pen2D = 0;
    Int32 layer = 0;
    TQ_String name;
    double height = 0.0;
    Int16 resolution = 0;
};

struct BridgeSettings : SettingsRecord<BridgeSettings> {
    BridgeSettings() { Clear(); }
    void Clear();
    void SetDefaults();
    // Copies the flagged fields (one flag per field id, the position text
    // included); the layer and name are not copied.
    static void CopyChangedFields(const UInt8* flags, BridgeSettings& target,
                                  const BridgeSettings& source);
    static const SettingsFieldTable kFields;
    enum FieldId : UInt16 {
        kPen3D = 0,
        kMaterial = 1,
        kRoadMaterial = 2,
        kSideWalkMaterial = 3,
        kRoadWidth = 4,
        kPosition = 5,
        kFill = 6,
        kFillPen = 7,
        kFillBackgroundPen = 8,
        kPen2D = 9,
        kLayer = 10,
        kName = 11,
        kThickness = 12,
        kSideWalkLeft = 13,
        kSideWalkRight = 14,
        kSideWalkWidthLeft = 15,
        kSideWalkThickLeft = 16,
        kSideWalkWidthRight = 17,
        kSideWalkThickRight = 18,
        kRailingLeft = 19,
        kRailingRight = 20,
        kRailway = 21,
        kDoubleTrack = 22,
        kTieDistance = 23,
        kTrackGauge = 24,
    };

    Int16 pen3D = 0;
    Int16 material = 0;
    Int16 roadMaterial = 0;
    Int16 sideWalkMaterial = 0;
    double roadWidth = 0.0;
    TQ_String position;
    Int16 fill = 0;
    Int16 fillPen = 0;
    Int16 fillBackgroundPen = 0;
    Int16 pen2D = 0;
    Int32 layer = 0;
    TQ_String name;
    double thickness = 0.0;  // of the deck
    Int16 sideWalkLeft = 0;
    Int16 sideWalkRight = 0;
    double sideWalkWidthLeft = 0.0;
    double sideWalkThickLeft = 0.0;
    double sideWalkWidthRight = 0.0;
    double sideWalkThickRight = 0.0;
    Int16 railingLeft = 0;
    Int16 railingRight = 0;
    Int16 railway = 0;
    Int16 doubleTrack = 0;
    double tieDistance = 0.0;
    double trackGauge = 0.0;
};

// The retaining wall; its thickness is GeneralSettings::retainingThickness.
struct ObstacleSettings : SettingsRecord<ObstacleSettings> {
    ObstacleSettings() { Clear(); }
    void Clear();
    void SetDefaults();
    static const SettingsFieldTable kFields;
    enum FieldId : UInt16 {
        kHeight = 0,
        kLeftAngle = 1,
        kRightAngle = 2,
        kPen3D = 3,
        kResolution = 4,
        kMaterial = 5,
        kPen2D = 6,
        kFill = 7,
        kFillPen = 8,
        kFillBackgroundPen = 9,
        kName = 10,
        kLayer = 11,
    };

    double height = 0.0;
    double leftAngle = 0.0;
    double rightAngle = 0.0;
    Int16 pen3D = 0;
    Int16 resolution = 0;
    Int16 material = 0;
    Int16 pen2D = 0;
    Int16 fill = 0;
    Int16 fillPen = 0;
    Int16 fillBackgroundPen = 0;
    TQ_String name;
    Int32 layer = 0;
};

// The level marker and the point marker share one record.
struct MarkerSettings : SettingsRecord<MarkerSettings> {
    MarkerSettings() { Clear(); }
    void Clear();
    void SetDefaults(const TQ_String& fontName);
    static const SettingsFieldTable kFields;
    enum FieldId : UInt16 {
        kMarkerFlag = 0,
        kLayer = 1,
        kType = 2,
        kSize = 3,
        kMarkerPen = 4,
        kTextAngle = 5,
        kTextPen = 6,
        kFont = 7,
        kTextSize = 8,
        kItalic = 9,
        kShowLevel = 10,
        kShowCode = 11,
        kShowComment = 12,
        kMarkerStep1 = 13,
        kMarkerStep2 = 14,
        kActive = 15,
    };

    Int16 markerFlag = 0;  // selects the tools' two ways of placing
    Int32 layer = 0;
    Int16 type = 0;  // symbol type
    double size = 0.0;
    Int16 markerPen = 0;
    double textAngle = 0.0;
    Int16 textPen = 0;
    TQ_String font;
    double textSize = 0.0;
    Int16 italic = 0;
    Int16 showLevel = 0;
    Int16 showCode = 0;
    Int16 showComment = 0;
    double markerStep1 = 0.0;
    double markerStep2 = 0.0;
    Int16 active = 0;
};
