/*
 * Draws a library part's picture from the item's origin across its width and height, skipping a
 * missing item, missing drawing context or index below 1.
 */
#include "dialogs/tools/LibPartPicture.h"

#include "DGDrawing.h"

void DrawLibPartPicture(const DGUserUpdateData* item, Int32 libPartIndex, Int32)
{
    if (item == nullptr || item->drawContext == nullptr || libPartIndex < 1) return;
    NewDisplay::UserItemUpdateNativeContext context(DG::ItemUpdateEventArg(item->drawContext));
    context.DrawLibPartPicture(libPartIndex, 0, 0, float(item->right - item->left),
                               float(item->bottom - item->top));
}
