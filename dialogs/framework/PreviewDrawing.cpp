/*
 * Draws fill and line-type samples into owner-drawn dialog items. For a line type,
 * DrawLineTypePreview reads the attribute's definition, works out a pixel scale from the pattern
 * height and passes both to Stroke, DrawDashes or DrawSymbols according to the type. Those helpers
 * walk the pattern from the left edge until it reaches the right edge or the pass limit. Each
 * stroke or arc sets its own colour and width in a context opened through WithNativeContext, so
 * nothing has to carry over from one step to the next.
 */
#include "dialogs/framework/PreviewDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "APIAttributes.h"
#include "dialogs/framework/ItemDrawing.h"

namespace {

// Pixels per line-type unit of a sample whose pattern is no higher than this.
constexpr double kSamplePixelsPerUnit = 2.822;
constexpr double kSampleScaleSquared = 7.963684000000001;  // 2.822 squared
// No sample draws more passes of its pattern, whatever the period.
constexpr int kMaxPasses = 100;

// Without a rectangle the target's size is used, moved to the origin: top 20, left 10, bottom 35,
// right 110 gives {0, 0, 15, 100}. The absolute values keep the size positive even when the edges
// come in reverse order.
ItemRect DrawingRect(const PreviewTarget& target, const ItemRect* rect)
{
    if (rect != nullptr) return *rect;
    return {0, 0, Int16(std::abs(target.rect.top - target.rect.bottom)),
            Int16(std::abs(target.rect.right - target.rect.left))};
}

void SetFore(NewDisplay::NativeContext& context, const DrawColor& color)
{
    context.SetForeColor(UInt8(color.red), UInt8(color.green), UInt8(color.blue), 255);
}

// The pen position is read first and put back last, so a stroke leaves it as it found it. Colour
// and line width are set each time and not restored.
void Stroke(const PreviewTarget& target, const DrawColor& color, Int32 x1, Int32 y1, Int32 x2,
            Int32 y2)
{
    WithNativeContext(target, [&](NewDisplay::NativeContext& context) {
        float penX = 0, penY = 0;
        context.GetPenPosition(&penX, &penY);
        SetFore(context, color);
        context.SetLineWidth(1.0f);
        context.MoveTo(float(x1), float(y1));
        context.LineTo(float(x2), float(y2));
        context.MoveTo(penX, penY);
    });
}

void DrawDashes(const PreviewTarget& target, const DrawColor& color, const API_AttributeDef& defs,
                double scale, double x0, double xEnd, Int32 y)
{
    if (defs.ltype_dashItems == nullptr) return;
    // The handle carries no item count, so it is derived from the handle's size in bytes.
    const size_t count = size_t(BMGetHandleSize(reinterpret_cast<GSHandle>(defs.ltype_dashItems))) /
                         sizeof(API_DashItems);
    // x stays unrounded and only its pixel is rounded, so errors do not add up. With scale 2.822,
    // dash 2 and gap 1 from 0, the first dash runs from pixel 0 to 6 (5.644) and the second from 8
    // (8.466) to 14 (14.11).
    double x = x0;
    Int32 previous = RoundPixel(x);
    // An empty table ends the loop at once. The pass limit ends it when dashes and gaps are all
    // zero and x never moves.
    for (int pass = 0; pass < kMaxPasses && count > 0; ++pass) {
        for (size_t i = 0; i < count; ++i) {
            const API_DashItems& item = (*defs.ltype_dashItems)[i];
            // The last dash is cut at the right edge.
            x = std::min(x + scale * item.dash, xEnd);
            Int32 end = RoundPixel(x);
            // A dash narrower than a pixel still shows.
            if (end == previous) end = previous + 1;
            Stroke(target, color, previous, y, end, y);
            if (x >= xEnd) return;
            x += scale * item.gap;
            if (x >= xEnd) return;
            previous = RoundPixel(x);
        }
    }
}

// Symbol items after conversion: each is a line or an arc.
void ConvertSymbolItem(API_LineItems& item, double scale)
{
    const double position = item.itemBegPos;
    switch (item.itemType) {
        case APILine_SeparatorItem:
            // Dividing by the scale cancels the later multiplication, so a separator reaches 4
            // pixels above and below the middle at any scale.
            item.begPos = {position, 4.0 / scale};
            item.endPos = {position, -4.0 / scale};
            item.itemType = APILine_LineItem;
            break;
        case APILine_CenterDotItem:
            // A line of zero length stands for the dot.
            item.begPos = item.endPos = {position, 0.0};
            item.itemType = APILine_LineItem;
            break;
        case APILine_CenterLineItem:
            item.begPos = {position, 0.0};
            item.endPos = {position + item.itemLength, 0.0};
            item.itemType = APILine_LineItem;
            break;
        case APILine_DotItem:
            item.endPos = item.begPos;
            item.itemType = APILine_LineItem;
            break;
        case APILine_RightAngleItem:
        case APILine_ParallelItem:
            // Both kinds are simplified to a horizontal stroke of the item's length.
            item.endPos = {item.begPos.x + item.itemLength, item.begPos.y};
            item.itemType = APILine_LineItem;
            break;
        case APILine_CircItem:
            item.begAngle = 0.0;
            item.endAngle = 2.0 * M_PI;
            item.itemType = APILine_ArcItem;
            break;
        case APILine_LineItem:
        case APILine_ArcItem:
            break;
        default:
            item.itemType = 0;  // not drawn
            break;
    }
}

void DrawSymbolLine(const PreviewTarget& target, const DrawColor& color, const API_LineItems& item,
                    double scale, double originX, double xEnd, Int32 y)
{
    // Horizontal positions count from the origin of the current pass, vertical ones from the
    // middle line y.
    const Int32 xa = RoundPixel(scale * item.begPos.x + originX);
    const Int32 xb = RoundPixel(scale * item.endPos.x + originX);
    const double ya = scale * item.begPos.y + y;
    const double yb = scale * item.endPos.y + y;
    const bool aOut = xa > xEnd, bOut = xb > xEnd;
    if (aOut && bOut) return;
    // The ends lie on different sides of the edge, so xb - xa cannot be zero. From (90, 10) to
    // (110, 20) with the edge at 100, cutY is (1100 - 1800 + 1000) / 20 = 15.
    if (aOut || bOut) {
        // Cut exactly at the right edge.
        const double cutY = (xb * ya - xa * yb + (yb - ya) * xEnd) / double(xb - xa);
        const Int32 insideX = aOut ? xb : xa;
        const double insideY = aOut ? yb : ya;
        Stroke(target, color, insideX, RoundPixel(insideY), Int32(xEnd), RoundPixel(cutY));
        return;
    }
    Stroke(target, color, xa, RoundPixel(ya), xb, RoundPixel(yb));
}

void DrawSymbolArc(const PreviewTarget& target, const DrawColor& color, const API_LineItems& item,
                   double scale, double originX, double xEnd, Int32 y)
{
    const double cx = item.begPos.x, cy = item.begPos.y, radius = item.radius;
    // An arc whose full circle would pass the right edge is left out whole, not cut as lines are.
    if (RoundPixel(scale * cx + originX + scale * radius) > xEnd) return;
    const float startX =
        float(RoundPixel(scale * (cx + radius * std::cos(item.begAngle)) + originX));
    const float startY = float(RoundPixel(scale * (cy + radius * std::sin(item.begAngle)) + y));
    WithNativeContext(target,
                      [&](NewDisplay::NativeContext& context) { context.MoveTo(startX, startY); });
    DrawPreviewArc(target, Int16(RoundPixel(scale * cx + originX)),
                   Int16(RoundPixel(scale * cy + y)), scale * radius, item.begAngle, item.endAngle,
                   color, 1);
}

void DrawSymbols(const PreviewTarget& target, const DrawColor& color, const API_AttributeDef& defs,
                 double scale, double period, double x0, double xEnd, Int32 y)
{
    if (defs.ltype_lineItems == nullptr) return;
    const size_t count = size_t(BMGetHandleSize(reinterpret_cast<GSHandle>(defs.ltype_lineItems))) /
                         sizeof(API_LineItems);
    // The items are rewritten in place, once, before the first pass. They belong to the definition
    // that DrawLineTypePreview fetched and disposes of afterwards.
    API_LineItems* items = *defs.ltype_lineItems;
    for (size_t i = 0; i < count; ++i) ConvertSymbolItem(items[i], scale);
    double originX = x0;
    int passes = 0;
    // The pattern is drawn at least once. With scale 2.822, period 10 and a width of 100, each
    // pass moves on 28.22 pixels and four passes are drawn. A period of 0 never moves the origin,
    // and the pass limit ends the loop.
    do {
        for (size_t i = 0; i < count; ++i) {
            if (items[i].itemType == APILine_LineItem)
                DrawSymbolLine(target, color, items[i], scale, originX, xEnd, y);
            else if (items[i].itemType == APILine_ArcItem)
                DrawSymbolArc(target, color, items[i], scale, originX, xEnd, y);
        }
        ++passes;
        originX += scale * period;
    } while (originX < xEnd && passes < kMaxPasses);
}

}  // namespace

