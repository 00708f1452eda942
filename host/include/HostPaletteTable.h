// The service sub-table of modeless dialogs and the host's palette windows.
// The add-on reaches it through the functions of DG.h and APIInterface.h;
// the item calls of modeless dialogs go through the interface table.
#pragma once

#include "APIInterface.h"
#include "DG.h"
#include "HostTable.h"

struct HostPaletteTable {
    Int16 (*modelessInit)(GSResModule module, Int32 resourceId, DGDialogCallback callback,
                          DGUserData userData, Int32 visible);
    void (*modelessClose)(Int16 dialogId);
    bool (*isDialogOpen)(Int16 dialogId);
    void (*setVisible)(Int16 dialogId, bool visible, Int32 activate);
    bool (*isVisible)(Int16 dialogId);
    void (*getClientSize)(Int16 dialogId, Int32* width, Int32* height);
    void (*setFramePosition)(Int16 dialogId, Int32 x, Int32 y);
    void (*setDialogEnable)(Int16 dialogId, bool enable);
    void (*redrawDialog)(Int16 dialogId);
    void (*setItemHelpIndex)(Int16 dialogId, Int16 item, Int16 helpIndex);
    void (*enableMessage)(Int16 dialogId, Int16 item, Int16 message, bool enable);
    GSErrCode (*registerModelessWindow)(Int32 referenceId, APIPaletteControlCallBackProc callback,
                                        UInt32 flags, const API_Guid* paletteGuid);
    GSErrCode (*unregisterModelessWindow)(Int32 referenceId);
};
