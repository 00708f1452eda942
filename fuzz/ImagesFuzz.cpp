// The picture readers on any bytes as a picture: DrawPicture's bitmap header
// checks (and the host's conversion of other forms), the type sniffing of a
// file's first bytes, and the loading of a picture file. The first byte picks
// the picture's form, the file's extension and whether it is converted.
#include <cstring>
#include <string>

#include "FileSystem.h"
#include "FuzzHost.h"
#include "SimPictures.h"
#include "foundation/Images.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzz::Run("Images", data, size, [](const uint8_t* bytes, size_t length) {
        // One context for the whole run: each would live as long as the host.
        static sim::Canvas& canvas = fuzz::Host().Pictures().NewCanvas();
        const uint8_t choice = length > 0 ? bytes[0] : 0;
        const size_t skip = length > 0 ? 1 : 0;
        const char* body = reinterpret_cast<const char*>(bytes) + skip;
        const size_t bodyLength = length - skip;

        GSHandle handle = BMAllocateHandle(GSSize(bodyLength), 0, 0);
        if (handle == nullptr) return;
        if (bodyLength > 0) std::memcpy(*handle, body, bodyLength);
        ImageTypeFromData(TQ_String("picture.bmp"), handle);
        API_PictureHandle picture{(choice & 1) != 0 ? APIPictForm_Default : APIPictForm_Bitmap,
                                  handle};
        DrawPicture(canvas.Dc(), TQ_Rect16{0, 0, 9, 9}, picture);
        if (picture.pictHdl != nullptr) BMKillHandle(&picture.pictHdl);

        static const char* const kExtensions[] = {".bmp", ".png", ".jpg", ""};
        const std::string path =
            std::string("C:\\Pictures\\picture") + kExtensions[(choice >> 1) & 3];
        if (!fuzz::Host().Files().PutFile(GS::UniString(path.c_str()),
                                          std::string(body, bodyLength)))
            return;
        API_PictureHandle loaded{};
        if (LoadImageFile(TQ_String(path.c_str()), &loaded, (choice & 8) != 0) == 1 &&
            loaded.storageFormat == APIPictForm_Bitmap)
            DrawPicture(canvas.Dc(), TQ_Rect16{0, 0, 9, 9}, loaded);
        if (loaded.pictHdl != nullptr) BMKillHandle(&loaded.pictHdl);
    });
}
