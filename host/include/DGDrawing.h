// Drawing into user items and owner-drawn list cells. The drawing context of
// a DG_MSG_UPDATE message is wrapped in an update event, and one of the
// native contexts below is opened on it for each drawing step; the host does
// the pixel work. Coordinates are pixels of the item (or cell), y downwards.
#pragma once

#include "DG.h"
#include "GSRoot.h"

namespace DG {

class ItemUpdateEventArg {
public:
    explicit ItemUpdateEventArg(void* drawContext) : drawContext(drawContext) {}
    void* GetDrawContext() const { return drawContext; }

private:
    void* drawContext;
};

}  // namespace DG

// Which kind of native context a drawing command came from.
constexpr Int32 DGContext_UserItem = 0;
constexpr Int32 DGContext_ListBox = 1;
constexpr Int32 DGContext_ListView = 2;

// One drawing command as the host receives it.
struct DGDrawCommand {
    enum Op : Int32 {
        SetForeColor,  // bytes 0-3: r, g, b, alpha
        SetBackColor,
        SetLineWidth,    // values[0]
        SetFillPattern,  // bytes: 8 rows of 8 pixels
        FrameRect,       // values: left, top, right, bottom
        FillRect,
        MoveTo,  // values: x, y
        LineTo,
        Arc,             // values: centre x, centre y, radius, start angle, sweep (radians)
        FillPolygon,     // points: pointCount x, y pairs, in the fore and back colour and pattern
        Picture,         // imageId into values: left, top, right, bottom
        LibPartPicture,  // a picture library part (imageId: its index), stretched likewise
    };
    Int32 op;
    float values[5];
    UInt8 bytes[8];
    const float* points;
    Int32 pointCount;
    Int32 imageId;
};

namespace NewDisplay {

class NativeContext {
public:
    void SetForeColor(UInt8 r, UInt8 g, UInt8 b, UInt8 alpha = 255);
    void SetBackColor(UInt8 r, UInt8 g, UInt8 b, UInt8 alpha = 255);
    void SetLineWidth(float width);
    void SetFillPattern(const UInt8 pattern[8]);
    void FrameRect(float left, float top, float right, float bottom);
    void FillRect(float left, float top, float right, float bottom);
    void MoveTo(float x, float y);
    void LineTo(float x, float y);
    // The pen's position; (0, 0) before the first move.
    void GetPenPosition(float* x, float* y) const;
    void DrawArc(float centerX, float centerY, float radius, float startAngle, float sweepAngle);
    // A closed polygon filled with the fill pattern in the fore and back colours.
    void FillPolygon(const float* xy, Int32 pointCount);
    void DrawPicture(const DG::Image& image, float left, float top, float right, float bottom);
    // The picture of a library part of the picture type, stretched into the rectangle.
    void DrawLibPartPicture(Int32 libPartIndex, float left, float top, float right, float bottom);

protected:
    NativeContext(const DG::ItemUpdateEventArg& event, Int32 kind)
        : drawContext(event.GetDrawContext()), kind(kind)
    {
    }

private:
    void Send(const DGDrawCommand& command);

    void* drawContext;
    Int32 kind;
};

class UserItemUpdateNativeContext : public NativeContext {
public:
    explicit UserItemUpdateNativeContext(const DG::ItemUpdateEventArg& event)
        : NativeContext(event, DGContext_UserItem)
    {
    }
};

class ListBoxUpdateEventContext : public NativeContext {
public:
    explicit ListBoxUpdateEventContext(const DG::ItemUpdateEventArg& event)
        : NativeContext(event, DGContext_ListBox)
    {
    }
};

class ListViewUpdateEventContext : public NativeContext {
public:
    explicit ListViewUpdateEventContext(const DG::ItemUpdateEventArg& event)
        : NativeContext(event, DGContext_ListView)
    {
    }
};

}  // namespace NewDisplay
