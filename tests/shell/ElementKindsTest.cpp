// The kinds' table: each chain read from it has one row per step, a column
// that a way or a step calls for is filled, and the module's event chain
// runs the kinds' links and hooks in the order the operator engine relies
// on (its own test hands the engine a chain of its own).

#include "shell/ElementKinds.h"

#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string>

#include "elements/roads/SectionCls.h"
#include "elements/site/BasinCls.h"
#include "elements/site/BridgeCls.h"
#include "elements/site/BuildingCls.h"
#include "elements/site/ObstacleCls.h"
#include "elements/site/WallCls.h"
#include "shell/ElementEvents.h"
#include "surface/ColouredAreas.h"

namespace LV_TEST_UNIT {

namespace {

// One body checks three columns through a pointer to member. A zero means the row takes no part in
// that chain. Other values must be positive and unique within their column, though the same number
// may recur in another column.
TEST(ElementKindsTest, EveryStepColumnNamesEachStepOnce)
{
    for (Int32 ElementKindRow::*step :
         {&ElementKindRow::updateStep, &ElementKindRow::eventStep, &ElementKindRow::operatorStep}) {
        std::set<Int32> seen;
        for (Int32 i = 0; i < ElementKindRowCount(); ++i) {
            const Int32 value = ElementKindRows()[i].*step;
            if (value == 0) continue;
            EXPECT_GT(value, 0);
            EXPECT_TRUE(seen.insert(value).second) << "step " << value << " twice";
        }
        const ElementKindRow* rows[kMostElementKindRows];
        const Int32 count = ElementKindRowsInSteps(step, rows, kMostElementKindRows);
        // Stops the test on a mismatch, because the loop below reads rows up to count and the
        // array starts uninitialised.
        ASSERT_EQ(count, Int32(seen.size()));
        // Strictly rising, so rows come back sorted by step and not in table order; steps may
        // leave gaps, such as 1, 2, 5.
        for (Int32 i = 1; i < count; ++i) EXPECT_LT(rows[i - 1]->*step, rows[i]->*step);
    }
}

TEST(ElementKindsTest, RowsHaveWhatTheirStepsCall)
{
    std::set<std::string> parts;
    for (Int32 i = 0; i < ElementKindRowCount(); ++i) {
        const ElementKindRow& row = ElementKindRows()[i];
        SCOPED_TRACE(static_cast<Int32>(row.kind));
        if (row.updateWay != UpdateWay::None) {
            EXPECT_NE(row.update, nullptr);
            EXPECT_GT(row.updateStep, 0);
        }
        // Holds in both directions: an event step without a hook fails just as a hook without a
        // step does.
        EXPECT_EQ(row.eventStep > 0, row.eventHook != nullptr);
        // Checked one way only, since an operator step may stand without a hook, as the null links
        // in the chain test below show.
        if (row.operatorHook != nullptr) {
            EXPECT_GT(row.operatorStep, 0);
        }
        // Converted kinds are told apart by library part name, so two such rows may not share one.
        // The null check must abort first, because a std::string cannot be built from a null
        // pointer.
        if (row.convertIds) {
            ASSERT_NE(row.libPart, nullptr);
            EXPECT_TRUE(parts.insert(row.libPart).second) << row.libPart;
        }
    }
}

TEST(ElementKindsTest, ModuleEventChainRunsTheKindsInOrder)
{
    const ElementEventHooks& hooks = ModuleElementEventHooks();

    // A null hook is an expected value here: the link names its kind and has no handler of its
    // own.
    const OperatorLink links[] = {
        {TagKind::Road, nullptr},    {TagKind::RoadSection, HandleRoadSectionNotification},
        {TagKind::Railway, nullptr}, {TagKind::Ditch, nullptr},
        {TagKind::Digging, nullptr}, {TagKind::Kind19, nullptr},
        {TagKind::Sidewalk, nullptr}};
    // The counts must agree before the loop, which indexes the local array by the module's count.
    ASSERT_EQ(hooks.operatorLinkCount, Int32(std::size(links)));
    for (Int32 i = 0; i < hooks.operatorLinkCount; ++i) {
        EXPECT_EQ(hooks.operatorLinks[i].kind, links[i].kind) << i;
        EXPECT_EQ(hooks.operatorLinks[i].hook, links[i].hook) << i;
    }

    const EventHook kindHooks[] = {RefreshBuildingsOnEvent, RefreshBasinsOnEvent,
                                   PaintNotifyHandler,      RefreshWallsOnEvent,
                                   RefreshObstaclesOnEvent, RefreshBridgesOnEvent};
    ASSERT_EQ(hooks.kindHookCount, Int32(std::size(kindHooks)));
    for (Int32 i = 0; i < hooks.kindHookCount; ++i)
        EXPECT_EQ(hooks.kindHooks[i], kindHooks[i]) << i;

    // Markers, slope ranges and curbs are left alone by the element events;
    // terrain outlines too.
    std::set<std::pair<Int32, Int32>> own;
    // Host type and kind are paired, because a kind counts as owned only together with the host
    // element type that carries it.
    for (Int32 i = 0; i < hooks.ownKindCount; ++i)
        own.insert({hooks.ownKinds[i].hostType, static_cast<Int32>(hooks.ownKinds[i].kind)});
    for (const TagKind kind : {TagKind::Marker, TagKind::MarkerPoint, TagKind::SlopeRange,
                               TagKind::Curb, TagKind::RoadSection})
        EXPECT_EQ(own.count({API_ObjectID, static_cast<Int32>(kind)}), 0u);
    EXPECT_EQ(own.count({API_HatchID, static_cast<Int32>(TagKind::TerrainOutline)}), 0u);
    // The positive cases show that the set was really filled, so the zero counts above mean
    // something.
    EXPECT_EQ(own.count({API_MeshID, static_cast<Int32>(TagKind::TerrainMesh)}), 1u);
    EXPECT_EQ(own.count({API_HotspotID, static_cast<Int32>(TagKind::TerrainPoint)}), 1u);
}

}  // namespace

}  // namespace LV_TEST_UNIT
