/*
 * Keeps linked operator objects in step: sets of a result, a cut and a fill, and ditch pairs of a
 * result and a cut. The batch handlers take element heads, skip objects without the kind's tag,
 * and either reduce new objects to their results or copy a changed member's parameters and
 * settings to its partners. Membership is read from GUIDs stored with each object, and a partner
 * is written only when it names the changed member back. Work on the host runs in the floor plan
 * database, with the members' layers opened first and restored on every exit after that. The
 * remaining functions delete incomplete sets, refit terrain skirts, extend or select lists of
 * members, and manage solid links.
 */
#include "terrain/OperatorObjects.h"

#include <cmath>
#include <cstring>

#include "API3D.h"
#include "APIErrors.h"
#include "APIOperations.h"
#include "GSArray.h"
#include "foundation/LibPartLookup.h"
#include "foundation/Selection.h"
#include "foundation/TQ_ParamList.h"
#include "foundation/Tolerances.h"
#include "params/BaseLP.h"
#include "params/ElementLPs.h"
#include "params/PlacedObjectParams.h"
#include "terrain/ElementAccess.h"
#include "terrain/ElementCollection.h"
#include "terrain/ElementOutline.h"
#include "terrain/LayerHelpers.h"

namespace {

// Parameter indexes for the Access calls of a bound view. The first three are written by
// WriteOperatorIdParams; the last two are read by the sync functions to find out which member
// changed.
constexpr Int32 kIdResult = 3;
constexpr Int32 kIdCut = 4;
constexpr Int32 kIdFill = 5;
constexpr Int32 kOperator = 7;
constexpr Int32 kOnlyCut = 42;

// Parameters that say which set a member belongs to and what it is in it;
// they are never handed from one member to another.
const char* const kSetExcluded[] = {"IDresult", "IDcut", "IDfill", "IDterrain", "operatore"};
// onlyCut is what tells the cut of a ditch pair from its result, so copying it would give both
// halves the same role. Pairs have no fill and no operator name, hence the different list.
const char* const kDitchExcluded[] = {"IDresult", "IDcut", "IDterrain", "onlyCut", "onlyFloorPlan"};

// The part an object plays in a set of three. Ditch pairs do not use it; they are told apart by
// their onlyCut parameter.
enum class Role { Result, Cut, Fill };

GS::Array<API_Guid> OneGuid(const API_Guid& guid)
{
    GS::Array<API_Guid> guids;
    guids.Push(guid);
    return guids;
}

bool IsNull(const API_Guid& guid)
{
    return guid == APINULLGuid;
}

TQ_String Text(const char* ansi)
{
    TQ_String text;
    text.AssignAnsi(ansi);
    return text;
}

bool Is(const TQ_String& text, const char* ansi)
{
    return text.Compare(Text(ansi)) == 0;
}

// Anything other than the exact texts "result" and "fill" counts as a cut, an empty or unknown
// name included, so callers cannot detect a bad name from the answer.
Role RoleOf(const TQ_String& operatorName)
{
    if (Is(operatorName, "result")) return Role::Result;
    if (Is(operatorName, "fill")) return Role::Fill;
    return Role::Cut;
}

struct Partners {
    API_Guid first;
    API_Guid second;
};

// Picks the two members other than the one with the given role, in the fixed order result, cut,
// fill. A fill therefore gets first = result and second = cut. Either may be null when the set is
// incomplete, and callers check for that.
Partners PartnersOf(Role role, const API_Guid& result, const API_Guid& cut, const API_Guid& fill)
{
    switch (role) {
        case Role::Result:
            return {cut, fill};
        case Role::Fill:
            return {result, cut};
        case Role::Cut:
            break;
    }
    return {result, fill};
}

// An element with its whole memo, released with it.
struct Member {
    // The memo starts out zeroed so that the destructor has no stray handles to dispose of when
    // Read was never called or failed early.
    Member() : element{}, memo{} {}
    ~Member() { DisposeElementMemo(memo); }
    // The memo's handles belong to one Member; a copy would dispose of them a second time.
    Member(const Member&) = delete;
    Member& operator=(const Member&) = delete;

