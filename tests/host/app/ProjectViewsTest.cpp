// The host program's views of the project: the plan drawing and the report,
// on a project built directly in the simulated host.
#include "ProjectViews.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>

#include "APIAddon.h"
#include "APIElements.h"
#include "APIOperations.h"
#include "FileSystem.h"
#include "HostFixture.h"
#include "MeshFixture.h"
#include "SimLibraries.h"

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

}  // namespace
