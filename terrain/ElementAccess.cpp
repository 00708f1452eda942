/*
 * Makes, reads, changes and deletes host elements and turns the host's records and error codes
 * into results for the rest of the add-on. Both creation overloads end in Create, which keeps the
 * shared counters, and CreateOwnElement goes through them while its caller keeps the memo. A
 * change travels as an element record, an optional memo and a mask that marks the fields to take;
 * RewriteElementMemo chains the reading, editing and writing of a memo. Memos hold host handles,
 * so functions that fill one locally dispose of it before they return.
 */
#include "terrain/ElementAccess.h"

#include <cmath>
#include <cstring>

#include "API3D.h"
#include "APIErrors.h"
#include "APIOperations.h"
#include "foundation/LibPartLookup.h"
#include "foundation/Selection.h"
#include "foundation/Tolerances.h"
#include "params/ArrayTransfers.h"
#include "params/ElementLPs.h"
#include "params/PlacedObjectParams.h"
#include "params/SurfaceTransfers.h"

// Raised by CreateOwnElement before the host call, so code that runs during the creation can
// already see it. That function lowers it again only when the creation fails.
bool gOwnElementCreation = false;
Int32 gElementsMadeSinceBatch = 0;
// Goes up only in the same step as gElementsMadeSinceBatch, so it also stands still once that
// counter has reached INT32_MAX.
Int32 gObjectsMadeSinceBatch = 0;

namespace {

// Back to the 3D window, which shows what changed only after a rebuild.
void BackTo3DAndRebuild()
{
    SwitchTo3DAndRebuild(true, true, 0);
}

// With disposeMemo set, the memo is gone afterwards whether or not the host made the element, so
// the caller must not touch its handles again.
GSErrCode Create(API_Element* element, API_ElementMemo* memo, bool disposeMemo)
{
    const GSErrCode err = HostCreateElement(element, memo);
    if (disposeMemo && memo != nullptr) DisposeElementMemo(*memo);
    if (err == NoError && gElementsMadeSinceBatch < INT32_MAX) {
        ++gElementsMadeSinceBatch;
        if (element->header.type == API_ObjectID) ++gObjectsMadeSinceBatch;
    }
    return err;
}

GS::Array<API_Guid> OneGuid(const API_Guid& guid)
{
    GS::Array<API_Guid> guids;
    guids.Push(guid);
    return guids;
}

// Compares in plan only: the z of p plays no part, so ends at different heights still match.
bool SameEnds(const TQ_Coord3DLong& p, double x, double y)
{
    return std::fabs(p.x - x) < kCoincide && std::fabs(p.y - y) < kCoincide;
}

}  // namespace

GSErrCode CreateElementAndSelect(API_Element* element, API_ElementMemo* memo, bool disposeMemo)
{
    return CreateElementAndSelect(element, memo, disposeMemo, IsCurrentWindow3D());
}

// With the 3D window in front, the work moves to the floor plan and the selection is read before
// the element is made, so the new element cannot count as part of it. An empty selection leads
// back to a rebuilt 3D window; otherwise the new element is selected too.
GSErrCode CreateElementAndSelect(API_Element* element, API_ElementMemo* memo, bool disposeMemo,
                                 bool frontIs3D)
{
    if (!frontIs3D) return Create(element, memo, disposeMemo);

    // Elements are made on the floor plan only.
    if (GSErrCode err = MakeDatabaseCurrent(APIWind_FloorPlan)) {
        // Create is not reached on this path, so the memo is disposed of here to keep the promise
        // of disposeMemo on early returns as well.
        if (disposeMemo && memo != nullptr) DisposeElementMemo(*memo);
        return err;
    }
    SelectionLists selection;
    if (!GetSelectionElements(selection, true, 0, false, false, -1)) {
        if (disposeMemo && memo != nullptr) DisposeElementMemo(*memo);
        BackTo3DAndRebuild();
        return kErrNotDone;
    }
    const GSErrCode err = Create(element, memo, disposeMemo);
    if (selection.elements.Count() == 0) {
        BackTo3DAndRebuild();
        return err;
    }
    if (err != NoError) return err;
    // The element exists and has been counted by now, so kErrNotDone here means only that
    // selecting it failed.
    return SelectElementByGuid(element->header, true) ? NoError : kErrNotDone;
}

