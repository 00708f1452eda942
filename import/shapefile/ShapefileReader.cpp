#include "import/shapefile/ShapefileReader.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "foundation/CoordinateBound.h"
#include "foundation/ErrorAlert.h"
#include "foundation/FilePaths.h"
#include "foundation/Localization.h"
#include "foundation/ProgressWindow.h"
#include "import/FileChoice.h"
#include "import/SurveyFileBase.h"

// Arrays of points and values are taken over from the file bytes whole.
static_assert(std::endian::native == std::endian::little,
              "the reader expects a little-endian host");
static_assert(sizeof(GISPoint) == 16, "a point must be laid out as the file's x, y pair");

namespace {

constexpr UInt64 kHeaderSize = 100;
constexpr UInt64 kRecordHeaderSize = 8;
// The most of the file held at once, unless one record is larger: a buffer
// reused from window to window costs fewer fresh pages than the whole file.
constexpr UInt64 kWindowSize = UInt64(1) << 20;
// Progress updates per read, at most.
constexpr Int32 kProgressSteps = 500;
constexpr UInt16 kTextShapesLeftOut = 271;  // general texts
constexpr UInt16 kTextShapesLeftOutAtLeast = 279;
constexpr UInt16 kTextBytesMissing = 280;

Int32 BigInt32(const char* bytes)
{
    UInt32 value;
    std::memcpy(&value, bytes, 4);
    return Int32(__builtin_bswap32(value));
}

Int32 LittleInt32(const char* bytes)
{
    Int32 value;
    std::memcpy(&value, bytes, 4);
    return value;
}

double LittleDouble(const char* bytes)
{
    double value;
    std::memcpy(&value, bytes, 8);
    return value;
}

// The file through a window of consecutive bytes, refilled with one read
// when a range outside it is asked for.
class ByteWindow {
public:
    ByteWindow(SurveyByteSource& source, UInt64 fileSize) : source(source), fileSize(fileSize) {}

    // count bytes at offset, or null when the file does not hold them all or
    // they cannot be read.
    const char* At(UInt64 offset, UInt64 count, UInt32& lastReadCount)
    {
        if (offset > fileSize || count > fileSize - offset) return nullptr;
        if (offset >= start && offset + count <= start + filled)
            return bytes.get() + (offset - start);
        const UInt64 wanted = std::max(count, std::min(kWindowSize, fileSize - offset));
        if (wanted > room) {
            bytes.reset(new (std::nothrow) char[size_t(wanted)]);
            room = bytes != nullptr ? wanted : 0;
            filled = 0;
            if (bytes == nullptr) return nullptr;
        }
        filled = 0;
        start = offset;
        if (source.Seek(offset) != TQ_FileOk) return nullptr;
        UInt64 read = 0;
        const Int32 code = source.Read(bytes.get(), wanted, read);
        lastReadCount = UInt32(std::min<UInt64>(read, UINT32_MAX));
        if (code != TQ_FileOk && code != TQ_FileEndOfData) return nullptr;
        filled = std::min(read, wanted);
        return count <= filled ? bytes.get() : nullptr;
    }

private:
    SurveyByteSource& source;
    UInt64 fileSize;
    std::unique_ptr<char[]> bytes;
    UInt64 room = 0;
    UInt64 start = 0;
    UInt64 filled = 0;
};

// Shape types the format defines, as an index into the per-type counts.
int TypeSlot(Int32 shapeType)
{
    switch (shapeType) {
        case 1:
            return 0;
        case 3:
            return 1;
        case 5:
            return 2;
        case 8:
            return 3;
        case 11:
            return 4;
        case 13:
            return 5;
        case 15:
            return 6;
        case 18:
            return 7;
        case 21:
            return 8;
        case 23:
            return 9;
        case 25:
            return 10;
        case 28:
            return 11;
        case 31:
            return 12;
        default:
            return -1;
    }
}
constexpr int kTypeSlots = 13;
// The fewest content bytes a record of each slot's type can be read from.
constexpr UInt64 kLeastContent[kTypeSlots] = {20, 44, 44, 40, 28, 44, 44, 40, 28, 44, 44, 40, 44};

// The content sizes a record's own type and counts call for: least without
// the optional measures, most with them. False when the type is none the
// format defines or the counts cannot be read.
bool ContentSizes(Int32 shapeType, const char* bytes, UInt64 available, UInt64& least, UInt64& most)
{
    const auto measures = [&](UInt64 end, Int32 n, bool withZ, bool withM) {
        const UInt64 rangeAndValues = 16 + 8 * UInt64(n);
        least = end + (withZ ? rangeAndValues : 0);
        most = least + (withM ? rangeAndValues : 0);
        return true;
    };
    switch (shapeType) {
        case 0:
            least = most = 4;
            return true;
        case 1:
            least = most = 20;
            return true;
        case 11:  // the measure is optional
            least = 28;
            most = 36;
            return true;
        case 21:
            least = most = 28;
            return true;
        case 3:
        case 5:
        case 13:
        case 15:
        case 23:
        case 25:
        case 31: {
            if (available < 44) return false;
            const Int32 numParts = LittleInt32(bytes + 36);
            const Int32 numPoints = LittleInt32(bytes + 40);
            if (numParts < 0 || numPoints < 0) return false;
            const UInt64 parts = UInt64(numParts) * (shapeType == 31 ? 8 : 4);
            const bool withZ = shapeType == 13 || shapeType == 15 || shapeType == 31;
            return measures(44 + parts + 16 * UInt64(numPoints), numPoints, withZ,
                            shapeType != 3 && shapeType != 5);
        }
        case 8:
        case 18:
        case 28: {
            if (available < 40) return false;
            const Int32 numPoints = LittleInt32(bytes + 36);
            if (numPoints < 0) return false;
            return measures(40 + 16 * UInt64(numPoints), numPoints, shapeType == 18,
                            shapeType != 8);
        }
        default:
            return false;
    }
}

// One record's content: what it declares and what the file holds of it.
struct Content {
    const char* bytes;
    UInt64 declared;   // 2 x content length
    UInt64 available;  // up to the end of the file
};

enum class Fit { Ok, Skip, Truncated };

// Whether the record can give need bytes: beyond its declared length the
// shape is malformed, beyond the file's end the file is cut.
Fit Fits(const Content& content, UInt64 need)
{
    if (need > content.declared) return Fit::Skip;
    if (need > content.available) return Fit::Truncated;
    return Fit::Ok;
}

// Where the z and m parts of n points lie behind the x-y part ending at
// end: z when asked for, m when asked for and the declared length holds it.
struct MeasureParts {
    UInt64 zAt = 0;
    UInt64 mAt = 0;
    bool hasM = false;
};

Fit LayMeasureParts(const Content& content, UInt64 end, Int32 n, bool withZ, bool withM,
                    MeasureParts& parts)
{
    const UInt64 rangeAndValues = 16 + 8 * UInt64(n);
    parts.zAt = end;
    if (withZ) end += rangeAndValues;
    Fit fit = Fits(content, end);
    if (fit != Fit::Ok) return fit;
    parts.mAt = end;
    parts.hasM = withM && Fits(content, end + rangeAndValues) != Fit::Skip;
    return parts.hasM ? Fits(content, end + rangeAndValues) : Fit::Ok;
}

GISBox BoxAt(const char* bytes)
{
    GISBox box;
    box.xMin = LittleDouble(bytes);
    box.yMin = LittleDouble(bytes + 8);
    box.xMax = LittleDouble(bytes + 16);
    box.yMax = LittleDouble(bytes + 24);
    return box;
}

template <typename T>
bool TakeArray(TQ_List<T>& list, const char* bytes, Int32 count)
{
    if (!list.Resize(count, false)) return false;
    if (count > 0) std::memcpy(list.Data(), bytes, size_t(count) * sizeof(T));
    return true;
}

// The range and values of an optional or required z or m part at offset.
bool TakeRange(double& low, double& high, TQ_List<double>& values, const char* bytes, Int32 count)
{
    low = LittleDouble(bytes);
    high = LittleDouble(bytes + 8);
    return TakeArray(values, bytes + 16, count);
}

// A vertex or height no survey holds is a bad number, as in the other readers.
bool PointsWithinBound(const TQ_List<GISPoint>& points)
{
    for (Int32 i = 0; i < points.Count(); ++i)
        if (!WithinSurveyBound(points[i].x) || !WithinSurveyBound(points[i].y)) return false;
    return true;
}

bool ValuesWithinBound(const TQ_List<double>& values)
{
    for (Int32 i = 0; i < values.Count(); ++i)
        if (!WithinSurveyBound(values[i])) return false;
    return true;
}

bool PartsInOrder(const TQ_List<int>& parts, Int32 numPoints)
{
    const Int32 count = parts.Count();
    if (count == 0) return numPoints == 0;
    if (parts[0] != 0) return false;
    for (Int32 i = 1; i < count; ++i)
        if (parts[i] < parts[i - 1]) return false;
    return parts[count - 1] <= numPoints;
}

}  // namespace

