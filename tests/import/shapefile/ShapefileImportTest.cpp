// The shapefile command through its real steps: the choice, the file, the
// reading, the results dialog, and the survey points and constraint lines.

#include "import/shapefile/ShapefileImport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "APIElements.h"
#include "APIErrors.h"
#include "APIOperations.h"
#include "ElementDatabase.h"
#include "ElementFixture.h"
#include "FileSystem.h"
#include "GSArray.h"
#include "HostFixture.h"
#include "SimFileDialog.h"
#include "SimInterface.h"
#include "SimReport.h"
#include "dialogs/import/ShapefileImportDialogs.h"
#include "params/AppData.h"
#include "params/ElementTag.h"
#include "params/ProjectOffset.h"
#include "shell/ImportCommands.h"
#include "terrain/ElementAccess.h"

namespace LV_TEST_UNIT {

namespace {

enum : Int16 {
    kOk = 1,
    kCancel = 2,
    kTerrainButton = 5,
    kMinDistance = 7,
    kWithContours = 8,
    kElevationFromDbf = 10,
    kElevationColumn = 11,
};

void Put32BE(std::string& out, Int32 value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(char((UInt32(value) >> shift) & 0xFF));
}
void Put32(std::string& out, Int32 value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(char((UInt32(value) >> shift) & 0xFF));
}
void PutDouble(std::string& out, double value)
{
    char bytes[8];
    std::memcpy(bytes, &value, 8);
    out.append(bytes, 8);
}

struct Xyz {
    double x, y, z;
};

// One record's contents: a line (type 3 or 13) of one part, a PointZ, or null.
std::string LineRecord(Int32 type, const std::vector<Xyz>& points)
{
    std::string c;
    Put32(c, type);
    for (int k = 0; k < 4; ++k) PutDouble(c, 0.0);
    Put32(c, 1);
    Put32(c, Int32(points.size()));
    Put32(c, 0);
    for (const Xyz& p : points) {
        PutDouble(c, p.x);
        PutDouble(c, p.y);
    }
    if (type == kShpPolyLineZ) {
        PutDouble(c, 0.0);
        PutDouble(c, 0.0);
        for (const Xyz& p : points) PutDouble(c, p.z);
    }
    return c;
}

std::string PointZRecord(Xyz p)
{
    std::string c;
    Put32(c, kShpPointZ);
    PutDouble(c, p.x);
    PutDouble(c, p.y);
    PutDouble(c, p.z);
    PutDouble(c, 0.0);
    return c;
}

std::string NullRecord()
{
    std::string c;
    Put32(c, 0);
    return c;
}

Int32 TypeOf(const std::string& record)
{
    Int32 type = 0;
    std::memcpy(&type, record.data(), 4);
    return type;
}

// The header names the records' one shape type (null shapes aside), or none
// (0) for records of many types; headerType, when given, is written instead.
std::string ShapeHeader(const std::vector<std::string>& records, size_t length,
                        Int32 headerType = -1)
{
    if (headerType < 0) {
        headerType = 0;
        for (const std::string& r : records) {
            const Int32 type = TypeOf(r);
            if (type == 0) continue;
            headerType = headerType == 0 || headerType == type ? type : -1;
            if (headerType < 0) break;
        }
        headerType = std::max(headerType, 0);
    }
    std::string head;
    Put32BE(head, 9994);
    for (int k = 0; k < 5; ++k) Put32BE(head, 0);
    Put32BE(head, Int32(length / 2));
    Put32(head, 1000);
    Put32(head, headerType);
    for (int k = 0; k < 8; ++k) PutDouble(head, 0.0);
    return head;
}

// numbered false: every record carries 0 for its number, as some writers do.
std::string ShapeFile(const std::vector<std::string>& records, bool numbered = true,
                      Int32 headerType = -1)
{
    std::string body;
    Int32 number = 1;
    for (const std::string& r : records) {
        Put32BE(body, numbered ? number++ : 0);
        Put32BE(body, Int32(r.size() / 2));
        body += r;
    }
    return ShapeHeader(records, 100 + body.size(), headerType) + body;
}

// The index of the file ShapeFile writes of the records: the offset and
// content length of each, in words.
std::string ShapeIndex(const std::vector<std::string>& records, Int32 headerType = -1)
{
    std::string body;
    size_t at = 100;
    for (const std::string& r : records) {
        Put32BE(body, Int32(at / 2));
        Put32BE(body, Int32(r.size() / 2));
        at += 8 + r.size();
    }
    return ShapeHeader(records, 100 + body.size(), headerType) + body;
}

// Writes words as the content length of record k (from 0).
void SetLength(std::string& file, const std::vector<std::string>& records, size_t k, Int32 words)
{
    size_t at = 100;
    for (size_t i = 0; i < k; ++i) at += 8 + records[i].size();
    std::string be;
    Put32BE(be, words);
    file.replace(at + 4, 4, be);
}

// One numeric column "H" with two decimals.
std::string Table(const std::vector<std::string>& cells)
{
    const int width = 8;
    std::string t(32, '\0');
    t[0] = 3;
    const UInt32 rows = UInt32(cells.size());
    std::memcpy(&t[4], &rows, 4);
    const UInt16 headerLength = 32 + 32 + 1;
    const UInt16 recordLength = 1 + width;
    std::memcpy(&t[8], &headerLength, 2);
    std::memcpy(&t[10], &recordLength, 2);
    std::string field(32, '\0');
    field[0] = 'H';
    field[11] = 'N';
    field[16] = char(width);
    field[17] = 2;
    t += field;
    t.push_back('\x0D');
    for (const std::string& cell : cells) {
        t.push_back(' ');
        t += std::string(size_t(width) - cell.size(), ' ') + cell;
    }
    t.push_back('\x1A');
    return t;
}

class ShapefileImportTest : public HostTest {
protected:
    ShapefileImportTest()
    {
        gAppData->pointSettings.layer = 1;
        gAppData->constraintSettings.layer = 1;
    }
    ~ShapefileImportTest() override
    {
        gProjectOffsetX = 0.0;
        gProjectOffsetY = 0.0;
        gShapeHeight = kNoShapeHeight;
        gOwnElementCreation = false;
    }