    // Can be called again on the same object: the earlier memo is released before the new one is
    // read. A false answer may still leave the element filled in, so neither part should be used
    // after it.
    bool Read(const API_Guid& guid)
    {
        std::memset(&element, 0, sizeof element);
        element.header.guid = guid;
        if (HostGetElement(&element) != NoError) return false;
        DisposeElementMemo(memo);
        // Clears the handles just released, so that the destructor does not meet them again if the
        // memo read below fails.
        std::memset(&memo, 0, sizeof memo);
        return HostGetElementMemo(guid, &memo, kPlacedObjectMemoMask) == NoError;
    }

    // The list refers to this member's memo, so it must not be used after the member is read again
    // or destroyed.
    TQ_ParamList Params() const
    {
        BaseLP view;
        view.Bind(memo.params);
        return view.paramList;
    }

    API_Element element;
    API_ElementMemo memo;
};

bool IsExcluded(const char* name, const char* const* excluded, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (std::strcmp(name, excluded[i]) == 0) return true;
    return false;
}

// Copies every parameter of the source that is not excluded into each
// target, by name, arrays whole. False at the first copy that fails.
template <size_t N>
bool CopyParameters(const Member& source, const char* const (&excluded)[N],
                    std::initializer_list<Member*> targets)
{
    // Copies change only the targets' memos in memory. The host sees nothing until ApplyToPartner,
    // so a failure partway through leaves the placed elements as they were.
    TQ_ParamList from = source.Params();
    for (UInt32 i = 0; i < from.count; ++i) {
        const API_AddParType* record = ParamListRecord(from, Int32(i));
        if (record == nullptr) return false;
        // One byte longer than the record's name field and zero-filled, so a name that takes up
        // the whole field still ends in a terminator for strcmp.
        char name[sizeof record->name + 1] = {};
        std::memcpy(name, record->name, sizeof record->name);
        if (IsExcluded(name, excluded, N)) continue;
        const TQ_String text = Text(name);
        for (Member* target : targets) {
            TQ_ParamList to = target->Params();
            if (!ParamListCopyValue(from, to, text, text, false, false)) return false;
        }
    }
    return true;
}

// Writes the member's parameters, then its place and look.
bool ApplyToPartner(const Member& partner)
{
    // The parameters go first; if the host refuses them, the settings are not attempted and the
    // caller gets false.
    if (ChangeElementParameters(partner.element, &partner.memo) != NoError) return false;
    // The host call takes a record it may write to, while the partner is const here, so it gets a
    // copy. The mask limits the change to the object settings.
    API_Element record = partner.element;
    API_Element mask;
    MarkObjectSettingsMask(mask);
    return HostChangeElement(&record, &mask, nullptr, 0, true) == NoError;
}

bool ReadName(TagKind kind, const API_Element& element, TQ_String& name)
{
    BaseIDLP view(static_cast<Int32>(kind));
    return ReadOperatorName(view, element, name);
}

bool ReadIds(TagKind kind, const API_Element& element, API_Guid* result, API_Guid* cut,
             API_Guid* fill, TQ_String* operatorName, bool onFloorPlan)
{
    BaseIDLP view(static_cast<Int32>(kind));
    return ReadOperatorIds(view, element, result, cut, fill, operatorName, kind, onFloorPlan);
}

bool ReadPair(TagKind kind, const API_Element& element, API_Guid* result, API_Guid* cut,
              bool onFloorPlan)
{
    BaseIDLP view(static_cast<Int32>(kind));
    return ReadObjectIdPair(view, element, result, cut, kind, onFloorPlan);
}

// Tells whether the element carries a tag that parses as the given kind. An element without user
// data answers false, the same as one tagged for another kind.
bool HasTag(TagKind kind, const API_Element& element)
{
    API_ElementUserData data{};
    if (HostGetElementUserData(&element.header, &data) != NoError) return false;
    ElementTag tag;
    const bool parsed = tag.Parse(kind, data);
    // The host's data handle is released whether or not the tag parsed, which is why the result is
    // kept in a variable first.
    BMKillHandle(&data.dataHdl);
    return parsed;
}

Int32 IndexOf(const TQ_List<API_Element>& list, const API_Guid& guid)
{
    for (Int32 i = 0; i < list.Count(); ++i)
        if (list[i].header.guid == guid) return i;
    return -1;
}

// Keeps the order of the rest, so later entries move down by one: removing index 1 from A, B, C
// leaves C at index 1. DeleteOrphanOperatorObjects relies on this to stay at the same index after
// a removal. An index of -1 removes nothing.
void RemoveAt(TQ_List<API_Element>& list, Int32 index)
{
    TQ_List<API_Element> kept;
    for (Int32 i = 0; i < list.Count(); ++i)
        if (i != index) kept.Insert(list[i], -1);
    list = kept;
}

}  // namespace

