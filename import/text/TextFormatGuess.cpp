/*
 * Guesses how a point text is laid out from one sample line. Detection settles the decimal mark
 * and the delimiter by counting characters, then for blank-separated text picks the run length,
 * turns long runs into TABs, splits the line and reads the column layout off the number of pieces.
 * The steps depend on each other in that order, since each reads what the one before stored in the
 * reader. Whatever stays undecided gets a default at the end.
 */
#include "import/text/TextFormatGuess.h"

#include "import/text/TextPointImport.h"

namespace {

// The guess looks at the second line; the first may be a title.
constexpr Int32 kLongestCountedRun = 50;
constexpr Int32 kLargestGuessedRun = 3;

Int32 CountChar(const TQ_String& text, char c)
{
    Int32 count = 0;
    for (UInt32 i = 0; i < text.Length(); ++i)
        if (text.GetAnsiChar(i) == c) ++count;
    return count;
}

}  // namespace

void ChooseSpaceRunLength(TextFileCls& reader, const TQ_String& sample)
{
    if (reader.delimiterMode != TextDelimiter_Spaces) return;
    Int32 counts[kLongestCountedRun + 1] = {};
    const UInt32 length = sample.Length();
    for (UInt32 i = 0; i < length;) {
        if (sample.GetAnsiChar(i) != ' ') {
            ++i;
            continue;
        }
        UInt32 end = i;
        while (end < length && sample.GetAnsiChar(end) == ' ') ++end;
        const UInt32 run = end - i;
        // A run that closes the line separates nothing, so it is not counted; the length check
        // also keeps the index inside the array.
        if (end < length && run <= UInt32(kLongestCountedRun)) ++counts[run];
        i = end;
    }
    Int32 winner = 1;
    // The strict comparison keeps the shorter length on a tie: runs of 2, 2, 4 and 4 give 2.
    for (Int32 run = 1; run <= kLongestCountedRun; ++run)
        if (counts[run] > counts[winner]) winner = run;
    // The value is a minimum, so capping it still matches the longer runs: a winner of 5 gives 3,
    // and runs of 5 still separate.
    reader.minSpaces = winner < kLargestGuessedRun ? winner : kLargestGuessedRun;
}

void DetectTextFileFormat(TextFileCls& reader)
{
    // The guess runs once per request; a further call returns here without consuming lines.
    if (!reader.detectPending) return;
    reader.layout = 0;
    reader.decimalMark = 0;
    reader.delimiterMode = 0;
    reader.delimiterChar = 0;
    reader.minSpaces = 3;

    TQ_String line;
    reader.ReadLine(line);
    TQ_String sample = reader.ReadLine(line);
    if (sample.IsNull()) sample = TQ_String("");

    // A point anywhere wins over commas, so 1,234.5 selects mark 1.
    if (CountChar(sample, '.') > 0)
        reader.decimalMark = 1;
    else if (CountChar(sample, ',') > 0)
        reader.decimalMark = 2;

    // One of a kind does not make a delimiter.
    if (CountChar(sample, '\t') >= 2) {
        reader.delimiterMode = TextDelimiter_Tab;
        reader.delimiterChar = '\t';
    } else if (CountChar(sample, ';') >= 2) {
        reader.delimiterMode = TextDelimiter_Semicolon;
        reader.delimiterChar = ';';
    } else if (CountChar(sample, ' ') >= 2) {
        reader.delimiterMode = TextDelimiter_Spaces;
        // TAB, not a blank, because the split below works on the sample after its runs have become
        // TABs.
        reader.delimiterChar = '\t';
    }
    // Must come before the collapse, which needs minSpaces and rewrites the runs being counted.
    ChooseSpaceRunLength(reader, sample);

    if (reader.delimiterMode != 0) {
        CollapseSpaceRunsToTab(reader.delimiterMode, reader.minSpaces, sample);
        TQ_List<TQ_String> fields;
        SplitLineAt(sample, char(reader.delimiterChar), fields);
        const Int32 count = fields.Count();
        const bool numberFirst = count > 0 && fields[0].IsNumber() != 0;
        if (count == 3)
            reader.layout = TextLayout_XYZ;
        else if (count == 4)
            reader.layout = numberFirst ? TextLayout_XYZCode : TextLayout_CodeXYZ;
        else if (count >= 5)
            reader.layout = numberFirst ? TextLayout_XYZCodeComment : TextLayout_CodeXYZComment;
    }

    if (reader.delimiterMode == 0) {
        reader.delimiterMode = TextDelimiter_Tab;
        reader.delimiterChar = '\t';
    }
    if (reader.layout == 0) reader.layout = TextLayout_XYZ;
    if (reader.decimalMark == 0) reader.decimalMark = 1;
    reader.detectPending = false;
}

void CollapseSpaceRunsToTab(Int32 delimiterMode, Int32 minSpaces, TQ_String& line)
{
    if (delimiterMode != TextDelimiter_Spaces) return;
    const TQ_String copy = line;
    const UInt32 length = copy.Length();
    TQ_String rebuilt("");
    UInt32 copied = 0;
    UInt32 i = 0;
    while (i < length) {
        if (copy.GetAnsiChar(i) != ' ') {
            ++i;
            continue;
        }
        UInt32 end = i;
        while (end < length && copy.GetAnsiChar(end) == ' ') ++end;
        if (end == length) break;  // a run at the end stays as it is
        const UInt32 run = end - i;
        if (run >= UInt32(minSpaces)) {
            // Everything since the last cut is copied in one go, shorter runs included: with
            // minSpaces 2, "A  B C" becomes A, TAB, "B C".
            rebuilt.AppendChars(copy.Units() + copied, i - copied);
            rebuilt.AppendAnsi("\t");
            copied = end;
        }
        i = end;
    }
    rebuilt.AppendChars(copy.Units() + copied, length - copied);
    line = rebuilt;
}

void SplitLineAt(const TQ_String& line, char separator, TQ_List<TQ_String>& fields)
{
    fields.Clear();
    const TQ_ByteText bytes = line.ToBytes(TQ_Enc_Ansi);
    if (bytes.bytes == nullptr) return;
    const char* start = bytes.bytes;
    for (const char* p = bytes.bytes;; ++p) {
        // A zero separator must not match the terminator, or the scan would run past the buffer;
        // the whole line is then one piece.
        if (*p == separator && separator != 0) {
            fields.Insert(TQ_String(start, UInt32(p - start), TQ_Enc_Ansi), -1);
            start = p + 1;
        } else if (*p == 0) {
            fields.Insert(TQ_String(start, UInt32(p - start), TQ_Enc_Ansi), -1);
            break;
        }
    }
    GS_MemoryManager_Free(bytes.bytes);
}
