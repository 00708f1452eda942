/*
 * Works through a batch of element events. The batch is split by event code; parts other than Edit
 * and Delete are thinned to the add-on's own elements, and a part with heads left goes through a
 * fixed chain of hooks that stops at the first false. PendingElementEvents carries the lists and
 * edit records, and gOwnElementCreation tells the add-on's own new elements from the user's.
 * ComputeEditTransform has to fill the edit records before ProcessElementEvents copies them into
 * the parts.
 */
#include "terrain/OperatorEngine.h"

#include <cmath>
#include <cstring>

#include "APIOperations.h"
#include "foundation/ErrorAlert.h"
#include "params/BaseLP.h"
#include "params/PlacedObjectParams.h"
#include "terrain/ElementAccess.h"
#include "terrain/LayerHelpers.h"
#include "terrain/OperatorObjects.h"

// Both records are kept as raw bytes in the batch and copied with memcpy, so they must fit their
// buffers.
static_assert(sizeof(API_EditPars) <= sizeof(PendingElementEvents::editRecord));
static_assert(sizeof(EditTransform) <= sizeof(PendingElementEvents::transformRecord));

namespace {

// scratch is one tag the caller reuses: a batch of a million new elements
// then builds its texts once.
bool ParsesAs(ElementTag& scratch, TagKind kind, const API_ElementUserData& data)
{
    return scratch.Parse(kind, data);
}

// Whether every object counts as the add-on's: the object tool is set to
// place road cross-sections. Asked once per batch, at the first object.
class AllObjectsCount {
public:
    bool operator()()
    {
        if (!asked) answer = IsRoadSectionToolDefault();
        asked = true;
        return answer;
    }

private:
    bool asked = false;
    bool answer = false;
};

bool IsOwnElement(const API_Elem_Head& head, AllObjectsCount& allObjects,
                  const ElementEventHooks& hooks, ElementTag& scratch)
{
    // Under this setting an object counts without its user data being read; other element types
    // still have to show a tag.
    if (head.type == API_ObjectID && allObjects()) return true;
    API_ElementUserData data{};
    if (HostGetElementUserData(&head, &data) != NoError) return false;
    bool own = false;
    // A tag counts when it parses as a kind registered for this host type; a kind registered for
    // another type is not tried.
    for (Int32 i = 0; i < hooks.ownKindCount && !own; ++i)
        own = hooks.ownKinds[i].hostType == head.type &&
              ParsesAs(scratch, hooks.ownKinds[i].kind, data);
    // The handle is released whether or not a kind matched.
    BMKillHandle(&data.dataHdl);
    return own;
}

bool IsRetainingWall(const API_Elem_Head& head, ElementTag& scratch)
{
    if (head.type != API_ObjectID) return false;
    API_ElementUserData data{};
    if (HostGetElementUserData(&head, &data) != NoError) return false;
    const bool wall = ParsesAs(scratch, TagKind::Obstacle, data);
    BMKillHandle(&data.dataHdl);
    return wall;
}

bool HasChangeRecord(Int32 code)
{
    // previousElements is taken to hold entries for heads with these two codes alone;
    // TakeHeadsOfCode pairs them on that basis.
    return code == APINotifyElement_Change || code == APINotifyElement_Edit;
}

// Lends the lists, or gives them back: the handles stay with their owner.
void LendLists(PendingElementEvents& from, PendingElementEvents& to)
{
    to.elementHeads.Swap(from.elementHeads);
    to.eventCodes.Swap(from.eventCodes);
    to.previousElements.Swap(from.previousElements);
}

// The heads of one event code, with their earlier states, as a block of
// their own that shares the batch's edit records. A batch of that code alone
// lends its lists rather than copying them (true); LendBack returns them.
bool TakeHeadsOfCode(PendingElementEvents& pending, Int32 code, PendingElementEvents& part)
{
    ResetPendingElementEvents(part);
    part.lastEventCode = code;
    std::memcpy(part.editRecord, pending.editRecord, sizeof part.editRecord);
    std::memcpy(part.transformRecord, pending.transformRecord, sizeof part.transformRecord);
    // A head beyond the end of eventCodes takes the batch's last code; ProcessElementEvents
    // follows the same rule.
    const auto codeAt = [&](Int32 i) {
        return i < pending.eventCodes.Count() ? pending.eventCodes[i] : pending.lastEventCode;
    };
    // The lists grow once: a batch may hold a million heads.
    Int32 taken = 0;
    for (Int32 i = 0; i < pending.elementHeads.Count(); ++i)
        if (codeAt(i) == code) ++taken;
    if (taken == pending.elementHeads.Count()) {
        LendLists(pending, part);
        // Fills out a short code list. This and the trimming below work on the owner's lent lists,
        // which go back changed.
        if (part.eventCodes.Count() != taken && part.eventCodes.Resize(taken, false))
            for (Int32 i = 0; i < taken; ++i) part.eventCodes[i] = code;
        if (!HasChangeRecord(code))
            part.previousElements.Clear();
        else if (part.previousElements.Count() > taken)
            part.previousElements.Resize(taken, true);
        return true;
    }
    part.elementHeads.Reserve(taken);
    part.eventCodes.Reserve(taken);
    if (HasChangeRecord(code)) part.previousElements.Reserve(taken);
    // Place in previousElements, advanced by Change and Edit heads whether or not they are taken.
    // For the codes New, Change, Edit, the part for Edit takes entry 1: New leaves the count at 0
    // and Change raises it to 1.
    Int32 before = 0;
    for (Int32 i = 0; i < pending.elementHeads.Count(); ++i) {
        const Int32 headCode = codeAt(i);
        const bool takesBefore = HasChangeRecord(headCode);
        if (headCode == code) {
            part.elementHeads.Insert(pending.elementHeads[i], -1);
            part.eventCodes.Insert(code, -1);
            if (takesBefore && before < pending.previousElements.Count())
                part.previousElements.Insert(pending.previousElements[before], -1);
        }
        if (takesBefore) ++before;
    }
    return false;
}

bool IsUsersNewOrCopy(Int32 code)
{
    // gOwnElementCreation holds back New events but not copies.
    return (code == APINotifyElement_New && !gOwnElementCreation) || code == APINotifyElement_Copy;
}

// The chain of one event code; false when a link answered false.
bool RunChain(PendingElementEvents& part, const ElementEventHooks& hooks)
{
    const Int32 code = part.lastEventCode;
    TQ_List<API_Elem_Head>& heads = part.elementHeads;
    TQ_List<API_Element>& before = part.previousElements;
    // Hooks receive the part itself as their context, so a skirtChanged set there reaches
    // ProcessElementEvents.
    void* context = &part;
    auto operators = [&](TagKind kind) { return hooks.operatorObjects(kind, code, heads); };

    for (Int32 i = 0; i < hooks.operatorLinkCount; ++i) {
        const OperatorLink& link = hooks.operatorLinks[i];
        // A link with a hook of its own uses it; the others go through operatorObjects with the
        // link's kind.
        if (!(link.hook != nullptr ? link.hook(context, code, &heads) : operators(link.kind)))
            return false;
    }
    if (IsUsersNewOrCopy(code) && !hooks.newContourObjects(context, &heads)) return false;
    for (Int32 i = 0; i < hooks.kindHookCount; ++i)
        if (!hooks.kindHooks[i](context, code, &heads)) return false;
    if (code == APINotifyElement_Edit && !hooks.gradients(context, &heads)) return false;
    if (!hooks.terrain(context, code, &heads, &before)) return false;
    if (!hooks.points(context, code, &heads, &before)) return false;
    // Codes without a constraint step, such as Change and Delete, pass as succeeded and go on to
    // the crossing constraints.
    bool constraints = true;
    if (IsUsersNewOrCopy(code))
        constraints = hooks.newConstraintEnds(context, &heads);
    else if (code == APINotifyElement_Edit)
        constraints = hooks.restoreConstraintEnds(context, &heads, &before);
    if (!constraints) return false;
    return hooks.crossingConstraints(context);
}

}  // namespace

