// What the user does to the selected elements in the simulated host, each
// as one undoable command: the host edits the elements, sends the element
// notifications a real host sends, and keeps what the add-on does in answer
// in the same undo step. Undo and redo restore whole steps and tell the
// element observer which of its elements they restored.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "APIElements.h"
#include "APIProject.h"

namespace sim {

class HostSim;

class UserEdits {
public:
    explicit UserEdits(HostSim& host) : host(host) {}

    // The user's selection: the elements given, in their order, replace it;
    // the add-on's selection handler hears of it.
    GSErrCode Select(const std::vector<API_Neig>& neigs);
    void Deselect();

    // The commands on the selection. Each answers how many selected elements
    // it took (those on a locked or hidden layer stay as they are); 0, with
    // nothing done, when none can be taken or another command is running,
    // and when the host refuses the edit (Refusal says why).
    size_t Drag(double dx, double dy);
    size_t Rotate(double x, double y, double radians);
    // About the axis through (x1, y1) and (x2, y2).
    size_t Mirror(double x1, double y1, double x2, double y2);
    // Copies moved by (dx, dy); the copies that stay become the selection.
    size_t Copy(double dx, double dy);
    size_t Delete();
    // The elevation the info box shows: a hotspot's height, a mesh's or an
    // object's level. Other kinds are left out.
    size_t SetElevation(double z);

    bool Undo();
    bool Redo();

    // The host's message for the last command it refused; empty when none.
    const std::string& Refusal() const { return refusal; }

private:
    // The selected elements the command takes, in selection order.
    std::vector<API_Guid> Taken(const std::function<bool(const API_Element&)>& takes = {});
    // Runs the body on the taken elements as the command's undo step.
    size_t Run(const std::string& name, const std::vector<API_Guid>& guids,
               const std::function<void()>& body);
    void NotifySelection();
    // The edit on the taken elements, as one command, unless it would take a
    // point beyond the plan's limit: the host then refuses it whole.
    // True, with the host's message in refusal, when the edit would take a
    // point of the elements beyond the plan's limit or to no number.
    bool Refuse(const std::vector<API_Guid>& guids, const API_EditPars& edit);
    size_t RunEdit(const std::string& name, const std::vector<API_Guid>& guids,
                   const API_EditPars& edit);

    HostSim& host;
    std::string refusal;
};

}  // namespace sim
