/*
 * Keeps the add-on's modeless dialogs and registered windows, and lets a driver act on them as a
 * user would. ModelessInit picks an id, has the UserInterface build the dialog from the module's
 * resources and sends it its first message; ModelessClose takes it down again. The UserInterface
 * owns the dialogs while openIds tells which of them are palettes, so Dialog consults both. What
 * user items draw is recorded by dialog id and item. The add-on comes in through the plain
 * functions of Table, which pass its calls to the current HostSim.
 */
#include "SimPalettes.h"

#include <algorithm>

#include "APIErrors.h"
#include "HostSim.h"
#include "SimInterface.h"
#include "SimLibraries.h"
#include "SimResources.h"
#include "SimText.h"

namespace sim {

// Builds the dialog and takes ownership of it, but sends no message; ModelessInit does that once
// it has noted the id. The list holds pointers, so the returned address stays valid when further
// dialogs are opened, until ForgetModeless removes this one. A missing layout or a resource id
// outside 1 to 32767 is a fault and gives null.
DialogState* UserInterface::OpenModeless(GSResModule module, Int32 resourceId, Int16 id,
                                         DGDialogCallback callback, DGUserData userData)
{
    const ResDialog* layout = resources.FindDialog(module, resourceId);
    if (layout == nullptr || resourceId < 1 || resourceId > 32767) {
        Fault("modeless dialog " + std::to_string(resourceId) +
              " is not in the module's resources");
        return nullptr;
    }
    std::unique_ptr<DialogState> state = Instantiate(*layout, id, module);
    state->callback = callback;
    state->userData = userData;
    state->modeless = true;
    state->resourceId = resourceId;
    openDialogs.push_back(std::move(state));
    return openDialogs.back().get();
}

// Found by address, not by id. Removing the entry destroys the dialog, so the caller's reference
// must not be used afterwards.
void UserInterface::ForgetModeless(const DialogState& dialog)
{
    std::erase_if(openDialogs, [&dialog](const auto& open) { return open.get() == &dialog; });
}

DialogState* UserInterface::FindDialog(Int16 dialogId)
{
    // Searched from the end, so if two open dialogs share an id, the one opened last is found.
    for (auto it = openDialogs.rbegin(); it != openDialogs.rend(); ++it)
        if ((*it)->id == dialogId) return it->get();
    return nullptr;
}

bool PaletteDriver::Usable() const
{
    const DialogState* dialog = palettes->Dialog(dialogId);
    // A dialog can still be found while its close message is being handled, hence the test of
    // closed.
    return dialog != nullptr && !dialog->closed && dialog->shown && dialog->enabled;
}

// Gives a driver for the dialog as it is now, and is asked anew for each action because an earlier
// one may have closed, hidden or disabled the palette. When the user could not reach it, a fault
// is recorded and the action does nothing.
std::optional<DialogDriver> PaletteDriver::Hands(const char* action)
{
    UserInterface& ui = palettes->Host().UI();
    if (!Usable()) {
        ui.Fault(std::string(action) + " on palette " + std::to_string(dialogId) +
                 ": it is not shown and enabled");
        return std::nullopt;
    }
    return DialogDriver(ui, *palettes->Dialog(dialogId));
}

void PaletteDriver::Click(Int16 item)
{
    if (auto hands = Hands("click")) hands->Click(item);
}

void PaletteDriver::ClickWith(Int16 item, UInt32 modifiers)
{
    if (auto hands = Hands("click")) hands->ClickWith(item, modifiers);
}

void PaletteDriver::Check(Int16 item, bool checked)
{
    if (auto hands = Hands("check")) hands->Check(item, checked);
}

Int16 PaletteDriver::Send(Int16 message, Int16 item, DGMessageData data)
{
    // A message needs only an open palette: unlike a click, it also reaches one that is hidden or
    // disabled. The answer is 0 when the palette is not open.
    DialogState* dialog = palettes->Dialog(dialogId);
    if (dialog == nullptr) {
        palettes->Host().UI().Fault("message to palette " + std::to_string(dialogId) +
                                    ": it is not open");
        return 0;
    }
    return palettes->Host().UI().Send(*dialog, message, item, data);
}

DialogState* Palettes::Dialog(Int16 dialogId)
{
    // The UserInterface may have other dialogs open, so an id that ModelessInit did not note is
    // refused even if a dialog carries it.
    if (std::find(openIds.begin(), openIds.end(), dialogId) == openIds.end()) return nullptr;
    return host.UI().FindDialog(dialogId);
}

DialogState* Palettes::OfLayout(Int32 resourceId)
{
    // Ids are kept in the order of opening, so of two palettes with the same layout the one opened
    // first is returned.
    for (Int16 id : openIds) {
        DialogState* dialog = host.UI().FindDialog(id);
        if (dialog != nullptr && dialog->resourceId == resourceId) return dialog;
    }
    return nullptr;
}

std::vector<Int32> Palettes::OpenLayouts() const
{
    std::vector<Int32> layouts;
    for (Int16 id : openIds)
        if (const DialogState* dialog = host.UI().FindDialog(id))
            layouts.push_back(dialog->resourceId);
    return layouts;
}

const PaletteWindow* Palettes::Window(Int32 referenceId) const
{
    for (const PaletteWindow& window : windows)
        if (window.referenceId == referenceId) return &window;
    return nullptr;
}

bool Palettes::SendControl(Int32 referenceId, Int32 message)
{
    const PaletteWindow* window = Window(referenceId);
    host.Log().Add("palette control " + std::to_string(referenceId) + " " +
                   std::to_string(message) + (window != nullptr ? "" : ": no such window"));
    if (window == nullptr || window->callback == nullptr) return false;
    // The window may unregister while it answers.
    const APIPaletteControlCallBackProc callback = window->callback;
    callback(referenceId, message, 0);
    return true;
}

// The item in the open dialog holds the current help index, while the texts stay in the layout, so
// both are looked up. Items and help texts count from 1: item 3 with help index 2 reads
// items[2].help[1]. Anything out of range, index 0 included, gives an empty text.
std::string Palettes::Tooltip(Int16 dialogId, Int16 item)
{
    const DialogState* dialog = Dialog(dialogId);
    if (dialog == nullptr) return {};
    auto found = dialog->items.find(item);
    const ResDialog* layout = host.Res().FindDialog(dialog->module, dialog->resourceId);
    if (found == dialog->items.end() || layout == nullptr || item < 1 ||
        UInt32(item) > layout->itemCount)
        return {};
    const ResItem& source = layout->items[item - 1];
    const Int16 index = found->second.helpIndex;
    if (index < 1 || UInt32(index) > source.helpCount || source.help == nullptr) return {};
    return source.help[index - 1];
}

DrawLog Palettes::Drawing(Int16 dialogId, Int16 item) const
{
    auto found = drawings.find({dialogId, item});
    return found != drawings.end() ? found->second : DrawLog();
}

std::vector<std::string> Palettes::Pictures(Int16 dialogId, Int16 item) const
{
    std::vector<std::string> names;
    for (const DrawPrimitive& picture :
         Drawing(dialogId, item).Of(DrawPrimitive::Kind::LibPartPicture)) {
        Libraries::PartRef part;
        // A picture whose index matches no library part is still listed, as # and its number, so
        // the result has one entry for every picture drawn.
        if (!host.Libs().PartOfIndex(picture.image, &part))
            names.push_back(std::string("#").append(std::to_string(picture.image)));
        else
            names.push_back(part.file != nullptr ? part.file->name : part.name);
    }
    return names;
}

Int16 Palettes::ModelessInit(GSResModule module, Int32 resourceId, DGDialogCallback callback,
                             DGUserData userData, Int32 visible)
{
    const std::string line = "DGModelessInit " + std::to_string(resourceId);
    if (GSErrCode err = host.Failures().Check("DGModelessInit")) {
        host.Log().Add(line + ": " + ResultText(err));
        return 0;
    }
    // The smallest id no open dialog has.
    Int16 id = 1;
    while (host.UI().FindDialog(id) != nullptr) ++id;
    DialogState* dialog = host.UI().OpenModeless(module, resourceId, id, callback, userData);
    if (dialog == nullptr) return 0;
    dialog->shown = visible != 0;
    // Noted before the first message goes out, so the add-on's callback can already use the
    // palette functions on its own id.
    openIds.push_back(id);
    host.Log().Add(line + ": " + std::to_string(id));
    host.UI().Send(*dialog, DG_MSG_INIT, 0, 0);
    // The callback may have closed or hidden the dialog while it handled the message. The lookup
    // comes first, so that the pointer is followed only while it still belongs to an open palette.
    if (Dialog(id) == dialog && dialog->shown) DrawAll(*dialog);
    return id;
}

void Palettes::ModelessClose(Int16 dialogId)
{
    DialogState* dialog = Dialog(dialogId);
    if (dialog == nullptr) {
        host.UI().Fault("DGModelessClose: dialog " + std::to_string(dialogId) + " is not open");
        return;
    }
    if (dialog->closed) return;  // closing already
    host.Log().Add("DGModelessClose " + std::to_string(dialog->resourceId));
    // The window disappears before its owner hears of the close.
    dialog->shown = false;
    // Set before the message goes out: if the callback closes the dialog again, the test above
    // ends that call, and the message is not sent twice.
    dialog->closed = true;
    host.UI().Send(*dialog, DG_MSG_CLOSE, 0, 0);
    // The id stays listed until the callback has returned, so it can still read its items. The
    // drawings have to go with it, as the next palette may get the same id and would show them as
    // its own. Forgetting the dialog comes last because it destroys it.
    std::erase(openIds, dialogId);
    std::erase_if(drawings,
                  [dialogId](const auto& drawn) { return drawn.first.first == dialogId; });
    host.UI().ForgetModeless(*dialog);
}

void Palettes::SetVisible(Int16 dialogId, bool visible)
{
    DialogState* dialog = Dialog(dialogId);
    if (dialog == nullptr) {
        // Appended to a named string: gcc 12 sees a false -Warray-bounds in
        // a temporary built from a chosen literal.
        std::string fault = visible ? "DGShowModelessDialog" : "DGHideModelessDialog";
        fault += ": dialog " + std::to_string(dialogId) + " is not open";
        host.UI().Fault(fault);
        return;
    }
    host.Log().Add(std::string(visible ? "DGShowModelessDialog " : "DGHideModelessDialog ") +
                   std::to_string(dialog->resourceId));
    // Drawn only on the way from hidden to shown; showing a visible palette again changes nothing.
    // The flag is set first because RedrawItem passes over hidden dialogs.
    const bool wasShown = dialog->shown;
    dialog->shown = visible;
    if (visible && !wasShown) DrawAll(*dialog);
}

void Palettes::SetDialogEnable(Int16 dialogId, bool enable)
{
    if (DialogState* dialog = Dialog(dialogId))
        dialog->enabled = enable;
    else
        host.UI().Fault("DGSetItemEnable: dialog " + std::to_string(dialogId) + " is not open");
}

void Palettes::SetFramePosition(Int16 dialogId, Int32 x, Int32 y)
{
    // The substitute's windows have no frame: frame and client area coincide.
    if (DialogState* dialog = host.UI().Dialog(dialogId, "DGSetDialogFramePosition")) {
        dialog->x = x;
        dialog->y = y;
    }
}

void Palettes::SetItemHelpIndex(Int16 dialogId, Int16 item, Int16 helpIndex)
{
    if (DialogItem* found = host.UI().Item(dialogId, item, false, "DGSetItemHelpIndex"))
        found->helpIndex = helpIndex;
}

// Replaces the item's recorded drawing with a new one. DrawAll calls this for every item number
// and relies on the test here to pass over those that are not visible user items. A drawing
// recorded earlier is kept when the item is passed over.
void Palettes::RedrawItem(DialogState& dialog, Int16 item)
{
    if (!dialog.shown || VisibleItem(dialog, item, ResItem_UserItem) == nullptr) return;
    drawings[{dialog.id, item}] = host.UI().DrawUserItem(dialog, item);
}

void Palettes::RedrawDialog(Int16 dialogId)
{
    if (DialogState* dialog = host.UI().Dialog(dialogId, "DGRedrawDialog")) DrawAll(*dialog);
}

void Palettes::DrawAll(DialogState& dialog)
{
    // The numbers are gathered first, so that the loop does not walk the dialog's item map while
    // the add-on's drawing code runs.
    std::vector<Int16> items;
    for (const auto& [number, item] : dialog.items) items.push_back(number);
    for (Int16 item : items) {
        // Drawing may close the dialog.
        if (Dialog(dialog.id) != &dialog) return;
        RedrawItem(dialog, item);
    }
}

// An injected failure comes before the check of the arguments. Both pointers must be given: the
// callback is what SendControl calls, and the guid is copied into the entry.
GSErrCode Palettes::RegisterWindow(Int32 referenceId, APIPaletteControlCallBackProc callback,
                                   UInt32 flags, const API_Guid* guid)
{
    const std::string line = "HostRegisterModelessWindow " + std::to_string(referenceId) +
                             " flags " + std::to_string(flags);
    GSErrCode result = host.Failures().Check("HostRegisterModelessWindow");
    if (result == NoError && (callback == nullptr || guid == nullptr)) result = APIERR_BADPARS;
    if (result == NoError) {
        // Registering a reference id again replaces its entry, so an id never stands in the list
        // twice and Window has just one to find.
        std::erase_if(windows, [referenceId](const PaletteWindow& window) {
            return window.referenceId == referenceId;
        });
        windows.push_back({referenceId, callback, flags, *guid});
    }
    host.Log().Add(line + ": " + ResultText(result));
    return result;
}

GSErrCode Palettes::UnregisterWindow(Int32 referenceId)
{
    const std::string line = "HostUnregisterModelessWindow " + std::to_string(referenceId);
    GSErrCode result = host.Failures().Check("HostUnregisterModelessWindow");
    // The window is removed only if no failure was injected, so after such a failure it is still
    // registered. Removing nothing means the id was unknown, which is APIERR_BADPARS.
    if (result == NoError && std::erase_if(windows, [referenceId](const PaletteWindow& window) {
                                 return window.referenceId == referenceId;
                             }) == 0)
        result = APIERR_BADPARS;
    host.Log().Add(line + ": " + ResultText(result));
    return result;
}

namespace {

// The table holds plain function pointers with no object to go with them, so its functions find
// the palettes through the current HostSim. There must be one whenever the add-on calls.
Palettes& Pals()
{
    return HostSim::Current()->Pals();
}

Int16 TableModelessInit(GSResModule module, Int32 resourceId, DGDialogCallback callback,
                        DGUserData userData, Int32 visible)
{
    return Pals().ModelessInit(module, resourceId, callback, userData, visible);
}

void TableModelessClose(Int16 dialogId)
{
    Pals().ModelessClose(dialogId);
}

bool TableIsDialogOpen(Int16 dialogId)
{
    // Asks the UserInterface directly, so an open dialog counts here even if it is not a palette.
    return HostSim::Current()->UI().FindDialog(dialogId) != nullptr;
}

void TableSetVisible(Int16 dialogId, bool visible, Int32)
{
    Pals().SetVisible(dialogId, visible);
}

bool TableIsVisible(Int16 dialogId)
{
    const DialogState* dialog = Pals().Dialog(dialogId);
    // An id that is not an open palette answers false, without a fault.
    return dialog != nullptr && dialog->shown;
}

void TableGetClientSize(Int16 dialogId, Int32* width, Int32* height)
{
    // Without such a dialog, width and height are left as the caller set them.
    if (DialogState* dialog = HostSim::Current()->UI().Dialog(dialogId, "DGGetDialogClientSize")) {
        *width = dialog->width;
        *height = dialog->height;
    }
}

void TableSetFramePosition(Int16 dialogId, Int32 x, Int32 y)
{
    Pals().SetFramePosition(dialogId, x, y);
}

void TableSetDialogEnable(Int16 dialogId, bool enable)
{
    Pals().SetDialogEnable(dialogId, enable);
}

void TableRedrawDialog(Int16 dialogId)
{
    Pals().RedrawDialog(dialogId);
}

void TableSetItemHelpIndex(Int16 dialogId, Int16 item, Int16 helpIndex)
{
    Pals().SetItemHelpIndex(dialogId, item, helpIndex);
}

void TableEnableMessage(Int16 dialogId, Int16 item, Int16 message, bool enable)
{
    if (HostSim::Current()->UI().Dialog(dialogId, "DGEnableMessage") == nullptr) return;
    HostSim::Current()->Log().Add("DGEnableMessage " + std::to_string(dialogId) + " " +
                                  std::to_string(item) + " " + std::to_string(message) + " " +
                                  (enable ? "on" : "off"));
}

GSErrCode TableRegisterWindow(Int32 referenceId, APIPaletteControlCallBackProc callback,
                              UInt32 flags, const API_Guid* guid)
{
    return Pals().RegisterWindow(referenceId, callback, flags, guid);
}

GSErrCode TableUnregisterWindow(Int32 referenceId)
{
    return Pals().UnregisterWindow(referenceId);
}

}  // namespace

const HostPaletteTable& Palettes::Table()
{
    // Filled by position, so the functions must stand in the order of the fields of
    // HostPaletteTable. Being static, the table keeps its address until the program ends, and the
    // add-on may hold on to it.
    static const HostPaletteTable table = {
        TableModelessInit,    TableModelessClose,    TableIsDialogOpen,     TableSetVisible,
        TableIsVisible,       TableGetClientSize,    TableSetFramePosition, TableSetDialogEnable,
        TableRedrawDialog,    TableSetItemHelpIndex, TableEnableMessage,    TableRegisterWindow,
        TableUnregisterWindow};
    return table;
}

}  // namespace sim
