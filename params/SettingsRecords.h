// The settings record of every element kind: plain records of numbers and
// texts that tools copy, show in their dialogs and move to the parameters of
// the objects they place or to the preferences.
//
// Each record answers typed accessors by field id (GetInt, GetDouble,
// GetShort, GetText and the four setters). An id that the record does not
// know for that type reads 0, 0.0 or the shared empty text and is ignored on
// writing. 16-bit fields are read zero-extended.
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
// General and surface kinds. Field ids in the comments.

// Values several kinds share, and a few remembered dialog choices.
struct GeneralSettings : SettingsRecord<GeneralSettings> {
    GeneralSettings() { Clear(); }
    void Clear();
    void SetDefaults();
    static const SettingsFieldTable kFields;

    Int16 deleteFlag = 0;           // 0
    Int16 obstacleShow2D = 0;       // 1
    Int16 obstaclePen = 0;          // 2
    Int16 obstacleLineType = 0;     // 3
    double sideWalkWidth = 0.0;     // 4
    double roadWidth = 0.0;         // 5, road and railway
    double retainingThickness = 0;  // 6
    Int16 paintMaterial = 0;        // 7
    double paintDistance = 0.0;     // 8
    double cameraValue = 0.0;       // 9
    TQ_String worksheetId;          // 10, of the SOSI 2D import
    TQ_String worksheetName;        // 11
    Int16 sosiPen = 0;              // 12
    Int16 sosiValue = 0;            // 13
    Int16 roadDialogChoice = 0;     // 14, 1 to 3
    Int16 railwayDialogChoice = 0;  // 15, 1 to 3
};

// Attributes of created survey points; the file readers keep a copy.
struct PointSettings : SettingsRecord<PointSettings> {
    PointSettings() { Clear(); }
    void Clear();
    void SetDefaults(Int16 pointPen);
    static const SettingsFieldTable kFields;

    Int16 pen = 0;      // 0
    Int32 layer = 0;    // 1
    TQ_String name;     // 2, the point code
    Int32 counter = 0;  // number of the next point
    double value = 0;   // 5
    TQ_String text;     // 4
};

void SetDefaultPointSettings(PointSettings& settings, Int16 pen = 4);

struct ConstraintSettings : SettingsRecord<ConstraintSettings> {
    ConstraintSettings() { Clear(); }
    void Clear();
    void SetDefaults();
    static const SettingsFieldTable kFields;

    Int16 pen = 0;       // 0
    Int32 lineType = 0;  // 1
    Int32 layer = 0;     // 2
};

// The terrain outline.
struct OutlineSettings : SettingsRecord<OutlineSettings> {
    OutlineSettings() { Clear(); }
    void Clear();
    void SetDefaults();
    static const SettingsFieldTable kFields;

    Int16 pen = 0;                // 0
    Int16 fillPen = 0;            // 1
    Int16 fillBackgroundPen = 0;  // 2
    Int32 fill = 0;               // 3
    Int32 lineType = 0;           // 4
    Int32 layer = 0;              // 5
    TQ_String name;               // 6
};

// The settings fields of the terrain mesh: what the application data keeps
// and the preferences store. The terrain tools' working record extends it.
struct TerrainSettingsHead : SettingsRecord<TerrainSettingsHead> {
    TerrainSettingsHead() { ClearHead(); }
    // Every number 0, the name the empty text.
    void ClearHead();
    void SetDefaults();
    static const SettingsFieldTable kFields;

    Int32 lineType = 0;           // 0
    Int16 contourPen = 0;         // 1
    Int16 ridgePen = 0;           // 2
    Int16 show2DTriangles = 0;    // 3
    Int16 fill = 0;               // 4
    Int16 fillPen = 0;            // 5
    Int16 fillBackgroundPen = 0;  // 6
    Int16 fillContourPen = 0;     // 7
    Int32 topMaterial = 0;        // 8
    Int32 sideMaterial = 0;       // 9
    Int32 bottomMaterial = 0;     // 10
    Int16 show3DTriangles = 0;    // 11
    TQ_String name;               // 12
    Int32 layer = 0;              // 13
    Int32 terrainBM = 0;          // 14, the mesh value after its line type
    Int16 overrideMaterials = 0;  // 15, 0 to 3
    Int16 overrideTop = 0;        // 16
    Int16 overrideSide = 0;       // 17
    Int16 overrideBottom = 0;     // 18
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
    // Ids 18 to 21; another id reads black and writes nothing.
    ColourTriple GetColor(UInt16 id) const;
    void SetColor(UInt16 id, const ColourTriple& colour);
    static const SettingsFieldTable kFields;

