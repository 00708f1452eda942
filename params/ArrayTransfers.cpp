/*
 * Moves lists of points, numbers, texts and colours between memory and the array parameters of an
 * element view. Points cross as flat doubles with a row and a column count, so reading converts
 * after the view's accessor and writing converts before it. Contours of differing lengths are
 * stored as a padded rectangle plus an array of counts, which separates real points from padding
 * on the way back. Mode 0 reads and mode 1 writes; how another mode is treated differs between the
 * functions. TransferPaintArrays sits on top, splitting paint areas into parallel lists and
 * joining them again.
 */
#include "params/ArrayTransfers.h"

#include <cstring>

#include "foundation/CoordLists.h"

namespace {

// Parameter indices.
constexpr Int32 kObstacleCounts = 13;       // "nodi_ostacoli"
constexpr Int32 kObstaclePoints = 14;       // "ostacolo"
constexpr Int32 kCutCounts = 15;            // "cuts_enne"
constexpr Int32 kCutPoints = 16;            // "cuts_node"
constexpr Int32 kLeftPerimeter = 21;        // "perimetro_base_SX"
constexpr Int32 kRightPerimeter = 22;       // "perimetro_base_DX"
constexpr Int32 kBasePerimeter = 27;        // "perimetro_base"
constexpr Int32 kCurbNodes = 39;            // "et_curb_node"
constexpr Int32 kBasinPerimeter = 43;       // "perimetro_base" of the basin
constexpr Int32 kRoadLeft = 47;             // "road_SX"
constexpr Int32 kRoadRight = 48;            // "road_DX"
constexpr Int32 kRailwayOriginal = 49;      // "IDoriginal"
// The same number recurs for other views: 47 is also the left road edge and the paint fill pens.
// An index means something only together with the view it is used on, so these constants cannot be
// swapped between views.
constexpr Int32 kObstacleOriginal = 47;     // "originale"
constexpr Int32 kPaintCounts = 43;          // "nodes"
constexpr Int32 kPaintPoints = 44;          // "coordinates"
constexpr Int32 kPaintMaterials = 45;       // "mat"
constexpr Int32 kPaintFills = 46;           // "retino"
constexpr Int32 kPaintFillPens = 47;        // "penna_retino"
constexpr Int32 kPaintBackgroundPens = 48;  // "sfondo_retino"
constexpr Int32 kPaintPens = 49;            // "penna"
constexpr Int32 kPaintOrigin = 51;          // "origine"
constexpr Int32 kPaintLevels = 53;          // "dislivello"
constexpr Int32 kMarkerLevels = 8;          // "livello"
constexpr Int32 kMarkerPointRef = 21;       // "point_ref"
constexpr Int32 kPointMarkerCoords = 7;     // "coordinates"
constexpr Int32 kPointMarkerCodes = 8;      // "codice"
constexpr Int32 kPointMarkerComments = 9;   // "commenti"
constexpr Int32 kSlopeRangeMask = 3;        // "XYZ_mask"
constexpr Int32 kSlopeRangeIndices = 4;     // "indici"
constexpr Int32 kSlopeRangeSlopes = 5;      // "slopes"
constexpr Int32 kContourColours = 55;       // "rgb_colore"
constexpr Int32 kVolumeQuantities = 68;     // "quantita"
constexpr Int32 kVolumeNames = 69;          // "identificatori"
constexpr Int32 kDepthColours = 43;         // "show_depth_RGB"

// These match modes 0 and 1 in value, which TransferColumn and TransferMarkerLevels rely on when
// they cast the mode straight to the accessor's flag.
constexpr UInt16 kRead = 0;
constexpr UInt16 kWrite = 1;

// Grows the list by count zeroed elements; the first new index, or -1.
template <typename T>
Int32 Grow(TQ_List<T>& list, Int64 count)
{
    // The count arrives as 64 bits so that callers can multiply sizes without wrapping, and the
    // sum is checked before it is narrowed. A list of 2 grown by 6 returns 2 and then holds 8
    // elements.
    const Int32 first = list.Count();
    if (count < 0 || Int64(first) + count > INT32_MAX) return -1;
    if (!list.Resize(first + Int32(count), true)) return -1;
    return first;
}

bool Coord3DsToDoubles(const TQ_List<API_Coord3D>& coords, TQ_List<double>& out)
{
    // Appends behind whatever out already holds. Two points add 6 doubles, the second point at
    // offsets 3 to 5 from at.
    const Int32 at = Grow(out, Int64(coords.Count()) * 3);
    if (at < 0) return false;
    for (Int32 i = 0; i < coords.Count(); ++i) {
        out[at + 3 * i] = coords[i].x;
        out[at + 3 * i + 1] = coords[i].y;
        out[at + 3 * i + 2] = coords[i].z;
    }
    return true;
}

bool DoublesToCoord3Ds(const TQ_List<double>& values, TQ_List<API_Coord3D>& out)
{
    // The division drops an incomplete record at the end: 7 values give 2 points and the seventh
    // is ignored.
    const Int32 n = values.Count() / 3;
    const Int32 at = Grow(out, n);
    if (at < 0) return false;
    for (Int32 i = 0; i < n; ++i)
        out[at + i] = API_Coord3D{values[3 * i], values[3 * i + 1], values[3 * i + 2]};
    return true;
}

// The common shape: mode 0 reads the array and appends the records it holds,
// mode 1 writes the list as one record per row, other modes do nothing.
template <typename Coord, typename ToDoubles, typename FromDoubles>
bool TransferCoordList(BaseLP& view, Int32 index, TQ_List<Coord>& coords, Int32 columns, Int16 mode,
                       ToDoubles toDoubles, FromDoubles fromDoubles)
{
    TQ_List<double> values;
    if (mode == 0) {
        // The accessor needs variables for the dimensions, but they are not used afterwards: the
        // converter cuts the flat values into records by its own fixed size. The columns parameter
        // matters for writing only.
        Int32 rows = 0;
        Int32 readColumns = 0;
        if (!view.AccessDoubleArray(values, rows, readColumns, index, kRead)) return false;
        return fromDoubles(values, coords);
    }
    if (mode == 1) {
        // One row per record, so columns has to equal the number of doubles the converter emits
        // for each one; otherwise rows times columns would not describe the values handed over.
        Int32 rows = coords.Count();
        if (!toDoubles(coords, values)) return false;
        return view.AccessDoubleArray(values, rows, columns, index, kWrite);
    }
    return true;
}

bool TransferCoord3Ds(BaseLP& view, Int32 index, TQ_List<API_Coord3D>& coords, Int16 mode)
{
    return TransferCoordList(view, index, coords, 3, mode, Coord3DsToDoubles, DoublesToCoord3Ds);
}

bool TransferCoordLongs(BaseLP& view, Int32 index, TQ_List<TQ_CoordLong>& coords, Int16 mode)
{
    // The lambdas fix the extra flag of the converters, so that both directions use the same
    // three-column layout.
    return TransferCoordList(
        view, index, coords, 3, mode,
        [](const TQ_List<TQ_CoordLong>& in, TQ_List<double>& out) {
            return CoordLongsToDoubles(in, out, true);
        },
        [](const TQ_List<double>& in, TQ_List<TQ_CoordLong>& out) {
            return DoublesToCoordLongs(in, out, true);
        });
}

bool TransferCoord3DLongs(BaseLP& view, Int32 index, TQ_List<TQ_Coord3DLong>& coords, Int16 mode)
{
    // Four columns here, one more than for the other point lists, with both converter flags set
    // the same way for reading and writing.
    return TransferCoordList(
        view, index, coords, 4, mode,
        [](const TQ_List<TQ_Coord3DLong>& in, TQ_List<double>& out) {
            return Coord3DLongsToDoubles(in, out, true, true);
        },
        [](const TQ_List<double>& in, TQ_List<TQ_Coord3DLong>& out) {
            return DoublesToCoord3DLongs(in, out, true, true);
        });
}

bool TransferPoint(BaseLP& view, Int32 index, API_Coord& point, Int16 mode)
{
    TQ_List<double> values;
    // One row of two columns is what a write stores. A read passes the same variables but
    // afterwards checks the number of values alone, so further values are ignored and a shorter
    // array fails with the point unchanged.
    Int32 rows = 1;
    Int32 columns = 2;
    if (mode == 0) {
        if (!view.AccessDoubleArray(values, rows, columns, index, kRead)) return false;
        if (values.Count() < 2) return false;
        point = API_Coord{values[0], values[1]};
        return true;
    }
    if (mode == 1) {
        // Position -1 appends, which puts x before y, the order the read expects.
        if (!values.Insert(point.x, -1) || !values.Insert(point.y, -1)) return false;
        return view.AccessDoubleArray(values, rows, columns, index, kWrite);
    }
    return true;
}

template <typename T>
using ArrayAccessor = bool (BaseLP::*)(TQ_List<T>&, Int32&, Int32&, Int32, UInt16);

// One column of values through the view's array accessor. Reading drops
// the dimensions.
template <typename T>
bool TransferColumn(BaseLP& view, ArrayAccessor<T> access, Int32 index, TQ_List<T>& values,
                    Int16 mode)
{
    // A write describes the list as one value per row, so 5 values go out as 5 rows by 1 column. A
    // read starts from 0 by 0 and leaves the list to the accessor.
    Int32 rows = values.Count();
    Int32 columns = 1;
    if (mode == 0) {
        rows = 0;
        columns = 0;
    }
    // The mode is passed on unfiltered, so a value other than 0 or 1 would reach the accessor.
    // Callers that promise to ignore such modes have to return before coming here.
    return (view.*access)(values, rows, columns, index, static_cast<UInt16>(mode));
}

bool TransferColours(BaseLP& view, Int32 index, ColourTriple* colours[4], Int16 mode)
{
    TQ_List<double> values;
    Int32 rows = 4;
    Int32 columns = 3;
    if (mode == 0) {
        if (!view.AccessDoubleArray(values, rows, columns, index, kRead)) return false;
        // All 12 values must be present before the first colour is assigned, so a short array
        // leaves the four colours as they were. Colour k starts at 3 * k: the third one takes
        // values 6, 7 and 8.
        if (values.Count() < 12) return false;
        for (Int32 k = 0; k < 4; ++k)
            *colours[k] = ColourTriple{values[3 * k], values[3 * k + 1], values[3 * k + 2]};
        return true;
    }
    if (mode == 1) {
        if (Grow(values, 12) < 0) return false;
        for (Int32 k = 0; k < 4; ++k) {
            values[3 * k] = colours[k]->red;
            values[3 * k + 1] = colours[k]->green;
            values[3 * k + 2] = colours[k]->blue;
        }
        return view.AccessDoubleArray(values, rows, columns, index, kWrite);
    }
    return true;
}

// The counts of a node write: every count non-negative and all of them
// together the points given. The largest count goes to longest.
bool CountsMatchPoints(const TQ_List<Int32>& counts, Int32 pointCount, Int32& longest)
{
    // The sum is kept in 64 bits so that large counts cannot wrap round to a matching total.
    // Counts 3, 0 and 2 with 5 points pass and give longest 3; no counts with no points also pass,
    // with longest 0. PaddedContours depends on this check, because it reads the points without
    // testing their number.
    Int64 total = 0;
    longest = 0;
    for (Int32 i = 0; i < counts.Count(); ++i) {
        if (counts[i] < 0) return false;
        total += counts[i];
        if (counts[i] > longest) longest = counts[i];
    }
    return total == pointCount;
}

Int32 Clamp(Int32 value, Int32 low, Int32 high)
{
    return value < low ? low : (value > high ? high : value);
}

TQ_CoordLong PointAt(const TQ_List<double>& values, Int64 first)
{
    // A record that does not lie wholly within the values reads as a zero point. With 12 values
    // the last valid start is 9, as 9 + 3 = 12. The offset is 64 bits wide because callers build
    // it from a row times the column count.
    if (first < 0 || first + 3 > values.Count()) return TQ_CoordLong{0.0, 0.0, 0};
    const Int32 at = Int32(first);
    return TQ_CoordLong{values[at], values[at + 1], ParamTruncateToInt32(values[at + 2])};
}

// Flattens contours of the given counts, each padded with zero points up to
// width, into values: one contour after another.
bool PaddedContours(const TQ_List<Int32>& counts, const TQ_List<TQ_CoordLong>& points, Int32 width,
                    TQ_List<double>& values)
{
    // Grow zeroes the new elements, which is what makes the padding; the loops below write real
    // points alone. Each count must be no greater than width, or a contour would run into the next
    // one's row.
    const Int32 at = Grow(values, Int64(counts.Count()) * width * 3);
    if (at < 0) return false;
    Int32 next = 0;
    for (Int32 i = 0; i < counts.Count(); ++i) {
        for (Int32 p = 0; p < counts[i]; ++p, ++next) {
            // For counts 2 and 1 with width 2, the second contour starts at (1 * 2 + 0) * 3 = 6,
            // and cells 9 to 11 stay zero as its padding. The index next runs on across contours,
            // since the points are stored without gaps.
            const Int32 cell = at + (i * width + p) * 3;
            values[cell] = points[next].x;
            values[cell + 1] = points[next].y;
            values[cell + 2] = double(points[next].tag);
        }
    }
    return true;
}

// Row j of a contour-per-column layout holds point j of every contour.
bool Transpose(const TQ_List<double>& contourRows, Int32 contours, Int32 width,
               TQ_List<double>& values)
{
    // Expects exactly contours * width * 3 values, as PaddedContours makes them. Triples move as a
    // unit: with 2 contours of width 3, the first point of the second contour goes from (1 * 3 +
    // 0) * 3 = 9 to (0 * 2 + 1) * 3 = 3.
    const Int32 at = Grow(values, contourRows.Count());
    if (at < 0) return false;
    for (Int32 i = 0; i < contours; ++i)
        for (Int32 j = 0; j < width; ++j)
            for (Int32 v = 0; v < 3; ++v)
                values[at + (j * contours + i) * 3 + v] = contourRows[(i * width + j) * 3 + v];
    return true;
}

bool AppendText(TQ_List<TQ_String>& texts, const TQ_String& text)
{
    if (!texts.Insert(text, -1)) return false;
    // The stored copy is tested, not the argument, because an insertion can succeed while the copy
    // of the text comes out null. A null argument fails too, so callers put an empty text in its
    // place first.
    return !texts[texts.Count() - 1].IsNull();
}

// The code as system ANSI, cut to the record's 15 characters.
bool CodeFromText(const TQ_String& text, char (&code)[16])
{
    // Zeroing all 16 bytes first supplies the terminator, so the copy below needs none of its own,
    // and a null or empty text simply leaves an empty code.
    std::memset(code, 0, sizeof code);
    if (text.IsNull() || text.Length() == 0) return true;
    TQ_ByteText bytes = text.ToBytes(TQ_Enc_Ansi);
    if (bytes.bytes == nullptr) return false;
    // The length ends at the first zero byte or at the count, whichever comes first. A 20-byte
    // text is cut to 15, leaving code[15] as the terminating zero.
    const size_t length = strnlen(bytes.bytes, bytes.count);
    std::memcpy(code, bytes.bytes, length < sizeof code - 1 ? length : sizeof code - 1);
    // The converted bytes belong to this function and are released here; the one return before
    // this, after the conversion, is the case where there are none.
    GS_MemoryManager_Free(bytes.bytes);
    return true;
}

}  // namespace

