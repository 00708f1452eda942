/*
 * Gathers the host's notifications into one run of the operator engine per batch. A begin
 * notification empties gPendingElementEvents and reserves room, element notifications append a
 * head and its code, and the end notification runs the engine over the block before emptying it
 * again. Undo and redo skip the lists and are only noted. The engine gets its hooks from
 * ModuleElementEventHooks, which builds them once from the rows of the element kinds and a few
 * fixed handlers.
 */
#include "shell/ElementEvents.h"

#include <cstring>

#include "APIProject.h"
#include "elements/roads/GradientCls.h"
#include "foundation/HostCallGuard.h"
#include "shell/ElementKinds.h"
#include "shell/Globals.h"
#include "shell/ToolCommands.h"
#include "shell/ToolSeam.h"
#include "surface/ConstraintLines.h"
#include "surface/ContourLines.h"
#include "surface/SurveyPoints.h"
#include "surface/TerrainNotifications.h"
#include "terrain/ElementAccess.h"
#include "terrain/OperatorEngine.h"

namespace {

// Needs gOperatorLayerNames to be built. The list counts are read before the engine starts, so the
// call info describes the batch as it was gathered.
void RunEngine(PendingElementEvents& pending)
{
    ToolCallInfo info;
    info.listCount = pending.elementHeads.Count();
    info.secondCount = pending.previousElements.Count();
    CallTool("ProcessElementEvents", info, [&pending]() {
        ProcessElementEvents(pending, ModuleElementEventHooks(), *gOperatorLayerNames);
        return 0;
    });
}

// What the operator engine reads of the kinds' rows.
struct KindHooks {
    // Every array has room for the whole table, since a static_assert beside the table keeps its
    // row count within kMostElementKindRows. The constructor can therefore fill them without a
    // bounds check.
    OwnElementKind ownKinds[kMostElementKindRows];
    Int32 ownKindCount = 0;
    OperatorLink operatorLinks[kMostElementKindRows];
    Int32 operatorLinkCount = 0;
    EventHook hooks[kMostElementKindRows];
    Int32 hookCount = 0;

    KindHooks()
    {
        // The own kinds keep the table's order; the two lists after them are sorted by step.
        for (Int32 i = 0; i < ElementKindRowCount(); ++i) {
            const ElementKindRow& row = ElementKindRows()[i];
            if (row.ownInEvents) ownKinds[ownKindCount++] = {row.kind, row.hostType};
        }
        const ElementKindRow* rows[kMostElementKindRows];
        // By operatorStep the order is Road, RoadSection, Railway, Ditch, Digging, Kind19,
        // Sidewalk. Of these rows only RoadSection names an operatorHook.
        operatorLinkCount =
            ElementKindRowsInSteps(&ElementKindRow::operatorStep, rows, kMostElementKindRows);
        for (Int32 i = 0; i < operatorLinkCount; ++i)
            operatorLinks[i] = {rows[i]->kind, rows[i]->operatorHook};
        // This call overwrites rows, so the operator links must have been copied out before it. By
        // eventStep the hooks run Building, Basin, Paint, Wall, Obstacle, Bridge.
        hookCount = ElementKindRowsInSteps(&ElementKindRow::eventStep, rows, kMostElementKindRows);
        for (Int32 i = 0; i < hookCount; ++i) hooks[i] = rows[i]->eventHook;
    }
};

}  // namespace

const ElementEventHooks& ModuleElementEventHooks()
{
    // The hooks keep pointers into the arrays of kinds, so kinds must be static too and be built
    // first.
    static const KindHooks kinds;
    // The entries are matched by position, so their order must follow the members of
    // ElementEventHooks.
    static const ElementEventHooks hooks = {
        kinds.ownKinds,
        kinds.ownKindCount,
        RunOperatorObjectHandlers,
        kinds.operatorLinks,
        kinds.operatorLinkCount,
        CheckNewContourObjects,
        kinds.hooks,
        kinds.hookCount,
        RefreshGradientsOnElementEvent,
        TerrainNotifyHandler,
        PointNotifyHandler,
        [](void* context, TQ_List<API_Elem_Head>* heads) {
            return CheckNewConstraintEnds(context, *heads);
        },
        [](void* context, TQ_List<API_Elem_Head>* heads, TQ_List<API_Element>* before) {
            return RestoreConstraintEnds(context, *heads, *before);
        },
        [](void* context) {
            // The outcome of the removal is not passed on; the hook always reports true.
            RemoveCrossingConstraints(context);
            return true;
        },
    };
    return hooks;
}

