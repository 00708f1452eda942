// Host dialog manager: alerts and modal dialogs with their items, as the
// add-on uses them. Items are numbered from 1; list rows from 1.
#pragma once

#include <cstdint>

#include "GSRoot.h"
#include "GSString.h"
#include "HostResources.h"
#include "IOFiles.h"

namespace GS {
template <typename T>
class Array;
}

typedef intptr_t DGUserData;
typedef intptr_t DGMessageData;

// Messages the dialog manager sends to a dialog's callback.
constexpr Int16 DG_MSG_INIT = 1;     // the dialog opened; no item
constexpr Int16 DG_MSG_CLOSE = 3;    // the dialog closes; item: the one that closed it
constexpr Int16 DG_MSG_CLICK = 4;    // item was clicked; a non-zero answer closes with it
constexpr Int16 DG_MSG_CHANGE = 6;   // the value of item changed
constexpr Int16 DG_MSG_TRACK = 7;    // a user control is being changed
constexpr Int16 DG_MSG_GROW = 13;    // the dialog was resized; data: DGResizeData
constexpr Int16 DG_MSG_UPDATE = 16;  // a user item or owner-drawn list cell must be drawn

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

// The host's file-type manager: registers a file type under the manager's
// name (type name, extension without the dot, creator and file type codes,
// icon resource) in its root group and answers the type's identifier; 0 when
// it cannot. The same type registered again keeps its identifier.
UInt32 FTMRegisterFileType(const GS::UniString& managerName, const GS::UniString& typeName,
                           const GS::UniString& extension, UInt32 creator, UInt32 fileType,
                           Int32 iconId);

// The host's file dialogs: open one file, open several files, save.
enum DGFileDialogType : Int32 { DG_OpenFile = 0, DG_OpenMultiFile = 1, DG_SaveFile = 4 };

struct DGFileDialogRequest {
    Int32 type = DG_OpenFile;
    GS::UniString title;                // empty: the host's own
    const UInt32* fileTypes = nullptr;  // one filter each, in order
    Int32 fileTypeCount = 0;
    const IO::Location* folder = nullptr;     // none: the host's choice
    const GS::UniString* fileName = nullptr;  // save: the proposed name
};

// True with the chosen files (one, except for DG_OpenMultiFile) in the
// dialog's order and, when asked, the number of the chosen filter; false,
// outputs untouched, when the user cancelled.
bool DGRunFileDialog(const DGFileDialogRequest& request, GS::Array<IO::Location>* files,
                     Int32* filter);

// Runs the modal dialog of the layout resourceId in module; the callback gets
// the layout number as its dialog id. Returns the item that closed it, or 0
// when the dialog could not be opened. The dialog's own calls below never
// send a message; only the user's actions do.
Int16 DGModalDialog(GSResModule module, Int32 resourceId, GSResModule iconModule,
                    DGDialogCallback callback, DGUserData userData);

// Ends the modal dialog from inside one of its handlers; DGModalDialog then
// returns 0.
void DGAbortModalDialog(Int16 dialogId);

void DGSetDialogTitle(Int16 dialogId, const GS::UniString& title);
void DGSetDialogClientSize(Int16 dialogId, Int32 width, Int32 height, Int32 fixPoint, bool redraw);
void DGSetDialogClientPosition(Int16 dialogId, Int32 fixPoint, Int32 x, Int32 y);
void DGGetDialogClientPosition(Int16 dialogId, Int32 fixPoint, Int32 unit, Int32* x, Int32* y);
void DGSetItemText(Int16 dialogId, Int16 item, const GS::UniString& text);
GS::UniString DGGetItemText(Int16 dialogId, Int16 item);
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
// Row 0 leaves no row selected.
void DGListSelectRow(Int16 dialogId, Int16 item, Int16 row);

// Values: integer edits, check boxes and radio buttons (0 or 1; setting a
// radio to 1 clears the others of its group), popups (the selected entry,
// from 1), user controls (the attribute index). Edits hold their values
// within their limits.
void DGSetItemValLong(Int16 dialogId, Int16 item, Int32 value);
Int32 DGGetItemValLong(Int16 dialogId, Int16 item);
// Real, length and angle edits.
void DGSetItemValDouble(Int16 dialogId, Int16 item, double value);
double DGGetItemValDouble(Int16 dialogId, Int16 item);
void DGSetItemMinDouble(Int16 dialogId, Int16 item, double value);
void DGSetItemMaxDouble(Int16 dialogId, Int16 item, double value);

