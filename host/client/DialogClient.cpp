// The add-on's side of the host's dialog manager: each call goes through the
// interface table; without one nothing is shown and the answers are empty.

#include "APIInterface.h"
#include "HostInterfaceTable.h"
#include "UC.h"

namespace {

// Fetched anew by each wrapper rather than kept, so a table that appears or goes away between two
// calls is noticed. Null covers both an absent service table and an absent interface part.
const HostInterfaceTable* Ui()
{
    const HostServiceTable* table = HostTableOrNull();
    return table != nullptr ? table->ui : nullptr;
}

}  // namespace

// Without a table the answer is 0 and no button was pressed, so callers have to treat 0 as a case
// of its own.
Int16 DGAlert(Int16 alertType, const GS::UniString& title, const GS::UniString& largeText,
              const GS::UniString& smallText, const GS::UniString& button1,
              const GS::UniString& button2, const GS::UniString& button3)
{
    const HostInterfaceTable* ui = Ui();
    return ui != nullptr
               ? ui->alert(alertType, title, largeText, smallText, button1, button2, button3)
               : Int16(0);
}

// A null callback is turned down here with 0, the same answer as for an absent table, and the host
// is not called.
Int16 DGModalDialog(GSResModule module, Int32 resourceId, GSResModule iconModule,
                    DGDialogCallback callback, DGUserData userData)
{
    const HostInterfaceTable* ui = Ui();
    if (ui == nullptr || callback == nullptr) return 0;
    return ui->modalDialog(module, resourceId, iconModule, callback, userData);
}

void DGAbortModalDialog(Int16 dialogId)
{
    if (const HostInterfaceTable* ui = Ui()) ui->abortModalDialog(dialogId);
}

void DGSetDialogTitle(Int16 dialogId, const GS::UniString& title)
{
    if (const HostInterfaceTable* ui = Ui()) ui->setDialogTitle(dialogId, title);
}

void DGSetDialogClientSize(Int16 dialogId, Int32 width, Int32 height, Int32 fixPoint, bool redraw)
{
    if (const HostInterfaceTable* ui = Ui())
        ui->setDialogClientSize(dialogId, width, height, fixPoint, redraw);
}

void DGSetItemText(Int16 dialogId, Int16 item, const GS::UniString& text)
{
    if (const HostInterfaceTable* ui = Ui()) ui->setItemText(dialogId, item, text);
}

void DGSetFocus(Int16 dialogId, Int16 item)
{
    if (const HostInterfaceTable* ui = Ui()) ui->setFocus(dialogId, item);
}

void DGRedrawItem(Int16 dialogId, Int16 item)
{
    if (const HostInterfaceTable* ui = Ui()) ui->redrawItem(dialogId, item);
}

// Shares the setDraw entry with DGEnableDraw; the last argument, false here and true there, is the
// sole difference between the two.
void DGDisableDraw(Int16 dialogId, Int16 item)
{
    if (const HostInterfaceTable* ui = Ui()) ui->setDraw(dialogId, item, false);
}

void DGEnableDraw(Int16 dialogId, Int16 item)
{
    if (const HostInterfaceTable* ui = Ui()) ui->setDraw(dialogId, item, true);
}

void DGListSetTabFieldCount(Int16 dialogId, Int16 item, Int16 count)
{
    if (const HostInterfaceTable* ui = Ui()) ui->listSetTabFieldCount(dialogId, item, count);
}

void DGListSetTabField(Int16 dialogId, Int16 item, Int16 tab, Int16 left, Int16 right)
{
    if (const HostInterfaceTable* ui = Ui()) ui->listSetTabField(dialogId, item, tab, left, right);
}

void DGListSetRowHeight(Int16 dialogId, Int16 item, Int16 height)
{
    if (const HostInterfaceTable* ui = Ui()) ui->listSetRowHeight(dialogId, item, height);
}

void DGListDeleteAllRows(Int16 dialogId, Int16 item)
{
    if (const HostInterfaceTable* ui = Ui()) ui->listDeleteAllRows(dialogId, item);
}

void DGListInsertRow(Int16 dialogId, Int16 item, Int16 row)
{
    if (const HostInterfaceTable* ui = Ui()) ui->listInsertRow(dialogId, item, row);
}

// Gives 0 without a table, so a loop over the rows simply does not run.
Int16 DGListGetRowCount(Int16 dialogId, Int16 item)
{
    const HostInterfaceTable* ui = Ui();
    return ui != nullptr ? ui->listGetRowCount(dialogId, item) : Int16(0);
}

