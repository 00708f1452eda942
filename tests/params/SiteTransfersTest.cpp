/*
 * Drives the functions that copy settings records to and from the named parameters of library
 * parts, where a last argument of 1 writes the part and 0 reads it. The tests build a parameter
 * list from a part's defaults, bind a view to it, transfer a record through that view, and look
 * parameters up by name to see what was stored. Binding has to come before the transfer, and the
 * list is freed at the end. One table-driven test covers the plain round trip of the part kinds;
 * the others pin down values that change on the way and what remains after a failure.
 */
#include "params/SiteTransfers.h"

#include "TransferTestSupport.h"

namespace LV_TEST_UNIT {

namespace {

using namespace transfer_test;

using D = Direction;

class SiteTransfersTest : public TransferTest {};

// Writes height through the part and reads it back.
template <class View, class Record>
void ExpectHeightSplit(const char* part, bool (*transfer)(View&, Record&, UInt16), double height,
                       double partHeight, double negativeLevel)
{
    API_AddParType** params = BuildParams(PartDefaults(part));
    View view;
    view.Bind(params);
    Record written;
    written.height = height;
    // The ASSERT macros return from this helper alone, so a caller's loop carries on with its next
    // height.
    ASSERT_TRUE(transfer(view, written, 1));
    // The comparisons are exact, so the split has to move the height as it is, with no arithmetic
    // that could round it.
    EXPECT_EQ(NumberParam(params, "ZZYZX"), partHeight);
    EXPECT_EQ(NumberParam(params, "negative_level"), negativeLevel);
    // A fresh record is used so the height can come only from the two parameters. For -0.5 the
    // part holds 0.0 and -0.5, and reading has to join them into -0.5 again.
    Record read;
    ASSERT_TRUE(transfer(view, read, 0));
    EXPECT_EQ(read.height, height);
    FreeParamRecords(params);
}

TEST_F(SiteTransfersTest, EveryKindRoundTripsThroughItsPartAndReadsAllOrNothing)
{
    // Rows name the parameters a kind uses. Those marked kNoField have no single record field
    // behind them, so hooks in the cases below check or supply their values.
    const std::vector<Row> diggingRows = {
        {"livello", 1},        {"slope_angle_cut", 3}, {"slope_angle_fill", 4},
        {"level_material", 6}, {"fill_material", 7},   {"cut_material", 8},
        {"resol_arco", 10},    {"show_2d", 11},        {"penna_2D", 12},
        {"show_2D_obs", 14},   {"penna_obs", 15},      {"tlinea_obs", 16},
        {"slope_inc_cut", 17}, {"slope_inc_fill", 18},
    };
    // The sloped part differs from the plain one by this single row. Copying the list keeps the
    // shared rows the same for both.
    std::vector<Row> slopedRows = diggingRows;
    slopedRows.push_back({"slope", 9});

    const std::vector<Row> markerRows = {
        {"tipo", 2},         {"marker_size", 3}, {"penna_marker", 4},
        {"angolo_testo", 5}, {"penna_testo", 6}, {"font", 7},
        {"size", 8},         {"corsivo", 9},     {"Marker_Active", 15},
    };
    std::vector<Row> pointMarkerRows = markerRows;
    // Point markers use the level marker's rows and add their own. The two offsets are write-only
    // because their values do not come from the record, so a read has nothing to bring back.
    pointMarkerRows.insert(pointMarkerRows.end(), {{"show_level", 10},
                                                   {"show_comment", 12},
                                                   {"show_code", 11},
                                                   {"icsy_offset", kNoField, D::WriteOnly},
                                                   {"ipsy_offset", kNoField, D::WriteOnly}});
    // The font must be one the host lists. Any other name reads back as the default font, and the
    // record would no longer match what was written.
    auto listedFont = [](MarkerSettings& r) { r.font.AssignAnsi(kListedFont); };
    // A positive height goes whole into the part's height.
    auto heightWhole = [](API_AddParType** params, double height) {
        // Used for the building and the basin, which split their height over two parameters. The
        // wall and retaining wall rows list "ZZYZX" with no "negative_level" beside it, so they do
        // not need this check.
        EXPECT_EQ(NumberParam(params, "ZZYZX"), height);
        EXPECT_EQ(NumberParam(params, "negative_level"), 0.0);
    };

    // The function wrapper hides the different view and record types, so one array can hold the
    // cases. Arguments are positional: after the rows and two lists come a hook that prepares the
    // record, one that inspects the part's parameters, and one that adjusts the expected record.
    const std::function<void()> cases[] = {
        Case(KindCase<DiggingLP, DiggingSettings>{
            "LV_SLOPED_PLATEAU",
            [](DiggingLP& v, DiggingSettings& r, UInt16 m) {
                // Writing takes the view's flag; reading sets it.
                if (m == 1) v.sloped = 1;
                // The third argument selects the sloped form, in which "slope" takes part. The
                // lambda fixes it so the function fits the three-argument shape the other kinds
                // have.
                return TransferDiggingSettings(v, r, 1, m);
            },
            slopedRows,
            {},
            {},
            [](DiggingSettings& r) { r.sloped = 1; },
            nullptr,
            [](DiggingSettings& expected, const DiggingSettings&) { expected.sloped = 1; }}),
        Case(KindCase<DiggingLP, DiggingSettings>{
            "LV_PLATEAU",
            [](DiggingLP& v, DiggingSettings& r, UInt16 m) {
                // With 0 here the view's flag need not be set before writing, since the plain form
                // never touches "slope".
                return TransferDiggingSettings(v, r, 0, m);
            },
            diggingRows,
            {},
            {},
            nullptr,
            nullptr,
            [](DiggingSettings& expected, const DiggingSettings&) {
                // No row covers these two fields, yet a plain read clears both, so the expected
                // record must be told.
                expected.sloped = 0;
                expected.slope = 0.0;
            }}),
        Case(KindCase<BuildingLP, BuildingSettings>{
            "LV_BUILDING",
            TransferBuildingSettings,
            {{"penna3D", 0},
             {"mat_oggetto", 1},
             {"mostra_falda", 2},
             {"angolo_falda", 3},
             {"mat_falda", 4},
             {"retino", 5},
             {"penna_fill", 6},
             {"penna_bkg_fill", 7},
             {"penna_2D", 8},
             {"ZZYZX", kNoField},
             {"negative_level", kNoField},
             {"resol_arco", 12},
             {"acca_palazzo", 13}},
            {},
            {},
            nullptr,
            [&](API_AddParType** p, const BuildingSettings& r) { heightWhole(p, r.height); },
            [](BuildingSettings& expected, const BuildingSettings& written) {
                // The height rows are marked kNoField, so the expected height is taken from the
                // written record: after the split and the join it must be the same number.
                expected.height = written.height;
            }}),
        Case(KindCase<BasinLP, BasinSettings>{
            "LV_BASIN",
            TransferBasinSettings,
            {{"ZZYZX", kNoField},
             {"negative_level", kNoField},
             {"penna3D", 0},
             {"level_material", 1},
             {"retino", 4},
             {"penna_fill", 5},
             {"penna_bkg_fill", 6},
             {"penna_2D", 2},
             {"show_fill", 7}},
            {},
            {},
            nullptr,
            [&](API_AddParType** p, const BasinSettings& r) { heightWhole(p, r.height); },
            [](BasinSettings& expected, const BasinSettings& written) {
                expected.height = written.height;
            }}),
        Case(KindCase<WallLP, WallSettings>{"LV_WALL",
                                            TransferWallSettings,
                                            {{"penna3D", 0},
                                             {"mat", 1},
                                             {"spessore", 2},
                                             {"posizione", 3},
                                             {"retino", 4},
                                             {"penna_fill", 5},
                                             {"penna_bkg_fill", 6},
                                             {"penna_2D", 7},
                                             {"ZZYZX", 10},
                                             {"resol_arco", 11}}}),
        Case(KindCase<BridgeLP, BridgeSettings>{
            "LV_BRIDGE",
            TransferBridgeSettings,
            {{"penna3D", 0},
             {"BridgeSurface", 1},
             {"RoadSurface", 2},
             {"SidewalkSurface", 3},
             {"roadWidth", 4},
             {"posizione", 5},
             {"retino", 6},
             {"bridgeThick", 12},
             {"penna_fill", 7},
             {"penna_bkg_fill", 8},
             {"penna_2D", 9},
             {"bSidewalkOnLeft", 13},
             {"bSidewalkOnRight", 14},
             {"sidewalkWidthOnLeft", 15},
             {"sideWalkThickOnLeft", 16},
             {"sidewalkWidthOnRight", 17},
             {"sideWalkThickOnRight", 18},
             {"bRailingOnLeft", 19},
             {"bRailingOnRight", 20},
             {"bRailroad", 21},
             {"num_track", kNoField},
             {"DistTie", 23},
             {"GaugeTrack", 24}},
            {},
            {},
            [](BridgeSettings& r) { r.doubleTrack = 1; },
            [](API_AddParType** p, const BridgeSettings&) {
                // The part stores a count of tracks and not the flag, so a doubleTrack of 1
                // arrives as 2.
                EXPECT_EQ(NumberParam(p, "num_track"), 2.0);
            },
            [](BridgeSettings& expected, const BridgeSettings&) { expected.doubleTrack = 1; }}),
        Case(KindCase<ObstacleLP, ObstacleSettings>{"LV_RETAINING_WALL",
                                                    TransferObstacleSettings,
                                                    {{"ZZYZX", 0},
                                                     {"slope_SX_fill", 1},
                                                     {"slope_DX_fill", 2},
                                                     {"resol_arco", 4},
                                                     {"mat_oggetto", 5},
                                                     {"penna_2D", 6},
                                                     {"retino", 7},
                                                     {"penna_fill", 8},
                                                     {"penna_bkg_fill", 9}}}),
        Case(KindCase<MarkerLP, MarkerSettings>{
            "LV_LEVEL_MARKER", TransferLevelMarkerSettings, markerRows, {}, {}, listedFont}),
        Case(KindCase<MarkerPtLP, MarkerSettings>{"LV_POINT_MARKER",
                                                  TransferPointMarkerSettings,
                                                  pointMarkerRows,
                                                  {},
                                                  {},
                                                  listedFont,
                                                  [](API_AddParType** p, const MarkerSettings&) {
                                                      // The negated project offset (5, -2).
                                                      EXPECT_EQ(NumberParam(p, "icsy_offset"),
                                                                -5.0);
                                                      // Both offsets come from the project, which is why
                                                      // the hook ignores the record it is given.
                                                      EXPECT_EQ(NumberParam(p, "ipsy_offset"), 2.0);
                                                  }}),
    };
    // The cases must run inside this function, because some of their hooks hold heightWhole by
    // reference.
    for (const auto& run : cases) run();
}

TEST_F(SiteTransfersTest, SignedHeightSplitsIntoPartHeightAndNegativeLevel)
{
    // The rows close in on the point where a height starts to count as negative. -0.00000001 still
    // goes whole into the part's height, while -0.0000001 already moves to "negative_level". Zero
    // stays on the part's side.
    const struct {
        double height;
        double partHeight;
        double negativeLevel;
    } cases[] = {
        {-0.5, 0.0, -0.5},
        {-0.00000001, -0.00000001, 0.0},
        {-0.0000001, 0.0, -0.0000001},
        {0.0, 0.0, 0.0},
        {3.25, 3.25, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        // Both kinds get the same table, so a change to the split in one of them alone shows up
        // here.
        ExpectHeightSplit("LV_BASIN", TransferBasinSettings, c.height, c.partHeight,
                          c.negativeLevel);
        ExpectHeightSplit("LV_BUILDING", TransferBuildingSettings, c.height, c.partHeight,
                          c.negativeLevel);
    }
}

TEST_F(SiteTransfersTest, BridgeCountsItsTracks)
{
    API_AddParType** params = BuildParams(PartDefaults("LV_BRIDGE"));
    BridgeLP view;
    view.Bind(params);
    const Int32 numTrack = FindParam(params, "num_track");
    // A negative index means the parameter was not found. Stopping here keeps it from being used
    // to address a record below.
    ASSERT_GE(numTrack, 0);

    // Only a doubleTrack of exactly 1 gives two tracks; 3 and -1 count as one. The first pair
    // names its type and the others take it from there.
    for (const auto& [doubleTrack, count] : {std::pair{0, 1}, {1, 2}, {3, 1}, {-1, 1}}) {
        BridgeSettings record;
        record.doubleTrack = Int16(doubleTrack);
        ASSERT_TRUE(TransferBridgeSettings(view, record, 1));
        EXPECT_EQ(ParamRecord(params, numTrack).value.real, count) << doubleTrack;
    }
    // Reading is not the full inverse of writing. Counts 1 and 2 become 0 and 1, and other counts
    // pass through unchanged. A doubleTrack of 3 is therefore written as 1 and comes back as 0.
    for (const auto& [count, doubleTrack] : {std::pair{1, 0}, {2, 1}, {5, 5}, {0, 0}}) {
        // The count is set directly because a write yields only 1 or 2, and could not produce the
        // 5 and 0 tried here.
        ParamRecord(params, numTrack).value.real = count;
        BridgeSettings record;
        // 9 is none of the expected results, so a read that left the field alone would show.
        record.doubleTrack = 9;
        ASSERT_TRUE(TransferBridgeSettings(view, record, 0));
        EXPECT_EQ(record.doubleTrack, doubleTrack) << count;
    }
    FreeParamRecords(params);
}

TEST_F(SiteTransfersTest, UnslopedPlateauLeavesTheSlopeParameterAlone)
{
    // The sloped part, read and written as a plain plateau.
    API_AddParType** params = BuildParams(PartDefaults("LV_SLOPED_PLATEAU"));
    const double slopeBefore = NumberParam(params, "slope");
    DiggingLP view;
    // The flag is set on purpose: the 0 passed to the transfer must win over it.
    view.sloped = 1;
    view.Bind(params);
    DiggingSettings record;
    // This slope must not reach the part, although the part has a parameter for it.
    record.slope = 12.5;
    record.level = 3.0;
    ASSERT_TRUE(TransferDiggingSettings(view, record, 0, 1));
    EXPECT_EQ(NumberParam(params, "slope"), slopeBefore);
    // The level did arrive, so the write ran and left out the slope alone.
    EXPECT_EQ(NumberParam(params, "livello"), 3.0);

    DiggingSettings read;
    // Non-zero starting values make the clearing visible. The plain read has to reset both fields,
    // and also the flag set on the view earlier.
    read.sloped = 1;
    read.slope = 7.0;
    ASSERT_TRUE(TransferDiggingSettings(view, read, 0, 0));
    EXPECT_EQ(view.sloped, 0);
    EXPECT_EQ(read.sloped, 0);
    EXPECT_EQ(read.slope, 0.0);

    // A sloped write through a view without the flag has no "slope" to write.
    DiggingLP plain;
    // The part does hold "slope", so the failure comes from the view lacking its flag. The list's
    // status gives the reason after the transfer returns false.
    plain.Bind(params);
    EXPECT_FALSE(TransferDiggingSettings(plain, record, 1, 1));
    EXPECT_EQ(plain.paramList.status, TQ_ParamNotFound);
    FreeParamRecords(params);
}

TEST_F(SiteTransfersTest, MarkerFontsTheHostLacksGiveTheDefaultTextFont)
{
    // A match without case keeps the stored spelling, so "courier NEW" is not changed to the
    // listed form. An empty name counts as unlisted and gives the default.
    const struct {
        const char* stored;
        const char* read;
    } cases[] = {
        {kListedFont, kListedFont},
        {"courier NEW", "courier NEW"},  // the list is matched without case
        {"No Such Font", kDefaultFont},
        {"", kDefaultFont},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        API_AddParType** level = BuildParams(PartDefaults("LV_LEVEL_MARKER"));
        API_AddParType** point = BuildParams(PartDefaults("LV_POINT_MARKER"));
        MarkerLP levelView;
        MarkerPtLP pointView;
        levelView.Bind(level);
        pointView.Bind(point);
        MarkerSettings written;
        written.font.AssignAnsi(c.stored);
        // Writing a font the host lacks still succeeds; the default appears in the record read
        // back.
        ASSERT_TRUE(TransferLevelMarkerSettings(levelView, written, 1));
        ASSERT_TRUE(TransferPointMarkerSettings(pointView, written, 1));
        MarkerSettings read;
        ASSERT_TRUE(TransferLevelMarkerSettings(levelView, read, 0));
        EXPECT_EQ(Units(read.font), Units(TQ_String(c.read)));
        MarkerSettings pointRead;
        ASSERT_TRUE(TransferPointMarkerSettings(pointView, pointRead, 0));
        EXPECT_EQ(Units(pointRead.font), Units(TQ_String(c.read)));
        FreeParamRecords(level);
        FreeParamRecords(point);
    }
}

TEST_F(SiteTransfersTest, FailedWriteKeepsTheParametersWrittenBeforeIt)
{
    // "acca_palazzo" is the building's last row.
    API_AddParType** params = BuildParams(PartDefaults("LV_BUILDING"), "acca_palazzo");
    BuildingLP view;
    view.Bind(params);
    BuildingSettings record;
    // "penna3D" is the first building row and "resol_arco" the one just before the failing row.
    // Finding both values shows that rows are stored one after another and are not undone when a
    // later one fails.
    record.pen3D = 17;
    record.resolution = 33;
    EXPECT_FALSE(TransferBuildingSettings(view, record, 1));
    EXPECT_EQ(NumberParam(params, "penna3D"), 17.0);
    EXPECT_EQ(NumberParam(params, "resol_arco"), 33.0);
    FreeParamRecords(params);
}

TEST_F(SiteTransfersTest, ReadThatRunsOutOfMemoryLeavesTheRecordUnchanged)
{
    API_AddParType** params = BuildParams(PartDefaults("LV_LEVEL_MARKER"));
    MarkerLP view;
    view.Bind(params);
    MarkerSettings written;
    // An unlisted font makes the read end with the default name, which differs from "Before", so
    // the two outcomes cannot be confused.
    written.font.AssignAnsi("No Such Font");
    written.size = 2.5;
    ASSERT_TRUE(TransferLevelMarkerSettings(view, written, 1));

    bool done = false;
    // Each pass fails a later allocation, until the read finishes before reaching the failing one.
    // If a read made three allocations, passes 1 to 3 would fail and pass 4 would succeed. The
    // limit of 50 keeps a read that never succeeds from looping forever.
    for (int nth = 1; nth < 50 && !done; ++nth) {
        SCOPED_TRACE(nth);
        MarkerSettings read;
        read.font.AssignAnsi("Before");
        read.size = 1.0;
        // Armed only after the record is filled, so the failure hits the read and not the
        // preparation above.
        host.Mem().FailNthAllocation(nth);
        done = TransferLevelMarkerSettings(view, read, 0);
        // Switched off before the checks, since the strings they build may allocate too.
        host.Mem().FailNthAllocation(0);
        // Font and size are checked together: after a failed read both keep their old values, and
        // after a good one both are new.
        EXPECT_EQ(Units(read.font), Units(TQ_String(done ? kDefaultFont : "Before")));
        EXPECT_EQ(read.size, done ? 2.5 : 1.0);
    }
    // Without this, a read that failed on every pass would go unnoticed, as the unchanged record
    // satisfies the checks in the loop.
    EXPECT_TRUE(done);
    FreeParamRecords(params);
}

}  // namespace

}  // namespace LV_TEST_UNIT