Int32 RoundPixel(double value)
{
    // Floor, not truncation, keeps halves going upwards below zero too: 2.5 gives 3 and -2.5 gives
    // -2.
    return Int32(std::floor(value + 0.5));
}

void FillPreviewRect(const PreviewTarget&, NewDisplay::NativeContext& context, const ItemRect& rect,
                     const DrawColor& fore, const DrawColor& back, const UInt8* pattern)
{
    // A solid fill uses the fore colour alone; back is ignored.
    if (pattern == nullptr) {
        SetFore(context, fore);
        context.FillRect(rect.left, rect.top, rect.right, rect.bottom);
        return;
    }
    context.SetBackColor(UInt8(back.red), UInt8(back.green), UInt8(back.blue), 255);
    SetFore(context, fore);
    context.SetFillPattern(pattern);
    // Five points for four corners: the first is repeated to close the outline.
    const float corners[] = {float(rect.left), float(rect.top),    float(rect.right),
                             float(rect.top),  float(rect.right),  float(rect.bottom),
                             float(rect.left), float(rect.bottom), float(rect.left),
                             float(rect.top)};
    context.FillPolygon(corners, 5);
}

void DrawPreviewFill(const PreviewTarget& target, const ItemRect& rect, const DrawColor& fore,
                     const DrawColor& back, const UInt8* pattern)
{
    WithNativeContext(target, [&](NewDisplay::NativeContext& context) {
        FillPreviewRect(target, context, rect, fore, back, pattern);
    });
}

