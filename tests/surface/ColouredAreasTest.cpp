// The coloured-area tool on terrains of the simulated host: painting fills
// into the terrain's object, editing placed objects and the defaults, the
// update command, and copies cut loose from their terrain.

#include "surface/ColouredAreas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "APIAddon.h"
#include "APIOperations.h"
#include "DialogFixture.h"
#include "ElementDatabase.h"
#include "ElementFixture.h"
#include "FileSystem.h"
#include "HostFixture.h"
#include "MeshFixture.h"
#include "SimAttributes.h"
#include "SimInterface.h"
#include "SimLibraries.h"
#include "TextUnits.h"
#include "dialogs/settings/ColouredAreaDialog.h"
#include "foundation/LibPartLookup.h"
#include "params/AppData.h"
#include "params/ElementTag.h"
#include "params/PlacedObjectParams.h"
#include "params/SurfaceTransfers.h"
#include "shell/CommandEntries.h"
#include "shell/Globals.h"
#include "terrain/ElementAccess.h"
#include "terrain/ElementCollection.h"
#include "terrain/ElementOutline.h"

namespace LV_TEST_UNIT {

namespace {

// Item numbers of the settings dialog, as the dialog driver takes them. Rows of kList count from 1
// in SelectRow and ClickRow, but from 0 in the rows the driver hands back.
enum : Int16 {
    kOk = 1,
    kCancel = 2,
    kShow2D = 8,
    kResolution = 12,
    kDistance = 14,
    kLayer = 17,
    kId = 19,
    kMaterial = 27,
    kPen = 29,
    kOffset = 35,
    kList = 36,
};

// What a coloured-area object holds.
struct PaintObject {
    API_Element element{};
    TQ_List<PaintInfo> areas;
    PaintSettings settings;
    std::string macroName;
    // 0 while the object belongs to its terrain, -1 once it is cut loose.
    Int32 terrainId = 0;
    std::string id;
    ElementTag tag;
};

// Kept outside the fixture because the service lambdas installed in SetUp capture nothing and can
// reach only globals.
std::vector<API_Guid> gContourUpdates;
bool gHasContourLines = false;

// Each test starts with default settings, one tagged terrain and contour services that only
// record. A test queues the dialog's answer with ExpectDialog before the call that opens the
// dialog, then checks the outcome with Read, which fetches the object from the host again.
class ColouredAreasTest : public HostTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LoadAddonLibrary(host));
        ASSERT_TRUE(AddEmbeddedLibrary(host, "readme.txt", "embedded"));
        host.Attrs().SetMaterial(5, "Grass", 0.0, 0.5, 0.0);
        // The defaults are global and a confirmed dialog writes to them (a painting stores its
        // last material), so without this reset one test's answers would turn up in the next
        // test's dialog.
        gAppData->paintSettings.SetDefaults();
        gAppData->generalSettings.SetDefaults();
        terrain = Terrain(100, 200);
        gContourUpdates.clear();
        gHasContourLines = false;
        // The first service says whether the terrain has contour lines, as the test chooses; the
        // second notes which terrain was to be updated. A painting asks for the update only when
        // the first says no.
        gPaintContourServices = {
            [](const API_Element&) { return gHasContourLines; },
            [](const API_Element& mesh) { gContourUpdates.push_back(mesh.header.guid); }};
        // Counted last, so that what the set-up itself allocated, the terrain included, is not
        // taken for a leak of the test.
        handlesAtStart = host.Mem().LiveHandles();
        blocksAtStart = host.Mem().LiveBlocks();
    }
    void TearDown() override
    {
        // These globals outlive the fixture: a later test in the same program would otherwise keep
        // the recorders and the last settings mode.
        gPaintContourServices = {nullptr, nullptr};
        gSettingsMode = 0;
        // The globals' texts were made after the handover: count from there.
        EXPECT_EQ(host.Mem().LiveHandles(), handlesAtStart);
        // Runs after each test, so the cancelled and failed paths have to release their memory
        // just as the successful ones do.
        EXPECT_EQ(host.Mem().LiveBlocks(), blocksAtStart);
        EXPECT_EQ(host.Mem().BadReleases(), 0);
    }

    // A tagged terrain mesh of 20 x 10 m at (x, y), 3 m high.
    API_Element Terrain(double x, double y)
    {
        MeshShape shape;
        shape.contours = {Square(x, y, x + 20, y + 10, 3.0)};
        API_Element mesh = CreateTaggedTerrain(shape);
        EXPECT_EQ(mesh.header.type, API_MeshID);
        return mesh;
    }

    // The corners are given open and must not be empty: the first is added again at the end, so
    // three corners become four points. The pens and the fill type all differ, so a value stored
    // in the wrong field shows up when the area is read back.
    API_Element Fill(const std::vector<API_Coord>& points, Int32 fillType = 9)
    {
        TQ_List<API_Coord> list;
        for (const API_Coord& p : points) list.Insert(p, -1);
        list.Insert(points[0], -1);  // closed
        FillAttributes attributes{};
        attributes.layer = 1;
        attributes.contourPen = 3;
        attributes.fillPen = 4;
        attributes.fillBackgroundPen = 19;
        attributes.fillType = fillType;
        API_Element fill;
        std::memset(&fill, 0, sizeof fill);
        EXPECT_EQ(CreateFillFromCoords(list, attributes, fill), 1);
        return fill;
    }

    // Runs the tool as a command would, with one fill. The answer is 0 after a painting but also
    // after Cancel, so a test that needs to know whether something was placed has to look at the
    // objects; 42 and 43 are the failures the tests below provoke.
    Int32 Paint(const API_Element& fill, const API_Element& mesh)
    {
        PaintCls paint;
        paint.libPartIndex = PainterIndex();
        TQ_List<API_Element> fills;
        fills.Insert(fill, -1);
        return CreatePaint(paint, fills, mesh);
    }

    // Answers -1 when no loaded library has the part.
    Int32 PainterIndex()
    {
        API_LibPart record;
        if (!FindLibPartByName(TQ_String("LV_PAINTER"), APILib_ObjectID, &record)) return -1;
        // A successful lookup leaves the location to the caller, and only the index is wanted
        // here.
        delete record.location;
        return record.index;
    }

    // The next settings dialog, confirmed after act.
    template <typename Act>
    void ExpectDialog(Act act, bool confirm = true)
    {
        // The handler runs later, when the tool opens the dialog. act is copied into it, so a
        // lambda written in the call survives until then; anything act captures by reference must
        // still be alive at that point.
        host.UI().ExpectDialog(kPaintSettingsDialogId, [act, confirm](sim::DialogDriver& d) {
            act(d);
            d.Click(confirm ? kOk : kCancel);
        });
    }
    // Confirms the dialog with the values the tool proposes.
    void ExpectDialog()
    {
        ExpectDialog([](sim::DialogDriver&) {});
    }

    // Found by their Paint tag, not by their library part. The elements are copies taken now:
    // after a further edit, pass them to Read to see the stored state.
    static std::vector<API_Element> PaintObjects()
    {
        TQ_List<API_Element> list;
        EXPECT_TRUE(CollectTaggedElements(TagKind::Paint, API_ObjectID, true, list));
        return std::vector<API_Element>(&list[0], &list[0] + list.Count());
    }

    // Takes any copy of the element, even one from before an edit, because it is fetched again
    // first. A step that fails is noted and the reading goes on, so one fault can bring several
    // messages.
    static PaintObject Read(const API_Element& element)
    {
        PaintObject object;
        object.element = element;
        EXPECT_EQ(HostGetElement(&object.element), NoError);
        API_ElementMemo memo;
        std::memset(&memo, 0, sizeof memo);
        EXPECT_EQ(GetElementMemo(&memo, object.element), NoError);
        PaintLP view;
        view.Bind(memo.params);
        EXPECT_TRUE(TransferPaintArrays(view, object.areas, 0));
        EXPECT_TRUE(TransferPaintSettings(view, object.settings, 0));
        TQ_String macro;
        EXPECT_TRUE(view.AccessString(macro, 30, 0));
        object.macroName = Utf8(macro);
        EXPECT_TRUE(view.AccessLong(object.terrainId, 6, 0));
        // The view is bound to these parameters, so the memo may go only after the last read
        // through it.
        DisposeElementMemo(memo);
        object.id = Utf8(GetElementInfoString(object.element));
        EXPECT_TRUE(object.tag.Read(TagKind::Paint, object.element));
        return object;
    }

    static ElementTag MeshTag(const API_Element& mesh)
    {
        ElementTag tag;
        EXPECT_TRUE(tag.Read(TagKind::TerrainMesh, mesh));
        return tag;
    }

    // The assertion on the count ends this helper, not the test, and keeps the loop from reading
    // past the contour. Coordinates get a tolerance because the turned frames are computed with
    // sines and cosines; tags must be equal.
    static void ExpectPoints(const PaintInfo& area, const std::vector<TQ_CoordLong>& points)
    {
        ASSERT_EQ(area.contour.Count(), Int32(points.size()));
        for (size_t i = 0; i < points.size(); ++i) {
            EXPECT_NEAR(area.contour[Int32(i)].x, points[i].x, 1e-9) << i;
            EXPECT_NEAR(area.contour[Int32(i)].y, points[i].y, 1e-9) << i;
            EXPECT_EQ(area.contour[Int32(i)].tag, points[i].tag) << i;
        }
    }

    API_Element terrain{};
    size_t handlesAtStart = 0;
    size_t blocksAtStart = 0;
};

