/*
 * Finds elements for the rest of the module and hands them on as records, headers or callbacks.
 * The project-wide searches by tag go through CollectTagged, which reads each element of a type
 * with its user data and keeps those whose tag is of the kind; ForEachTaggedElementIn does the
 * same on a list the host has narrowed to a box. The selection readers have GetSelectionElements
 * fill a list of their own and copy or count from that. Where a call must change the host's
 * current database or toolbox for a while, a scope object does it and puts it back on each return
 * path.
 */
#include "terrain/ElementCollection.h"

#include <cstring>

#include "APIErrors.h"
#include "APIOperations.h"
#include "GSArray.h"
#include "foundation/LibPartLookup.h"
#include "foundation/Selection.h"
#include "terrain/ElementAccess.h"

namespace {

// Changes the window the user sees, unlike MakeDatabaseCurrent in FloorPlanScope, which changes
// only the database that reads go to.
GSErrCode BringWindowToFront(Int32 windowType)
{
    API_WindowInfo window{};
    window.typeID = windowType;
    return HostAutomate(APIDo_ChangeWindow, &window);
}

// The module's user data is read on the floor-plan database: while the 3D
// window is current, the floor plan is made the current database for as
// long as this lives.
class FloorPlanScope {
public:
    explicit FloorPlanScope(bool onFloorPlan) : wanted(onFloorPlan && IsCurrentWindow3D())
    {
        switched = wanted && MakeDatabaseCurrent(APIWind_FloorPlan) == NoError;
    }
    ~FloorPlanScope()
    {
        if (switched) MakeDatabaseCurrent(APIWind_3DModel);
    }
    FloorPlanScope(const FloorPlanScope&) = delete;
    FloorPlanScope& operator=(const FloorPlanScope&) = delete;

    bool Failed() const { return wanted && !switched; }

private:
    // Kept apart from switched so that Failed() can tell a switch the host refused from one that
    // was not needed. The destructor goes back to the 3D window's database only after a switch
    // that worked.
    bool wanted;
    bool switched = false;
};

// Hands use() each listed element that accept() takes, its user data
// released first.
void ForEachListedByUserData(const GS::Array<API_Guid>& guids, const UserDataFilter& accept,
                             const std::function<void(const API_Element&)>& use)
{
    for (const API_Guid& guid : guids) {
        API_Element element;
        std::memset(&element, 0, sizeof element);
        element.header.guid = guid;
        if (HostGetElement(&element) != NoError) continue;
        API_ElementUserData data;
        std::memset(&data, 0, sizeof data);
        if (HostGetElementUserData(&element.header, &data) != NoError) continue;
        const bool accepted = accept(element, data);
        // accept() must keep no pointer into the data, as the handle ends here. Freeing it before
        // use() also means that nothing use() does can leave it behind.
        if (data.dataHdl != nullptr) BMKillHandle(&data.dataHdl);
        if (accepted) use(element);
    }
}

template <typename Append>
bool CollectTagged(TagKind kind, Int32 elementType, bool onFloorPlan, Append append)
{
    // Lives until the last append() has returned, so a callback runs on the floor plan's database
    // when a switch was made and must not count on the 3D window's.
    FloorPlanScope floorPlan(onFloorPlan);
    if (floorPlan.Failed()) return false;
    ElementTag tag;
    ForEachElementByUserData(
        elementType,
        [&](const API_Element&, const API_ElementUserData& data) { return tag.Is(kind, data); },
        append);
    return true;
}

// Reads the host's toolbox and makes the object tool current for as long as
// this lives.
class ObjectToolScope {
public:
    ObjectToolScope()
    {
        // The old tool is read first, both to see whether a switch is due and to have something to
        // go back to. switched is set only once the host has taken the object tool, so the
        // destructor never restores what was not changed; ready stays false after either failure.
        if (HostEnvironment(APIEnv_GetToolBoxMode, &previous) != NoError) return;
        if (previous.typeID != API_ObjectID) {
            API_ToolBoxItem objectTool{};
            objectTool.typeID = API_ObjectID;
            if (HostEnvironment(APIEnv_SetToolBoxMode, &objectTool) != NoError) return;
            switched = true;
        }
        ready = true;
    }
    ~ObjectToolScope()
    {
        if (switched) HostEnvironment(APIEnv_SetToolBoxMode, &previous);
    }
    ObjectToolScope(const ObjectToolScope&) = delete;
    ObjectToolScope& operator=(const ObjectToolScope&) = delete;