// Switches only when the current window is the 3D one; otherwise nothing needs undoing. Callers
// must test Failed() before touching elements, since a refused switch leaves the 3D database
// current.
FloorPlanDatabaseScope::FloorPlanDatabaseScope()
{
    if (!IsCurrentWindow3D()) return;
    switched = MakeDatabaseCurrent(APIWind_FloorPlan) == NoError;
    failed = !switched;
}

// Goes back to the 3D database only if the constructor really left it, so nested scopes do not
// switch back too early: the inner one finds the floor plan current and does nothing.
FloorPlanDatabaseScope::~FloorPlanDatabaseScope()
{
    if (switched) MakeDatabaseCurrent(APIWind_3DModel);
}

// Of a set that was copied or newly placed, only the result objects survive. Each gets an observer
// and fresh id parameters, while cuts and fills are gathered and deleted together after the walk.
// An early false therefore leaves the gathered ones in place.
bool RebuildNewOperatorObjects(TagKind kind, const TQ_List<API_Elem_Head>& heads)
{
    if (heads.Count() == 0) return true;
    FloorPlanDatabaseScope floorPlan;
    if (floorPlan.Failed()) return false;
    GS::Array<API_Guid> doomed;
    for (Int32 i = 0; i < heads.Count(); ++i) {
        const API_Guid guid = heads[i].guid;
        if (!HostFilterElement(guid, 1, 0, APINULLGuid)) continue;
        API_Element element;
        std::memset(&element, 0, sizeof element);
        element.header.guid = guid;
        if (HostGetElement(&element) != NoError || !HasTag(kind, element)) continue;
        TQ_String name;
        if (!ReadName(kind, element, name)) return false;
        if (Is(name, "result")) {
            HostAttachElementObserver(guid, 0);
            BaseIDLP view(static_cast<Int32>(kind));
            if (!WriteElementIdParams(view, element, kind)) return false;
        } else {
            doomed.Push(guid);
        }
    }
    if (doomed.GetSize() > 0) HostDeleteElements(doomed);
    return true;
}

// Unlike the handler for new objects, an element the host cannot give ends the pass with false.
// Objects without the tag, with unreadable ids or with a null partner are skipped, so an
// incomplete set does not block the others.
bool SyncChangedOperatorObjects(TagKind kind, const TQ_List<API_Elem_Head>& heads)
{
    if (heads.Count() == 0) return true;
    FloorPlanDatabaseScope floorPlan;
    if (floorPlan.Failed()) return false;
    for (Int32 i = 0; i < heads.Count(); ++i) {
        API_Element element;
        std::memset(&element, 0, sizeof element);
        element.header.guid = heads[i].guid;
        if (HostGetElement(&element) != NoError) return false;
        if (!HasTag(kind, element)) continue;
        bool synced = true;
        if (kind == TagKind::Ditch) {
            API_Guid result = APINULLGuid, cut = APINULLGuid;
            if (!ReadPair(kind, element, &result, &cut, false) || IsNull(result) || IsNull(cut))
                continue;
            synced = SyncLinkedDitchObject(element, kind, false, 0);
        } else {
            API_Guid result = APINULLGuid, cut = APINULLGuid, fill = APINULLGuid;
            TQ_String name;
            if (!ReadIds(kind, element, &result, &cut, &fill, &name, false)) continue;
            const Partners partners = PartnersOf(RoleOf(name), result, cut, fill);
            if (IsNull(partners.first) || IsNull(partners.second)) continue;
            synced = SyncLinkedResultObjects(element, kind, false);
        }
        if (!synced) return false;
    }
    return true;
}

