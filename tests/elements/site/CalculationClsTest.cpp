// Volumes of plateaus with upright sides on a tilted plane terrain, z = 100 +
// 0.1 x + 0.05 y, placed through the plateau command and measured through
// the host's volumes of the terrain's copy.

#include "elements/site/CalculationCls.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "API3D.h"
#include "APIErrors.h"
#include "APIOperations.h"
#include "DialogFixture.h"
#include "ElementFixture.h"
#include "Model3D.h"
#include "SimInterface.h"
#include "SimReport.h"
#include "SiteFixture.h"
#include "dialogs/settings/PlateauSettingsDialog.h"
#include "elements/site/DiggingCls.h"
#include "params/AppData.h"
#include "params/ElementTag.h"
#include "terrain/ElementOutline.h"

namespace LV_TEST_UNIT {

namespace {

using sitefixture::PlaneZ;

class CalculationClsTest : public SiteFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SiteFixture::SetUp());
        gAppData->diggingSettings.SetDefaults();
        // Upright sides: the volumes are the prisms over the yards.
        gAppData->diggingSettings.cutAngle = 1.5707963267948966;
        gAppData->diggingSettings.fillAngle = 1.5707963267948966;
    }

    // A plateau at the level over the rectangle, named by its ID text.
    void Plateau(double x0, double y0, double x1, double y1, double level, const char* name)
    {
        API_Element fill;
        ASSERT_NO_FATAL_FAILURE(fill = Rectangle(x0, y0, x1, y1));
        const std::string id = name;
        ExpectOk(kPlateauSettingsDialogId, [level, id](sim::DialogDriver& d) {
            d.Type(ItemNamed(d, "level"), level);
            d.Type(ItemNamed(d, "id"), id);
        });
        DiggingCls digging;
        ASSERT_EQ(digging.CreateFromFill(fill, terrain), 0);
    }
    size_t Meshes() { return ElementsOfType(API_MeshID).size(); }
};

struct Row {
    std::string name;
    double fill;  // the volume the fill adds
    double cut;   // the volume the cut removes
};

// The host integrates the steps at the yards' upright sides to half a per
// cent of the volume on each side.
constexpr double kClose = 5e-3;

void ExpectRows(const CalculationCls& calculation, const std::vector<Row>& want)
{
    ASSERT_EQ(calculation.volumes.Count(), Int32(want.size()));
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(want[i].name);
        const CalculationVolume& v = calculation.volumes[Int32(i)];
        EXPECT_EQ(v.name.ToUniString().ToUtf8(), want[i].name);
        const double scale = want[i].fill + want[i].cut;
        EXPECT_NEAR(v.second, want[i].fill, kClose * scale);
        EXPECT_NEAR(v.first, -want[i].cut, kClose * scale);
        EXPECT_NEAR(v.third, want[i].fill - want[i].cut, kClose * scale);
    }
}

TEST_F(CalculationClsTest, TwoPlateausComeOutNewestFirstEachWithItsPair)
{
    // 50 x 40 m, the plane's mean over it 109.5 at its centre (65, 60).
    Plateau(40, 40, 90, 80, 100.0, "LOW");
    // 20 x 20 m round (150, 150), mean 122.5: all fill up to 130.
    Plateau(140, 140, 160, 160, 130.0, "HIGH");
    const size_t meshes = Meshes();
    CalculationCls calculation;
    ASSERT_EQ(calculation.CalculateVolumes(terrain), 0);
    ExpectRows(calculation, {{"HIGH", 400 * 7.5, 0.0}, {"LOW", 0.0, 2000 * 9.5}});
    // The copy is gone again; the terrain keeps its links.
    EXPECT_EQ(Meshes(), meshes);
    EXPECT_EQ(host.Models().Links().size(), 4u);
    EXPECT_EQ(std::string(calculation.volumes[0].code), "");
    // One window of four steps, each counting its items: the four linked
    // elements, the four rows, the four links re-made, the four removed.
    EXPECT_FALSE(host.Reports().ProgressOpen());
    const auto& phases = host.Reports().Phases();
    ASSERT_EQ(phases.size(), 4u);
    for (const auto& phase : phases) {
        EXPECT_EQ(phase.title, "Lomvandor");
        EXPECT_EQ(phase.text, "Please wait...");
        EXPECT_EQ(phase.maximum, 4);
    }
}

