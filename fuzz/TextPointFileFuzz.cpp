// The text point-file reader on any bytes: the first byte picks the layout,
// the delimiter, the unit and the flags, the second the "other" delimiter.
#include <cmath>

#include "FuzzHost.h"
#include "import/text/TextPointImport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzz::Run("TextPointFile", data, size, [](const uint8_t* bytes, size_t length) {
        const uint8_t choice = length > 0 ? bytes[0] : 0;
        const uint8_t other = length > 1 ? bytes[1] : ',';
        const size_t skip = length > 1 ? 2 : length;
        TextFileCls reader;
        reader.layout = 1 + (choice & 7);
        reader.delimiterMode = 1 + ((choice >> 3) & 3);
        reader.delimiterChar = other;
        reader.minSpaces = 1 + ((choice >> 5) & 3);
        reader.unitCode = Int16((choice >> 5) % 5);
        reader.swapXY = (choice & 0x40) != 0;
        reader.skipFirstRow = (choice & 0x80) != 0;
        const char* text = reinterpret_cast<const char*>(bytes) + skip;
        if (!ReadTextPointsFromBytes(reader, length > skip ? text : nullptr, length - skip)) return;
        Int32 stored = 0;
        for (Int32 q = 0; q < reader.buckets.Count(); ++q) {
            const TextFilePtsCls& bucket = reader.buckets[q];
            if (bucket.keep.Count() != bucket.points.Count()) __builtin_trap();
            for (Int32 i = 0; i < bucket.points.Count(); ++i) {
                const TextFilePoint& p = bucket.points[i];
                if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
                    __builtin_trap();
                if (p.x < reader.xMin || p.x > reader.xMax || p.y < reader.yMin ||
                    p.y > reader.yMax)
                    __builtin_trap();
                ++stored;
            }
        }
        if (stored != reader.pointsRead) __builtin_trap();
    });
}
