/*
 * Runs the array transfer functions against parameter records held in a host handle. A test binds
 * a view to the records, writes with mode 1, looks at the stored rows, columns and cells without
 * going through the view, then reads back with mode 0 and compares. The tests pin down the cell
 * layout of each array, the padding of uneven contours, what other modes do, and which malformed
 * arrays make a read fail. The fixture holds one handle at a time, so a test that binds twice has
 * to free the first records and clear the pointer in between.
 */
#include "params/ArrayTransfers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "HostFixture.h"
#include "ParamRecords.h"
#include "TransferTestSupport.h"

namespace LV_TEST_UNIT {

namespace {

using transfer_test::BuildParams;
using transfer_test::FindParam;
using transfer_test::PartDefaults;

// Appends the values in order, since position -1 adds at the end. The ASSERT leaves only this
// helper, so after a failed insert the test is marked as failed but its body carries on with a
// shorter list.
template <typename T>
void Fill(TQ_List<T>& list, const std::vector<T>& values)
{
    for (const T& value : values) ASSERT_TRUE(list.Insert(value, -1));
}

// Copies the list into a vector so that one EXPECT_EQ can compare the whole content, length
// included, and print it on a mismatch.
template <typename T>
std::vector<T> Items(const TQ_List<T>& list)
{
    std::vector<T> items;
    for (Int32 i = 0; i < list.Count(); ++i) items.push_back(list[i]);
    return items;
}

// Flattens each record to x, y, tag, with the tag widened to double. This is the order of the
// three-column arrays, so {1, 2, 3} and {4, 5, 6} become 1 to 6 and can be held against stored
// cells or another list.
std::vector<double> CoordLongValues(const TQ_List<TQ_CoordLong>& list)
{
    std::vector<double> values;
    for (Int32 i = 0; i < list.Count(); ++i) {
        values.push_back(list[i].x);
        values.push_back(list[i].y);
        values.push_back(list[i].tag);
    }
    return values;
}

// A view bound to the default parameters of one of the add-on's library
// parts (or to hand-made records); the records are freed, and the host
// checked for leaks, after the test's own lists are gone.
class ArrayTransfersTest : public HostTest {
protected:
    // The records go first because they would themselves count as a leak. Tests that release their
    // records early leave handle null, so FreeParamRecords has to accept null here.
    void TearDown() override
    {
        FreeParamRecords(handle);
        handle = nullptr;
        ExpectNoLeaks();
    }

    // Overwrites handle without freeing what it held, so a caller that has already bound records
    // must free them first. If the build fails, the ASSERT returns from this helper only and the
    // view stays without these records.
    template <class View>
    void BindPart(View& view, const std::string& part)
    {
        handle = BuildParams(PartDefaults(part));
        ASSERT_NE(handle, nullptr);
        view.Bind(handle);
    }

    // Same ownership rule as BindPart, but the test lays out the records itself. That allows array
    // shapes which the write side would not produce, such as counts that disagree with their
    // points.
    template <class View>
    void BindRecords(View& view, const ParamRecords& records)
    {
        handle = records.Build();
        ASSERT_NE(handle, nullptr);
        view.Bind(handle);
    }

    // Dimensions and content of one array parameter. The cells run row by row, so cell (r, c) is
    // at r * columns + c.
    struct Shape {
        Int32 rows;
        Int32 columns;
        std::vector<double> cells;
    };

    // Reads the record straight from the handle, so a write is checked without relying on the
    // matching read. A missing name is reported through EXPECT, because ASSERT cannot be used in a
    // function that returns a value, and the result is then 0 rows, 0 columns and no cells.
    Shape ArrayOf(const char* name)
    {
        const Int32 index = FindParam(handle, name);
        EXPECT_GE(index, 0) << name;
        if (index < 0) return {};
        const API_AddParType& param = ParamRecord(handle, index);
        return {param.dim1, param.dim2, ParamNumbers(handle, index)};
    }

    // Text counterpart of ArrayOf. A missing parameter fails the test and gives an empty vector,
    // so the caller's comparison can still run.
    std::vector<std::u16string> TextsOf(const char* name)
    {
        const Int32 index = FindParam(handle, name);
        EXPECT_GE(index, 0) << name;
        return index >= 0 ? ParamTexts(handle, index) : std::vector<std::u16string>{};
    }

