/*
 * Checks the steps that turn a survey text file into hotspot elements in a simulated host. Each
 * step works on a PointFileReader, whose fields pass the data along: the file is read into twenty
 * pieces, split into lines, stored as rows in buckets, thinned into one point list, and placed as
 * tagged hotspots. The tests enter this chain at different steps by filling the reader's fields
 * themselves, so the fields a step needs must be set before its call. The near-point filter is
 * also compared with a plain quadratic scan kept here as the reference.
 */
#include "import/text/PointFilePipeline.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "APIElements.h"
#include "APIInterface.h"
#include "APIOperations.h"
#include "APIReport.h"
#include "ElementDatabase.h"
#include "ElementFixture.h"
#include "FileSystem.h"
#include "GSArray.h"
#include "HostFixture.h"
#include "SimReport.h"
#include "TestData.h"
#include "TextUnits.h"
#include "import/text/TextPointParse.h"
#include "params/AppData.h"
#include "params/ElementTag.h"
#include "params/ProjectOffset.h"
#include "terrain/ElementAccess.h"

namespace LV_TEST_UNIT {

namespace {

// A point reduced to what the filter tests compare; the comment text is left out. Equality is
// exact on the doubles, so a point holding NaN differs even from itself, and the random comparison
// below works on bits instead.
struct Pt {
    double x;
    double y;
    double z;
    std::string code;
    bool operator==(const Pt& other) const
    {
        return x == other.x && y == other.y && z == other.z && code == other.code;
    }
};

// Found by the test library when a comparison fails, so that the message shows coordinates and
// code rather than raw bytes.
std::ostream& operator<<(std::ostream& out, const Pt& p)
{
    return out << "(" << p.x << ", " << p.y << ", " << p.z << ", " << p.code << ")";
}

// The comment is set to an empty text, which is not the same as the null text of an entry that was
// never stored.
TextFilePoint MakePoint(const Pt& p)
{
    TextFilePoint point;
    point.x = p.x;
    point.y = p.y;
    point.z = p.z;
    point.code = TQ_String(p.code.c_str());
    point.comment = TQ_String("");
    return point;
}

// Copies the list into plain values that no longer depend on the reader. Comments are dropped, so
// a difference in them goes unseen by tests that compare through this.
std::vector<Pt> Points(const TQ_List<TextFilePoint>& list)
{
    std::vector<Pt> points;
    for (Int32 i = 0; i < list.Count(); ++i)
        points.push_back({list[i].x, list[i].y, list[i].z, Utf8(list[i].code)});
    return points;
}

class PointFilePipelineTest : public HostTest {
protected:
    // The project offsets are globals and would shift the points of the next test if they kept
    // their values.
    void TearDown() override
    {
        gProjectOffsetX = 0.0;
        gProjectOffsetY = 0.0;
        ExpectNoLeaks();
    }

    // The rows as a text reader stores them: row r in bucket (r-1)/200000.
    static void StoreRows(PointFileReader& reader, const std::vector<Pt>& rows)
    {
        // A failed ASSERT returns from this helper only; the calling test goes on with whatever
        // was stored until then.
        ASSERT_TRUE(MakeBuckets(reader, Int32(rows.size())));
        for (size_t r = 0; r < rows.size(); ++r) {
            TextFilePoint point = MakePoint(rows[r]);
            // The zero-based index r is split into bucket and row within it: with 200000 rows to a
            // bucket, r = 199999 is the last row of bucket 0 and r = 200000 is row 0 of bucket 1.
            ASSERT_TRUE(StoreBucketPoint(reader.buckets[Int32(r / kBucketRows)], point,
                                         Int32(r % kBucketRows)));
        }
    }

