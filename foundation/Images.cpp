/*
 * Recognises pictures, loads them into memory handles and paints them through GDI. Loading reads a
 * whole file or takes a library part's preview section; a file's format comes from its leading
 * bytes or its name, and the host makes the bitmap where one is wanted. A handle has one owner at
 * a time: a conversion yields a new handle, the source is then freed, and the last one goes to the
 * caller in the picture record. Drawing borrows the caller's handle, converts into a temporary one
 * if needed, and paints only after the headers were checked against the block's size.
 */
#include "foundation/Images.h"

#include <cstdint>
#include <cstring>
#include <memory>

#include "IOFiles.h"
#include "foundation/LibPartSections.h"

namespace {

struct ExtensionType {
    const char* extension;
    TQ_ImageType type;
};

// ImageTypeFromExtension answers the first match, so a spelling should stand here once. Types
// without a case in LoadImageFile's switch, such as Targa, are still recognised but load as
// APIPictForm_Default.
const ExtensionType kExtensions[] = {
    {"bmp", TQ_ImageBMP},       {"dib", TQ_ImageBMP},       {"gif", TQ_ImageGIF},
    {"tif", TQ_ImageTIFF},      {"tiff", TQ_ImageTIFF},     {"jpg", TQ_ImageJPEG},
    {"jpeg", TQ_ImageJPEG},     {"pic", TQ_ImagePICT},      {"pict", TQ_ImagePICT},
    {"pct", TQ_ImagePICT},      {"sgi", TQ_ImageSGI},       {"rgb", TQ_ImageSGI},
    {"psd", TQ_ImagePhotoshop}, {"png", TQ_ImagePNG},       {"pnt", TQ_ImageMacPaint},
    {"pntg", TQ_ImageMacPaint}, {"mac", TQ_ImageMacPaint},  {"tga", TQ_ImageTarga},
    {"targa", TQ_ImageTarga},   {"qti", TQ_ImageQuickTime}, {"qtif", TQ_ImageQuickTime},
    {"mpo", TQ_ImageMPO},
};

// Bitmap file header and information header fields.
constexpr UInt32 kFileHeaderBytes = 14;
// The smallest information header LayOutBitmap accepts; a larger one passes if it lies inside the
// block.
constexpr UInt32 kInfoHeaderBytes = 40;

// Compressions a bitmap may have.
constexpr UInt32 kBitmapRgb = 0;
constexpr UInt32 kBitmapRle8 = 1;
constexpr UInt32 kBitmapRle4 = 2;
constexpr UInt32 kBitmapBitFields = 3;

// A file larger than this is not taken for a picture.
constexpr UInt64 kMaxImageFileBytes = 0x7FFFFFFF;

// Compares text without its terminating 0. The length is tested first, so memcmp never reads past
// size: with size 10, "JFIF" at 6 just fits, as 6 + 4 = 10.
bool Matches(const unsigned char* bytes, GSSize size, GSSize at, const char* text)
{
    const GSSize length = GSSize(std::strlen(text));
    return at + length <= size && std::memcmp(bytes + at, text, size_t(length)) == 0;
}

// Builds the value byte by byte, lowest first, so the address needs no alignment: 40, 0, 0, 0
// gives 40. The caller must make sure that four bytes are there.
UInt32 ReadU32(const unsigned char* bytes)
{
    return UInt32(bytes[0]) | UInt32(bytes[1]) << 8 | UInt32(bytes[2]) << 16 |
           UInt32(bytes[3]) << 24;
}

UInt16 ReadU16(const unsigned char* bytes)
{
    return UInt16(bytes[0] | bytes[1] << 8);
}

// Nulls the handle after freeing it, so a second call, or one on a handle that was never filled,
// does nothing.
void FreeHandle(GSHandle& handle)
{
    if (handle != nullptr) BMKillHandle(&handle);
    handle = nullptr;
}

// The whole file in a new handle; null on any file error.
GSHandle ReadFileHandle(const TQ_String& path)
{
    std::unique_ptr<IO::File> file(new IO::File(IO::Location(path.ToUniString()), IO::File::Fail));
    if (file == nullptr || file->GetStatus() != NoError) return nullptr;
    if (file->Open(IO::File::ReadMode) != NoError) return nullptr;
    GSHandle data = nullptr;
    UInt64 length = 0;
    // The length is tested before the allocation, so an oversized file costs no memory and answers
    // null.
    if (file->GetDataLength(&length) == NoError && length <= kMaxImageFileBytes &&
        file->SetDataPosition(0) == NoError) {
        data = BMAllocateHandle(GSSize(length), 0, 0);
        UInt64 read = 0;
        // A read that reports success but delivers fewer bytes than the file's length counts as a
        // failure too.
        if (data != nullptr && (file->ReadBin(*data, length, &read) != NoError || read != length))
            FreeHandle(data);
    }
    // A failed close discards the data even when all of it was read.
    if (file->Close() != NoError) FreeHandle(data);
    return data;
}

// The host's conversion into a bitmap file; null when it fails.
GSHandle ConvertToBitmap(Int32 format, GSHandle data)
{
    // The source handle stays the caller's, who frees it whether or not the conversion worked; the
    // answer is a second handle to free.
    API_PictureHandle source{format, data};
    API_PictureHandle target{APIPictForm_Bitmap, nullptr};
    if (HostUtility(APIAny_ConvertPictureID, &source, &target) != NoError) return nullptr;
    return target.pictHdl;
}

GSHandle ConvertPngToBitmap(GSHandle data)
{
    API_MimePicture source{GS::UniString("image/png"), data};
    API_MimePicture target{GS::UniString("image/x-bmp"), nullptr};
    if (HostUtility(APIAny_ConvertMimePictureID, &source, &target) != NoError) return nullptr;
    return target.pictHdl;
}

// Where a bitmap file's parts lie, once its headers were checked against
// its bytes.
struct BitmapLayout {
    // Both pointers reach into the checked block, so they hold only while its handle is neither
    // freed nor resized.
    const unsigned char* info;
    const unsigned char* pixels;
    Int32 width;
    // The height without its sign; the sign, which marks a top-down bitmap, stays in the header
    // that GDI reads.
    Int32 rows;
};

// The headers come from files of any origin, so every offset they give is
// checked against the block before anything is read through it.
bool LayOutBitmap(const unsigned char* bytes, GSSize size, BitmapLayout* layout)
{
    if (size < GSSize(kFileHeaderBytes + kInfoHeaderBytes) || !Matches(bytes, size, 0, "BM"))
        return false;
    const unsigned char* info = bytes + kFileHeaderBytes;
    // Offsets from here on count from the information header, so the file header's 14 bytes come
    // off. The size test above keeps this from wrapping.
    const UInt64 available = UInt64(size) - kFileHeaderBytes;
    const UInt32 headerSize = ReadU32(info);
    const Int32 width = Int32(ReadU32(info + 4));
    const Int32 height = Int32(ReadU32(info + 8));
    const UInt16 bitCount = ReadU16(info + 14);
    const UInt32 compression = ReadU32(info + 16);
    const UInt32 sizeImage = ReadU32(info + 20);
    const UInt32 usedColours = ReadU32(info + 32);
    if (headerSize < kInfoHeaderBytes || headerSize > available) return false;
    // A negative height is a top-down bitmap and allowed. INT32_MIN is refused because its
    // absolute value does not fit the Int32 row count.
    if (width <= 0 || height == 0 || height == INT32_MIN) return false;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 &&
        bitCount != 32)
        return false;
    // Bit fields need 16 or 32 bits; run-length data needs its own depth and a bottom-up bitmap.
    const bool fitsCompression =
        compression == kBitmapRgb ||
        (compression == kBitmapBitFields && (bitCount == 16 || bitCount == 32)) ||
        (compression == kBitmapRle8 && bitCount == 8 && height > 0) ||
        (compression == kBitmapRle4 && bitCount == 4 && height > 0);
    if (!fitsCompression) return false;