void DGListSetRowText(Int16 dialogId, Int16 item, Int16 row, Int16 tab, const GS::UniString& text)
{
    if (const HostInterfaceTable* ui = Ui()) ui->listSetRowText(dialogId, item, row, tab, text);
}

void DGListSetRowIcon(Int16 dialogId, Int16 item, Int16 row, Int16 tab, Int32 iconId)
{
    if (const HostInterfaceTable* ui = Ui()) ui->listSetRowIcon(dialogId, item, row, tab, iconId);
}

Int16 DGListGetSelected(Int16 dialogId, Int16 item)
{
    const HostInterfaceTable* ui = Ui();
    return ui != nullptr ? ui->listGetSelected(dialogId, item) : Int16(0);
}

void DGListSelectRow(Int16 dialogId, Int16 item, Int16 row)
{
    if (const HostInterfaceTable* ui = Ui()) ui->listSelectRow(dialogId, item, row);
}

// Returns true only when the host's dialog reported success and folder has been written; on false,
// folder keeps its old value.
bool DGFolderDialog(const GS::UniString& title, IO::Location* folder)
{
    const HostInterfaceTable* ui = Ui();
    GS::UniString path;
    // The order of the tests matters: with a null folder the dialog is not opened, since its
    // answer would have nowhere to go.
    if (ui == nullptr || folder == nullptr || !ui->folderDialog(title, &path)) return false;
    *folder = IO::Location(path);
    return true;
}

void DGSetDialogClientPosition(Int16 dialogId, Int32 fixPoint, Int32 x, Int32 y)
{
    if (const HostInterfaceTable* ui = Ui()) ui->setDialogClientPosition(dialogId, fixPoint, x, y);
}

// Without a table x and y are left as they were, so the caller should set them beforehand.
void DGGetDialogClientPosition(Int16 dialogId, Int32 fixPoint, Int32 unit, Int32* x, Int32* y)
{
    if (const HostInterfaceTable* ui = Ui())
        ui->getDialogClientPosition(dialogId, fixPoint, unit, x, y);
}

// The text starts empty and is filled through a pointer, so an absent table yields an empty
// string.
GS::UniString DGGetItemText(Int16 dialogId, Int16 item)
{
    GS::UniString text;
    if (const HostInterfaceTable* ui = Ui()) ui->getItemText(dialogId, item, &text);
    return text;
}

void DGSetItemValLong(Int16 dialogId, Int16 item, Int32 value)
{
    if (const HostInterfaceTable* ui = Ui()) ui->setItemValLong(dialogId, item, value);
}

// An absent table gives 0, which can't be told from a stored value of 0.
Int32 DGGetItemValLong(Int16 dialogId, Int16 item)
{
    const HostInterfaceTable* ui = Ui();
    return ui != nullptr ? ui->getItemValLong(dialogId, item) : 0;
}

void DGSetItemValDouble(Int16 dialogId, Int16 item, double value)
{
    if (const HostInterfaceTable* ui = Ui()) ui->setItemValDouble(dialogId, item, value);
}

double DGGetItemValDouble(Int16 dialogId, Int16 item)
{
    const HostInterfaceTable* ui = Ui();
    return ui != nullptr ? ui->getItemValDouble(dialogId, item) : 0.0;
}

// The minimum and the maximum go through one setItemLimit entry; false selects the minimum and
// true the maximum.
void DGSetItemMinDouble(Int16 dialogId, Int16 item, double value)
{
    if (const HostInterfaceTable* ui = Ui()) ui->setItemLimit(dialogId, item, false, value);
}

void DGSetItemMaxDouble(Int16 dialogId, Int16 item, double value)
{
    if (const HostInterfaceTable* ui = Ui()) ui->setItemLimit(dialogId, item, true, value);
}

// Enabling, disabling, showing and hiding share the setItemState entry, with the codes 0, 1, 2 and
// 3 in that order. The codes are part of the contract with the host's table and can't be
// renumbered on this side alone.
void DGEnableItem(Int16 dialogId, Int16 item)
{
    if (const HostInterfaceTable* ui = Ui()) ui->setItemState(dialogId, item, 0);
}

void DGDisableItem(Int16 dialogId, Int16 item)
{
    if (const HostInterfaceTable* ui = Ui()) ui->setItemState(dialogId, item, 1);
}

void DGShowItem(Int16 dialogId, Int16 item)
{
    if (const HostInterfaceTable* ui = Ui()) ui->setItemState(dialogId, item, 2);
}