    // The reading of the pieces and their lines, on bytes in memory.
    static std::vector<std::string> LinesOf(PointFileReader& reader, const std::string& bytes)
    {
        // The source lives on this function's stack, so reader.file has to be reset before the
        // return or it would point to a dead object.
        SurveyBufferSource source(bytes.data(), bytes.size());
        reader.file = &source;
        reader.fileSize = bytes.size();
        reader.phaseCount = 5;
        EXPECT_TRUE(ReadFileInChunks(reader));
        SplitChunksIntoLines(reader);
        CloseReadingProgress(reader);
        reader.file = nullptr;
        std::vector<std::string> lines;
        // The cursor walks the buffer owned by reader.lines. Each line is copied into a string
        // first, and only then is the buffer cleared.
        LineCursor cursor(reader.lines.begin, reader.lines.size);
        FieldSpan line;
        while (cursor.Next(line)) lines.emplace_back(line.begin, line.end);
        // The count kept by the splitting must agree with the number of lines a cursor finds in
        // the same buffer.
        EXPECT_EQ(reader.lines.count, Int32(lines.size())) << bytes;
        reader.lines.Clear();
        return lines;
    }
};

TEST_F(PointFilePipelineTest, PiecesAreAFileTwentiethRoundedUpAndHoldOnlyTheFilesBytes)
{
    for (size_t size : {size_t(0), size_t(7), size_t(40), size_t(41), size_t(1000)}) {
        std::string bytes;
        // The letters repeat after 26 bytes, which makes neighbouring pieces differ at each of
        // these sizes, so a piece read twice would show.
        for (size_t i = 0; i < size; ++i) bytes.push_back(char('a' + i % 26));
        ASSERT_TRUE(host.Files().PutFile(GS::UniString("C:\\Survey\\p.txt"), bytes));

        PointFileReader reader;
        SurveyFileHolder* holder = OpenFileObject(TQ_String("C:\\Survey\\p.txt"));
        ASSERT_EQ(OpenFile(holder, 0), TQ_FileOk);
        reader.file = AsByteSource(holder);
        ASSERT_EQ(GetFileSize(reader.file, reader.fileSize), TQ_FileOk);
        reader.phaseCount = 5;
        ASSERT_TRUE(ReadFileInChunks(reader));
        CloseReadingProgress(reader);
        ReleaseFileObject(holder);

        // Rounded up, so twenty pieces always cover the file. For 41 bytes a piece has 3: thirteen
        // full pieces make 39 bytes, the fourteenth holds the last 2, and six are empty. For 0
        // bytes all twenty are empty.
        const size_t piece = (size + 19) / 20;
        ASSERT_EQ(reader.chunks.size, size);
        std::string joined;
        size_t from = 0;
        for (Int32 i = 0; i < 20; ++i) {
            // The ends are offsets into one common buffer; a piece starts where the one before it
            // ended, and an empty piece repeats that end.
            const size_t end = reader.chunks.pieceEnds[i];
            // Asserted before the subtraction below, because end - from is unsigned and would wrap
            // to a huge length if the ends were out of order.
            ASSERT_TRUE(from <= end && end <= size);
            const std::string chunk(reader.chunks.bytes.get() + from, end - from);
            // Limited to size because substr throws for a start beyond the end, while a start
            // equal to the size gives the empty string expected of a piece past the end.
            const size_t start = std::min(size, size_t(i) * piece);
            EXPECT_EQ(chunk, bytes.substr(start, piece)) << size << " bytes, piece " << i + 1;
            joined += chunk;
            from = end;
        }
        // The pieces past the end hold nothing, not the bytes of an earlier piece.
        EXPECT_EQ(joined, bytes);
        EXPECT_EQ(reader.position, size);
    }
    // The phase seen last belongs to the 1000 byte file. Progress counts pieces, not bytes, hence
    // the maximum of 20.
    const auto& phases = host.Reports().Phases();
    ASSERT_FALSE(phases.empty());
    EXPECT_EQ(phases.back().title, "Lomvandor");
    EXPECT_EQ(phases.back().text, "Reading...");
    EXPECT_EQ(phases.back().maximum, 20);
    EXPECT_EQ(phases.back().lastValue, 20);
}

TEST_F(PointFilePipelineTest, LinesAcrossPiecesAreJoinedAgain)
{
    struct Case {
        std::string bytes;
        bool skipFirstRow;
        std::vector<std::string> lines;
    };
    // 40 bytes give pieces of 2: the CR LF after "a" lies across the first
    // boundary and still ends one line; so does a CR LF after the 19th piece.
    const std::string across = "a\r\n" + std::string(37, 'b');
    // 37 letters and the CR make 38 bytes, exactly nineteen pieces of 2; the LF and "d" are the
    // twentieth.
    const std::string acrossLast = std::string(37, 'c') + "\r\nd";
    // A first line longer than a piece.
    const std::string longFirst = std::string(30, 'h') + "\n1 2 3\r4 5 6\r\n";
    // CR LF, LF and CR each end one line, and a line end at the very end of the file opens no
    // further line. Skipping drops the whole first line, not the first piece: longFirst has 44
    // bytes, so pieces of 3, and its 30 letters fill ten of them. "\n\n" holds two empty lines, of
    // which one remains after the skip.
    const Case cases[] = {
        {across, false, {"a", std::string(37, 'b')}},
        {acrossLast, false, {std::string(37, 'c'), "d"}},
        {longFirst, false, {std::string(30, 'h'), "1 2 3", "4 5 6"}},
        {longFirst, true, {"1 2 3", "4 5 6"}},
        {"x;y;z\n", true, {}},
        {"x;y;z", true, {}},
        {"\n\n", true, {""}},
        {"", true, {}},
    };
    for (const Case& c : cases) {
        PointFileReader reader;
        reader.skipFirstRow = c.skipFirstRow;
        EXPECT_EQ(LinesOf(reader, c.bytes), c.lines) << c.bytes;
        // The splitting frees the bytes it was given once the lines are made, so the file is not
        // held in memory twice from then on.
        EXPECT_EQ(reader.chunks.bytes, nullptr);
    }
    // This is the phase of the last case, the empty file: progress runs to its maximum even when
    // there is nothing to convert.
    const auto& phase = host.Reports().Phases().back();
    EXPECT_EQ(phase.text, "Converting...");
    EXPECT_EQ(phase.maximum, 20);
    EXPECT_EQ(phase.lastValue, 20);
}

TEST_F(PointFilePipelineTest, LongFilesGiveTheLinesOfTheWholeText)
{
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::string bytes;
    std::vector<std::string> expected;
    const char* ends[] = {"\r\n", "\n", "\r"};
    for (int line = 0; line < 3000; ++line) {
        // No text is empty, so a CR LF torn apart at a piece boundary would show up as an extra
        // empty line.
        std::string text = std::to_string(random() % 100000) + "\t" + std::to_string(line);
        expected.push_back(text);
        bytes += text + ends[random() % 3];
    }
    PointFileReader reader;
    EXPECT_EQ(LinesOf(reader, bytes), expected);
}

TEST_F(PointFilePipelineTest, ReadErrorsAndOversizedFilesFailTheRead)
{
    ASSERT_TRUE(host.Files().PutFile(GS::UniString("C:\\Survey\\p.txt"), std::string(100, 'x')));
    std::filesystem::path real;
    ASSERT_TRUE(host.Files().PutFile(GS::UniString("C:\\Survey\\big.txt"), ""));
    // truncate works on the real file system, so the path behind the host's path is needed. It
    // sets the size without writing 4 GiB of data.
    ASSERT_EQ(host.Files().MapPath(GS::UniString("C:\\Survey\\big.txt"), &real), NoError);
    // Larger than 4 GiB: once read as its size modulo 2^32, 41 bytes.
    ASSERT_EQ(::truncate(real.c_str(), off_t((UInt64(1) << 32) + 41)), 0);

    struct Case {
        const char* path;
        int failingRead;  // 0: none
    };
    // The two cases fail for different reasons: the small file through a ReadFile call made to
    // fail, the large one through its size alone, with no failure set up.
    for (const Case& c : {Case{"C:\\Survey\\p.txt", 3}, Case{"C:\\Survey\\big.txt", 0}}) {
        PointFileReader reader;
        SurveyFileHolder* holder = OpenFileObject(TQ_String(c.path));
        ASSERT_EQ(OpenFile(holder, 0), TQ_FileOk);
        reader.file = AsByteSource(holder);
        ASSERT_EQ(GetFileSize(reader.file, reader.fileSize), TQ_FileOk);
        if (c.failingRead > 0)
            host.Failures().FailNthCall("ReadFile", c.failingRead, APIERR_GENERAL);
        EXPECT_FALSE(ReadFileInChunks(reader)) << c.path;
        // The progress is closed after a failed read just as after a good one; that is left to the
        // caller.
        CloseReadingProgress(reader);
        ReleaseFileObject(holder);
    }
    // A source gone between pieces.
    PointFileReader reader;
    // A size is set but no source, so there are bytes to fetch and nothing to fetch them from. The
    // read has to report failure rather than use the missing source.
    reader.fileSize = 10;
    EXPECT_FALSE(ReadFileInChunks(reader));
    CloseReadingProgress(reader);
}

// The filter as plainly written: each bucket sorted and scanned, then, with
// more than one bucket, all points sorted and scanned once more.
std::vector<Pt> ReferenceFilter(const std::vector<Pt>& rows, double d)
{
    // Sorts the list it is given in place and returns the survivors in sorted order. A point is
    // dropped only by an earlier one that is itself kept.
    auto scan = [d](std::vector<TextFilePoint>& list) {
        if (list.size() > 1) {
            // Scratch record in which the sort parks an entry while it exchanges others.
            TextFilePoint swap;
            SortContext context{&swap,
                                [](const void* a, const void* b, void*) {
                                    return ComparePointsByX(*static_cast<const TextFilePoint*>(a),
                                                            *static_cast<const TextFilePoint*>(b));
                                },
                                list.data(), Int32(sizeof(TextFilePoint))};
            // The range is one-based and includes both ends. Points that compare equal stay in the
            // order this sort leaves them, and that order decides which of them survives, so
            // another sort such as std::sort could keep different points.
            QuickSortRecords(1, Int32(list.size()), context, nullptr);
            // The sort moves records as blocks of the given size, so swap can be left with the
            // texts of an entry still in the list. Emptying it without a release keeps its
            // destructor from freeing them a second time.
            swap.code.InitEmpty();
            swap.comment.InitEmpty();
        }
        std::vector<bool> dropped(list.size(), false);
        for (size_t i = 0; i < list.size(); ++i) {
            // A dropped point drops nothing itself. With d = 0.1 and points at 0, 0.1 and 0.2 on
            // one axis, the first drops the second and the third stays.
            if (dropped[i]) continue;
            for (size_t j = i + 1; j < list.size(); ++j) {
                if (dropped[j]) continue;
                // The list ascends in x, so once one point is too far away the later ones are too.
                // With a negative d this already ends the scan at a point with the same x.
                if (list[j].x - list[i].x > d) break;
                // Both differences are tested separately, which makes the neighbourhood a square
                // with its border included. A NaN difference makes the test false, so such a pair
                // drops nothing.
                if (std::fabs(list[i].x - list[j].x) <= d && std::fabs(list[i].y - list[j].y) <= d)
                    dropped[j] = true;
            }
        }
        std::vector<Pt> kept;
        for (size_t i = 0; i < list.size(); ++i)
            if (!dropped[i]) kept.push_back({list[i].x, list[i].y, list[i].z, Utf8(list[i].code)});
        return kept;
    };
    std::vector<Pt> all;
    // Rounded up: 205000 rows give 2 buckets, the second with 5000 rows, and no rows give none.
    const size_t buckets = (rows.size() + kBucketRows - 1) / kBucketRows;
    for (size_t q = 0; q < buckets; ++q) {
        std::vector<TextFilePoint> list;
        for (size_t r = q * kBucketRows; r < std::min(rows.size(), (q + 1) * kBucketRows); ++r)
            list.push_back(MakePoint(rows[r]));
        for (const Pt& p : scan(list)) all.push_back(p);
    }
    // With a single bucket its scan is already the result. Otherwise the second scan starts from
    // the survivors in bucket order, not from the file's rows.
    if (buckets <= 1) return all;
    std::vector<TextFilePoint> list;
    for (const Pt& p : all) list.push_back(MakePoint(p));
    return scan(list);
}

TEST_F(PointFilePipelineTest, NearPointsLeaveTheOneThatSortsFirst)
{
    struct Case {
        const char* name;
        std::vector<Pt> rows;
        double d;
        std::vector<Pt> kept;
    };
    // In the square case A drops B although B lies about 0.141 away, since both differences are
    // 0.1. C is 0.2 from A in y and stays, because B, its only near neighbour, is already gone. A
    // distance of exactly 0 turns off sorting as well as dropping, while -1 still sorts but can
    // drop nothing.
    const Case cases[] = {
        {"smaller x wins", {{1.0, 1.0, 5, "B"}, {0.95, 1.05, 6, "C"}}, 0.1, {{0.95, 1.05, 6, "C"}}},
        {"same x: the smaller code",
         {{1.0, 1.0, 5, "B"}, {1.0, 1.08, 6, "A"}},
         0.1,
         {{1.0, 1.08, 6, "A"}}},
        {"a square, not a circle",
         {{0, 0, 0, "A"}, {0.1, 0.1, 0, "B"}, {0.1, 0.2, 0, "C"}},
         0.1,
         {{0, 0, 0, "A"}, {0.1, 0.2, 0, "C"}}},
        {"no filter keeps the file order",
         {{3, 0, 0, "A"}, {1, 0, 0, "B"}, {1, 0, 0, "C"}},
         0.0,
         {{3, 0, 0, "A"}, {1, 0, 0, "B"}, {1, 0, 0, "C"}}},
        {"any other distance sorts",
         {{3, 0, 0, "A"}, {1, 0, 0, "B"}},
         0.1,
         {{1, 0, 0, "B"}, {3, 0, 0, "A"}}},
        {"a negative distance drops nothing",
         {{3, 0, 0, "A"}, {3, 0, 0, "A"}},
         -1.0,
         {{3, 0, 0, "A"}, {3, 0, 0, "A"}}},
    };
    for (const Case& c : cases) {
        PointFileReader reader;
        reader.filterDistance = c.d;
        StoreRows(reader, c.rows);
        FilterNearTextPoints(reader);
        EXPECT_EQ(Points(reader.points), c.kept) << c.name;
        EXPECT_EQ(reader.pointsKept, Int32(c.kept.size())) << c.name;
        // The filter moves the points on into reader.points and leaves no buckets behind.
        EXPECT_EQ(reader.buckets.Count(), 0);
    }
}

TEST_F(PointFilePipelineTest, EntriesNeverStoredAreNoPoints)
{
    // Distance 0 takes the path that keeps the file order and 0.1 the one that sorts; both have to
    // pass over the unused entries.
    for (double d : {0.0, 0.1}) {
        PointFileReader reader;
        reader.filterDistance = d;
        ASSERT_TRUE(MakeBuckets(reader, 3));
        // Of the three entries only the middle one is filled, so there are gaps before and after
        // it.
        ASSERT_TRUE(StoreBucketPoint(reader.buckets[0], MakePoint({5, 5, 1, "A"}), 1));
        // Rows count from 0, so 3 is one past the last entry and is refused.
        EXPECT_FALSE(StoreBucketPoint(reader.buckets[0], MakePoint({5, 5, 1, "A"}), 3));
        FilterNearAscPoints(reader);
        EXPECT_EQ(Points(reader.points), (std::vector<Pt>{{5, 5, 1, "A"}})) << d;
    }
}

TEST_F(PointFilePipelineTest, PointTextsTakeMemoryOnlyWhenSetAndTellNullFromEmpty)
{
    const size_t before = host.Mem().LiveBlocks();
    {
        // Fresh bucket entries hold no text and no memory of their own.
        PointFileReader reader;
        ASSERT_TRUE(MakeBuckets(reader, 1000));
        EXPECT_TRUE(reader.buckets[0].points[999].code.IsNull());
        EXPECT_TRUE(reader.buckets[0].points[999].comment.IsNull());
        const size_t withBuckets = host.Mem().LiveBlocks();

        TextFilePoint a;
        // Set to an empty text, code is no longer null: "present but empty" and "never set" stay
        // apart.
        a.code = TQ_String("");
        EXPECT_FALSE(a.code.IsNull());
        EXPECT_EQ(static_cast<const TQ_String&>(a.code).Length(), 0u);
        a.comment = TQ_String("note");
        // The copy has its own text, so changing a afterwards leaves b at "note". The move further
        // down hands the text over instead and leaves b null.
        TextFilePoint b = a;
        a.comment = TQ_String("other");
        EXPECT_EQ(Utf8(b.comment), "note");
        TextFilePoint c = std::move(b);
        EXPECT_TRUE(b.comment.IsNull());
        EXPECT_EQ(Utf8(c.comment), "note");
        c.comment = TQ_String();
        EXPECT_TRUE(c.comment.IsNull());
        c.code.Clear();
        a.code = c.code;
        a.comment = c.comment;
        // By now each text of a, b and c has been cleared, moved away or overwritten with null, so
        // the live blocks are down to those of the buckets.
        EXPECT_EQ(host.Mem().LiveBlocks(), withBuckets);

        // Out of memory the text is null, and the copy says so.
        const TQ_String lost("lost");
        // Armed only after lost has its own memory, so the allocation that fails is the one made
        // by the copy. The old value of the target is gone as well; it does not survive a failed
        // copy.
        host.Mem().FailNthAllocation(1);
        EXPECT_FALSE(a.comment.CopyFrom(lost));
        EXPECT_TRUE(a.comment.IsNull());
    }
    EXPECT_EQ(host.Mem().LiveBlocks(), before);
}

TEST_F(PointFilePipelineTest, OneRowMoreThanABucketAddsAPassOverAllPoints)
{
    // Row r at x = r, one metre apart; the extra row lies next to the last
    // row of the first bucket, which only the pass over all points sees.
    for (Int32 rowCount : {kBucketRows, kBucketRows + 1}) {
        std::vector<Pt> rows;
        for (Int32 r = 1; r <= kBucketRows; ++r) rows.push_back({double(r), 0.0, 0.0, ""});
        if (rowCount > kBucketRows) rows.push_back({double(kBucketRows) + 0.05, 0.0, 1.0, ""});
        // The filter distance keeps its default here. The test relies on it lying between the two
        // gaps used: points 0.05 apart are near, points 1 apart are not.
        PointFileReader reader;
        // A value no row comes near, so it shows whether the box was computed again: it stays at
        // 1e9 when nothing is dropped and becomes 200000 when the extra row goes.
        reader.xMax = 1e9;
        StoreRows(reader, rows);
        // The reading opened the progress window before.
        reader.progress.emplace(Int16(5));
        EXPECT_EQ(reader.buckets.Count(), rowCount > kBucketRows ? 2 : 1);
        FilterNearTextPoints(reader);
        EXPECT_EQ(reader.pointsKept, kBucketRows);
        EXPECT_EQ(host.Reports().Phases().back().text, "Filter...");
        // Two buckets and the pass over all points make 3 steps; a single bucket needs no such
        // pass and makes 1.
        EXPECT_EQ(host.Reports().Phases().back().maximum, rowCount > kBucketRows ? 3 : 1);
        // The box is computed anew only when a point was dropped.
        EXPECT_EQ(reader.xMax, rowCount > kBucketRows ? double(kBucketRows) : 1e9);
        CloseReadingProgress(reader);
    }
}

TEST_F(PointFilePipelineTest, FilterKeepsWhatThePlainScanKeeps)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const char* codes[] = {"", "A", "B", "C"};
    struct Case {
        const char* name;
        Int32 count;
        double d;
        std::function<Pt(Int32)> row;
    };
    const Case cases[] = {
        {"random", 20000, 0.5,
         [&](Int32) {
             return Pt{std::round(unit(random) * 2000) / 10, std::round(unit(random) * 2000) / 10,
                       unit(random), codes[random() % 4]};
         }},
        {"one column with ties inside 1e-7", 20000, 0.3,
         [&](Int32) {
             // The x values are 10, 10 + 4e-8 and 10 + 8e-8, different numbers that lie less than
             // 1e-7 apart.
             return Pt{10.0 + (random() % 3) * 4e-8, unit(random) * 3000, unit(random),
                       codes[random() % 4]};
         }},
        {"two buckets", kBucketRows + 5000, 1.0,
         [&](Int32) {
             return Pt{unit(random) * 5000, unit(random) * 5000, 0.0, codes[random() % 4]};
         }},
        // Ties in x, whose order the pass over all points takes from the
        // order of the buckets' survivors.
        {"two buckets with ties", kBucketRows + 5000, 0.3,
         [&](Int32) {
             return Pt{std::round(unit(random) * 20000) / 4, unit(random) * 100, 0.0,
                       codes[random() % 4]};
         }},
        // Long scans over more points than the index covers at once: scans
        // that end a few columns on, and scans that reach every later point.
        {"columns of ties, scans 500 points long", 150000, 0.3,
         [&](Int32) {
             // x falls on 601 columns 0.25 apart, about 250 points on each. A distance of 0.3
             // covers the point's own column and the next one, hence scans of about 500 points.
             return Pt{std::round(unit(random) * 600) / 4, unit(random) * 1000, 0.0,
                       codes[random() % 4]};
         }},
        {"every scan reaches the last point", 140000, 20.0,
         [&](Int32) {
             // x stays within 0 to 10, so no difference exceeds the distance of 20 and the early
             // end of the scan is never taken.
             return Pt{unit(random) * 10, unit(random) * 2000, 0.0, codes[random() % 4]};
         }},
        {"odd values", 3000, 0.25,
         [&](Int32 r) {
             // Subtracting equal infinities gives NaN, for which each comparison is false: such a
             // pair neither ends the scan nor drops a point. The difference of the two largest
             // finite values overflows to infinity and does end it.
             const double odd[] = {1.7976931348623157e308,
                                   -1.7976931348623157e308,
                                   std::numeric_limits<double>::infinity(),
                                   std::nan(""),
                                   0.0,
                                   1e17};
             return r % 7 == 0 ? Pt{odd[random() % 6], odd[random() % 6], 0.0, "T"}
                               : Pt{unit(random) * 20, unit(random) * 20, 0.0, codes[random() % 4]};
         }},
    };
    for (const Case& c : cases) {
        std::vector<Pt> rows;
        for (Int32 r = 0; r < c.count; ++r) rows.push_back(c.row(r));
        PointFileReader reader;
        reader.filterDistance = c.d;
        StoreRows(reader, rows);
        FilterNearTextPoints(reader);
        // Built from the same rows rather than from the reader, whose buckets the filter has
        // already used up.
        const std::vector<Pt> expected = ReferenceFilter(rows, c.d);
        const std::vector<Pt> actual = Points(reader.points);
        // The loop below indexes both lists by one counter, so unequal sizes have to stop the test
        // here.
        ASSERT_EQ(actual.size(), expected.size()) << c.name;
        for (size_t i = 0; i < actual.size(); ++i) {
            // NaN equals nothing; compare the bits of what was kept.
            EXPECT_EQ(std::memcmp(&actual[i].x, &expected[i].x, sizeof(double)), 0) << c.name;
            EXPECT_EQ(std::memcmp(&actual[i].y, &expected[i].y, sizeof(double)), 0) << c.name;
            EXPECT_EQ(actual[i].code, expected[i].code) << c.name;
            // One mismatch is enough; without the break a shifted list would print a message for
            // nearly every point.
            if (::testing::Test::HasFailure()) break;
        }
    }
}

TEST_F(PointFilePipelineTest, APointColumnIsFilteredWithoutComparingEveryPair)
{
    // 200000 points on one vertical line, 1 m apart: the plain scan compares
    // every pair, about 2e10 comparisons.
    std::vector<Pt> rows;
    for (Int32 r = 0; r < kBucketRows; ++r) rows.push_back({5.0, double(r), 0.0, ""});
    PointFileReader reader;
    StoreRows(reader, rows);
    // Started after the rows are stored, so only the filter is timed.
    const auto start = std::chrono::steady_clock::now();
    FilterNearTextPoints(reader);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Nothing is dropped, which is the worst case for a scan: no point is ever skipped.
    EXPECT_EQ(reader.pointsKept, kBucketRows);
    EXPECT_LT(seconds, 10.0 * TimeFactor());
}

// Adds what the placing of points needs: filling reader.points directly, without reading or
// filtering, and reading back the hotspots and the host's log.
class PointCreationTest : public PointFilePipelineTest {
protected:
    struct Made {
        double x;
        double y;
        std::string name;
        Int32 number;
        double value;
        std::string comment;
    };

