// Line-type and fill samples, asserted on what the host recorded.

#include "dialogs/framework/PreviewDrawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "APIOperations.h"
#include "DrawHarness.h"
#include "HostFixture.h"
#include "SimAttributes.h"

namespace LV_TEST_UNIT {

namespace {

using Kind = sim::DrawPrimitive::Kind;

constexpr DrawColor kRed = {255, 0, 0};
// All tests share this one attribute slot, and LineType overwrites it on each call, so a sample
// has to be drawn before the next definition is set.
constexpr Int32 kLineType = 7;

struct Segment {
    float x1, y1, x2, y2;
    // Exact comparison of floats works here because the expected ends are whole pixels.
    bool operator==(const Segment&) const = default;
};

// GoogleTest prints a failed comparison through this operator, which it finds because it stands in
// the namespace of Segment.
std::ostream& operator<<(std::ostream& out, const Segment& s)
{
    return out << "(" << s.x1 << "," << s.y1 << ")-(" << s.x2 << "," << s.y2 << ")";
}

std::vector<Segment> Lines(const sim::DrawLog& log)
{
    std::vector<Segment> lines;
    for (const sim::DrawPrimitive& line : log.Of(Kind::Line))
        lines.push_back({line.x1, line.y1, line.x2, line.y2});
    return lines;
}

// Positions, ends and radius are in line-type units, which the drawing multiplies by its scale.
// Fields without an argument stay zero through the value initialisation.
API_LineItems Symbol(Int32 type, double position, API_Coord begin = {0, 0}, API_Coord end = {0, 0},
                     double radius = 0)
{
    API_LineItems item{};
    item.itemType = type;
    item.itemBegPos = position;
    item.begPos = begin;
    item.endPos = end;
    item.radius = radius;
    return item;
}

// LineType stores a definition in the simulated host and returns its attribute, Sample draws the
// preview in a draw event, and Lines takes the segments out of the recorded log. The expected ends
// assume an item 100 pixels wide with its middle row at 10.
class PreviewDrawingTest : public HostTest {
protected:
    API_Attribute LineType(const sim::Attributes::LineType& definition)
    {
        host.Attrs().SetLineType(kLineType, definition);
        API_Attribute attribute;
        std::memset(&attribute, 0, sizeof attribute);
        attribute.header.typeID = API_LinetypeAttrID;
        attribute.header.index = kLineType;
        // EXPECT rather than ASSERT, because ASSERT leaves by a plain return and cannot be used in
        // a function that returns a value.
        EXPECT_EQ(HostGetAttribute(&attribute), NoError);
        return attribute;
    }

    // The sample drawn into the harness's user item, optionally into rect.
    sim::DrawLog Sample(const API_Attribute& lineType, const ItemRect* rect = nullptr)
    {
        // The event is made from the draw context of the update in progress, and target, event
        // included, is gone before the log is returned. The rectangle is given as top, left,
        // bottom, right; when rect is null the preview fills target.rect.
        return DrawInUserItem(host, [&](const DGUserUpdateData& update) {
            PreviewTarget target;
            target.event.emplace(update.drawContext);
            target.rect = {0, 0, kHarnessItemHeight, kHarnessItemWidth};
            DrawLineTypePreview(target, lineType, kRed, rect);
        });
    }

    // Each entry is a dash length followed by a gap length, in units. The default height of 0
    // gives the scale of a low pattern, 2.822 pixels per unit.
    static sim::Attributes::LineType Dashed(std::vector<API_DashItems> dashes, double height = 0)
    {
        sim::Attributes::LineType line;
        line.kind = APILine_DashedLine;
        line.height = height;
        line.dashes = std::move(dashes);
        return line;
    }