    void PutFiles(const std::vector<std::string>& records, const std::vector<std::string>& cells)
    {
        ASSERT_TRUE(host.Files().PutFile(GS::UniString("C:\\Gis\\site.shp"), ShapeFile(records)));
        ASSERT_TRUE(host.Files().PutFile(GS::UniString("C:\\Gis\\site.dbf"), Table(cells)));
    }

    void ExpectChoice(Int16 button)
    {
        host.UI().ExpectDialog(kShapefileChoiceDialogId,
                               [button](sim::DialogDriver& d) { d.Click(button); });
    }

    // The command on site.shp, its one alert and the results confirmed.
    void ImportWithOneAlert()
    {
        ExpectChoice(kTerrainButton);
        host.FileDialog().QueueOpenAnswer("C:\\Gis\\site.shp");
        host.UI().ExpectAlert([](const sim::AlertRecord&) { return Int16(1); });
        host.UI().ExpectDialog(kShapefileTerrainResultsDialogId,
                               [](sim::DialogDriver& d) { d.Click(kOk); });
        ImportShapefile();
    }

    std::vector<std::string> ShownReport()
    {
        std::vector<std::string> shown;
        for (const auto& line : host.Reports().ReportLines())
            if (line.shown) shown.push_back(line.text);
        return shown;
    }

    struct Point {
        double x, y, z;
    };
    std::vector<Point> Points()
    {
        std::vector<Point> points;
        for (const API_Element& e : ElementsOfType(API_HotspotID)) {
            ElementTag tag;
            EXPECT_TRUE(tag.Read(TagKind::TerrainPoint, e));
            points.push_back({e.hotspot.position.x, e.hotspot.position.y, tag.value});
        }
        return points;
    }

