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

bool RefreshOnEvent(TagKind kind, Int32 code, TQ_List<API_Elem_Head>* heads)
{
    if (heads == nullptr) return true;
    if (code == kEventNew && gOwnElementCreation) return true;
    if (code != kEventNew && code != kEventCopied) return true;
    return DetachFromTerrain(kind, *heads);
}

}  // namespace

bool RefreshBasinsOnEvent(void*, Int32 code, TQ_List<API_Elem_Head>* heads)
{
    return RefreshOnEvent(TagKind::Basin, code, heads);
}

bool RefreshBridgesOnEvent(void*, Int32 code, TQ_List<API_Elem_Head>* heads)
{
    return RefreshOnEvent(TagKind::Bridge, code, heads);
}

bool RefreshBuildingsOnEvent(void*, Int32 code, TQ_List<API_Elem_Head>* heads)
{
    return RefreshOnEvent(TagKind::Building, code, heads);
}
