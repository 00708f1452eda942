// The text import's format guess and its dialog's preview reading on any
// bytes as the file: the guess from the second line, the first five lines
// with and without the first row, their space runs collapsed and split as
// the value list does it.
#include "FuzzHost.h"
#include "dialogs/import/TextImportPreview.h"
#include "import/text/TextFormatGuess.h"
#include "import/text/TextPointImport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzz::Run("TextImportGuess", data, size, [](const uint8_t* bytes, size_t length) {
        SurveyBufferSource source(bytes, bytes != nullptr ? length : 0);
        TextFileCls reader;
        reader.file = &source;
        reader.fileSize = bytes != nullptr ? length : 0;
        reader.position = 0;
        reader.detectPending = true;
        DetectTextFileFormat(reader);
        for (bool skip : {false, true}) {
            TQ_List<TQ_String> lines;
            ReadTextPreviewLines(reader, skip, lines);
            for (Int32 i = 0; i < lines.Count(); ++i) {
                CollapseSpaceRunsToTab(3, reader.minSpaces, lines[i]);
                TQ_List<TQ_String> fields;
                SplitLineAt(lines[i], char(reader.delimiterChar), fields);
            }
        }
        reader.file = nullptr;
    });
}
