#include "RoadFixture.h"

#include <cmath>
#include <cstring>

#include "APIAddon.h"
#include "APIOperations.h"
#include "ElementFixture.h"
#include "MeshFixture.h"
#include "SimInterface.h"
#include "dialogs/settings/CrossSectionSettingsDialog.h"
#include "dialogs/settings/RoadSettingsDialog.h"
#include "elements/roads/RoadCls.h"
#include "elements/roads/SectionCls.h"
#include "params/AppData.h"
#include "params/ArrayTransfers.h"
#include "params/ElementLPs.h"
#include "params/ElementTag.h"
#include "params/PlacedObjectParams.h"
#include "surface/ColouredAreas.h"
#include "terrain/ElementAccess.h"
#include "terrain/ElementOutline.h"

namespace roadfixture {

API_Element Reread(const API_Element& element)
{
    API_Element again;
    std::memset(&again, 0, sizeof again);
    again.header.guid = element.header.guid;
    EXPECT_EQ(HostGetElement(&again), NoError);
    return again;
}

API_Coord ToPlan(const API_Element& object, double x, double y)
{
    const API_ObjectType& o = object.object;
    if (o.mirrored) x = -x;
    const double c = std::cos(o.angle), s = std::sin(o.angle);
    return {x * c - y * s + o.position.x, x * s + y * c + o.position.y};
}

}  // namespace roadfixture

namespace {

RoadFixture* gFixture = nullptr;

template <typename T>
T** Handle(const std::vector<T>& items)
{
    GSHandle handle = BMAllocateHandle(GSSize(items.size() * sizeof(T)), ALLOCATE_CLEAR, 0);
    if (!items.empty()) std::memcpy(*handle, items.data(), items.size() * sizeof(T));
    return reinterpret_cast<T**>(handle);
}

}  // namespace

void RoadFixture::SetUp()
{
    ASSERT_TRUE(LoadAddonLibrary(host));
    gAppData->roadSettings.SetDefaults();
    gAppData->generalSettings.SetDefaults();
    gAppData->sideWalkSettings.SetDefaults();
    gAppData->sectionSettings.SetDefaults(TQ_String("Arial"));
    MeshShape shape;
    using roadfixture::PlaneZ;
    shape.contours = {{{0, 0, PlaneZ(0, 0)},
                       {200, 0, PlaneZ(200, 0)},
                       {200, 200, PlaneZ(200, 200)},
                       {0, 200, PlaneZ(0, 200)}}};
    terrain = CreateMesh(shape);
    ASSERT_EQ(terrain.header.type, API_MeshID);
    ElementTag tag;
    tag.meshGuid = terrain.header.guid;
    tag.meshStamp = terrain.header.stamp;
    ASSERT_TRUE(tag.Write(TagKind::TerrainMesh, terrain));
    gFixture = this;
    gPaintContourServices = {[](const API_Element&) { return true; },
                             [](const API_Element& mesh) {
                                 if (gFixture != nullptr)
                                     gFixture->contourUpdates.push_back(mesh.header.guid);
                             }};
}

void RoadFixture::TearDown()
{
    gPaintContourServices = {nullptr, nullptr};
    gSettingsMode = 0;
    gFixture = nullptr;
}

API_Element RoadFixture::Polyline(const std::vector<API_Coord>& points)
{
    API_Element line;
    std::memset(&line, 0, sizeof line);
    line.header.type = API_PolyLineID;
    line.header.layer = 1;
    line.polyLine.poly = {Int32(points.size()), 1, 0};
    std::vector<API_Coord> coords{{0, 0}};
    coords.insert(coords.end(), points.begin(), points.end());
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    memo.coords = Handle(coords);
    memo.contourEnds = Handle(std::vector<Int32>{0, Int32(points.size())});
    memo.arcs = Handle(std::vector<API_PolyArc>{});
    EXPECT_EQ(HostCreateElement(&line, &memo), NoError);
    HostDisposeElementMemo(&memo);
    return line;
}

API_Element RoadFixture::Fill(const std::vector<API_Coord>& corners)
{
    TQ_List<API_Coord> points;
    for (const API_Coord& p : corners) points.Insert(p, -1);
    points.Insert(corners.front(), -1);
    FillAttributes attributes{};
    attributes.layer = 1;
    API_Element fill;
    std::memset(&fill, 0, sizeof fill);
    EXPECT_EQ(CreateFillFromCoords(points, attributes, fill), 1);
    return fill;
}

