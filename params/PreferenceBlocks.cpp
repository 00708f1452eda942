#include "params/PreferenceBlocks.h"

#include "params/ArrayTransfers.h"
#include "params/TransferSteps.h"

namespace {

// A block run in another mode than 0 or 1 reads without touching the record.
constexpr auto kCheck = TransferSteps::OtherModes::Check;

// The terrain parts show the triangles when the switch is on; the records
// keep 1 for "off" and another code for "on".
Int16 TriangleSwitch(Int16 code)
{
    return code != 1 ? 1 : 0;
}

Int16 Triangles2DCode(Int16 parameter)
{
    return parameter != 0 ? 2 : 1;
}

Int16 Triangles3DCode(Int16 parameter)
{
    return parameter == 0 ? 1 : 0;
}

// The bridge part counts its tracks; the record keeps a double-track flag.
Int16 BridgeTrackCount(Int16 doubleTrack)
{
    return doubleTrack == 1 ? 2 : 1;
}

Int16 BridgeDoubleTrack(Int16 trackCount)
{
    return trackCount == 2 ? 1 : 0;
}

// The preference column of a kind's field list (SettingsRecords.h), one
// value type a form; Move takes each field through its parameter.
struct NoPref {};
struct Pref {
    Int32 index;
};
struct FontPref {
    Int32 index;
};
struct CodedPref {
    Int32 index;
    TransferSteps::Coding toParameter;
    TransferSteps::Coding toField;
};
// Written by the general block only.
struct ReadOnlyPref {
    Int32 index;
};
// Read into the field and into a second one.
struct AlsoIntoPref {
    Int32 index;
    double* also;
};
// Written as 0 and read for nothing.
struct ZeroPref {
    Int32 index;
};
// No parameter; a read sets 0.
struct ReadZeroPref {};

// The preference column's forms as the values Move takes.
// clang-format off
#define LV_PREF_NoPref NoPref{}
#define LV_PREF_Pref(n) Pref{n}
#define LV_PREF_Font(n) FontPref{n}
#define LV_PREF_Coded(n, toParameter, toField) CodedPref{n, toParameter, toField}
#define LV_PREF_ReadOnly(n) ReadOnlyPref{n}
#define LV_PREF_AlsoInto(n, member) AlsoIntoPref{n, &r.member}
#define LV_PREF_Zero(n) ZeroPref{n}
#define LV_PREF_ReadZero ReadZeroPref{}
#define LV_PREF_STEP(role, Type, member, Id, number, value, pref) Move(t, LV_PREF_##pref, r.member);
// clang-format on

template <class Field>
void Move(TransferSteps&, NoPref, Field&)
{
}

void Move(TransferSteps& t, Pref p, Int16& field)
{
    t.Short(p.index, field);
}

void Move(TransferSteps& t, Pref p, Int32& field)
{
    t.Int(p.index, field);
}

void Move(TransferSteps& t, Pref p, double& field)
{
    t.Double(p.index, field);
}

void Move(TransferSteps& t, Pref p, TQ_String& field)
{
    t.Text(p.index, field);
}

void Move(TransferSteps& t, FontPref p, TQ_String& field)
{
    t.Font(p.index, field);
}

void Move(TransferSteps& t, CodedPref p, Int16& field)
{
    t.Coded(p.index, field, p.toParameter, p.toField);
}

void Move(TransferSteps& t, ReadOnlyPref p, Int16& field)
{
    t.ReadShort(p.index, field);
}

void Move(TransferSteps& t, AlsoIntoPref p, double& field)
{
    t.Double(p.index, field, p.also);
}

template <class Field>
void Move(TransferSteps& t, ZeroPref p, Field&)
{
    t.ZeroShort(p.index);
}

void Move(TransferSteps& t, ReadZeroPref, Int16& field)
{
    t.ReadsAs(field, 0);
}

}  // namespace

// A kind's block: its fields in list order, then any steps the list cannot
// say.
// clang-format off
#define LV_PREF_BLOCK(Name, Record, LIST, ...)       \
    bool Name(PrefsLP& view, Record& r, UInt16 mode) \
    {                                                \
        TransferSteps t(view, mode, kCheck);         \
        LIST(LV_PREF_STEP)                           \
        __VA_OPT__(__VA_ARGS__;)                     \
        return t.Finish();                           \
    }
// clang-format on

LV_PREF_BLOCK(TransferPointPrefs, PointSettings, LV_POINT_SETTINGS)
LV_PREF_BLOCK(TransferConstraintPrefs, ConstraintSettings, LV_CONSTRAINT_SETTINGS)
LV_PREF_BLOCK(TransferOutlinePrefs, OutlineSettings, LV_OUTLINE_SETTINGS)
// The four depth colours are one array parameter.
LV_PREF_BLOCK(TransferContourLinePrefs, ContourLineSettings, LV_CONTOUR_LINE_SETTINGS,
              t.Colours(TransferDepthColourPrefs, view, r.depthColour1, r.depthColour2,
                        r.depthColour3, r.depthColour4))
LV_PREF_BLOCK(TransferTerrainPrefs, TerrainSettingsHead, LV_TERRAIN_SETTINGS)
LV_PREF_BLOCK(TransferDiggingPrefs, DiggingSettings, LV_DIGGING_SETTINGS)
LV_PREF_BLOCK(TransferRoadPrefs, RoadSettings, LV_ROAD_SETTINGS)
LV_PREF_BLOCK(TransferSectionPrefs, SectionSettings, LV_SECTION_SETTINGS)
LV_PREF_BLOCK(TransferSideWalkPrefs, SideWalkSettings, LV_SIDE_WALK_SETTINGS)
LV_PREF_BLOCK(TransferBasinPrefs, BasinSettings, LV_BASIN_SETTINGS)
LV_PREF_BLOCK(TransferBuildingPrefs, BuildingSettings, LV_BUILDING_SETTINGS)
LV_PREF_BLOCK(TransferPaintPrefs, PaintSettings, LV_PAINT_SETTINGS)
LV_PREF_BLOCK(TransferWallPrefs, WallSettings, LV_WALL_SETTINGS)
LV_PREF_BLOCK(TransferObstaclePrefs, ObstacleSettings, LV_OBSTACLE_SETTINGS)
LV_PREF_BLOCK(TransferMarkerPrefs, MarkerSettings, LV_MARKER_SETTINGS)
LV_PREF_BLOCK(TransferSlopeRangePrefs, SlopeRangeSettings, LV_SLOPE_RANGE_SETTINGS)
LV_PREF_BLOCK(TransferBridgePrefs, BridgeSettings, LV_BRIDGE_SETTINGS)
LV_PREF_BLOCK(TransferDitchPrefs, DitchSettings, LV_DITCH_SETTINGS)
LV_PREF_BLOCK(TransferCurbPrefs, CurbSettings, LV_CURB_SETTINGS)
LV_PREF_BLOCK(TransferRailwayPrefs, RailwaySettings, LV_RAILWAY_SETTINGS)
LV_PREF_BLOCK(TransferGradientPrefs, GradientSettings, LV_GRADIENT_SETTINGS)
LV_PREF_BLOCK(TransferGeneralPrefs, GeneralSettings, LV_GENERAL_SETTINGS)
