/*
 * Checks how image files are recognised, loaded, turned into bitmaps and drawn, against a
 * simulated host. Tests build bytes in memory, store them in the host's file system or wrap them
 * in a handle, call the function and then look at the returned record, the host's log or the draws
 * on a canvas. MakeBitmap supplies both consistent and deliberately inconsistent bitmap files. The
 * handles belong to the test: a record is either added to pictures, which TearDown frees, or freed
 * on the spot, but not both, because copies of a record share one handle.
 */
#include "foundation/Images.h"

#include <cstring>
#include <string>
#include <vector>

#include "APIAddon.h"
#include "ElementFixture.h"
#include "FileSystem.h"
#include "HostFixture.h"
#include "HostResources.h"
#include "SimLibraries.h"
#include "SimPictures.h"
#include "foundation/LibPartLookup.h"

namespace LV_TEST_UNIT {

namespace {

constexpr GSErrCode kRefused = GSErrCode(0x81060042);

const std::string kPng = Png3x3();

// Writes the value lowest byte first over four bytes that must already exist; the string does not
// grow. 0x7FFFFFF0 becomes F0 FF FF 7F.
void Put32(std::string& bytes, size_t at, UInt32 value)
{
    for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = char((value >> (8 * i)) & 0xFF);
}

void Put16(std::string& bytes, size_t at, UInt16 value)
{
    bytes[at] = char(value & 0xFF);
    bytes[at + 1] = char(value >> 8);
}

// A bitmap file; by default its colour table and pixels fill exactly what
// the headers ask for, every pixel of colour (10, 20, 30).
struct BitmapLayout {
    // The defaults give rows of 4 x 24 = 96 bits, so a stride of 12 bytes, 36 pixel bytes for
    // three rows and a file of 14 + 40 + 36 = 90 bytes.
    Int32 width = 4;
    Int32 height = 3;
    UInt16 bitCount = 24;
    UInt32 compression = 0;
    UInt32 headerSize = 40;
    UInt32 usedColours = 0;
    UInt32 sizeImage = 0;
    Int64 tableBytes = -1;  // colour table and masks; -1: as the headers say
    Int64 pixelBytes = -1;  // -1: rows x stride
};

std::string MakeBitmap(const BitmapLayout& layout)
{
    UInt64 colours = layout.usedColours;
    // A count of zero means a full palette for depths up to 8 bits: 8 bits give 256 colours and a
    // table of 1024 bytes. At 24 bits the count stays zero and no table is made.
    if (colours == 0 && layout.bitCount < 9) colours = UInt64(1) << layout.bitCount;
    // Three masks of four bytes follow the header only when it is the 40-byte one; a larger header
    // has room for them inside.
    const UInt64 masks = layout.compression == 3 && layout.headerSize == 40 ? 12 : 0;
    const size_t table =
        layout.tableBytes >= 0 ? size_t(layout.tableBytes) : size_t(colours * 4 + masks);
    // Rows are padded to whole units of four bytes: 9 pixels of 1 bit give (9 + 31) / 32 = 1 unit.
    // A negative width counts as zero here, so a layout with one must state pixelBytes to get any
    // pixels.
    const size_t stride =
        (size_t(layout.width > 0 ? layout.width : 0) * layout.bitCount + 31) / 32 * 4;
    // Widened before the sign is changed, because the lowest Int32 has no positive counterpart in
    // 32 bits.
    const size_t rows = size_t(layout.height < 0 ? -Int64(layout.height) : layout.height);
    const size_t pixels = layout.pixelBytes >= 0 ? size_t(layout.pixelBytes) : stride * rows;
    // Fields not written below stay zero. The writes end at offset 50, so the parts must add up to
    // at least that. A 12-byte header with the default pixels gives 62 bytes; its later fields
    // land among the pixels and the colour fill overwrites them.
    std::string bytes(14 + layout.headerSize + table + pixels, '\0');
    bytes[0] = 'B';
    bytes[1] = 'M';
    Put32(bytes, 2, UInt32(bytes.size()));
    Put32(bytes, 14, layout.headerSize);
    Put32(bytes, 18, UInt32(layout.width));
    Put32(bytes, 22, UInt32(layout.height));
    Put16(bytes, 26, 1);
    Put16(bytes, 28, layout.bitCount);
    Put32(bytes, 30, layout.compression);
    Put32(bytes, 34, layout.sizeImage);
    Put32(bytes, 46, layout.usedColours);
    const size_t tableStart = 14 + layout.headerSize;
    // Colour 1 of a table is (10, 20, 30); pixels of 8 bits use it.
    if (table >= 8) {
        // A table entry is four bytes in the order blue, green, red, unused, so colour 1 begins at
        // offset 4.
        bytes[tableStart + 4] = 30;
        bytes[tableStart + 5] = 20;
        bytes[tableStart + 6] = 10;
    }
    const size_t start = tableStart + table;
    // Only whole triples are filled: of 35 bytes the last two stay zero. Row padding is not
    // skipped; the 12-byte rows of the default width have none.
    for (size_t i = 0; i + 2 < pixels && layout.bitCount == 24; i += 3) {
        bytes[start + i] = 30;
        bytes[start + i + 1] = 20;
        bytes[start + i + 2] = 10;
    }
    if (layout.bitCount == 8)
        for (size_t i = 0; i < pixels; ++i) bytes[start + i] = 1;
    return bytes;
}

class ImagesTest : public HostTest {
protected:
    // Pictures are freed first, so that the leak check does not count handles the test still
    // holds. The open file count catches a load that returns without closing its file, for example
    // after a failed read.
    void TearDown() override
    {
        for (API_PictureHandle& picture : pictures) Free(picture);
        EXPECT_EQ(host.Files().OpenFileCount(), 0u);
        ExpectNoLeaks();
    }

