// The small dialogs of the SOSI tools: the step choice of the SOSI button
// (an independent worksheet, terrain survey data or GDL objects) and the
// coordinate locator's real-world coordinates and 2D symbol.
#pragma once

#include "DG.h"
#include "GSRoot.h"
#include "foundation/TQ_String.h"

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

// The coordinate locator's parameters, as its tool reads and writes them.
struct SosiLocatorData {
    double x = 0.0;  // real-world coordinates, metres
    double y = 0.0;
    double z = 0.0;
    double markerSize = 0.0;  // millimetres
    TQ_String font;
    Int16 markerPen = 0;
    double fontSize = 0.0;  // millimetres
    Int16 textPen = 0;
    // "normale", "grassetto", "corsivo" or "grassetto e corsivo".
    TQ_String style;
};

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
