/*
 * Runs the road and cross-section commands on the terrain SiteFixture lays and reads back what
 * they stored. SetUp restores the default settings and starts recording contour updates. MakeRoad
 * and PlaceSection queue the dialog's answer before they run the command, because the command does
 * not return until the dialog is done. Objects reads tagged elements into Stored values, from
 * which Find and MakeRoad pick by operator name.
 */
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

// Mirroring comes before the turn, and the move last; another order gives other points. With the
// object at (100, 50) turned by 90 degrees, (10, 0) lands on (100, 60), or on (100, 40) when
// mirrored.
API_Coord ToPlan(const API_Element& object, double x, double y)
{
    const API_ObjectType& o = object.object;
    if (o.mirrored) x = -x;
    const double c = std::cos(o.angle), s = std::sin(o.angle);
    return {x * c - y * s + o.position.x, x * s + y * c + o.position.y};
}

Stored Read(const API_Element& element, bool sidewalk)
{
    Stored object;
    object.element = element;
    // Takes the base view so that one body serves both element kinds. left and right stay empty
    // for a sidewalk.
    const auto read = [&](BaseIDLP& view) {
        object.operatorName = sitefixture::OperatorName(view);
        TQ_List<TQ_Coord3DLong> a, b;
        EXPECT_TRUE(TransferLeftPerimeter(view, a, 0));
        EXPECT_TRUE(TransferRightPerimeter(view, b, 0));
        object.edgeA = sitefixture::Items(a);
        object.edgeB = sitefixture::Items(b);
        if (!sidewalk) sitefixture::ReadRoadEdges(view, object.left, object.right);
    };
    if (sidewalk)
        sitefixture::ReadParams<SideWalkLP>(element, read);
    else
        sitefixture::ReadParams<RoadLP>(element, read);
    return object;
}

}  // namespace roadfixture

void RoadFixture::SetUp()
{
    // A fatal failure in the base SetUp returns only from that function; the wrapper stops this
    // one too.
    ASSERT_NO_FATAL_FAILURE(SiteFixture::SetUp());
    gAppData->roadSettings.SetDefaults();
    gAppData->generalSettings.SetDefaults();
    gAppData->sideWalkSettings.SetDefaults();
    gAppData->sectionSettings.SetDefaults(TQ_String("Arial"));
    HearContourUpdates();
}

API_Element RoadFixture::MakeRoad(const std::vector<API_Coord>& line, double width)
{
    const API_Element path = Polyline(line);
    gAppData->generalSettings.roadWidth = width;
    gAppData->generalSettings.roadDialogChoice = 2;
    ExpectOk(kRoadSettingsDialogId);
    RoadCls road;
    EXPECT_EQ(GenerateRoadFromLine(road, path.header, terrain), 0);
    // The newest result object: this road's.
    API_Element result;
    // Zeroed so that the type check below fails when no result object turns up. The loop has no
    // break on purpose: the last match wins.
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
    // The hook may have changed the stored element, so the local copy is not to be relied on after
    // it.
    return roadfixture::Reread(object);
}

API_Element RoadFixture::PlaceSection(const API_Element& road, double x, double y)
{
    ExpectOk(kCrossSectionSettingsDialogId);
    SectionCls section;
    section.libPartIndex = road.object.libPartIndex;
    EXPECT_EQ(section.CreateForRoad(road), 0);
    return PlaceToolObject(x, y);
}

std::vector<roadfixture::Stored> RoadFixture::Objects(Int32 tagKind, bool sidewalk)
{
    std::vector<roadfixture::Stored> objects;
    for (const API_Element& element : sitefixture::Tagged(static_cast<TagKind>(tagKind)))
        objects.push_back(roadfixture::Read(element, sidewalk));
    return objects;
}

// Returns the first match as a pointer into the caller's vector, or null when there is none. The
// vector must outlive the pointer, so do not pass a temporary.
const roadfixture::Stored* RoadFixture::Find(const std::vector<roadfixture::Stored>& objects,
                                             const char* operatorName)
{
    for (const roadfixture::Stored& object : objects)
        if (object.operatorName == operatorName) return &object;
    return nullptr;
}