    bool Ready() const { return ready; }

private:
    API_ToolBoxItem previous{};
    bool switched = false;
    bool ready = false;
};

}  // namespace

bool CollectTaggedElements(TagKind kind, Int32 elementType, bool onFloorPlan,
                           TQ_List<API_Element>& out)
{
    return CollectTagged(kind, elementType, onFloorPlan,
                         [&](const API_Element& element) { out.Insert(element, -1); });
}

bool ForEachTaggedElement(TagKind kind, Int32 elementType, bool onFloorPlan,
                          const std::function<void(const API_Element&)>& visit)
{
    return CollectTagged(kind, elementType, onFloorPlan, visit);
}

bool ForEachTaggedElementIn(TagKind kind, Int32 elementType, const API_Box3D& box, bool onFloorPlan,
                            const std::function<void(const API_Element&)>& visit)
{
    FloorPlanScope floorPlan(onFloorPlan);
    if (floorPlan.Failed()) return false;
    GS::Array<API_Guid> guids;
    // As a list the host cannot give: nothing to visit.
    if (HostGetElementListIn(elementType, box, &guids) != NoError) return true;
    // The same filter without flags that CollectElementsByType applies, so a search by box hands
    // out no element that the search of the whole project would leave out.
    GS::Array<API_Guid> passing;
    for (const API_Guid& guid : guids)
        if (HostFilterElement(guid, 0)) passing.Push(guid);
    ElementTag tag;
    ForEachListedByUserData(
        passing,
        [&](const API_Element&, const API_ElementUserData& data) { return tag.Is(kind, data); },
        visit);
    return true;
}

bool CollectTaggedElementHeads(TagKind kind, Int32 elementType, bool onFloorPlan,
                               TQ_List<API_Elem_Head>& out)
{
    return CollectTagged(kind, elementType, onFloorPlan,
                         [&](const API_Element& element) { out.Insert(element.header, -1); });
}

bool CollectTaggedElementData(TagKind kind, Int32 elementType, bool onFloorPlan,
                              TQ_List<ElemData>& out)
{
    return CollectTagged(kind, elementType, onFloorPlan, [&](const API_Element& element) {
        ElemData data;
        data.element = element;
        data.kind = static_cast<Int32>(kind);
        out.Insert(data, -1);
    });
}

void ForEachElement(Int32 elementType, const std::function<void(API_Element&)>& visit)
{
    GS::Array<API_Guid> guids;
    if (!CollectElementsByType(guids, elementType, nullptr)) return;
    // The list is complete before the first visit: elements that visit() creates are not reached,
    // and one it deletes before its turn is passed over when the read fails.
    for (const API_Guid& guid : guids) {
        API_Element element;
        std::memset(&element, 0, sizeof element);
        element.header.guid = guid;
        if (HostGetElement(&element) != NoError) continue;
        visit(element);
    }
}

void ForEachElementByUserData(Int32 elementType, const UserDataFilter& accept,
                              const std::function<void(const API_Element&)>& use)
{
    ForEachElement(elementType, [&](const API_Element& element) {
        API_ElementUserData data;
        std::memset(&data, 0, sizeof data);
        if (HostGetElementUserData(&element.header, &data) != NoError) return;
        const bool accepted = accept(element, data);
        if (data.dataHdl != nullptr) BMKillHandle(&data.dataHdl);
        if (accepted) use(element);
    });
}

bool HasElementTag(ElementTag& tag, TagKind kind, const API_Element& element, bool onFloorPlan)
{
    FloorPlanScope floorPlan(onFloorPlan);
    return tag.Read(kind, element);
}

Int32 CountSelectedElements(bool clear, Int32 typeFilter, bool onlyEditable, bool leave3D,
                            Int32 libPartFilter)
{
    SelectionLists selection;
    if (!GetSelectionElements(selection, clear, typeFilter, onlyEditable, leave3D, libPartFilter))
        return -1;
    return selection.elements.Count();
}