// A square fill's outline as the fill reader hands it back: as drawn,
// closed, the closing point marking the contour's end.
std::vector<TQ_CoordLong> ClosedSquare(double x0, double y0, double x1, double y1)
{
    // Four corners give five points; the third value is the tag.
    return {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}, {x0, y0, -1}};
}

TEST_F(ColouredAreasTest, TheFirstPaintingPlacesOneObjectAtTheTerrainsCorner)
{
    ExpectDialog([](sim::DialogDriver& d) {
        EXPECT_EQ(d.Text(ItemNamed(d, "mode-header")), "Creation");
        ASSERT_EQ(d.Item(kList).rows.size(), 1u);
        // The star marks an area that is not stored yet. In the dialogs of later tests the stored
        // areas show a plain number and only the added one has the star.
        EXPECT_EQ(d.Item(kList).rows[0].texts.at(1), "1*");
        // The row is selected first because the material chosen next goes to the selected area.
        d.SelectRow(kList, 1);
        d.Pick(kMaterial, 5);
    });
    ASSERT_EQ(Paint(Fill({{101, 201}, {105, 201}, {105, 204}, {101, 204}}), terrain), 0);

    const std::vector<API_Element> objects = PaintObjects();
    ASSERT_EQ(objects.size(), 1u);
    const PaintObject object = Read(objects[0]);
    // The object spans the terrain, not the fill: it stands at the corner (100, 200) and measures
    // 20 by 10 m, although the fill is only 4 by 3 m.
    EXPECT_EQ(object.element.object.position.x, 100);
    EXPECT_EQ(object.element.object.position.y, 200);
    EXPECT_EQ(object.element.object.sizeA, 20);
    EXPECT_EQ(object.element.object.sizeB, 10);
    EXPECT_EQ(object.element.object.libPartIndex, PainterIndex());
    EXPECT_EQ(object.element.header.layer, 1);
    EXPECT_EQ(object.id, "COLOURED AREA");
    EXPECT_EQ(object.terrainId, 0);
    EXPECT_EQ(object.macroName.substr(0, 2), "CL");
    EXPECT_EQ(object.macroName.size(), 45u);
    EXPECT_EQ(object.settings.show2D, 1);
    EXPECT_EQ(object.settings.distance, 0.01);
    EXPECT_EQ(object.settings.resolution, 6);
    // The object points back to its terrain twice: by the mesh's GUID and by the reference held in
    // the mesh's own tag.
    EXPECT_EQ(Utf8(object.tag.terrainRef), Utf8(GuidToTQString(terrain.header.guid)));
    EXPECT_EQ(Utf8(object.tag.paintSourceRef), Utf8(MeshTag(terrain).meshRef));

    ASSERT_EQ(object.areas.Count(), 1);
    const PaintInfo& area = object.areas[0];
    // Areas are stored relative to the object: (101, 201) less the corner (100, 200) gives (1, 1),
    // and (105, 204) gives (5, 4).
    ExpectPoints(area, ClosedSquare(1, 1, 5, 4));
    EXPECT_EQ(area.fill, 9);
    EXPECT_EQ(area.pen, 3);
    EXPECT_EQ(area.fillPen, 4);
    EXPECT_EQ(area.fillBackgroundPen, 19);
    EXPECT_EQ(area.material, 5);
    EXPECT_EQ(area.levelDifference, 0.01);
    // The last area's material becomes the default for new areas.
    EXPECT_EQ(gAppData->generalSettings.paintMaterial, 5);
    // Without contour lines the terrain's part is made through them.
    EXPECT_EQ(gContourUpdates, std::vector<API_Guid>{terrain.header.guid});
}