// Picks the object handling by event code. While gOwnElementCreation is set, New answers true
// without a rebuild, and Delete looks for orphans by kind without using the heads.
bool RunOperatorObjectHandlers(TagKind kind, Int32 code, TQ_List<API_Elem_Head>& heads)
{
    switch (code) {
        case APINotifyElement_New:
            return gOwnElementCreation || RebuildNewOperatorObjects(kind, heads);
        case APINotifyElement_Copy:
            return RebuildNewOperatorObjects(kind, heads);
        case APINotifyElement_Change:
        case APINotifyElement_Edit:
            return SyncChangedOperatorObjects(kind, heads);
        case APINotifyElement_Delete:
            return DeleteOrphanOperatorObjects(kind);
        default:
            return true;
    }
}

void FilterOwnElementEvents(PendingElementEvents& pending, const ElementEventHooks& hooks)
{
    if (pending.lastEventCode == APINotifyElement_Delete || pending.elementHeads.Count() == 0)
        return;
    FloorPlanDatabaseScope floorPlan;
    // Without the floor plan database the batch stays whole instead of losing heads that could not
    // be checked.
    if (floorPlan.Failed()) return;
    AllObjectsCount allObjects;
    ElementTag scratch;
    // In place: an import's batch holds every point it made.
    TQ_List<API_Elem_Head>& heads = pending.elementHeads;
    TQ_List<Int32>& codes = pending.eventCodes;
    const Int32 count = heads.Count();
    const Int32 codeCount = codes.Count();
    // Makes room for a code beside each kept head; if that fails, the batch is left unfiltered.
    if (codeCount < count && !codes.Resize(count, true)) return;
    Int32 kept = 0;
    for (Int32 i = 0; i < count; ++i) {
        if (!IsOwnElement(heads[i], allObjects, hooks, scratch)) continue;
        if (kept != i) heads[kept] = heads[i];
        // kept never exceeds i, so codes[i] has not been overwritten yet. With heads 0 and 2 own,
        // head 2 and its code move to place 1.
        codes[kept] = i < codeCount ? codes[i] : pending.lastEventCode;
        ++kept;
    }
    if (kept < count) heads.Resize(kept, true);
    if (kept < codes.Count()) codes.Resize(kept, true);
}

