/*
 * Runs a modeless dialog that the host also controls as a palette. OpenPalette creates the dialog
 * with the object as its user data; the initialisation message then registers it with the host and
 * makes it gActivePalette. From there the dialog's messages reach the object through
 * DialogCallback, and the host's requests through PaletteControlCallback and gActivePalette.
 * Closing unregisters the dialog and puts the fields back to their initial values, so resourceId
 * and the sizes must be set again before the next opening.
 */
#include "foundation/ToolsPlt.h"

#include <cstring>

#include "APIOperations.h"
#include "HostResources.h"
#include "foundation/HostCallGuard.h"

// The host's control callback receives only a reference id, no object, so this is how it finds the
// palette.
TQ_ToolsPlt* gActivePalette = nullptr;

TQ_ToolsPlt::TQ_ToolsPlt()
{
    // Not the virtual one: a subclass is not built yet.
    TQ_ToolsPlt::ResetFields();
}

TQ_ToolsPlt::~TQ_ToolsPlt()
{
    // Not the virtual one: the subclass is gone already.
    TQ_ToolsPlt::ResetFields();
    gActivePalette = nullptr;
}

bool TQ_ToolsPlt::IsVisible() const
{
    // The id is tested first, so the dialog manager is never asked about dialog 0.
    return dialogId != 0 && DGIsModelessDialogVisible(dialogId);
}

void TQ_ToolsPlt::SetClientSize(Int16 dialog)
{
    // Takes the dialog as a parameter because it runs during initialisation, when dialogId is
    // still 0.
    DGSetDialogClientSize(dialog, width, height, 0, true);
}

void TQ_ToolsPlt::Hide()
{
    DGHideModelessDialog(dialogId);
}

void TQ_ToolsPlt::Show()
{
    DGShowModelessDialog(dialogId, DG_DO_NOT_ACTIVATE);
}

void TQ_ToolsPlt::ResetFields()
{
    dialogId = 0;
    closed = 1;
    resourceId = 0;
    width = 0;
    height = 0;
    paletteFlags = 0;
    // Every state byte starts as 1, so all control messages are allowed until one is cleared.
    // Clearing has to follow the reset or it is lost.
    std::memset(stateBytes, 1, sizeof stateBytes);
}

void TQ_ToolsPlt::OnDialogMessage(Int16, Int16) {}

void TQ_ToolsPlt::SetFocus()
{
    // The initialisation asks before the dialog's id is known.
    if (dialogId != 0) DGSetFocus(dialogId, DG_NO_ITEM);
}

void TQ_ToolsPlt::OnClosed() {}

void TQ_ToolsPlt::ToggleVisible()
{
    if (dialogId == 0) return;
    if (DGIsModelessDialogVisible(dialogId))
        Hide();
    else
        Show();
    OnVisibilityChanged();
}

void TQ_ToolsPlt::ShowOrHide(bool hide)
{
    if (dialogId == 0) return;
    if (!hide) {
        Show();
        OnVisibilityChanged();
        return;
    }
    // Visibility is read before hiding, so that hiding a hidden palette raises no notification.
    // Showing notifies each time, even when the palette was already visible.
    const bool wasVisible = DGIsModelessDialogVisible(dialogId);
    Hide();
    if (wasVisible) OnVisibilityChanged();
}

void TQ_ToolsPlt::Enable(bool enable)
{
    if (dialogId != 0) DGSetItemEnable(dialogId, 0, enable);
}

// The host's calls into the palette, each inside the module's guard.
Int16 TQ_ToolsPlt::GuardedDialogCallback(Int16 message, Int16 dialog, Int16 item,
                                         DGUserData userData, DGMessageData data)
{
    return GuardHostCall(Int16(0),
                         [&] { return DialogCallback(message, dialog, item, userData, data); });
}

GSErrCode TQ_ToolsPlt::GuardedPaletteControlCallback(Int32 referenceId, Int32 message,
                                                     intptr_t param)
{
    return GuardHostCall(APIERR_MEMFULL,
                         [&] { return PaletteControlCallback(referenceId, message, param); });
}