    // A count of 0 means the full table at 8 bits or fewer, so 256 entries at 8 bits. At greater
    // depths 0 means no table, but a count that is given still takes up room.
    UInt64 colours = usedColours;
    if (colours == 0 && bitCount < 9) colours = UInt64(1) << bitCount;
    if (bitCount < 9 && colours > (UInt64(1) << bitCount)) return false;
    // Larger headers hold the three masks themselves.
    const UInt64 masks = compression == kBitmapBitFields && headerSize == kInfoHeaderBytes ? 12 : 0;
    // Summed in 64 bits, so a huge colour count cannot wrap to a small offset. A 40-byte header at
    // 8 bits with a full table gives 40 + 1024 + 0 = 1064.
    const UInt64 pixelOffset = UInt64(headerSize) + colours * 4 + masks;
    if (pixelOffset > available) return false;

    const UInt64 rows = height < 0 ? UInt64(-Int64(height)) : UInt64(height);
    UInt64 pixelBytes = 0;
    if (compression == kBitmapRle8 || compression == kBitmapRle4) {
        // The length of run-length data does not follow from width and height, so the header has
        // to state it.
        if (sizeImage == 0) return false;
        pixelBytes = sizeImage;
    } else {
        // Rows are padded to whole 4-byte units: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32
        // = 4 units, 16 bytes.
        const UInt64 stride = (UInt64(width) * bitCount + 31) / 32 * 4;
        pixelBytes = stride * rows;
    }
    // Cannot wrap, since pixelOffset was found to be no larger than available.
    if (pixelBytes > available - pixelOffset) return false;