    double minLevel = 0.0;           // 0
    double maxLevel = 0.0;           // 1
    double step = 0.0;               // 2
    Int32 layer = 0;                 // 3
    Int32 lineType = 0;              // 4
    Int16 pen = 0;                   // 5
    Int16 show2D = 0;                // 6
    Int16 show3D = 0;                // 7
    Int16 showSection = 0;           // 8
    Int16 mainLines = 0;             // 9
    Int16 mainPen = 0;               // 10
    Int32 mainEvery = 0;             // every how many lines one is a main line
    Int16 useMeanLevel = 0;          // 12
    Int16 useMeanLevel2 = 0;         // 13
    double minDepth = 0.0;           // 14
    double meanLevel = 0.0;          // 15
    double meanLevel2 = 0.0;         // 16
    double maxDepth = 0.0;           // 17
    ColourTriple depthColour1 = {};  // 18
    ColourTriple depthColour2 = {};  // 19
    ColourTriple depthColour3 = {};  // 20
    ColourTriple depthColour4 = {};  // 21
    Int16 depthPen = 0;              // 22
    Int16 depthColourPen1 = 0;       // 26
    Int16 depthColourPen2 = 0;       // 23
    Int16 depthColourPen3 = 0;       // 25
    Int16 depthColourPen4 = 0;       // 24
    double editElementInfo = 0.0;    // the modify tool's remembered value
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

    Int16 show2D = 0;      // 0
    Int32 layer = 0;       // 1
    TQ_String name;        // 2
    double distance = 0;   // 3, offset above the terrain
    Int16 resolution = 0;  // 4
    Int16 showId = 0;      // 5
};

// The slope-range legend object.
struct SlopeRangeSettings : SettingsRecord<SlopeRangeSettings> {
    SlopeRangeSettings() { Clear(); }
    void Clear();
    void SetDefaults(const TQ_String& fontName);
    static const SettingsFieldTable kFields;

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
    Int16 show3D = 0;       // 13
    double raise = 0.0;     // 14
    TQ_String textA;        // 15
    TQ_String textB;        // 16
    TQ_String textC;        // 17
    TQ_String font;         // 18
    double textSize = 0.0;  // 19
    Int16 textPen = 0;      // 20
    Int16 framePen = 0;     // 21
    Int16 showZeros = 0;    // 22
    Int32 layer = 0;        // 23
    Int16 show2D = 0;       // 24, 1 when cleared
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

    Int32 layer = 0;              // 0
    double leftCutAngle = 0.0;    // 1
    double rightCutAngle = 0.0;   // 2
    double leftFillAngle = 0.0;   // 3
    double rightFillAngle = 0.0;  // 4
    TQ_String name;               // 5
    Int16 surfaceMaterial = 0;    // 6
    Int16 fillMaterial = 0;       // 7
    Int16 cutMaterial = 0;        // 8
    Int16 resolution = 0;         // 9
    Int16 show2D = 0;             // 10
    Int16 pen2D = 0;              // 11
    Int16 pen3D = 0;              // 12
    Int16 obstacleShow2D = 0;     // 13
    Int16 obstaclePen = 0;        // 14
    Int16 obstacleLineType = 0;   // 15
    double cutExtension = 0.0;    // 18
    double fillExtension = 0.0;   // 19
    double cutDepth = 0.0;        // 16
    double fillDepth = 0.0;       // 17
};

// The cross-sections drawn by the road object.
struct SectionSettings : SettingsRecord<SectionSettings> {
    SectionSettings() { Clear(); }
    void Clear();
    void SetDefaults(const TQ_String& fontName);
    static const SettingsFieldTable kFields;

    Int32 layer = 0;           // 0
    double bottomLevel = 0.0;  // 1
    Int16 straightPen = 0;     // 2
    Int16 curvePen = 0;        // 3
    Int16 terrainPen = 0;      // 4
    Int16 leaderLineType = 0;  // 5
    Int16 leaderPen = 0;       // 6
    Int16 gridLineType = 0;    // 7
    Int16 gridPen = 0;         // 8
    TQ_String font;            // 9
    double textSize = 0.0;     // 10
    Int16 textPen = 0;         // 11
    Int16 showPlan = 0;        // 12
    Int16 showLeft = 0;        // 13
    Int16 showRight = 0;       // 14
    Int16 flipLeft = 0;        // 15
    Int16 flipRight = 0;       // 16
};

