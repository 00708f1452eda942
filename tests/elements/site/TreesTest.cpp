// The branch generator on a bare parameter list of the tree part, and trees
// placed and edited through the tree command on a tilted square terrain
// (0, 0)-(10, 10), z = 100 + 0.1 x + 0.05 y, on a story at level 2.
#include "elements/site/Trees.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "APIOperations.h"
#include "DialogFixture.h"
#include "ElementDatabase.h"
#include "ElementFixture.h"
#include "HostFixture.h"
#include "MeshFixture.h"
#include "SimInput.h"
#include "SimInterface.h"
#include "SiteFixture.h"
#include "dialogs/framework/DialogFramework.h"
#include "foundation/TQ_ParamList.h"
#include "params/AppData.h"
#include "params/ElementTag.h"
#include "params/PlacedObjectParams.h"
#include "shell/ToolCommands.h"
#include "terrain/ElementAccess.h"
#include "terrain/HeightEngine.h"

namespace LV_TEST_UNIT {

namespace {

// Radians in a degree. The generator and the dialog take degrees while the parameter list holds
// radians, so an angle given as 30 is expected back as 30 * kD2R.
constexpr double kD2R = 0.017453292519943295;
constexpr double kPi = 3.141592653589793;

// The C library's classic 15-bit sequence, written out for the check.
struct Sequence {
    UInt32 state;
    double Next()
    {
        // The product wraps modulo 2^32, which the sequence relies on. From state 1 the new state
        // is 2745024; shifted right by 16 it gives 41, and 41 / 32768 is about 0.00125. The result
        // is at least 0 and below 1.
        state = state * 214013u + 2531011u;
        return double((state >> 16) & 0x7FFFu) / 32768.0;
    }
};

// Holds the default parameters of the tree part with a view bound to them, so the generator can be
// run without placing an object. Each test starts from seed 1, which is what makes the draws
// repeatable.
class TreesTest : public HostTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LoadAddonLibrary(host));
        part = LoadedObjectPart("VT_TREE");
        ASSERT_GT(part, 0);
        API_LibPartParams defaults{};
        ASSERT_EQ(HostGetLibPartParams(part, &defaults), NoError);
        // The fixture keeps this handle for the whole test and disposes of it in TearDown.
        params = defaults.params;
        list.Bind(params);
        SeedTreeRandom(1);
    }
    void TearDown() override
    {
        // The view is unbound before its parameters are disposed of. The leak check comes last,
        // when the list, the tree module's state and the height polygons have been dealt with.
        list.SetUnbound();
        HostDisposeLibPartParams(&params);
        gSettingsMode = 0;
        StopTrees();
        StartTrees();
        ReleaseHeightPolys();
        ExpectNoLeaks();
    }
    // In the branch arrays a row is one branch. The tests read ciclo and lunghezza in column 0,
    // but spostamento, alfa and beta in the column of the branch's level, where lower columns
    // repeat the ancestors' values.
    double Cell(const char* name, Int32 row, Int32 column)
    {
        return ParamListGetCell(list.paramList, name, row, column);
    }
    Int32 Rows(const char* name)
    {
        const Int32 index = list.FindParamIndex(TQ_String(name));
        return ParamListRecord(list.paramList, index)->dim1;
    }

    Int32 part = 0;
    API_AddParType** params = nullptr;
    BaseLP list;
};

TEST_F(TreesTest, TwoBranchesOnTwoLevelsMakeSevenRowsInDepthFirstOrder)
{
    // Two branches at the tip of each branch over two levels make 1 + 2 + 4 = 7 rows. Depth first
    // means that the leader's two children (rows 2 and 3) come before the second level-1 branch
    // (row 4).
    ASSERT_TRUE(FillTreeBranchArrays(list, 2, 2, 30.0));
    ASSERT_EQ(Rows("ciclo"), 7);
    const double levels[] = {0, 1, 2, 2, 1, 2, 2};
    for (Int32 row = 0; row < 7; ++row) EXPECT_EQ(Cell("ciclo", row, 0), levels[row]) << row;
    // Row 4 starts a second level-1 branch: nothing of a level-2 ancestor.
    for (const char* name : {"spostamento", "alfa", "beta"}) {
        EXPECT_EQ(Cell(name, 4, 2), 0.0) << name;
        // The leader's children record it in column 1.
        for (Int32 row : {2, 3}) EXPECT_EQ(Cell(name, row, 1), Cell(name, 1, 1)) << name;
    }
    // Every leader starts at its parent's tip and is two thirds as long.
    EXPECT_DOUBLE_EQ(Cell("spostamento", 1, 1), 1.0);
    EXPECT_DOUBLE_EQ(Cell("spostamento", 2, 2), Cell("lunghezza", 1, 0));
    // The trunk has length 1, so the leaders shrink to 2/3 and then to 2/3 * 2/3 = 4/9.
    EXPECT_DOUBLE_EQ(Cell("lunghezza", 1, 0), 2.0 / 3.0);
    EXPECT_DOUBLE_EQ(Cell("lunghezza", 2, 0), 4.0 / 9.0);
    EXPECT_DOUBLE_EQ(list.GetDoubleByName("angolo"), 30.0 * kD2R);
    EXPECT_DOUBLE_EQ(list.GetDoubleByName("enne_rami"), 2.0);
}

