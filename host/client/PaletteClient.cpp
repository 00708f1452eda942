// The add-on's side of modeless dialogs and palette windows: each call goes
// through the palette table; without one nothing opens and the answers are
// empty.

#include "APIInterface.h"
#include "HostInterfaceTable.h"
#include "HostPaletteTable.h"

namespace {

// Drives modeless dialogs by the id that DGModelessInit returns, where 0 means that none was
// opened. Nearly everything goes to the palette sub-table; the enabling of a single item goes to
// the interface sub-table instead. Both are looked up on each call, so a dialog call made after
// the table is withdrawn does nothing or reports a closed, hidden or empty dialog.
const HostPaletteTable* Palettes()
{
    const HostServiceTable* table = HostTableOrNull();
    return table != nullptr ? table->palettes : nullptr;
}

const HostInterfaceTable* Ui()
{
    const HostServiceTable* table = HostTableOrNull();
    return table != nullptr ? table->ui : nullptr;
}

}  // namespace

// A dialog without a callback is refused before the host is asked. The unnamed second module is
// ignored: the host gets only the first.
Int16 DGModelessInit(GSResModule module, Int32 resourceId, GSResModule, DGDialogCallback callback,
                     DGUserData userData, Int32 visible)
{
    const HostPaletteTable* palettes = Palettes();
    if (palettes == nullptr || callback == nullptr) return 0;
    return palettes->modelessInit(module, resourceId, callback, userData, visible);
}

void DGModelessClose(Int16 dialogId)
{
    if (const HostPaletteTable* palettes = Palettes()) palettes->modelessClose(dialogId);
}

bool DGIsDialogOpen(Int16 dialogId)
{
    const HostPaletteTable* palettes = Palettes();
    // Without the palette table a dialog counts as closed, whatever id is asked for.
    return palettes != nullptr && palettes->isDialogOpen(dialogId);
}

// Showing and hiding share the host's setVisible; activate matters only here, as
// DGHideModelessDialog passes 0 for it.
void DGShowModelessDialog(Int16 dialogId, Int32 activate)
{
    if (const HostPaletteTable* palettes = Palettes())
        palettes->setVisible(dialogId, true, activate);
}

void DGHideModelessDialog(Int16 dialogId)
{
    if (const HostPaletteTable* palettes = Palettes()) palettes->setVisible(dialogId, false, 0);
}

bool DGIsModelessDialogVisible(Int16 dialogId)
{
    const HostPaletteTable* palettes = Palettes();
    return palettes != nullptr && palettes->isVisible(dialogId);
}

// Needs both pointers: if one is null, the other is not written either. The unnamed parameter is
// ignored.
void DGGetDialogClientSize(Int16 dialogId, Int32, Int32* width, Int32* height)
{
    if (width == nullptr || height == nullptr) return;
    *width = 0;
    *height = 0;
    // The sizes were set to 0 beforehand, so a caller without a palette table reads 0 by 0 rather
    // than leftovers.
    if (const HostPaletteTable* palettes = Palettes())
        palettes->getClientSize(dialogId, width, height);
}

void DGSetDialogFramePosition(Int16 dialogId, Int32 x, Int32 y)
{
    if (const HostPaletteTable* palettes = Palettes()) palettes->setFramePosition(dialogId, x, y);
}

void DGSetItemEnable(Int16 dialogId, Int16 item, bool enable)
{
    // Item 0 stands for the dialog as a whole and has its own host call; it must not reach
    // setItemState below.
    if (item == 0) {
        if (const HostPaletteTable* palettes = Palettes())
            palettes->setDialogEnable(dialogId, enable);
        return;
    }
    // The host's state value runs opposite to the flag: 0 for an enabled item, 1 for a disabled
    // one.
    if (const HostInterfaceTable* ui = Ui()) ui->setItemState(dialogId, item, enable ? 0 : 1);
}

void DGRedrawDialog(Int16 dialogId)
{
    if (const HostPaletteTable* palettes = Palettes()) palettes->redrawDialog(dialogId);
}

void DGSetItemHelpIndex(Int16 dialogId, Int16 item, Int16 helpIndex)
{
    if (const HostPaletteTable* palettes = Palettes())
        palettes->setItemHelpIndex(dialogId, item, helpIndex);
}

void DGEnableMessage(Int16 dialogId, Int16 item, Int16 message, bool enable)
{
    if (const HostPaletteTable* palettes = Palettes())
        palettes->enableMessage(dialogId, item, message, enable);
}

// The host receives the address of the caller's guid, not a copy made here. The same referenceId
// is what HostUnregisterModelessWindow takes to undo the registration.
GSErrCode HostRegisterModelessWindow(Int32 referenceId, APIPaletteControlCallBackProc callback,
                                     UInt32 flags, const API_Guid& paletteGuid)
{
    const HostPaletteTable* palettes = Palettes();
    return palettes != nullptr
               ? palettes->registerModelessWindow(referenceId, callback, flags, &paletteGuid)
               : APIERR_GENERAL;
}

GSErrCode HostUnregisterModelessWindow(Int32 referenceId)
{
    const HostPaletteTable* palettes = Palettes();
    return palettes != nullptr ? palettes->unregisterModelessWindow(referenceId) : APIERR_GENERAL;
}