// The sidewalk; its width is GeneralSettings::sideWalkWidth.
struct SideWalkSettings : SettingsRecord<SideWalkSettings> {
    SideWalkSettings() { Clear(); }
    void Clear();
    void SetDefaults();
    static const SettingsFieldTable kFields;

    Int32 layer = 0;            // 0
    TQ_String name;             // 1
    Int16 surfaceMaterial = 0;  // 2
    Int16 fillMaterial = 0;     // 3
    Int16 cutMaterial = 0;      // 4
    Int16 resolution = 0;       // 5
    double thickness = 0.0;
    double length2 = 0.0;
    Int16 show2D = 0;    // 8
    Int16 pen2D = 0;     // 9
    Int16 pen3D = 0;     // 10
    Int16 leftSide = 0;  // 11, 1 when cleared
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

    Int32 layer = 0;              // 0
    double leftCutAngle = 0.0;    // 1
    double rightCutAngle = 0.0;   // 2
    double leftFillAngle = 0.0;   // 3
    double rightFillAngle = 0.0;  // 4
    TQ_String name;               // 5
    Int16 railMaterial = 0;       // 6
    Int16 tieMaterial = 0;        // 7
    Int16 surfaceMaterial = 0;    // 8
    Int16 fillMaterial = 0;       // 9
    Int16 cutMaterial = 0;        // 10
    Int16 resolution = 0;         // 11
    Int16 show2D = 0;             // 12
    Int16 pen2D = 0;              // 13
    Int16 pen3D = 0;              // 14
    Int16 obstacleShow2D = 0;     // 15
    Int16 obstaclePen = 0;        // 16
    Int16 obstacleLineType = 0;   // 17
    double cutExtension = 0.0;    // 18
    double fillExtension = 0.0;   // 19
    Int16 hasTrack = 0;           // 20
    Int16 doubleTrack = 0;        // 21
    double trackGauge = 0.0;      // 22
    double tieDistance = 0.0;     // 23
    Int16 levelCrossing = 0;      // 24
};

// SetDefaults leaves sizeA, profileIndex and ownArcResolution as they are.
struct DitchSettings : SettingsRecord<DitchSettings> {
    DitchSettings() { Clear(); }
    void Clear();
    void SetDefaults();
    static const SettingsFieldTable kFields;

    Int16 ditchKind = 0;         // 0, 1 the first form, else the second
    double ditchValue = 0.0;     // 1
    Int16 profileFromUI = 0;     // 2
    double topWidth = 0.0;       // 3
    double bottomWidth = 0.0;    // 4
    double depth = 0.0;          // 5
    Int16 sizeA = 0;             // 8, the object's A size
    double leftAngle = 0.0;      // 6
    double rightAngle = 0.0;     // 7
    double wallThickness = 0.0;  // 9
    Int16 profileIndex = 0;      // 10
    Int16 curbPen = 0;           // 14
    Int16 pen3D = 0;             // 15
    Int16 surfaceMaterial = 0;   // 16
    Int16 cutMaterial = 0;       // 17
    Int16 resolution = 0;        // 18
    Int32 layer = 0;             // 19
    TQ_String name;              // 20
    double offset1 = 0.0;        // 11
    double offset2 = 0.0;        // 12
    double offset3 = 0.0;        // 13, added to the ditch's base level
    Int16 ownArcResolution = 0;  // 21
    Int16 arcResolution = 0;     // 22
};

// SetDefaults leaves profileIndex as it is.
struct CurbSettings : SettingsRecord<CurbSettings> {
    CurbSettings() { Clear(); }
    void Clear();
    void SetDefaults();
    static const SettingsFieldTable kFields;

    Int32 layer = 0;  // 11
    TQ_String name;   // 10
    Int16 curbValue1 = 0;
    Int16 surfaceMaterial = 0;  // 2
    Int16 curbValue2 = 0;
    Int16 profileIndex = 0;   // 1
    Int16 profileFromUI = 0;  // 0, 1 when cleared
    Int16 resolution = 0;     // 9
    Int16 curbPen = 0;        // 7
    Int16 pen3D = 0;          // 8
    double curbLength = 0.0;
    double height = 0.0;      // 6
    double topWidth = 0.0;    // 3
    double leftAngle = 0.0;   // 4
    double rightAngle = 0.0;  // 5
};

