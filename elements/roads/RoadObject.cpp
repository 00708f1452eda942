// The three objects of a road: cut and fill on the operator layer, linked to
// the terrain, and the result object on the road's layer.

#include "APIOperations.h"
#include "APIReport.h"
#include "elements/roads/LinearElements.h"
#include "elements/roads/RoadCls.h"
#include "params/ElementLPs.h"
#include "params/ElementTag.h"
#include "params/RoadTransfers.h"

namespace {

constexpr Int32 kParamIdOriginal = 49;

bool BuildObjects(RoadCls& road)
{
    RoadLP view;
    CutFillResultPlacement placement;
    placement.libPartIndex = road.libPartIndex;
    placement.infoText = road.settings.name;
    placement.pen = road.settings.pen3D;
    placement.resultLayer = road.settings.layer;
    placement.kind = TagKind::Road;
    placement.resultCopy = &ElementTag::ownerRef;
    placement.writeOwn = [&] {
        Int32 idOriginal = -1;
        return view.AccessLong(idOriginal, kParamIdOriginal, 1) &&
               TransferRoadSettings(view, road.settings, 1);
    };
    return PlaceCutFillResult(road, road.leftEdge, road.rightEdge, view, placement);
}

}  // namespace

bool BuildRoadObject(RoadCls& road)
{
    const UInt64 start = HostPerformanceCounter();
    const bool built = BuildObjects(road);
    if (built) {
        bool full = false;
        HostAutomate(APIDo_Rebuild, &full);
    }
    HostWriteReport("Generating road object: %u", false,
                    UInt32((HostPerformanceCounter() - start) / 1000000u));
    return built;
}
