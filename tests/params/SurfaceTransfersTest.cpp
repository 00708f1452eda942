/*
 * Checks how settings records for contour lines, paint and slope ranges move to and from the
 * parameter lists of library parts. The usual path is to build a list from a part's defaults, bind
 * a view to it, run a transfer or copy through the view, and then look up the parameters by name.
 * The first test only describes its kinds as tables and leaves the work to the shared round-trip
 * runner; the others call one function each with values small enough to follow by hand. A
 * parameter list belongs to the test that built it and is freed there, because the fixture expects
 * no leaks once the body has ended.
 */
#include "params/SurfaceTransfers.h"

#include <cstddef>

#include "SimParams.h"
#include "TransferTestSupport.h"
#include "params/ArrayTransfers.h"

namespace LV_TEST_UNIT {

namespace {

using namespace transfer_test;

class SurfaceTransfersTest : public TransferTest {};

// The four depth colours as twelve numbers, and the contour-lines fields the
// record keeps without an id.
std::vector<FieldPlace> ContourLineExtraFields()
{
    // The runner fills and compares only the places it is told about, so these entries are what
    // lets it notice a change in fields outside the record's own table.
    std::vector<FieldPlace> extra;
    // The offsets below step on from depthColour1, which relies on the four colours lying one
    // after another in the record as plain doubles. For example, k = 4 gives id 1104 at first + 32
    // bytes, the second number of depthColour2.
    const size_t first = offsetof(ContourLineSettings, depthColour1);
    for (UInt16 k = 0; k < 12; ++k)
        extra.push_back({UInt16(1100 + k), SettingsStore::F64, UInt16(first + k * sizeof(double))});
    // Id 1000 is the one the "passo_main" row refers to. Ids 1001 to 1005 appear in no row, so the
    // round trip expects a read to leave those fields as they were.
    extra.push_back({1000, SettingsStore::I32, UInt16(offsetof(ContourLineSettings, mainEvery))});
    extra.push_back({1001, SettingsStore::I32, UInt16(offsetof(ContourLineSettings, layer))});
    extra.push_back({1002, SettingsStore::I32, UInt16(offsetof(ContourLineSettings, lineType))});
    extra.push_back(
        {1003, SettingsStore::F64, UInt16(offsetof(ContourLineSettings, editElementInfo))});
    extra.push_back(
        {1004, SettingsStore::I16, UInt16(offsetof(ContourLineSettings, editPointPen))});
    extra.push_back({1005, SettingsStore::I32, UInt16(offsetof(ContourLineSettings, editLayer))});
    return extra;
}

// Flattens the colours one after another, red, green and blue within each, which is the row by row
// order expected of the 4 by 3 parameter array.
std::vector<double> Colours(const ContourLineSettings& r)
{
    std::vector<double> values;
    for (const ColourTriple& c : {r.depthColour1, r.depthColour2, r.depthColour3, r.depthColour4})
        values.insert(values.end(), {c.red, c.green, c.blue});
    return values;
}

// Each kind is a table of parameter names and field ids. The ids follow the record, not the order
// of the names: "colore_2" is 23 while "colore_3" is 25 and "colore_4" is 24, so a row must not be
// renumbered to look regular.
TEST_F(SurfaceTransfersTest, EveryKindRoundTripsThroughItsPartAndReadsAllOrNothing)
{
    // The slope range rows are put together in three steps with running ids: 0 to 5 for the
    // ranges, 6 to 12 for the colours, and 13 onwards for the rest. Id 23 has no row.
    std::vector<Row> slopeRangeRows;
    // A Row keeps only the pointer to its name, so the names are chosen from literals. A name
    // assembled in a temporary string would be gone by the time the case runs.
    for (UInt16 i = 0; i < 6; ++i)
        slopeRangeRows.push_back({i == 0   ? "P_range_1"
                                  : i == 1 ? "P_range_2"
                                  : i == 2 ? "P_range_3"
                                  : i == 3 ? "P_range_4"
                                  : i == 4 ? "P_range_5"
                                           : "P_range_6",
                                  i});
    const char* colourNames[] = {"color_1", "color_2", "color_3", "color_4",
                                 "color_5", "color_6", "color_7"};
    // The offset of 6 continues after the ranges: i = 0 gives id 6 and i = 6 gives id 12.
    for (UInt16 i = 0; i < 7; ++i) slopeRangeRows.push_back({colourNames[i], UInt16(6 + i)});
    slopeRangeRows.insert(slopeRangeRows.end(), {{"mostra_3D", 13},
                                                 {"alzatore", 14},
                                                 {"text_A", 15},
                                                 {"text_B", 16},
                                                 {"text_C", 17},
                                                 {"font_family", 18},
                                                 {"size", 19},
                                                 {"penna_testo", 20},
                                                 {"penna_frame", 21},
                                                 {"mostra_zeri", 22},
                                                 {"mostra_2D", 24}});

    // The members of a KindCase are given by position, so the empty braces and the nullptr hold
    // the places of parts a kind does not use. The slope range needs its prepare step: the runner
    // fills text fields with made-up words, and a font the host does not list would come back as
    // the default font instead of the one written.
    const std::function<void()> cases[] = {
        Case(KindCase<ContourLineLP, ContourLineSettings>{
            "LV_CONTOURLINES",
            TransferContourLineSettings,
            {{"quota_minima", 0},     {"quota_massima", 1},     {"passo", 2},
             {"penna_2", 5},          {"flag_2d", 6},           {"flag_3d", 7},
             {"show_section", 8},     {"main_secondary", 9},    {"penna_1", 10},
             {"passo_main", 1000},    {"usa_quota_media", 12},  {"usa_quota_media_2", 13},
             {"quota_min_depth", 14}, {"quota_media", 15},      {"quota_media_2", 16},
             {"quota_max_depth", 17}, {"rgb_colore", kNoField}, {"penna_depth", 22},
             {"colore_1", 26},        {"colore_2", 23},         {"colore_3", 25},
             {"colore_4", 24}},
            {},
            ContourLineExtraFields(),
            nullptr,
            [](API_AddParType** p, const ContourLineSettings& r) {
                // A failed assertion here leaves only this lambda; the runner still goes on to
                // read the parameters back.
                const Int32 index = FindParam(p, "rgb_colore");
                ASSERT_GE(index, 0);
                // One row for each depth colour and one column for each of its components.
                EXPECT_EQ(ParamRecord(p, index).dim1, 4);
                EXPECT_EQ(ParamRecord(p, index).dim2, 3);
                EXPECT_EQ(ParamNumbers(p, index), Colours(r));
            },
            [](ContourLineSettings& expected, const ContourLineSettings& written) {
                // The "rgb_colore" row has no field id, so the runner does not carry the colours
                // into the expected record. Without these assignments all twelve colour numbers
                // would be reported as unexpected changes after the read.
                expected.depthColour1 = written.depthColour1;
                expected.depthColour2 = written.depthColour2;
                expected.depthColour3 = written.depthColour3;
                expected.depthColour4 = written.depthColour4;
            }}),
        Case(KindCase<PaintLP, PaintSettings>{
            "LV_PAINTER",
            TransferPaintSettings,
            {{"show_2d", 0}, {"offset_Z", 3}, {"resol_arco", 4}, {"show_ID", 5}}}),
        Case(KindCase<SlopeRangeLP, SlopeRangeSettings>{
            "LV_SLOPE_RANGE",
            TransferSlopeRangeSettings,
            slopeRangeRows,
            {},
            {},
            [](SlopeRangeSettings& r) { r.font.AssignAnsi(kListedFont); }}),
    };
    // The runner returns void, so a fatal assertion inside it ends that case alone and the next
    // kind is still run.
    for (const auto& run : cases) run();
}

// Writing a font name the host does not list still succeeds; it is the read that replaces it. The
// expected name is the font the fixture sets for the text tool.
TEST_F(SurfaceTransfersTest, SlopeRangeFontTheHostLacksGivesTheDefaultTextFont)
{
    API_AddParType** params = BuildParams(PartDefaults("LV_SLOPE_RANGE"));
    SlopeRangeLP view;
    view.Bind(params);
    SlopeRangeSettings written;
    written.font.AssignAnsi("No Such Font");
    ASSERT_TRUE(TransferSlopeRangeSettings(view, written, 1));
    // A fresh record, so the font found in it can only come from the read.
    SlopeRangeSettings read;
    ASSERT_TRUE(TransferSlopeRangeSettings(view, read, 0));
    EXPECT_EQ(Units(read.font), Units(TQ_String(kDefaultFont)));
    FreeParamRecords(params);
}

// Sets a scalar number of a parameter handle by name.
void SetNumber(API_AddParType** params, const char* name, double value)
{
    // The number goes straight into the parameter record, without a view or a transfer. An unknown
    // name fails the test and returns before -1 could be used as an index, but the calling test
    // carries on.
    const Int32 index = FindParam(params, name);
    ASSERT_GE(index, 0) << name;
    ParamRecord(params, index).value.real = value;
}

// Both lists start from the same defaults and only the source is altered. A parameter that the
// copy carries over therefore shows the source's number, and one it leaves out shows the part's
// default.
TEST_F(SurfaceTransfersTest, ContourLineCopyCarriesOverTheUnmanagedParameters)
{
    const std::vector<sim::PartParam> defaults = PartDefaults("LV_CONTOURLINES");
    // Each pass builds new lists, so the volumes copied in one cannot influence the other.
    for (unsigned char skipVolumes : {1, 0}) {
        // The cast makes the trace print a number; an unsigned char would be printed as a
        // character.
        SCOPED_TRACE(int(skipVolumes));
        API_AddParType** source = BuildParams(defaults);
        API_AddParType** destination = BuildParams(defaults);
        // Unmanaged: "ZZYZX", "IDresult", "scarpate", "language" (index 70),
        // the array "ostacolo". Managed: "passo", "IDterrain".
        SetNumber(source, "ZZYZX", 7.0);
        SetNumber(source, "IDresult", 42.0);
        SetNumber(source, "scarpate", 1.0);
        SetNumber(source, "language", 3.0);
        SetNumber(source, "passo", 99.0);
        SetNumber(source, "IDterrain", 11.0);
        ContourLineLP sourceView;
        ContourLineLP destinationView;
        sourceView.Bind(source);
        destinationView.Bind(destination);
        TQ_List<double> obstacle;
        // Position -1 appends, so the list keeps the order 1, 2, 3, 4 that is expected in the
        // destination's "ostacolo".
        for (double value : {1.0, 2.0, 3.0, 4.0}) obstacle.Insert(value, -1);
        Int32 rows = 2;
        Int32 columns = 2;
        ASSERT_TRUE(sourceView.AccessDoubleArray(obstacle, rows, columns, 14, 1));
        TQ_List<CalculationVolume> volumes;
        // One volume fills both numbers of "quantita" with 5 and 6, but only the first of the two
        // texts in "identificatori"; the second stays empty.
        CalculationVolume volume;
        volume.first = 5.0;
        volume.second = 6.0;
        volume.name.AssignAnsi("Pit");
        ASSERT_TRUE(volumes.Insert(volume, -1));
        ASSERT_TRUE(TransferVolumeLists(sourceView, volumes, 1));

        ASSERT_TRUE(CopyContourLineExtraParams(sourceView, destinationView, skipVolumes));
        EXPECT_EQ(NumberParam(destination, "ZZYZX"), 7.0);
        EXPECT_EQ(NumberParam(destination, "IDresult"), 42.0);
        EXPECT_EQ(NumberParam(destination, "scarpate"), 1.0);
        EXPECT_EQ(NumberParam(destination, "language"), 3.0);
        // These are the defaults of the part. The source holds 99 and 11, which would appear here
        // if the copy touched managed parameters.
        EXPECT_EQ(NumberParam(destination, "passo"), 1.0);
        EXPECT_EQ(NumberParam(destination, "IDterrain"), -1.0);
        const Int32 ostacolo = FindParam(destination, "ostacolo");
        EXPECT_EQ(ParamRecord(destination, ostacolo).dim1, 2);
        EXPECT_EQ(ParamNumbers(destination, ostacolo), (std::vector<double>{1, 2, 3, 4}));
        const Int32 quantities = FindParam(destination, "quantita");
        const Int32 names = FindParam(destination, "identificatori");
        // When volumes are skipped the copy still succeeds, and the destination keeps its default
        // zeros and empty names.
        if (skipVolumes != 0) {
            EXPECT_EQ(ParamNumbers(destination, quantities), (std::vector<double>{0, 0}));
            EXPECT_EQ(ParamTexts(destination, names), (std::vector<std::u16string>{u"", u""}));
        } else {
            EXPECT_EQ(ParamNumbers(destination, quantities), (std::vector<double>{5, 6}));
            EXPECT_EQ(ParamTexts(destination, names), (std::vector<std::u16string>{u"Pit", u""}));
        }
        FreeParamRecords(source);
        FreeParamRecords(destination);
    }
}

// Copies the paint parameters of source into destination, expecting the
// copy's result, and hands the destination to check.
void CopyPaint(const ParamRecords& source, const ParamRecords& destination, bool copies,
               const std::function<void(API_AddParType**)>& check)
{
    API_AddParType** from = source.Build();
    API_AddParType** to = destination.Build();
    PaintLP sourceView;
    PaintLP destinationView;
    sourceView.Bind(from);
    destinationView.Bind(to);
    // Not a fatal assertion, so the check still runs and both lists are still freed when the
    // result is wrong.
    EXPECT_EQ(CopyPaintExtraParams(sourceView, destinationView), copies);
    // The check reads the destination's records, so it has to come before they are freed.
    check(to);
    FreeParamRecords(from);
    FreeParamRecords(to);
}

TEST_F(SurfaceTransfersTest, PaintCopyByNameWithCaseAndKind)
{
    // Only managed names: nothing to copy.
    CopyPaint(ParamRecords().Number("show_2d", 1).Number("resol_arco", 2).Number("show_ID", 1),
              ParamRecords().Number("show_2d", 0).Number("resol_arco", 0), true,
              [](API_AddParType** destination) {
                  // The destination also lacks "show_ID", yet the copy succeeds: a managed name is
                  // passed over and its absence does not matter.
                  EXPECT_EQ(NumberParam(destination, "show_2d"), 0.0);
                  EXPECT_EQ(NumberParam(destination, "resol_arco"), 0.0);
              });
    // Each kind of parameter; a name managed only in another case; "offset_Z",
    // which the paint settings carry but the copy does not manage.
    CopyPaint(ParamRecords()
                  .Number("Show_2d", 4)
                  .Text("label", u"kept")
                  .Numbers("grid", 1, 2, {8, 9})
                  .Texts("notes", 1, 2, {u"a", u"bc"})
                  .Number("resol_arco", 12)
                  .Number("offset_Z", 0.5),
              ParamRecords()
                  .Number("Show_2d", 0)
                  .Text("label", u"")
                  .Numbers("grid", 1, 1, {0})
                  .Texts("notes", 1, 1, {u""})
                  .Number("resol_arco", 6)
                  .Number("offset_Z", 0),
              true, [](API_AddParType** destination) {
                  // Names are matched with their case, so "Show_2d" is not the managed "show_2d"
                  // and is copied.
                  EXPECT_EQ(NumberParam(destination, "Show_2d"), 4.0);
                  EXPECT_EQ(TextParam(destination, "label"), u"kept");
                  // The destination's array began as 1 by 1 with a single zero. Two numbers
                  // afterwards show that the copy brings the source's size along with its values.
                  EXPECT_EQ(ParamNumbers(destination, FindParam(destination, "grid")),
                            (std::vector<double>{8, 9}));
                  EXPECT_EQ(ParamTexts(destination, FindParam(destination, "notes")),
                            (std::vector<std::u16string>{u"a", u"bc"}));
                  EXPECT_EQ(NumberParam(destination, "resol_arco"), 6.0);
                  EXPECT_EQ(NumberParam(destination, "offset_Z"), 0.5);
              });
    // A destination without the parameter: copying stops there.
    CopyPaint(ParamRecords().Number("first", 1).Number("missing", 2).Number("last", 3),
              ParamRecords().Number("first", 0).Number("last", 0), false,
              [](API_AddParType** destination) {
                  // The source is worked through in order, and nothing is undone on failure:
                  // "first" was copied before "missing" was reached, while "last" comes after it
                  // and keeps its 0.
                  EXPECT_EQ(NumberParam(destination, "first"), 1.0);
                  EXPECT_EQ(NumberParam(destination, "last"), 0.0);
              });
    // An empty source copies nothing and succeeds.
    {
        PaintLP sourceView;
        PaintLP destinationView;
        sourceView.Bind(nullptr);
        destinationView.Bind(nullptr);
        EXPECT_TRUE(CopyPaintExtraParams(sourceView, destinationView));
    }
}

// The heights 2 and 12 are dropped, leaving one corner in each row: 0, 1 and then 10, 11. The
// fixture sets a project offset of 5 and -2, and the expected numbers show that it is not applied
// here.
TEST_F(SurfaceTransfersTest, BoundingBoxKeepsThePlaneCorners)
{
    API_AddParType** params = BuildParams(PartDefaults("LV_CONTOURLINES"));
    ContourLineLP view;
    view.Bind(params);
    ASSERT_TRUE(WriteBoundingBoxParam(view, API_Box3D{0, 1, 2, 10, 11, 12}));
    const Int32 index = FindParam(params, "BB_coor");
    EXPECT_EQ(ParamRecord(params, index).dim1, 2);
    EXPECT_EQ(ParamRecord(params, index).dim2, 2);
    EXPECT_EQ(ParamNumbers(params, index), (std::vector<double>{0, 1, 10, 11}));
    FreeParamRecords(params);

    // A view that was never bound has no list to write to, and the call reports this by returning
    // false.
    ContourLineLP unbound;
    EXPECT_FALSE(WriteBoundingBoxParam(unbound, API_Box3D{0, 1, 2, 10, 11, 12}));
}

// Record order keeps each point together, giving 1, 2, 3 and then 4, 5, 6. The other order groups
// by ordinate: both x values 1, 4, then 2, 5, then 3, 6.
TEST_F(SurfaceTransfersTest, Coord3DValuesInRecordOrOrdinateOrder)
{
    auto values = [](const std::vector<API_Coord3D>& points, unsigned char recordOrder) {
        TQ_List<API_Coord3D> coords;
        for (const API_Coord3D& point : points) coords.Insert(point, -1);
        TQ_List<double> out;
        out.Insert(-1.0, -1);  // appended to, not emptied
        AppendCoord3DValues(coords, out, recordOrder);
        // Copied out because the list is destroyed when the lambda returns.
        return std::vector<double>(out.Data(), out.Data() + out.Count());
    };
    const std::vector<API_Coord3D> points = {{1, 2, 3}, {4, 5, 6}};
    EXPECT_EQ(values(points, 1), (std::vector<double>{-1, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(values(points, 0), (std::vector<double>{-1, 1, 4, 2, 5, 3, 6}));
    // Without points, only the number already in the list remains, in either order.
    EXPECT_EQ(values({}, 1), (std::vector<double>{-1}));
    EXPECT_EQ(values({}, 0), (std::vector<double>{-1}));
}

}  // namespace

}  // namespace LV_TEST_UNIT
