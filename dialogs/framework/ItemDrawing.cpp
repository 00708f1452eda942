/*
 * Draws colour, pen, line-type and fill samples for dialog items and list cells, and sets pen
 * colours and icons on host controls. The drawing functions turn the host's update record into an
 * ItemDrawContext whose rectangle starts at 0, 0, then fill and frame a rectangle or call a
 * preview. A sample asked for by attribute index is first read from the host, then drawn by the
 * same code as one whose record the caller already has.
 */
#include "dialogs/framework/ItemDrawing.h"

#include <cstdlib>
#include <cstring>

#include "APIOperations.h"
#include "HostResources.h"
#include "UC.h"

namespace {

constexpr DrawColor kBlack = {0, 0, 0};
constexpr DrawColor kWhite = {255, 255, 255};

// The samples of this file draw on list-view contexts, whatever they draw in.
constexpr Int32 kSampleKind = -1;

// A component out of 0 to 1 (a damaged record) would not convert.
double Unit(double component)
{
    // NaN fails both comparisons and becomes 0; 1.7 becomes 1 and -0.2 becomes 0. The callers
    // convert the scaled result to UInt16, which is undefined for a double outside that type's
    // range.
    return component >= 0.0 && component <= 1.0 ? component : component > 1.0 ? 1.0 : 0.0;
}

}  // namespace

ItemDrawContext UserItemDrawContext(const DGUserUpdateData& update, Int32 kind)
{
    ItemDrawContext context;
    // The event is made only from a real handle; without one the context still carries a valid
    // rectangle and kind.
    if (update.drawContext != nullptr) context.event.emplace(update.drawContext);
    // Height comes before width here. The absolute values give a positive size whichever way the
    // item's edges are ordered.
    context.rect = {0, 0, Int16(std::abs(update.bottom - update.top)),
                    Int16(std::abs(update.right - update.left))};
    context.kind = kind;
    return context;
}

ItemDrawContext ListCellDrawContext(const DGListUpdateData& update, Int32 kind)
{
    ItemDrawContext context;
    if (update.drawContext != nullptr) context.event.emplace(update.drawContext);
    // A cell from top 10 to bottom 30 gets a height of 19.
    context.rect = {0, 0, Int16(update.bottom - update.top - 1),
                    Int16(update.right - update.left - 1)};
    context.kind = kind;
    return context;
}

DrawColor ToDrawColor(const API_RGBColor& color)
{
    // The conversion drops the fraction: 0.5 gives 127.5 and is stored as 127.
    return {UInt16(Unit(color.f_red) * 255.0), UInt16(Unit(color.f_green) * 255.0),
            UInt16(Unit(color.f_blue) * 255.0)};
}

void DrawItemFrameRect(const ItemDrawContext& context, Int16 left, Int16 top, Int16 right,
                       Int16 bottom, const DrawColor& color, UInt16 lineWidth)
{
    WithNativeContext(context, [&](NewDisplay::NativeContext& native) {
        // The casts keep only the low byte, so components must lie in 0 to 255, as ToDrawColor
        // delivers them; 256 would turn into 0.
        native.SetForeColor(UInt8(color.red), UInt8(color.green), UInt8(color.blue), 255);
        native.SetLineWidth(float(lineWidth));
        native.FrameRect(float(left), float(top), float(right), float(bottom));
    });
}

void FillItemRect(const ItemDrawContext& context, const ItemRect& rect, const DrawColor& color,
                  const DrawColor& frameColor, UInt16 lineWidth)
{
    WithNativeContext(context, [&](NewDisplay::NativeContext& native) {
        native.SetForeColor(UInt8(color.red), UInt8(color.green), UInt8(color.blue), 255);
        native.FillRect(float(rect.left), float(rect.top), float(rect.right), float(rect.bottom));
    });
    // The frame comes after the fill, which would otherwise paint over the part of the line inside
    // the rectangle.
    DrawItemFrameRect(context, rect.left, rect.top, rect.right, rect.bottom, frameColor, lineWidth);
}