TEST_F(TreesTest, AFixedSeedGivesTheDrawsInTheirOrder)
{
    ASSERT_TRUE(FillTreeBranchArrays(list, 2, 2, 30.0));
    // Leader of level 1: azimuth, elevation; its leader: the same; its
    // second branch: offset, azimuth, elevation; then the second branch of
    // level 1.
    Sequence u{1};
    // Each Next() moves the state on, so these statements must keep the order in which the
    // generator draws; swapping two of them changes the expected values. The azimuth of a leader
    // runs from 350 to 370 degrees, here written in radians.
    const double a1 = 6.1086523819801535 + u.Next() * 0.3490658503988655;
    // The elevation strays up to 10 degrees either side of the 30 asked for.
    const double lo = 20.0 * kD2R, hi = 40.0 * kD2R;
    const double b1 = lo + (hi - lo) * u.Next();
    const double a2 = 6.1086523819801535 + u.Next() * 0.3490658503988655;
    const double b2 = lo + (hi - lo) * u.Next();
    const double L = 2.0 / 3.0;
    // A branch other than the leader leaves its parent somewhere between a third of the parent's
    // length and its tip. On a parent of 2/3 that is from 2/9 to 2/3; s4 below does the same on
    // the trunk, from 1/3 to 1.
    const double s3 = L / 3.0 + (L - L / 3.0) * u.Next();
    const double a3 = 170.0 * kD2R + (190.0 * kD2R - 170.0 * kD2R) * u.Next();
    const double b3 = lo + (hi - lo) * u.Next();
    const double s4 = 1.0 / 3.0 + (1.0 - 1.0 / 3.0) * u.Next();
    EXPECT_DOUBLE_EQ(Cell("alfa", 1, 1), a1);
    EXPECT_DOUBLE_EQ(Cell("beta", 1, 1), b1);
    EXPECT_DOUBLE_EQ(Cell("alfa", 2, 2), a2);
    EXPECT_DOUBLE_EQ(Cell("beta", 2, 2), b2);
    EXPECT_DOUBLE_EQ(Cell("spostamento", 3, 2), s3);
    EXPECT_DOUBLE_EQ(Cell("alfa", 3, 2), a3);
    EXPECT_DOUBLE_EQ(Cell("beta", 3, 2), b3);
    EXPECT_DOUBLE_EQ(Cell("spostamento", 4, 1), s4);
    // The leader's tip: straight up the trunk, then along (cos a cos b,
    // sin a cos b, sin b) for two thirds.
    const double tipZ = 1.0 + L * std::sin(b1);
    // A lower bound, since another branch may reach higher than this tip. The box is checked the
    // same way: row 0 holds the low end, no greater than the trunk's 0, and row 1 the high end.
    EXPECT_GE(list.GetDoubleByName("max_height"), tipZ - 1e-12);
    EXPECT_LE(Cell("XY_box", 0, 0), 0.0);
    EXPECT_GE(Cell("XY_box", 1, 0), L * std::cos(a1) * std::cos(b1) - 1e-12);
}

TEST_F(TreesTest, ANegativeAngleStandsTheFirstLevelInTiers)
{
    ASSERT_TRUE(FillTreeBranchArrays(list, 5, 2, -20.0));
    // Rows: trunk, leader (1) with 5 children, then each further level-1
    // branch with its 5.
    const double offsets[] = {1.0, 1.0 / 3.0, 0.5, 2.0 / 3.0, 5.0 / 6.0};
    // Above the lowest tier the lengths fall evenly with the offset: 16/64 at 1/3, 13/64 at 1/2,
    // 10/64 at 2/3, 7/64 at 5/6 and 4/64 at the top. The leader is the top one and comes first, so
    // both arrays start with it.
    const double lengths[] = {1.0 / 16.0, 0.25, 13.0 / 64.0, 5.0 / 32.0, 7.0 / 64.0};
    for (Int32 k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        // A level-1 branch takes its own row and five for its children, so they start at rows 1,
        // 7, 13, 19 and 25.
        const Int32 row = 1 + 6 * k;
        EXPECT_EQ(Cell("ciclo", row, 0), 1.0);
        EXPECT_NEAR(Cell("spostamento", row, 1), offsets[k], 1e-15);
        EXPECT_NEAR(Cell("lunghezza", row, 0), lengths[k], 1e-15);
        const double beta = Cell("beta", row, 1);
        // Ten degrees either side of -20; the children below mirror this range to 10 to 30.
        EXPECT_GE(beta, -30.0 * kD2R);
        EXPECT_LE(beta, -10.0 * kD2R);
        // Level 2: the leader straight on, the others at the opposite angle.
        EXPECT_EQ(Cell("beta", row + 1, 2), kPi / 2.0);
        EXPECT_DOUBLE_EQ(Cell("lunghezza", row + 1, 0), lengths[k] * 0.5);
        for (Int32 child = 2; child <= 5; ++child) {
            const double b = Cell("beta", row + child, 2);
            EXPECT_GE(b, 10.0 * kD2R);
            EXPECT_LE(b, 30.0 * kD2R);
        }
    }
    EXPECT_GE(list.GetDoubleByName("max_height"), 0.0);
}

