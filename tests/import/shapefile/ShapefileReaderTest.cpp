#include "import/shapefile/ShapefileReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "FileSystem.h"
#include "HostFixture.h"
#include "SimInterface.h"
#include "SimReport.h"
#include "TestData.h"
#include "import/SurveyFileBase.h"

namespace LV_TEST_UNIT {

namespace {

struct XY {
    double x, y;
};

// Writes shapefile bytes the way the format lays them out.
class ShpBytes {
public:
    explicit ShpBytes(Int32 shapeType = 1)
    {
        Big(9994);
        for (int i = 0; i < 5; ++i) Big(0);
        Big(0);  // the file length, set by Bytes
        Little(1000);
        Little(shapeType);
        for (int i = 0; i < 8; ++i) Double(0.0);
    }

    static constexpr Int32 kOfContent = INT32_MIN;
    // The records from here on carry 0 for their number, as some writers do.
    ShpBytes& Unnumbered()
    {
        numbered = false;
        return *this;
    }

    // A record of the content; words, when given, is written as its length.
    ShpBytes& Record(const std::string& content, Int32 words = kOfContent)
    {
        offsets.push_back(bytes.size());
        lengths.push_back(content.size());
        ++number;
        Big(numbered ? number : 0);
        Big(words != kOfContent ? words : Int32(content.size() / 2));
        bytes += content;
        return *this;
    }

    std::string Bytes() const
    {
        std::string out = bytes;
        const UInt32 words = UInt32(out.size() / 2);
        const UInt32 be = __builtin_bswap32(words);
        std::memcpy(&out[24], &be, 4);
        return out;
    }

    // The index of the records written: a header like the main one, then
    // the offset and content length of each record, in words.
    std::string Index() const
    {
        std::string out = bytes.substr(0, 100);
        for (size_t i = 0; i < offsets.size(); ++i) {
            const UInt32 at = __builtin_bswap32(UInt32(offsets[i] / 2));
            const UInt32 words = __builtin_bswap32(UInt32(lengths[i] / 2));
            out.append(reinterpret_cast<const char*>(&at), 4);
            out.append(reinterpret_cast<const char*>(&words), 4);
        }
        const UInt32 be = __builtin_bswap32(UInt32(out.size() / 2));
        std::memcpy(&out[24], &be, 4);
        return out;
    }
    // Where record i (from 0) starts and ends, header included.
    size_t Start(size_t i) const { return offsets[i]; }
    size_t End(size_t i) const { return offsets[i] + 8 + lengths[i]; }

    static std::string Int(Int32 value) { return std::string(reinterpret_cast<char*>(&value), 4); }
    static std::string Dbl(double value) { return std::string(reinterpret_cast<char*>(&value), 8); }
    static std::string Box() { return Dbl(0) + Dbl(0) + Dbl(9) + Dbl(9); }
    static std::string Points(const std::vector<XY>& points)
    {
        std::string out;
        for (const XY& p : points) out += Dbl(p.x) + Dbl(p.y);
        return out;
    }
    static std::string Values(const std::vector<double>& values, double low, double high)
    {
        std::string out = Dbl(low) + Dbl(high);
        for (double v : values) out += Dbl(v);
        return out;
    }
    static std::string Ints(const std::vector<Int32>& values)
    {
        std::string out;
        for (Int32 v : values) out += Int(v);
        return out;
    }

    static std::string Point(double x, double y) { return Int(1) + Dbl(x) + Dbl(y); }
    static std::string Null() { return Int(0); }
    // Box, counts, part starts and points of a poly shape; z and m follow.
    static std::string Poly(Int32 type, const std::vector<Int32>& parts,
                            const std::vector<XY>& points)
    {
        return Int(type) + Box() + Int(Int32(parts.size())) + Int(Int32(points.size())) +
               Ints(parts) + Points(points);
    }

private:
    void Big(Int32 value)
    {
        const UInt32 be = __builtin_bswap32(UInt32(value));
        bytes.append(reinterpret_cast<const char*>(&be), 4);
    }
    void Little(Int32 value) { bytes += Int(value); }
    void Double(double value) { bytes += Dbl(value); }

