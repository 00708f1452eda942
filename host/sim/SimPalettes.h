// The simulated host's modeless dialogs and palette windows. A modeless
// dialog is an open dialog of the user interface (so every item call works
// on it) that stays open until it is closed: it is shown or hidden, enabled
// or disabled as a whole, and draws a user item at once when the item is
// redrawn while the dialog is shown; the last drawing of every item is kept.
// A dialog registered as a palette window takes the host's palette-control
// messages, which tests send.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "APIInterface.h"
#include "HostPaletteTable.h"
#include "SimDialog.h"

namespace sim {

class HostSim;
class Palettes;

struct PaletteWindow {
    Int32 referenceId = 0;
    APIPaletteControlCallBackProc callback = nullptr;
    UInt32 flags = 0;
    API_Guid guid{};
};

// A test's hands on a modeless dialog: what a user can do there. Acting on a
// hidden or disabled dialog, or on a closed one, is a fault and sends nothing.
class PaletteDriver {
public:
    PaletteDriver(Palettes& palettes, Int16 dialogId) : palettes(&palettes), dialogId(dialogId) {}

    void Click(Int16 item);
    // Click with modifier keys held (DG_MOD_...).
    void ClickWith(Int16 item, UInt32 modifiers);
    void Check(Int16 item, bool checked);
    // Sends any message with that item, as the dialog manager does on its own
    // (DG_MSG_NULL and the like); the callback's answer.
    Int16 Send(Int16 message, Int16 item, DGMessageData data = 0);

    bool Usable() const;
    Int16 Id() const { return dialogId; }

private:
    // The hands in the dialog for a user's action; none, after a fault, while
    // it is not shown and enabled.
    std::optional<DialogDriver> Hands(const char* action);

    Palettes* palettes;
    Int16 dialogId;
};

class Palettes {
public:
    explicit Palettes(HostSim& host) : host(host) {}

    // The open modeless dialog of that id, or of that layout; null when none.
    DialogState* Dialog(Int16 dialogId);
    DialogState* OfLayout(Int32 resourceId);
    // The layouts of the open modeless dialogs, in the order they opened.
    std::vector<Int32> OpenLayouts() const;
    PaletteDriver Driver(Int16 dialogId) { return PaletteDriver(*this, dialogId); }

    // The registered palette window of that reference id, or null.
    const PaletteWindow* Window(Int32 referenceId) const;
    const std::vector<PaletteWindow>& Windows() const { return windows; }
    // The host sends a palette-control message (APIPalMsg_...) to the window
    // of that reference id; false when none is registered.
    bool SendControl(Int32 referenceId, Int32 message);

    // The tooltip the item shows: the entry of its help resource that its
    // help index selects; empty when none.
    std::string Tooltip(Int16 dialogId, Int16 item);
    // What the item drew when it was drawn last; empty before that.
    DrawLog Drawing(Int16 dialogId, Int16 item) const;
    // The library-part pictures of that drawing, in order: the file name of
    // a built-in picture, else the part's name ("#<index>" for an index the
    // host does not know).
    std::vector<std::string> Pictures(Int16 dialogId, Int16 item) const;

    // Host side.
    Int16 ModelessInit(GSResModule module, Int32 resourceId, DGDialogCallback callback,
                       DGUserData userData, Int32 visible);
    void ModelessClose(Int16 dialogId);
    void SetVisible(Int16 dialogId, bool visible);
    void SetDialogEnable(Int16 dialogId, bool enable);
    void SetFramePosition(Int16 dialogId, Int32 x, Int32 y);
    void SetItemHelpIndex(Int16 dialogId, Int16 item, Int16 helpIndex);
    void RedrawItem(DialogState& dialog, Int16 item);
    void RedrawDialog(Int16 dialogId);
    GSErrCode RegisterWindow(Int32 referenceId, APIPaletteControlCallBackProc callback,
                             UInt32 flags, const API_Guid* guid);
    GSErrCode UnregisterWindow(Int32 referenceId);
    HostSim& Host() { return host; }

    static const HostPaletteTable& Table();

private:
    friend class PaletteDriver;
    // A shown dialog draws its user items.
    void DrawAll(DialogState& dialog);

    HostSim& host;
    std::vector<Int16> openIds;
    std::vector<PaletteWindow> windows;
    std::map<std::pair<Int16, Int16>, DrawLog> drawings;
};

}  // namespace sim
