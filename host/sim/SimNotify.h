// The simulated host's notifications: element events in batches after what
// the user does to elements, and project events. A batch is begin (-1), one
// event per element, end (-2). New and copied elements go to the handler
// that catches new elements (when its type filter takes them); changes,
// edits, deletions and what an undo or a redo restores go to the element
// observer, for observed elements only. While the handler runs for a change or an edit, the host
// gives it the element as it was before, and for an edit the edit itself.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "APIAddon.h"
#include "APIProject.h"
#include "ElementDatabase.h"

namespace sim {

class HostSim;

class Notifications {
public:
    explicit Notifications(HostSim& host) : host(host) {}

    // Sends one batch of the code for the elements; before and edit belong to
    // changes and edits (before[i] is heads[i] before the operation). Nothing
    // is sent when no handler takes any of them.
    void SendBatch(Int32 code, const std::vector<API_Elem_Head>& heads,
                   const std::vector<API_Element>& before = {}, const API_EditPars* edit = nullptr);
    // One batch whose elements carry codes of their own (codes[i] for
    // heads[i]; before holds an entry for each change and edit, in order).
    // It goes to the element observer, which must be installed.
    void SendMixedBatch(const std::vector<Int32>& codes, const std::vector<API_Elem_Head>& heads,
                        const std::vector<API_Element>& before = {},
                        const API_EditPars* edit = nullptr);
    // The batch of new elements the user just placed.
    void SendNew(const std::vector<API_Guid>& guids);
    // The batch of an undo or a redo (the code) to the element observer:
    // the observed elements the step put back or changed.
    void SendRestored(Int32 code, const std::vector<API_Guid>& guids);
    // The batch of new elements the add-on created since the last report,
    // which the host sends once the add-on's call has returned.
    void ReportAddonCreations();

    // What the user does to elements; each sends its batch. Elements that
    // are missing or on a hidden or locked layer are left out. A copy is
    // moved by the edit when one is given.
    GSErrCode Copy(const std::vector<API_Guid>& guids, std::vector<API_Guid>* copies,
                   const API_EditPars* move = nullptr);
    GSErrCode Change(const std::vector<API_Guid>& guids,
                     const std::function<void(API_Element&)>& change);
    GSErrCode Edit(const std::vector<API_Guid>& guids, const API_EditPars& edit);
    // Whether the edit keeps every point of the elements a number within
    // kPlanLimit of the origin, as the host requires before it edits.
    bool KeepsPlanLimit(const std::vector<API_Guid>& guids, const API_EditPars& edit) const;
    GSErrCode Delete(const std::vector<API_Guid>& guids);

    // The farthest a plan coordinate may lie from the origin, in metres:
    // what the host's surfaces and models take.
    static constexpr double kPlanLimit = 1e9;

    // The edits the user can make.
    static API_EditPars Drag(double dx, double dy);
    static API_EditPars Rotate(double x, double y, double angle);
    static API_EditPars Mirror(double x, double y, double axisX, double axisY);
    static API_EditPars Elevate(double dz);
    static API_EditPars Stretch(double x, double y, double dx, double dy);
    static API_EditPars Resize(double x, double y, double ratio);

    // Sends a project event to the add-on's project handler when its mask
    // takes it; the handler's answer, NoError when none was called.
    GSErrCode SendProjectEvent(Int32 code);

    // Services behind the table.
    GSErrCode GetEventParentElement(API_Element* element);
    GSErrCode GetEditTransform(API_EditPars* edit);
    // HostEditElements: no notification follows.
    GSErrCode EditElements(const API_Neig* neigs, UInt32 count, const API_EditPars* edit,
                           bool withDelete);

private:
    // Edits each element the user may edit, then sends the batch of the code
    // with the elements as they were before.
    void EditEach(Int32 code, const std::vector<API_Guid>& guids,
                  const std::function<void(API_Element&, const ElementDatabase::PlanParts&)>& edit,
                  const API_EditPars* editPars);
    GSErrCode Log(const std::string& line, GSErrCode code);
    // The head of the element of guid, read into head; null when it is gone.
    const API_Elem_Head* HeadOf(const API_Guid& guid, API_Elem_Head& head) const;
    // SendBatch on count heads that headAt gives (null: left out).
    void SendEach(Int32 code, size_t count,
                  const std::function<const API_Elem_Head*(size_t)>& headAt,
                  const std::vector<API_Element>& before = {}, const API_EditPars* edit = nullptr);

    HostSim& host;
    const API_Element* parent = nullptr;  // during a change or edit event
    const API_EditPars* currentEdit = nullptr;
};

}  // namespace sim
