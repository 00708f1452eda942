// The simulated host's pictures: the conversions the add-on asks for
// through HostUtility ('CPIC' between storage formats, 'CMPI' between MIME
// types), which decode JPEG and PNG data into Windows bitmap files, and the
// operating system's bitmap drawing into device contexts, which records what
// was drawn. Conversions go by what the data is (its signature), whatever
// format the request names, as the host's decoders do.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "APIPictures.h"
#include "WinGDI.h"

namespace sim {

class HostSim;

// An image in memory: RGB bytes, rows from the top.
struct DecodedImage {
    Int32 width = 0;
    Int32 height = 0;
    std::vector<unsigned char> rgb;
};

// What picture data is, by its first bytes: "bmp", "jpeg", "png", "gif",
// "tiff", or "" when none of these.
std::string PictureKind(const unsigned char* data, size_t size);

// Decoders of picture data, limited to 4096 x 4096 pixels. False with the
// reason when the data cannot be decoded.
bool DecodeJpeg(const unsigned char* data, size_t size, DecodedImage* image, std::string* error);
bool DecodePng(const unsigned char* data, size_t size, DecodedImage* image, std::string* error);

// A Windows bitmap file of the image: 24 bits per pixel, rows from the bottom.
std::vector<char> EncodeBitmapFile(const DecodedImage& image);

// One StretchDIBits call as the system carried it out.
struct BitmapDraw {
    int stretchMode = 0;  // the context's mode at the time
    int xDest = 0, yDest = 0, destWidth = 0, destHeight = 0;
    int xSrc = 0, ySrc = 0, srcWidth = 0, srcHeight = 0;
    // From the bitmap information header.
    Int32 bitmapWidth = 0;
    Int32 bitmapHeight = 0;
    UInt16 bitCount = 0;
    UInt32 compression = 0;
    UInt32 usage = 0;
    UInt32 rop = 0;
    // The colour of the pixel in the middle of the bitmap, for uncompressed
    // 8, 24 and 32 bit bitmaps; -1 in each part otherwise.
    int centreRed = -1, centreGreen = -1, centreBlue = -1;
};

// A device context the add-on draws into.
class Canvas {
public:
    HDC Dc() { return reinterpret_cast<HDC>(this); }
    const std::vector<BitmapDraw>& Draws() const { return draws; }

private:
    friend class PictureService;
    int stretchMode = 1;
    std::vector<BitmapDraw> draws;
};

class PictureService {
public:
    explicit PictureService(HostSim& host) : host(host) {}

    // A new device context, alive as long as the host.
    Canvas& NewCanvas();

    // Answers 'CPIC' and 'CMPI'; false for other codes. Every request first
    // asks the failure injector under "HostUtility CPIC" or "HostUtility CMPI".
    bool Utility(UInt32 code, void* par1, void* par2, GSErrCode* result);

    // The system's drawing calls; an unknown context fails.
    int SetStretchBltMode(HDC dc, int mode);
    int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc,
                      int ySrc, int srcWidth, int srcHeight, const void* bits, const void* info,
                      UInt32 usage, UInt32 rop);

    // The sub-table whose functions reach the current host.
    static const HostGdiTable& GdiTable();

private:
    GSErrCode ConvertPicture(const API_PictureHandle* source, API_PictureHandle* target);
    GSErrCode ConvertMime(const API_MimePicture* source, API_MimePicture* target);
    // A bitmap file of the data in a new handle, described in what.
    GSErrCode ToBitmap(GSHandle data, GSHandle* result, std::string* what);
    Canvas* Find(HDC dc);
    GSErrCode Log(const std::string& line, GSErrCode code);

    HostSim& host;
    std::vector<std::unique_ptr<Canvas>> canvases;
};

}  // namespace sim