GSErrCode GetElementMemo(API_ElementMemo* memo, const API_Element& element)
{
    if (memo == nullptr) return APIERR_BADPARS;
    // Old handles in the memo are overwritten, not freed, so pass one that owns nothing. The
    // caller disposes of what the host fills in.
    std::memset(memo, 0, sizeof(API_ElementMemo));
    return HostGetElementMemo(element.header.guid, memo, APIMemoMask_All);
}

TQ_String GetElementInfoString(const API_Element& element)
{
    GS::UniString text;
    API_Guid guid = element.header.guid;
    if (HostDatabase(APIDb_GetElementInfoString, &guid, &text) == NoError) return TQ_String(text);
    TQ_String empty;
    empty.AssignAnsi("");
    return empty;
}

// The new handle is allocated before the old one is killed, so when memory runs out the memo keeps
// its old text. Afterwards the memo owns the new handle.
bool SetMemoInfoText(API_ElementMemo& memo, const TQ_String& text)
{
    const UInt32 length = text.Length();
    // One unit more than the text, left zero by ALLOCATE_CLEAR, ends the string: a text of 3 units
    // gets 4.
    GSHandle handle =
        BMAllocateHandle(GSSize(length + 1) * GSSize(sizeof(GSUniChar)), ALLOCATE_CLEAR, 0);
    if (handle == nullptr) return false;
    if (length > 0) std::memcpy(*handle, text.Units(), length * sizeof(GSUniChar));
    GSHandle old = reinterpret_cast<GSHandle>(memo.infoString);
    if (old != nullptr) BMKillHandle(&old);
    memo.infoString = reinterpret_cast<GSUniChar**>(handle);
    return true;
}

GSErrCode ChangeSingleElement(const API_Element& element, const API_ElementMemo* memo,
                              const API_Element* mask)
{
    return HostChangeElementParameters(OneGuid(element.header.guid), &element, memo, mask);
}

Int32 GetCurrentStoryIndex()
{
    API_StoryInfo info{};
    if (HostEnvironment(APIEnv_GetStories, &info) != NoError) return kNoStoryIndex;
    // The host hands over a story list along with the index. Only the index is wanted, so the list
    // is freed here; currentStory lies in the record itself and stays readable.
    GSHandle stories = reinterpret_cast<GSHandle>(info.stories);
    if (stories != nullptr) BMKillHandle(&stories);
    return info.currentStory;
}

bool StoryHotspotLineDefaults(API_Element& hotspot, API_Element& line)
{
    std::memset(&hotspot, 0, sizeof hotspot);
    hotspot.header.type = API_HotspotID;
    std::memset(&line, 0, sizeof line);
    line.header.type = API_LineID;
    if (HostGetElementDefaults(&hotspot, nullptr) != NoError ||
        HostGetElementDefaults(&line, nullptr) != NoError)
        return false;
    // Set after both defaults have been fetched, because the fetch fills the records and could
    // overwrite an earlier story.
    const Int16 story = Int16(GetCurrentStoryIndex());
    hotspot.header.story = story;
    line.header.story = story;
    return true;
}

TQ_String LocationToPath(const IO::Location& location)
{
    TQ_String path;
    LocationToPath(&path, location);
    if (path.IsNull()) path.AssignAnsi("");
    return path;
}

// The segment may run either way along the primitive, and the first match wins. The number counts
// from 1, so a match at pathPrims[0] gives 1; without a match it is left untouched.
bool FindPrimIndexBySegment(const BaseCls& owner, const TQ_Segment2D& segment, Int32* number)
{
    const TQ_Segment2D& s = segment;
    for (Int32 i = 0; i < owner.pathPrims.Count(); ++i) {
        const Prim& prim = owner.pathPrims[i];
        const bool forward = SameEnds(prim.p1, s.x0, s.y0) && SameEnds(prim.p2, s.x1, s.y1);
        const bool backward = SameEnds(prim.p1, s.x1, s.y1) && SameEnds(prim.p2, s.x0, s.y0);
        if (forward || backward) {
            if (number != nullptr) *number = i + 1;
            return true;
        }
    }
    return false;
}