    // Owned by the fixture, with null meaning that there is nothing to free. A bound view keeps
    // the same pointer, so once the records are freed that view must be bound again before its
    // next use.
    API_AddParType** handle = nullptr;
};

TEST_F(ArrayTransfersTest, LeftPerimeterRoundTripsWithTheTagBeforeZ)
{
    BaseIDLP view(8);
    BindPart(view, "LV_PAINTER");
    TQ_List<TQ_Coord3DLong> points;
    // The initialisers are in the order x, y, z, tag, which is not the order of the stored cells.
    Fill(points, {{1, 2, 3, 15}, {4, 5, 6, -1}});
    ASSERT_TRUE(TransferLeftPerimeter(view, points, 1));
    const Shape shape = ArrayOf("perimetro_base_SX");
    EXPECT_EQ(shape.rows, 2);
    EXPECT_EQ(shape.columns, 4);
    // The last two members change places on the way out: {1, 2, 3, 15} is stored as 1, 2, 15, 3.
    // The tag of -1 shows that a negative one survives as a double.
    EXPECT_EQ(shape.cells, (std::vector<double>{1, 2, 15, 3, 4, 5, -1, 6}));

    // Reading appends to what the list holds.
    TQ_List<TQ_Coord3DLong> read;
    // The seed record takes position 0, so the two records that were written are expected at 1 and
    // 2, and the count is 3.
    Fill(read, {{9, 9, 9, 9}});
    ASSERT_TRUE(TransferLeftPerimeter(view, read, 0));
    ASSERT_EQ(read.Count(), 3);
    const TQ_Coord3DLong second = read[2];
    EXPECT_EQ(read[1].tag, 15);
    EXPECT_EQ(read[1].z, 3.0);
    EXPECT_EQ(second.x, 4.0);
    EXPECT_EQ(second.tag, -1);
    EXPECT_EQ(second.z, 6.0);

    // Another mode leaves list and parameter alone.
    ASSERT_TRUE(TransferLeftPerimeter(view, read, 2));
    // A count of 5 here would mean that mode 2 had been taken for a read and had appended the two
    // records again.
    EXPECT_EQ(read.Count(), 3);
    EXPECT_EQ(ArrayOf("perimetro_base_SX").cells, shape.cells);
}

TEST_F(ArrayTransfersTest, AnEmptyCoordinateListIsOneZeroCellAndReadsBackAsNothing)
{
    BasinLP view;
    BindPart(view, "LV_BASIN");
    TQ_List<TQ_CoordLong> empty;
    ASSERT_TRUE(TransferBasinArray(view, empty, 1));
    const Shape shape = ArrayOf("perimetro_base");
    // The array is 1 by 1, not 0 by 3. A single cell cannot hold an x, y, tag record, so the read
    // has to succeed without adding a point.
    EXPECT_EQ(shape.rows, 1);
    EXPECT_EQ(shape.columns, 1);
    EXPECT_EQ(shape.cells, std::vector<double>{0.0});
    // Reads into the same list that was written. As reads of coordinate lists append, the count of
    // 0 shows that the placeholder cell did not become a point at zero.
    ASSERT_TRUE(TransferBasinArray(view, empty, 0));
    EXPECT_EQ(empty.Count(), 0);
}

// Every coordinate-list member on its part: the parameter it names, its
// columns, and a round trip of two records.
TEST_F(ArrayTransfersTest, EveryCoordinateListMemberNamesItsParameter)
{
    // One row of the table: the part to bind, the parameter the transfer should reach, its
    // expected column count and the runner that does the round trip.
    struct Case {
        const char* part;
        const char* param;
        Int32 columns;
        // The std::function hides the record type, so transfers of three different list types fit
        // in one table. The runner returns false as soon as the write or the read fails.
        std::function<bool(BaseLP&, Int16, std::vector<double>&)> run;
    };
    // Each runner writes two records, reads them back into a fresh list and
    // reports the values read, in record order.
    auto coord3D = [](auto transfer) {
        // The transfer is captured by copy, because the runner is called from the table long after
        // this outer lambda has returned.
        return [transfer](BaseLP& view, Int16, std::vector<double>& out) {
            TQ_List<API_Coord3D> list;
            Fill(list, {{1, 2, 3}, {4, 5, 6}});
            TQ_List<API_Coord3D> read;
            // The short circuit skips the read after a failed write, so the part's default cells
            // are never mistaken for a result.
            if (!transfer(view, list, 1) || !transfer(view, read, 0)) return false;
            for (const API_Coord3D& c : Items(read)) out.insert(out.end(), {c.x, c.y, c.z});
            return true;
        };
    };
    auto coordLong = [](auto transfer) {
        // Same round trip for x, y, tag records. CoordLongValues does the flattening, so out is
        // replaced instead of extended.
        return [transfer](BaseLP& view, Int16, std::vector<double>& out) {
            TQ_List<TQ_CoordLong> list;
            Fill(list, {{1, 2, 3}, {4, 5, 6}});
            TQ_List<TQ_CoordLong> read;
            if (!transfer(view, list, 1) || !transfer(view, read, 0)) return false;
            out = CoordLongValues(read);
            return true;
        };
    };
    auto coord3DLong = [](auto transfer) {
        return [transfer](BaseLP& view, Int16, std::vector<double>& out) {
            TQ_List<TQ_Coord3DLong> list;
            // Given as x, y, z, tag, so z is 4 and the tag is 3. Flattened below as x, y, tag, z,
            // the two records give 1 to 8 in sequence.
            Fill(list, {{1, 2, 4, 3}, {5, 6, 8, 7}});
            TQ_List<TQ_Coord3DLong> read;
            if (!transfer(view, list, 1) || !transfer(view, read, 0)) return false;
            for (const TQ_Coord3DLong& c : Items(read))
                out.insert(out.end(), {c.x, c.y, double(c.tag), c.z});
            return true;
        };
    };
    // Expected values for every three-column case. As the numbers run on without repeats, a
    // swapped, dropped or doubled column shows up in the comparison.
    const std::vector<double> three = {1, 2, 3, 4, 5, 6};
    const std::vector<double> four = {1, 2, 3, 4, 5, 6, 7, 8};

    // Each inner lambda casts the BaseLP back to the view type that its transfer takes.
    // static_cast does no check at run time, so the view chosen for the part in the loop below
    // must really be of that type or derived from it.
    const std::vector<Case> cases = {
        {"LV_POINT_MARKER", "coordinates", 3, coord3D([](BaseLP& v, auto& l, Int16 m) {
             return TransferPointMarkerCoords(static_cast<MarkerPtLP&>(v), l, m);
         })},
        {"LV_ROAD", "road_SX", 3, coord3D([](BaseLP& v, auto& l, Int16 m) {
             return TransferRoadLeftEdge(static_cast<BaseIDLP&>(v), l, m);
         })},
        {"LV_ROAD", "road_DX", 3, coord3D([](BaseLP& v, auto& l, Int16 m) {
             return TransferRoadRightEdge(static_cast<BaseIDLP&>(v), l, m);
         })},
        {"LV_RAILWAY", "road_SX", 3, coord3D([](BaseLP& v, auto& l, Int16 m) {
             // The same function as in the LV_ROAD row, run on another part with another view
             // class. Both have to end at a parameter called road_SX.
             return TransferRoadLeftEdge(static_cast<BaseIDLP&>(v), l, m);
         })},
        {"LV_RETAINING_WALL", "originale", 3, coordLong([](BaseLP& v, auto& l, Int16 m) {
             return TransferObstacleOriginal(static_cast<ObstacleLP&>(v), l, m);
         })},
        {"LV_BASIN", "perimetro_base", 3, coordLong([](BaseLP& v, auto& l, Int16 m) {
             return TransferBasinArray(static_cast<BasinLP&>(v), l, m);
         })},
        {"LV_CURB", "et_curb_node", 4, coord3DLong([](BaseLP& v, auto& l, Int16 m) {
             return TransferCurbNodes(static_cast<BaseIDLP&>(v), l, m);
         })},
        {"LV_PAINTER", "perimetro_base", 4, coord3DLong([](BaseLP& v, auto& l, Int16 m) {
             return TransferBasePerimeter(static_cast<BaseIDLP&>(v), l, m);
         })},
        {"LV_PAINTER", "perimetro_base_DX", 4, coord3DLong([](BaseLP& v, auto& l, Int16 m) {
             return TransferRightPerimeter(static_cast<BaseIDLP&>(v), l, m);
         })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.part) + " " + c.param);
        // The view classes differ only in their name tables; one of each.
        MarkerPtLP pointMarker;
        RoadLP road;
        RailwayLP railway;
        ObstacleLP obstacle;
        BasinLP basin;
        CurbLP curb;
        PaintLP paint;
        const std::string part = c.part;
        // A part that is not listed falls through to the paint view. A new part in the table
        // therefore needs a branch here as well, or the cast in its runner would be applied to an
        // object of the wrong type.
        BaseLP& view = part == "LV_POINT_MARKER"     ? static_cast<BaseLP&>(pointMarker)
                       : part == "LV_ROAD"           ? static_cast<BaseLP&>(road)
                       : part == "LV_RAILWAY"        ? static_cast<BaseLP&>(railway)
                       : part == "LV_RETAINING_WALL" ? static_cast<BaseLP&>(obstacle)
                       : part == "LV_BASIN"          ? static_cast<BaseLP&>(basin)
                       : part == "LV_CURB"           ? static_cast<BaseLP&>(curb)
                                                     : static_cast<BaseLP&>(paint);
        BindPart(view, part);
        std::vector<double> read;
        EXPECT_TRUE(c.run(view, 1, read));
        const Shape shape = ArrayOf(c.param);
        // Two rows also show that the write replaced the part's default content and did not add to
        // it.
        EXPECT_EQ(shape.rows, 2);
        EXPECT_EQ(shape.columns, c.columns);
        EXPECT_EQ(read, c.columns == 3 ? three : four);
        // The next round's BindPart overwrites handle. Without this release the records of all but
        // the last case would leak and TearDown would report them.
        FreeParamRecords(handle);
        handle = nullptr;
    }
}

TEST_F(ArrayTransfersTest, OnePointIsAOneByTwoArray)
{
    PaintLP view;
    BindPart(view, "LV_PAINTER");
    API_Coord origin{12.5, -3.0};
    ASSERT_TRUE(TransferPaintOrigin(view, origin, 1));
    // A single point is one row with x and y side by side, with no tag column and no third cell.
    const Shape shape = ArrayOf("origine");
    EXPECT_EQ(shape.rows, 1);
    EXPECT_EQ(shape.columns, 2);
    EXPECT_EQ(shape.cells, (std::vector<double>{12.5, -3.0}));

    API_Coord read{0, 0};
    ASSERT_TRUE(TransferPaintOrigin(view, read, 0));
    EXPECT_EQ(read.x, 12.5);
    EXPECT_EQ(read.y, -3.0);

    // Starts from 7, 7 so that an unwanted read would show as 12.5. Mode 2 reports success but
    // touches neither the point nor the stored cells.
    API_Coord other{7, 7};
    EXPECT_TRUE(TransferPaintOrigin(view, other, 2));
    EXPECT_EQ(other.x, 7.0);
    EXPECT_EQ(ArrayOf("origine").cells, shape.cells);
}

TEST_F(ArrayTransfersTest, AMarkerReferencePointShorterThanTwoCellsIsNotRead)
{
    MarkerLP view;
    // One cell where a point needs two: x could be taken from it, but y would lie past the end of
    // the array.
    BindRecords(view, ParamRecords().Numbers("point_ref", 1, 1, {4.0}));
    API_Coord point{1, 1};
    EXPECT_FALSE(TransferMarkerPointRef(view, point, 0));
    // The point still holds 1.0, not the 4.0 in the cell, so the length is checked before either
    // coordinate is assigned.
    EXPECT_EQ(point.x, 1.0);
    point = {3, 4};
    // A write does not depend on the old size. It turns the one-cell array into a full point, and
    // the read that was refused above then succeeds.
    ASSERT_TRUE(TransferMarkerPointRef(view, point, 1));
    API_Coord read{0, 0};
    ASSERT_TRUE(TransferMarkerPointRef(view, read, 0));
    EXPECT_EQ(read.y, 4.0);
}

TEST_F(ArrayTransfersTest, OneColumnListsRoundTripAndPaintListsRefuseOtherModes)
{
    PaintLP view;
    BindPart(view, "LV_PAINTER");
    TQ_List<Int16> materials;
    Fill<Int16>(materials, {4, 5, 6});
    ASSERT_TRUE(TransferPaintMaterials(view, materials, 1));
    Shape shape = ArrayOf("mat");
    // A plain list becomes one row per item in a single column, so three materials give 3 by 1.
    EXPECT_EQ(shape.rows, 3);
    EXPECT_EQ(shape.columns, 1);
    TQ_List<Int16> read;
    ASSERT_TRUE(TransferPaintMaterials(view, read, 0));
    EXPECT_EQ(Items(read), (std::vector<Int16>{4, 5, 6}));
    // Unlike the coordinate and point transfers, which report success for a mode they do not
    // handle, the paint list transfer returns false.
    EXPECT_FALSE(TransferPaintMaterials(view, read, 2));

    // Each paint list on its own parameter.
    TQ_List<Int32> fills;
    // Each list gets values of its own, so two transfers that shared or swapped a parameter would
    // show in the cells compared below.
    Fill<Int32>(fills, {65, 66});
    TQ_List<Int16> fillPens, backgroundPens, pens;
    Fill<Int16>(fillPens, {1, 2});
    Fill<Int16>(backgroundPens, {3, 4});
    Fill<Int16>(pens, {7, 8});
    TQ_List<double> levels;
    Fill<double>(levels, {0.5, -1.5});
    ASSERT_TRUE(TransferPaintFills(view, fills, 1));
    ASSERT_TRUE(TransferPaintFillPens(view, fillPens, 1));
    ASSERT_TRUE(TransferPaintFillBackgroundPens(view, backgroundPens, 1));
    ASSERT_TRUE(TransferPaintPens(view, pens, 1));
    ASSERT_TRUE(TransferPaintLevelDifferences(view, levels, 1));
    EXPECT_EQ(ArrayOf("retino").cells, (std::vector<double>{65, 66}));
    EXPECT_EQ(ArrayOf("penna_retino").cells, (std::vector<double>{1, 2}));
    EXPECT_EQ(ArrayOf("sfondo_retino").cells, (std::vector<double>{3, 4}));
    EXPECT_EQ(ArrayOf("penna").cells, (std::vector<double>{7, 8}));
    EXPECT_EQ(ArrayOf("dislivello").cells, (std::vector<double>{0.5, -1.5}));
}

TEST_F(ArrayTransfersTest, PointMarkerTextsAndSlopeRangeColumns)
{
    MarkerPtLP marker;
    BindPart(marker, "LV_POINT_MARKER");
    TQ_List<TQ_String> codes;
    Fill(codes, {TQ_String("P1"), TQ_String("P2")});
    ASSERT_TRUE(TransferPointMarkerCodes(marker, codes, 1));
    TQ_List<TQ_String> comments;
    Fill(comments, {TQ_String("north"), TQ_String("")});
    ASSERT_TRUE(TransferPointMarkerComments(marker, comments, 1));
    EXPECT_EQ(TextsOf("codice"), (std::vector<std::u16string>{u"P1", u"P2"}));
    EXPECT_EQ(TextsOf("commenti"), (std::vector<std::u16string>{u"north", u""}));
    TQ_List<TQ_String> read;
    ASSERT_TRUE(TransferPointMarkerCodes(marker, read, 0));
    ASSERT_EQ(read.Count(), 2);
    // Comparing with the lower-case spelling works because CompareNoCase gives 0 for texts that
    // differ only in case.
    EXPECT_EQ(read[1].CompareNoCase(TQ_String("p2")), 0);
    // Other modes do nothing.
    EXPECT_TRUE(TransferPointMarkerComments(marker, read, 3));
    EXPECT_EQ(read.Count(), 2);
    // The second half binds another part to the same fixture, so the first records have to go now.
    // The marker view is left with a stale pointer and must not be used past this point.
    FreeParamRecords(handle);
    handle = nullptr;

    SlopeRangeLP slope;
    BindPart(slope, "LV_SLOPE_RANGE");
    TQ_List<Int32> indices;
    Fill<Int32>(indices, {3, 1, 2});
    TQ_List<double> slopes;
    Fill<double>(slopes, {0.1, 0.25});
    // These two transfers take no mode argument. They write, and the outcome is checked in the
    // records themselves.
    ASSERT_TRUE(TransferSlopeRangeIndices(slope, indices));
    ASSERT_TRUE(TransferSlopeRangeSlopes(slope, slopes));
    EXPECT_EQ(ArrayOf("indici").rows, 3);
    EXPECT_EQ(ArrayOf("indici").cells, (std::vector<double>{3, 1, 2}));
    EXPECT_EQ(ArrayOf("slopes").cells, (std::vector<double>{0.1, 0.25}));
}

TEST_F(ArrayTransfersTest, MarkerLevelsKeepTheirDimensions)
{
    MarkerLP view;
    BindPart(view, "LV_LEVEL_MARKER");
    TQ_List<double> levels;
    Fill<double>(levels, {1, 2, 3, 4, 5, 6});
    // The dimensions travel with the list: they are inputs when writing and outputs when reading.
    // Their product, 2 * 3, matches the six levels.
    Int32 rows = 2, columns = 3;
    ASSERT_TRUE(TransferMarkerLevels(view, levels, rows, columns, 1));
    TQ_List<double> read;
    // Cleared so that the 2 and 3 expected below can only have come from the stored record.
    rows = columns = 0;
    ASSERT_TRUE(TransferMarkerLevels(view, read, rows, columns, 0));
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(columns, 3);
    EXPECT_EQ(Items(read), Items(levels));
    rows = columns = 0;
    // An unhandled mode counts as success but leaves the dimensions unset, so a caller cannot take
    // a true result as proof that rows and columns are valid.
    EXPECT_TRUE(TransferMarkerLevels(view, read, rows, columns, 5));
    EXPECT_EQ(rows, 0);
}

TEST_F(ArrayTransfersTest, SlopeRangeMaskHoldsPointJOfEveryPolylineInRowJ)
{
    SlopeRangeLP view;
    BindPart(view, "LV_SLOPE_RANGE");
    TQ_List<TQ_Poly3D> polylines;
    TQ_Poly3D first, second;
    // The polylines differ in length on purpose: two points against one, so the second has nothing
    // to put in the last row.
    Fill(first, {{1, 2, 3}, {4, 5, 6}});
    Fill(second, {{7, 8, 9}});
    ASSERT_TRUE(polylines.Insert(first, -1));
    ASSERT_TRUE(polylines.Insert(second, -1));
    ASSERT_TRUE(TransferSlopeRangeMask(view, polylines));
    const Shape shape = ArrayOf("XYZ_mask");
    // There are as many rows as the longest polyline has points, here 2, and three columns for
    // each polyline, here 2 * 3 = 6.
    EXPECT_EQ(shape.rows, 2);
    EXPECT_EQ(shape.columns, 6);
    // Row 0 is the first point of both polylines, 1, 2, 3 and 7, 8, 9. Row 1 is 4, 5, 6 followed
    // by three zeros, as the second polyline has no such point.
    EXPECT_EQ(shape.cells, (std::vector<double>{1, 2, 3, 7, 8, 9, 4, 5, 6, 0, 0, 0}));

    TQ_List<double> out;
    TQ_List<TQ_Poly3D> none;
    // No polylines, or a second argument of 0, is a success with no output. Both calls share out,
    // so the count below covers the two of them.
    EXPECT_TRUE(Poly3DListToRowArray(none, 3, out));
    EXPECT_TRUE(Poly3DListToRowArray(polylines, 0, out));
    EXPECT_EQ(out.Count(), 0);
}

TEST_F(ArrayTransfersTest, CutNodesPadTheShorterOutlineWithZeroPoints)
{
    BaseIDLP view(7);
    BindPart(view, "LV_PLATEAU");
    TQ_List<TQ_CoordLong> a, b;
    Fill(a, {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}});
    Fill(b, {{9, 8, 7}});
    ASSERT_TRUE(TransferCutNodes(view, a, b));
    const Shape counts = ArrayOf("cuts_enne");
    EXPECT_EQ(counts.rows, 1);
    EXPECT_EQ(counts.columns, 2);
    // The two lengths are kept beside the nodes, because a padded point in cuts_node looks the
    // same as a real point at zero.
    EXPECT_EQ(counts.cells, (std::vector<double>{3, 1}));
    const Shape nodes = ArrayOf("cuts_node");
    // The longer outline sets the 3 rows. Columns 0 to 2 hold the first outline and columns 3 to 5
    // the second, so row 0 is 1, 1, 1, 9, 8, 7 and the later rows end in zeros.
    EXPECT_EQ(nodes.rows, 3);
    EXPECT_EQ(nodes.columns, 6);
    EXPECT_EQ(nodes.cells,
              (std::vector<double>{1, 1, 1, 9, 8, 7, 2, 2, 2, 0, 0, 0, 3, 3, 3, 0, 0, 0}));
}

