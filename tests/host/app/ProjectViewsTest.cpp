// The host program's views of the project: the plan drawing and the report,
// on a project built directly in the simulated host.
#include "ProjectViews.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>

#include "APIAddon.h"
#include "APIElements.h"
#include "API3D.h"
#include "APIOperations.h"
#include "FileSystem.h"
#include "HostFixture.h"
#include "MeshFixture.h"
#include "Model3D.h"
#include "PlanContours.h"
#include "SimLibraries.h"
#include "SimParams.h"

namespace {

namespace fs = std::filesystem;

size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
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
        EXPECT_TRUE(WritePlan(host, file));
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
    EXPECT_EQ(Count(svg, "r=\"2\""), 2u);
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
    // The survey's square with its margin, and the band of the scale bar below.
    EXPECT_NE(svg.find("width=\"1040.00\" height=\"1110.00\""), std::string::npos) << svg;
    EXPECT_NE(svg.find("<circle cx=\"1020.00\" cy=\"20.00\" r=\"2\"/>"), std::string::npos) << svg;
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
        shape.levelLines.push_back({{along(random), along(random), i % 2 ? z : std::round(z * 2) / 2}});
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
    for (const auto& [level, main] : plan.main) EXPECT_EQ(main, std::fmod(level, 2.0) == 0) << level;
}

// Without the terrain part it names, the object draws nothing and says so;
// with flag_2d off it draws nothing at all.
TEST_F(ProjectViewsTest, ContourLinesWithoutTheirTerrainPartAreNamedNotDrawn)
{
    MeshShape shape;
    shape.contours = {Square(0, 0, 10, 10, 2.0)};
    shape.levelLines = {{{5, 5, 7.0}}};
    ASSERT_NE(CreateMesh(shape).header.type, 0);
    SaveModel("CLsquare");
    const Int32 part = LibraryPart("LV_CONTOURLINES");
    PlaceObject(part, {Text("macro_name", u"CLgone"), Number("quota_massima", 10)});
    PlaceObject(part, {Text("macro_name", u"CLsquare"), Number("quota_massima", 10),
                       Number("flag_2d", 0)});
    const std::string svg = Plan();
    EXPECT_EQ(Count(svg, "class=\"contour"), 0u);
    EXPECT_NE(svg.find(">LV_CONTOURLINES: no terrain model in part &quot;CLgone&quot;, no lines<"),
              std::string::npos)
        << svg;
}

}  // namespace
