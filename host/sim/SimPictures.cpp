/*
 * Picture requests and bitmap drawing for the simulated host. A conversion request passes through
 * Utility to one of two converters, which check the failure injector and the request before
 * ToBitmap recognises the data by its signature, decodes JPEG or PNG to RGB and writes a 24-bit
 * bitmap file into a new handle. Drawing calls come in through the functions of GdiTable, find the
 * canvas or dialog drawing behind the device context, and record there what was drawn instead of
 * painting it. The stretch mode is kept per context, so a SetStretchBltMode call affects the draws
 * recorded after it.
 */
#include "SimPictures.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <png.h>

#include "APIErrors.h"
#include "DGDrawing.h"
#include "HostSim.h"
#include "SimInterface.h"
#include "SimText.h"

namespace sim {

namespace {

// Checked before pixel memory is allocated, so an RGB image takes at most 4096 * 4096 * 3 =
// 50331648 bytes, and the size arithmetic stays well inside Int32.
constexpr Int32 kMaxSide = 4096;

// The length is passed in because a signature may contain zero bytes, as the TIFF ones do, where a
// string length would stop early. Data shorter than the signature never matches.
bool StartsWith(const unsigned char* data, size_t size, const char* signature, size_t length)
{
    return size >= length && std::memcmp(data, signature, length) == 0;
}

UInt32 ReadU32(const unsigned char* bytes)
{
    // Each byte is widened to UInt32 before the shift; as a promoted int, a top byte of 0x80 or
    // more would be shifted into the sign bit.
    return UInt32(bytes[0]) | UInt32(bytes[1]) << 8 | UInt32(bytes[2]) << 16 |
           UInt32(bytes[3]) << 24;
}

UInt16 ReadU16(const unsigned char* bytes)
{
    return UInt16(bytes[0] | bytes[1] << 8);
}

// Least significant byte first, as bitmap files need it whatever the machine's own order: 54
// becomes 36 00 00 00 in hex. The four bytes from at must already exist in out.
void PutU32(std::vector<char>& out, size_t at, UInt32 value)
{
    for (int i = 0; i < 4; ++i) out[at + size_t(i)] = char((value >> (8 * i)) & 0xFF);
}

void PutU16(std::vector<char>& out, size_t at, UInt16 value)
{
    out[at] = char(value & 0xFF);
    out[at + 1] = char(value >> 8);
}

// libjpeg reports fatal errors through this jump; nothing with a destructor
// may live in the frames it leaves.
struct JpegErrorManager {
    // Must stay the first member: libjpeg only knows a pointer to this part, and JpegErrorExit
    // casts that pointer back to the whole structure.
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void JpegErrorExit(j_common_ptr info)
{
    auto* manager = reinterpret_cast<JpegErrorManager*>(info->err);
    (*info->err->format_message)(info, manager->message);
    // libjpeg requires that error_exit does not return. The text is formatted before the jump,
    // because the landing code destroys the decompressor.
    std::longjmp(manager->jump, 1);
}

// Replaces libjpeg's default output, which would print warnings to stderr.
void JpegQuiet(j_common_ptr) {}

// The pixels in a malloc block the caller frees; message holds the reason
// on failure.
bool DecodeJpegPixels(const unsigned char* data, size_t size, unsigned char** pixels, Int32* width,
                      Int32* height, char* message)
{
    // Only plain C data is declared in this function, since a longjmp out of libjpeg would skip
    // destructors. For the same reason the reason for a failure goes into a char buffer, which
    // must hold JMSG_LENGTH_MAX bytes.
    jpeg_decompress_struct info;
    JpegErrorManager errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = JpegErrorExit;
    errors.base.output_message = JpegQuiet;
    errors.message[0] = '\0';
    // Volatile because it is assigned after setjmp; an ordinary local changed in between has an
    // indeterminate value after the jump, and the free below could then leak or hit a wrong
    // address.
    unsigned char* volatile buffer = nullptr;
    // Every fatal libjpeg error from here on lands in this branch. The buffer is still null if the
    // error came before the allocation, and freeing null does nothing.
    if (setjmp(errors.jump) != 0) {
        jpeg_destroy_decompress(&info);
        std::free(buffer);
        std::snprintf(message, JMSG_LENGTH_MAX, "%s", errors.message);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    // Set between reading the header, which fills in defaults, and starting decompression, which
    // acts on the choice. It gives three bytes per pixel for greyscale files too, as the stride
    // below expects.
    info.out_color_space = JCS_RGB;
    if (info.image_width == 0 || info.image_height == 0 || info.image_width > kMaxSide ||
        info.image_height > kMaxSide) {
        jpeg_destroy_decompress(&info);
        std::snprintf(message, JMSG_LENGTH_MAX, "image size out of range");
        return false;
    }
    jpeg_start_decompress(&info);
    const size_t stride = size_t(info.output_width) * 3;
    buffer = static_cast<unsigned char*>(std::malloc(stride * info.output_height));
    if (buffer == nullptr) {
        jpeg_destroy_decompress(&info);
        std::snprintf(message, JMSG_LENGTH_MAX, "out of memory");
        return false;
    }
    // jpeg_read_scanlines advances output_scanline itself, so the row pointer is computed anew on
    // each pass and the loop ends after the last row.
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = buffer + stride * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    // This call can still fail through the jump, so the results are handed to the caller only
    // after it; until then the error branch owns the buffer.
    jpeg_finish_decompress(&info);
    *width = Int32(info.output_width);
    *height = Int32(info.output_height);
    jpeg_destroy_decompress(&info);
    *pixels = buffer;
    return true;
}

}  // namespace

// Callers compare the returned word to choose a decoder. GIF and TIFF are recognised so that the
// log can name them, though ToBitmap converts neither.
std::string PictureKind(const unsigned char* data, size_t size)
{
    if (data == nullptr) return "";
    if (StartsWith(data, size, "BM", 2)) return "bmp";
    if (StartsWith(data, size, "\xFF\xD8\xFF", 3)) return "jpeg";
    if (StartsWith(data, size, "\x89PNG\r\n\x1A\n", 8)) return "png";
    if (StartsWith(data, size, "GIF8", 4)) return "gif";
    if (StartsWith(data, size, "II*\0", 4) || StartsWith(data, size, "MM\0*", 4)) return "tiff";
    return "";
}

bool DecodeJpeg(const unsigned char* data, size_t size, DecodedImage* image, std::string* error)
{
    // The vector and string work is done here, outside the function that libjpeg may jump within.
    // The malloc block is copied into the image and freed; on failure there is no block to free
    // and the image stays as it was.
    unsigned char* pixels = nullptr;
    Int32 width = 0, height = 0;
    char message[JMSG_LENGTH_MAX] = {};
    if (!DecodeJpegPixels(data, size, &pixels, &width, &height, message)) {
        *error = message;
        return false;
    }
    image->width = width;
    image->height = height;
    image->rgb.assign(pixels, pixels + size_t(width) * size_t(height) * 3);
    std::free(pixels);
    return true;
}

bool DecodePng(const unsigned char* data, size_t size, DecodedImage* image, std::string* error)
{
    // libpng's simplified interface needs a zeroed structure with the version set before the first
    // call. A completed read releases its internal state, so only the exits in between call
    // png_image_free.
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, data, size)) {
        *error = png.message;
        return false;
    }
    if (png.width == 0 || png.height == 0 || png.width > kMaxSide || png.height > kMaxSide) {
        png_image_free(&png);
        *error = "image size out of range";
        return false;
    }
    // Chosen after the header is read and before the buffer is sized, because PNG_IMAGE_SIZE
    // depends on it. Palette, grey and 16-bit files all come out as three bytes per pixel.
    png.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(png));
    // Transparent parts show the white of a dialog.
    const png_color white = {255, 255, 255};
    if (!png_image_finish_read(&png, &white, rgb.data(), 0, nullptr)) {
        *error = png.message;
        png_image_free(&png);
        return false;
    }
    image->width = Int32(png.width);
    image->height = Int32(png.height);
    image->rgb = std::move(rgb);
    return true;
}