void TQ_ToolsPlt::OpenPalette()
{
    // The initialisation message is handled inside this call, before dialogId is assigned. Work
    // that needs the id belongs in the hooks called below.
    dialogId = DGModelessInit(HostGetOwnResModule(), resourceId, HostGetOwnResModule(),
                              GuardedDialogCallback, DGUserData(this), 1);
    if (dialogId != 0) {
        OnVisibilityChanged();
        Refresh();
        HostAutomate(APIDo_Rebuild);
    }
    closed = 0;
}

void TQ_ToolsPlt::ClosePalette()
{
    if (dialogId != 0) DGModelessClose(dialogId);
    // Resets again whatever the close message may have reset already; repeating it gives the same
    // values.
    ResetFields();
    gActivePalette = nullptr;
}

void TQ_ToolsPlt::OnVisibilityChanged() {}

void TQ_ToolsPlt::Refresh() {}

Int16 TQ_ToolsPlt::ItemClick(Int16, DGMessageData)
{
    return 0;
}

void TQ_ToolsPlt::OnMessage6(Int16, DGMessageData) {}

void TQ_ToolsPlt::OnMessage0() {}

void TQ_ToolsPlt::OnMessage15(DGMessageData) {}

void TQ_ToolsPlt::OnMessage16(Int16, DGMessageData) {}

Int16 TQ_ToolsPlt::DialogCallback(Int16 message, Int16 dialog, Int16 item, DGUserData userData,
                                  DGMessageData data)
{
    TQ_ToolsPlt* palette = reinterpret_cast<TQ_ToolsPlt*>(userData);
    if (palette == nullptr) return 0;
    // Runs ahead of the switch for unhandled messages too, and during initialisation while
    // dialogId is still 0.
    palette->OnDialogMessage(dialog, item);
    switch (message) {
        case DG_MSG_NULL:
            palette->OnMessage0();
            return 0;
        case DG_MSG_INIT:
            // Set before registering, so a control message that arrives early already finds its
            // palette.
            gActivePalette = palette;
            HostRegisterModelessWindow(dialog, GuardedPaletteControlCallback, palette->paletteFlags,
                                       APINULLGuid);
            palette->SetClientSize(dialog);
            palette->SetFocus();
            return 0;
        case DG_MSG_CLOSE:
            // The order matters: this hook still sees the dialog's id and state, while OnClosed
            // runs after the reset and finds them cleared.
            palette->OnVisibilityChanged();
            HostUnregisterModelessWindow(dialog);
            palette->ResetFields();
            palette->OnClosed();
            gActivePalette = nullptr;
            return 0;
        case DG_MSG_CLICK:
            // 65535: the dialog manager's pseudo item.
            if (UInt16(item) == 65535) return item;
            return palette->ItemClick(item, data);
        case DG_MSG_CHANGE:
            palette->OnMessage6(item, data);
            return 0;
        case 15:
            palette->OnMessage15(data);
            return 0;
        case DG_MSG_UPDATE:
            palette->OnMessage16(item, data);
            return 0;
        default:
            return 0;
    }
}

GSErrCode TQ_ToolsPlt::PaletteControlCallback(Int32 referenceId, Int32 message, intptr_t)
{
    TQ_ToolsPlt* palette = gActivePalette;
    // A message for another dialog, or one that comes after closing, is ignored and still reported
    // as success.
    if (palette == nullptr || referenceId != palette->dialogId) return NoError;
    switch (message) {
        case APIPalMsg_ClosePalette:
            // A request that its state byte forbids is dropped silently, and the host still gets
            // NoError.
            if (palette->stateBytes[CloseAllowed]) palette->ClosePalette();
            break;
        case APIPalMsg_HidePalette:
            if (palette->stateBytes[HideShowAllowed]) palette->ShowOrHide(true);
            break;
        case APIPalMsg_ShowPalette:
            if (palette->stateBytes[HideShowAllowed]) palette->ShowOrHide(false);
            break;
        case APIPalMsg_DisableItems:
            if (palette->stateBytes[EnableAllowed]) palette->Enable(false);
            break;
        case APIPalMsg_EnableItems:
            if (palette->stateBytes[EnableAllowed]) palette->Enable(true);
            break;
        default:
            break;
    }
    return NoError;
}
