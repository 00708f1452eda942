// Drawing a picture library part into a dialog's user item.
#pragma once

#include "DG.h"
#include "GSRoot.h"

// How the picture fills the item.
constexpr Int32 kPictureStretched = 1;

// Draws the picture of the library part (of the picture type) into the item
// of the update message, stretched to the item's rectangle. An index below 1
// (a part that was not found) draws nothing.
void DrawLibPartPicture(const DGUserUpdateData* item, Int32 libPartIndex,
                        Int32 mode = kPictureStretched);
