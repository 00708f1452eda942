// Editing the defaults and the selected objects of roads through the road
// dialog.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "APIOperations.h"
#include "DialogFixture.h"
#include "ElementFixture.h"
#include "RoadFixture.h"
#include "SimInterface.h"
#include "dialogs/settings/RoadSettingsDialog.h"
#include "elements/roads/RoadCls.h"
#include "foundation/LibPartLookup.h"
#include "params/AppData.h"
#include "params/ElementLPs.h"
#include "params/ElementTag.h"
#include "params/PlacedObjectParams.h"
#include "params/RoadTransfers.h"
#include "terrain/ElementAccess.h"

namespace LV_TEST_UNIT {

namespace {

using roadfixture::Reread;

constexpr double kToRadians = 0.017453292519943295;

enum : Int16 { kItemResolution = 12, kItemLeftCut = 16, kItemId = 44 };

RoadSettings StoredSettings(const API_Element& object)
{
    // The expectations here are of the EXPECT kind because a function that returns a value cannot
    // use ASSERT, which returns without one.
    RoadSettings settings;
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    EXPECT_EQ(GetElementMemo(&memo, object), NoError);
    RoadLP view;
    view.Bind(memo.params);
    EXPECT_TRUE(TransferRoadSettings(view, settings, 0));
    // The view is unbound before the memo is disposed, so it is never left bound to released
    // parameter records.
    view.SetUnbound();
    DisposeElementMemo(memo);
    return settings;
}

std::string Name(const API_Element& object)
{
    // The element is read again first, so the name is the one in the database and not the one in
    // the caller's copy.
    return GetElementInfoString(Reread(object)).ToUniString().ToUtf8();
}

class RoadEditingTest : public RoadFixture {
protected:
    // Three roads that differ in their resolution and name.
    void SetUp() override
    {
        RoadFixture::SetUp();
        const char* names[] = {"NORTH", "MIDDLE", "SOUTH"};
        for (int i = 0; i < 3; ++i) {
            // The defaults are changed before each road is made, which gives resolutions 6, 8 and
            // 10 from north to south.
            gAppData->roadSettings.resolution = Int16(6 + 2 * i);
            gAppData->roadSettings.name.AssignAnsi(names[i]);
            const double y = 150.0 - 50.0 * i;
            roads.push_back(MakeRoad({{20, y}, {120, y}}, 6.0));
        }
    }

    TQ_List<API_Element> Selected()
    {
        TQ_List<API_Element> list;
        // The list is sized once and then filled by index in the order of creation, so the north
        // road comes first and its settings are the ones the dialog shows.
        EXPECT_TRUE(list.Resize(Int32(roads.size()), false));
        for (size_t i = 0; i < roads.size(); ++i) list[Int32(i)] = Reread(roads[i]);
        return list;
    }

    std::vector<API_Element> roads;
};

TEST_F(RoadEditingTest, OnlyTheFieldsChangedInTheDialogReachEveryRoad)
{
    host.UI().ExpectDialog(kRoadSettingsDialogId, [](sim::DialogDriver& d) {
        // The first road's settings, the width not the user's to set.
        EXPECT_EQ(d.Text(ItemNamed(d, "mode-header")), "Editing 3 entities");
        EXPECT_EQ(d.Value(kItemResolution), 6);
        EXPECT_EQ(d.Text(kItemId), "NORTH");
        EXPECT_FALSE(d.Enabled(ItemNamed(d, "width")));
        d.Type(kItemLeftCut, 30.0);
        d.Click(ItemNamed(d, "ok"));
    });
    // The count is set before the edit starts, since the script expects the dialog's header to
    // speak of 3 entities.
    gAppData->gEditedElementCount = 3;
    TQ_List<API_Element> selected = Selected();
    RoadCls road;
    ASSERT_EQ(road.EditSelected(selected), 0);

    const char* names[] = {"NORTH", "MIDDLE", "SOUTH"};
    const std::vector<roadfixture::Stored> all = Objects(int(TagKind::Road), false);
    // Three roads with a result, a cut and a fill object each make nine.
    ASSERT_EQ(all.size(), 9u);
    for (const roadfixture::Stored& object : all) {
        // Cut and fill objects follow their result.
        const RoadSettings stored = StoredSettings(object.element);
        // The dialog takes degrees and the parameters hold radians: 30 becomes about 0.5236. The
        // right angle was not typed and stays at 60 degrees.
        EXPECT_NEAR(stored.leftCutAngle, 30.0 * kToRadians, 1e-12);
        EXPECT_NEAR(stored.rightCutAngle, 60.0 * kToRadians, 1e-12);
    }
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i]);
        // The dialog showed 6, the first road's value. Writing all its fields to every road would
        // turn 8 and 10 into 6.
        EXPECT_EQ(StoredSettings(Reread(roads[size_t(i)])).resolution, 6 + 2 * i);
        // Each keeps its own name.
        EXPECT_EQ(Name(roads[size_t(i)]), names[i]);
    }
}