TEST_F(CalculationClsTest, ALevelThroughTheMiddleCutsWhatItFills)
{
    // The plane is symmetric about the rectangle's centre.
    Plateau(40, 40, 90, 80, 109.5, "MID");
    CalculationCls calculation;
    ASSERT_EQ(calculation.CalculateVolumes(terrain), 0);
    ASSERT_EQ(calculation.volumes.Count(), 1);
    const CalculationVolume& v = calculation.volumes[0];
    EXPECT_GT(v.second, 100.0);
    EXPECT_NEAR(v.first, -v.second, kClose * v.second);
    EXPECT_NEAR(v.third, 0.0, kClose * v.second);
}

TEST_F(CalculationClsTest, AForeignLinkStaysAppliedAndGivesNoRow)
{
    Plateau(40, 40, 90, 80, 100.0, "FIRST");
    // A plain object linked between the two plateaus.
    const API_Element other = CreateTagged(API_ObjectID, 0);
    ASSERT_EQ(HostCreateSolidLink(terrain.header.guid, other.header.guid, APISolid_Add, 1),
              NoError);
    Plateau(140, 140, 160, 160, 130.0, "SECOND");
    CalculationCls calculation;
    ASSERT_EQ(calculation.CalculateVolumes(terrain), 0);
    ExpectRows(calculation, {{"SECOND", 400 * 7.5, 0.0}, {"FIRST", 0.0, 2000 * 9.5}});
}

TEST_F(CalculationClsTest, AnObjectTheTerrainCutsGivesNoRowAndFailsNothing)
{
    Plateau(40, 40, 90, 80, 100.0, "YARD");
    // A wall-like object stands on the terrain: the terrain is its operator.
    const API_Element wall = CreateTagged(API_ObjectID, 0);
    ASSERT_EQ(HostCreateSolidLink(wall.header.guid, terrain.header.guid, APISolid_SubstDown, 1),
              NoError);
    CalculationCls calculation;
    ASSERT_EQ(calculation.CalculateVolumes(terrain), 0);
    ExpectRows(calculation, {{"YARD", 0.0, 2000 * 9.5}});
    // The wall keeps its one link, the terrain as its operator.
    int wallLinks = 0;
    for (const sim::Model3D::Link& link : host.Models().Links())
        if (link.target == wall.header.guid) {
            ++wallLinks;
            EXPECT_EQ(link.operatorGuid, terrain.header.guid);
        }
    EXPECT_EQ(wallLinks, 1);
}

TEST_F(CalculationClsTest, ATerrainWithoutLinksGivesNoRows)
{
    CalculationCls calculation;
    ASSERT_EQ(calculation.CalculateVolumes(terrain), 0);
    EXPECT_EQ(calculation.volumes.Count(), 0);
}

TEST_F(CalculationClsTest, ALinkThatCannotBeReadBackFailsAndTheCopyGoes)
{
    Plateau(40, 40, 90, 80, 100.0, "ONE");
    const size_t meshes = Meshes();
    // The reads: two while collecting, then the first while measuring.
    struct Case {
        const char* what;
        const char* operation;
        int nth;
    };
    const Case cases[] = {
        {"collecting", "HostGetSolidLinkInfo", 1},
        {"measuring", "HostGetSolidLinkInfo", 3},
        {"linking the copy", "HostCreateSolidLink", 1},
        {"removing from the copy", "HostRemoveSolidLink", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.Failures().FailNthCall(c.operation, c.nth, APIERR_GENERAL);
        CalculationCls calculation;
        EXPECT_EQ(calculation.CalculateVolumes(terrain), 41);
        host.Failures().Reset();
        EXPECT_EQ(calculation.volumes.Count(), 0);
        EXPECT_EQ(Meshes(), meshes);
        EXPECT_EQ(host.Models().Links().size(), 2u);
    }
}

}  // namespace

}  // namespace LV_TEST_UNIT
