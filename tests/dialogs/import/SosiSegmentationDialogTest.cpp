#include "dialogs/import/SosiSegmentationDialog.h"

#include <gtest/gtest.h>

#include "HostFixture.h"
#include "SimInterface.h"

namespace {

class SosiSegmentationDialogTest : public HostTest {};

TEST_F(SosiSegmentationDialogTest, ShowsTheSettingsAndReadsThemBackOnOk)
{
    for (const bool ok : {true, false}) {
        SosiArcSegmentationData data;  // 12, 0.1, 3
        host.UI().ExpectDialog(kSosiSegmentationDialogId, [&](sim::DialogDriver& d) {
            EXPECT_EQ(d.State().title, "Curve segmentation settings");
            EXPECT_EQ(d.Text(3), "Curved side segmentation");
            EXPECT_EQ(d.Text(4), "Segments along arc:");
            EXPECT_EQ(d.Text(8), "Segments along arc with radius of less than:");
            EXPECT_EQ(d.Value(6), 12);
            EXPECT_EQ(d.Value(12), 3);
            EXPECT_EQ(d.Real(10), 0.1);
            EXPECT_FALSE(d.Visible(13));
            d.Type(6, 24);
            d.Type(12, 6);
            d.Type(10, 0.5);
            d.Click(ok ? 1 : 2);
        });
        EXPECT_EQ(RunSosiArcSegmentationDialog(data), ok);
        EXPECT_EQ(data.segments, ok ? 24 : 12);
        EXPECT_EQ(data.smallSegments, ok ? 6 : 3);
        EXPECT_EQ(data.smallRadius, ok ? 0.5 : 0.1);
        EXPECT_EQ(data.useForAll, 0);
    }
}

}  // namespace
