// The import results dialog of the survey imports: what was read, the
// terrain position and the import area, and "Import again...".
#pragma once

#include "DG.h"
#include "dialogs/framework/DialogFramework.h"

class BaseFileCls;

constexpr Int32 kImportResultsDialogId = 32569;

struct ImportResultsDialogData {
    DialogDataHeader header;
    BaseFileCls* reader = nullptr;
};

// Stores the reader in data and runs the dialog on it; true when it ended
// with OK or "Import again..." (which sets the reader's readAgain). The
// dialog may change the reader's offset, its import area and limitedImport.
bool RunImportResultsDialog(ImportResultsDialogData& data, BaseFileCls& reader);

// The box and the area edits, each less the reader's offset.
void ShowImportRangeValues(const ImportResultsDialogData& data);

// The user typed where the data's low edge of one axis is to lie: the
// offset follows, and the high edge and the area are shown in its frame.
void MoveDataEdge(Int16 dialogId, Int16 lowItem, Int16 highItem, Int16 areaLowItem,
                  Int16 areaHighItem, double dataMin, double dataMax, double areaMin,
                  double areaMax, double& offset);

// Keeps the area's range of one axis (two edits) ordered and inside the
// data's box (two more), and gives the range back in project coordinates.
void ClampAreaRange(Int16 dialogId, Int16 lowItem, Int16 highItem, Int16 boxLowItem,
                    Int16 boxHighItem, double offset, double& areaMin, double& areaMax);
