// The ESRI ASCII grid reader on any bytes: the first byte picks the unit,
// the delimiter, the exchange of x and y and the filter distance, the second
// the "other" delimiter. The compact grid through the duplicate filter must
// give the points the records give.
#include <cmath>

#include "FuzzHost.h"
#include "import/text/AscImport.h"

// Reads the bytes into per-bucket records, checks those, then reads the same bytes again as a
// compact grid and compares the filtered points of both.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzz::Run("AscGrid", data, size, [](const uint8_t* bytes, size_t length) {
        // fuzz::Run first calls this with null and 0, so no byte is read before its length check.
        const uint8_t choice = length > 0 ? bytes[0] : 0;
        const uint8_t other = length > 1 ? bytes[1] : ',';
        const size_t skip = length > 1 ? 2 : length;
        ASCFile::ASCFileCls reader;
        // The settings share bits of one byte: 0x4A (74) gives unit code 4, delimiter mode 2, x
        // and y exchanged and no filter distance.
        reader.unitCode = Int16(choice % 5);
        reader.delimiterMode = 1 + ((choice >> 3) & 3);
        reader.delimiterChar = other;
        reader.swapXY = (choice & 0x40) != 0;
        const char* text = reinterpret_cast<const char*>(bytes) + skip;
        if (!ReadAscGridFromBytes(reader, length > skip ? text : nullptr, length - skip)) {
            if (reader.pointsRead != 0) __builtin_trap();
            return;
        }
        // The negated comparison also catches a NaN cell size.
        if (reader.ncols < 1 || reader.nrows < 1 || !(reader.cellsize > 0)) __builtin_trap();
        // Widened to 64 bits because the product of columns and rows can exceed 32 bits.
        if (Int64(reader.pointsRead) > Int64(reader.ncols) * reader.nrows) __builtin_trap();
        Int32 stored = 0;
        for (Int32 q = 0; q < reader.buckets.Count(); ++q) {
            const ASCFile::ASCFilePtsCls& bucket = reader.buckets[q];
            for (Int32 i = 0; i < bucket.points.Count(); ++i) {
                // Points whose keep flag is off stay in the bucket but don't count towards
                // pointsRead.
                if (!bucket.keep[i]) continue;
                const ASCFile::ASCFilePoint& p = bucket.points[i];
                if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
                    __builtin_trap();
                ++stored;
            }
        }
        if (stored != reader.pointsRead) __builtin_trap();

        ASCFile::ASCFileCls compact;
        compact.unitCode = reader.unitCode;
        compact.delimiterMode = reader.delimiterMode;
        compact.delimiterChar = reader.delimiterChar;
        compact.swapXY = reader.swapXY;
        compact.filterDistance = reader.filterDistance = (choice & 0x80) != 0 ? 1.0 : 0.0;
        GridPoints grid;
        // The record reader has accepted these bytes, so a refusal here is already a mismatch.
        if (!ReadAscGrid(compact, AssembleLines(text, length - skip, false), grid))
            __builtin_trap();
        FilterNearAscPoints(reader);
        FilterNearGridPoints(compact, grid);
        // Must come before the loop, which indexes both lists by one count.
        if (compact.points.Count() != reader.points.Count()) __builtin_trap();
        for (Int32 i = 0; i < reader.points.Count(); ++i) {
            const TextFilePoint& a = compact.points[i];
            const TextFilePoint& b = reader.points[i];
            // Exact comparison without tolerance: both paths have to arrive at identical doubles,
            // in the same order.
            if (a.x != b.x || a.y != b.y || a.z != b.z) __builtin_trap();
        }
    });
}