bool LowerMeshSkirtLevel(BaseCls& owner, double level)
{
    // Only a negative level below the present skirt changes anything. With the skirt at -2, a
    // level of -5 goes to the host, while -1 or 3 returns true with no host call.
    if (!(level < 0 && level < owner.skirtLevel)) return true;
    API_Element values = owner.terrainElement;
    values.mesh.skirtLevel = level;
    API_Element mask;
    std::memset(&mask, 0, sizeof mask);
    // Only the bytes of skirtLevel are marked, so the other values copied from terrainElement are
    // not written back over the mesh.
    std::memset(&mask.mesh.skirtLevel, 0xFF, sizeof mask.mesh.skirtLevel);
    if (HostChangeElementParameters(OneGuid(values.header.guid), &values, nullptr, &mask) !=
        NoError)
        return false;
    // Kept in step with the mesh, so that a later call compares with the
    // skirt as it now is.
    owner.terrainElement.mesh.skirtLevel = level;
    owner.skirtLevel = level;
    return true;
}

// The kind decides which values the view receives. A kind without a case has nothing to write and
// counts as success.
bool WriteMeshParams(const BaseCls& owner, BaseIDLP& view, Int32 kind)
{
    switch (kind) {
        case 5: {
            // A view of another class gives null here, and the call returns false without writing.
            auto* contourView = dynamic_cast<ContourLineLP*>(&view);
            return contourView != nullptr && WriteBoundingBoxParam(*contourView, owner.terrainBox);
        }
        case 6:
        case 7:
        case 8:
        case 11:
        case 15:
        case 19:
        case 21:
        case 22: {
            view.kind = kind;
            Int32 material = owner.skirtMaterial;
            if (!view.AccessInt(material, 9, 1)) return false;
            if (!TransferCutNodes(view, owner.cutOutlineA, owner.cutOutlineB)) return false;
            // Kind 8 takes the material and the cut outlines but not the skirt level and heights
            // that the other kinds of this group go on to write.
            if (kind == 8) return true;
            double skirt = owner.skirtLevel;
            double minZ = owner.terrainBox.zMin;
            double maxZ = owner.terrainBox.zMax;
            return view.AccessDouble(skirt, 10, 1) && view.AccessDouble(minZ, 11, 1) &&
                   view.AccessDouble(maxZ, 12, 1);
        }
        case 12:
            return TransferCutNodes(view, owner.cutOutlineA, owner.cutOutlineB);
        default:
            return true;
    }
}

bool IsRoadSectionToolDefault()
{
    Int32 roadIndex = -1;
    if (!FindLibPartOrAskFolder(TQ_String("LV_ROAD"), &roadIndex, false, TQ_String(""),
                                APILib_ObjectID))
        return false;
    API_Element defaults;
    std::memset(&defaults, 0, sizeof defaults);
    defaults.header.type = API_ObjectID;
    defaults.header.variation = 0;
    API_ElementMemo memo;
    // Zeroed first, so that the disposal after a failed host call finds no stray handles.
    std::memset(&memo, 0, sizeof memo);
    if (HostGetElementDefaults(&defaults, &memo) != NoError) {
        DisposeElementMemo(memo);
        return false;
    }
    bool section = false;
    // Parameter 50 is read only when the default object is the road part itself, as the same
    // number may mean something else on another part.
    if (defaults.object.libPartIndex == roadIndex) {
        RoadLP view;
        view.Bind(memo.params);
        Int16 value = 0;
        section = view.AccessShort(value, 50, 0) && value != 0;
    }
    // Comes after the read, since the view is bound to the memo's parameters.
    DisposeElementMemo(memo);
    return section;
}

