// The base of a floating palette: a modeless dialog that the host also
// manages as one of its palettes. The base owns the dialog's life cycle,
// turns the dialog manager's messages into the virtual hooks below and
// answers the host's palette-control messages as the state bytes allow.
#pragma once

#include "APIInterface.h"
#include "DG.h"
#include "GSRoot.h"

class TQ_ToolsPlt {
public:
    // Indices into stateBytes: what the host's palette-control messages may do.
    static constexpr int CloseAllowed = 0;
    static constexpr int HideShowAllowed = 1;
    static constexpr int EnableAllowed = 2;  // disable and enable
    // Bytes 3 to 6 are the subclass's.

    TQ_ToolsPlt();
    // Does not close an open dialog: the owner closes the palette first.
    virtual ~TQ_ToolsPlt();
    TQ_ToolsPlt(const TQ_ToolsPlt&) = delete;
    TQ_ToolsPlt& operator=(const TQ_ToolsPlt&) = delete;

    // The hooks, in the order of the virtual table.
    virtual void SetClientSize(Int16 dialog);
    virtual void Hide();
    virtual void Show();
    virtual void ResetFields();
    // Called first for every message of the dialog.
    virtual void OnDialogMessage(Int16 dialog, Int16 item);
    virtual void SetFocus();
    // Called last when the dialog closes.
    virtual void OnClosed();
    virtual void ToggleVisible();
    virtual void ShowOrHide(bool hide);
    virtual void Enable(bool enable);
    virtual void OpenPalette();
    virtual void ClosePalette();
    // After the palette was shown, hidden, opened or closed.
    virtual void OnVisibilityChanged();
    // Right after the dialog was created.
    virtual void Refresh();
    virtual Int16 ItemClick(Int16 item, DGMessageData data);
    virtual void OnMessage6(Int16 item, DGMessageData data);
    virtual void OnMessage0();
    virtual void OnMessage15(DGMessageData data);
    virtual void OnMessage16(Int16 item, DGMessageData data);

    // The dialog callback; its user data is the palette.
    static Int16 DialogCallback(Int16 message, Int16 dialog, Int16 item, DGUserData userData,
                                DGMessageData data);
    // The host's palette-control callback; always 0.
    static GSErrCode PaletteControlCallback(Int32 referenceId, Int32 message, intptr_t param);
    // The two as the host calls them: inside the module's guard.
    static Int16 GuardedDialogCallback(Int16 message, Int16 dialog, Int16 item, DGUserData userData,
                                       DGMessageData data);
    static GSErrCode GuardedPaletteControlCallback(Int32 referenceId, Int32 message,
                                                   intptr_t param);

    bool IsOpen() const { return dialogId != 0; }
    bool IsClosed() const { return closed != 0; }
    // Open and shown.
    bool IsVisible() const;

    Int16 dialogId;        // the open modeless dialog, 0 when none
    unsigned char closed;  // 1 until opened, and again after ResetFields
    UInt16 resourceId;     // set by the subclass before opening
    UInt16 width;          // client size
    UInt16 height;
    UInt32 paletteFlags;  // handed to the host when the palette registers
    unsigned char stateBytes[7];
};

// The palette whose dialog is open and registered with the host; null when
// none. One at a time: a second palette's initialisation replaces it.
extern TQ_ToolsPlt* gActivePalette;
