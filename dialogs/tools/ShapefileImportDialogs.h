// The dialogs of the shapefile import: the choice between terrain survey and
// GIS objects, and the two results dialogs (GIS and terrain) sharing one tab
// page with the counts, the offset and the import area.
#pragma once

#include "DG.h"
#include "GSRoot.h"
#include "dialogs/settings/DialogFramework.h"
#include "foundation/TQ_List.h"
#include "foundation/TQ_String.h"

constexpr Int32 kShapefileChoiceDialogId = 32530;
constexpr Int32 kShapefileGisResultsDialogId = 32571;
constexpr Int32 kShapefileTerrainResultsDialogId = 32572;
constexpr Int32 kShapefileResultsPageId = 32573;

// One column of the attribute table, in file order.
struct DBFFieldData {
    TQ_String name;
    // 1 text (any type but 'N'); 0 'N' without decimals; negative: 'N' with
    // that many decimals, negated.
    Int16 kind = 1;
    Int16 length = 0;
    bool selected = false;  // picked to become a parameter of a new GIS object
};

// What the results and GIS object dialogs show and edit. Coordinates are
// absolute, in the file's units.
struct ShpImportOptions {
    TQ_List<TQ_String> existingObjects;    // GIS objects of the loaded libraries, sorted
    TQ_List<TQ_String> compatibleObjects;  // "none of these", then objects taking every column
    TQ_List<DBFFieldData>* fieldList = nullptr;
    // Index into compatibleObjects after the results dialog (0: none of
    // these), into existingObjects after the selection dialog.
    Int32 objectIndex = 0;
    UInt32 shapeCount = 0;
    UInt32 importableCount = 0;
    UInt32 toCorrectCount = 0;
    double dataXMin = 0.0, dataYMin = 0.0, dataXMax = 0.0, dataYMax = 0.0;
    bool limitedImport = false;
    double areaXMin = 0.0, areaYMin = 0.0, areaXMax = 0.0, areaYMax = 0.0;
    double minDistance = 0.0;  // polyline node minimum distance
    bool heightFromTable = false;
    Int32 heightColumn = -1;  // index into *fieldList; -1: none
    Int32 objectMode = 1;     // 1 new GIS object, 2 existing, 3 existing with association
    bool withContours = false;
    bool verticalThinning = false;
    double offsetX = 0.0, offsetY = 0.0;
};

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
Int16 ShapefileResultsDialogCallback(Int16 message, Int16 dialogId, Int16 item, DGUserData userData,
                                     DGMessageData messageData);
