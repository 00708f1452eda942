/*
 * Carries out what the user does to stored elements and tells the add-on about it through its
 * handlers. The user operations gather the heads of the elements they succeeded on, with the
 * earlier records for changes and edits, and hand them to SendBatch, which leaves the sending to
 * SendEach. The geometry lives in MapPoint and ApplyEdit, which Edit, Copy, EditElements and
 * KeepsPlanLimit share. While a handler runs, parent and currentEdit point at the data of its
 * event for GetEventParentElement and GetEditTransform to read; between events they are null.
 */
#include "SimNotify.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include "ElementDatabase.h"
#include "HostSim.h"
#include "Model3D.h"
#include "SimApplication.h"
#include "SimText.h"

namespace sim {

namespace {

// Where the edit takes a point of the plan.
API_Coord MapPoint(const API_EditPars& edit, API_Coord p)
{
    const API_Coord o = edit.origin;
    if (edit.operation == APIEdit_Drag) return {p.x + edit.offset.x, p.y + edit.offset.y};
    // A positive angle turns from x towards y: a quarter turn about (1, 1) takes (2, 1), with dx 1
    // and dy 0, to (1, 2).
    if (edit.operation == APIEdit_Rotate) {
        const double c = std::cos(edit.angle), s = std::sin(edit.angle);
        const double dx = p.x - o.x, dy = p.y - o.y;
        return {o.x + c * dx - s * dy, o.y + s * dx + c * dy};
    }
    if (edit.operation == APIEdit_Mirror) {
        const double length = std::hypot(edit.axis.x, edit.axis.y);
        // An axis of no length has no direction and would divide by zero below, so the point stays
        // where it is.
        if (length == 0.0) return p;
        const double ux = edit.axis.x / length, uy = edit.axis.y / length;
        const double dx = p.x - o.x, dy = p.y - o.y;
        // The part of the vector along the axis is kept and the part across it reversed, which is
        // 2 * along * u - d. With origin (0, 0) and axis (0, 1), the point (3, 2) has along 2 and
        // goes to (-3, 2).
        const double along = dx * ux + dy * uy;
        return {o.x + 2.0 * along * ux - dx, o.y + 2.0 * along * uy - dy};
    }
    if (edit.operation == APIEdit_Stretch) {
        // Only what lies on the side the stretch pulls to moves.
        const double side = (p.x - o.x) * edit.offset.x + (p.y - o.y) * edit.offset.y;
        // With origin (0, 0) and offset (2, 0), the point (1, 5) has side 2 and moves to (3, 5),
        // while (-1, 5) has side -2 and stays. A point exactly on the dividing line has side 0 and
        // stays too.
        return side > 0.0 ? API_Coord{p.x + edit.offset.x, p.y + edit.offset.y} : p;
    }
    if (edit.operation == APIEdit_Resize)
        return {o.x + (p.x - o.x) * edit.ratio, o.y + (p.y - o.y) * edit.ratio};
    // Elevate and vertical stretch end here: they leave the plan alone, and ApplyEdit adds their
    // offsetZ to the heights.
    return p;
}

// A direction reflected in the mirror's axis.
double MirrorAngle(const API_EditPars& edit, double angle)
{
    // An axis at angle a takes direction d to 2a - d. The axis (1, 1) lies at pi / 4, so direction
    // 0 becomes pi / 2. The result is not brought back into a single turn.
    return 2.0 * std::atan2(edit.axis.y, edit.axis.x) - angle;
}

// An object's frame is mirrored in its own x before it is turned: its
// reflected x axis points the other way from the reflected direction.
double MirrorObjectAngle(const API_EditPars& edit, double angle)
{
    // For the axis (1, 0), an object at angle 0 gets 0 + pi: flipped in its own x and then given
    // half a turn, it ends up reflected in the x axis, as the mirror asks.
    return MirrorAngle(edit, angle) + std::numbers::pi;
}

// Changes the record and its parts in place, so applying the same edit twice moves the element
// twice. The points, arcs and directions held in parts come first, whatever the element's type;
// the switch then changes what the record itself holds. A null pointer in parts means there is
// nothing of that kind to change, and coordinates before firstCoord are left as they are.
void ApplyEdit(const API_EditPars& edit, API_Element& element,
               const ElementDatabase::PlanParts& parts)
{
    const bool vertical =
        edit.operation == APIEdit_Elevate || edit.operation == APIEdit_VerticalStretch;
    if (parts.coords != nullptr)
        for (size_t i = parts.firstCoord; i < parts.coords->size(); ++i)
            (*parts.coords)[i] = MapPoint(edit, (*parts.coords)[i]);
    // A mesh's inner points go with its outline.
    if (parts.levelCoords != nullptr)
        for (API_MeshLevelCoord& level : *parts.levelCoords) {
            const API_Coord moved = MapPoint(edit, {level.c.x, level.c.y});
            level.c.x = moved.x;
            level.c.y = moved.y;
        }
    // A mirror turns arcs the other way; directions turn with the plan.
    if (parts.arcs != nullptr && edit.operation == APIEdit_Mirror)
        for (API_PolyArc& arc : *parts.arcs) arc.arcAngle = -arc.arcAngle;
    if (parts.splineDirs != nullptr)
        for (API_SplineDir& dir : *parts.splineDirs) {
            // Directions change under a rotation and a mirror alone; a drag, a stretch or a resize
            // leaves them as they were.
            if (edit.operation == APIEdit_Rotate) dir.dirAngle += edit.angle;
            if (edit.operation == APIEdit_Mirror) dir.dirAngle = MirrorAngle(edit, dir.dirAngle);
        }
    switch (element.header.type) {
        case API_ObjectID:
            element.object.position = MapPoint(edit, element.object.position);
            if (edit.operation == APIEdit_Rotate) element.object.angle += edit.angle;
            if (edit.operation == APIEdit_Mirror) {
                // The flag and the angle belong together: the half turn that MirrorObjectAngle
                // adds is right only for a frame whose flip has just been toggled.
                element.object.mirrored = !element.object.mirrored;
                element.object.angle = MirrorObjectAngle(edit, element.object.angle);
            }
            if (edit.operation == APIEdit_Resize) {
                element.object.sizeA *= edit.ratio;
                element.object.sizeB *= edit.ratio;
            }
            if (vertical) element.object.level += edit.offsetZ;
            break;
        case API_HotspotID:
            element.hotspot.position = MapPoint(edit, element.hotspot.position);
            if (vertical) element.hotspot.height += edit.offsetZ;
            break;
        case API_TextID:
            element.text.position = MapPoint(edit, element.text.position);
            break;
        case API_LineID:
            element.line.begin = MapPoint(edit, element.line.begin);
            element.line.end = MapPoint(edit, element.line.end);
            break;
        // Both types are handled through element.arc. A resize scales the radius by the same ratio
        // that MapPoint applies to the distance from the origin.
        case API_ArcID:
        case API_CircleID:
            element.arc.origin = MapPoint(edit, element.arc.origin);
            if (edit.operation == APIEdit_Rotate) {
                element.arc.begAngle += edit.angle;
                element.arc.endAngle += edit.angle;
            }
            if (edit.operation == APIEdit_Resize) element.arc.radius *= edit.ratio;
            break;
        case API_SlabID:
            // The outline is not in the record: it has already moved with parts.coords, so only
            // the level is left to change here.
            if (vertical) element.slab.level += edit.offsetZ;
            break;
        case API_MeshID:
            if (vertical) element.mesh.level += edit.offsetZ;
            break;
        default:
            break;
    }
}

bool InPlan(double x, double y)
{
    // Not a number is beyond the limit too.
    return std::fabs(x) <= Notifications::kPlanLimit && std::fabs(y) <= Notifications::kPlanLimit;
}

bool InPlan(const API_Coord& c)
{
    return InPlan(c.x, c.y);
}

// Every plan point of the element within the plan, and its directions numbers.
bool InPlan(const API_Element& element, const ElementDatabase::PlanParts& parts)
{
    if (parts.coords != nullptr)
        for (const API_Coord& c : *parts.coords)
            if (!InPlan(c)) return false;
    if (parts.levelCoords != nullptr)
        for (const API_MeshLevelCoord& level : *parts.levelCoords)
            if (!InPlan(level.c.x, level.c.y)) return false;
    if (parts.splineDirs != nullptr)
        for (const API_SplineDir& dir : *parts.splineDirs)
            if (!std::isfinite(dir.dirAngle)) return false;
    // Types that fall to the default are judged by their parts alone. Heights and levels are not
    // looked at here, which is why KeepsPlanLimit checks the numbers of the edit itself as well.
    switch (element.header.type) {
        case API_ObjectID:
            return InPlan(element.object.position) && std::isfinite(element.object.angle);
        case API_HotspotID:
            return InPlan(element.hotspot.position);
        case API_TextID:
            return InPlan(element.text.position);
        case API_LineID:
            return InPlan(element.line.begin) && InPlan(element.line.end);
        case API_ArcID:
        case API_CircleID:
            return InPlan(element.arc.origin) && std::isfinite(element.arc.begAngle) &&
                   std::isfinite(element.arc.endAngle);
        default:
            return true;
    }
}

API_EditPars EmptyEdit(UInt32 operation)
{
    API_EditPars edit;
    std::memset(&edit, 0, sizeof edit);
    edit.operation = operation;
    // A ratio of 1 is the one that changes nothing. The add-on can read the whole structure
    // through GetEditTransform, so an edit other than a resize must not show it a scale of 0.
    edit.ratio = 1.0;
    return edit;
}

}  // namespace

// Gives the code back unchanged, so that a service can log its answer and return it in one
// statement.
GSErrCode Notifications::Log(const std::string& line, GSErrCode code)
{
    host.Log().Add(line + ": " + ResultText(code));
    return code;
}

void Notifications::SendBatch(Int32 code, const std::vector<API_Elem_Head>& heads,
                              const std::vector<API_Element>& before, const API_EditPars* edit)
{
    // The heads are already in memory, so this source just points at them and never gives null.
    SendEach(
        code, heads.size(), [&heads](size_t i) { return &heads[i]; }, before, edit);
}

// Sends begin, the events and end to one handler. The code chooses it: new and copied elements go
// to the handler for new elements, filtered by type, and other codes to the element observer,
// filtered by observed guid. The pointer from headAt needs to stay valid only until headAt is
// called again, because the head is copied into the event before the handler runs.
void Notifications::SendEach(Int32 code, size_t count,
                             const std::function<const API_Elem_Head*(size_t)>& headAt,
                             const std::vector<API_Element>& before, const API_EditPars* edit)
{
    const bool created = code == APINotifyElement_New || code == APINotifyElement_Copy;
    APIElementEventHandlerProc handler =
        created ? host.App().NewElementHandler() : host.App().ElementObserver();
    if (handler == nullptr) return;
    // Asked again for each event rather than kept: a batch may hold a
    // million elements.
    auto takes = [&](size_t i) -> const API_Elem_Head* {
        const API_Elem_Head* head = headAt(i);
        if (head == nullptr) return nullptr;
        // API_ZombieElemID as the add-on's type filter takes elements of every type.
        const bool taken = created ? host.App().NewElementType() == API_ZombieElemID ||
                                         host.App().NewElementType() == head->type
                                   : host.Elements().IsObserved(head->guid);
        return taken ? head : nullptr;
    };
    // Looks for the first element the handler takes before anything is sent, so that a batch with
    // nothing to tell does not produce a bare begin and end.
    size_t first = 0;
    while (first < count && takes(first) == nullptr) ++first;
    if (first == count) return;

    API_NotifyElementType event;
    std::memset(&event, 0, sizeof event);
    event.notifyCode = APINotifyElement_BeginEvents;
    host.Log().Add("Notify element begin");
    handler(&event);
    for (size_t i = first; i < count; ++i) {
        const API_Elem_Head* head = takes(i);
        if (head == nullptr) continue;
        // Cleared for each event, since the handler was given a pointer to this same structure and
        // may have written to it.
        std::memset(&event, 0, sizeof event);
        event.notifyCode = code;
        event.elemHead = *head;
        // The index counts heads, not events sent, so an element that is passed over does not
        // shift the others' earlier records. Where before is shorter or empty, as for deletions,
        // there is no parent to ask for.
        parent = i < before.size() ? &before[i] : nullptr;
        currentEdit = code == APINotifyElement_Edit ? edit : nullptr;
        // A million new elements make a million lines: made only when kept.
        if (host.Log().Kept())
            host.Log().Add("Notify element " + std::to_string(code) + " " + GuidText(head->guid));
        handler(&event);
        // Reset as soon as the handler returns: both point at data of the caller that is gone
        // after the batch, and the services take null to mean that no such event is running.
        parent = nullptr;
        currentEdit = nullptr;
    }
    std::memset(&event, 0, sizeof event);
    event.notifyCode = APINotifyElement_EndEvents;
    host.Log().Add("Notify element end");
    handler(&event);
}

// Unlike SendEach, this asks nobody whether an element is observed: the caller chooses the heads.
// With an observer installed, begin and end are sent even when the lists are empty, and the
// shorter of codes and heads sets the number of events between them.
void Notifications::SendMixedBatch(const std::vector<Int32>& codes,
                                   const std::vector<API_Elem_Head>& heads,
                                   const std::vector<API_Element>& before, const API_EditPars* edit)
{
    APIElementEventHandlerProc handler = host.App().ElementObserver();
    if (handler == nullptr) return;
    API_NotifyElementType event;
    std::memset(&event, 0, sizeof event);
    event.notifyCode = APINotifyElement_BeginEvents;
    host.Log().Add("Notify element begin");
    handler(&event);
    size_t next = 0;
    for (size_t i = 0; i < heads.size() && i < codes.size(); ++i) {
        const Int32 code = codes[i];
        std::memset(&event, 0, sizeof event);
        event.notifyCode = code;
        event.elemHead = heads[i];
        const bool changed = code == APINotifyElement_Change || code == APINotifyElement_Edit;
        // before has entries for changes and edits alone, so it needs a counter of its own. For
        // the codes delete, change, edit, the change gets before[0] and the edit before[1], while
        // the delete gets null and leaves the counter at 0.
        parent = changed && next < before.size() ? &before[next] : nullptr;
        if (changed) ++next;
        currentEdit = code == APINotifyElement_Edit ? edit : nullptr;
        host.Log().Add("Notify element " + std::to_string(code) + " " + GuidText(heads[i].guid));
        handler(&event);
        parent = nullptr;
        currentEdit = nullptr;
    }
    std::memset(&event, 0, sizeof event);
    event.notifyCode = APINotifyElement_EndEvents;
    host.Log().Add("Notify element end");
    handler(&event);
}

// Returns the address of the caller's head, so one buffer serves a whole batch and each call
// overwrites the previous answer. Null for a missing element makes SendEach leave it out.
const API_Elem_Head* Notifications::HeadOf(const API_Guid& guid, API_Elem_Head& head) const
{
    const auto stored = host.Elements().StoredRecord(guid);
    if (!stored) return nullptr;
    head = stored->header;
    return &head;
}

void Notifications::SendNew(const std::vector<API_Guid>& guids)
{
    // Each head is read as its event comes, not kept: the handler only
    // gathers them while the batch runs.
    API_Elem_Head head;
    SendEach(APINotifyElement_New, guids.size(),
             [this, &guids, &head](size_t i) { return HeadOf(guids[i], head); });
}

void Notifications::SendRestored(Int32 code, const std::vector<API_Guid>& guids)
{
    API_Elem_Head head;
    // A guid the step took away again has no stored record, so HeadOf gives null and no event is
    // sent for it.
    SendEach(code, guids.size(),
             [this, &guids, &head](size_t i) { return HeadOf(guids[i], head); });
}

GSErrCode Notifications::Copy(const std::vector<API_Guid>& guids, std::vector<API_Guid>* copies,
                              const API_EditPars* move)
{
    std::vector<API_Elem_Head> heads;
    for (const API_Guid& guid : guids) {
        API_Guid copy = APINULLGuid;
        // An element that cannot be copied is skipped without an error, so copies may hold fewer
        // entries than guids and need not line up with them.
        if (host.Elements().CopyElement(guid, &copy) != NoError) continue;
        // As a host does, the copy takes its original's solid links along.
        for (const Model3D::Link& link : host.Models().Links()) {
            // A link has two ends. If the original is the target, the copy gets a link to the same
            // operator; if it is the operator, the same target is linked to the copy as well.
            if (link.target == guid)
                host.Models().CreateSolidLink(&copy, &link.operatorGuid, link.operation,
                                              link.flags);
            else if (link.operatorGuid == guid)
                host.Models().CreateSolidLink(&link.target, &copy, link.operation, link.flags);
        }
        // Moved before the head is read and the batch sent, so a handler that looks the copy up
        // finds it in its new place.
        if (move != nullptr)
            host.Elements().EditStored(
                copy, [move](API_Element& record, const ElementDatabase::PlanParts& parts) {
                    ApplyEdit(*move, record, parts);
                });
        heads.push_back(host.Elements().StoredRecord(copy)->header);
        if (copies != nullptr) copies->push_back(copy);
    }
    SendBatch(APINotifyElement_Copy, heads);
    return NoError;
}

void Notifications::ReportAddonCreations()
{
    // Read where the undo step lists them: a million are not copied. One
    // deleted since is no longer there to report.
    const GuidRuns made = host.Elements().TakeAddonCreationRuns();
    API_Elem_Head head;
    SendEach(APINotifyElement_New, made.Size(),
             [this, &made, &head](size_t i) { return HeadOf(made[i], head); });
}

void Notifications::EditEach(
    Int32 code, const std::vector<API_Guid>& guids,
    const std::function<void(API_Element&, const ElementDatabase::PlanParts&)>& edit,
    const API_EditPars* editPars)
{
    std::vector<API_Elem_Head> heads;
    std::vector<API_Element> before;
    for (const API_Guid& guid : guids) {
        const auto stored = host.Elements().StoredRecord(guid);
        if (!stored) continue;
        // Copied by value before EditStored changes the element. It joins before only after the
        // edit has succeeded, so that before[i] and heads[i] always describe the same element.
        const API_Element old = *stored;
        if (!host.Elements().EditStored(guid, edit)) continue;
        before.push_back(old);
        heads.push_back(host.Elements().StoredRecord(guid)->header);
    }
    SendBatch(code, heads, before, editPars);
}

GSErrCode Notifications::Change(const std::vector<API_Guid>& guids,
                                const std::function<void(API_Element&)>& change)
{
    host.Log().Add("User changes " + std::to_string(guids.size()) + " elements");
    // The change function gets the record alone; the parts that EditEach offers are not passed on
    // to it.
    EditEach(
        APINotifyElement_Change, guids,
        [&](API_Element& record, const ElementDatabase::PlanParts&) { change(record); }, nullptr);
    return NoError;
}

GSErrCode Notifications::Edit(const std::vector<API_Guid>& guids, const API_EditPars& edit)
{
    host.Log().Add("User edits " + std::to_string(guids.size()) +
                   " elements: " + RequestText(edit.operation));
    EditEach(
        APINotifyElement_Edit, guids,
        [&](API_Element& record, const ElementDatabase::PlanParts& parts) {
            ApplyEdit(edit, record, parts);
        },
        &edit);
    return NoError;
}

bool Notifications::KeepsPlanLimit(const std::vector<API_Guid>& guids,
                                   const API_EditPars& edit) const
{
    // Checked first, since the test on the points would miss some of them: an infinite offsetZ,
    // for one, changes no plan point. Numbers the operation does not use must be finite too.
    for (const double number : {edit.origin.x, edit.origin.y, edit.offset.x, edit.offset.y,
                                edit.offsetZ, edit.angle, edit.axis.x, edit.axis.y, edit.ratio})
        if (!std::isfinite(number)) return false;
    bool kept = true;
    for (const API_Guid& guid : guids) {
        // The edit is tried through EditCopy and its outcome judged there. kept starts out true,
        // so an element for which the function is not run does not fail the test. The first
        // element beyond the limit ends the loop.
        host.Elements().EditCopy(guid,
                                 [&](API_Element& record, const ElementDatabase::PlanParts& parts) {
                                     ApplyEdit(edit, record, parts);
                                     kept = InPlan(record, parts);
                                 });
        if (!kept) return false;
    }
    return true;
}

GSErrCode Notifications::Delete(const std::vector<API_Guid>& guids)
{
    host.Log().Add("User deletes " + std::to_string(guids.size()) + " elements");
    std::vector<API_Elem_Head> heads;
    for (const API_Guid& guid : guids) {
        const auto stored = host.Elements().StoredRecord(guid);
        if (!stored) continue;
        // The head is taken before the deletion, after which there is no record to read it from.
        // It is reported only if the deletion succeeded.
        const API_Elem_Head head = stored->header;
        if (host.Elements().DeleteElements(&guid, 1) == NoError) heads.push_back(head);
    }
    SendBatch(APINotifyElement_Delete, heads);
    return NoError;
}

API_EditPars Notifications::Drag(double dx, double dy)
{
    API_EditPars edit = EmptyEdit(APIEdit_Drag);
    edit.offset = {dx, dy};
    return edit;
}

API_EditPars Notifications::Rotate(double x, double y, double angle)
{
    API_EditPars edit = EmptyEdit(APIEdit_Rotate);
    edit.origin = {x, y};
    edit.angle = angle;
    return edit;
}

API_EditPars Notifications::Mirror(double x, double y, double axisX, double axisY)
{
    API_EditPars edit = EmptyEdit(APIEdit_Mirror);
    edit.origin = {x, y};
    edit.axis = {axisX, axisY};
    return edit;
}

API_EditPars Notifications::Elevate(double dz)
{
    API_EditPars edit = EmptyEdit(APIEdit_Elevate);
    edit.offsetZ = dz;
    return edit;
}

API_EditPars Notifications::Stretch(double x, double y, double dx, double dy)
{
    API_EditPars edit = EmptyEdit(APIEdit_Stretch);
    edit.origin = {x, y};
    edit.offset = {dx, dy};
    return edit;
}

API_EditPars Notifications::Resize(double x, double y, double ratio)
{
    API_EditPars edit = EmptyEdit(APIEdit_Resize);
    edit.origin = {x, y};
    edit.ratio = ratio;
    return edit;
}

GSErrCode Notifications::SendProjectEvent(Int32 code)
{
    APIProjectEventHandlerProc handler = host.App().ProjectHandler();
    // The mask holds event codes as bits: a mask of 6 takes the codes 2 and 4 but not 1. An event
    // that is not taken leaves no line in the log.
    if (handler == nullptr || (host.App().ProjectEventMask() & code) == 0) return NoError;
    return Log("Notify project " + std::to_string(code), handler(code, 0));
}

GSErrCode Notifications::EditElements(const API_Neig* neigs, UInt32 count, const API_EditPars* edit,
                                      bool withDelete)
{
    if (GSErrCode err = host.Failures().Check("HostEditElements"))
        return Log("HostEditElements", err);
    if ((neigs == nullptr && count > 0) || edit == nullptr)
        return Log("HostEditElements", APIERR_BADPARS);
    std::string line =
        "HostEditElements " + RequestText(edit->operation) + (withDelete ? " move" : " copy");
    // A pass of its own before any change: if one element is missing, the answer is APIERR_BADID
    // and nothing has been copied or edited. The logged line then ends with the guid that was not
    // found.
    for (UInt32 i = 0; i < count; ++i) {
        line.append(" ").append(GuidText(neigs[i].guid));
        if (!host.Elements().StoredRecord(neigs[i].guid)) return Log(line, APIERR_BADID);
    }
    for (UInt32 i = 0; i < count; ++i) {
        // For a move the target is the element itself. For a copy, CopyElement puts the new guid
        // here, so the edit falls on the copy and the original stays in place.
        API_Guid target = neigs[i].guid;
        if (!withDelete && host.Elements().CopyElement(neigs[i].guid, &target) != NoError)
            return Log(line, APIERR_GENERAL);
        const bool edited = host.Elements().EditStored(
            target, [edit](API_Element& record, const ElementDatabase::PlanParts& parts) {
                ApplyEdit(*edit, record, parts);
            });
        if (!edited) return Log(line, APIERR_NOTEDITABLE);
    }
    return Log(line, NoError);
}

GSErrCode Notifications::GetEventParentElement(API_Element* element)
{
    if (GSErrCode err = host.Failures().Check("HostGetEventParentElement"))
        return Log("HostGetEventParentElement", err);
    if (element == nullptr) return Log("HostGetEventParentElement", APIERR_BADPARS);
    // Null outside an event, and also during events that have no earlier record, such as new or
    // deleted elements.
    if (parent == nullptr) return Log("HostGetEventParentElement", APIERR_GENERAL);
    *element = *parent;
    return Log("HostGetEventParentElement " + GuidText(parent->header.guid), NoError);
}

GSErrCode Notifications::GetEditTransform(API_EditPars* edit)
{
    if (GSErrCode err = host.Failures().Check("HostGetEditTransform"))
        return Log("HostGetEditTransform", err);
    if (edit == nullptr) return Log("HostGetEditTransform", APIERR_BADPARS);
    // Set for edit events alone, so during a change event the earlier element can be had but the
    // transform cannot.
    if (currentEdit == nullptr) return Log("HostGetEditTransform", APIERR_GENERAL);
    *edit = *currentEdit;
    return Log("HostGetEditTransform", NoError);
}

}  // namespace sim
