// Operating-system drawing of device-independent bitmaps into a device
// context, as the picture drawing uses it. The calls forward to the service
// table like every other platform call.
#pragma once

#include "GSRoot.h"
#include "HostTable.h"

// A device context of the operating system.
typedef struct HostDeviceContext* HDC;

// Stretch modes.
constexpr int COLORONCOLOR = 3;  // rows dropped when shrinking, no blending
// The colour table holds RGB colours.
constexpr UInt32 DIB_RGB_COLORS = 0;
// Raster operation: copy the source.
constexpr UInt32 SRCCOPY = 0x00CC0020;

// The previous mode, 0 on failure.
int SetStretchBltMode(HDC dc, int mode);

// Draws the source rectangle of a bitmap stretched into the destination
// rectangle. info is the bitmap information header, followed by its colour
// table (and bit-field masks); bits the pixel rows. The system reads as much
// as those headers say. Answers the lines drawn, 0 on failure.
int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                  int srcWidth, int srcHeight, const void* bits, const void* info, UInt32 usage,
                  UInt32 rop);

// The service sub-table behind the calls above.
struct HostGdiTable {
    int (*setStretchBltMode)(HDC dc, int mode);
    int (*stretchDIBits)(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc,
                         int ySrc, int srcWidth, int srcHeight, const void* bits, const void* info,
                         UInt32 usage, UInt32 rop);
};
