// The slope-range tool on terrains of the simulated host: the objects it
// places with the faces of the terrain's model, and the edits of their
// settings.

#include "surface/SlopeRanges.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "APIOperations.h"
#include "DialogFixture.h"
#include "ElementDatabase.h"
#include "ElementFixture.h"
#include "HostFixture.h"
#include "MeshFixture.h"
#include "SimInterface.h"
#include "SimParams.h"
#include "dialogs/settings/SlopeAnalysisDialog.h"
#include "params/AppData.h"
#include "params/ElementLPs.h"
#include "params/ElementTag.h"

namespace LV_TEST_UNIT {

namespace {

// Item numbers of the slope dialog. The range bounds are reached by offset from kBound1: typing
// into kBound1 + 5 sets rangeLimit6, and kBound1 + 1 shows the bound stored as P_range_2, so bound
// n is item kBound1 + n - 1.
enum : Int16 { kOk = 1, kCancel = 2, kBound1 = 20, kColour1 = 27, kTextA = 52, kLayer = 67 };

// Fixture for the tool's whole path: a test builds tagged terrains, queues what the settings
// dialog will do, calls the tool, then finds the placed objects by their tag and reads their
// parameters back from the host. The dialog must be queued before the tool is called, because the
// tool opens it during the call.
class SlopeRangesTest : public HostTest {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without the
        // library or the layer.
        ASSERT_TRUE(LoadAddonLibrary(host));
        // The defaults live in the global gAppData and a confirmed creation overwrites them.
        // Setting them here keeps the expected starting values, such as 30 for bound 6 and 80 for
        // colour 1, independent of the tests that ran before.
        gAppData->slopeRangeSettings.SetDefaults(TQ_String("Arial"));
        API_Attribute layer;
        std::memset(&layer, 0, sizeof layer);
        layer.header.typeID = API_LayerAttrID;
        std::strcpy(layer.header.name, "Slopes");
        ASSERT_EQ(HostCreateAttribute(&layer), NoError);
        // The index is read back from the structure after the call: the host assigns it, and both
        // the dialog's layer choice and the header checks compare against it.
        slopeLayer = layer.header.index;
        host.Mem().SetAsideModuleState();
    }
    void TearDown() override
    {
        // The tool leaves its mode in this global (2 after a creation), so it is put back before
        // the next test.
        gSettingsMode = 0;
        ExpectNoLeaks();
    }

    // Two faces: the square's triangles, each its own plane.
    API_Element TwoFaceTerrain()
    {
        MeshShape shape;
        // Only corner (4, 4) is raised, so the square is not planar. Split along (4, 0)-(0, 4),
        // one triangle is level and the other follows z = x + y - 4, with a slope of atan(sqrt 2),
        // about 0.955. Split along the other diagonal, both triangles would slope by pi/4, and the
        // creation test, which needs two different slopes, would fail.
        shape.contours = {{{0, 0, 0}, {4, 0, 0}, {4, 4, 4}, {0, 4, 0}}};
        return Terrain(shape);
    }

    // Creates a mesh and tags it as a terrain. The tag carries the mesh's own guid, so it can only
    // be filled in once the host has created the element.
    API_Element Terrain(const MeshShape& shape)
    {
        API_Element mesh = CreateMesh(shape);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and so
        // do not compile in a function that returns an element.
        EXPECT_EQ(mesh.header.type, API_MeshID);
        ElementTag tag;
        tag.Clear();
        tag.meshGuid = mesh.header.guid;
        EXPECT_TRUE(tag.Write(TagKind::TerrainMesh, mesh));
        return mesh;
    }

    // Selects by the SlopeRange tag, so other library objects in the project are passed over. The
    // order is that of ElementsOfType; the creation test relies on it when it takes objects[0] as
    // belonging to the first terrain.
    std::vector<API_Element> SlopeRangeObjects()
    {
        std::vector<API_Element> objects;
        for (const API_Element& object : ElementsOfType(API_ObjectID)) {
            ElementTag tag;
            if (tag.Read(TagKind::SlopeRange, object)) objects.push_back(object);
        }
        return objects;
    }