// An element must pass filter 0 and then every flag in the list; the first refusal ends its
// checks. A null or empty list leaves filter 0 alone. The output is emptied first, so it is also
// empty when the host list fails.
bool CollectElementsByType(GS::Array<API_Guid>& out, Int32 elementType,
                           const TQ_List<UInt32>* filterFlags)
{
    out.Clear();
    GS::Array<API_Guid> listed;
    if (HostGetElementList(elementType, &listed) != NoError) return false;
    for (const API_Guid& guid : listed) {
        bool passes = HostFilterElement(guid, 0);
        for (Int32 i = 0; passes && filterFlags != nullptr && i < filterFlags->Count(); ++i)
            passes = HostFilterElement(guid, (*filterFlags)[i]);
        if (passes) out.Push(guid);
    }
    return true;
}

GSErrCode RegisterCreatedElement(const API_Element& element)
{
    return HostAttachElementObserver(element.header.guid, 0);
}

// Unlike ChangeSingleElement, this sends a mask with no field marked, so the memo is what can
// carry a change.
GSErrCode ChangeElementParameters(const API_Element& element, const API_ElementMemo* memo)
{
    API_Element mask;
    std::memset(&mask, 0, sizeof mask);
    return HostChangeElementParameters(OneGuid(element.header.guid), &element, memo, &mask);
}

GSErrCode DeleteElementList(const TQ_List<API_Element>& elements)
{
    if (elements.Count() == 0) return NoError;
    GS::Array<API_Guid> guids;
    for (Int32 i = 0; i < elements.Count(); ++i) guids.Push(elements[i].header.guid);
    return HostDeleteElements(guids);
}

// The host's result is not passed on; DeleteElementList returns it.
void DeletePlacedObject(const API_Element& object)
{
    GS::Array<API_Guid> guids;
    guids.Push(object.header.guid);
    HostDeleteElements(guids);
}

bool RemoveTerrainLink(const API_Element& object, const API_Element& terrain)
{
    const GSErrCode err = HostRemoveSolidLink(object.header.guid, terrain.header.guid);
    // A link that is already absent counts as removed, so the caller need not check for one first.
    return err == NoError || err == APIERR_LINKEXISTS || err == APIERR_LINKNOTEXISTS;
}

// A mask marks a field by non-zero bytes, as the host's field copies by mask
// read it (host/sim/ElementFields.cpp in the simulated host); the add-on
// writes its masks itself on purpose, sharing only the records with its host.
API_Element LayerPenMask(bool layer, bool pen)
{
    API_Element mask;
    std::memset(&mask, 0, sizeof mask);
    if (layer) std::memset(&mask.header.layer, 0xFF, sizeof mask.header.layer);
    // The pen is marked in the object part of the record, so this mask suits object elements.
    if (pen) std::memset(&mask.object.pen, 0xFF, sizeof mask.object.pen);
    return mask;
}

bool RewriteElementMemo(const API_Element& object, const API_Element& mask,
                        const std::function<bool(API_ElementMemo& memo)>& transfer)
{
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    // The order matters: transfer edits the memo just read, and a false from it stops the chain
    // before anything is written to the element. It must not keep pointers into the memo, which is
    // disposed of right after.
    const bool done = GetElementMemo(&memo, object) == NoError && transfer(memo) &&
                      ChangeSingleElement(object, &memo, &mask) == NoError;
    DisposeElementMemo(memo);
    return done;
}

bool CreateOwnElement(API_Element& element, API_ElementMemo& memo)
{
    gOwnElementCreation = true;
    // The memo is not disposed of here, so it stays the caller's to free on success and on
    // failure.
    if (CreateElementAndSelect(&element, &memo, false) != NoError) {
        gOwnElementCreation = false;
        return false;
    }
    HostAttachElementObserver(element.header.guid, 0);
    return true;
}

bool GetObjectDefaultsOfPart(Int32 libPartIndex, API_Element& object, API_ElementMemo& memo)
{
    if (HostGetElementDefaults(&object, &memo) != NoError) return false;
    API_AddParType** params = nullptr;
    // The part's own parameters are fetched before the default ones are freed, so on failure the
    // memo still holds a valid set for the caller to dispose of. On success the memo owns the new
    // set.
    if (!GetLibPartParams(libPartIndex, &params, nullptr, nullptr, nullptr)) return false;
    if (memo.params != nullptr) HostDisposeLibPartParams(&memo.params);
    memo.params = params;
    return true;
}