bool TransferPointMarkerCoords(MarkerPtLP& view, TQ_List<API_Coord3D>& coords, Int16 mode)
{
    return TransferCoord3Ds(view, kPointMarkerCoords, coords, mode);
}

bool TransferRoadLeftEdge(BaseIDLP& view, TQ_List<API_Coord3D>& coords, Int16 mode)
{
    return TransferCoord3Ds(view, kRoadLeft, coords, mode);
}

bool TransferRoadRightEdge(BaseIDLP& view, TQ_List<API_Coord3D>& coords, Int16 mode)
{
    return TransferCoord3Ds(view, kRoadRight, coords, mode);
}

bool TransferObstacleOriginal(ObstacleLP& view, TQ_List<TQ_CoordLong>& coords, Int16 mode)
{
    return TransferCoordLongs(view, kObstacleOriginal, coords, mode);
}

bool TransferBasinArray(BasinLP& view, TQ_List<TQ_CoordLong>& coords, Int16 mode)
{
    return TransferCoordLongs(view, kBasinPerimeter, coords, mode);
}

bool TransferCurbNodes(BaseIDLP& view, TQ_List<TQ_Coord3DLong>& coords, Int16 mode)
{
    return TransferCoord3DLongs(view, kCurbNodes, coords, mode);
}