    layout->info = info;
    layout->pixels = info + pixelOffset;
    layout->width = width;
    layout->rows = Int32(rows);
    return true;
}

Int32 Distance(Int16 a, Int16 b)
{
    return a > b ? Int32(a) - b : Int32(b) - a;
}

}  // namespace

TQ_ImageType ImageTypeFromExtension(const TQ_String& extension)
{
    for (const ExtensionType& known : kExtensions)
        if (extension.EqualsTextNoCase(known.extension)) return known.type;
    return TQ_ImageNone;
}

// The bytes win over the name: a file called a.png that starts with "GIF" is a GIF. PNG has no
// test here, so it is known by its extension alone.
TQ_ImageType ImageTypeFromData(const TQ_String& fileName, GSHandle data)
{
    if (data != nullptr && *data != nullptr) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(*data);
        GSSize size = BMGetHandleSize(data);
        if (size > 10) size = 10;
        if (Matches(bytes, size, 0, "BM")) return TQ_ImageBMP;
        if (Matches(bytes, size, 0, "GIF")) return TQ_ImageGIF;
        if (Matches(bytes, size, 6, "JFIF")) return TQ_ImageJPEG;
        if (Matches(bytes, size, 0, "II") || Matches(bytes, size, 0, "MM")) return TQ_ImageTIFF;
        if (Matches(bytes, size, 0, "8BPS")) return TQ_ImagePhotoshop;
        if (Matches(bytes, size, 4, "idat")) return TQ_ImageQuickTime;
    }
    if (fileName.IsNull() || fileName.Length() == 0) return TQ_ImageNone;
    const Int32 dot = fileName.FindLastChar('.');
    const Int32 folder = fileName.FindLastChar('\\');
    // A dot before the last "\" belongs to a folder, as in "C:\a.b\pic", and a dot at the very end
    // has no extension after it.
    if (dot < 0 || dot < folder || UInt32(dot) + 1 >= fileName.Length()) return TQ_ImageNone;
    return ImageTypeFromExtension(fileName.MidToEnd(UInt32(dot) + 1));
}

