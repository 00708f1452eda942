#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "APIOperations.h"
#include "APIProject.h"
#include "ElementDatabase.h"
#include "ElementFixture.h"
#include "FileSystem.h"
#include "HostFixture.h"
#include "IOFiles.h"
#include "SimLibraries.h"
#include "SimSections.h"

namespace LV_TEST_UNIT {

namespace {

API_Element Zeroed(Int32 type)
{
    API_Element element;
    std::memset(&element, 0, sizeof element);
    element.header.type = type;
    return element;
}

API_Element ZeroMask()
{
    return Zeroed(0);
}

std::vector<API_Guid> Listed(Int32 type)
{
    GS::Array<API_Guid> guids;
    EXPECT_EQ(HostGetElementList(type, &guids), NoError);
    return std::vector<API_Guid>(guids.begin(), guids.end());
}

template <typename T>
GSHandle HandleOf(const std::vector<T>& items)
{
    GSHandle handle = BMAllocateHandle(GSSize(items.size() * sizeof(T)), ALLOCATE_CLEAR, 0);
    if (!items.empty()) std::memcpy(*handle, items.data(), items.size() * sizeof(T));
    return handle;
}

}  // namespace

class ElementDatabaseTest : public HostTest {
protected:
    API_Element Hotspot(double x, double y, Int32 layer = 1)
    {
        API_Element element = Zeroed(API_HotspotID);
        EXPECT_EQ(HostGetElementDefaults(&element, nullptr), NoError);
        element.header.layer = layer;
        element.hotspot.position = {x, y};
        element.hotspot.pen = 3;
        EXPECT_EQ(HostCreateElement(&element, nullptr), NoError);
        return element;
    }

    void SetUserBytes(const API_Element& element, const std::string& bytes)
    {
        API_ElementUserData record{};
        record.dataVersion = 2;
        record.platformSign = API_PlatformSignWindows;
        record.dataHdl = HandleOf(std::vector<char>(bytes.begin(), bytes.end()));
        EXPECT_EQ(HostSetElementUserData(&element.header, &record), NoError);
        BMKillHandle(&record.dataHdl);
    }

    // The user data's bytes, "<none>" without, "<error>" when the host refuses.
    std::string UserBytes(const API_Guid& guid)
    {
        API_Elem_Head head{};
        head.guid = guid;
        API_ElementUserData record{};
        if (HostGetElementUserData(&head, &record) != NoError) return "<error>";
        if (record.dataHdl == nullptr) return "<none>";
        std::string bytes(*record.dataHdl, size_t(BMGetHandleSize(record.dataHdl)));
        BMKillHandle(&record.dataHdl);
        return bytes;
    }