bool TransferBasePerimeter(BaseIDLP& view, TQ_List<TQ_Coord3DLong>& coords, Int16 mode)
{
    return TransferCoord3DLongs(view, kBasePerimeter, coords, mode);
}

bool TransferRightPerimeter(BaseIDLP& view, TQ_List<TQ_Coord3DLong>& coords, Int16 mode)
{
    return TransferCoord3DLongs(view, kRightPerimeter, coords, mode);
}

bool TransferLeftPerimeter(BaseIDLP& view, TQ_List<TQ_Coord3DLong>& coords, Int16 mode)
{
    return TransferCoord3DLongs(view, kLeftPerimeter, coords, mode);
}

bool TransferPaintOrigin(PaintLP& view, API_Coord& point, Int16 mode)
{
    return TransferPoint(view, kPaintOrigin, point, mode);
}

bool TransferMarkerPointRef(MarkerLP& view, API_Coord& point, Int16 mode)
{
    return TransferPoint(view, kMarkerPointRef, point, mode);
}

bool TransferPaintMaterials(PaintLP& view, TQ_List<Int16>& values, Int16 mode)
{
    return TransferColumn(view, &BaseLP::AccessShortArray, kPaintMaterials, values, mode);
}

bool TransferPaintFills(PaintLP& view, TQ_List<Int32>& values, Int16 mode)
{
    return TransferColumn(view, &BaseLP::AccessIntArray, kPaintFills, values, mode);
}