bool KeepsOwnNewHead(PendingElementEvents& pending, const API_Elem_Head& head,
                     const ElementEventHooks& hooks)
{
    if (head.type == API_ObjectID) return true;
    // For types other than objects one own head is enough: it keeps the New part from being empty
    // after the filter, so the chain still runs.
    if (pending.ownPlainNewKept) return false;
    FloorPlanDatabaseScope floorPlan;
    // As the filter does: without the floor plan nothing is dropped.
    if (floorPlan.Failed()) return true;
    AllObjectsCount allObjects;
    ElementTag scratch;
    // The flag stays false after a foreign head, so the next head is checked as well.
    pending.ownPlainNewKept = IsOwnElement(head, allObjects, hooks, scratch);
    return pending.ownPlainNewKept;
}

void CollectRetainingWallEvents(const PendingElementEvents& pending, TQ_List<API_Elem_Head>& walls)
{
    walls.Clear();
    if (pending.lastEventCode == APINotifyElement_Delete) return;
    FloorPlanDatabaseScope floorPlan;
    if (floorPlan.Failed()) return;
    ElementTag scratch;
    for (Int32 i = 0; i < pending.elementHeads.Count(); ++i)
        if (IsRetainingWall(pending.elementHeads[i], scratch))
            walls.Insert(pending.elementHeads[i], -1);
}

