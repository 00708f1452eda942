/*
 * Checks the simulated host's picture service: telling a picture's kind from its bytes, converting
 * pictures to 24-bit bitmaps, and recording what is drawn on a canvas. Most tests go through
 * Convert, which wraps the bytes in a handle, sends the request to Utility and copies the result
 * out. Handles made on the way gather in one list, which TearDown frees before it looks for leaks.
 * The drawing test feeds a converted bitmap to StretchDIBits, so it depends on the conversion too.
 */
#include "SimPictures.h"

#include <cstring>
#include <string>
#include <vector>

#include "APIErrors.h"
#include "ElementFixture.h"
#include "HostFixture.h"
#include "HostResources.h"

namespace LV_TEST_UNIT {

namespace {

// Injected with FailNthCall and expected back unchanged, which shows that a planned failure
// reaches the caller as the result of the request.
constexpr GSErrCode kRefused = GSErrCode(0x81060042);

// 1 x 1 RGBA, fully transparent.
const unsigned char kPngTransparent[] = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
    0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
    0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00, 0x0B, 0x49, 0x44, 0x41, 0x54, 0x78,
    0xDA, 0x63, 0x60, 0x00, 0x02, 0x00, 0x00, 0x05, 0x00, 0x01, 0xE9, 0xFA, 0xDC, 0xD8,
    0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

// Reads four bytes as a little-endian number, the byte order of bitmap headers: 36 00 00 00 gives
// 54. The caller must make sure that at + 3 lies inside the string.
UInt32 U32(const std::string& bytes, size_t at)
{
    UInt32 value = 0;
    // Starts at the highest byte, so each shift makes room for the next lower one. The cast to
    // UInt8 matters where char is signed: 0xFF would otherwise widen to -1 and set the upper bits.
    for (int i = 3; i >= 0; --i) value = value << 8 | UInt8(bytes[at + size_t(i)]);
    return value;
}

class SimPicturesTest : public HostTest {
protected:
    void TearDown() override
    {
        // The leak check counts what is still allocated, so the handles have to go first. A test
        // that gets a handle from the host must add it to this list or free it.
        for (GSHandle handle : handles) host.Mem().KillHandle(handle);
        ExpectNoLeaks();
    }

    // Copies the bytes into a new host handle that TearDown will free, so callers must not kill it
    // themselves.
    GSHandle Handle(const std::string& bytes)
    {
        GSHandle handle = host.Mem().AllocateHandle(GSSize(bytes.size()), 0);
        std::memcpy(*handle, bytes.data(), bytes.size());
        handles.push_back(handle);
        return handle;
    }

    std::string Bytes(GSHandle handle)
    {
        // The length comes from the handle, not from a terminator, so zero bytes inside a picture
        // survive the copy.
        return std::string(*handle, size_t(host.Mem().HandleSize(handle)));
    }

    // CPIC into a bitmap; the converted bytes, empty on failure.
    GSErrCode Convert(Int32 format, const std::string& data, std::string* bitmap,
                      Int32 targetFormat = APIPictForm_Bitmap)
    {
        // Empty data becomes a null handle rather than a handle of size zero; the "no data" case
        // relies on this.
        API_PictureHandle source{format, data.empty() ? nullptr : Handle(data)};
        API_PictureHandle target{targetFormat, nullptr};
        GSErrCode result = NoError;
        // The return value tells whether the service took the request at all; how the conversion
        // went is in result. A refused conversion therefore still returns true here.
        EXPECT_TRUE(host.Pictures().Utility(APIAny_ConvertPictureID, &source, &target, &result));
        // The converted handle belongs to the caller. When there is none, the output string is not
        // touched, so it must be empty beforehand if the caller wants to see a failure in it.
        if (target.pictHdl != nullptr) {
            handles.push_back(target.pictHdl);
            *bitmap = Bytes(target.pictHdl);
        }
        return result;
    }