Int32 LoadImageFile(const TQ_String& path, API_PictureHandle* picture, bool convert)
{
    if (picture == nullptr) return 0;
    *picture = API_PictureHandle{APIPictForm_Default, nullptr};
    GSHandle data = ReadFileHandle(path);
    if (data == nullptr) return 0;

    Int32 format = APIPictForm_Default;
    switch (ImageTypeFromData(path, data)) {
        case TQ_ImageBMP:
            format = APIPictForm_Bitmap;
            break;
        case TQ_ImageGIF:
            format = APIPictForm_GIF;
            break;
        case TQ_ImageTIFF:
            format = APIPictForm_TIFF;
            break;
        case TQ_ImageJPEG:
            format = APIPictForm_JPEG;
            break;
        case TQ_ImagePICT:
            format = APIPictForm_PICT;
            break;
        // Converted even without convert; the format is then already a bitmap, so the conversion
        // below is skipped.
        case TQ_ImagePNG: {
            GSHandle bitmap = ConvertPngToBitmap(data);
            FreeHandle(data);
            if (bitmap == nullptr) return 0;
            data = bitmap;
            format = APIPictForm_Bitmap;
            break;
        }
        default:
            break;
    }

    // An unrecognised picture goes to the host as well, as APIPictForm_Default, and the load fails
    // if the host cannot convert it.
    if (convert && format != APIPictForm_Bitmap) {
        GSHandle bitmap = ConvertToBitmap(format, data);
        FreeHandle(data);
        if (bitmap == nullptr) return 0;
        data = bitmap;
        format = APIPictForm_Bitmap;
    }
    *picture = API_PictureHandle{format, data};
    return 1;
}

Int32 LoadLibPartPicture(Int32 libPartIndex, API_PictureHandle* picture)
{
    if (picture == nullptr) return 0;
    *picture = API_PictureHandle{APIPictForm_Default, nullptr};
    TQ_LibPartSection section;
    if (!GetLibPartSection(libPartIndex, API_SectPreview, section) || section.data == nullptr)
        return 0;
    // Taken out of the section, so the handle now belongs to this function and is freed on each
    // way out.
    GSHandle gif = section.data;
    section.data = nullptr;

    // The preview starts with the picture's name and its terminating 0.
    const GSSize size = BMGetHandleSize(gif);
    const void* end = std::memchr(*gif, 0, size_t(size));
    const GSSize nameLength = end != nullptr ? static_cast<const char*>(end) - *gif : size;
    // With "ab", a 0 and 100 picture bytes, size is 103, nameLength 2 and kept 100. Without any 0
    // byte nameLength equals size and the data stays whole.
    if (nameLength > 0 && nameLength < size) {
        const GSSize kept = size - nameLength - 1;
        // The ranges may overlap, hence memmove; it has to run before the block shrinks, which
        // would cut off the picture's end.
        std::memmove(*gif, *gif + nameLength + 1, size_t(kept));
        if (BMReallocHandle(gif, kept, 0, 0) == nullptr) {
            FreeHandle(gif);
            return 0;
        }
    }

    GSHandle bitmap = ConvertToBitmap(APIPictForm_GIF, gif);
    FreeHandle(gif);
    if (bitmap == nullptr) return 0;
    *picture = API_PictureHandle{APIPictForm_Bitmap, bitmap};
    return 1;
}

bool DrawPicture(HDC dc, const TQ_Rect16& rect, const API_PictureHandle& picture)
{
    // Stays null when the caller's own bitmap is drawn, so the FreeHandle at the end touches only
    // a temporary conversion.
    GSHandle converted = nullptr;
    GSHandle bitmap = picture.pictHdl;
    if (picture.storageFormat != APIPictForm_Bitmap) {
        converted = ConvertToBitmap(picture.storageFormat, picture.pictHdl);
        if (converted == nullptr) return false;
        bitmap = converted;
    }
    BitmapLayout layout{};
    const bool valid = bitmap != nullptr && *bitmap != nullptr &&
                       LayOutBitmap(reinterpret_cast<const unsigned char*>(*bitmap),
                                    BMGetHandleSize(bitmap), &layout);
    if (valid) {
        SetStretchBltMode(dc, COLORONCOLOR);
        // The corners are included, hence the + 1: left 10 and right 19 cover 10 pixels.
        StretchDIBits(dc, rect.left, rect.top, Distance(rect.right, rect.left) + 1,
                      Distance(rect.top, rect.bottom) + 1, 0, 0, layout.width, layout.rows,
                      layout.pixels, layout.info, DIB_RGB_COLORS, SRCCOPY);
    }
    FreeHandle(converted);
    return valid;
}