// Makes the two partners follow the given member, whichever role it has. Nothing is written until
// both partners have been read and both confirm the link; an incomplete or one-sided link answers
// true with no change.
bool SyncLinkedResultObjects(const API_Element& element, TagKind kind, bool onFloorPlan)
{
    Member e0, partner1, partner2;
    if (!e0.Read(element.header.guid)) return false;
    BaseIDLP view(static_cast<Int32>(kind));
    view.Bind(e0.memo.params);
    TQ_String operatorName;
    if (!view.AccessString(operatorName, kOperator, 0)) return false;
    // The view is detached once the name is read, because the parameters it was bound to belong to
    // e0.
    view.SetUnbound();
    const Role role = RoleOf(operatorName);

    ElementTag tag;
    if (!tag.ReadFields(kind, e0.element, onFloorPlan)) return false;
    const Partners partners =
        PartnersOf(role, GuidFromTQString(tag.resultRef), GuidFromTQString(tag.cutRef),
                   GuidFromTQString(tag.fillRef));
    if (IsNull(partners.first) || IsNull(partners.second)) return true;

    // First index: the partner. Second index: the result, cut and fill that this partner names, in
    // the order the slot below uses.
    API_Guid named[2][3] = {};
    Member* members[2] = {&partner1, &partner2};
    const API_Guid guids[2] = {partners.first, partners.second};
    for (int p = 0; p < 2; ++p) {
        if (!members[p]->Read(guids[p])) return false;
        if (!ReadIds(kind, members[p]->element, &named[p][0], &named[p][1], &named[p][2], nullptr,
                     onFloorPlan))
            return false;
    }

    const TQ_String info = GetElementInfoString(e0.element);
    SetMemoInfoText(partner1.memo, info);
    SetMemoInfoText(partner2.memo, info);

    // The back link has to match in the slot of the changed member's own role. For a changed fill
    // the slot is 2, so both partners must name this GUID as their fill. A copy still naming the
    // original's partners fails here, and those partners keep their values.
    const int slot = role == Role::Result ? 0 : role == Role::Cut ? 1 : 2;
    const API_Guid self = e0.element.header.guid;
    if (!(named[0][slot] == self) || !(named[1][slot] == self)) return true;

    TQ_List<API_Element> opened;
    opened.Insert(e0.element, -1);
    opened.Insert(partner1.element, -1);
    opened.Insert(partner2.element, -1);
    TQ_List<LayerState> states;
    SaveAndOpenElementLayers(TQ_List<TQ_String>(), opened, states, true);

    CopyObjectSettingsToBoth(e0.element, partner1.element, partner2.element);
    if (!CopyParameters(e0, kSetExcluded, {&partner1, &partner2})) {
        RestoreLayerStates(TQ_List<TQ_String>(), states);
        return false;
    }
    // The second partner is written only if the first succeeded; the layers are restored either
    // way.
    const bool done = ApplyToPartner(partner1) && ApplyToPartner(partner2);
    RestoreLayerStates(TQ_List<TQ_String>(), states);
    return done;
}

