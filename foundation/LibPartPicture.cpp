/*
 * Pictures reach a dialog's user item by one of three routes: the host draws an add-on image
 * resource, the host draws a library part by its index, or the part's file is loaded here as a
 * bitmap and drawn through the item's device context. The routes share no state. For the loaded
 * bitmap the path comes from the part's host record, and both the record's location and the bitmap
 * handle are released here after use.
 */
#include "foundation/LibPartPicture.h"

#include <cstring>

#include "APIParams.h"
#include "DGDrawing.h"
#include "HostResources.h"
#include "foundation/Images.h"
#include "foundation/LibPartLookup.h"

namespace {

Int16 Extent(Int16 a, Int16 b)
{
    return Int16(a > b ? a - b : b - a);
}

// The library part's file as a bitmap picture.
bool LoadPartFile(Int32 libPartIndex, API_PictureHandle* picture)
{
    API_LibPart record;
    std::memset(static_cast<void*>(&record), 0, sizeof record);
    record.index = libPartIndex;
    if (HostGetLibPart(&record) != NoError) return false;
    // A record marked missing may still carry a location, so it is deleted on this way out as
    // well; deleting null does nothing.
    if (record.missingDefinition || record.location == nullptr) {
        delete record.location;
        return false;
    }
    TQ_String path;
    LocationToPath(&path, *record.location);
    delete record.location;
    if (path.IsNull() || path.Length() == 0) return false;
    return LoadImageFile(path, picture, true) != 0;
}

}  // namespace

bool DrawLibPartPicture(const DGUserUpdateData* item, Int32 pictureId, bool libPart)
{
    if (pictureId < 1 || item == nullptr || item->drawContext == nullptr) return false;
    const Int16 width = Extent(item->right, item->left);
    const Int16 height = Extent(item->bottom, item->top);
    if (!libPart) {
        // The add-on's own images are drawn by the host from the module,
        // which must have one of that number.
        if (!RSHasImage(pictureId, HostGetOwnResModule())) return false;
        NewDisplay::UserItemUpdateNativeContext context(DG::ItemUpdateEventArg(item->drawContext));
        context.DrawPicture(DG::Image(HostGetOwnResModule(), pictureId), 0, 0, float(width),
                            float(height));
        return true;
    }
    API_PictureHandle picture{APIPictForm_Default, nullptr};
    if (!LoadPartFile(pictureId, &picture)) return false;
    // The far edges go in as height, then width: an item 40 wide and 20 high gives {0, 0, 20, 40}.
    const TQ_Rect16 rect{0, 0, height, width};
    DrawPicture(static_cast<HDC>(item->drawContext), rect, picture);
    if (picture.pictHdl != nullptr) BMKillHandle(&picture.pictHdl);
    return true;
}

void DrawHostPictureLibPart(const DGUserUpdateData* item, Int32 libPartIndex)
{
    if (item == nullptr || item->drawContext == nullptr || libPartIndex < 1) return;
    NewDisplay::UserItemUpdateNativeContext context(DG::ItemUpdateEventArg(item->drawContext));
    context.DrawLibPartPicture(libPartIndex, 0, 0, float(item->right - item->left),
                               float(item->bottom - item->top));
}
