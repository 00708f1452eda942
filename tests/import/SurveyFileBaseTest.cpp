/*
 * Tests the base the survey readers build on: the reader's reset and line reading, text splitting,
 * number reading, the record sort and the file calls with their small result codes. Line reading
 * works on a byte source, which here is either a buffer in memory or a file on the simulated disk.
 * For a file the order is fixed: make the holder, open it, use it as a source, then release it.
 * Failures are injected by naming a host call and which of its next calls shall fail.
 */
#include "import/SurveyFileBase.h"

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "FileSystem.h"
#include "HostFixture.h"

namespace LV_TEST_UNIT {

namespace {

// Gives a null text a name of its own, so that a comparison can't mistake it for an empty one.
std::string Utf8(const TQ_String& text)
{
    return text.IsNull() ? std::string("<null>") : text.ToUniString().ToUtf8();
}

std::vector<std::string> Texts(const TQ_List<TQ_String>& list)
{
    std::vector<std::string> texts;
    for (Int32 i = 0; i < list.Count(); ++i) texts.push_back(Utf8(list[i]));
    return texts;
}

class SurveyFileBaseTest : public HostTest {
protected:
    void TearDown() override { ExpectNoLeaks(); }
};

TEST_F(SurveyFileBaseTest, ResetKeepsThePathAndEmptiesTheRest)
{
    // The fields checked get other values first, or a Reset that did nothing could pass.
    BaseFileCls reader;
    reader.path = TQ_String("C:\\Survey\\a.txt");
    reader.kind = 0;
    reader.filterDistance = 3.0;
    reader.xMin = 1.0;
    reader.pointsRead = 7;
    reader.readAgain = true;
    reader.Reset();
    EXPECT_EQ(reader.kind, -1);
    EXPECT_EQ(Utf8(reader.path), "C:\\Survey\\a.txt");
    EXPECT_EQ(reader.filterDistance, 0.1);
    // The bounds start inside out, the minimum huge and the maximum hugely negative, so the first
    // point read replaces both. The number has 15 digits and lies just below the largest double,
    // so DBL_MAX would fail this exact comparison.
    EXPECT_EQ(reader.xMin, 1.79769313486231e308);
    EXPECT_EQ(reader.yMax, -1.79769313486231e308);
    EXPECT_EQ(reader.pointsRead, 0);
    EXPECT_FALSE(reader.readAgain);
}

TEST_F(SurveyFileBaseTest, ReadLineSplitsAtEveryLineEndAndTrimsSpacesOnly)
{
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    };
    // CR LF counts as one line end, a lone CR or LF as one too. An empty line in the middle is
    // kept, but an end after the last line adds none. In the fourth case the tab isn't trimmed,
    // and it shields the two spaces before it.
    const Case cases[] = {
        {"AB\r\nCD", {"AB", "CD"}},
        {"AB\rCD", {"AB", "CD"}},
        {"AB\n\nCD\r", {"AB", "", "CD"}},
        {"  A B  \t", {"A B  \t"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SurveyBufferSource source(c.bytes.data(), c.bytes.size());
        BaseFileCls reader;
        reader.file = &source;
        // The reader doesn't ask the source for its size; the loop below compares the position
        // with this field, so it has to be set by hand.
        reader.fileSize = c.bytes.size();
        std::vector<std::string> lines;
        TQ_String line;
        while (reader.position < reader.fileSize) lines.push_back(Utf8(reader.ReadLine(line)));
        EXPECT_EQ(lines, c.lines) << c.bytes;
        EXPECT_EQ(Utf8(reader.ReadLine(line)), "") << "at the end";
    }

    // A lone CR leaves the position on the next line's first byte.
    const std::string bytes = "AB\rCD";
    SurveyBufferSource source(bytes.data(), bytes.size());
    BaseFileCls reader;
    reader.file = &source;
    reader.fileSize = bytes.size();
    TQ_String line;
    reader.ReadLine(line);
    // A, B and CR are bytes 0 to 2, so C is at 3. Looking past the CR for an LF must not swallow
    // the C.
    EXPECT_EQ(reader.position, 3u);
}

TEST_F(SurveyFileBaseTest, AFailedReadEndsTheLineInsteadOfRepeatingAByte)
{
    ASSERT_TRUE(host.Files().PutFile(GS::UniString("C:\\Survey\\p.txt"), "ABC\nD"));
    SurveyFileHolder* holder = OpenFileObject(TQ_String("C:\\Survey\\p.txt"));
    ASSERT_EQ(OpenFile(holder, 0), TQ_FileOk);
    BaseFileCls reader;
    reader.file = AsByteSource(holder);
    ASSERT_EQ(GetFileSize(reader.file, reader.fileSize), TQ_FileOk);
    // The first ReadFile call brings the A and the second fails, so the line ends after one
    // letter.
    host.Failures().FailNthCall("ReadFile", 2, APIERR_GENERAL);
    TQ_String line;
    EXPECT_EQ(Utf8(reader.ReadLine(line)), "A");
    // The position jumps to the end, so a loop that reads while the position is below the size
    // stops after a failure and doesn't run forever.
    EXPECT_EQ(reader.position, reader.fileSize);
    ReleaseFileObject(holder);
}

TEST_F(SurveyFileBaseTest, SplitTextAtKeepsEmptyTokens)
{
    TQ_List<TQ_String> tokens;
    EXPECT_TRUE(SplitTextAt("a;;b;", ';', tokens));
    // Three separators give four tokens, the last one empty. The next call passes no text at all:
    // it still succeeds, and the list is emptied, so tokens of an earlier split don't stay.
    EXPECT_EQ(Texts(tokens), (std::vector<std::string>{"a", "", "b", ""}));
    EXPECT_TRUE(SplitTextAt(nullptr, ';', tokens));
    EXPECT_EQ(tokens.Count(), 0);
    // Bytes are read as Windows-1252.
    EXPECT_TRUE(SplitTextAt("\xE6\t\xF8", '\t', tokens));
    EXPECT_EQ(Texts(tokens), (std::vector<std::string>{"æ", "ø"}));
}

TEST_F(SurveyFileBaseTest, SplitLinesWithAndWithoutLineEnds)
{
    TQ_List<TQ_String> lines;
    const TQ_String text("a\r\nb\n");
    // The first flag drops the line ends, the second empties the list first. The text ends in a
    // line end, so an empty last line follows b.
    EXPECT_TRUE(SplitLines(text, lines, true, true));
    EXPECT_EQ(Texts(lines), (std::vector<std::string>{"a", "b", ""}));
    EXPECT_TRUE(SplitLines(text, lines, false, true));
    EXPECT_EQ(Texts(lines), (std::vector<std::string>{"a\r\n", "b\n", ""}));
    // Appending, a lone CR, and a text without buffer.
    EXPECT_TRUE(SplitLines(TQ_String("c\rd"), lines, true, false));
    EXPECT_TRUE(SplitLines(TQ_String(), lines, true, false));
    // The first three entries are left from the call before. The lone CR splits c and d, and the
    // text without a buffer adds one empty line.
    EXPECT_EQ(Texts(lines), (std::vector<std::string>{"a\r\n", "b\n", "", "c", "d", ""}));
}

TEST_F(SurveyFileBaseTest, NormalizeSpaceSeparatorsTurnsLongRunsIntoTabs)
{
    struct Case {
        const char* line;
        Int32 mode;
        Int32 minSpaces;
        const char* expected;
    };
    // With a minimum of 3, the two spaces after 12.5 stay and the three after 3.0 become one tab.
    // Mode 1 changes nothing here. With a minimum of 1 even single spaces turn into tabs, but the
    // run at the end of the line stays as it is.
    const Case cases[] = {
        {"12.5  3.0   7.1", 3, 3, "12.5  3.0\t7.1"},
        {"12.5  3.0   7.1", 1, 3, "12.5  3.0   7.1"},
        {"a b  c   ", 3, 1, "a\tb\tc   "},
        {"P 1   2", 3, 3, "P 1\t2"},
    };
    for (const Case& c : cases) {
        TQ_String line(c.line);
        NormalizeSpaceSeparators(line, c.mode, c.minSpaces);
        EXPECT_EQ(Utf8(line), c.expected) << c.line;
    }
}

TEST_F(SurveyFileBaseTest, NumbersReadAsTheFoundationReadsThem)
{
    // A comma serves as decimal point, and text before the number is skipped. An empty text reads
    // as 0, but one without digits gives the largest double, or the largest Int32 below, so a
    // caller can tell it from a real zero.
    EXPECT_EQ(StringToDouble(TQ_String("1,5")), 1.5);
    EXPECT_EQ(StringToDouble(TQ_String("X=1.5")), 1.5);
    EXPECT_EQ(StringToDouble(TQ_String("1.5e+3")), 1500.0);
    EXPECT_EQ(StringToDouble(TQ_String("")), 0.0);
    EXPECT_EQ(StringToDouble(TQ_String("N/A")), 1.7976931348623157e308);
    EXPECT_EQ(StringToInt(TQ_String("-42")), -42);
    EXPECT_EQ(StringToInt(TQ_String("none")), 2147483647);
}

// A strict comparison: two equal numbers give false in either order. The third argument isn't
// used.
bool LessInt(const void* a, const void* b, void*)
{
    return *static_cast<const int*>(a) < *static_cast<const int*>(b);
}

TEST_F(SurveyFileBaseTest, QuickSortRecordsSortsInPlace)
{
    // The fixed seed gives the same numbers in each run, so a failure can be repeated.
    std::mt19937 random(42);
    for (int size : {1, 2, 3, 10, 1000}) {
        // A range of 2 gives only zeros and ones, so the long lists are full of duplicates.
        for (int range : {2, 1000000}) {
            std::vector<int> values(static_cast<size_t>(size));
            for (int& value : values) value = int(random() % unsigned(range));
            std::vector<int> expected = values;
            std::sort(expected.begin(), expected.end());
            // Room for one record, as large as the record size given in the context.
            int swap = 0;
            SortContext context{&swap, LessInt, values.data(), Int32(sizeof(int))};
            // The bounds count from 1 and include both ends: record 1 is values[0] and record size
            // is the last.
            QuickSortRecords(1, size, context, nullptr);
            EXPECT_EQ(values, expected) << size << " " << range;
        }
    }
    // A sorted run far longer than the stack would allow for linear depth.
    std::vector<int> sorted(200000);
    // Runs down from 200000 to 1, so the whole list is in the wrong order.
    for (size_t i = 0; i < sorted.size(); ++i) sorted[i] = int(sorted.size() - i);
    int swap = 0;
    SortContext context{&swap, LessInt, sorted.data(), Int32(sizeof(int))};
    QuickSortRecords(1, Int32(sorted.size()), context, nullptr);
    EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end()));
}

TEST_F(SurveyFileBaseTest, FileOperationsAnswerSmallCodes)
{
    ASSERT_TRUE(host.Files().PutFile(GS::UniString("C:\\Survey\\p.txt"), "0123456789"));
    SurveyFileHolder* holder = OpenFileObject(TQ_String("C:\\Survey\\p.txt"));
    ASSERT_NE(holder, nullptr);
    // 9 isn't a mode the call knows. The refusal leaves the holder usable, as the next line opens
    // it.
    EXPECT_EQ(OpenFile(holder, 9), TQ_FileOtherError);
    ASSERT_EQ(OpenFile(holder, 0), TQ_FileOk);
    SurveyByteSource* source = AsByteSource(holder);
    UInt64 size = 0;
    EXPECT_EQ(GetFileSize(source, size), TQ_FileOk);
    EXPECT_EQ(size, 10u);
    EXPECT_EQ(SeekFile(source, 4), TQ_FileOk);
    UInt64 available = 0;
    EXPECT_EQ(GetAvailableBytes(source, available), TQ_FileOk);
    // Ten bytes less the four skipped by the seek.
    EXPECT_EQ(available, 6u);

    // The end of the data: the bytes actually read, and code 5.
    char buffer[16] = {};
    // Set to 99 so that the check shows the call wrote the count: 16 bytes are asked for and 6 are
    // left.
    UInt64 read = 99;
    EXPECT_EQ(ReadFileBytes(source, buffer, 16, read), TQ_FileEndOfData);
    EXPECT_EQ(std::string(buffer, size_t(read)), "456789");

    host.Failures().FailNthCall("ReadFile", 1, IOERR_ACCESS_DENIED);
    EXPECT_EQ(ReadFileBytes(source, buffer, 1, read), TQ_FileAccessDenied);
    host.Failures().FailNthCall("GetFileLength", 1, APIERR_GENERAL);
    size = 77;
    EXPECT_EQ(GetFileSize(source, size), TQ_FileOtherError);
    EXPECT_EQ(size, 77u) << "written only on success";
    EXPECT_EQ(CloseFile(holder), TQ_FileOk);
    ReleaseFileObject(holder);
    // The release takes the pointer by reference and sets it to null, so the caller keeps no
    // dangling one.
    EXPECT_EQ(holder, nullptr);

    // A missing file, a path outside the sandbox, no object at all.
    SurveyFileHolder* missing = OpenFileObject(TQ_String("C:\\Survey\\none.txt"));
    EXPECT_EQ(OpenFile(missing, 0), TQ_FileNotFound);
    // The holder exists even though opening failed, so it still has to be released.
    ReleaseFileObject(missing);
    SurveyFileHolder* bad = OpenFileObject(TQ_String("..\\x.txt"));
    EXPECT_EQ(OpenFile(bad, 0), TQ_FileBadLocation);
    ReleaseFileObject(bad);
    EXPECT_EQ(OpenFile(nullptr, 0), TQ_FileNoObject);
    EXPECT_EQ(GetFileSize(nullptr, size), TQ_FileNoObject);
    EXPECT_EQ(ReadFileBytes(nullptr, buffer, 1, read), TQ_FileNoObject);
    EXPECT_EQ(host.Files().OpenFileCount(), 0u);
}

TEST_F(SurveyFileBaseTest, ReleasingAnOpenHolderClosesTheFile)
{
    ASSERT_TRUE(host.Files().PutFile(GS::UniString("C:\\Survey\\p.txt"), "x"));
    SurveyFileHolder* holder = OpenFileObject(TQ_String("C:\\Survey\\p.txt"));
    ASSERT_EQ(OpenFile(holder, 0), TQ_FileOk);
    EXPECT_EQ(host.Files().OpenFileCount(), 1u);
    // Released without CloseFile on purpose: the count falling from 1 to 0 shows that the release
    // closes the file itself.
    ReleaseFileObject(holder);
    EXPECT_EQ(host.Files().OpenFileCount(), 0u);
}

TEST_F(SurveyFileBaseTest, SizesBeyondFourGigabytesAreKeptWhole)
{
    // A sparse file: nothing is written but its length.
    ASSERT_TRUE(host.Files().PutFile(GS::UniString("C:\\Survey\\big.txt"), ""));
    std::filesystem::path real;
    // truncate works on the real disk, so the simulated path has to be turned into the real one
    // behind it.
    ASSERT_EQ(host.Files().MapPath(GS::UniString("C:\\Survey\\big.txt"), &real), NoError);
    // This is 4294967337; a size cut to 32 bits would come back as 41.
    const UInt64 length = (UInt64(1) << 32) + 41;
    ASSERT_EQ(::truncate(real.c_str(), off_t(length)), 0);

    SurveyFileHolder* holder = OpenFileObject(TQ_String("C:\\Survey\\big.txt"));
    ASSERT_EQ(OpenFile(holder, 0), TQ_FileOk);
    UInt64 size = 0;
    EXPECT_EQ(GetFileSize(AsByteSource(holder), size), TQ_FileOk);
    EXPECT_EQ(size, length);
    ReleaseFileObject(holder);
}

}  // namespace

}  // namespace LV_TEST_UNIT