// The object tool's defaults may be turned and mirrored (a road's
// cross-section leaves its road's); a new painting's object is neither.
TEST_F(ColouredAreasTest, TheFirstPaintingStandsUnturnedWhateverTheObjectToolsDefaults)
{
    API_Element defaults{};
    defaults.header.type = API_ObjectID;
    API_Element mask;
    // The mask starts as zeros and gets set bytes only over the angle and the mirroring, so the
    // other object defaults stay as they are.
    std::memset(&mask, 0, sizeof mask);
    defaults.object.angle = 0.7;
    defaults.object.mirrored = true;
    std::memset(&mask.object.angle, 0xFF, sizeof mask.object.angle);
    std::memset(&mask.object.mirrored, 0xFF, sizeof mask.object.mirrored);
    ASSERT_EQ(HostChangeElementDefaults(&defaults, nullptr, &mask), NoError);
    ExpectDialog([](sim::DialogDriver& d) {
        d.SelectRow(kList, 1);
        d.Pick(kMaterial, 5);
    });
    ASSERT_EQ(Paint(Fill({{101, 201}, {105, 201}, {105, 204}, {101, 204}}), terrain), 0);
    const std::vector<API_Element> objects = PaintObjects();
    ASSERT_EQ(objects.size(), 1u);
    const PaintObject object = Read(objects[0]);
    EXPECT_EQ(object.element.object.angle, 0.0);
    EXPECT_FALSE(object.element.object.mirrored);
    ASSERT_EQ(object.areas.Count(), 1);
    ExpectPoints(object.areas[0], ClosedSquare(1, 1, 5, 4));
}

