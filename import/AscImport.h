// The ESRI ASCII grid reader.
#pragma once

#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "foundation/TQ_String.h"
#include "import/PointFilePipeline.h"

namespace ASCFile {

class ASCFileCls : public PointFileReader {
public:
    ASCFileCls();
    ~ASCFileCls() override;
};

}  // namespace ASCFile

// Sets cancelled only when the user cancelled the options dialog.
void ReadAscFile(ASCFile::ASCFileCls& reader, bool& cancelled);
