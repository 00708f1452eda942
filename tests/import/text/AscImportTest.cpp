/*
 * Checks the import of ASC height grids at three levels. The lowest feeds grid text to
 * ParseAscHeader and ParseAscCells and compares cells and counts. The middle reads whole grids in
 * two forms, one into buckets of records and one into a compact GridPoints, filters both and
 * demands identical points, with GridKeeps as an independent reference for which points survive.
 * The top runs ReadAscFile and the import command against a simulated host, where dialogs, alerts,
 * files and progress are scripted; the answers must be queued before the read starts, because the
 * read itself asks for them.
 */
#include "import/text/AscImport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "DialogFixture.h"
#include "ElementFixture.h"
#include "FileSystem.h"
#include "HostFixture.h"
#include "SimFileDialog.h"
#include "SimInterface.h"
#include "SimReport.h"
#include "TestData.h"
#include "dialogs/import/AscImportDialog.h"
#include "dialogs/import/ImportResultsDialog.h"
#include "params/AppData.h"
#include "params/ElementTag.h"
#include "params/ProjectOffset.h"
#include "shell/ImportCommands.h"

namespace LV_TEST_UNIT {

namespace {

// One grid cell as the tests see it: position and height after unit conversion and any swap of
// axes.
struct Cell {
    double x, y, z;
};

class AscImportTest : public HostTest {
protected:
    // The cells of a grid text, or false on a bad header.
    bool Parse(ASCFile::ASCFileCls& reader, const std::string& text, std::vector<Cell>& cells,
               AscParseCounts& counts)
    {
        // ParseAscHeader moves offset to the first byte after the header, and the cell parser
        // starts there. If the header is refused the cells are not parsed, so the vector and the
        // counts stay as the caller passed them.
        size_t offset = 0;
        if (ParseAscHeader(reader, text.data(), text.size(), offset) != AscHeaderResult::Ok)
            return false;
        // The callback captures nothing; the vector reaches it through the context pointer, the
        // last argument, so the type in the cast must match what is passed there.
        ParseAscCells(
            reader, text.data() + offset, text.size() - offset, counts,
            [](void* context, double x, double y, double z) {
                static_cast<std::vector<Cell>*>(context)->push_back({x, y, z});
            },
            nullptr, &cells);
        return true;
    }
};

// The first row of values is the northern one. With NROWS 2, YLLCORNER 2000 and CELLSIZE 10 it
// lies at 2000 + (2 - 1) * 10 = 2010 and the second at 2000. A point sits at its cell's lower left
// corner, without half a cell added, so the columns are at 1000, 1010 and 1020.
const char* const kGrid3x2 =
    "ncols 3\nnrows 2\nxllcorner 1000\nyllcorner 2000\ncellsize 10\nNODATA_value -9999\n"
    "1 2 3\n4 5 6\n";

TEST_F(AscImportTest, GridTable)
{
    struct Case {
        const char* name;
        std::string text;
        // The unit applies to positions as well as heights: with code 1 the cell at 100 becomes x
        // = 1 and the height 250 becomes 2.5.
        Int16 unit;
        bool swap;
        std::vector<Cell> expected;
        // Expected counts for the three ways a value can fail to give a point. NODATA cells and
        // cells without a number still use up their place, so the cell after them keeps its own
        // column.
        Int64 nodata, beyond, noNumber;
    };
    // A centre origin is moved back by half a cell: XLLCENTER 5 with CELLSIZE 10 gives x = 5 - 5 =
    // 0. Without a NODATA line -9999 is an ordinary height and gives a point. NODATA is compared
    // as a number before the unit is applied, so -9999.50 matches -9999.5 while -9999 does not.
    const std::vector<Case> cases = {
        {"the 3 x 2 example",
         kGrid3x2,
         0,
         false,
         {{1000, 2010, 1},
          {1010, 2010, 2},
          {1020, 2010, 3},
          {1000, 2000, 4},
          {1010, 2000, 5},
          {1020, 2000, 6}},
         0,
         0,
         0},
        {"swap mirrors about the diagonal",
         kGrid3x2,
         0,
         true,
         {{2010, 1000, 1},
          {2010, 1010, 2},
          {2010, 1020, 3},
          {2000, 1000, 4},
          {2000, 1010, 5},
          {2000, 1020, 6}},
         0,
         0,
         0},
        {"NODATA with centimetres",
         "ncols 2\nnrows 1\nxllcorner 0\nyllcorner 0\ncellsize 100\nnodata_value -9999\n"
         "-9999 250\n",
         1,
         false,
         {{1, 0, 2.5}},
         1,
         0,
         0},
        {"a fractional NODATA is compared as written",
         "ncols 3\nnrows 1\nxllcorner 0\nyllcorner 0\ncellsize 1\nnodata_value -9999.5\n"
         "-9999.5 -9999 -9999.50\n",
         0,
         false,
         {{1, 0, -9999}},
         2,
         0,
         0},
        {"values beyond the grid are left out and counted",
         kGrid3x2 + std::string("7 8\n9\n"),
         0,
         false,
         {{1000, 2010, 1},
          {1010, 2010, 2},
          {1020, 2010, 3},
          {1000, 2000, 4},
          {1010, 2000, 5},
          {1020, 2000, 6}},
         0,
         3,
         0},
        {"centre origin, no NODATA line, a one-character line",
         "NROWS 2\nNCOLS 1\nXLLCENTER 5\nYLLCENTER 5\nCELLSIZE 10\n7\n-9999\n",
         0,
         false,
         {{0, 10, 7}, {0, 0, -9999}},
         0,
         0,
         0},
        {"a cell without a number takes its place but gives no point",
         "ncols 2\nnrows 1\nxllcorner 0\nyllcorner 0\ncellsize 1\n-- 4\n",
         0,
         false,
         {{1, 0, 4}},
         0,
         0,
         1},
        {"exponent header values, one value per line, CRLF",
         "ncols 2\r\nnrows 1\r\nxllcorner 0.1E+03\r\nyllcorner .2e+03\r\ncellsize .5E+01\r\n"
         "nodata_value -1\r\n 3\r\n 4\r\n",
         0,
         false,
         {{100, 200, 3}, {105, 200, 4}},
         0,
         0,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASCFile::ASCFileCls reader;
        // Unit and swap have to be set before the parse, as the cells come out of the callback
        // already converted.
        reader.unitCode = c.unit;
        reader.swapXY = c.swap;
        std::vector<Cell> cells;
        AscParseCounts counts;
        ASSERT_TRUE(Parse(reader, c.text, cells, counts));
        EXPECT_EQ(counts.nodata, c.nodata);
        EXPECT_EQ(counts.beyondGrid, c.beyond);
        EXPECT_EQ(counts.noNumber, c.noNumber);
        // A fatal check, because the loop below indexes the expected list with the positions of
        // the parsed one.
        ASSERT_EQ(cells.size(), c.expected.size());
        for (size_t i = 0; i < cells.size(); ++i) {
            EXPECT_DOUBLE_EQ(cells[i].x, c.expected[i].x) << i;
            EXPECT_DOUBLE_EQ(cells[i].y, c.expected[i].y) << i;
            EXPECT_DOUBLE_EQ(cells[i].z, c.expected[i].z) << i;
        }
    }
}

TEST_F(AscImportTest, BadHeadersAreRefused)
{
    // Each header breaks one rule. 3000000000 is a whole number but above the Int32 limit of
    // 2147483647; a repeated NCOLS is refused even with the same value; DX is refused even though
    // CELLSIZE is there.
    const char* const headers[] = {
        "",
        "ncols 3\nnrows 2\nxllcorner 0\nyllcorner 0\n1 2 3\n",               // no cellsize
        "ncols 3\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 0\n1 2 3\n",   // cellsize 0
        "ncols 3\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize -1\n1 2 3\n",  // negative
        "ncols 0\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 1\n",
        "ncols -3\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 1\n",
        "ncols 2.5\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 1\n",
        "ncols 3000000000\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 1\n",
        "ncols x\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 1\n",
        "ncols 3\nncols 3\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 1\n",
        "ncols 3\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 1\ndx 2\n",
    };
    for (const char* header : headers) {
        SCOPED_TRACE(header);
        ASCFile::ASCFileCls reader;
        size_t offset = 0;
        const std::string text(header);
        EXPECT_EQ(ParseAscHeader(reader, text.data(), text.size(), offset), AscHeaderResult::Bad);
        // The same reader goes on to the whole-grid read, which must refuse the text as well and
        // leave no points counted.
        EXPECT_FALSE(ReadAscGridFromBytes(reader, text.data(), text.size()));
        EXPECT_EQ(reader.pointsRead, 0);
    }
}

// A header that claims far more cells than the file holds allocates by the
// values found, not by the header.
TEST_F(AscImportTest, HugeHeaderCountsAllocateByTheValuesFound)
{
    ASCFile::ASCFileCls reader;
    const std::string text =
        "ncols 2147483647\nnrows 2147483647\nxllcorner 0\nyllcorner 0\ncellsize 0.01\n1 2 3\n";
    // The header claims 2147483647 * 2147483647 cells, about 4.6e18, which fits a signed 64-bit
    // count but not a 32-bit one. The read still succeeds, as missing cells are no reason to
    // refuse a grid.
    ASSERT_TRUE(ReadAscGridFromBytes(reader, text.data(), text.size()));
    EXPECT_EQ(reader.pointsRead, 3);
    ASSERT_EQ(reader.buckets.Count(), 1);
    EXPECT_EQ(reader.buckets[0].points.Count(), 3);
    // The third value is in column 2, so x = 2 * 0.01. All three are in the top row, so y =
    // (2147483647 - 1) * 0.01 = 21474836.46.
    EXPECT_DOUBLE_EQ(reader.buckets[0].points[2].x, 0.02);
    EXPECT_DOUBLE_EQ(reader.buckets[0].points[2].y, 21474836.46);
}

TEST_F(AscImportTest, SampleGrids)
{
    struct Sample {
        const char* file;
        Int32 points;
        Int64 nodata;
        // A y of 0 means that no first cell is given and the check of it is skipped, as for the
        // first sample.
        Cell first;  // the first cell with a value
        double xMin, yMax;
    } const samples[] = {
        {"asc/hugo_site.asc", 2152, 2028, {}, 180, 520},
        {"asc/pixel_per_line.asc", 180, 0, {100000, 650550, 0}, 100000, 650550},
        {"asc/rainfall.asc", 4180, 0, {-5, 535, 0}, -5, 535},
        {"asc/zSW3.asc", 100448, 35152, {0, 902, 7.195774}, 0, 902},
    };
    for (const Sample& sample : samples) {
        SCOPED_TRACE(sample.file);
        const std::string text = ReadData(sample.file);
        ASCFile::ASCFileCls reader;
        std::vector<Cell> cells;
        AscParseCounts counts;
        ASSERT_TRUE(Parse(reader, text, cells, counts));
        // Points and NODATA cells together account for the values read, as the two other counts
        // must be 0: 2152 + 2028 = 4180 for the first sample.
        EXPECT_EQ(Int64(cells.size()), sample.points);
        EXPECT_EQ(counts.nodata, sample.nodata);
        EXPECT_EQ(counts.beyondGrid, 0);
        EXPECT_EQ(counts.noNumber, 0);
        if (sample.first.y != 0) {
            EXPECT_DOUBLE_EQ(cells[0].x, sample.first.x);
            EXPECT_DOUBLE_EQ(cells[0].y, sample.first.y);
            EXPECT_DOUBLE_EQ(cells[0].z, sample.first.z);
        }
        // A fresh reader takes the same bytes through the whole-grid path, so that its totals and
        // extent are checked against the same table as the bare parser's cells.
        ASCFile::ASCFileCls whole;
        ASSERT_TRUE(ReadAscGridFromBytes(whole, text.data(), text.size()));
        EXPECT_EQ(whole.pointsRead, sample.points);
        EXPECT_DOUBLE_EQ(whole.xMin, sample.xMin);
        EXPECT_DOUBLE_EQ(whole.yMax, sample.yMax);
    }
}

// The compact grid form through the duplicate filter gives the points the
// buckets of records give: the same points, order and heights, with NODATA
// cells, fields without a number, cells missing or values beyond the grid,
// and over more than a bucket's count of points.
TEST_F(AscImportTest, CompactGridGivesThePointsOfTheRecords)
{
    // Writes only the first `written` cells, so a number below cols * rows leaves the end of the
    // grid missing: 50 of 9 * 7 = 63 leaves 13. `extra` follows the last cell and supplies values
    // beyond the grid. A cell size of 0.7 has no exact binary form, so a different order of
    // arithmetic in the two readers would show in the exact comparisons below.
    const auto gridText = [](Int32 cols, Int32 rows, Int32 written, const char* extra) {
        std::string text = "ncols " + std::to_string(cols) + "\nnrows " + std::to_string(rows) +
                           "\nxllcenter 1000.5\nyllcorner -20\ncellsize 0.7\nNODATA_value -1\n";
        for (Int32 cell = 0; cell < written; ++cell) {
            // Heights repeat along rows and columns, some cells NODATA, some
            // without a number.
            const Int32 k = (cell * 7919) % 101;
            // The other heights run from 0 to 3 in steps of 0.25, so none of them equals the
            // NODATA value -1 by accident.
            text += k == 3 ? "-1" : k == 5 ? "x" : std::to_string(double(k % 13) * 0.25);
            text += (cell + 1) % cols == 0 ? "\n" : " ";
        }
        return text + extra;
    };
    const struct {
        const char* name;
        std::string text;
        Int16 unit;
        bool swap;
        // A distance of 0 switches the filter off. A distance of 0.7 equals the cell size, so
        // rounding decides whether direct neighbours count as near, and both forms have to round
        // alike.
        double distance;
    } cases[] = {
        {"missing cells, no filter", gridText(9, 7, 50, ""), 0, false, 0.0},
        {"feet, swapped, no filter", gridText(9, 7, 63, "1\n"), 3, true, 0.0},
        {"values beyond, filter of a cell", gridText(9, 7, 63, "4 5 6\n"), 0, false, 0.7},
        {"feet, swapped, wide filter", gridText(9, 7, 60, ""), 3, true, 2.0},
        {"more points than a bucket holds", gridText(460, 450, 460 * 450 - 5, ""), 0, false, 0.75},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASCFile::ASCFileCls records;
        records.unitCode = c.unit;
        records.swapXY = c.swap;
        records.filterDistance = c.distance;
        ASSERT_TRUE(ReadAscGridFromBytes(records, c.text.data(), c.text.size()));
        // The read leaves its records in buckets. The point lists compared below are those the two
        // filters leave behind, so both filters must run first, even at distance 0.
        FilterNearAscPoints(records);

        ASCFile::ASCFileCls compact;
        compact.unitCode = c.unit;
        compact.swapXY = c.swap;
        compact.filterDistance = c.distance;
        GridPoints grid;
        // This form takes assembled lines instead of raw bytes and keeps the cells in `grid`,
        // which has to live until the filter has turned it into points.
        ASSERT_TRUE(ReadAscGrid(compact, AssembleLines(c.text.data(), c.text.size(), false), grid));
        FilterNearGridPoints(compact, grid);

        EXPECT_EQ(compact.pointsRead, records.pointsRead);
        EXPECT_EQ(compact.pointsKept, records.pointsKept);
        EXPECT_EQ(compact.cellsSkipped, records.cellsSkipped);
        EXPECT_EQ(compact.cellsMissing, records.cellsMissing);
        EXPECT_EQ(compact.valuesBeyondGrid, records.valuesBeyondGrid);
        EXPECT_EQ(compact.leftOutPlaces.total, records.leftOutPlaces.total);
        // Compared without tolerance: the two forms must agree to the last bit, not just closely.
        EXPECT_EQ(compact.xMin, records.xMin);
        EXPECT_EQ(compact.yMax, records.yMax);
        ASSERT_EQ(compact.points.Count(), records.points.Count());
        // Differences are counted and checked once, so that a mismatch in a grid of some 200000
        // points gives one failure and not one for each point.
        Int32 differing = 0;
        for (Int32 i = 0; i < records.points.Count(); ++i) {
            const TextFilePoint& a = compact.points[i];
            const TextFilePoint& b = records.points[i];
            // A grid has no point codes, so the compact form must leave the code null.
            if (a.x != b.x || a.y != b.y || a.z != b.z || !a.code.IsNull()) ++differing;
        }
        EXPECT_EQ(differing, 0);
        if (c.distance == 0.0) {
            // Unfiltered, the points are the parser's cells, in its order.
            ASCFile::ASCFileCls parsed;
            parsed.unitCode = c.unit;
            parsed.swapXY = c.swap;
            std::vector<Cell> cells;
            AscParseCounts counts;
            ASSERT_TRUE(Parse(parsed, c.text, cells, counts));
            ASSERT_EQ(Int64(cells.size()), Int64(compact.points.Count()));
            for (size_t i = 0; i < cells.size(); ++i) {
                const TextFilePoint& a = compact.points[Int32(i)];
                // Goes on with the same counter, which is 0 here if the comparison with the
                // records held.
                if (a.x != cells[i].x || a.y != cells[i].y || a.z != cells[i].z) ++differing;
            }
            EXPECT_EQ(differing, 0);
        }
        // The filter dropped points where it was asked to.
        if (c.distance > 0.0) {
            // Without this, two filters that both did nothing would agree and pass.
            EXPECT_LT(records.pointsKept, records.pointsRead);
        }
    }
}

// The points a grid keeps, plainly: lines of two characters or more are the
// source rows, the header's six among them; row r puts its cells into bucket
// (r - 1) / 200000, one after another; each bucket is sorted by x with the
// records' quicksort and scanned, the survivors merged bucket after bucket,
// and with more than one bucket all of them sorted and scanned once more.
// The fixtures write six header lines, one grid row a line, blanks between
// values.
std::vector<Cell> GridKeeps(const std::string& text, bool swap, double d)
{
    std::vector<std::string> lines;
    // A last line without a line end is taken up to the end of the text. After a closing line end
    // `at` equals the size, so no empty line is added.
    for (size_t at = 0; at < text.size();) {
        const size_t end = std::min(text.find('\n', at), text.size());
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    const auto header = [&](size_t k) { return std::stod(lines[k].substr(lines[k].rfind(' '))); };
    const Int32 nrows = Int32(header(1));
    const double x0 = header(2), y0 = header(3), size = header(4), nodata = header(5);
    std::vector<std::vector<Cell>> buckets;
    Int32 rows = 0;
    for (size_t k = 0; k < lines.size(); ++k) {
        if (lines[k].size() < 2) continue;
        // Counting comes before the header lines are passed over, so those six take places in the
        // first bucket: it holds 199994 grid rows, and the row at line index 200000 opens the
        // second.
        const size_t q = size_t(rows++) / 200000;
        if (buckets.size() <= q) buckets.resize(q + 1);
        if (k < 6) continue;
        std::istringstream values(lines[k]);
        std::string value;
        for (Int32 c = 0; values >> value; ++c) {
            char* end = nullptr;
            const double z = std::strtod(value.c_str(), &end);
            // Stops at fields with no number, with text after the number, or equal to NODATA. The
            // column still advances, so the next value keeps its own x.
            if (*end != '\0' || z == nodata) continue;
            // k is 6 for the first grid row, so k - 5 counts rows from 1 and the top row gets
            // nrows - 1 cell sizes above y0.
            Cell cell{c * size + x0, (nrows - Int32(k - 5)) * size + y0, z};
            if (swap) std::swap(cell.x, cell.y);
            buckets[q].push_back(cell);
        }
    }
    const auto filter = [d](std::vector<Cell> list) {
        if (list.size() > 1) {
            // Scratch room for one record, which the sort gets by pointer; it must outlive the
            // call.
            Cell swapBuffer;
            SortContext context{&swapBuffer,
                                [](const void* a, const void* b, void*) {
                                    return static_cast<const Cell*>(a)->x <
                                           static_cast<const Cell*>(b)->x;
                                },
                                list.data(), Int32(sizeof(Cell))};
            // The bounds are counted from 1 and include the last record. Many cells share an x,
            // and the order the sort leaves them in decides which one is met first and survives,
            // so std::sort or a stable sort could keep other points than the reader does.
            QuickSortRecords(1, Int32(list.size()), context, nullptr);
        }
        std::vector<bool> dropped(list.size(), false);
        std::vector<Cell> kept;
        for (size_t i = 0; i < list.size(); ++i) {
            // A dropped point drops no others; only survivors clear their surroundings. Along one
            // row with cells of 0.5 and d = 1, the cell at 0 drops those at 0.5 and 1.0, and the
            // cell at 1.5 is kept.
            if (dropped[i]) continue;
            kept.push_back(list[i]);
            for (size_t j = i + 1; j < list.size(); ++j) {
                if (dropped[j]) continue;
                // The list is sorted by x, so nothing after this one can be near either, and the
                // scan for this point ends.
                if (list[j].x - list[i].x > d) break;
                // Near means within d on each axis, the limit included. That is a square, not a
                // circle: with d = 1 a point 1 away on both axes is dropped, although it is about
                // 1.41 away.
                if (std::fabs(list[i].x - list[j].x) <= d && std::fabs(list[i].y - list[j].y) <= d)
                    dropped[j] = true;
            }
        }
        return kept;
    };
    std::vector<Cell> all;
    for (const std::vector<Cell>& bucket : buckets)
        for (const Cell& cell : filter(bucket)) all.push_back(cell);
    // The second pass finds near pairs that were split between buckets. A single bucket has none,
    // and sorting it again could change the order of points with equal x.
    return buckets.size() > 1 ? filter(all) : all;
}

// Cells row by row, the heights repeating along rows and columns, some
// NODATA when holes.
std::string GridOf(Int32 cols, Int32 rows, double size, bool holes)
{
    std::string text = "ncols " + std::to_string(cols) + "\nnrows " + std::to_string(rows) +
                       "\nxllcorner 500000\nyllcorner 6000000\ncellsize " + std::to_string(size) +
                       "\nNODATA_value -9999\n";
    for (Int32 cell = 0; cell < cols * rows; ++cell) {
        // Widened before multiplying: 400020 cells times 7919 is about 3.2e9, above the Int32
        // limit. The first hole is cell 11, and one follows every 97 cells.
        const Int32 k = static_cast<Int32>(static_cast<int64_t>(cell) * 7919 % 97);
        // Heights are whole numbers from 100 to 110, so they read back exactly.
        text += holes && k == 3 ? "-9999" : std::to_string(100 + k % 11);
        text += (cell + 1) % cols == 0 ? "\n" : " ";
    }
    return text;
}

std::vector<Cell> CellsOf(const TQ_List<TextFilePoint>& points)
{
    std::vector<Cell> cells;
    for (Int32 i = 0; i < points.Count(); ++i)
        cells.push_back({points[i].x, points[i].y, points[i].z});
    return cells;
}

// Exact equality is sound for these grids: corners and heights are whole and cells are 0.5, so no
// coordinate is rounded. It stands in Cell's own namespace, where the comparison of two vectors
// finds it by argument-dependent lookup.
bool operator==(const Cell& a, const Cell& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// The duplicate filter's buckets hold source rows, not points: a grid of
// more than 200000 cells in fewer rows is one bucket, scanned once; a grid
// of more rows splits where its 200000th line ends, the header counted.
// Both forms of the reader keep the plain rule's points in its order.
TEST_F(AscImportTest, TheFilterKeepsThePointsOfBucketsOfSourceRows)
{
    // The first grid has 210000 cells on only 216 lines, so splitting by cells instead of lines
    // would give two buckets and show up here. In the second, the rows on either side of the split
    // are 0.5 m apart, so survivors of the two buckets can still be near each other.
    const struct {
        const char* name;
        std::string text;
        bool swap;
    } cases[] = {
        {"1000 x 210 cells of 0.5 m, one bucket", GridOf(1000, 210, 0.5, false), false},
        {"2 x 200010 cells, swapped: the header and 199994 rows, then 16",
         GridOf(2, 200010, 0.5, true), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The distance is written out here, while the readers below keep their default
        // filterDistance; the two have to be the same for the lists to match.
        const std::vector<Cell> expected = GridKeeps(c.text, c.swap, 1.0);

        ASCFile::ASCFileCls compact;
        compact.swapXY = c.swap;
        GridPoints grid;
        ASSERT_TRUE(ReadAscGrid(compact, AssembleLines(c.text.data(), c.text.size(), false), grid));
        FilterNearGridPoints(compact, grid);
        EXPECT_EQ(compact.pointsKept, Int32(expected.size()));
        // Compared inside EXPECT_TRUE, so a mismatch reports a plain failure instead of printing
        // long lists of cells.
        EXPECT_TRUE(CellsOf(compact.points) == expected);

        ASCFile::ASCFileCls records;
        records.swapXY = c.swap;
        ASSERT_TRUE(ReadAscGridFromBytes(records, c.text.data(), c.text.size()));
        FilterNearAscPoints(records);
        EXPECT_TRUE(CellsOf(records.points) == expected);
    }
}

}  // namespace

// The reading as the ASC command runs it: the file, the options dialog, the
// pipeline's filter.
class AscReadTest : public HostTest {
protected:
    // Puts the bytes into the simulated file system and reads them back by path.
    // AskAscImportOptions opens the options dialog during the read, so the caller must have queued
    // an answer to it. A failed ASSERT here leaves only this function; the calling test goes on.
    void Read(ASCFile::ASCFileCls& reader, const std::string& bytes, bool& cancelled)
    {
        ASSERT_TRUE(host.Files().PutFile(GS::UniString("C:\\Survey\\grid.asc"), bytes));
        reader.path = TQ_String("C:\\Survey\\grid.asc");
        // With the filter off, the number of points is the number of usable cells in the file.
        reader.filterDistance = 0.0;
        reader.pointSettings.layer = 1;
        ReadAscFile(reader, cancelled, AskAscImportOptions);
    }
};

TEST_F(AscReadTest, SampleGridThroughTheOptionsDialog)
{
    host.UI().ExpectDialog(kAscImportDialogId,
                           [](sim::DialogDriver& d) { d.Click(ItemNamed(d, "ok")); });
    ASCFile::ASCFileCls reader;
    // Starts with the opposite of the expected result, so a read that never sets the flag is
    // noticed.
    bool cancelled = true;
    Read(reader, ReadData("asc/hugo_site.asc"), cancelled);
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(reader.pointsRead, 2152);
    EXPECT_EQ(reader.points.Count(), 2152);
    EXPECT_EQ(reader.ncols, 76);
    EXPECT_EQ(reader.nodataValue, -9999.0);
}

TEST_F(AscReadTest, ExtraValuesAreCountedAndShownABadHeaderIsAReadError)
{
    std::vector<std::string> alerts;
    // Keeps the large text of each alert in order of appearance. It serves both reads, so the
    // final check covers the order of the alerts as well as their wording.
    const auto answer = [&alerts](const sim::AlertRecord& alert) {
        alerts.push_back(alert.largeText);
        return Int16(1);
    };
    host.UI().ExpectDialog(kAscImportDialogId,
                           [](sim::DialogDriver& d) { d.Click(ItemNamed(d, "ok")); });
    host.UI().ExpectAlert(answer);
    ASCFile::ASCFileCls reader;
    bool cancelled = true;
    Read(reader, std::string(kGrid3x2) + "7 8\n", cancelled);
    // The two extra values cost the grid nothing: all six cells are kept and the user is told
    // about the 2.
    EXPECT_EQ(reader.points.Count(), 6);

    host.UI().ExpectDialog(kAscImportDialogId,
                           [](sim::DialogDriver& d) { d.Click(ItemNamed(d, "ok")); });
    host.UI().ExpectAlert(answer);
    ASCFile::ASCFileCls bad;
    Read(bad, "ncols 3\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 0\n1 2 3\n4 5 6\n", cancelled);
    // A refused file is an error, not a cancel, and the two are reported separately.
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(bad.pointsRead, 0);
    EXPECT_EQ(bad.points.Count(), 0);
    EXPECT_EQ(alerts, (std::vector<std::string>{"Grid values left out, without a number, beyond "
                                                "the coordinate bound or beyond the grid: 2",
                                                "Error while reading the file."}));
}

// Cells the file does not hold (a cut file, a wrong NROWS) join the values
// left out (no number, more after the number, beyond the bound or the grid)
// in the count the user is told, at its true size; the report window says
// where.
TEST_F(AscReadTest, MissingCellsAreToldWithTheValuesLeftOut)
{
    const std::string header =
        "ncols 3\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 10\nNODATA_value -9999\n";
    const std::string file = "C:\\Survey\\grid.asc: ";
    const struct {
        const char* name;
        std::string text;
        Int32 kept;
        const char* alert;
        std::vector<std::string> report;
    } cases[] = {
        {"a file cut in the second row",
         header + "1 2 3\n4\n",
         4,
         "Grid values left out, without a number, beyond the coordinate bound or beyond the grid: "
         "2",
         {file + "cells of NROWS x NCOLS missing at the end of the file: 2"}},
        {"NROWS above the rows written",
         "ncols 3\nnrows 3\nxllcorner 0\nyllcorner 0\ncellsize 10\n1 2 3\n4 5 6\n",
         6,
         "Grid values left out, without a number, beyond the coordinate bound or beyond the grid: "
         "3",
         {file + "cells of NROWS x NCOLS missing at the end of the file: 3"}},
        {"a short row inside the grid",
         "ncols 3\nnrows 3\nxllcorner 0\nyllcorner 0\ncellsize 10\n1 2 3\n4 5\n7 8 9\n",
         8,
         "Grid values left out, without a number, beyond the coordinate bound or beyond the grid: "
         "1",
         {file + "line 7: a row with fewer values than NCOLS: the values after it fill the cells "
                 "before",
          file + "cells of NROWS x NCOLS missing, as rows are short, the first at line 7: 1"}},
        {"a height beyond the coordinate bound",
         header + "1 1e12 3\n4 -2e8 6\n",
         4,
         "Grid values left out, without a number, beyond the coordinate bound or beyond the grid: "
         "2",
         {file + "line 7: a grid value beyond the coordinate bound",
          file + "line 8: a grid value beyond the coordinate bound"}},
        {"a field without a number and a value too many",
         header + "1 x 3\n4 5 6 7\n",
         5,
         "Grid values left out, without a number, beyond the coordinate bound or beyond the grid: "
         "2",
         {file + "line 7: a grid value without a number",
          file + "line 8: the values from here on are beyond NROWS x NCOLS",
          file + "values beyond NROWS x NCOLS left out: 1"}},
        {"values with more after their number",
         header + "1 171x0.678 3\n4 1710.41abc 6\n",
         4,
         "Grid values left out, without a number, beyond the coordinate bound or beyond the grid: "
         "2",
         {file + "line 7: a grid value with more after its number",
          file + "line 8: a grid value with more after its number"}},
        {"a header of 1e10 cells, three written: counts beyond an Int32",
         "ncols 100000\nnrows 100000\nxllcorner 0\nyllcorner 0\ncellsize 0.01\n1 2 3\n",
         3,
         "Grid values left out, without a number, beyond the coordinate bound or beyond the grid: "
         "9999999997",
         {file + "cells of NROWS x NCOLS missing at the end of the file: 9999999997"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one host, so alerts and report lines of the case before must be cleared,
        // or the check for exactly one alert would fail.
        host.UI().ClearAlerts();
        host.Reports().ClearReport();
        host.UI().ExpectDialog(kAscImportDialogId,
                               [](sim::DialogDriver& d) { d.Click(ItemNamed(d, "ok")); });
        host.UI().ExpectAlert([](const sim::AlertRecord&) { return Int16(1); });
        ASCFile::ASCFileCls reader;
        bool cancelled = true;
        Read(reader, c.text, cancelled);
        EXPECT_EQ(reader.points.Count(), c.kept);
        ASSERT_EQ(host.UI().Alerts().size(), 1u);
        EXPECT_EQ(host.UI().Alerts()[0].largeText, c.alert);
        std::vector<std::string> report;
        for (const auto& line : host.Reports().ReportLines())
            if (line.shown) report.push_back(line.text);
        EXPECT_EQ(report, c.report);
    }
}

// A header the reader does not take is refused with the reason under the
// read error and, with its line, in the report window.
TEST_F(AscReadTest, ARefusedHeaderSaysWhy)
{
    const std::string whole = "ncols 3\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 1\n";
    // The first two cases point into `whole`, so it must outlive the table and stay unchanged.
    const struct {
        const char* header;
        const char* why;
        bool bigEndian = false;  // and wide: in two bytes a character
        bool wide = false;
    } cases[] = {
        {whole.c_str(),
         "the file is UTF-16 text, which this import does not read: save it as UTF-8 or ANSI text",
         false, true},
        {whole.c_str(),
         "the file is UTF-16 text, which this import does not read: save it as UTF-8 or ANSI text",
         true, true},
        {"ncols 3\nnrows 2\nxllcorner 0\nyllcorner 0\ndx 10\ndy 5\n",
         "line 5: the header gives DX: cell sizes given as DX and DY are not read, the grid needs "
         "CELLSIZE"},
        // Square cells given as DX and DY are refused for the keywords, not the shape.
        {"ncols 3\nnrows 2\nxllcorner 0\nyllcorner 0\ndx 10\ndy 10\n",
         "line 5: the header gives DX: cell sizes given as DX and DY are not read, the grid needs "
         "CELLSIZE"},
        {"ncols 3\nnrows 2\nxllcorner 1e12\nyllcorner 0\ncellsize 1\n",
         "line 3: the grid reaches beyond 100000000 m, which no survey reaches"},
        {"ncols 3\nnrows 2\nxllcorner 0\nyllcorner 99999999\ncellsize 1\n",
         "line 4: the grid reaches beyond 100000000 m, which no survey reaches"},
        {"ncols 3\nnrows 2\nxllcorner 0\nyllcorner 0\n", "the header has no CELLSIZE"},
        {"ncols 3\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 0\n",
         "line 5: CELLSIZE is not above 0"},
        {"ncols 3\nNROWS 2\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 1\n",
         "line 3: NROWS is given twice"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        host.UI().ClearAlerts();
        host.Reports().ClearReport();
        host.UI().ExpectDialog(kAscImportDialogId,
                               [](sim::DialogDriver& d) { d.Click(ItemNamed(d, "ok")); });
        host.UI().ExpectAlert([](const sim::AlertRecord&) { return Int16(1); });
        ASCFile::ASCFileCls reader;
        bool cancelled = true;
        // Complete rows follow each header, so the refusal comes from the header and not from
        // missing cells. An origin of 99999999 is still below the bound, so that case needs a
        // check of the grid's reach and not only of its corner.
        std::string text = std::string(c.header) + "1 2 3\n4 5 6\n";
        if (c.wide) {
            std::string units;
            for (char ch : text)
                units += c.bigEndian ? std::string{'\0', ch} : std::string{ch, '\0'};
            text = units;
        }
        Read(reader, text, cancelled);
        EXPECT_EQ(reader.points.Count(), 0);
        ASSERT_EQ(host.UI().Alerts().size(), 1u);
        EXPECT_EQ(host.UI().Alerts()[0].largeText, "Error while reading the file.");
        EXPECT_EQ(host.UI().Alerts()[0].smallText, c.why);
        ASSERT_EQ(host.Reports().ReportLines().size(), 1u);
        EXPECT_EQ(host.Reports().ReportLines()[0].text,
                  std::string("C:\\Survey\\grid.asc: ") + c.why);
    }
}

// A cancel while the rows are read ends the read there with nothing kept
// and no alert; the report window says so.
TEST_F(AscReadTest, CancelWhileReadingRowsKeepsNothing)
{
    std::string grid = "ncols 2\nnrows 40\nxllcorner 0\nyllcorner 0\ncellsize 1\n";
    for (int row = 0; row < 40; ++row) grid += std::to_string(row) + " 1\n";
    // Forty rows make sure that progress value 32 is reached before the rows run out. No alert
    // answer is queued, as none may appear.
    host.Reports().CancelProgressAt(32, "Interpretation...");
    host.UI().ExpectDialog(kAscImportDialogId,
                           [](sim::DialogDriver& d) { d.Click(ItemNamed(d, "ok")); });
    ASCFile::ASCFileCls reader;
    bool cancelled = false;
    Read(reader, grid, cancelled);
    EXPECT_TRUE(cancelled);
    // Rows had been read before the cancel, yet the count must be back at 0.
    EXPECT_EQ(reader.pointsRead, 0);
    EXPECT_EQ(reader.points.Count(), 0);
    EXPECT_TRUE(host.UI().Alerts().empty());
    const auto& phases = host.Reports().Phases();
    ASSERT_FALSE(phases.empty());
    // A test for the beginning of the text only, as the phase's text goes on after this word.
    EXPECT_EQ(phases.back().text.rfind("Interpretation...", 0), 0u);
    EXPECT_EQ(phases.back().lastValue, 32);
    ASSERT_EQ(host.Reports().ReportLines().size(), 1u);
    EXPECT_EQ(host.Reports().ReportLines()[0].text,
              "Survey points: the reading was cancelled; nothing was created.");
}

// The command keeps the plain rule's points of a grid of more cells than a
// bucket's rows, in its order, one survey point each.
TEST_F(AscReadTest, TheCommandMakesThePointsOfBucketsOfSourceRows)
{
    const std::string text = GridOf(1000, 210, 0.5, false);
    ASSERT_TRUE(host.Files().PutFile(GS::UniString("C:\\Survey\\grid.asc"), text));
    // All answers are queued before the command runs: the file to open, then the options dialog,
    // then the results dialog.
    host.FileDialog().QueueOpenAnswer("C:\\Survey\\grid.asc");
    host.UI().ExpectDialog(kAscImportDialogId,
                           [](sim::DialogDriver& d) { d.Click(ItemNamed(d, "ok")); });
    host.UI().ExpectDialog(kImportResultsDialogId,
                           [](sim::DialogDriver& d) { d.Click(ItemNamed(d, "ok")); });
    AppData appData;
    appData.pointSettings.layer = 1;
    RunAscImportCommand(appData);
    EXPECT_TRUE(TakeAlertTexts(host).empty());
    std::vector<Cell> made;
    for (const API_Element& element : ElementsOfType(API_HotspotID)) {
        ElementTag tag;
        ASSERT_TRUE(tag.Read(TagKind::TerrainPoint, element));
        // Elements are placed relative to the project offset, so it is added back to get the
        // file's coordinates. The height is taken from the element's tag.
        made.push_back({element.hotspot.position.x + gProjectOffsetX,
                        element.hotspot.position.y + gProjectOffsetY, tag.value});
    }
    const std::vector<Cell> expected = GridKeeps(text, false, 1.0);
    // The sizes are compared separately because a wrong count then shows its two numbers, which
    // the list comparison does not.
    EXPECT_EQ(made.size(), expected.size());
    EXPECT_TRUE(made == expected);
}

// The grid reader reads its file in pieces and assembles the lines like the
// text reader: a title row skipped before the header.
TEST_F(AscReadTest, ReadsThroughThePiecesAndTheLineAssembly)
{
    host.UI().ExpectDialog(kAscImportDialogId,
                           [](sim::DialogDriver& d) { d.Click(ItemNamed(d, "ok")); });
    ASCFile::ASCFileCls reader;
    reader.skipFirstRow = true;
    bool cancelled = true;
    // The title ends in CRLF and the grid in LF, so the line assembly meets both in one file. An
    // NCOLS of 3 below shows that the header was found after the title.
    Read(reader, std::string("Site survey 2019\r\n") + kGrid3x2, cancelled);
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(reader.ncols, 3);
    EXPECT_EQ(reader.points.Count(), 6);
    std::vector<std::string> phases;
    for (const auto& phase : host.Reports().Phases())
        phases.push_back(phase.text + " " + std::to_string(phase.maximum));
    // The window shows every phase it announced, no fewer.
    ASSERT_EQ(Int32(phases.size()), host.Reports().AnnouncedPhases());
    EXPECT_EQ(phases[0], "Reading... 20");
    EXPECT_EQ(phases[1], "Converting... 20");
    EXPECT_EQ(phases[2], "Interpretation... 2 Points 2");
}

}  // namespace LV_TEST_UNIT