void DGEnableItem(Int16 dialogId, Int16 item);
void DGDisableItem(Int16 dialogId, Int16 item);
void DGShowItem(Int16 dialogId, Int16 item);
void DGHideItem(Int16 dialogId, Int16 item);

namespace DG {

// An image or icon of a module's resources, named by its number.
class Image {
public:
    Image(GSResModule module, Int32 resourceId) : module(module), resourceId(resourceId) {}
    GSResModule GetModule() const { return module; }
    Int32 GetResourceId() const { return resourceId; }

private:
    GSResModule module;
    Int32 resourceId;
};

class Icon : public Image {
public:
    using Image::Image;
};

}  // namespace DG

void DGSetItemImage(Int16 dialogId, Int16 item, const DG::Image& image);

// Popups: entries from 1; a separator is an entry that cannot be selected.
void DGPopUpInsertItem(Int16 dialogId, Int16 item, Int16 position);  // DG_LIST_BOTTOM appends
void DGPopUpInsertSeparator(Int16 dialogId, Int16 item, Int16 position);
void DGPopUpSetItemText(Int16 dialogId, Int16 item, Int16 entry, const GS::UniString& text);
void DGPopUpDeleteItem(Int16 dialogId, Int16 item, Int16 entry);  // DG_ALL_ITEMS: every entry
Int16 DGPopUpGetItemCount(Int16 dialogId, Int16 item);
void DGPopUpSelectItem(Int16 dialogId, Int16 item, Int16 entry);
Int16 DGPopUpGetSelected(Int16 dialogId, Int16 item);

constexpr Int16 DG_LIST_BOTTOM = -1;
constexpr Int16 DG_ALL_ITEMS = 0;

// List cells that the dialog draws itself on DG_MSG_UPDATE.
void DGListSetTabFieldOwnerDrawFlag(Int16 dialogId, Int16 item, Int16 tab, bool ownerDrawn);
void DGListSetTabItemIcon(Int16 dialogId, Int16 item, Int16 row, Int16 tab, const DG::Icon& icon);
// A value the dialog keeps with a row; 0 until set.
void DGListSetItemUserData(Int16 dialogId, Int16 item, Int16 row, DGUserData value);
DGUserData DGListGetItemUserData(Int16 dialogId, Int16 item, Int16 row);
// Shows the edit or user control on the tab field of the list's selected
// row, where it edits that cell; item 0 removes the one placed there.
void DGListSetDialItemOnTabField(Int16 dialogId, Int16 list, Int16 tab, Int16 item);

// Message data of DG_MSG_CLICK on a list: the row clicked and the horizontal
// position of the click in the list's pixels.
struct DGListClickData {
    Int16 row;
    Int16 x;
};

// The dialog id of a page of a tab control (pages from 1); 0 when it has none.
// Messages of the page's items reach the dialog's callback with that id.
Int16 DGTabControlGetTabPageId(Int16 dialogId, Int16 item, Int16 page);

// Modifier keys held during a mouse action.
constexpr UInt32 DG_MOD_SHIFT = 1;
constexpr UInt32 DG_MOD_CTRL = 2;
constexpr UInt32 DG_MOD_ALT = 4;

// Where the user's current mouse action in a dialog happens (client pixels)
// and the modifier keys held with it.
struct DGMousePosData {
    Int16 dialogId;
    Int16 item;
    Int32 x;
    Int32 y;
    UInt32 modifiers;
};

// False, the record cleared, when the dialog is not open.
bool DGGetMousePosition(Int16 dialogId, DGMousePosData* data);

// The dialog manager forgets the positions and sizes it remembered for
// dialogs, so the next ones open where their layouts say.
void DGResetDialogRectangles();

// Message data of DG_MSG_UPDATE for a user item: its drawing context and its
// rectangle in the dialog.
struct DGUserUpdateData {
    Int16 dialogID;
    Int16 itemID;
    void* drawContext;
    Int16 left, top, right, bottom;
};

