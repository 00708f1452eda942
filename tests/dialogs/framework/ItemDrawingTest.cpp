// Colour, pen, line-type and fill samples of the settings dialogs, the pen
// sample control and list-cell icons.

#include "dialogs/framework/ItemDrawing.h"

#include <gtest/gtest.h>

#include <cstring>

#include "DialogFixture.h"
#include "DrawHarness.h"
#include "HostFixture.h"
#include "SimAttributes.h"
#include "SimInterface.h"

namespace LV_TEST_UNIT {

namespace {

using Kind = sim::DrawPrimitive::Kind;

// Adds nothing to HostTest; the type of its own gives these tests their suite name.
class ItemDrawingTest : public HostTest {};

TEST_F(ItemDrawingTest, ColourComponentsBecomeBytesTruncated)
{
    // A component is multiplied by 255 and cut: 0.999 gives 254.745 and so 254, where rounding
    // would give 255.
    const DrawColor color = ToDrawColor({1.0, 0.999, 0.0});
    EXPECT_EQ(color.red, 255);
    EXPECT_EQ(color.green, 254);
    EXPECT_EQ(color.blue, 0);
    // Out of range (a damaged record) stays within a byte.
    const DrawColor odd = ToDrawColor({2.0, -1.0, 0.5});
    EXPECT_EQ(odd.red, 255);
    EXPECT_EQ(odd.green, 0);
    EXPECT_EQ(odd.blue, 127);
}

TEST_F(ItemDrawingTest, ColourSampleFillsTheItemAndFramesItInBlack)
{
    // The sample has to be drawn inside the item's update, as the drawing handle comes with the
    // update data; the log holds what was drawn, in order.
    const sim::DrawLog log = DrawInUserItem(host, [](const DGUserUpdateData& update) {
        DrawColorSample(&update, {0.5, 0.25, 1.0});
    });
    ASSERT_EQ(log.primitives.size(), 2u);
    const sim::DrawPrimitive& fill = log.primitives[0];
    EXPECT_EQ(fill.kind, Kind::FillRect);
    EXPECT_EQ(fill.fore, (sim::Rgba{127, 63, 255, 255}));
    EXPECT_EQ(std::vector<float>({fill.x1, fill.y1, fill.x2, fill.y2}),
              std::vector<float>({0, 0, kHarnessItemWidth, kHarnessItemHeight}));
    EXPECT_EQ(fill.context, DGContext_ListView);
    const sim::DrawPrimitive& frame = log.primitives[1];
    EXPECT_EQ(frame.kind, Kind::FrameRect);
    EXPECT_EQ(frame.fore, (sim::Rgba{0, 0, 0, 255}));
    EXPECT_EQ(frame.lineWidth, 1.0f);

    // A rectangle of the caller's, and an update without a drawing handle.
    const sim::DrawLog inRect = DrawInUserItem(host, [](const DGUserUpdateData& update) {
        // The rectangle lists top, left, bottom, right: the checks below find the 3 as x1 and the
        // 8 as y2.
        const ItemRect rect = {2, 3, 8, 9};
        DrawColorSample(&update, {0, 0, 0}, &rect);
        // The update is const, so the handle is cleared in a copy. The two primitives counted
        // below are the fill and frame of the first call; the call without a handle adds none.
        DGUserUpdateData noHandle = update;
        noHandle.drawContext = nullptr;
        DrawColorSample(&noHandle, {0, 0, 0});
    });
    ASSERT_EQ(inRect.primitives.size(), 2u);
    EXPECT_EQ(inRect.primitives[0].x1, 3.0f);
    EXPECT_EQ(inRect.primitives[0].y2, 8.0f);
}

TEST_F(ItemDrawingTest, AttributeSamplesInListCells)
{
    host.Attrs().SetPen(5, 0.2, 0.4, 0.6);
    host.Attrs().SetFill(3, "Hatch", {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81});
    // Each call draws into a cell with a log of its own, so the counts below are not mixed with
    // those of earlier samples.
    auto sample = [&](Int32 index, Int32 type) {
        return DrawInListCell(host, [&](const DGListUpdateData& update) {
            DrawAttributeSample(&update, index, type);
        });
    };

    // A pen: its colour in the cell, one pixel smaller than the cell.
    const sim::DrawLog pen = sample(5, API_PenAttrID);
    ASSERT_EQ(pen.primitives.size(), 2u);
    EXPECT_EQ(pen.primitives[0].fore, (sim::Rgba{51, 102, 153, 255}));
    EXPECT_EQ(pen.primitives[0].x2, float(kHarnessCellWidth - 1));
    EXPECT_EQ(pen.primitives[0].y2, float(kHarnessCellHeight - 1));

    // A fill: its pattern black on white, framed in black.
    const sim::DrawLog fill = sample(3, API_FilltypeAttrID);
    // The order matters: the frame comes after the pattern, which would otherwise paint over its
    // edge.
    ASSERT_EQ(fill.primitives.size(), 2u);
    EXPECT_EQ(fill.primitives[0].kind, Kind::Polygon);
    EXPECT_EQ(fill.primitives[0].pattern[0], 0x81);
    EXPECT_EQ(fill.primitives[0].fore, (sim::Rgba{0, 0, 0, 255}));
    EXPECT_EQ(fill.primitives[0].back, (sim::Rgba{255, 255, 255, 255}));
    EXPECT_EQ(fill.primitives[1].kind, Kind::FrameRect);

    // A line type: a black stroke through the cell's middle row.
    const sim::DrawLog line = sample(1, API_LinetypeAttrID);
    ASSERT_EQ(line.Of(Kind::Line).size(), 1u);
    // The halving is done in whole numbers before the conversion to float: a cell 16 high would
    // give row 7, not 7.5.
    EXPECT_EQ(line.primitives[0].y1, float((kHarnessCellHeight - 1) / 2));
    EXPECT_EQ(line.primitives[0].x2, float(kHarnessCellWidth - 1));

    // Deleted attributes and other types draw nothing.
    EXPECT_TRUE(sample(300, API_PenAttrID).primitives.empty());
    EXPECT_TRUE(sample(1, API_MaterialAttrID).primitives.empty());
    ExpectNoLeaks();
}

TEST_F(ItemDrawingTest, PenSampleControlTakesThePenColoursBySlot)
{
    // A component of 0.5 is expected as 127: half of the 16-bit range is 0x7FFF, and its high byte
    // is 0x7F.
    host.Attrs().SetPen(9, 1.0, 0.5, 0.0);
    struct Case {
        const char* what;
        Int16 pen;
        Int16 slot;
        Int16 code;  // the control's colour code
        sim::Rgba color;
    };
    // The slot is the caller's constant, the code the place in the control's colours: line goes to
    // 2, fill to 0, background to 1. Pen 0 is no real pen, and its colour depends on the slot.
    const Case cases[] = {
        {"pen 0 line: black", 0, kPenSampleLine, 2, {0, 0, 0, 255}},
        {"pen 0 fill: black", 0, kPenSampleFill, 0, {0, 0, 0, 255}},
        {"pen 0 background: white", 0, kPenSampleBackground, 1, {255, 255, 255, 255}},
        {"a pen: the high bytes of its colour", 9, kPenSampleFill, 0, {255, 127, 0, 255}},
    };
    // All cases run on one open dialog, so a colour set by one case stays for the next.
    host.UI().ExpectDialog(32545, [&](sim::DialogDriver& d) {
        const Int16 picker = ItemNamed(d, "pen-picker");
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            SetPenColorSample(32545, picker, c.pen, c.slot);
            EXPECT_EQ(d.Item(picker).ucColors[size_t(c.code)], c.color);
        }
        // Pen -1 and a deleted pen leave the colours as they were.
        SetPenColorSample(32545, picker, -1, kPenSampleBackground);
        // The white checked below was set by the pen 0 background case; a pen that cannot be read
        // must not replace it with black.
        SetPenColorSample(32545, picker, 300, kPenSampleBackground);
        EXPECT_EQ(d.Item(picker).ucColors[1], (sim::Rgba{255, 255, 255, 255}));
        d.Click(ItemNamed(d, "cancel"));
    });
    const GSResModule module = HostGetOwnResModule();
    DGModalDialog(
        module, 32545, module,
        [](Int16 message, Int16, Int16 item, DGUserData, DGMessageData) -> Int16 {
            return message == DG_MSG_CLICK || message == DG_MSG_CLOSE ? item : 0;
        },
        0);
}

TEST_F(ItemDrawingTest, ListCellIconIsTheModulesIcon)
{
    host.UI().ExpectDialog(32734, [&](sim::DialogDriver& d) {
        const Int16 list = ItemNamed(d, "languages");
        // The list needs its second field and a row before an icon can be put there.
        DGListSetTabFieldCount(32734, list, 2);
        DGListInsertRow(32734, list, DG_LIST_BOTTOM);
        SetListTabItemIcon(32734, list, 1, 2, 32713);
        // The host counts rows from 1, while the driver's rows start at 0, so row 1 is rows[0];
        // the icons are found by the field number, 2.
        EXPECT_EQ(d.Item(list).rows[0].icons.at(2), 32713);
        d.Click(ItemNamed(d, "cancel"));
    });
    const GSResModule module = HostGetOwnResModule();
    DGModalDialog(
        module, 32734, module,
        [](Int16 message, Int16, Int16 item, DGUserData, DGMessageData) -> Int16 {
            return message == DG_MSG_CLICK || message == DG_MSG_CLOSE ? item : 0;
        },
        0);
}

}  // namespace

}  // namespace LV_TEST_UNIT