TEST_F(ColouredAreasTest, ASecondPaintingAddsAreasInTheObjectsRotatedAndMirroredFrame)
{
    // Moved only, then moved and turned by 90 degrees, then moved, turned by 30 degrees and
    // mirrored.
    const struct {
        double angle;
        bool mirrored;
    } cases[] = {{0.0, false}, {M_PI / 2, false}, {M_PI / 6, true}};
    const API_Coord position{110, 205};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.angle << (c.mirrored ? " mirrored" : ""));
        // With contour lines present no update is asked for, which is why the list of updates must
        // still be empty at the end of the round.
        gHasContourLines = true;
        ExpectDialog();
        ASSERT_EQ(Paint(Fill({{101, 201}, {105, 201}, {105, 204}, {101, 204}}), terrain), 0);
        std::vector<API_Element> objects = PaintObjects();
        ASSERT_EQ(objects.size(), 1u);

        // The user moves, turns and mirrors the object.
        API_Element moved = objects[0];
        API_Element mask;
        std::memset(&mask, 0, sizeof mask);
        moved.object.position = position;
        moved.object.angle = c.angle;
        moved.object.mirrored = c.mirrored;
        std::memset(&mask.object.position, 0xFF, sizeof mask.object.position);
        std::memset(&mask.object.angle, 0xFF, sizeof mask.object.angle);
        std::memset(&mask.object.mirrored, 0xFF, sizeof mask.object.mirrored);
        ASSERT_EQ(HostChangeElement(&moved, &mask, nullptr, 0, true), NoError);

        // Counted before the second fill is drawn. Drawing it adds no undo step of its own, so the
        // one extra step expected below belongs to the painting.
        const size_t steps = host.Elements().UndoStepNames().size();
        ExpectDialog([](sim::DialogDriver& d) {
            ASSERT_EQ(d.Item(kList).rows.size(), 2u);
            EXPECT_EQ(d.Item(kList).rows[0].texts.at(1), "1");
            EXPECT_EQ(d.Item(kList).rows[1].texts.at(1), "2*");
        });
        ASSERT_EQ(Paint(Fill({{112, 206}, {116, 206}, {116, 209}, {112, 209}}, 11), terrain), 0);
        // The existing object is changed in one step; nothing is placed.
        ASSERT_EQ(host.Elements().UndoStepNames().size(), steps + 1);
        EXPECT_EQ(host.Elements().UndoStepNames().back(), "External command");

        objects = PaintObjects();
        ASSERT_EQ(objects.size(), 1u);
        const PaintObject object = Read(objects[0]);
        ASSERT_EQ(object.areas.Count(), 2);
        // The first area keeps its numbers although the object was moved and turned: it travels
        // with the object's frame.
        ExpectPoints(object.areas[0], ClosedSquare(1, 1, 5, 4));
        std::vector<TQ_CoordLong> expected;
        // Undoes the object's placement: subtract its position, turn back by its angle, then flip
        // x if it is mirrored. For 90 degrees, (112, 206) less (110, 205) is (2, 1), which turns
        // back to (1, -2).
        for (TQ_CoordLong p : ClosedSquare(112, 206, 116, 209)) {
            const double dx = p.x - position.x;
            const double dy = p.y - position.y;
            const double x = dx * std::cos(c.angle) + dy * std::sin(c.angle);
            const double y = -dx * std::sin(c.angle) + dy * std::cos(c.angle);
            expected.push_back({c.mirrored ? -x : x, y, p.tag});
        }
        ExpectPoints(object.areas[1], expected);
        EXPECT_EQ(object.areas[1].fill, 11);
        // The object itself stays where the user put it.
        EXPECT_EQ(object.element.object.angle, c.angle);
        EXPECT_EQ(object.element.object.position.x, position.x);
        EXPECT_TRUE(gContourUpdates.empty());

        // The rounds share one terrain. If the object stayed, the next round's first painting
        // would add to it instead of placing a new one, and the counts of areas would be off.
        TQ_List<API_Element> gone;
        gone.Insert(objects[0], -1);
        ASSERT_EQ(DeleteElementList(gone), NoError);
    }
}