    // The period is the distance in units from one copy of the whole item list to the next.
    static sim::Attributes::LineType Symbols(std::vector<API_LineItems> items, double period)
    {
        sim::Attributes::LineType line;
        line.kind = APILine_SymbolLine;
        line.period = period;
        line.items = std::move(items);
        return line;
    }
};

TEST_F(PreviewDrawingTest, SolidLineRunsThroughTheMiddleRowInTheColour)
{
    sim::Attributes::LineType solid;
    const sim::DrawLog log = Sample(LineType(solid));
    // Stops the test if nothing was drawn, since primitives[0] is read next.
    ASSERT_EQ(Lines(log), (std::vector<Segment>{{0, 10, 100, 10}}));
    const sim::DrawPrimitive& line = log.primitives[0];
    EXPECT_EQ(line.fore, (sim::Rgba{255, 0, 0, 255}));
    EXPECT_EQ(line.lineWidth, 1.0f);
    EXPECT_EQ(line.context, DGContext_UserItem);
    // The pen goes back to where it was.
    EXPECT_EQ(log.penX, 0.0f);
    EXPECT_EQ(log.penY, 0.0f);
    ExpectNoLeaks();
}

TEST_F(PreviewDrawingTest, DashesRepeatAndStopAtTheRightEdge)
{
    // 2.822 pixels per unit: dashes of 28 pixels with gaps of 14.
    const sim::DrawLog log = Sample(LineType(Dashed({{10, 5}})));
    // The dashes start at 0, 42.33 and 84.66. Ends are rounded from the exact sum, so the second
    // ends at 42.33 + 28.22 = 70.55, giving 71 and not 42 + 28 = 70. The third would end near 113
    // and is cut at 100.
    EXPECT_EQ(Lines(log),
              (std::vector<Segment>{{0, 10, 28, 10}, {42, 10, 71, 10}, {85, 10, 100, 10}}));
    ExpectNoLeaks();
}

TEST_F(PreviewDrawingTest, ADashOfZeroWidthStillDrawsOnePixel)
{
    // Gaps of 8.466 pixels; the last dash lies at 93.1.
    const sim::DrawLog log = Sample(LineType(Dashed({{0, 3}})));
    const std::vector<Segment> lines = Lines(log);
    // The starts are multiples 0 to 11 of 8.466; the next one, 101.6, is past the edge.
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[0], (Segment{0, 10, 1, 10}));
    EXPECT_EQ(lines[1], (Segment{8, 10, 9, 10}));
    EXPECT_EQ(lines[11], (Segment{93, 10, 94, 10}));
}

TEST_F(PreviewDrawingTest, ScaleRule)
{
    // One dash of 10 units, then a gap past the end: the dash shows the scale.
    struct Case {
        const char* what;
        double height;
        bool toScale;
        double defineScale;
        float dashEnd;
    };
    const Case cases[] = {
        {"low pattern: 2.822 pixels per unit", 2.0, false, 100, 28},
        {"pattern of height 5.644: 1.411 pixels per unit", 5.644, false, 100, 14},
        {"to scale 1:500: height 4, then doubled", 2.0, true, 500, 40},
        {"to scale with a define scale of 0: taken as not to scale", 2.0, true, 0, 28},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // At the smallest scale tested, 1.411, the gap of 1000 units is 1411 pixels, so a second
        // dash never starts. The end is then 10 times the scale: 28.22, 14.11 or 40.
        sim::Attributes::LineType line = Dashed({{10, 1000}}, c.height);
        line.toScale = c.toScale;
        line.defineScale = c.defineScale;
        EXPECT_EQ(Lines(Sample(LineType(line))), (std::vector<Segment>{{0, 10, c.dashEnd, 10}}));
    }
}

TEST_F(PreviewDrawingTest, SymbolLineIsCutExactlyAtTheRightEdge)
{
    // A line item from (0, 0) to (10, 2), repeated every 20 units (56.44
    // pixels); the second copy crosses the edge at 80.
    const ItemRect rect = {0, 0, 20, 80};
    const sim::DrawLog log =
        Sample(LineType(Symbols({Symbol(APILine_LineItem, 0, {0, 0}, {10, 2})}, 20)), &rect);
    const std::vector<Segment> lines = Lines(log);
    ASSERT_EQ(lines.size(), 2u);
    // 10 units are 28.22 pixels and 2 units are 5.644, so the end lies at (28.22, 15.644), rounded
    // to (28, 16).
    EXPECT_EQ(lines[0], (Segment{0, 10, 28, 16}));
    // y at the edge: (85 * 10 - 56 * 15.644 + 5.644 * 80) / 29 = 14.67.
    EXPECT_EQ(lines[1], (Segment{56, 10, 80, 15}));
}

TEST_F(PreviewDrawingTest, SymbolItemsBecomeLinesAndArcs)
{
    // The period of 40 units is 112.88 pixels, more than the item is wide, so each symbol appears
    // once.
    const API_Attribute lineType =
        LineType(Symbols({Symbol(APILine_SeparatorItem, 1), Symbol(APILine_CenterDotItem, 2),
                          Symbol(APILine_CircItem, 0, {5, 0}, {0, 0}, 2),
                          Symbol(42, 3)},  // unknown kinds are skipped
                         40));
    const sim::DrawLog log = Sample(lineType);
    // Separator: a tick of 4 pixels either side; centre dot: one point.
    EXPECT_EQ(Lines(log), (std::vector<Segment>{{3, 14, 3, 6}, {6, 10, 6, 10}}));
    const std::vector<sim::DrawPrimitive> arcs = log.Of(Kind::Arc);
    ASSERT_EQ(arcs.size(), 1u);
    // The centre is rounded, 5 * 2.822 = 14.11 to 14, while the radius 2 * 2.822 keeps its
    // fraction.
    EXPECT_EQ(arcs[0].x1, 14.0f);
    EXPECT_EQ(arcs[0].y1, 10.0f);
    EXPECT_FLOAT_EQ(arcs[0].radius, 5.644f);
    EXPECT_EQ(arcs[0].start, 0.0f);
    EXPECT_FLOAT_EQ(arcs[0].sweep, float(2 * M_PI));

    // The circle's right extent (20) past the edge: not drawn.
    const ItemRect narrow = {0, 0, 20, 18};
    // An arc is left out whole when it crosses the edge, unlike a line, which is cut there.
    EXPECT_TRUE(Sample(lineType, &narrow).Of(Kind::Arc).empty());
}

TEST_F(PreviewDrawingTest, SymbolLineWithZeroPeriodStopsAfterAHundredPasses)
{
    const sim::DrawLog log = Sample(LineType(Symbols({Symbol(APILine_CenterDotItem, 0)}, 0)));
    // With a period of 0 the copies never move towards the edge, so only the limit on passes ends
    // the loop. One dot per pass gives 100 lines.
    EXPECT_EQ(Lines(log).size(), 100u);
    ExpectNoLeaks();
}

TEST_F(PreviewDrawingTest, NothingIsDrawnWithoutEventOrDefinition)
{
    // Fetched while the definition still exists; the steps below then take away one thing at a
    // time that the drawing needs.
    const API_Attribute lineType = LineType(sim::Attributes::LineType{});
    PreviewTarget noEvent;
    noEvent.rect = {0, 0, 20, 100};
    // Nothing is asserted here: the call only has to return although target.event is empty.
    DrawLineTypePreview(noEvent, lineType, kRed, nullptr);

    host.Failures().FailNthCall("HostGetAttributeDefs", 1, APIERR_GENERAL);
    EXPECT_TRUE(Sample(lineType).primitives.empty());
    // The forced failure covered one call only; from here the lookup fails because the attribute
    // itself is gone.
    host.Attrs().Remove(API_LinetypeAttrID, kLineType);
    EXPECT_TRUE(Sample(lineType).primitives.empty());
}

TEST_F(PreviewDrawingTest, FillPreview)
{
    // All nine components differ, so a swapped colour or channel shows up.
    const DrawColor frame = {1, 2, 3}, fore = {4, 5, 6}, back = {7, 8, 9};
    const UInt8 pattern[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
    // Draws in a list cell 79 pixels wide and 15 high; a null fill stands for no pattern.
    auto draw = [&](const UInt8* fill) {
        return DrawInListCell(host, [&](const DGListUpdateData& update) {
            PreviewTarget target;
            target.event.emplace(update.drawContext);
            target.rect = {0, 0, 15, 79};
            target.kind = 1;
            DrawFillPreview(target, fill, frame, fore, back, nullptr);
        });
    };

    // Without a pattern: solid in the fore colour, then the 1-pixel frame.
    sim::DrawLog solid = draw(nullptr);
    ASSERT_EQ(solid.primitives.size(), 2u);
    EXPECT_EQ(solid.primitives[0].kind, Kind::FillRect);
    EXPECT_EQ(solid.primitives[0].fore, (sim::Rgba{4, 5, 6, 255}));
    EXPECT_EQ(solid.primitives[0].x2, 79.0f);
    EXPECT_EQ(solid.primitives[0].y2, 15.0f);
    EXPECT_EQ(solid.primitives[0].context, DGContext_ListBox);
    EXPECT_EQ(solid.primitives[1].kind, Kind::FrameRect);
    EXPECT_EQ(solid.primitives[1].fore, (sim::Rgba{1, 2, 3, 255}));
    EXPECT_EQ(solid.primitives[1].lineWidth, 1.0f);

    sim::DrawLog patterned = draw(pattern);
    ASSERT_EQ(patterned.primitives.size(), 2u);
    const sim::DrawPrimitive& polygon = patterned.primitives[0];
    EXPECT_EQ(polygon.kind, Kind::Polygon);
    EXPECT_TRUE(polygon.patterned);
    // Row 1 differs from row 0, so repeating the first byte would be noticed.
    EXPECT_EQ(polygon.pattern[1], 0x55);
    EXPECT_EQ(polygon.back, (sim::Rgba{7, 8, 9, 255}));
    // The points are x, y pairs, while the rectangle has y first. The first corner is repeated at
    // the end to close the outline.
    EXPECT_EQ(polygon.points,
              (std::vector<std::pair<float, float>>{{0, 0}, {79, 0}, {79, 15}, {0, 15}, {0, 0}}));
}

// Matches floor(x + 0.5): -2.5 gives -2, where std::round would give -3.
TEST(PreviewRoundingTest, HalvesRoundUpwards)
{
    EXPECT_EQ(RoundPixel(2.5), 3);
    EXPECT_EQ(RoundPixel(-2.5), -2);
    EXPECT_EQ(RoundPixel(2.49), 2);
    EXPECT_EQ(RoundPixel(-2.51), -3);
}

}  // namespace

}  // namespace LV_TEST_UNIT
