// Buildings placed from fills on a terrain that rises 0.1 m a metre eastward,
// z = 0.1 x, checked through the objects and links the host holds.

#include "elements/site/BuildingCls.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "API3D.h"
#include "APIErrors.h"
#include "APIOperations.h"
#include "ElementDatabase.h"
#include "ElementFixture.h"
#include "SimInterface.h"
#include "SiteFixture.h"
#include "dialogs/settings/BuildingSettingsDialog.h"
#include "foundation/HostCallGuard.h"
#include "params/AppData.h"
#include "params/ArrayTransfers.h"
#include "params/ElementLPs.h"
#include "params/ElementTag.h"
#include "params/PlacedObjectParams.h"
#include "terrain/ElementAccess.h"
#include "terrain/ElementOutline.h"

namespace LV_TEST_UNIT {

namespace {

// Places, edits and regenerates buildings on a slope and checks the stored top, height, footprint,
// name and terrain link. The dialog script, addressing items by the numbers here, is queued before
// the BuildingCls call that opens the dialog. The height then travels from the dialog into the
// shared building settings and onto the objects, where the top is the lowest ground plus the
// height. Heights not typed for that very ground get a millimetre on top. Elements are read again
// after a change, since earlier copies keep their old values.
enum : Int16 { kOk = 1, kCancel = 2, kHeight = 9, kMaterial = 13, kId = 36 };

using sitefixture::Reread;

class BuildingClsTest : public SiteFixture {
protected:
    // The ground depends on x alone: a rectangle's lowest ground is 0.1 times its left x and its
    // rise 0.1 times its width. From x = 25 to 35 that is 2.5 and 1.
    BuildingClsTest() : SiteFixture({200.0, sitefixture::EastwardZ}) {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SiteFixture::SetUp());
        // Confirmed heights are kept in this global object; the tests that expect a height of 0
        // after an unconfirmed dialog rely on the reset.
        gAppData->buildingSettings.SetDefaults();
    }

    // The user types the height and confirms.
    void ExpectHeight(double height, double shown)
    {
        ExpectOk(kBuildingSettingsDialogId, [height, shown](sim::DialogDriver& d) {
            // The proposed height is read before the new one is typed, since typing replaces it.
            EXPECT_NEAR(d.Real(kHeight), shown, 1e-9);
            d.Type(kHeight, height);
        });
    }
    // Found by element tag, so the result covers just the objects that carry a building tag.
    static std::vector<API_Element> Buildings() { return sitefixture::Tagged(TagKind::Building); }
    static std::vector<TQ_Coord3DLong> Footprint(const API_Element& element)
    {
        return sitefixture::BasePerimeter<BuildingLP>(element);
    }
    static std::string Name(const API_Element& element)
    {
        return GetElementInfoString(element).ToUniString().ToUtf8();
    }
    // Two buildings of the height: ground from 2.5 and from 10 (rising 4).
    std::vector<API_Element> PlaceTwo(double height)
    {
        TQ_List<API_Element> fills;
        fills.Insert(Rectangle(25, 10, 35, 20), -1);
        fills.Insert(Rectangle(100, 60, 140, 80), -1);
        // One dialog serves both fills, and its proposal of 1.001 comes from the first fill's rise
        // of 1 m; the second fill's rise of 4 m does not show in it.
        ExpectHeight(height, 1.001);
        BuildingCls building;
        // A function that returns a value cannot use ASSERT, so callers check the number of
        // buildings before they index the result.
        EXPECT_EQ(building.CreateFromFills(fills, terrain), 0);
        return Buildings();
    }
};

TEST_F(BuildingClsTest, LaterFillsTakeTheFirstHeightAboveTheirOwnGround)
{
    TQ_List<API_Element> fills;
    fills.Insert(Rectangle(25, 10, 35, 20), -1);
    fills.Insert(Rectangle(30, 40, 34, 50), -1);
    // The first fill's ground runs from 2.5 to 3.5: the dialog proposes the
    // rise and a millimetre.
    ExpectHeight(6.0, 1.001);
    BuildingCls building;
    ASSERT_EQ(building.CreateFromFills(fills, terrain), 0);
    // The confirmed height also becomes the default for the next building.
    EXPECT_EQ(gAppData->buildingSettings.buildingH, 6.0);

    const std::vector<API_Element> placed = Buildings();
    ASSERT_EQ(placed.size(), 2u);
    // The first top is 2.5 + 6 = 8.5. The second fill's ground starts at 3, and as its height was
    // not typed for that ground a millimetre is added: 3 + 6 + 0.001 = 9.001.
    const double tops[] = {8.5, 9.001};
    const API_Coord origins[] = {{25, 10}, {30, 40}};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const API_Element& b = placed[i];
        EXPECT_NEAR(ParamNumber(b, "ZZYZX"), tops[i], 1e-9);
        EXPECT_EQ(ParamNumber(b, "negative_level"), 0.0);
        // The height is stored as typed, without the ground or the millimetre; regeneration works
        // from it later.
        EXPECT_EQ(ParamNumber(b, "acca_palazzo"), 6.0);
        EXPECT_EQ(ParamNumber(b, "IDterrain"), 0.0);
        EXPECT_EQ(b.object.libPartIndex, gBuildingLibPartIndex);
        EXPECT_EQ(b.object.position.x, origins[i].x);
        EXPECT_EQ(b.object.position.y, origins[i].y);
        EXPECT_EQ(Name(b), "BUILDING");
        EXPECT_TRUE(LinkedToTerrain(b));
        ElementTag tag;
        ASSERT_TRUE(tag.Read(TagKind::Building, b));
        EXPECT_TRUE(GuidFromTQString(tag.terrainRef) == terrain.header.guid);
        // The footprint from the first corner, flat, closed and its end
        // marked.
        const std::vector<TQ_Coord3DLong> footprint = Footprint(b);
        // Four corners and the first one repeated to close the outline.
        ASSERT_EQ(footprint.size(), 5u);
        EXPECT_EQ(footprint[0].x, 0.0);
        EXPECT_EQ(footprint[0].y, 0.0);
        for (const TQ_Coord3DLong& p : footprint) EXPECT_EQ(p.z, 0.0);
        EXPECT_EQ(footprint.back().tag, -1);
    }
}

