/*
 * Tests the transfers that move settings records to and from the parameters of library parts. A
 * parameter list is built from a part's defaults, a typed view is bound to it, and the transfer is
 * called with 1 to write the record into the list or with 0 to read it back. One table-driven test
 * covers the mapping of parameters to field ids; the others pin down shared parameters, derived
 * values and the replacement of a font. Lists built by hand are freed after their last use.
 */
#include "params/RoadTransfers.h"

#include <cstddef>

#include "TransferTestSupport.h"

namespace LV_TEST_UNIT {

namespace {

using namespace transfer_test;

using D = Direction;

class RoadTransfersTest : public TransferTest {};

// Each case names a part, its transfer, and the field id behind each parameter. The mapping is
// spelled out by hand, so a transfer that swaps two fields disagrees with its list.
TEST_F(RoadTransfersTest, EveryKindRoundTripsThroughItsPartAndReadsAllOrNothing)
{
    // The cases differ in view and record type, so each is wrapped in a std::function to fit one
    // array. A field id can occur twice: for the ditch, xTopGeom and xTopCutGeom both carry field
    // 3, and since the first is WriteOnly, the field is written to both but read from xTopCutGeom.
    // The ditch case also sets ownArcResolution to 1, because with 0 the transfer would fill
    // resol_arco from field 18 instead of 22.
    const std::function<void()> cases[] = {
        Case(KindCase<RoadLP, RoadSettings>{"LV_ROAD",
                                            TransferRoadSettings,
                                            {{"slope_SX_cut", 1},
                                             {"slope_DX_cut", 2},
                                             {"slope_SX_fill", 3},
                                             {"slope_DX_fill", 4},
                                             {"level_material", 6},
                                             {"fill_material", 7},
                                             {"cut_material", 8},
                                             {"resol_arco", 9},
                                             {"show_2d", 10},
                                             {"penna_2D", 11},
                                             {"show_2D_obs", 13},
                                             {"penna_obs", 14},
                                             {"slope_inc_cut", 18},
                                             {"slope_inc_fill", 19},
                                             {"slope_depth_cut", 16},
                                             {"slope_depth_fill", 17},
                                             {"tlinea_obs", 15}},
                                            {"use_new_slope"}}),
        Case(KindCase<RoadLP, SectionSettings>{
            "LV_ROAD",
            TransferSectionSettings,
            {{"livello_minimo", 1},
             {"penna_rette", 2},
             {"penna_curve", 3},
             {"penna_terreno", 4},
             {"tlinea_divisore", 5},
             {"penna_divisori", 6},
             {"tlinea_rette", 7},
             {"penna_linee", 8},
             {"font", 9},
             {"size", 10},
             {"font_pen", 11},
             {"mostra_strada", 12},
             {"left_section", 13},
             {"right_section", 14},
             {"flip_left", 15},
             {"flip_right", 16}},
            {},
            {},
            [](SectionSettings& r) { r.font.AssignAnsi(kListedFont); }}),
        Case(KindCase<SideWalkLP, SideWalkSettings>{
            "LV_SIDEWALK",
            TransferSideWalkSettings,
            {{"level_material", 2},
             {"fill_material", 3},
             {"cut_material", 4},
             {"resol_arco", 5},
             {"thck", 1000},
             {"show_2d", 8},
             {"penna_2D", 9},
             {"latosinistro", 11}},
            {},
            {{1000, SettingsStore::F64, UInt16(offsetof(SideWalkSettings, thickness))},
             {1001, SettingsStore::F64, UInt16(offsetof(SideWalkSettings, length2))}}}),
        // The extensions go into the depth parameters and come back from them.
        Case(KindCase<RailwayLP, RailwaySettings>{
            "LV_RAILWAY",
            TransferRailwaySettings,
            {{"slope_SX_cut", 1},      {"slope_DX_cut", 2},     {"slope_SX_fill", 3},
             {"slope_DX_fill", 4},     {"et_rail_material", 6}, {"et_tie_material", 7},
             {"level_material", 8},    {"fill_material", 9},    {"cut_material", 10},
             {"resol_arco", 11},       {"show_2d", 12},         {"penna_2D", 13},
             {"show_2D_obs", 15},      {"penna_obs", 16},       {"slope_depth_cut", 18},
             {"slope_depth_fill", 19}, {"tlinea_obs", 17},      {"et_num_track", kNoField},
             {"et_GaugeTrack", 22},    {"et_DistTie", 23},      {"et_bLevelCrossing", 24}},
            {"slope_inc_cut", "slope_inc_fill", "use_new_slope"},
            {},
            [](RailwaySettings& r) {
                // The track count has no field id (kNoField), so the case fixes both flags here to
                // know which count to expect: hasTrack 1 with doubleTrack 1 is written as 2.
                r.hasTrack = 1;
                r.doubleTrack = 1;
            },
            [](API_AddParType** p, const RailwaySettings& r) {
                EXPECT_EQ(NumberParam(p, "et_num_track"), 2.0);
                // The increments keep the part's defaults.
                EXPECT_EQ(NumberParam(p, "slope_inc_cut"), 2.0);
                EXPECT_EQ(NumberParam(p, "slope_inc_fill"), 2.0);
                // The part's default increment is 2.0. If the extension were 2.0 as well, the
                // checks above would pass even for a transfer that copied it into the increments.
                EXPECT_NE(r.cutExtension, 2.0);
            },
            [](RailwaySettings& expected, const RailwaySettings&) {
                // Reading the count 2 gives hasTrack 1 and doubleTrack 1, so the expected record
                // gets the same pair.
                expected.hasTrack = 1;
                expected.doubleTrack = 1;
            }}),
        Case(KindCase<DitchLP, DitchSettings>{"LV_DITCH",
                                              TransferDitchSettings,
                                              {{"bUIProfile", 2},
                                               {"xTopGeom", 3, D::WriteOnly},
                                               {"xTopCutGeom", 3},
                                               {"xBotGeom", 4, D::WriteOnly},
                                               {"xBotCutGeom", 4},
                                               {"yGeom", 5, D::WriteOnly},
                                               {"yCutGeom", 5},
                                               {"copperAngleLeft", 6},
                                               {"copperAngleRight", 7},
                                               {"wallThicness", 9},
                                               {"myProfileIdx", 10},
                                               {"pen_curb", 14},
                                               {"pen_3d", 15},
                                               {"material_surf", 16},
                                               {"material_cut", 17},
                                               {"A", 8},
                                               {"iResolution", 18},
                                               {"resol_arco", 22}},
                                              {},
                                              {},
                                              [](DitchSettings& r) { r.ownArcResolution = 1; }}),
        Case(KindCase<CurbLP, CurbSettings>{"LV_CURB",
                                            TransferCurbSettings,
                                            {{"bUIProfile", 0},
                                             {"myProfileIdx", 1},
                                             {"material_surf", 2},
                                             {"xTopGeom", 3},
                                             {"angleLeft", 4},
                                             {"angleRight", 5},
                                             {"yGeom", 6},
                                             {"pen_curb", 7},
                                             {"pen_3d", 8},
                                             {"iResolution", 9, D::WriteOnly},
                                             {"resol_arco", 9}}}),
        Case(KindCase<GradientLP, GradientSettings>{"LV_slope_marker",
                                                    TransferGradientSettings,
                                                    {{"lv_text_color", 0},
                                                     {"lv_text_bold", 1},
                                                     {"lv_text_italic", 2},
                                                     {"lv_text_underline", 3},
                                                     {"lv_font_size", 5},
                                                     {"lv_line_color", 6},
                                                     {"lv_text_formatUnit", 7},
                                                     {"lv_direction_X", 10},
                                                     {"lv_direction_Y", 11},
                                                     {"lv_slope", 12}}}),
    };
    for (const auto& run : cases) run();
}

// The extensions travel through the slope_depth parameters in both directions. The write is
// checked on the parameters themselves first, so the read below starts from known values.
TEST_F(RoadTransfersTest, RailwayReadsTheExtensionsItWrote)
{
    API_AddParType** params = BuildParams(PartDefaults("LV_RAILWAY"));
    RailwayLP view;
    view.Bind(params);
    RailwaySettings written;
    written.cutExtension = 3.0;
    written.fillExtension = 4.5;
    ASSERT_TRUE(TransferRailwaySettings(view, written, 1));
    EXPECT_EQ(NumberParam(params, "slope_depth_cut"), 3.0);
    EXPECT_EQ(NumberParam(params, "slope_depth_fill"), 4.5);

    // An object whose increments differ from its depths.
    ParamRecord(params, FindParam(params, "slope_inc_cut")).value.real = 8.0;
    // 8.0 and 9.0 match neither extension, so a read that took the increments would give 8.0 for
    // the cut instead of 3.0.
    ParamRecord(params, FindParam(params, "slope_inc_fill")).value.real = 9.0;
    RailwaySettings read;
    ASSERT_TRUE(TransferRailwaySettings(view, read, 0));
    EXPECT_EQ(read.cutExtension, 3.0);
    EXPECT_EQ(read.fillExtension, 4.5);
    FreeParamRecords(params);
}

// The part stores a count, the record two flags, so each direction is checked alone. They are not
// inverses for odd values: doubleTrack 4 is written as 2, while a count of 4 is read as
// doubleTrack 4.
TEST_F(RoadTransfersTest, RailwayCountsItsTracks)
{
    API_AddParType** params = BuildParams(PartDefaults("LV_RAILWAY"));
    RailwayLP view;
    view.Bind(params);
    // The index serves both loops, so a missing parameter has to stop the test before a negative
    // index reaches ParamRecord.
    const Int32 numTrack = FindParam(params, "et_num_track");
    ASSERT_GE(numTrack, 0);

    // Writing gives 1 for doubleTrack 0 and 2 for the non-zero values tried, -1 and 4 included.
    // The flag's size does not enter the count.
    for (const auto& [doubleTrack, count] : {std::pair{0, 1}, {1, 2}, {4, 2}, {-1, 2}}) {
        RailwaySettings record;
        record.doubleTrack = Int16(doubleTrack);
        ASSERT_TRUE(TransferRailwaySettings(view, record, 1));
        EXPECT_EQ(ParamRecord(params, numTrack).value.real, count) << doubleTrack;
    }
    // Reading takes 1 as a single track (1, 0) and 2 as a double one (1, 1). The other counts
    // tried leave hasTrack at 0 and land in doubleTrack as they are: 4 gives (0, 4).
    const struct {
        double count;
        Int16 hasTrack;
        Int16 doubleTrack;
    } reads[] = {{1, 1, 0}, {2, 1, 1}, {4, 0, 4}, {0, 0, 0}};
    for (const auto& c : reads) {
        ParamRecord(params, numTrack).value.real = c.count;
        RailwaySettings record;
        // 7 is none of the expected results, so a read that skipped one of the fields would show.
        record.hasTrack = 7;
        record.doubleTrack = 7;
        ASSERT_TRUE(TransferRailwaySettings(view, record, 0));
        EXPECT_EQ(record.hasTrack, c.hasTrack) << c.count;
        EXPECT_EQ(record.doubleTrack, c.doubleTrack) << c.count;
    }
    FreeParamRecords(params);
}

TEST_F(RoadTransfersTest, DitchArcResolutionAndSharedGeometry)
{
    API_AddParType** params = BuildParams(PartDefaults("LV_DITCH"));
    DitchLP view;
    view.Bind(params);
    DitchSettings record;
    // With the flag at 0 the arc resolution of 30 is ignored on writing, and iResolution and
    // resol_arco both get 12.
    record.ownArcResolution = 0;
    record.resolution = 12;
    record.arcResolution = 30;
    record.topWidth = 1.5;
    ASSERT_TRUE(TransferDitchSettings(view, record, 1));
    EXPECT_EQ(NumberParam(params, "iResolution"), 12.0);
    EXPECT_EQ(NumberParam(params, "resol_arco"), 12.0);
    EXPECT_EQ(NumberParam(params, "xTopGeom"), 1.5);
    EXPECT_EQ(NumberParam(params, "xTopCutGeom"), 1.5);

    // Only the flag changes before the second write, so the step of resol_arco from 12 to 30 comes
    // from the flag alone.
    record.ownArcResolution = 1;
    ASSERT_TRUE(TransferDitchSettings(view, record, 1));
    EXPECT_EQ(NumberParam(params, "resol_arco"), 30.0);

    // Reading takes "resol_arco" into the arc resolution only, and the
    // geometry from the cut parameters.
    ParamRecord(params, FindParam(params, "resol_arco")).value.real = 40.0;
    // xTopCutGeom still holds 1.5 from the last write. The two widths now disagree, and topWidth
    // shows which one was read.
    ParamRecord(params, FindParam(params, "xTopGeom")).value.real = 9.0;
    DitchSettings read;
    // Starting from 1 shows that the 12 expected below was read from iResolution and not left over
    // in the record.
    read.resolution = 1;
    ASSERT_TRUE(TransferDitchSettings(view, read, 0));
    EXPECT_EQ(read.arcResolution, 40);
    EXPECT_EQ(read.resolution, 12);
    EXPECT_EQ(read.topWidth, 1.5);
    FreeParamRecords(params);
}

// The curb record has one resolution for two parameters, and the table above marks iResolution as
// write-only. With 5 and 24 stored, the read therefore has to give 24.
TEST_F(RoadTransfersTest, CurbReadsItsResolutionFromTheArcResolution)
{
    API_AddParType** params = BuildParams(PartDefaults("LV_CURB"));
    ParamRecord(params, FindParam(params, "iResolution")).value.real = 5.0;
    ParamRecord(params, FindParam(params, "resol_arco")).value.real = 24.0;
    CurbLP view;
    view.Bind(params);
    CurbSettings read;
    ASSERT_TRUE(TransferCurbSettings(view, read, 0));
    EXPECT_EQ(read.resolution, 24);
    FreeParamRecords(params);
}

// The name goes through a write and a read. A font the host lists comes back unchanged, an unknown
// one as kDefaultFont; the test leaves open which of the two transfers makes the swap.
TEST_F(RoadTransfersTest, SectionFontTheHostLacksGivesTheDefaultTextFont)
{
    for (const char* stored : {"No Such Font", kListedFont}) {
        SCOPED_TRACE(stored);
        // Each font gets a new list, so the second pass cannot read what the first one stored.
        API_AddParType** params = BuildParams(PartDefaults("LV_ROAD"));
        RoadLP view;
        view.Bind(params);
        SectionSettings written;
        written.font.AssignAnsi(stored);
        ASSERT_TRUE(TransferSectionSettings(view, written, 1));
        SectionSettings read;
        ASSERT_TRUE(TransferSectionSettings(view, read, 0));
        // The std::string makes this a comparison by content; two plain char pointers would be
        // compared by address.
        const char* expected = std::string(stored) == kListedFont ? kListedFont : kDefaultFont;
        EXPECT_EQ(Units(read.font), Units(TQ_String(expected)));
        FreeParamRecords(params);
    }
}

}  // namespace

}  // namespace LV_TEST_UNIT