TEST_F(TreesTest, OneBranchEachGivesAChainOfLeaders)
{
    ASSERT_TRUE(FillTreeBranchArrays(list, 1, 4, 45.0));
    ASSERT_EQ(Rows("ciclo"), 5);
    for (Int32 row = 1; row <= 4; ++row) {
        // With one branch a level the row number equals the level, so the same index serves as row
        // and column. An azimuth past a full turn is kept as it is, up to 370 degrees, and not
        // brought back to 10.
        const double a = Cell("alfa", row, row);
        EXPECT_GE(a, 350.0 * kD2R);
        EXPECT_LE(a, 370.0 * kD2R);
    }
}

TEST_F(TreesTest, CountsThatWouldNotEndOrDivideByZeroAreRefused)
{
    struct Case {
        Int32 n, c;
    };
    // Zero and negative counts are refused, and so are sizes that run away: 10 branches on 7
    // levels would need 11111111 rows.
    for (const Case& c : {Case{0, 2}, Case{3, 0}, Case{-1, 2}, Case{10, 7}, Case{5, 1000}}) {
        SCOPED_TRACE(std::to_string(c.n) + " " + std::to_string(c.c));
        EXPECT_FALSE(FillTreeBranchArrays(list, c.n, c.c, 30.0));
        EXPECT_EQ(Rows("ciclo"), 1);  // nothing written
    }
    // This check is stricter than the generator, which grows 2 by 2 in the first test. The number
    // of rows alone does not decide: 9 by 5 passes with 66430 rows while 3 by 6 fails with 1093.
    EXPECT_FALSE(TreeCountsUsable(2, 2));
    EXPECT_TRUE(TreeCountsUsable(9, 5));
    EXPECT_FALSE(TreeCountsUsable(3, 6));
}

class TreeCommandTest : public TreesTest {
protected:
    void SetUp() override
    {
        TreesTest::SetUp();
        host.Elements().SetStories(0, {2.0});
        MeshShape shape;
        // The four corners lie in one plane (101.5 = 101.0 + 100.5 - 100.0), so the height at a
        // point does not depend on which diagonal splits the square.
        shape.contours = {{{0, 0, 100.0}, {10, 0, 101.0}, {10, 10, 101.5}, {0, 10, 100.5}}};
        terrain = CreateMesh(shape);
        ASSERT_TRUE(sitefixture::TagAsTerrain(terrain));
    }
    static std::vector<API_Element> Trees()
    {
        std::vector<API_Element> found;
        const Int32 part = LoadedObjectPart("VT_TREE");
        for (const API_Element& e : ElementsOfType(API_ObjectID))
            if (e.object.libPartIndex == part) found.push_back(e);
        return found;
    }
    // The dialog's answers and the points are queued beforehand, because RunTreeCommand works
    // through them within one call. The cancel after the last point ends the input. Unless a test
    // gives its own actions, the dialog is confirmed as it opens.
    void Place(
        std::vector<API_Coord> points,
        std::function<void(sim::DialogDriver&)> dialog = [](sim::DialogDriver& d) {
            d.Click(ItemNamed(d, "ok"));
        })
    {
        host.UI().ExpectDialog(32564, std::move(dialog));
        for (const API_Coord& p : points) host.Input().QueuePoint({p.x, p.y, 0});
        host.Input().QueueCancel();
        AppData data;
        RunTreeCommand(data);
    }
    API_Element terrain;
};

