/*
 * Maps the small indices that the parameter accessors take to the parameter names of each kind of
 * part. The accessors in BaseLP call GetParamName virtually; an override looks in its class's own
 * table through OwnName and passes an index it lacks to a base class. Element views place their
 * names from 43, above the shared ones of BaseIDLP, while the localizator, marker and slope range
 * views start at 3 and fall back directly to BaseLP. No records are touched here and there is no
 * changing state, so a wrong entry shows up only when an accessor reaches the wrong parameter or
 * finds none.
 */
#include "params/ElementLPs.h"

#include <cstddef>

namespace {

// One past the last shared index, 42. It has to move together with the size of the shared table in
// BaseLP.
constexpr Int32 kFirstElementIndex = 43;
// Follows "A", "B" and "ZZYZX" at 0 to 2. Views that start here have no shared names, so index 3
// is "tipo" for a marker but "IDresult" for an element.
constexpr Int32 kFirstPartIndex = 3;

// The name of index in a table whose first entry stands for index first, or
// null when the table has no entry for it.
template <size_t N>
const char* OwnName(const char* const (&names)[N], Int32 first, Int32 index)
{
    // Testing the lower bound first also keeps the subtraction from overflowing on a very negative
    // index. N comes from the table itself, so a name added at the end needs no count changed.
    // With the four wall names and first 43, index 46 gives entry 3 and 47 gives null.
    if (index < first || index - first >= Int32(N)) return nullptr;
    return names[index - first];
}

// In this and the following tables the order is the contract: callers pass numbers, and the index
// is the entry's position plus the table's first index. The numbers at the line ends are not
// checked by the compiler, so new names belong at the end.
constexpr const char* kBasinBuilderNames[] = {
    "livello",     // 43
    "mesh_level",  // 44
};

// 43 repeats the shared 27: both address the one outline parameter.
constexpr const char* kBasinNames[] = {
    "perimetro_base",  // 43
    "show_fill",       // 44
    "retino",          // 45
    "negative_level",  // 46
    "language",        // 47
};

// Bind makes the search match case, so spellings have to stay exactly as they are, including the
// differing capitals in "sidewalkWidthOnLeft" and "sideWalkThickOnLeft".
constexpr const char* kBridgeNames[] = {
    "BridgeSurface",         // 43
    "roadWidth",             // 44
    "posizione",             // 45
    "retino",                // 46
    "bridgeThick",           // 47
    "bSidewalkOnLeft",       // 48
    "bSidewalkOnRight",      // 49
    "sidewalkWidthOnLeft",   // 50
    "sideWalkThickOnLeft",   // 51
    "sidewalkWidthOnRight",  // 52
    "sideWalkThickOnRight",  // 53
    "RoadSurface",           // 54
    "SidewalkSurface",       // 55
    "bRailingOnLeft",        // 56
    "bRailingOnRight",       // 57
    "bRailroad",             // 58
    "num_track",             // 59
    "DistTie",               // 60
    "GaugeTrack",            // 61
};

// An index has meaning only together with its view: "retino" is 47 here, 46 for a bridge and 45
// for a basin.
constexpr const char* kBuildingNames[] = {
    "mat_oggetto",     // 43
    "mostra_falda",    // 44
    "angolo_falda",    // 45
    "mat_falda",       // 46
    "retino",          // 47
    "negative_level",  // 48
    "acca_palazzo",    // 49
};

// The shared names remain reachable beneath these: index 28 gives "quota_minima", a different
// parameter from "quota_min_depth" at 44.
constexpr const char* kContourLineNames[] = {
    "passo",              // 43
    "quota_min_depth",    // 44
    "quota_max_depth",    // 45
    "main_secondary",     // 46
    "penna_1",            // 47
    "penna_2",            // 48
    "passo_main",         // 49
    "scarpate",           // 50
    "contour_line",       // 51
    "gradiente",          // 52
    "usa_quota_media",    // 53
    "usa_quota_media_2",  // 54
    "rgb_colore",         // 55
    "quota_media",        // 56
    "quota_media_2",      // 57
    "penna_depth",        // 58
    "colore_1",           // 59
    "colore_2",           // 60
    "colore_3",           // 61
    "colore_4",           // 62
    "show_section",       // 63
    "BB_coor",            // 64
    "flag_2d",            // 65
    "flag_3d",            // 66
    "auto_update",        // 67
    "quantita",           // 68
    "identificatori",     // 69
    "language",           // 70
};

// 54 repeats the shared 34.
constexpr const char* kCurbNames[] = {
    "bHidden",        // 43
    "bUIProfile",     // 44
    "myProfileIdx",   // 45
    "material_surf",  // 46
    "xTopGeom",       // 47
    "angleLeft",      // 48
    "angleRight",     // 49
    "yGeom",          // 50
    "pen_curb",       // 51
    "pen_3d",         // 52
    "iResolution",    // 53
    "resol_arco",     // 54
};

// One table serves sloped and unsloped parts. The slope names keep their places for both, so
// "language" is at 50 either way.
constexpr const char* kDiggingNames[] = {
    "slope_angle_cut",   // 43
    "slope_angle_fill",  // 44
    "livello",           // 45
    "slope_direction",   // 46, sloped part only
    "slope",             // 47, sloped part only
    "X_origo",           // 48, sloped part only
    "Y_origo",           // 49, sloped part only
    "language",          // 50
};
// These bounds must follow the positions of "slope_direction" (entry 3, so 46) and "Y_origo"
// (entry 6, so 49). Moving either name without them would block the wrong indices on unsloped
// parts.
constexpr Int32 kFirstSlopeIndex = 46;
constexpr Int32 kLastSlopeIndex = 49;

// 58 repeats the shared 41 and 60 the shared 34.
constexpr const char* kDitchNames[] = {
    "bUIProfile",        // 43
    "myProfileIdx",      // 44
    "material_surf",     // 45
    "material_cut",      // 46
    "xTopGeom",          // 47
    "xBotGeom",          // 48
    "yGeom",             // 49
    "xTopCutGeom",       // 50
    "xBotCutGeom",       // 51
    "yCutGeom",          // 52
    "copperAngleLeft",   // 53
    "copperAngleRight",  // 54
    "wallThicness",      // 55
    "pen_curb",          // 56
    "pen_3d",            // 57
    "onlyFloorPlan",     // 58
    "iResolution",       // 59
    "resol_arco",        // 60
};

constexpr const char* kGradientNames[] = {
    "lv_slope",            // 43
    "lv_line_color",       // 44
    "lv_text_color",       // 45
    "lv_font_size",        // 46
    "lv_text_bold",        // 47
    "lv_text_italic",      // 48
    "lv_text_underline",   // 49
    "lv_text_formatUnit",  // 50
    "lv_direction_X",      // 51
    "lv_direction_Y",      // 52
};

// "slope_SX_fill" is 43 here but 45 for roads and railways. The contour arrays "nodi_ostacoli" and
// "ostacolo" are reached through the shared indices 13 and 14.
constexpr const char* kObstacleNames[] = {
    "slope_SX_fill",  // 43
    "slope_DX_fill",  // 44
    "retino",         // 45
    "mat_oggetto",    // 46
    "originale",      // 47
    "a_sinistra",     // 48
};

// Several of these are parallel arrays with one entry per painted area. Reading a whole object
// fails when their lengths disagree, so they have to be rewritten together.
constexpr const char* kPaintNames[] = {
    "nodes",          // 43
    "coordinates",    // 44
    "mat",            // 45
    "retino",         // 46
    "penna_retino",   // 47
    "sfondo_retino",  // 48
    "penna",          // 49
    "offset_Z",       // 50
    "origine",        // 51
    "show_ID",        // 52
    "dislivello",     // 53
};

// Roads and railways share 43 to 71; railways add their tracks from 72.
constexpr const char* kRoadNames[] = {
    "slope_SX_cut",      // 43
    "slope_DX_cut",      // 44
    "slope_SX_fill",     // 45
    "slope_DX_fill",     // 46
    "road_SX",           // 47
    "road_DX",           // 48
    "IDoriginal",        // 49
    "sezione",           // 50
    "penna_divisori",    // 51
    "penna_rette",       // 52
    "penna_curve",       // 53
    "penna_linee",       // 54
    "penna_terreno",     // 55
    "font",              // 56
    "size",              // 57
    "font_pen",          // 58
    "livello_minimo",    // 59
    "tlinea_divisore",   // 60
    "tlinea_rette",      // 61
    "mostra_strada",     // 62
    "left_section",      // 63
    "right_section",     // 64
    "flip_left",         // 65
    "flip_right",        // 66
    "flag_modificato",   // 67
    "language",          // 68
    "use_new_slope",     // 69
    "slope_depth_fill",  // 70
    "slope_depth_cut",   // 71
};
// 43 plus the 29 road names. RailwayLP searches the road table first, so a 30th road name would
// take index 72 and hide "et_num_track" unless this constant moves too.
constexpr Int32 kFirstTrackIndex = 72;

constexpr const char* kTrackNames[] = {
    "et_num_track",       // 72
    "et_GaugeTrack",      // 73
    "et_rail_material",   // 74
    "et_tie_material",    // 75
    "et_DistTie",         // 76
    "et_bLevelCrossing",  // 77
};

constexpr const char* kSideWalkNames[] = {
    "thck",          // 43
    "latosinistro",  // 44
};

constexpr const char* kWallNames[] = {
    "mat",        // 43
    "spessore",   // 44
    "posizione",  // 45
    "retino",     // 46
};

// The same name sits at 47 for a basin, 50 for a digging, 68 for a road and 70 for contour lines.
constexpr const char* kLocalizatorNames[] = {
    "language",  // 3
};

// Indices 3 to 6 agree with the point marker table; from 7 on the two differ. "codice" is 13 here
// and 8 there, so an index must not be carried from one marker view to the other.
constexpr const char* kLevelMarkerNames[] = {
    "tipo",             // 3
    "marker_size",      // 4
    "font",             // 5
    "size",             // 6
    "corsivo",          // 7
    "livello",          // 8
    "passo_X",          // 9
    "passo_Y",          // 10
    "matrice",          // 11
    "livello_singolo",  // 12
    "codice",           // 13
    "commenti",         // 14
    "show_level",       // 15
    "show_code",        // 16
    "show_comment",     // 17
    "penna_marker",     // 18
    "penna_testo",      // 19
    "angolo_testo",     // 20
    "point_ref",        // 21
    "icsy_offset",      // 22
    "ipsy_offset",      // 23
    "zeta_offset",      // 24
    "Marker_Active",    // 25
};

// "coordinates", "codice" and "commenti" at 7 to 9 are the lists moved by the point marker
// transfers.
constexpr const char* kPointMarkerNames[] = {
    "tipo",           // 3
    "marker_size",    // 4
    "font",           // 5
    "size",           // 6
    "coordinates",    // 7
    "codice",         // 8
    "commenti",       // 9
    "show_level",     // 10
    "show_code",      // 11
    "show_comment",   // 12
    "penna_marker",   // 13
    "penna_testo",    // 14
    "angolo_testo",   // 15
    "corsivo",        // 16
    "icsy_offset",    // 17
    "ipsy_offset",    // 18
    "Marker_Active",  // 19
};

// The numbered names form unbroken runs: P_range_n is at 5 + n and color_n at 11 + n, so color_7
// is 18. There is one colour more than there are ranges. Code that computes an index from n
// depends on nothing being inserted within a run.
constexpr const char* kSlopeRangeNames[] = {
    "XYZ_mask",        // 3
    "indici",          // 4
    "slopes",          // 5
    "P_range_1",       // 6
    "P_range_2",       // 7
    "P_range_3",       // 8
    "P_range_4",       // 9
    "P_range_5",       // 10
    "P_range_6",       // 11
    "color_1",         // 12
    "color_2",         // 13
    "color_3",         // 14
    "color_4",         // 15
    "color_5",         // 16
    "color_6",         // 17
    "color_7",         // 18
    "mostra_3D",       // 19
    "alzatore",        // 20
    "text_A",          // 21
    "text_B",          // 22
    "text_C",          // 23
    "font_family",     // 24
    "size",            // 25
    "penna_frame",     // 26
    "penna_testo",     // 27
    "legenda_offset",  // 28
    "legenda_angle",   // 29
    "mostra_zeri",     // 30
    "mostra_2D",       // 31
};

}  // namespace

