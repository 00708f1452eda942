/*
 * Checks the Transfer...Prefs functions, which move one settings record at a time between memory
 * and the parameters of the "LV_PREFS" part. The first test describes each block as a table of
 * parameter names and field ids, with hooks for values that do not come back as written, and hands
 * the tables to the shared case runner. The later tests build a parameter list from the part's
 * defaults, bind a view to it, call the transfers directly and then look at the parameters or the
 * record. Mode 0 reads into the record and mode 1 writes from it. Lists built here are freed by
 * the test that built them.
 */
#include "params/PreferenceBlocks.h"

#include <cstddef>

#include "SimParams.h"
#include "TransferTestSupport.h"

namespace LV_TEST_UNIT {

namespace {

using namespace transfer_test;

using D = Direction;

// Fixes the view type to PrefsLP, so a case in this file varies by its record type alone.
template <class Record>
using BlockCase = KindCase<PrefsLP, Record>;

// Record is deduced from the transfer function's second parameter, so a call names the function
// and its rows and gets a case of the matching type. Hooks and extra fields are not arguments: a
// block that needs them is kept in a named variable and filled in before it is passed to Case.
template <class Record>
BlockCase<Record> Block(bool (*transfer)(PrefsLP&, Record&, UInt16), std::vector<Row> rows)
{
    // Value-initialised, so the members that are not assigned below start from their defaults
    // rather than from indeterminate values.
    BlockCase<Record> c{};
    c.part = "LV_PREFS";
    c.transfer = transfer;
    // The rows came in by value, so moving them avoids a second copy of the table.
    c.rows = std::move(rows);
    return c;
}

// What "LV_PREFS" holds for the obstacle display until the general block
// writes it.
constexpr Int16 kPartObstacleShow = 0;
// Together with the show value above, 10 and 5 are what a block that reads the display gets from
// untouched defaults. If the part's defaults change, these constants have to change with them.
constexpr Int16 kPartObstaclePen = 10;
constexpr Int16 kPartObstacleLineType = 5;

// Rows shared by the digging, road and railway blocks. These blocks read the obstacle display but
// leave it alone when they write, hence ReadOnly and no field id; the general block lists the same
// three parameters as ordinary rows with ids 1 to 3.
const std::vector<Row> kObstacleReadRows = {{"obstacle_show_2d", kNoField, D::ReadOnly},
                                            {"obstacle_2d_pen", kNoField, D::ReadOnly},
                                            {"obstacle_line_type", kNoField, D::ReadOnly}};

// Takes the block's own rows by value and appends the shared ones, so the constant list is not
// altered and can be reused. The appended rows come last: the digging table ends up with its 14
// own rows followed by the 3 obstacle rows.
std::vector<Row> With(std::vector<Row> rows, const std::vector<Row>& more)
{
    rows.insert(rows.end(), more.begin(), more.end());
    return rows;
}

// Expectation hook for blocks that carry the read-only obstacle rows. Their write skips these
// parameters, so the read returns the part's defaults whatever the written record held. That is
// why the second argument is unnamed; it stays in the signature so that the function fits the
// hook.
template <class Record>
void ExpectPartObstacleDisplay(Record& expected, const Record&)
{
    expected.obstacleShow2D = kPartObstacleShow;
    expected.obstaclePen = kPartObstaclePen;
    expected.obstacleLineType = kPartObstacleLineType;
}

// The depth colours have no field ids: each component is a place of its own.
std::vector<FieldPlace> DepthColourPlaces()
{
    // Relies on the four colours lying one after another from depthColour1, each as three doubles
    // without gaps. Moving a colour, or putting another member between them, would make the
    // computed offsets point at the wrong data.
    const size_t first = offsetof(ContourLineSettings, depthColour1);
    std::vector<FieldPlace> places;
    // Twelve places, four colours times three components, with ids 1018 to 1029. For example k = 4
    // gives id 1022 at first + 32 bytes, the second component of the second colour.
    for (UInt16 k = 0; k < 12; ++k)
        places.push_back(
            {UInt16(1018 + k), SettingsStore::F64, UInt16(first + k * sizeof(double))});
    return places;
}

// Flattens the colours to twelve numbers, colour by colour and red, green, blue within each. This
// is the order in which the 4 by 3 "show_depth_RGB" array is compared, so a change here changes
// what the written array must look like.
std::vector<double> DepthColourValues(const ContourLineSettings& r)
{
    std::vector<double> values;
    for (const ColourTriple& c : {r.depthColour1, r.depthColour2, r.depthColour3, r.depthColour4})
        values.insert(values.end(), {c.red, c.green, c.blue});
    return values;
}

// Fixture that gives each test a fresh copy of the part's default parameters on top of the setup
// in TransferTest.
class PreferenceBlocksTest : public TransferTest {
protected:
    void SetUp() override
    {
        // The base setup runs first, before the defaults are requested.
        TransferTest::SetUp();
        prefs = PartDefaults("LV_PREFS");
        // Guards against working from an incomplete or altered part. A fatal failure in SetUp
        // keeps the test body from running, so a changed parameter count shows up here once
        // instead of as many confusing mismatches later.
        ASSERT_EQ(prefs.size(), 255u);
    }