bool TransferPaintFillPens(PaintLP& view, TQ_List<Int16>& values, Int16 mode)
{
    return TransferColumn(view, &BaseLP::AccessShortArray, kPaintFillPens, values, mode);
}

bool TransferPaintFillBackgroundPens(PaintLP& view, TQ_List<Int16>& values, Int16 mode)
{
    return TransferColumn(view, &BaseLP::AccessShortArray, kPaintBackgroundPens, values, mode);
}

bool TransferPaintPens(PaintLP& view, TQ_List<Int16>& values, Int16 mode)
{
    return TransferColumn(view, &BaseLP::AccessShortArray, kPaintPens, values, mode);
}

bool TransferPaintLevelDifferences(PaintLP& view, TQ_List<double>& values, Int16 mode)
{
    return TransferColumn(view, &BaseLP::AccessDoubleArray, kPaintLevels, values, mode);
}

bool TransferPointMarkerCodes(MarkerPtLP& view, TQ_List<TQ_String>& values, Int16 mode)
{
    // Other modes stop here because TransferColumn would hand them on to the accessor.
    if (mode != 0 && mode != 1) return true;
    return TransferColumn(view, &BaseLP::AccessStringArray, kPointMarkerCodes, values, mode);
}

bool TransferPointMarkerComments(MarkerPtLP& view, TQ_List<TQ_String>& values, Int16 mode)
{
    if (mode != 0 && mode != 1) return true;
    return TransferColumn(view, &BaseLP::AccessStringArray, kPointMarkerComments, values, mode);
}

