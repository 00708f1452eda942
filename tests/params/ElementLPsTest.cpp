#include "params/ElementLPs.h"

#include <gtest/gtest.h>

#include <string>

#include "params/PrefsLP.h"

namespace LV_TEST_UNIT {

namespace {

TEST(ElementLPsTest, EveryClassResolvesItsOwnSharedAndOutsideIndices)
{
    BasinBuilderLP basinBuilder;
    BasinLP basin;
    BridgeLP bridge;
    BuildingLP building;
    ContourLineLP contourLines;
    CurbLP curb;
    DiggingLP plateau;
    DiggingLP slopedPlateau;
    slopedPlateau.sloped = 1;
    DitchLP ditch;
    GradientLP gradient;
    ObstacleLP obstacle;
    PaintLP paint;
    RailwayLP railway;
    RoadLP road;
    SideWalkLP sideWalk;
    WallLP wall;
    LocalizatorLP localizator;
    MarkerLP levelMarker;
    MarkerPtLP pointMarker;
    SlopeRangeLP slopeRange;
    PrefsLP prefs;

    // The reference member lets objects of different classes share one array, so GetParamName is
    // reached through BaseLP. The rows refer to the locals above and own nothing. view is only a
    // label, and it is what tells the two DiggingLP objects apart in a failure message.
    struct Case {
        const char* view;
        BaseLP& lp;
        Int32 index;
        const char* name;
    };
    // A name need not belong to a single index: BasinLP answers "perimetro_base" for 27 and 43,
    // CurbLP "resol_arco" for 34 and 54, DitchLP "onlyFloorPlan" for 41 and 58. So the index, not
    // the text, identifies a parameter. Spellings such as "road_rigth_cut_angle" are compared as
    // they stand, and changing one in the class alone fails its row.
    const Case cases[] = {
        // Element classes: first and last own index, one past the last.
        {"BasinBuilderLP", basinBuilder, 43, "livello"},
        {"BasinBuilderLP", basinBuilder, 44, "mesh_level"},
        {"BasinBuilderLP", basinBuilder, 45, "???"},
        {"BasinLP", basin, 43, "perimetro_base"},
        {"BasinLP", basin, 27, "perimetro_base"},
        {"BasinLP", basin, 47, "language"},
        {"BasinLP", basin, 48, "???"},
        {"BridgeLP", bridge, 43, "BridgeSurface"},
        {"BridgeLP", bridge, 61, "GaugeTrack"},
        {"BridgeLP", bridge, 62, "???"},
        {"BuildingLP", building, 43, "mat_oggetto"},
        {"BuildingLP", building, 49, "acca_palazzo"},
        {"BuildingLP", building, 50, "???"},
        {"ContourLineLP", contourLines, 43, "passo"},
        {"ContourLineLP", contourLines, 55, "rgb_colore"},
        {"ContourLineLP", contourLines, 70, "language"},
        {"ContourLineLP", contourLines, 71, "???"},
        {"CurbLP", curb, 43, "bHidden"},
        {"CurbLP", curb, 54, "resol_arco"},
        {"CurbLP", curb, 34, "resol_arco"},
        {"CurbLP", curb, 55, "???"},
        {"DiggingLP", plateau, 43, "slope_angle_cut"},
        {"DiggingLP", plateau, 45, "livello"},
        {"DiggingLP", plateau, 46, "???"},
        {"DiggingLP", plateau, 47, "???"},
        {"DiggingLP", plateau, 49, "???"},
        {"DiggingLP", plateau, 50, "language"},
        {"DiggingLP", plateau, 51, "???"},
        {"DiggingLP sloped", slopedPlateau, 46, "slope_direction"},
        {"DiggingLP sloped", slopedPlateau, 47, "slope"},
        {"DiggingLP sloped", slopedPlateau, 49, "Y_origo"},
        {"DiggingLP sloped", slopedPlateau, 50, "language"},
        {"DitchLP", ditch, 43, "bUIProfile"},
        {"DitchLP", ditch, 58, "onlyFloorPlan"},
        {"DitchLP", ditch, 41, "onlyFloorPlan"},
        {"DitchLP", ditch, 60, "resol_arco"},
        {"DitchLP", ditch, 61, "???"},
        {"GradientLP", gradient, 43, "lv_slope"},
        {"GradientLP", gradient, 52, "lv_direction_Y"},
        {"GradientLP", gradient, 53, "???"},
        {"ObstacleLP", obstacle, 43, "slope_SX_fill"},
        {"ObstacleLP", obstacle, 48, "a_sinistra"},
        {"ObstacleLP", obstacle, 49, "???"},
        {"PaintLP", paint, 43, "nodes"},
        {"PaintLP", paint, 53, "dislivello"},
        {"PaintLP", paint, 54, "???"},
        {"RailwayLP", railway, 43, "slope_SX_cut"},
        {"RailwayLP", railway, 71, "slope_depth_cut"},
        {"RailwayLP", railway, 72, "et_num_track"},
        {"RailwayLP", railway, 77, "et_bLevelCrossing"},
        {"RailwayLP", railway, 78, "???"},
        {"RoadLP", road, 43, "slope_SX_cut"},
        {"RoadLP", road, 47, "road_SX"},
        {"RoadLP", road, 71, "slope_depth_cut"},
        {"RoadLP", road, 72, "???"},
        {"SideWalkLP", sideWalk, 43, "thck"},
        {"SideWalkLP", sideWalk, 44, "latosinistro"},
        {"SideWalkLP", sideWalk, 45, "???"},
        {"WallLP", wall, 43, "mat"},
        {"WallLP", wall, 46, "retino"},
        {"WallLP", wall, 47, "???"},
        // Element classes hand 0 to 42 to their bases.
        {"RoadLP", road, 30, "macro_name"},
        {"WallLP", wall, 3, "IDresult"},
        {"PaintLP", paint, 42, "onlyCut"},
        {"GradientLP", gradient, 26, "show_2d"},
        {"GradientLP", gradient, 37, "show_2D_obs"},
        {"BridgeLP", bridge, 0, "A"},
        {"SideWalkLP", sideWalk, 2, "ZZYZX"},
        {"BasinLP", basin, -1, "???"},
        // Classes on BaseLP: own indices from 3, nothing of the element names.
        {"LocalizatorLP", localizator, 3, "language"},
        {"LocalizatorLP", localizator, 4, "???"},
        {"LocalizatorLP", localizator, 1, "B"},
        {"MarkerLP", levelMarker, 3, "tipo"},
        {"MarkerLP", levelMarker, 25, "Marker_Active"},
        {"MarkerLP", levelMarker, 26, "???"},
        {"MarkerPtLP", pointMarker, 3, "tipo"},
        {"MarkerPtLP", pointMarker, 19, "Marker_Active"},
        {"MarkerPtLP", pointMarker, 20, "???"},
        {"SlopeRangeLP", slopeRange, 3, "XYZ_mask"},
        {"SlopeRangeLP", slopeRange, 31, "mostra_2D"},
        {"SlopeRangeLP", slopeRange, 32, "???"},
        {"SlopeRangeLP", slopeRange, 42, "???"},
        {"SlopeRangeLP", slopeRange, 0, "A"},
        // The preferences part's edges and spellings.
        {"PrefsLP", prefs, 2, "ZZYZX"},
        {"PrefsLP", prefs, 3, "punti_2D_pen"},
        {"PrefsLP", prefs, 43, "show_depth_RGB"},
        {"PrefsLP", prefs, 71, "road_rigth_cut_angle"},
        {"PrefsLP", prefs, 97, "road_sect_show_rigth"},
        {"PrefsLP", prefs, 157, "railway_width"},
        {"PrefsLP", prefs, 254, "Lomvand30_camera"},
        {"PrefsLP", prefs, 255, "???"},
    };
    // EXPECT_STREQ compares characters, not addresses, and does not stop the test, so one run
    // lists all rows that disagree. The view and index in the message identify the row.
    for (const Case& c : cases)
        EXPECT_STREQ(c.lp.GetParamName(c.index), c.name) << c.view << " index " << c.index;
}

TEST(ElementLPsTest, ElementClassesCarryTheirKind)
{
    // Each kind is copied into its row from an object that lives only for that initializer.
    // BasinBuilderLP is the one class here with 0; the others have different nonzero numbers, so
    // giving two of them the same one fails a row.
    const struct {
        const char* view;
        Int32 kind;
        Int32 expected;
    } cases[] = {
        {"BasinBuilderLP", BasinBuilderLP().kind, 0},
        {"BasinLP", BasinLP().kind, 12},
        {"BridgeLP", BridgeLP().kind, 20},
        {"BuildingLP", BuildingLP().kind, 9},
        {"ContourLineLP", ContourLineLP().kind, 5},
        {"CurbLP", CurbLP().kind, 23},
        {"DiggingLP", DiggingLP().kind, 7},
        {"DitchLP", DitchLP().kind, 22},
        {"GradientLP", GradientLP().kind, 24},
        {"ObstacleLP", ObstacleLP().kind, 15},
        {"PaintLP", PaintLP().kind, 8},
        {"RailwayLP", RailwayLP().kind, 21},
        {"RoadLP", RoadLP().kind, 6},
        {"SideWalkLP", SideWalkLP().kind, 11},
        {"WallLP", WallLP().kind, 10},
    };
    for (const auto& c : cases) EXPECT_EQ(c.kind, c.expected) << c.view;
    // A new DiggingLP is not sloped until told otherwise; the first test depends on this for its
    // rows without slope names.
    EXPECT_EQ(DiggingLP().sloped, 0);
}

}  // namespace

}  // namespace LV_TEST_UNIT
