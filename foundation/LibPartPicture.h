// Pictures drawn into dialogs' user items: an image file that the host's
// library exposes as a library part, or an image of the add-on.
#pragma once

#include "DG.h"
#include "GSRoot.h"

// Draws the picture stretched into the item of the update message. With
// libPart set, pictureId is a library-part index whose file is loaded as an
// image; otherwise it is an image resource of the add-on. False, with
// nothing drawn, for an id below 1, no drawing context, a part the host
// cannot give or marks missing, or a file that is no readable image.
bool DrawLibPartPicture(const DGUserUpdateData* item, Int32 pictureId, bool libPart);

// The palette's buttons: the host draws the picture library part itself,
// stretched into the item. An index below 1 draws nothing.
void DrawHostPictureLibPart(const DGUserUpdateData* item, Int32 libPartIndex);
