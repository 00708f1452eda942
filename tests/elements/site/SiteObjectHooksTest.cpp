// The notification hooks of basins, bridges and buildings: a copy, or a new
// object the add-on did not make, is cut loose from its terrain; the
// original and the add-on's own creations stay linked.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "API3D.h"
#include "APIOperations.h"
#include "ElementFixture.h"
#include "HostFixture.h"
#include "MeshFixture.h"
#include "SimNotify.h"
#include "elements/site/BasinCls.h"
#include "elements/site/BridgeCls.h"
#include "elements/site/BuildingCls.h"
#include "params/BaseLP.h"
#include "params/ElementTag.h"
#include "params/PlacedObjectParams.h"
#include "shell/ElementEvents.h"
#include "terrain/ElementAccess.h"
#include "terrain/ElementOutline.h"

namespace LV_TEST_UNIT {

namespace {

// One row for each hooked kind: the tag it carries, the library part placed for it and the hook to
// call. Both tests loop over kKinds, so a row added there is covered by both.
struct Kind {
    TagKind tag;
    const char* part;
    bool (*hook)(void*, Int32, TQ_List<API_Elem_Head>*);
};

const Kind kKinds[] = {{TagKind::Basin, "LV_BASIN", RefreshBasinsOnEvent},
                       {TagKind::Bridge, "LV_BRIDGE", RefreshBridgesOnEvent},
                       {TagKind::Building, "LV_BUILDING", RefreshBuildingsOnEvent}};

class SiteObjectHooksTest : public HostTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LoadAddonLibrary(host));
        // The copy test calls no hook itself and relies on the handler registered here; the second
        // test calls the hooks directly.
        HostCatchNewElements(API_ZombieElemID, ElementEventHandler);
        HostInstallElementObserver(ElementEventHandler);
        MeshShape shape;
        shape.contours = {::Square(0, 0, 100, 100, 10.0)};
        terrain = CreateMesh(shape);
        ASSERT_EQ(terrain.header.type, API_MeshID);
    }
    // The flag is global, so it is lowered here too, lest a test leave it raised for the next one.
    void TearDown() override { gOwnElementCreation = false; }

    // An object of the kind tagged with the terrain and linked to it.
    API_Element Placed(const Kind& kind)
    {
        Int32 index = LoadedObjectPart(kind.part);
        API_AddParType** params = nullptr;
        EXPECT_TRUE(GetLibPartParams(index, &params, nullptr, nullptr, nullptr));
        const API_Element object = PlaceObjectOfPart(index, 10.0, params);
        HostDisposeLibPartParams(&params);
        API_ElementMemo memo;
        std::memset(&memo, 0, sizeof memo);
        EXPECT_EQ(GetElementMemo(&memo, object), NoError);
        // The view works on the memo's own parameter handle, so the value reaches the object when
        // ChangeElementParameters writes the memo back. Zero is what ExpectLinked later wants in
        // IDterrain for a linked object.
        BaseIDLP view(Int32(kind.tag));
        view.Bind(memo.params);
        Int32 linked = 0;
        EXPECT_TRUE(view.AccessLong(linked, 6, 1));
        // The view lets go of the handle before DisposeElementMemo releases the memo, or it would
        // stay bound to parameters that are gone.
        view.SetUnbound();
        EXPECT_EQ(ChangeElementParameters(object, &memo), NoError);
        DisposeElementMemo(memo);
        ElementTag tag;
        tag.terrainRef = GuidToTQString(terrain.header.guid);
        EXPECT_TRUE(tag.Write(kind.tag, object));
        EXPECT_TRUE(LinkObjectToTerrain(terrain, object));
        HostAttachElementObserver(object.header.guid, 0);
        return object;
    }

    bool Linked(const API_Guid& guid)
    {
        GS::Array<API_Guid> linked;
        // A failed query counts as not linked. Which element is at the other end is not looked at
        // here; ExpectLinked compares the terrain through the tag.
        return HostGetSolidLinkedElements(guid, &linked) == NoError && linked.GetSize() > 0;
    }

    // Linked, with IDterrain 0 and the terrain in its tag; or cut loose.
    void ExpectLinked(const Kind& kind, const API_Guid& guid, bool linked)
    {
        // Read afresh by guid, because a hook may have changed the object since Placed returned
        // it. The three records must agree: an object cut loose has no link, -1 in IDterrain and
        // the null guid in its tag.
        API_Element element;
        std::memset(&element, 0, sizeof element);
        element.header.guid = guid;
        ASSERT_EQ(HostGetElement(&element), NoError);
        EXPECT_EQ(Linked(guid), linked);
        EXPECT_EQ(ParamNumber(element, "IDterrain"), linked ? 0.0 : -1.0);
        ElementTag tag;
        ASSERT_TRUE(tag.Read(kind.tag, element));
        EXPECT_EQ(GuidFromTQString(tag.terrainRef), linked ? terrain.header.guid : APINULLGuid);
    }

    API_Element terrain;
};

TEST_F(SiteObjectHooksTest, ACopyIsCutLooseAndItsOriginalStaysLinked)
{
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.part);
        const API_Element original = Placed(kind);
        std::vector<API_Guid> copies;
        const API_EditPars move = sim::Notifications::Drag(0, 20);
        ASSERT_EQ(host.Notify().Copy({original.header.guid}, &copies, &move), NoError);
        ASSERT_EQ(copies.size(), 1u);
        ExpectLinked(kind, copies[0], false);
        ExpectLinked(kind, original.header.guid, true);
    }
}

TEST_F(SiteObjectHooksTest, NewObjectsAreCutLooseUnlessTheAddOnMadeThem)
{
    struct Case {
        const char* what;
        Int32 code;
        bool own;
        bool linked;
    };
    // The two rows with code 1 differ in the flag alone and come out opposite ways. The rows with
    // 3, 4 and 5 have the flag down, so it is the code that keeps those objects linked.
    const Case cases[] = {{"the add-on's own", 1, true, true},
                          {"the user's new object", 1, false, false},
                          {"changed", 3, false, true},
                          {"edited", 4, false, true},
                          {"deleted", 5, false, true}};
    for (const Kind& kind : kKinds) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(kind.part) + ": " + c.what);
            // Each case gets its own object, since the second case cuts its object loose and would
            // spoil the cases after it.
            const API_Element object = Placed(kind);
            TQ_List<API_Elem_Head> heads;
            heads.Insert(terrain.header, -1);  // other kinds are passed over
            heads.Insert(object.header, -1);
            // Raised after Placed and lowered straight after the hook, so that the flag covers
            // this one call.
            gOwnElementCreation = c.own;
            EXPECT_TRUE(kind.hook(nullptr, c.code, &heads));
            gOwnElementCreation = false;
            ExpectLinked(kind, object.header.guid, c.linked);
        }
    }
}

}  // namespace

}  // namespace LV_TEST_UNIT