// The pair version of SyncLinkedResultObjects, with one partner and onlyCut deciding the
// direction. A nonzero override becomes the partner's pen after all copying is done, so the copied
// settings cannot replace it; 0 leaves the pen as the copying left it.
bool SyncLinkedDitchObject(const API_Element& element, TagKind kind, bool onFloorPlan,
                           Int16 override)
{
    Member e0, partner;
    if (!e0.Read(element.header.guid)) return false;
    const TQ_String info = GetElementInfoString(e0.element);
    BaseIDLP view(static_cast<Int32>(kind));
    view.Bind(e0.memo.params);
    Int16 onlyCut = 0;
    if (!view.AccessShort(onlyCut, kOnlyCut, 0)) return false;
    view.SetUnbound();
    const bool isCut = onlyCut != 0;

    ElementTag tag;
    if (!tag.ReadFields(kind, e0.element, onFloorPlan)) return false;
    // A cut looks for its result and a result for its cut.
    const API_Guid partnerGuid = GuidFromTQString(isCut ? tag.resultRef : tag.cutRef);
    if (IsNull(partnerGuid)) return true;

    if (!partner.Read(partnerGuid)) return false;
    API_Guid result = APINULLGuid, cut = APINULLGuid;
    if (!ReadPair(kind, partner.element, &result, &cut, onFloorPlan)) return false;
    SetMemoInfoText(partner.memo, info);
    const API_Guid self = e0.element.header.guid;
    // The partner must name this object in the role it plays: as cut when onlyCut is set,
    // otherwise as result. If not, the pair is left alone and the call still succeeds.
    if (!((isCut ? cut : result) == self)) return true;

    TQ_List<API_Element> opened;
    opened.Insert(e0.element, -1);
    opened.Insert(partner.element, -1);
    TQ_List<LayerState> states;
    SaveAndOpenElementLayers(TQ_List<TQ_String>(), opened, states, true);
    CopyObjectSettings(e0.element, partner.element);
    if (!CopyParameters(e0, kDitchExcluded, {&partner})) {
        RestoreLayerStates(TQ_List<TQ_String>(), states);
        return false;
    }
    // The ditch tool's own pen for the partner; the object record has no
    // further switch that goes with it.
    if (override != 0) partner.element.object.pen = override;
    const bool done = ApplyToPartner(partner);
    RestoreLayerStates(TQ_List<TQ_String>(), states);
    return done;
}

// Deletes what is left of a set or pair once one of its members is gone. Presence is judged
// against the collected list, not by asking the host for each GUID, so the list must shrink with
// every deletion.
bool DeleteOrphanOperatorObjects(TagKind kind)
{
    FloorPlanDatabaseScope floorPlan;
    if (floorPlan.Failed()) return false;
    TQ_List<API_Element> list;
    if (!CollectTaggedElements(kind, API_ObjectID, false, list)) return false;
    if (list.Count() == 0) return true;
    TQ_List<LayerState> states;
    SaveAndOpenElementLayers(TQ_List<TQ_String>(), list, states, true);

    // Deletes in the host first and drops the entry only on success, so the list keeps matching
    // the model.
    auto remove = [&list](Int32 index) {
        if (HostDeleteElements(OneGuid(list[index].header.guid)) != NoError) return false;
        RemoveAt(list, index);
        return true;
    };

    Int32 i = 0;
    // The index moves on only when an entry is kept. After a removal the next entry has slid into
    // the same place and is examined without a step.
    while (i < list.Count()) {
        const API_Element member = list[i];
        if (kind == TagKind::Ditch) {
            API_Guid result = APINULLGuid, cut = APINULLGuid;
            if (!ReadPair(kind, member, &result, &cut, false) || IsNull(result) || IsNull(cut)) {
                ++i;
                continue;
            }
            const Int32 r = IndexOf(list, result);
            const Int32 c = IndexOf(list, cut);
            if ((r >= 0) == (c >= 0)) {
                // Both present: a whole pair. Neither present: the object
                // names no member at all, which is not a pair this pass can
                // mend; it is left and the walk goes on.
                ++i;
                continue;
            }
            // Exactly one half is present here, and that one goes. With r = 4 and c = -1, entry 4
            // is deleted.
            if (!remove(r >= 0 ? r : c)) {
                RestoreLayerStates(TQ_List<TQ_String>(), states);
                return false;
            }
            continue;
        }
        API_Guid result = APINULLGuid, cut = APINULLGuid, fill = APINULLGuid;
        TQ_String name;
        if (!ReadIds(kind, member, &result, &cut, &fill, &name, false)) {
            ++i;
            continue;
        }
        const Partners partners = PartnersOf(RoleOf(name), result, cut, fill);
        if (IsNull(partners.first) || IsNull(partners.second)) {
            ++i;
            continue;
        }
        const Int32 first = IndexOf(list, partners.first);
        const Int32 second = IndexOf(list, partners.second);
        if (first >= 0 && second >= 0) {
            ++i;
            continue;
        }
        // The surviving partner is remembered by GUID because remove(i) shifts the indexes. If the
        // fill is missing and entry i is the result, the result goes first and the cut is then
        // looked up again. With both partners missing, only entry i is deleted.
        const API_Guid left = first >= 0 ? partners.first : partners.second;
        const bool partnerLeft = first >= 0 || second >= 0;
        if (!remove(i)) {
            RestoreLayerStates(TQ_List<TQ_String>(), states);
            return false;
        }
        if (partnerLeft && !remove(IndexOf(list, left))) {
            RestoreLayerStates(TQ_List<TQ_String>(), states);
            return false;
        }
    }

    // The list now holds only survivors, so deleted diggings no longer count towards the skirt
    // depth. The layers are still open while the meshes are changed.
    const bool result = ResetTerrainSkirtForDiggings(kind, list);
    RestoreLayerStates(TQ_List<TQ_String>(), states);
    return result;
}

