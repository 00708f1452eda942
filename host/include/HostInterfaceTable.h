// The user-interface part of the service table: alerts and the dialog
// manager. The add-on reaches it through the functions of DG.h.
#pragma once

#include "DG.h"
#include "DGDrawing.h"
#include "HostTable.h"

// Carries alerts, dialogs, their items and drawing to the host. Dialogs and items are addressed by
// number, not by object, so the same item calls serve different dialogs. Text goes in by reference
// and comes back through pointers to strings the caller owns. Many setters return nothing, so a
// caller gets no error code from them. As in the other tables, the order of the slots is part of
// the agreement with the host.
struct HostInterfaceTable {
    Int16 (*alert)(Int16 alertType, const GS::UniString& title, const GS::UniString& largeText,
                   const GS::UniString& smallText, const GS::UniString& button1,
                   const GS::UniString& button2, const GS::UniString& button3);
    // The layout and the icon may come from different modules, hence two module arguments.
    Int16 (*modalDialog)(GSResModule module, Int32 resourceId, GSResModule iconModule,
                         DGDialogCallback callback, DGUserData userData);
    void (*setDialogTitle)(Int16 dialogId, const GS::UniString& title);
    void (*setDialogClientSize)(Int16 dialogId, Int32 width, Int32 height, Int32 fixPoint,
                                bool redraw);
    void (*setItemText)(Int16 dialogId, Int16 item, const GS::UniString& text);
    void (*setFocus)(Int16 dialogId, Int16 item);
    void (*redrawItem)(Int16 dialogId, Int16 item);
    void (*setDraw)(Int16 dialogId, Int16 item, bool enabled);
    void (*listSetTabFieldCount)(Int16 dialogId, Int16 item, Int16 count);
    void (*listSetTabField)(Int16 dialogId, Int16 item, Int16 tab, Int16 left, Int16 right);
    void (*listSetRowHeight)(Int16 dialogId, Int16 item, Int16 height);
    void (*listDeleteAllRows)(Int16 dialogId, Int16 item);
    // Takes only a position; the content follows through listSetRowText and listSetRowIcon, one
    // tab at a time. A row with text in three tabs takes one insert and three text calls.
    void (*listInsertRow)(Int16 dialogId, Int16 item, Int16 row);
    // Rows are counted and addressed as Int16, so 32767 is the highest row number these calls can
    // express.
    Int16 (*listGetRowCount)(Int16 dialogId, Int16 item);
    void (*listSetRowText)(Int16 dialogId, Int16 item, Int16 row, Int16 tab,
                           const GS::UniString& text);
    void (*listSetRowIcon)(Int16 dialogId, Int16 item, Int16 row, Int16 tab, Int32 iconId);
    Int16 (*listGetSelected)(Int16 dialogId, Int16 item);
    void (*listSelectRow)(Int16 dialogId, Int16 item, Int16 row);
    bool (*folderDialog)(const GS::UniString& title, GS::UniString* folderPath);