void DGHideItem(Int16 dialogId, Int16 item)
{
    if (const HostInterfaceTable* ui = Ui()) ui->setItemState(dialogId, item, 3);
}

// The image is taken apart into its module and resource id, so the table entry needs no knowledge
// of DG::Image.
void DGSetItemImage(Int16 dialogId, Int16 item, const DG::Image& image)
{
    if (const HostInterfaceTable* ui = Ui())
        ui->setItemImage(dialogId, item, image.GetModule(), image.GetResourceId());
}

// The final false asks for an ordinary entry; DGPopUpInsertSeparator makes the same call with
// true. The entry's text is set separately through DGPopUpSetItemText.
void DGPopUpInsertItem(Int16 dialogId, Int16 item, Int16 position)
{
    if (const HostInterfaceTable* ui = Ui()) ui->popUpInsert(dialogId, item, position, false);
}

void DGPopUpInsertSeparator(Int16 dialogId, Int16 item, Int16 position)
{
    if (const HostInterfaceTable* ui = Ui()) ui->popUpInsert(dialogId, item, position, true);
}

void DGPopUpSetItemText(Int16 dialogId, Int16 item, Int16 entry, const GS::UniString& text)
{
    if (const HostInterfaceTable* ui = Ui()) ui->popUpSetItemText(dialogId, item, entry, text);
}

void DGPopUpDeleteItem(Int16 dialogId, Int16 item, Int16 entry)
{
    if (const HostInterfaceTable* ui = Ui()) ui->popUpDelete(dialogId, item, entry);
}

Int16 DGPopUpGetItemCount(Int16 dialogId, Int16 item)
{
    const HostInterfaceTable* ui = Ui();
    return ui != nullptr ? ui->popUpGetItemCount(dialogId, item) : Int16(0);
}

// A pop-up's selection is the item's long value, so this writes through DGSetItemValLong and
// DGPopUpGetSelected reads the same value back.
void DGPopUpSelectItem(Int16 dialogId, Int16 item, Int16 entry)
{
    DGSetItemValLong(dialogId, item, entry);
}

// The value is narrowed from Int32 to Int16, which holds as long as entry numbers stay at or below
// 32767. Without a table the result is 0.
Int16 DGPopUpGetSelected(Int16 dialogId, Int16 item)
{
    return Int16(DGGetItemValLong(dialogId, item));
}

void DGListSetTabFieldOwnerDrawFlag(Int16 dialogId, Int16 item, Int16 tab, bool ownerDrawn)
{
    if (const HostInterfaceTable* ui = Ui())
        ui->listSetTabFieldOwnerDraw(dialogId, item, tab, ownerDrawn);
}

// Goes through DGListSetRowIcon with the icon's resource id alone; the row and tab numbers pass
// through unchanged.
void DGListSetTabItemIcon(Int16 dialogId, Int16 item, Int16 row, Int16 tab, const DG::Icon& icon)
{
    DGListSetRowIcon(dialogId, item, row, tab, icon.GetResourceId());
}

void DGListSetItemUserData(Int16 dialogId, Int16 item, Int16 row, DGUserData value)
{
    if (const HostInterfaceTable* ui = Ui()) ui->listSetItemUserData(dialogId, item, row, value);
}

// Colour and style share listSetItemLook. This call sends -1 in the style's place, and
// DGListSetItemStyle sends a null colour, so each names just the part it sets.
void DGListSetItemColor(Int16 dialogId, Int16 item, Int16 row, const GS_RGBColor& color)
{
    // The colour is passed by address and belongs to the caller, so the pointer is good only for
    // the length of this call.
    if (const HostInterfaceTable* ui = Ui()) ui->listSetItemLook(dialogId, item, row, &color, -1);
}

void DGListSetItemStyle(Int16 dialogId, Int16 item, Int16 row, Int16 style)
{
    if (const HostInterfaceTable* ui = Ui())
        ui->listSetItemLook(dialogId, item, row, nullptr, style);
}

void DGListSetItemBackgroundColor(Int16 dialogId, Int16 item, Int16 row, const GS_RGBColor& color)
{
    if (const HostInterfaceTable* ui = Ui()) ui->listSetItemBackground(dialogId, item, row, color);
}

// Moving and growing share moveGrowItem: the first pair of numbers is the displacement and the
// second the growth. A move by 10, 5 is sent as 10, 5, 0, 0, while DGGrowItem sends the same
// numbers as 0, 0, 10, 5.
void DGMoveItem(Int16 dialogId, Int16 item, Int16 hDisp, Int16 vDisp)
{
    if (const HostInterfaceTable* ui = Ui()) ui->moveGrowItem(dialogId, item, hDisp, vDisp, 0, 0);
}

