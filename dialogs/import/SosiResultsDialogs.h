// The results dialogs of the SOSI import: what was read, imported and
// skipped, where the data will lie (the offset between the file's
// coordinates and the project's), the import area, the offset of a
// coordinate locator and "Import again...". The terrain dialog adds the
// KURVE altitude filter.
//
// The dialogs work on the reader's own fields (SOSIFileCls and its base):
// the extent, the counts (pointsRead, pointsKept), the offset, the import
// area and limitedImport; the offset and the area change while the dialog
// is open, limitedImport and the area once more at OK. "Import again..."
// closes without OK and sets readAgain. At OK the offset becomes the
// project offset when the project has none yet (or always, for the import
// into the current worksheet); Cancel and "Import again..." leave the
// project offset alone, so the command does not copy it itself.
#pragma once

#include "DG.h"
#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "foundation/TQ_String.h"
#include "import/sosi/SosiImport.h"

constexpr Int32 kSosiTerrainResultsDialogId = 32544;
constexpr Int32 kSosiImportResultsDialogId = 32540;

// The KURVE altitude filter: how many KURVE objects lie at one height (the
// group is offered only when some do) and the user's choice.
struct SosiKurveFilter {
    Int32 count = 0;
    UInt8 on = 0;
    double firstAltitude = 0.0;
    double finalAltitude = 0.0;
    double equidistance = 0.0;
};

// A worksheet holding a coordinate locator, and the offset its locator
// gives ((0, 0) when none was found there).
struct SosiLocatorChoice {
    TQ_String referenceId;
    TQ_String name;
    double offsetX = 0.0;
    double offsetY = 0.0;
};

struct SosiResultsDialogData {
    // In: the local picture beside the title picture (terrain dialog; set
    // by the command for the host flavours that have one), the KURVE filter
    // (terrain dialog; read back at OK when it is on), the worksheets with a
    // locator (not offered in the worksheet mode), and whether OK takes the
    // offset as project offset whatever the project has.
    UInt8 localPicture = 0;
    SosiKurveFilter* kurve = nullptr;
    const TQ_List<SosiLocatorChoice>* locators = nullptr;
    UInt8 offsetAlways = 0;

    UInt16 dialogId = 0;
    SOSIFileCls* file = nullptr;
    bool terrain = false;
    // The offset when the dialog opened, or the project's after "Use
    // previous offset": where clearing the locator box goes back to.
    double savedOffsetX = 0.0;
    double savedOffsetY = 0.0;
};

// True on OK. False on Cancel, and on "Import again..." with the file's
// readAgain set.
bool RunSosiTerrainResultsDialog(SosiResultsDialogData& data, SOSIFileCls* file);
bool RunSosiImportResultsDialog(SosiResultsDialogData& data, SOSIFileCls* file);

// The import's offset as the project's: always, or when the project has
// none yet (both magnitudes below 1e-5; a negative offset is one).
void CommitSosiImportOffset(const BaseFileCls& file, bool always);

Int16 SosiTerrainResultsDialogCallback(Int16 message, Int16 dialogId, Int16 item,
                                       DGUserData userData, DGMessageData messageData);
Int16 SosiImportResultsDialogCallback(Int16 message, Int16 dialogId, Int16 item,
                                      DGUserData userData, DGMessageData messageData);