// The own table is asked first: 43 gives "livello", while 27 is below its range and falls through
// to the shared "perimetro_base".
const char* BasinBuilderLP::GetParamName(Int32 index)
{
    const char* name = OwnName(kBasinBuilderNames, kFirstElementIndex, index);
    // The qualified call is bound to the base class. Without the qualifier it would dispatch back
    // to this override and recurse without end.
    return name != nullptr ? name : BaseIDLP::GetParamName(index);
}

const char* BasinLP::GetParamName(Int32 index)
{
    const char* name = OwnName(kBasinNames, kFirstElementIndex, index);
    return name != nullptr ? name : BaseIDLP::GetParamName(index);
}

const char* BridgeLP::GetParamName(Int32 index)
{
    const char* name = OwnName(kBridgeNames, kFirstElementIndex, index);
    return name != nullptr ? name : BaseIDLP::GetParamName(index);
}

const char* BuildingLP::GetParamName(Int32 index)
{
    const char* name = OwnName(kBuildingNames, kFirstElementIndex, index);
    return name != nullptr ? name : BaseIDLP::GetParamName(index);
}

const char* ContourLineLP::GetParamName(Int32 index)
{
    const char* name = OwnName(kContourLineNames, kFirstElementIndex, index);
    return name != nullptr ? name : BaseIDLP::GetParamName(index);
}