// Sets each terrain's skirt level to the lowest level among its linked diggings that remain. Kinds
// other than the two tested have no effect on the skirt and answer true at once.
bool ResetTerrainSkirtForDiggings(TagKind kind, const TQ_List<API_Element>& remaining)
{
    if (kind != TagKind::Digging && kind != TagKind::Kind19) return true;
    TQ_List<API_Element> meshes;
    if (!CollectTaggedElements(TagKind::TerrainMesh, API_MeshID, false, meshes)) return false;
    for (Int32 m = 0; m < meshes.Count(); ++m) {
        const API_Element& mesh = meshes[m];
        GS::Array<API_Guid> linked;
        const GSErrCode err = HostGetSolidLinkedElements(mesh.header.guid, &linked);
        // APIERR_GENERAL is taken to mean that the mesh has no links, so only other errors end the
        // pass.
        if (err != NoError && err != APIERR_GENERAL) return false;
        // A mesh without linked elements keeps its skirt; the meshes after
        // it are still examined.
        if (err != NoError || linked.GetSize() == 0) continue;
        // Starts at 0 and only goes down; positive levels are ignored. Levels of -2.0, -3.5 and
        // 1.0 give -3.5, while links that match no remaining digging give 0.
        double level = 0.0;
        for (UInt32 k = 0; k < linked.GetSize(); ++k) {
            if (IsNull(linked[k])) continue;
            const Int32 index = IndexOf(remaining, linked[k]);
            if (index < 0) continue;
            DiggingLP view;
            double digging = 0.0;
            if (!ReadDiggingLevel(view, remaining[index], digging)) return false;
            if (digging <= 0.0 && digging < level) level = digging;
        }
        // A skirt already at that level within the tolerance is not written, which spares the host
        // a needless change.
        if (std::abs(level - mesh.mesh.skirtLevel) < kCoincide) continue;
        API_Element values = mesh;
        values.mesh.skirtLevel = level;
        API_Element mask;
        std::memset(&mask, 0, sizeof mask);
        // Only the skirt level is marked in the mask, so the other mesh values copied into the
        // record are not applied.
        std::memset(&mask.mesh.skirtLevel, 0xFF, sizeof mask.mesh.skirtLevel);
        HostChangeElementParameters(OneGuid(mesh.header.guid), &values, nullptr, &mask);
    }
    return true;
}

bool AddLinkedOperatorObjectsOfKind(TQ_List<API_Element>& list, TagKind kind)
{
    // Only the entries present at the start are followed; partners appended below are not searched
    // in turn. One pass is enough when each member names its whole set. On false, partners already
    // added stay in the list.
    const Int32 initial = list.Count();
    for (Int32 i = 0; i < initial; ++i) {
        API_Guid refs[3] = {APINULLGuid, APINULLGuid, APINULLGuid};
        const API_Element entry = list[i];
        if (!ReadIds(kind, entry, &refs[0], &refs[1], &refs[2], nullptr, false)) return false;
        for (const API_Guid& guid : refs) {
            if (IsNull(guid) || IndexOf(list, guid) >= 0) continue;
            API_Element linked;
            std::memset(&linked, 0, sizeof linked);
            linked.header.guid = guid;
            if (HostGetElement(&linked) != NoError) return false;
            list.Insert(linked, -1);
        }
    }
    return true;
}

