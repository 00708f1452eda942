/*
 * Carries out the user's commands on the selected elements. Taken narrows the selection to stored,
 * editable elements; moves, turns, mirrorings and copies then pass the plan-limit test in Refuse
 * before Run opens the command and the notifications object edits inside it. Only the refusal
 * message is kept here: selection, records and undo history are read from the element database at
 * each call. Copy and Delete tell the selection handler once Run has returned, outside the
 * command.
 */
#include "SimUserEdits.h"

#include <cmath>
#include <cstring>

#include "ElementDatabase.h"
#include "HostSim.h"
#include "SimApplication.h"
#include "SimNotify.h"

namespace sim {

GSErrCode UserEdits::Select(const std::vector<API_Neig>& neigs)
{
    const GSErrCode err = host.Elements().SelectElements(neigs.data(), UInt32(neigs.size()), false);
    if (err == NoError) NotifySelection();
    return err;
}

void UserEdits::Deselect()
{
    host.Elements().DeselectAll();
    NotifySelection();
}

void UserEdits::NotifySelection()
{
    APISelectionChangeHandlerProc handler = host.App().SelectionHandler();
    if (handler == nullptr) return;
    API_Neig last;
    // Zeroed so that an empty selection reaches the handler as an all-zero neig; otherwise it gets
    // the last one selected. The handler's pointer is to this local and holds only during the
    // call.
    std::memset(&last, 0, sizeof last);
    const std::vector<API_Neig>& selected = host.Elements().Selected();
    if (!selected.empty()) last = selected.back();
    host.Log().Add("Notify selection " + std::to_string(selected.size()));
    handler(&last);
}

std::vector<API_Guid> UserEdits::Taken(const std::function<bool(const API_Element&)>& takes)
{
    std::vector<API_Guid> guids;
    for (const API_Neig& neig : host.Elements().Selected()) {
        // An element without a stored record is passed over before its record is read; an empty
        // takes accepts every editable one.
        const auto record = host.Elements().StoredRecord(neig.guid);
        if (!record || !host.Elements().IsEditable(neig.guid)) continue;
        if (!takes || takes(*record)) guids.push_back(neig.guid);
    }
    return guids;
}

size_t UserEdits::Run(const std::string& name, const std::vector<API_Guid>& guids,
                      const std::function<void()>& body)
{
    if (guids.empty()) return 0;
    return host.Elements().UserCommand(name, body) ? guids.size() : 0;
}

bool UserEdits::Refuse(const std::vector<API_Guid>& guids, const API_EditPars& edit)
{
    // Cleared first, so an edit that passes leaves no older message standing. An empty list is not
    // refused: Run answers 0 for it.
    refusal.clear();
    if (guids.empty() || host.Notify().KeepsPlanLimit(guids, edit)) return false;
    refusal = "the elements would leave the plan; no point may lie farther than " +
              std::to_string(Int64(Notifications::kPlanLimit)) + " m from the origin";
    host.Log().Add("User edit refused: " + refusal);
    return true;
}

size_t UserEdits::RunEdit(const std::string& name, const std::vector<API_Guid>& guids,
                          const API_EditPars& edit)
{
    if (Refuse(guids, edit)) return 0;
    return Run(name, guids, [&] { host.Notify().Edit(guids, edit); });
}

size_t UserEdits::Drag(double dx, double dy)
{
    return RunEdit("Drag", Taken(), Notifications::Drag(dx, dy));
}

size_t UserEdits::Rotate(double x, double y, double radians)
{
    return RunEdit("Rotate", Taken(), Notifications::Rotate(x, y, radians));
}

size_t UserEdits::Mirror(double x1, double y1, double x2, double y2)
{
    // The axis goes on as a point and a vector: (1, 2) and (4, 6) become (1, 2) and (3, 4).
    return RunEdit("Mirror", Taken(), Notifications::Mirror(x1, y1, x2 - x1, y2 - y1));
}

size_t UserEdits::Copy(double dx, double dy)
{
    const std::vector<API_Guid> guids = Taken();
    const API_EditPars move = Notifications::Drag(dx, dy);
    // Tested on the originals, before any copy exists.
    if (Refuse(guids, move)) return 0;
    std::vector<API_Guid> copies;
    const size_t taken = Run("Copy", guids, [&] { host.Notify().Copy(guids, &copies, &move); });
    if (taken == 0) return 0;
    // The copies the add-on kept, picked as their originals were.
    std::vector<API_Neig> kept;
    for (size_t i = 0; i < copies.size() && i < guids.size(); ++i) {
        if (!host.Elements().StoredRecord(copies[i])) continue;
        API_Neig neig{};
        // Copies pair with originals by position. The original's neig is reused with only its guid
        // replaced, so this must come before Select replaces the selection it reads.
        for (const API_Neig& picked : host.Elements().Selected())
            if (picked.guid == guids[i]) neig = picked;
        neig.guid = copies[i];
        kept.push_back(neig);
    }
    Select(kept);
    return taken;
}

size_t UserEdits::Delete()
{
    const std::vector<API_Guid> guids = Taken();
    const size_t taken = Run("Delete", guids, [&] { host.Notify().Delete(guids); });
    if (taken > 0) NotifySelection();
    return taken;
}

size_t UserEdits::SetElevation(double z)
{
    // Filtered beforehand, so other kinds do not count: a mesh and a wall selected answer 1.
    const std::vector<API_Guid> guids = Taken([](const API_Element& record) {
        const Int32 type = record.header.type;
        return type == API_HotspotID || type == API_MeshID || type == API_ObjectID;
    });
    return Run("Elevation", guids, [&] {
        host.Notify().Change(guids, [z](API_Element& record) {
            if (record.header.type == API_HotspotID) record.hotspot.height = z;
            if (record.header.type == API_MeshID) record.mesh.level = z;
            if (record.header.type == API_ObjectID) record.object.level = z;
        });
    });
}

bool UserEdits::Undo()
{
    std::vector<API_Guid> restored;
    if (!host.Elements().UndoLastStep(&restored)) return false;
    // Sent only after the step is restored, with the elements the database listed.
    host.Notify().SendRestored(APINotifyElement_Undo, restored);
    return true;
}

bool UserEdits::Redo()
{
    std::vector<API_Guid> restored;
    if (!host.Elements().RedoLastStep(&restored)) return false;
    host.Notify().SendRestored(APINotifyElement_Redo, restored);
    return true;
}

}  // namespace sim