void DrawColorSample(const DGUserUpdateData* update, const API_RGBColor& color,
                     const ItemRect* rect)
{
    if (update == nullptr) return;
    const ItemDrawContext context = UserItemDrawContext(*update, kSampleKind);
    // A caller's rectangle is in the same coordinates as the context's own, from the item's
    // corner.
    FillItemRect(context, rect != nullptr ? *rect : context.rect, ToDrawColor(color), kBlack, 1);
}

void DrawListColorSample(const DGListUpdateData* update, const API_RGBColor& color,
                         const ItemRect* rect)
{
    if (update == nullptr) return;
    const ItemDrawContext context = ListCellDrawContext(*update, kSampleKind);
    FillItemRect(context, rect != nullptr ? *rect : context.rect, ToDrawColor(color), kBlack, 1);
}

void DrawListAttributeSample(const DGListUpdateData* update, const API_Attribute& attribute,
                             Int32 attributeType, const ItemRect* rect)
{
    if (update == nullptr) return;
    switch (attributeType) {
        case API_PenAttrID:
            // The pen case passes the update record on, since DrawListColorSample checks it and
            // builds its own context.
            DrawListColorSample(update, attribute.pen.rgb, rect);
            break;
        case API_LinetypeAttrID:
            DrawLineTypePreview(ListCellDrawContext(*update, kSampleKind), attribute, kBlack, rect);
            break;
        case API_FilltypeAttrID:
            DrawFillPreview(ListCellDrawContext(*update, kSampleKind), attribute.filltype.bitPat,
                            kBlack, kBlack, kWhite, rect);
            break;
        default:
            break;
    }
}

void DrawAttributeSample(const DGListUpdateData* update, Int32 attributeIndex, Int32 attributeType,
                         const ItemRect* rect)
{
    // Types without a sample leave before the host is asked for the attribute.
    if (attributeType != API_PenAttrID && attributeType != API_LinetypeAttrID &&
        attributeType != API_FilltypeAttrID)
        return;
    API_Attribute attribute;
    std::memset(&attribute, 0, sizeof attribute);
    attribute.header.typeID = attributeType;
    attribute.header.index = attributeIndex;
    if (HostGetAttribute(&attribute) != NoError) return;
    DrawListAttributeSample(update, attribute, attributeType, rect);
}

void SetPenColorSample(Int16 dialogId, Int16 item, Int16 penIndex, Int16 slot)
{
    // The control numbers its colours otherwise: fill foreground 0, fill
    // background 1, line 2.
    static const Int16 kColorCodes[3] = {2, 0, 1};
    // The slot check also guards the index into kColorCodes below.
    if (penIndex == -1 || slot < 0 || slot > 2) return;
    UInt16 red = 0, green = 0, blue = 0;
    // Pen 0 is never looked up: it keeps the zeros set above, or turns white for the background
    // slot.
    if (penIndex == 0) {
        if (slot == kPenSampleBackground) red = green = blue = 255;
    } else {
        API_Attribute pen;
        std::memset(&pen, 0, sizeof pen);
        pen.header.typeID = API_PenAttrID;
        pen.header.index = penIndex;
        if (HostGetAttribute(&pen) != NoError) return;
        // Scales to 16 bits and keeps the high byte: 0.5 gives 32767, then 127. The result can be
        // one above ToDrawColor's: 0.998 gives 255 here and 254 there.
        red = UInt16(UInt16(Unit(pen.pen.rgb.f_red) * 65535.0) >> 8);
        green = UInt16(UInt16(Unit(pen.pen.rgb.f_green) * 65535.0) >> 8);
        blue = UInt16(UInt16(Unit(pen.pen.rgb.f_blue) * 65535.0) >> 8);
    }
    UC257SetColor(dialogId, item, kColorCodes[slot], red, green, blue);
}

void SetListTabItemIcon(Int16 dialogId, Int16 listItem, Int16 row, Int16 tabField, Int16 iconId)
{
    // The icon id is looked up in the add-on's own resource module.
    DGListSetTabItemIcon(dialogId, listItem, row, tabField,
                         DG::Icon(HostGetOwnResModule(), iconId));
}