TEST_F(TreeCommandTest, TreesInsideStandOnTheTerrainAndOthersAtTheToolsElevation)
{
    Place({{5, 5}, {10, 5}, {20, 20}});
    EXPECT_TRUE(host.UI().Alerts().empty());
    const std::vector<API_Element> trees = Trees();
    ASSERT_EQ(trees.size(), 3u);
    // The first use shows the part's defaults: 5 branches, 3 levels, 45 degrees.
    EXPECT_DOUBLE_EQ(ParamNumber(trees[0], "enne_rami"), 5.0);
    EXPECT_DOUBLE_EQ(ParamNumber(trees[0], "angolo"), 45.0 * kD2R);
    // (5, 5) in the triangle (0,0)-(10,0)-(10,10) or its neighbour: 100.75
    // above the terrain's story either way.
    EXPECT_NEAR(trees[0].object.level, 100.75, 1e-9);
    EXPECT_DOUBLE_EQ(trees[1].object.level, 0.0);  // on the outline
    EXPECT_DOUBLE_EQ(trees[2].object.level, 0.0);
    // Each tree its own hierarchy.
    EXPECT_NE(ParamNumber(trees[0], "max_height"), ParamNumber(trees[1], "max_height"));
}

TEST_F(TreeCommandTest, EditingWritesOnlyTheMarkedParametersAndRegrowsOnlyForGeometry)
{
    Place({{2, 2}, {4, 4}});
    std::vector<API_Element> trees = Trees();
    ASSERT_EQ(trees.size(), 2u);
    // The height serves as a fingerprint of the grown shape: a tree that draws new branches ends
    // up with another one, so an equal height means that it was left alone.
    const double heights[] = {ParamNumber(trees[0], "max_height"),
                              ParamNumber(trees[1], "max_height")};
    // Only the trunk diameter: no tree regrows.
    SelectElements(trees);
    host.UI().ExpectDialog(32564, [](sim::DialogDriver& d) {
        EXPECT_NE(d.State().title.find(""), std::string::npos);
        d.Type(ItemNamed(d, "diameter"), 0.55);
        d.Click(ItemNamed(d, "ok"));
    });
    AppData data;
    RunTreeCommand(data);
    EXPECT_TRUE(host.UI().Alerts().empty());
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_DOUBLE_EQ(ParamNumber(trees[i], "tronco"), 0.55);
        EXPECT_DOUBLE_EQ(ParamNumber(trees[i], "max_height"), heights[i]);
    }
    // The branch angle: both regrow, each its own way.
    host.UI().ExpectDialog(32564, [](sim::DialogDriver& d) {
        // The selection is not made again, so the second run edits the same two trees.
        d.Type(ItemNamed(d, "branch-angle"), 60.0);
        d.Click(ItemNamed(d, "ok"));
    });
    RunTreeCommand(data);
    EXPECT_DOUBLE_EQ(ParamNumber(trees[0], "angolo"), 60.0 * kD2R);
    EXPECT_DOUBLE_EQ(ParamNumber(trees[1], "angolo"), 60.0 * kD2R);
    EXPECT_NE(ParamNumber(trees[0], "max_height"), heights[0]);
    EXPECT_NE(ParamNumber(trees[0], "max_height"), ParamNumber(trees[1], "max_height"));
}

TEST_F(TreeCommandTest, ATreeWhoseCountsDifferFromTheLastDialogIsNotRegrownByOk)
{
    Place({{2, 2}});
    // The settings held from the last dialog name other counts than the tree.
    gTreeSettings->branches2 = 9;
    gTreeSettings->levels2 = 1;
    const API_Element tree = Trees().at(0);
    const double height = ParamNumber(tree, "max_height");
    SelectElements({tree});
    host.UI().ExpectDialog(32564, [](sim::DialogDriver& d) { d.Click(ItemNamed(d, "ok")); });
    AppData data;
    RunTreeCommand(data);
    EXPECT_DOUBLE_EQ(ParamNumber(tree, "max_height"), height);
    // The marks are global; each must be back at 0 after the command so that the next edit does
    // not inherit one.
    for (UInt8 mark : gTreeChangeMarks) EXPECT_EQ(mark, 0);
}

TEST_F(TreeCommandTest, ATreeWhoseParametersCannotBeChangedIsReported)
{
    Place({{2, 2}, {4, 4}});
    SelectElements(Trees());
    // Armed after the trees have been placed, so that it is the edit that meets the failure. The
    // first tree is refused, yet the second must still get its new height.
    host.Failures().FailNthCall("HostChangeElementParameters", 1, APIERR_GENERAL);
    host.UI().ExpectDialog(32564, [](sim::DialogDriver& d) {
        d.Type(ItemNamed(d, "height"), 12.0);
        d.Click(ItemNamed(d, "ok"));
    });
    AppData data;
    RunTreeCommand(data);
    ASSERT_EQ(host.UI().Alerts().size(), 1u);
    EXPECT_EQ(host.UI().Alerts()[0].largeText, "Error while modifying one or more objects.");
    EXPECT_DOUBLE_EQ(ParamNumber(Trees()[1], "ZZYZX"), 12.0);
}

}  // namespace

}  // namespace LV_TEST_UNIT
