// The DXF reader and the creation of what it read.
#pragma once

#include "GSRoot.h"
#include "dialogs/settings/DxfImportDialog.h"
#include "foundation/TQ_List.h"
#include "import/SurveyFileBase.h"

class DXFFileCls : public BaseFileCls {
public:
    DXFFileCls();
    ~DXFFileCls() override;

    // Attributes of the constraint lines the import creates.
    Int16 constraintPen;
    Int32 constraintLineType;

    // Options of the import dialog. A coordinate read becomes value x
    // unitFactor x (0.001 when unitIsMillimetre, else 0.0254) metres.
    double minSegmentLength = 0.1;  // shortest plan distance between vertices, metres
    double unitFactor = 1000.0;
    bool unitIsMillimetre = true;
    TQ_List<DXFFileLayer> layers;
    bool groupEntities = false;  // one host group per entity
};

// False: nothing to create; resultCode is then 34 when no entity names a
// layer, else 0. True with cancelled set: the user cancelled a dialog.
bool ReadDxfFile(DXFFileCls& reader, bool& cancelled, Int32& resultCode);
bool CreateDxfElements(DXFFileCls& reader);
