// The shapefile main-file reader on any bytes: whatever it keeps must agree
// with its own counts. The bytes are read as a main file alone and, when the
// last four give a length n that fits, as a main file followed by its index
// of n bytes.
#include <cstring>

#include "FuzzHost.h"
#include "import/SurveyFileBase.h"
#include "import/shapefile/ShapefileReader.h"

namespace {

// Counts the shapes CheckIndex has passed in the current read, so CheckRead must run every list
// check before it compares totals.
Int32 checkedRecords = 0;

// Record indices are zero-based: with a recordCount of 3, indices 0 to 2 pass and 3 traps.
void CheckIndex(const ShpFileData& data, Int32 recordIndex)
{
    if (recordIndex < 0 || recordIndex >= data.recordCount) __builtin_trap();
    ++checkedRecords;
}

void CheckPoints(const TQ_List<GISPoint>& points, Int32 numPoints)
{
    if (numPoints < 0 || points.Count() != numPoints) __builtin_trap();
}

// An optional list may be empty as a whole, but one that is only partly filled traps.
void CheckValues(const TQ_List<double>& values, Int32 numPoints, bool optional)
{
    if (values.Count() != numPoints && !(optional && values.Count() == 0)) __builtin_trap();
}

template <typename Poly>
void CheckPolys(const ShpFileData& data, const TQ_List<Poly>& list)
{
    for (Int32 i = 0; i < list.Count(); ++i) {
        const Poly& poly = list[i];
        CheckIndex(data, poly.recordIndex);
        CheckPoints(poly.points, poly.numPoints);
        if (poly.parts.Count() != poly.numParts) __builtin_trap();
        for (Int32 k = 0; k < poly.parts.Count(); ++k) {
            const int start = poly.parts[k];
            // Parts hold the index of their first point and may not run backwards, though equal
            // starts pass. With 5 points, starts 0, 3, 3, 5 are accepted, while 0, 3, 2 traps.
            if (start < (k == 0 ? 0 : poly.parts[k - 1]) || start > poly.numPoints)
                __builtin_trap();
            // A later first start would leave the points before it in no part.
            if (k == 0 && start != 0) __builtin_trap();
        }
        // The requires tests let one template serve every poly type: a type without the member
        // drops the check at compile time.
        if constexpr (requires { poly.partTypes; })
            if (poly.partTypes.Count() != poly.numParts) __builtin_trap();
        if constexpr (requires { poly.zValues; }) CheckValues(poly.zValues, poly.numPoints, false);
        if constexpr (requires { poly.mValues; }) CheckValues(poly.mValues, poly.numPoints, true);
    }
}

template <typename Multi>
void CheckMultis(const ShpFileData& data, const TQ_List<Multi>& list)
{
    for (Int32 i = 0; i < list.Count(); ++i) {
        const Multi& multi = list[i];
        CheckIndex(data, multi.recordIndex);
        CheckPoints(multi.points, multi.numPoints);
        if constexpr (requires { multi.zValues; })
            CheckValues(multi.zValues, multi.numPoints, false);
        if constexpr (requires { multi.mValues; })
            CheckValues(multi.mValues, multi.numPoints, true);
    }
}

template <typename Point>
void CheckSingles(const ShpFileData& data, const TQ_List<Point>& list)
{
    for (Int32 i = 0; i < list.Count(); ++i) CheckIndex(data, list[i].recordIndex);
}

void CheckRead(SurveyByteSource& source, SurveyByteSource* index)
{
    ShpFileData shapes;
    const ShpReadResult result = shapes.ReadFrom(source, index);
    // One input can be read twice, so the count of the first read must not leak into the second.
    checkedRecords = 0;
    // Plain points have their record indices in this parallel list, so the two must stay equally
    // long.
    if (shapes.pointRecords.Count() != shapes.pointList.Count()) __builtin_trap();
    for (Int32 i = 0; i < shapes.pointRecords.Count(); ++i)
        CheckIndex(shapes, shapes.pointRecords[i]);
    CheckPolys(shapes, shapes.polyLineList);
    CheckPolys(shapes, shapes.polygonList);
    CheckPolys(shapes, shapes.polyLineZList);
    CheckPolys(shapes, shapes.polygonZList);
    CheckPolys(shapes, shapes.polyLineMList);
    CheckPolys(shapes, shapes.polygonMList);
    CheckPolys(shapes, shapes.multiPatchList);
    CheckMultis(shapes, shapes.multiPointList);
    CheckMultis(shapes, shapes.multiPointZList);
    CheckMultis(shapes, shapes.multiPointMList);
    CheckSingles(shapes, shapes.pointZList);
    CheckSingles(shapes, shapes.pointMList);
    // A broken read must keep no shape at all, and the counter shows this for all the lists at
    // once.
    if (result == ShpReadResult::Broken && checkedRecords != 0) __builtin_trap();
    // Widening the first term makes the whole sum 64-bit, so large counts cannot overflow. With
    // recordCount 10, 6 kept, 2 skipped and 1 null pass here; with the index in use, cutShapes
    // must then be 1.
    if (Int64(checkedRecords) + shapes.skippedShapes + shapes.nullShapes > shapes.recordCount)
        __builtin_trap();
    // Through the index every record is kept, skipped, null or cut off.
    if (shapes.usedIndex &&
        Int64(checkedRecords) + shapes.skippedShapes + shapes.nullShapes + shapes.cutShapes !=
            shapes.recordCount)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzz::Run("Shapefile", data, size, [](const uint8_t* bytes, size_t length) {
        SurveyBufferSource source(bytes, length);
        CheckRead(source, nullptr);
        // Also keeps the unsigned length - 4 below from wrapping.
        if (length < 4) return;
        UInt32 indexLength = 0;
        // Copied bytewise because the last four bytes may be unaligned.
        std::memcpy(&indexLength, bytes + length - 4, 4);
        // With length 110 and a stored 6, the main file is bytes 0 to 99 and the index bytes 100
        // to 105. A stored 106 still fits and leaves the main file empty.
        if (indexLength > length - 4) return;
        const size_t mainLength = length - 4 - indexLength;
        SurveyBufferSource main(bytes, mainLength);
        SurveyBufferSource index(bytes + mainLength, indexLength);
        CheckRead(main, &index);
    });
}
