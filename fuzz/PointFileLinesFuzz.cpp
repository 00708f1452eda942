// The line assembly of the point-file readers on any bytes: the file read in
// pieces and joined into lines must give the lines of the whole text, apart
// from the empty line a CR and LF split across pieces leave.
#include <cstring>
#include <string>
#include <vector>

#include "FuzzHost.h"
#include "import/PointFilePipeline.h"

namespace {

std::vector<std::u16string> NonEmpty(const TQ_List<TQ_String>& lines, Int32 from)
{
    std::vector<std::u16string> kept;
    for (Int32 i = from; i < lines.Count(); ++i) {
        const TQ_String& line = lines[i];
        if (line.Length() == 0) continue;
        kept.emplace_back(reinterpret_cast<const char16_t*>(line.Units()), line.Length());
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
        if (read) SplitChunksIntoLines(reader);
        CloseReadingProgress(reader);
        if (!read) return;

        TQ_String whole;
        if (length == 0 || !whole.AssignEncoded(text, UInt32(length), TQ_Enc_Ansi))
            whole.AssignAnsi("");
        TQ_List<TQ_String> expected;
        if (!SplitLines(whole, expected, true, true)) return;
        const Int32 skipped = reader.skipFirstRow && expected.Count() > 0 ? 1 : 0;
        if (NonEmpty(reader.lines, 0) != NonEmpty(expected, skipped)) __builtin_trap();

        // The helpers the readers run on every line.
        TQ_List<TQ_String> tokens;
        for (Int32 i = 0; i < reader.lines.Count(); ++i) {
            TQ_String line = reader.lines[i];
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