void DGGrowItem(Int16 dialogId, Int16 item, Int16 hGrow, Int16 vGrow)
{
    if (const HostInterfaceTable* ui = Ui()) ui->moveGrowItem(dialogId, item, 0, 0, hGrow, vGrow);
}

// Gives a zero value without a table; code that stores pointers as user data has to test for that
// before using the result.
DGUserData DGListGetItemUserData(Int16 dialogId, Int16 item, Int16 row)
{
    const HostInterfaceTable* ui = Ui();
    return ui != nullptr ? ui->listGetItemUserData(dialogId, item, row) : DGUserData(0);
}

// Here list is the list item and item is the other dialog item placed on the tab field, so the two
// numbers must not be swapped.
void DGListSetDialItemOnTabField(Int16 dialogId, Int16 list, Int16 tab, Int16 item)
{
    if (const HostInterfaceTable* ui = Ui())
        ui->listSetDialItemOnTabField(dialogId, list, tab, item);
}

Int16 DGTabControlGetTabPageId(Int16 dialogId, Int16 item, Int16 page)
{
    const HostInterfaceTable* ui = Ui();
    return ui != nullptr ? ui->tabControlGetPageId(dialogId, item, page) : Int16(0);
}

// With a table, data goes to the host as it is, null included; the null test below covers only the
// path without a table.
bool DGGetMousePosition(Int16 dialogId, DGMousePosData* data)
{
    const HostInterfaceTable* ui = Ui();
    if (ui != nullptr) return ui->getMousePosition(dialogId, data);
    // Resets the struct so that a caller who ignores the false result reads default values rather
    // than leftovers.
    if (data != nullptr) *data = DGMousePosData{};
    return false;
}

void DGResetDialogRectangles()
{
    if (const HostInterfaceTable* ui = Ui()) ui->resetDialogRectangles();
}

// A null color gives 0 without opening the host's dialog, the same answer as for an absent table.
Int16 DGGetColor(const GS::UniString& title, GS_RGBColor* color)
{
    const HostInterfaceTable* ui = Ui();
    return ui != nullptr && color != nullptr ? ui->getColor(title, color) : Int16(0);
}

// Both number conversions use numberToString, whose third argument is false for a double and true
// for an Int32. The text stays empty without a table.
GS::UniString DGDoubleToString(double value, Int16 format)
{
    GS::UniString text;
    if (const HostInterfaceTable* ui = Ui()) ui->numberToString(value, format, false, &text);
    return text;
}

GS::UniString DGLongToString(Int32 value, Int16 format)
{
    GS::UniString text;
    if (const HostInterfaceTable* ui = Ui()) ui->numberToString(value, format, true, &text);
    return text;
}

// A general entry: code decides what the five untyped pointers mean, so the compiler can't check
// them and the caller must match them to the code.
GSErrCode HostInterface(UInt32 code, void* par1, void* par2, void* par3, void* par4, void* par5)
{
    const HostInterfaceTable* ui = Ui();
    return ui != nullptr ? ui->interfaceRequest(code, par1, par2, par3, par4, par5)
                         : APIERR_GENERAL;
}

void UC257SetColor(Int16 dialogId, Int16 item, Int16 colorCode, UInt16 red, UInt16 green,
                   UInt16 blue)
{
    if (const HostInterfaceTable* ui = Ui())
        ui->ucSetColor(dialogId, item, colorCode, red, green, blue);
}

// The control's number, 257 here and 261 in UC261SetStyle, is passed along so that one table entry
// can set the style of both kinds.
void UC257SetStyle(Int16 dialogId, Int16 item, Int32 style)
{
    if (const HostInterfaceTable* ui = Ui()) ui->ucSetStyle(dialogId, item, 257, style);
}

void UC261SetStyle(Int16 dialogId, Int16 item, Int32 style)
{
    if (const HostInterfaceTable* ui = Ui()) ui->ucSetStyle(dialogId, item, 261, style);
}