    // Joins each hotspot's position with the tag stored on it. The hotspots come in the order the
    // host lists them, and tests that use an index or compare names depend on that order.
    std::vector<Made> Hotspots()
    {
        std::vector<Made> made;
        for (const API_Element& element : ElementsOfType(API_HotspotID)) {
            ElementTag tag;
            EXPECT_TRUE(tag.Read(TagKind::TerrainPoint, element));
            made.push_back({element.hotspot.position.x, element.hotspot.position.y, Utf8(tag.name),
                            tag.number, tag.value, Utf8(tag.comment)});
        }
        return made;
    }

    // rfind with position 0 can match only at the start of the line, so this is a prefix test and
    // whatever follows the command name is ignored.
    bool Journaled(const std::string& start)
    {
        for (const std::string& line : host.Log().Lines())
            if (line.rfind(start, 0) == 0) return true;
        return false;
    }

    // Each comment is "c" followed by the code, so a comment mixed up with the code or taken from
    // another point is noticed.
    static void SetPoints(PointFileReader& reader, const std::vector<Pt>& points)
    {
        ASSERT_TRUE(reader.points.Resize(Int32(points.size()), false));
        for (size_t i = 0; i < points.size(); ++i) {
            reader.points[Int32(i)] = MakePoint(points[i]);
            reader.points[Int32(i)].comment = TQ_String(("c" + points[i].code).c_str());
        }
    }
};

TEST_F(PointCreationTest, PointsInsideTheAreaBecomeTaggedHotspotsMinusTheOffset)
{
    gProjectOffsetX = 100.0;
    gProjectOffsetY = 200.0;
    PointFileReader reader;
    reader.pointSettings.layer = 1;
    reader.pointSettings.pen = 7;
    reader.pointSettings.counter = 12;
    reader.limitedImport = true;
    // The area is given in file coordinates, before the offset is taken off. The first point lies
    // on a corner of it, at (100, 210), counts as inside and ends up at (0, 10).
    reader.areaXMin = 100.0;
    reader.areaYMin = 200.0;
    reader.areaXMax = 110.0;
    reader.areaYMax = 210.0;
    // On the border, inside, and just outside.
    SetPoints(reader, {{100.0, 210.0, 3.5, "K1"}, {105, 205, 4.0, "K2"}, {110.001, 205, 1, "X"}});
    EXPECT_TRUE(PlaceTextHotspots(reader));
    const std::vector<Made> made = Hotspots();
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0].x, 0.0);
    EXPECT_EQ(made[0].y, 10.0);
    EXPECT_EQ(made[0].name, "K1");
    EXPECT_EQ(made[0].value, 3.5);
    EXPECT_EQ(made[0].comment, "cK1");
    EXPECT_EQ(made[1].name, "K2");
    EXPECT_EQ(reader.pointsCreated, 2);
    EXPECT_TRUE(gOwnElementCreation);

    EXPECT_EQ(host.Elements().UndoStepNames(), (std::vector<std::string>{"External command"}));
    // The progress text counts all points of the list, including the one outside the area that is
    // not created.
    EXPECT_EQ(host.Reports().Phases().back().text, "Creation... 3 Points");
    EXPECT_FALSE(host.Reports().ProgressOpen());
    EXPECT_TRUE(Journaled("HostAutomate RBLD"));
    EXPECT_TRUE(Journaled("HostAutomate ZOOM"));
    // Without "Overwrite original code" the settings keep their code and number.
    EXPECT_EQ(gAppData->pointSettings.pen, 7);
    // The pen reaches the stored settings but the reader's counter of 12 does not, because no
    // codes were numbered.
    EXPECT_EQ(gAppData->pointSettings.counter, 0);
}