void DrawFillPreview(const PreviewTarget& target, const UInt8* pattern, const DrawColor& frame,
                     const DrawColor& fore, const DrawColor& back, const ItemRect* rect)
{
    const ItemRect drawing = DrawingRect(target, rect);
    // The fill comes first so that the frame is drawn over its edge.
    DrawPreviewFill(target, drawing, fore, back, pattern);
    DrawItemFrameRect(target, drawing.left, drawing.top, drawing.right, drawing.bottom, frame, 1);
}

void DrawPreviewArc(const PreviewTarget& target, Int16 centerX, Int16 centerY, double radius,
                    double beginAngle, double endAngle, const DrawColor& color, Int16 lineWidth)
{
    WithNativeContext(target, [&](NewDisplay::NativeContext& context) {
        SetFore(context, color);
        context.SetLineWidth(float(lineWidth));
        // DrawArc is given the sweep, not the end angle: from 1.0 to 2.5 radians it gets 1.5.
        context.DrawArc(float(centerX), float(centerY), float(radius), float(beginAngle),
                        float(endAngle) - float(beginAngle));
    });
}

void DrawLineTypePreview(const PreviewTarget& target, const API_Attribute& lineType,
                         const DrawColor& color, const ItemRect* rect)
{
    const API_LinetypeType& line = lineType.linetype;
    API_AttributeDef defs{};
    if (HostGetAttributeDefs(line.head.typeID, line.head.index, &defs) != NoError) return;

    const ItemRect drawing = DrawingRect(target, rect);
    const Int32 y = (drawing.top + drawing.bottom) / 2;
    const double x0 = drawing.left;
    const double xEnd = drawing.left + std::abs(drawing.right - drawing.left);

    // A define scale that is not positive cannot scale anything; such a line
    // type is sampled as if not drawn to scale.
    const bool toScale = (line.head.flags & APILine_ScaleWithPlan) != 0 && line.defineScale > 0;
    // The scale limits the drawn pattern to about 8 pixels. A height of 2 with define scale 100
    // becomes 20, the scale 7.96 / 20 = 0.398, then 3.98 after the same factor of 10, and 2 * 3.98
    // is 7.96 pixels. A height of 0.2 becomes 2, stays under the limit and is drawn 5.6 pixels
    // high.
    double height = line.height;
    if (toScale) height *= 1000.0 / line.defineScale;
    double scale = kSamplePixelsPerUnit;
    if (height > kSamplePixelsPerUnit) scale = kSampleScaleSquared / height;
    if (toScale) scale *= 1000.0 / line.defineScale;

    switch (line.type) {
        case APILine_SolidLine:
            Stroke(target, color, Int32(x0), y, Int32(xEnd), y);
            break;
        case APILine_DashedLine:
            DrawDashes(target, color, defs, scale, x0, xEnd, y);
            break;
        case APILine_SymbolLine:
            DrawSymbols(target, color, defs, scale, line.period, x0, xEnd, y);
            break;
        default:
            break;
    }
    // Every case breaks out to here, so the definition is released whichever way the sample was
    // drawn.
    HostDisposeAttributeDefs(&defs);
}
