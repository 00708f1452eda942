/*
 * Opens a fixed in-memory dialog on the simulated host and records what a drawing function draws
 * in it. Both public functions go through Run, which queues the driver's steps and then opens the
 * dialog modally, passing the drawing function along as user data. The driver's draw request comes
 * back to HarnessCallback as an update message, and the callback hands the update record to that
 * function.
 */
#include "DrawHarness.h"
#include "SimInterface.h"

namespace {

// The numbers are the items' places in kItems, counted from 1, so the two must change together.
enum : Int16 { kItemOk = 1, kItemUser = 2, kItemList = 3 };
constexpr Int32 kHarnessDialog = 400;

ResItem Item(Int32 kind, Int16 width = 0, Int16 height = 0)
{
    ResItem item{};
    item.kind = kind;
    item.left = 7;
    item.top = 9;
    item.width = width;
    item.height = height;
    return item;
}

const ResItem kItems[] = {Item(ResItem_Button),
                          Item(ResItem_UserItem, kHarnessItemWidth, kHarnessItemHeight),
                          Item(ResItem_List, 120, 100)};
// The 3 here and the 1 in kModule are the lengths of the arrays beside them.
const ResDialog kDialogs[] = {{kHarnessDialog, 200, 150, kItems, 3}};
const ResModuleData kModule = {nullptr, 0, kDialogs, 1};

// Each run fills one of the two; the callback skips the empty one.
struct Drawers {
    std::function<void(const DGUserUpdateData&)> user;
    std::function<void(const DGListUpdateData&)> cell;
};

Int16 HarnessCallback(Int16 message, Int16 dialogId, Int16 item, DGUserData userData,
                      DGMessageData data)
{
    const Drawers& drawers = *reinterpret_cast<const Drawers*>(userData);
    if (message == DG_MSG_INIT) {
        DGListSetTabFieldCount(dialogId, kItemList, 2);
        DGListSetTabField(dialogId, kItemList, 1, 0, 20);
        // The field runs from 20 to 20 + 80 = 100, which makes the owner-drawn cell 80 wide.
        DGListSetTabField(dialogId, kItemList, 2, 20, Int16(20 + kHarnessCellWidth));
        DGListSetTabFieldOwnerDrawFlag(dialogId, kItemList, 2, true);
        DGListSetRowHeight(dialogId, kItemList, kHarnessCellHeight);
        // One row gives the list one owner-drawn cell to draw.
        DGListInsertRow(dialogId, kItemList, DG_LIST_BOTTOM);
    } else if (message == DG_MSG_UPDATE) {
        if (item == kItemUser && drawers.user)
            drawers.user(*reinterpret_cast<const DGUserUpdateData*>(data));
        if (item == kItemList && drawers.cell)
            drawers.cell(*reinterpret_cast<const DGListUpdateData*>(data));
    } else if (message == DG_MSG_CLICK || message == DG_MSG_CLOSE) {
        // The item number is returned for a click, so the OK click at the end of Run closes the
        // dialog; other messages return 0.
        return item;
    }
    return 0;
}

sim::DrawLog Run(sim::HostSim& host, const Drawers& drawers, bool list)
{
    sim::DrawLog log;
    host.UI().ExpectDialog(kHarnessDialog, [&](sim::DialogDriver& d) {
        if (list) {
            auto cells = d.DrawList(kItemList);
            // With no cell drawn the log stays empty.
            if (!cells.empty()) log = cells.front().log;
        } else {
            log = d.Draw(kItemUser);
        }
        d.Click(kItemOk);
    });
    // The call returns once the dialog is closed, so the references the lambda holds and the
    // address of drawers stay valid throughout.
    DGModalDialog(&kModule, kHarnessDialog, &kModule, HarnessCallback, DGUserData(&drawers));
    return log;
}

}  // namespace

sim::DrawLog DrawInUserItem(sim::HostSim& host,
                            const std::function<void(const DGUserUpdateData&)>& draw)
{
    return Run(host, Drawers{draw, nullptr}, false);
}

sim::DrawLog DrawInListCell(sim::HostSim& host,
                            const std::function<void(const DGListUpdateData&)>& draw)
{
    return Run(host, Drawers{nullptr, draw}, true);
}