    std::string bytes;
    Int32 number = 0;
    bool numbered = true;
    std::vector<size_t> offsets;
    std::vector<size_t> lengths;
};

std::vector<XY> Line(int count, double start = 0.0)
{
    std::vector<XY> points;
    for (int i = 0; i < count; ++i) points.push_back({start + i, 2.0 * i});
    return points;
}

std::vector<double> Ramp(int count, double start)
{
    std::vector<double> values;
    for (int i = 0; i < count; ++i) values.push_back(start + i);
    return values;
}

class ShapefileReaderTest : public HostTest {
protected:
    ShpReadResult Parse(ShpFileData& data, const std::string& bytes)
    {
        SurveyBufferSource source(bytes.data(), bytes.size());
        return data.ReadFrom(source);
    }
    ShpReadResult Parse(ShpFileData& data, const std::string& bytes, const std::string& index)
    {
        SurveyBufferSource source(bytes.data(), bytes.size());
        SurveyBufferSource indexSource(index.data(), index.size());
        return data.ReadFrom(source, &indexSource);
    }
};

using B = ShpBytes;

// A header that names no shape type gives none to compare the records with:
// each goes to its own type's list.
TEST_F(ShapefileReaderTest, EveryTypeGoesToItsListAndKeepsItsRecordIndex)
{
    const std::vector<XY> three = Line(3);
    const std::string bytes =
        ShpBytes(0)
            .Record(B::Point(1, 2))
            .Record(B::Null())
            .Record(B::Point(3, 4))
            .Record(B::Poly(3, {0}, three))
            .Record(B::Poly(5, {0}, three))
            .Record(B::Int(8) + B::Box() + B::Int(3) + B::Points(three))
            .Record(B::Int(11) + B::Dbl(1) + B::Dbl(2) + B::Dbl(3) + B::Dbl(4))
            .Record(B::Poly(13, {0}, three) + B::Values(Ramp(3, 10), 10, 12) +
                    B::Values(Ramp(3, 20), 20, 22))
            .Record(B::Poly(15, {0}, three) + B::Values(Ramp(3, 10), 10, 12) +
                    B::Values(Ramp(3, 20), 20, 22))
            .Record(B::Int(18) + B::Box() + B::Int(3) + B::Points(three) +
                    B::Values(Ramp(3, 10), 10, 12) + B::Values(Ramp(3, 20), 20, 22))
            .Record(B::Int(21) + B::Dbl(5) + B::Dbl(6) + B::Dbl(7))
            .Record(B::Poly(23, {0}, three) + B::Values(Ramp(3, 20), 20, 22))
            .Record(B::Poly(25, {0}, three) + B::Values(Ramp(3, 20), 20, 22))
            .Record(B::Int(28) + B::Box() + B::Int(3) + B::Points(three) +
                    B::Values(Ramp(3, 20), 20, 22))
            .Record(B::Int(31) + B::Box() + B::Int(2) + B::Int(3) + B::Ints({0, 1}) +
                    B::Ints({0, 5}) + B::Points(three) + B::Values(Ramp(3, 10), 10, 12) +
                    B::Values(Ramp(3, 20), 20, 22))
            .Bytes();
    ShpFileData data;
    ASSERT_EQ(Parse(data, bytes), ShpReadResult::Ok);
    EXPECT_EQ(data.recordCount, 15);
    EXPECT_EQ(data.nullShapes, 1);
    EXPECT_EQ(data.skippedShapes, 0);

    ASSERT_EQ(data.pointList.Count(), 2);
    EXPECT_EQ(data.pointList[1].x, 3.0);
    EXPECT_EQ(data.pointList[1].y, 4.0);
    ASSERT_EQ(data.pointRecords.Count(), 2);
    EXPECT_EQ(data.pointRecords[0], 0);
    EXPECT_EQ(data.pointRecords[1], 2);  // the null record counts

    const struct {
        const char* name;
        Int32 count;
        Int32 recordIndex;
    } lists[] = {
        {"PolyLine", data.polyLineList.Count(), data.polyLineList[0].recordIndex},
        {"Polygon", data.polygonList.Count(), data.polygonList[0].recordIndex},
        {"MultiPoint", data.multiPointList.Count(), data.multiPointList[0].recordIndex},
        {"PointZ", data.pointZList.Count(), data.pointZList[0].recordIndex},
        {"PolyLineZ", data.polyLineZList.Count(), data.polyLineZList[0].recordIndex},
        {"PolygonZ", data.polygonZList.Count(), data.polygonZList[0].recordIndex},
        {"MultiPointZ", data.multiPointZList.Count(), data.multiPointZList[0].recordIndex},
        {"PointM", data.pointMList.Count(), data.pointMList[0].recordIndex},
        {"PolyLineM", data.polyLineMList.Count(), data.polyLineMList[0].recordIndex},
        {"PolygonM", data.polygonMList.Count(), data.polygonMList[0].recordIndex},
        {"MultiPointM", data.multiPointMList.Count(), data.multiPointMList[0].recordIndex},
        {"MultiPatch", data.multiPatchList.Count(), data.multiPatchList[0].recordIndex},
    };
    for (size_t i = 0; i < std::size(lists); ++i) {
        SCOPED_TRACE(lists[i].name);
        EXPECT_EQ(lists[i].count, 1);
        EXPECT_EQ(lists[i].recordIndex, Int32(i) + 3);
    }

    const GISPoly& line = data.polyLineList[0];
    EXPECT_EQ(line.numParts, 1);
    EXPECT_EQ(line.numPoints, 3);
    EXPECT_EQ(line.box.xMax, 9.0);
    EXPECT_EQ(line.points[2].x, 2.0);
    EXPECT_EQ(line.points[2].y, 4.0);
    const GISPointZ& pz = data.pointZList[0];
    EXPECT_EQ(pz.z, 3.0);
    EXPECT_EQ(pz.m, 4.0);
    EXPECT_EQ(data.pointMList[0].m, 7.0);
    const GISMultiPointZ& mz = data.multiPointZList[0];
    EXPECT_EQ(mz.zValues[2], 12.0);
    EXPECT_EQ(mz.mMax, 22.0);
    EXPECT_EQ(data.polyLineMList[0].mValues[1], 21.0);
    EXPECT_EQ(data.multiPointMList[0].mValues.Count(), 3);
    const GISMultiPatch& patch = data.multiPatchList[0];
    ASSERT_EQ(patch.partTypes.Count(), 2);
    EXPECT_EQ(patch.partTypes[1], 5);
    EXPECT_EQ(patch.parts[1], 1);
    EXPECT_EQ(patch.points[1].x, 1.0);
    EXPECT_EQ(patch.zValues[0], 10.0);
    EXPECT_EQ(patch.mValues[2], 22.0);
}

TEST_F(ShapefileReaderTest, PolygonZWithTwoParts)
{
    const std::string bytes =
        ShpBytes(15)
            .Record(B::Poly(15, {0, 5}, Line(10)) + B::Values(Ramp(10, 100), 100, 109) +
                    B::Values(Ramp(10, 0), 0, 9))
            .Bytes();
    ShpFileData data;
    ASSERT_EQ(Parse(data, bytes), ShpReadResult::Ok);
    ASSERT_EQ(data.polygonZList.Count(), 1);
    const GISPolyZ& poly = data.polygonZList[0];
    EXPECT_EQ(poly.numParts, 2);
    ASSERT_EQ(poly.parts.Count(), 2);
    EXPECT_EQ(poly.parts[1], 5);
    EXPECT_EQ(poly.points.Count(), 10);
    ASSERT_EQ(poly.zValues.Count(), 10);
    EXPECT_EQ(poly.zValues[9], 109.0);
    EXPECT_EQ(poly.zMax, 109.0);
    ASSERT_EQ(poly.mValues.Count(), 10);
    EXPECT_EQ(poly.mValues[9], 9.0);
}

// The next record is found by the content length, never by what a record's
// reader took; the optional measures are read only when the length holds them.
TEST_F(ShapefileReaderTest, ContentLengthDecidesTheNextRecordAndTheMeasures)
{
    const std::string padded = B::Point(1, 2) + std::string(12, '\x7f');
    const std::string noMeasures = B::Poly(13, {0}, Line(2)) + B::Values(Ramp(2, 5), 5, 6);
    // Types mixed under a header that names none.
    const std::string bytes = ShpBytes(0)
                                  .Record(padded)
                                  .Record(noMeasures)
                                  .Record(B::Int(11) + B::Dbl(1) + B::Dbl(2) + B::Dbl(3))
                                  .Record(B::Int(99) + B::Point(7, 8))  // an undefined type
                                  .Record(B::Point(3, 4))
                                  .Bytes();
    ShpFileData data;
    ASSERT_EQ(Parse(data, bytes), ShpReadResult::Ok);
    ASSERT_EQ(data.pointList.Count(), 2);
    EXPECT_EQ(data.pointList[1].x, 3.0);
    EXPECT_EQ(data.pointRecords[1], 4);
    ASSERT_EQ(data.polyLineZList.Count(), 1);
    EXPECT_EQ(data.polyLineZList[0].zValues.Count(), 2);
    EXPECT_EQ(data.polyLineZList[0].mValues.Count(), 0);
    EXPECT_EQ(data.polyLineZList[0].mMax, 0.0);
    ASSERT_EQ(data.pointZList.Count(), 1);
    EXPECT_EQ(data.pointZList[0].z, 3.0);
    EXPECT_EQ(data.pointZList[0].m, 0.0);
    EXPECT_EQ(data.skippedShapes, 1);
}

// Shapes whose counts or part starts do not fit their record are left out
// and counted; the records around them are read.
TEST_F(ShapefileReaderTest, MalformedShapesAreSkippedAndCounted)
{
    const struct {
        const char* name;
        std::string content;
    } cases[] = {
        {"more points than the record holds",
         B::Int(3) + B::Box() + B::Int(1) + B::Int(1000) + B::Int(0) + B::Points(Line(2))},
        {"a negative point count",
         B::Int(3) + B::Box() + B::Int(1) + B::Int(-2) + B::Int(0) + B::Points(Line(2))},
        {"a negative part count",
         B::Int(3) + B::Box() + B::Int(-1) + B::Int(2) + B::Int(0) + B::Points(Line(2))},
        {"a huge part count",
         B::Int(5) + B::Box() + B::Int(0x7fffffff) + B::Int(2) + B::Int(0) + B::Points(Line(2))},
        {"a first part not at 0", B::Poly(5, {1}, Line(3))},
        {"descending part starts", B::Poly(5, {0, 2, 1}, Line(3))},
        {"a part start beyond the points", B::Poly(5, {0, 4}, Line(3))},
        {"points without a part", B::Poly(3, {}, Line(3))},
        {"z values missing from a PolyLineZ", B::Poly(13, {0}, Line(3)) + B::Dbl(0)},
        {"multipoint count beyond the record",
         B::Int(8) + B::Box() + B::Int(5) + B::Points(Line(2))},
        {"a PointM without its measure", B::Point(1, 2).replace(0, 4, B::Int(21))},
        // Coordinates no survey holds are bad numbers, as in the other readers.
        {"a point beyond the coordinate bound", B::Point(2e10, 1)},
        {"a point that is not a number", B::Point(1, std::nan(""))},
        {"a PointZ height beyond the bound", B::Int(11) + B::Dbl(1) + B::Dbl(2) + B::Dbl(-3e10)},
        {"a PointM beyond the bound", B::Int(21) + B::Dbl(1e11) + B::Dbl(2) + B::Dbl(3)},
        {"a line vertex beyond the bound", B::Poly(3, {0}, {{0, 0}, {1e12, 1}, {2, 2}})},
        {"a polygon vertex that is not a number",
         B::Poly(5, {0}, {{0, 0}, {1, std::nan("")}, {2, 2}, {0, 0}})},
        {"an infinite line vertex", B::Poly(3, {0}, {{0, 0}, {HUGE_VAL, 1}})},
        {"a PolyLineZ height beyond the bound",
         B::Poly(13, {0}, Line(2)) + B::Values({5, 1e12}, 5, 1e12)},
        {"a multipoint that is not a number",
         B::Int(8) + B::Box() + B::Int(2) + B::Points({{1, 1}, {-HUGE_VAL, 2}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Types mixed under a header that names none.
        const std::string bytes =
            ShpBytes(0).Record(B::Point(1, 1)).Record(c.content).Record(B::Point(2, 2)).Bytes();
        {
            ShpFileData data;
            ASSERT_EQ(Parse(data, bytes), ShpReadResult::Ok);
            EXPECT_EQ(data.skippedShapes, 1);
            EXPECT_EQ(data.skippedRecords.reasons[0], ReaderText::ShpUnfitRecord);
            EXPECT_EQ(data.pointList.Count(), 2);
            EXPECT_EQ(data.polyLineList.Count() + data.polygonList.Count() +
                          data.polyLineZList.Count() + data.multiPointList.Count() +
                          data.pointMList.Count(),
                      0);
        }
        ExpectNoLeaks();
    }
}

TEST_F(ShapefileReaderTest, EmptyShapeIsKept)
{
    const std::string bytes = ShpBytes(3).Record(B::Poly(3, {}, {})).Bytes();
    ShpFileData data;
    ASSERT_EQ(Parse(data, bytes), ShpReadResult::Ok);
    ASSERT_EQ(data.polyLineList.Count(), 1);
    EXPECT_EQ(data.polyLineList[0].numPoints, 0);
}

// A header cut short, or damage from the first record on with nothing whole
// behind it, leaves no file: nothing is kept. A length that does not walk
// forward behind a whole record is damage that runs to the end: the
// record before stays.
TEST_F(ShapefileReaderTest, BrokenFilesKeepNothing)
{
    const std::string good = B::Point(1, 1);
    const struct {
        const char* name;
        std::string bytes;
    } broken[] = {
        {"a header cut short", ShpBytes().Bytes().substr(0, 99)},
        {"a first negative content length", ShpBytes().Record(good, -8).Bytes()},
    };
    for (const auto& c : broken) {
        SCOPED_TRACE(c.name);
        ShpFileData data;
        EXPECT_EQ(Parse(data, c.bytes), ShpReadResult::Broken);
        EXPECT_EQ(data.pointList.Count(), 0);
    }
    const struct {
        const char* name;
        std::string bytes;
    } damagedToTheEnd[] = {
        {"a content length of 0", ShpBytes().Record(good).Record(B::Point(2, 2), 0).Bytes()},
        {"a content length of 1", ShpBytes().Record(good).Record(B::Point(2, 2), 1).Bytes()},
        {"a negative content length", ShpBytes().Record(good).Record(B::Point(2, 2), -8).Bytes()},
    };
    for (const auto& c : damagedToTheEnd) {
        SCOPED_TRACE(c.name);
        ShpFileData data;
        EXPECT_EQ(Parse(data, c.bytes), ShpReadResult::Truncated);
        EXPECT_EQ(data.pointList.Count(), 1);
        EXPECT_EQ(data.cutRecord, 1);
        EXPECT_EQ(data.cutShapes, 1);
        EXPECT_TRUE(data.cutByDamage);
    }
    // A whole record behind the damage is found by its number.
    ShpFileData data;
    EXPECT_EQ(Parse(data, ShpBytes().Record(good, 0).Record(B::Point(2, 2)).Bytes()),
              ShpReadResult::Ok);
    ASSERT_EQ(data.pointList.Count(), 1);
    EXPECT_EQ(data.pointList[0].x, 2.0);
    EXPECT_EQ(data.pointRecords[0], 1);
    EXPECT_EQ(data.skippedShapes, 1);
}

TEST_F(ShapefileReaderTest, RecordCutByTheEndIsDroppedAndTheOnesBeforeStay)
{
    const std::string full = ShpBytes()
                                 .Record(B::Point(1, 1))
                                 .Record(B::Poly(13, {0}, Line(4)) + B::Values(Ramp(4, 5), 5, 8) +
                                         B::Values(Ramp(4, 0), 0, 3))
                                 .Bytes();
    // The last cut leaves half of the second record's header.
    for (size_t cut : {size_t(1), size_t(8), size_t(40), full.size() - 100 - 28 - 13,
                       full.size() - 100 - 28 - 4}) {
        SCOPED_TRACE(cut);
        {
            ShpFileData data;
            EXPECT_EQ(Parse(data, full.substr(0, full.size() - cut)), ShpReadResult::Truncated);
            EXPECT_EQ(data.pointList.Count(), 1);
            EXPECT_EQ(data.polyLineZList.Count(), 0);
            EXPECT_EQ(data.cutRecord, 1);
            EXPECT_EQ(data.cutShapes, 1);
        }
        ExpectNoLeaks();
    }
}

// Twenty lines of one and of three vertices by turns.
ShpBytes TwentyShapes()
{
    ShpBytes file(3);
    for (int i = 0; i < 20; ++i) file.Record(B::Poly(3, {0}, Line(i % 2 == 0 ? 1 : 3, i)));
    return file;
}

Int32 KeptShapes(const ShpFileData& data)
{
    return data.pointList.Count() + data.polyLineList.Count();
}

// With the index, garbage over a run of records costs those records alone,
// and a file cut short loses the records the index places beyond its end.
TEST_F(ShapefileReaderTest, TheIndexFindsTheRecordsBehindDamageAndCountsTheLoss)
{
    const ShpBytes file = TwentyShapes();
    const std::string index = file.Index();

    // Garbage from inside record 5's content to inside record 8's (from 0).
    std::string damaged = file.Bytes();
    const size_t from = file.Start(5) + 12, to = file.Start(8) + 20;
    std::fill(damaged.begin() + long(from), damaged.begin() + long(to), '\xa5');
    Int32 touched = 0;  // records the garbage overlaps
    for (size_t i = 0; i < 20; ++i) touched += file.Start(i) < to && file.End(i) > from;
    ASSERT_EQ(touched, 4);
    {
        ShpFileData data;
        EXPECT_EQ(Parse(data, damaged, index), ShpReadResult::Ok);
        EXPECT_TRUE(data.usedIndex);
        EXPECT_EQ(data.skippedShapes, touched);
        EXPECT_EQ(data.cutShapes, 0);
        EXPECT_EQ(KeptShapes(data), 20 - touched);
        ASSERT_EQ(data.skippedRecords.kept, touched);
        EXPECT_EQ(data.skippedRecords.places[0], 6);
        EXPECT_EQ(data.skippedRecords.places[3], 9);
        // The records behind the damage keep their own index.
        ASSERT_EQ(data.polyLineList.Count(), 16);
        EXPECT_EQ(data.polyLineList[5].recordIndex, 9);
        EXPECT_EQ(data.polyLineList[5].points[0].x, 9.0);
        EXPECT_EQ(data.polyLineList[15].recordIndex, 19);
    }
    {
        // Without the index the reading goes on at the next whole record,
        // whose number tells how many were lost.
        ShpFileData data;
        EXPECT_EQ(Parse(data, damaged), ShpReadResult::Ok);
        EXPECT_FALSE(data.usedIndex);
        EXPECT_EQ(KeptShapes(data), 20 - touched);
        EXPECT_EQ(data.skippedShapes, touched);
        EXPECT_EQ(data.cutShapes, 0);
        ASSERT_EQ(data.skippedRecords.kept, touched);
        for (Int32 k = 0; k < touched; ++k) EXPECT_EQ(data.skippedRecords.places[k], 6 + k);
        ASSERT_EQ(data.polyLineList.Count(), 16);
        EXPECT_EQ(data.polyLineList[5].recordIndex, 9);
        EXPECT_EQ(data.polyLineList[5].points[0].x, 9.0);
        EXPECT_EQ(data.recordCount, 20);
    }

    const std::string whole = file.Bytes();
    for (size_t cut : {whole.size() * 6 / 10, file.End(11), file.Start(12) + 4, size_t(100)}) {
        SCOPED_TRACE(cut);
        Int32 beyond = 0;  // records that do not end inside the cut file
        for (size_t i = 0; i < 20; ++i) beyond += file.End(i) > cut;
        ShpFileData data;
        EXPECT_EQ(Parse(data, whole.substr(0, cut), index), ShpReadResult::Truncated);
        EXPECT_EQ(data.cutShapes, beyond);
        EXPECT_EQ(data.cutRecord, 20 - beyond);
        EXPECT_EQ(data.skippedShapes, 0);
        EXPECT_EQ(KeptShapes(data), 20 - beyond);
    }
}

// An index that is none (wrong code, cut inside its header, first record not
// behind the main header) leaves the walk by the record lengths.
TEST_F(ShapefileReaderTest, AnIndexThatIsNoneIsNotUsed)
{
    const ShpBytes file = TwentyShapes();
    std::string wrongCode = file.Index();
    wrongCode[3] = 1;
    std::string firstElsewhere = file.Index();
    firstElsewhere[103] = 60;
    for (const std::string& index : {wrongCode, file.Index().substr(0, 104), firstElsewhere}) {
        ShpFileData data;
        EXPECT_EQ(Parse(data, file.Bytes(), index), ShpReadResult::Ok);
        EXPECT_FALSE(data.usedIndex);
        EXPECT_EQ(KeptShapes(data), 20);
    }
}

ShpBytes PointsFile(int count)
{
    ShpBytes file(1);
    for (int i = 0; i < count; ++i) file.Record(B::Point(i, 2 * i));
    return file;
}

// An index that lists only the first records, or that another file wrote,
// costs none of the records the file holds.
TEST_F(ShapefileReaderTest, AShortOrForeignIndexLosesNothingTheFileHolds)
{
    const ShpBytes file = TwentyShapes();
    const std::string shortIndex = file.Index().substr(0, 100 + 8 * 8);
    const std::string foreign = PointsFile(30).Index();
    for (const std::string* index : {&shortIndex, &foreign}) {
        ShpFileData data;
        EXPECT_EQ(Parse(data, file.Bytes(), *index), ShpReadResult::Ok);
        EXPECT_EQ(data.usedIndex, index == &shortIndex);
        EXPECT_EQ(KeptShapes(data), 20);
        EXPECT_EQ(data.skippedShapes + data.cutShapes, 0);
        EXPECT_EQ(data.recordCount, 20);
        ASSERT_EQ(data.polyLineList.Count(), 20);
        EXPECT_EQ(data.polyLineList[19].recordIndex, 19);
        EXPECT_EQ(data.polyLineList[19].points[0].x, 19.0);
    }
    // The user is told that the index beside the file was not used.
    ASSERT_TRUE(host.Files().PutFile(GS::UniString("C:\\Survey\\f.shp"), file.Bytes()));
    ASSERT_TRUE(host.Files().PutFile(GS::UniString("C:\\Survey\\f.shx"), foreign));
    ShpFileData data;
    data.path = TQ_String("C:\\Survey\\f.shp");
    EXPECT_TRUE(data.Read());
    EXPECT_EQ(KeptShapes(data), 20);
    EXPECT_TRUE(host.UI().Alerts().empty());
    ASSERT_EQ(host.Reports().ReportLines().size(), 1u);
    EXPECT_EQ(host.Reports().ReportLines()[0].text,
              "C:\\Survey\\f.shx: not the index of the file beside it: the file is read "
              "without it");
    EXPECT_TRUE(host.Reports().ReportLines()[0].shown);
}

// An index entry that leads nowhere, or into another record, loses nothing
// when the record lies where the one before it ended.
TEST_F(ShapefileReaderTest, ADamagedIndexEntryLosesNoWholeRecord)
{
    const ShpBytes file = TwentyShapes();
    std::string index = file.Index();
    const auto setOffset = [&](size_t entry, UInt32 words) {
        const UInt32 be = __builtin_bswap32(words);
        std::memcpy(&index[100 + 8 * entry], &be, 4);
    };
    setOffset(7, 0x7ffffff0);                         // beyond the file's end
    setOffset(12, UInt32((file.Start(3) + 20) / 2));  // inside record 3
    ShpFileData data;
    EXPECT_EQ(Parse(data, file.Bytes(), index), ShpReadResult::Ok);
    EXPECT_TRUE(data.usedIndex);
    EXPECT_EQ(KeptShapes(data), 20);
    EXPECT_EQ(data.skippedShapes, 0);
    EXPECT_EQ(data.cutShapes, 0);
    EXPECT_EQ(data.cutRecord, -1);
}

// Without an index a file of records of one size tells, by its header's
// file length, how many records its end cut off.
TEST_F(ShapefileReaderTest, ACutFileWithoutIndexCountsTheRecordsItsHeaderPlaces)
{
    const ShpBytes file = PointsFile(30);
    const std::string whole = file.Bytes();
    for (size_t cut : {file.End(11), file.Start(12) + 5, file.End(28) + 3, size_t(104)}) {
        SCOPED_TRACE(cut);
        Int32 beyond = 0;  // records that do not end inside the cut file
        for (size_t i = 0; i < 30; ++i) beyond += file.End(i) > cut;
        ShpFileData data;
        EXPECT_EQ(Parse(data, whole.substr(0, cut)), ShpReadResult::Truncated);
        EXPECT_EQ(data.pointList.Count(), 30 - beyond);
        EXPECT_EQ(data.cutRecord, 30 - beyond);
        EXPECT_EQ(data.cutShapes, beyond);
        EXPECT_FALSE(data.cutByDamage);
        EXPECT_EQ(data.cutAtRecordEnd, cut == file.End(11));
    }
}

// PointZ records without their optional measure, 36 bytes each with the
// header: x = i, y = 2 i, z = 100 + i.
ShpBytes PointZFile(int count, size_t falseAt = SIZE_MAX, Int32 words = 0, bool numbered = true)
{
    ShpBytes file(11);
    if (!numbered) file.Unnumbered();
    for (int i = 0; i < count; ++i) {
        const std::string content = B::Int(11) + B::Dbl(i) + B::Dbl(2 * i) + B::Dbl(100 + i);
        if (size_t(i) == falseAt)
            file.Record(content, words);
        else
            file.Record(content);
    }
    return file;
}

// A length that runs over whole records behind its shape is false: its
// record is left out and told, and the records it ran over are read, as
// the index reads them, numbered or not. Each record lost is one told.
TEST_F(ShapefileReaderTest, ALengthRunningOverTheRecordsBehindCostsItsOwnRecordAlone)
{
    const struct {
        const char* name;
        int count;
        size_t damaged;
        Int32 words;
    } cases[] = {
        {"to the start of the record after next", 16, 8, (28 + 36) / 2},
        {"5,000 words", 600, 299, 5000},
        {"5,001 words", 600, 299, 5001},
        {"beyond the file's end", 30, 12, 0x7ffffff0},
        {"in the last but one record, to the end", 16, 14, (28 + 36) / 2},
    };
    for (const auto& c : cases) {
        for (const bool numbered : {true, false}) {
            for (const bool indexed : {false, true}) {
                SCOPED_TRACE(std::string(c.name) + (numbered ? ", numbered" : ", numbered 0") +
                             (indexed ? ", with the index" : ""));
                const ShpBytes file = PointZFile(c.count, c.damaged, c.words, numbered);
                ShpFileData data;
                const ShpReadResult result =
                    indexed ? Parse(data, file.Bytes(), file.Index()) : Parse(data, file.Bytes());
                EXPECT_EQ(result, ShpReadResult::Ok);
                EXPECT_EQ(data.skippedShapes, 1);
                EXPECT_FALSE(data.skippedCountIsLeast);
                EXPECT_EQ(data.cutShapes, 0);
                ASSERT_EQ(data.skippedRecords.kept, 1);
                EXPECT_EQ(data.skippedRecords.places[0], Int64(c.damaged) + 1);
                // The oracle: every other record, in order, at its place.
                ASSERT_EQ(data.pointZList.Count(), c.count - 1);
                for (Int32 k = 0; k < data.pointZList.Count(); ++k) {
                    const Int32 i = k < Int32(c.damaged) ? k : k + 1;
                    const GISPointZ& p = data.pointZList[k];
                    ASSERT_EQ(p.recordIndex, i);
                    ASSERT_EQ(p.x, double(i));
                    ASSERT_EQ(p.z, 100.0 + i);
                }
            }
        }
    }
    // A length beyond the shape with no record behind it is padding.
    ShpFileData data;
    const ShpBytes padded = ShpBytes(11)
                                .Record(B::Int(11) + B::Dbl(1) + B::Dbl(2) + B::Dbl(3) + B::Dbl(4) +
                                        std::string(60, '\0'))
                                .Record(B::Int(11) + B::Dbl(5) + B::Dbl(6) + B::Dbl(7));
    EXPECT_EQ(Parse(data, padded.Bytes()), ShpReadResult::Ok);
    EXPECT_EQ(data.pointZList.Count(), 2);
    EXPECT_EQ(data.skippedShapes, 0);
}

// The format holds one shape type a file, null shapes aside: a shape of
// another type (a 2D point among PointZ records, a line) is left out and
// told, with the index or without.
TEST_F(ShapefileReaderTest, AShapeOfAnotherTypeThanTheFilesIsLeftOut)
{
    const ShpBytes file = ShpBytes(11)
                              .Record(B::Int(11) + B::Dbl(1) + B::Dbl(2) + B::Dbl(3))
                              .Record(B::Point(4, 5))
                              .Record(B::Null())
                              .Record(B::Poly(13, {0}, Line(2)) + B::Values(Ramp(2, 5), 5, 6))
                              .Record(B::Int(11) + B::Dbl(6) + B::Dbl(7) + B::Dbl(8));
    for (const bool indexed : {false, true}) {
        SCOPED_TRACE(indexed);
        ShpFileData data;
        const ShpReadResult result =
            indexed ? Parse(data, file.Bytes(), file.Index()) : Parse(data, file.Bytes());
        EXPECT_EQ(result, ShpReadResult::Ok);
        EXPECT_EQ(data.pointList.Count() + data.polyLineZList.Count(), 0);
        ASSERT_EQ(data.pointZList.Count(), 2);
        EXPECT_EQ(data.pointZList[1].recordIndex, 4);
        EXPECT_EQ(data.nullShapes, 1);
        EXPECT_EQ(data.skippedShapes, 2);
        ASSERT_EQ(data.skippedRecords.kept, 2);
        EXPECT_EQ(data.skippedRecords.places[0], 2);
        EXPECT_EQ(data.skippedRecords.places[1], 4);
        EXPECT_EQ(data.skippedRecords.reasons[1], ReaderText::ShpOtherType);
    }
}

// Records numbered 0 tell no loss by their number: the reading goes on at
// the next record whose length chains to the records after it. Records of
// one size count the loss by the bytes passed over; others give a floor,
// and the rows of the table behind the damage are no longer known.
TEST_F(ShapefileReaderTest, UnnumberedRecordsAreFoundBehindDamage)
{
    const auto unnumbered = [](bool points) {
        ShpBytes file(points ? 1 : 3);
        file.Unnumbered();
        for (int i = 0; i < 20; ++i) {
            if (points)
                file.Record(B::Point(i, i));
            else
                file.Record(B::Poly(3, {0}, Line(i % 2 == 0 ? 1 : 3, i)));
        }
        return file;
    };
    const struct {
        const char* name;
        bool points;
        size_t firstDamaged, lastDamaged;  // records the garbage overlaps
        Int32 told;                        // records told lost
        Int32 unknownFrom;                 // the first record whose row is not known, -1: none
    } cases[] = {
        // Record 5 is read as damaged by its own header, record 6's header
        // is the one passed over.
        {"mixed sizes, damage inside record 5 to inside record 8", false, 5, 8, 2, 7},
        {"points, damage over the headers of records 10 to 12", true, 10, 12, 3, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ShpBytes file = unnumbered(c.points);
        std::string damaged = file.Bytes();
        const size_t from = file.Start(c.firstDamaged) + (c.points ? 2 : 12);
        const size_t to = file.Start(c.lastDamaged) + (c.points ? 10 : 20);
        std::fill(damaged.begin() + long(from), damaged.begin() + long(to), '\xa5');
        Int32 touched = 0;  // the oracle: records the garbage overlaps
        for (size_t i = 0; i < 20; ++i) touched += file.Start(i) < to && file.End(i) > from;
        ASSERT_EQ(size_t(touched), c.lastDamaged - c.firstDamaged + 1);
        ShpFileData data;
        EXPECT_EQ(Parse(data, damaged), ShpReadResult::Ok);
        EXPECT_EQ(KeptShapes(data), 20 - touched);
        EXPECT_EQ(data.cutShapes, 0);
        EXPECT_EQ(data.skippedShapes, c.told);
        EXPECT_LE(data.skippedShapes, touched);
        EXPECT_EQ(data.skippedCountIsLeast, c.unknownFrom >= 0);
        EXPECT_EQ(data.rowsUnknownFrom, c.unknownFrom);
        // The last record is read whole.
        if (c.points) {
            EXPECT_EQ(data.pointList[data.pointList.Count() - 1].x, 19.0);
            EXPECT_EQ(data.pointRecords[data.pointRecords.Count() - 1], 19);
        } else {
            EXPECT_EQ(data.polyLineList[data.polyLineList.Count() - 1].points[0].x, 19.0);
        }
    }
}

// A cut file whose records differ in size tells a floor of the records
// lost and the bytes missing that its header shows, never a count that is
// not the count; a cut inside the last record the header counts is one.
TEST_F(ShapefileReaderTest, ACutFileOfRecordsOfManySizesTellsWhatIsKnown)
{
    const ShpBytes file = TwentyShapes();
    const std::string whole = file.Bytes();
    const struct {
        size_t cut;
        Int32 beyond;  // the oracle: records that do not end inside the cut file
        bool floor;
    } cases[] = {
        {file.Start(12) + 20, 8, true},
        {file.End(11), 8, true},
        {file.End(19) - 3, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cut);
        Int32 beyond = 0;
        for (size_t i = 0; i < 20; ++i) beyond += file.End(i) > c.cut;
        ASSERT_EQ(beyond, c.beyond);
        ShpFileData data;
        EXPECT_EQ(Parse(data, whole.substr(0, c.cut)), ShpReadResult::Truncated);
        EXPECT_EQ(KeptShapes(data), 20 - beyond);
        EXPECT_EQ(data.cutRecord, 20 - beyond);
        EXPECT_EQ(data.cutCountIsLeast, c.floor);
        EXPECT_EQ(data.cutShapes, c.floor ? 1 : beyond);
    }

    // What the user is told.
    const size_t cut = file.Start(12) + 20;
    ASSERT_TRUE(host.Files().PutFile(GS::UniString("C:\\Survey\\cut.shp"), whole.substr(0, cut)));
    ShpFileData data;
    data.path = TQ_String("C:\\Survey\\cut.shp");
    EXPECT_TRUE(data.Read());
    const std::string missing = std::to_string(whole.size() - cut) + " bytes of the " +
                                std::to_string(whole.size()) + " the header gives are missing";
    ASSERT_EQ(host.UI().Alerts().size(), 1u);
    EXPECT_EQ(host.UI().Alerts()[0].largeText,
              "Shapes left out, damaged or cut off by the end of the file, at least: 1");
    EXPECT_EQ(host.UI().Alerts()[0].smallText, missing);
    ASSERT_EQ(host.Reports().ReportLines().size(), 1u);
    EXPECT_EQ(host.Reports().ReportLines()[0].text,
              "C:\\Survey\\cut.shp: record 13: the file ends inside this record: at least 1 "
              "record left out; " +
                  missing + ", the records before kept");
}

TEST_F(ShapefileReaderTest, ReadFindsTheIndexBesideTheFileAndTellsEveryLoss)
{
    const ShpBytes file = TwentyShapes();
    std::string damaged = file.Bytes();
    std::fill(damaged.begin() + long(file.Start(3)), damaged.begin() + long(file.End(4)), '\xa5');
    const std::string cut = damaged.substr(0, file.End(15) - 2);
    ASSERT_TRUE(host.Files().PutFile(GS::UniString("C:\\Survey\\d.shp"), cut));
    ASSERT_TRUE(host.Files().PutFile(GS::UniString("C:\\Survey\\d.shx"), file.Index()));
    ShpFileData data;
    data.path = TQ_String("C:\\Survey\\d.shp");
    EXPECT_TRUE(data.Read());
    EXPECT_EQ(KeptShapes(data), 20 - 2 - 5);
    ASSERT_EQ(host.UI().Alerts().size(), 1u);
    EXPECT_EQ(host.UI().Alerts()[0].largeText,
              "Shapes left out, damaged or cut off by the end of the file: 7");
    ASSERT_EQ(host.Reports().ReportLines().size(), 3u);
    EXPECT_EQ(host.Reports().ReportLines()[0].text,
              "C:\\Survey\\d.shp: record 4: its header does not match the index: the record "
              "is damaged");
    EXPECT_EQ(host.Reports().ReportLines()[2].text,
              "C:\\Survey\\d.shp: record 16: the file ends inside this record: 5 records left "
              "out, the records before kept");
    EXPECT_EQ(host.Files().OpenFileCount(), 0u);
}

TEST_F(ShapefileReaderTest, ReadTakesTheFileAndTellsWhatItLeftOut)
{
    const std::string file = "C:\\Survey\\shapes.shp";
    const std::string cut = ShpBytes().Record(B::Point(1, 1)).Record(B::Point(2, 2)).Bytes();
    ASSERT_TRUE(host.Files().PutFile(GS::UniString(file.c_str()), cut.substr(0, cut.size() - 4)));
    ShpFileData data;
    data.path = TQ_String(file.c_str());
    EXPECT_TRUE(data.Read());
    EXPECT_EQ(data.pointList.Count(), 1);
    ASSERT_EQ(host.UI().Alerts().size(), 1u);
    EXPECT_EQ(host.UI().Alerts()[0].largeText,
              "Shapes left out, damaged or cut off by the end of the file: 1");
    ASSERT_EQ(host.Reports().ReportLines().size(), 1u);
    EXPECT_EQ(host.Reports().ReportLines()[0].text,
              file +
                  ": record 2: the file ends inside this record: 1 record left out, the "
                  "records before kept");
    EXPECT_TRUE(host.Reports().ReportLines()[0].shown);
    ASSERT_EQ(host.Reports().Phases().size(), 1u);
    EXPECT_EQ(host.Reports().Phases()[0].text, "Reading...");
    EXPECT_EQ(host.Reports().Phases()[0].maximum, 2);
    EXPECT_FALSE(host.Reports().ProgressOpen());
    EXPECT_EQ(host.Files().OpenFileCount(), 0u);

    ShpFileData missing;
    missing.path = TQ_String("C:\\Survey\\none.shp");
    EXPECT_FALSE(missing.Read());
    ASSERT_TRUE(host.Files().PutFile(GS::UniString(file.c_str()),
                                     ShpBytes().Record(B::Point(2, 2), 0).Bytes()));
    ShpFileData broken;
    broken.path = TQ_String(file.c_str());
    EXPECT_FALSE(broken.Read());
    ASSERT_EQ(host.UI().Alerts().size(), 3u);
    EXPECT_EQ(host.UI().Alerts()[1].largeText, "Error while reading the file.");
    EXPECT_EQ(host.UI().Alerts()[2].largeText, "Error while reading the file.");
    ASSERT_EQ(host.Reports().ReportLines().size(), 3u);
    EXPECT_EQ(host.Reports().ReportLines()[1].text,
              "C:\\Survey\\none.shp: the file cannot be opened");
    EXPECT_EQ(host.Reports().ReportLines()[2].text,
              file + ": the header or a record length cannot be read");
    EXPECT_EQ(host.Files().OpenFileCount(), 0u);
}

// Counts over every list.
struct Totals {
    Int32 shapes = 0;
    Int64 parts = 0;
    Int64 vertices = 0;
    double sumX = 0.0;
    double sumZ = 0.0;
};

template <typename Poly>
void AddPolys(Totals& totals, const TQ_List<Poly>& list)
{
    for (Int32 i = 0; i < list.Count(); ++i) {
        ++totals.shapes;
        totals.parts += list[i].numParts;
        totals.vertices += list[i].points.Count();
        for (Int32 k = 0; k < list[i].points.Count(); ++k) totals.sumX += list[i].points[k].x;
        if constexpr (requires { list[i].zValues; })
            for (Int32 k = 0; k < list[i].zValues.Count(); ++k) totals.sumZ += list[i].zValues[k];
    }
}

TEST_F(ShapefileReaderTest, SampleFiles)
{
    const struct {
        const char* file;
        Int32 headerType;
        Int32 records;
        Int64 parts;  // points count one part each; a multipoint one part per point
        Int64 vertices;
        double sumX;
        double sumZ;
    } samples[] = {
        {"MethowSubBasin.shp", 3, 29, 29, 453, 327968350.608852, 0.0},
        {"boolean-property.shp", 1, 9, 9, 9, 81.0, 0.0},
        {"date-property.shp", 1, 3, 3, 3, 11.0, 0.0},
        {"multipoint.shp", 8, 2, 16, 16, 48000.000610, 0.0},
        {"point_zm.shp", 11, 16, 16, 16, 48000.0, 1722.25},
        {"polygon.shp", 5, 474, 503, 9314, 4470791449.15625, 0.0},
        {"polyline_zm.shp", 13, 2, 5, 21, 64500.0, 24672.7},
    };
    for (const auto& s : samples) {
        SCOPED_TRACE(s.file);
        const std::string bytes = ReadData(std::string("shp/") + s.file);
        ASSERT_FALSE(bytes.empty());
        ShpFileData data;
        ASSERT_EQ(Parse(data, bytes), ShpReadResult::Ok);
        EXPECT_EQ(data.header.fileCode, 9994);
        EXPECT_EQ(data.header.version, 1000);
        EXPECT_EQ(data.header.shapeType, s.headerType);
        EXPECT_EQ(Int64(data.header.fileLength) * 2, Int64(bytes.size()));
        EXPECT_EQ(data.recordCount, s.records);
        EXPECT_EQ(data.skippedShapes + data.nullShapes, 0);

        Totals t;
        AddPolys(t, data.polyLineList);
        AddPolys(t, data.polygonList);
        AddPolys(t, data.polyLineZList);
        for (Int32 i = 0; i < data.pointList.Count(); ++i) {
            ++t.shapes, ++t.parts, ++t.vertices;
            t.sumX += data.pointList[i].x;
        }
        for (Int32 i = 0; i < data.pointZList.Count(); ++i) {
            ++t.shapes, ++t.parts, ++t.vertices;
            t.sumX += data.pointZList[i].x;
            t.sumZ += data.pointZList[i].z;
        }
        for (Int32 i = 0; i < data.multiPointList.Count(); ++i) {
            ++t.shapes;
            t.parts += data.multiPointList[i].numPoints;
            t.vertices += data.multiPointList[i].points.Count();
            for (Int32 k = 0; k < data.multiPointList[i].points.Count(); ++k)
                t.sumX += data.multiPointList[i].points[k].x;
        }
        EXPECT_EQ(t.shapes, s.records);
        EXPECT_EQ(t.parts, s.parts);
        EXPECT_EQ(t.vertices, s.vertices);
        EXPECT_NEAR(t.sumX, s.sumX, 1e-6 * std::max(1.0, std::abs(s.sumX)));
        EXPECT_NEAR(t.sumZ, s.sumZ, 1e-6);
    }
}

}  // namespace

}  // namespace LV_TEST_UNIT