    std::vector<GSHandle> handles;
};

// The pixels the tests rely on are a top row of red, green, blue and a middle pixel of red 10,
// green 20, blue 30.
const std::string kPng = Png3x3();

TEST_F(SimPicturesTest, PictureKindGoesByTheFirstBytes)
{
    struct Case {
        std::string data;
        const char* kind;
    };
    // Strings with a zero byte need an explicit length, since a plain literal would end at the
    // zero and leave the TIFF marks one byte short. The last three entries must give an empty kind
    // instead of a guess or a read past the end.
    const Case cases[] = {{"BM", "bmp"},
                          {std::string("\xFF\xD8\xFF\xE1", 4), "jpeg"},
                          {kPng, "png"},
                          {"GIF89a", "gif"},
                          {std::string("II*\0", 4), "tiff"},
                          {std::string("MM\0*", 4), "tiff"},
                          {std::string("\x89PNG", 4), ""},  // too short for the signature
                          {"B", ""},
                          {"", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(
            sim::PictureKind(reinterpret_cast<const unsigned char*>(c.data.data()), c.data.size()),
            c.kind)
            << c.data;
}

TEST_F(SimPicturesTest, PngBecomesA24BitBitmapFileRowsFromTheBottom)
{
    std::string bitmap;
    // The format the request names does not matter; the data does.
    ASSERT_EQ(Convert(APIPictForm_GIF, kPng, &bitmap), NoError);
    const size_t stride = 12;  // 9 bytes padded to 4
    // The 54 bytes are a 14-byte file header and a 40-byte info header. With three padded rows the
    // file has 54 + 36 = 90 bytes.
    ASSERT_EQ(bitmap.size(), 54 + 3 * stride);
    EXPECT_EQ(bitmap.substr(0, 2), "BM");
    EXPECT_EQ(U32(bitmap, 2), bitmap.size());
    EXPECT_EQ(U32(bitmap, 10), 54u);
    EXPECT_EQ(U32(bitmap, 14), 40u);
    EXPECT_EQ(U32(bitmap, 18), 3u);
    EXPECT_EQ(U32(bitmap, 22), 3u);
    // The bit count is a 16-bit field, while U32 reads four bytes; the mask drops the two that
    // belong to the next field.
    EXPECT_EQ(U32(bitmap, 28) & 0xFFFF, 24u);
    // The top row (red, green, blue) is stored last, in blue-green-red order.
    EXPECT_EQ(bitmap.substr(54 + 2 * stride, 9), std::string("\0\0\xFF\0\xFF\0\xFF\0\0", 9));
    // Offset 54 + 12 + 3 is the second pixel of the second row. 1E 14 0A is blue 30, green 20, red
    // 10; a symmetric colour would not reveal swapped channels.
    EXPECT_EQ(bitmap.substr(54 + stride + 3, 3), std::string("\x1E\x14\x0A", 3));
    // The log shows the format numbers of the request next to the kind found in the data, so a
    // mismatch between them can be seen.
    EXPECT_TRUE(host.Log().Contains("HostUtility CPIC 2 -> 1 png 3x3: ok"));
}

TEST_F(SimPicturesTest, JpegAndBitmapsConvert)
{
    const std::string jpeg = BuiltInFile("Pal_Road.jpg");
    // Without this check a missing file would reach Convert as a null handle and fail with a
    // misleading code.
    ASSERT_FALSE(jpeg.empty());
    std::string bitmap;
    ASSERT_EQ(Convert(APIPictForm_JPEG, jpeg, &bitmap), NoError);
    EXPECT_EQ(U32(bitmap, 18), 48u);
    EXPECT_EQ(U32(bitmap, 22), 48u);

    // A bitmap is handed back as it is, in a handle of its own.
    std::string copy;
    ASSERT_EQ(Convert(APIPictForm_Bitmap, bitmap, &copy), NoError);
    EXPECT_EQ(copy, bitmap);
}

TEST_F(SimPicturesTest, PngTransparencyShowsWhite)
{
    std::string bitmap;
    ASSERT_EQ(
        Convert(APIPictForm_Default,
                std::string(reinterpret_cast<const char*>(kPngTransparent), sizeof kPngTransparent),
                &bitmap),
        NoError);
    // One white pixel: the colour under full transparency must not show through, as a 24-bit
    // bitmap has no alpha to carry it.
    EXPECT_EQ(bitmap.substr(54, 3), "\xFF\xFF\xFF");
}

TEST_F(SimPicturesTest, UnreadableDataAndBadRequestsFail)
{
    const std::string jpeg = BuiltInFile("Pal_Road.jpg");
    std::string corrupt = jpeg;
    // The first 20 bytes stay, so the data is still recognised as a JPEG and the failure has to
    // come from decoding it.
    for (size_t i = 20; i < corrupt.size(); ++i) corrupt[i] = char(0xA5);
    struct Case {
        const char* what;
        Int32 format;
        std::string data;
        Int32 target;
        GSErrCode code;
    };
    // Two groups of failures: data that cannot be turned into a bitmap gives APIERR_GENERAL, while
    // a request that is wrong in itself (no handle, a target other than a bitmap, a format number
    // not known) gives APIERR_BADPARS, even with a good PNG.
    const Case cases[] = {
        {"truncated jpeg", APIPictForm_JPEG, jpeg.substr(0, 40), APIPictForm_Bitmap,
         APIERR_GENERAL},
        {"corrupt jpeg", APIPictForm_JPEG, corrupt, APIPictForm_Bitmap, APIERR_GENERAL},
        {"truncated png", APIPictForm_Default, kPng.substr(0, 50), APIPictForm_Bitmap,
         APIERR_GENERAL},
        {"gif", APIPictForm_GIF, "GIF89a\x01\0\x01\0", APIPictForm_Bitmap, APIERR_GENERAL},
        {"unknown data", APIPictForm_Default, "hello", APIPictForm_Bitmap, APIERR_GENERAL},
        {"no data", APIPictForm_JPEG, "", APIPictForm_Bitmap, APIERR_BADPARS},
        {"into jpeg", APIPictForm_Bitmap, kPng, APIPictForm_JPEG, APIERR_BADPARS},
        {"unknown format", 9, kPng, APIPictForm_Bitmap, APIERR_BADPARS},
    };
    for (const Case& c : cases) {
        std::string bitmap;
        EXPECT_EQ(Convert(c.format, c.data, &bitmap, c.target), c.code) << c.what;
        EXPECT_TRUE(bitmap.empty()) << c.what;
    }

    // The picture is a good one, so the refusal can come from nothing but the planned failure.
    host.Failures().FailNthCall("HostUtility CPIC", 1, kRefused);
    std::string bitmap;
    EXPECT_EQ(Convert(APIPictForm_Default, kPng, &bitmap), kRefused);

    API_PictureHandle source{APIPictForm_Default, Handle(kPng)};
    API_PictureHandle target{APIPictForm_Bitmap, nullptr};
    // Planned after the source handle exists; set earlier, it would hit the allocation in Handle
    // instead of the one for the converted bitmap.
    host.Mem().FailNthAllocation(1);
    GSErrCode result = NoError;
    host.Pictures().Utility(APIAny_ConvertPictureID, &source, &target, &result);
    EXPECT_EQ(result, APIERR_MEMFULL);
    EXPECT_EQ(target.pictHdl, nullptr);
}

TEST_F(SimPicturesTest, MimeConversionTakesPngToBitmapOnly)
{
    struct Case {
        const char* from;
        const char* to;
        std::string data;
        GSErrCode code;
    };
    // Here the named types count, unlike in the CPIC request. A PNG called a JPEG is refused as a
    // bad parameter, and a JPEG called a PNG passes the check of the names but fails as data.
    const Case cases[] = {
        {"image/png", "image/x-bmp", kPng, NoError},
        {"image/jpeg", "image/x-bmp", kPng, APIERR_BADPARS},
        {"image/png", "image/gif", kPng, APIERR_BADPARS},
        {"image/png", "image/x-bmp", BuiltInFile("Pal_Road.jpg"), APIERR_GENERAL}};
    for (const Case& c : cases) {
        API_MimePicture source{GS::UniString(c.from), Handle(c.data)};
        API_MimePicture target{GS::UniString(c.to), nullptr};
        GSErrCode result = NoError;
        ASSERT_TRUE(
            host.Pictures().Utility(APIAny_ConvertMimePictureID, &source, &target, &result));
        EXPECT_EQ(result, c.code) << c.from << " " << c.to;
        // A handle comes back exactly when the conversion succeeded, so a caller has nothing to
        // free after an error.
        EXPECT_EQ(target.pictHdl != nullptr, c.code == NoError);
        if (target.pictHdl != nullptr) {
            EXPECT_EQ(Bytes(target.pictHdl).substr(0, 2), "BM");
            handles.push_back(target.pictHdl);
        }
    }
    GSErrCode result = NoError;
    // False means the request is not one for the picture service.
    EXPECT_FALSE(host.Pictures().Utility(HostRequestCode("OPAR"), nullptr, nullptr, &result));
}

TEST_F(SimPicturesTest, StretchDIBitsRecordsTheCallAndTheMiddlePixel)
{
    std::string bitmap;
    ASSERT_EQ(Convert(APIPictForm_Default, kPng, &bitmap), NoError);
    sim::Canvas& canvas = host.Pictures().NewCanvas();
    // As in Windows, the call returns the previous stretch mode, and 1 is the mode a new context
    // starts with. Zero would mean failure.
    EXPECT_EQ(host.Pictures().SetStretchBltMode(canvas.Dc(), COLORONCOLOR), 1);
    // The pixels start after both headers at 54, and the bitmap info after the file header at 14.
    // The result is the number of rows taken from the source, 3, not the 20 rows of the target.
    EXPECT_EQ(
        host.Pictures().StretchDIBits(canvas.Dc(), 5, 6, 30, 20, 0, 0, 3, 3, bitmap.data() + 54,
                                      bitmap.data() + 14, DIB_RGB_COLORS, SRCCOPY),
        3);
    ASSERT_EQ(canvas.Draws().size(), 1u);
    const sim::BitmapDraw& draw = canvas.Draws()[0];
    EXPECT_EQ(draw.stretchMode, COLORONCOLOR);
    EXPECT_EQ(draw.xDest, 5);
    EXPECT_EQ(draw.yDest, 6);
    EXPECT_EQ(draw.destWidth, 30);
    EXPECT_EQ(draw.destHeight, 20);
    EXPECT_EQ(draw.bitmapWidth, 3);
    EXPECT_EQ(draw.bitCount, 24);
    EXPECT_EQ(draw.rop, SRCCOPY);
    // The middle pixel in red, green, blue order, although the bitmap stores it the other way
    // round. It proves that the pixel pointer and the row stride were read correctly.
    EXPECT_EQ(draw.centreRed, 10);
    EXPECT_EQ(draw.centreGreen, 20);
    EXPECT_EQ(draw.centreBlue, 30);

    // A context the system never made draws nothing.
    sim::Canvas stranger;
    EXPECT_EQ(host.Pictures().SetStretchBltMode(stranger.Dc(), COLORONCOLOR), 0);
    EXPECT_EQ(
        host.Pictures().StretchDIBits(stranger.Dc(), 0, 0, 1, 1, 0, 0, 3, 3, bitmap.data() + 54,
                                      bitmap.data() + 14, DIB_RGB_COLORS, SRCCOPY),
        0);
    EXPECT_TRUE(stranger.Draws().empty());
}

}  // namespace

}  // namespace LV_TEST_UNIT