void GISPoly::Clear()
{
    *this = GISPoly();
}

void GISPolyM::Clear()
{
    *this = GISPolyM();
}

void GISPolyZ::Clear()
{
    *this = GISPolyZ();
}

void GISMultiPoint::Clear()
{
    *this = GISMultiPoint();
}

void GISMultiPointM::Clear()
{
    *this = GISMultiPointM();
}

void GISMultiPointZ::Clear()
{
    *this = GISMultiPointZ();
}

void GISMultiPatch::Clear()
{
    *this = GISMultiPatch();
}

namespace {

// The reading of one file into a ShpFileData.
class ShpParse {
public:
    ShpParse(ShpFileData& data, SurveyByteSource& source)
        : data(data), window(source, data.fileSize)
    {
    }

    ShpReadResult Run();
    // The same led by the index's offsets and lengths: a damaged record is
    // left out alone and the ones after it are still found.
    ShpReadResult RunIndexed(SurveyByteSource& index, UInt64 indexSize);
    // The file ends, or damage runs to its end, inside record index at
    // position: it and those the header's file length places behind it
    // are lost.
    void Cut(Int32 index, UInt64 position);

private:
    bool ReadHeader();
    // One record's content at start, the declared length from its header or
    // the index; Truncated when the file ends inside it.
    Fit ReadAt(UInt64 start, UInt64 declared, Int32 index);
    void CountRecords(Int32 (&perType)[kTypeSlots]);
    // Reads the records one behind the other from position on, the first
    // being record index; past damage it goes on at the next record found
    // whole. False when the file ends inside a record or damage reaches
    // its end.
    bool Walk(UInt64 position, Int32& index, ProgressWindow& progress);
    // A record header at position whose content lies in the file: its
    // number and content bytes. strict: also a shape the format defines,
    // long enough for its type.
    bool HeaderAt(UInt64 position, bool strict, Int32& number, UInt64& declared);
    // The next record behind from that is whole and followed by its
    // successor or the file's end. counted: its number tells the records
    // lost before it, as the records so far were numbered 1, 2, 3...;
    // otherwise it was found by its length alone, which chains to the next
    // records or the end. False: none.
    bool FindNextRecord(UInt64 from, UInt64& found, Int32& number, bool& counted);
    // The record at position and the next links ones are whole, or reach
    // the file's end exactly.
    bool Chains(UInt64 position, int links);
    // Whether the declared length of the record at position reaches beyond
    // what its shape needs, where records whole and chained start (next):
    // the length is false. A length beyond the shape with no record there
    // is padding, which the format allows.
    bool LengthOverruns(UInt64 position, UInt64 declared, UInt64& next);
    // Records lost from record index on when the file ends there or damage
    // runs to its end: the header's file length tells how many when every
    // record so far had one size, or when the record at position ends where
    // the header's length does; otherwise at least one (known false).
    Int32 LostToTheEnd(UInt64 position, bool& known);
    // Notes the record at position index as read, for the sizes above.
    void Took(UInt64 recordBytes);
    void Reserve(const Int32 (&perType)[kTypeSlots]);
    void Trim();
    // Ok, Skip (nothing kept, go on) or Truncated (stop).
    Fit ReadRecord(Int32 shapeType, const Content& content, Int32 recordIndex);
    template <typename Poly>
    Fit ReadPoly(TQ_List<Poly>& list, Int32& filled, const Content& content, bool withZ, bool withM,
                 bool withPartTypes, Int32 recordIndex);
    template <typename Multi>
    Fit ReadMulti(TQ_List<Multi>& list, Int32& filled, const Content& content, bool withZ,
                  bool withM, Int32 recordIndex);
    template <typename T>
    T* Next(TQ_List<T>& list, Int32& filled);

