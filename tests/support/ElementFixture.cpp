/*
 * Fills the simulated host with elements, library parts, windows and selections, and reads them
 * back for checks. Placing an element follows one path: a zeroed record gets its type and layer 1,
 * HostCreateElement stores it, and only then can an ElementTag be written on it. Objects also need
 * the index of a library part, so the library must be loaded before a part is searched by name.
 * Library files are copied from the source tree into the host's simulated file system, and their
 * folder is then registered as loaded.
 */
#include "ElementFixture.h"

#include "DialogFixture.h"
#include "ElementDatabase.h"
#include "FileSystem.h"
#include "SimInterface.h"
#include "SimLibraries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "APIOperations.h"
#include "HostResources.h"
#include "ParamRecords.h"
#include "params/ElementTag.h"

API_Element CreateTagged(Int32 type, Int32 kind)
{
    API_Element element;
    std::memset(&element, 0, sizeof element);
    element.header.type = type;
    element.header.layer = 1;
    EXPECT_EQ(HostCreateElement(&element, nullptr), NoError);
    // Kind 0 leaves the element untagged.
    if (kind != 0) {
        ElementTag tag;
        EXPECT_TRUE(tag.Write(static_cast<TagKind>(kind), element));
    }
    return element;
}

// The tag is taken by value, so writing it leaves the caller's copy as it was.
API_Element PlaceTerrainPoint(double x, double y, Int16 story, ElementTag tag)
{
    API_Element element;
    std::memset(&element, 0, sizeof element);
    element.header.type = API_HotspotID;
    element.header.layer = 1;
    element.header.story = story;
    element.hotspot.position = {x, y};
    EXPECT_EQ(HostCreateElement(&element, nullptr), NoError);
    EXPECT_TRUE(tag.Write(TagKind::TerrainPoint, element));
    return element;
}

API_Element PlaceSurveyPoint(double x, double y, double z, Int16 story)
{
    ElementTag tag;
    tag.name.AssignAnsi("P");
    // The hotspot is placed by x and y alone; the height travels in the tag. A point at z 12.5 has
    // 12.5 as its tag value.
    tag.value = z;
    return PlaceTerrainPoint(x, y, story, tag);
}

Int32 LoadedObjectPart(const char* name)
{
    API_LibPart record;
    std::memset(static_cast<void*>(&record), 0, sizeof record);
    // Widens the name char by char, which suits ASCII names; the zeroed record supplies the
    // terminator.
    for (size_t i = 0; name[i] != 0; ++i) record.name[i] = GSUniChar(name[i]);
    record.typeId = APILib_ObjectID;
    EXPECT_EQ(HostSearchLibPart(&record), NoError);
    // The search can leave an allocated location in the record, which is the caller's to delete;
    // deleting null does nothing.
    delete record.location;
    return record.index;
}

// The memo only borrows params: the caller keeps ownership and frees them after this returns, as
// PlaceRoadObject does.
API_Element PlaceObjectOfPart(Int32 partIndex, double x, API_AddParType** params)
{
    API_Element element;
    std::memset(&element, 0, sizeof element);
    element.header.type = API_ObjectID;
    element.header.layer = 1;
    element.object.libPartIndex = partIndex;
    element.object.position = {x, 0.0};
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    memo.params = params;
    EXPECT_EQ(HostCreateElement(&element, &memo), NoError);
    return element;
}

API_Element PlaceRoadObject(bool section, Int32 kind)
{
    // The boolean parameter is given as a number, 1 for a section and 0 otherwise.
    API_AddParType** params =
        ParamRecords().Number("sezione", section ? 1 : 0, APIParT_Boolean).Build();
    API_Element element = PlaceObjectOfPart(LoadedObjectPart("LV_ROAD"), 0.0, params);
    FreeParamRecords(params);
    if (kind != 0) {
        ElementTag tag;
        EXPECT_TRUE(tag.Write(static_cast<TagKind>(kind), element));
    }
    return element;
}

