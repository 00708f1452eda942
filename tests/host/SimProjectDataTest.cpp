/*
 * Checks that saving and opening a project brings back everything the simulated host keeps in its
 * separate areas, and that a bad file changes nothing. BuildProject fills the areas, Snapshot
 * gathers them into one ProjectContents, and ExpectSameProject compares two of those.
 * SetUpLibraries has to run before BuildProject and Snapshot, since both need the embedded
 * library's folder. The last test covers a file that names a foreign folder as its embedded
 * library.
 */
#include "SimProjectData.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "APIOperations.h"
#include "ElementDatabase.h"
#include "FileSystem.h"
#include "HostFixture.h"
#include "IOFiles.h"
#include "Model3D.h"
#include "ProjectFile.h"
#include "SimAttributes.h"
#include "SimLibraries.h"
#include "SimParams.h"
#include "SimSections.h"

namespace LV_TEST_UNIT {

namespace {

using SimProjectDataTest = HostTest;

TEST_F(SimProjectDataTest, OnlyAProjectFileOpens)
{
    // Data already in the store before any attempt, so a failed open that clears or replaces it is
    // noticed. The explicit length keeps the zero at the end.
    const sim::ProjectStore::Entries kept = {{"", {1, 22359, std::string("kept\0", 5)}}};
    host.Project().SetData(kept);
    ASSERT_TRUE(host.Files().PutFile(GS::UniString(u"C:\\Projects\\text.txt"), "no project"));
    std::filesystem::path pipe;
    ASSERT_EQ(host.Files().MapPath(GS::UniString(u"C:\\Projects\\pipe"), &pipe), NoError);
    // Opening a pipe for reading normally waits until someone writes to it, so an open that does
    // not check the kind of file first could hang here. The pipe is made with a system call, hence
    // the mapped real path.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);

    // Only the path where nothing exists gives "not found"; what exists but is no project is
    // denied.
    const struct {
        const char16_t* path;
        GSErrCode result;
    } cases[] = {
        {u"C:\\Users", IOERR_ACCESS_DENIED},  // a folder
        {u"C:\\Projects\\pipe", IOERR_ACCESS_DENIED},
        {u"C:\\Projects\\text.txt", IOERR_ACCESS_DENIED},
        {u"C:\\Projects\\none.lvproj", IOERR_NOT_FOUND},
    };
    for (const auto& c : cases) {
        const GS::UniString path(c.path);
        SCOPED_TRACE(path.ToUtf8());
        EXPECT_EQ(host.Project().OpenProject(path), c.result);
        // Checked after each attempt. at() throws if the entry is gone, so a cleared store fails
        // here as well as a changed one.
        EXPECT_EQ(host.Project().Data().at("").bytes, kept.at("").bytes);  // as it was
    }
}

const GS::UniString kProjectPath(u"C:\\Projects\\site.lvproj");
// This lies under C:\Project, while the project file is saved in C:\Projects. The two folders
// differ by one letter and both must exist.
const char kEmbedded[] = "C:\\Project\\Embedded Library";

// What a project holds, as the host's areas show it, with the files of the
// embedded library.
sim::ProjectContents Snapshot(sim::HostSim& host)
{
    sim::ProjectContents contents;
    contents.data = host.Project().Data();
    contents.elements = host.Elements().Saved();
    contents.links = host.Models().Links();
    contents.libraries = host.Libs().Saved();
    contents.partParams = host.Params().AllPartParams();
    contents.sections = host.Sections().Saved();
    contents.attributes = host.Attrs().Saved();
    std::vector<std::string> names;
    // The folder has to exist, even if it is empty: an empty project passes with no names, but a
    // missing folder fails the check.
    EXPECT_TRUE(host.Files().FileNames(GS::UniString(kEmbedded), &names));
    for (const std::string& name : names) {
        std::string bytes;
        EXPECT_TRUE(host.Files().FileBytes(
            GS::UniString((std::string(kEmbedded) + "\\" + name).c_str()), &bytes));
        // Keyed by the bare file name, so the folder of the library plays no part in a comparison.
        contents.embeddedFiles[name] = bytes;
    }
    return contents;
}

void ExpectSameProject(const sim::ProjectContents& a, const sim::ProjectContents& b)
{
    // Sizes are asserted before each loop, because the loops index both sides by the same number.
    // A failed assertion leaves only this function; the calling test goes on.
    ASSERT_EQ(a.elements.elements.size(), b.elements.elements.size());
    for (size_t i = 0; i < a.elements.elements.size(); ++i) {
        SCOPED_TRACE("element " + std::to_string(i + 1));
        const auto& x = a.elements.elements[i];
        const auto& y = b.elements.elements[i];
        // Compares raw bytes, padding included. This works because the records are cleared with
        // memset before they are filled.
        EXPECT_EQ(std::memcmp(&x.record, &y.record, sizeof x.record), 0);
        EXPECT_EQ(x.memoParts, y.memoParts);
        EXPECT_EQ(x.parts, y.parts);
        EXPECT_EQ(x.hasUserData, y.hasUserData);
        EXPECT_EQ(x.userVersion, y.userVersion);
        EXPECT_EQ(x.userPlatform, y.userPlatform);
        EXPECT_EQ(x.userFlags, y.userFlags);
        EXPECT_EQ(x.userBytes, y.userBytes);
        EXPECT_EQ(x.userSize, y.userSize);
        EXPECT_EQ(x.view, y.view);
    }
    // Worksheets and section views have the same fields to compare, so one loop serves both; the
    // pairs hold pointers to avoid copying the lists.
    for (const auto& [views, others] :
         {std::pair(&a.elements.worksheets, &b.elements.worksheets),
          std::pair(&a.elements.sectionViews, &b.elements.sectionViews)}) {
        ASSERT_EQ(views->size(), others->size());
        for (size_t i = 0; i < views->size(); ++i) {
            EXPECT_EQ((*views)[i].index, (*others)[i].index);
            EXPECT_EQ((*views)[i].ref, (*others)[i].ref);
            EXPECT_EQ((*views)[i].name, (*others)[i].name);
        }
    }
    ASSERT_EQ(a.elements.layers.size(), b.elements.layers.size());
    for (size_t i = 0; i < a.elements.layers.size(); ++i) {
        EXPECT_EQ(a.elements.layers[i].index, b.elements.layers[i].index);
        EXPECT_EQ(a.elements.layers[i].name, b.elements.layers[i].name);
        EXPECT_EQ(a.elements.layers[i].flags, b.elements.layers[i].flags);
    }
    EXPECT_EQ(a.elements.nextLayerIndex, b.elements.nextLayerIndex);
    EXPECT_EQ(a.elements.firstStory, b.elements.firstStory);
    EXPECT_EQ(a.elements.storyLevels, b.elements.storyLevels);
    EXPECT_EQ(a.elements.currentStory, b.elements.currentStory);
    ASSERT_EQ(a.links.size(), b.links.size());
    for (size_t i = 0; i < a.links.size(); ++i)
        EXPECT_EQ(std::memcmp(&a.links[i], &b.links[i], sizeof a.links[i]), 0);
    EXPECT_EQ(a.libraries.loaded, b.libraries.loaded);
    EXPECT_EQ(a.libraries.embeddedIndex, b.libraries.embeddedIndex);
    EXPECT_EQ(a.libraries.missing, b.libraries.missing);
    EXPECT_EQ(a.libraries.partIndexes, b.libraries.partIndexes);
    EXPECT_EQ(a.libraries.uniqueIds, b.libraries.uniqueIds);
    // Written whole, parameters and sections read back byte for byte.
    sim::ProjectContents libraryA, libraryB;
    // These areas are compared through their written form instead of field by field. The rest of
    // libraryA and libraryB stays at its defaults, so a difference in the bytes can only come from
    // part parameters, sections or attributes.
    libraryA.partParams = a.partParams;
    libraryA.sections = a.sections;
    libraryB.partParams = b.partParams;
    libraryB.sections = b.sections;
    // And the attributes, profiles among them.
    libraryA.attributes = a.attributes;
    libraryB.attributes = b.attributes;
    EXPECT_EQ(sim::ProjectFileBytes(libraryA), sim::ProjectFileBytes(libraryB));
    EXPECT_EQ(a.embeddedFiles, b.embeddedFiles);
    ASSERT_EQ(a.data.size(), b.data.size());
    for (const auto& [name, entry] : a.data) {
        // With equal sizes, finding every name of a in b means the names are the same. The check
        // also keeps at() below from throwing.
        ASSERT_EQ(b.data.count(name), 1u) << name;
        EXPECT_EQ(entry.version, b.data.at(name).version);
        EXPECT_EQ(entry.platform, b.data.at(name).platform);
        EXPECT_EQ(entry.bytes, b.data.at(name).bytes);
    }
}

// Packs a vector into a new host handle, which the caller must free. The items are copied as raw
// bytes, so T must be a plain type without pointers or resources of its own.
template <typename T>
GSHandle HandleOf(sim::HostSim& host, const std::vector<T>& items)
{
    GSHandle handle = host.Mem().AllocateHandle(GSSize(items.size() * sizeof(T)), ALLOCATE_CLEAR);
    // An empty vector may have a null data pointer, which must not be passed to memcpy.
    if (!items.empty()) std::memcpy(*handle, items.data(), items.size() * sizeof(T));
    return handle;
}

// The host as a project needs it: an embedded library among the loaded ones,
// and the folder the project is saved in.
void SetUpLibraries(sim::HostSim& host)
{
    ASSERT_TRUE(host.Files().MakeFolders(GS::UniString(u"C:\\Projects")));
    // The parent folder comes first, as the embedded library is created inside it.
    ASSERT_EQ(host.Files().CreateFolder(GS::UniString(u"C:\\Project")), NoError);
    ASSERT_EQ(host.Files().CreateFolder(GS::UniString(kEmbedded)), NoError);
    host.Libs().SetLoaded({"C:\\Lib", kEmbedded});
    // Counted from 0: the embedded library is the second entry of the list above.
    host.Libs().SetEmbeddedIndex(1);
}

// A project with what a terrain job leaves: a mesh with its polygon,
// heights and a level point, a tagged survey point on a layer of its own,
// an object with array parameters linked to the mesh, stories, the add-on's
// data, a library part the add-on made in the embedded library, a point in
// a worksheet, a section marker with its view and a profile.
void BuildProject(sim::HostSim& host)
{
    // The order of creation matters to the round trip test, which finds elements by position: mesh
    // 0, survey point 1, object 2, worksheet point 3, and last the one that comes with the section
    // marker.
    sim::ElementDatabase& db = host.Elements();
    API_Attribute layer;
    std::memset(&layer, 0, sizeof layer);
    layer.header.typeID = API_LayerAttrID;
    layer.header.flags = API_LayerFlag_Locked;
    std::strcpy(layer.header.name, "Survey");
    ASSERT_EQ(db.CreateAttribute(&layer), NoError);
    // The first story is -1, so the three levels belong to stories -1, 0 and 1.
    db.SetStories(-1, {-3.0, 0.0, 3.5});

    API_Element mesh;
    std::memset(&mesh, 0, sizeof mesh);
    mesh.header.type = API_MeshID;
    mesh.header.layer = 1;
    // Four coordinates in one contour; the arrays in the memo have to agree with these counts.
    mesh.mesh.poly = {4, 1, 0};
    mesh.mesh.levelCoordCount = 1;
    mesh.mesh.level = 1661.0;
    mesh.mesh.sideMaterial = {12, true};
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    // Coordinates count from 1, so entry 0 is a filler and four coordinates take five entries. The
    // last repeats the first to close the outline, which makes this a triangle.
    memo.coords = reinterpret_cast<API_Coord**>(
        HandleOf<API_Coord>(host, {{0, 0}, {0, 0}, {10, 0}, {10, 10}, {0, 0}}));
    // Entry 0 is again a filler; the first contour ends at coordinate 4.
    memo.contourEnds = reinterpret_cast<Int32**>(HandleOf<Int32>(host, {0, 4}));
    // One height for each coordinate entry, filler included. The closing corner has the same
    // height, 1, as the first.
    memo.heights = reinterpret_cast<double**>(HandleOf<double>(host, {0, 1, 2, 3, 1}));
    memo.levelCoords = reinterpret_cast<API_MeshLevelCoord**>(
        HandleOf<API_MeshLevelCoord>(host, {{{5, 5, 2.5}, 0}}));
    ASSERT_EQ(db.CreateElement(&mesh, &memo), NoError);
    // The database has to keep its own data, because the memo's handles are freed here, long
    // before the project is saved.
    db.DisposeElementMemo(&memo);

    API_Element point;
    std::memset(&point, 0, sizeof point);
    point.header.type = API_HotspotID;
    // Starts on an open layer, so that the user data can still be attached; the lock comes
    // afterwards.
    point.header.layer = 1;
    point.hotspot.position = {512.25, 37.5};
    point.hotspot.height = 1661.5;
    ASSERT_EQ(db.CreateElement(&point, nullptr), NoError);
    // Mostly zeros after the three letters, so a save that stopped at the first zero byte would
    // lose data.
    std::vector<char> tag(120, 0);
    std::memcpy(tag.data(), "TAG", 3);
    API_ElementUserData userData{};
    userData.dataVersion = 3;
    userData.platformSign = API_PlatformSignWindows;
    userData.dataHdl = HandleOf(host, tag);
    ASSERT_EQ(db.SetUserData(&point.header, &userData), NoError);
    host.Mem().KillHandle(userData.dataHdl);
    // Moved onto the locked layer, where it can no longer be changed.
    ASSERT_TRUE(db.EditStored(point.header.guid,
                              [&](API_Element& record, const sim::ElementDatabase::PlanParts&) {
                                  // The index was filled in by CreateAttribute. Only the stored
                                  // record moves; the local one still says layer 1, and the
                                  // worksheet point below is made from it.
                                  record.header.layer = layer.header.index;
                              }));

    API_Element object;
    std::memset(&object, 0, sizeof object);
    object.header.type = API_ObjectID;
    object.header.layer = 1;
    object.object.mirrored = true;
    object.object.position = {3, 4};
    sim::PartParam heights;
    heights.name = "heights";
    heights.rows = 1;
    heights.columns = 2;
    // One row of two columns needs two numbers. The same parameter is used again in the library
    // part below.
    heights.numbers = {1.5, 2.5};
    std::memset(&memo, 0, sizeof memo);
    memo.params = reinterpret_cast<API_AddParType**>(sim::BuildParamHandle(host.Mem(), {heights}));
    ASSERT_EQ(db.CreateElement(&object, &memo), NoError);
    db.DisposeElementMemo(&memo);
    // Both elements must exist by now, since the link is made from the guids their creation filled
    // in.
    ASSERT_EQ(host.Models().CreateSolidLink(&mesh.header.guid, &object.header.guid,
                                            APISolid_Substract, 0),
              NoError);

    API_ProjectData data{1, 22359, HandleOf<char>(host, {'O', 'F', 'F', 0})};
    const GS::UniString name;
    ASSERT_EQ(host.Project().StoreData(&data, &name), NoError);
    host.Mem().KillHandle(data.dataHdl);

    host.Libs().MarkMissing("Gone");
    sim::SectionService::NewSection params;
    params.type = API_SectParamDef;
    params.data = sim::ParamSectionOf(host.Mem(), 1.0, 2.0, {heights});
    sim::SectionService::NewSection script;
    script.type = HostRequestCode("3DSC");
    script.text = GS::UniString(u"BODY -1");
    // WritePart returns 0 on failure. This part is the one file in the embedded library, and it
    // must disappear when the project is closed.
    ASSERT_NE(host.Sections().WritePart(kEmbedded, "tmpCL", {params, script}), 0);

    API_DatabaseInfo sheet{};
    sheet.typeID = APIWind_Worksheet;
    sheet.index = db.AddWorksheet(u"LV-01", u"Sheet");
    // New elements go into the current database, so the sheet is made current before its point is
    // created.
    ASSERT_EQ(db.Database(APIDb_ChangeDatabase, &sheet, nullptr), NoError);
    point.hotspot.position = {1, 2};
    ASSERT_EQ(db.CreateElement(&point, nullptr), NoError);
    API_DatabaseInfo floorPlan{};
    floorPlan.typeID = APIWind_FloorPlan;
    // Switches back, so that the section marker is placed on the floor plan and not in the
    // worksheet.
    ASSERT_EQ(db.Database(APIDb_ChangeDatabase, &floorPlan, nullptr), NoError);
    ASSERT_TRUE(db.AddSectionMarker({0, 0}, {10, 0}));
    // The first profile gets index 1, the index ExpectEmptyProject asks for after the project is
    // closed.
    ASSERT_EQ(host.Attrs().AddProfile("V", {{0, 0}, {1, -1}, {2, 0}}), 1);
}

// An empty project, with the libraries the host loads.
void ExpectEmptyProject(sim::HostSim& host)
{
    // Empty does not mean that nothing is left: one layer with index 1 and one story at level 0
    // remain, and so does the list of loaded libraries. The embedded library stays loaded too, but
    // its folder holds no files.
    const sim::ProjectContents empty = Snapshot(host);
    EXPECT_TRUE(empty.elements.elements.empty());
    ASSERT_EQ(empty.elements.layers.size(), 1u);
    EXPECT_EQ(empty.elements.layers[0].index, 1);
    EXPECT_EQ(empty.elements.storyLevels, std::vector<double>{0.0});
    EXPECT_TRUE(empty.links.empty());
    EXPECT_TRUE(empty.data.empty());
    EXPECT_TRUE(empty.embeddedFiles.empty());
    EXPECT_TRUE(empty.sections.empty());
    EXPECT_TRUE(empty.elements.worksheets.empty());
    EXPECT_TRUE(empty.elements.sectionViews.empty());
    EXPECT_EQ(host.Attrs().ProfileName(1), nullptr);
    EXPECT_EQ(empty.partParams.count("tmpCL"), 0u);
    EXPECT_EQ(empty.libraries.loaded, (std::vector<std::string>{"C:\\Lib", kEmbedded}));
    // Closing must not leave undo steps that refer to elements of the old project.
    EXPECT_EQ(host.Elements().UndoStepNames().size(), 0u);
}

// Uses no fixture, because it needs two hosts, one after the other. The snapshot and the bytes of
// the file outlive the first host and are what the second is measured against.
TEST(SimProjectDataRoundTrip, SaveAndOpenKeepTheWholeProject)
{
    std::string file;
    sim::ProjectContents before;
    {
        sim::HostSim host;
        SetUpLibraries(host);
        BuildProject(host);
        before = Snapshot(host);
        ASSERT_EQ(before.elements.elements.size(), 5u);
        // The element at position 3 is the worksheet point, so its view must be the worksheet.
        // This makes sure the snapshot covers an element outside the floor plan.
        ASSERT_EQ(before.elements.elements[3].view, before.elements.worksheets.at(0).index);
        ASSERT_EQ(before.elements.sectionViews.size(), 1u);
        ASSERT_EQ(before.embeddedFiles.size(), 1u);
        ASSERT_EQ(before.sections.size(), 1u);
        ASSERT_EQ(host.Project().SaveProject(kProjectPath), NoError);

        // Closed or new, the project is empty; opened, it is as it was.
        host.Project().CloseProject();
        ExpectEmptyProject(host);
        ASSERT_EQ(host.Project().OpenProject(kProjectPath), NoError);
        ExpectSameProject(before, Snapshot(host));
        host.Project().NewProject();
        ExpectEmptyProject(host);
        ASSERT_EQ(host.Project().OpenProject(kProjectPath), NoError);
        ExpectSameProject(before, Snapshot(host));
        ASSERT_TRUE(host.Files().FileBytes(kProjectPath, &file));
    }
    // In a new run of the host the file gives the same project, and a damaged
    // copy of it is refused with the project left as it was.
    sim::HostSim host;
    SetUpLibraries(host);
    // The second host is given the file explicitly, so nothing but its bytes links the two runs.
    ASSERT_TRUE(host.Files().PutFile(kProjectPath, file));
    ASSERT_EQ(host.Project().OpenProject(kProjectPath), NoError);
    ExpectSameProject(before, Snapshot(host));
    const GS::UniString damaged(u"C:\\Projects\\damaged.lvproj");
    // One copy is cut in half. The other has the byte at offset 200 replaced by an x and keeps its
    // length, so a check of the size alone would miss it.
    for (const std::string& bytes :
         {file.substr(0, file.size() / 2), file.substr(0, 200) + "x" + file.substr(201)}) {
        ASSERT_TRUE(host.Files().PutFile(damaged, bytes));
        EXPECT_EQ(host.Project().OpenProject(damaged), IOERR_ACCESS_DENIED);
        EXPECT_NE(host.Project().LastFault(), "");
        // A file must be checked in full before anything is replaced, or a damaged one would leave
        // a mixture of two projects.
        ExpectSameProject(before, Snapshot(host));
    }
    // The elements are the host's again: the locked layer still protects
    // its point, and new elements get stamps after the stored ones.
    const API_Guid point = before.elements.elements[1].record.header.guid;
    // Position 1 is the survey point, which BuildProject moved to the locked layer.
    EXPECT_EQ(host.Elements().DeleteElements(&point, 1), APIERR_NOTEDITABLE);
    API_Element added;
    std::memset(&added, 0, sizeof added);
    added.header.type = API_HotspotID;
    added.header.layer = 1;
    ASSERT_EQ(host.Elements().CreateElement(&added, nullptr), NoError);
    for (const auto& element : before.elements.elements)
        EXPECT_GT(added.header.stamp, element.record.header.stamp);
}

// Opening a file must not let it choose where the embedded files are written, nor which folder is
// emptied when the project goes.
TEST(SimProjectDataRoundTrip, TheEmbeddedLibraryGoesOnlyIntoTheHostsOwnFolder)
{
    // A file whose embedded library names a folder of the user's files.
    sim::ProjectContents named;
    named.libraries.loaded = {"C:\\Work"};
    // Index 0 makes C:\Work the embedded library according to the file, and the part index and the
    // embedded file fit that claim.
    named.libraries.embeddedIndex = 0;
    named.libraries.partIndexes = {{"C:\\Work\\tmpCL.gsm", 1}};
    named.embeddedFiles["tmpCL.gsm"] = "libpart \"tmpCL\" object\nend\n";
    // Written straight from the contents, without a host, since the setup is one the other tests
    // never save.
    const std::string file = sim::ProjectFileBytes(named);
    const GS::UniString work(u"C:\\Work\\notes.txt");

    for (const bool hostHasOne : {true, false}) {
        SCOPED_TRACE(hostHasOne ? "host with an embedded library" : "host without");
        sim::HostSim host;
        if (hostHasOne) SetUpLibraries(host);
        ASSERT_TRUE(host.Files().PutFile(work, "mine"));
        ASSERT_TRUE(host.Files().PutFile(kProjectPath, file));
        ASSERT_EQ(host.Project().OpenProject(kProjectPath), NoError);
        const sim::Libraries::Setup setup = host.Libs().Saved();
        std::string bytes;
        if (hostHasOne) {
            // The file's library list replaces the host's, with the host's own folder in place of
            // C:\Work. That is why the index is 0 now and not the 1 of SetUpLibraries, and why the
            // part is listed under the new path.
            EXPECT_EQ(setup.loaded, std::vector<std::string>{kEmbedded});
            EXPECT_EQ(setup.embeddedIndex, 0);
            EXPECT_EQ(setup.partIndexes.count(std::string(kEmbedded) + "\\tmpCL.gsm"), 1u);
            EXPECT_TRUE(host.Files().FileBytes(
                GS::UniString((std::string(kEmbedded) + "\\tmpCL.gsm").c_str()), &bytes));
        } else {
            // With no folder of its own, the host ends up with no embedded library at all, instead
            // of taking the one named in the file.
            EXPECT_EQ(setup.embeddedIndex, -1);
        }
        // Starting a new project empties the embedded library's folder. If C:\Work had been taken
        // for it, the user's notes would be deleted here.
        host.Project().NewProject();
        EXPECT_TRUE(host.Files().FileBytes(work, &bytes));
        EXPECT_EQ(bytes, "mine");
        // Looked for after NewProject; the part must not be in the user's folder.
        EXPECT_FALSE(host.Files().FileBytes(GS::UniString(u"C:\\Work\\tmpCL.gsm"), &bytes));
    }
}

}  // namespace

}  // namespace LV_TEST_UNIT