    void SetWindow(UInt32 code, Int32 type)
    {
        API_WindowInfo info{};
        info.typeID = type;
        ASSERT_EQ(
            code == APIDo_ChangeWindow ? HostAutomate(code, &info) : HostDatabase(code, &info),
            NoError);
    }
};

TEST_F(ElementDatabaseTest, ElementsAreListedInCreationOrderWithNewGuidsAndStamps)
{
    host.Elements().SetNextStamp(1000);
    const API_Element first = Hotspot(1, 1);
    API_Element line = Zeroed(API_LineID);
    line.header.layer = 1;
    line.line.end = {5, 0};
    ASSERT_EQ(HostCreateElement(&line, nullptr), NoError);
    const API_Element second = Hotspot(2, 2);

    EXPECT_FALSE(IsNullGuid(first.header.guid));
    EXPECT_NE(first.header.guid, second.header.guid);
    EXPECT_EQ(first.header.stamp, 1000u);
    EXPECT_EQ(line.header.stamp, 1001u);
    EXPECT_EQ(second.header.stamp, 1002u);
    EXPECT_EQ(Listed(API_HotspotID),
              (std::vector<API_Guid>{first.header.guid, second.header.guid}));
    EXPECT_EQ(Listed(API_ZombieElemID),
              (std::vector<API_Guid>{first.header.guid, line.header.guid, second.header.guid}));
    EXPECT_TRUE(Listed(API_MeshID).empty());

    API_Element read = Zeroed(0);
    read.header.guid = second.header.guid;
    ASSERT_EQ(HostGetElement(&read), NoError);
    EXPECT_EQ(read.header.type, API_HotspotID);
    EXPECT_EQ(read.hotspot.position.x, 2.0);
    read.header.guid = APINULLGuid;
    EXPECT_EQ(HostGetElement(&read), APIERR_BADID);

    // Unknown types, layers and stories are refused.
    API_Element column = Zeroed(2);  // a type the substitute does not hold
    column.header.layer = 1;
    EXPECT_EQ(HostCreateElement(&column, nullptr), APIERR_BADPARS);
    API_Element stray = Zeroed(API_HotspotID);
    stray.header.layer = 99;
    EXPECT_EQ(HostCreateElement(&stray, nullptr), APIERR_BADINDEX);
    stray.header.layer = 1;
    stray.header.story = 3;
    EXPECT_EQ(HostCreateElement(&stray, nullptr), APIERR_BADINDEX);

    host.Failures().FailNthCall("HostCreateElement", 1, APIERR_GENERAL);
    API_Element failed = Zeroed(API_HotspotID);
    failed.header.layer = 1;
    EXPECT_EQ(HostCreateElement(&failed, nullptr), APIERR_GENERAL);
    EXPECT_EQ(host.Elements().ElementCount(), 3u);
    ExpectNoLeaks();
}

TEST_F(ElementDatabaseTest, MemoPartsAreStoredAndHandedOutInNewHandles)
{
    API_Element polyline = Zeroed(API_PolyLineID);
    polyline.header.layer = 1;
    polyline.polyLine.poly = {3, 1, 1};
    API_ElementMemo memo{};
    memo.coords = reinterpret_cast<API_Coord**>(
        HandleOf(std::vector<API_Coord>{{0, 0}, {0, 0}, {1, 0}, {1, 1}}));
    memo.contourEnds = reinterpret_cast<Int32**>(HandleOf(std::vector<Int32>{0, 3}));
    memo.arcs = reinterpret_cast<API_PolyArc**>(HandleOf(std::vector<API_PolyArc>{{2, 3, 0.5}}));
    const std::u16string info = u"ID-7";
    memo.infoString = reinterpret_cast<GSUniChar**>(
        HandleOf(std::vector<GSUniChar>(info.c_str(), info.c_str() + info.size() + 1)));
    ASSERT_EQ(HostCreateElement(&polyline, &memo), NoError);
    ASSERT_EQ(HostDisposeElementMemo(&memo), NoError);
    EXPECT_EQ(memo.coords, nullptr);

    API_ElementMemo read{};
    ASSERT_EQ(HostGetElementMemo(polyline.header.guid, &read, APIMemoMask_All), NoError);
    ASSERT_NE(read.coords, nullptr);
    EXPECT_EQ(BMGetHandleSize(reinterpret_cast<GSHandle>(read.coords)),
              GSSize(4 * sizeof(API_Coord)));
    EXPECT_EQ((*read.coords)[3].y, 1.0);
    EXPECT_EQ((*read.arcs)[0].arcAngle, 0.5);
    EXPECT_EQ(std::u16string(*read.infoString), info);
    EXPECT_EQ(read.params, nullptr);
    HostDisposeElementMemo(&read);

    // The mask picks the parts.
    ASSERT_EQ(HostGetElementMemo(polyline.header.guid, &read, APIMemoMask_InfoString), NoError);
    EXPECT_EQ(read.coords, nullptr);
    EXPECT_NE(read.infoString, nullptr);
    HostDisposeElementMemo(&read);

    // Counts the memo cannot back are refused.
    API_Element tooMany = polyline;
    tooMany.polyLine.poly.coordCount = 9;
    memo.coords = reinterpret_cast<API_Coord**>(HandleOf(std::vector<API_Coord>(4)));
    EXPECT_EQ(HostCreateElement(&tooMany, &memo), APIERR_BADPARS);
    EXPECT_EQ(HostCreateElement(&tooMany, nullptr), APIERR_BADPARS);
    HostDisposeElementMemo(&memo);

    // A memo the host cannot allocate is an error, and nothing is handed out.
    host.Mem().FailNthAllocation(2);
    EXPECT_EQ(HostGetElementMemo(polyline.header.guid, &read), APIERR_MEMFULL);
    EXPECT_EQ(read.coords, nullptr);
    ExpectNoLeaks();
}

TEST_F(ElementDatabaseTest, ChangesApplyOnlyTheMaskedFields)
{
    API_Element point = Hotspot(1, 2);
    const UInt64 stamp = point.header.stamp;

    API_Element values = point;
    values.hotspot.position = {5, 6};
    values.hotspot.pen = 9;
    values.hotspot.height = 4;
    values.header.guid = point.header.guid;
    API_Element mask = ZeroMask();
    std::memset(&mask.hotspot.position, 0xFF, sizeof mask.hotspot.position);
    reinterpret_cast<char*>(&mask.hotspot.height)[0] = 1;  // one byte marks the field
    ASSERT_EQ(HostChangeElement(&values, &mask, nullptr, 0, true), NoError);
    EXPECT_EQ(values.hotspot.pen, 3);  // the record comes back as stored
    EXPECT_GT(values.header.stamp, stamp);

    API_Element read = Zeroed(0);
    read.header.guid = point.header.guid;
    ASSERT_EQ(HostGetElement(&read), NoError);
    EXPECT_EQ(read.hotspot.position.x, 5.0);
    EXPECT_EQ(read.hotspot.position.y, 6.0);
    EXPECT_EQ(read.hotspot.height, 4.0);
    EXPECT_EQ(read.hotspot.pen, 3);

    // Type and GUID are the host's, whatever the mask says.
    API_Element full;
    std::memset(&full, 0xFF, sizeof full);
    API_Element retype = read;
    retype.header.type = API_LineID;
    ASSERT_EQ(HostChangeElement(&retype, &full, nullptr, 0, true), NoError);
    EXPECT_EQ(retype.header.type, API_HotspotID);
    EXPECT_EQ(retype.header.guid, point.header.guid);

    // A polygon memo brings its own counts: the arcs can be dropped.
    API_Element fill = Zeroed(API_HatchID);
    fill.header.layer = 1;
    fill.hatch.poly = {3, 1, 1};
    API_ElementMemo memo{};
    memo.coords = reinterpret_cast<API_Coord**>(HandleOf(std::vector<API_Coord>(4)));
    memo.contourEnds = reinterpret_cast<Int32**>(HandleOf(std::vector<Int32>{0, 3}));
    memo.arcs = reinterpret_cast<API_PolyArc**>(HandleOf(std::vector<API_PolyArc>{{1, 2, 1.0}}));
    ASSERT_EQ(HostCreateElement(&fill, &memo), NoError);
    BMKillHandle(reinterpret_cast<GSHandle*>(&memo.arcs));
    fill.hatch.poly.arcCount = 0;
    API_Element none = ZeroMask();
    ASSERT_EQ(HostChangeElement(&fill, &none, &memo, APIMemoMask_Polygon, true), NoError);
    EXPECT_EQ(fill.hatch.poly.arcCount, 0);
    HostDisposeElementMemo(&memo);
    ASSERT_EQ(HostGetElementMemo(fill.header.guid, &memo), NoError);
    EXPECT_EQ(memo.arcs, nullptr);
    EXPECT_NE(memo.coords, nullptr);
    HostDisposeElementMemo(&memo);
    ExpectNoLeaks();
}

TEST_F(ElementDatabaseTest, ParameterChangesReachEveryListedElementOrNone)
{
    std::vector<API_Element> objects;
    for (int i = 0; i < 2; ++i) {
        API_Element object = Zeroed(API_ObjectID);
        ASSERT_EQ(HostGetElementDefaults(&object, nullptr), NoError);
        ASSERT_EQ(HostCreateElement(&object, nullptr), NoError);
        objects.push_back(object);
    }
    GS::Array<API_Guid> guids;
    for (const API_Element& object : objects) guids.Push(object.header.guid);

    API_Element values = Zeroed(API_ObjectID);
    values.object.level = 2.5;
    values.object.pen = 7;
    API_Element mask = ZeroMask();
    mask.object.level = -1;
    API_ElementMemo memo{};
    const std::u16string info = u"new";
    memo.infoString = reinterpret_cast<GSUniChar**>(
        HandleOf(std::vector<GSUniChar>(info.c_str(), info.c_str() + info.size() + 1)));
    ASSERT_EQ(HostChangeElementParameters(guids, &values, &memo, &mask), NoError);
    for (const API_Element& object : objects) {
        API_Element read = object;
        ASSERT_EQ(HostGetElement(&read), NoError);
        EXPECT_EQ(read.object.level, 2.5);
        EXPECT_EQ(read.object.pen, 0);
        API_ElementMemo stored{};
        ASSERT_EQ(HostGetElementMemo(object.header.guid, &stored), NoError);
        EXPECT_EQ(std::u16string(*stored.infoString), info);
        HostDisposeElementMemo(&stored);
    }

    // One missing element: nothing changes.
    guids.Push(APINULLGuid);
    values.object.level = 9;
    EXPECT_EQ(HostChangeElementParameters(guids, &values, nullptr, &mask), APIERR_BADID);
    API_Element read = objects[0];
    ASSERT_EQ(HostGetElement(&read), NoError);
    EXPECT_EQ(read.object.level, 2.5);
    HostDisposeElementMemo(&memo);
    ExpectNoLeaks();
}

TEST_F(ElementDatabaseTest, UserDataTravelsWithCopiesAndGoesWithDeletedElements)
{
    const API_Element original = Hotspot(0, 0);
    const API_Element plain = Hotspot(1, 1);
    EXPECT_EQ(UserBytes(plain.header.guid), "<none>");
    SetUserBytes(original, "tag bytes");

    API_Guid copy{};
    ASSERT_EQ(host.Elements().CopyElement(original.header.guid, &copy), NoError);
    EXPECT_EQ(UserBytes(copy), "tag bytes");
    EXPECT_EQ(Listed(API_HotspotID).back(), copy);

    GS::Array<API_Guid> doomed;
    doomed.Push(original.header.guid);
    ASSERT_EQ(HostDeleteElements(doomed), NoError);
    EXPECT_FALSE(host.Elements().HasUserData(original.header.guid));
    EXPECT_EQ(UserBytes(original.header.guid), "<error>");
    EXPECT_EQ(UserBytes(copy), "tag bytes");

    API_Elem_Head head{};
    head.guid = copy;
    ASSERT_EQ(HostClearElementUserData(&head), NoError);
    EXPECT_EQ(UserBytes(copy), "<none>");

    // Deleting a missing element deletes nothing.
    doomed.Push(copy);
    EXPECT_EQ(HostDeleteElements(doomed), APIERR_BADID);
    EXPECT_EQ(host.Elements().ElementCount(), 2u);
    ExpectNoLeaks();
}

// The host keeps only what precedes a run of trailing zeros, yet hands out
// the data at its full size with every zero in place.
TEST_F(ElementDatabaseTest, UserDataComesBackAtItsSizeWithItsZeros)
{
    const API_Element point = Hotspot(0, 0);
    // Short tags stay in the element, longer ones not: both ways, and across.
    for (const std::string& bytes :
         {std::string("a\0b\0\0\0", 6), std::string(750, '\0'), std::string(),
          std::string(40, 'q') + std::string(3, '\0'), std::string(16, 's'), std::string(17, 't'),
          std::string("x") + std::string(20, '\0'), std::string("xyz")}) {
        SetUserBytes(point, bytes);
        EXPECT_EQ(UserBytes(point.header.guid), bytes);
    }
    // A copy keeps its own.
    SetUserBytes(point, std::string(30, 'L'));
    API_Guid copy{};
    ASSERT_EQ(host.Elements().CopyElement(point.header.guid, &copy), NoError);
    SetUserBytes(point, "s");
    EXPECT_EQ(UserBytes(copy), std::string(30, 'L'));
    EXPECT_EQ(UserBytes(point.header.guid), "s");
    ExpectNoLeaks();
}

TEST_F(ElementDatabaseTest, HiddenAndLockedLayersProtectTheirElements)
{
    API_Attribute layer = LayerAttribute("Site");
    ASSERT_EQ(HostCreateAttribute(&layer), NoError);
    const Int32 index = layer.header.index;
    EXPECT_GT(index, 1);
    API_Attribute duplicate = LayerAttribute("Site");
    EXPECT_EQ(HostCreateAttribute(&duplicate), APIERR_NAMEEXISTS);
    API_Attribute byName = LayerAttribute("Site");
    ASSERT_EQ(HostGetAttribute(&byName), NoError);
    EXPECT_EQ(byName.header.index, index);

    API_Element point = Hotspot(0, 0, index);
    API_Element mask = ZeroMask();
    mask.hotspot.pen = 1;
    GS::Array<API_Guid> guids;
    guids.Push(point.header.guid);

    struct Case {
        Int32 flags;
        GSErrCode create, change, remove;
        bool editable, visible;
    };
    const Case cases[] = {
        {API_LayerFlag_Locked, APIERR_NOTEDITABLE, APIERR_NOTEDITABLE, APIERR_NOTEDITABLE, false,
         true},
        {API_LayerFlag_Hidden, NoError, APIERR_NOTEDITABLE, APIERR_NOTEDITABLE, true, false},
        {0, NoError, NoError, NoError, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        API_Attribute flags = LayerAttribute("Site", c.flags | 16);  // other bits survive
        ASSERT_EQ(HostModifyAttribute(&flags), NoError);
        API_Element created = Zeroed(API_HotspotID);
        created.header.layer = index;
        EXPECT_EQ(HostCreateElement(&created, nullptr), c.create);
        EXPECT_EQ(HostChangeElement(&point, &mask, nullptr, 0, true), c.change);
        EXPECT_EQ(HostFilterElement(point.header.guid, API_Filter_Editable), c.editable);
        EXPECT_EQ(HostFilterElement(point.header.guid, API_Filter_OnVisibleLayer), c.visible);
        if (c.remove != NoError) {
            EXPECT_EQ(HostDeleteElements(guids), c.remove);
        }
    }
    API_Attribute read = LayerAttribute("");
    read.header.index = index;
    ASSERT_EQ(HostGetAttribute(&read), NoError);
    EXPECT_EQ(read.header.flags, 16);
    EXPECT_STREQ(read.header.name, "Site");
    EXPECT_EQ(HostDeleteElements(guids), NoError);
    ExpectNoLeaks();
}

TEST_F(ElementDatabaseTest, The3DDatabaseRefusesCreationAndUserData)
{
    const API_Element point = Hotspot(0, 0);
    SetWindow(APIDo_ChangeWindow, APIWind_3DModel);
    API_WindowInfo info{};
    ASSERT_EQ(HostDatabase(APIDb_GetWindow, &info), NoError);
    EXPECT_EQ(info.typeID, APIWind_3DModel);
    ASSERT_EQ(HostDatabase(APIDb_GetDatabase, &info), NoError);
    EXPECT_EQ(info.typeID, APIWind_3DModel);

    API_Element created = Zeroed(API_HotspotID);
    created.header.layer = 1;
    EXPECT_EQ(HostCreateElement(&created, nullptr), APIERR_BADDATABASE);
    EXPECT_EQ(UserBytes(point.header.guid), "<error>");
    API_ElementUserData record{};
    EXPECT_EQ(HostSetElementUserData(&point.header, &record), APIERR_BADDATABASE);
    EXPECT_EQ(HostClearElementUserData(&point.header), APIERR_BADDATABASE);

    // The floor-plan database behind the 3D window.
    SetWindow(APIDb_ChangeDatabase, APIWind_FloorPlan);
    ASSERT_EQ(HostDatabase(APIDb_GetWindow, &info), NoError);
    EXPECT_EQ(info.typeID, APIWind_3DModel);
    EXPECT_EQ(HostCreateElement(&created, nullptr), NoError);
    EXPECT_EQ(UserBytes(point.header.guid), "<none>");

    info.typeID = 77;
    EXPECT_EQ(HostDatabase(APIDb_ChangeDatabase, &info), APIERR_BADPARS);
    EXPECT_EQ(HostDatabase(HostRequestCode("XXXX"), &info), APIERR_BADREQUEST);
    ExpectNoLeaks();
}

TEST_F(ElementDatabaseTest, UndoableCommandsAreOneStepAndRollBackOnError)
{
    const API_Element kept = Hotspot(0, 0);
    SetUserBytes(kept, "before");

    // A body that fails leaves the project as it was.
    const GSErrCode failed = HostUndoableCommand("External command", [&]() -> GSErrCode {
        Hotspot(5, 5);
        SetUserBytes(kept, "after");
        GS::Array<API_Guid> guids;
        guids.Push(kept.header.guid);
        EXPECT_EQ(HostDeleteElements(guids), NoError);
        API_Attribute layer = LayerAttribute("Temporary");
        EXPECT_EQ(HostCreateAttribute(&layer), NoError);
        return APIERR_GENERAL;
    });
    EXPECT_EQ(failed, APIERR_GENERAL);
    EXPECT_EQ(Listed(API_ZombieElemID), std::vector<API_Guid>{kept.header.guid});
    EXPECT_EQ(UserBytes(kept.header.guid), "before");
    API_Attribute temporary = LayerAttribute("Temporary");
    EXPECT_EQ(HostGetAttribute(&temporary), APIERR_BADINDEX);
    EXPECT_TRUE(host.Elements().UndoStepNames().empty());

    // A nested command is refused; the outer one goes on.
    GSErrCode nested = NoError;
    const GSErrCode done = HostUndoableCommand("External command", [&] {
        Hotspot(1, 1);
        nested = HostUndoableCommand("Inner", [] { return NoError; });
        Hotspot(2, 2);
        return NoError;
    });
    EXPECT_EQ(done, NoError);
    EXPECT_EQ(nested, APIERR_NESTEDCOMMAND);
    EXPECT_TRUE(
        host.Log().Contains("HostUndoableCommand \"Inner\": refused inside \"External command\""));
    EXPECT_EQ(host.Elements().UndoStepNames(), std::vector<std::string>{"External command"});
    EXPECT_EQ(host.Elements().ElementCount(), 3u);

    // Undo takes back the whole command.
    EXPECT_TRUE(host.Elements().UndoLastStep());
    EXPECT_EQ(Listed(API_ZombieElemID), std::vector<API_Guid>{kept.header.guid});
    EXPECT_FALSE(host.Elements().UndoLastStep());
    ExpectNoLeaks();
}

TEST_F(ElementDatabaseTest, UndoRestoresEachChangedElementAsBeforeTheCommand)
{
    const API_Element changed = Hotspot(0, 0);
    const API_Element deleted = Hotspot(1, 1);
    const API_Element untouched = Hotspot(2, 2);
    SetUserBytes(changed, "first");
    auto record = [](const API_Guid& guid) {
        API_Element element = Zeroed(0);
        element.header.guid = guid;
        EXPECT_EQ(HostGetElement(&element), NoError);
        return std::string(reinterpret_cast<const char*>(&element), sizeof element);
    };
    const std::vector<API_Guid> order = Listed(API_ZombieElemID);
    const std::string changedRecord = record(changed.header.guid);
    const std::string deletedRecord = record(deleted.header.guid);
    API_Element made{};

    ASSERT_EQ(HostUndoableCommand(
                  "Several changes",
                  [&] {
                      // Changed twice: the first state comes back.
                      for (double x : {5.0, 6.0}) {
                          API_Element values = changed;
                          values.hotspot.position = {x, x};
                          API_Element mask = ZeroMask();
                          std::memset(&mask.hotspot.position, 0xFF, sizeof mask.hotspot.position);
                          EXPECT_EQ(HostChangeElement(&values, &mask, nullptr, 0, true), NoError);
                      }
                      SetUserBytes(changed, "second");
                      GS::Array<API_Guid> guids;
                      guids.Push(deleted.header.guid);
                      EXPECT_EQ(HostDeleteElements(guids), NoError);
                      made = Hotspot(3, 3);
                      SetUserBytes(made, "new");  // made, then changed
                      API_Guid copy{};
                      EXPECT_EQ(host.Elements().CopyElement(changed.header.guid, &copy), NoError);
                      return NoError;
                  }),
              NoError);
    EXPECT_EQ(host.Elements().ElementCount(), 4u);

    ASSERT_TRUE(host.Elements().UndoLastStep());
    EXPECT_EQ(Listed(API_ZombieElemID), order);
    EXPECT_EQ(record(changed.header.guid), changedRecord);
    EXPECT_EQ(record(deleted.header.guid), deletedRecord);
    EXPECT_EQ(UserBytes(changed.header.guid), "first");
    API_Element gone = Zeroed(0);
    gone.header.guid = made.header.guid;
    EXPECT_EQ(HostGetElement(&gone), APIERR_BADID);
    EXPECT_EQ(record(untouched.header.guid).size(), sizeof(API_Element));
    ExpectNoLeaks();
}

// The embedded library is part of the project: a step takes back the parts
// its command wrote there (a part made anew goes, a part written over comes
// back with its sections), and redo writes them again; a part of another
// library is the library's, not the project's.
TEST_F(ElementDatabaseTest, UndoTakesBackThePartsACommandWroteIntoTheEmbeddedLibrary)
{
    ASSERT_EQ(host.Files().CreateFolder(GS::UniString(u"C:\\Embedded")), NoError);
    ASSERT_EQ(host.Files().CreateFolder(GS::UniString(u"C:\\Lib")), NoError);
    host.Libs().SetLoaded({"C:\\Lib", "C:\\Embedded"});
    host.Libs().SetEmbeddedIndex(1);
    const UInt32 model = HostRequestCode("3DBN");
    const auto write = [&](const std::string& folder, const std::string& name, char byte) {
        sim::SectionService::NewSection section;
        section.type = model;
        section.data = {byte};
        return host.Sections().WritePart(folder, name, {section});
    };
    const Int32 old = write("C:\\Embedded", "CLterrain", 'a');
    const auto bytes = [&](Int32 index) {
        const auto written = host.Sections().WrittenBytes(index, model);
        return written ? std::string(written->begin(), written->end()) : std::string("none");
    };
    Int32 added = 0, other = 0;
    ASSERT_EQ(HostUndoableCommand("External command",
                                  [&] {
                                      EXPECT_EQ(write("C:\\Embedded", "CLterrain", 'b'), old);
                                      added = write("C:\\Embedded", "tmpCL", 'c');
                                      other = write("C:\\Lib", "Shared", 'd');
                                      return NoError;
                                  }),
              NoError);
    ASSERT_TRUE(host.Elements().UndoLastStep());
    EXPECT_EQ(bytes(old), "a");
    EXPECT_EQ(bytes(added), "none");
    EXPECT_EQ(bytes(other), "d");
    Int32 type = 0;
    EXPECT_EQ(host.Files().GetItemType(GS::UniString(u"C:\\Embedded\\tmpCL.gsm"), &type), NoError);
    EXPECT_EQ(type, IO::Folder::Missing);
    ASSERT_TRUE(host.Elements().RedoLastStep());
    EXPECT_EQ(bytes(old), "b");
    EXPECT_EQ(bytes(added), "c");
    // A command that wrote only outside the project leaves no step.
    const size_t steps = host.Elements().UndoStepNames().size();
    ASSERT_EQ(HostUndoableCommand("External command",
                                  [&] {
                                      write("C:\\Lib", "Shared", 'e');
                                      return NoError;
                                  }),
              NoError);
    EXPECT_EQ(host.Elements().UndoStepNames().size(), steps);
}

TEST_F(ElementDatabaseTest, RedoBringsBackWhatUndoTookUntilANewStep)
{
    const API_Element changed = Hotspot(0, 0);
    const API_Element deleted = Hotspot(1, 1);
    SetUserBytes(changed, "first");
    auto state = [&] {
        std::string text;
        for (const API_Guid& guid : Listed(API_ZombieElemID)) {
            API_Element element = Zeroed(0);
            element.header.guid = guid;
            EXPECT_EQ(HostGetElement(&element), NoError);
            text += std::string(reinterpret_cast<const char*>(&element), sizeof element) +
                    UserBytes(guid);
        }
        return text;
    };
    const std::string before = state();
    ASSERT_EQ(HostUndoableCommand("Edit",
                                  [&] {
                                      API_Element values = changed;
                                      values.hotspot.position = {7.0, 7.0};
                                      API_Element mask = ZeroMask();
                                      std::memset(&mask.hotspot.position, 0xFF,
                                                  sizeof mask.hotspot.position);
                                      HostChangeElement(&values, &mask, nullptr, 0, true);
                                      SetUserBytes(changed, "second");
                                      GS::Array<API_Guid> guids;
                                      guids.Push(deleted.header.guid);
                                      HostDeleteElements(guids);
                                      SetUserBytes(Hotspot(3, 3), "made");
                                      return NoError;
                                  }),
              NoError);
    const std::string after = state();
    ASSERT_NE(after, before);

    // Back and forth, each time the exact state of the project.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(host.Elements().UndoLastStep());
        EXPECT_EQ(state(), before);
        EXPECT_EQ(host.Elements().RedoStepNames(), std::vector<std::string>{"Edit"});
        EXPECT_FALSE(host.Elements().UndoLastStep());
        ASSERT_TRUE(host.Elements().RedoLastStep());
        EXPECT_EQ(state(), after);
        EXPECT_FALSE(host.Elements().RedoLastStep());
    }

    // A new step after an undo leaves nothing to redo.
    ASSERT_TRUE(host.Elements().UndoLastStep());
    ASSERT_EQ(HostUndoableCommand("Other", [&] { return Hotspot(9, 9), NoError; }), NoError);
    EXPECT_TRUE(host.Elements().RedoStepNames().empty());
    EXPECT_FALSE(host.Elements().RedoLastStep());
    EXPECT_EQ(host.Elements().UndoStepNames(), std::vector<std::string>{"Other"});
    ExpectNoLeaks();
}

TEST_F(ElementDatabaseTest, ManyElementsKeepTheirRecordsAsOthersComeGoAndComeBack)
{
    // Enough elements that deleted ones leave room which new ones take, and
    // undo and redo bring elements back elsewhere: each GUID keeps its own
    // record, and the list keeps the creation order.
    auto positions = [&] {
        std::vector<double> xs;
        for (const API_Guid& guid : Listed(API_ZombieElemID)) {
            API_Element element = Zeroed(0);
            element.header.guid = guid;
            EXPECT_EQ(HostGetElement(&element), NoError);
            xs.push_back(element.hotspot.position.x);
        }
        return xs;
    };
    std::vector<API_Guid> guids;
    std::vector<double> expected;
    for (int i = 0; i < 3000; ++i) {
        guids.push_back(Hotspot(i, 0).header.guid);
        expected.push_back(i);
    }
    const std::vector<double> first = expected;
    ASSERT_EQ(HostUndoableCommand("Thin out",
                                  [&] {
                                      GS::Array<API_Guid> gone;
                                      for (size_t i = 0; i < guids.size(); i += 3)
                                          gone.Push(guids[i]);
                                      EXPECT_EQ(HostDeleteElements(gone), NoError);
                                      for (int i = 0; i < 1500; ++i) Hotspot(5000 + i, 0);
                                      return NoError;
                                  }),
              NoError);
    std::vector<double> after;
    for (size_t i = 0; i < first.size(); ++i)
        if (i % 3 != 0) after.push_back(first[i]);
    for (int i = 0; i < 1500; ++i) after.push_back(5000 + i);
    EXPECT_EQ(positions(), after);
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(host.Elements().UndoLastStep());
        EXPECT_EQ(positions(), first);
        ASSERT_TRUE(host.Elements().RedoLastStep());
        EXPECT_EQ(positions(), after);
    }
    API_Element gone = Zeroed(0);
    gone.header.guid = guids[3];
    EXPECT_EQ(HostGetElement(&gone), APIERR_BADID);
    EXPECT_EQ(host.Elements().ElementCount(), after.size());
}

