// The simulated user: alerts and modal dialogs answered from a script that a
// test queues beforehand, with a log of every alert shown. An interaction the
// script did not foresee, an answer it left out where the user had a choice,
// and a script entry left unused are faults; the test fixture fails on them.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "HostInterfaceTable.h"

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

struct DialogRow {
    std::map<Int16, std::string> texts;  // by tab field
    std::map<Int16, Int32> icons;
};

struct DialogItem {
    Int32 kind = 0;
    std::string text;
    bool drawEnabled = true;
    Int16 tabFieldCount = 0;
    std::map<Int16, std::pair<Int16, Int16>> tabFields;  // left, right
    Int16 rowHeight = 0;
    std::vector<DialogRow> rows;
    Int16 selected = 0;
};

struct DialogState {
    Int16 id = 0;
    std::string title;
    Int32 width = 0;
    Int32 height = 0;
    Int16 focus = 0;
    std::map<Int16, DialogItem> items;  // 1 to the layout's item count
};

// One action of the user in an open dialog.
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

class UserInterface {
public:
    UserInterface(Journal& journal, const Resources& resources)
        : journal(journal), resources(resources)
    {
    }

    // The user's answers, consumed in order.
    void QueueAlertAnswer(Int16 button) { alertAnswers.push_back(button); }
    void QueueDialog(Int32 resourceId, std::vector<DialogStep> steps)
    {
        dialogScripts.push_back({resourceId, std::move(steps)});
    }

    // The folder the user chooses in the next folder dialog, or a cancel.
    void QueueFolderAnswer(std::string path) { folderAnswers.push_back(std::move(path)); }
    void QueueFolderCancel() { folderAnswers.push_back(std::nullopt); }
    // The titles of the folder dialogs shown, in order.
    const std::vector<std::string>& FolderDialogTitles() const { return folderTitles; }

    const std::vector<AlertRecord>& Alerts() const { return alerts; }
    void ClearAlerts() { alerts.clear(); }
    // The faults so far, and the script entries still waiting.
    std::vector<std::string> Faults() const;

    // Host side.
    Int16 Alert(Int16 type, const GS::UniString& title, const GS::UniString& largeText,
                const GS::UniString& smallText, const GS::UniString* const buttons[3]);
    Int16 ModalDialog(GSResModule module, Int32 resourceId, DGDialogCallback callback,
                      DGUserData userData);
    bool FolderDialog(const GS::UniString& title, GS::UniString* folderPath);
    // The open dialog, or null (a fault) when none has that id.
    DialogState* Dialog(Int16 dialogId, const char* operation);
    // An item of an open dialog, or null (a fault); with list set, it must be a list.
    DialogItem* Item(Int16 dialogId, Int16 item, bool list, const char* operation);
    void Fault(const std::string& text);

private:
    struct DialogScript {
        Int32 resourceId;
        std::vector<DialogStep> steps;
    };

    Journal& journal;
    const Resources& resources;
    std::deque<Int16> alertAnswers;
    std::deque<DialogScript> dialogScripts;
    std::deque<std::optional<std::string>> folderAnswers;
    std::vector<std::string> folderTitles;
    std::vector<AlertRecord> alerts;
    std::vector<std::string> faults;
    std::vector<std::unique_ptr<DialogState>> openDialogs;
};

// The interface table whose functions forward to the current host.
const HostInterfaceTable& SimInterfaceTable();

}  // namespace sim