TEST_F(ColouredAreasTest, EditingSeveralObjectsChangesOnlyTheEditedFields)
{
    const API_Element second = Terrain(300, 200);
    ExpectDialog();
    ASSERT_EQ(Paint(Fill({{101, 201}, {105, 201}, {105, 204}}), terrain), 0);
    // Gives the second object a resolution of 9 against the first one's 6, so an edit that copied
    // every dialog value to both objects would be noticed.
    ExpectDialog([](sim::DialogDriver& d) { d.Type(kResolution, 9); });
    ASSERT_EQ(Paint(Fill({{301, 201}, {305, 201}, {305, 204}}), second), 0);
    const std::vector<API_Element> objects = PaintObjects();
    ASSERT_EQ(objects.size(), 2u);
    const PaintObject before = Read(objects[1]);

    // The second round works on the outcome of the first. Its distance, 0.75 after 0.5, differs so
    // that it cannot pass on the value already stored.
    for (bool editId : {false, true}) {
        SCOPED_TRACE(editId ? "ID edited" : "ID kept");
        // Set by hand because ModifySelectedPaint is called directly, without the palette command;
        // the dialog's header is expected to show this number.
        gAppData->gEditedElementCount = 2;
        ExpectDialog([editId](sim::DialogDriver& d) {
            EXPECT_EQ(d.Text(ItemNamed(d, "mode-header")), "Editing 2 entities");
            // The table of areas is locked while several objects are edited; the next test edits
            // it with a single object.
            EXPECT_FALSE(d.Enabled(kList));
            EXPECT_EQ(d.Value(kResolution), 6);  // the first object's
            d.Type(kDistance, editId ? 0.75 : 0.5);
            if (editId) d.Type(kId, "PAINTED");
        });
        PaintCls paint;
        TQ_List<API_Element> selected;
        for (const API_Element& o : objects) selected.Insert(o, -1);
        ASSERT_EQ(ModifySelectedPaint(paint, selected), 0);

        const PaintObject first = Read(objects[0]);
        const PaintObject other = Read(objects[1]);
        EXPECT_EQ(first.settings.distance, editId ? 0.75 : 0.5);
        EXPECT_EQ(other.settings.distance, editId ? 0.75 : 0.5);
        EXPECT_EQ(first.settings.resolution, 6);
        EXPECT_EQ(other.settings.resolution, 9);
        EXPECT_EQ(other.id, editId ? "PAINTED" : "COLOURED AREA");
        ASSERT_EQ(other.areas.Count(), 1);
        // The table was locked, so the outline and the material must be those read before the
        // first edit.
        ExpectPoints(other.areas[0],
                     std::vector<TQ_CoordLong>(
                         &before.areas[0].contour[0],
                         &before.areas[0].contour[0] + before.areas[0].contour.Count()));
        EXPECT_EQ(other.areas[0].material, before.areas[0].material);
    }
}