API_Element RoadFixture::MakeRoad(const std::vector<API_Coord>& line, double width)
{
    const API_Element path = Polyline(line);
    gAppData->generalSettings.roadWidth = width;
    gAppData->generalSettings.roadDialogChoice = 2;
    host.UI().ExpectDialog(kRoadSettingsDialogId, [](sim::DialogDriver& d) { d.Click(1); });
    RoadCls road;
    EXPECT_EQ(GenerateRoadFromLine(road, path.header, terrain), 0);
    // The newest result object: this road's.
    API_Element result;
    std::memset(&result, 0, sizeof result);
    for (const roadfixture::Stored& object : Objects(int(TagKind::Road), false))
        if (object.operatorName == "result") result = object.element;
    EXPECT_EQ(result.header.type, API_ObjectID);
    return result;
}

API_Element RoadFixture::PlaceToolObject(double x, double y)
{
    API_Element object;
    std::memset(&object, 0, sizeof object);
    object.header.type = API_ObjectID;
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    EXPECT_EQ(HostGetElementDefaults(&object, &memo), NoError);
    object.object.position = {x, y};
    EXPECT_EQ(HostCreateElement(&object, &memo), NoError);
    HostDisposeElementMemo(&memo);
    // The notification chain's hook, as the host's new-element batch
    // reaches it.
    TQ_List<API_Elem_Head> heads;
    heads.Insert(object.header, -1);
    EXPECT_TRUE(HandleRoadSectionNotification(nullptr, APINotifyElement_New, &heads));
    return roadfixture::Reread(object);
}

API_Element RoadFixture::PlaceSection(const API_Element& road, double x, double y)
{
    host.UI().ExpectDialog(kCrossSectionSettingsDialogId, [](sim::DialogDriver& d) { d.Click(1); });
    SectionCls section;
    section.libPartIndex = road.object.libPartIndex;
    EXPECT_EQ(section.CreateForRoad(road), 0);
    return PlaceToolObject(x, y);
}

std::vector<roadfixture::Stored> RoadFixture::Objects(Int32 tagKind, bool sidewalk)
{
    std::vector<roadfixture::Stored> objects;
    for (const API_Element& element : ElementsOfType(API_ObjectID)) {
        ElementTag tag;
        if (!tag.Read(static_cast<TagKind>(tagKind), element)) continue;
        roadfixture::Stored object;
        object.element = element;
        API_ElementMemo memo;
        std::memset(&memo, 0, sizeof memo);
        EXPECT_EQ(GetElementMemo(&memo, element), NoError);
        RoadLP roadView;
        SideWalkLP sideWalkView;
        BaseIDLP& view = sidewalk ? static_cast<BaseIDLP&>(sideWalkView) : roadView;
        view.Bind(memo.params);
        TQ_String name;
        EXPECT_TRUE(view.AccessString(name, 7, 0));
        object.operatorName = name.ToUniString().ToUtf8();
        TQ_List<TQ_Coord3DLong> a, b;
        EXPECT_TRUE(TransferLeftPerimeter(view, a, 0));
        EXPECT_TRUE(TransferRightPerimeter(view, b, 0));
        object.edgeA.assign(a.Data(), a.Data() + a.Count());
        object.edgeB.assign(b.Data(), b.Data() + b.Count());
        if (!sidewalk) {
            TQ_List<API_Coord3D> left, right;
            EXPECT_TRUE(TransferRoadLeftEdge(view, left, 0));
            EXPECT_TRUE(TransferRoadRightEdge(view, right, 0));
            object.left.assign(left.Data(), left.Data() + left.Count());
            object.right.assign(right.Data(), right.Data() + right.Count());
        }
        view.SetUnbound();
        DisposeElementMemo(memo);
        objects.push_back(object);
    }
    return objects;
}

const roadfixture::Stored* RoadFixture::Find(const std::vector<roadfixture::Stored>& objects,
                                             const char* operatorName)
{
    for (const roadfixture::Stored& object : objects)
        if (object.operatorName == operatorName) return &object;
    return nullptr;
}
