// The outline readers and creators, the matching of outline vertices to
// survey points, and the small tests and texts.

#include "terrain/ElementOutline.h"

#include <gtest/gtest.h>

#include <cstring>

#include "APIOperations.h"
#include "HostFixture.h"
#include "params/ElementTag.h"

namespace {

class ElementOutlineTest : public HostTest {
protected:
    void SurveyPoint(double x, double y, double value)
    {
        API_Element e;
        std::memset(&e, 0, sizeof e);
        e.header.type = API_HotspotID;
        e.header.layer = 1;
        e.hotspot.position = {x, y};
        ASSERT_EQ(HostCreateElement(&e, nullptr), NoError);
        ElementTag tag;
        tag.value = value;
        ASSERT_TRUE(tag.Write(TagKind::TerrainPoint, e));
    }

    static TQ_List<API_Coord> Square()
    {
        TQ_List<API_Coord> points;
        for (const API_Coord& c : {API_Coord{0, 0}, API_Coord{0, 4}, API_Coord{4, 4},
                                   API_Coord{4, 0}, API_Coord{0, 0}})
            points.Insert(c, -1);
        return points;
    }
};

TEST_F(ElementOutlineTest, AFillMadeFromPointsReadsBackClosedOnce)
{
    FillAttributes attributes{0, 1, 13, 13, 0, 65, 1, TQ_String("OUTLINE")};
    API_Element fill;
    ASSERT_EQ(CreateFillFromCoords(Square(), attributes, fill), 1);
    EXPECT_EQ(fill.hatch.contourPen, 13);
    TQ_List<API_Coord> read;
    ASSERT_TRUE(ReadOutlinePoly(fill.header, read));
    ASSERT_EQ(read.Count(), 5);
    EXPECT_EQ(read[2].x, 4.0);
    EXPECT_EQ(read[4].x, read[0].x);
    EXPECT_EQ(read[4].y, read[0].y);
    TQ_List<API_Coord3D> read3D;
    ASSERT_TRUE(ReadOutlineCoords3D(fill.header, read3D));
    EXPECT_EQ(read3D.Count(), 5);

    API_Elem_Head missing = fill.header;
    missing.guid.time ^= 0xffff;
    EXPECT_FALSE(ReadOutlinePoly(missing, read));
    EXPECT_EQ(read.Count(), 0);
}

TEST_F(ElementOutlineTest, OnlyVerticesOnSurveyPointsAreKeptWithTheirHeights)
{
    TQ_List<API_Coord3D> outline;
    for (const API_Coord3D& c : {API_Coord3D{0, 0, 0}, API_Coord3D{0, 4, 0},
                                 API_Coord3D{4, 4, 0}, API_Coord3D{4, 0, 0}, API_Coord3D{0, 0, 0}})
        outline.Insert(c, -1);
    TQ_List<API_Coord3D> none = outline;
    CollectOutlineTerrainPoints(none);
    EXPECT_EQ(none.Count(), 0);

    SurveyPoint(0, 0, 1.5);
    SurveyPoint(0, 4, 2.5);
    SurveyPoint(4, 4 + 2e-7, 3.5);  // too far
    SurveyPoint(4, 0, 4.5);
    CollectOutlineTerrainPoints(outline);
    ASSERT_EQ(outline.Count(), 4);
    EXPECT_EQ(outline[1].z, 2.5);
    EXPECT_EQ(outline[2].x, 4.0);
    EXPECT_EQ(outline[2].z, 4.5);
    EXPECT_EQ(outline[3].z, 1.5);
}

TEST_F(ElementOutlineTest, SmallTestsAndTexts)
{
    TQ_Poly square;
    square.SetFromCoords(Square(), true);
    EXPECT_TRUE(TestPointInElementPolygon(square, {2, 2}));
    EXPECT_FALSE(TestPointInElementPolygon(square, {4, 2}));
    EXPECT_FALSE(IsPointInElementPolygon(square, {5, 2}));

    TQ_String text;
    EXPECT_EQ(ZeroPaddedNumberText(text, 7).ToUniString().ToUtf8(), "00007");
    EXPECT_EQ(ZeroPaddedNumberText(text, 12345).ToUniString().ToUtf8(), "12345");
    EXPECT_EQ(ZeroPaddedNumberText(text, 123456).ToUniString().ToUtf8(), "123456");

    API_Element mesh;
    std::memset(&mesh, 0, sizeof mesh);
    bool changed = true;
    const double zmin = -3.0;
    mesh.mesh.skirtLevel = 3.5;
    EXPECT_TRUE(AdjustMeshSkirtLevel(mesh, &zmin, changed));
    EXPECT_FALSE(changed);
    mesh.mesh.skirtLevel = 2.0;
    EXPECT_TRUE(AdjustMeshSkirtLevel(mesh, &zmin, changed));
    EXPECT_TRUE(changed);
    EXPECT_EQ(mesh.mesh.skirtLevel, 4.0);
}

}  // namespace
