// The operator engine's side of the element notifications: the batch the
// shell gathers is handed to ProcessElementEvents at its end, which rebuilds
// the add-on's elements that depend on what the user did. Turning the
// host's edit into the transformation the refresh hooks read, and emptying
// the pending block, are here too.
#pragma once

#include "APIElements.h"
#include "APIProject.h"
#include "foundation/TQ_List.h"
#include "foundation/TQ_String.h"
#include "params/ElementTag.h"

// The notifications of one batch of element events, gathered until the batch
// ends. Each head keeps its own event code (eventCodes runs beside
// elementHeads), since one batch may mix them; previousElements holds one
// entry for each change and edit, in the order of their heads. The edit
// records are the host's edit transform and the one the operator engine
// derives from it. skirtChanged is set by the terrain's hook when it had to
// make a terrain skirt visible.
struct PendingElementEvents {
    Int32 lastEventCode = -5;
    TQ_List<API_Elem_Head> elementHeads;
    TQ_List<API_Element> previousElements;
    TQ_List<Int32> eventCodes;
    Int32 skirtChanged = 0;
    // Whether the batch holds one of the add-on's own new elements of a
    // plain type (see KeepsOwnNewHead).
    bool ownPlainNewKept = false;
    unsigned char editRecord[152] = {};
    unsigned char transformRecord[160] = {};
};

// Operation codes of the transformation; 'GENE' for an edit of any other
// kind.
constexpr UInt32 kTransformGeneric = HostRequestCode("GENE");

// The edit as begin and end points, kept in the pending block's transform
// record.
struct EditTransform {
    UInt32 operation;
    unsigned char flag;
    API_Coord origin;
    API_Coord3D begin;
    API_Coord3D end;
    API_Coord3D secondEnd;
};

// The refresh hooks of the element kinds outside the terrain core, called in
// this order after the operator objects; each answers false to end the
// chain of the batch. context is the block of the events the hook is handed
// (a hook may set its skirtChanged).
using EventHook = bool (*)(void* context, Int32 code, TQ_List<API_Elem_Head>* heads);
using HeadsHook = bool (*)(void* context, TQ_List<API_Elem_Head>* heads);
using BeforeHook = bool (*)(void* context, Int32 code, TQ_List<API_Elem_Head>* heads,
                            TQ_List<API_Element>* before);
// A kind whose tag on an element of the host type makes the element one
// the events concern.
struct OwnElementKind {
    TagKind kind;
    Int32 hostType;
};
// A link at the head of the chain: the operator objects of the kind, or,
// when given, the kind's own hook.
struct OperatorLink {
    TagKind kind;
    EventHook hook;
};
struct ElementEventHooks {
    const OwnElementKind* ownKinds;
    Int32 ownKindCount;
    // The operator objects of one kind (RunOperatorObjectHandlers).
    bool (*operatorObjects)(TagKind kind, Int32 code, TQ_List<API_Elem_Head>& heads);
    const OperatorLink* operatorLinks;
    Int32 operatorLinkCount;
    HeadsHook newContourObjects;  // new (not the add-on's own) and copied elements
    // The refresh hooks of the element kinds, in their order.
    const EventHook* kindHooks;
    Int32 kindHookCount;
    HeadsHook gradients;  // edits only
    BeforeHook terrain;
    BeforeHook points;
    HeadsHook newConstraintEnds;  // new (not the add-on's own) and copied elements
    bool (*restoreConstraintEnds)(void* context, TQ_List<API_Elem_Head>* heads,
                                  TQ_List<API_Element>* before);  // edits only
    // Runs unless one of the two constraint hooks before it answered false.
    bool (*crossingConstraints)(void* context);
};

// Rebuilds what the batch affects: keeps only the add-on's own elements,
// runs the operator objects and the hooks for the heads of each event code
// (in the order the codes first appear), then makes sure the operator layer
// exists, clears gOwnElementCreation and shows the batch's message. The
// chain ends at the first false answer. previousElements entries whose GUID
// is null stand for elements whose earlier state the host could not give.
// A batch of one event code may be left with its lists changed.
void ProcessElementEvents(PendingElementEvents& pending, const ElementEventHooks& hooks,
                          const TQ_List<TQ_String>& operatorLayerNames);

// The handler of the operator kind for the event code: copies and new
// elements (unless the add-on creates them), changes and edits, deletions.
// Other codes answer true.
bool RunOperatorObjectHandlers(TagKind kind, Int32 code, TQ_List<API_Elem_Head>& heads);

// Drops the heads (with their codes) of elements that are not the add-on's
// own kinds of their host type; deletion batches stay as they are.
void FilterOwnElementEvents(PendingElementEvents& pending, const ElementEventHooks& hooks);
// Whether a new element's head goes into the batch while the add-on
// creates elements itself. The hooks read only the objects among them; of
// the others, the first of the add-on's kinds is kept so that the batch's
// chain runs as it would for all of them, and the rest are left out: an
// import's batch would hold a head for each of a million points.
bool KeepsOwnNewHead(PendingElementEvents& pending, const API_Elem_Head& head,
                     const ElementEventHooks& hooks);
// The heads of notified retaining-wall objects (not for deletions).
void CollectRetainingWallEvents(const PendingElementEvents& pending, TQ_List<API_Elem_Head>& walls);
// Drops the walls whose terrain is among the notified heads of host type 0.
void PruneRetainingWallEvents(const PendingElementEvents& pending, TQ_List<API_Elem_Head>& walls);

// Reads the host's edit of the current edit notification into the block's
// edit record and derives its transform record.
void ComputeEditTransform(PendingElementEvents& pending);

// Code -5, skirtChanged 0, no own plain element kept, the lists empty
// (their handles kept), both records zero.
void ResetPendingElementEvents(PendingElementEvents& pending);

// The records of the block as their types.
API_EditPars PendingEdit(const PendingElementEvents& pending);
EditTransform PendingTransform(const PendingElementEvents& pending);