TEST_F(BuildingClsTest, CancelPlacesNothing)
{
    TQ_List<API_Element> fills;
    fills.Insert(Rectangle(25, 10, 35, 20), -1);
    fills.Insert(Rectangle(30, 40, 34, 50), -1);
    host.UI().ExpectDialog(kBuildingSettingsDialogId, [](sim::DialogDriver& d) {
        d.Type(kHeight, 20.0);
        d.Click(kCancel);
    });
    BuildingCls building;
    // Cancel is not an error: the call returns 0, so only the missing buildings and the unchanged
    // default show that nothing was done.
    EXPECT_EQ(building.CreateFromFills(fills, terrain), 0);
    EXPECT_TRUE(Buildings().empty());
    EXPECT_EQ(gAppData->buildingSettings.buildingH, 0.0);
}

// A dialog closed unconfirmed with its header's result flag set (ended by
// the host, not by Cancel, which clears it) goes on without the values the
// user typed; Cancel places nothing.
TEST_F(BuildingClsTest, AnUnconfirmedDialogWithItsResultFlagSetGoesOn)
{
    // The cancelled round runs first because the count below covers the whole host: a building
    // left by the flagged round would spoil its expected 0.
    for (const bool flagged : {false, true}) {
        SCOPED_TRACE(flagged);
        host.UI().ExpectDialog(kBuildingSettingsDialogId, [flagged](sim::DialogDriver& d) {
            d.Type(kHeight, 20.0);
            if (!flagged) {
                d.Click(kCancel);
                return;
            }
            // The dialog's user data is the call guard's wrapper, and the building's own data
            // hangs inside it, so both casts are needed in this order.
            const auto* guarded = reinterpret_cast<const GuardedDialog*>(d.State().userData);
            reinterpret_cast<BuildingDialogData*>(guarded->userData)->header.resultFlag = 1;
            // Ends the dialog without a click on OK or Cancel, so neither button's handling runs
            // and the flag set above survives.
            DGAbortModalDialog(d.State().id);
        });
        BuildingCls building;
        EXPECT_EQ(building.CreateFromFill(Rectangle(25, 10, 35, 20).header, terrain), 0);
        const std::vector<API_Element> placed = Buildings();
        ASSERT_EQ(placed.size(), flagged ? 1u : 0u);
        // The typed 20 reaches the defaults in neither round, although the flagged one does place
        // a building.
        EXPECT_EQ(gAppData->buildingSettings.buildingH, 0.0);
        EXPECT_TRUE(host.UI().Faults().empty());
    }
}