TEST_F(ColouredAreasTest, EditingOneObjectTakesTheTableEditsOrNothingOnCancel)
{
    ExpectDialog();
    ASSERT_EQ(Paint(Fill({{101, 201}, {105, 201}, {105, 204}}), terrain), 0);
    const API_Element object = PaintObjects()[0];
    // A further layer is needed because the painting already lies on layer 1. The index is read
    // back from the attribute, since the host assigns it on creation.
    API_Attribute attribute;
    std::memset(&attribute, 0, sizeof attribute);
    attribute.header.typeID = API_LayerAttrID;
    std::strcpy(attribute.header.name, "Painted");
    ASSERT_EQ(HostCreateAttribute(&attribute), NoError);
    const Int32 layer = attribute.header.index;
    // Cancel comes first, while the object still has its original values; after OK its checks
    // would compare with changed ones.
    for (bool confirm : {false, true}) {
        SCOPED_TRACE(confirm ? "OK" : "Cancel");
        const size_t steps = host.Elements().UndoStepNames().size();
        ExpectDialog(
            [layer](sim::DialogDriver& d) {
                ASSERT_EQ(d.Item(kList).rows.size(), 1u);
                EXPECT_EQ(d.Item(kList).rows[0].texts.at(1), "1");
                d.SelectRow(kList, 1);
                d.Type(kPen, 33);
                d.Type(kOffset, 1.25);
                d.Check(kShow2D, false);
                d.Pick(kLayer, layer);
            },
            confirm);
        PaintCls paint;
        TQ_List<API_Element> selected;
        selected.Insert(object, -1);
        // 0 is the answer to Cancel as well as to OK, so only the reading and the count of undo
        // steps below tell the two apart.
        ASSERT_EQ(ModifySelectedPaint(paint, selected), 0);
        const PaintObject after = Read(object);
        // 3 is the contour pen of the drawn fill, taken over when it was painted.
        EXPECT_EQ(after.areas[0].pen, confirm ? 33 : 3);
        EXPECT_EQ(after.areas[0].levelDifference, confirm ? 1.25 : 0.01);
        EXPECT_EQ(after.settings.show2D, confirm ? 0 : 1);
        EXPECT_EQ(after.element.header.layer, confirm ? layer : 1);
        EXPECT_EQ(host.Elements().UndoStepNames().size(), steps + (confirm ? 1 : 0));
    }
}

TEST_F(ColouredAreasTest, AreasMarkedForDeletionAreDeletedInTheSameStep)
{
    constexpr Int16 kMarkColumn = 580;  // inside the delete column
    // The fill types 9, 11 and 12 serve as names for the three areas, so the order left after each
    // deletion can be read from them.
    ExpectDialog();
    ASSERT_EQ(Paint(Fill({{101, 201}, {105, 201}, {105, 204}}), terrain), 0);
    ExpectDialog();
    ASSERT_EQ(Paint(Fill({{110, 201}, {115, 201}, {115, 204}}, 11), terrain), 0);
    ExpectDialog();
    ASSERT_EQ(Paint(Fill({{101, 206}, {105, 206}, {105, 209}}, 12), terrain), 0);
    const API_Element object = PaintObjects()[0];
    ASSERT_EQ(Read(object).areas.Count(), 3);

    // Painting again with the first area marked: it goes, the new one comes.
    size_t steps = host.Elements().UndoStepNames().size();
    ExpectDialog([](sim::DialogDriver& d) { d.ClickRow(kList, 1, kMarkColumn); });
    // Areas 9, 11, 12 with the first one marked become 11, 12 and then 13: the survivors move up
    // and the new area goes to the end.
    ASSERT_EQ(Paint(Fill({{110, 206}, {115, 206}, {115, 209}}, 13), terrain), 0);
    PaintObject after = Read(object);
    ASSERT_EQ(after.areas.Count(), 3);
    EXPECT_EQ(after.areas[0].fill, 11);
    EXPECT_EQ(after.areas[1].fill, 12);
    EXPECT_EQ(after.areas[2].fill, 13);
    EXPECT_EQ(host.Elements().UndoStepNames().size(), steps + 1);

    // Editing the one object with the second area marked.
    steps = host.Elements().UndoStepNames().size();
    // Row 2 is now the area of type 12, because the rows were renumbered by the deletion before;
    // 11 and 13 remain.
    ExpectDialog([](sim::DialogDriver& d) { d.ClickRow(kList, 2, kMarkColumn); });
    PaintCls paint;
    TQ_List<API_Element> selected;
    selected.Insert(object, -1);
    ASSERT_EQ(ModifySelectedPaint(paint, selected), 0);
    after = Read(object);
    ASSERT_EQ(after.areas.Count(), 2);
    EXPECT_EQ(after.areas[0].fill, 11);
    EXPECT_EQ(after.areas[1].fill, 13);
    EXPECT_EQ(host.Elements().UndoStepNames().size(), steps + 1);

    // Every area marked: the object goes with them, in one step.
    ExpectDialog([](sim::DialogDriver& d) {
        d.ClickRow(kList, 1, kMarkColumn);
        d.ClickRow(kList, 2, kMarkColumn);
    });
    PaintCls all;
    ASSERT_EQ(ModifySelectedPaint(all, selected), 0);
    EXPECT_TRUE(PaintObjects().empty());
    // steps was counted before the previous edit, so the 2 stands for that edit and this deletion.
    EXPECT_EQ(host.Elements().UndoStepNames().size(), steps + 2);
}

