// The simulated user: alerts, modal dialogs, colour and folder choices
// answered from a script that a test queues beforehand, with a log of every
// alert shown. An interaction the script did not foresee, an answer it left
// out where the user had a choice, and a script entry left unused are faults;
// the test fixture fails on them.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "HostInterfaceTable.h"
#include "SimDialog.h"

namespace sim {

class Journal;
class Resources;

struct AlertRecord {
    Int16 type = 0;
    std::string title;
    std::string largeText;
    std::string smallText;
    std::vector<std::string> buttons;  // the texts up to the last given one
    Int16 answer = 0;
};

// One action of the user in an open dialog, for scripts written as a list.
struct DialogStep {
    enum class Kind { Click, Select, Inspect };
    Kind kind = Kind::Click;
    Int16 item = 0;
    Int16 row = 0;
    std::function<void(const DialogState&)> inspect;

    static DialogStep Click(Int16 item) { return {Kind::Click, item, 0, {}}; }
    // Selects the row of a list item, then reports the change.
    static DialogStep Select(Int16 item, Int16 row) { return {Kind::Select, item, row, {}}; }
    // Lets the test look at the dialog as the user sees it.
    static DialogStep Inspect(std::function<void(const DialogState&)> check)
    {
        return {Kind::Inspect, 0, 0, std::move(check)};
    }
};

struct ColorRecord {
    std::string title;
    GS_RGBColor shown{};
    bool chosen = false;
};

class UserInterface {
public:
    using DialogAnswer = std::function<void(DialogDriver&)>;
    using AlertAnswer = std::function<Int16(const AlertRecord&)>;

    UserInterface(Journal& journal, const Resources& resources)
        : journal(journal), resources(resources)
    {
    }

    // The user script: what the add-on will show, in order, and the user's
    // answer to each. A dialog's answer acts in it through the driver and
    // must close it; dialogs and alerts its actions open take the next
    // expectations. An interaction that is not the next expected one is a
    // fault; so is an expectation never met. An alert with one button that
    // comes while no dialog is open needs no expectation (the user can only
    // close it); it is logged all the same.
    void ExpectDialog(Int32 resourceId, DialogAnswer answer);
    void ExpectAlert(Int16 button);
    void ExpectAlert(AlertAnswer answer);
    void ExpectColor(GS_RGBColor chosen);
    void ExpectColorCancel();
    // The folder the user chooses in the next folder dialog, or a cancel.
    void QueueFolderAnswer(std::string path);
    void QueueFolderCancel();
    // Older names: an alert answer, and a dialog answered by a list of steps.
    void QueueAlertAnswer(Int16 button) { ExpectAlert(button); }
    void QueueDialog(Int32 resourceId, std::vector<DialogStep> steps);

    // The working unit of lengths shown by DGDoubleToString: units per metre,
    // decimals and decimal mark. Metres with 2 decimals and '.' to begin with.
    void SetLengthFormat(double unitsPerMetre, Int32 decimals, char decimalMark);
    std::string NumberText(double value, Int16 format, bool integer) const;

    // The titles of the folder dialogs shown, in order.
    const std::vector<std::string>& FolderDialogTitles() const { return folderTitles; }
    const std::vector<ColorRecord>& ColorDialogs() const { return colorDialogs; }
    const std::vector<AlertRecord>& Alerts() const { return alerts; }
    void ClearAlerts() { alerts.clear(); }
    // The last dialog closed, as it was when it closed; null before any.
    const DialogState* LastDialog() const { return lastDialog ? &*lastDialog : nullptr; }
    // The faults so far, and the script entries still waiting.
    std::vector<std::string> Faults() const;
    // Drops the script left and the faults, for a run that goes on after a
    // user whose script did not fit (a fuzzing run).
    void ForgetScript()
    {
        script.clear();
        faults.clear();
    }

    // Host side.
    Int16 Alert(Int16 type, const GS::UniString& title, const GS::UniString& largeText,
                const GS::UniString& smallText, const GS::UniString* const buttons[3]);
    Int16 ModalDialog(GSResModule module, Int32 resourceId, DGDialogCallback callback,
                      DGUserData userData);
    bool FolderDialog(const GS::UniString& title, GS::UniString* folderPath);
    Int16 GetColor(const GS::UniString& title, GS_RGBColor* color);
    // The open dialog, or null (a fault) when none has that id.
    DialogState* Dialog(Int16 dialogId, const char* operation);
    // An item of an open dialog, or null (a fault); with list set, it must be a list.
    DialogItem* Item(Int16 dialogId, Int16 item, bool list, const char* operation);
    // A drawing being made, or null (a fault) for an unknown drawing context.
    DrawLog* Drawing(void* drawContext, const char* operation);
    // The same without a fault: an update's context is also a device context.
    DrawLog* FindDrawing(void* drawContext);
    void Fault(const std::string& text);

    // The mouse action under way: its item, place and modifier keys
    // (DialogDriver::ClickWith); all 0 outside one.
    const DGMousePosData& MousePosition() const { return mouse; }
    void SetMousePosition(const DGMousePosData& position) { mouse = position; }
    // DGResetDialogRectangles: journalled only.
    void ResetDialogRectangles();

    // Modeless dialogs (SimPalettes.cpp): opened from the layout under the
    // given id, not yet initialised; and forgotten once closed.
    DialogState* OpenModeless(GSResModule module, Int32 resourceId, Int16 id,
                              DGDialogCallback callback, DGUserData userData);
    void ForgetModeless(const DialogState& dialog);
    // The open dialog with that id, or null; no fault.
    DialogState* FindDialog(Int16 dialogId);

    // The dialog manager's side of the user's actions.
    Int16 Send(DialogState& dialog, Int16 message, Int16 item, DGMessageData data);
    void Close(DialogState& dialog, Int16 item);
    DrawLog Draw(DialogState& dialog, Int16 message, Int16 item, DGMessageData data,
                 void** drawContext);
    // Asks the dialog to draw a user item over its whole rectangle.
    DrawLog DrawUserItem(DialogState& dialog, Int16 item);
    DialogState* OpenPage(DialogState& owner, Int16 tabItem, Int32 pageLayout);

private:
    struct Expectation {
        enum class Kind { Dialog, Alert, Color, Folder };
        explicit Expectation(Kind kind) : kind(kind) {}
        Kind kind;
        Int32 resourceId = 0;
        DialogAnswer dialog;
        AlertAnswer alert;
        std::optional<GS_RGBColor> color;
        std::optional<std::string> folder;
    };

    // The next expectation when it is of that kind, else null.
    Expectation* Next(Expectation::Kind kind);
    std::unique_ptr<DialogState> Instantiate(const ResDialog& layout, Int16 id, GSResModule module);

    Journal& journal;
    const Resources& resources;
    std::deque<Expectation> script;
    std::vector<std::string> folderTitles;
    std::vector<ColorRecord> colorDialogs;
    std::vector<AlertRecord> alerts;
    std::vector<std::string> faults;
    std::vector<std::unique_ptr<DialogState>> openDialogs;
    std::set<DrawLog*> drawings;
    std::optional<DialogState> lastDialog;
    DGMousePosData mouse{};
    double unitsPerMetre = 1.0;
    Int32 decimals = 2;
    char decimalMark = '.';
};

// The interface table whose functions forward to the current host.
const HostInterfaceTable& SimInterfaceTable();

}  // namespace sim
