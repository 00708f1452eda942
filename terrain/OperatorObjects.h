// Operator sets: the earthwork tools place each construction as a result
// object, which the user sees and edits, and a cut and a fill object that
// shape the terrain (a ditch has a result and a cut object only). All members
// carry the same tag, whose result, cut and fill references name the set;
// the cut and fill objects are solid-linked to the terrain mesh. What the
// user does to one member reaches the others here: a copied result object
// is cut loose, copied cut and fill objects go, a changed or moved member
// hands its place and parameters to its partners, and a deleted member takes
// the rest of its set with it.
#pragma once

#include "APIElements.h"
#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "foundation/TQ_String.h"
#include "params/ElementTag.h"
#include "terrain/BaseCls.h"
#include "terrain/LayerHelpers.h"

// While the 3D window is current, makes the floor plan the current database
// for as long as this lives (the module's user data lives there).
class FloorPlanDatabaseScope {
public:
    FloorPlanDatabaseScope();
    ~FloorPlanDatabaseScope();
    FloorPlanDatabaseScope(const FloorPlanDatabaseScope&) = delete;
    FloorPlanDatabaseScope& operator=(const FloorPlanDatabaseScope&) = delete;

    bool Failed() const { return failed; }

private:
    bool switched = false;
    bool failed = false;
};

// New (unless the add-on creates them itself) and copied members: a result
// object is cut loose from its set, the others are deleted in one call.
bool RebuildNewOperatorObjects(TagKind kind, const TQ_List<API_Elem_Head>& heads);
// Changed and edited members hand their place and parameters to their
// partners.
bool SyncChangedOperatorObjects(TagKind kind, const TQ_List<API_Elem_Head>& heads);
// After deletions: every member of the kind whose set lost a member goes,
// with what is left of its set; then the terrain skirt follows the diggings
// that remain.
bool DeleteOrphanOperatorObjects(TagKind kind);

// The partners of the member of a set of three take over its place, look,
// info string and parameters (all but the identifiers and the operator
// name). True, with nothing changed, when a partner is missing or does not
// name the member in its role.
bool SyncLinkedResultObjects(const API_Element& element, TagKind kind, bool onFloorPlan);
// The same for a ditch member and its one partner; a non-zero override is
// given to the partner's pen.
bool SyncLinkedDitchObject(const API_Element& element, TagKind kind, bool onFloorPlan,
                           Int16 override);
// Kinds 7 and 19: each terrain mesh's skirt level becomes the lowest level
// (not above 0) of the remaining diggings linked to it, 0 when none is.
bool ResetTerrainSkirtForDiggings(TagKind kind, const TQ_List<API_Element>& remaining);

// Appends the members of the listed members' sets that the list lacks.
bool AddLinkedOperatorObjectsOfKind(TQ_List<API_Element>& list, TagKind kind);
// The same for entries of several kinds; an appended entry carries the kind
// of the entry that named it.
bool AddLinkedOperatorObjects(TQ_List<ElemData>& list);
// Keeps the members the user may edit: those on an editable layer, and the
// others (a cut on the hidden operator layer) whose set's result object lies
// on one, since such a member stands for its set. False only when the
// list cannot be made.
bool KeepEditableOperatorObjects(TQ_List<API_Element>& list, TagKind kind);
// Completes the list by the linked members, keeps the result objects and
// selects all of them. False on a failure and when no result object is left
// to select.
bool SelectOperatorObjectsOfKind(TQ_List<API_Element>& list, TagKind kind);

// Writes the identifier parameters of a member: -1 for a missing member,
// else 0 ("IDresult", "IDcut", "IDfill"; a ditch has no "IDfill").
bool WriteOperatorIdParams(const BaseCls& owner, const API_Element& element, const API_Guid& result,
                           const API_Guid& cut, const API_Guid& fill, Int16 kind);
// Links the cut ('SSUU') and fill ('SADD') objects to the owner's terrain
// mesh; an existing link counts as made.
bool LinkCutAndFillToTerrain(const BaseCls& owner, const API_Guid& cut, const API_Guid& fill);
// Removes every solid link of the element.
bool RemoveElementSolidLinks(const API_Element& element);

// The default object memo a placement of operator objects fills; released
// when it goes.
struct OperatorObjectDefaults {
    OperatorObjectDefaults();
    ~OperatorObjectDefaults();
    OperatorObjectDefaults(const OperatorObjectDefaults&) = delete;
    OperatorObjectDefaults& operator=(const OperatorObjectDefaults&) = delete;
    API_ElementMemo memo;
};

// The operator layer, found or made, shown and unlocked for a placement and
// given its flags back when this goes; index is 1 when there is none.
class OpenOperatorLayer {
public:
    OpenOperatorLayer();
    ~OpenOperatorLayer();
    OpenOperatorLayer(const OpenOperatorLayer&) = delete;
    OpenOperatorLayer& operator=(const OpenOperatorLayer&) = delete;

    Int32 index = 1;

private:
    TQ_List<TQ_String> names;
    LayerFlags saved;
    bool opened = false;
};