    ShpFileData& data;
    ByteWindow window;
    // Entries used in each list, beside the entries there before the read.
    Int32 used[kTypeSlots] = {};
    // The size of the records read when all had one (0: none read yet, -1:
    // sizes differ).
    Int64 recordSize = 0;
    // Every record read so far carried its place as its number.
    bool numbered = true;
};

bool ShpParse::ReadHeader()
{
    const char* h = window.At(0, kHeaderSize, data.lastReadCount);
    if (h == nullptr) return false;
    ShpFileHeader& header = data.header;
    header = ShpFileHeader();
    header.fileCode = BigInt32(h);
    for (int i = 0; i < 5; ++i) header.unused[i] = BigInt32(h + 4 + 4 * i);
    header.fileLength = BigInt32(h + 24);
    header.version = LittleInt32(h + 28);
    header.shapeType = LittleInt32(h + 32);
    header.xMin = LittleDouble(h + 36);
    header.yMin = LittleDouble(h + 44);
    header.xMax = LittleDouble(h + 52);
    header.yMax = LittleDouble(h + 60);
    header.zMin = LittleDouble(h + 68);
    header.zMax = LittleDouble(h + 76);
    header.mMin = LittleDouble(h + 84);
    header.mMax = LittleDouble(h + 92);
    // Every point record has one size: a cut before the first is counted.
    recordSize = header.shapeType == 1 ? Int64(kRecordHeaderSize + 20) : 0;
    return true;
}

// Walks the record headers for the progress and the lists' room; it stops
// at a length that would not move forward, where the reading finds damage.
void ShpParse::CountRecords(Int32 (&perType)[kTypeSlots])
{
    data.recordCount = 0;
    UInt64 position = kHeaderSize;
    while (position < data.fileSize && data.recordCount < INT32_MAX) {
        // A file cut inside a record header ends with that record, which
        // the reading then finds cut.
        if (data.fileSize - position < kRecordHeaderSize) {
            ++data.recordCount;
            break;
        }
        const char* h = window.At(position, kRecordHeaderSize, data.lastReadCount);
        if (h == nullptr) return;
        const Int32 words = BigInt32(h + 4);
        if (words < 2) return;
        const char* type = window.At(position + kRecordHeaderSize, 4, data.lastReadCount);
        // Records too short for their type make no entry, so lists are not
        // sized beyond what the file can fill.
        if (type != nullptr) {
            const int slot = TypeSlot(LittleInt32(type));
            if (slot >= 0 && 2 * UInt64(words) >= kLeastContent[slot]) ++perType[slot];
        }
        ++data.recordCount;
        position += kRecordHeaderSize + 2 * UInt64(words);
    }
}

template <typename T>
void ReserveList(TQ_List<T>& list, Int32 extra)
{
    if (extra > 0 && list.Count() <= INT32_MAX - extra) list.Resize(list.Count() + extra, true);
}

void ShpParse::Reserve(const Int32 (&perType)[kTypeSlots])
{
    ReserveList(data.pointList, perType[0]);
    ReserveList(data.pointRecords, perType[0]);
    ReserveList(data.polyLineList, perType[1]);
    ReserveList(data.polygonList, perType[2]);
    ReserveList(data.multiPointList, perType[3]);
    ReserveList(data.pointZList, perType[4]);
    ReserveList(data.polyLineZList, perType[5]);
    ReserveList(data.polygonZList, perType[6]);
    ReserveList(data.multiPointZList, perType[7]);
    ReserveList(data.pointMList, perType[8]);
    ReserveList(data.polyLineMList, perType[9]);
    ReserveList(data.polygonMList, perType[10]);
    ReserveList(data.multiPointMList, perType[11]);
    ReserveList(data.multiPatchList, perType[12]);
    // The entries before the read stay in front.
    used[0] = data.pointList.Count() - perType[0];
    used[1] = data.polyLineList.Count() - perType[1];
    used[2] = data.polygonList.Count() - perType[2];
    used[3] = data.multiPointList.Count() - perType[3];
    used[4] = data.pointZList.Count() - perType[4];
    used[5] = data.polyLineZList.Count() - perType[5];
    used[6] = data.polygonZList.Count() - perType[6];
    used[7] = data.multiPointZList.Count() - perType[7];
    used[8] = data.pointMList.Count() - perType[8];
    used[9] = data.polyLineMList.Count() - perType[9];
    used[10] = data.polygonMList.Count() - perType[10];
    used[11] = data.multiPointMList.Count() - perType[11];
    used[12] = data.multiPatchList.Count() - perType[12];
    for (Int32& u : used) u = std::max(u, 0);
}

// Drops the reserved entries no record filled.
void ShpParse::Trim()
{
    data.pointList.Resize(used[0], true);
    data.pointRecords.Resize(used[0], true);
    data.polyLineList.Resize(used[1], true);
    data.polygonList.Resize(used[2], true);
    data.multiPointList.Resize(used[3], true);
    data.pointZList.Resize(used[4], true);
    data.polyLineZList.Resize(used[5], true);
    data.polygonZList.Resize(used[6], true);
    data.multiPointZList.Resize(used[7], true);
    data.pointMList.Resize(used[8], true);
    data.polyLineMList.Resize(used[9], true);
    data.polygonMList.Resize(used[10], true);
    data.multiPointMList.Resize(used[11], true);
    data.multiPatchList.Resize(used[12], true);
}

// The next entry of a list, grown when the counting pass saw fewer.
template <typename T>
T* ShpParse::Next(TQ_List<T>& list, Int32& filled)
{
    if (filled >= list.Count() && !list.Resize(filled + 1, true)) return nullptr;
    T* entry = &list[filled];
    ++filled;
    return entry;
}

// Box, part count and point count, the part starts (and types), the points,
// then the z part and the optional m part.
template <typename Poly>
Fit ShpParse::ReadPoly(TQ_List<Poly>& list, Int32& filled, const Content& content, bool withZ,
                       bool withM, bool withPartTypes, Int32 recordIndex)
{
    Fit fit = Fits(content, 44);
    if (fit != Fit::Ok) return fit;
    const char* c = content.bytes;
    const Int32 numParts = LittleInt32(c + 36);
    const Int32 numPoints = LittleInt32(c + 40);
    if (numParts < 0 || numPoints < 0) return Fit::Skip;
    const UInt64 parts = UInt64(numParts) * (withPartTypes ? 8 : 4);
    const UInt64 pointsAt = 44 + parts;
    MeasureParts measures;
    fit = LayMeasureParts(content, pointsAt + 16 * UInt64(numPoints), numPoints, withZ, withM,
                          measures);
    if (fit != Fit::Ok) return fit;

    Poly* poly = Next(list, filled);
    if (poly == nullptr) return Fit::Skip;
    poly->box = BoxAt(c + 4);
    poly->numParts = numParts;
    poly->numPoints = numPoints;
    poly->recordIndex = recordIndex;
    bool ok = TakeArray(poly->parts, c + 44, numParts) &&
              TakeArray(poly->points, c + pointsAt, numPoints);
    ok = ok && PartsInOrder(poly->parts, numPoints) && PointsWithinBound(poly->points);
    if constexpr (requires { poly->partTypes; }) {
        ok = ok && TakeArray(poly->partTypes, c + 44 + 4 * UInt64(numParts), numParts);
    }
    if constexpr (requires { poly->zValues; }) {
        ok = ok && TakeRange(poly->zMin, poly->zMax, poly->zValues, c + measures.zAt, numPoints) &&
             ValuesWithinBound(poly->zValues);
    }
    if constexpr (requires { poly->mValues; }) {
        if (measures.hasM)
            ok =
                ok && TakeRange(poly->mMin, poly->mMax, poly->mValues, c + measures.mAt, numPoints);
    }
    if (!ok) {
        poly->Clear();
        --filled;
        return Fit::Skip;
    }
    return Fit::Ok;
}

template <typename Multi>
Fit ShpParse::ReadMulti(TQ_List<Multi>& list, Int32& filled, const Content& content, bool withZ,
                        bool withM, Int32 recordIndex)
{
    Fit fit = Fits(content, 40);
    if (fit != Fit::Ok) return fit;
    const char* c = content.bytes;
    const Int32 numPoints = LittleInt32(c + 36);
    if (numPoints < 0) return Fit::Skip;
    MeasureParts measures;
    fit = LayMeasureParts(content, 40 + 16 * UInt64(numPoints), numPoints, withZ, withM, measures);
    if (fit != Fit::Ok) return fit;

    Multi* multi = Next(list, filled);
    if (multi == nullptr) return Fit::Skip;
    multi->box = BoxAt(c + 4);
    multi->numPoints = numPoints;
    multi->recordIndex = recordIndex;
    bool ok = TakeArray(multi->points, c + 40, numPoints) && PointsWithinBound(multi->points);
    if constexpr (requires { multi->zValues; }) {
        ok = ok &&
             TakeRange(multi->zMin, multi->zMax, multi->zValues, c + measures.zAt, numPoints) &&
             ValuesWithinBound(multi->zValues);
    }
    if constexpr (requires { multi->mValues; }) {
        if (measures.hasM)
            ok = ok &&
                 TakeRange(multi->mMin, multi->mMax, multi->mValues, c + measures.mAt, numPoints);
    }
    if (!ok) {
        multi->Clear();
        --filled;
        return Fit::Skip;
    }
    return Fit::Ok;
}

Fit ShpParse::ReadRecord(Int32 shapeType, const Content& content, Int32 recordIndex)
{
    const char* c = content.bytes;
    switch (shapeType) {
        case 1: {
            const Fit fit = Fits(content, 20);
            if (fit != Fit::Ok) return fit;
            if (!WithinSurveyBound(LittleDouble(c + 4)) || !WithinSurveyBound(LittleDouble(c + 12)))
                return Fit::Skip;
            // The two lists go in step; Trim cuts what one of them got alone.
            Int32 filled = used[0];
            Int32 recordsFilled = used[0];
            GISPoint* point = Next(data.pointList, filled);
            Int32* record = Next(data.pointRecords, recordsFilled);
            if (point == nullptr || record == nullptr) return Fit::Skip;
            used[0] = filled;
            point->x = LittleDouble(c + 4);
            point->y = LittleDouble(c + 12);
            *record = recordIndex;
            return Fit::Ok;
        }
        case 11:
        case 21: {
            const Fit fit = Fits(content, 28);
            if (fit != Fit::Ok) return fit;
            // A point no survey holds is a bad number, as in the other readers.
            if (!WithinSurveyBound(LittleDouble(c + 4)) ||
                !WithinSurveyBound(LittleDouble(c + 12)) ||
                (shapeType == 11 && !WithinSurveyBound(LittleDouble(c + 20))))
                return Fit::Skip;
            if (shapeType == 21) {
                GISPointM* point = Next(data.pointMList, used[8]);
                if (point == nullptr) return Fit::Skip;
                *point = {LittleDouble(c + 4), LittleDouble(c + 12), LittleDouble(c + 20),
                          recordIndex};
                return Fit::Ok;
            }
            // The measure is optional.
            const bool hasM = Fits(content, 36) != Fit::Skip;
            if (hasM && Fits(content, 36) == Fit::Truncated) return Fit::Truncated;
            GISPointZ* point = Next(data.pointZList, used[4]);
            if (point == nullptr) return Fit::Skip;
            *point = {LittleDouble(c + 4), LittleDouble(c + 12), LittleDouble(c + 20),
                      hasM ? LittleDouble(c + 28) : 0.0, recordIndex};
            return Fit::Ok;
        }
        case 3:
            return ReadPoly(data.polyLineList, used[1], content, false, false, false, recordIndex);
        case 5:
            return ReadPoly(data.polygonList, used[2], content, false, false, false, recordIndex);
        case 13:
            return ReadPoly(data.polyLineZList, used[5], content, true, true, false, recordIndex);
        case 15:
            return ReadPoly(data.polygonZList, used[6], content, true, true, false, recordIndex);
        case 23:
            return ReadPoly(data.polyLineMList, used[9], content, false, true, false, recordIndex);
        case 25:
            return ReadPoly(data.polygonMList, used[10], content, false, true, false, recordIndex);
        case 31:
            return ReadPoly(data.multiPatchList, used[12], content, true, true, true, recordIndex);
        case 8:
            return ReadMulti(data.multiPointList, used[3], content, false, false, recordIndex);
        case 18:
            return ReadMulti(data.multiPointZList, used[7], content, true, true, recordIndex);
        case 28:
            return ReadMulti(data.multiPointMList, used[11], content, false, true, recordIndex);
        default:
            return Fit::Skip;
    }
}

Fit ShpParse::ReadAt(UInt64 start, UInt64 declared, Int32 index)
{
    const UInt64 available = std::min(declared, data.fileSize - std::min(start, data.fileSize));
    const char* bytes = window.At(start, available, data.lastReadCount);
    if (bytes == nullptr || available < 4) return Fit::Truncated;
    const Int32 shapeType = LittleInt32(bytes);
    // The format holds one shape type a file, null shapes aside: a shape of
    // another type than the header's is damage. A header that names no type
    // the format defines gives nothing to compare with.
    const bool otherType = shapeType != 0 && shapeType != data.header.shapeType &&
                           TypeSlot(shapeType) >= 0 && TypeSlot(data.header.shapeType) >= 0;
    Fit fit = otherType ? Fit::Skip : Fit::Ok;
    if (shapeType == 0)
        ++data.nullShapes;
    else if (!otherType)
        fit = ReadRecord(shapeType, Content{bytes, declared, available}, index);
    if (fit == Fit::Skip) {
        ++data.skippedShapes;
        data.skippedRecords.Note(Int64(index) + 1, otherType ? ReaderText::ShpOtherType
                                                   : TypeSlot(shapeType) < 0
                                                       ? ReaderText::ShpUnknownType
                                                       : ReaderText::ShpUnfitRecord);
    }
    return fit;
}

void ShpParse::Cut(Int32 index, UInt64 position)
{
    if (data.cutRecord < 0) data.cutRecord = index;
    bool known = true;
    data.cutShapes += LostToTheEnd(position, known);
    if (!known) data.cutCountIsLeast = true;
}

bool ShpParse::HeaderAt(UInt64 position, bool strict, Int32& number, UInt64& declared)
{
    constexpr UInt64 kLeast = kRecordHeaderSize + 4;
    if (position > data.fileSize || data.fileSize - position < kLeast) return false;
    const char* h = window.At(position, kLeast, data.lastReadCount);
    if (h == nullptr) return false;
    number = BigInt32(h);
    const Int32 words = BigInt32(h + 4);
    if (words < 2) return false;
    declared = 2 * UInt64(words);
    if (declared > data.fileSize - position - kRecordHeaderSize) return false;
    if (!strict) return true;
    const Int32 type = LittleInt32(h + kRecordHeaderSize);
    if (type == 0) return true;
    const int slot = TypeSlot(type);
    return slot >= 0 && declared >= kLeastContent[slot];
}

bool ShpParse::Chains(UInt64 position, int links)
{
    for (int k = 0; k <= links; ++k) {
        if (position == data.fileSize) return k > 0;
        Int32 number = 0;
        UInt64 declared = 0;
        if (!HeaderAt(position, true, number, declared)) return false;
        position += kRecordHeaderSize + declared;
    }
    return true;
}

bool ShpParse::LengthOverruns(UInt64 position, UInt64 declared, UInt64& next)
{
    const UInt64 start = position + kRecordHeaderSize;
    const UInt64 available = std::min(declared, data.fileSize - start);
    const char* bytes = window.At(start, available, data.lastReadCount);
    UInt64 least = 0, most = 0;
    if (bytes == nullptr || available < 4 ||
        !ContentSizes(LittleInt32(bytes), bytes, available, least, most) || declared <= most)
        return false;
    for (const UInt64 size : {least, most}) {
        if (Chains(start + size, 2)) {
            next = start + size;
            return true;
        }
    }
    return false;
}

bool ShpParse::FindNextRecord(UInt64 from, UInt64& found, Int32& number, bool& counted)
{
    // Records numbered from 1 in their order tell by the number found how
    // many were lost before it; each of those took 12 bytes at least. Such
    // a header is taken when its successor's, or the file's end, lies where
    // its length says. Any header is taken, whatever its number, when its
    // length chains through the next two records or to the end.
    const Int64 before = Int64(data.recordCount);
    for (UInt64 at = from + 1; at < data.fileSize; ++at) {
        UInt64 declared = 0;
        if (!HeaderAt(at, true, number, declared)) continue;
        const bool inOrder = numbered && Int64(number) > before &&
                             Int64(number) - before - 1 <= Int64((at - from) / 12);
        if (inOrder) {
            const UInt64 next = at + kRecordHeaderSize + declared;
            bool followed = next == data.fileSize;
            if (!followed && data.fileSize - next >= kRecordHeaderSize) {
                const char* h = window.At(next, kRecordHeaderSize, data.lastReadCount);
                followed =
                    h != nullptr && Int64(BigInt32(h)) == Int64(number) + 1 && BigInt32(h + 4) >= 2;
            }
            if (followed) {
                found = at;
                counted = true;
                return true;
            }
        }
        if (Chains(at, 2)) {
            found = at;
            counted = false;
            return true;
        }
    }
    return false;
}

Int32 ShpParse::LostToTheEnd(UInt64 position, bool& known)
{
    known = true;
    const UInt64 claimed = 2 * UInt64(UInt32(data.header.fileLength));
    if (recordSize > 0 && claimed > position && (claimed - position) % UInt64(recordSize) == 0)
        return Int32(std::min<UInt64>((claimed - position) / UInt64(recordSize), INT32_MAX));
    // The record the file ends inside was the last the header counts.
    if (position < data.fileSize && data.fileSize - position >= kRecordHeaderSize) {
        const char* h = window.At(position, kRecordHeaderSize, data.lastReadCount);
        if (h != nullptr && BigInt32(h + 4) >= 2 &&
            position + kRecordHeaderSize + 2 * UInt64(BigInt32(h + 4)) == claimed)
            return 1;
    }
    known = false;
    return 1;
}

void ShpParse::Took(UInt64 recordBytes)
{
    if (recordSize == 0)
        recordSize = Int64(recordBytes);
    else if (recordSize != Int64(recordBytes))
        recordSize = -1;
}

bool ShpParse::Walk(UInt64 position, Int32& index, ProgressWindow& progress)
{
    // recordCount follows the records accounted for, so that the number in
    // a header found behind damage tells the loss.
    while (position < data.fileSize) {
        progress.Set(index + 1);
        data.position = position;
        data.recordCount = index;
        Int32 number = 0;
        UInt64 declared = 0;
        if (HeaderAt(position, false, number, declared)) {
            data.recordNumber = number;
            if (Int64(number) != Int64(index) + 1) numbered = false;
            data.contentLength = Int32(declared / 2);
            // A length that runs over whole records behind the shape is
            // damage: the record is left out and those records are read.
            UInt64 next = 0;
            if (LengthOverruns(position, declared, next)) {
                ++data.skippedShapes;
                data.skippedRecords.Note(Int64(index) + 1, ReaderText::ShpLengthOverruns);
                ++index;
                position = next;
                continue;
            }
            // Only a failing source ends a record the file holds.
            if (ReadAt(position + kRecordHeaderSize, declared, index) == Fit::Truncated) {
                const Int32 before = data.cutShapes;
                Cut(index, position);
                data.recordCount = index + (data.cutShapes - before);
                return false;
            }
            Took(kRecordHeaderSize + declared);
            ++index;
            position += kRecordHeaderSize + declared;
            continue;
        }
        UInt64 found = 0;
        bool counted = false;
        if (FindNextRecord(position, found, number, counted)) {
            if (!counted) {
                // No number tells the loss: equal records tell it by the
                // bytes passed over; otherwise the damaged record at least,
                // and the rows of the table are no longer known to be those
                // of the records behind.
                const UInt64 passed = found - position;
                const bool bySize = recordSize > 0 && passed % UInt64(recordSize) == 0;
                const Int32 lost =
                    bySize ? Int32(std::min<UInt64>(passed / UInt64(recordSize), INT32_MAX)) : 1;
                if (!bySize) {
                    data.skippedCountIsLeast = true;
                    data.passedBytes += passed;
                    if (data.rowsUnknownFrom < 0) data.rowsUnknownFrom = index + 1;
                }
                for (Int32 k = 0; k < lost; ++k) {
                    ++data.skippedShapes;
                    data.skippedRecords.Note(Int64(index) + 1, bySize
                                                                   ? ReaderText::ShpDamagedBySize
                                                                   : ReaderText::ShpDamagedUnknown);
                    ++index;
                }
                position = found;
                continue;
            }
            const Int32 lost = number - index - 1;
            if (lost == 0) data.skippedRecords.Note(Int64(index) + 1, ReaderText::ShpBytesBefore);
            for (Int32 k = 0; k < lost; ++k) {
                ++data.skippedShapes;
                data.skippedRecords.Note(Int64(index) + 1, ReaderText::ShpDamagedBySize);
                ++index;
            }
            position = found;
            continue;
        }
        // Nothing whole follows: the file ends inside this record, or damage
        // runs to its end.
        const char* h = data.fileSize - position >= kRecordHeaderSize
                            ? window.At(position, kRecordHeaderSize, data.lastReadCount)
                            : nullptr;
        // A length running past the end of a file as long as its header
        // says is damage too, not a cut.
        const UInt64 claimed = 2 * UInt64(UInt32(data.header.fileLength));
        data.cutByDamage = h != nullptr && (BigInt32(h + 4) < 2 || claimed == data.fileSize);
        const Int32 before = data.cutShapes;
        Cut(index, position);
        data.recordCount = index + (data.cutShapes - before);
        return false;
    }
    data.recordCount = index;
    // A file that ends between records, short of the length its header
    // gives, lost what followed.
    if (position == data.fileSize && 2 * UInt64(UInt32(data.header.fileLength)) > position) {
        data.cutAtRecordEnd = true;
        const Int32 before = data.cutShapes;
        Cut(index, position);
        data.recordCount = index + (data.cutShapes - before);
        return false;
    }
    return true;
}

ShpReadResult ShpParse::Run()
{
    if (!ReadHeader()) return ShpReadResult::Broken;
    Int32 perType[kTypeSlots] = {};
    CountRecords(perType);
    Reserve(perType);

    ProgressWindow progress;
    progress.LimitUpdates(kProgressSteps);
    progress.NextPhase(TQ_StrGeneral, TQ_GeneralReading, data.recordCount);
    Int32 index = 0;
    const bool whole = Walk(kHeaderSize, index, progress);
    progress.Close();
    Trim();
    // Damage from the first record to the end leaves no file to speak of.
    if (!whole && data.cutByDamage && index == 0) return ShpReadResult::Broken;
    return whole ? ShpReadResult::Ok : ShpReadResult::Truncated;
}

ShpReadResult ShpParse::RunIndexed(SurveyByteSource& indexSource, UInt64 indexSize)
{
    if (!ReadHeader()) return ShpReadResult::Broken;
    ByteWindow index(indexSource, indexSize);
    UInt32 indexRead = 0;
    // An index written for another file (its header's shape type and boxes
    // differ) leads nowhere: the file is read by its own lengths.
    {
        const char* own = window.At(0, kHeaderSize, data.lastReadCount);
        std::string mainHeader = own != nullptr ? std::string(own + 28, kHeaderSize - 28) : "";
        const char* other = index.At(0, kHeaderSize, indexRead);
        if (other == nullptr || mainHeader != std::string(other + 28, kHeaderSize - 28)) {
            data.usedIndex = false;
            return Run();
        }
    }
    const UInt64 entries = (indexSize - kHeaderSize) / kRecordHeaderSize;
    data.recordCount = Int32(std::min<UInt64>(entries, INT32_MAX));
    const Int32 listed = data.recordCount;
    // The offset and length of entry i, in bytes.
    const auto entry = [&](Int32 i, UInt64& offset, UInt64& length) {
        const char* e =
            index.At(kHeaderSize + kRecordHeaderSize * UInt64(i), kRecordHeaderSize, indexRead);
        if (e == nullptr) return false;
        offset = 2 * UInt64(UInt32(BigInt32(e)));
        length = 2 * UInt64(UInt32(BigInt32(e + 4)));
        return true;
    };

    Int32 perType[kTypeSlots] = {};
    for (Int32 i = 0; i < listed; ++i) {
        UInt64 offset = 0, length = 0;
        if (!entry(i, offset, length)) break;
        const char* type = window.At(offset + kRecordHeaderSize, 4, data.lastReadCount);
        if (type == nullptr) continue;
        const int slot = TypeSlot(LittleInt32(type));
        if (slot >= 0 && length >= kLeastContent[slot]) ++perType[slot];
    }
    Reserve(perType);

    ProgressWindow progress;
    progress.LimitUpdates(kProgressSteps);
    progress.NextPhase(TQ_StrGeneral, TQ_GeneralReading, data.recordCount);
    const UInt64 claimed = 2 * UInt64(UInt32(data.header.fileLength));
    // Where the record after the last one read starts when the records
    // follow each other.
    UInt64 expected = kHeaderSize;
    bool lastWhole = true;
    Int32 i = 0;
    for (; i < listed; ++i) {
        progress.Set(i + 1);
        UInt64 offset = 0, length = 0;
        if (!entry(i, offset, length)) offset = length = 0;
        Int32 number = 0;
        UInt64 declared = 0;
        bool whole = offset >= kHeaderSize && HeaderAt(offset, false, number, declared) &&
                     declared == length;
        // An entry that leads to no record while a whole one with its number
        // starts where the one before ended: the entry is damaged, not the
        // record.
        if (!whole && offset != expected && HeaderAt(expected, true, number, declared) &&
            Int64(number) == Int64(i) + 1) {
            offset = expected;
            length = declared;
            whole = true;
        }
        data.position = offset;
        lastWhole = whole;
        if (whole) {
            data.recordNumber = number;
            data.contentLength = Int32(length / 2);
            if (ReadAt(offset + kRecordHeaderSize, length, i) == Fit::Truncated) {
                ++data.cutShapes;
                if (data.cutRecord < 0) data.cutRecord = i;
            }
            Took(kRecordHeaderSize + length);
            expected = offset + kRecordHeaderSize + length;
            continue;
        }
        // A record the file's end cuts off, where the records before lead or
        // in a file shorter than its header says.
        const bool beyondEnd =
            offset >= data.fileSize || data.fileSize - offset < kRecordHeaderSize + length;
        if (beyondEnd && (offset == expected || claimed > data.fileSize)) {
            ++data.cutShapes;
            if (data.cutRecord < 0) data.cutRecord = i;
        } else {
            ++data.skippedShapes;
            data.skippedRecords.Note(Int64(i) + 1, ReaderText::ShpIndexMismatch);
        }
        if (offset >= kHeaderSize && offset < data.fileSize)
            expected = offset + kRecordHeaderSize + length;
    }
    // An index shorter than the file: the records behind the last one it
    // lists are read by their lengths.
    if (i == listed && lastWhole && expected < data.fileSize) {
        Int32 next = listed;
        Walk(expected, next, progress);
    }
    progress.Close();
    Trim();
    return data.cutShapes > 0 ? ShpReadResult::Truncated : ShpReadResult::Ok;
}

// Whether the index bytes are a shapefile index with at least one entry
// whose first record starts behind the main header.
bool UsableIndex(SurveyByteSource& index, UInt64& size)
{
    if (index.Size(size) != TQ_FileOk || size < kHeaderSize + kRecordHeaderSize) return false;
    char head[kHeaderSize + kRecordHeaderSize];
    UInt64 read = 0;
    if (index.Seek(0) != TQ_FileOk) return false;
    const Int32 code = index.Read(head, sizeof head, read);
    if ((code != TQ_FileOk && code != TQ_FileEndOfData) || read < sizeof head) return false;
    return BigInt32(head) == 9994 &&
           2 * UInt64(UInt32(BigInt32(head + kHeaderSize))) == kHeaderSize;
}

}  // namespace

