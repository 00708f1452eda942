// Build tool: draws the palette's button pictures listed in pictures.txt
// (see README.md) and writes them as JPEG files into a folder, which the
// resource compiler then carries into the module. Any malformed line stops
// the build with its line number.
//
//   lv_picmake pictures.txt OUTPUT-FOLDER

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace {

// The layout in Draw assumes this size: the bar's inset and the label's place are fixed offsets
// from its edges and middle.
constexpr int kSize = 48;  // pixels, square
constexpr int kScale = 1;  // font pixels per glyph pixel
constexpr int kGlyphW = 5;
constexpr int kGlyphH = 7;
// Seven glyphs take 7 * 6 - 1 = 41 pixels, which fits the 44 columns inside the frame even when a
// pressed label moves by one; an eighth would make 47. main rejects longer labels.
constexpr int kMaxLabel = 7;  // characters that fit inside the frame

// A character as a small bitmap, top row first. Bit 0x10 is the left column and 0x01 the right, so
// 0x1F is a full row and 0x11 sets only the two edges.
struct Glyph {
    char c;
    unsigned char rows[kGlyphH];  // 5 bits each, the highest on the left
};

const Glyph kFont[] = {
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}},
    {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
    {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}},
    {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}},
    {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}},
    {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}},
    {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}},
    {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}},
    {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04}},
    {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}},
    {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}},
    {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}},
    {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}},
    {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}},
    {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'/', {0x01, 0x01, 0x02, 0x04, 0x08, 0x10, 0x10}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}},
    {'?', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}},
};

// Matches the character exactly, so a lower-case letter finds nothing. main uses the null result
// to reject a label before anything is drawn.
const Glyph* FindGlyph(char c)
{
    for (const Glyph& glyph : kFont)
        if (glyph.c == c) return &glyph;
    return nullptr;
}

struct Rgb {
    unsigned char r, g, b;
};

// The picture in memory: rows from the top, three bytes per pixel in the order red, green, blue,
// with no padding. WriteJpeg hands these rows to libjpeg as they are, so the layout must match
// there.
struct Image {
    std::vector<unsigned char> rgb = std::vector<unsigned char>(kSize * kSize * 3);

    void Set(int x, int y, Rgb colour)
    {
        // Pixels outside the picture are dropped here, so the drawing methods below need no
        // clipping of their own.
        if (x < 0 || y < 0 || x >= kSize || y >= kSize) return;
        unsigned char* pixel = rgb.data() + (y * kSize + x) * 3;
        pixel[0] = colour.r;
        pixel[1] = colour.g;
        pixel[2] = colour.b;
    }
    // Right and bottom are exclusive: Fill(0, 0, kSize, kSize) covers the whole picture, and an
    // empty or reversed range draws nothing.
    void Fill(int left, int top, int right, int bottom, Rgb colour)
    {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) Set(x, y, colour);
    }
    // Draws a line one pixel thick just inside the rectangle, with the same exclusive right and
    // bottom as Fill.
    void Frame(int left, int top, int right, int bottom, Rgb colour)
    {
        Fill(left, top, right, top + 1, colour);
        Fill(left, bottom - 1, right, bottom, colour);
        Fill(left, top, left + 1, bottom, colour);
        Fill(right - 1, top, right, bottom, colour);
    }
    void Text(const std::string& label, int centreX, int centreY, Rgb colour)
    {
        const int pitch = (kGlyphW + 1) * kScale;
        // The last glyph has no gap after it, hence the subtraction: "OK" is 2 * 6 - 1 = 11 pixels
        // wide and, centred on 24, starts at 24 - 5 = 19.
        const int width = int(label.size()) * pitch - kScale;
        int x = centreX - width / 2;
        const int y = centreY - kGlyphH * kScale / 2;
        for (char c : label) {
            if (const Glyph* glyph = FindGlyph(c))
                for (int row = 0; row < kGlyphH; ++row)
                    for (int col = 0; col < kGlyphW; ++col)
                        if (glyph->rows[row] & (0x10 >> col))
                            Fill(x + col * kScale, y + row * kScale, x + (col + 1) * kScale,
                                 y + (row + 1) * kScale, colour);
            // The position advances even for a character without a glyph, which leaves a gap.
            x += pitch;
        }
    }
};

// Blends each channel in whole numbers, cut down. With percentOfB from 0 to 100 the result stays
// between the two inputs, so it fits a byte: 100 mixed with 70 percent of 255 gives (3000 + 17850)
// / 100 = 208.
Rgb Mix(Rgb a, Rgb b, int percentOfB)
{
    auto mix = [percentOfB](int x, int y) {
        return static_cast<unsigned char>((x * (100 - percentOfB) + y * percentOfB) / 100);
    };
    return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b)};
}