std::vector<char> EncodeBitmapFile(const DecodedImage& image)
{
    // Bitmap rows are padded to a multiple of four bytes: 5 pixels take 15 bytes, and (15 + 3) / 4
    // * 4 gives 16. The padding stays zero from the vector's initial fill.
    const size_t stride = (size_t(image.width) * 3 + 3) / 4 * 4;
    const size_t pixelBytes = stride * size_t(image.height);
    // 54 bytes are the 14-byte file header plus the 40-byte information header. Fields not written
    // below stay 0, among them the compression field, where 0 means uncompressed.
    std::vector<char> file(54 + pixelBytes, 0);
    file[0] = 'B';
    file[1] = 'M';
    PutU32(file, 2, UInt32(file.size()));
    PutU32(file, 10, 54);
    PutU32(file, 14, 40);
    PutU32(file, 18, UInt32(image.width));
    // A positive height declares the rows as running from the bottom up, which is how the loop
    // below stores them.
    PutU32(file, 22, UInt32(image.height));
    PutU16(file, 26, 1);
    PutU16(file, 28, 24);
    PutU32(file, 34, UInt32(pixelBytes));
    // The format counts pixels per metre: 72 / 0.0254 is about 2835.
    PutU32(file, 38, 2835);  // 72 dots per inch
    PutU32(file, 42, 2835);
    for (Int32 y = 0; y < image.height; ++y) {
        const unsigned char* source = image.rgb.data() + size_t(y) * size_t(image.width) * 3;
        // The top image row goes last: with a height of 3, y = 0 lands in file row 2 and y = 2 in
        // file row 0. Within a row the bytes turn from RGB to BGR.
        char* row = file.data() + 54 + stride * size_t(image.height - 1 - y);
        for (Int32 x = 0; x < image.width; ++x) {
            row[3 * x] = char(source[3 * x + 2]);
            row[3 * x + 1] = char(source[3 * x + 1]);
            row[3 * x + 2] = char(source[3 * x]);
        }
    }
    return file;
}

