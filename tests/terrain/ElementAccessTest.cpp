/*
 * Runs the element helpers against a simulated host and compares the return codes, the element
 * database and the host's call log with what is expected. Most cases follow the same path: put
 * elements into the database, bring a window to the front or arm a failure, call the helper, then
 * read the element back by the guid in its header. The fixture's host member is the shared state,
 * so a case that counts log lines clears the log after its own setup. A leak check ends each case,
 * which makes ownership part of the test: memos and parameter records have to be released by the
 * helper or by the case itself.
 */
#include "terrain/ElementAccess.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "APIOperations.h"
#include "ElementDatabase.h"
#include "ElementFixture.h"
#include "FileSystem.h"
#include "HostFixture.h"
#include "ParamRecords.h"
#include "SimLibraries.h"
#include "foundation/LibPartLookup.h"
#include "params/ElementLPs.h"

namespace LV_TEST_UNIT {

namespace {

class ElementAccessTest : public HostTest {
protected:
    void TearDown() override { ExpectNoLeaks(); }

    // Creates a hotspot at (x, 0) with pen 3 and returns the record with the guid the host wrote
    // into it, which later reads and deletions need. The result is checked with EXPECT because a
    // fatal ASSERT cannot be used in a function that returns a value.
    API_Element Hotspot(double x, Int32 layer = 1)
    {
        API_Element element;
        std::memset(&element, 0, sizeof element);
        element.header.type = API_HotspotID;
        element.header.layer = layer;
        element.hotspot.position = {x, 0};
        element.hotspot.pen = 3;
        EXPECT_EQ(HostCreateElement(&element, nullptr), NoError);
        return element;
    }

    // Counts the log lines that begin with the prefix. Since rfind starts at position 0, it can
    // match nowhere else in the line. A bare function name therefore counts calls with any
    // arguments, while "HostDeleteElements 2" also pins the argument.
    size_t Count(const std::string& prefix)
    {
        const auto& lines = host.Log().Lines();
        return size_t(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.rfind(prefix, 0) == 0;
        }));
    }

    // A new hotspot's record with a memo holding its info string.
    API_Element NewHotspot(API_ElementMemo& memo, const char* info)
    {
        API_Element element;
        std::memset(&element, 0, sizeof element);
        element.header.type = API_HotspotID;
        element.header.layer = 1;
        // Zeroing overwrites any pointer the memo still holds, so a caller that reuses a memo must
        // have had it released before. The failure test below reuses one memo three times and so
        // depends on CreateElementAndSelect releasing it on its error paths too.
        std::memset(&memo, 0, sizeof memo);
        EXPECT_TRUE(SetMemoInfoText(memo, TQ_String(info)));
        return element;
    }
};

// Keeps a null text apart from an empty one, so that comparing with "" fails for a null text.
std::string Utf8OrNull(const TQ_String& text)
{
    return text.IsNull() ? "<null>" : text.ToUniString().ToUtf8();
}