std::vector<API_Element> ElementsOfType(Int32 type)
{
    GS::Array<API_Guid> guids;
    EXPECT_EQ(HostGetElementList(type, &guids), NoError);
    std::vector<API_Element> elements;
    for (UInt32 i = 0; i < guids.GetSize(); ++i) {
        API_Element element;
        std::memset(&element, 0, sizeof element);
        // The guid is all that is set before HostGetElement, which looks the element up by it and
        // fills in the rest.
        element.header.guid = guids[i];
        EXPECT_EQ(HostGetElement(&element), NoError);
        elements.push_back(element);
    }
    return elements;
}

// The guid alone identifies each element here; the other fields of the API_Neig stay zero.
void SelectElements(const std::vector<API_Element>& elements)
{
    GS::Array<API_Neig> neigs;
    for (const API_Element& element : elements) {
        API_Neig neig{};
        neig.guid = element.header.guid;
        neigs.Push(neig);
    }
    ASSERT_EQ(HostSelectElements(neigs, false), NoError);
}

API_Element Blank(Int32 type)
{
    API_Element e;
    std::memset(&e, 0, sizeof e);
    e.header.type = type;
    e.header.layer = 1;
    return e;
}

// The guids keep the order in which the host lists the selection; with nothing selected the result
// is empty.
std::vector<API_Guid> SelectedGuids()
{
    API_SelectionInfo info{};
    GS::Array<API_Neig> neigs;
    HostGetSelection(&info, &neigs, false);
    std::vector<API_Guid> guids;
    for (const API_Neig& neig : neigs) guids.push_back(neig.guid);
    return guids;
}

// Only builds the record; unlike CreateLayer it creates nothing in the host.
API_Attribute LayerAttribute(const char* name, Int32 flags)
{
    API_Attribute layer;
    std::memset(&layer, 0, sizeof layer);
    layer.header.typeID = API_LayerAttrID;
    layer.header.flags = flags;
    std::strcpy(layer.header.name, name);
    return layer;
}

void BringToFront(Int32 window)
{
    API_WindowInfo info{};
    info.typeID = window;
    // A worksheet window shows a worksheet: the first, made when there is none.
    if (window == APIWind_Worksheet) {
        // The current host is dereferenced unchecked, so one must exist before a worksheet is
        // brought to front.
        sim::ElementDatabase& db = sim::HostSim::Current()->Elements();
        info.index = db.Worksheets().empty() ? db.AddWorksheet(u"LV-01", u"Worksheet")
                                             : db.Worksheets()[0].index;
    }
    ASSERT_EQ(HostAutomate(APIDo_ChangeWindow, &info), NoError);
}

// The three ways an edit can go, for tests that loop over them. The last fails before a dialog is
// reached, so StartEditFrom3DWindow never looks at its confirm value.
const WindowEdit kWindowEdits[3] = {
    {"confirmed", true, false}, {"cancelled", false, false}, {"unreadable", true, true}};

// Prepares the window and the user's answer; the caller then starts the edit itself.
void StartEditFrom3DWindow(const WindowEdit& edit, Int32 dialogId,
                           const std::function<void(sim::DialogDriver&)>& answer)
{
    BringToFront(APIWind_3DModel);
    sim::HostSim& host = *sim::HostSim::Current();
    if (edit.failRead) {
        // The next HostGetElementMemo call fails, so no dialog is expected and none is queued.
        host.Failures().FailNthCall("HostGetElementMemo", 1, APIERR_GENERAL);
        return;
    }
    // Both are captured by value because the steps run after this function has returned. The
    // test's own answer comes first, since the click on OK or cancel ends the dialog.
    host.UI().ExpectDialog(dialogId, [edit, answer](sim::DialogDriver& d) {
        answer(d);
        d.Click(ItemNamed(d, edit.confirm ? "ok" : "cancel"));
    });
}