    // Reads an object's parameters as they are now in the host. The values are copied into the
    // vector before the memo is disposed of, so the result can be kept and compared after later
    // edits.
    std::vector<sim::PartParam> Params(const API_Element& object)
    {
        API_ElementMemo memo{};
        EXPECT_EQ(HostGetElementMemo(object.header.guid, &memo), NoError);
        std::vector<sim::PartParam> params =
            sim::ReadParamHandle(host.Mem(), reinterpret_cast<GSHandle>(memo.params));
        HostDisposeElementMemo(&memo);
        return params;
    }

    // Returns a reference into the given vector, which must therefore outlive it. Passing
    // Params(...) directly works only while the result is used within the same expression. A
    // missing name fails the test but still returns an empty parameter, so the caller's checks can
    // go on.
    static const sim::PartParam& Param(const std::vector<sim::PartParam>& params, const char* name)
    {
        for (const sim::PartParam& param : params)
            if (param.name == name) return param;
        // Static because the function returns a reference; a local object would be gone by the
        // time the caller reads it.
        static const sim::PartParam none;
        ADD_FAILURE() << "no parameter " << name;
        return none;
    }

    TQ_List<API_Element> List(const std::vector<API_Element>& elements)
    {
        TQ_List<API_Element> list;
        for (const API_Element& element : elements) EXPECT_TRUE(list.Insert(element, -1));
        return list;
    }

    // The objects' settings as the dialog edits them.
    void ExpectDialogOk(std::function<void(sim::DialogDriver&)> act = {})
    {
        // The action is captured by copy, since it runs when the tool opens the dialog, after this
        // function has returned. Variables that the action itself captures by reference must live
        // until then.
        host.UI().ExpectDialog(kSlopeAnalysisDialogId, [act](sim::DialogDriver& d) {
            // Calling an empty std::function throws, so without an action the dialog is simply
            // confirmed as it was filled.
            if (act) act(d);
            d.Click(kOk);
        });
    }

