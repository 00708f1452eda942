// The line assembly of the point-file readers on any bytes: the file read in
// pieces and assembled into lines must give the bytes of the file and the
// lines of the whole text, the same as the assembly on the bytes in memory.
#include <cstring>
#include <string>
#include <vector>

#include "FuzzHost.h"
#include "import/text/PointFilePipeline.h"
#include "import/text/TextPointParse.h"

namespace {

std::u16string Units(const TQ_String& line)
{
    if (line.Length() == 0) return std::u16string();
    return std::u16string(reinterpret_cast<const char16_t*>(line.Units()), line.Length());
}

std::vector<std::u16string> LinesOf(const PointFileLines& lines)
{
    std::vector<std::u16string> kept;
    LineCursor cursor(lines.begin, lines.size);
    FieldSpan line;
    while (cursor.Next(line)) {
        TQ_String text;
        if (line.end > line.begin)
            text.AssignEncoded(line.begin, UInt32(line.end - line.begin), TQ_Enc_Ansi);
        kept.push_back(Units(text));
    }
    return kept;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzz::Run("PointFileLines", data, size, [](const uint8_t* bytes, size_t length) {
        static const char kNone = 0;
        const char* text = bytes != nullptr ? reinterpret_cast<const char*>(bytes) : &kNone;
        PointFileReader reader;
        reader.skipFirstRow = length > 0 && (text[0] & 1) != 0;
        SurveyBufferSource source(text, length);
        reader.file = &source;
        reader.fileSize = length;
        reader.phaseCount = 5;
        const bool read = ReadFileInChunks(reader);
        if (read) {
            if (reader.chunks.size != length || reader.position != length ||
                reader.chunks.pieceEnds[kReadPieces - 1] != length ||
                (length > 0 && std::memcmp(reader.chunks.bytes.get(), text, length) != 0))
                __builtin_trap();
            SplitChunksIntoLines(reader);
        }
        CloseReadingProgress(reader);
        if (!read) return;
        if (reader.chunks.bytes != nullptr) __builtin_trap();

        // The lines of the whole text; the cursor leaves no empty line after
        // a closing line end.
        TQ_String whole;
        if (length == 0 || !whole.AssignEncoded(text, UInt32(length), TQ_Enc_Ansi))
            whole.AssignAnsi("");
        TQ_List<TQ_String> split;
        if (!SplitLines(whole, split, true, true)) return;
        std::vector<std::u16string> expected;
        for (Int32 i = 0; i < split.Count(); ++i) expected.push_back(Units(split[i]));
        if (!expected.empty() && expected.back().empty()) expected.pop_back();
        if (reader.skipFirstRow && !expected.empty()) expected.erase(expected.begin());
        const std::vector<std::u16string> lines = LinesOf(reader.lines);
        if (lines != expected || reader.lines.count != Int32(expected.size())) __builtin_trap();

        const PointFileLines inMemory = AssembleLines(text, length, reader.skipFirstRow);
        if (inMemory.count != reader.lines.count || inMemory.size != reader.lines.size ||
            inMemory.begin - text != reader.lines.begin - reader.lines.owned.get())
            __builtin_trap();

        // The helpers the readers run on every line.
        TQ_List<TQ_String> tokens;
        for (Int32 i = 0; i < split.Count(); ++i) {
            TQ_String line = split[i];
            NormalizeSpaceSeparators(line, 3, 1 + i % 3);
            TQ_ByteText ansi = line.ToBytes(TQ_Enc_Ansi);
            SplitTextAt(ansi.bytes, '\t', tokens);
            for (Int32 t = 0; t < tokens.Count(); ++t) StringToDouble(tokens[t]);
            GS_MemoryManager_Free(ansi.bytes);
        }

        // The preview's line reader on the same bytes.
        BaseFileCls preview;
        SurveyBufferSource again(text, length);
        preview.file = &again;
        preview.fileSize = length;
        TQ_String line;
        UInt64 before = 0;
        while (preview.position < preview.fileSize) {
            preview.ReadLine(line);
            if (preview.position <= before) __builtin_trap();
            before = preview.position;
        }
    });
}