TEST_F(PointCreationTest, OverwrittenCodesAreNumberedOnFromTheSettings)
{
    PointFileReader reader;
    reader.overwriteCode = true;
    reader.pointSettings.layer = 1;
    reader.pointSettings.name = TQ_String("S");
    // The highest number before the counter starts again at 0: the three points get 99999, 0 and
    // 1, and 2 is stored for the next import.
    reader.pointSettings.counter = 99999;
    SetPoints(reader, {{1, 1, 0, "A"}, {2, 2, 0, "B"}, {3, 3, 0, "C"}});
    EXPECT_TRUE(PlaceAscHotspots(reader));
    // The code joined with the running number.
    std::vector<std::string> names;
    for (const Made& made : Hotspots()) names.push_back(made.name);
    EXPECT_EQ(names, (std::vector<std::string>{"S99999", "S0", "S1"}));
    EXPECT_EQ(gAppData->pointSettings.counter, 2);
    EXPECT_EQ(Utf8(gAppData->pointSettings.name), "S");
    // gAppData outlives the reader, so its text has to be released before TearDown looks for
    // leaks.
    gAppData->pointSettings.name.Clear();
}

TEST_F(PointCreationTest, MoreThanAStepOfPointsIsMadeInPhases)
{
    PointFileReader reader;
    reader.pointSettings.layer = 1;
    std::vector<Pt> points;
    // The bound is inclusive, giving one point more than a step: 100001 points, of which the last
    // one gets a phase of its own.
    for (Int32 i = 0; i <= kCreationStep; ++i) points.push_back({double(i), 0.0, 0.0, ""});
    SetPoints(reader, points);
    EXPECT_TRUE(PlaceTextHotspots(reader));
    EXPECT_EQ(reader.pointsCreated, kCreationStep + 1);
    const auto& phases = host.Reports().Phases();
    ASSERT_GE(phases.size(), 2u);
    EXPECT_EQ(phases[phases.size() - 2].text, "Creation... 100000 Points");
    EXPECT_EQ(phases.back().text, "Creation... 1 Points");
    EXPECT_EQ(phases.back().maximum, 1);
    // The phases divide only the progress display; the whole import can still be undone in one
    // step.
    EXPECT_EQ(host.Elements().UndoStepNames().size(), 1u);
}

