// Host dialog manager: alerts and modal dialogs with their items, as the
// add-on uses them. Items are numbered from 1; list rows from 1.
#pragma once

#include <cstdint>

#include "GSRoot.h"
#include "GSString.h"
#include "HostResources.h"
#include "IOFiles.h"

typedef intptr_t DGUserData;
typedef intptr_t DGMessageData;

// Messages the dialog manager sends to a dialog's callback.
constexpr Int16 DG_MSG_INIT = 1;    // the dialog opened; no item
constexpr Int16 DG_MSG_CLOSE = 3;   // the dialog closes; item: the one that closed it
constexpr Int16 DG_MSG_CLICK = 4;   // item was clicked; a non-zero answer closes with it
constexpr Int16 DG_MSG_CHANGE = 6;  // the value of item changed

// The item argument of DGSetFocus that leaves no item focused.
constexpr Int16 DG_NO_ITEM = -1;

typedef Int16 (*DGDialogCallback)(Int16 message, Int16 dialogId, Int16 item, DGUserData userData,
                                  DGMessageData messageData);

// A modal alert with up to three buttons (empty texts are left out; with
// none the host shows one button of its own). Returns the number of the
// button pressed, from 1, or 0 when no alert could be shown.
Int16 DGAlert(Int16 alertType, const GS::UniString& title, const GS::UniString& largeText,
              const GS::UniString& smallText, const GS::UniString& button1,
              const GS::UniString& button2 = GS::UniString(),
              const GS::UniString& button3 = GS::UniString());

// The host's folder chooser, titled when title is not empty. True with the
// chosen folder when the user confirmed; false, folder untouched, when the
// user cancelled.
bool DGFolderDialog(const GS::UniString& title, IO::Location* folder);

// Runs the modal dialog of the layout resourceId in module; the callback gets
// the layout number as its dialog id. Returns the item that closed it, or 0
// when the dialog could not be opened.
Int16 DGModalDialog(GSResModule module, Int32 resourceId, GSResModule iconModule,
                    DGDialogCallback callback, DGUserData userData);

void DGSetDialogTitle(Int16 dialogId, const GS::UniString& title);
void DGSetDialogClientSize(Int16 dialogId, Int32 width, Int32 height, Int32 fixPoint, bool redraw);
void DGSetItemText(Int16 dialogId, Int16 item, const GS::UniString& text);
void DGSetFocus(Int16 dialogId, Int16 item);
void DGRedrawItem(Int16 dialogId, Int16 item);
// Drawing of an item is switched off while it is filled, then on again.
void DGDisableDraw(Int16 dialogId, Int16 item);
void DGEnableDraw(Int16 dialogId, Int16 item);

// List items. Rows have tab fields (from 1) holding a text and an icon.
void DGListSetTabFieldCount(Int16 dialogId, Int16 item, Int16 count);
void DGListSetTabField(Int16 dialogId, Int16 item, Int16 tab, Int16 left, Int16 right);
void DGListSetRowHeight(Int16 dialogId, Int16 item, Int16 height);
void DGListDeleteAllRows(Int16 dialogId, Int16 item);
// Inserts an empty row before row; 0, or any row past the last, appends.
void DGListInsertRow(Int16 dialogId, Int16 item, Int16 row);
Int16 DGListGetRowCount(Int16 dialogId, Int16 item);
void DGListSetRowText(Int16 dialogId, Int16 item, Int16 row, Int16 tab, const GS::UniString& text);
// iconId: an image of the dialog's icon module.
void DGListSetRowIcon(Int16 dialogId, Int16 item, Int16 row, Int16 tab, Int32 iconId);
// The selected row, 0 when none.
Int16 DGListGetSelected(Int16 dialogId, Int16 item);
void DGListSelectRow(Int16 dialogId, Int16 item, Int16 row);
