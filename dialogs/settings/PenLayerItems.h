// The items the point and the constraint settings dialogs handle alike: OK
// and Cancel on items 1 and 2, a pen number with its picker, and a layer.
// Each template is a handler for DialogHandlers.
#pragma once

#include "DG.h"
#include "dialogs/settings/DialogFramework.h"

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

// Change: a typed pen number moves the picker.
template <PenLayerItems Items>
void PenLayerChange(void*, Int16 dialogId, Int16 item)
{
    if (item == Items.pen)
        DGSetItemValLong(dialogId, Items.penPicker, DGGetItemValLong(dialogId, Items.pen));
}

// Track: a picked pen moves the number.
template <PenLayerItems Items>
void PenLayerTrack(void*, Int16 dialogId, Int16 item)
{
    if (item == Items.penPicker)
        DGSetItemValLong(dialogId, Items.pen, DGGetItemValLong(dialogId, Items.penPicker));
}