TEST_F(ArrayTransfersTest, PaintNodesPadEachContourRow)
{
    PaintLP view;
    BindPart(view, "LV_PAINTER");
    TQ_List<Int32> counts;
    // The points form one flat list which the counts divide up: the first three belong to contour
    // 0 and the fourth to contour 1.
    Fill<Int32>(counts, {3, 1});
    TQ_List<TQ_CoordLong> points;
    Fill(points, {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}});
    ASSERT_TRUE(TransferPaintNodes(view, counts, points, 1));
    const Shape nodes = ArrayOf("nodes");
    EXPECT_EQ(nodes.rows, 2);
    EXPECT_EQ(nodes.columns, 1);
    EXPECT_EQ(nodes.cells, (std::vector<double>{3, 1}));
    const Shape coords = ArrayOf("coordinates");
    EXPECT_EQ(coords.rows, 2);
    // Each contour is a row, as wide as the longest one needs: 3 points * 3 cells = 9. The second
    // row has one point and six zeros.
    EXPECT_EQ(coords.columns, 9);
    EXPECT_EQ(coords.cells,
              (std::vector<double>{1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 0, 0, 0, 0, 0, 0}));

    TQ_List<Int32> readCounts;
    TQ_List<TQ_CoordLong> readPoints;
    Fill(readPoints, {{5, 5, 5}});  // emptied by the read
    // In contrast to the plain coordinate lists, this read replaces the content of the point list.
    ASSERT_TRUE(TransferPaintNodes(view, readCounts, readPoints, 0));
    EXPECT_EQ(Items(readCounts), (std::vector<Int32>{3, 1}));
    // Four points come back, not six, so the read has used the counts to drop the padding.
    EXPECT_EQ(CoordLongValues(readPoints), CoordLongValues(points));
}

