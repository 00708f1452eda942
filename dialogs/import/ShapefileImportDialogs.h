// The dialogs of the shapefile import: the choice between terrain survey and
// GIS objects, and the two results dialogs (GIS and terrain) sharing one tab
// page with the counts, the offset and the import area.
#pragma once

#include "DG.h"
#include "GSRoot.h"
#include "dialogs/framework/DialogFramework.h"
#include "foundation/TQ_List.h"
#include "foundation/TQ_String.h"
#include "import/shapefile/DbaseReader.h"
#include "import/shapefile/ShapeData.h"

constexpr Int32 kShapefileChoiceDialogId = 32530;
constexpr Int32 kShapefileGisResultsDialogId = 32571;
constexpr Int32 kShapefileTerrainResultsDialogId = 32572;
constexpr Int32 kShapefileResultsPageId = 32573;

struct ShapefileChoiceDialogData {
    UInt16 dialogId = 0;
    UInt16 choice = 1;  // 1 terrain surveys, 2 GIS objects
};

struct ShapefileResultsDialogData {
    DialogDataHeader header;
    UInt16 tabPageId = 0;  // the open tab page's dialog id, else 0
    ShpImportOptions* options = nullptr;
    ShpImportOptions* pageOptions = nullptr;
    TQ_List<TQ_String> offeredFields;  // numeric columns with decimals, or "----"
};

// True when a large button confirmed; the choice is then in the data.
bool RunShapefileImportChoiceDialog(ShapefileChoiceDialogData& data);
// True when OK closed the dialog; the choices are then in the options. The
// tab page writes the offset and the import area while the dialog is open.
bool RunShapefileGisResultsDialog(ShapefileResultsDialogData& data, ShpImportOptions& options);
bool RunShapefileTerrainResultsDialog(ShapefileResultsDialogData& data, ShpImportOptions& options);

// The names of the numeric columns with decimals, or the single "----".
void BuildOfferedFields(ShapefileResultsDialogData& data);
// The tab page's items from the options, its extents relative to the offset,
// and the options from its items.
void FillShpResultsTabPage(ShapefileResultsDialogData& data);
void SetShpExtentItems(ShapefileResultsDialogData& data);
void ReadShpResultsTabPage(ShapefileResultsDialogData& data);

Int16 ShapefileChoiceDialogCallback(Int16 message, Int16 dialogId, Int16 item, DGUserData userData,
                                    DGMessageData messageData);
Int16 ShapefileGisResultsDialogCallback(Int16 message, Int16 dialogId, Int16 item,
                                        DGUserData userData, DGMessageData messageData);
Int16 ShapefileTerrainResultsDialogCallback(Int16 message, Int16 dialogId, Int16 item,
                                            DGUserData userData, DGMessageData messageData);
