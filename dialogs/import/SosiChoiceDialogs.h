// The small dialogs of the SOSI tools: the step choice of the SOSI button
// (an independent worksheet, terrain survey data or GDL objects) and the
// coordinate locator's real-world coordinates and 2D symbol.
#pragma once

#include "DG.h"
#include "GSRoot.h"
#include "params/SosiLocatorRecord.h"

constexpr Int32 kSosiImportChoiceDialogId = 32538;
constexpr Int32 kSosiLocatorDialogId = 32541;

struct SosiImportChoiceDialogData {
    UInt16 dialogId = 0;
    // 1 terrain survey, 2 GDL objects, 3 independent worksheet: the import
    // mode plus one.
    Int16 choice = 1;
};

// True when one of the three step buttons closed the dialog; the choice is
// then in the data. Cancel leaves it.
bool RunSosiImportChoiceDialog(SosiImportChoiceDialogData& data);

struct CoordinateLocatorDialogData {
    UInt16 dialogId = 0;
    SosiLocatorData* locator = nullptr;
};

// True on OK, when the record holds what the dialog shows; Cancel leaves it.
// A style other than the first three opens as bold and italic.
bool RunCoordinateLocatorDialog(CoordinateLocatorDialogData& data, SosiLocatorData& locator);

Int16 SosiImportChoiceDialogCallback(Int16 message, Int16 dialogId, Int16 item, DGUserData userData,
                                     DGMessageData messageData);
Int16 CoordinateLocatorDialogCallback(Int16 message, Int16 dialogId, Int16 item,
                                      DGUserData userData, DGMessageData messageData);