    // Defaults from which the tests build their parameter lists. Tests that need an altered
    // parameter change a copy and leave this one as it was loaded.
    std::vector<sim::PartParam> prefs;
};

// Runs the shared case for each block. A row pairs a parameter name with the id of the record
// field it travels to, and kNoField marks a parameter without such an id, which then needs a hook
// if its value matters. The names are lookup keys, so they have to match the part letter for
// letter.
TEST_F(PreferenceBlocksTest, EveryBlockRoundTripsThroughThePrefsPartAndReadsAllOrNothing)
{
    // A font name the host does not list is replaced by the default font on reading, so an
    // arbitrary name would not survive the round trip. The generic parameter lets one lambda serve
    // the section, marker and slope range records.
    auto listedFont = [](auto& r) { r.font.AssignAnsi(kListedFont); };

    // Ids need not follow the order of the rows: the four depth colour switches map to 26, 23, 25
    // and 24. Sorting or renumbering them to look regular would pair parameters with the wrong
    // fields.
    auto contour = Block(TransferContourLinePrefs, {{"contour_line_linetype", 4},
                                                    {"contour_line_pen", 5},
                                                    {"contour_line_show_2D", 6},
                                                    {"contour_line_show_3D", 7},
                                                    {"contour_line_show_SE", 8},
                                                    {"contour_line_main", 9},
                                                    {"contour_line_main_pen", 10},
                                                    {"show_depth_pen", 22},
                                                    {"show_depth_colour_1", 26},
                                                    {"show_depth_colour_2", 23},
                                                    {"show_depth_colour_3", 25},
                                                    {"show_depth_colour_4", 24},
                                                    {"show_depth_RGB", kNoField}});
    // The line type is reached directly, not by its id.
    contour.extraFields = DepthColourPlaces();
    // Gives id 4, used by the "contour_line_linetype" row, its place: a 32-bit integer at the
    // member's offset. It is appended after the depth colour places, since the assignment above
    // replaces the whole list.
    contour.extraFields.push_back(
        {4, SettingsStore::I32, UInt16(offsetof(ContourLineSettings, lineType))});
    // The colour array has no field id to compare through, so its shape and content are checked
    // here: 4 rows, one per colour, by 3 columns, one per component.
    contour.checkWritten = [](API_AddParType** p, const ContourLineSettings& r) {
        const Int32 rgb = FindParam(p, "show_depth_RGB");
        // A negative index means that the parameter was not found. The assertion leaves the hook
        // before such an index is used to reach a record.
        ASSERT_GE(rgb, 0);
        EXPECT_EQ(ParamRecord(p, rgb).dim1, 4);
        EXPECT_EQ(ParamRecord(p, rgb).dim2, 3);
        EXPECT_EQ(ParamNumbers(p, rgb), DepthColourValues(r));
    };
    // The colours do make the round trip, but the row without an id cannot say so. They are
    // therefore copied by hand from the written record into the expected one.
    contour.expectRead = [](ContourLineSettings& expected, const ContourLineSettings& written) {
        expected.depthColour1 = written.depthColour1;
        expected.depthColour2 = written.depthColour2;
        expected.depthColour3 = written.depthColour3;
        expected.depthColour4 = written.depthColour4;
    };

    // The two triangle switches have no field id because their record codes differ from the stored
    // numbers; the hooks below cover them. The remaining rows are plain pairs.
    auto terrain = Block(TransferTerrainPrefs, {{"terrain_linetype", 0},
                                                {"terrain_contour_pen", 1},
                                                {"terrain_ridge_pen", 2},
                                                {"terrain_show_2d_triangle", kNoField},
                                                {"terrain_fill", 4},
                                                {"terrain_fill_pen", 5},
                                                {"terrain_fill_bkg_pen", 6},
                                                {"terrain_fill_contour_pen", 7},
                                                {"terrain_top_mat", 8},
                                                {"terrain_side_mat", 9},
                                                {"terrain_bottom_mat", 10},
                                                {"terrain_show_3d_triangle", kNoField},
                                                {"terrain_BM", 14},
                                                {"terrain_override", 15},
                                                {"top_mat_override", 16},
                                                {"side_mat_override", 17},
                                                {"bottom_mat_override", 18},
                                                {"terrain_ID", 12}});
    // Picks one code from each side of the mapping. Code 1 is stored as 0, while another code such
    // as 7 is stored as 1, so the two parameters must end up different.
    terrain.prepare = [](TerrainSettingsHead& r) {
        r.show2DTriangles = 7;
        r.show3DTriangles = 1;
    };
    terrain.checkWritten = [](API_AddParType** p, const TerrainSettingsHead&) {
        EXPECT_EQ(NumberParam(p, "terrain_show_2d_triangle"), 1.0);
        EXPECT_EQ(NumberParam(p, "terrain_show_3d_triangle"), 0.0);
    };
    // The stored 1 reads back as 2 for the 2D switch, so the 7 set above is normalised rather than
    // restored. The stored 0 reads back as 1 for the 3D switch, which is the code it started from.
    terrain.expectRead = [](TerrainSettingsHead& expected, const TerrainSettingsHead&) {
        expected.show2DTriangles = 2;
        expected.show3DTriangles = 1;
    };

    // The plateau rows come first and the read-only obstacle rows are appended. Two later tests
    // rely on "plateau_slope" being transferred after the level and cut angle.
    auto digging = Block(TransferDiggingPrefs, With({{"plateau_level", 1},
                                                     {"plateau_cut_angle", 3},
                                                     {"plateau_fill_angle", 4},
                                                     {"plateau_ID", 5},
                                                     {"plateau_top_mat", 6},
                                                     {"plateau_fill_mat", 7},
                                                     {"plateau_cut_mat", 8},
                                                     {"plateau_slope", 9},
                                                     {"plateau_resolution", 10},
                                                     {"plateau_show_2D", 11},
                                                     {"plateau_2d_pen", 12},
                                                     {"plateau_3d_pen", 13},
                                                     {"plateau_cut_extension", 17},
                                                     {"plateau_fill_extension", 18}},
                                                    kObstacleReadRows));
    // Naming the record type selects one concrete function from the template, which can then be
    // stored as the hook.
    digging.expectRead = ExpectPartObstacleDisplay<DiggingSettings>;

    auto road = Block(TransferRoadPrefs, With({{"road_left_cut_angle", 1},
                                               {"road_rigth_cut_angle", 2},
                                               {"road_left_fill_angle", 3},
                                               {"road_rigth_fill_angle", 4},
                                               {"road_ID", 5},
                                               {"road_mat", 6},
                                               {"road_fill_mat", 7},
                                               {"road_cut_mat", 8},
                                               {"road_resolution", 9},
                                               {"road_show_2d", 10},
                                               {"road_2d_pen", 11},
                                               {"road_3d_pen", 12},
                                               {"road_cut_extension", 16},
                                               {"road_fill_extension", 17}},
                                              kObstacleReadRows));
    // Two things differ from a plain round trip: the obstacle display comes from the part, and the
    // extensions are filled from the written depths. A record written with cutDepth 3 and
    // cutExtension 8 is thus expected back with 3 in cutExtension.
    road.expectRead = [](RoadSettings& expected, const RoadSettings& written) {
        ExpectPartObstacleDisplay(expected, written);
        // The depths come back as the extensions too.
        expected.cutExtension = written.cutDepth;
        expected.fillExtension = written.fillDepth;
    };

    // The right-hand switches use ids 14 and 16 and the left-hand ones 13 and 15, so the ids
    // interleave while the rows go side by side.
    auto section = Block(TransferSectionPrefs, {{"road_sect_bot_level", 1},
                                                {"road_sect_straigth_pen", 2},
                                                {"road_sect_curve_pen", 3},
                                                {"road_sect_terrain_pen", 4},
                                                {"road_sect_leading_linetype", 5},
                                                {"road_sect_leading_pen", 6},
                                                {"road_sect_grid_linetype", 7},
                                                {"road_sect_grid_pen", 8},
                                                {"road_sect_text", 9},
                                                {"road_sect_text_size", 10},
                                                {"road_sect_text_pen", 11},
                                                {"road_sect_show_plan", 12},
                                                {"road_sect_show_left", 13},
                                                {"road_sect_flip_left", 15},
                                                {"road_sect_show_rigth", 14},
                                                {"road_sect_flip_rigth", 16}});
    section.prepare = listedFont;

    // Id 1000 in the thickness row has its place defined just below; the other rows use ids that
    // need no extra entry here.
    auto sideWalk = Block(TransferSideWalkPrefs, {{"sidewalk_ID", 1},
                                                  {"sidewalk_mat", 2},
                                                  {"sidewalk_fill_mat", 3},
                                                  {"sidewalk_cut_mat", 4},
                                                  {"sidewalk_resolution", 5},
                                                  {"sidewalk_thickness", 1000},
                                                  {"sidewalk_show_2d", 8},
                                                  {"sidewalk_2d_pen", 9},
                                                  {"sidewalk_3d_pen", 10}});
    // Maps id 1000 to the double at the offset of thickness. The id here and the one in the row
    // have to stay equal, or the row would refer to a place that is not described.
    sideWalk.extraFields = {
        {1000, SettingsStore::F64, UInt16(offsetof(SideWalkSettings, thickness))}};

    auto marker = Block(TransferMarkerPrefs, {{"level_type", 2},
                                              {"level_size", 3},
                                              {"level_angle", 5},
                                              {"level_marker_pen", 4},
                                              {"level_text_pen", 6},
                                              {"level_font", 7},
                                              {"level_text_size", 8},
                                              {"level_italic", 9},
                                              {"level_show_level", 10},
                                              {"level_show_comment", 12},
                                              {"level_show_code", 11}});
    // The marker's font goes through the same check against the host's fonts, so it needs a listed
    // name as well.
    marker.prepare = listedFont;

    auto slopeRange = Block(TransferSlopeRangePrefs,
                            {{"slopeRange_P_range_1", 0},    {"slopeRange_P_range_2", 1},
                             {"slopeRange_P_range_3", 2},    {"slopeRange_P_range_4", 3},
                             {"slopeRange_P_range_5", 4},    {"slopeRange_P_range_6", 5},
                             {"slopeRange_color_1", 6},      {"slopeRange_color_2", 7},
                             {"slopeRange_color_3", 8},      {"slopeRange_color_4", 9},
                             {"slopeRange_color_5", 10},     {"slopeRange_color_6", 11},
                             {"slopeRange_color_7", 12},     {"slopeRange_text_A", 15},
                             {"slopeRange_text_B", 16},      {"slopeRange_text_C", 17},
                             {"slopeRange_font_family", 18}, {"slopeRange_size", 19},
                             {"slopeRange_penna_testo", 20}, {"slopeRange_penna_frame", 21}});
    // Set for the same reason as in the section and marker cases: "slopeRange_font_family" would
    // otherwise come back as the default font.
    slopeRange.prepare = listedFont;

    // "LVbridge_num_track" holds a number of tracks while the record holds a code, so it has no
    // field id and is checked through the hooks below.
    auto bridge = Block(TransferBridgePrefs, {{"LVbridge_3d_pen", 0},
                                              {"LVbridge_material", 1},
                                              {"LVbridge_material_road", 2},
                                              {"LVbridge_material_sidewalk", 3},
                                              {"LVbridge_width", 4},
                                              {"LVbridge_fill", 6},
                                              {"LVbridge_fill_pen", 7},
                                              {"LVbridge_bkg_pen", 8},
                                              {"LVbridge_2d_pen", 9},
                                              {"LVbridge_ID", 11},
                                              {"LVbridge_thickness", 12},
                                              {"LVbridge_border_left", 13},
                                              {"LVbridge_border_right", 14},
                                              {"LVbridge_border_width_left", 15},
                                              {"LVbridge_border_width_right", 17},
                                              {"LVbridge_border_thick_left", 16},
                                              {"LVbridge_border_thick_right", 18},
                                              {"LVbridge_railing_left", 19},
                                              {"LVbridge_railing_right", 20},
                                              {"LVbridge_has_railway", 21},
                                              {"LVbridge_num_track", kNoField},
                                              {"LVbridge_GaugeTrack", 24},
                                              {"LVbridge_DistTie", 23}});
    // A code other than 1 is stored as one track, and one track reads back as code 0. The chain
    // checked here is therefore 5, then 1.0, then 0.
    bridge.prepare = [](BridgeSettings& r) { r.doubleTrack = 5; };
    bridge.checkWritten = [](API_AddParType** p, const BridgeSettings&) {
        EXPECT_EQ(NumberParam(p, "LVbridge_num_track"), 1.0);
    };
    bridge.expectRead = [](BridgeSettings& expected, const BridgeSettings&) {
        expected.doubleTrack = 0;
    };

    auto ditch = Block(TransferDitchPrefs, {{"ditch_bUIProfile", 2},
                                            {"ditch_myProfileIdx", 10},
                                            {"ditch_matSimpleProfile", 16},
                                            {"ditch_material_cut", 17},
                                            {"ditch_xTopGeom", 3},
                                            {"ditch_xBotGeom", 4},
                                            {"ditch_yGeom", 5},
                                            {"ditch_leftAngle", 6},
                                            {"ditch_rightAngle", 7},
                                            {"ditch_wallThicness", 9},
                                            {"ditch_pen_curb", 14},
                                            {"ditch_pen_3d", 15},
                                            {"ditch_iResolution", 18},
                                            {"ditch_ID", 20}});
    // sizeA has no row in the table, and a read is expected to leave it at 0 whatever the written
    // record held.
    ditch.expectRead = [](DitchSettings& expected, const DitchSettings&) { expected.sizeA = 0; };

    // Built like the digging case: the railway's own parameters first, then the obstacle rows that
    // it reads without writing.
    auto railway = Block(TransferRailwayPrefs, With({{"railway_left_cut_angle", 1},
                                                     {"railway_rigth_cut_angle", 2},
                                                     {"railway_left_fill_angle", 3},
                                                     {"railway_rigth_fill_angle", 4},
                                                     {"railway_ID", 5},
                                                     {"railway_rail_mat", 6},
                                                     {"railway_tie_mat", 7},
                                                     {"railway_mat", 8},
                                                     {"railway_fill_mat", 9},
                                                     {"railway_cut_mat", 10},
                                                     {"railway_resolution", 11},
                                                     {"railway_show_2d", 12},
                                                     {"railway_2d_pen", 13},
                                                     {"railway_3d_pen", 14},
                                                     {"railway_cut_extension", 18},
                                                     {"railway_fill_extension", 19}},
                                                    kObstacleReadRows));
    railway.expectRead = ExpectPartObstacleDisplay<RailwaySettings>;

    auto gradient = Block(TransferGradientPrefs, {{"gradient_lv_text_color", 0},
                                                  {"gradient_lv_text_bold", 1},
                                                  {"gradient_lv_text_italic", 2},
                                                  {"gradient_lv_text_underline", 3},
                                                  {"gradient_lv_font_size", 5},
                                                  {"gradient_lv_line_color", 6},
                                                  {"gradient_lv_text_formatUnit", 7},
                                                  {"gradient_lv_ID", 9}});
    // As with sizeA in the ditch, gradientValue has no row and is expected to be 0 after the read.
    gradient.expectRead = [](GradientSettings& expected, const GradientSettings&) {
        expected.gradientValue = 0;
    };

    // The cases have different record types, so Case turns each into a callable without arguments
    // and they can share one array. Blocks without special values are written in place; the others
    // use the variables prepared above, which must have their hooks set before this point. The
    // general block is the one case where the obstacle display rows are ordinary two-way rows.
    const std::function<void()> cases[] = {
        Case(Block(TransferPointPrefs, {{"punti_2D_pen", 0}, {"punti_code", 2}})),
        Case(
            Block(TransferConstraintPrefs, {{"constraint_2D_pen", 0}, {"constraint_linetype", 1}})),
        Case(Block(TransferOutlinePrefs, {{"outline_2D_pen", 0},
                                          {"outline_fill_pen", 1},
                                          {"outline_bkg_pen", 2},
                                          {"outline_fill", kNoField},
                                          {"outline_linetype", 4},
                                          {"outline_ID", 6}})),
        Case(contour),
        Case(terrain),
        Case(digging),
        Case(road),
        Case(section),
        Case(sideWalk),
        Case(Block(TransferBasinPrefs, {{"basin_3d_pen", 0},
                                        {"basin_mat", 1},
                                        {"basin_linetype", 3},
                                        {"basin_fill", 4},
                                        {"basin_fill_pen", 5},
                                        {"basin_bkg_pen", 6},
                                        {"basin_2d_pen", 2},
                                        {"basin_ID", 9}})),
        Case(Block(TransferBuildingPrefs, {{"building_3D_pen", 0},
                                           {"building_mat", 1},
                                           {"building_show_roof", 2},
                                           {"building_roof_angle", 3},
                                           {"building_roof_mat", 4},
                                           {"building_fill", 5},
                                           {"building_fill_pen", 6},
                                           {"building_fill_bkg_pen", 7},
                                           {"building_2D_pen", 8},
                                           {"building_ID", 10},
                                           {"building_resolution", 12}})),
        Case(Block(TransferPaintPrefs, {{"paint_show_2d", 0},
                                        {"paint_ID", 2},
                                        {"paint_distance", 3},
                                        {"paint_resolution", 4},
                                        {"paint_show_ID", 5}})),
        Case(Block(TransferWallPrefs, {{"LVwall_3d_pen", 0},
                                       {"LVwall_material", 1},
                                       {"LVwall_thickness", 2},
                                       {"LVwall_fill", 4},
                                       {"LVwall_fill_pen", 5},
                                       {"LVwall_bkg_pen", 6},
                                       {"LVwall_2d_pen", 7},
                                       {"LVwall_ID", 9},
                                       {"LVwall_heigth", 10},
                                       {"LVwall_resolution", 11}})),
        Case(Block(TransferObstaclePrefs, {{"retaining_heigth", 0},
                                           {"retaining_left_angle", 1},
                                           {"retaining_rigth_angle", 2},
                                           {"retaining_3d_pen", 3},
                                           {"retaining_resolution", 4},
                                           {"retaining_material", 5},
                                           {"retaining_2d_pen", 6},
                                           {"retaining_fill", 7},
                                           {"retaining_fill_pen", 8},
                                           {"retaining_bkg_pen", 9},
                                           {"retaining_ID", 10}})),
        Case(marker),
        Case(slopeRange),
        Case(bridge),
        Case(ditch),
        Case(Block(TransferCurbPrefs, {{"curb_bUIProfile", 0},
                                       {"curb_myProfileIdx", 1},
                                       {"curb_matSimpleProfile", 2},
                                       {"curb_xTopGeom", 3},
                                       {"curb_angleLeft", 4},
                                       {"curb_angleRight", 5},
                                       {"curb_yGeom", 6},
                                       {"curb_pen_curb", 7},
                                       {"curb_pen_3d", 8},
                                       {"curb_iResolution", 9},
                                       {"curb_ID", 10}})),
        Case(railway),
        Case(gradient),
        Case(Block(TransferGeneralPrefs, {{"Lomvand30_delete", 0},
                                          {"obstacle_show_2d", 1},
                                          {"obstacle_2d_pen", 2},
                                          {"obstacle_line_type", 3},
                                          {"sidewalk_width", 4},
                                          {"road_width", 5},
                                          {"retaining_thickness", 6},
                                          {"paint_mat", 7},
                                          {"Lomvand30_camera", 9}})),
    };
    // The leak check comes after the whole loop, so it covers the blocks together and does not say
    // which of them left something behind.
    for (const auto& run : cases) run();
    ExpectNoLeaks();
}

// Covers the switches whose record codes differ from the stored numbers, including numbers and
// codes outside the usual set. Reading and writing are tested apart because the mapping loses
// information: several codes share one stored number.
TEST_F(PreferenceBlocksTest, CodedSwitchesMapBothWays)
{
    // The view works on this same list, so values set directly through ParamRecord are seen by the
    // transfers, and values they write can be inspected in the list.
    API_AddParType** params = BuildParams(prefs);
    PrefsLP view;
    view.Bind(params);
    // The indices are looked up once and stay usable for both loops, since the list is kept until
    // the end of the test and only values in it change.
    const Int32 show2D = FindParam(params, "terrain_show_2d_triangle");
    const Int32 show3D = FindParam(params, "terrain_show_3d_triangle");
    const Int32 tracks = FindParam(params, "LVbridge_num_track");

    // Parameter value read, and the codes it gives.
    const struct {
        // For the 2D switch 0 gives 1 and the other values give 2; for the 3D switch 0 gives 1 and
        // the others give 0. The track count gives 1 for exactly 2 and 0 otherwise, so a stored 3
        // counts as a single track.
        double parameter;
        Int16 show2DTriangles;
        Int16 show3DTriangles;
        Int16 doubleTrack;
    } reads[] = {{0, 1, 1, 0}, {1, 2, 0, 0}, {2, 2, 0, 1}, {3, 2, 0, 0}};
    for (const auto& c : reads) {
        ParamRecord(params, show2D).value.real = c.parameter;
        ParamRecord(params, show3D).value.real = c.parameter;
        ParamRecord(params, tracks).value.real = c.parameter;
        // New records on each pass, so a code left over from the previous row cannot make the
        // comparison succeed.
        TerrainSettingsHead terrain;
        BridgeSettings bridge;
        ASSERT_TRUE(TransferTerrainPrefs(view, terrain, 0));
        ASSERT_TRUE(TransferBridgePrefs(view, bridge, 0));
        EXPECT_EQ(terrain.show2DTriangles, c.show2DTriangles) << c.parameter;
        EXPECT_EQ(terrain.show3DTriangles, c.show3DTriangles) << c.parameter;
        EXPECT_EQ(bridge.doubleTrack, c.doubleTrack) << c.parameter;
    }

    // Code written, and the parameter values it gives.
    const struct {
        // Code 1 is the special one: it stores 0 for the triangles and 2 for the tracks. Codes 0,
        // 2 and 7 all store 1 in the three parameters, so a 7 in the 2D switch would later read
        // back as 2.
        Int16 code;
        double triangles;
        double tracks;
    } writes[] = {{0, 1, 1}, {1, 0, 2}, {2, 1, 1}, {7, 1, 1}};
    for (const auto& c : writes) {
        TerrainSettingsHead terrain;
        terrain.show2DTriangles = c.code;
        terrain.show3DTriangles = c.code;
        BridgeSettings bridge;
        bridge.doubleTrack = c.code;
        ASSERT_TRUE(TransferTerrainPrefs(view, terrain, 1));
        ASSERT_TRUE(TransferBridgePrefs(view, bridge, 1));
        EXPECT_EQ(ParamRecord(params, show2D).value.real, c.triangles) << c.code;
        EXPECT_EQ(ParamRecord(params, show3D).value.real, c.triangles) << c.code;
        EXPECT_EQ(ParamRecord(params, tracks).value.real, c.tracks) << c.code;
    }
    // The records must be released before the leak check below, which would otherwise count this
    // test's own list.
    FreeParamRecords(params);
    ExpectNoLeaks();
}

// The parameter starts at 5 and the record holds 3, both different from 0. A final 0 therefore
// shows that the write stored it, neither skipping the parameter nor copying the field.
TEST_F(PreferenceBlocksTest, OutlineFillIsAlwaysWrittenAsZero)
{
    API_AddParType** params = BuildParams(prefs);
    ParamRecord(params, FindParam(params, "outline_fill")).value.real = 5;
    PrefsLP view;
    view.Bind(params);
    OutlineSettings outline;
    outline.fill = 3;
    ASSERT_TRUE(TransferOutlinePrefs(view, outline, 1));
    EXPECT_EQ(NumberParam(params, "outline_fill"), 0.0);
    FreeParamRecords(params);
}

// Shows who owns the shared obstacle display. Three blocks first try to change it and must fail to
// do so, then the general block changes it, and finally all four must read the same new values.
TEST_F(PreferenceBlocksTest, TheGeneralBlockAloneWritesTheObstacleDisplayAndFourBlocksReadIt)
{
    API_AddParType** params = BuildParams(prefs);
    PrefsLP view;
    view.Bind(params);
    DiggingSettings digging;
    RoadSettings road;
    RailwaySettings railway;
    // 1 differs from the part's default of 0, so a block that wrote the switch by mistake would be
    // noticed in the check after the three writes.
    for (auto* show : {&digging.obstacleShow2D, &road.obstacleShow2D, &railway.obstacleShow2D})
        *show = 1;
    ASSERT_TRUE(TransferDiggingPrefs(view, digging, 1));
    ASSERT_TRUE(TransferRoadPrefs(view, road, 1));
    ASSERT_TRUE(TransferRailwayPrefs(view, railway, 1));
    EXPECT_EQ(NumberParam(params, "obstacle_show_2d"), double(kPartObstacleShow));

    // 1, 7 and 9 all differ from the defaults 0, 10 and 5. Reading them back proves that the
    // values came from this write and not from the untouched part.
    GeneralSettings general;
    general.obstacleShow2D = 1;
    general.obstaclePen = 7;
    general.obstacleLineType = 9;
    ASSERT_TRUE(TransferGeneralPrefs(view, general, 1));

    // Separate records for reading, because the ones used for writing already have the show switch
    // set to 1.
    GeneralSettings generalRead;
    DiggingSettings diggingRead;
    RoadSettings roadRead;
    RailwaySettings railwayRead;
    ASSERT_TRUE(TransferGeneralPrefs(view, generalRead, 0));
    ASSERT_TRUE(TransferDiggingPrefs(view, diggingRead, 0));
    ASSERT_TRUE(TransferRoadPrefs(view, roadRead, 0));
    ASSERT_TRUE(TransferRailwayPrefs(view, railwayRead, 0));
    // Collects the three fields in a fixed order, so records of four different types can be
    // compared with one expected list.
    auto display = [](const auto& r) {
        return std::vector<Int16>{r.obstacleShow2D, r.obstaclePen, r.obstacleLineType};
    };
    const std::vector<Int16> expected = {1, 7, 9};
    EXPECT_EQ(display(generalRead), expected);
    EXPECT_EQ(display(diggingRead), expected);
    EXPECT_EQ(display(roadRead), expected);
    EXPECT_EQ(display(railwayRead), expected);
    FreeParamRecords(params);
}

// A stored name that the host lists is kept in its stored spelling, as the lower-case "courier
// new" shows. For an unlisted name such as "No Such Font" the record receives kDefaultFont, and
// the read itself still succeeds.
TEST_F(PreferenceBlocksTest, FontNamesTheHostLacksGiveTheDefaultTextFont)
{
    API_AddParType** params = BuildParams(prefs);
    PrefsLP view;
    view.Bind(params);
    const struct {
        const char16_t* stored;
        const char* read;
    } cases[] = {
        {u"courier new", "courier new"},
        {u"Arial", "Arial"},
        {u"No Such Font", kDefaultFont},
        {u"", kDefaultFont},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.read);
        // Stores the same name in the font parameter of each of the three blocks, so a single pass
        // checks that they treat it alike.
        for (const char* name : {"level_font", "road_sect_text", "slopeRange_font_family"}) {
            API_AddParType& param = ParamRecord(params, FindParam(params, name));
            // The copy below leaves out the terminating zero, so the buffer is cleared first.
            // Without this, "Arial", which copies 5 units, would leave the tail of the longer
            // "courier new" behind it.
            std::memset(param.value.uStr, 0, sizeof(param.value.uStr));
            std::memcpy(param.value.uStr, c.stored,
                        std::char_traits<char16_t>::length(c.stored) * sizeof(char16_t));
        }
        MarkerSettings marker;
        SectionSettings section;
        SlopeRangeSettings slopeRange;
        ASSERT_TRUE(TransferMarkerPrefs(view, marker, 0));
        ASSERT_TRUE(TransferSectionPrefs(view, section, 0));
        ASSERT_TRUE(TransferSlopeRangePrefs(view, slopeRange, 0));
        // Widens the name character by character to 16-bit units. This is enough as long as the
        // expected names are plain ASCII.
        const std::u16string expected(c.read, c.read + std::strlen(c.read));
        EXPECT_EQ(Units(marker.font), expected);
        EXPECT_EQ(Units(section.font), expected);
        EXPECT_EQ(Units(slopeRange.font), expected);
    }
    FreeParamRecords(params);
    ExpectNoLeaks();
}

// A block write is not undone when it fails part-way: parameters before the failing one keep their
// new values and those after it are not reached. The second argument of BuildParams names the
// parameter at which the write is made to fail.
TEST_F(PreferenceBlocksTest, AFailingWriteKeepsTheParametersWrittenBeforeIt)
{
    // "plateau_slope" comes after the level and the two angles.
    API_AddParType** params = BuildParams(prefs, "plateau_slope");
    PrefsLP view;
    view.Bind(params);
    DiggingSettings digging;
    digging.level = 4.5;
    digging.cutAngle = 0.25;
    // The resolution comes after the slope in the block, so 99 must not arrive in the parameter.
    // It would do so if the write carried on past the failure.
    digging.resolution = 99;
    EXPECT_FALSE(TransferDiggingPrefs(view, digging, 1));
    EXPECT_EQ(NumberParam(params, "plateau_level"), 4.5);
    EXPECT_EQ(NumberParam(params, "plateau_cut_angle"), 0.25);
    EXPECT_NE(NumberParam(params, "plateau_resolution"), 99.0);
    FreeParamRecords(params);
}

// Writing and reading fail on the same parameter but leave different traces. The write keeps what
// it stored before the failure, while the read leaves the record as it was.
TEST_F(PreferenceBlocksTest, AParameterOfTheWrongKindFailsTheBlockInEitherMode)
{
    std::vector<sim::PartParam> changed = prefs;
    for (sim::PartParam& p : changed)
        if (p.name == "plateau_slope") {
            // Turns the numeric slope into a text parameter in the copied defaults. The text "5"
            // looks like a number, so this also shows that the kind of the parameter decides and
            // that no conversion is tried.
            p.type = APIParT_CString;
            p.text.assign(1, u'5');
        }
    API_AddParType** params = BuildParams(changed);
    PrefsLP view;
    view.Bind(params);
    DiggingSettings digging;
    digging.level = 4.5;
    digging.name.AssignAnsi("kept");
    EXPECT_FALSE(TransferDiggingPrefs(view, digging, 1));
    EXPECT_EQ(NumberParam(params, "plateau_level"), 4.5);

    // The list now holds 4.5 from the failed write, and the level is read before the slope.
    // Setting the record to 1.0 makes a partial read visible, since it would bring the 4.5 back.
    digging.level = 1.0;
    EXPECT_FALSE(TransferDiggingPrefs(view, digging, 0));
    EXPECT_EQ(digging.level, 1.0);
    EXPECT_EQ(Units(digging.name), u"kept");
    FreeParamRecords(params);
}

// The read needs all twelve cells, four colours of three components. A shorter array makes the
// whole block fail instead of filling just the colours it has.
TEST_F(PreferenceBlocksTest, ADepthColourArrayOfFewerThanTwelveCellsFailsTheRead)
{
    std::vector<sim::PartParam> changed = prefs;
    for (sim::PartParam& p : changed)
        if (p.name == "show_depth_RGB") {
            // Rows and cell count are changed together, 2 rows of 3 columns making 6 numbers, so
            // the array is consistent in itself and merely too short.
            p.rows = 2;
            p.numbers.resize(6);
        }
    API_AddParType** params = BuildParams(changed);
    PrefsLP view;
    view.Bind(params);
    ContourLineSettings contour;
    // The pen's row comes before the colour array, so 77 would be overwritten if values were
    // stored in the record as they are read. The colour of 0.5 checks the same for the array
    // itself.
    contour.pen = 77;
    contour.depthColour1 = {0.5, 0.5, 0.5};
    EXPECT_FALSE(TransferContourLinePrefs(view, contour, 0));
    EXPECT_EQ(contour.pen, 77);
    EXPECT_EQ(contour.depthColour1.red, 0.5);
    FreeParamRecords(params);
}

// An unbound view is a failure in both modes, whereas an unknown mode on a bound view succeeds
// without doing anything. Callers cannot take a true result as proof that data was moved unless
// the mode was 0 or 1.
TEST_F(PreferenceBlocksTest, AnUnboundViewOrAnotherModeLeavesTheRecord)
{
    PrefsLP unbound;
    PointSettings point;
    point.pen = 12;
    EXPECT_FALSE(TransferPointPrefs(unbound, point, 0));
    EXPECT_FALSE(TransferPointPrefs(unbound, point, 1));
    EXPECT_EQ(point.pen, 12);

    API_AddParType** params = BuildParams(prefs);
    PrefsLP view;
    view.Bind(params);
    // Mode 2 is neither read nor write. The pen keeps its 12 and the name stays empty, so nothing
    // from the part has reached the record.
    EXPECT_TRUE(TransferPointPrefs(view, point, 2));
    EXPECT_EQ(point.pen, 12);
    EXPECT_EQ(point.name.Length(), 0u);
    FreeParamRecords(params);
}

}  // namespace

}  // namespace LV_TEST_UNIT