    GSHandle Handle(const std::string& bytes)
    {
        GSHandle handle = BMAllocateHandle(GSSize(bytes.size()), 0, 0);
        // Nothing is copied for an empty string, and the handle is not dereferenced then.
        if (!bytes.empty()) std::memcpy(*handle, bytes.data(), bytes.size());
        return handle;
    }

    // A null handle reads as an empty string, so a load that gave nothing shows up as a failed
    // comparison and not as a crash.
    std::string Bytes(GSHandle handle)
    {
        return handle != nullptr ? std::string(*handle, size_t(BMGetHandleSize(handle)))
                                 : std::string();
    }

    // Clears the pointer in this one record. A copy of the record would go on holding the freed
    // handle, so call it on the copy that owns the picture.
    void Free(API_PictureHandle& picture)
    {
        if (picture.pictHdl != nullptr) BMKillHandle(&picture.pictHdl);
        picture.pictHdl = nullptr;
    }

    // Loads the file put at the path; the record is freed at the end.
    Int32 Load(const char* path, const std::string& bytes, bool convert, API_PictureHandle* picture)
    {
        EXPECT_TRUE(host.Files().PutFile(GS::UniString(path), bytes));
        const Int32 result = LoadImageFile(TQ_String(path), picture, convert);
        // The stored copy keeps the handle for TearDown, which lets a test reuse one record for
        // several loads. A failed load stores a null handle, and Free skips that.
        pictures.push_back(*picture);
        return result;
    }