Canvas& PictureService::NewCanvas()
{
    // Each canvas has its own allocation because its address serves as the device context; growing
    // the vector moves the pointers but not the canvases, so contexts and references handed out
    // earlier stay valid.
    canvases.push_back(std::make_unique<Canvas>());
    return *canvases.back();
}

GSErrCode PictureService::Log(const std::string& line, GSErrCode code)
{
    host.Log().Add(line + ": " + ResultText(code));
    return code;
}

// For a code that is not handled here, result is left untouched, so the caller can pass the
// request on.
bool PictureService::Utility(UInt32 code, void* par1, void* par2, GSErrCode* result)
{
    if (code == APIAny_ConvertPictureID)
        *result = ConvertPicture(static_cast<const API_PictureHandle*>(par1),
                                 static_cast<API_PictureHandle*>(par2));
    else if (code == APIAny_ConvertMimePictureID)
        *result = ConvertMime(static_cast<const API_MimePicture*>(par1),
                              static_cast<API_MimePicture*>(par2));
    else
        return false;
    return true;
}

// On success the result is a newly allocated handle, and the source handle is left unchanged. On
// failure result is not written, while what still describes the data for the log line.
GSErrCode PictureService::ToBitmap(GSHandle data, GSHandle* result, std::string* what)
{
    const GSSize size = data != nullptr ? host.Mem().HandleSize(data) : 0;
    if (size <= 0) {
        *what = "no data";
        return APIERR_BADPARS;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(*data);
    const std::string kind = PictureKind(bytes, size_t(size));
    *what = kind.empty() ? "unknown data" : kind;
    std::vector<char> file;
    if (kind == "bmp") {
        // Data that is already a bitmap file is copied byte for byte, without checking its
        // headers.
        file.assign(*data, *data + size);
    } else if (kind == "jpeg" || kind == "png") {
        DecodedImage image;
        std::string error;
        // Both decoders share one signature, so the kind picks the function and the arguments are
        // written once.
        if (!(kind == "jpeg" ? DecodeJpeg : DecodePng)(bytes, size_t(size), &image, &error)) {
            *what += " unreadable (" + error + ")";
            return APIERR_GENERAL;
        }
        what->append(" ").append(std::to_string(image.width)).append("x");
        what->append(std::to_string(image.height));
        file = EncodeBitmapFile(image);
    } else {
        return APIERR_GENERAL;
    }
    GSHandle handle = host.Mem().AllocateHandle(GSSize(file.size()), 0);
    if (handle == nullptr) return APIERR_MEMFULL;
    std::memcpy(*handle, file.data(), file.size());
    *result = handle;
    return NoError;
}

GSErrCode PictureService::ConvertPicture(const API_PictureHandle* source, API_PictureHandle* target)
{
    const std::string operation = "HostUtility CPIC";
    // The injector is asked before the arguments are looked at, so an injected failure wins even
    // over null pointers.
    if (GSErrCode err = host.Failures().Check(operation)) return Log(operation, err);
    if (source == nullptr || target == nullptr) return Log(operation, APIERR_BADPARS);
    const std::string line = operation + " " + std::to_string(source->storageFormat) + " -> " +
                             std::to_string(target->storageFormat);
    // The source format only has to lie in the known range, since the data's signature decides how
    // it is decoded. The target must be a bitmap, the one form ToBitmap produces.
    if (source->storageFormat < APIPictForm_Default || source->storageFormat > APIPictForm_PICT ||
        target->storageFormat != APIPictForm_Bitmap)
        return Log(line, APIERR_BADPARS);
    std::string what;
    GSHandle converted = nullptr;
    const GSErrCode err = ToBitmap(source->pictHdl, &converted, &what);
    // The target's handle is replaced only on success; after a failure it keeps its earlier value.
    if (err == NoError) target->pictHdl = converted;
    return Log(line + " " + what, err);
}

GSErrCode PictureService::ConvertMime(const API_MimePicture* source, API_MimePicture* target)
{
    const std::string operation = "HostUtility CMPI";
    if (GSErrCode err = host.Failures().Check(operation)) return Log(operation, err);
    if (source == nullptr || target == nullptr) return Log(operation, APIERR_BADPARS);
    const std::string line =
        operation + " " + source->mimeType.ToUtf8() + " -> " + target->mimeType.ToUtf8();
    // Unlike ConvertPicture, this request is held to its declared types: exactly PNG in and bitmap
    // out, and the data must also carry the PNG signature, so JPEG data labelled image/png is
    // refused.
    if (source->mimeType.ToUtf8() != "image/png" || target->mimeType.ToUtf8() != "image/x-bmp")
        return Log(line, APIERR_BADPARS);
    const GSSize size = source->pictHdl != nullptr ? host.Mem().HandleSize(source->pictHdl) : 0;
    if (size <= 0 || PictureKind(reinterpret_cast<const unsigned char*>(*source->pictHdl),
                                 size_t(size)) != "png")
        return Log(line + " not png data", APIERR_GENERAL);
    std::string what;
    GSHandle converted = nullptr;
    const GSErrCode err = ToBitmap(source->pictHdl, &converted, &what);
    if (err == NoError) target->pictHdl = converted;
    return Log(line + " " + what, err);
}

// Compares addresses and never dereferences dc, so a handle that belongs to something else simply
// finds nothing.
Canvas* PictureService::Find(HDC dc)
{
    for (const auto& canvas : canvases)
        if (canvas->Dc() == dc) return canvas.get();
    return nullptr;
}

int PictureService::SetStretchBltMode(HDC dc, int mode)
{
    Canvas* canvas = Find(dc);
    // Dialog drawings are searched only when no canvas matches, so exactly one of the two pointers
    // is set once the check below has passed.
    DrawLog* drawing = canvas == nullptr ? host.UI().FindDrawing(dc) : nullptr;
    // Windows numbers its stretch modes 1 to 4, and 0 is its failure result, so a successful call,
    // which returns the previous mode, can be told apart.
    if ((canvas == nullptr && drawing == nullptr) || mode < 1 || mode > 4) {
        host.Log().Add("SetStretchBltMode " + std::to_string(mode) + ": failed");
        return 0;
    }
    int& current = canvas != nullptr ? canvas->stretchMode : drawing->stretchMode;
    const int previous = current;
    current = mode;
    host.Log().Add("SetStretchBltMode " + std::to_string(mode));
    return previous;
}

int PictureService::StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight,
                                  int xSrc, int ySrc, int srcWidth, int srcHeight, const void* bits,
                                  const void* info, UInt32 usage, UInt32 rop)
{
    Canvas* canvas = Find(dc);
    DrawLog* drawing = canvas == nullptr ? host.UI().FindDrawing(dc) : nullptr;
    if ((canvas == nullptr && drawing == nullptr) || bits == nullptr || info == nullptr) {
        host.Log().Add("StretchDIBits: failed");
        return 0;
    }
    // The system trusts the headers it is given, as the real one does.
    const auto* header = static_cast<const unsigned char*>(info);
    BitmapDraw draw;
    draw.stretchMode = canvas != nullptr ? canvas->stretchMode : drawing->stretchMode;
    draw.xDest = xDest;
    draw.yDest = yDest;
    draw.destWidth = destWidth;
    draw.destHeight = destHeight;
    draw.xSrc = xSrc;
    draw.ySrc = ySrc;
    draw.srcWidth = srcWidth;
    draw.srcHeight = srcHeight;
    // The offsets are those of a BITMAPINFOHEADER: size at 0, width at 4, height at 8, bit count
    // at 14, compression at 16 and colours used at 32.
    const UInt32 headerSize = ReadU32(header);
    draw.bitmapWidth = Int32(ReadU32(header + 4));
    draw.bitmapHeight = Int32(ReadU32(header + 8));
    draw.bitCount = ReadU16(header + 14);
    draw.compression = ReadU32(header + 16);
    draw.usage = usage;
    draw.rop = rop;

    const Int32 width = draw.bitmapWidth;
    // A negative height marks a bitmap stored from the top down; the sign is kept in the record
    // and dropped only for the row arithmetic.
    const Int32 rows = draw.bitmapHeight < 0 ? -draw.bitmapHeight : draw.bitmapHeight;
    if (draw.compression == 0 && width > 0 && rows > 0 &&
        (draw.bitCount == 8 || draw.bitCount == 24 || draw.bitCount == 32)) {
        // Rows fill whole 32-bit units: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
        // units, so 16 bytes.
        const size_t stride = (size_t(width) * draw.bitCount + 31) / 32 * 4;
        const Int32 fromTop = rows / 2;
        // Turns the middle row counted from the top into its place in memory. With 4 rows fromTop
        // is 2, which is stored row 1 in a bottom-up bitmap and row 2 in a top-down one.
        const Int32 row = draw.bitmapHeight > 0 ? rows - 1 - fromTop : fromTop;
        const auto* pixel = static_cast<const unsigned char*>(bits) + stride * size_t(row) +
                            size_t(width / 2) * (draw.bitCount / 8);
        const unsigned char* bgr = pixel;
        if (draw.bitCount == 8) {
            // For 8 bits the pixel is an index into the colour table right after the header, four
            // bytes an entry with blue first. A count of 0 means the full 256; an index past the
            // table leaves the centre colour at -1.
            const UInt32 used = ReadU32(header + 32);
            const UInt32 colours = used != 0 ? used : 256;
            bgr = *pixel < colours ? header + headerSize + 4 * size_t(*pixel) : nullptr;
        }
        if (bgr != nullptr) {
            draw.centreBlue = bgr[0];
            draw.centreGreen = bgr[1];
            draw.centreRed = bgr[2];
        }
    }
    if (canvas != nullptr) {
        canvas->draws.push_back(draw);
    } else {
        // A dialog drawing keeps a primitive with corners instead of a size: x 10 and width 100
        // give x1 10 and x2 110. Source rectangle, raster operation and centre colour are recorded
        // for canvases only.
        DrawPrimitive bitmap;
        bitmap.kind = DrawPrimitive::Kind::Bitmap;
        bitmap.context = DGContext_UserItem;
        bitmap.x1 = float(xDest);
        bitmap.y1 = float(yDest);
        bitmap.x2 = float(xDest + destWidth);
        bitmap.y2 = float(yDest + destHeight);
        bitmap.bitmapWidth = draw.bitmapWidth;
        bitmap.bitmapHeight = draw.bitmapHeight;
        bitmap.stretchMode = draw.stretchMode;
        drawing->primitives.push_back(bitmap);
    }
    host.Log().Add("StretchDIBits " + std::to_string(draw.bitmapWidth) + "x" +
                   std::to_string(draw.bitmapHeight) + " into " + std::to_string(xDest) + "," +
                   std::to_string(yDest) + " " + std::to_string(destWidth) + "x" +
                   std::to_string(destHeight));
    // The result is the number of source rows as a positive count, even for a mirrored draw with a
    // negative height.
    return srcHeight < 0 ? -srcHeight : srcHeight;
}

namespace {

// The table holds plain function pointers, so the host is looked up on each call; without a
// current host the call reports failure with 0.
int TableSetStretchBltMode(HDC dc, int mode)
{
    HostSim* host = HostSim::Current();
    return host != nullptr ? host->Pictures().SetStretchBltMode(dc, mode) : 0;
}

int TableStretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc,
                       int ySrc, int srcWidth, int srcHeight, const void* bits, const void* info,
                       UInt32 usage, UInt32 rop)
{
    HostSim* host = HostSim::Current();
    return host != nullptr
               ? host->Pictures().StretchDIBits(dc, xDest, yDest, destWidth, destHeight, xSrc, ySrc,
                                                srcWidth, srcHeight, bits, info, usage, rop)
               : 0;
}

}  // namespace

const HostGdiTable& PictureService::GdiTable()
{
    // Built once and shared by all hosts, which works because its functions hold no host of their
    // own.
    static const HostGdiTable table = {TableSetStretchBltMode, TableStretchDIBits};
    return table;
}

}  // namespace sim