const char* CurbLP::GetParamName(Int32 index)
{
    const char* name = OwnName(kCurbNames, kFirstElementIndex, index);
    return name != nullptr ? name : BaseIDLP::GetParamName(index);
}

const char* DiggingLP::GetParamName(Int32 index)
{
    // The sloped flag is consulted on each call, so it must be set before indices 46 to 49 are
    // used.
    const bool slopeIndex = index >= kFirstSlopeIndex && index <= kLastSlopeIndex;
    const char* name =
        slopeIndex && !sloped ? nullptr : OwnName(kDiggingNames, kFirstElementIndex, index);
    return name != nullptr ? name : BaseIDLP::GetParamName(index);
}

const char* DitchLP::GetParamName(Int32 index)
{
    const char* name = OwnName(kDitchNames, kFirstElementIndex, index);
    return name != nullptr ? name : BaseIDLP::GetParamName(index);
}

const char* GradientLP::GetParamName(Int32 index)
{
    const char* name = OwnName(kGradientNames, kFirstElementIndex, index);
    return name != nullptr ? name : BaseIDLP::GetParamName(index);
}

const char* ObstacleLP::GetParamName(Int32 index)
{
    const char* name = OwnName(kObstacleNames, kFirstElementIndex, index);
    return name != nullptr ? name : BaseIDLP::GetParamName(index);
}

