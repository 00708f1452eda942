// The add-on's side of the host's dialog manager: each call goes through the
// interface table; without one nothing is shown and the answers are empty.

#include "HostInterfaceTable.h"

namespace {

const HostInterfaceTable* Ui()
{
    const HostServiceTable* table = HostTableOrNull();
    return table != nullptr ? table->ui : nullptr;
}

}  // namespace

Int16 DGAlert(Int16 alertType, const GS::UniString& title, const GS::UniString& largeText,
              const GS::UniString& smallText, const GS::UniString& button1,
              const GS::UniString& button2, const GS::UniString& button3)
{
    const HostInterfaceTable* ui = Ui();
    return ui != nullptr
               ? ui->alert(alertType, title, largeText, smallText, button1, button2, button3)
               : Int16(0);
}

Int16 DGModalDialog(GSResModule module, Int32 resourceId, GSResModule iconModule,
                    DGDialogCallback callback, DGUserData userData)
{
    const HostInterfaceTable* ui = Ui();
    if (ui == nullptr || callback == nullptr) return 0;
    return ui->modalDialog(module, resourceId, iconModule, callback, userData);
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

bool DGFolderDialog(const GS::UniString& title, IO::Location* folder)
{
    const HostInterfaceTable* ui = Ui();
    GS::UniString path;
    if (ui == nullptr || folder == nullptr || !ui->folderDialog(title, &path)) return false;
    *folder = IO::Location(path);
    return true;
}