// The gradient (slope) marker.
struct GradientSettings : SettingsRecord<GradientSettings> {
    GradientSettings() { Clear(); }
    void Clear();
    void SetDefaults();
    static const SettingsFieldTable kFields;

    Int32 layer = 0;          // 8
    TQ_String name;           // 9
    Int16 textColour = 0;     // 0, 5 when cleared
    Int16 bold = 0;           // 1
    Int16 italic = 0;         // 2
    Int16 underline = 0;      // 3
    Int16 gradientValue = 0;  // 4
    Int16 fontSize = 0;       // 5, 3 when cleared
    Int16 lineColour = 0;     // 6, 5 when cleared
    Int16 formatUnit = 0;     // 7
    double directionX = 0.0;  // 10
    double directionY = 0.0;  // 11
    double slope = 0.0;       // 12
};

// ---------------------------------------------------------------------------
// Site kinds.

// The plateau and the sloped plateau.
struct DiggingSettings : SettingsRecord<DiggingSettings> {
    DiggingSettings() { Clear(); }
    void Clear();
    void SetDefaults();
    static const SettingsFieldTable kFields;

    Int16 sloped = 0;            // 0
    double level = 0.0;          // 1
    Int32 layer = 0;             // 2
    double cutAngle = 0.0;       // 3
    double fillAngle = 0.0;      // 4
    TQ_String name;              // 5
    Int16 topMaterial = 0;       // 6
    Int16 fillMaterial = 0;      // 7
    Int16 cutMaterial = 0;       // 8
    double slope = 0.0;          // 9
    Int16 resolution = 0;        // 10
    Int16 show2D = 0;            // 11
    Int16 pen2D = 0;             // 12
    Int16 pen3D = 0;             // 13
    Int16 obstacleShow2D = 0;    // 14
    Int16 obstaclePen = 0;       // 15
    Int16 obstacleLineType = 0;  // 16
    double cutExtension = 0.0;   // 17
    double fillExtension = 0.0;  // 18
};

// SetShort(9) writes the 32-bit layer; GetShort(9) reads 0.
struct BuildingSettings : SettingsRecord<BuildingSettings> {
    BuildingSettings() { Clear(); }
    void Clear();
    void SetDefaults();
    // Layer 1, height 9.0 and buildingH 0.0 after the preferences loaded.
    void ResetAfterLoad();
    void Assign(const BuildingSettings& other) { *this = other; }
    // Copies the fields whose flag is set among ids 0 to 8 and 11 to 13;
    // flags holds one entry per id 0 to 13. Layer and name stay.
    static void CopyChangedFields(const UInt8* flags, BuildingSettings& target,
                                  const BuildingSettings& source);
    static const SettingsFieldTable kFields;

    Int16 pen3D = 0;              // 0
    Int16 material = 0;           // 1
    Int16 showRoof = 0;           // 2
    double roofAngle = 0.0;       // 3
    Int16 roofMaterial = 0;       // 4
    Int16 fill = 0;               // 5
    Int16 fillPen = 0;            // 6
    Int16 fillBackgroundPen = 0;  // 7
    Int16 pen2D = 0;              // 8
    Int32 layer = 0;              // 9
    TQ_String name;               // 10
    double height = 0.0;          // 11, negative: a depth below the base
    Int16 resolution = 0;         // 12
    double buildingH = 0.0;       // 13
};

struct BasinSettings : SettingsRecord<BasinSettings> {
    BasinSettings() { Clear(); }
    void Clear();
    void SetDefaults();
    // Layer 1, showFill 1 and material 28 after the preferences loaded.
    void ResetAfterLoad();
    void Assign(const BasinSettings& other) { *this = other; }
    // Copies the flagged fields among 0, 1, 2, 4-7 and 10 (one flag per id
    // 0 to 10); the line type, layer and name go by the element record.
    static void CopyChangedFields(const UInt8* flags, BasinSettings& target,
                                  const BasinSettings& source);
    // A cleared record with -1 in the layer (id 8) and the line type (id 3)
    // when they are flagged.
    static void BuildElementMask(const UInt8* flags, API_Element& mask);
    static const SettingsFieldTable kFields;