namespace NewDisplay {

// The common exit for the drawing commands below. A command is dropped silently when there is no
// table or no drawContext, so the callers need no test of their own. It is passed by address and
// lives on the caller's stack, so it is valid only during the call.
void NativeContext::Send(const DGDrawCommand& command)
{
    const HostInterfaceTable* ui = Ui();
    if (ui != nullptr && drawContext != nullptr) ui->draw(drawContext, kind, &command);
}

namespace {

// Value-initialises the command before filling in op and up to five numbers; numbers not given are
// sent as 0. Fields such as bytes, points and imageId are left for the caller to add before Send.
DGDrawCommand Command(Int32 op, float a = 0, float b = 0, float c = 0, float d = 0, float e = 0)
{
    DGDrawCommand command{};
    command.op = op;
    command.values[0] = a;
    command.values[1] = b;
    command.values[2] = c;
    command.values[3] = d;
    command.values[4] = e;
    return command;
}

// The colour goes into the first four bytes in the order red, green, blue, alpha; the five numbers
// stay 0.
DGDrawCommand ColorCommand(Int32 op, UInt8 r, UInt8 g, UInt8 b, UInt8 alpha)
{
    DGDrawCommand command = Command(op);
    command.bytes[0] = r;
    command.bytes[1] = g;
    command.bytes[2] = b;
    command.bytes[3] = alpha;
    return command;
}

}  // namespace

void NativeContext::SetForeColor(UInt8 r, UInt8 g, UInt8 b, UInt8 alpha)
{
    Send(ColorCommand(DGDrawCommand::SetForeColor, r, g, b, alpha));
}

void NativeContext::SetBackColor(UInt8 r, UInt8 g, UInt8 b, UInt8 alpha)
{
    Send(ColorCommand(DGDrawCommand::SetBackColor, r, g, b, alpha));
}

void NativeContext::SetLineWidth(float width)
{
    Send(Command(DGDrawCommand::SetLineWidth, width));
}

// The pattern must point to at least eight bytes; they are copied into the command, so the
// caller's array is not referred to afterwards.
void NativeContext::SetFillPattern(const UInt8 pattern[8])
{
    DGDrawCommand command = Command(DGDrawCommand::SetFillPattern);
    for (int i = 0; i < 8; ++i) command.bytes[i] = pattern[i];
    Send(command);
}

// The edges are sent in the order left, top, right, bottom, the same order FillRect and both
// picture commands use.
void NativeContext::FrameRect(float left, float top, float right, float bottom)
{
    Send(Command(DGDrawCommand::FrameRect, left, top, right, bottom));
}

void NativeContext::FillRect(float left, float top, float right, float bottom)
{
    Send(Command(DGDrawCommand::FillRect, left, top, right, bottom));
}

void NativeContext::MoveTo(float x, float y)
{
    Send(Command(DGDrawCommand::MoveTo, x, y));
}

void NativeContext::LineTo(float x, float y)
{
    Send(Command(DGDrawCommand::LineTo, x, y));
}

// This one asks the host instead of sending a command, as an answer is needed. Both outputs are
// set to 0 first, so neither x nor y may be null, and they read 0, 0 when there is no table or
// context.
void NativeContext::GetPenPosition(float* x, float* y) const
{
    *x = 0;
    *y = 0;
    const HostInterfaceTable* ui = Ui();
    if (ui != nullptr && drawContext != nullptr) ui->getPenPosition(drawContext, x, y);
}

// Uses all five number slots: centre x and y, radius, start angle and sweep. The angles are passed
// on without conversion.
void NativeContext::DrawArc(float centerX, float centerY, float radius, float startAngle,
                            float sweepAngle)
{
    Send(Command(DGDrawCommand::Arc, centerX, centerY, radius, startAngle, sweepAngle));
}

// Draws nothing for a null array or a count below 1. The coordinates are not copied into the
// command, so xy has to stay valid until Send returns.
void NativeContext::FillPolygon(const float* xy, Int32 pointCount)
{
    if (xy == nullptr || pointCount < 1) return;
    DGDrawCommand command = Command(DGDrawCommand::FillPolygon);
    command.points = xy;
    command.pointCount = pointCount;
    Send(command);
}

// The library part's index travels in imageId, the field that holds a resource id in DrawPicture;
// op tells the host which of the two it is.
void NativeContext::DrawLibPartPicture(Int32 libPartIndex, float left, float top, float right,
                                       float bottom)
{
    DGDrawCommand command = Command(DGDrawCommand::LibPartPicture, left, top, right, bottom);
    command.imageId = libPartIndex;
    Send(command);
}

// Passes on only the image's resource id, together with the target rectangle.
void NativeContext::DrawPicture(const DG::Image& image, float left, float top, float right,
                                float bottom)
{
    DGDrawCommand command = Command(DGDrawCommand::Picture, left, top, right, bottom);
    command.imageId = image.GetResourceId();
    Send(command);
}

}  // namespace NewDisplay
