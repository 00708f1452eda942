// Samples of host attributes drawn into owner-drawn dialog items: a fill
// pattern in a rectangle, a line type as a stroke through the middle of a
// cell. Pure drawing: nothing is kept. Every step opens its own native
// context on the target's update event and closes it again.
#pragma once

#include <optional>

#include "APIElements.h"
#include "DGDrawing.h"
#include "GSRoot.h"

// A drawing colour: the low byte of each component is the 8-bit channel.
struct DrawColor {
    UInt16 red;
    UInt16 green;
    UInt16 blue;
};

// Pixels of the item or cell, top-left at 0, 0.
struct ItemRect {
    Int16 top;
    Int16 left;
    Int16 bottom;
    Int16 right;
};

// The item or list cell being drawn: the update event of the message (none
// when the host gave no drawing handle: nothing is drawn), its rectangle and
// which native context wraps the event (0 user item, 1 list-box row, any
// other value list-view row). The dialogs call it ItemDrawContext.
struct PreviewTarget {
    std::optional<DG::ItemUpdateEventArg> event;
    ItemRect rect{};
    Int32 kind = 0;
};

// Runs step on the native context of the target's kind, opened for this step
// only; nothing without an update event.
template <typename Step>
void WithNativeContext(const PreviewTarget& target, Step&& step)
{
    if (!target.event) return;
    if (target.kind == 0) {
        NewDisplay::UserItemUpdateNativeContext context(*target.event);
        step(context);
    } else if (target.kind == 1) {
        NewDisplay::ListBoxUpdateEventContext context(*target.event);
        step(context);
    } else {
        NewDisplay::ListViewUpdateEventContext context(*target.event);
        step(context);
    }
}

// The fill sample: the pattern (8 bytes, null: solid) in the fore and back
// colours, framed in the frame colour; in rect, or the target's rectangle.
void DrawFillPreview(const PreviewTarget& target, const UInt8* pattern, const DrawColor& frame,
                     const DrawColor& fore, const DrawColor& back, const ItemRect* rect);
void DrawPreviewFill(const PreviewTarget& target, const ItemRect& rect, const DrawColor& fore,
                     const DrawColor& back, const UInt8* pattern);
void FillPreviewRect(const PreviewTarget& target, NewDisplay::NativeContext& context,
                     const ItemRect& rect, const DrawColor& fore, const DrawColor& back,
                     const UInt8* pattern);
// A circular arc; angles in radians.
void DrawPreviewArc(const PreviewTarget& target, Int16 centerX, Int16 centerY, double radius,
                    double beginAngle, double endAngle, const DrawColor& color, Int16 lineWidth);
// The line-type sample of a line-type attribute record; nothing when its
// definition cannot be read.
void DrawLineTypePreview(const PreviewTarget& target, const API_Attribute& lineType,
                         const DrawColor& color, const ItemRect* rect);

// Rounds to the nearest whole pixel, halves upwards.
Int32 RoundPixel(double value);