// The counterpart of the test above: a name typed by the user replaces all three names, while the
// resolutions, left alone, stay 6, 8 and 10.
TEST_F(RoadEditingTest, AChangedNameReachesEveryRoad)
{
    host.UI().ExpectDialog(kRoadSettingsDialogId, [](sim::DialogDriver& d) {
        d.Type(kItemId, "RING");
        d.Click(ItemNamed(d, "ok"));
    });
    TQ_List<API_Element> selected = Selected();
    RoadCls road;
    ASSERT_EQ(road.EditSelected(selected), 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Name(roads[size_t(i)]), "RING");
        EXPECT_EQ(StoredSettings(Reread(roads[size_t(i)])).resolution, 6 + 2 * i);
    }
}

TEST_F(RoadEditingTest, ConfirmingWithoutAChangeWritesNothing)
{
    // The stamps of all objects are taken before and after, so a write to any of them, even of
    // equal values, shows as a different stamp.
    std::vector<UInt64> stamps;
    for (const API_Element& element : ElementsOfType(API_ObjectID))
        stamps.push_back(element.header.stamp);
    host.UI().ExpectDialog(kRoadSettingsDialogId,
                           [](sim::DialogDriver& d) { d.Click(ItemNamed(d, "ok")); });
    TQ_List<API_Element> selected = Selected();
    RoadCls road;
    EXPECT_EQ(road.EditSelected(selected), 0);
    std::vector<UInt64> after;
    for (const API_Element& element : ElementsOfType(API_ObjectID))
        after.push_back(element.header.stamp);
    EXPECT_EQ(after, stamps);
}

TEST_F(RoadEditingTest, EditingStartedInThe3DWindowEndsThere)
{
    struct Case {
        const char* what;
        Int16 button;
    };
    // The cancelled edit types another resolution, which no road takes.
    const Case cases[] = {{"confirmed", 1}, {"cancelled", 2}};
    // The rounds build on each other. The first stores 12 in the middle road, which began with 8;
    // the second types 14 and cancels, so 12 must still be there.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BringToFront(APIWind_3DModel);
        host.UI().ExpectDialog(kRoadSettingsDialogId, [&c](sim::DialogDriver& d) {
            d.Type(kItemResolution, c.button == 1 ? 12 : 14);
            d.Click(c.button);
        });
        TQ_List<API_Element> selected = Selected();
        RoadCls road;
        // Cancelling is not an error: both buttons end with 0.
        EXPECT_EQ(road.EditSelected(selected), 0);
        EXPECT_TRUE(IsCurrentWindow3D());
        // The window and the current database are checked separately, since an edit could bring
        // back the one and leave the other on the floor plan.
        API_DatabaseInfo database{};
        ASSERT_EQ(HostDatabase(APIDb_GetDatabase, &database), NoError);
        EXPECT_EQ(database.typeID, APIWind_3DModel);
        EXPECT_EQ(StoredSettings(Reread(roads[1])).resolution, 12);
    }
}

TEST_F(RoadEditingTest, AnUnreadableFirstRoadEndsWith43)
{
    TQ_List<API_Element> selected;
    // The object carries the road tag but was not made as a road, so it is picked as one and then
    // fails when its settings are read. No dialog is scripted.
    ASSERT_TRUE(selected.Insert(CreateTagged(API_ObjectID, int(TagKind::Road)), -1));
    RoadCls road;
    EXPECT_EQ(road.EditSelected(selected), 43);
}

TEST_F(RoadEditingTest, TheDefaultsReachTheObstacleDisplay)
{
    host.UI().ExpectDialog(kRoadSettingsDialogId, [](sim::DialogDriver& d) {
        EXPECT_EQ(d.Text(ItemNamed(d, "mode-header")), "Default");
        d.Type(kItemResolution, 20);
        d.Click(ItemNamed(d, "ok"));
    });
    // The pen is set only in the road defaults. Finding 17 in the general settings afterwards
    // shows that confirming the defaults passes it on.
    gAppData->roadSettings.obstaclePen = 17;
    RoadCls road;
    road.EditDefaultSettings();
    EXPECT_EQ(gAppData->roadSettings.resolution, 20);
    EXPECT_EQ(gAppData->generalSettings.obstaclePen, 17);
}

}  // namespace

}  // namespace LV_TEST_UNIT