    std::vector<double> SortedHeights()
    {
        std::vector<double> heights;
        for (const Point& p : Points()) heights.push_back(p.z);
        std::sort(heights.begin(), heights.end());
        return heights;
    }
};

TEST_F(ShapefileImportTest, ShapesBecomeSurveyPointsAndConstraintLinesWithTheirOwnRowsHeights)
{
    // Records: a PolyLine, a null shape, a PointZ, a PolyLineZ. Converted,
    // the PolyLineZ comes first and the null record makes no shape, yet each
    // takes the height of its own row; the PointZ has no row.
    PutFiles({LineRecord(kShpPolyLine, {{0, 0, 0}, {100, 0, 0}, {200, 0, 0}}), NullRecord(),
              PointZRecord({50, 50, 9}), LineRecord(kShpPolyLineZ, {{0, 100, 1}, {100, 100, 2}})},
             {"5.00", "6.00", "7.00"});
    ExpectChoice(kTerrainButton);
    host.FileDialog().QueueOpenAnswer("C:\\Gis\\site.shp");
    host.UI().ExpectDialog(kShapefileTerrainResultsDialogId, [](sim::DialogDriver& d) {
        d.Check(kWithContours, true);
        d.Check(kElevationFromDbf, true);
        d.Select(kElevationColumn, 1);
        d.Click(kOk);
    });
    ImportShapefile();

    std::vector<Point> points = Points();
    ASSERT_EQ(points.size(), 6u);
    std::sort(points.begin(), points.end(),
              [](const Point& a, const Point& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    // The PolyLine (row 0), the PointZ (row 2 of 3: "7.00"), no row for the
    // PolyLineZ (row 3): it keeps its own heights.
    const std::vector<double> heights = {5, 5, 5, 7, 1, 2};
    for (size_t k = 0; k < points.size(); ++k) EXPECT_EQ(points[k].z, heights[k]) << k;
    EXPECT_EQ(ElementsOfType(API_LineID).size(), 3u);
    EXPECT_EQ(gShapeHeight, 1.0);
    EXPECT_EQ(host.Elements().UndoStepNames(), (std::vector<std::string>{"External command"}));
    std::vector<std::string> shown;
    for (const auto& line : host.Reports().ReportLines())
        if (line.shown) shown.push_back(line.text);
    EXPECT_EQ(shown, std::vector<std::string>{"C:\\Gis\\site.shp: record 4: 1 3D shape has no row "
                                              "in the table, the first in this record; its "
                                              "heights in the file were kept"});
}

// What the import cannot take is told with its counts and, by record, in the
// report window: a damaged record, one cut by the end of the file and a type
// the import does not convert. The shapes read are made all the same.
TEST_F(ShapefileImportTest, ShapesLeftOutAreToldAndTheRestMade)
{
    std::string multiPoint;
    Put32(multiPoint, 8);
    for (int k = 0; k < 4; ++k) PutDouble(multiPoint, 0.0);
    Put32(multiPoint, 2);
    for (double v : {10.0, 10.0, 20.0, 20.0}) PutDouble(multiPoint, v);
    std::string damaged = LineRecord(kShpPolyLine, {{0, 0, 0}, {1, 1, 0}});
    const Int32 tooMany = 1000;
    std::memcpy(&damaged[40], &tooMany, 4);  // its point count
    const std::string whole = ShapeFile({LineRecord(kShpPolyLineZ, {{0, 0, 1}, {100, 0, 2}}),
                                         multiPoint, damaged, PointZRecord({50, 50, 9})});
    ASSERT_TRUE(host.Files().PutFile(GS::UniString("C:\\Gis\\site.shp"),
                                     whole.substr(0, whole.size() - 10)));
    ASSERT_TRUE(host.Files().PutFile(GS::UniString("C:\\Gis\\site.dbf"),
                                     Table({"1.00", "2.00", "3.00", "4.00"})));
    ExpectChoice(kTerrainButton);
    host.FileDialog().QueueOpenAnswer("C:\\Gis\\site.shp");
    for (int k = 0; k < 2; ++k)
        host.UI().ExpectAlert([](const sim::AlertRecord&) { return Int16(1); });
    host.UI().ExpectDialog(kShapefileTerrainResultsDialogId,
                           [](sim::DialogDriver& d) { d.Click(kOk); });
    ImportShapefile();

    const auto& alerts = host.UI().Alerts();
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[0].largeText, "Shapes left out, damaged or cut off by the end of the file: 2");
    EXPECT_EQ(alerts[1].largeText, "Shapes of a type this import does not convert, left out: 1");
    EXPECT_EQ(alerts[1].smallText, "MultiPoint");
    std::vector<std::string> report;
    for (const auto& line : host.Reports().ReportLines())
        if (line.shown) report.push_back(line.text);
    const std::string file = "C:\\Gis\\site.shp: ";
    EXPECT_EQ(report,
              (std::vector<std::string>{
                  file + "record 3: its counts, parts or coordinates do not fit it",
                  file + "record 4: the file ends inside this record: 1 record left out, the "
                         "records before kept",
                  file + "record 2: MultiPoint shapes are not converted by this import: 1, the "
                         "first in this record"}));
    EXPECT_EQ(Points().size(), 2u);
}

// Records numbered 0 and of many sizes: damage in the middle is passed over
// to the records behind it, and a cut end is told as what is known, each
// as a floor of the records lost.
TEST_F(ShapefileImportTest, DamageWithoutRecordNumbersIsToldAsAFloor)
{
    std::vector<std::string> records;
    std::vector<size_t> starts;
    size_t at = 100;
    for (int i = 0; i < 6; ++i) {
        std::vector<Xyz> line;
        for (int k = 0; k < 2 + i % 3; ++k) line.push_back({100.0 * k, 100.0 * i, double(i + 1)});
        records.push_back(LineRecord(kShpPolyLineZ, line));
        starts.push_back(at);
        at += 8 + records.back().size();
    }
    const std::string whole = ShapeFile(records, false);
    std::string damaged = whole;
    const Int32 noLength = -1;
    std::memcpy(&damaged[starts[2] + 4], &noLength, 4);  // record 3's length
    const size_t cut = starts[3] + 30;
    const std::string missing = std::to_string(whole.size() - cut) + " bytes of the " +
                                std::to_string(whole.size()) + " the header gives are missing";
    const struct {
        const char* name;
        std::string bytes;
        std::vector<double> heights;  // the oracle: of the lines kept, one point a vertex
        const char* small;
        std::vector<std::string> report;
    } cases[] = {
        {"damage in the middle",
         damaged,
         {1, 1, 2, 2, 2, 4, 4, 5, 5, 5, 6, 6, 6, 6},
         "",
         {"record 3: the record is damaged, with how many after it unknown: the reading goes on "
          "at the next whole record",
          "record 3: damage passed over without a record number to tell the loss: " +
              std::to_string(starts[3] - starts[2]) +
              " bytes; the rows of the table are not known to be those of the records after it"}},
        {"cut short",
         whole.substr(0, cut),
         {1, 1, 2, 2, 2, 3, 3, 3, 3},
         missing.c_str(),
         {"record 4: the file ends inside this record: at least 1 record left out; " + missing +
          ", the records before kept"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.Elements().Restore({});
        host.UI().ClearAlerts();
        host.Reports().ClearReport();
        const size_t before = Points().size();
        ASSERT_TRUE(host.Files().PutFile(GS::UniString("C:\\Gis\\site.shp"), c.bytes));
        ASSERT_TRUE(host.Files().PutFile(GS::UniString("C:\\Gis\\site.dbf"),
                                         Table({"1", "2", "3", "4", "5", "6"})));
        ImportWithOneAlert();

        std::vector<double> heights;
        const std::vector<Point> points = Points();
        for (size_t k = before; k < points.size(); ++k) heights.push_back(points[k].z);
        std::sort(heights.begin(), heights.end());
        EXPECT_EQ(heights, c.heights);
        ASSERT_EQ(host.UI().Alerts().size(), 1u);
        EXPECT_EQ(host.UI().Alerts()[0].largeText,
                  "Shapes left out, damaged or cut off by the end of the file, at least: 1");
        EXPECT_EQ(host.UI().Alerts()[0].smallText, c.small);
        std::vector<std::string> report;
        for (const auto& line : host.Reports().ReportLines())
            if (line.shown) report.push_back(line.text.substr(std::strlen("C:\\Gis\\site.shp: ")));
        EXPECT_EQ(report, c.report);
    }
}

// Shapes left out for a height cell that holds no number, and 2D shapes
// with no row in the table (their 0 is no height), are told as the readers
// tell theirs: a shown line that names the first record, and the count of
// those lost in an alert.
TEST_F(ShapefileImportTest, AHeightCellWithNoNumberLeavesItsShapeOutAndIsReported)
{
    // "N/A" and the asterisks of an overflowed number; "-.5" is a number;
    // the fifth shape has no row.
    PutFiles({LineRecord(kShpPolyLine, {{0, 0, 0}, {100, 0, 0}}),
              LineRecord(kShpPolyLine, {{0, 50, 0}, {100, 50, 0}}),
              LineRecord(kShpPolyLine, {{0, 100, 0}, {100, 100, 0}}),
              LineRecord(kShpPolyLine, {{0, 150, 0}, {100, 150, 0}}),
              LineRecord(kShpPolyLine, {{0, 200, 0}, {100, 200, 0}})},
             {"5.00", "N/A", "********", "-.5"});
    ExpectChoice(kTerrainButton);
    host.FileDialog().QueueOpenAnswer("C:\\Gis\\site.shp");
    host.UI().ExpectDialog(kShapefileTerrainResultsDialogId, [](sim::DialogDriver& d) {
        d.Check(kWithContours, true);
        d.Check(kElevationFromDbf, true);
        d.Select(kElevationColumn, 1);
        d.Click(kOk);
    });
    host.UI().ExpectAlert([](const sim::AlertRecord&) { return Int16(1); });
    host.UI().ExpectAlert([](const sim::AlertRecord&) { return Int16(1); });
    ImportShapefile();

    std::vector<double> heights;
    for (const Point& p : Points()) heights.push_back(p.z);
    std::sort(heights.begin(), heights.end());
    EXPECT_EQ(heights, (std::vector<double>{-0.5, -0.5, 5, 5}));
    EXPECT_EQ(ElementsOfType(API_LineID).size(), 2u);
    EXPECT_EQ(gShapeHeight, -0.5);
    ASSERT_EQ(host.UI().Alerts().size(), 2u);
    EXPECT_EQ(host.UI().Alerts()[0].largeText,
              "Shapes left out, without a row in the attribute table to give their height: 1");
    EXPECT_EQ(host.UI().Alerts()[1].largeText,
              "Shapes left out, their height cell in the table holds no number: 2");
    std::vector<std::string> shown;
    for (const auto& line : host.Reports().ReportLines())
        if (line.shown) shown.push_back(line.text);
    EXPECT_EQ(shown, (std::vector<std::string>{
                         "C:\\Gis\\site.shp: record 5: 1 shape left out, without a row in the "
                         "table known to be theirs to give a height, the first in this record",
                         "C:\\Gis\\site.shp: record 2: 2 shapes left out, their height cell "
                         "holds no number, the first in this record"}));
}

// The thinning's loss is told with its count and its distance.
TEST_F(ShapefileImportTest, ThePointsTheThinningLeavesOutAreTold)
{
    std::vector<std::string> records;
    std::vector<std::string> cells;
    std::vector<double> xs;
    for (int i = 0; i < 12; ++i) {
        xs.push_back(9.0 * i);
        records.push_back(PointZRecord({xs.back(), 0, 1}));
        cells.push_back("1.00");
    }
    // The oracle: each point stays unless one kept before lies nearer than
    // the default distance of 25 m.
    Int32 kept = 0;
    std::vector<double> keptXs;
    for (double x : xs) {
        bool near = false;
        for (double k : keptXs) near = near || std::fabs(x - k) < 25.0;
        if (!near) keptXs.push_back(x);
    }
    kept = Int32(keptXs.size());
    PutFiles(records, cells);
    ExpectChoice(kTerrainButton);
    host.FileDialog().QueueOpenAnswer("C:\\Gis\\site.shp");
    host.UI().ExpectDialog(kShapefileTerrainResultsDialogId,
                           [](sim::DialogDriver& d) { d.Click(kOk); });
    ImportShapefile();
    EXPECT_EQ(Int32(Points().size()), kept);
    std::vector<std::string> shown;
    for (const auto& line : host.Reports().ReportLines())
        if (line.shown) shown.push_back(line.text);
    EXPECT_EQ(shown, std::vector<std::string>{"C:\\Gis\\site.shp: " + std::to_string(12 - kept) +
                                              " points left out by the thinning, nearer than 25 "
                                              "m to a point kept"});
}

// A record whose length runs over the records behind it costs that record
// alone, with the index beside the file or without it, numbered or not: the
// records it ran over are made, and the one lost is told, counted.
TEST_F(ShapefileImportTest, AFalseRecordLengthCostsItsOwnRecordAlone)
{
    const struct {
        const char* name;
        int count;
        size_t damaged;  // from 0
        Int32 words;
    } cases[] = {
        {"to the start of the record after next", 16, 8, (36 + 44) / 2},
        {"5,000 words", 600, 299, 5000},
        {"5,001 words", 600, 299, 5001},
    };
    for (const auto& c : cases) {
        std::vector<std::string> records;
        std::vector<std::string> cells;
        for (int i = 0; i < c.count; ++i) {
            records.push_back(PointZRecord({100.0 * i, 50.0 * (i % 7), 1.0 + i}));
            cells.push_back("1.00");
        }
        for (const bool numbered : {true, false}) {
            for (const bool indexed : {false, true}) {
                SCOPED_TRACE(std::string(c.name) + (numbered ? ", numbered" : ", numbered 0") +
                             (indexed ? ", with the index" : ""));
                host.Elements().Restore({});
                host.UI().ClearAlerts();
                host.Reports().ClearReport();
                std::string bytes = ShapeFile(records, numbered);
                SetLength(bytes, records, c.damaged, c.words);
                ASSERT_TRUE(host.Files().PutFile(GS::UniString("C:\\Gis\\site.shp"), bytes));
                ASSERT_TRUE(host.Files().PutFile(GS::UniString("C:\\Gis\\site.dbf"), Table(cells)));
                host.Files().RemoveFile(GS::UniString("C:\\Gis\\site.shx"));
                if (indexed) {
                    ASSERT_TRUE(host.Files().PutFile(GS::UniString("C:\\Gis\\site.shx"),
                                                     ShapeIndex(records)));
                }
                ImportWithOneAlert();

                // The oracle: the heights of every record but the damaged one.
                std::vector<double> expected;
                for (int i = 0; i < c.count; ++i)
                    if (size_t(i) != c.damaged) expected.push_back(1.0 + i);
                EXPECT_EQ(SortedHeights(), expected);
                ASSERT_EQ(host.UI().Alerts().size(), 1u);
                EXPECT_EQ(host.UI().Alerts()[0].largeText,
                          "Shapes left out, damaged or cut off by the end of the file: 1");
                const std::string record =
                    "C:\\Gis\\site.shp: record " + std::to_string(c.damaged + 1) + ": ";
                EXPECT_EQ(ShownReport(),
                          std::vector<std::string>{
                              record + (indexed ? "its header does not match the index: the "
                                                  "record is damaged"
                                                : "its length runs over whole records behind its "
                                                  "shape: the record is damaged, the records "
                                                  "behind are read")});
            }
        }
    }
}

// A 2D point among the PointZ records of a file would stand at 0 m: it is
// left out and told.
TEST_F(ShapefileImportTest, AShapeOfAnotherTypeThanTheFilesIsLeftOutAndTold)
{
    std::string flat;
    Put32(flat, kShpPoint);
    PutDouble(flat, 100.0);
    PutDouble(flat, 0.0);
    const std::vector<std::string> records = {PointZRecord({0, 0, 5}), flat,
                                              PointZRecord({200, 0, 7})};
    ASSERT_TRUE(host.Files().PutFile(GS::UniString("C:\\Gis\\site.shp"),
                                     ShapeFile(records, true, kShpPointZ)));
    ASSERT_TRUE(
        host.Files().PutFile(GS::UniString("C:\\Gis\\site.dbf"), Table({"1.00", "2.00", "3.00"})));
    ImportWithOneAlert();
    EXPECT_EQ(SortedHeights(), (std::vector<double>{5, 7}));
    ASSERT_EQ(host.UI().Alerts().size(), 1u);
    EXPECT_EQ(host.UI().Alerts()[0].largeText,
              "Shapes left out, damaged or cut off by the end of the file: 1");
    EXPECT_EQ(ShownReport(),
              std::vector<std::string>{"C:\\Gis\\site.shp: record 2: a shape of another "
                                       "type than the one the file's header gives"});
}

TEST_F(ShapefileImportTest, AFailedCreationRollsTheImportBack)
{
    PutFiles({LineRecord(kShpPolyLineZ, {{0, 0, 1}, {100, 0, 2}, {200, 0, 3}})}, {"1.00"});
    ExpectChoice(kTerrainButton);
    host.FileDialog().QueueOpenAnswer("C:\\Gis\\site.shp");
    host.UI().ExpectDialog(kShapefileTerrainResultsDialogId, [](sim::DialogDriver& d) {
        d.Check(kWithContours, true);
        d.Click(kOk);
    });
    host.Failures().FailNthCall("HostCreateElement", 4, APIERR_GENERAL);
    std::string error;
    host.UI().ExpectAlert([&error](const sim::AlertRecord& alert) {
        error = alert.largeText;
        return Int16(1);
    });
    ImportShapefile();
    EXPECT_EQ(error, "Error while modifying/creating the object.");
    EXPECT_TRUE(host.Elements().UndoStepNames().empty());
    EXPECT_EQ(gShapeHeight, kNoShapeHeight);
    EXPECT_TRUE(ElementsOfType(API_HotspotID).empty());
    EXPECT_TRUE(ElementsOfType(API_LineID).empty());
}

TEST_F(ShapefileImportTest, OnlyShpNamesAreTakenAndCancelsEndTheImport)
{
    // A wrong name is refused with the alert and the file dialog opens again;
    // the case of the extension does not matter.
    PutFiles({LineRecord(kShpPolyLine, {{0, 0, 0}, {100, 0, 0}})}, {"1.00"});
    ASSERT_TRUE(
        host.Files().PutFile(GS::UniString("C:\\Gis\\SITE.SHP"),
                             ShapeFile({LineRecord(kShpPolyLine, {{0, 0, 0}, {9, 9, 0}})})));
    ASSERT_TRUE(host.Files().PutFile(GS::UniString("C:\\Gis\\SITE.dbf"), Table({"1.00"})));
    std::vector<std::string> alerts;
    for (const char* wrong :
         {"C:\\Gis\\parcels.shp.bak", "C:\\Gis\\parcels", "C:\\Gis.shp\\parcels"}) {
        host.FileDialog().QueueOpenAnswer(wrong);
        host.UI().ExpectAlert([&alerts](const sim::AlertRecord& alert) {
            alerts.push_back(alert.largeText);
            return Int16(1);
        });
    }
    host.FileDialog().QueueOpenAnswer("C:\\Gis\\SITE.SHP");
    ShpImportData data;
    ASSERT_TRUE(ChooseShapeFile(data.shpFile));
    EXPECT_EQ(alerts,
              std::vector<std::string>(3, "The name of the file must end with the .shp extension"));

    // Cancelling the choice, the results dialog: nothing is made.
    ExpectChoice(kCancel);
    ImportShapefile();
    ExpectChoice(kTerrainButton);
    host.FileDialog().QueueOpenAnswer("C:\\Gis\\site.shp");
    host.UI().ExpectDialog(kShapefileTerrainResultsDialogId,
                           [](sim::DialogDriver& d) { d.Click(kCancel); });
    ImportShapefile();
    EXPECT_TRUE(ElementsOfType(API_HotspotID).empty());
    EXPECT_TRUE(host.Elements().UndoStepNames().empty());
}

}  // namespace

}  // namespace LV_TEST_UNIT