double ParamNumber(const API_Element& element, const char* name)
{
    API_ElementMemo memo{};
    EXPECT_EQ(HostGetElementMemo(element.header.guid, &memo), NoError);
    // NaN stands for a parameter that was not found; it equals no number, so a comparison with an
    // expected value fails.
    double value = std::nan("");
    // The loop does not stop at a match, so the last of several records with the same name counts.
    for (Int32 i = 0; i < ParamRecordCount(memo.params); ++i)
        if (std::strcmp(ParamRecord(memo.params, i).name, name) == 0)
            value = ParamRecord(memo.params, i).value.real;
    HostDisposeElementMemo(&memo);
    return value;
}

// Reads the part in binary mode so that its bytes stay unchanged; a file that can't be opened
// gives an empty string.
std::string ShippedPart(const char* name)
{
    const std::filesystem::path path = std::filesystem::path(LV_TEST_DATA_DIR) / ".." / ".." /
                                       "resources" / "VRN_Library" / (std::string(name) + ".gsm");
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

bool LoadAddonLibrary(sim::HostSim& host)
{
    const std::filesystem::path source =
        std::filesystem::path(LV_TEST_DATA_DIR) / "../../resources/VRN_Library";
    bool stored = true;
    for (const auto& entry : std::filesystem::directory_iterator(source)) {
        if (entry.path().extension() != ".gsm") continue;
        std::ifstream file(entry.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << file.rdbuf();
        const std::string path = "C:\\Lib\\" + entry.path().filename().string();
        // PutFile stands before the &&, so the remaining files are still stored after one has
        // failed, while the result stays false.
        stored = host.Files().PutFile(GS::UniString(path.c_str()), bytes.str()) && stored;
    }
    host.Libs().SetLoaded({"C:\\Lib"});
    return stored;
}

bool AddEmbeddedLibrary(sim::HostSim& host, const char* name, const std::string& content)
{
    const std::string path = std::string("C:\\Project\\Embedded\\") + name;
    const bool stored = host.Files().PutFile(GS::UniString(path.c_str()), content);
    // The list names C:\Lib again so that the add-on's library stays loaded beside the embedded
    // one. Index 1, counted from 0, is the embedded folder.
    host.Libs().SetLoaded({"C:\\Lib", "C:\\Project\\Embedded"});
    host.Libs().SetEmbeddedIndex(1);
    return stored;
}

const char kTemporaryContourPart[] =
    "libpart \"tmpCL\" object\nparam A length 1\nparam B length 1\nend\n";

std::string Png3x3()
{
    static const unsigned char kPng3x3[] = {
        0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44,
        0x52, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x03, 0x08, 0x02, 0x00, 0x00, 0x00, 0xD9,
        0x4A, 0x22, 0xE8, 0x00, 0x00, 0x00, 0x20, 0x49, 0x44, 0x41, 0x54, 0x78, 0xDA, 0x63, 0xF8,
        0xCF, 0xC0, 0xC0, 0x00, 0xC1, 0xFF, 0xFF, 0xFF, 0xE7, 0x12, 0x91, 0x03, 0x32, 0x19, 0x18,
        0x99, 0x98, 0x59, 0x58, 0xD9, 0xD8, 0x39, 0x38, 0x01, 0x84, 0xB2, 0x06, 0x64, 0x64, 0x3E,
        0xDD, 0x97, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
    // The size is passed explicitly because the table contains zero bytes, at which a string built
    // from the pointer alone would end.
    return std::string(reinterpret_cast<const char*>(kPng3x3), sizeof kPng3x3);
}

// Looks through the files built into the add-on's own resource module for an exact, case-sensitive
// name. An unknown name gives an empty string, the same as a file of size 0.
std::string BuiltInFile(const char* name)
{
    const GSResModule module = HostGetOwnResModule();
    for (UInt32 i = 0; i < module->fileCount; ++i)
        if (std::strcmp(module->files[i].name, name) == 0)
            return std::string(reinterpret_cast<const char*>(module->files[i].data),
                               module->files[i].size);
    return {};
}
