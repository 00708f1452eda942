/*
 * Carries out on a dialog's stored state what a user would do in it, and turns native drawing
 * commands into a list of primitives. DialogDriver's actions first pass a check that reports a
 * fault and stops them; those that set a value then store it and send the message through
 * UserInterface, so the callback already finds the new value. A callback may close the dialog
 * while it handles a message, which is why Pick and ClickRow look at closed between their two
 * messages. DrawLog keeps pen, colours and pattern from one command to the next.
 */
#include "SimDialog.h"

#include <algorithm>

#include "GSString.h"
#include "SimInterface.h"

namespace sim {

// Decides which field holds an item's number: doubleValue for these kinds, longValue for an
// integer edit. Both number forms of Type rely on it.
bool IsRealEdit(Int32 kind)
{
    return kind == ResItem_RealEdit || kind == ResItem_LengthEdit || kind == ResItem_AngleEdit;
}

// Unlike DialogDriver::Usable, this ignores enabled, so a disabled item can still be drawn, and it
// reports nothing; the caller raises the fault.
const DialogItem* VisibleItem(const DialogState& dialog, Int16 item, Int32 kind)
{
    auto found = dialog.items.find(item);
    if (dialog.closed || found == dialog.items.end() || found->second.kind != kind ||
        !found->second.visible)
        return nullptr;
    return &found->second;
}

namespace {

// The commands that fill or frame a rectangle: two corners and an image.
DrawPrimitive::Kind RectangleKind(Int32 op)
{
    switch (op) {
        case DGDrawCommand::FrameRect:
            return DrawPrimitive::Kind::FrameRect;
        case DGDrawCommand::FillRect:
            return DrawPrimitive::Kind::FillRect;
        case DGDrawCommand::Picture:
            return DrawPrimitive::Kind::Picture;
        default:
            return DrawPrimitive::Kind::LibPartPicture;
    }
}

}  // namespace

std::vector<DrawPrimitive> DrawLog::Of(DrawPrimitive::Kind kind) const
{
    std::vector<DrawPrimitive> found;
    for (const DrawPrimitive& primitive : primitives)
        if (primitive.kind == kind) found.push_back(primitive);
    return found;
}

// Commands that set state return early and log nothing; those that draw break out of the switch
// and reach the push at the end. The primitive takes its colours and width by value beforehand, so
// a later colour change leaves earlier entries as they were.
void DrawLog::Apply(Int32 context, const DGDrawCommand& command)
{
    const float* v = command.values;
    DrawPrimitive primitive;
    primitive.context = context;
    primitive.fore = fore;
    primitive.back = back;
    primitive.lineWidth = lineWidth;
    switch (command.op) {
        case DGDrawCommand::SetForeColor:
        case DGDrawCommand::SetBackColor:
            (command.op == DGDrawCommand::SetForeColor ? fore : back) =
                Rgba{command.bytes[0], command.bytes[1], command.bytes[2], command.bytes[3]};
            return;
        case DGDrawCommand::SetLineWidth:
            lineWidth = v[0];
            return;
        case DGDrawCommand::SetFillPattern:
            // Stays set for the polygons that follow; of the primitives logged here, only polygons
            // take the pattern.
            patterned = true;
            std::copy(command.bytes, command.bytes + 8, pattern.begin());
            return;
        case DGDrawCommand::MoveTo:
            penX = v[0];
            penY = v[1];
            return;
        case DGDrawCommand::FrameRect:
        case DGDrawCommand::FillRect:
        case DGDrawCommand::Picture:
        case DGDrawCommand::LibPartPicture:
            primitive.kind = RectangleKind(command.op);
            primitive.x1 = v[0];
            primitive.y1 = v[1];
            primitive.x2 = v[2];
            primitive.y2 = v[3];
            primitive.image = command.imageId;
            break;
        case DGDrawCommand::LineTo:
            primitive.kind = DrawPrimitive::Kind::Line;
            // The start must be read before the pen moves to the line's end below. MoveTo (2, 3),
            // LineTo (10, 3), LineTo (10, 8) logs (2, 3) to (10, 3), then (10, 3) to (10, 8).
            primitive.x1 = penX;
            primitive.y1 = penY;
            primitive.x2 = penX = v[0];
            primitive.y2 = penY = v[1];
            break;
        case DGDrawCommand::Arc:
            primitive.kind = DrawPrimitive::Kind::Arc;
            primitive.x1 = v[0];
            primitive.y1 = v[1];
            primitive.radius = v[2];
            primitive.start = v[3];
            primitive.sweep = v[4];
            break;
        case DGDrawCommand::FillPolygon:
            primitive.kind = DrawPrimitive::Kind::Polygon;
            primitive.patterned = patterned;
            primitive.pattern = pattern;
            // The points lie flat as x, y pairs, so 3 points read values 0 to 5. With null points
            // the polygon is still logged, but empty.
            for (Int32 i = 0; i < command.pointCount && command.points != nullptr; ++i)
                primitive.points.emplace_back(command.points[2 * i], command.points[2 * i + 1]);
            break;
        default:
            return;
    }
    primitives.push_back(std::move(primitive));
}

std::string DialogDriver::Name(Int16 item) const
{
    return "dialog " + std::to_string(dialog->id) + " item " + std::to_string(item);
}

// Reads work on hidden items and after the dialog closed, so a test can look at the final values.
// A missing item is a fault and yields a shared default item, since a reference has to refer to
// something; its text is empty and its numbers are 0.
const DialogItem& DialogDriver::Item(Int16 item) const
{
    static const DialogItem kNone;
    auto found = dialog->items.find(item);
    if (found != dialog->items.end()) return found->second;
    ui->Fault(Name(item) + " does not exist");
    return kNone;
}

// Checks in a fixed order and reports only the first obstacle: closed, missing, hidden or
// disabled, wrong kind. An item both hidden and disabled is reported as hidden. Kind 0 accepts any
// kind, for actions that sort out the kinds themselves. The pointer leads into the dialog's own
// items, so writing through it changes the dialog.
DialogItem* DialogDriver::Usable(Int16 item, const char* action, Int32 kind)
{
    const std::string what = std::string(action) + " on " + Name(item);
    if (dialog->closed) {
        ui->Fault(what + " after the dialog closed");
        return nullptr;
    }
    auto found = dialog->items.find(item);
    if (found == dialog->items.end()) {
        ui->Fault(what + ": no such item");
        return nullptr;
    }
    DialogItem& target = found->second;
    if (!target.visible || !target.enabled) {
        ui->Fault(what + ": the item is " + (target.visible ? "disabled" : "hidden"));
        return nullptr;
    }
    if (kind != 0 && target.kind != kind) {
        ui->Fault(what + ": the item cannot take it");
        return nullptr;
    }
    return &target;
}

void DialogDriver::Click(Int16 item)
{
    if (Usable(item, "click") == nullptr) return;
    const Int16 answer = ui->Send(*dialog, DG_MSG_CLICK, item, 0);
    // Only a dialog without an owner closes on its answer; a tab page has one and stays open.
    if (answer != 0 && dialog->owner == 0) ui->Close(*dialog, answer);
}

void DialogDriver::ClickWith(Int16 item, UInt32 modifiers)
{
    const DialogItem* target = Usable(item, "click");
    if (target == nullptr) return;
    // Set before the message so that the position and modifiers hold while the callback runs, and
    // cleared after it so that they do not leak into later actions. The point is the item's
    // centre: left 10 and width 80 give x 50.
    ui->SetMousePosition({dialog->id, item, target->left + target->width / 2,
                          target->top + target->height / 2, modifiers});
    const Int16 answer = ui->Send(*dialog, DG_MSG_CLICK, item, 0);
    ui->SetMousePosition({});
    if (answer != 0 && dialog->owner == 0) ui->Close(*dialog, answer);
}

void DialogDriver::Type(Int16 item, const std::string& text)
{
    DialogItem* target = Usable(item, "type", ResItem_TextEdit);
    if (target == nullptr) return;
    // The limit counts UTF-16 units, not bytes: with a limit of 5, "città" stays whole although it
    // takes 6 bytes in UTF-8. A limit of 0 means none.
    std::u16string units = GS::UniString(text.c_str()).Units();
    if (target->maxLength > 0 && units.size() > size_t(target->maxLength))
        units.resize(size_t(target->maxLength));
    target->text = GS::UniString(units).ToUtf8();
    ui->Send(*dialog, DG_MSG_CHANGE, item, 0);
}

void DialogDriver::Type(Int16 item, Int32 value)
{
    DialogItem* target = Usable(item, "type");
    if (target == nullptr) return;
    // A whole number typed into a real edit must land in doubleValue, so the other form takes
    // over, with its own check and message.
    if (IsRealEdit(target->kind)) return Type(item, double(value));
    if (target->kind != ResItem_IntEdit) {
        ui->Fault("type a whole number on " + Name(item) + ": not a number edit");
        return;
    }
    // Clamped as a double because the limits are doubles; with limits 1 and 50, typing 120 stores
    // 50. The lower limit must not exceed the upper one, as std::clamp requires.
    target->longValue = Int32(std::clamp(double(value), target->minValue, target->maxValue));
    ui->Send(*dialog, DG_MSG_CHANGE, item, 0);
}

void DialogDriver::Type(Int16 item, double value)
{
    DialogItem* target = Usable(item, "type");
    if (target == nullptr) return;
    if (!IsRealEdit(target->kind)) {
        ui->Fault("type a real number on " + Name(item) + ": not a real edit");
        return;
    }
    target->doubleValue = std::clamp(value, target->minValue, target->maxValue);
    // Sent even when the clamped value equals the old one, whereas Check and Choose stay silent if
    // nothing changes.
    ui->Send(*dialog, DG_MSG_CHANGE, item, 0);
}

void DialogDriver::Check(Int16 item, bool checked)
{
    DialogItem* target = Usable(item, "check", ResItem_Check);
    if (target == nullptr || (target->longValue != 0) == checked) return;
    target->longValue = checked ? 1 : 0;
    ui->Send(*dialog, DG_MSG_CHANGE, item, 0);
}

void DialogDriver::Choose(Int16 radio)
{
    DialogItem* target = Usable(radio, "choose", ResItem_Radio);
    if (target == nullptr || target->longValue != 0) return;
    // The loop also clears the chosen button, so it has to be switched on afterwards. Hidden and
    // disabled buttons of the group are cleared too.
    for (auto& [number, other] : dialog->items)
        if (other.kind == ResItem_Radio && other.group == target->group) other.longValue = 0;
    target->longValue = 1;
    ui->Send(*dialog, DG_MSG_CHANGE, radio, 0);
}

void DialogDriver::Select(Int16 popup, Int16 entry)
{
    DialogItem* target = Usable(popup, "select", ResItem_Popup);
    if (target == nullptr) return;
    // Entries count from 1, and the range is tested before the entry is looked up. With three
    // entries of which the second is a separator, 1 and 3 can be chosen, while 0, 2 and 4 are
    // faults that leave the selection alone.
    if (entry < 1 || size_t(entry) > target->entries.size() ||
        target->entries[size_t(entry - 1)].separator) {
        ui->Fault("select on " + Name(popup) + ": entry " + std::to_string(entry) +
                  " cannot be chosen");
        return;
    }
    target->longValue = entry;
    ui->Send(*dialog, DG_MSG_CHANGE, popup, 0);
}

void DialogDriver::Pick(Int16 control, Int32 value)
{
    DialogItem* target = Usable(control, "pick", ResItem_UserControl);
    if (target == nullptr) return;
    if (target->ucType < 0) {
        ui->Fault("pick on " + Name(control) + ": no picker was registered for it");
        return;
    }
    target->longValue = value;
    ui->Send(*dialog, DG_MSG_TRACK, control, 0);
    // The Track callback may have closed the dialog, and a closed one gets no Change.
    if (!dialog->closed) ui->Send(*dialog, DG_MSG_CHANGE, control, 0);
}

void DialogDriver::SelectRow(Int16 list, Int16 row)
{
    DialogItem* target = Usable(list, "select a row", ResItem_List);
    if (target == nullptr) return;
    if (row < 1 || size_t(row) > target->rows.size()) {
        ui->Fault("select a row on " + Name(list) + ": it has no row " + std::to_string(row));
        return;
    }
    target->selected = row;
    // Sent even if the row was already selected; ClickRow makes that comparison itself before
    // calling.
    ui->Send(*dialog, DG_MSG_CHANGE, list, 0);
}

void DialogDriver::ClickRow(Int16 list, Int16 row, Int16 x)
{
    DialogItem* target = Usable(list, "click a row", ResItem_List);
    if (target == nullptr) return;
    if (target->selected != row) SelectRow(list, row);
    // The selection still differs if SelectRow refused the row or the callback chose another, and
    // the callback may also have closed the dialog. In these cases no click follows.
    if (target->selected != row || dialog->closed) return;
    DGListClickData data{row, x};
    const Int16 answer = ui->Send(*dialog, DG_MSG_CLICK, list, DGMessageData(&data));
    if (answer != 0 && dialog->owner == 0) ui->Close(*dialog, answer);
}

void DialogDriver::Resize(Int16 hGrow, Int16 vGrow)
{
    // The dialog as a whole is the target, with item 0 in the message, so Usable does not apply
    // and closed is tested here.
    if (dialog->closed) {
        ui->Fault("resize of dialog " + std::to_string(dialog->id) + " after it closed");
        return;
    }
    // The size changes before the message goes out. Negative growth shrinks: a width of 300 with
    // -20 becomes 280.
    dialog->width += hGrow;
    dialog->height += vGrow;
    DGResizeData data{DG_GROW_RESIZE, 1, hGrow, vGrow};
    ui->Send(*dialog, DG_MSG_GROW, 0, DGMessageData(&data));
}

DrawLog DialogDriver::Draw(Int16 userItem)
{
    if (VisibleItem(*dialog, userItem, ResItem_UserItem) == nullptr) {
        ui->Fault("draw " + Name(userItem) + ": not a visible user item of an open dialog");
        return {};
    }
    return ui->DrawUserItem(*dialog, userItem);
}

std::vector<DialogDriver::CellDrawing> DialogDriver::DrawList(Int16 list)
{
    std::vector<CellDrawing> cells;
    const DialogItem* found = VisibleItem(*dialog, list, ResItem_List);
    if (found == nullptr) {
        ui->Fault("draw " + Name(list) + ": not a visible list of an open dialog");
        return cells;
    }
    const DialogItem& item = *found;
    for (size_t row = 1; row <= item.rows.size(); ++row) {
        for (Int16 tab : item.ownerDrawnTabs) {
            auto field = item.tabFields.find(tab);
            // A tab marked as owner-drawn is passed over if it lies beyond the list's field count
            // or has no extent set.
            if (tab > item.tabFieldCount || field == item.tabFields.end()) continue;
            // Rows are stacked from the top of the list without regard to scrolling: at a row
            // height of 18, row 3 spans 36 to 54.
            const Int16 top = Int16((row - 1) * size_t(item.rowHeight));
            DGListUpdateData data{dialog->id,
                                  list,
                                  Int16(row),
                                  tab,
                                  nullptr,
                                  field->second.first,
                                  top,
                                  field->second.second,
                                  Int16(top + item.rowHeight)};
            cells.push_back(
                {Int16(row), tab,
                 ui->Draw(*dialog, DG_MSG_UPDATE, list, DGMessageData(&data), &data.drawContext)});
        }
    }
    return cells;
}

DialogDriver DialogDriver::Page(Int16 tabItem)
{
    auto found = dialog->items.find(tabItem);
    DialogState* page = nullptr;
    if (found != dialog->items.end() && found->second.kind == ResItem_Tab && !dialog->closed)
        page = ui->Dialog(found->second.page, "page");
    if (page == nullptr) {
        ui->Fault(Name(tabItem) + " shows no page");
        // A driver must be returned even on failure, so the result then acts on this same dialog,
        // with the fault on record.
        return *this;
    }
    // The page is a dialog state of its own, so the new driver looks up items and tests closed
    // there, not in the dialog that holds the tab.
    return DialogDriver(*ui, *page);
}

}  // namespace sim