TEST_F(ColouredAreasTest, TheDefaultsChangeOnlyWhenConfirmed)
{
    for (bool confirm : {false, true}) {
        SCOPED_TRACE(confirm ? "OK" : "Cancel");
        // One handler serves both rounds: what is typed is the same, and only the closing button
        // decides whether it is kept.
        ExpectDialog(
            [](sim::DialogDriver& d) {
                EXPECT_EQ(d.Text(ItemNamed(d, "mode-header")), "Default");
                EXPECT_FALSE(d.Enabled(kList));
                d.Type(kId, "NEW DEFAULT");
            },
            confirm);
        PaintCls paint;
        EditPaintDefaults(paint);
        EXPECT_EQ(Utf8(gAppData->paintSettings.name), confirm ? "NEW DEFAULT" : "COLOURED AREA");
    }
    EXPECT_TRUE(PaintObjects().empty());
}

TEST_F(ColouredAreasTest, NothingIsPlacedWhenTheDialogIsCancelledOrTheStoryIsMissing)
{
    ExpectDialog([](sim::DialogDriver& d) { d.Type(kId, "unused"); }, false);
    // A cancelled painting is no failure, hence the 0.
    EXPECT_EQ(Paint(Fill({{101, 201}, {105, 201}, {105, 204}}), terrain), 0);
    // Only this copy is moved to a story the host does not have; the stored terrain is unchanged.
    // No dialog is queued for the call, since the missing story has to end it with 42 before one
    // opens.
    API_Element lost = terrain;
    lost.header.story = 7;
    EXPECT_EQ(Paint(Fill({{101, 201}, {105, 201}, {105, 204}}), lost), 42);
    EXPECT_TRUE(PaintObjects().empty());
    // The name typed before Cancel must not have reached the defaults.
    EXPECT_EQ(Utf8(gAppData->paintSettings.name), "COLOURED AREA");
    EXPECT_TRUE(gContourUpdates.empty());
}

TEST_F(ColouredAreasTest, ACopyIsCutLooseFromItsTerrainAndKeepsItsAreas)
{
    ExpectDialog();
    ASSERT_EQ(Paint(Fill({{101, 201}, {105, 201}, {105, 204}}), terrain), 0);
    const API_Element object = PaintObjects()[0];
    // The cases that leave the object attached come first, because cutting loose is lasting. The
    // fourth case therefore meets an object already detached and shows that it stays so with its
    // area intact.
    const struct {
        Int32 code;
        bool own;
        bool detached;
    } cases[] = {
        {APINotifyElement_New, true, false},  // the add-on's own creation
        {APINotifyElement_Change, false, false},
        {APINotifyElement_New, false, true},
        {APINotifyElement_Copy, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << (c.own ? " own" : ""));
        // Set only around the handler's call. It tells the add-on's own new objects, which keep
        // their terrain, from the copies a user makes.
        gOwnElementCreation = c.own;
        TQ_List<API_Elem_Head> heads;
        // The terrain goes into the list too, so the handler has to pick out the coloured-area
        // object; the last check of the loop makes sure that the terrain's own tag still has its
        // reference.
        heads.Insert(terrain.header, -1);
        heads.Insert(object.header, -1);
        EXPECT_TRUE(PaintNotifyHandler(nullptr, c.code, &heads));
        gOwnElementCreation = false;
        const PaintObject after = Read(object);
        EXPECT_EQ(after.terrainId, c.detached ? -1 : 0);
        // The macro's name is cleared together with the terrain reference, so the copy no longer
        // refers to what was generated for the original terrain.
        EXPECT_EQ(after.macroName.empty(), c.detached);
        EXPECT_EQ(Utf8(after.tag.terrainRef),
                  Utf8(GuidToTQString(c.detached ? APINULLGuid : terrain.header.guid)));
        EXPECT_EQ(after.areas.Count(), 1);
        EXPECT_TRUE(MeshTag(terrain).meshRef.Length() > 0);
    }

    // Once detached the update command has no terrain to regenerate.
    PaintCls paint;
    // 43 here means that no terrain was found, and no dialog is queued because this command opens
    // none.
    EXPECT_EQ(EditSelectedPaint(paint, object), 43);
    EXPECT_TRUE(gContourUpdates.size() == 1);  // only the first painting's
    // A new painting on the terrain no longer finds the copy.
    ExpectDialog();
    // With the copy cut loose the terrain counts as unpainted, so a second object is placed
    // instead of an area being added to the first.
    ASSERT_EQ(Paint(Fill({{111, 201}, {115, 201}, {115, 204}}), terrain), 0);
    EXPECT_EQ(PaintObjects().size(), 2u);
}

