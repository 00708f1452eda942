/*
 * Settings of contour lines, coloured areas and slope ranges move through TransferSteps tables,
 * and parameters outside the managed tables are carried from an old object to a new one. The
 * carry-over walks the source's parameter list by position, leaves out the managed names and
 * passes each remaining value on by name, so the two objects need not number their parameters
 * alike. Reads use mode 0 and writes mode 1 in both halves, but the carry-over stages nothing and
 * changes the destination as it goes.
 */
#include "params/SurfaceTransfers.h"

#include <cstring>

#include "params/ArrayTransfers.h"
#include "params/TransferSteps.h"

namespace {

// The parameters the add-on sets itself on a replacement object.
constexpr Int32 kContourLineManaged[] = {0,  1,  6,  15, 16, 28, 29, 30, 43, 44, 45,
                                         46, 47, 48, 49, 53, 54, 55, 56, 57, 58, 59,
                                         60, 61, 62, 63, 64, 65, 66, 68, 69};
// These are view indices, not names; IsManaged asks the source view for the name behind each one.
constexpr Int32 kPaintManaged[] = {0,  1,  6,  9,  15, 16, 26, 28, 29, 30, 34,
                                   43, 44, 45, 46, 47, 48, 49, 51, 52, 53};

// Names are compared, not positions, so the place of a record in the parameter list need not equal
// its view index. The match is exact, including upper and lower case.
template <size_t N>
bool IsManaged(BaseLP& view, const char* name, const Int32 (&managed)[N])
{
    for (Int32 index : managed)
        if (std::strcmp(view.GetParamName(index), name) == 0) return true;
    return false;
}

// One parameter read from source and written to destination under its name.
bool CopyParam(BaseLP& source, BaseLP& destination, const TQ_String& name, bool isArray,
               bool isText)
{
    // The read fills these and the write passes them on, so the destination gets the source's
    // dimensions. In each branch a failed read skips the write, which keeps an empty value out of
    // the destination.
    Int32 rows = 0;
    Int32 columns = 0;
    if (isArray && isText) {
        TQ_List<TQ_String> texts;
        return source.AccessStringArrayByName(texts, rows, columns, name, 0) &&
               destination.AccessStringArrayByName(texts, rows, columns, name, 1);
    }
    if (isArray) {
        TQ_List<double> values;
        return source.AccessDoubleArrayByName(values, rows, columns, name, 0) &&
               destination.AccessDoubleArrayByName(values, rows, columns, name, 1);
    }
    if (isText) {
        TQ_String text;
        return source.AccessStringByName(text, name, 0) &&
               destination.AccessStringByName(text, name, 1);
    }
    // Everything that is not text goes through a double, whole numbers and flags included.
    double value = 0.0;
    return source.AccessDoubleByName(value, name, 0) &&
           destination.AccessDoubleByName(value, name, 1);
}

template <size_t N>
bool CopyUnmanagedParams(BaseLP& source, BaseLP& destination, const Int32 (&managed)[N])
{
    const Int32 count = Int32(source.paramList.count);
    for (Int32 i = 0; i < count; ++i) {
        const API_AddParType* param = ParamListRecord(source.paramList, i);
        if (param == nullptr) return false;
        // Copied out: the record may move while values are copied.
        char name[sizeof param->name + 1] = {};
        // The buffer is zeroed and one byte longer than the field, so a name that fills the field
        // completely still ends with a terminator.
        std::memcpy(name, param->name, sizeof param->name);
        // Type and dimensions are also taken before the next call on a view, as param may be stale
        // after it. Both dimensions must be non-zero for an array; 3 by 0 is copied as a single
        // value.
        const bool isArray = param->dim1 != 0 && param->dim2 != 0;
        const bool isText = param->typeID == APIParT_CString;
        if (IsManaged(source, name, managed)) continue;

        const TQ_String text(name);
        if (text.IsNull()) return false;
        if (!CopyParam(source, destination, text, isArray, isText)) return false;
    }
    return true;
}

}  // namespace

