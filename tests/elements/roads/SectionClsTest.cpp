// Road cross-sections: placed with the object tool for a road, tagged with
// it, edited through their dialog, and pushing edited heights into the road.

#include "elements/roads/SectionCls.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "APIAddon.h"
#include "APIOperations.h"
#include "DialogFixture.h"
#include "ElementFixture.h"
#include "RoadFixture.h"
#include "SimInterface.h"
#include "dialogs/settings/CrossSectionSettingsDialog.h"
#include "elements/roads/RoadCls.h"
#include "params/AppData.h"
#include "params/ArrayTransfers.h"
#include "params/ElementLPs.h"
#include "params/ElementTag.h"
#include "params/PlacedObjectParams.h"
#include "params/RoadTransfers.h"
#include "terrain/ElementAccess.h"

namespace LV_TEST_UNIT {

namespace {

using roadfixture::Reread;
using roadfixture::Stored;

// Text that no guid can have stands for a missing tag, so a failed read shows up in the comparison
// as "(no tag)" and cannot pass for an empty owner reference.
std::string RoadOf(const API_Element& section)
{
    ElementTag tag;
    if (!tag.Read(TagKind::RoadSection, Reread(section))) return "(no tag)";
    return tag.ownerRef.ToUniString().ToUtf8();
}

// Takes the same route from guid to UTF-8 as RoadOf, so the two strings can be compared directly.
std::string Text(const API_Guid& guid)
{
    return GuidToTQString(guid).ToUniString().ToUtf8();
}

// Changes the object's parameters through the road view.
template <typename Change>
void ChangeParams(const API_Element& object, Change change)
{
    API_ElementMemo memo;
    // Zeroed before the host fills it, so the handles this element has no data for stay null when
    // the memo is disposed.
    std::memset(&memo, 0, sizeof memo);
    // A failed assertion returns from this helper alone; the calling test goes on with the object
    // unchanged.
    ASSERT_EQ(GetElementMemo(&memo, object), NoError);
    RoadLP view;
    view.Bind(memo.params);
    change(view);
    // The view lets go of memo.params before the memo is written back and disposed, so it is not
    // left bound to a freed handle.
    view.SetUnbound();
    // An expectation, not an assertion, so that the memo is disposed even when the change fails.
    EXPECT_EQ(ChangeElementParameters(object, &memo), NoError);
    DisposeElementMemo(memo);
}

class SectionClsTest : public RoadFixture {};

TEST_F(SectionClsTest, PlacedCrossSectionsBelongToTheirRoad)
{
    const API_Element road = MakeRoad({{20, 100}, {120, 100}}, 6.0);
    // PlaceSection also leaves the road as the current one for the object tool, which the second
    // placement below relies on.
    const API_Element first = PlaceSection(road, 150, 150);
    EXPECT_EQ(ParamNumber(first, "sezione"), 1.0);
    EXPECT_EQ(ParamNumber(first, "IDoriginal"), 0.0);
    EXPECT_EQ(ParamNumber(first, "flag_modificato"), 0.0);
    EXPECT_EQ(first.header.layer, 1);
    EXPECT_EQ(RoadOf(first), Text(road.header.guid));
    // A second one without the command again: the same road.
    const API_Element second = PlaceToolObject(160, 150);
    EXPECT_EQ(RoadOf(second), Text(road.header.guid));
    // A road's own object ("sezione" off) is no cross-section.
    const API_Element plain = PlaceRoadObject(false, 0);
    // The notification is raised by hand with the plain object's header. The handler has to answer
    // true although it tags nothing, and in the last call, a change, it gets a null list.
    TQ_List<API_Elem_Head> heads;
    heads.Insert(plain.header, -1);
    EXPECT_TRUE(HandleRoadSectionNotification(nullptr, APINotifyElement_New, &heads));
    EXPECT_EQ(RoadOf(plain), "(no tag)");
    // Other notifications leave everything as it is.
    EXPECT_TRUE(HandleRoadSectionNotification(nullptr, APINotifyElement_Change, nullptr));
}

TEST_F(SectionClsTest, ACopiedCrossSectionKeepsItsRoad)
{
    const API_Element road = MakeRoad({{20, 100}, {120, 100}}, 6.0);
    const API_Element other = MakeRoad({{20, 50}, {120, 50}}, 6.0);
    const API_Element section = PlaceSection(road, 150, 150);
    // Placed last, the other road's cross-section makes that road the one a new object would be
    // tagged with. A handler that overwrote the copied tag would therefore give the copy the wrong
    // road.
    PlaceSection(other, 150, 20);
    // The user's copy carries the tag of the first road's cross-section.
    API_ElementUserData data{};
    ASSERT_EQ(HostGetElementUserData(&section.header, &data), NoError);
    const API_Element copy = PlaceToolObject(170, 170);
    // Overwrites whatever tag placing the copy may have given it, so that the copy carries the
    // first road's data before the notification arrives.
    ASSERT_EQ(HostSetElementUserData(&copy.header, &data), NoError);
    // One handle serves the read and the write, so it is freed once, after both.
    BMKillHandle(&data.dataHdl);
    TQ_List<API_Elem_Head> heads;
    heads.Insert(copy.header, -1);
    EXPECT_TRUE(HandleRoadSectionNotification(nullptr, APINotifyElement_New, &heads));
    EXPECT_EQ(RoadOf(copy), Text(road.header.guid));
}

TEST_F(SectionClsTest, EditedHeightsFlowIntoTheRoadWhichIsRegenerated)
{
    const API_Element road = MakeRoad({{20, 100}, {120, 100}}, 6.0);
    const API_Element section = PlaceSection(road, 150, 150);
    // The user raises the first point of each perimeter in the cross-section.
    ChangeParams(section, [](RoadLP& view) {
        TQ_List<TQ_Coord3DLong> a, b;
        // Last argument 0 reads the perimeter into the list and 1 writes the list back. Both lists
        // are read in full first, so that writing them changes the first height alone.
        ASSERT_TRUE(TransferLeftPerimeter(view, a, 0));
        ASSERT_TRUE(TransferRightPerimeter(view, b, 0));
        a[0].z = 123.0;
        b[0].z = 124.0;
        ASSERT_TRUE(TransferLeftPerimeter(view, a, 1));
        ASSERT_TRUE(TransferRightPerimeter(view, b, 1));
        // The flag marks the cross-section as edited. The sync has to clear it again, both here
        // and in the road's objects.
        ASSERT_GE(view.SetDoubleByName("flag_modificato", 1.0), 0);
    });
    // Emptied so that the exact comparison below sees only the updates caused by the sync, not
    // those from making the road.
    contourUpdates.clear();
    SectionCls sync;
    sync.libPartIndex = road.object.libPartIndex;
    ASSERT_EQ(sync.SyncWithRoad(Reread(section)), 0);

    // An empty list would pass the loop unnoticed; the later assertion that "result" is found
    // rules that out.
    const std::vector<Stored> roads = Objects(int(TagKind::Road), false);
    for (const Stored& object : roads) {
        SCOPED_TRACE(object.operatorName);
        EXPECT_EQ(object.edgeA[0].z, 123.0);
        EXPECT_EQ(object.edgeB[0].z, 124.0);
        EXPECT_EQ(ParamNumber(object.element, "flag_modificato"), 0.0);
    }
    // The road was regenerated and gave the cross-section its edges back.
    EXPECT_EQ(contourUpdates, std::vector<API_Guid>{terrain.header.guid});
    EXPECT_EQ(ParamNumber(Reread(section), "flag_modificato"), 0.0);
    const Stored* result = Find(roads, "result");
    ASSERT_NE(result, nullptr);
    for (const Stored& s : Objects(int(TagKind::RoadSection), false)) {
        // Asserted before the loop, since the index runs over the cross-section's edge and is used
        // on the road's edge as well.
        ASSERT_EQ(s.left.size(), result->left.size());
        for (size_t i = 0; i < s.left.size(); ++i) EXPECT_EQ(s.left[i].z, result->left[i].z);
    }
}

TEST_F(SectionClsTest, ACrossSectionWithoutAReadableRoadIsKeptAndReported)
{
    const API_Element road = MakeRoad({{20, 100}, {120, 100}}, 6.0);
    const API_Element section = PlaceSection(road, 150, 150);
    ElementTag tag;
    // The tag itself stays readable and of the right kind. Only its owner reference is no guid, so
    // the error comes from finding the road and not from a missing tag.
    tag.Clear();
    tag.ownerRef.AssignAnsi("not a guid");
    ASSERT_TRUE(tag.Write(TagKind::RoadSection, Reread(section)));
    SectionCls sync;
    sync.libPartIndex = road.object.libPartIndex;
    EXPECT_EQ(sync.SyncWithRoad(Reread(section)), 43);
    // The host fills the element it is given, so a copy is passed. Success means the cross-section
    // still exists after the failed sync.
    API_Element kept = section;
    EXPECT_EQ(HostGetElement(&kept), NoError);
}

TEST_F(SectionClsTest, EditingWritesOnlyTheChangedFields)
{
    const API_Element road = MakeRoad({{20, 100}, {120, 100}}, 6.0);
    const API_Element first = PlaceSection(road, 150, 150);
    // Changed between the two placements, so that the sections differ in a field the dialog leaves
    // alone: 2.0 in the first, 3.5 in the second.
    gAppData->sectionSettings.textSize = 3.5;
    const API_Element second = PlaceSection(road, 160, 150);
    host.UI().ExpectDialog(kCrossSectionSettingsDialogId, [](sim::DialogDriver& d) {
        EXPECT_EQ(d.Text(ItemNamed(d, "mode-header")), "Editing 2 entities");
        // The dialog shows the first selected section's value. Were every field written back, the
        // second section would end with 2.0 instead of its own 3.5.
        EXPECT_EQ(d.Real(ItemNamed(d, "text-size")), 2.0);
        d.Type(ItemNamed(d, "bottom-level"), -12.5);
        d.Click(ItemNamed(d, "ok"));
    });
    // Set by hand to the length of the list below, as the header expected above names 2 entities.
    gAppData->gEditedElementCount = 2;
    TQ_List<API_Element> selected;
    selected.Insert(Reread(first), -1);
    selected.Insert(Reread(second), -1);
    SectionCls section;
    ASSERT_EQ(section.EditSelected(selected), 0);
    EXPECT_EQ(ParamNumber(Reread(first), "livello_minimo"), -12.5);
    EXPECT_EQ(ParamNumber(Reread(second), "livello_minimo"), -12.5);
    EXPECT_EQ(ParamNumber(Reread(first), "size"), 2.0);
    EXPECT_EQ(ParamNumber(Reread(second), "size"), 3.5);
}

TEST_F(SectionClsTest, TheDefaultsAndACancelledCreation)
{
    host.UI().ExpectDialog(kCrossSectionSettingsDialogId, [](sim::DialogDriver& d) {
        EXPECT_EQ(d.Text(ItemNamed(d, "mode-header")), "Default");
        d.Type(ItemNamed(d, "text-size"), 4.0);
        d.Click(ItemNamed(d, "ok"));
    });
    SectionCls section;
    section.EditDefaultSettings();
    EXPECT_EQ(gAppData->sectionSettings.textSize, 4.0);

    const API_Element road = MakeRoad({{20, 100}, {120, 100}}, 6.0);
    host.UI().ExpectDialog(kCrossSectionSettingsDialogId, [](sim::DialogDriver& d) {
        EXPECT_EQ(d.Text(ItemNamed(d, "mode-header")), "Creation");
        d.Click(ItemNamed(d, "cancel"));
    });
    // Cancelling is no error, so the result is 0, the same as for a cross-section that was placed.
    EXPECT_EQ(section.CreateForRoad(road), 0);
}

}  // namespace

}  // namespace LV_TEST_UNIT