    Int32 slopeLayer = 0;
};

// The slope of the face through three points, radians.
double FaceSlope(const std::vector<std::array<double, 3>>& p)
{
    const double ux = p[1][0] - p[0][0], uy = p[1][1] - p[0][1], uz = p[1][2] - p[0][2];
    const double vx = p[2][0] - p[0][0], vy = p[2][1] - p[0][1], vz = p[2][2] - p[0][2];
    // The cross product of two edges gives the face's normal. For (4, 0, 0), (4, 4, 4), (0, 4, 0)
    // the edges are (0, 4, 4) and (-4, 4, 0), and the normal is (-16, -16, 16).
    const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    // The slope is the normal's angle from the vertical: atan2(22.63, 16), about 0.955, for the
    // example above. The absolute value makes the winding of the face irrelevant, and atan2 gives
    // pi/2 for a vertical face, where a division would fail.
    return std::atan2(std::hypot(nx, ny), std::fabs(nz));
}

// One confirmed dialog serves both terrains. The values set in it are followed to three places:
// the stored defaults, the header of the objects and their parameters.
TEST_F(SlopeRangesTest, CreationPlacesOneObjectPerTerrainWithItsFacesAndSlopes)
{
    const API_Element twoFaces = TwoFaceTerrain();
    MeshShape flat;
    flat.contours = {Square(10, 10, 12, 12, 3.0)};
    const API_Element other = Terrain(flat);
    TQ_List<API_Element> terrains = List({twoFaces, other});

    SlopeRangeCls slope;
    ExpectDialogOk([&](sim::DialogDriver& d) {
        EXPECT_EQ(d.Text(ItemNamed(d, "mode-header")), "Creation");
        // Replaces the default of 30, so a 45 found later can only have come through the dialog.
        d.Type(kBound1 + 5, 45);
        d.Pick(kLayer, slopeLayer);
    });
    EXPECT_EQ(CreateSlopeRange(slope, terrains), 0);
    EXPECT_EQ(gSettingsMode, 2);
    // The confirmed settings are the new defaults.
    EXPECT_EQ(gAppData->slopeRangeSettings.rangeLimit6, 45);
    EXPECT_EQ(gAppData->slopeRangeSettings.layer, slopeLayer);
    // Both objects belong to a single undo step, so one undo by the user takes back the whole
    // command.
    EXPECT_EQ(host.Elements().UndoStepNames(), std::vector<std::string>{"External command"});

    const std::vector<API_Element> objects = SlopeRangeObjects();
    ASSERT_EQ(objects.size(), 2u);
    for (const API_Element& object : objects) {
        EXPECT_EQ(object.header.layer, slopeLayer);
        EXPECT_EQ(object.object.sizeA, 1.0);
        EXPECT_EQ(object.object.sizeB, 1.0);
        EXPECT_EQ(object.object.level, 0.0);
        EXPECT_EQ(object.object.libPartIndex, gSlopeRangeLibIndex);
    }

    // The first object holds the two faces of the first terrain: closed
    // triangles, point j of face f in row j, columns 3f to 3f + 2.
    const std::vector<sim::PartParam> params = Params(objects[0]);
    const sim::PartParam& mask = Param(params, "XYZ_mask");
    const sim::PartParam& counts = Param(params, "indici");
    const sim::PartParam& slopes = Param(params, "slopes");
    // Four rows hold three corners and the first one again; six columns hold x, y and z for two
    // faces. These are ASSERTs because the loop below indexes 24 numbers on the strength of them.
    ASSERT_EQ(mask.rows, 4);
    ASSERT_EQ(mask.columns, 6);
    EXPECT_EQ(counts.numbers, (std::vector<double>{4, 4}));
    ASSERT_EQ(slopes.numbers.size(), 2u);
    std::vector<double> expected;
    for (Int32 f = 0; f < 2; ++f) {
        std::vector<std::array<double, 3>> face;
        for (Int32 j = 0; j < 4; ++j) {
            std::array<double, 3> point;
            // The matrix is stored row by row: z of point 2 in face 1 is at 2 * 6 + 1 * 3 + 2 =
            // 17.
            for (Int32 c = 0; c < 3; ++c)
                point[size_t(c)] = mask.numbers[size_t(j * 6 + f * 3 + c)];
            face.push_back(point);
            EXPECT_NEAR(point[2], point[0] == 4 && point[1] == 4 ? 4.0 : 0.0, 1e-12);
        }
        EXPECT_EQ(face[0], face[3]);
        // The expected slope is computed from the stored points themselves, so the test does not
        // depend on which triangle comes first, only on each slope standing at its own face's
        // index.
        expected.push_back(FaceSlope(face));
        EXPECT_NEAR(slopes.numbers[size_t(f)], expected.back(), 1e-12);
    }
    // The two triangles of the square do not lie in one plane.
    EXPECT_GT(std::fabs(expected[0] - expected[1]), 0.1);
    EXPECT_EQ(Param(params, "P_range_6").number, 45);
    EXPECT_EQ(Param(params, "color_1").number, 80);

    // The flat terrain's faces have no slope.
    const std::vector<sim::PartParam> flatParams = Params(objects[1]);
    for (double value : Param(flatParams, "slopes").numbers) EXPECT_EQ(value, 0.0);
}

// A bound is typed before cancelling, so the test also shows that an abandoned entry reaches
// neither the defaults nor the undo list.
TEST_F(SlopeRangesTest, CancelledCreationPlacesNothing)
{
    TQ_List<API_Element> terrains = List({TwoFaceTerrain()});
    SlopeRangeCls slope;
    host.UI().ExpectDialog(kSlopeAnalysisDialogId, [](sim::DialogDriver& d) {
        d.Type(kBound1 + 5, 45);
        d.Click(kCancel);
    });
    EXPECT_EQ(CreateSlopeRange(slope, terrains), 0);
    EXPECT_TRUE(SlopeRangeObjects().empty());
    EXPECT_EQ(gAppData->slopeRangeSettings.rangeLimit6, 30);
    EXPECT_TRUE(host.Elements().UndoStepNames().empty());
}

TEST_F(SlopeRangesTest, AnObjectThatCannotBePlacedGives43AndKeepsTheOnesBefore)
{
    TQ_List<API_Element> terrains = List({TwoFaceTerrain(), TwoFaceTerrain()});
    SlopeRangeCls slope;
    ExpectDialogOk();
    // Set after the terrains exist, so their creation is not affected: the first object is placed
    // and the second is refused. The first stays in the project although the command returns an
    // error.
    host.Failures().FailNthCall("HostCreateElement", 2, APIERR_GENERAL);
    EXPECT_EQ(CreateSlopeRange(slope, terrains), 43);
    EXPECT_EQ(SlopeRangeObjects().size(), 1u);
}

// Two objects that differ in one bound are edited together. The dialog can show only one value, so
// the second object keeps its own bound only if unchanged fields are left out of the write.
TEST_F(SlopeRangesTest, EditingChangesOnlyTheChangedFieldsOfEveryObject)
{
    TQ_List<API_Element> terrains = List({TwoFaceTerrain(), TwoFaceTerrain()});
    SlopeRangeCls creator;
    ExpectDialogOk();
    ASSERT_EQ(CreateSlopeRange(creator, terrains), 0);
    std::vector<API_Element> objects = SlopeRangeObjects();
    ASSERT_EQ(objects.size(), 2u);

    // The second object has a bound of its own that the edit must keep.
    API_ElementMemo memo{};
    ASSERT_EQ(HostGetElementMemo(objects[1].header.guid, &memo), NoError);
    SlopeRangeLP view;
    // The view works on the memo's own parameter handle, so the bound set through it is in the
    // memo that is then written back to the host.
    view.Bind(memo.params);
    Int16 own = 12;
    ASSERT_TRUE(view.AccessShort(own, 7, 1));  // P_range_2
    GS::Array<API_Guid> guids;
    guids.Push(objects[1].header.guid);
    // A zeroed mask marks no field of the element itself as changed; the call is made for the
    // parameters in the memo.
    API_Element noMask{};
    ASSERT_EQ(HostChangeElementParameters(guids, &objects[1], &memo, &noMask), NoError);
    HostDisposeElementMemo(&memo);

    // The dialog's header is expected to show this count.
    gAppData->gEditedElementCount = 2;
    TQ_List<API_Element> list = List(objects);
    SlopeRangeCls slope;
    host.UI().ExpectDialog(kSlopeAnalysisDialogId, [](sim::DialogDriver& d) {
        EXPECT_EQ(d.Text(ItemNamed(d, "mode-header")), "Editing 2 entities");
        EXPECT_EQ(d.Value(kBound1 + 1), 10);  // the first object's
        d.Type(kColour1, 7);
        d.Type(kTextA, "Slope classes");
        d.Click(kOk);
    });
    EXPECT_EQ(EditSelectedSlopeRanges(slope, list), 0);
    // The flags are indexed by field: 6 is colour 1 and 15 is text A. Bound 2 was shown as 10 but
    // not altered, so it must not be written, and the objects end with 10 and 12.
    EXPECT_EQ(slope.changeFlags[6], 1);
    EXPECT_EQ(slope.changeFlags[15], 1);

    objects = SlopeRangeObjects();
    ASSERT_EQ(objects.size(), 2u);
    std::vector<double> secondBounds;
    for (const API_Element& object : objects) {
        const std::vector<sim::PartParam> params = Params(object);
        EXPECT_EQ(Param(params, "color_1").number, 7);
        EXPECT_EQ(Param(params, "text_A").text, u"Slope classes");
        EXPECT_EQ(Param(params, "color_2").number, 104);
        EXPECT_EQ(Param(params, "XYZ_mask").columns, 6);  // the faces stay
        secondBounds.push_back(Param(params, "P_range_2").number);
    }
    EXPECT_EQ(secondBounds, (std::vector<double>{10, 12}));
    // The defaults are not touched by an edit.
    EXPECT_EQ(gAppData->slopeRangeSettings.rangeColour1, 80);
}

// The layer belongs to the element's header and not to the library part's parameters, so this edit
// has to succeed without any parameter change. The parameters are compared on the second object,
// since the first is the one that fills the dialog.
TEST_F(SlopeRangesTest, ChangingOnlyTheLayerMovesEveryObjectAndKeepsItsParameters)
{
    TQ_List<API_Element> terrains = List({TwoFaceTerrain(), TwoFaceTerrain()});
    SlopeRangeCls creator;
    ExpectDialogOk();
    ASSERT_EQ(CreateSlopeRange(creator, terrains), 0);
    std::vector<API_Element> objects = SlopeRangeObjects();
    const std::vector<sim::PartParam> before = Params(objects[1]);

    TQ_List<API_Element> list = List(objects);
    SlopeRangeCls slope;
    ExpectDialogOk([&](sim::DialogDriver& d) { d.Pick(kLayer, slopeLayer); });
    EXPECT_EQ(EditSelectedSlopeRanges(slope, list), 0);
    // Compares the 25 flags as a whole, so a field wrongly reported as changed is caught along
    // with a missing layer flag.
    std::vector<int> flags(slope.changeFlags, slope.changeFlags + 25);
    std::vector<int> onlyLayer(25, 0);
    onlyLayer[23] = 1;
    EXPECT_EQ(flags, onlyLayer);

    objects = SlopeRangeObjects();
    ASSERT_EQ(objects.size(), 2u);
    for (const API_Element& object : objects) EXPECT_EQ(object.header.layer, slopeLayer);
    const std::vector<sim::PartParam> after = Params(objects[1]);
    // Equal sizes are required before the two lists are compared index by index.
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].number, before[i].number) << after[i].name;
        EXPECT_EQ(after[i].numbers, before[i].numbers) << after[i].name;
        EXPECT_EQ(after[i].text, before[i].text) << after[i].name;
    }
}

