// Basins: the outline chosen from the builder's polygons, and basins placed
// and regenerated on a square terrain 100 m wide at 10 m with pits at 0 m,
// whose builder draws the areas below the level (the host's 2D symbol).

#include "elements/site/BasinCls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "API3D.h"
#include "APIErrors.h"
#include "APIOperations.h"
#include "DialogFixture.h"
#include "ElementDatabase.h"
#include "ElementFixture.h"
#include "FileSystem.h"
#include "HostFixture.h"
#include "MeshFixture.h"
#include "SimInput.h"
#include "SimInterface.h"
#include "SimLibraries.h"
#include "SiteFixture.h"
#include "dialogs/settings/BasinSettingsDialog.h"
#include "foundation/ErrorAlert.h"
#include "params/AppData.h"
#include "params/ArrayTransfers.h"
#include "params/ElementLPs.h"
#include "params/ElementTag.h"
#include "params/PlacedObjectParams.h"
#include "terrain/ElementAccess.h"

namespace LV_TEST_UNIT {

namespace {

using Ring = std::vector<API_Coord>;

// Runs counterclockwise from the lower left corner when x0 < x1 and y0 < y1. The first vertex is
// not repeated; AddPolygon and Tagged add the closing one themselves.
Ring Square(double x0, double y0, double x1, double y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// A hole runs clockwise, as the builder draws it.
Ring Hole(double x0, double y0, double x1, double y1)
{
    return {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
}

// A polygon as the builder draws it: each ring closed on its first vertex,
// numbered from 1; context 1 inside a fill.
void AddPolygon(ExplodeCollector& c, const std::vector<Ring>& rings,
                Int32 context = TQ_ExplodeContext_HatchBorder)
{
    TQ_Explode_Poly record{};
    record.kind = TQ_ExplodeKind_Polygon;
    record.context = context;
    // Both starts are taken before anything is inserted, so they name the slots about to be
    // filled, also when the collector already holds other polygons.
    record.firstCoord = c.polyCoords.Count();
    record.firstEnd = c.polyEnds.Count();
    // A filler in the first slot makes the vertices count from 1. The matching 0 in polyEnds lets
    // every ring, the first included, start one after the previous end.
    c.polyCoords.Insert(API_Coord{0, 0}, -1);
    c.polyEnds.Insert(0, -1);
    Int32 n = 0;
    for (const Ring& ring : rings) {
        // Running to ring.size() inclusive and wrapping the index repeats the first vertex at the
        // end.
        for (size_t i = 0; i <= ring.size(); ++i) c.polyCoords.Insert(ring[i % ring.size()], -1);
        n += Int32(ring.size()) + 1;
        // The ends are running totals. A square with a square hole gives 0, 5, 10 in polyEnds, and
        // nCoords is 10 without the filler.
        c.polyEnds.Insert(n, -1);
    }
    record.prim.nCoords = n;
    record.prim.nSubPolys = Int32(rings.size());
    c.polyList.Insert(record, -1);
}

// The contours of a tagged outline, each ending on its -1 vertex.
std::vector<Ring> Contours(const TQ_List<TQ_CoordLong>& outline)
{
    // Starts with one ring, and opens another only if vertices follow the -1, so a closed last
    // contour leaves no empty ring behind. An empty outline still gives one ring, without
    // vertices.
    std::vector<Ring> rings(1);
    for (Int32 i = 0; i < outline.Count(); ++i) {
        rings.back().push_back({outline[i].x, outline[i].y});
        if (outline[i].tag == -1 && i + 1 < outline.Count()) rings.emplace_back();
    }
    return rings;
}

// Outer areas minus holes (a hole's ring runs the other way).
double NetArea(const TQ_List<TQ_CoordLong>& outline)
{
    // Sums the signed shoelace areas of the contours, so a hole takes itself off: a 10 x 10 square
    // with a 2 x 2 hole gives 100 - 4 = 96. The repeated closing vertex adds a term of zero. The
    // absolute value comes last, so the direction of the outline as a whole does not matter.
    double total = 0.0;
    for (const Ring& ring : Contours(outline)) {
        double signedArea = 0.0;
        for (size_t i = 0; i < ring.size(); ++i) {
            const API_Coord& p = ring[i];
            const API_Coord& q = ring[(i + 1) % ring.size()];
            signedArea += p.x * q.y - q.x * p.y;
        }
        total += signedArea / 2.0;
    }
    return std::fabs(total);
}

// Builds an outline in the form that Contours splits: tag 0 on each vertex and -1 on the repeated
// first one. A square becomes five entries.
TQ_List<TQ_CoordLong> Tagged(const Ring& ring)
{
    TQ_List<TQ_CoordLong> list;
    for (size_t i = 0; i <= ring.size(); ++i)
        list.Insert({ring[i % ring.size()].x, ring[i % ring.size()].y, i == ring.size() ? -1 : 0},
                    -1);
    return list;
}

// These tests fill the collector by hand and need no terrain or placed basin, only the add-on's
// library.
class BasinOutlineTest : public HostTest {
protected:
    void SetUp() override { ASSERT_TRUE(LoadAddonLibrary(host)); }
};

TEST_F(BasinOutlineTest, FillPolygonsAloneAreKeptInTheirOrder)
{
    // Of the four polygons, the second and the fourth have the context of a fill border. After the
    // filter, index 1 is therefore the square at x = 6 with its hole.
    ExplodeCollector c;
    AddPolygon(c, {Square(0, 0, 1, 1)}, TQ_ExplodeContext_None);
    AddPolygon(c, {Square(2, 0, 3, 1)});
    AddPolygon(c, {Square(4, 0, 5, 1)}, TQ_ExplodeContext_HatchLines);
    AddPolygon(c, {Square(6, 0, 7, 1), Hole(6.2, 0.2, 6.8, 0.8)});
    KeepFillPolygons(c);
    ASSERT_EQ(c.polyList.Count(), 2);
    TQ_List<TQ_CoordLong> out;
    ASSERT_TRUE(ExplodedPolygonToCoordLongs(1, c, out));
    // Two rings of four corners, each with its closing vertex, make 10, and the contours end at
    // indices 4 and 9.
    ASSERT_EQ(out.Count(), 10);
    EXPECT_EQ(out[0].x, 6.0);
    EXPECT_EQ(out[4].tag, -1);
    EXPECT_EQ(out[9].tag, -1);
    TQ_List<TQ_CoordLong> outer, all;
    ASSERT_TRUE(ExplodedPolygonContours(1, c, outer, all));
    EXPECT_EQ(outer.Count(), 5);
    EXPECT_EQ(all.Count(), 10);
    // In the list of all contours the last vertex is tagged 0, unlike the same vertex in the
    // outline above, so the two lists are not interchangeable.
    EXPECT_EQ(all[9].tag, 0);
}

TEST_F(BasinOutlineTest, TheNearestPolygonAndWhatTouchesItMakeTheOutline)
{
    struct Case {
        const char* what;
        std::vector<std::vector<Ring>> polygons;
        API_Coord point;
        size_t contours;
        double area;
        double minX;  // of the outline
    };
    // The areas follow from the squares. The island's 10 x 10 is not added to 100 x 100 - 20 x 20
    // = 9600. In the last case the gap is 4e-10 - 1e-10 = 3e-10, below 1e-9, so the two squares
    // become one contour of 200. In the third case the square at x = 40 touches nothing and is
    // left out.
    const Case cases[] = {
        {"one polygon, whatever the point",
         {{Square(0, 0, 10, 10), Hole(4, 4, 6, 6)}},
         {500, 500},
         2,
         96,
         0},
        {"two lakes, the point on the second",
         {{Square(0, 0, 10, 10)}, {Square(20, 0, 30, 10)}},
         {25, 0},
         1,
         100,
         20},
        {"a polygon touching at a vertex joins",
         {{Square(0, 0, 10, 10)}, {Square(10, 10, 20, 20)}, {Square(40, 0, 50, 10)}},
         {5, -1},
         0,  // one or two contours, as the union meets at a point
         200,
         0},
        {"an island in a hole stays out",
         {{Square(0, 0, 100, 100), Hole(40, 40, 60, 60)}, {Square(45, 45, 55, 55)}},
         {0, 50},
         2,
         9600,
         0},
        {"vertices below 1e-9 apart meet",
         {{Square(0, 0, 10 + 1e-10, 10)}, {Square(10 + 4e-10, 0, 20, 10)}},
         {5, 0},
         1,
         200,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExplodeCollector collector;
        for (const auto& polygon : c.polygons) AddPolygon(collector, polygon);
        Basin::BasinCls basin;
        // ComputeOutline chooses by this point, so it has to be set before the call.
        basin.inputPoint = {c.point.x, c.point.y, 0};
        TQ_List<TQ_CoordLong> out;
        ASSERT_TRUE(basin.ComputeOutline(collector, out));
        const std::vector<Ring> rings = Contours(out);
        if (c.contours != 0) {
            EXPECT_EQ(rings.size(), c.contours);
        }
        EXPECT_NEAR(NetArea(out), c.area, 1e-6);
        // Starts above any coordinate used here, so an outline without vertices fails the
        // comparison.
        double minX = 1e300;
        for (Int32 i = 0; i < out.Count(); ++i) minX = std::min(minX, out[i].x);
        EXPECT_NEAR(minX, c.minX, 1e-6);
        EXPECT_EQ(out[out.Count() - 1].tag, -1);
    }
}

TEST_F(BasinOutlineTest, NoPolygonOrNoFootGivesNoOutline)
{
    Basin::BasinCls basin;
    TQ_List<TQ_CoordLong> out;
    ExplodeCollector empty;
    EXPECT_FALSE(basin.ComputeOutline(empty, out));
    // Beyond the end of every edge: no perpendicular foot falls on one.
    ExplodeCollector two;
    AddPolygon(two, {Square(0, 0, 10, 10)});
    AddPolygon(two, {Square(20, 0, 30, 10)});
    // Both coordinates lie outside the ranges of all edges: x within 0-10 or 20-30, y within 0-10.
    // Every perpendicular foot therefore falls beyond the end of its edge.
    basin.inputPoint = {100, 100, 0};
    EXPECT_FALSE(basin.ComputeOutline(two, out));
    EXPECT_EQ(out.Count(), 0);
}

TEST_F(BasinOutlineTest, RegenerationTakesTheFirstPolygonThatStillMeetsTheOldOutline)
{
    // The numbers beside the rings below give how each stands to this one. Those marked 1 and 0
    // qualify, while 2 and -1 do not.
    const Ring old = Square(10, 10, 20, 20);
    const Ring around = Square(0, 0, 100, 100);    // holds the old outline: class 2
    const Ring apart = Square(200, 0, 210, 10);    // -1
    const Ring inside = Square(12, 12, 18, 18);    // 1
    const Ring crossing = Square(15, 15, 25, 25);  // 0
    struct Case {
        const char* what;
        std::vector<Ring> polygons;
        bool found;
        double minX;
    };
    // Order decides, not the better fit: with the crossing ring before the inside one, the outline
    // starts at x = 15. When nothing qualifies, the old outline stays and its smallest x is still
    // 10.
    const Case cases[] = {
        {"inside after two that do not qualify", {around, apart, inside}, true, 12},
        {"the first of crossing and inside", {crossing, inside}, true, 15},
        {"only enclosing or apart", {around, apart}, false, 10},
        {"the same outline again", {apart, old}, true, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExplodeCollector collector;
        for (const Ring& ring : c.polygons) AddPolygon(collector, {ring});
        Basin::BasinCls basin;
        // The outline goes in as the old one and comes out as the chosen one, so each case starts
        // from a new copy.
        TQ_List<TQ_CoordLong> outline = Tagged(old);
        EXPECT_EQ(basin.PickRegeneratedOutline(collector, outline), c.found);
        double minX = 1e300;
        for (Int32 i = 0; i < outline.Count(); ++i) minX = std::min(minX, outline[i].x);
        EXPECT_EQ(minX, c.minX);
    }
}

// Basins placed and regenerated through the host.

struct Pit {
    double x, y;
    double z = 0.0;
};

// Each test starts from its own terrain and the default settings, places basins with Create and
// reads the results back from the host. Since Create types the same name for every basin, they are
// told apart by position and height.
class BasinClsTest : public HostTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LoadAddonLibrary(host));
        ASSERT_TRUE(AddEmbeddedLibrary(host, "readme.txt", "embedded"));
        // The settings are global and the dialogs write into them, so without this a name or pen
        // confirmed in one test would show up in the next.
        gAppData->basinSettings.SetDefaults();
    }
    // This mode is global as well and must not carry over into other tests.
    void TearDown() override { gSettingsMode = 0; }

    // 100 m square at 10 m, each pit a level point (at 0 m unless given).
    API_Element Terrain(const std::vector<Pit>& pits, double level = 0.0)
    {
        MeshShape shape;
        // The leading :: picks the mesh fixture's Square, which takes a height; the one in this
        // namespace would hide it.
        shape.contours = {::Square(0, 0, 100, 100, 10.0)};
        for (const Pit& pit : pits) shape.levelLines.push_back({{pit.x, pit.y, pit.z}});
        shape.level = level;
        API_Element mesh = CreateMesh(shape);
        // Expected, not asserted, because a function that returns a value cannot use the fatal
        // form.
        EXPECT_EQ(mesh.header.type, API_MeshID);
        EXPECT_TRUE(sitefixture::TagAsTerrain(mesh));
        return mesh;
    }

    // The dialog handler and the clicks are queued before the command runs and are used up in
    // order. More than one click is needed only when the first ones are refused. The command's
    // result is passed on for the caller to judge.
    Int32 Create(const API_Element& terrain, std::vector<API_Coord> clicks)
    {
        host.UI().ExpectDialog(kBasinSettingsDialogId, [](sim::DialogDriver& d) {
            d.Type(ItemNamed(d, "id"), "POND");
            d.Click(ItemNamed(d, "ok"));
        });
        for (const API_Coord& p : clicks) host.Input().QueuePoint({p.x, p.y, 0});
        Basin::BasinCls basin;
        return basin.CreateOnTerrain(terrain);
    }

    static std::vector<API_Element> ObjectsOf(const char* part)
    {
        return sitefixture::OfPart(part);
    }

    // The stored outline in the plan.
    static TQ_List<TQ_CoordLong> PlanOutline(const API_Element& basin)
    {
        TQ_List<TQ_CoordLong> list;
        sitefixture::ReadParams<BasinLP>(
            basin, [&](BasinLP& view) { EXPECT_TRUE(TransferBasinArray(view, list, 0)); });
        // The stored vertices are relative to the object's position, so moving the basin shifts
        // this outline too. Adding the position alone is enough as long as the object is not
        // rotated.
        for (Int32 i = 0; i < list.Count(); ++i) {
            list[i].x += basin.object.position.x;
            list[i].y += basin.object.position.y;
        }
        return list;
    }

    // Links that cannot be read count as not linked, so the tests fail in that case rather than
    // pass.
    static bool Linked(const API_Element& object, const API_Element& terrain)
    {
        GS::Array<API_Guid> linked;
        if (HostGetSolidLinkedElements(object.header.guid, &linked) != NoError) return false;
        for (UInt32 i = 0; i < linked.GetSize(); ++i)
            if (linked[i] == terrain.header.guid) return true;
        return false;
    }

    // Changes the stored parameters without touching the outline, so the basin keeps its old shape
    // until it is regenerated.
    static void SetLevel(const API_Element& basin, double level)
    {
        API_ElementMemo memo;
        std::memset(&memo, 0, sizeof memo);
        ASSERT_EQ(GetElementMemo(&memo, basin), NoError);
        BasinLP view;
        view.Bind(memo.params);
        // A variable of its own, passed in the same way as the level. Both values are set before
        // the one write below, so the basin does not pass through a state with only one of them
        // changed.
        double zero = 0.0;
        ASSERT_TRUE(view.AccessDouble(level, 2, 1) && view.AccessDouble(zero, 46, 1));
        // Unbound before the memo is written and disposed, so the view does not outlast the handle
        // it works on.
        view.SetUnbound();
        ASSERT_EQ(ChangeElementParameters(basin, &memo), NoError);
        DisposeElementMemo(memo);
    }

    // As the user drags it, outside any command of the add-on.
    static void Move(const API_Element& basin, double dx, double dy)
    {
        API_Element moved = basin;
        moved.object.position.x += dx;
        moved.object.position.y += dy;
        API_Element mask;
        // The mask starts at zero, meaning no field is changed. Setting the bytes of position
        // alone makes the host take x and y from the copy and leave everything else as stored.
        std::memset(&mask, 0, sizeof mask);
        std::memset(&mask.object.position, 0xFF, sizeof mask.object.position);
        ASSERT_EQ(HostChangeElement(&moved, &mask, nullptr, 0, true), NoError);
    }

    static double MinX(const TQ_List<TQ_CoordLong>& outline)
    {
        double minX = 1e300;
        for (Int32 i = 0; i < outline.Count(); ++i) minX = std::min(minX, outline[i].x);
        return minX;
    }

    size_t UndoSteps() { return host.Elements().UndoStepNames().size(); }
};

TEST_F(BasinClsTest, ThePondFillsThePitUpToTheHeightAtThePoint)
{
    struct Case {
        const char* what;
        double meshLevel;
        double partHeight, negativeLevel;
    };
    // At (50, 60) the terrain stands at a fifth of its way up from the pit:
    // the pond is the square 40-60 round it.
    const Case cases[] = {{"above 0", 0.0, 2.0, 0.0}, {"below 0", -20.0, 0.0, -18.0}};
    // The pit is 10 m deep over the 50 m to the edge, so 10 m from the centre the terrain stands
    // 10 x 10 / 50 = 2 m above the pit. With the mesh at -20 that is -18. A level above 0 goes
    // into the one parameter and a level below 0 into the other, and the unused one is 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const API_Element terrain = Terrain({{50, 50}}, c.meshLevel);
        host.Log().Keep(true);
        // A click outside the terrain is refused until one lies inside.
        ASSERT_EQ(Create(terrain, {{150, 50}, {50, 60}}), 0);
        EXPECT_EQ(TakeAlertTexts(host),
                  std::vector<std::string>{"Click on a point inside the terrain selected."});
        const std::vector<API_Element> basins = ObjectsOf("LV_BASIN");
        ASSERT_EQ(basins.size(), 1u);
        // The builder is only a helper for finding the areas and has to be gone once the basin
        // stands.
        EXPECT_TRUE(ObjectsOf("LV_BasinBuilder").empty());
        EXPECT_NEAR(ParamNumber(basins[0], "ZZYZX"), c.partHeight, 1e-9);
        EXPECT_NEAR(ParamNumber(basins[0], "negative_level"), c.negativeLevel, 1e-9);
        EXPECT_EQ(GetElementInfoString(basins[0]).ToUniString().ToUtf8(), "POND");
        EXPECT_EQ(gAppData->basinSettings.name.ToUniString().ToUtf8(), "POND");
        const TQ_List<TQ_CoordLong> outline = PlanOutline(basins[0]);
        EXPECT_NEAR(NetArea(outline), 400.0, 1e-6);
        // Each vertex must be 10 m from the centre in both directions, which only the corners of
        // the square 40-60 are. Together with the area of 400 this fixes the shape.
        for (Int32 i = 0; i < outline.Count(); ++i) {
            EXPECT_NEAR(std::fabs(outline[i].x - 50.0), 10.0, 1e-6);
            EXPECT_NEAR(std::fabs(outline[i].y - 50.0), 10.0, 1e-6);
        }
        ElementTag tag;
        ASSERT_TRUE(tag.Read(TagKind::Basin, basins[0]));
        EXPECT_EQ(GuidFromTQString(tag.terrainRef), terrain.header.guid);
        EXPECT_TRUE(Linked(basins[0], terrain));
        // Both elements go, so that the next case again finds exactly one basin.
        GS::Array<API_Guid> all;
        all.Push(basins[0].header.guid);
        all.Push(terrain.header.guid);
        HostDeleteElements(all);
    }
}

TEST_F(BasinClsTest, WithoutAnAreaBelowTheLevelNothingIsLeft)
{
    const API_Element flat = Terrain({});
    // Counted after the terrain is made, so that its own steps do not enter the comparison.
    const size_t steps = UndoSteps();
    // Without pits the whole terrain lies at 10 m, the height at the clicked point, and no part of
    // it is below the level.
    EXPECT_EQ(Create(flat, {{50, 50}}), TQ_ErrObject);
    EXPECT_TRUE(ObjectsOf("LV_BasinBuilder").empty());
    EXPECT_TRUE(ObjectsOf("LV_BASIN").empty());
    EXPECT_EQ(UndoSteps(), steps);
    // The defaults confirmed stay.
    EXPECT_EQ(gAppData->basinSettings.name.ToUniString().ToUtf8(), "POND");
}

TEST_F(BasinClsTest, OneUndoTakesBackACreationOrAnUpdateWhole)
{
    const API_Element terrain = Terrain({{50, 50}});
    const size_t steps = UndoSteps();
    ASSERT_EQ(Create(terrain, {{50, 60}}), 0);
    // Placing the builder, removing it and placing the basin must come out as a single step.
    EXPECT_EQ(UndoSteps(), steps + 1);
    ASSERT_TRUE(host.Elements().UndoLastStep());
    EXPECT_TRUE(ObjectsOf("LV_BASIN").empty());
    EXPECT_TRUE(ObjectsOf("LV_BasinBuilder").empty());
    // Redo must bring back the basin alone and not the builder that was used in between.
    ASSERT_TRUE(host.Elements().RedoLastStep());
    ASSERT_EQ(ObjectsOf("LV_BASIN").size(), 1u);
    EXPECT_TRUE(ObjectsOf("LV_BasinBuilder").empty());

    Move(ObjectsOf("LV_BASIN")[0], 5, 0);
    // The outline began at 40 and was moved by 5.
    EXPECT_EQ(MinX(PlanOutline(ObjectsOf("LV_BASIN")[0])), 45.0);
    Basin::BasinCls basin;
    ASSERT_EQ(RegenerateBasinObject(basin, ObjectsOf("LV_BASIN")[0]), 0);
    // One step for the creation and one for the update. The move in between adds none to the
    // count.
    EXPECT_EQ(UndoSteps(), steps + 2);
    ASSERT_TRUE(host.Elements().UndoLastStep());
    ASSERT_EQ(ObjectsOf("LV_BASIN").size(), 1u);
    EXPECT_TRUE(ObjectsOf("LV_BasinBuilder").empty());
    // Undo returns to the state just before the update, with the basin at the place it was moved
    // to, and not to the 40 it was created at.
    EXPECT_EQ(MinX(PlanOutline(ObjectsOf("LV_BASIN")[0])), 45.0);
}

TEST_F(BasinClsTest, AMovedBasinIsUpdatedWhereItStandsOrKeptThere)
{
    struct Case {
        const char* what;
        double dx;
        Int32 result;
        double minX;  // of the outline afterwards
    };
    // 5 m off, the basin still meets its pit's area and is built round it
    // again; 35 m off, the one area lies apart from it.
    const Case cases[] = {{"5 m", 5.0, 0, 40.0}, {"35 m", 35.0, TQ_ErrObject, 75.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const API_Element terrain = Terrain({{50, 50}});
        ASSERT_EQ(Create(terrain, {{50, 60}}), 0);
        Move(ObjectsOf("LV_BASIN")[0], c.dx, 0);
        // Taken after the move, so that only what the update adds is counted.
        const size_t steps = UndoSteps();
        Basin::BasinCls basin;
        EXPECT_EQ(RegenerateBasinObject(basin, ObjectsOf("LV_BASIN")[0]), c.result);
        const std::vector<API_Element> basins = ObjectsOf("LV_BASIN");
        ASSERT_EQ(basins.size(), 1u);
        EXPECT_TRUE(ObjectsOf("LV_BasinBuilder").empty());
        // Holds for both cases: a refused update must leave the basin linked to its terrain as
        // well.
        EXPECT_TRUE(Linked(basins[0], terrain));
        const TQ_List<TQ_CoordLong> outline = PlanOutline(basins[0]);
        EXPECT_NEAR(MinX(outline), c.minX, 1e-6);
        EXPECT_NEAR(NetArea(outline), 400.0, 1e-6);
        // A successful update adds one step and a refused one adds none, so the user has nothing
        // empty to undo.
        EXPECT_EQ(UndoSteps(), steps + (c.result == 0 ? 1 : 0));
        GS::Array<API_Guid> all;
        all.Push(basins[0].header.guid);
        all.Push(terrain.header.guid);
        HostDeleteElements(all);
    }
}

TEST_F(BasinClsTest, RegenerationFollowsTheAreaThatStillMeetsTheBasin)
{
    struct Case {
        const char* what;
        std::vector<Pit> pits;
        double level;  // 0: half the level it was made at
        Int32 result;
        double area;  // of the outline afterwards; 0: smaller than before
    };
    // At level 5, halfway up the 10 m, the area reaches 25 m from the centre each way, which gives
    // 50 x 50 = 2500. At -5 the level lies under the pit's 0 m and no area is left. In these rows
    // the old area is 400, from the creation at 2 m.
    const Case cases[] = {
        // The level drops below every point: the builder draws nothing, and
        // the basin stays as it was.
        {"no area", {{50, 50}}, -5.0, TQ_ErrObject, 400.0},
        {"one area", {{50, 50}}, 5.0, 0, 2500.0},
        // A ridge at 10 m keeps the two pits apart; the lower level leaves
        // an area inside the old one.
        {"the area of its own pit among two", {{25, 50}, {50, 50, 10.0}, {75, 50}}, 0.0, 0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const API_Element terrain = Terrain(c.pits);
        // With two pits the click goes 2 m beside the left one, so the basin belongs to that pit
        // and the right one is the area to be left alone.
        const API_Coord click = c.pits.size() == 1 ? API_Coord{50, 60} : API_Coord{25, 52};
        ASSERT_EQ(Create(terrain, {click}), 0);
        std::vector<API_Element> basins = ObjectsOf("LV_BASIN");
        ASSERT_EQ(basins.size(), 1u);
        const double before = NetArea(PlanOutline(basins[0]));
        // A level of 0 in the table stands for half of what the basin was made at, as the height
        // that the click gives between the pits is not written out here.
        SetLevel(basins[0], c.level != 0.0 ? c.level : ParamNumber(basins[0], "ZZYZX") / 2.0);
        basins = ObjectsOf("LV_BASIN");
        Basin::BasinCls basin;
        EXPECT_EQ(RegenerateBasinObject(basin, basins[0]), c.result);
        basins = ObjectsOf("LV_BASIN");
        ASSERT_EQ(basins.size(), 1u);
        EXPECT_TRUE(ObjectsOf("LV_BasinBuilder").empty());
        EXPECT_TRUE(Linked(basins[0], terrain));
        const TQ_List<TQ_CoordLong> outline = PlanOutline(basins[0]);
        // For two pits no exact area is given. The outline has to shrink and stay left of the
        // ridge at x = 50, which shows that the right pit was not taken.
        if (c.area > 0) {
            EXPECT_NEAR(NetArea(outline), c.area, 1e-6);
        } else {
            EXPECT_LT(NetArea(outline), before);
            for (Int32 i = 0; i < outline.Count(); ++i) EXPECT_LT(outline[i].x, 50.0);
        }
        GS::Array<API_Guid> all;
        all.Push(basins[0].header.guid);
        all.Push(terrain.header.guid);
        HostDeleteElements(all);
    }
}

TEST_F(BasinClsTest, AFailedRegenerationLeavesTheBasinLinked)
{
    const API_Element terrain = Terrain({{50, 50}});
    ASSERT_EQ(Create(terrain, {{50, 60}}), 0);
    std::vector<API_Element> basins = ObjectsOf("LV_BASIN");
    ASSERT_EQ(basins.size(), 1u);
    SetLevel(basins[0], 5.0);
    // Armed after SetLevel, which writes parameters itself, so that the failure falls into the
    // regeneration.
    host.Failures().FailNthCall("HostChangeElementParameters", 1, APIERR_GENERAL);
    Basin::BasinCls basin;
    EXPECT_EQ(RegenerateBasinObject(basin, ObjectsOf("LV_BASIN")[0]), TQ_ErrObject);
    EXPECT_TRUE(Linked(ObjectsOf("LV_BASIN")[0], terrain));
    // At level 5 a finished update would give 2500, so 400 shows that the old outline is still in
    // place.
    EXPECT_NEAR(NetArea(PlanOutline(ObjectsOf("LV_BASIN")[0])), 400.0, 1e-6);
}

TEST_F(BasinClsTest, EditingWritesOnlyTheChangedFieldsIntoEveryBasin)
{
    const API_Element terrain = Terrain({{25, 50}, {50, 50, 10.0}, {75, 50}});
    ASSERT_EQ(Create(terrain, {{25, 52}}), 0);
    // The second click is 5 m from its pit and the first only 2 m, so the two basins get different
    // levels.
    ASSERT_EQ(Create(terrain, {{75, 55}}), 0);
    std::vector<API_Element> basins = ObjectsOf("LV_BASIN");
    ASSERT_EQ(basins.size(), 2u);
    const double levels[] = {ParamNumber(basins[0], "ZZYZX"), ParamNumber(basins[1], "ZZYZX")};
    // Without this difference, a level copied from one basin into the other would go unnoticed.
    EXPECT_NE(levels[0], levels[1]);
    struct Case {
        const char* what;
        Int32 fillPen;  // typed, or 0 for no change
    };
    // The unchanged case has to come first, because it expects the default pen 6 and the second
    // case leaves 20 in both basins.
    for (const Case& c : {Case{"nothing changed", 0}, Case{"the fill pen", 20}}) {
        SCOPED_TRACE(c.what);
        host.UI().ExpectDialog(kBasinSettingsDialogId, [&c](sim::DialogDriver& d) {
            if (c.fillPen != 0) d.Type(ItemNamed(d, "fill-pen"), c.fillPen);
            d.Click(ItemNamed(d, "ok"));
        });
        TQ_List<API_Element> selected;
        for (const API_Element& e : ObjectsOf("LV_BASIN")) selected.Insert(e, -1);
        Basin::BasinCls basin;
        ASSERT_EQ(basin.EditSelected(selected), 0);
        basins = ObjectsOf("LV_BASIN");
        for (size_t i = 0; i < 2; ++i) {
            // The pen is the only typed field, so it must reach both basins, while the levels
            // checked next stay different.
            EXPECT_EQ(ParamNumber(basins[i], "penna_fill"), c.fillPen != 0 ? 20.0 : 6.0);
            EXPECT_EQ(ParamNumber(basins[i], "ZZYZX"), levels[i]);
            EXPECT_EQ(GetElementInfoString(basins[i]).ToUniString().ToUtf8(), "POND");
        }
    }
}

TEST_F(BasinClsTest, TheDefaultsTakeWhatTheDialogConfirms)
{
    // Cancelled first, then confirmed: the value typed and cancelled must leave the default 6,
    // which could no longer be seen once 44 had been accepted.
    for (const bool confirm : {false, true}) {
        SCOPED_TRACE(confirm);
        host.UI().ExpectDialog(kBasinSettingsDialogId, [confirm](sim::DialogDriver& d) {
            EXPECT_EQ(d.Text(ItemNamed(d, "mode-header")), "Default");
            d.Type(ItemNamed(d, "fill-pen"), 44);
            d.Click(ItemNamed(d, confirm ? "ok" : "cancel"));
        });
        Basin::BasinCls basin;
        basin.EditDefaultSettings();
        EXPECT_EQ(gAppData->basinSettings.fillPen, confirm ? 44 : 6);
    }
}

TEST_F(BasinClsTest, EditingAndUpdatingFromThe3DWindowComeBackToIt)
{
    const API_Element terrain = Terrain({{50, 50}});
    ASSERT_EQ(Create(terrain, {{50, 60}}), 0);
    // Rebuilds are counted from the host's log. As the log keeps growing over the cases, each one
    // compares with its own earlier count.
    const auto rebuilds = [this] { return CountLogLines(host, "HostAutomate RBLD"); };
    // Confirmed, cancelled or unreadable: the basins were read on the floor
    // plan, and the 3D window is current again, rebuilt unless nothing could
    // be read.
    for (const WindowEdit& c : kWindowEdits) {
        SCOPED_TRACE(c.what);
        StartEditFrom3DWindow(c, kBasinSettingsDialogId,
                              [](sim::DialogDriver& d) { d.Type(ItemNamed(d, "fill-pen"), 21); });
        const size_t before = rebuilds();
        TQ_List<API_Element> selected;
        selected.Insert(ObjectsOf("LV_BASIN")[0], -1);
        Basin::BasinCls basin;
        // Only an unreadable basin is an error. A cancelled dialog gives 0 like a confirmed one.
        EXPECT_EQ(basin.EditSelected(selected), c.failRead ? TQ_ErrObject : 0);
        // A read failure armed for this case must be lifted before the checks below read the basin
        // themselves.
        host.Failures().Reset();
        EXPECT_EQ(host.Elements().CurrentDatabase(), APIWind_3DModel);
        EXPECT_EQ(rebuilds(), before + (c.failRead ? 0 : 1));
        // The first, confirmed, edit's pen stays.
        EXPECT_EQ(ParamNumber(ObjectsOf("LV_BASIN")[0], "penna_fill"), 21.0);
    }

    // The update works on the floor plan and gives the 3D window back.
    BringToFront(APIWind_3DModel);
    // A new object for the update, so that nothing from the edits above is carried into it.
    Basin::BasinCls updating;
    EXPECT_EQ(RegenerateBasinObject(updating, ObjectsOf("LV_BASIN")[0]), 0);
    EXPECT_EQ(host.Elements().FrontWindow(), APIWind_3DModel);
    EXPECT_EQ(host.Elements().CurrentDatabase(), APIWind_3DModel);
}

}  // namespace

}  // namespace LV_TEST_UNIT