const char* PaintLP::GetParamName(Int32 index)
{
    const char* name = OwnName(kPaintNames, kFirstElementIndex, index);
    return name != nullptr ? name : BaseIDLP::GetParamName(index);
}

const char* RailwayLP::GetParamName(Int32 index)
{
    const char* name = OwnName(kRoadNames, kFirstElementIndex, index);
    if (name == nullptr) name = OwnName(kTrackNames, kFirstTrackIndex, index);
    return name != nullptr ? name : BaseIDLP::GetParamName(index);
}

// Indices 43 to 71 name the same parameters as in RailwayLP, so code holding a BaseIDLP reference
// can use one index for both kinds.
const char* RoadLP::GetParamName(Int32 index)
{
    const char* name = OwnName(kRoadNames, kFirstElementIndex, index);
    return name != nullptr ? name : BaseIDLP::GetParamName(index);
}

const char* SideWalkLP::GetParamName(Int32 index)
{
    const char* name = OwnName(kSideWalkNames, kFirstElementIndex, index);
    return name != nullptr ? name : BaseIDLP::GetParamName(index);
}

const char* WallLP::GetParamName(Int32 index)
{
    const char* name = OwnName(kWallNames, kFirstElementIndex, index);
    return name != nullptr ? name : BaseIDLP::GetParamName(index);
}

const char* LocalizatorLP::GetParamName(Int32 index)
{
    const char* name = OwnName(kLocalizatorNames, kFirstPartIndex, index);
    return name != nullptr ? name : BaseLP::GetParamName(index);
}

const char* MarkerLP::GetParamName(Int32 index)
{
    const char* name = OwnName(kLevelMarkerNames, kFirstPartIndex, index);
    return name != nullptr ? name : BaseLP::GetParamName(index);
}

const char* MarkerPtLP::GetParamName(Int32 index)
{
    const char* name = OwnName(kPointMarkerNames, kFirstPartIndex, index);
    return name != nullptr ? name : BaseLP::GetParamName(index);
}

const char* SlopeRangeLP::GetParamName(Int32 index)
{
    const char* name = OwnName(kSlopeRangeNames, kFirstPartIndex, index);
    return name != nullptr ? name : BaseLP::GetParamName(index);
}