void StoreEventParentElement(PendingElementEvents& pending)
{
    API_Element parent;
    std::memset(&parent, 0, sizeof parent);
    // The host may have filled part of it before failing: what goes in the
    // list must not pass for the element's earlier state.
    if (HostGetEventParentElement(&parent) != NoError) std::memset(&parent, 0, sizeof parent);
    pending.previousElements.Insert(parent, -1);
}

static GSErrCode HandleElementEvent(const API_NotifyElementType* event)
{
    if (event == nullptr || !gPendingElementEvents.IsBuilt()) return NoError;
    PendingElementEvents& pending = *gPendingElementEvents;
    const Int32 code = event->notifyCode;
    switch (code) {
        case APINotifyElement_EndEvents:
            // The end notification does not set lastEventCode, so this is still the code before
            // it: after begin, new and change it is APINotifyElement_Change.
            FollowXyzSwitch(pending.lastEventCode);
            RunEngine(pending);
            ResetPendingElementEvents(pending);
            break;
        case APINotifyElement_BeginEvents:
            pending.lastEventCode = code;
            // Emptied here as well as at the end, so a batch that never reached its end leaves
            // nothing to the next one.
            ResetPendingElementEvents(pending);
            FollowXyzSwitch(code);
            // Room at once for what the batch keeps of an import: every
            // object the add-on made, and of its other elements the first
            // alone. Room never filled would be taken later as fresh pages.
            {
                // With 12 elements made, 10 of them objects, this gives 11 while
                // gOwnElementCreation is set and 12 otherwise; with 10 made, all objects, it gives
                // 10.
                const Int32 kept = !gOwnElementCreation ? gElementsMadeSinceBatch
                                   : gElementsMadeSinceBatch > gObjectsMadeSinceBatch
                                       ? gObjectsMadeSinceBatch + 1
                                       : gObjectsMadeSinceBatch;
                pending.elementHeads.Reserve(kept);
                pending.eventCodes.Reserve(kept);
            }
            // Cleared only after kept is worked out, so the counters run from one begin to the
            // next.
            gElementsMadeSinceBatch = 0;
            gObjectsMadeSinceBatch = 0;
            break;
        case APINotifyElement_New:
        case APINotifyElement_Copy:
        case APINotifyElement_Change:
        case APINotifyElement_Edit:
        case APINotifyElement_Delete:
            pending.lastEventCode = code;
            if (code == APINotifyElement_Edit) ComputeEditTransform(pending);
            // Only changes and edits have an earlier state to store, so a batch of one copy and
            // two changes ends with three heads but two previous elements.
            if (code == APINotifyElement_Change || code == APINotifyElement_Edit)
                StoreEventParentElement(pending);
            // Noted at once: the batch's chain may end before its clean-up.
            // A user's new line is not the add-on's, and no more watched than
            // a copy.
            if (code != APINotifyElement_Delete)
                NoteConstraintLineChange(
                    event->elemHead, code == APINotifyElement_Copy ||
                                         (code == APINotifyElement_New && !gOwnElementCreation));
            // A head turned away here leaves before both inserts, so neither list gets an entry
            // for it.
            if (code == APINotifyElement_New && gOwnElementCreation &&
                !KeepsOwnNewHead(pending, event->elemHead, ModuleElementEventHooks()))
                break;
            pending.elementHeads.Insert(event->elemHead, -1);
            // Inserted together with the head, so the same index in both lists means the same
            // notification.
            pending.eventCodes.Insert(code, -1);
            break;
        default:
            pending.lastEventCode = code;
            if (code == APINotifyElement_Undo || code == APINotifyElement_Redo) {
                NoteRestoredElement(event->elemHead);
                NoteConstraintLineChange(event->elemHead);
            }
            break;
    }
    return NoError;
}

GSErrCode ElementEventHandler(const API_NotifyElementType* event)
{
    return GuardHostCall(APIERR_MEMFULL, [&] { return HandleElementEvent(event); });
}