// Drops the walls whose terrain is also in the batch under a head of type 0, matched by guid. A
// wall whose parameters cannot be opened stays in the list.
void PruneRetainingWallEvents(const PendingElementEvents& pending, TQ_List<API_Elem_Head>& walls)
{
    if (pending.elementHeads.Count() == 0 || walls.Count() == 0) return;
    TQ_List<API_Elem_Head> untyped;
    for (Int32 i = 0; i < pending.elementHeads.Count(); ++i)
        if (pending.elementHeads[i].type == 0) untyped.Insert(pending.elementHeads[i], -1);
    // Without such heads no wall can be dropped, so no wall parameters need to be opened.
    if (untyped.Count() == 0) return;
    TQ_List<API_Elem_Head> kept;
    for (Int32 i = 0; i < walls.Count(); ++i) {
        API_Element wall;
        std::memset(&wall, 0, sizeof wall);
        wall.header = walls[i];
        BaseIDLP view(static_cast<Int32>(TagKind::Obstacle));
        API_Guid terrain = APINULLGuid;
        bool dropped = false;
        if (OpenParamsOnElement(view, TagKind::Obstacle, wall, terrain, true))
            for (Int32 k = 0; k < untyped.Count() && !dropped; ++k)
                dropped = untyped[k].guid == terrain;
        if (!dropped) kept.Insert(walls[i], -1);
    }
    walls = kept;
}

void ProcessElementEvents(PendingElementEvents& pending, const ElementEventHooks& hooks,
                          const TQ_List<TQ_String>& operatorLayerNames)
{
    // The codes of the batch in the order they first appear.
    Int32 codes[5] = {};
    Int32 codeCount = 0;
    for (Int32 i = 0; i < pending.elementHeads.Count(); ++i) {
        const Int32 code =
            i < pending.eventCodes.Count() ? pending.eventCodes[i] : pending.lastEventCode;
        // Keeps codes outside the range out of the array, which has five places. The codes New,
        // Copy, New, Edit leave New, Copy, Edit.
        if (code < APINotifyElement_New || code > APINotifyElement_Delete) continue;
        bool seen = false;
        for (Int32 k = 0; k < codeCount; ++k) seen = seen || codes[k] == code;
        if (!seen) codes[codeCount++] = code;
    }
    // With no code to process, the batch is reset here and the operator layer is still brought
    // back if missing.
    if (codeCount == 0) {
        gOwnElementCreation = false;
        ResetPendingElementEvents(pending);
        EnsureOperatorLayer(operatorLayerNames);
        return;
    }

    bool walls = false;
    PendingElementEvents part;
    bool lent = false;
    for (Int32 k = 0; k < codeCount; ++k) {
        // Lent lists mean that all heads share one code, so the loop runs once and the lists can
        // be given back after it.
        lent = TakeHeadsOfCode(pending, codes[k], part);
        // Edit parts reach the chain unfiltered and raise no wall message.
        if (codes[k] != APINotifyElement_Edit) {
            TQ_List<API_Elem_Head> partWalls;
            // The add-on's own new walls stand as it placed them: no message.
            if (codes[k] != APINotifyElement_New || !gOwnElementCreation)
                CollectRetainingWallEvents(part, partWalls);
            FilterOwnElementEvents(part, hooks);
            if (part.elementHeads.Count() == 0) {
                // Walls still count toward the message when no own element is left to run the
                // chain on.
                walls = walls || partWalls.Count() > 0;
                continue;
            }
            PruneRetainingWallEvents(part, partWalls);
            walls = walls || partWalls.Count() > 0;
        }
        const bool chained = RunChain(part, hooks);
        // Copied before the break, so the skirt message appears even when the chain answered
        // false.
        if (part.skirtChanged != 0) pending.skirtChanged = part.skirtChanged;
        // A false ends the remaining codes, but the lists, the layer and the flag are still dealt
        // with below.
        if (!chained) break;
    }
    if (lent) LendLists(part, pending);

    FindOrCreateOperatorLayer(operatorLayerNames, 0);
    // Cleared only now because RunChain and the object handlers read it.
    gOwnElementCreation = false;
    // At most one alert is shown, and the skirt takes precedence over the walls.
    if (pending.skirtChanged != 0)
        ShowErrorAlert(TQ_ErrSkirtMadeVisible);
    else if (walls)
        ShowErrorAlert(TQ_ErrRetainingWalls);
}

