// The three objects of a road: cut and fill on the operator layer, linked to
// the terrain, and the result object on the road's layer.

#include <cstring>

#include "APIOperations.h"
#include "APIParams.h"
#include "APIReport.h"
#include "GSArray.h"
#include "elements/roads/RoadCls.h"
#include "elements/roads/RoadGeometry.h"
#include "foundation/Localization.h"
#include "params/ArrayTransfers.h"
#include "params/ElementLPs.h"
#include "params/ElementTag.h"
#include "params/PlacedObjectParams.h"
#include "params/RoadTransfers.h"
#include "terrain/ElementAccess.h"
#include "terrain/LayerHelpers.h"
#include "terrain/OperatorObjects.h"

namespace {

enum : Int32 {
    kParamIdTerrain = 6,
    kParamOperator = 7,
    kParamIdOriginal = 49,
};

constexpr Int16 kRoadKind = Int16(TagKind::Road);

bool WriteLanguage(RoadLP& view)
{
    return view.SetDoubleByName("language", double(gLanguageIndex + 1)) >= 0;
}

// Writes the road's parameters into the defaults and creates one object.
bool PlaceRoadObject(RoadCls& road, API_Element& object, OperatorObjectDefaults& defaults, Int32 layer,
                     const char* operatorName)
{
    object.header.layer = layer;
    RoadLP view;
    view.Bind(defaults.memo.params);
    TQ_String name(operatorName);
    Int32 idTerrain = road.terrainElement.header.guid == APINULLGuid ? -1 : 0;
    Int32 idOriginal = -1;
    const bool written = TransferLeftPerimeter(view, road.edgePointsA, 1) &&
                         TransferRightPerimeter(view, road.edgePointsB, 1) &&
                         TransferRoadLeftEdge(view, road.leftEdge, 1) &&
                         TransferRoadRightEdge(view, road.rightEdge, 1) &&
                         view.AccessString(name, kParamOperator, 1) &&
                         view.AccessLong(idTerrain, kParamIdTerrain, 1) &&
                         view.AccessLong(idOriginal, kParamIdOriginal, 1) &&
                         TransferRoadSettings(view, road.settings, 1) &&
                         SetOriginalMeshLevel(view, road.terrainElement.mesh.level,
                                              road.terrainElement.header.story, 1) &&
                         WriteLanguage(view) && WriteMeshParams(road, view, kRoadKind);
    view.SetUnbound();
    if (!written) return false;
    if (CreateElementAndSelect(&object, &defaults.memo, false) != NoError) return false;
    HostAttachElementObserver(object.header.guid, 0);
    return true;
}

void DeletePlaced(const API_Element& object)
{
    GS::Array<API_Guid> guids;
    guids.Push(object.header.guid);
    HostDeleteElements(guids);
}

bool TagRoadObjects(const API_Element& cut, const API_Element& fill, const API_Element& result,
                    const API_Element& terrain, const TQ_String& resultText)
{
    ElementTag tag;
    tag.Clear();
    tag.resultRef = resultText;
    tag.fillRef = GuidToTQString(fill.header.guid);
    tag.cutRef = GuidToTQString(cut.header.guid);
    tag.terrainRef = GuidToTQString(terrain.header.guid);
    tag.ownerRef = resultText;
    for (const API_Element* object : {&cut, &fill, &result})
        if (!tag.Write(TagKind::Road, *object)) return false;
    return true;
}

bool BuildObjects(RoadCls& road)
{
    API_Element object;
    std::memset(&object, 0, sizeof object);
    object.header.type = API_ObjectID;
    object.header.variation = 0;
    OperatorObjectDefaults defaults;
    if (HostGetElementDefaults(&object, &defaults.memo) != NoError) return false;
    API_AddParType** params = nullptr;
    if (!GetLibPartParams(road.libPartIndex, &params, nullptr, nullptr, nullptr)) return false;
    if (defaults.memo.params != nullptr) HostDisposeLibPartParams(&defaults.memo.params);
    defaults.memo.params = params;

    const OpenOperatorLayer operatorLayer;
    object.object.libPartIndex = road.libPartIndex;
    object.object.pen = road.settings.pen3D;
    if (!SetMemoInfoText(defaults.memo, road.settings.name)) return false;

    ReversePoints(road.edgePointsB);
    if (road.edgePointsA.Count() == 0) return false;
    const API_Coord origin{road.edgePointsA[0].x, road.edgePointsA[0].y};
    ShiftRoadToOrigin(road, origin);

    const Int16 story = road.terrainElement.header.story;
    const double storyLevel = GetStoryLevel(story);
    if (storyLevel == kNoStoryLevel) return false;
    object.header.story = story;
    object.object.position = origin;
    object.object.level = 0.0 - storyLevel;  // +0 on a story at 0
    API_Element cut = object;
    API_Element fill = object;
    API_Element result = object;

    gOwnElementCreation = true;
    if (!PlaceRoadObject(road, cut, defaults, operatorLayer.index, "cut")) {
        gOwnElementCreation = false;
        return false;
    }
    if (!PlaceRoadObject(road, fill, defaults, operatorLayer.index, "fill")) {
        gOwnElementCreation = false;
        DeletePlaced(cut);
        return false;
    }
    if (!PlaceRoadObject(road, result, defaults, road.settings.layer, "result")) {
        gOwnElementCreation = false;
        DeletePlaced(cut);
        DeletePlaced(fill);
        return false;
    }

    const API_Guid resultGuid = result.header.guid;
    const TQ_String resultText = GuidToTQString(resultGuid);
    for (const API_Element* placed : {&cut, &fill, &result})
        if (!WriteOperatorIdParams(road, *placed, resultGuid, cut.header.guid, fill.header.guid,
                                   kRoadKind))
            return false;
    if (!TagRoadObjects(cut, fill, result, road.terrainElement, resultText)) return false;
    return LinkCutAndFillToTerrain(road, cut.header.guid, fill.header.guid);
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