// One button state: a tinted face with a frame and the label; pressed looks
// sunk in and dark, disabled grey.
Image Draw(const std::string& label, Rgb colour, char state)
{
    const Rgb white{255, 255, 255}, black{0, 0, 0}, grey{160, 160, 160};
    Image image;
    Rgb face = Mix(colour, white, 70), ink = Mix(colour, black, 60), frame = ink;
    // Moves the bar and the label, but not the frame, one pixel right and down when pressed.
    int shift = 0;
    if (state == 'p') {
        face = Mix(colour, black, 20);
        ink = white;
        frame = black;
        shift = 1;
    } else if (state == 'd') {
        face = {232, 232, 232};
        ink = grey;
        frame = grey;
    }
    // White goes first over everything; the face then starts one pixel in, leaving a white margin
    // around the frame.
    image.Fill(0, 0, kSize, kSize, white);
    image.Fill(1, 1, kSize - 1, kSize - 1, face);
    image.Frame(1, 1, kSize - 1, kSize - 1, frame);
    // A bar of the unmixed colour above the label, in rows 8 to 10 when not pressed; the label,
    // centred 4 pixels below the middle, starts at row 25. The disabled state has no bar, so no
    // colour remains in it.
    if (state != 'd') image.Fill(6 + shift, 8 + shift, kSize - 6 + shift, 11 + shift, colour);
    image.Text(label, kSize / 2 + shift, kSize / 2 + 4 + shift, ink);
    return image;
}

// False means the file could not be opened or closed. Errors inside libjpeg go to its standard
// handler, which prints a message and ends the program.
bool WriteJpeg(const std::string& path, const Image& image)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    // The error handler must be set before the compressor is created, since creation may already
    // report through it.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = kSize;
    info.image_height = kSize;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so that is set before; the quality comes
    // after, or the defaults would replace it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 85, TRUE);
    jpeg_start_compress(&info, TRUE);
    // jpeg_write_scanlines advances next_scanline, which both picks the next row and ends the
    // loop.
    while (info.next_scanline < info.image_height) {
        JSAMPROW row =
            const_cast<unsigned char*>(image.rgb.data() + info.next_scanline * kSize * 3);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // Closing flushes buffered data, so a write that fails late, as on a full disk, can show up
    // only here.
    return std::fclose(file) == 0;
}

// Sets colour only on success: "#3A7F10" gives 0x3A, 0x7F and 0x10.
bool ParseColour(const std::string& text, Rgb* colour)
{
    if (text.size() != 7 || text[0] != '#') return false;
    char* end = nullptr;
    const unsigned long value = std::strtoul(text.c_str() + 1, &end, 16);
    // Parsing must reach the end of the text; "#12345G" stops at the G and is refused.
    if (end != text.c_str() + 7) return false;
    *colour = {static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 8),
               static_cast<unsigned char>(value)};
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: lv_picmake pictures.txt OUTPUT-FOLDER\n";
        return 2;
    }
    const std::string listPath = argv[1];
    const std::filesystem::path folder = argv[2];
    std::ifstream list(listPath);
    if (!list) {
        std::cerr << listPath << ": error: cannot be read\n";
        return 1;
    }
    // Trouble with the folder is not reported here; it shows when a picture in it cannot be opened
    // for writing.
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // Pictures dropped from the list must not stay in the module.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.path().extension() == ".jpg") std::filesystem::remove(entry.path(), error);

    // Remembers any failure while the loop goes on, so one run reports all bad lines and still
    // draws the good ones.
    bool failed = false;
    std::string line;
    // Counts blank and comment lines too, so the number reported matches the one in a text editor.
    for (size_t number = 1; std::getline(list, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream fields(line);
        std::string name, label, states, colourText, extra;
        if (!(fields >> name) || name[0] == '#') continue;
        Rgb colour{};
        // The order matters: the four fields must be read before a fifth is tried, and any fifth
        // makes the line bad. ParseColour fills colour as part of the test.
        bool good = bool(fields >> label >> states >> colourText) && !(fields >> extra) &&
                    label.size() <= size_t(kMaxLabel) && ParseColour(colourText, &colour) &&
                    states.find_first_not_of("npd") == std::string::npos;
        for (char c : label) good = good && FindGlyph(c) != nullptr;
        if (!good) {
            std::cerr << listPath << ':' << number
                      << ": error: expected \"<name> <LABEL> <states n, p, d> <#rrggbb>\"\n";
            failed = true;
            continue;
        }
        for (char state : states) {
            // States "npd" for the name Tree write Tree.jpg, Tree_Press.jpg and Tree_Dis.jpg.
            const std::string suffix = state == 'p' ? "_Press" : state == 'd' ? "_Dis" : "";
            const std::filesystem::path path = folder / (name + suffix + ".jpg");
            if (!WriteJpeg(path.string(), Draw(label, colour, state))) {
                std::cerr << path.string() << ": error: cannot be written\n";
                failed = true;
            }
        }
    }
    return failed ? 1 : 0;
}
