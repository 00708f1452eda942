// Pictures for the dialogs' previews: an image's type from its name or its
// first bytes, an image file or a library part's preview picture loaded into
// a host picture record and converted to a Windows bitmap by the host, and a
// bitmap drawn stretched into a rectangle of a device context.
#pragma once

#include "APIPictures.h"
#include "GSRoot.h"
#include "WinGDI.h"
#include "foundation/TQ_String.h"

enum TQ_ImageType : Int32 {
    TQ_ImageNone = 0,
    TQ_ImageBMP = 1,
    TQ_ImageGIF = 2,
    TQ_ImageTIFF = 3,
    TQ_ImageJPEG = 4,
    TQ_ImagePICT = 5,
    TQ_ImageSGI = 6,
    TQ_ImagePhotoshop = 7,
    TQ_ImagePNG = 8,
    TQ_ImageMacPaint = 9,
    TQ_ImageTarga = 10,
    TQ_ImageQuickTime = 11,
    TQ_ImageMPO = 12,
};

// The type an extension (without its ".", any letter case) names.
TQ_ImageType ImageTypeFromExtension(const TQ_String& extension);

// The type the data's first bytes show, else the one of the name's
// extension (the text after a last "." that follows the last "\" and is not
// the last character). data may be null.
TQ_ImageType ImageTypeFromData(const TQ_String& fileName, GSHandle data);

// Reads the file into the record: a bitmap, GIF, TIFF, JPEG or PICT in its
// own format, a PNG converted to a bitmap, anything else in format 0; with
// convert every picture ends up a bitmap. 1 when the record was filled, 0
// when the file could not be read or the host could not convert it. The
// record's handle is the caller's.
Int32 LoadImageFile(const TQ_String& path, API_PictureHandle* picture, bool convert);

// The library part's preview picture as a bitmap; 1 when loaded and
// converted, 0 otherwise. The record's handle is the caller's.
Int32 LoadLibPartPicture(Int32 libPartIndex, API_PictureHandle* picture);

struct TQ_Rect16 {
    Int16 top;
    Int16 left;
    Int16 bottom;
    Int16 right;
};

// Draws the picture stretched into the rectangle (its corners included). A
// picture that is no bitmap is converted by the host first. False when it
// cannot be converted or the bitmap's headers do not fit its bytes.
bool DrawPicture(HDC dc, const TQ_Rect16& rect, const API_PictureHandle& picture);
