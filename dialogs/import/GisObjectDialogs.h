// The choice of the GIS object a shapefile's entities become: a new object
// from chosen columns, an existing one, or an existing one with its
// parameters associated with columns; and the naming of a new object.
#pragma once

#include <vector>

#include "DG.h"
#include "GSRoot.h"
#include "dialogs/import/ShapefileImportDialogs.h"
#include "dialogs/framework/DialogFramework.h"
#include "foundation/ModuleGlobal.h"
#include "foundation/TQ_List.h"
#include "foundation/TQ_String.h"
#include "import/gis/GisObjectPart.h"

constexpr Int32 kGisObjectSelectionDialogId = 32533;
constexpr Int32 kNameNewObjectDialogId = 32534;

struct GisObjectSelectionDialogData {
    DialogDataHeader header;
    ShpImportOptions* options = nullptr;
    // Row r (from 0) of the column list shows column fieldOrder[r]; the
    // columns themselves keep the table's order.
    std::vector<Int32> fieldOrder;
    // The column shown for each entry of gShpParamList in the association
    // list; empty: none.
    std::vector<TQ_String> associations;
    // The column names of the hidden popups (decimals, integers, texts),
    // after their first entry "----".
    std::vector<TQ_String> popupFields[3];
};

struct NameNewObjectDialogData {
    DialogDataHeader header;
    TQ_String name;
};

// True when OK closed it: objectMode and objectIndex are then in the options,
// the column marks in the field list and, in mode 3, each parameter's column
// in gShpParamList.
bool RunGisObjectSelectionDialog(GisObjectSelectionDialogData& data, ShpImportOptions& options);
// True when OK closed it with a usable name, which is then in the data.
bool RunNameNewObjectDialog(NameNewObjectDialogData& data);

// gShpParamList from the parameters of the named GIS object; empty when it
// cannot be found.
void LoadGisObjectParams(const TQ_String& name);

void FillDbfFieldList(GisObjectSelectionDialogData& data);
void FillGisParamList(GisObjectSelectionDialogData& data);
void FillAssociationList(GisObjectSelectionDialogData& data);
// mode 1 marked columns first, 2 by name, 3 texts, integers, then decimals;
// reorders the list's rows only.
void SortDbfFieldList(GisObjectSelectionDialogData& data, Int16 mode);
// Whether a library part of that type has the file-name part of the text as
// its name.
bool LibPartNameExists(const TQ_String& text, Int32 libPartType);
// A name that can become a file in the library folder: not empty, no path
// separators, no "..", no control characters, not too long.
bool IsSafeObjectName(const TQ_String& name);

Int16 GisObjectSelectionDialogCallback(Int16 message, Int16 dialogId, Int16 item,
                                       DGUserData userData, DGMessageData messageData);
Int16 NameNewObjectDialogCallback(Int16 message, Int16 dialogId, Int16 item, DGUserData userData,
                                  DGMessageData messageData);