TEST_F(SlopeRangesTest, EditCancelledOrUnchangedLeavesTheObjects)
{
    TQ_List<API_Element> terrains = List({TwoFaceTerrain()});
    SlopeRangeCls creator;
    ExpectDialogOk();
    ASSERT_EQ(CreateSlopeRange(creator, terrains), 0);
    TQ_List<API_Element> list = List(SlopeRangeObjects());
    // Comparing the stamp catches a write that puts back the same values, which a comparison of
    // parameters would miss.
    const UInt64 stamp = list[0].header.stamp;

    SlopeRangeCls cancelled;
    host.UI().ExpectDialog(kSlopeAnalysisDialogId, [](sim::DialogDriver& d) {
        d.Type(kColour1, 7);
        d.Click(kCancel);
    });
    EXPECT_EQ(EditSelectedSlopeRanges(cancelled, list), 0);
    SlopeRangeCls unchanged;
    ExpectDialogOk();
    EXPECT_EQ(EditSelectedSlopeRanges(unchanged, list), 0);
    EXPECT_EQ(SlopeRangeObjects()[0].header.stamp, stamp);
    EXPECT_EQ(Param(Params(list[0]), "color_1").number, 80);
}

// Three edits start in the 3D window: one that fails before the dialog, one that succeeds and one
// that fails while reading an object. Only the success may rebuild the model, and the later two
// must both end in the 3D database again.
TEST_F(SlopeRangesTest, EditFromThe3DWindowThatCannotReachTheFloorPlanGives42)
{
    TQ_List<API_Element> terrains = List({TwoFaceTerrain()});
    SlopeRangeCls creator;
    ExpectDialogOk();
    ASSERT_EQ(CreateSlopeRange(creator, terrains), 0);
    TQ_List<API_Element> list = List(SlopeRangeObjects());

    BringToFront(APIWind_3DModel);
    // The change of database fails on its first call. No dialog is queued, because the edit has to
    // stop with 42 before it opens one.
    host.Failures().FailNthCall("HostDatabase CDAT", 1, APIERR_GENERAL);
    SlopeRangeCls slope;
    EXPECT_EQ(EditSelectedSlopeRanges(slope, list), 42);

    // From the 3D window the edit works on the floor plan, then goes back
    // and rebuilds the model.
    host.Log().Clear();
    ExpectDialogOk([](sim::DialogDriver& d) { d.Type(kColour1, 9); });
    EXPECT_EQ(EditSelectedSlopeRanges(slope, list), 0);
    EXPECT_EQ(Param(Params(list[0]), "color_1").number, 9);
    EXPECT_EQ(host.Elements().CurrentDatabase(), APIWind_3DModel);
    EXPECT_TRUE(host.Log().Contains("HostAutomate RBLD: ok"));

    // A failed edit goes back without a rebuild.
    host.Log().Clear();
    // This failure comes after the switch to the floor plan, so the edit has something to undo: it
    // returns 43, yet the current database must be the 3D window's again. No dialog is queued here
    // either.
    host.Failures().FailNthCall("HostGetElementMemo", 1, APIERR_GENERAL);
    EXPECT_EQ(EditSelectedSlopeRanges(slope, list), 43);
    EXPECT_EQ(host.Elements().CurrentDatabase(), APIWind_3DModel);
    EXPECT_FALSE(host.Log().Contains("HostAutomate RBLD: ok"));
}

