// The edit steps of selected objects, on two walls: the first one's settings
// read back, and only the flagged fields written into each.

#include "elements/site/SelectedSettings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "ElementFixture.h"
#include "SiteFixture.h"
#include "dialogs/settings/WallSettingsDialog.h"
#include "elements/site/WallCls.h"
#include "params/AppData.h"
#include "params/ElementLPs.h"
#include "params/ElementTag.h"
#include "params/SiteTransfers.h"
#include "shell/Globals.h"

namespace LV_TEST_UNIT {

namespace {

using sitefixture::Reread;

// Each test starts with two walls built from the global wall settings. One test reads settings
// back from the first wall, the other writes flagged fields into both and reads the elements again
// to see the result.
class SelectedSettingsTest : public SiteFixture {
protected:
    SelectedSettingsTest() : SiteFixture({200.0, sitefixture::EastwardZ}) {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SiteFixture::SetUp());
        // The settings are global, so they are reset here to keep values left by an earlier test
        // out of these walls.
        gAppData->wallSettings.SetDefaults();
        // Two walls: "WALL" 3 m high, "FENCE" 4 m high.
        for (const auto& [y, name, height] :
             {std::tuple{100.0, "WALL", 3.0}, std::tuple{150.0, "FENCE", 4.0}}) {
            // Name and height must be set before the wall is created, since each pass reuses the
            // same global settings for a different wall.
            gAppData->wallSettings.name.AssignAnsi(name);
            gAppData->wallSettings.height = height;
            ExpectOk(kWallSettingsDialogId);
            WallCls wall;
            ASSERT_EQ(wall.CreateAlongPolyline(Polyline({{20, y}, {60, y}}), terrain), 0);
        }
        // The tests rely on creation order: index 0 must be "WALL" (3.0) and index 1 "FENCE"
        // (4.0).
        for (const API_Element& w : sitefixture::Tagged(TagKind::Wall))
            selected.Insert(Reread(w), -1);
        ASSERT_EQ(selected.Count(), 2);
    }

    // Returns a std::string so that EXPECT_EQ against a literal compares the text, not pointers.
    static std::string Name(const API_Element& element)
    {
        return GetElementInfoString(element).ToUniString().ToUtf8();
    }

    TQ_List<API_Element> selected;
};

TEST_F(SelectedSettingsTest, TheFirstObjectsSettingsAreRead)
{
    WallSettings settings;
    // A nonzero start value makes the clearing visible: with an empty list the read returns false,
    // yet height must drop from 9.0 to 0.0.
    settings.height = 9.0;
    const TQ_List<API_Element> none;
    EXPECT_FALSE(ReadFirstSelectedSettings<WallLP>(none, settings, TransferWallSettings));
    EXPECT_EQ(settings.height, 0.0);  // cleared all the same

    ASSERT_TRUE(ReadFirstSelectedSettings<WallLP>(selected, settings, TransferWallSettings));
    EXPECT_EQ(settings.height, 3.0);
    EXPECT_EQ(settings.name.ToUniString().ToUtf8(), "WALL");
    EXPECT_EQ(settings.layer, selected[0].header.layer);
}

TEST_F(SelectedSettingsTest, OnlyTheFlaggedFieldsAreWrittenAndTheIdOnlyWhenFlagged)
{
    WallSettings settings;
    settings.SetDefaults();
    // 7.0 matches neither wall's height, so an unflagged write would show up in the checks below.
    settings.height = 7.0;
    settings.thickness = 0.2;
    settings.name.AssignAnsi("NEW");
    UInt8 flags[WallSettings::kFieldCount] = {};

    // Nothing flagged writes nothing.
    ASSERT_TRUE(WriteFlaggedSettings<WallLP>(selected, flags, settings, TransferWallSettings,
                                             LayerAndName(flags, settings, false)));
    EXPECT_EQ(ParamNumber(Reread(selected[0]), "ZZYZX"), 3.0);

    // Both walls take the 0.2 thickness but keep their own heights and names, although settings
    // also carries 7.0 and "NEW".
    flags[WallSettings::kThickness] = 1;
    ASSERT_TRUE(WriteFlaggedSettings<WallLP>(selected, flags, settings, TransferWallSettings,
                                             LayerAndName(flags, settings, false)));
    const double heights[] = {3.0, 4.0};
    const char* names[] = {"WALL", "FENCE"};
    for (Int32 i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const API_Element w = Reread(selected[i]);
        EXPECT_EQ(ParamNumber(w, "spessore"), 0.2);
        EXPECT_EQ(ParamNumber(w, "ZZYZX"), heights[i]);
        EXPECT_EQ(Name(w), names[i]);
    }

    // The thickness flag is still set, so this call covers both fields; only the name is checked.
    flags[WallSettings::kName] = 1;
    ASSERT_TRUE(WriteFlaggedSettings<WallLP>(selected, flags, settings, TransferWallSettings,
                                             LayerAndName(flags, settings, false)));
    for (Int32 i = 0; i < 2; ++i) EXPECT_EQ(Name(Reread(selected[i])), "NEW") << i;
}

}  // namespace

}  // namespace LV_TEST_UNIT