TEST_F(BuildingClsTest, ABuildingThatCannotBeLinkedIsNotLeftBehind)
{
    const API_Element fill = Rectangle(25, 10, 35, 20);
    ExpectHeight(6.0, 1.001);
    // By the time linking fails the object already exists, so the command has to delete it again
    // before it returns 43.
    host.Failures().FailNthCall("HostCreateSolidLink", 1, APIERR_GENERAL);
    BuildingCls building;
    EXPECT_EQ(building.CreateFromFill(fill.header, terrain), 43);
    EXPECT_TRUE(Buildings().empty());
    // The confirmed settings are the next defaults all the same.
    EXPECT_EQ(gAppData->buildingSettings.buildingH, 6.0);
}

TEST_F(BuildingClsTest, RegenerationLetsTheGroundRiseWinOverTheHeight)
{
    const std::vector<API_Element> placed = PlaceTwo(3.0);
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_NEAR(ParamNumber(placed[0], "ZZYZX"), 5.5, 1e-9);
    // The lowest ground is 10, giving 10 + 3 + 0.001. This top lies below the highest ground of
    // 14, which is the case regeneration has to lift.
    EXPECT_NEAR(ParamNumber(placed[1], "ZZYZX"), 13.001, 1e-9);

    BuildingCls building;
    ASSERT_EQ(RegenerateBuildingObject(building, placed[1]), 0);
    const API_Element regenerated = Reread(placed[1]);
    // The rise of 4 exceeds the stored height of 3, so the top becomes 10 + 4 + 0.001.
    EXPECT_NEAR(ParamNumber(regenerated, "ZZYZX"), 14.001, 1e-9);
    // Only the top is raised; the stored height stays 3.
    EXPECT_EQ(ParamNumber(regenerated, "acca_palazzo"), 3.0);
    EXPECT_TRUE(LinkedToTerrain(regenerated));
    // The outline keeps its place and takes the ground's heights.
    const std::vector<TQ_Coord3DLong> footprint = Footprint(regenerated);
    ASSERT_EQ(footprint.size(), 5u);
    const double xs[] = {0, 40, 40, 0, 0};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(footprint[i].x, xs[i]);
        // The footprint's x is relative to the object at x = 100 but its z is the absolute ground:
        // 10 at offset 0 and 14 at offset 40. When first placed, the footprint had z = 0
        // throughout.
        EXPECT_NEAR(footprint[i].z, 0.1 * (100 + xs[i]), 1e-9);
    }
    EXPECT_EQ(regenerated.object.position.x, 100.0);
}

TEST_F(BuildingClsTest, ARegenerationThatFailsLinksTheBuildingAgain)
{
    const std::vector<API_Element> placed = PlaceTwo(3.0);
    ASSERT_EQ(placed.size(), 2u);
    BuildingCls building;
    host.Failures().FailNthCall("HostChangeElementParameters", 1, APIERR_GENERAL);
    EXPECT_EQ(RegenerateBuildingObject(building, placed[1]), 43);
    // Regeneration must leave the link in place even when writing the parameters fails, or the
    // building would lose its connection to the terrain.
    EXPECT_TRUE(LinkedToTerrain(placed[1]));
    // The old top, not 14.001, shows that the failed attempt changed nothing.
    EXPECT_NEAR(ParamNumber(Reread(placed[1]), "ZZYZX"), 13.001, 1e-9);

    // A building whose link went missing is linked again.
    ASSERT_EQ(HostRemoveSolidLink(placed[0].header.guid, terrain.header.guid), NoError);
    EXPECT_EQ(RegenerateBuildingObject(building, placed[0]), 0);
    EXPECT_TRUE(LinkedToTerrain(placed[0]));
}