// Runs the dialog twice on the same stored settings: the confirmed 11 must survive the second run,
// in which 12 is typed and then cancelled.
TEST_F(SlopeRangesTest, DefaultsAreStoredOnlyWhenConfirmed)
{
    SlopeRangeCls slope;
    ExpectDialogOk([](sim::DialogDriver& d) {
        EXPECT_EQ(d.Text(ItemNamed(d, "mode-header")), "Default");
        d.Type(kColour1, 11);
    });
    EditSlopeRangeDefaults(slope);
    EXPECT_EQ(gAppData->slopeRangeSettings.rangeColour1, 11);

    host.UI().ExpectDialog(kSlopeAnalysisDialogId, [](sim::DialogDriver& d) {
        d.Type(kColour1, 12);
        d.Click(kCancel);
    });
    EditSlopeRangeDefaults(slope);
    EXPECT_EQ(gAppData->slopeRangeSettings.rangeColour1, 11);
}

// The merge works on plain settings structures, so these tests need no terrain, library or dialog.
class MergeChangedSlopeRangeSettingsTest : public HostTest {};

TEST_F(MergeChangedSlopeRangeSettingsTest, CopiesTheFlaggedFieldsButNotTheLayer)
{
    SlopeRangeSettings source;
    source.SetDefaults(TQ_String("Times"));
    source.textB.AssignAnsi("B");
    source.layer = 7;
    source.raise = 2.0;
    SlopeRangeSettings target;
    UInt8 flags[SlopeRangeSettings::kFieldCount] = {};
    // Of the six flagged fields five are copied: bound 4, raise, text B, font and show2D. Flag 23
    // is the layer, which the merge must skip even when it is flagged, so the target stays at 0
    // and not 7.
    flags[3] = flags[14] = flags[16] = flags[18] = flags[23] = flags[24] = 1;
    // Starts from the opposite value, so the 1 expected below must come from the source.
    target.show2D = 0;
    MergeChangedSlopeRangeSettings(flags, target, source);
    EXPECT_EQ(target.rangeLimit4, 20);
    // Bound 1 is not flagged and keeps the target's own value, as does the text size below.
    EXPECT_EQ(target.rangeLimit1, 0);
    EXPECT_EQ(target.raise, 2.0);
    EXPECT_EQ(target.textB.ToUniString().ToUtf8(), "B");
    EXPECT_EQ(target.font.ToUniString().ToUtf8(), "Times");
    EXPECT_EQ(target.show2D, 1);
    EXPECT_EQ(target.layer, 0);
    EXPECT_EQ(target.textSize, 0.0);
}

}  // namespace

}  // namespace LV_TEST_UNIT
