// Pictures drawn into a dialog's user item from a library part's file or
// from the add-on's images.

#include "foundation/LibPartPicture.h"

#include <gtest/gtest.h>

#include <cstring>

#include "APIParams.h"
#include "DrawHarness.h"
#include "ElementFixture.h"
#include "FileSystem.h"
#include "HostFixture.h"
#include "SimLibraries.h"
#include "WinGDI.h"
#include "foundation/LibPartLookup.h"

namespace LV_TEST_UNIT {

namespace {

// Puts two files into one loaded folder: Leaf holds a real 3 by 3 PNG, Text holds plain words that
// no picture reader accepts. Gone gets no file and is marked missing, so a missing part and an
// unreadable one can be told apart in the tests.
class LibPartPictureTest : public HostTest {
protected:
    LibPartPictureTest()
    {
        EXPECT_TRUE(host.Files().PutFile(GS::UniString("C:\\Trees\\Leaf.gsm"), Png3x3()));
        EXPECT_TRUE(host.Files().PutFile(GS::UniString("C:\\Trees\\Text.gsm"), "not a picture"));
        host.Libs().SetLoaded({"C:\\Trees"});
        host.Libs().MarkMissing("Gone");
        leaf = Index("Leaf");
        text = Index("Text");
    }

    // An unreadable part still counts as found, because the files above hold no library part text
    // and the tests need their indexes all the same. Any other error gives -1. The location handed
    // back in the record is the caller's to delete, also when the search did not succeed.
    Int32 Index(const char* name)
    {
        API_LibPart record;
        const GSErrCode err = SearchLibPartRecord(TQ_String(name), 0, &record);
        delete record.location;
        return err == NoError || err == TQ_ErrUnreadable ? record.index : -1;
    }

    // Draws as the item's update message does; what was drawn.
    sim::DrawLog Draw(Int32 id, bool libPart, bool* drawn)
    {
        return DrawInUserItem(host, [&](const DGUserUpdateData& item) {
            *drawn = DrawLibPartPicture(&item, id, libPart);
        });
    }

    Int32 leaf = -1;
    Int32 text = -1;
};

TEST_F(LibPartPictureTest, TheLibraryPartsFileIsDrawnStretchedIntoTheItem)
{
    bool drawn = false;
    const sim::DrawLog log = Draw(leaf, true, &drawn);
    EXPECT_TRUE(drawn);
    const auto bitmaps = log.Of(sim::DrawPrimitive::Kind::Bitmap);
    ASSERT_EQ(bitmaps.size(), 1u);
    EXPECT_EQ(bitmaps[0].bitmapWidth, 3);
    EXPECT_EQ(bitmaps[0].bitmapHeight, 3);
    EXPECT_EQ(bitmaps[0].x1, 0);
    EXPECT_EQ(bitmaps[0].y1, 0);
    // The rectangle's corners are both inside.
    EXPECT_EQ(bitmaps[0].x2, kHarnessItemWidth + 1);
    EXPECT_EQ(bitmaps[0].y2, kHarnessItemHeight + 1);
    EXPECT_EQ(bitmaps[0].stretchMode, COLORONCOLOR);
    ExpectNoLeaks();
}

TEST_F(LibPartPictureTest, NothingIsDrawnForBadIdsMissingPartsAndUnreadableFiles)
{
    const Int32 gone = Index("Gone");
    // Has to be a real index, or the missing part would only repeat the bad ids in the table.
    ASSERT_GT(gone, 0);
    struct Case {
        const char* what;
        Int32 id;
    } cases[] = {
        {"id 0", 0},
        {"a negative id", -4},
        {"an index the host does not know", 999},
        {"a part marked missing", gone},
        {"a file that is no picture", text},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts as true, so the false checked below must come from the call itself.
        bool drawn = true;
        EXPECT_TRUE(Draw(c.id, true, &drawn).primitives.empty());
        EXPECT_FALSE(drawn);
    }
    // Leaf is drawable, so here the refused host call is the one thing that stops the drawing.
    host.Failures().FailNthCall("HostGetLibPart", 1, APIERR_GENERAL);
    bool drawn = true;
    EXPECT_TRUE(Draw(leaf, true, &drawn).primitives.empty());
    EXPECT_FALSE(drawn);
    ExpectNoLeaks();
}

TEST_F(LibPartPictureTest, WithoutTheFlagTheIdIsAnImageOfTheAddOn)
{
    bool drawn = false;
    const sim::DrawLog log = Draw(32501, false, &drawn);
    EXPECT_TRUE(drawn);
    const auto pictures = log.Of(sim::DrawPrimitive::Kind::Picture);
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0].image, 32501);
    // The far corner is the item's size itself here, one less than the corner expected for a
    // library part's bitmap.
    EXPECT_EQ(pictures[0].x2, kHarnessItemWidth);
    EXPECT_EQ(pictures[0].y2, kHarnessItemHeight);
    // Without an item there is nothing to draw into, and the answer is false.
    EXPECT_FALSE(DrawLibPartPicture(nullptr, 32501, false));

    // An image the module does not have: nothing drawn, and false.
    for (Int32 missing : {32500, 4}) {
        drawn = true;
        EXPECT_TRUE(Draw(missing, false, &drawn).primitives.empty()) << missing;
        EXPECT_FALSE(drawn) << missing;
    }
}

}  // namespace

}  // namespace LV_TEST_UNIT