TEST_F(BuildingClsTest, EditingSeveralWritesOnlyWhatChangedAndKeepsEachName)
{
    std::vector<API_Element> placed = PlaceTwo(3.0);
    ASSERT_EQ(placed.size(), 2u);
    // The second building is renamed by hand.
    {
        API_ElementMemo memo;
        // The memo starts zeroed, is filled from the element, given the new text and written back,
        // so the element's other memo data goes along unchanged.
        std::memset(&memo, 0, sizeof memo);
        ASSERT_EQ(GetElementMemo(&memo, placed[1]), NoError);
        ASSERT_TRUE(SetMemoInfoText(memo, TQ_String("SCHOOL")));
        ASSERT_EQ(ChangeSingleElement(placed[1], &memo, nullptr), NoError);
        DisposeElementMemo(memo);
    }
    host.UI().ExpectDialog(kBuildingSettingsDialogId, [](sim::DialogDriver& d) {
        // Several buildings have no single ground to measure a height from, so the item is
        // disabled and shows 0. That 0 must not reach the buildings, which the tops and heights
        // below confirm.
        EXPECT_FALSE(d.Enabled(kHeight));
        EXPECT_EQ(d.Real(kHeight), 0.0);
        d.Pick(kMaterial, 7);
        d.Click(kOk);
    });
    TQ_List<API_Element> selected;
    // Read again so that the selection carries the new name SCHOOL rather than the copy made
    // before the renaming.
    for (const API_Element& b : placed) selected.Insert(Reread(b), -1);
    BuildingCls building;
    ASSERT_EQ(building.EditSelected(selected), 0);
    EXPECT_TRUE(building.noTerrainData);
    const double tops[] = {5.5, 13.001};
    const char* names[] = {"BUILDING", "SCHOOL"};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const API_Element b = Reread(placed[i]);
        EXPECT_EQ(ParamNumber(b, "mat_oggetto"), 7.0);
        EXPECT_NEAR(ParamNumber(b, "ZZYZX"), tops[i], 1e-9);
        EXPECT_EQ(ParamNumber(b, "acca_palazzo"), 3.0);
        // The name was not touched in the dialog, so each building keeps its own.
        EXPECT_EQ(Name(b), names[i]);
    }
}

TEST_F(BuildingClsTest, EditingOneShowsItsGroundAndSetsTheTopFromIt)
{
    const std::vector<API_Element> placed = PlaceTwo(3.0);
    ASSERT_EQ(placed.size(), 2u);
    // Ground 10 to 14 under the second: its stored top 13.001 is below the
    // ground's rise, so the dialog proposes 4.001.
    host.UI().ExpectDialog(kBuildingSettingsDialogId, [](sim::DialogDriver& d) {
        EXPECT_TRUE(d.Enabled(kHeight));
        EXPECT_NEAR(d.Real(kHeight), 4.001, 1e-9);
        d.Type(kHeight, 7.0);
        d.Type(kId, "TOWER");
        d.Click(kOk);
    });
    TQ_List<API_Element> selected;
    selected.Insert(Reread(placed[1]), -1);
    BuildingCls building;
    ASSERT_EQ(building.EditSelected(selected), 0);
    // With one building selected its ground is measured, and the results stay readable on the
    // object: lowest 10 and rise 4.
    EXPECT_EQ(building.lowestHeight, 10.0);
    EXPECT_NEAR(building.heightRange, 4.0, 1e-9);
    const API_Element b = Reread(placed[1]);
    // The typed 7 exceeds the rise of 4 and was entered for this ground, so the top is 10 + 7
    // without the extra millimetre.
    EXPECT_NEAR(ParamNumber(b, "ZZYZX"), 17.0, 1e-9);
    EXPECT_EQ(ParamNumber(b, "acca_palazzo"), 7.0);
    EXPECT_EQ(Name(b), "TOWER");
    // The building that was not selected keeps its name.
    EXPECT_EQ(Name(Reread(placed[0])), "BUILDING");
}

}  // namespace

}  // namespace LV_TEST_UNIT
