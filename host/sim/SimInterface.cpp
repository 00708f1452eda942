#include "SimInterface.h"

#include <algorithm>

#include "HostInterfaceTable.h"
#include "HostSim.h"

namespace sim {

std::vector<std::string> UserInterface::Faults() const
{
    std::vector<std::string> all = faults;
    for (Int16 answer : alertAnswers)
        all.push_back("alert answer " + std::to_string(answer) + " was never asked for");
    for (const DialogScript& script : dialogScripts)
        all.push_back("dialog " + std::to_string(script.resourceId) + " was never opened");
    for (size_t i = 0; i < folderAnswers.size(); ++i)
        all.push_back("a folder dialog answer was never asked for");
    return all;
}

void UserInterface::Fault(const std::string& text)
{
    faults.push_back(text);
    journal.Add("FAULT " + text);
}

Int16 UserInterface::Alert(Int16 type, const GS::UniString& title, const GS::UniString& largeText,
                           const GS::UniString& smallText, const GS::UniString* const buttons[3])
{
    AlertRecord record;
    record.type = type;
    record.title = title.ToUtf8();
    record.largeText = largeText.ToUtf8();
    record.smallText = smallText.ToUtf8();
    int given = 0;
    for (int i = 0; i < 3; ++i)
        if (!buttons[i]->IsEmpty()) given = i + 1;
    for (int i = 0; i < given; ++i) record.buttons.push_back(buttons[i]->ToUtf8());
    const Int16 buttonCount = Int16(std::max(given, 1));

    if (!alertAnswers.empty()) {
        record.answer = alertAnswers.front();
        alertAnswers.pop_front();
        if (record.answer < 1 || record.answer > buttonCount) {
            Fault("alert \"" + record.largeText + "\" has no button " +
                  std::to_string(record.answer));
            record.answer = 1;
        }
    } else {
        // A single button leaves the user nothing to choose.
        record.answer = 1;
        if (buttonCount > 1) Fault("alert \"" + record.largeText + "\" was not answered");
    }
    journal.Add("DGAlert " + record.title + ": " + record.largeText);
    alerts.push_back(record);
    return record.answer;
}

bool UserInterface::FolderDialog(const GS::UniString& title, GS::UniString* folderPath)
{
    const std::string name = "folder dialog \"" + title.ToUtf8() + "\"";
    folderTitles.push_back(title.ToUtf8());
    std::optional<std::string> answer;
    if (folderAnswers.empty()) {
        Fault(name + " was not answered");
    } else {
        answer = std::move(folderAnswers.front());
        folderAnswers.pop_front();
    }
    journal.Add("DGFolderDialog " + title.ToUtf8() + ": " + (answer ? *answer : "cancelled"));
    if (!answer) return false;
    *folderPath = GS::UniString(answer->c_str());
    return true;
}

Int16 UserInterface::ModalDialog(GSResModule module, Int32 resourceId, DGDialogCallback callback,
                                 DGUserData userData)
{
    const std::string name = "dialog " + std::to_string(resourceId);
    const ResDialog* layout = resources.FindDialog(module, resourceId);
    if (layout == nullptr || resourceId < 1 || resourceId > 32767) {
        Fault(name + " is not in the module's resources");
        return 0;
    }
    if (dialogScripts.empty() || dialogScripts.front().resourceId != resourceId) {
        Fault(name + " was opened unexpectedly");
        return 0;
    }
    DialogScript script = std::move(dialogScripts.front());
    dialogScripts.pop_front();

    auto state = std::make_unique<DialogState>();
    state->id = Int16(resourceId);
    for (UInt32 i = 0; i < layout->itemCount; ++i)
        state->items[Int16(i + 1)].kind = layout->itemKinds[i];
    DialogState* dialog = state.get();
    openDialogs.push_back(std::move(state));
    journal.Add("DGModalDialog " + std::to_string(resourceId));

    const Int16 id = dialog->id;
    callback(DG_MSG_INIT, id, 0, userData, 0);
    Int16 closedWith = 0;
    size_t step = 0;
    for (; step < script.steps.size() && closedWith == 0; ++step) {
        const DialogStep& action = script.steps[step];
        switch (action.kind) {
            case DialogStep::Kind::Inspect:
                action.inspect(*dialog);
                break;
            case DialogStep::Kind::Select: {
                DialogItem* list = Item(id, action.item, true, "select");
                if (list == nullptr) break;
                if (action.row < 1 || size_t(action.row) > list->rows.size()) {
                    Fault(name + ": item " + std::to_string(action.item) + " has no row " +
                          std::to_string(action.row));
                    break;
                }
                list->selected = action.row;
                callback(DG_MSG_CHANGE, id, action.item, userData, 0);
                break;
            }
            case DialogStep::Kind::Click:
                if (Item(id, action.item, false, "click") == nullptr) break;
                closedWith = callback(DG_MSG_CLICK, id, action.item, userData, 0);
                break;
        }
    }
    if (closedWith == 0) {
        Fault(name + " was not closed by its script");
        closedWith = 2;
    } else if (step < script.steps.size()) {
        Fault(name + " closed before the end of its script");
    }
    callback(DG_MSG_CLOSE, id, closedWith, userData, 0);
    journal.Add("DGModalDialog " + std::to_string(resourceId) + " closed with " +
                std::to_string(closedWith));
    openDialogs.erase(std::find_if(openDialogs.begin(), openDialogs.end(),
                                   [dialog](const auto& open) { return open.get() == dialog; }));
    return closedWith;
}

DialogState* UserInterface::Dialog(Int16 dialogId, const char* operation)
{
    for (auto it = openDialogs.rbegin(); it != openDialogs.rend(); ++it)
        if ((*it)->id == dialogId) return it->get();
    Fault(std::string(operation) + ": dialog " + std::to_string(dialogId) + " is not open");
    return nullptr;
}

DialogItem* UserInterface::Item(Int16 dialogId, Int16 item, bool list, const char* operation)
{
    DialogState* dialog = Dialog(dialogId, operation);
    if (dialog == nullptr) return nullptr;
    auto found = dialog->items.find(item);
    if (found == dialog->items.end()) {
        Fault(std::string(operation) + ": dialog " + std::to_string(dialogId) + " has no item " +
              std::to_string(item));
        return nullptr;
    }
    if (list && found->second.kind != ResItem_List) {
        Fault(std::string(operation) + ": item " + std::to_string(item) + " of dialog " +
              std::to_string(dialogId) + " is not a list");
        return nullptr;
    }
    return &found->second;
}

namespace {

UserInterface& Ui()
{
    return HostSim::Current()->UI();
}

DialogRow* Row(Int16 dialogId, Int16 item, Int16 row, Int16 tab, const char* operation)
{
    DialogItem* list = Ui().Item(dialogId, item, true, operation);
    if (list == nullptr) return nullptr;
    if (row < 1 || size_t(row) > list->rows.size() || tab < 1 || tab > list->tabFieldCount) {
        Ui().Fault(std::string(operation) + ": item " + std::to_string(item) + " has no row " +
                   std::to_string(row) + " tab " + std::to_string(tab));
        return nullptr;
    }
    return &list->rows[size_t(row - 1)];
}

Int16 TableAlert(Int16 alertType, const GS::UniString& title, const GS::UniString& largeText,
                 const GS::UniString& smallText, const GS::UniString& button1,
                 const GS::UniString& button2, const GS::UniString& button3)
{
    const GS::UniString* buttons[3] = {&button1, &button2, &button3};
    return Ui().Alert(alertType, title, largeText, smallText, buttons);
}

bool TableFolderDialog(const GS::UniString& title, GS::UniString* folderPath)
{
    return folderPath != nullptr && Ui().FolderDialog(title, folderPath);
}

Int16 TableModalDialog(GSResModule module, Int32 resourceId, GSResModule, DGDialogCallback callback,
                       DGUserData userData)
{
    return Ui().ModalDialog(module, resourceId, callback, userData);
}

void TableSetDialogTitle(Int16 dialogId, const GS::UniString& title)
{
    if (DialogState* dialog = Ui().Dialog(dialogId, "DGSetDialogTitle"))
        dialog->title = title.ToUtf8();
}

void TableSetDialogClientSize(Int16 dialogId, Int32 width, Int32 height, Int32, bool)
{
    if (DialogState* dialog = Ui().Dialog(dialogId, "DGSetDialogClientSize")) {
        dialog->width = width;
        dialog->height = height;
    }
}

void TableSetItemText(Int16 dialogId, Int16 item, const GS::UniString& text)
{
    if (DialogItem* found = Ui().Item(dialogId, item, false, "DGSetItemText"))
        found->text = text.ToUtf8();
}

void TableSetFocus(Int16 dialogId, Int16 item)
{
    if (item != DG_NO_ITEM && Ui().Item(dialogId, item, false, "DGSetFocus") == nullptr) return;
    if (DialogState* dialog = Ui().Dialog(dialogId, "DGSetFocus")) dialog->focus = item;
}

void TableRedrawItem(Int16 dialogId, Int16 item)
{
    Ui().Item(dialogId, item, false, "DGRedrawItem");
}

void TableSetDraw(Int16 dialogId, Int16 item, bool enabled)
{
    if (DialogItem* found = Ui().Item(dialogId, item, false, "DGEnableDraw"))
        found->drawEnabled = enabled;
}

void TableListSetTabFieldCount(Int16 dialogId, Int16 item, Int16 count)
{
    DialogItem* list = Ui().Item(dialogId, item, true, "DGListSetTabFieldCount");
    if (list == nullptr) return;
    list->tabFieldCount = std::max<Int16>(count, 0);
    std::erase_if(list->tabFields, [count](const auto& tab) { return tab.first > count; });
}

void TableListSetTabField(Int16 dialogId, Int16 item, Int16 tab, Int16 left, Int16 right)
{
    DialogItem* list = Ui().Item(dialogId, item, true, "DGListSetTabField");
    if (list == nullptr) return;
    if (tab < 1 || tab > list->tabFieldCount || left > right) {
        Ui().Fault("DGListSetTabField: bad tab field " + std::to_string(tab));
        return;
    }
    list->tabFields[tab] = {left, right};
}

void TableListSetRowHeight(Int16 dialogId, Int16 item, Int16 height)
{
    if (DialogItem* list = Ui().Item(dialogId, item, true, "DGListSetRowHeight"))
        list->rowHeight = height;
}

void TableListDeleteAllRows(Int16 dialogId, Int16 item)
{
    if (DialogItem* list = Ui().Item(dialogId, item, true, "DGListDeleteAllRows")) {
        list->rows.clear();
        list->selected = 0;
    }
}

void TableListInsertRow(Int16 dialogId, Int16 item, Int16 row)
{
    DialogItem* list = Ui().Item(dialogId, item, true, "DGListInsertRow");
    if (list == nullptr) return;
    if (list->rows.size() >= 32767) {
        Ui().Fault("DGListInsertRow: list is full");
        return;
    }
    if (row < 1 || size_t(row) > list->rows.size()) row = Int16(list->rows.size() + 1);
    list->rows.insert(list->rows.begin() + (row - 1), DialogRow());
    if (list->selected >= row) ++list->selected;
}

Int16 TableListGetRowCount(Int16 dialogId, Int16 item)
{
    DialogItem* list = Ui().Item(dialogId, item, true, "DGListGetRowCount");
    return list != nullptr ? Int16(list->rows.size()) : Int16(0);
}

void TableListSetRowText(Int16 dialogId, Int16 item, Int16 row, Int16 tab,
                         const GS::UniString& text)
{
    if (DialogRow* found = Row(dialogId, item, row, tab, "DGListSetRowText"))
        found->texts[tab] = text.ToUtf8();
}

void TableListSetRowIcon(Int16 dialogId, Int16 item, Int16 row, Int16 tab, Int32 iconId)
{
    if (DialogRow* found = Row(dialogId, item, row, tab, "DGListSetRowIcon"))
        found->icons[tab] = iconId;
}

Int16 TableListGetSelected(Int16 dialogId, Int16 item)
{
    DialogItem* list = Ui().Item(dialogId, item, true, "DGListGetSelected");
    return list != nullptr ? list->selected : Int16(0);
}

void TableListSelectRow(Int16 dialogId, Int16 item, Int16 row)
{
    DialogItem* list = Ui().Item(dialogId, item, true, "DGListSelectRow");
    if (list == nullptr) return;
    if (row < 1 || size_t(row) > list->rows.size()) {
        Ui().Fault("DGListSelectRow: item " + std::to_string(item) + " has no row " +
                   std::to_string(row));
        return;
    }
    list->selected = row;
}

}  // namespace

const HostInterfaceTable& SimInterfaceTable()
{
    static const HostInterfaceTable table = {TableAlert,
                                             TableModalDialog,
                                             TableSetDialogTitle,
                                             TableSetDialogClientSize,
                                             TableSetItemText,
                                             TableSetFocus,
                                             TableRedrawItem,
                                             TableSetDraw,
                                             TableListSetTabFieldCount,
                                             TableListSetTabField,
                                             TableListSetRowHeight,
                                             TableListDeleteAllRows,
                                             TableListInsertRow,
                                             TableListGetRowCount,
                                             TableListSetRowText,
                                             TableListSetRowIcon,
                                             TableListGetSelected,
                                             TableListSelectRow,
                                             TableFolderDialog};
    return table;
}

}  // namespace sim
