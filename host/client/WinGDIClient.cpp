/*
 * Passes two GDI drawing calls, with their arguments unchanged, to the host's GDI sub-table. Gdi()
 * looks the table up at each call; when it is missing both functions answer 0, which is also how
 * GDI reports failure.
 */
#include "WinGDI.h"

namespace {

const HostGdiTable* Gdi()
{
    const HostServiceTable* table = HostTableOrNull();
    return table != nullptr ? table->gdi : nullptr;
}

}  // namespace

int SetStretchBltMode(HDC dc, int mode)
{
    const HostGdiTable* t = Gdi();
    return t != nullptr ? t->setStretchBltMode(dc, mode) : 0;
}

int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                  int srcWidth, int srcHeight, const void* bits, const void* info, UInt32 usage,
                  UInt32 rop)
{
    const HostGdiTable* t = Gdi();
    return t != nullptr ? t->stretchDIBits(dc, xDest, yDest, destWidth, destHeight, xSrc, ySrc,
                                           srcWidth, srcHeight, bits, info, usage, rop)
                        : 0;
}