ShpReadResult ShpFileData::ReadFrom(SurveyByteSource& source, SurveyByteSource* index)
{
    file = &source;
    cutShapes = 0;
    cutRecord = -1;
    cutByDamage = false;
    cutAtRecordEnd = false;
    cutCountIsLeast = false;
    skippedCountIsLeast = false;
    passedBytes = 0;
    rowsUnknownFrom = -1;
    UInt64 size = 0;
    UInt64 indexSize = 0;
    ShpReadResult result = ShpReadResult::Broken;
    usedIndex = index != nullptr && UsableIndex(*index, indexSize);
    if (source.Size(size) == TQ_FileOk) {
        fileSize = size;
        position = 0;
        result = usedIndex ? ShpParse(*this, source).RunIndexed(*index, indexSize)
                           : ShpParse(*this, source).Run();
    }
    file = nullptr;
    return result;
}

bool ShpFileData::Read()
{
    // The index beside the file, when there is one, finds each record on
    // its own, so a damaged record does not hide the ones after it.
    TQ_String indexPath = path;
    ReplaceFileExtension(indexPath, TQ_String("shx"));
    SurveyFileHolder* indexHolder = FileExists(indexPath) ? OpenFileObject(indexPath) : nullptr;
    const bool indexOpened = indexHolder != nullptr && OpenFile(indexHolder, 0) == TQ_FileOk;

    SurveyFileHolder* holder = OpenFileObject(path);
    ShpReadResult result = ShpReadResult::Broken;
    const bool opened = OpenFile(holder, 0) == TQ_FileOk;
    if (opened) {
        result = ReadFrom(*AsByteSource(holder), indexOpened ? AsByteSource(indexHolder) : nullptr);
        CloseFile(holder);
    }
    ReleaseFileObject(holder);
    if (indexOpened) CloseFile(indexHolder);
    if (indexHolder != nullptr) ReleaseFileObject(indexHolder);
    if (result == ShpReadResult::Broken) {
        ReportPlace(
            path, PlaceUnit::Record, 0,
            ReaderTextOf(opened ? ReaderText::ShpHeaderUnreadable : ReaderText::ShpCannotOpen));
        ShowErrorAlert(TQ_ErrReadingFile);
        return false;
    }
    if (indexOpened && !usedIndex) {
        ReportPlace(indexPath, PlaceUnit::Record, 0, ReaderTextOf(ReaderText::ShpNotTheIndex));
    }
    ReportLeftOut(path, PlaceUnit::Record, skippedRecords);
    if (skippedCountIsLeast)
        ReportPlace(path, PlaceUnit::Record, Int64(rowsUnknownFrom),
                    ReaderTextOf(ReaderText::ShpDamagePassed, {std::to_string(passedBytes)}));
    // What the header's file length shows missing.
    const UInt64 claimed = 2 * UInt64(UInt32(header.fileLength));
    const UInt64 missing = claimed > fileSize ? claimed - fileSize : 0;
    if (cutRecord >= 0) {
        // Each cause with the count alone, or with the bytes missing too.
        const bool bytesMissing = cutCountIsLeast && missing > 0;
        const ReaderText cause =
            cutByDamage
                ? (bytesMissing ? ReaderText::ShpCutByDamageBytes : ReaderText::ShpCutByDamage)
            : cutAtRecordEnd
                ? (bytesMissing ? ReaderText::ShpCutAtRecordEndBytes
                                : ReaderText::ShpCutAtRecordEnd)
                : (bytesMissing ? ReaderText::ShpCutInsideBytes : ReaderText::ShpCutInside);
        const ReaderText counted =
            cutCountIsLeast
                ? (cutShapes == 1 ? ReaderText::ShpCutAtLeastRecord
                                  : ReaderText::ShpCutAtLeastRecords)
                : (cutShapes == 1 ? ReaderText::ShpCutRecord : ReaderText::ShpCutRecords);
        const std::string count = ReaderTextOf(counted, {std::to_string(cutShapes)});
        ReportPlace(path, PlaceUnit::Record, Int64(cutRecord) + 1,
                    ReaderTextOf(cause, {count, std::to_string(missing), std::to_string(claimed)}));
    }
    const Int64 lost = Int64(skippedShapes) + cutShapes;
    if (!skippedCountIsLeast && !cutCountIsLeast) {
        ShowLeftOutCount(kTextShapesLeftOut, lost);
        return true;
    }
    // A count that is a floor says so, with the bytes that tell the rest.
    TQ_String small;
    if (cutCountIsLeast && missing > 0) {
        const std::string text = LocalizedText(TQ_StrGeneral, kTextBytesMissing,
                                               {std::to_string(missing), std::to_string(claimed)});
        small = TQ_String(text.c_str(), TQ_Enc_Utf8);
    }
    ShowLeftOutCount(kTextShapesLeftOutAtLeast, lost, small);
    return true;
}

void ShpFileData::Clear()
{
    fileSize = 0;
    position = 0;
    header = ShpFileHeader();
    lastReadCount = 0;
    recordCount = 0;
    recordNumber = 0;
    contentLength = 0;
    pointList.Clear();
    pointRecords.Clear();
    polyLineList.Clear();
    polygonList.Clear();
    multiPointList.Clear();
    pointZList.Clear();
    polyLineZList.Clear();
    polygonZList.Clear();
    multiPointZList.Clear();
    pointMList.Clear();
    polyLineMList.Clear();
    polygonMList.Clear();
    multiPointMList.Clear();
    multiPatchList.Clear();
    skippedShapes = 0;
    nullShapes = 0;
    cutShapes = 0;
    cutRecord = -1;
    cutByDamage = false;
    cutAtRecordEnd = false;
    cutCountIsLeast = false;
    skippedCountIsLeast = false;
    passedBytes = 0;
    rowsUnknownFrom = -1;
    skippedRecords = LeftOutPlaces();
    usedIndex = false;
}
