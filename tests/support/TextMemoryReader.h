// A text point file's reader on bytes in memory, its file open at position 0.
#pragma once

#include <string>
#include <utility>

#include "import/SurveyFileBase.h"
#include "import/text/TextPointImport.h"

struct MemoryReader {
    explicit MemoryReader(std::string content)
        : bytes(std::move(content)), source(bytes.data(), bytes.size())
    {
        reader.file = &source;
        reader.fileSize = bytes.size();
        reader.position = 0;
        reader.detectPending = true;
    }
    // As the import leaves it before each options dialog.
    void Reopen()
    {
        reader.position = 0;
        SeekFile(&source, 0);
        reader.detectPending = true;
    }

    std::string bytes;
    SurveyBufferSource source;
    TextFileCls reader;
};