    std::vector<API_PictureHandle> pictures;
};

TEST_F(ImagesTest, ExtensionsNameTheirTypesInAnyCase)
{
    struct Case {
        const char* extension;
        TQ_ImageType type;
    };
    // The whole extension has to match: the shorter "jp" and the longer "jpgx" both give no type.
    const Case cases[] = {
        {"bmp", TQ_ImageBMP},       {"DIB", TQ_ImageBMP},       {"gif", TQ_ImageGIF},
        {"Tif", TQ_ImageTIFF},      {"tiff", TQ_ImageTIFF},     {"JPG", TQ_ImageJPEG},
        {"jpeg", TQ_ImageJPEG},     {"pct", TQ_ImagePICT},      {"pict", TQ_ImagePICT},
        {"rgb", TQ_ImageSGI},       {"psd", TQ_ImagePhotoshop}, {"PNG", TQ_ImagePNG},
        {"pntg", TQ_ImageMacPaint}, {"targa", TQ_ImageTarga},   {"qtif", TQ_ImageQuickTime},
        {"mpo", TQ_ImageMPO},       {"jp", TQ_ImageNone},       {"", TQ_ImageNone},
        {"jpgx", TQ_ImageNone},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ImageTypeFromExtension(TQ_String(c.extension)), c.type) << c.extension;
    EXPECT_EQ(ImageTypeFromExtension(TQ_String()), TQ_ImageNone);
}

TEST_F(ImagesTest, DataDecidesBeforeTheName)
{
    struct Case {
        const char* name;
        std::string data;
        TQ_ImageType type;
    };
    // The literal is split because a hex escape takes every hex digit after it, so "\x10" followed
    // directly by "E" would read as one number. The explicit length of 12 keeps the zero bytes, at
    // which a plain C string would end.
    const std::string exif(
        "\xFF\xD8\xFF\xE1\0\x10"
        "Exif\0\0",
        12);
    // "JFIF" stands at offsets 6 to 9 here, the last place that still lies within the first ten
    // bytes.
    const std::string jfif(
        "\xFF\xD8\xFF\xE0\0\x10"
        "JFIF\0\1",
        12);
    // Rows with a misleading name show that known leading bytes win. PNG data and a JPEG with
    // "Exif" are not known by their bytes, so they depend on the name, and a dot in a folder name
    // or at the very end gives no extension.
    const Case cases[] = {
        {"x.png", "BM", TQ_ImageBMP},
        {"x.bmp", "GIF89a", TQ_ImageGIF},
        {"x.png", jfif, TQ_ImageJPEG},
        {"x", std::string("II*\0", 4), TQ_ImageTIFF},
        {"x", "MM", TQ_ImageTIFF},
        {"x", "8BPS", TQ_ImagePhotoshop},
        {"x", std::string("\0\0\0\x10idat", 8), TQ_ImageQuickTime},
        // Not by the data: the name tells.
        {"C:\\Pics\\PHOTO.JPG", exif, TQ_ImageJPEG},
        {"x.png", kPng, TQ_ImagePNG},
        {"C:\\Pics\\file", kPng, TQ_ImageNone},
        {"C:\\a.b\\file", "data", TQ_ImageNone},
        {"C:\\Pics\\file.", "data", TQ_ImageNone},
        {"", "data", TQ_ImageNone},
        // "JFIF" past the first ten bytes does not count.
        {"x", std::string("\0\0\0\0\0\0\0JFIF", 11), TQ_ImageNone},
    };
    for (const Case& c : cases) {
        GSHandle data = Handle(c.data);
        EXPECT_EQ(ImageTypeFromData(TQ_String(c.name), data), c.type) << c.name;
        BMKillHandle(&data);
    }
    // Without data the name alone decides.
    EXPECT_EQ(ImageTypeFromData(TQ_String("C:\\x.tga"), nullptr), TQ_ImageTarga);
    EXPECT_EQ(ImageTypeFromData(TQ_String(), nullptr), TQ_ImageNone);
}

TEST_F(ImagesTest, FilesLoadInTheirOwnFormatOrAsBitmaps)
{
    const std::string jpeg = BuiltInFile("Pal_Road.jpg");
    const std::string bitmap = MakeBitmap({});
    struct Case {
        const char* path;
        std::string data;
        bool convert;
        Int32 format;
        bool sameBytes;
    };
    // The flag convert asks for a bitmap. A file that already is one passes through byte for byte,
    // and unrecognised data is handed over unchanged unless conversion was asked for.
    const Case cases[] = {
        {"C:\\Pics\\a.bmp", bitmap, false, APIPictForm_Bitmap, true},
        {"C:\\Pics\\a.bmp", bitmap, true, APIPictForm_Bitmap, true},
        {"C:\\Pics\\road.jpg", jpeg, false, APIPictForm_JPEG, true},
        {"C:\\Pics\\road.jpg", jpeg, true, APIPictForm_Bitmap, false},
        // PNG comes as a bitmap even unasked.
        {"C:\\Pics\\p.png", kPng, false, APIPictForm_Bitmap, false},
        // Unknown to the add-on, left to the host's conversion.
        {"C:\\Pics\\file", kPng, false, APIPictForm_Default, true},
        {"C:\\Pics\\file", kPng, true, APIPictForm_Bitmap, false},
    };
    for (const Case& c : cases) {
        // The format starts at -1 so that a load which forgets to set it fails the check.
        API_PictureHandle picture{-1, nullptr};
        EXPECT_EQ(Load(c.path, c.data, c.convert, &picture), 1) << c.path;
        EXPECT_EQ(picture.storageFormat, c.format) << c.path;
        const std::string loaded = Bytes(picture.pictHdl);
        if (c.sameBytes)
            EXPECT_EQ(loaded, c.data) << c.path;
        else
            EXPECT_EQ(loaded.substr(0, 2), "BM") << c.path;
    }
    // The two formats take different host calls: the JPEG goes through CPIC by storage format, the
    // named PNG through CMPI by MIME type.
    EXPECT_TRUE(host.Log().Contains("HostUtility CPIC 4 -> 1 jpeg 48x48: ok"));
    EXPECT_TRUE(host.Log().Contains("HostUtility CMPI image/png -> image/x-bmp png 3x3: ok"));
}

TEST_F(ImagesTest, UnreadableFilesAndFailedConversionsLoadNothing)
{
    // Starts with a format of 7 to show that a missing file also resets the record, not just the
    // result.
    API_PictureHandle picture{7, nullptr};
    EXPECT_EQ(LoadImageFile(TQ_String("C:\\Pics\\missing.bmp"), &picture, true), 0);
    EXPECT_EQ(picture.storageFormat, 0);
    EXPECT_EQ(picture.pictHdl, nullptr);

    // Unrecognised data counts as loaded when no conversion is asked for; with one, the host's
    // failure to convert makes the load fail.
    EXPECT_EQ(Load("C:\\Pics\\file", "not a picture", true, &picture), 0);
    EXPECT_EQ(picture.pictHdl, nullptr);

    // Each failure is aimed at the one step its file depends on: CMPI for a PNG, CPIC for a GIF to
    // be converted, and the read itself for a bitmap that needs no conversion.
    host.Failures().FailNthCall("HostUtility CMPI", 1, kRefused);
    EXPECT_EQ(Load("C:\\Pics\\p.png", kPng, false, &picture), 0);
    host.Failures().FailNthCall("HostUtility CPIC", 1, kRefused);
    EXPECT_EQ(Load("C:\\Pics\\a.gif", "GIF89a", true, &picture), 0);
    host.Failures().FailNthCall("ReadFile", 1, kRefused);
    EXPECT_EQ(Load("C:\\Pics\\a.bmp", MakeBitmap({}), false, &picture), 0);
    EXPECT_EQ(picture.pictHdl, nullptr);
}

TEST_F(ImagesTest, LibraryPartPreviewsComeAsBitmaps)
{
    ASSERT_EQ(HostRegisterBuiltInLibrary(0), NoError);
    API_LibPart record;
    ASSERT_EQ(SearchLibPartRecord(TQ_String("Pal_Road"), APILib_PictureID, &record), NoError);
    // The search hands the location over to the caller, so it has to be deleted here or the leak
    // check would report it.
    delete record.location;

    API_PictureHandle picture{-1, nullptr};
    ASSERT_EQ(LoadLibPartPicture(record.index, &picture), 1);
    pictures.push_back(picture);
    EXPECT_EQ(picture.storageFormat, APIPictForm_Bitmap);
    // The picture's name was taken off the preview before the conversion.
    EXPECT_TRUE(host.Log().Contains("HostUtility CPIC 2 -> 1 jpeg 48x48: ok"));

    // The count starts when the failure is set, so the successful CPIC call above is not call 1.
    host.Failures().FailNthCall("HostUtility CPIC", 1, kRefused);
    API_PictureHandle failed{-1, nullptr};
    EXPECT_EQ(LoadLibPartPicture(record.index, &failed), 0);
    EXPECT_EQ(failed.pictHdl, nullptr);
    // An index the host does not know has no preview.
    EXPECT_EQ(LoadLibPartPicture(999, &failed), 0);
}

TEST_F(ImagesTest, AnObjectWithoutPreviewGivesNothing)
{
    // The part consists of a script alone, without any picture to serve as its preview.
    ASSERT_TRUE(host.Files().PutFile(GS::UniString("C:\\Lib\\Part.gsm"),
                                     "libpart \"Part\" object\nparam A length 1\nend\n"));
    host.Libs().SetLoaded({"C:\\Lib"});
    API_LibPart record;
    ASSERT_EQ(SearchLibPartRecord(TQ_String("Part"), APILib_ObjectID, &record), NoError);
    delete record.location;
    API_PictureHandle picture{-1, nullptr};
    EXPECT_EQ(LoadLibPartPicture(record.index, &picture), 0);
    EXPECT_EQ(picture.pictHdl, nullptr);
}

TEST_F(ImagesTest, BitmapsAreDrawnStretchedIntoTheRectangle)
{
    sim::Canvas& canvas = host.Pictures().NewCanvas();
    API_PictureHandle picture{APIPictForm_Bitmap, Handle(MakeBitmap({}))};
    pictures.push_back(picture);
    // Corners in either order; both are inside.
    EXPECT_TRUE(DrawPicture(canvas.Dc(), TQ_Rect16{10, 20, 40, 80}, picture));
    EXPECT_TRUE(DrawPicture(canvas.Dc(), TQ_Rect16{40, 80, 10, 20}, picture));
    ASSERT_EQ(canvas.Draws().size(), 2u);
    for (const sim::BitmapDraw& draw : canvas.Draws()) {
        EXPECT_EQ(draw.stretchMode, COLORONCOLOR);
        // Both edges belong to the rectangle, whose members run top, left, bottom, right: 80 - 20
        // + 1 = 61 wide and 40 - 10 + 1 = 31 high.
        EXPECT_EQ(draw.destWidth, 61);
        EXPECT_EQ(draw.destHeight, 31);
        EXPECT_EQ(draw.xSrc, 0);
        EXPECT_EQ(draw.ySrc, 0);
        EXPECT_EQ(draw.srcWidth, 4);
        EXPECT_EQ(draw.srcHeight, 3);
        EXPECT_EQ(draw.usage, DIB_RGB_COLORS);
        EXPECT_EQ(draw.rop, SRCCOPY);
        // Red and blue differ in the test colour, so swapped channels would be noticed.
        EXPECT_EQ(draw.centreRed, 10);
        EXPECT_EQ(draw.centreBlue, 30);
    }
    EXPECT_EQ(canvas.Draws()[0].xDest, 20);
    EXPECT_EQ(canvas.Draws()[0].yDest, 10);
}

TEST_F(ImagesTest, OtherFormatsAreConvertedForDrawing)
{
    sim::Canvas& canvas = host.Pictures().NewCanvas();
    // The default format makes DrawPicture convert the data before drawing. The caller's handle
    // survives that, since the same picture is drawn again below.
    API_PictureHandle picture{APIPictForm_Default, Handle(kPng)};
    pictures.push_back(picture);
    EXPECT_TRUE(DrawPicture(canvas.Dc(), TQ_Rect16{0, 0, 9, 9}, picture));
    ASSERT_EQ(canvas.Draws().size(), 1u);
    EXPECT_EQ(canvas.Draws()[0].centreGreen, 20);

    host.Failures().FailNthCall("HostUtility CPIC", 1, kRefused);
    EXPECT_FALSE(DrawPicture(canvas.Dc(), TQ_Rect16{0, 0, 9, 9}, picture));
    // A refused conversion adds no draw; the one counted is from the first call.
    EXPECT_EQ(canvas.Draws().size(), 1u);
}

TEST_F(ImagesTest, BitmapLayoutsThatFitTheirBytesAreDrawn)
{
    struct Case {
        const char* what;
        BitmapLayout layout;
    };
    // Members not named keep their defaults, and those named must follow the order of
    // BitmapLayout. The run length row has 8 bytes for 4 x 3 = 12 pixels: compressed data is
    // measured by sizeImage, not by stride and rows.
    const Case cases[] = {
        {"top-down rows", {.height = -3}},
        {"palette of used colours", {.bitCount = 8, .usedColours = 2}},
        {"full palette", {.bitCount = 8}},
        {"1 bit", {.width = 9, .bitCount = 1}},
        {"masks after a small header", {.bitCount = 32, .compression = 3}},
        {"masks inside a large header", {.bitCount = 16, .compression = 3, .headerSize = 124}},
        {"run lengths", {.bitCount = 8, .compression = 1, .sizeImage = 8, .pixelBytes = 8}},
    };
    for (const Case& c : cases) {
        // A new canvas per layout, so that one draw is the expected count every time.
        sim::Canvas& canvas = host.Pictures().NewCanvas();
        API_PictureHandle picture{APIPictForm_Bitmap, Handle(MakeBitmap(c.layout))};
        EXPECT_TRUE(DrawPicture(canvas.Dc(), TQ_Rect16{0, 0, 9, 9}, picture)) << c.what;
        EXPECT_EQ(canvas.Draws().size(), 1u) << c.what;
        // This record is not in pictures, so it must be freed here.
        Free(picture);
    }
    sim::Canvas& canvas = host.Pictures().NewCanvas();
    API_PictureHandle picture{APIPictForm_Bitmap, Handle(MakeBitmap({.bitCount = 8}))};
    DrawPicture(canvas.Dc(), TQ_Rect16{0, 0, 9, 9}, picture);
    // Green 20 can only come from entry 1 of the colour table, as the pixel bytes themselves are
    // all 1. The checked at() turns a missing draw into a test failure.
    EXPECT_EQ(canvas.Draws().at(0).centreGreen, 20);
    Free(picture);
}

// Headers that promise more than the block holds are never followed.
TEST_F(ImagesTest, BitmapHeadersAreCheckedAgainstTheBlock)
{
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string notBitmap = MakeBitmap({});
    notBitmap[0] = 'X';
    std::string hugeHeader = MakeBitmap({});
    // Adding the 14 bytes in front gives 0x7FFFFFFE, still positive in 32 bits but far beyond the
    // block of 90 bytes.
    Put32(hugeHeader, 14, 0x7FFFFFF0);
    // Sizes sit just past a limit or would pass if computed in 32 bits. The first row keeps 50 of
    // the 54 header bytes; 35 pixel bytes are one short of 36. A count of 0x40000000 colours times
    // 4 wraps to 0, which would match the empty table, and the huge width times 24 bits plus 31
    // wraps to 7, a stride of 0. The lowest height states no pixel bytes, as its rows would
    // otherwise need 24 GiB.
    const Case cases[] = {
        {"too short for the headers", MakeBitmap({}).substr(0, 50)},
        {"no signature", notBitmap},
        {"header larger than the block", hugeHeader},
        {"header below 40 bytes", MakeBitmap({.headerSize = 12, .tableBytes = 0})},
        {"no width", MakeBitmap({.width = 0})},
        {"negative width", MakeBitmap({.width = -4, .pixelBytes = 36})},
        {"no height", MakeBitmap({.height = 0})},
        {"lowest height", MakeBitmap({.height = INT32_MIN, .pixelBytes = 0})},
        {"odd bit count", MakeBitmap({.bitCount = 7, .tableBytes = 512})},
        {"more colours than bits", MakeBitmap({.bitCount = 4, .usedColours = 17})},
        {"colour table past the end",
         MakeBitmap({.bitCount = 8, .usedColours = 200, .tableBytes = 16})},
        {"huge colour count",
         MakeBitmap({.bitCount = 24, .usedColours = 0x40000000, .tableBytes = 0})},
        {"pixels cut short", MakeBitmap({.pixelBytes = 35})},
        {"huge width", MakeBitmap({.width = 0x7FFFFFFF, .pixelBytes = 36})},
        {"masks missing", MakeBitmap({.bitCount = 32, .compression = 3, .tableBytes = 0})},
        {"masks with 24 bits", MakeBitmap({.compression = 3})},
        {"run lengths without size",
         MakeBitmap({.bitCount = 8, .compression = 1, .pixelBytes = 8})},
        {"run lengths past the end",
         MakeBitmap({.bitCount = 8, .compression = 1, .sizeImage = 9, .pixelBytes = 8})},
        {"run lengths from the top",
         MakeBitmap(
             {.height = -3, .bitCount = 8, .compression = 1, .sizeImage = 8, .pixelBytes = 8})},
        {"compressed otherwise", MakeBitmap({.compression = 4})},
    };
    // One canvas serves all the rows, so a single stray draw from any of them fails the check
    // after the loop.
    sim::Canvas& canvas = host.Pictures().NewCanvas();
    for (const Case& c : cases) {
        API_PictureHandle picture{APIPictForm_Bitmap, Handle(c.bytes)};
        EXPECT_FALSE(DrawPicture(canvas.Dc(), TQ_Rect16{0, 0, 9, 9}, picture)) << c.what;
        Free(picture);
    }
    EXPECT_TRUE(canvas.Draws().empty());
    API_PictureHandle none{APIPictForm_Bitmap, nullptr};
    EXPECT_FALSE(DrawPicture(canvas.Dc(), TQ_Rect16{0, 0, 9, 9}, none));
}

}  // namespace

}  // namespace LV_TEST_UNIT