TEST_F(PointCreationTest, AFailedPointUndoesTheImportAndIsReported)
{
    struct Case {
        const char* operation;
        int nth;
    };
    for (const Case& c : {Case{"HostCreateElement", 2}, Case{"HostSetElementUserData", 3}}) {
        PointFileReader reader;
        reader.overwriteCode = true;
        reader.pointSettings.layer = 1;
        reader.pointSettings.counter = 40;
        SetPoints(reader, {{1, 1, 0, "A"}, {2, 2, 0, "B"}, {3, 3, 0, "C"}, {4, 4, 0, "D"}});
        host.Failures().FailNthCall(c.operation, c.nth, APIERR_GENERAL);
        // Keeps the report of the first case out of the second, which expects exactly one line.
        host.Reports().ClearReport();
        EXPECT_FALSE(PlaceTextHotspots(reader)) << c.operation;
        // The points after the failed one were still tried.
        EXPECT_EQ(reader.pointsFailed, 1) << c.operation;
        EXPECT_EQ(reader.pointsCreated, 0);
        EXPECT_TRUE(Hotspots().empty()) << c.operation;
        EXPECT_FALSE(gOwnElementCreation);
        // The number the import started from, not one advanced by the points that were undone, so
        // the next import gives out the same codes again.
        EXPECT_EQ(gAppData->pointSettings.counter, 40);
        ASSERT_EQ(host.Reports().ReportLines().size(), 1u);
        EXPECT_EQ(host.Reports().ReportLines()[0].text,
                  "Survey points: 1 of 4 could not be created; the import was undone.");
        // Clears the failure set for this case so that the next one starts with its own call
        // count.
        host.Failures().Reset();
    }
}

TEST_F(PointCreationTest, NoDefaultsNoPoints)
{
    PointFileReader reader;
    SetPoints(reader, {{1, 1, 0, "A"}});
    host.Failures().FailNthCall("HostGetElementDefaults", 1, APIERR_GENERAL);
    EXPECT_FALSE(PlaceTextHotspots(reader));
    // The defaults are fetched before an undo step is opened, so this failure leaves no empty step
    // behind.
    EXPECT_TRUE(host.Elements().UndoStepNames().empty());

    // No points: nothing made, no error, and still the rebuild and zoom.
    PointFileReader empty;
    EXPECT_TRUE(PlaceTextHotspots(empty));
    EXPECT_TRUE(Hotspots().empty());
    EXPECT_TRUE(Journaled("HostAutomate ZOOM"));
}

}  // namespace

}  // namespace LV_TEST_UNIT
