/*
 * Drives the curve segmentation dialog once to OK and once to Cancel, and checks that typed values
 * reach the caller's data only on OK. Each pass registers its handler before running the dialog
 * and compares the data after it returns.
 */
#include "dialogs/import/SosiSegmentationDialog.h"

#include <gtest/gtest.h>

#include "DialogFixture.h"
#include "HostFixture.h"
#include "SimInterface.h"

namespace LV_TEST_UNIT {

namespace {

class SosiSegmentationDialogTest : public HostTest {};

TEST_F(SosiSegmentationDialogTest, ShowsTheSettingsAndReadsThemBackOnOk)
{
    for (const bool ok : {true, false}) {
        // Made anew for each pass, or the values stored by OK would break the opening checks of
        // the Cancel pass.
        SosiArcSegmentationData data;  // 12, 0.1, 3
        host.UI().ExpectDialog(kSosiSegmentationDialogId, [&](sim::DialogDriver& d) {
            EXPECT_EQ(d.State().title, "Curve segmentation settings");
            ExpectTexts(d, {{"segmentation-label", "Curved side segmentation"},
                            {"segments-label", "Segments along arc:"},
                            {"radius-label", "Segments along arc with radius of less than:"}});
            EXPECT_EQ(d.Value(ItemNamed(d, "segments")), 12);
            EXPECT_EQ(d.Value(ItemNamed(d, "small-segments")), 3);
            EXPECT_EQ(d.Real(ItemNamed(d, "small-radius")), 0.1);
            // The box stays hidden here, so useForAll must remain 0 on both ways out.
            EXPECT_FALSE(d.Visible(ItemNamed(d, "use-for-all")));
            d.Type(ItemNamed(d, "segments"), 24);
            d.Type(ItemNamed(d, "small-segments"), 6);
            d.Type(ItemNamed(d, "small-radius"), 0.5);
            d.Click(ItemNamed(d, ok ? "ok" : "cancel"));
        });
        EXPECT_EQ(RunSosiArcSegmentationDialog(data), ok);
        EXPECT_EQ(data.segments, ok ? 24 : 12);
        EXPECT_EQ(data.smallSegments, ok ? 6 : 3);
        EXPECT_EQ(data.smallRadius, ok ? 0.5 : 0.1);
        EXPECT_EQ(data.useForAll, 0);
    }
}

}  // namespace

}  // namespace LV_TEST_UNIT