    void (*setDialogClientPosition)(Int16 dialogId, Int32 fixPoint, Int32 x, Int32 y);
    // Takes a unit for the returned coordinates, while setDialogClientPosition has no such
    // argument.
    void (*getDialogClientPosition)(Int16 dialogId, Int32 fixPoint, Int32 unit, Int32* x, Int32* y);
    void (*getItemText)(Int16 dialogId, Int16 item, GS::UniString* text);
    void (*setItemValLong)(Int16 dialogId, Int16 item, Int32 value);
    Int32 (*getItemValLong)(Int16 dialogId, Int16 item);
    void (*setItemValDouble)(Int16 dialogId, Int16 item, double value);
    double (*getItemValDouble)(Int16 dialogId, Int16 item);
    // Serves both bounds: maximum true sets the upper one, false the lower. A double holds every
    // Int32 exactly, so integer limits lose nothing on the way.
    void (*setItemLimit)(Int16 dialogId, Int16 item, bool maximum, double value);
    // state: 0 enable, 1 disable, 2 show, 3 hide
    void (*setItemState)(Int16 dialogId, Int16 item, Int32 state);
    void (*setItemImage)(Int16 dialogId, Int16 item, GSResModule module, Int32 imageId);
    // Passes no text; the wording of a new entry is set separately with popUpSetItemText.
    void (*popUpInsert)(Int16 dialogId, Int16 item, Int16 position, bool separator);
    void (*popUpSetItemText)(Int16 dialogId, Int16 item, Int16 entry, const GS::UniString& text);
    void (*popUpDelete)(Int16 dialogId, Int16 item, Int16 entry);
    Int16 (*popUpGetItemCount)(Int16 dialogId, Int16 item);
    // The contents of an owner-drawn field come from the add-on's drawing commands, sent through
    // the draw slot with a list context kind.
    void (*listSetTabFieldOwnerDraw)(Int16 dialogId, Int16 item, Int16 tab, bool ownerDrawn);
    // Ties a caller's value to a row, so that a row number can be led back to the data behind it
    // with listGetItemUserData.
    void (*listSetItemUserData)(Int16 dialogId, Int16 item, Int16 row, DGUserData value);
    DGUserData (*listGetItemUserData)(Int16 dialogId, Int16 item, Int16 row);
    Int16 (*tabControlGetPageId)(Int16 dialogId, Int16 item, Int16 page);
    Int16 (*getColor)(const GS::UniString& title, GS_RGBColor* color);
    // integer: DGLongToString (value whole), else DGDoubleToString.
    void (*numberToString)(double value, Int16 format, bool integer, GS::UniString* text);
    // The code gives the five untyped pointers their meaning, so the compiler cannot catch a wrong
    // type or order.
    GSErrCode (*interfaceRequest)(UInt32 code, void* par1, void* par2, void* par3, void* par4,
                                  void* par5);
    // Channels are 16 bits wide here, while the colour commands of DGDrawCommand carry 8-bit ones;
    // values need scaling between the two.
    void (*ucSetColor)(Int16 dialogId, Int16 item, Int16 colorCode, UInt16 red, UInt16 green,
                       UInt16 blue);
    // control: 257 or 261
    void (*ucSetStyle)(Int16 dialogId, Int16 item, Int32 control, Int32 style);
    // The single path for all drawing operations: op selects which fields of the command count. A
    // FrameRect with values 10, 20, 110, 60 spans 100 by 40 pixels.
    void (*draw)(void* drawContext, Int32 contextKind, const DGDrawCommand* command);
    // Asks the host because NativeContext stores only the draw context and its kind, not a pen
    // position.
    bool (*getPenPosition)(void* drawContext, float* x, float* y);
    bool (*getMousePosition)(Int16 dialogId, DGMousePosData* data);
    // Takes no dialog number, so the call cannot be limited to one dialog.
    void (*resetDialogRectangles)();
    // item 0: the item placed on the tab field goes
    void (*listSetDialItemOnTabField)(Int16 dialogId, Int16 list, Int16 tab, Int16 item);
    void (*abortModalDialog)(Int16 dialogId);
    // Returns a UInt32 and not a GSErrCode, so the result must not be tested against NoError.
    UInt32 (*registerFileType)(const GS::UniString& managerName, const GS::UniString& typeName,
                               const GS::UniString& extension, UInt32 creator, UInt32 fileType,
                               Int32 iconId);
    // true with the chosen files' paths and the filter, false when cancelled
    bool (*fileDialog)(const DGFileDialogRequest& request, GS::Array<GS::UniString>* paths,
                       Int32* filter);
    // a row's text colour (null: unchanged) and style (-1: unchanged)
    void (*listSetItemLook)(Int16 dialogId, Int16 item, Int16 row, const GS_RGBColor* color,
                            Int16 style);
    // The colour is a reference, so there is no null to mean unchanged as in listSetItemLook.
    void (*listSetItemBackground)(Int16 dialogId, Int16 item, Int16 row, const GS_RGBColor& color);
    // an item's rectangle moved by (dx, dy) and grown by (dw, dh)
    void (*moveGrowItem)(Int16 dialogId, Int16 item, Int16 dx, Int16 dy, Int16 dw, Int16 dh);
};
