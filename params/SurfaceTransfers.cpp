#include "params/SurfaceTransfers.h"

#include <cstring>
#include <iterator>
#include <utility>

#include "params/ArrayTransfers.h"
#include "params/TransferSteps.h"

namespace {

// The parameters the add-on sets itself on a replacement object.
constexpr Int32 kContourLineManaged[] = {0,  1,  6,  15, 16, 28, 29, 30, 43, 44, 45,
                                         46, 47, 48, 49, 53, 54, 55, 56, 57, 58, 59,
                                         60, 61, 62, 63, 64, 65, 66, 68, 69};
constexpr Int32 kPaintManaged[] = {0,  1,  6,  9,  15, 16, 26, 28, 29, 30, 34,
                                   43, 44, 45, 46, 47, 48, 49, 51, 52, 53};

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
        std::memcpy(name, param->name, sizeof param->name);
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

bool TransferContourLineSettings(ContourLineLP& view, ContourLineSettings& record, UInt16 mode)
{
    double minLevel = record.minLevel;
    double maxLevel = record.maxLevel;
    double step = record.step;
    Int16 pen = record.pen;
    Int16 show2D = record.show2D;
    Int16 show3D = record.show3D;
    Int16 showSection = record.showSection;
    Int16 mainLines = record.mainLines;
    Int16 mainPen = record.mainPen;
    Int32 mainEvery = record.mainEvery;
    Int16 useMeanLevel = record.useMeanLevel;
    Int16 useMeanLevel2 = record.useMeanLevel2;
    double minDepth = record.minDepth;
    double meanLevel = record.meanLevel;
    double meanLevel2 = record.meanLevel2;
    double maxDepth = record.maxDepth;
    ColourTriple colour1 = record.depthColour1;
    ColourTriple colour2 = record.depthColour2;
    ColourTriple colour3 = record.depthColour3;
    ColourTriple colour4 = record.depthColour4;
    Int16 depthPen = record.depthPen;
    Int16 depthColourPen1 = record.depthColourPen1;
    Int16 depthColourPen2 = record.depthColourPen2;
    Int16 depthColourPen3 = record.depthColourPen3;
    Int16 depthColourPen4 = record.depthColourPen4;

    TransferSteps steps(view, mode);
    steps.Double(28, minLevel)
        .Double(29, maxLevel)
        .Double(43, step)
        .Short(48, pen)
        .Short(65, show2D)
        .Short(66, show3D)
        .Short(63, showSection)
        .Short(46, mainLines)
        .Short(47, mainPen)
        .Long(49, mainEvery)
        .Short(53, useMeanLevel)
        .Short(54, useMeanLevel2)
        .Double(44, minDepth)
        .Double(56, meanLevel)
        .Double(57, meanLevel2)
        .Double(45, maxDepth)
        .Then([&](UInt16 stepMode) {
            return TransferContourLineColours(view, colour1, colour2, colour3, colour4,
                                              Int16(stepMode));
        })
        .Short(58, depthPen)
        .Short(59, depthColourPen1)
        .Short(60, depthColourPen2)
        .Short(61, depthColourPen3)
        .Short(62, depthColourPen4);
    if (!steps.Ok()) return false;
    if (steps.Writing()) return true;

    record.minLevel = minLevel;
    record.maxLevel = maxLevel;
    record.step = step;
    record.pen = pen;
    record.show2D = show2D;
    record.show3D = show3D;
    record.showSection = showSection;
    record.mainLines = mainLines;
    record.mainPen = mainPen;
    record.mainEvery = mainEvery;
    record.useMeanLevel = useMeanLevel;
    record.useMeanLevel2 = useMeanLevel2;
    record.minDepth = minDepth;
    record.meanLevel = meanLevel;
    record.meanLevel2 = meanLevel2;
    record.maxDepth = maxDepth;
    record.depthColour1 = colour1;
    record.depthColour2 = colour2;
    record.depthColour3 = colour3;
    record.depthColour4 = colour4;
    record.depthPen = depthPen;
    record.depthColourPen1 = depthColourPen1;
    record.depthColourPen2 = depthColourPen2;
    record.depthColourPen3 = depthColourPen3;
    record.depthColourPen4 = depthColourPen4;
    return true;
}

bool TransferPaintSettings(PaintLP& view, PaintSettings& record, UInt16 mode)
{
    Int16 show2D = record.show2D;
    double distance = record.distance;
    Int16 resolution = record.resolution;
    Int16 showId = record.showId;

    TransferSteps steps(view, mode);
    steps.Short(26, show2D).Double(50, distance).Short(34, resolution).Short(52, showId);
    if (!steps.Ok()) return false;
    if (steps.Writing()) return true;

    record.show2D = show2D;
    record.distance = distance;
    record.resolution = resolution;
    record.showId = showId;
    return true;
}

bool TransferSlopeRangeSettings(SlopeRangeLP& view, SlopeRangeSettings& record, UInt16 mode)
{
    Int16 limits[6] = {record.rangeLimit1, record.rangeLimit2, record.rangeLimit3,
                       record.rangeLimit4, record.rangeLimit5, record.rangeLimit6};
    Int16 colours[7] = {record.rangeColour1, record.rangeColour2, record.rangeColour3,
                        record.rangeColour4, record.rangeColour5, record.rangeColour6,
                        record.rangeColour7};
    Int16 show3D = record.show3D;
    double raise = record.raise;
    TQ_String textA;
    TQ_String textB;
    TQ_String textC;
    TQ_String font;
    double textSize = record.textSize;
    Int16 textPen = record.textPen;
    Int16 framePen = record.framePen;
    Int16 showZeros = record.showZeros;
    Int16 show2D = record.show2D;

    TransferSteps steps(view, mode);
    for (Int32 i = 0; i < Int32(std::size(limits)); ++i) steps.Short(6 + i, limits[i]);
    for (Int32 i = 0; i < Int32(std::size(colours)); ++i) steps.Short(12 + i, colours[i]);
    steps.Short(19, show3D)
        .Double(20, raise)
        .Text(21, record.textA, textA)
        .Text(22, record.textB, textB)
        .Text(23, record.textC, textC)
        .Text(24, record.font, font)
        .Double(25, textSize)
        .Short(27, textPen)
        .Short(26, framePen)
        .Short(30, showZeros)
        .Short(31, show2D);
    if (!steps.Ok()) return false;
    if (steps.Writing()) return true;
    if (!ResolveFontName(font)) return false;

    record.rangeLimit1 = limits[0];
    record.rangeLimit2 = limits[1];
    record.rangeLimit3 = limits[2];
    record.rangeLimit4 = limits[3];
    record.rangeLimit5 = limits[4];
    record.rangeLimit6 = limits[5];
    record.rangeColour1 = colours[0];
    record.rangeColour2 = colours[1];
    record.rangeColour3 = colours[2];
    record.rangeColour4 = colours[3];
    record.rangeColour5 = colours[4];
    record.rangeColour6 = colours[5];
    record.rangeColour7 = colours[6];
    record.show3D = show3D;
    record.raise = raise;
    record.textA = std::move(textA);
    record.textB = std::move(textB);
    record.textC = std::move(textC);
    record.font = std::move(font);
    record.textSize = textSize;
    record.textPen = textPen;
    record.framePen = framePen;
    record.showZeros = showZeros;
    record.show2D = show2D;
    return true;
}

bool CopyContourLineExtraParams(ContourLineLP& source, ContourLineLP& destination,
                                unsigned char skipVolumes)
{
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
    TQ_List<double> values;
    for (double value : {box.xMin, box.yMin, box.xMax, box.yMax})
        if (!values.Insert(value, -1)) return false;
    Int32 rows = 2;
    Int32 columns = 2;
    return view.AccessDoubleArray(values, rows, columns, 64, 1);
}

void AppendCoord3DValues(const TQ_List<API_Coord3D>& coords, TQ_List<double>& values,
                         unsigned char recordOrder)
{
    const Int32 count = coords.Count();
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
