// The SOSI reader on any bytes, read as two files of one import and every
// object type interpreted in the object mode (joins included): what it keeps
// must hold the points its kind needs and name a file of the import.
#include "FuzzHost.h"
#include "import/SurveyFileBase.h"
#include "import/sosi/SosiImport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzz::Run("SosiFile", data, size, [](const uint8_t* bytes, size_t length) {
        SOSIFileCls import;
        import.mode = SosiMode_Objects;
        import.filterDistance = 0.5;
        import.lineFilterDistance = 0.1;
        // The first byte chooses the skip-heights rule; the rest is split
        // into two files so that references meet a second file.
        if (length > 0) {
            import.skipHeights = bytes[0] & 1;
            ++bytes;
            --length;
        }
        const size_t half = length / 2;
        import.files.Resize(2, true);
        for (Int32 f = 0; f < 2; ++f) {
            SurveyBufferSource source(bytes + (f == 0 ? 0 : half), f == 0 ? half : length - half);
            const Int32 result = ReadSosiFile(import, import.files[f], source);
            const SOSIFileData& file = import.files[f];
            if (result != 0 && file.groups.Count() != 0) __builtin_trap();
            for (Int32 g = 0; g < file.groups.Count(); ++g) {
                const SOSIPrim& group = file.groups[g];
                if (group.firstLine < 0 || group.lastLine < group.firstLine ||
                    group.lastLine >= file.LineCount() || group.textStart >= group.textEnd ||
                    group.textEnd > file.textEnd)
                    __builtin_trap();
            }
            if (file.textEnd > file.text.Length()) __builtin_trap();
        }
        for (Int32 t = 0; t < import.objectTypes.Count(); ++t) {
            import.objectTypes[t].import = 1;
            import.objectTypes[t].ownDistance = t & 1;
        }
        InterpretSosiFile(import);
        for (Int32 i = 0; i < import.objects.Count(); ++i) {
            const SOSIData& object = import.objects[i];
            if (object.fileIndex < 0 || object.fileIndex >= import.files.Count()) __builtin_trap();
            Int32 needed = 0;
            switch (object.kind) {
                case SosiKind_Punkt:
                case SosiKind_Sirkel:
                case SosiKind_Tekst:
                    needed = 1;
                    break;
                case SosiKind_Bue:
                    needed = 2;
                    break;
                case SosiKind_BueP:
                case SosiKind_SirkelP:
                    needed = 3;
                    break;
                case SosiKind_Bezier:
                    needed = 4;
                    break;
                default:
                    break;
            }
            if (object.points.Count() < needed) __builtin_trap();
            for (Int32 r = 0; r < object.rings.Count(); ++r)
                if (object.rings[r].points.Count() < 5) __builtin_trap();
        }
    });
}
