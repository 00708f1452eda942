// The picture checks on any bytes as a picture: DrawPicture's bitmap header
// checks (and the host's conversion of other forms), and the type sniffing of
// a file's first bytes. The first byte picks the picture's form.
#include <cstring>

#include "FuzzHost.h"
#include "SimPictures.h"
#include "foundation/Images.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzz::Run("Images", data, size, [](const uint8_t* bytes, size_t length) {
        // One context for the whole run: each would live as long as the host.
        static sim::Canvas& canvas = fuzz::Host().Pictures().NewCanvas();
        const Int32 form =
            length > 0 && (bytes[0] & 1) != 0 ? APIPictForm_Default : APIPictForm_Bitmap;
        const size_t skip = length > 0 ? 1 : 0;
        GSHandle handle = BMAllocateHandle(GSSize(length - skip), 0, 0);
        if (handle == nullptr) return;
        if (length > skip) std::memcpy(*handle, bytes + skip, length - skip);
        ImageTypeFromData(TQ_String("picture.bmp"), handle);
        API_PictureHandle picture{form, handle};
        DrawPicture(canvas.Dc(), TQ_Rect16{0, 0, 9, 9}, picture);
        if (picture.pictHdl != nullptr) BMKillHandle(&picture.pictHdl);
    });
}