bool AddLinkedOperatorObjects(TQ_List<ElemData>& list)
{
    const Int32 initial = list.Count();
    for (Int32 i = 0; i < initial; ++i) {
        // A copy, because entry.kind is still needed after inserts into the same list.
        const ElemData entry = list[i];
        const TagKind kind = static_cast<TagKind>(entry.kind);
        API_Guid refs[3] = {APINULLGuid, APINULLGuid, APINULLGuid};
        if (!ReadIds(kind, entry.element, &refs[0], &refs[1], &refs[2], nullptr, false))
            return false;
        for (const API_Guid& guid : refs) {
            if (IsNull(guid)) continue;
            bool present = false;
            for (Int32 k = 0; k < list.Count() && !present; ++k)
                present = list[k].element.header.guid == guid;
            if (present) continue;
            ElemData linked;
            std::memset(&linked, 0, sizeof linked);
            linked.element.header.guid = guid;
            // A partner takes the kind of the entry that named it, without its own tag being
            // checked.
            linked.kind = entry.kind;
            if (HostGetElement(&linked.element) != NoError) return false;
            list.Insert(linked, -1);
        }
    }
    return true;
}

namespace {

// A member off the editable layers stands for its set when the set's result
// object lies on one; a member whose set cannot be read stands for nothing.
bool StandsForEditableSet(TagKind kind, const API_Element& member)
{
    API_Guid result = APINULLGuid, cut = APINULLGuid, fill = APINULLGuid;
    if (!ReadIds(kind, member, &result, &cut, &fill, nullptr, false)) return false;
    if (IsNull(result) || result == member.header.guid) return false;
    API_Element set;
    std::memset(&set, 0, sizeof set);
    set.header.guid = result;
    return HostGetElement(&set) == NoError && IsLayerEditable(set.header.layer);
}

}  // namespace

// The list is replaced only at the end, so a failed insert leaves the caller's list untouched. An
// object on a locked layer can still stay, through its result object's layer.
bool KeepEditableOperatorObjects(TQ_List<API_Element>& list, TagKind kind)
{
    TQ_List<API_Element> kept;
    for (Int32 i = 0; i < list.Count(); ++i) {
        const API_Element& member = list[i];
        const bool editable =
            IsLayerEditable(member.header.layer) || StandsForEditableSet(kind, member);
        if (editable && !kept.Insert(member, -1)) return false;
    }
    list = kept;
    return true;
}

// Widens the list to whole sets, then narrows it to the result objects and selects those. The
// caller's list is changed to the results. The old selection is dropped even if a later step
// fails, and false also covers the case where nothing was left to select.
bool SelectOperatorObjectsOfKind(TQ_List<API_Element>& list, TagKind kind)
{
    HostDeselectAll();
    FloorPlanDatabaseScope floorPlan;
    if (floorPlan.Failed()) return false;
    if (!AddLinkedOperatorObjectsOfKind(list, kind)) return false;
    TQ_List<LayerState> states;
    SaveAndOpenElementLayers(TQ_List<TQ_String>(), list, states, true);

    TQ_List<API_Element> results;
    for (Int32 i = 0; i < list.Count(); ++i) {
        TQ_String name;
        if (!ReadName(kind, list[i], name)) {
            RestoreLayerStates(TQ_List<TQ_String>(), states);
            return false;
        }
        if (Is(name, "result")) results.Insert(list[i], -1);
    }
    list = results;

    bool selected = false;
    GSHandle neigs = nullptr;
    if (list.Count() > 0 && NeigListFromElements(list, &neigs)) {
        // The handle carries no count of its own here, so the number of entries comes from its
        // size.
        const Int32 count = Int32(BMGetHandleSize(neigs) / sizeof(API_Neig));
        GS::Array<API_Neig> all;
        for (Int32 i = 0; i < count; ++i) all.Push(reinterpret_cast<API_Neig*>(*neigs)[i]);
        selected = count > 0 && HostSelectElements(all, true) == NoError;
        BMKillHandle(&neigs);
    }
    RestoreLayerStates(TQ_List<TQ_String>(), states);
    return selected;
}

