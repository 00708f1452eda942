// The notification hooks of basins, bridges and buildings: an object of the
// kind that the user copied, or that turns up new without the add-on having
// made it, is cut loose from its terrain and kept as a plain object; the
// object it came from stays linked.

#include <cstring>

#include "APIElements.h"
#include "elements/site/BasinCls.h"
#include "elements/site/BridgeCls.h"
#include "elements/site/BuildingCls.h"
#include "params/ElementLPs.h"
#include "params/ElementTag.h"
#include "params/PlacedObjectParams.h"
#include "terrain/ElementAccess.h"
#include "terrain/OperatorObjects.h"

namespace {

enum : Int32 {
    kEventNew = 1,
    kEventCopied = 2,
};

bool DetachFromTerrain(TagKind kind, const TQ_List<API_Elem_Head>& heads)
{
    if (heads.Count() == 0) return true;
    FloorPlanDatabaseScope floorPlan;
    if (floorPlan.Failed()) return false;
    for (Int32 i = 0; i < heads.Count(); ++i) {
        const API_Guid guid = heads[i].guid;
        if (!HostFilterElement(guid, 1, 0, APINULLGuid)) continue;
        API_Element element;
        std::memset(&element, 0, sizeof element);
        element.header.guid = guid;
        if (HostGetElement(&element) != NoError) continue;
        ElementTag tag;
        if (!tag.Read(kind, element)) continue;
        HostAttachElementObserver(guid, 0);
        BaseIDLP view(static_cast<Int32>(kind));
        if (!WriteTerrainIdParam(view, kind, element) || !RemoveElementSolidLinks(element))
            return false;
    }
    return true;
}

// The hook rule: new elements the add-on did not make, and copies.
bool Concerned(Int32 code, const TQ_List<API_Elem_Head>* heads)
{
    if (heads == nullptr) return false;
    if (code == kEventNew) return !gOwnElementCreation;
    return code == kEventCopied;
}

bool RefreshBasinLinks(void*, const TQ_List<API_Elem_Head>& heads)
{
    return DetachFromTerrain(TagKind::Basin, heads);
}

bool RefreshBridgeLinks(void*, const TQ_List<API_Elem_Head>& heads)
{
    return DetachFromTerrain(TagKind::Bridge, heads);
}

bool RefreshBuildingLinks(void*, const TQ_List<API_Elem_Head>& heads)
{
    return DetachFromTerrain(TagKind::Building, heads);
}

}  // namespace

bool RefreshBasinsOnEvent(void* context, Int32 code, TQ_List<API_Elem_Head>* heads)
{
    return !Concerned(code, heads) || RefreshBasinLinks(context, *heads);
}

bool RefreshBridgesOnEvent(void* context, Int32 code, TQ_List<API_Elem_Head>* heads)
{
    return !Concerned(code, heads) || RefreshBridgeLinks(context, *heads);
}

bool RefreshBuildingsOnEvent(void* context, Int32 code, TQ_List<API_Elem_Head>* heads)
{
    return !Concerned(code, heads) || RefreshBuildingLinks(context, *heads);
}
