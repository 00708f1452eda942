// The text point-file reader on any bytes, then the near-point filter the
// import runs after it: the first byte picks the layout, the delimiter, the
// exchange of x and y, "Skip the first row" and the filter, the second the
// minimum of spaces and the unit, the third the "other" delimiter. Each
// option has bits of its own, so every combination can be made.
#include <cmath>

#include "FuzzHost.h"
#include "import/text/TextPointImport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzz::Run("TextPointFile", data, size, [](const uint8_t* bytes, size_t length) {
        const uint8_t choice = length > 0 ? bytes[0] : 0;
        const uint8_t more = length > 1 ? bytes[1] : 0;
        const uint8_t other = length > 2 ? bytes[2] : ',';
        const size_t skip = length > 2 ? 3 : length;
        TextFileCls reader;
        reader.layout = 1 + (choice & 7);
        reader.delimiterMode = 1 + ((choice >> 3) & 3);
        reader.delimiterChar = other;
        reader.swapXY = (choice & 0x20) != 0;
        reader.skipFirstRow = (choice & 0x40) != 0;
        reader.minSpaces = 1 + (more & 3);
        reader.unitCode = Int16(((more >> 2) & 7) % 5);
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

        // The filter keeps some of the points read, each as it was read.
        reader.filterDistance = (choice & 0x80) != 0 ? 1.0 : 0.0;
        const double xMin = reader.xMin, xMax = reader.xMax;
        const double yMin = reader.yMin, yMax = reader.yMax;
        FilterNearTextPoints(reader);
        if (reader.pointsKept != reader.points.Count() || reader.pointsKept > reader.pointsRead)
            __builtin_trap();
        if (reader.filterDistance == 0.0 && reader.pointsKept != reader.pointsRead)
            __builtin_trap();
        for (Int32 i = 0; i < reader.points.Count(); ++i) {
            const TextFilePoint& p = reader.points[i];
            if (!(p.x >= xMin && p.x <= xMax && p.y >= yMin && p.y <= yMax) || !std::isfinite(p.z))
                __builtin_trap();
        }
    });
}
