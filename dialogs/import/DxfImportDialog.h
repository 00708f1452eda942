// The options dialog of the DXF import: the layers whose entities are read
// (and whose lines also become constraint lines), the length of a DXF unit,
// the filter distances, grouping, and the attributes of the created points
// and constraint lines.
#pragma once

#include "DG.h"
#include "GSRoot.h"
#include "dialogs/framework/DialogFramework.h"
#include "foundation/TQ_String.h"

class DXFFileCls;

constexpr Int32 kDxfImportDialogId = 32570;

// The smallest unit factor the dialog accepts: 0 would put every coordinate
// on the origin.
constexpr double kDxfMinUnitFactor = 0.000001;

struct DxfImportDialogData {
    DialogDataHeader header;
    DXFFileCls* reader = nullptr;
    // The value the next click on a column header gives every layer.
    UInt8 importAllToggle = 1;
    UInt8 constraintsAllToggle = 1;
};

// Runs the dialog on the reader; true when OK closed it. The layer flags are
// written into the reader at each click, the other options at OK.
bool RunDxfImportDialog(DxfImportDialogData& data, DXFFileCls& reader);

// Rebuilds list 11 from the reader's layers.
void FillDxfLayerList(DxfImportDialogData& data);
// The icons of the layer's flags on its row.
void SetDxfLayerRowIcons(DxfImportDialogData& data, Int32 layerIndex, Int16 row);

Int16 DxfImportDialogCallback(Int16 message, Int16 dialogId, Int16 item, DGUserData userData,
                              DGMessageData messageData);
