#include "elements/roads/SectionCls.h"

#include <cstring>

#include "APIAddon.h"
#include "APIOperations.h"
#include "foundation/LibPartLookup.h"
#include "params/ElementLPs.h"
#include "params/PlacedObjectParams.h"

namespace {

constexpr Int32 kSectionSwitch = 50;  // "sezione" in the road's parameters

bool IsLibPartPresent(Int32 libPartIndex)
{
    API_LibPart part;
    std::memset(static_cast<void*>(&part), 0, sizeof part);
    part.index = libPartIndex;
    const bool known = HostGetLibPart(&part) == NoError;
    delete part.location;
    return known && !part.missingDefinition;
}

// Sections are read on the floor plan: from the 3D window its database is
// made current for the pass and the 3D window is current again afterwards.
class FloorPlanPass {
public:
    explicit FloorPlanPass(bool rebuildAfter) : rebuild(rebuildAfter)
    {
        if (!started3D) return;
        API_DatabaseInfo database;
        std::memset(&database, 0, sizeof database);
        database.typeID = APIWind_FloorPlan;
        switched = HostDatabase(APIDb_ChangeDatabase, &database) == NoError;
    }
    ~FloorPlanPass()
    {
        if (started3D && switched) SwitchTo3DAndRebuild(true, rebuild, 0);
    }
    FloorPlanPass(const FloorPlanPass&) = delete;
    FloorPlanPass& operator=(const FloorPlanPass&) = delete;

    bool Ready() const { return !started3D || switched; }

private:
    const bool started3D = IsCurrentWindow3D();
    const bool rebuild;
    bool switched = false;
};

enum class SectionCheck { Section, Other, Unreadable };

SectionCheck CheckSection(const API_Element& element, Int32 roadLibPartIndex, bool roadPresent)
{
    if (!roadPresent || element.header.type != API_ObjectID ||
        element.object.libPartIndex != roadLibPartIndex)
        return SectionCheck::Other;
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    if (HostGetElementMemo(element.header.guid, &memo, APIMemoMask_Params) != NoError) {
        DisposeElementMemo(memo);
        return SectionCheck::Unreadable;
    }
    RoadLP view;
    view.Bind(memo.params);
    Int16 value = 0;
    const bool read = view.AccessShort(value, kSectionSwitch, 0);
    view.SetUnbound();
    DisposeElementMemo(memo);
    if (!read) return SectionCheck::Unreadable;
    return value != 0 ? SectionCheck::Section : SectionCheck::Other;
}

}  // namespace

bool FilterRoadSections(TQ_List<API_Element>& elements, Int32 roadLibPartIndex)
{
    if (elements.Count() == 0) return true;
    const FloorPlanPass pass(true);
    if (!pass.Ready()) return false;
    const bool present = IsLibPartPresent(roadLibPartIndex);
    // The list changes only once every element was read.
    TQ_List<Int32> keep;
    for (Int32 i = 0; i < elements.Count(); ++i) {
        const SectionCheck check = CheckSection(elements[i], roadLibPartIndex, present);
        if (check == SectionCheck::Unreadable) return false;
        if (check == SectionCheck::Section && !keep.Insert(i, -1)) return false;
    }
    for (Int32 k = 0; k < keep.Count(); ++k) elements[k] = elements[keep[k]];
    return elements.Resize(keep.Count(), true);
}

bool FilterRoadSectionGuids(GS::Array<API_Guid>& guids, Int32 roadLibPartIndex)
{
    if (guids.IsEmpty()) return true;
    const FloorPlanPass pass(true);
    if (!pass.Ready()) return false;
    const bool present = IsLibPartPresent(roadLibPartIndex);
    GS::Array<API_Guid> work;
    for (const API_Guid& guid : guids) work.Push(guid);
    guids.Clear();
    for (const API_Guid& guid : work) {
        API_Element element;
        std::memset(&element, 0, sizeof element);
        element.header.guid = guid;
        if (HostGetElement(&element) != NoError) return false;
        const SectionCheck check = CheckSection(element, roadLibPartIndex, present);
        if (check == SectionCheck::Unreadable) return false;
        if (check == SectionCheck::Section) guids.Push(guid);
    }
    return true;
}

bool IsRoadSection(const API_Element& element, Int32 roadLibPartIndex)
{
    const FloorPlanPass pass(false);
    if (!pass.Ready()) return false;
    return CheckSection(element, roadLibPartIndex, IsLibPartPresent(roadLibPartIndex)) ==
           SectionCheck::Section;
}