TEST_F(ArrayTransfersTest, ObstacleNodesStoreOneContourPerColumn)
{
    BaseIDLP view(15);
    BindPart(view, "LV_RETAINING_WALL");
    TQ_List<Int32> counts;
    Fill<Int32>(counts, {3, 1});
    TQ_List<TQ_CoordLong> points;
    Fill(points, {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}});
    // Same contours as in the paint test, but laid out the other way round: a contour runs down
    // three neighbouring columns instead of along a row.
    ASSERT_TRUE(TransferObstacleNodes(view, counts, points, 1));
    EXPECT_EQ(ArrayOf("nodi_ostacoli").cells, (std::vector<double>{3, 1}));
    const Shape coords = ArrayOf("ostacolo");
    // Rows follow the longest contour, 3, and columns the number of contours, 2 * 3 = 6. Row 0
    // therefore starts both contours with 1, 1, 1 and 4, 4, 4.
    EXPECT_EQ(coords.rows, 3);
    EXPECT_EQ(coords.columns, 6);
    EXPECT_EQ(coords.cells,
              (std::vector<double>{1, 1, 1, 4, 4, 4, 2, 2, 2, 0, 0, 0, 3, 3, 3, 0, 0, 0}));

    TQ_List<Int32> readCounts;
    TQ_List<TQ_CoordLong> readPoints;
    ASSERT_TRUE(TransferObstacleNodes(view, readCounts, readPoints, 0));
    EXPECT_EQ(Items(readCounts), (std::vector<Int32>{3, 1}));
    // The read has to walk down one contour's columns before it starts the next. Going row by row
    // would bring the fourth point back in second place.
    EXPECT_EQ(CoordLongValues(readPoints), CoordLongValues(points));

    // No contours: one count of 0, which reads back as none.
    TQ_List<Int32> noCounts;
    TQ_List<TQ_CoordLong> noPoints;
    ASSERT_TRUE(TransferObstacleNodes(view, noCounts, noPoints, 1));
    EXPECT_EQ(ArrayOf("nodi_ostacoli").cells, std::vector<double>{0.0});
    ASSERT_TRUE(TransferObstacleNodes(view, noCounts, noPoints, 0));
    EXPECT_EQ(noCounts.Count(), 0);
    EXPECT_EQ(noPoints.Count(), 0);
}