void ComputeEditTransform(PendingElementEvents& pending)
{
    API_EditPars edit;
    std::memset(&edit, 0, sizeof edit);
    // A failed read leaves a cleared edit, which gives the generic transform.
    if (HostGetEditTransform(&edit) != NoError) std::memset(&edit, 0, sizeof edit);
    // The buffer may be larger than the record, so it is zeroed before the copy.
    std::memset(pending.editRecord, 0, sizeof pending.editRecord);
    std::memcpy(pending.editRecord, &edit, sizeof edit);

    EditTransform transform;
    std::memset(&transform, 0, sizeof transform);
    transform.flag = 1;
    transform.operation = kTransformGeneric;
    const API_Coord o = edit.origin;
    // The listed operations keep their own code; the rest stay generic with their points at zero.
    switch (edit.operation) {
        case APIEdit_Drag:
        case APIEdit_Rotate:
        case APIEdit_Mirror:
        case APIEdit_Elevate:
        case APIEdit_VerticalStretch:
        case APIEdit_Stretch:
        case APIEdit_Resize:
            transform.operation = edit.operation;
            break;
        default:
            break;
    }
    switch (edit.operation) {
        case APIEdit_Drag:
            // A drag is a plain vector: begin stays at zero and end holds the offset.
            transform.end = {edit.offset.x, edit.offset.y, edit.offsetZ};
            break;
        case APIEdit_Rotate:
            transform.origin = o;
            // A rotation is given by a point one unit to the right of the origin and its image:
            // origin (10, 5) with a quarter turn gives begin (11, 5) and end (10, 6).
            transform.begin = {o.x + 1.0, o.y, 0.0};
            transform.end = {o.x + std::cos(edit.angle), o.y + std::sin(edit.angle), 0.0};
            break;
        case APIEdit_Mirror:
            // Two points on the mirror axis: the origin and the origin moved along the axis
            // vector.
            transform.begin = {o.x, o.y, 0.0};
            transform.end = {o.x + edit.axis.x, o.y + edit.axis.y, 0.0};
            break;
        case APIEdit_Elevate:
        case APIEdit_VerticalStretch:
            transform.end.z = edit.offsetZ;
            break;
        case APIEdit_Stretch:
            // Both are absolute points here, unlike the bare offset of a drag.
            transform.begin = {o.x, o.y, 0.0};
            transform.end = {o.x + edit.offset.x, o.y + edit.offset.y, 0.0};
            break;
        case APIEdit_Resize:
            // begin to end is one unit along x, and begin to secondEnd is that unit scaled: origin
            // x 4 with ratio 2 gives 4, 5 and 6.
            transform.begin = {o.x, o.y, 0.0};
            transform.end = {o.x + 1.0, o.y, 0.0};
            transform.secondEnd = {o.x + edit.ratio, o.y, 0.0};
            break;
        default:
            break;
    }
    std::memset(pending.transformRecord, 0, sizeof pending.transformRecord);
    std::memcpy(pending.transformRecord, &transform, sizeof transform);
}

// Empties the lists the block holds at that moment, so lent lists must go back to their owner
// before the borrowing block is reset.
void ResetPendingElementEvents(PendingElementEvents& pending)
{
    pending.lastEventCode = -5;
    pending.skirtChanged = 0;
    pending.ownPlainNewKept = false;
    pending.elementHeads.Clear();
    pending.previousElements.Clear();
    pending.eventCodes.Clear();
    std::memset(pending.editRecord, 0, sizeof pending.editRecord);
    std::memset(pending.transformRecord, 0, sizeof pending.transformRecord);
}

API_EditPars PendingEdit(const PendingElementEvents& pending)
{
    API_EditPars edit;
    // The bytes are copied into a real record rather than read through a cast pointer; a reset
    // batch gives an all-zero edit.
    std::memcpy(&edit, pending.editRecord, sizeof edit);
    return edit;
}

EditTransform PendingTransform(const PendingElementEvents& pending)
{
    EditTransform transform;
    // flag is 0 in a reset batch and 1 once ComputeEditTransform has run.
    std::memcpy(&transform, pending.transformRecord, sizeof transform);
    return transform;
}