bool TransferSlopeRangeIndices(SlopeRangeLP& view, TQ_List<Int32>& values)
{
    // The mode is fixed at 1: the slope range lists are only written from here, never read back.
    return TransferColumn(view, &BaseLP::AccessLongArray, kSlopeRangeIndices, values, 1);
}

bool TransferSlopeRangeSlopes(SlopeRangeLP& view, TQ_List<double>& values)
{
    return TransferColumn(view, &BaseLP::AccessDoubleArray, kSlopeRangeSlopes, values, 1);
}

bool TransferMarkerLevels(MarkerLP& view, TQ_List<double>& values, Int32& rows, Int32& columns,
                          Int16 mode)
{
    // The dimensions belong to the caller in both directions, since the levels need not form a
    // single column. Other modes leave them and the list untouched.
    if (mode != 0 && mode != 1) return true;
    return view.AccessDoubleArray(values, rows, columns, kMarkerLevels, static_cast<UInt16>(mode));
}

bool Poly3DListToRowArray(const TQ_List<TQ_Poly3D>& polylines, Int32 rowCount, TQ_List<double>& out)
{
    const Int32 lines = polylines.Count();
    // Nothing to lay out counts as success and leaves out unchanged.
    if (lines == 0 || rowCount <= 0) return true;
    const Int32 at = Grow(out, Int64(rowCount) * lines * 3);
    if (at < 0) return false;
    Int32 cell = at;
    for (Int32 j = 0; j < rowCount; ++j) {
        for (Int32 k = 0; k < lines; ++k) {
            const TQ_Poly3D& line = polylines[k];
            // Row j holds point j of each polyline, and one that has ended contributes zeros.
            // Polylines of 3 and 1 points with a rowCount of 3 give 18 values, where rows 1 and 2
            // end in a zero point. Points beyond rowCount are left out.
            const API_Coord3D point = j < line.Count() ? line[j] : API_Coord3D{0.0, 0.0, 0.0};
            out[cell++] = point.x;
            out[cell++] = point.y;
            out[cell++] = point.z;
        }
    }
    return true;
}

bool TransferSlopeRangeMask(SlopeRangeLP& view, TQ_List<TQ_Poly3D>& polylines)
{
    Int32 rows = 0;
    // The longest polyline sets the number of rows, so none is cut and the shorter ones are
    // padded.
    for (Int32 k = 0; k < polylines.Count(); ++k)
        if (polylines[k].Count() > rows) rows = polylines[k].Count();
    // Multiplied in 64 bits and tested before narrowing, since three columns per polyline could
    // exceed what the accessor's 32-bit count can hold.
    Int64 columns = Int64(polylines.Count()) * 3;
    if (columns > INT32_MAX) return false;
    Int32 columnCount = Int32(columns);
    TQ_List<double> values;
    if (!Poly3DListToRowArray(polylines, rows, values)) return false;
    return view.AccessDoubleArray(values, rows, columnCount, kSlopeRangeMask, kWrite);
}