bool TransferContourLineSettings(ContourLineLP& view, ContourLineSettings& r, UInt16 mode)
{
    TransferSteps steps(view, mode);
    // The view is passed a second time for the colours because their transfer needs the concrete
    // view type, while the steps know it only as a BaseLP. The four colours count as one step:
    // either all of them are staged or the transfer fails.
    steps.Double(28, r.minLevel)
        .Double(29, r.maxLevel)
        .Double(43, r.step)
        .Short(48, r.pen)
        .Short(65, r.show2D)
        .Short(66, r.show3D)
        .Short(63, r.showSection)
        .Short(46, r.mainLines)
        .Short(47, r.mainPen)
        .Int(49, r.mainEvery)
        .Short(53, r.useMeanLevel)
        .Short(54, r.useMeanLevel2)
        .Double(44, r.minDepth)
        .Double(56, r.meanLevel)
        .Double(57, r.meanLevel2)
        .Double(45, r.maxDepth)
        .Colours(TransferContourLineColours, view, r.depthColour1, r.depthColour2, r.depthColour3,
                 r.depthColour4)
        .Short(58, r.depthPen)
        .Short(59, r.depthColourPen1)
        .Short(60, r.depthColourPen2)
        .Short(61, r.depthColourPen3)
        .Short(62, r.depthColourPen4);
    return steps.Finish();
}

bool TransferPaintSettings(PaintLP& view, PaintSettings& r, UInt16 mode)
{
    TransferSteps steps(view, mode);
    steps.Short(26, r.show2D).Double(50, r.distance).Short(34, r.resolution).Short(52, r.showId);
    return steps.Finish();
}

bool TransferSlopeRangeSettings(SlopeRangeLP& view, SlopeRangeSettings& r, UInt16 mode)
{
    TransferSteps steps(view, mode);
    // Six limits separate seven ranges, which is why there is one colour more than there are
    // limits.
    steps.Short(6, r.rangeLimit1)
        .Short(7, r.rangeLimit2)
        .Short(8, r.rangeLimit3)
        .Short(9, r.rangeLimit4)
        .Short(10, r.rangeLimit5)
        .Short(11, r.rangeLimit6)
        .Short(12, r.rangeColour1)
        .Short(13, r.rangeColour2)
        .Short(14, r.rangeColour3)
        .Short(15, r.rangeColour4)
        .Short(16, r.rangeColour5)
        .Short(17, r.rangeColour6)
        .Short(18, r.rangeColour7)
        .Short(19, r.show3D)
        .Double(20, r.raise)
        .Text(21, r.textA)
        .Text(22, r.textB)
        .Text(23, r.textC)
        .Font(24, r.font)
        .Double(25, r.textSize)
        .Short(27, r.textPen)
        .Short(26, r.framePen)
        .Short(30, r.showZeros)
        .Short(31, r.show2D);
    return steps.Finish();
}

bool CopyContourLineExtraParams(ContourLineLP& source, ContourLineLP& destination,
                                unsigned char skipVolumes)
{
    // One list serves both calls: mode 0 fills it from the source and mode 1 writes it to the
    // destination. A failure here returns before any other parameter is copied.
    if (skipVolumes == 0) {
        TQ_List<CalculationVolume> volumes;
        if (!TransferVolumeLists(source, volumes, 0) ||
            !TransferVolumeLists(destination, volumes, 1))
            return false;
    }
    return CopyUnmanagedParams(source, destination, kContourLineManaged);
}

bool CopyPaintExtraParams(PaintLP& source, PaintLP& destination)
{
    return CopyUnmanagedParams(source, destination, kPaintManaged);
}

bool WriteBoundingBoxParam(ContourLineLP& view, const API_Box3D& box)
{
    // The heights of the box are left out. A box from (0, 0) to (10, 5) gives the list 0, 0, 10,
    // 5.
    TQ_List<double> values;
    for (double value : {box.xMin, box.yMin, box.xMax, box.yMax})
        if (!values.Insert(value, -1)) return false;
    Int32 rows = 2;
    Int32 columns = 2;
    // Index 64 is among the managed contour-line parameters, so the carry-over does not bring an
    // old object's box along.
    return view.AccessDoubleArray(values, rows, columns, 64, 1);
}

void AppendCoord3DValues(const TQ_List<API_Coord3D>& coords, TQ_List<double>& values,
                         unsigned char recordOrder)
{
    const Int32 count = coords.Count();
    // The points (1, 2, 3) and (4, 5, 6) append 1, 2, 3, 4, 5, 6 here, and 1, 4, 2, 5, 3, 6 in the
    // other order. Values already in the list stay in front.
    if (recordOrder != 0) {
        for (Int32 i = 0; i < count; ++i) {
            values.Insert(coords[i].x, -1);
            values.Insert(coords[i].y, -1);
            values.Insert(coords[i].z, -1);
        }
        return;
    }
    for (Int32 i = 0; i < count; ++i) values.Insert(coords[i].x, -1);
    for (Int32 i = 0; i < count; ++i) values.Insert(coords[i].y, -1);
    for (Int32 i = 0; i < count; ++i) values.Insert(coords[i].z, -1);
}
