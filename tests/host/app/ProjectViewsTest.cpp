// The host program's views of the project: the plan drawing and the report,
// on a project built directly in the simulated host.
#include "ProjectViews.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>

#include "API3D.h"
#include "APIAddon.h"
#include "APIElements.h"
#include "APIOperations.h"
#include "ContourLevel.h"
#include "ElementDatabase.h"
#include "FileSystem.h"
#include "HostFixture.h"
#include "MeshFixture.h"
#include "Model3D.h"
#include "PlanContours.h"
#include "SimAttributes.h"
#include "SimLibraries.h"
#include "SimParams.h"
#include "SimSections.h"
#include "SimWindow3D.h"

namespace LV_TEST_UNIT {

namespace {

namespace fs = std::filesystem;

size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The plan's triangles, as the contour scan reads them, from a model's own
// surface rather than the plan's drawing.
template <class Surface>
void TakeSurfaceTriangles(const Surface& surface, PlanContours* plan)
{
    plan->triangles.clear();
    for (const auto& corners : surface.triangles) {
        PlanTriangle t;
        for (size_t k = 0; k < 3; ++k) {
            const API_Coord3D& v = surface.vertices[size_t(corners[k])];
            t.x[k] = v.x - plan->originX, t.y[k] = v.y - plan->originY, t.z[k] = v.z;
        }
        plan->triangles.push_back(t);
    }
}

class ProjectViewsTest : public HostTest {
protected:
    ProjectViewsTest()
    {
        EXPECT_TRUE(host.Files().PutFile(GS::UniString("C:\\Project\\Embedded\\read.me"), ""));
        host.Libs().SetLoaded({"C:\\Project\\Embedded", "C:\\Lib"});
        host.Libs().SetEmbeddedIndex(0);
    }
    std::string Plan()
    {
        fs::path file;
        EXPECT_EQ(host.Files().MapPath(GS::UniString("C:\\plan.svg"), &file), NoError);
        EXPECT_TRUE(WritePlan(host, file, PlanOptions{true}));
        std::string bytes;
        EXPECT_TRUE(host.Files().FileBytes(GS::UniString("C:\\plan.svg"), &bytes));
        return bytes;
    }
    std::string Report()
    {
        std::ostringstream out;
        PrintReport(host, out);
        return out.str();
    }
    // The index of a part of that name in the loaded library "C:\\Lib".
    Int32 LibraryPart(const std::string& name)
    {
        EXPECT_TRUE(host.Files().PutFile(GS::UniString(("C:\\Lib\\" + name + ".gsm").c_str()),
                                         "libpart \"" + name + "\" object\nend\n"));
        API_LibPart part;
        std::memset(static_cast<void*>(&part), 0, sizeof part);
        std::copy(name.begin(), name.end(), part.name);
        part.typeId = APILib_ObjectID;
        EXPECT_EQ(HostSearchLibPart(&part), NoError);
        delete part.location;
        return part.index;
    }
    // The host saves what the 3D window shows as the part name in the
    // embedded library, as the terrain tools have it do.
    void SaveModel(const std::string& name)
    {
        IO::Location location(GS::UniString(("C:\\Project\\Embedded\\" + name + ".gsm").c_str()));
        API_FileSavePars file{APIFType_ObjectFile, &location};
        API_SavePars options{};
        options.kind = APISave_Object;
        options.blocks[APISave_Object - 1].object = {true, true};
        ASSERT_EQ(HostAutomate(APIDo_SaveID, &file, &options), NoError);
    }
    // The plan's contour lines, with the triangles of the mesh's surface.
    void ReadPlanOver(const API_Element& mesh, PlanContours* plan)
    {
        std::string problem;
        ASSERT_TRUE(ReadPlanContours(Plan(), plan, &problem)) << problem;
        const auto surface = host.Models().SurfaceOf(mesh.header.guid);
        ASSERT_TRUE(surface);
        TakeSurfaceTriangles(*surface, plan);
    }
    // An object of the part with those parameters at the origin.
    void PlaceObject(Int32 libPartIndex, const std::vector<sim::PartParam>& params)
    {
        API_Element object;
        std::memset(&object, 0, sizeof object);
        object.header.type = API_ObjectID;
        object.header.layer = 1;
        object.object.libPartIndex = libPartIndex;
        API_ElementMemo memo;
        std::memset(&memo, 0, sizeof memo);
        memo.params = reinterpret_cast<API_AddParType**>(sim::BuildParamHandle(host.Mem(), params));
        EXPECT_EQ(HostCreateElement(&object, &memo), NoError);
        sim::KillParamHandle(host.Mem(), reinterpret_cast<GSHandle>(memo.params));
    }
    static sim::PartParam Number(const char* name, double value)
    {
        sim::PartParam p;
        p.name = name;
        p.number = value;
        return p;
    }
    static sim::PartParam Cells(const char* name, Int32 rows, Int32 columns,
                                std::vector<double> numbers)
    {
        sim::PartParam p;
        p.name = name;
        p.rows = rows, p.columns = columns;
        p.numbers = std::move(numbers);
        return p;
    }
    static sim::PartParam Text(const char* name, const std::u16string& value)
    {
        sim::PartParam p;
        p.name = name;
        p.type = APIParT_CString;
        p.text = value;
        return p;
    }
    void Hotspot(double x, double y)
    {
        API_Element element;
        std::memset(&element, 0, sizeof element);
        element.header.type = API_HotspotID;
        element.header.layer = 1;
        element.hotspot.position = {x, y};
        ASSERT_EQ(HostCreateElement(&element, nullptr), NoError);
    }
};

TEST_F(ProjectViewsTest, AnEmptyProjectGivesAnEmptyPlanAndReport)
{
    const std::string svg = Plan();
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    EXPECT_NE(svg.find("<svg "), std::string::npos);
    EXPECT_EQ(Count(svg, "<circle"), 0u);
    EXPECT_NE(Report().find("survey points (hotspots): 0\n"), std::string::npos) << Report();
}

// A terrain's triangles with its heights above the story, the hotspots, and
// an object whose part name holds the characters XML reserves.
TEST_F(ProjectViewsTest, TerrainPointsAndObjectsAreDrawnAndCounted)
{
    MeshShape shape;
    shape.contours = {Square(0, 0, 10, 10, 2.0)};
    shape.levelLines = {{{5, 5, 7.0}}};
    shape.level = 100.0;
    ASSERT_NE(CreateMesh(shape).header.type, 0);
    Hotspot(0, 0);
    Hotspot(10, 10);

    ASSERT_TRUE(host.Files().PutFile(GS::UniString("C:\\Lib\\Oak & Ash's.gsm"),
                                     "libpart \"Oak & Ash's\" object\nend\n"));
    host.Libs().SetLoaded({"C:\\Lib"});
    API_LibPart part;
    std::memset(static_cast<void*>(&part), 0, sizeof part);
    const std::u16string name = u"Oak & Ash's";
    std::copy(name.begin(), name.end(), part.name);
    part.typeId = APILib_ObjectID;
    ASSERT_EQ(HostSearchLibPart(&part), NoError);
    delete part.location;
    API_Element object;
    std::memset(&object, 0, sizeof object);
    object.header.type = API_ObjectID;
    object.header.layer = 1;
    object.object.libPartIndex = part.index;
    object.object.position = {5, 5};
    ASSERT_EQ(HostCreateElement(&object, nullptr), NoError);

    const std::string svg = Plan();
    EXPECT_EQ(Count(svg, "<polygon "), 4u);  // the square about its middle point
    EXPECT_EQ(Count(svg, "h0"), 2u);
    EXPECT_NE(svg.find(">Oak &amp; Ash&apos;s</text>"), std::string::npos) << svg;

    const std::string report = Report();
    EXPECT_NE(report.find("survey points (hotspots): 2, x 0.000 to 10.000, y 0.000 to 10.000"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("terrain 1: 5 vertices, 4 triangles, heights 102.000 to 107.000"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("Oak & Ash's: 1"), std::string::npos) << report;
}

// The survey points a terrain leaves out, counted place by place against a
// plain tally of its vertices, whatever order the points were made in: the
// terrain's order, reversed, shuffled, or with a run moved far ahead; some
// points twice, some outside the outline, some on its corners; the survey
// narrow or kilometres wide.
TEST_F(ProjectViewsTest, SurveyPointsLeftOutAreCountedInAnyOrder)
{
    struct Place {
        double x, y;
    };
    std::mt19937 random(84);
    std::uniform_int_distribution<int> cell(1, 59);
    std::vector<Place> level;
    for (int i = 0; i < 300; ++i) level.push_back({cell(random) * 0.5, cell(random) * 0.5});
    MeshShape shape;
    shape.contours = {Square(0, 0, 30, 30, 1.0)};
    for (const Place& p : level) shape.levelLines.push_back({{p.x, p.y, 2.0}});
    const API_Element mesh = CreateMesh(shape);
    ASSERT_NE(mesh.header.type, 0);
    const auto ground = host.Models().GroundOf(mesh.header.guid);
    ASSERT_TRUE(ground);
    std::map<std::pair<long long, long long>, long> tally;
    const auto at = [](double x, double y) {
        return std::make_pair(std::llround(x * 1000), std::llround(y * 1000));
    };
    for (const API_Coord3D& v : ground->vertices) --tally[at(v.x, v.y)];

    std::vector<Place> points = level;
    points.insert(points.begin() + 10, {0, 0});                      // a corner
    points.insert(points.begin() + 200, {40, 40});                   // outside
    points.insert(points.end(), level.begin(), level.begin() + 20);  // twice
    const std::vector<std::pair<const char*, std::function<void(std::vector<Place>&)>>> orders = {
        {"as made", [](std::vector<Place>&) {}},
        {"reversed", [](std::vector<Place>& p) { std::reverse(p.begin(), p.end()); }},
        {"shuffled", [&](std::vector<Place>& p) { std::shuffle(p.begin(), p.end(), random); }},
        {"a run moved ahead",
         [](std::vector<Place>& p) { std::rotate(p.begin() + 50, p.begin() + 150, p.end()); }},
    };
    // A point 5 km off makes the survey too wide for places of one word.
    for (const auto& [name, reorder] : orders)
        for (const bool wide : {false, true}) {
            SCOPED_TRACE(std::string(name) + (wide ? ", wide" : ""));
            std::vector<Place> made = points;
            if (wide) made.push_back({5000, 5});
            reorder(made);
            for (const Place& p : made) Hotspot(p.x, p.y);
            auto counts = tally;
            for (const Place& p : made) ++counts[at(p.x, p.y)];
            long out = 0;
            for (const auto& [place, count] : counts) out += std::max(count, 0L);
            const std::string report = Report();
            EXPECT_NE(report.find(", " + std::to_string(out) + " of " +
                                  std::to_string(made.size()) + " survey points left out of it\n"),
                      std::string::npos)
                << report;
            GS::Array<API_Guid> all;
            ASSERT_EQ(host.Elements().GetElementList(API_HotspotID, &all), NoError);
            ASSERT_EQ(HostDeleteElements(all), NoError);
        }
}

// The scale bar is a round length drawn to the plan's scale; the legend
// marks the levels between the height bands over the terrain's range.
TEST_F(ProjectViewsTest, ScaleBarAndLegendTellTrueLengthsAndHeights)
{
    MeshShape shape;
    shape.contours = {Square(0, 0, 500, 250, 2.0)};
    shape.levelLines = {{{250, 125, 7.0}}};
    shape.level = 100.0;
    ASSERT_NE(CreateMesh(shape).header.type, 0);
    const std::string svg = Plan();
    // 500 m across 1000 units: a bar of 100 m in four parts of 50 units.
    EXPECT_EQ(Count(svg, "width=\"50.00\" height=\"8\""), 4u) << svg;
    EXPECT_NE(svg.find(">100 m</text>"), std::string::npos);
    EXPECT_NE(svg.find(">N</text>"), std::string::npos);
    // Bands of a metre from 102 m to 107 m: their bounds marked.
    for (const char* mark : {">102</text>", ">104</text>", ">107</text>"})
        EXPECT_NE(svg.find(mark), std::string::npos) << mark;
    EXPECT_EQ(Count(svg, "<path class=\"band\""), 5u);
    EXPECT_EQ(svg.find(">101</text>"), std::string::npos);
    EXPECT_EQ(svg.find(">108</text>"), std::string::npos);
}

TEST_F(ProjectViewsTest, AnObjectFarFromTheSurveyIsListedAndLeavesThePlanToTheSurvey)
{
    Hotspot(441000, 3750000);
    Hotspot(442000, 3751000);
    API_Element object;
    std::memset(&object, 0, sizeof object);
    object.header.type = API_ObjectID;
    object.header.layer = 1;
    object.object.position = {0, 0};
    ASSERT_EQ(HostCreateElement(&object, nullptr), NoError);

    const std::string svg = Plan();
    // The survey's square with its margin, the legend of its two points
    // beside it and the band of the scale bar below.
    EXPECT_NE(svg.find("width=\"1230.00\" height=\"1110.00\""), std::string::npos) << svg;
    EXPECT_NE(svg.find(">all 2 survey points</text>"), std::string::npos) << svg;
    EXPECT_NE(svg.find("M1020.00,20.00h0"), std::string::npos) << svg;
    EXPECT_NE(svg.find(" at 0.000, 0.000, off the plan</text>"), std::string::npos) << svg;
    EXPECT_EQ(Count(svg, "r=\"4\""), 0u);
}

// A seeded rough terrain, half of its heights on whole and half metres so
// that vertices sit exactly on levels; the contour-lines object draws every
// half metre from 6 to 18 m with main lines every 2 m. The rule at vertices
// on a level is in PlanContours.h.
TEST_F(ProjectViewsTest, ContourLinesFollowTheTerrainTheObjectNames)
{
    std::mt19937 random(20240611);
    std::uniform_real_distribution<double> along(0.5, 99.5), height(0.0, 20.0);
    MeshShape shape;
    shape.contours = {Square(0, 0, 100, 100, 10.0)};
    for (int i = 0; i < 300; ++i) {
        const double z = height(random);
        shape.levelLines.push_back(
            {{along(random), along(random), i % 2 ? z : std::round(z * 2) / 2}});
    }
    shape.level = 3.0;
    const API_Element mesh = CreateMesh(shape);
    ASSERT_NE(mesh.header.type, 0);
    SaveModel("CLrandom");
    PlaceObject(LibraryPart("LV_CONTOURLINES"),
                {Text("macro_name", u"CLrandom"), Number("quota_minima", 6.0),
                 Number("quota_massima", 18.0), Number("passo", 0.5), Number("passo_main", 4),
                 Number("main_secondary", 1), Number("penna_1", 3), Number("penna_2", 5)});

    PlanContours plan;
    std::string problem;
    ASSERT_TRUE(ReadPlanContours(Plan(), &plan, &problem)) << problem;
    // The lines are checked against the host's own triangulation.
    const auto surface = host.Models().SurfaceOf(mesh.header.guid);
    ASSERT_TRUE(surface);
    EXPECT_EQ(plan.triangles.size(), surface->triangles.size());
    plan.triangles.clear();
    for (const auto& corners : surface->triangles) {
        PlanTriangle t;
        for (size_t k = 0; k < 3; ++k) {
            const API_Coord3D& v = surface->vertices[size_t(corners[k])];
            t.x[k] = v.x - plan.originX, t.y[k] = v.y - plan.originY, t.z[k] = shape.level + v.z;
        }
        plan.triangles.push_back(t);
    }
    std::vector<double> levels;
    for (double level : LevelsOver(plan, 0.5))
        if (level >= 6.0 && level <= 18.0) levels.push_back(level);
    ASSERT_EQ(levels.size(), 25u);
    EXPECT_EQ(plan.levels.size(), levels.size());
    EXPECT_EQ(plan.levels.begin()->first, 6.0);
    for (const std::string& fault : ContourFaults(plan, levels)) ADD_FAILURE() << fault;
    for (const auto& [level, main] : plan.main)
        EXPECT_EQ(main, std::fmod(level, 2.0) == 0) << level;
}

// Far from the origin, as a survey lies: a peak exactly on 15 m (its faces
// only touch the level), a vertex on 15 m between higher and lower ground, a
// pit 8e-12 below 15 m (a rounding: on the level) ringed by vertices
// exactly on 20 m, which is a level too. Each face that spans a level,
// found by a scan of the host's own triangles, holds one segment of
// positive length with both ends on its edges at the level; the pit draws
// no ring a few picometres across, a dot.
TEST_F(ProjectViewsTest, ContourLinesAtVerticesOnAndJustBelowALevel)
{
    const double x0 = 441000.0, y0 = 3750000.0, pit = 15.0 - 8e-12;
    MeshShape shape;
    shape.contours = {Square(x0, y0, x0 + 60, y0 + 60, 10.0)};
    const double points[][3] = {
        {12, 12, 15.0}, {30, 30, 15.0}, {30, 20, 18.0}, {20, 30, 12.0},
        {45, 45, pit},  {45, 52, 20.0}, {52, 45, 20.0}, {45, 38, 20.0},
        {38, 45, 20.0}, {50, 50, 20.0}, {40, 40, 20.0},
    };
    for (const auto& p : points) shape.levelLines.push_back({{x0 + p[0], y0 + p[1], p[2]}});
    const API_Element mesh = CreateMesh(shape);
    ASSERT_NE(mesh.header.type, 0);
    SaveModel("CLlevels");
    PlaceObject(LibraryPart("LV_CONTOURLINES"),
                {Text("macro_name", u"CLlevels"), Number("quota_minima", 10.0),
                 Number("quota_massima", 20.0), Number("passo", 5.0)});

    PlanContours plan;
    ReadPlanOver(mesh, &plan);
    if (HasFatalFailure()) return;
    // The scan: a face holds a segment of a level where one vertex lies
    // below it and another above, or two on it and the third below.
    for (const double level : {15.0, 20.0}) {
        SCOPED_TRACE(level);
        size_t spanning = 0, atPit = 0;
        for (const PlanTriangle& t : plan.triangles) {
            int below = 0, on = 0, above = 0, pitCorner = 0;
            for (size_t k = 0; k < 3; ++k) {
                const double z = sim::ContourHeight(t.z[k], level);
                below += z<level, on += z == level, above += z> level;
                pitCorner += t.z[k] == pit;
            }
            spanning += below > 0 && (above > 0 || on == 2);
            atPit += pitCorner > 0 && t.z[0] + t.z[1] + t.z[2] > 3 * level;
        }
        // Taken as they come, the pit's faces would span 15 m.
        if (level == 15.0) EXPECT_GE(atPit, 4u);
        const auto drawn = plan.levels.find(level);
        ASSERT_NE(drawn, plan.levels.end());
        EXPECT_EQ(drawn->second.size(), spanning);
        size_t nearPit = 0;
        for (const auto& s : drawn->second) {
            EXPECT_FALSE(s[0] == s[2] && s[1] == s[3]) << s[0] << " " << s[1];
            nearPit +=
                std::hypot(s[0] + plan.originX - x0 - 45, s[1] + plan.originY - y0 - 45) < 1e-6;
        }
        EXPECT_EQ(nearPit, 0u);
    }
    for (const std::string& fault : ContourFaults(plan, {15.0, 20.0})) ADD_FAILURE() << fault;
}

// A face of the top standing almost upright (its third corner 3 nm off the
// line of the other two and 6 m higher), as the graded terrain has up an
// upright side, holds its 10 m segment: only the skirt, exactly upright,
// and the bottom go without.
TEST_F(ProjectViewsTest, ContourLinesCrossAFaceStandingAlmostUpright)
{
    const double x0 = 441000.0, y0 = 3750000.0;
    MeshShape shape;
    shape.contours = {Square(x0, y0, x0 + 60, y0 + 60, 10.0)};
    shape.levelLines = {{{x0 + 20, y0 + 30, 12.0}, {x0 + 40, y0 + 30, 12.0}},
                        {{x0 + 30, y0 + 30 + 3e-9, 18.0}},
                        {{x0 + 30, y0 + 45, 11.0}}};
    const API_Element mesh = CreateMesh(shape);
    ASSERT_NE(mesh.header.type, 0);
    SaveModel("CLupright");
    PlaceObject(LibraryPart("LV_CONTOURLINES"),
                {Text("macro_name", u"CLupright"), Number("quota_minima", 10.0),
                 Number("quota_massima", 20.0), Number("passo", 5.0)});

    PlanContours plan;
    ReadPlanOver(mesh, &plan);
    if (HasFatalFailure()) return;
    size_t upright = 0;
    for (const PlanTriangle& t : plan.triangles) {
        const double area =
            (t.x[1] - t.x[0]) * (t.y[2] - t.y[0]) - (t.x[2] - t.x[0]) * (t.y[1] - t.y[0]);
        upright += std::abs(area) < 1e-5 && *std::max_element(t.z.begin(), t.z.end()) > 17;
    }
    ASSERT_GE(upright, 1u) << "the sliver was not built";
    ASSERT_NE(plan.levels.find(15.0), plan.levels.end());
    for (const std::string& fault : ContourFaults(plan, {15.0})) ADD_FAILURE() << fault;
}

// Without the terrain part it names, or with a model in it that does not
// read, the object draws nothing and says so; with flag_2d off it draws
// nothing at all.
TEST_F(ProjectViewsTest, ContourLinesWithoutTheirTerrainPartAreNamedNotDrawn)
{
    MeshShape shape;
    shape.contours = {Square(0, 0, 10, 10, 2.0)};
    shape.levelLines = {{{5, 5, 7.0}}};
    ASSERT_NE(CreateMesh(shape).header.type, 0);
    SaveModel("CLsquare");
    const Int32 part = LibraryPart("LV_CONTOURLINES");
    PlaceObject(
        part, {Text("macro_name", u"CLsquare"), Number("quota_massima", 10), Number("flag_2d", 0)});
    // Models that do not read whole: counts beyond the bytes, an edge to a
    // vertex that is not there, a face step beyond the edges.
    auto model = [](std::vector<Int32> words) {
        std::vector<char> bytes{'M', 'D', 'L', '3'};
        for (Int32 w : words) {
            const char* raw = reinterpret_cast<const char*>(&w);
            bytes.insert(bytes.end(), raw, raw + sizeof w);
        }
        return bytes;
    };
    const std::vector<char> broken[] = {
        {'M', 'D', 'L'},
        model({1, 5}),
        model({2000000000}),
        model({1, 0, 1, 1, 2}),
        model({1, 0, 0, 1, 3, 1, 2, 3}),
    };
    for (size_t i = 0; i < std::size(broken); ++i) {
        const std::string name = "CLbroken" + std::to_string(i);
        sim::SectionService::NewSection section;
        section.type = sim::kSectModel3D;
        section.data = broken[i];
        ASSERT_NE(host.Sections().WritePart("C:\\Project\\Embedded", name, {section}), 0);
        PlaceObject(part, {Text("macro_name", std::u16string(name.begin(), name.end())),
                           Number("quota_massima", 10)});
    }
    PlaceObject(part, {Text("macro_name", u"CLgone"), Number("quota_massima", 10)});
    const std::string svg = Plan();
    EXPECT_EQ(Count(svg, "class=\"contour"), 0u);
    EXPECT_EQ(Count(svg, ">LV_CONTOURLINES: no terrain model in part &quot;CL"), 6u) << svg;
    EXPECT_NE(svg.find(">LV_CONTOURLINES: no terrain model in part &quot;CLgone&quot;, no lines<"),
              std::string::npos)
        << svg;
}

// The numbers of the path d attributes that follow marker, in order.
std::vector<double> PathNumbers(const std::string& svg, const std::string& marker)
{
    std::vector<double> numbers;
    const size_t at = svg.find(marker);
    if (at == std::string::npos) return numbers;
    const size_t d = svg.find(" d=\"", at) + 4;
    std::string path = svg.substr(d, svg.find('"', d) - d);
    for (char& c : path)
        if (c == 'M' || c == 'L' || c == 'Z' || c == ',') c = ' ';
    std::istringstream in(path);
    for (double v; in >> v;) numbers.push_back(v);
    return numbers;
}

// A model of two bodies, each numbering its vertices and edges from 1: a
// triangle, then on the plane z = y a square with a square hole in one face
// (two rings) and the same square run backwards, which looks down. The 5 m
// line crosses the triangle once and the holed face on either side of the
// hole; the 10 m line runs along the square's top edge.
TEST_F(ProjectViewsTest, ContourLinesReadEveryBodyOfTheModel)
{
    std::vector<char> bytes{'M', 'D', 'L', '3'};
    auto put = [&bytes](auto value) {
        const char* raw = reinterpret_cast<const char*>(&value);
        bytes.insert(bytes.end(), raw, raw + sizeof value);
    };
    auto body = [&put](const std::vector<std::array<double, 3>>& vertices,
                       const std::vector<std::array<Int32, 2>>& edges,
                       const std::vector<std::vector<Int32>>& faces) {
        put(Int32(vertices.size()));
        for (const auto& v : vertices) put(v[0]), put(v[1]), put(v[2]);
        put(Int32(edges.size()));
        for (const auto& e : edges) put(e[0]), put(e[1]);
        put(Int32(faces.size()));
        for (const auto& face : faces) {
            put(Int32(face.size()));
            for (Int32 step : face) put(step);
        }
    };
    put(Int32(2));
    body({{0, 0, 0}, {10, 0, 0}, {0, 10, 10}}, {{1, 2}, {2, 3}, {3, 1}}, {{1, 2, 3}});
    body({{20, 0, 0},
          {30, 0, 0},
          {30, 10, 10},
          {20, 10, 10},
          {23, 3, 3},
          {23, 7, 7},
          {27, 7, 7},
          {27, 3, 3}},
         {{1, 2}, {2, 3}, {3, 4}, {4, 1}, {5, 6}, {6, 7}, {7, 8}, {8, 5}},
         {{1, 2, 3, 4, 0, 5, 6, 7, 8}, {-4, -3, -2, -1}});
    sim::SectionService::NewSection section;
    section.type = sim::kSectModel3D;
    section.data = bytes;
    ASSERT_NE(host.Sections().WritePart("C:\\Project\\Embedded", "CLbodies", {section}), 0);
    PlaceObject(LibraryPart("LV_CONTOURLINES"),
                {Text("macro_name", u"CLbodies"), Number("quota_massima", 10), Number("passo", 5)});

    const std::string svg = Plan();
    EXPECT_EQ(Count(svg, "class=\"contour\""), 2u) << svg;
    EXPECT_EQ(PathNumbers(svg, "data-level=\"5\""),
              (std::vector<double>{5, 5, 0, 5, 20, 5, 23, 5, 27, 5, 30, 5}));
    EXPECT_EQ(PathNumbers(svg, "data-level=\"10\""), (std::vector<double>{30, 10, 20, 10}));
}

// A slope range colours each face by the class of its slope (in percent),
// a coloured area fills its outline taken out of the object's frame (turned
// and mirrored), each in the pens its object names.
TEST_F(ProjectViewsTest, SlopeRangesAndColouredAreasDrawInTheirPens)
{
    Hotspot(90, 40);
    Hotspot(110, 60);
    host.Attrs().SetPen(80, 1, 0, 0);
    host.Attrs().SetPen(20, 0, 0, 1);
    host.Attrs().SetPen(7, 0, 1, 0);
    host.Attrs().SetPen(8, 1, 1, 0);
    // Two closed triangles side by side: 3 % and 50 %.
    PlaceObject(
        LibraryPart("LV_SLOPE_RANGE"),
        {Cells("XYZ_mask", 4, 6, {90, 40, 0, 100, 40, 0,  //
                                  95, 40, 0, 105, 40, 0,  //
                                  90, 45, 0, 100, 45, 0,  //
                                  90, 40, 0, 100, 40, 0}),
         Cells("indici", 2, 1, {4, 4}), Cells("slopes", 2, 1, {std::atan(0.03), std::atan(0.5)}),
         Number("P_range_1", 5), Number("P_range_2", 10), Number("P_range_3", 15),
         Number("P_range_4", 20), Number("P_range_5", 25), Number("P_range_6", 30),
         Number("color_1", 80), Number("color_7", 20)});
    API_Element painter;
    std::memset(&painter, 0, sizeof painter);
    painter.header.type = API_ObjectID;
    painter.header.layer = 1;
    painter.object.libPartIndex = LibraryPart("LV_PAINTER");
    painter.object.position = {100, 50};
    painter.object.angle = std::acos(0.0);
    painter.object.mirrored = true;
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    memo.params = reinterpret_cast<API_AddParType**>(sim::BuildParamHandle(
        host.Mem(), {Cells("nodes", 1, 1, {4}),
                     Cells("coordinates", 1, 12, {0, 0, 0, 2, 0, 0, 2, 1, 0, 0, 1, 0}),
                     Cells("penna_retino", 1, 1, {7}), Cells("penna", 1, 1, {8})}));
    ASSERT_EQ(HostCreateElement(&painter, &memo), NoError);
    sim::KillParamHandle(host.Mem(), reinterpret_cast<GSHandle>(memo.params));

    const std::string svg = Plan();
    const struct {
        const char* marker;
        std::vector<double> points;  // metres from the plan's corner (90, 40)
    } drawn[] = {
        {"<path fill=\"#ff0000\"", {0, 0, 5, 0, 0, 5, 0, 0}},
        {"<path fill=\"#0000ff\"", {10, 0, 15, 0, 10, 5, 10, 0}},
        {"<path fill=\"#00ff00\" stroke=\"#ffff00\"", {10, 10, 10, 8, 9, 8, 9, 10}},
    };
    for (const auto& d : drawn) {
        const std::vector<double> numbers = PathNumbers(svg, d.marker);
        ASSERT_EQ(numbers.size(), d.points.size()) << d.marker << "\n" << svg;
        for (size_t i = 0; i < numbers.size(); ++i)
            EXPECT_NEAR(numbers[i], d.points[i], 1e-9) << d.marker;
    }
    EXPECT_NE(svg.find(">slope below 5 %<"), std::string::npos);
    EXPECT_NE(svg.find(">slope 30 % and more<"), std::string::npos);
}

}  // namespace

}  // namespace LV_TEST_UNIT