bool TransferCutNodes(BaseIDLP& view, const TQ_List<TQ_CoordLong>& first,
                      const TQ_List<TQ_CoordLong>& second)
{
    TQ_List<Int32> counts;
    // The two lengths go out as one row of two. They are needed because the point array pads the
    // shorter list and does not show where it ends.
    if (!counts.Insert(first.Count(), -1) || !counts.Insert(second.Count(), -1)) return false;
    Int32 countRows = 1;
    Int32 countColumns = 2;
    if (!view.AccessLongArray(counts, countRows, countColumns, kCutCounts, kWrite)) return false;

    Int32 rows = first.Count() > second.Count() ? first.Count() : second.Count();
    const TQ_CoordLong zero{0.0, 0.0, 0};
    TQ_List<TQ_CoordLong> pairs;
    if (Grow(pairs, Int64(rows) * 2) < 0) return false;
    // Interleaving the lists makes each pair one row of six doubles, the first list's point in
    // columns 0 to 2 and the second's in 3 to 5. Lists of 3 and 1 points give 3 rows, the last two
    // with zeros in their right half.
    for (Int32 i = 0; i < rows; ++i) {
        pairs[2 * i] = i < first.Count() ? first[i] : zero;
        pairs[2 * i + 1] = i < second.Count() ? second[i] : zero;
    }
    TQ_List<double> values;
    if (!CoordLongsToDoubles(pairs, values, true)) return false;
    Int32 columns = 6;
    return view.AccessDoubleArray(values, rows, columns, kCutPoints, kWrite);
}

bool TransferPaintNodes(PaintLP& view, TQ_List<Int32>& counts, TQ_List<TQ_CoordLong>& points,
                        Int16 mode)
{
    // Any mode but 0 writes here, unlike TransferObstacleNodes, where any mode but 1 reads.
    if (mode != 0) {
        Int32 longest = 0;
        // Checked before the first array is written, so inconsistent lists leave the view as it
        // was.
        if (!CountsMatchPoints(counts, points.Count(), longest)) return false;
        Int32 rows = counts.Count();
        Int32 one = 1;
        if (!view.AccessLongArray(counts, rows, one, kPaintCounts, kWrite)) return false;
        // A contour row is never narrower than one point, so that contours
        // without points keep their rows.
        const Int32 width = longest > 0 ? longest : 1;
        TQ_List<double> values;
        if (!PaddedContours(counts, points, width, values)) return false;
        // Set again because the accessor above took rows by reference.
        rows = counts.Count();
        Int32 columns = width * 3;
        return view.AccessDoubleArray(values, rows, columns, kPaintPoints, kWrite);
    }

    // The stored counts go to a list of their own, since counts is to receive the clamped values.
    // It is appended to while points is cleared, so a reading caller should pass it in empty for
    // the two to correspond.
    TQ_List<Int32> stored;
    Int32 rows = 0;
    Int32 columns = 0;
    if (!view.AccessLongArray(stored, rows, columns, kPaintCounts, kRead)) return false;
    TQ_List<double> values;
    if (!view.AccessDoubleArray(values, rows, columns, kPaintPoints, kRead)) return false;
    // Every contour has its row; a count is cut to the points a row holds.
    if (rows != stored.Count() || columns < 0) return false;
    const Int32 width = columns / 3;
    points.Clear();
    for (Int32 i = 0; i < stored.Count(); ++i) {
        // With 9 columns a row holds 3 points, so a stored count of 5 becomes 3 and a negative one
        // becomes 0. The clamped value is also what is returned, which keeps the counts in step
        // with the points.
        const Int32 count = Clamp(stored[i], 0, width);
        // Rows are stepped by the stored column count: with 9 columns, point 1 of contour 2 starts
        // at 2 * 9 + 1 * 3 = 21.
        for (Int32 p = 0; p < count; ++p)
            if (!points.Insert(PointAt(values, Int64(i) * columns + Int64(p) * 3), -1))
                return false;
        if (!counts.Insert(count, -1)) return false;
    }
    return true;
}

