/*
 * Finishes a transfer by moving staged values into the record, after bringing a font name to one
 * the host can use, and splits signed heights for the parts that store them in two parameters.
 */
#include "params/TransferSteps.h"

#include <cstring>
#include <utility>

#include "APIElements.h"
#include "foundation/Tolerances.h"
#include "params/PlacedObjectParams.h"

namespace {

constexpr UInt32 kFontNameBytes = 255;

// The first 255 bytes of an 8-bit text in the system code page.
bool AssignCutAnsi(TQ_String& target, const char* bytes, UInt32 length)
{
    if (length > kFontNameBytes) length = kFontNameBytes;
    // A length of 0 would read up to the terminator.
    if (length == 0) return target.AssignAnsi("");
    return target.AssignEncoded(bytes, length, TQ_Enc_Ansi);
}

}  // namespace

bool TransferSteps::Finish()
{
    if (!ok) return false;
    // A write is already done and a checking mode stores nothing.
    if (mode != 0) return true;
    // This can fail, so it must come before the first Store.
    if (!fonts.AllPass([](TQ_String& name) { return ResolveFontName(name); })) return false;
    shorts.Store();
    ints.Store();
    doubles.Store();
    texts.Store();
    fonts.Store();
    colours.Store();
    return true;
}

bool ResolveFontName(TQ_String& name)
{
    TQ_ByteText bytes = name.ToBytes(TQ_Enc_Ansi);
    if (bytes.bytes == nullptr || bytes.count == 0) return false;
    TQ_String converted;
    // The count includes the terminator: "Arial" arrives as 6 bytes and 5 are converted.
    const bool converts = AssignCutAnsi(converted, bytes.bytes, bytes.count - 1);
    GS_MemoryManager_Free(bytes.bytes);
    if (!converts) return false;

    if (!FontListHasFont(converted)) {
        API_FontType font;
        std::memset(&font, 0, sizeof(font));
        // Without the host's default the name read is the best there is.
        if (GetDefaultTextFont(&font)) {
            // A name filling its field would leave strlen without an end.
            font.head.name[sizeof(font.head.name) - 1] = 0;
            TQ_String fallback;
            if (!AssignCutAnsi(fallback, font.head.name, UInt32(std::strlen(font.head.name))))
                return false;
            converted = std::move(fallback);
        }
    }
    name = std::move(converted);
    return true;
}

void SplitHeight(double height, double& partHeight, double& negativeLevel)
{
    // A tiny negative such as -1e-8 still counts as a height; -2 becomes 0 and -2.
    if (height > -kCoincide) {
        partHeight = height;
        negativeLevel = 0.0;
    } else {
        partHeight = 0.0;
        negativeLevel = height;
    }
}