TEST_F(ElementDatabaseTest, ElementsDeletedFromTheEndOfTheOrderLeaveTheRestInPlace)
{
    // A probe made and deleted in one command, the newest elements deleted
    // in any order of their GUIDs (one twice), older ones with them: each
    // leaves the others in creation order, and undo and redo give back the
    // order as it was.
    auto xs = [&] {
        std::vector<double> positions;
        for (const API_Guid& guid : Listed(API_ZombieElemID)) {
            API_Element element = Zeroed(0);
            element.header.guid = guid;
            EXPECT_EQ(HostGetElement(&element), NoError);
            positions.push_back(element.hotspot.position.x);
        }
        return positions;
    };
    std::vector<API_Guid> guids;
    for (int i = 0; i < 6; ++i) guids.push_back(Hotspot(i, 0).header.guid);
    ASSERT_EQ(HostUndoableCommand("Probe",
                                  [&] {
                                      GS::Array<API_Guid> probe;
                                      probe.Push(Hotspot(99, 0).header.guid);
                                      EXPECT_EQ(HostDeleteElements(probe), NoError);
                                      return NoError;
                                  }),
              NoError);
    EXPECT_EQ(xs(), (std::vector<double>{0, 1, 2, 3, 4, 5}));
    struct Case {
        const char* what;
        std::vector<int> doomed;  // indices into guids
        std::vector<double> left;
    };
    const std::vector<Case> cases = {
        {"the newest", {5}, {0, 1, 2, 3, 4}},
        {"the two newest, older first", {4, 5}, {0, 1, 2, 3}},
        {"the two newest, newer first", {5, 4}, {0, 1, 2, 3}},
        {"one newest twice", {5, 5}, {0, 1, 2, 3, 4}},
        {"one newest and one older", {5, 2}, {0, 1, 3, 4}},
        {"an older one", {1}, {0, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(HostUndoableCommand("Delete",
                                      [&] {
                                          GS::Array<API_Guid> doomed;
                                          for (int i : c.doomed) doomed.Push(guids[size_t(i)]);
                                          EXPECT_EQ(HostDeleteElements(doomed), NoError);
                                          return NoError;
                                      }),
                  NoError);
        EXPECT_EQ(xs(), c.left);
        ASSERT_TRUE(host.Elements().UndoLastStep());
        EXPECT_EQ(xs(), (std::vector<double>{0, 1, 2, 3, 4, 5}));
        ASSERT_TRUE(host.Elements().RedoLastStep());
        EXPECT_EQ(xs(), c.left);
        ASSERT_TRUE(host.Elements().UndoLastStep());
    }
    // Outside a command, as a host's own cleanup deletes.
    GS::Array<API_Guid> newest;
    newest.Push(guids[5]);
    ASSERT_EQ(HostDeleteElements(newest), NoError);
    EXPECT_EQ(xs(), (std::vector<double>{0, 1, 2, 3, 4}));
}

TEST_F(ElementDatabaseTest, ALayersElementsComeBackInTheirPlacesWhenItsDeletionIsUndone)
{
    API_Attribute layer = LayerAttribute("Survey");
    ASSERT_EQ(HostCreateAttribute(&layer), NoError);
    std::vector<API_Guid> all;
    for (int i = 0; i < 12; ++i)
        all.push_back(Hotspot(i, 0, i % 3 == 1 ? layer.header.index : 1).header.guid);
    ASSERT_EQ(HostUndoableCommand("Drop layer",
                                  [&] {
                                      GS::Array<Int32> indices;
                                      indices.Push(layer.header.index);
                                      return HostDeleteAttributes(API_LayerAttrID, indices);
                                  }),
              NoError);
    std::vector<API_Guid> left;
    for (int i = 0; i < 12; ++i)
        if (i % 3 != 1) left.push_back(all[size_t(i)]);
    EXPECT_EQ(Listed(API_ZombieElemID), left);
    ASSERT_TRUE(host.Elements().UndoLastStep());
    EXPECT_EQ(Listed(API_ZombieElemID), all);
    ASSERT_TRUE(host.Elements().RedoLastStep());
    EXPECT_EQ(Listed(API_ZombieElemID), left);
}

TEST_F(ElementDatabaseTest, AnOpenedProjectLeavesNothingToRedo)
{
    ASSERT_EQ(HostUndoableCommand("Place", [&] { return Hotspot(1, 1), NoError; }), NoError);
    ASSERT_TRUE(host.Elements().UndoLastStep());
    ASSERT_EQ(host.Elements().RedoStepNames(), std::vector<std::string>{"Place"});
    host.Elements().Restore(sim::ElementDatabase::Contents{});
    // A redo would bring an element of the other project into this one.
    EXPECT_TRUE(host.Elements().RedoStepNames().empty());
    EXPECT_FALSE(host.Elements().RedoLastStep());
    EXPECT_EQ(host.Elements().ElementCount(), 0u);
}

TEST_F(ElementDatabaseTest, UserCommandsKeepAStepOnlyWhenTheyChangeSomething)
{
    const API_Element point = Hotspot(0, 0);
    EXPECT_TRUE(host.Elements().UserCommand("Look", [] {}));
    EXPECT_TRUE(host.Elements().UndoStepNames().empty());

    EXPECT_TRUE(host.Elements().UserCommand("Move", [&] {
        host.Elements().EditStored(point.header.guid,
                                   [](API_Element& e, const sim::ElementDatabase::PlanParts&) {
                                       e.hotspot.position.x = 4.0;
                                   });
    }));
    EXPECT_EQ(host.Elements().UndoStepNames(), std::vector<std::string>{"Move"});

    // An add-on command inside the user's is refused, and the other way round.
    GSErrCode inner = NoError;
    EXPECT_TRUE(host.Elements().UserCommand(
        "Drag", [&] { inner = HostUndoableCommand("External command", [] { return NoError; }); }));
    EXPECT_EQ(inner, APIERR_NESTEDCOMMAND);
    bool ran = true;
    HostUndoableCommand("External command", [&] {
        ran = host.Elements().UserCommand("Drag", [] {});
        return NoError;
    });
    EXPECT_FALSE(ran);
    EXPECT_EQ(host.Elements().UndoStepNames(), std::vector<std::string>{"Move"});
    ASSERT_TRUE(host.Elements().UndoLastStep());
    EXPECT_EQ(host.Elements().StoredRecord(point.header.guid)->hotspot.position.x, 0.0);
}

TEST_F(ElementDatabaseTest, AddOnCommandsKeepAStepOnlyWhenTheyChangeSomething)
{
    const API_Element point = Hotspot(0, 0);
    ASSERT_EQ(HostUndoableCommand("Place", [&] { return Hotspot(1, 1), NoError; }), NoError);
    ASSERT_TRUE(host.Elements().UndoLastStep());
    struct Case {
        const char* what;
        std::function<void()> body;
        bool kept;
    };
    const Case cases[] = {
        {"reads only",
         [&] {
             API_Element read = Zeroed(0);
             read.header.guid = point.header.guid;
             EXPECT_EQ(HostGetElement(&read), NoError);
         },
         false},
        // A probe made and deleted again within the command.
        {"makes and deletes a probe",
         [&] {
             GS::Array<API_Guid> probe;
             probe.Push(Hotspot(9, 9).header.guid);
             EXPECT_EQ(HostDeleteElements(probe), NoError);
         },
         false},
        {"makes an element", [&] { Hotspot(2, 2); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> before = host.Elements().UndoStepNames();
        ASSERT_EQ(HostUndoableCommand("External command", [&] { return c.body(), NoError; }),
                  NoError);
        std::vector<std::string> after = before;
        if (c.kept) after.push_back("External command");
        EXPECT_EQ(host.Elements().UndoStepNames(), after);
        // What the user undid before stays to redo until a step is kept.
        EXPECT_EQ(host.Elements().RedoStepNames().size(), c.kept ? 0u : 1u);
    }
}

TEST_F(ElementDatabaseTest, TheAddOnsCreationsAreHandedOutOnce)
{
    const API_Element first = Hotspot(0, 0);
    const API_Element second = Hotspot(1, 0);
    API_Guid copy{};
    ASSERT_EQ(host.Elements().CopyElement(first.header.guid, &copy), NoError);
    GS::Array<API_Guid> gone;
    gone.Push(first.header.guid);
    ASSERT_EQ(HostDeleteElements(gone), NoError);
    // The user's copy is not the add-on's, and a deleted element is gone.
    EXPECT_EQ(host.Elements().TakeAddonCreations(), std::vector<API_Guid>{second.header.guid});
    EXPECT_TRUE(host.Elements().TakeAddonCreations().empty());
}

TEST_F(ElementDatabaseTest, AnObservedElementStaysObservedWhateverStateComesBack)
{
    const API_Element changed = Hotspot(0, 0);
    const API_Element deleted = Hotspot(1, 0);
    const API_Element plain = Hotspot(2, 0);
    // The state an undo brings back was kept before the observer came.
    ASSERT_EQ(HostUndoableCommand("Change",
                                  [&] {
                                      SetUserBytes(changed, "tag");
                                      return NoError;
                                  }),
              NoError);
    ASSERT_EQ(HostAttachElementObserver(changed.header.guid, 0), NoError);
    ASSERT_EQ(HostAttachElementObserver(deleted.header.guid, 0), NoError);
    ASSERT_TRUE(host.Elements().UndoLastStep());
    EXPECT_TRUE(host.Elements().IsObserved(changed.header.guid));

    GS::Array<API_Guid> guids;
    guids.Push(deleted.header.guid);
    ASSERT_EQ(HostUndoableCommand("Delete", [&] { return HostDeleteElements(guids); }), NoError);
    EXPECT_TRUE(host.Elements().IsObserved(deleted.header.guid));
    ASSERT_TRUE(host.Elements().UndoLastStep());
    EXPECT_TRUE(host.Elements().IsObserved(deleted.header.guid));

    // A copy is an element of its own, and so is one never attached.
    API_Guid copy{};
    ASSERT_EQ(host.Elements().CopyElement(changed.header.guid, &copy), NoError);
    EXPECT_FALSE(host.Elements().IsObserved(copy));
    EXPECT_FALSE(host.Elements().IsObserved(plain.header.guid));
    EXPECT_EQ(HostAttachElementObserver(APINULLGuid, 0), APIERR_BADID);
}

TEST_F(ElementDatabaseTest, SelectingAgainReplacesTheElementInItsPlace)
{
    const API_Guid a = Hotspot(0, 0).header.guid;
    const API_Guid b = Hotspot(1, 1).header.guid;
    const API_Guid c = Hotspot(2, 2).header.guid;
    auto select = [](std::vector<std::pair<API_Guid, Int32>> picks, bool add) {
        GS::Array<API_Neig> neigs;
        for (const auto& [guid, kind] : picks) {
            API_Neig neig{};
            neig.guid = guid;
            neig.kind = kind;
            neigs.Push(neig);
        }
        EXPECT_EQ(HostSelectElements(neigs, add), NoError);
    };
    auto selected = [this] {
        std::vector<std::pair<API_Guid, Int32>> pairs;
        for (const API_Neig& neig : host.Elements().Selected())
            pairs.emplace_back(neig.guid, neig.kind);
        return pairs;
    };
    using Picks = std::vector<std::pair<API_Guid, Int32>>;

    select({{a, 1}, {b, 1}, {c, 1}}, false);
    GS::Array<API_Guid> gone;
    gone.Push(a);
    ASSERT_EQ(HostDeleteElements(gone), NoError);
    EXPECT_EQ(selected(), (Picks{{b, 1}, {c, 1}}));
    select({{c, 2}, {b, 3}, {c, 4}}, true);
    EXPECT_EQ(selected(), (Picks{{b, 3}, {c, 4}}));
    select({{c, 5}, {b, 6}}, false);
    EXPECT_EQ(selected(), (Picks{{c, 5}, {b, 6}}));
    ASSERT_EQ(HostDeselectAll(), NoError);
    select({{b, 7}}, true);
    EXPECT_EQ(selected(), (Picks{{b, 7}}));
}

TEST_F(ElementDatabaseTest, SelectionFollowsTheElements)
{
    API_Attribute locked = LayerAttribute("Locked", API_LayerFlag_Locked);
    ASSERT_EQ(HostCreateAttribute(&locked), NoError);
    const API_Element open = Hotspot(0, 0);
    const API_Element fixed = Hotspot(1, 1);
    API_Element onLocked = fixed;
    API_Element mask = ZeroMask();
    mask.header.layer = -1;
    onLocked.header.layer = locked.header.index;
    // Moving onto a locked layer is refused; unlock, move, lock again.
    EXPECT_EQ(HostChangeElement(&onLocked, &mask, nullptr, 0, true), APIERR_NOTEDITABLE);
    host.Elements().SetLayerFlags(locked.header.index, 0);
    ASSERT_EQ(HostChangeElement(&onLocked, &mask, nullptr, 0, true), NoError);
    host.Elements().SetLayerFlags(locked.header.index, API_LayerFlag_Locked);

    API_SelectionInfo info{};
    GS::Array<API_Neig> neigs;
    EXPECT_EQ(HostGetSelection(&info, &neigs, false), APIERR_NOSELECTION);

    GS::Array<API_Neig> picks;
    for (const API_Element* element : {&open, &fixed}) {
        API_Neig neig{};
        neig.kind = 50;
        neig.guid = element->header.guid;
        picks.Push(neig);
    }
    ASSERT_EQ(HostSelectElements(picks, false), NoError);
    ASSERT_EQ(HostGetSelection(&info, &neigs, true), NoError);
    EXPECT_EQ(info.count, 2);
    EXPECT_EQ(info.editableCount, 1);
    ASSERT_EQ(neigs.GetSize(), 1u);
    EXPECT_EQ(neigs[0].guid, open.header.guid);

    GS::Array<API_Guid> guids;
    guids.Push(open.header.guid);
    ASSERT_EQ(HostDeleteElements(guids), NoError);
    ASSERT_EQ(HostGetSelection(&info, &neigs, false), NoError);
    EXPECT_EQ(info.count, 1);

    picks.Push(API_Neig{});
    EXPECT_EQ(HostSelectElements(picks, true), APIERR_BADID);
    ASSERT_EQ(HostDeselectAll(), NoError);
    EXPECT_EQ(HostGetSelection(&info, &neigs, false), APIERR_NOSELECTION);
    ExpectNoLeaks();
}

TEST_F(ElementDatabaseTest, StoriesHaveLevelsAndOnlyKnownOnesCanBeEntered)
{
    host.Elements().SetStories(-1, {-3.0, 0.0, 3.5});
    API_StoryInfo stories{};
    ASSERT_EQ(HostEnvironment(APIEnv_GetStories, &stories), NoError);
    EXPECT_EQ(stories.firstStory, -1);
    EXPECT_EQ(stories.lastStory, 1);
    EXPECT_EQ(stories.currentStory, -1);
    ASSERT_NE(stories.stories, nullptr);
    EXPECT_EQ((*stories.stories)[2].index, 1);
    EXPECT_EQ((*stories.stories)[2].level, 3.5);
    BMKillHandle(reinterpret_cast<GSHandle*>(&stories.stories));

    API_StoryCmdType command{};
    command.index = 5;
    EXPECT_EQ(HostEnvironment(APIEnv_ChangeStory, &command), APIERR_BADINDEX);
    command.index = 1;
    ASSERT_EQ(HostEnvironment(APIEnv_ChangeStory, &command), NoError);

    API_Element point = Zeroed(API_HotspotID);
    ASSERT_EQ(HostGetElementDefaults(&point, nullptr), NoError);
    EXPECT_EQ(point.header.story, 1);
    ASSERT_EQ(HostCreateElement(&point, nullptr), NoError);
    EXPECT_TRUE(HostFilterElement(point.header.guid, API_Filter_OnCurrentStory));
    command.index = 0;
    ASSERT_EQ(HostEnvironment(APIEnv_ChangeStory, &command), NoError);
    EXPECT_FALSE(HostFilterElement(point.header.guid, API_Filter_OnCurrentStory));
    ExpectNoLeaks();
}

TEST(ElementDatabaseWithoutHost, EveryCallAnswersTheGeneralError)
{
    API_Element element = Zeroed(API_HotspotID);
    EXPECT_EQ(HostGetElement(&element), APIERR_GENERAL);
    EXPECT_EQ(HostCreateElement(&element, nullptr), APIERR_GENERAL);
    EXPECT_EQ(HostUndoableCommand("External command", [] { return NoError; }), APIERR_GENERAL);
    EXPECT_FALSE(HostFilterElement(element.header.guid, 0));
}

}  // namespace LV_TEST_UNIT
