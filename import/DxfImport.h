// The DXF reader and the creation of what it read.
#pragma once

#include "GSRoot.h"
#include "import/SurveyFileBase.h"

class DXFFileCls : public BaseFileCls {
public:
    DXFFileCls();
    ~DXFFileCls() override;

    // Attributes of the constraint lines the import creates.
    Int16 constraintPen;
    Int32 constraintLineType;
};

// False: nothing to create; resultCode is then 34 when no entity names a
// layer, else 0. True with cancelled set: the user cancelled a dialog.
bool ReadDxfFile(DXFFileCls& reader, bool& cancelled, Int32& resultCode);
bool CreateDxfElements(DXFFileCls& reader);