// Message data of DG_MSG_UPDATE for an owner-drawn list cell: row and tab
// field, the drawing context and the cell's rectangle in the list.
struct DGListUpdateData {
    Int16 dialogID;
    Int16 itemID;
    Int16 listItem;
    Int16 tabFieldIndex;
    void* drawContext;
    Int16 left, top, right, bottom;
};

// Message data of DG_MSG_GROW.
constexpr Int16 DG_GROW_RESIZE = 2;
struct DGResizeData {
    Int16 subMessage;
    Int16 sizeChanged;
    Int16 hGrow;
    Int16 vGrow;
};

// The host's colour chooser; components 0 to 65535. 1 with the colour chosen
// when the user confirmed, 0 with the colour untouched when cancelled.
struct GS_RGBColor {
    UInt16 red;
    UInt16 green;
    UInt16 blue;
};
Int16 DGGetColor(const GS::UniString& title, GS_RGBColor* color);

// The text colour and the style (DG_IS_... flags) of a list row.
void DGListSetItemColor(Int16 dialogId, Int16 item, Int16 row, const GS_RGBColor& color);
void DGListSetItemStyle(Int16 dialogId, Int16 item, Int16 row, Int16 style);
// The background colour of a list row; white until set.
void DGListSetItemBackgroundColor(Int16 dialogId, Int16 item, Int16 row, const GS_RGBColor& color);

// On a resize: an item moves by (h, v) pixels, or grows by them.
void DGMoveItem(Int16 dialogId, Int16 item, Int16 hDisp, Int16 vDisp);
void DGGrowItem(Int16 dialogId, Int16 item, Int16 hGrow, Int16 vGrow);

// Numbers as the host shows them: an integer, or a length (metres) in the
// working unit with its decimals and decimal mark.
constexpr Int16 DG_NUMBER_LENGTH = 6;
constexpr Int16 DG_NUMBER_INTEGER = 9;
// A plain number (not a length) with the decimals added to this format, in
// the working unit's decimal mark and without grouping.
constexpr Int16 DG_NUMBER_PRECISION = 0x100;
GS::UniString DGDoubleToString(double value, Int16 format);
GS::UniString DGLongToString(Int32 value, Int16 format);

// Modeless dialogs (palettes). They take the same messages as modal dialogs;
// the dialog manager picks their ids, sends DG_MSG_INIT while creating them
// and DG_MSG_CLOSE when they close, and DG_MSG_UPDATE for a user item when
// it is redrawn while the dialog is shown. Item 0 stands for the whole
// dialog where an item call takes it.
constexpr Int16 DG_MSG_NULL = 0;  // sent now and then to every modeless dialog
// Creates the dialog of the layout, shown when visible is 1; its id, or 0
// when it could not be created.
Int16 DGModelessInit(GSResModule module, Int32 resourceId, GSResModule iconModule,
                     DGDialogCallback callback, DGUserData userData, Int32 visible);
void DGModelessClose(Int16 dialogId);
bool DGIsDialogOpen(Int16 dialogId);
constexpr Int32 DG_DO_NOT_ACTIVATE = 0;
void DGShowModelessDialog(Int16 dialogId, Int32 activate);
void DGHideModelessDialog(Int16 dialogId);
bool DGIsModelessDialogVisible(Int16 dialogId);
void DGGetDialogClientSize(Int16 dialogId, Int32 unit, Int32* width, Int32* height);
void DGSetDialogFramePosition(Int16 dialogId, Int32 x, Int32 y);
// Enables or disables an item, or with item 0 the whole dialog.
void DGSetItemEnable(Int16 dialogId, Int16 item, bool enable);
// Redraws every item of the dialog.
void DGRedrawDialog(Int16 dialogId);
// The item's tooltip becomes entry helpIndex (from 1) of its help resource.
void DGSetItemHelpIndex(Int16 dialogId, Int16 item, Int16 helpIndex);
// Switches the optional messages of the dialog (message 0: all of them).
void DGEnableMessage(Int16 dialogId, Int16 item, Int16 message, bool enable);