bool TransferObstacleNodes(BaseIDLP& view, TQ_List<Int32>& counts, TQ_List<TQ_CoordLong>& points,
                           Int16 mode)
{
    // Stores contours side by side, one group of three columns each, where the paint nodes use one
    // row each. Modes other than 1 fall through to the read below.
    if (mode == 1) {
        Int32 longest = 0;
        if (!CountsMatchPoints(counts, points.Count(), longest)) return false;
        Int32 contours = counts.Count();
        Int32 one = 1;
        if (!view.AccessLongArray(counts, contours, one, kObstacleCounts, kWrite)) return false;
        const Int32 width = longest > 0 ? longest : 1;
        TQ_List<double> contourRows;
        TQ_List<double> values;
        // Padded contour by contour first, then turned, so that row j ends up with point j of each
        // contour. Counts 4 and 3 give 4 rows by 6 columns, the last row ending in a zero point.
        if (!PaddedContours(counts, points, width, contourRows) ||
            !Transpose(contourRows, counts.Count(), width, values))
            return false;
        Int32 rows = width;
        Int32 columns = counts.Count() * 3;
        return view.AccessDoubleArray(values, rows, columns, kObstaclePoints, kWrite);
    }

    TQ_List<Int32> stored;
    Int32 rows = 0;
    Int32 columns = 0;
    if (!view.AccessLongArray(stored, rows, columns, kObstacleCounts, kRead)) return false;
    // What a write of no contours leaves.
    if (stored.Count() == 1 && stored[0] == 0) return true;
    TQ_List<double> values;
    if (!view.AccessDoubleArray(values, rows, columns, kObstaclePoints, kRead)) return false;
    // One column of points per contour; a count is cut to the rows.
    const Int32 contours = stored.Count();
    // Here the columns identify the contours, so their number has to fit exactly; with any other
    // width the offsets below would pick up another contour's values.
    if (Int64(columns) != Int64(contours) * 3 || rows < 0) return false;
    for (Int32 i = 0; i < contours; ++i) {
        const Int32 count = Clamp(stored[i], 0, rows);
        // Walks down one contour's columns, which restores the contour-by-contour order of points:
        // with 6 columns, point 2 of contour 1 starts at 2 * 6 + 1 * 3 = 15. Neither output list
        // is cleared, so results are appended.
        for (Int32 j = 0; j < count; ++j)
            if (!points.Insert(PointAt(values, Int64(j) * columns + Int64(i) * 3), -1))
                return false;
        if (!counts.Insert(count, -1)) return false;
    }
    return true;
}

bool TransferVolumeLists(ContourLineLP& view, TQ_List<CalculationVolume>& volumes, Int16 mode)
{
    TQ_List<double> quantities;
    TQ_List<TQ_String> texts;
    if (mode == 1) {
        const Int32 n = volumes.Count();
        for (Int32 k = 0; k < n; ++k) {
            const CalculationVolume& volume = volumes[k];
            // The length is bounded by the array's size, so a code that fills it without a
            // terminating zero is still read within its bounds.
            const TQ_String code(volume.code, UInt32(strnlen(volume.code, sizeof volume.code)),
                                 TQ_Enc_Ansi);
            // A null name is replaced because AppendText rejects null texts and would fail the
            // whole write.
            const TQ_String name = volume.name.IsNull() ? TQ_String("") : volume.name;
            if (!quantities.Insert(volume.first, -1) || !quantities.Insert(volume.second, -1) ||
                !AppendText(texts, name) ||
                !AppendText(texts, code.IsNull() ? TQ_String("") : code))
                return false;
        }
        // An empty list still writes one row, of two zeros and two empty texts. The read below
        // does not treat that row specially and turns it into a volume like any other.
        if (n == 0) {
            const TQ_String empty("");
            if (!quantities.Insert(0.0, -1) || !quantities.Insert(0.0, -1) ||
                !AppendText(texts, empty) || !AppendText(texts, empty))
                return false;
        }
        Int32 rows = n > 0 ? n : 1;
        Int32 columns = 2;
        if (!view.AccessDoubleArray(quantities, rows, columns, kVolumeQuantities, kWrite))
            return false;
        return view.AccessStringArray(texts, rows, columns, kVolumeNames, kWrite);
    }
    if (mode != 0) return true;

    // Cleared before anything is read, so a failure leaves the list empty or with the volumes
    // converted so far, and callers should use it only on success.
    volumes.Clear();
    Int32 rows = 0;
    Int32 columns = 0;
    Int32 textRows = 0;
    Int32 textColumns = 0;
    if (!view.AccessDoubleArray(quantities, rows, columns, kVolumeQuantities, kRead) ||
        !view.AccessStringArray(texts, textRows, textColumns, kVolumeNames, kRead))
        return false;
    // Both arrays hold one row per volume.
    if (rows != textRows || columns != 2 || textColumns != 2 ||
        quantities.Count() < Int64(rows) * 2 || texts.Count() < Int64(rows) * 2)
        return false;
    for (Int32 k = 0; k < rows; ++k) {
        CalculationVolume volume;
        volume.first = quantities[2 * k];
        volume.second = quantities[2 * k + 1];
        // The third quantity is not among the stored ones, so it starts at zero after a read.
        volume.third = 0.0;
        // Texts lie in pairs, name first and code second: volume 1 has its name at 2 and its code
        // at 3.
        if (!CodeFromText(texts[2 * k + 1], volume.code)) return false;
        volume.name = texts[2 * k];
        // Both the local name and the inserted copy are tested, as either copy of the text can
        // come out null without any other sign.
        if (volume.name.IsNull() || !volumes.Insert(volume, -1) ||
            volumes[volumes.Count() - 1].name.IsNull())
            return false;
    }
    return true;
}

