#include "SimInterface.h"

#include <algorithm>
#include <cstdio>

#include "APIErrors.h"
#include "APIInterface.h"
#include "HostInterfaceTable.h"
#include "HostSim.h"
#include "SimFileDialog.h"
#include "SimPalettes.h"
#include "SimResources.h"
#include "UC.h"

namespace sim {

void UserInterface::ExpectDialog(Int32 resourceId, DialogAnswer answer)
{
    Expectation expectation(Expectation::Kind::Dialog);
    expectation.resourceId = resourceId;
    expectation.dialog = std::move(answer);
    script.push_back(std::move(expectation));
}

void UserInterface::ExpectAlert(Int16 button)
{
    ExpectAlert([button](const AlertRecord&) { return button; });
}

void UserInterface::ExpectAlert(AlertAnswer answer)
{
    Expectation expectation(Expectation::Kind::Alert);
    expectation.alert = std::move(answer);
    script.push_back(std::move(expectation));
}

void UserInterface::ExpectColor(GS_RGBColor chosen)
{
    Expectation expectation(Expectation::Kind::Color);
    expectation.color = chosen;
    script.push_back(std::move(expectation));
}

void UserInterface::ExpectColorCancel()
{
    script.emplace_back(Expectation::Kind::Color);
}

void UserInterface::QueueFolderAnswer(std::string path)
{
    Expectation expectation(Expectation::Kind::Folder);
    expectation.folder = std::move(path);
    script.push_back(std::move(expectation));
}

void UserInterface::QueueFolderCancel()
{
    script.emplace_back(Expectation::Kind::Folder);
}

void UserInterface::QueueDialog(Int32 resourceId, std::vector<DialogStep> steps)
{
    ExpectDialog(resourceId, [this, resourceId, steps = std::move(steps)](DialogDriver& driver) {
        for (size_t step = 0; step < steps.size(); ++step) {
            if (driver.Closed()) {
                Fault("dialog " + std::to_string(resourceId) +
                      " closed before the end of its script");
                return;
            }
            const DialogStep& action = steps[step];
            switch (action.kind) {
                case DialogStep::Kind::Inspect:
                    action.inspect(driver.State());
                    break;
                case DialogStep::Kind::Select:
                    driver.SelectRow(action.item, action.row);
                    break;
                case DialogStep::Kind::Click:
                    driver.Click(action.item);
                    break;
            }
        }
    });
}

void UserInterface::SetLengthFormat(double units, Int32 places, char mark)
{
    unitsPerMetre = units;
    decimals = std::clamp(places, 0, 10);
    decimalMark = mark;
}

std::string UserInterface::NumberText(double value, Int16 format, bool integer) const
{
    char text[64];
    if (integer) {
        std::snprintf(text, sizeof text, "%ld", long(value));
        return text;
    }
    if (format == DG_NUMBER_LENGTH) value *= unitsPerMetre;
    const int places = (format & DG_NUMBER_PRECISION) ? std::min(format & 0xFF, 10) : int(decimals);
    std::snprintf(text, sizeof text, "%.*f", places, value);
    std::string result = text;
    std::replace(result.begin(), result.end(), '.', decimalMark);
    return result;
}

std::vector<std::string> UserInterface::Faults() const
{
    std::vector<std::string> all = faults;
    for (const Expectation& expectation : script) {
        switch (expectation.kind) {
            case Expectation::Kind::Dialog:
                all.push_back("dialog " + std::to_string(expectation.resourceId) +
                              " was never opened");
                break;
            case Expectation::Kind::Alert:
                all.push_back("an alert answer was never asked for");
                break;
            case Expectation::Kind::Color:
                all.push_back("a colour dialog answer was never asked for");
                break;
            case Expectation::Kind::Folder:
                all.push_back("a folder dialog answer was never asked for");
                break;
        }
    }
    return all;
}

void UserInterface::Fault(const std::string& text)
{
    faults.push_back(text);
    journal.Add("FAULT " + text);
}

void UserInterface::ResetDialogRectangles()
{
    journal.Add("DGResetDialogRectangles");
}

UserInterface::Expectation* UserInterface::Next(Expectation::Kind kind)
{
    return !script.empty() && script.front().kind == kind ? &script.front() : nullptr;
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
    const std::string name = "alert \"" + record.largeText + "\"";

    if (Expectation* expected = Next(Expectation::Kind::Alert)) {
        AlertAnswer answer = std::move(expected->alert);
        script.pop_front();
        record.answer = answer(record);
        if (record.answer < 1 || record.answer > buttonCount) {
            Fault(name + " has no button " + std::to_string(record.answer));
            record.answer = 1;
        }
    } else {
        // A single button leaves the user nothing to choose; inside a dialog
        // that a test drives, every alert is part of its script.
        record.answer = 1;
        if (buttonCount > 1)
            Fault(name + " was not answered");
        else if (std::any_of(openDialogs.begin(), openDialogs.end(),
                             [](const auto& open) { return !open->modeless; }))
            Fault(name + " was not expected");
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
    if (Expectation* expected = Next(Expectation::Kind::Folder)) {
        answer = std::move(expected->folder);
        script.pop_front();
    } else {
        Fault(name + " was not answered");
    }
    journal.Add("DGFolderDialog " + title.ToUtf8() + ": " + (answer ? *answer : "cancelled"));
    if (!answer) return false;
    *folderPath = GS::UniString(answer->c_str());
    return true;
}

Int16 UserInterface::GetColor(const GS::UniString& title, GS_RGBColor* color)
{
    ColorRecord record{title.ToUtf8(), *color, false};
    if (Expectation* expected = Next(Expectation::Kind::Color)) {
        if (expected->color) {
            *color = *expected->color;
            record.chosen = true;
        }
        script.pop_front();
    } else {
        Fault("colour dialog \"" + record.title + "\" was not expected");
    }
    journal.Add(std::string("DGGetColor: ") + (record.chosen ? "chosen" : "cancelled"));
    colorDialogs.push_back(record);
    return record.chosen ? 1 : 0;
}

std::unique_ptr<DialogState> UserInterface::Instantiate(const ResDialog& layout, Int16 id,
                                                        GSResModule module)
{
    auto state = std::make_unique<DialogState>();
    state->id = id;
    state->module = module;
    state->width = layout.width;
    state->height = layout.height;
    for (UInt32 i = 0; i < layout.itemCount; ++i) {
        const ResItem& source = layout.items[i];
        DialogItem& item = state->items[Int16(i + 1)];
        item.kind = source.kind;
        item.enabled = (source.flags & ResItemFlag_Disabled) == 0;
        item.visible = (source.flags & ResItemFlag_Hidden) == 0;
        item.left = source.left;
        item.top = source.top;
        item.width = source.width;
        item.height = source.height;
        const bool whole = source.kind == ResItem_IntEdit;
        const double lowest = whole ? -2147483648.0 : -1.0e308;
        const double highest = whole ? 2147483647.0 : 1.0e308;
        item.minValue = (source.flags & ResItemFlag_HasMin) ? source.minValue : lowest;
        item.maxValue = (source.flags & ResItemFlag_HasMax) ? source.maxValue : highest;
        item.doubleValue = std::clamp(source.value, item.minValue, item.maxValue);
        item.longValue = Int32(std::clamp(source.value, -2147483648.0, 2147483647.0));
        if (whole) item.longValue = Int32(item.doubleValue);
        item.maxLength = source.maxLength;
        item.group = source.group;
        item.image = source.image;
        if (source.text != nullptr) item.text = source.text;
    }
    return state;
}

DialogState* UserInterface::OpenPage(DialogState& owner, Int16 tabItem, Int32 pageLayout)
{
    const ResDialog* layout = resources.FindDialog(owner.module, pageLayout);
    if (layout == nullptr || pageLayout > 32767) {
        Fault("page " + std::to_string(pageLayout) + " of dialog " + std::to_string(owner.id) +
              " is not in the module's resources");
        return nullptr;
    }
    std::unique_ptr<DialogState> page = Instantiate(*layout, Int16(pageLayout), owner.module);
    page->owner = owner.id;
    page->callback = owner.callback;
    page->userData = owner.userData;
    owner.items[tabItem].page = page->id;
    openDialogs.push_back(std::move(page));
    return openDialogs.back().get();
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
    Expectation* expected = Next(Expectation::Kind::Dialog);
    if (expected == nullptr || expected->resourceId != resourceId) {
        Fault(name + " was opened unexpectedly");
        return 0;
    }
    DialogAnswer answer = std::move(expected->dialog);
    script.pop_front();

    std::unique_ptr<DialogState> state = Instantiate(*layout, Int16(resourceId), module);
    state->callback = callback;
    state->userData = userData;
    DialogState* dialog = state.get();
    openDialogs.push_back(std::move(state));
    for (UInt32 i = 0; i < layout->itemCount; ++i)
        if (layout->items[i].kind == ResItem_Tab)
            OpenPage(*dialog, Int16(i + 1), layout->items[i].page);
    journal.Add("DGModalDialog " + std::to_string(resourceId));

    Send(*dialog, DG_MSG_INIT, 0, 0);
    DialogDriver driver(*this, *dialog);
    if (answer) answer(driver);
    if (!dialog->closed) {
        Fault(name + " was left open by its answer");
        Close(*dialog, 2);
    }
    const Int16 closedWith = dialog->closedWith;
    journal.Add("DGModalDialog " + std::to_string(resourceId) + " closed with " +
                std::to_string(closedWith));
    lastDialog = *dialog;
    std::erase_if(openDialogs, [dialog](const auto& open) {
        return open.get() == dialog || open->owner == dialog->id;
    });
    return closedWith;
}

Int16 UserInterface::Send(DialogState& dialog, Int16 message, Int16 item, DGMessageData data)
{
    if (dialog.callback == nullptr) return 0;
    return dialog.callback(message, dialog.id, item, dialog.userData, data);
}

void UserInterface::Close(DialogState& dialog, Int16 item)
{
    Send(dialog, DG_MSG_CLOSE, item, 0);
    dialog.closed = true;
    dialog.closedWith = item;
    for (const auto& open : openDialogs)
        if (open->owner == dialog.id) open->closed = true;
}

DrawLog UserInterface::Draw(DialogState& dialog, Int16 message, Int16 item, DGMessageData data,
                            void** drawContext)
{
    DrawLog log;
    *drawContext = &log;
    drawings.insert(&log);
    Send(dialog, message, item, data);
    drawings.erase(&log);
    return log;
}

DrawLog UserInterface::DrawUserItem(DialogState& dialog, Int16 item)
{
    auto found = dialog.items.find(item);
    if (found == dialog.items.end()) return {};
    const DialogItem& source = found->second;
    DGUserUpdateData data{dialog.id,
                          item,
                          nullptr,
                          source.left,
                          source.top,
                          Int16(source.left + source.width),
                          Int16(source.top + source.height)};
    return Draw(dialog, DG_MSG_UPDATE, item, DGMessageData(&data), &data.drawContext);
}

DrawLog* UserInterface::FindDrawing(void* drawContext)
{
    auto found = drawings.find(static_cast<DrawLog*>(drawContext));
    return found != drawings.end() ? *found : nullptr;
}

DrawLog* UserInterface::Drawing(void* drawContext, const char* operation)
{
    auto found = drawings.find(static_cast<DrawLog*>(drawContext));
    if (found != drawings.end()) return *found;
    Fault(std::string(operation) + ": not a drawing context of an update message");
    return nullptr;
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
    if (Ui().Item(dialogId, item, false, "DGRedrawItem") == nullptr) return;
    // A shown palette draws at once; the drawing is kept for the tests.
    DialogState* dialog = Ui().FindDialog(dialogId);
    if (dialog != nullptr && dialog->modeless) HostSim::Current()->Pals().RedrawItem(*dialog, item);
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
    if (row < 0 || size_t(row) > list->rows.size()) {
        Ui().Fault("DGListSelectRow: item " + std::to_string(item) + " has no row " +
                   std::to_string(row));
        return;
    }
    list->selected = row;
}

// An item whose kind is one of kinds, or null (a fault).
DialogItem* ItemOf(Int16 dialogId, Int16 item, std::initializer_list<Int32> kinds,
                   const char* operation)
{
    DialogItem* found = Ui().Item(dialogId, item, false, operation);
    if (found == nullptr) return nullptr;
    if (std::find(kinds.begin(), kinds.end(), found->kind) == kinds.end()) {
        Ui().Fault(std::string(operation) + ": item " + std::to_string(item) + " of dialog " +
                   std::to_string(dialogId) + " is of another kind");
        return nullptr;
    }
    return found;
}

const std::initializer_list<Int32> kLongKinds = {
    ResItem_IntEdit, ResItem_RealEdit, ResItem_LengthEdit, ResItem_AngleEdit,
    ResItem_Check,   ResItem_Radio,    ResItem_Popup,      ResItem_UserControl};
const std::initializer_list<Int32> kNumberKinds = {ResItem_IntEdit, ResItem_RealEdit,
                                                   ResItem_LengthEdit, ResItem_AngleEdit};

void TableSetDialogClientPosition(Int16 dialogId, Int32, Int32 x, Int32 y)
{
    if (DialogState* dialog = Ui().Dialog(dialogId, "DGSetDialogClientPosition")) {
        dialog->x = x;
        dialog->y = y;
    }
}

void TableGetDialogClientPosition(Int16 dialogId, Int32, Int32, Int32* x, Int32* y)
{
    DialogState* dialog = Ui().Dialog(dialogId, "DGGetDialogClientPosition");
    if (dialog == nullptr || x == nullptr || y == nullptr) return;
    *x = dialog->x;
    *y = dialog->y;
}

void TableGetItemText(Int16 dialogId, Int16 item, GS::UniString* text)
{
    if (DialogItem* found = Ui().Item(dialogId, item, false, "DGGetItemText"))
        *text = GS::UniString(found->text.c_str());
}

void HoldWithinLimits(DialogItem& item)
{
    item.doubleValue = std::clamp(item.doubleValue, item.minValue, item.maxValue);
    if (item.kind == ResItem_IntEdit)
        item.longValue = Int32(std::clamp(double(item.longValue), item.minValue, item.maxValue));
}

void TableSetItemValLong(Int16 dialogId, Int16 item, Int32 value)
{
    DialogItem* found = ItemOf(dialogId, item, kLongKinds, "DGSetItemValLong");
    if (found == nullptr) return;
    switch (found->kind) {
        case ResItem_Check:
            found->longValue = value != 0 ? 1 : 0;
            return;
        case ResItem_Radio:
            if (value != 0) {
                for (auto& [number, other] : Ui().Dialog(dialogId, "DGSetItemValLong")->items)
                    if (other.kind == ResItem_Radio && other.group == found->group)
                        other.longValue = 0;
            }
            found->longValue = value != 0 ? 1 : 0;
            return;
        case ResItem_Popup:
            if (value < 1 || size_t(value) > found->entries.size() ||
                found->entries[size_t(value - 1)].separator) {
                Ui().Fault("DGPopUpSelectItem: item " + std::to_string(item) + " has no entry " +
                           std::to_string(value) + " to select");
                return;
            }
            found->longValue = value;
            return;
        default:
            found->longValue = value;
            found->doubleValue = value;
            HoldWithinLimits(*found);
    }
}

Int32 TableGetItemValLong(Int16 dialogId, Int16 item)
{
    DialogItem* found = ItemOf(dialogId, item, kLongKinds, "DGGetItemValLong");
    if (found == nullptr) return 0;
    return IsRealEdit(found->kind) ? Int32(found->doubleValue) : found->longValue;
}

void TableSetItemValDouble(Int16 dialogId, Int16 item, double value)
{
    DialogItem* found = ItemOf(dialogId, item, kNumberKinds, "DGSetItemValDouble");
    if (found == nullptr) return;
    found->doubleValue = value;
    found->longValue = Int32(std::clamp(value, -2147483648.0, 2147483647.0));
    HoldWithinLimits(*found);
}

double TableGetItemValDouble(Int16 dialogId, Int16 item)
{
    DialogItem* found = ItemOf(dialogId, item, kNumberKinds, "DGGetItemValDouble");
    if (found == nullptr) return 0.0;
    return found->kind == ResItem_IntEdit ? double(found->longValue) : found->doubleValue;
}

void TableSetItemLimit(Int16 dialogId, Int16 item, bool maximum, double value)
{
    DialogItem* found = ItemOf(dialogId, item, kNumberKinds, "DGSetItemMinDouble/MaxDouble");
    if (found == nullptr) return;
    (maximum ? found->maxValue : found->minValue) = value;
    if (found->minValue > found->maxValue) {
        Ui().Fault("DGSetItemMinDouble/MaxDouble: item " + std::to_string(item) +
                   " gets a minimum above its maximum");
        (maximum ? found->minValue : found->maxValue) = value;
    }
    HoldWithinLimits(*found);
}

void TableSetItemState(Int16 dialogId, Int16 item, Int32 state)
{
    DialogItem* found = Ui().Item(dialogId, item, false, "DGEnableItem/DGShowItem");
    if (found == nullptr) return;
    if (state <= 1)
        found->enabled = state == 0;
    else
        found->visible = state == 2;
}

void TableSetItemImage(Int16 dialogId, Int16 item, GSResModule, Int32 imageId)
{
    if (DialogItem* found = Ui().Item(dialogId, item, false, "DGSetItemImage"))
        found->image = imageId;
}

void TablePopUpInsert(Int16 dialogId, Int16 item, Int16 position, bool separator)
{
    DialogItem* popup = ItemOf(dialogId, item, {ResItem_Popup}, "DGPopUpInsertItem");
    if (popup == nullptr) return;
    const size_t count = popup->entries.size();
    if (position == DG_LIST_BOTTOM || position < 1 || size_t(position) > count)
        position = Int16(count + 1);
    popup->entries.insert(popup->entries.begin() + (position - 1), PopupEntry{"", separator});
    if (popup->longValue >= position) ++popup->longValue;
}

void TablePopUpSetItemText(Int16 dialogId, Int16 item, Int16 entry, const GS::UniString& text)
{
    DialogItem* popup = ItemOf(dialogId, item, {ResItem_Popup}, "DGPopUpSetItemText");
    if (popup == nullptr) return;
    if (entry < 1 || size_t(entry) > popup->entries.size()) {
        Ui().Fault("DGPopUpSetItemText: item " + std::to_string(item) + " has no entry " +
                   std::to_string(entry));
        return;
    }
    popup->entries[size_t(entry - 1)].text = text.ToUtf8();
}

void TablePopUpDelete(Int16 dialogId, Int16 item, Int16 entry)
{
    DialogItem* popup = ItemOf(dialogId, item, {ResItem_Popup}, "DGPopUpDeleteItem");
    if (popup == nullptr) return;
    if (entry == DG_ALL_ITEMS) {
        popup->entries.clear();
        popup->longValue = 0;
        return;
    }
    if (entry < 1 || size_t(entry) > popup->entries.size()) {
        Ui().Fault("DGPopUpDeleteItem: item " + std::to_string(item) + " has no entry " +
                   std::to_string(entry));
        return;
    }
    popup->entries.erase(popup->entries.begin() + (entry - 1));
    if (popup->longValue == entry)
        popup->longValue = 0;
    else if (popup->longValue > entry)
        --popup->longValue;
}

Int16 TablePopUpGetItemCount(Int16 dialogId, Int16 item)
{
    DialogItem* popup = ItemOf(dialogId, item, {ResItem_Popup}, "DGPopUpGetItemCount");
    return popup != nullptr ? Int16(popup->entries.size()) : Int16(0);
}

void TableListSetTabFieldOwnerDraw(Int16 dialogId, Int16 item, Int16 tab, bool ownerDrawn)
{
    DialogItem* list = Ui().Item(dialogId, item, true, "DGListSetTabFieldOwnerDrawFlag");
    if (list == nullptr) return;
    if (tab < 1 || tab > list->tabFieldCount) {
        Ui().Fault("DGListSetTabFieldOwnerDrawFlag: bad tab field " + std::to_string(tab));
        return;
    }
    if (ownerDrawn)
        list->ownerDrawnTabs.insert(tab);
    else
        list->ownerDrawnTabs.erase(tab);
}

DialogRow* WholeRow(Int16 dialogId, Int16 item, Int16 row, const char* operation)
{
    DialogItem* list = Ui().Item(dialogId, item, true, operation);
    if (list == nullptr) return nullptr;
    if (row < 1 || size_t(row) > list->rows.size()) {
        Ui().Fault(std::string(operation) + ": item " + std::to_string(item) + " has no row " +
                   std::to_string(row));
        return nullptr;
    }
    return &list->rows[size_t(row - 1)];
}

void TableListSetItemUserData(Int16 dialogId, Int16 item, Int16 row, DGUserData value)
{
    if (DialogRow* found = WholeRow(dialogId, item, row, "DGListSetItemUserData"))
        found->userData = value;
}

void TableListSetItemLook(Int16 dialogId, Int16 item, Int16 row, const GS_RGBColor* color,
                          Int16 style)
{
    DialogRow* found = WholeRow(dialogId, item, row, "DGListSetItemColor/Style");
    if (found == nullptr) return;
    if (color != nullptr) found->color = *color;
    if (style >= 0) found->style = style;
}

void TableListSetItemBackground(Int16 dialogId, Int16 item, Int16 row, const GS_RGBColor& color)
{
    if (DialogRow* found = WholeRow(dialogId, item, row, "DGListSetItemBackgroundColor"))
        found->background = color;
}

void TableMoveGrowItem(Int16 dialogId, Int16 item, Int16 dx, Int16 dy, Int16 dw, Int16 dh)
{
    DialogItem* found = Ui().Item(dialogId, item, false, "DGMoveItem/DGGrowItem");
    if (found == nullptr) return;
    found->left = Int16(found->left + dx);
    found->top = Int16(found->top + dy);
    found->width = Int16(found->width + dw);
    found->height = Int16(found->height + dh);
}

DGUserData TableListGetItemUserData(Int16 dialogId, Int16 item, Int16 row)
{
    DialogRow* found = WholeRow(dialogId, item, row, "DGListGetItemUserData");
    return found != nullptr ? found->userData : DGUserData(0);
}

void TableListSetDialItemOnTabField(Int16 dialogId, Int16 item, Int16 tab, Int16 placed)
{
    DialogItem* list = Ui().Item(dialogId, item, true, "DGListSetDialItemOnTabField");
    if (list == nullptr) return;
    if (tab < 1 || tab > list->tabFieldCount) {
        Ui().Fault("DGListSetDialItemOnTabField: bad tab field " + std::to_string(tab));
        return;
    }
    auto before = list->placedItems.find(tab);
    if (placed == 0) {
        if (before == list->placedItems.end()) return;
        if (DialogItem* gone =
                Ui().Item(dialogId, before->second, false, "DGListSetDialItemOnTabField"))
            gone->visible = false;
        list->placedItems.erase(before);
        return;
    }
    if (list->selected == 0) {
        Ui().Fault("DGListSetDialItemOnTabField: item " + std::to_string(item) +
                   " has no selected row");
        return;
    }
    DialogItem* editor = Ui().Item(dialogId, placed, false, "DGListSetDialItemOnTabField");
    if (editor == nullptr) return;
    editor->visible = true;
    list->placedItems[tab] = placed;
}

Int16 TableTabControlGetPageId(Int16 dialogId, Int16 item, Int16 page)
{
    DialogItem* tab = ItemOf(dialogId, item, {ResItem_Tab}, "DGTabControlGetTabPageId");
    return tab != nullptr && page == 1 ? tab->page : Int16(0);
}

Int16 TableGetColor(const GS::UniString& title, GS_RGBColor* color)
{
    return color != nullptr ? Ui().GetColor(title, color) : Int16(0);
}

void TableNumberToString(double value, Int16 format, bool integer, GS::UniString* text)
{
    *text = GS::UniString(Ui().NumberText(value, format, integer).c_str());
}

GSErrCode TableInterfaceRequest(UInt32 code, void* par1, void*, void*, void*, void*)
{
    if (code != APIIo_SetUserControlCallbackID) return APIERR_BADREQUEST;
    const auto* request = static_cast<const API_UCCallbackType*>(par1);
    if (request == nullptr) return APIERR_BADPARS;
    DialogItem* control =
        ItemOf(request->dialogID, request->itemID, {ResItem_UserControl}, "HostInterface SUCC");
    if (control == nullptr) return APIERR_BADPARS;
    control->ucType = request->type;
    return NoError;
}

void TableUcSetColor(Int16 dialogId, Int16 item, Int16 colorCode, UInt16 red, UInt16 green,
                     UInt16 blue)
{
    DialogItem* control = ItemOf(dialogId, item, {ResItem_UserControl}, "UC257SetColor");
    if (control == nullptr) return;
    if (colorCode < 0 || colorCode > 2) {
        Ui().Fault("UC257SetColor: no colour code " + std::to_string(colorCode));
        return;
    }
    control->ucColors[size_t(colorCode)] = Rgba{red, green, blue, 255};
}

void TableUcSetStyle(Int16 dialogId, Int16 item, Int32 controlKind, Int32 style)
{
    if (DialogItem* control =
            ItemOf(dialogId, item, {ResItem_UserControl}, "UC257SetStyle/UC261SetStyle"))
        control->ucStyles[controlKind] = style;
}

void TableDraw(void* drawContext, Int32 contextKind, const DGDrawCommand* command)
{
    DrawLog* log = Ui().Drawing(drawContext, "draw");
    if (log != nullptr && command != nullptr) log->Apply(contextKind, *command);
}

bool TableGetPenPosition(void* drawContext, float* x, float* y)
{
    DrawLog* log = Ui().Drawing(drawContext, "pen position");
    if (log == nullptr) return false;
    *x = log->penX;
    *y = log->penY;
    return true;
}

bool TableGetMousePosition(Int16 dialogId, DGMousePosData* data)
{
    if (data == nullptr) return false;
    *data = DGMousePosData{};
    if (Ui().Dialog(dialogId, "DGGetMousePosition") == nullptr) return false;
    *data = Ui().MousePosition();
    data->dialogId = dialogId;
    return true;
}

void TableResetDialogRectangles()
{
    Ui().ResetDialogRectangles();
}

// Ends a modal dialog from inside one of its handlers: it closes with item 0.
void TableAbortModalDialog(Int16 dialogId)
{
    DialogState* dialog = Ui().Dialog(dialogId, "DGAbortModalDialog");
    if (dialog == nullptr || dialog->closed) return;
    if (dialog->owner != 0 || dialog->modeless) {
        Ui().Fault("DGAbortModalDialog: dialog " + std::to_string(dialogId) + " is not modal");
        return;
    }
    Ui().Close(*dialog, 0);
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
                                             TableFolderDialog,
                                             TableSetDialogClientPosition,
                                             TableGetDialogClientPosition,
                                             TableGetItemText,
                                             TableSetItemValLong,
                                             TableGetItemValLong,
                                             TableSetItemValDouble,
                                             TableGetItemValDouble,
                                             TableSetItemLimit,
                                             TableSetItemState,
                                             TableSetItemImage,
                                             TablePopUpInsert,
                                             TablePopUpSetItemText,
                                             TablePopUpDelete,
                                             TablePopUpGetItemCount,
                                             TableListSetTabFieldOwnerDraw,
                                             TableListSetItemUserData,
                                             TableListGetItemUserData,
                                             TableTabControlGetPageId,
                                             TableGetColor,
                                             TableNumberToString,
                                             TableInterfaceRequest,
                                             TableUcSetColor,
                                             TableUcSetStyle,
                                             TableDraw,
                                             TableGetPenPosition,
                                             TableGetMousePosition,
                                             TableResetDialogRectangles,
                                             TableListSetDialItemOnTabField,
                                             TableAbortModalDialog,
                                             SimRegisterFileType,
                                             SimFileDialog,
                                             TableListSetItemLook,
                                             TableListSetItemBackground,
                                             TableMoveGrowItem};
    return table;
}

}  // namespace sim