// Counts stored in a placed object are not trusted: a count is cut to the
// points its row (paint) or column (obstacle) holds, and arrays of the wrong
// shape fail the read.
TEST_F(ArrayTransfersTest, StoredNodeCountsAreCheckedAgainstThePoints)
{
    // A stored pair of counts and points with the expected outcome. readCounts and readPoints are
    // compared only when ok is true.
    struct Case {
        const char* what;
        bool paint;
        std::vector<double> counts;
        Int32 rows;
        Int32 columns;
        bool ok;
        std::vector<Int32> readCounts;
        Int32 readPoints;
    };
    // A point takes three cells, so a paint row of 6 columns holds 2 points: counts {5, 1} become
    // {2, 1}, 3 points in all, and -4 becomes 0. For paint, the number of counts must equal the
    // number of rows. For an obstacle, the 2 rows limit a count, so 9 becomes 2, and the columns
    // must be three times the number of counts: two counts need 6, so 9 and 3 are refused.
    const std::vector<Case> cases = {
        {"paint count above the row", true, {5, 1}, 2, 6, true, {2, 1}, 3},
        {"paint negative count", true, {-4, 2}, 2, 6, true, {0, 2}, 2},
        {"paint more counts than rows", true, {1, 1, 1}, 2, 6, false, {}, 0},
        {"paint fewer counts than rows", true, {1}, 2, 6, false, {}, 0},
        {"obstacle count above the rows", false, {9, 1}, 2, 6, true, {2, 1}, 3},
        {"obstacle columns for three contours", false, {1, 1}, 2, 9, false, {}, 0},
        {"obstacle columns for one contour", false, {1, 1}, 2, 3, false, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<double> cells(size_t(c.rows * c.columns));
        // Numbering from 1 leaves no zero cell in the array that could pass for padding.
        for (size_t i = 0; i < cells.size(); ++i) cells[i] = double(i + 1);
        PaintLP paint;
        BaseIDLP obstacle(15);
        BaseLP& view = c.paint ? static_cast<BaseLP&>(paint) : static_cast<BaseLP&>(obstacle);
        BindRecords(
            view,
            ParamRecords()
                .Numbers(c.paint ? "nodes" : "nodi_ostacoli", Int32(c.counts.size()), 1, c.counts)
                .Numbers(c.paint ? "coordinates" : "ostacolo", c.rows, c.columns, cells));
        TQ_List<Int32> counts;
        TQ_List<TQ_CoordLong> points;
        // The BaseLP reference serves only for binding. The transfers take the more specific view
        // types, so the call has to name the view that was bound.
        const bool ok = c.paint ? TransferPaintNodes(paint, counts, points, 0)
                                : TransferObstacleNodes(obstacle, counts, points, 0);
        EXPECT_EQ(ok, c.ok);
        if (ok) {
            EXPECT_EQ(Items(counts), c.readCounts);
            EXPECT_EQ(points.Count(), c.readPoints);
        }
        // Each case builds its own records, and handle must be free before the next bind.
        FreeParamRecords(handle);
        handle = nullptr;
    }
}

TEST_F(ArrayTransfersTest, NodeWritesRefuseCountsThatDoNotAddUpToThePoints)
{
    PaintLP view;
    BindPart(view, "LV_PAINTER");
    // Taken before the refused writes, so the last check can show that none of them altered the
    // part's default counts.
    const Shape before = ArrayOf("nodes");
    TQ_List<TQ_CoordLong> points;
    Fill(points, {{1, 1, 1}, {2, 2, 2}});
    // Against two points, {3} asks for too many and {1} leaves one over. {3, -1} does add up to 2,
    // so it is the negative count itself that has to be refused.
    for (const std::vector<Int32>& given :
         {std::vector<Int32>{3}, std::vector<Int32>{1}, std::vector<Int32>{3, -1}}) {
        TQ_List<Int32> counts;
        Fill(counts, given);
        EXPECT_FALSE(TransferPaintNodes(view, counts, points, 1));
        // A PaintLP converts to BaseIDLP, so the same bound records serve both transfers.
        BaseIDLP& obstacleView = view;
        EXPECT_FALSE(TransferObstacleNodes(obstacleView, counts, points, 1));
    }
    EXPECT_EQ(ArrayOf("nodes").cells, before.cells);
}

TEST_F(ArrayTransfersTest, VolumeListsRoundTripIncludingTheEmptyList)
{
    ContourLineLP view;
    BindPart(view, "LV_CONTOURLINES");
    TQ_List<CalculationVolume> volumes;
    CalculationVolume cut;
    cut.first = 12.5;
    cut.second = -3.0;
    // Only first and second have a cell in quantita. This value is dropped by the write, and the
    // read expects 0.0 in its place.
    cut.third = 99.0;
    std::strcpy(cut.code, "C1");
    cut.name.AssignAnsi("Cut area");
    CalculationVolume fill;
    fill.first = 1.0;
    std::strcpy(fill.code, "F");
    fill.name.AssignAnsi("");
    ASSERT_TRUE(volumes.Insert(cut, -1));
    ASSERT_TRUE(volumes.Insert(fill, -1));
    ASSERT_TRUE(TransferVolumeLists(view, volumes, 1));
    // One row per volume with first and second. The last 0.0 is the member that fill never set.
    EXPECT_EQ(ArrayOf("quantita").cells, (std::vector<double>{12.5, -3.0, 1.0, 0.0}));
    // Each volume gives a row of two texts, the name first and then the code.
    EXPECT_EQ(TextsOf("identificatori"),
              (std::vector<std::u16string>{u"Cut area", u"C1", u"", u"F"}));

    TQ_List<CalculationVolume> read;
    ASSERT_TRUE(read.Insert(cut, -1));  // emptied first
    ASSERT_TRUE(TransferVolumeLists(view, read, 0));
    ASSERT_EQ(read.Count(), 2);
    EXPECT_EQ(read[0].first, 12.5);
    EXPECT_EQ(read[0].second, -3.0);
    EXPECT_EQ(read[0].third, 0.0);
    EXPECT_STREQ(read[0].code, "C1");
    EXPECT_TRUE(read[0].name.EqualsTextNoCase("cut area"));
    EXPECT_STREQ(read[1].code, "F");

    // The empty list is stored as one row and comes back as one empty volume.
    TQ_List<CalculationVolume> empty;
    ASSERT_TRUE(TransferVolumeLists(view, empty, 1));
    EXPECT_EQ(ArrayOf("quantita").rows, 1);
    ASSERT_TRUE(TransferVolumeLists(view, empty, 0));
    ASSERT_EQ(empty.Count(), 1);
    EXPECT_EQ(empty[0].first, 0.0);
    EXPECT_EQ(empty[0].second, 0.0);
    EXPECT_STREQ(empty[0].code, "");
    EXPECT_EQ(empty[0].name.Length(), 0u);

    EXPECT_TRUE(TransferVolumeLists(view, empty, 2));
    EXPECT_EQ(empty.Count(), 1);
}

TEST_F(ArrayTransfersTest, VolumeCodesAreCutAndMismatchedArraysRefused)
{
    ContourLineLP view;
    BindRecords(view, ParamRecords()
                          .Numbers("quantita", 1, 2, {1, 2})
                          .Texts("identificatori", 1, 2, {u"name", u"ABCDEFGHIJKLMNOPQRST"})
                          .Numbers("rgb_colore", 1, 1, {0}));
    TQ_List<CalculationVolume> read;
    ASSERT_TRUE(TransferVolumeLists(view, read, 0));
    ASSERT_EQ(read.Count(), 1);
    // The stored code has 20 letters and 15 come back, A to O. EXPECT_STREQ also needs the
    // terminator to be in place after the cut.
    EXPECT_STREQ(read[0].code, "ABCDEFGHIJKLMNO");
    FreeParamRecords(handle);
    handle = nullptr;

    // Two quantity rows but one text row: the rows would be read past.
    BindRecords(view, ParamRecords()
                          .Numbers("quantita", 2, 2, {1, 2, 3, 4})
                          .Texts("identificatori", 1, 2, {u"a", u"b"}));
    EXPECT_FALSE(TransferVolumeLists(view, read, 0));
    // The list held one volume from the read above, so a refused read still empties it. Callers
    // cannot count on their old content after a failure.
    EXPECT_EQ(read.Count(), 0);
}

TEST_F(ArrayTransfersTest, ColourTablesAreFourRowsOfThree)
{
    ContourLineLP contour;
    BindPart(contour, "LV_CONTOURLINES");
    // Distinct values for most cells, so colours or components that change places are noticed.
    ColourTriple c1{0.1, 0.2, 0.3}, c2{0.4, 0.5, 0.6}, c3{0.7, 0.8, 0.9}, c4{1.0, 0.0, 0.5};
    ASSERT_TRUE(TransferContourLineColours(contour, c1, c2, c3, c4, 1));
    const Shape shape = ArrayOf("rgb_colore");
    EXPECT_EQ(shape.rows, 4);
    EXPECT_EQ(shape.columns, 3);
    // Each colour is one row of red, green, blue, in argument order. c2 fills cells 3 to 5, which
    // is why r2.green is 0.5 further down.
    EXPECT_EQ(shape.cells,
              (std::vector<double>{0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0, 0.0, 0.5}));
    ColourTriple r1{}, r2{}, r3{}, r4{};
    ASSERT_TRUE(TransferContourLineColours(contour, r1, r2, r3, r4, 0));
    EXPECT_EQ(r2.green, 0.5);
    EXPECT_EQ(r4.blue, 0.5);
    FreeParamRecords(handle);
    handle = nullptr;

    PrefsLP prefs;
    BindPart(prefs, "LV_PREFS");
    ASSERT_TRUE(TransferDepthColourPrefs(prefs, c1, c2, c3, c4, 1));
    EXPECT_EQ(ArrayOf("show_depth_RGB").cells, shape.cells);
    FreeParamRecords(handle);
    handle = nullptr;

    // Too few cells: the colours stay as they were.
    BindRecords(prefs, ParamRecords().Numbers("show_depth_RGB", 2, 3, {1, 1, 1, 1, 1, 1}));
    ColourTriple k1{}, k2{}, k3{}, k4{};
    // The 2 by 3 array has 6 cells where 12 are needed. It could fill two colours, yet k1 must
    // stay at zero, so the size is checked before the first assignment.
    EXPECT_FALSE(TransferDepthColourPrefs(prefs, k1, k2, k3, k4, 0));
    EXPECT_EQ(k1.red, 0.0);
    // Succeeds on the same short array, because mode 2 does not look at the cells.
    EXPECT_TRUE(TransferDepthColourPrefs(prefs, k1, k2, k3, k4, 2));
}

TEST_F(ArrayTransfersTest, PaintAreasRoundTripThroughEveryPaintArray)
{
    PaintLP view;
    BindPart(view, "LV_PAINTER");
    TQ_List<PaintInfo> areas;
    PaintInfo a;
    // The contours have 3 and 4 points, so the row of this area needs padding, which the read must
    // strip again.
    Fill(a.contour, {{0, 0, 1}, {4, 0, 2}, {4, 3, 3}});
    a.fill = 65;
    a.pen = 1;
    a.fillPen = 2;
    a.fillBackgroundPen = 3;
    a.material = 4;
    a.levelDifference = 0.25;
    PaintInfo b;
    Fill(b.contour, {{10, 10, 0}, {12, 10, 0}, {12, 12, 0}, {10, 12, 0}});
    // Negative values have to survive the trip through the double cells, here for the fill and
    // below for the level difference.
    b.fill = -1;
    b.pen = 5;
    b.material = 6;
    b.levelDifference = -1.0;
    ASSERT_TRUE(areas.Insert(a, -1));
    ASSERT_TRUE(areas.Insert(b, -1));
    ASSERT_TRUE(TransferPaintArrays(view, areas, 1));

    TQ_List<PaintInfo> read;
    ASSERT_TRUE(read.Insert(a, -1));  // emptied first
    // One call spreads each area over the counts, the coordinates and the six attribute lists.
    // Reading must join them again by position, so entry i of every list belongs to area i.
    ASSERT_TRUE(TransferPaintArrays(view, read, 0));
    ASSERT_EQ(read.Count(), 2);
    EXPECT_EQ(CoordLongValues(read[0].contour), CoordLongValues(a.contour));
    EXPECT_EQ(CoordLongValues(read[1].contour), CoordLongValues(b.contour));
    EXPECT_EQ(read[0].fill, 65);
    EXPECT_EQ(read[1].fill, -1);
    EXPECT_EQ(read[0].fillPen, 2);
    EXPECT_EQ(read[0].fillBackgroundPen, 3);
    EXPECT_EQ(read[1].pen, 5);
    EXPECT_EQ(read[1].material, 6);
    EXPECT_EQ(read[1].levelDifference, -1.0);
}

TEST_F(ArrayTransfersTest, PaintAreasWithAShortAttributeListAreNotRead)
{
    PaintLP view;
    // Everything describes two areas except penna, which has a single entry. The second area would
    // have no pen.
    BindRecords(view, ParamRecords()
                          .Numbers("nodes", 2, 1, {1, 1})
                          .Numbers("coordinates", 2, 3, {1, 1, 0, 2, 2, 0})
                          .Numbers("mat", 2, 1, {1, 1})
                          .Numbers("retino", 2, 1, {1, 1})
                          .Numbers("penna_retino", 2, 1, {1, 1})
                          .Numbers("sfondo_retino", 2, 1, {1, 1})
                          .Numbers("penna", 1, 1, {1})
                          .Numbers("dislivello", 2, 1, {0, 0}));
    TQ_List<PaintInfo> areas;
    EXPECT_FALSE(TransferPaintArrays(view, areas, 0));
    // The whole read is refused; the first area is not delivered either, although all its
    // attributes are there.
    EXPECT_EQ(areas.Count(), 0);
}

TEST_F(ArrayTransfersTest, RailwayOriginalIdMarksWhetherTheGuidIsSet)
{
    RailwayLP view;
    BindPart(view, "LV_RAILWAY");
    const Int32 index = FindParam(handle, "IDoriginal");
    ASSERT_GE(index, 0);
    API_Guid guid = APINULLGuid;
    // Makes the identifier differ from APINULLGuid, which is all that the write needs to see.
    guid.time = 7;
    ASSERT_TRUE(TransferRailwayOriginalId(view, guid, 1));
    // The parameter holds a marker, not the identifier: 0.0 when one is set and -1.0 when it is
    // null.
    EXPECT_EQ(ParamRecord(handle, index).value.real, 0.0);
    API_Guid none = APINULLGuid;
    ASSERT_TRUE(TransferRailwayOriginalId(view, none, 1));
    EXPECT_EQ(ParamRecord(handle, index).value.real, -1.0);

    // Neither of the two marker values, so the final check can tell an untouched parameter from
    // one that was written again.
    ParamRecord(handle, index).value.real = 3.0;
    ASSERT_TRUE(TransferRailwayOriginalId(view, guid, 0));
    // The identifier cannot be rebuilt from a marker, so a read clears the caller's value even
    // though it came in set.
    EXPECT_TRUE(IsNullGuid(guid));
    EXPECT_EQ(ParamRecord(handle, index).value.real, 3.0);
}

}  // namespace

}  // namespace LV_TEST_UNIT
