// The items the point and the constraint settings dialogs handle alike: OK
// and Cancel on items 1 and 2, a pen number with its picker, and a layer.
// Each template is a handler for DialogHandlers.
#pragma once

#include "DG.h"
#include "dialogs/framework/DialogFramework.h"
#include "dialogs/framework/ItemDrawing.h"

constexpr Int16 kPenLayerOk = 1;
constexpr Int16 kPenLayerCancel = 2;

struct PenLayerItems {
    Int16 pen;
    Int16 penPicker;
    Int16 layer;
};

// OK closes only onto a visible, unlocked layer; Cancel closes with the
// result flag cleared. Data is the dialog-data record with its header.
template <class Data, PenLayerItems Items>
Int16 PenLayerClick(void* data, Int16 dialogId, Int16 item)
{
    switch (item) {
        case kPenLayerOk: {
            const bool usable = CheckLayerVisibleUnlocked(DGGetItemValLong(dialogId, Items.layer));
            return usable ? kPenLayerOk : 0;
        }
        case kPenLayerCancel:
            static_cast<Data*>(data)->header.resultFlag = 0;
            return kPenLayerCancel;
        default:
            return 0;
    }
}

// A pen number item and its picker, kept in step both ways.
struct PenItems {
    Int16 number;
    Int16 picker;
};

inline void SetPenItems(Int16 dialogId, PenItems pen, Int32 value)
{
    DGSetItemValLong(dialogId, pen.number, value);
    DGSetItemValLong(dialogId, pen.picker, value);
}

inline void EnablePenItems(Int16 dialogId, PenItems pen, bool on)
{
    EnableItems(dialogId, {pen.number, pen.picker}, on);
}

// Change: a typed pen number moves its picker; true when the item was one.
inline bool FollowPenNumber(Int16 dialogId, Int16 item, std::initializer_list<PenItems> pens)
{
    for (const PenItems& pen : pens) {
        if (item == pen.number) {
            DGSetItemValLong(dialogId, pen.picker, DGGetItemValLong(dialogId, pen.number));
            return true;
        }
    }
    return false;
}

// Track: a picked pen moves its number; true when the item was a picker.
inline bool FollowPenPicker(Int16 dialogId, Int16 item, std::initializer_list<PenItems> pens)
{
    for (const PenItems& pen : pens) {
        if (item == pen.picker) {
            DGSetItemValLong(dialogId, pen.number, DGGetItemValLong(dialogId, pen.picker));
            return true;
        }
    }
    return false;
}

// A change handler for dialogs whose pen numbers do nothing more.
template <PenItems... Pens>
void PenItemsChange(void*, Int16 dialogId, Int16 item)
{
    FollowPenNumber(dialogId, item, {Pens...});
}

// A track handler for dialogs whose pickers do nothing more.
template <PenItems... Pens>
void PenItemsTrack(void*, Int16 dialogId, Int16 item)
{
    FollowPenPicker(dialogId, item, {Pens...});
}

// A pen whose colour the fill item's sample shows as its line.
struct LinePenItems {
    PenItems pen;
    Int16 fill;
};

inline void ShowLinePen(Int16 dialogId, const LinePenItems& items, Int32 pen)
{
    SetPenColorSample(dialogId, items.fill, Int16(pen), kPenSampleLine);
}

inline void SetLinePenItems(Int16 dialogId, const LinePenItems& items, Int32 pen)
{
    SetPenItems(dialogId, items.pen, pen);
    ShowLinePen(dialogId, items, pen);
}

// Change: a typed number moves the picker and the sample; true when it was
// the number.
inline bool FollowLinePenNumber(Int16 dialogId, Int16 item, const LinePenItems& items)
{
    if (item != items.pen.number) return false;
    const Int32 pen = DGGetItemValLong(dialogId, items.pen.number);
    DGSetItemValLong(dialogId, items.pen.picker, pen);
    ShowLinePen(dialogId, items, pen);
    return true;
}

// Change where a changed picker also redraws the sample from the number.
inline bool FollowLinePen(Int16 dialogId, Int16 item, const LinePenItems& items)
{
    if (item != items.pen.picker) return FollowLinePenNumber(dialogId, item, items);
    ShowLinePen(dialogId, items, DGGetItemValLong(dialogId, items.pen.number));
    return true;
}

// Track: a picked pen moves the number and the sample; true when it was the
// picker.
inline bool FollowLinePenPicker(Int16 dialogId, Int16 item, const LinePenItems& items)
{
    if (item != items.pen.picker) return false;
    const Int32 pen = DGGetItemValLong(dialogId, items.pen.picker);
    DGSetItemValLong(dialogId, items.pen.number, pen);
    ShowLinePen(dialogId, items, pen);
    return true;
}

// A track handler for a line pen and plain pens.
template <LinePenItems Line, PenItems... Pens>
void LinePenItemsTrack(void*, Int16 dialogId, Int16 item)
{
    if (!FollowLinePenPicker(dialogId, item, Line)) FollowPenPicker(dialogId, item, {Pens...});
}

// Change: a typed pen number moves the picker.
template <PenLayerItems Items>
void PenLayerChange(void*, Int16 dialogId, Int16 item)
{
    FollowPenNumber(dialogId, item, {{Items.pen, Items.penPicker}});
}

// Track: a picked pen moves the number.
template <PenLayerItems Items>
void PenLayerTrack(void*, Int16 dialogId, Int16 item)
{
    FollowPenPicker(dialogId, item, {{Items.pen, Items.penPicker}});
}
