// The user-interface part of the service table: alerts and the dialog
// manager. The add-on reaches it through the functions of DG.h.
#pragma once

#include "DG.h"
#include "HostTable.h"

struct HostInterfaceTable {
    Int16 (*alert)(Int16 alertType, const GS::UniString& title, const GS::UniString& largeText,
                   const GS::UniString& smallText, const GS::UniString& button1,
                   const GS::UniString& button2, const GS::UniString& button3);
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
    void (*listInsertRow)(Int16 dialogId, Int16 item, Int16 row);
    Int16 (*listGetRowCount)(Int16 dialogId, Int16 item);
    void (*listSetRowText)(Int16 dialogId, Int16 item, Int16 row, Int16 tab,
                           const GS::UniString& text);
    void (*listSetRowIcon)(Int16 dialogId, Int16 item, Int16 row, Int16 tab, Int32 iconId);
    Int16 (*listGetSelected)(Int16 dialogId, Int16 item);
    void (*listSelectRow)(Int16 dialogId, Int16 item, Int16 row);
    bool (*folderDialog)(const GS::UniString& title, GS::UniString* folderPath);
};
