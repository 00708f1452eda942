// What the settings dialogs draw themselves: colour samples in user items,
// pen, line-type and fill samples in owner-drawn list cells, the colours of
// the host's pen sample control and icons in list cells. Called from the
// handlers of DG_MSG_UPDATE and from init, change and track handlers.
#pragma once

#include "APIElements.h"
#include "DG.h"
#include "GSRoot.h"
#include "dialogs/framework/PreviewDrawing.h"

using ItemDrawContext = PreviewTarget;

// The context of one drawing of a user item: the item's rectangle from 0, 0;
// without a drawing handle in the update record it draws nothing.
ItemDrawContext UserItemDrawContext(const DGUserUpdateData& update, Int32 kind);
// The same for a list cell; its rectangle is one pixel smaller than the cell.
ItemDrawContext ListCellDrawContext(const DGListUpdateData& update, Int32 kind);

// An RGB colour of the settings records as a drawing colour (component x 255,
// truncated).
DrawColor ToDrawColor(const API_RGBColor& color);

void DrawItemFrameRect(const ItemDrawContext& context, Int16 left, Int16 top, Int16 right,
                       Int16 bottom, const DrawColor& color, UInt16 lineWidth);
// Fills the rectangle, then frames it.
void FillItemRect(const ItemDrawContext& context, const ItemRect& rect, const DrawColor& color,
                  const DrawColor& frameColor, UInt16 lineWidth);

// Colour samples framed in black, in rect or the item's (cell's) rectangle.
void DrawColorSample(const DGUserUpdateData* update, const API_RGBColor& color,
                     const ItemRect* rect = nullptr);
void DrawListColorSample(const DGListUpdateData* update, const API_RGBColor& color,
                         const ItemRect* rect = nullptr);
// The sample of an attribute record: pen (type 1) as its colour, line type
// (3) and fill (4) as their previews; other types draw nothing.
void DrawListAttributeSample(const DGListUpdateData* update, const API_Attribute& attribute,
                             Int32 attributeType, const ItemRect* rect = nullptr);
// The same for the attribute of that type and index read from the host;
// nothing when it cannot be read.
void DrawAttributeSample(const DGListUpdateData* update, Int32 attributeIndex, Int32 attributeType,
                         const ItemRect* rect = nullptr);

// Slots of the pen sample control.
constexpr Int16 kPenSampleLine = 0;
constexpr Int16 kPenSampleFill = 1;
constexpr Int16 kPenSampleBackground = 2;
// Sets one slot from the pen: -1 leaves it, 0 is black (white for the
// background); a pen that cannot be read leaves it too.
void SetPenColorSample(Int16 dialogId, Int16 item, Int16 penIndex, Int16 slot);

// The module's icon in a list cell.
void SetListTabItemIcon(Int16 dialogId, Int16 listItem, Int16 row, Int16 tabField, Int16 iconId);
