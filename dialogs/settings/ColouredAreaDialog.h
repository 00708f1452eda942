// The settings dialog of the coloured areas: the object-wide settings (2D
// display, area numbers, distance above the terrain, arc resolution, layer,
// ID text) and, when the caller hands over the areas, a table whose rows the
// user edits in place and marks in a delete column.
#pragma once

#include "DG.h"
#include "dialogs/framework/DialogFramework.h"
#include "foundation/TQ_List.h"
#include "params/ArrayTransfers.h"
#include "params/SettingsRecords.h"

constexpr Int32 kPaintSettingsDialogId = 32562;

// Change flags by field id of the paint record: show 2D, layer, ID text,
// distance, resolution, show ID.
constexpr UInt16 kPaintFieldCount = PaintSettings::kFieldCount;

// One row of the area table.
struct PaintAttrs {
    Int32 number = 0;  // from 1
    UInt16 material = 0;
    Int32 fill = 0;
    UInt16 pen = 0;
    UInt16 fillPen = 0;
    UInt16 backgroundPen = 0;  // 0: no background
    double levelDifference = 0.0;
};

struct PaintDialogData {
    DialogDataHeader header;
    PaintSettings* settings = nullptr;  // only the read-back writes it
    UInt8 changed[kPaintFieldCount] = {};
    PaintSettings working;
    TQ_List<PaintAttrs> rows;
    // The areas that existed before the command; rows after them are new
    // areas, which cannot be marked. Null: every row is an existing area.
    const Int32* existingCount = nullptr;
    UInt8 areasEditable = 0;
    TQ_List<PaintInfo> areas;
    UInt16 lastMaterial = 0;  // of the last area: the default for new ones
    double lastOffset = 0.0;
    // One per area, as the caller filled them; OK hands back each row's
    // delete mark.
    TQ_List<bool> marks;
};

// Edits *settings and, with areasEditable, the areas and marks of data;
// true when OK closed the dialog. The record then holds the confirmed
// values that changed, each with its flag set; Cancel leaves the record,
// the areas and the marks alone.
bool RunPaintSettingsDialog(PaintDialogData& data, PaintSettings* settings);

Int16 PaintSettingsDialogCallback(Int16 message, Int16 dialogId, Int16 item, DGUserData userData,
                                  DGMessageData messageData);