bool TransferContourLineColours(ContourLineLP& view, ColourTriple& colour1, ColourTriple& colour2,
                                ColourTriple& colour3, ColourTriple& colour4, Int16 mode)
{
    // Pointers let the shared helper fill the caller's own colours on a read; their order here is
    // the row order in the array.
    ColourTriple* colours[4] = {&colour1, &colour2, &colour3, &colour4};
    return TransferColours(view, kContourColours, colours, mode);
}

bool TransferDepthColourPrefs(PrefsLP& view, ColourTriple& colour1, ColourTriple& colour2,
                              ColourTriple& colour3, ColourTriple& colour4, Int16 mode)
{
    ColourTriple* colours[4] = {&colour1, &colour2, &colour3, &colour4};
    return TransferColours(view, kDepthColours, colours, mode);
}

bool TransferPaintArrays(PaintLP& view, TQ_List<PaintInfo>& areas, Int16 mode)
{
    // Parallel lists: entry i of each belongs to area i, except for points, which runs on through
    // all areas and is divided by counts.
    TQ_List<Int32> counts;
    TQ_List<TQ_CoordLong> points;
    TQ_List<Int32> fills;
    TQ_List<Int16> pens;
    TQ_List<Int16> fillPens;
    TQ_List<Int16> backgroundPens;
    TQ_List<Int16> materials;
    TQ_List<double> levels;

    if (mode != 0) {
        for (Int32 i = 0; i < areas.Count(); ++i) {
            const PaintInfo& area = areas[i];
            for (Int32 p = 0; p < area.contour.Count(); ++p)
                if (!points.Insert(area.contour[p], -1)) return false;
            if (!counts.Insert(area.contour.Count(), -1) || !fills.Insert(area.fill, -1) ||
                !pens.Insert(area.pen, -1) || !fillPens.Insert(area.fillPen, -1) ||
                !backgroundPens.Insert(area.fillBackgroundPen, -1) ||
                !materials.Insert(area.material, -1) || !levels.Insert(area.levelDifference, -1))
                return false;
        }
    } else {
        // The old areas go before the read starts, so a failed read does not bring them back.
        areas.Clear();
    }

    // Every mode but 0 writes, the column lists included.
    const Int16 step = mode == 0 ? 0 : 1;
    // The chain stops at the first failure, and arrays transferred before it stay transferred.
    // Nodes come first; on a read they settle how many areas there are.
    if (!TransferPaintNodes(view, counts, points, step) || !TransferPaintFills(view, fills, step) ||
        !TransferPaintPens(view, pens, step) || !TransferPaintFillPens(view, fillPens, step) ||
        !TransferPaintFillBackgroundPens(view, backgroundPens, step) ||
        !TransferPaintMaterials(view, materials, step) ||
        !TransferPaintLevelDifferences(view, levels, step))
        return false;
    if (mode != 0) return true;

    // Every area needs its entry in each list.
    const Int32 n = counts.Count();
    if (fills.Count() != n || pens.Count() != n || fillPens.Count() != n ||
        backgroundPens.Count() != n || materials.Count() != n || levels.Count() != n)
        return false;
    // Runs on across the areas, never restarting: with counts 4 and 3, the second area takes
    // points 4 to 6.
    Int32 next = 0;
    for (Int32 i = 0; i < n; ++i) {
        PaintInfo area;
        for (Int32 p = 0; p < counts[i] && next < points.Count(); ++p, ++next)
            if (!area.contour.Insert(points[next], -1)) return false;
        area.fill = fills[i];
        area.pen = pens[i];
        area.fillPen = fillPens[i];
        area.fillBackgroundPen = backgroundPens[i];
        area.material = materials[i];
        area.levelDifference = levels[i];
        // A copy whose contour could not be made shows only as a short one.
        if (!areas.Insert(area, -1) ||
            areas[areas.Count() - 1].contour.Count() != area.contour.Count())
            return false;
    }
    return true;
}

bool TransferRailwayOriginalId(RailwayLP& view, API_Guid& guid, Int16 mode)
{
    // The guid itself is not stored, merely whether there was one, so there is nothing to restore
    // and any mode but 1 returns the null guid.
    if (mode != 1) {
        guid = APINULLGuid;
        return true;
    }
    // A null guid is written as -1 and any other as 0.
    Int32 value = IsNullGuid(guid) ? -1 : 0;
    return view.AccessLong(value, kRailwayOriginal, kWrite);
}
