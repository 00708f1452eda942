// The operator engine's side of the element notifications: the batch the
// shell gathers is handed to ProcessElementEvents at its end, which rebuilds
// the add-on's elements that depend on what the user did. Turning the
// host's edit into the transformation the refresh hooks read, and emptying
// the pending block, are here too.
#pragma once

#include "APIElements.h"
#include "APIProject.h"
#include "foundation/TQ_List.h"

// The notifications of one batch of element events, gathered until the batch
// ends. The edit records are the host's edit transform and the one the
// operator engine derives from it.
struct PendingElementEvents {
    Int32 lastEventCode = -5;
    TQ_List<API_Elem_Head> elementHeads;
    TQ_List<API_Element> previousElements;
    Int32 engineWord = 0;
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

// Rebuilds what the batch affects. The previous-element list runs beside
// the head list; an entry whose GUID is null stands for an element whose
// state before the operation the host could not give, and is skipped.
void ProcessElementEvents(PendingElementEvents& pending);

// Reads the host's edit of the current edit notification into the block's
// edit record and derives its transform record.
void ComputeEditTransform(PendingElementEvents& pending);

// Code -5, engine word 0, both lists empty (their handles kept), both
// records zero.
void ResetPendingElementEvents(PendingElementEvents& pending);

// The records of the block as their types.
API_EditPars PendingEdit(const PendingElementEvents& pending);
EditTransform PendingTransform(const PendingElementEvents& pending);