bool CollectSelectedElements(TQ_List<API_Element>& out, bool clear, Int32 typeFilter,
                             bool onlyEditable, bool leave3D, Int32 libPartFilter)
{
    // Emptied before the read, so with clear a failed read leaves out empty, while without clear
    // it leaves the earlier entries as they were.
    if (clear) out.Clear();
    SelectionLists selection;
    if (!GetSelectionElements(selection, true, typeFilter, onlyEditable, leave3D, libPartFilter))
        return false;
    for (Int32 i = 0; i < selection.elements.Count(); ++i) out.Insert(selection.elements[i], -1);
    return true;
}

bool CollectSelectedElementHeads(TQ_List<API_Elem_Head>& out, bool clear, Int32 typeFilter,
                                 bool onlyEditable, bool leave3D, Int32 libPartFilter)
{
    if (clear) out.Clear();
    SelectionLists selection;
    if (!GetSelectionElements(selection, true, typeFilter, onlyEditable, leave3D, libPartFilter))
        return false;
    for (Int32 i = 0; i < selection.heads.Count(); ++i) out.Insert(selection.heads[i], -1);
    return true;
}

bool CollectSelectedTaggedElements(TagKind kind, Int32 elementType, bool onlyEditable, bool leave3D,
                                   TQ_List<API_Element>& out, bool clear)
{
    // The selection goes into a list of its own because clear would otherwise empty the caller's;
    // out receives nothing but the elements whose tag matches.
    TQ_List<API_Element> selected;
    if (!CollectSelectedElements(selected, clear, elementType, onlyEditable, leave3D, -1))
        return false;
    ElementTag tag;
    for (Int32 i = 0; i < selected.Count(); ++i)
        if (HasElementTag(tag, kind, selected[i], leave3D)) out.Insert(selected[i], -1);
    return true;
}

bool GetObjectDefaults(API_Element* element, API_ElementMemo* memo)
{
    if (element == nullptr) return false;
    ObjectToolScope objectTool;
    if (!objectTool.Ready()) return false;
    // Cleared only once the object tool is current: after an earlier return the records still hold
    // what the caller had in them. The type is set after the clearing and before the request,
    // since the host picks the defaults by it.
    std::memset(element, 0, sizeof(API_Element));
    if (memo != nullptr) std::memset(memo, 0, sizeof(API_ElementMemo));
    element->header.type = API_ObjectID;
    element->header.variation = 0;
    return HostGetElementDefaults(element, memo) == NoError;
}

bool SetObjectDefaults(const API_Element& element, API_ElementMemo* memo)
{
    bool ready = false;
    {
        ObjectToolScope objectTool;
        ready = objectTool.Ready();
        if (ready) {
            API_Element mask;
            // Every bit set marks every field, so the whole record becomes the default and not
            // just parts of it. The host call takes a record it may write to, hence the copy of
            // the element.
            std::memset(&mask, 0xFF, sizeof mask);
            API_Element values = element;
            HostChangeElementDefaults(&values, memo, &mask);
        }
    }
    // Stands after the block, so the user's tool is back by now, and the memo is released even
    // when the toolbox could not be read. The caller must not use its handles afterwards.
    if (memo != nullptr) HostDisposeElementMemo(memo);
    return ready;
}

bool EnsureFloorPlanWindow(bool deselect)
{
    API_WindowInfo window{};
    // When the host cannot say which window is in front, the floor plan is brought forward as if
    // another window were.
    if (HostDatabase(APIDb_GetWindow, &window) == NoError && window.typeID == APIWind_FloorPlan)
        return true;
    if (BringWindowToFront(APIWind_FloorPlan) != NoError) return false;
    if (deselect) HostDeselectAll();
    return true;
}

bool EnterFloorPlanForEdit(bool& was3D)
{
    // Asked before anything is switched, since the caller needs it to bring the user's window
    // back. The selection is cleared once here and, after a change of window or database, once
    // more there.
    was3D = IsCurrentWindow3D();
    HostDeselectAll();
    if (!was3D) return EnsureFloorPlanWindow(true);
    if (MakeDatabaseCurrent(APIWind_FloorPlan) != NoError) return false;
    HostDeselectAll();
    return true;
}

bool EnsureWindow3D(bool deselect)
{
    if (IsCurrentWindow3D()) return true;
    if (BringWindowToFront(APIWind_3DModel) != NoError) return false;
    if (deselect) HostDeselectAll();
    return true;
}