// Covers the four combinations of front window and existing selection. In the 3D window the
// selection decides the outcome: with nothing selected the 3D database stays current and is
// rebuilt once, while with two selected the floor plan becomes current and the new element joins
// them, giving three, without a rebuild.
TEST_F(ElementAccessTest, CreateElementAndSelectByWindowAndSelection)
{
    struct Row {
        const char* name;
        Int32 window;
        bool selection;
        Int32 database;      // current afterwards
        size_t selected;     // afterwards
        bool newIsSelected;  // afterwards
        size_t rebuilds;
    };
    const Row rows[] = {
        {"floor plan, nothing selected", APIWind_FloorPlan, false, APIWind_FloorPlan, 0, false, 0},
        {"floor plan, two selected", APIWind_FloorPlan, true, APIWind_FloorPlan, 2, false, 0},
        {"3D window, nothing selected", APIWind_3DModel, false, APIWind_3DModel, 0, false, 1},
        {"3D window, two selected", APIWind_3DModel, true, APIWind_FloorPlan, 3, true, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BringToFront(APIWind_FloorPlan);
        // The rows share one host, so the selection left by the row before must go. Without this,
        // the two hotspots selected in the second row would still count in the third, which
        // expects none.
        ASSERT_EQ(HostDeselectAll(), NoError);
        if (row.selection) SelectElements({Hotspot(1), Hotspot(2)});
        BringToFront(row.window);
        host.Log().Clear();

        API_ElementMemo memo;
        API_Element element = NewHotspot(memo, "ID-7");
        ASSERT_EQ(CreateElementAndSelect(&element, &memo, true), NoError);
        EXPECT_EQ(memo.infoString, nullptr);  // released

        // The current database and the front window are checked separately because they part ways
        // in the last row: the floor plan is current while the 3D window stays in front.
        EXPECT_EQ(host.Elements().CurrentDatabase(), row.database);
        EXPECT_EQ(host.Elements().FrontWindow(), row.window);
        EXPECT_EQ(Count("HostAutomate RBLD"), row.rebuilds);
        const std::vector<API_Guid> selected = SelectedGuids();
        EXPECT_EQ(selected.size(), row.selected);
        const bool newIsSelected =
            std::find(selected.begin(), selected.end(), element.header.guid) != selected.end();
        EXPECT_EQ(newIsSelected, row.newIsSelected);

        BringToFront(APIWind_FloorPlan);
        API_Element stored;
        // Nothing but the guid is carried over, so whatever else the record holds after the read
        // comes from the database.
        std::memset(&stored, 0, sizeof stored);
        stored.header.guid = element.header.guid;
        ASSERT_EQ(HostGetElement(&stored), NoError);
        EXPECT_EQ(Utf8OrNull(GetElementInfoString(stored)), "ID-7");
    }
}

TEST_F(ElementAccessTest, CreateElementAndSelectFailuresIn3D)
{
    // Taken before the three failing attempts and compared after them, so an element left behind
    // by any of them shows up.
    const size_t before = host.Elements().ElementCount();
    BringToFront(APIWind_3DModel);

    // The selection cannot be read: nothing is made, and the 3D window is
    // current again.
    host.Failures().FailNthCall("HostGetSelection", 1, APIERR_GENERAL);
    API_ElementMemo memo;
    API_Element element = NewHotspot(memo, "a");
    EXPECT_EQ(CreateElementAndSelect(&element, &memo, true), kErrNotDone);
    EXPECT_EQ(host.Elements().CurrentDatabase(), APIWind_3DModel);
    // The 3D model is rebuilt once even though nothing was created.
    EXPECT_EQ(Count("HostAutomate RBLD"), 1u);

    // The floor plan cannot be made current: its error, and the memo is
    // released all the same.
    const GSErrCode refused = GSErrCode(0x81060042);
    host.Failures().FailNthCall("HostDatabase CDAT", 1, refused);
    element = NewHotspot(memo, "b");
    EXPECT_EQ(CreateElementAndSelect(&element, &memo, true), refused);

    // The host refuses the element itself (an unknown story).
    element = NewHotspot(memo, "c");
    element.header.story = 9;
    EXPECT_NE(CreateElementAndSelect(&element, &memo, true), NoError);
    EXPECT_EQ(host.Elements().CurrentDatabase(), APIWind_3DModel);

    EXPECT_EQ(host.Elements().ElementCount(), before);
}

TEST_F(ElementAccessTest, ReadingAndChangingOneElement)
{
    API_Element element = Hotspot(5);
    // No info string yet: the empty text.
    const TQ_String none = GetElementInfoString(element);
    EXPECT_FALSE(none.IsNull());
    EXPECT_EQ(none.Length(), 0u);

    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    ASSERT_TRUE(SetMemoInfoText(memo, TQ_String("first")));
    // The second text must replace the first. The read below expects "second", and a first text
    // that was not released would be left for the leak check.
    ASSERT_TRUE(SetMemoInfoText(memo, TQ_String("second")));
    // The record's pen differs, but only the parameters are changed.
    element.hotspot.pen = 9;
    ASSERT_EQ(ChangeElementParameters(element, &memo), NoError);
    // ChangeElementParameters leaves the memo with its caller, unlike CreateElementAndSelect,
    // which releases it.
    HostDisposeElementMemo(&memo);
    EXPECT_EQ(Utf8OrNull(GetElementInfoString(element)), "second");

    API_ElementMemo fetched;
    ASSERT_EQ(GetElementMemo(&fetched, element), NoError);
    EXPECT_NE(fetched.infoString, nullptr);
    HostDisposeElementMemo(&fetched);

    // The copy still carries pen 9 from the local change, so finding 3 after the read proves that
    // the value came from the database.
    API_Element stored = element;
    ASSERT_EQ(HostGetElement(&stored), NoError);
    EXPECT_EQ(stored.hotspot.pen, 3);

    API_Element mask;
    std::memset(&mask, 0, sizeof mask);
    // The mask selects what is written: the bytes set to 0xFF cover the pen, and the zero bytes
    // elsewhere leave the other fields alone.
    std::memset(&mask.hotspot.pen, 0xFF, sizeof mask.hotspot.pen);
    ASSERT_EQ(ChangeSingleElement(element, nullptr, &mask), NoError);
    ASSERT_EQ(HostGetElement(&stored), NoError);
    EXPECT_EQ(stored.hotspot.pen, 9);
    EXPECT_EQ(stored.hotspot.position.x, 5);

    API_Element missing = element;
    // The null guid names no element. Reading its info string gives an empty text and no error,
    // whereas changing it reports a failure.
    missing.header.guid = APINULLGuid;
    EXPECT_EQ(GetElementInfoString(missing).Length(), 0u);
    EXPECT_NE(ChangeSingleElement(missing, nullptr, &mask), NoError);
}

TEST_F(ElementAccessTest, CurrentStoryAndLocationPath)
{
    host.Elements().SetStories(-1, {0, 3, 6});
    API_StoryCmdType command{API_StoryCmd_GoTo, 1};
    ASSERT_EQ(HostEnvironment(APIEnv_ChangeStory, &command), NoError);
    EXPECT_EQ(GetCurrentStoryIndex(), 1);
    // A failed query gives kNoStoryIndex, not the story 1 found just before.
    host.Failures().FailNthCall("HostEnvironment GSTO", 1, APIERR_GENERAL);
    EXPECT_EQ(GetCurrentStoryIndex(), kNoStoryIndex);

    // A folder path loses its trailing backslash, a file path is kept as it is, and an empty
    // location gives an empty text rather than a null one.
    EXPECT_EQ(Utf8OrNull(LocationToPath(IO::Location(GS::UniString("C:\\Data\\Survey\\")))),
              "C:\\Data\\Survey");
    EXPECT_EQ(Utf8OrNull(LocationToPath(IO::Location(GS::UniString("C:\\Data\\a.txt")))),
              "C:\\Data\\a.txt");
    EXPECT_EQ(Utf8OrNull(LocationToPath(IO::Location())), "");
}

// The three segments form a triangle and are numbered from 1. The query (10, 10) to (10, 0) runs
// against the second segment and still finds it. An end point off by 5e-8 matches, one off by 1e-6
// does not, and a failed search leaves the number untouched.
TEST_F(ElementAccessTest, FindPrimIndexBySegmentEitherWay)
{
    BaseCls owner;
    owner.pathPrims.Insert({{0, 0, 0, 0}, {10, 0, 0, 0}, {}, 1}, -1);
    owner.pathPrims.Insert({{10, 0, 0, 0}, {10, 10, 0, 0}, {}, 1}, -1);
    owner.pathPrims.Insert({{10, 10, 0, 0}, {0, 0, 0, 0}, {}, 1}, -1);
    Int32 number = 0;
    EXPECT_TRUE(FindPrimIndexBySegment(owner, {10, 10, 10, 0}, &number));
    EXPECT_EQ(number, 2);
    EXPECT_TRUE(FindPrimIndexBySegment(owner, {10, 10, 5e-8, 0}, &number));
    EXPECT_EQ(number, 3);
    number = 0;
    EXPECT_FALSE(FindPrimIndexBySegment(owner, {0, 0, 0, 10}, &number));
    EXPECT_FALSE(FindPrimIndexBySegment(owner, {0, 0, 10, 1e-6}, &number));
    EXPECT_EQ(number, 0);
}

// The skirt starts at -2. Of the four levels just -3 lies below it and is written; -1, 2 and the
// equal -2 succeed without a host call. The level is kept both in the stored mesh and in the
// owner, and the two must agree afterwards.
TEST_F(ElementAccessTest, LowerMeshSkirtLevelOnlyLowers)
{
    for (double level : {-3.0, -1.0, 2.0, -2.0}) {
        SCOPED_TRACE(level);
        API_Element mesh;
        std::memset(&mesh, 0, sizeof mesh);
        mesh.header.type = API_MeshID;
        mesh.header.layer = 1;
        mesh.mesh.level = 4.0;
        mesh.mesh.skirtLevel = -2.0;
        ASSERT_EQ(HostCreateElement(&mesh, nullptr), NoError);
        BaseCls owner;
        owner.terrainElement = mesh;
        owner.skirtLevel = -2.0;
        host.Log().Clear();

        EXPECT_TRUE(LowerMeshSkirtLevel(owner, level));
        const bool lowered = level == -3.0;
        EXPECT_EQ(Count("HostChangeElementParameters"), lowered ? 1u : 0u);
        API_Element stored = mesh;
        ASSERT_EQ(HostGetElement(&stored), NoError);
        EXPECT_EQ(stored.mesh.skirtLevel, lowered ? -3.0 : -2.0);
        EXPECT_EQ(stored.mesh.level, 4.0);
        EXPECT_EQ(owner.skirtLevel, lowered ? -3.0 : -2.0);
    }

    // A mesh the host will not change.
    BaseCls owner;
    // This owner's terrain element was never created in the host, so the change is refused. The
    // owner must then keep -2, or it would disagree with the host.
    owner.skirtLevel = -2.0;
    EXPECT_FALSE(LowerMeshSkirtLevel(owner, -3.0));
    EXPECT_EQ(owner.skirtLevel, -2.0);
}

TEST_F(ElementAccessTest, WriteMeshParamsByKind)
{
    BaseCls owner;
    owner.skirtMaterial = 12;
    owner.skirtLevel = -1.5;
    owner.terrainBox = {0, 0, -4, 10, 10, 8};
    owner.cutOutlineA.Insert({1, 2, 15}, -1);
    owner.cutOutlineB.Insert({3, 4, 15}, -1);

    struct Row {
        Int32 kind;
        bool levels;  // skirt, lowest and highest level written
        bool any;     // anything written
    };
    // Kinds 6 and 22 write levels, material and cuts; 8 writes material and cuts; 12 writes the
    // cuts alone; 3 writes nothing and still succeeds.
    for (const Row& row : {Row{6, true, true}, Row{22, true, true}, Row{8, false, true},
                           Row{12, false, true}, Row{3, false, false}}) {
        SCOPED_TRACE(row.kind);
        // The checks below address these records by position, 0 to 5, so their order matters. Each
        // row builds a fresh set of zeros, so a value written for one kind cannot pass for
        // another's.
        API_AddParType** params = ParamRecords()
                                      .Number("mesh_skirt_material", 0, APIParT_Integer)
                                      .Number("mesh_skirt", 0, APIParT_Length)
                                      .Number("mesh_min_level", 0, APIParT_Length)
                                      .Number("mesh_max_level", 0, APIParT_Length)
                                      .Numbers("cuts_enne", 1, 2, {0, 0}, APIParT_Integer)
                                      .Numbers("cuts_node", 1, 6, {0, 0, 0, 0, 0, 0})
                                      .Build();
        BaseIDLP view;
        view.Bind(params);
        ASSERT_TRUE(WriteMeshParams(owner, view, row.kind));
        const bool material = row.any && row.kind != 12;
        // The view takes on the kind just where the material is written, so kind 12 leaves it at 0
        // although it writes the cuts.
        EXPECT_EQ(view.kind, material ? row.kind : 0);
        EXPECT_EQ(ParamRecord(params, 0).value.real, material ? 12 : 0);
        EXPECT_EQ(ParamRecord(params, 1).value.real, row.levels ? -1.5 : 0);
        EXPECT_EQ(ParamRecord(params, 2).value.real, row.levels ? -4 : 0);
        EXPECT_EQ(ParamRecord(params, 3).value.real, row.levels ? 8 : 0);
        const std::vector<double> counts = ParamNumbers(params, 4);
        ASSERT_EQ(counts.size(), 2u);
        // The first count is the length of cutOutlineA, which holds one record.
        EXPECT_EQ(counts[0], row.any ? 1 : 0);
        FreeParamRecords(params);
    }

    // A view without the parameters fails at the first write.
    API_AddParType** empty = ParamRecords().Build();
    BaseIDLP view;
    view.Bind(empty);
    EXPECT_FALSE(WriteMeshParams(owner, view, 6));
    // Kind 5 is not in the table above. Its failure here shows that it, too, needs a parameter the
    // view lacks.
    EXPECT_FALSE(WriteMeshParams(owner, view, 5));
    FreeParamRecords(empty);
}

// Takes the two conditions in turn: first a default object that uses another library part, then
// one that uses the road part but has no such parameter. Both must give false.
TEST_F(ElementAccessTest, RoadSectionToolDefaultNeedsTheRoadPart)
{
    host.Files().SetOwnFileLocation("C:\\Addon\\Lomvandor.apx");
    ASSERT_TRUE(host.Files().PutFile("C:\\L1\\LV_ROAD.gsm", "part"));
    ASSERT_TRUE(host.Files().PutFile("C:\\L1\\LV_WALL.gsm", "part"));
    host.Libs().SetLoaded({"C:\\L1"});
    Int32 road = -1;
    Int32 wall = -1;
    ASSERT_TRUE(FindLibPartOrAskFolder(TQ_String("LV_ROAD"), &road, false, TQ_String(""), 4));
    ASSERT_TRUE(FindLibPartOrAskFolder(TQ_String("LV_WALL"), &wall, false, TQ_String(""), 4));

    API_Element defaults;
    std::memset(&defaults, 0, sizeof defaults);
    defaults.header.type = API_ObjectID;
    defaults.object.libPartIndex = wall;
    host.Elements().SetElementDefaults(defaults);
    EXPECT_FALSE(IsRoadSectionToolDefault());

    // The road part without its "sezione" parameter is no cross-section.
    defaults.object.libPartIndex = road;
    host.Elements().SetElementDefaults(defaults);
    EXPECT_FALSE(IsRoadSectionToolDefault());
}

TEST_F(ElementAccessTest, CollectElementsByTypeWithFilters)
{
    API_Attribute layer{};
    layer.header.typeID = API_LayerAttrID;
    std::strcpy(layer.header.name, "Survey");
    ASSERT_EQ(HostCreateAttribute(&layer), NoError);
    const API_Element first = Hotspot(1);
    const API_Element hidden = Hotspot(2, layer.header.index);
    const API_Element third = Hotspot(3);
    API_Element line;
    std::memset(&line, 0, sizeof line);
    line.header.type = API_LineID;
    line.header.layer = 1;
    ASSERT_EQ(HostCreateElement(&line, nullptr), NoError);
    ASSERT_TRUE(host.Elements().SetLayerFlags(layer.header.index, API_LayerFlag_Hidden));

    GS::Array<API_Guid> found;
    found.Push(line.header.guid);  // replaced, not added to
    // Without a filter list the hotspot on the hidden layer is found as well, while the line is
    // left out by its type.
    ASSERT_TRUE(CollectElementsByType(found, API_HotspotID, nullptr));
    ASSERT_EQ(found.GetSize(), 3u);
    EXPECT_EQ(found[0], first.header.guid);
    EXPECT_EQ(found[1], hidden.header.guid);

    // An element must pass both filters. The hidden layer removes the second hotspot, so the third
    // moves up to index 1.
    TQ_List<UInt32> flags;
    flags.Insert(API_Filter_Editable, -1);
    flags.Insert(API_Filter_OnVisibleLayer, -1);
    ASSERT_TRUE(CollectElementsByType(found, API_HotspotID, &flags));
    ASSERT_EQ(found.GetSize(), 2u);
    EXPECT_EQ(found[1], third.header.guid);

    host.Failures().FailNthCall("HostGetElementList", 1, APIERR_GENERAL);
    EXPECT_FALSE(CollectElementsByType(found, API_HotspotID, nullptr));
}

TEST_F(ElementAccessTest, RegisterAndDeleteElements)
{
    const API_Element a = Hotspot(1);
    const API_Element b = Hotspot(2);
    const API_Element c = Hotspot(3);
    ASSERT_EQ(RegisterCreatedElement(a), NoError);
    EXPECT_TRUE(host.Elements().IsObserved(a.header.guid));
    EXPECT_FALSE(host.Elements().IsObserved(b.header.guid));

    TQ_List<API_Element> list;
    host.Log().Clear();
    // An empty list succeeds without calling the host.
    EXPECT_EQ(DeleteElementList(list), NoError);
    EXPECT_EQ(Count("HostDeleteElements"), 0u);
    list.Insert(a, -1);
    list.Insert(c, -1);
    EXPECT_EQ(DeleteElementList(list), NoError);
    // Both elements go to the host in a single call, which leaves the hotspot b as the one element
    // in the database.
    EXPECT_EQ(Count("HostDeleteElements 2"), 1u);
    EXPECT_EQ(host.Elements().ElementCount(), 1u);
}

}  // namespace

}  // namespace LV_TEST_UNIT