    Int16 pen3D = 0;              // 0
    Int16 material = 0;           // 1
    Int32 lineType = 0;           // 3
    Int16 fill = 0;               // 4
    Int16 fillPen = 0;            // 5
    Int16 fillBackgroundPen = 0;  // 6
    Int16 pen2D = 0;              // 2
    Int32 layer = 0;              // 8
    Int16 showFill = 0;           // 7
    TQ_String name;               // 9
    double height = 0.0;          // 10, negative: a depth below the base
};

struct WallSettings : SettingsRecord<WallSettings> {
    WallSettings() { Clear(); }
    void Clear();
    void SetDefaults();
    static const SettingsFieldTable kFields;

    Int16 pen3D = 0;              // 0
    Int16 material = 0;           // 1
    double thickness = 0.0;       // 2
    TQ_String position;           // 3, side of the path
    Int16 fill = 0;               // 4
    Int16 fillPen = 0;            // 5
    Int16 fillBackgroundPen = 0;  // 6
    Int16 pen2D = 0;              // 7
    Int32 layer = 0;              // 8
    TQ_String name;               // 9
    double height = 0.0;          // 10
    Int16 resolution = 0;         // 11
};

struct BridgeSettings : SettingsRecord<BridgeSettings> {
    BridgeSettings() { Clear(); }
    void Clear();
    void SetDefaults();
    // Copies the flagged fields among 0-9 and 12-24 (one flag per id 0 to
    // 24, the position text included); the layer and name are not copied.
    static void CopyChangedFields(const UInt8* flags, BridgeSettings& target,
                                  const BridgeSettings& source);
    static const SettingsFieldTable kFields;

    Int16 pen3D = 0;                  // 0
    Int16 material = 0;               // 1
    Int16 roadMaterial = 0;           // 2
    Int16 sideWalkMaterial = 0;       // 3
    double roadWidth = 0.0;           // 4
    TQ_String position;               // 5
    Int16 fill = 0;                   // 6
    Int16 fillPen = 0;                // 7
    Int16 fillBackgroundPen = 0;      // 8
    Int16 pen2D = 0;                  // 9
    Int32 layer = 0;                  // 10
    TQ_String name;                   // 11
    double thickness = 0.0;           // 12, of the deck
    Int16 sideWalkLeft = 0;           // 13
    Int16 sideWalkRight = 0;          // 14
    double sideWalkWidthLeft = 0.0;   // 15
    double sideWalkThickLeft = 0.0;   // 16
    double sideWalkWidthRight = 0.0;  // 17
    double sideWalkThickRight = 0.0;  // 18
    Int16 railingLeft = 0;            // 19
    Int16 railingRight = 0;           // 20
    Int16 railway = 0;                // 21
    Int16 doubleTrack = 0;            // 22
    double tieDistance = 0.0;         // 23
    double trackGauge = 0.0;          // 24
};

// The retaining wall; its thickness is GeneralSettings::retainingThickness.
struct ObstacleSettings : SettingsRecord<ObstacleSettings> {
    ObstacleSettings() { Clear(); }
    void Clear();
    void SetDefaults();
    static const SettingsFieldTable kFields;

    double height = 0.0;          // 0
    double leftAngle = 0.0;       // 1
    double rightAngle = 0.0;      // 2
    Int16 pen3D = 0;              // 3
    Int16 resolution = 0;         // 4
    Int16 material = 0;           // 5
    Int16 pen2D = 0;              // 6
    Int16 fill = 0;               // 7
    Int16 fillPen = 0;            // 8
    Int16 fillBackgroundPen = 0;  // 9
    TQ_String name;               // 10
    Int32 layer = 0;              // 11
};

// The level marker and the point marker share one record.
struct MarkerSettings : SettingsRecord<MarkerSettings> {
    MarkerSettings() { Clear(); }
    void Clear();
    void SetDefaults(const TQ_String& fontName);
    static const SettingsFieldTable kFields;

    Int16 markerFlag = 0;      // 0, selects the tools' two ways of placing
    Int32 layer = 0;           // 1
    Int16 type = 0;            // 2, symbol type
    double size = 0.0;         // 3
    Int16 markerPen = 0;       // 4
    double textAngle = 0.0;    // 5
    Int16 textPen = 0;         // 6
    TQ_String font;            // 7
    double textSize = 0.0;     // 8
    Int16 italic = 0;          // 9
    Int16 showLevel = 0;       // 10
    Int16 showCode = 0;        // 11
    Int16 showComment = 0;     // 12
    double markerStep1 = 0.0;  // 13
    double markerStep2 = 0.0;  // 14
    Int16 active = 0;          // 15
};
