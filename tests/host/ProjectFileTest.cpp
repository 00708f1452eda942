/*
 * Tests that a project written to bytes reads back the same, and that damaged or contradictory
 * bytes are refused with a reason. SmallProject builds the contents, sim::ProjectFileBytes writes
 * them, and Read passes the bytes to sim::ReadProjectFile and reduces the outcome to a text, empty
 * on success. Tests break either the bytes or the contents before writing; broken contents are
 * written too, so the refusal comes from the reader. The last test opens a stored file and follows
 * an object's parameters through the simulated host's memory.
 */
#include "ProjectFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <string>

#include "HostSim.h"
#include "SimParams.h"

namespace LV_TEST_UNIT {

namespace {

using sim::ElementDatabase;
using sim::ProjectContents;

// GUIDs made from different numbers differ in the time field alone. The number must not be 0,
// which would give the null GUID that the reader refuses for an element.
API_Guid GuidOf(UInt32 n)
{
    API_Guid guid{};
    guid.time = n;
    return guid;
}

// A project with a bit of everything: a mesh with its polygon and level
// points, a tagged hotspot in a worksheet, a section view, two layers, three
// stories, a link, data of the add-on, a library setup with a part's
// parameters, a section, a file, and an attribute of each type.
ProjectContents SmallProject()
{
    ProjectContents project;
    // The length is given because the text ends in a null byte that belongs to the data: six
    // letters and the null make 7. Without it the string would stop at the null.
    project.data[""] = {1, 22359, std::string("OFFSET\0", 7)};

    ElementDatabase::SavedElement mesh;
    // Clears the whole record, with its padding and unused union members. Records are written and
    // compared as raw bytes, so leftover bytes would make the result differ from run to run.
    std::memset(&mesh.record, 0, sizeof mesh.record);
    mesh.record.header.type = API_MeshID;
    mesh.record.header.guid = GuidOf(1);
    mesh.record.header.stamp = 7;
    mesh.record.header.layer = 1;
    // Four vertices and one contour. Both arrays keep an unused entry 0, which is why the parts
    // below hold 5 coordinates and 2 contour ends; the level points have none, so one point is one
    // entry.
    mesh.record.mesh.poly = {4, 1, 0};
    mesh.record.mesh.levelCoordCount = 1;
    mesh.record.mesh.overrideFillPen = true;
    // A bit says that the memo part of that number is present. The parts vector has a slot for
    // each kind, present or not, so the same number serves as its index.
    mesh.memoParts = (1u << ElementDatabase::Coords) | (1u << ElementDatabase::ContourEnds) |
                     (1u << ElementDatabase::LevelCoords);
    mesh.parts.resize(ElementDatabase::MemoPartCount);
    // Filler bytes: the tests on this part are about how many entries it has, not where the points
    // lie.
    mesh.parts[ElementDatabase::Coords].resize(5 * sizeof(API_Coord), 1);
    mesh.parts[ElementDatabase::ContourEnds].resize(2 * sizeof(Int32), 0);
    mesh.parts[ElementDatabase::LevelCoords].resize(sizeof(API_MeshLevelCoord), 2);
    project.elements.elements.push_back(mesh);

    ElementDatabase::SavedElement hotspot;
    std::memset(&hotspot.record, 0, sizeof hotspot.record);
    hotspot.record.header.type = API_HotspotID;
    hotspot.record.header.guid = GuidOf(2);
    hotspot.record.header.layer = 2;
    hotspot.record.hotspot.position = {512.25, 37.5};
    hotspot.hasUserData = true;
    hotspot.userVersion = 3;
    hotspot.userPlatform = API_PlatformSignWindows;
    hotspot.userBytes = {'T', 'A', 'G'};
    // The size may be larger than the bytes kept, here 120 against 3, but not smaller: a case
    // below sets it to 2 and expects a refusal.
    hotspot.userSize = 120;
    // Refers to the worksheet with index 3 added below. Without that worksheet the element would
    // stand in a view the project lacks.
    hotspot.view = 3;
    project.elements.elements.push_back(hotspot);
    project.elements.worksheets = {{3, u"LV-01", u"Sheet \u00e6"}};
    project.elements.sectionViews = {{1, {}, {}}};

    project.elements.layers = {{1, "Base layer", 0}, {2, "Survey", 4}};
    // Has to lie above the layer indexes in use, here 1 and 2, so that the next layer gets an
    // index of its own.
    project.elements.nextLayerIndex = 3;
    // With the lowest story at -1, the three levels belong to stories -1, 0 and 1, and the current
    // story has to be one of them.
    project.elements.firstStory = -1;
    project.elements.storyLevels = {-3.0, 0.0, 3.0};
    project.elements.currentStory = 0;
    project.links.push_back({GuidOf(1), GuidOf(2), 2, 0});

    project.libraries.loaded = {"C:\\Lib", "C:\\Project\\Embedded Library"};
    // Counts from 0, so this is the second loaded library. The part indexes below count from 1 and
    // have to use each number up to the number of parts once, in whatever order.
    project.libraries.embeddedIndex = 1;
    project.libraries.missing = {"Gone"};
    project.libraries.partIndexes = {{"C:\\Lib\\tree.gsm", 2},
                                     {"C:\\Project\\Embedded Library\\tmpCL.gsm", 1}};
    project.libraries.uniqueIds["tmpCL"] = {"{own}", "{parent}"};
    sim::PartParam param;
    param.name = "heights";
    param.rows = 1;
    param.columns = 2;
    param.numbers = {1.5, 2.5};
    param.texts = {u"a", u"b\u00e6"};
    project.partParams["tmpCL"] = {param};
    // One section with bytes and no text, one with text and no bytes, so both states of the
    // optional text are written and read.
    project.sections.push_back({1, 0x33444200, 0, {'b', 'o', 'd', 'y'}, std::nullopt});
    project.sections.push_back({1, 0x53434432, 1, {}, GS::UniString(u"PRINT 1")});
    project.embeddedFiles["tmpCL.gsm"] = "libpart \"tmpCL\" object\nend\n";

    // Few attributes, so that every byte of them is damaged in turn.
    sim::Attributes::Kept& attributes = project.attributes;
    attributes = {};
    sim::Attributes::Entry& pen = attributes[API_PenAttrID][1];
    pen.name = "Pen 1";
    pen.rgb = {0.5, 0.25, 1.0};
    sim::Attributes::Entry& line = attributes[API_LinetypeAttrID][2];
    line.name = line.lineType.name = "Dashes";
    line.lineType.kind = APILine_SymbolLine;
    line.lineType.toScale = true;
    line.lineType.period = 1.5;
    line.lineType.dashes = {{0.5, 0.25}};
    line.lineType.items = {{APILine_CircItem, 0.1, 0.2, {0.3, 0.4}, {0.5, 0.6}, 0.7, 0.8, 0.9}};
    sim::Attributes::Entry& fill = attributes[API_FilltypeAttrID][1];
    fill.name = "Solid Fill";
    fill.pattern = {0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0};
    fill.fillKind = 3;
    sim::Attributes::Entry& material = attributes[API_MaterialAttrID][4];
    material.name = "Grass";
    material.rgb = {0.1, 0.6, 0.1};
    sim::Attributes::Entry& profile = attributes[API_ProfileAttrID][1];
    profile.name = "V";
    // The box of the shape, x from 0 to 2 and y from -1 to 0, is that of the triangle below. The
    // triangle's first point is not repeated at its end.
    profile.shapes = {{APIProfile_Hatch, 0, -1, 2, 0}};
    profile.hatches = {{{0, 0}, {1, -1}, {2, 0}}};
    return project;
}

// Gives an empty text if the file is accepted, otherwise the fault. A refusal that sets no fault
// gets a text of its own, so it can't pass for a success. With checkSum false, edited bytes get
// past the checksum to the checks behind it.
std::string Read(const std::string& bytes, bool checkSum = true)
{
    ProjectContents contents;
    std::string fault;
    if (sim::ReadProjectFile(bytes, &contents, &fault, checkSum)) return "";
    return fault.empty() ? "refused without a reason" : fault;
}

TEST(ProjectFileTest, WhatIsWrittenReadsBackTheSame)
{
    const ProjectContents project = SmallProject();
    const std::string bytes = sim::ProjectFileBytes(project);
    ProjectContents read;
    std::string fault;
    ASSERT_TRUE(sim::ReadProjectFile(bytes, &read, &fault)) << fault;
    // Written again, the contents read give the same bytes.
    EXPECT_EQ(sim::ProjectFileBytes(read), bytes);
    EXPECT_EQ(read.data.at("").bytes, std::string("OFFSET\0", 7));
    ASSERT_EQ(read.elements.elements.size(), 2u);
    EXPECT_EQ(std::memcmp(&read.elements.elements[1].record, &project.elements.elements[1].record,
                          sizeof(API_Element)),
              0);
    EXPECT_EQ(read.elements.elements[1].userSize, 120u);
    EXPECT_EQ(read.partParams.at("tmpCL")[0].texts[1], u"b\u00e6");
    EXPECT_EQ(read.elements.elements[1].view, 3);
    ASSERT_EQ(read.elements.worksheets.size(), 1u);
    EXPECT_EQ(read.elements.worksheets[0].name, u"Sheet \u00e6");
    EXPECT_EQ(read.elements.sectionViews.size(), 1u);
    EXPECT_EQ(read.attributes.at(API_ProfileAttrID).at(1).hatches[0][1].y, -1.0);
    EXPECT_EQ(read.attributes.at(API_LinetypeAttrID).at(2).lineType.items[0].endAngle, 0.9);
    ASSERT_TRUE(read.sections[1].text.has_value());
    EXPECT_EQ(read.sections[1].text->ToUtf8(), "PRINT 1");
    EXPECT_EQ(read.embeddedFiles.at("tmpCL.gsm"), project.embeddedFiles.at("tmpCL.gsm"));

    // An empty project, as a new one is, reads back too.
    EXPECT_EQ(Read(sim::ProjectFileBytes(ProjectContents{})), "");
}

TEST(ProjectFileTest, EveryShortenedOrDamagedFileIsRefused)
{
    const std::string bytes = sim::ProjectFileBytes(SmallProject());
    // Reads the file twice for each possible length, from empty to one byte short, so the time
    // grows with the square of the file size. That is a reason to keep SmallProject small.
    for (size_t length = 0; length < bytes.size(); ++length) {
        const std::string cut = bytes.substr(0, length);
        EXPECT_NE(Read(cut), "") << length;
        // Even without the checksum the parts tell that the file ends early.
        EXPECT_NE(Read(cut, false), "") << length;
    }
    for (size_t at = 0; at < bytes.size(); ++at) {
        std::string damaged = bytes;
        // Flips a single bit of one byte. Many such changes still give a readable project, such as
        // another letter in a name, and it takes the checksum to notice them.
        damaged[at] = char(damaged[at] ^ 0x10);
        EXPECT_NE(Read(damaged), "") << at;
    }
    // The checksum is off here so that the extra byte is reported for what it is and not as a
    // wrong sum.
    EXPECT_EQ(Read(bytes + "x", false), "it holds more than a project");
    EXPECT_EQ(Read("LVPROJECT 1\nDATA 1 22359 - -\n"), "it is no project file");
}

TEST(ProjectFileTest, ContentsTheHostCouldNotHaveMadeAreRefused)
{
    using Change = std::function<void(ProjectContents&)>;
    // Gives a reference into the project passed in, so the cases change the mesh in place. The
    // cases hold this lambda by reference and have to run before the test function returns.
    auto mesh = [](ProjectContents& p) -> ElementDatabase::SavedElement& {
        return p.elements.elements[0];
    };
    struct Case {
        const char* fault;
        Change change;
    };
    // Each change starts from a valid project, and faults count elements from 1. Examples: a
    // coordCount of 5 needs 6 entries where the part has 5; currentStory 2 lies above the highest
    // story, 1; a firstStory of 32767 puts the current story 0 below the lowest; and
    // nextLayerIndex 2 is already taken by a layer.
    const Case cases[] = {
        {"element 1 has an unknown type",
         [&](ProjectContents& p) { mesh(p).record.header.type = API_ElevationID; }},
        {"element 1 has a switch that is neither on nor off",
         [&](ProjectContents& p) {
             // Writes the byte behind the bool directly, because assigning 2 to a bool would store
             // 1 and the fault would be lost.
             reinterpret_cast<unsigned char*>(
                 &mesh(p).record)[offsetof(API_Element, mesh.sideMaterial.overridden)] = 2;
         }},
        {"element 2 has no GUID of its own",
         [](ProjectContents& p) { p.elements.elements[1].record.header.guid = GuidOf(1); }},
        {"element 1 has no GUID of its own",
         [&](ProjectContents& p) { mesh(p).record.header.guid = API_Guid{}; }},
        {"element 1 has fewer memo entries than its counts",
         [&](ProjectContents& p) { mesh(p).record.mesh.poly.coordCount = 5; }},
        {"element 1 has fewer memo entries than its counts",
         [&](ProjectContents& p) { mesh(p).record.mesh.levelCoordCount = -1; }},
        {"element 1 has a broken memo part 0",
         [&](ProjectContents& p) { mesh(p).parts[ElementDatabase::Coords].push_back(0); }},
        {"element 1 has a broken memo part 7",
         [&](ProjectContents& p) {
             // The bit has to be set along with the bytes, since the sample mesh has no such part.
             mesh(p).memoParts |= 1u << ElementDatabase::Params;
             mesh(p).parts[ElementDatabase::Params] = {1, 0, 0, 0,
                                                       0, 0, 0, 0};  // one record, none there
         }},
        {"element 1 has an edge material that is neither on nor off",
         [&](ProjectContents& p) {
             mesh(p).memoParts |= 1u << ElementDatabase::EdgeMaterials;
             API_OverriddenMaterial material{};
             std::vector<char>& part = mesh(p).parts[ElementDatabase::EdgeMaterials];
             // A single zeroed entry, in which the switch byte is then the one thing wrong.
             part.resize(sizeof material);
             part[offsetof(API_OverriddenMaterial, overridden)] = 7;
         }},
        {"element 2 has broken user data",
         [](ProjectContents& p) { p.elements.elements[1].userSize = 2; }},
        {"element 2 has broken user data",
         [](ProjectContents& p) { p.elements.elements[1].userSize = UInt64(1) << 40; }},
        {"the project has no layer 1",
         [](ProjectContents& p) { p.elements.layers.erase(p.elements.layers.begin()); }},
        {"the layer 2 is no layer of its own",
         [](ProjectContents& p) {
             p.elements.layers.push_back({2, "again", 0});
         }},
        {"the layer 2 is no layer of its own",
         [](ProjectContents& p) { p.elements.nextLayerIndex = 2; }},
        {"the stories do not hold the current story",
         [](ProjectContents& p) { p.elements.storyLevels.clear(); }},
        {"the stories do not hold the current story",
         [](ProjectContents& p) { p.elements.currentStory = 2; }},
        {"the stories do not hold the current story",
         [](ProjectContents& p) { p.elements.firstStory = 32767; }},
        {"a story has no level",
         [](ProjectContents& p) {
             p.elements.storyLevels[2] = std::numeric_limits<double>::quiet_NaN();
         }},
        {"the embedded library is none of the loaded ones",
         [](ProjectContents& p) { p.libraries.embeddedIndex = 2; }},
        {"the library part indexes are not 1 to 2",
         [](ProjectContents& p) { p.libraries.partIndexes["C:\\Lib\\tree.gsm"] = 3; }},
        {"the library part indexes are not 1 to 2",
         [](ProjectContents& p) { p.libraries.partIndexes["C:\\Lib\\tree.gsm"] = 1; }},
        {"a parameter of tmpCL has a negative size",
         [](ProjectContents& p) { p.partParams["tmpCL"][0].rows = -1; }},
        {"an embedded file has no plain name",
         [](ProjectContents& p) { p.embeddedFiles["..\\..\\Scenario\\x.txt"] = "x"; }},
        {"an embedded file has no plain name",
         [](ProjectContents& p) { p.embeddedFiles[".."] = "x"; }},
        {"element 2 stands in a view the project lacks",
         [](ProjectContents& p) { p.elements.worksheets.clear(); }},
        {"the attribute 256 of type 1 has no index of the host's",
         [](ProjectContents& p) { p.attributes[API_PenAttrID][256].name = "Pen 256"; }},
        {"the attribute 0 of type 6 has no index of the host's",
         [](ProjectContents& p) { p.attributes[API_MaterialAttrID][0].name = "Zero"; }},
        {"the attribute 4 of type 6 has no colour",
         [](ProjectContents& p) { p.attributes[API_MaterialAttrID][4].rgb.f_green = 1.5; }},
        {"the attribute 2 of type 3 is no line type",
         [](ProjectContents& p) { p.attributes[API_LinetypeAttrID][2].lineType.kind = 7; }},
        {"the attribute 2 of type 3 has a broken dash",
         [](ProjectContents& p) {
             p.attributes[API_LinetypeAttrID][2].lineType.dashes[0].gap = INFINITY;
         }},
        {"the attribute 2 of type 3 has a broken symbol item",
         [](ProjectContents& p) {
             p.attributes[API_LinetypeAttrID][2].lineType.items[0].radius = NAN;
         }},
        {"the attribute 1 of type 10 has a broken shape",
         [](ProjectContents& p) { p.attributes[API_ProfileAttrID][1].shapes[0].xMax = NAN; }},
        {"the attribute 1 of type 10 has a hatch without an area",
         [](ProjectContents& p) {
             // Moves the middle point from (1, -1) to (1, 0), which puts the three points on one
             // line, so the area is 0. The next case leaves two points, which can't enclose
             // anything either.
             p.attributes[API_ProfileAttrID][1].hatches[0][1] = {1, 0};
         }},
        {"the attribute 1 of type 10 has a hatch without an area",
         [](ProjectContents& p) { p.attributes[API_ProfileAttrID][1].hatches[0].resize(2); }},
        {"an attribute is of an unknown type 99",
         [](ProjectContents& p) { p.attributes[99][1].name = "Nothing"; }},
        {"two profiles are named \"V\"",
         [](ProjectContents& p) {
             // The copy is valid in itself and has a free index; the repeated name alone is the
             // fault.
             p.attributes[API_ProfileAttrID][2] = p.attributes[API_ProfileAttrID][1];
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        ProjectContents project = SmallProject();
        c.change(project);
        // rfind from position 0 can match at the start alone, so this asks whether the reason
        // begins with the expected text and lets details follow. The checksum stays on: it is made
        // from the broken contents and fits them, so the contents themselves have to be refused.
        EXPECT_EQ(Read(sim::ProjectFileBytes(project)).rfind(c.fault, 0), 0u)
            << Read(sim::ProjectFileBytes(project));
    }

    // Another version or another record layout is not guessed at.
    std::string bytes = sim::ProjectFileBytes(SmallProject());
    // Byte 10 holds the version. The checksum is off because it no longer fits once a byte is
    // edited by hand.
    bytes[10] = 9;
    EXPECT_EQ(Read(bytes, false), "it is of another version (9)");
    // Starts from fresh bytes, as the wrong version left in place would be reported instead of the
    // layout.
    bytes = sim::ProjectFileBytes(SmallProject());
    bytes[14] = char(bytes[14] + 8);
    EXPECT_EQ(Read(bytes, false), "its elements are of another layout");
}

}  // namespace

// The project-file fuzz target's seed of a small saved survey with its
// terrain and a point marker, within the fuzz run's input limit: the host
// opens it, and the marker's parameters read back with a row for each of
// the five survey points, so the target reaches the parameter reading from
// its first input.
TEST(ProjectFileTest, TheSeedWithAPlacedObjectGivesItsParameters)
{
    // Binary mode keeps the bytes as they are; in text mode Windows would turn line ends around
    // and stop at a Ctrl-Z byte.
    std::ifstream in(LV_TEST_DATA_DIR "/../../fuzz/corpus/ProjectFile/survey_point_marker.bin",
                     std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A file that can't be opened reads as empty, so this stops the test before bytes[10] is used.
    ASSERT_FALSE(bytes.empty());
    EXPECT_LE(bytes.size(), 65536u);
    ProjectContents contents;
    std::string fault;
    ASSERT_TRUE(sim::ReadProjectFile(bytes, &contents, &fault)) << fault;
    // It was saved before views and attributes were kept: its elements stand
    // on the floor plan and it has the attributes of a new project.
    EXPECT_EQ(bytes[10], char(sim::kProjectFileVersionWithoutViews));
    for (const ElementDatabase::SavedElement& element : contents.elements.elements)
        EXPECT_EQ(element.view, 0);
    // The file holds no attributes of its own, so these pens are the ones the reader supplies, and
    // a profile is not among them.
    EXPECT_EQ(contents.attributes.at(API_PenAttrID).size(), 255u);
    EXPECT_EQ(contents.attributes.count(API_ProfileAttrID), 0u);
    std::vector<sim::PartParam> params;
    sim::HostSim host;
    for (const ElementDatabase::SavedElement& element : contents.elements.elements) {
        // Passes over elements without parameters. If several objects had them, params would keep
        // those of the last one.
        if (element.record.header.type != API_ObjectID ||
            (element.memoParts & (1u << ElementDatabase::Params)) == 0)
            continue;
        // The file keeps parameters as flat bytes, while the host hands them out as a handle. The
        // handle is built in the host's memory, copied into plain values and then released; params
        // stays valid after that.
        GSHandle handle =
            sim::InflateParamHandle(host.Mem(), element.parts[ElementDatabase::Params]);
        ASSERT_NE(handle, nullptr);
        params = sim::ReadParamHandle(host.Mem(), handle);
        sim::KillParamHandle(host.Mem(), handle);
    }
    ASSERT_EQ(params.size(), 20u);
    const auto coordinates =
        std::find_if(params.begin(), params.end(),
                     [](const sim::PartParam& p) { return p.name == "coordinates"; });
    // Has to stop the test if the name is missing, because the lines below dereference the
    // iterator.
    ASSERT_NE(coordinates, params.end());
    EXPECT_EQ(coordinates->rows, 5);
    // The points of the survey, each with its height, lie among the cells.
    for (const double height : {10.0, 12.0, 15.0, 11.0, 13.0})
        EXPECT_NE(std::find(coordinates->numbers.begin(), coordinates->numbers.end(), height),
                  coordinates->numbers.end())
            << height;
}

}  // namespace LV_TEST_UNIT