// Writes whether each id is set, not the GUID itself: -1 for a null one and 0 otherwise. A set
// with result and cut but no fill gets 0, 0 and -1.
bool WriteOperatorIdParams(const BaseCls&, const API_Element& element, const API_Guid& result,
                           const API_Guid& cut, const API_Guid& fill, Int16 kind)
{
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    if (HostGetElementMemo(element.header.guid, &memo, kPlacedObjectMemoMask) != NoError)
        return false;
    BaseIDLP view(kind);
    view.Bind(memo.params);
    struct Id {
        Int32 index;
        const API_Guid* guid;
    };
    const bool set = kind == 6 || kind == 7 || kind == 11 || kind == 19 || kind == 21;
    const bool pair = kind == 22;
    bool ok = true;
    if (set || pair) {
        const Id ids[] = {{kIdResult, &result}, {kIdCut, &cut}, {kIdFill, &fill}};
        for (const Id& id : ids) {
            // A pair gets only its result and cut parameters written.
            if (pair && id.index == kIdFill) continue;
            Int32 value = IsNull(*id.guid) ? -1 : 0;
            if (!view.AccessLong(value, id.index, 1)) {
                ok = false;
                break;
            }
        }
    }
    if (ok) ok = ChangeElementParameters(element, &memo) == NoError;
    // The view is detached before the memo it was bound to is disposed of.
    view.SetUnbound();
    DisposeElementMemo(memo);
    return ok;
}

// Subtracts the cut from the terrain and adds the fill to it. A link that already exists counts as
// success, so calling this again for the same objects does no harm; if the cut link fails, the
// fill is not tried.
bool LinkCutAndFillToTerrain(const BaseCls& owner, const API_Guid& cut, const API_Guid& fill)
{
    const API_Guid terrain = owner.terrainElement.header.guid;
    const GSErrCode cutLink = HostCreateSolidLink(terrain, cut, APISolid_Substract, 1);
    if (cutLink != NoError && cutLink != APIERR_LINKEXISTS) return false;
    const GSErrCode fillLink = HostCreateSolidLink(terrain, fill, APISolid_Add, 1);
    return fillLink == NoError || fillLink == APIERR_LINKEXISTS;
}

bool RemoveElementSolidLinks(const API_Element& element)
{
    GS::Array<API_Guid> linked;
    const GSErrCode err = HostGetSolidLinkedElements(element.header.guid, &linked);
    // APIERR_GENERAL is treated as having no links, so there is nothing to remove and the answer
    // is true.
    if (err != NoError) return err == APIERR_GENERAL;
    for (UInt32 i = 0; i < linked.GetSize(); ++i) {
        if (IsNull(linked[i])) continue;
        if (HostRemoveSolidLink(element.header.guid, linked[i]) != NoError) return false;
    }
    return true;
}

OperatorObjectDefaults::OperatorObjectDefaults()
{
    // Zeroed so that the destructor can dispose of the memo even if it was never filled.
    std::memset(&memo, 0, sizeof memo);
}

OperatorObjectDefaults::~OperatorObjectDefaults()
{
    DisposeElementMemo(memo);
}

// Finds or creates the operator layer and switches both of its flags off for the object's
// lifetime, keeping the old flags. With index 1 the flags are not touched and opened is not set,
// so the destructor has nothing to put back.
OpenOperatorLayer::OpenOperatorLayer()
{
    const TQ_String name("LV_Operators");
    names.Append(&name, 1);
    index = FindOrCreateOperatorLayer(names, 0);
    if (index == 1) return;
    const bool off = false;
    saved = SwapLayerFlags(names, 0, &off, &off);
    opened = true;
}

OpenOperatorLayer::~OpenOperatorLayer()
{
    if (opened) SetLayerFlags(names, index, saved);
}