TEST_F(ColouredAreasTest, TheUpdateCommandRegeneratesTheObjectsTerrain)
{
    // Keeps the painting itself from asking for an update, so the single entry expected at the end
    // can come only from EditSelectedPaint.
    gHasContourLines = true;
    ExpectDialog();
    ASSERT_EQ(Paint(Fill({{101, 201}, {105, 201}, {105, 204}}), terrain), 0);
    ASSERT_TRUE(gContourUpdates.empty());
    PaintCls paint;
    EXPECT_EQ(EditSelectedPaint(paint, PaintObjects()[0]), 0);
    EXPECT_EQ(gContourUpdates, std::vector<API_Guid>{terrain.header.guid});
}

TEST_F(ColouredAreasTest, ThePaletteCommandPaintsEditsOrOpensTheDefaults)
{
    // Fills selected over a terrain: painted.
    SelectElements({Fill({{101, 201}, {105, 201}, {105, 204}})});
    ExpectDialog(
        [](sim::DialogDriver& d) { EXPECT_EQ(d.Text(ItemNamed(d, "mode-header")), "Creation"); });
    RunPaintCommand(*gAppData);
    ASSERT_EQ(PaintObjects().size(), 1u);

    // The coloured-area object selected: edited.
    const API_Element object = PaintObjects()[0];
    SelectElements({object});
    ExpectDialog([](sim::DialogDriver& d) {
        // Here the count in the header comes from the command, as the test does not set it.
        EXPECT_EQ(d.Text(ItemNamed(d, "mode-header")), "Editing 1 entities");
        d.Type(kId, "EDITED");
    });
    RunPaintCommand(*gAppData);
    EXPECT_EQ(Read(object).id, "EDITED");

    // Nothing selected: the defaults.
    HostDeselectAll();
    ExpectDialog(
        [](sim::DialogDriver& d) { EXPECT_EQ(d.Text(ItemNamed(d, "mode-header")), "Default"); });
    RunPaintCommand(*gAppData);
    // Editing the defaults places nothing, so the object from the first step is still the only
    // one.
    EXPECT_EQ(PaintObjects().size(), 1u);
    EXPECT_TRUE(host.UI().Alerts().empty());
}

TEST_F(ColouredAreasTest, EditingFromThe3DWindowNeedsTheFloorPlan)
{
    ExpectDialog();
    ASSERT_EQ(Paint(Fill({{101, 201}, {105, 201}, {105, 204}}), terrain), 0);
    const API_Element object = PaintObjects()[0];
    // Brought to the front only after the painting, which is made on the floor plan.
    BringToFront(APIWind_3DModel);
    TQ_List<API_Element> selected;
    selected.Insert(object, -1);

    // The tags cannot be read without the floor plan: said, not passed over.
    host.Failures().FailNthCall("HostDatabase CDAT", 1, APIERR_GENERAL);
    PaintCls refused;
    EXPECT_EQ(ModifySelectedPaint(refused, selected), 42);

    ExpectDialog([](sim::DialogDriver& d) { d.Type(kId, "FROM 3D"); });
    PaintCls paint;
    EXPECT_EQ(ModifySelectedPaint(paint, selected), 0);
    // Read needs the tags, so the floor plan comes back to the front first.
    BringToFront(APIWind_FloorPlan);
    EXPECT_EQ(Read(object).id, "FROM 3D");
}

TEST_F(ColouredAreasTest, AFailedPlacementOrChangeIsReportedAndLeavesTheObjectAsItWas)
{
    // Drawn before the failure is armed, so that the creation that fails can only be that of the
    // tool's object.
    const API_Element fill = Fill({{101, 201}, {105, 201}, {105, 204}});
    host.Failures().FailNthCall("HostCreateElement", 1, APIERR_GENERAL);
    // The dialog is still opened and confirmed: the failure strikes afterwards, when the object is
    // placed.
    ExpectDialog();
    EXPECT_EQ(Paint(fill, terrain), 43);
    EXPECT_TRUE(PaintObjects().empty());

    // The armed failure was used up by the first attempt, so this painting succeeds and gives the
    // failing change below an object to work on.
    ExpectDialog();
    ASSERT_EQ(Paint(Fill({{101, 201}, {105, 201}, {105, 204}}), terrain), 0);
    const API_Element second = Fill({{111, 201}, {115, 201}, {115, 204}});
    host.Failures().FailNthCall("HostChangeElementParameters", 1, APIERR_GENERAL);
    ExpectDialog();
    EXPECT_EQ(Paint(second, terrain), 43);
    ASSERT_EQ(PaintObjects().size(), 1u);
    // The area that could not be stored leaves no trace: the object still holds just the one from
    // its first painting.
    EXPECT_EQ(Read(PaintObjects()[0]).areas.Count(), 1);
}

}  // namespace

}  // namespace LV_TEST_UNIT
