#include "import/shapefile/ShapefileImport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/TQ_String.h"
#include "import/ImportReport.h"

Int32 gGisSubtypeParamCount = 0;

namespace {

constexpr UInt16 kTextNoNumberHeights = 277;    // general texts
constexpr UInt16 kTextNoRowShapes = 278;        // general texts
constexpr UInt16 kTextUnconvertedShapes = 272;  // general texts

}  // namespace

void ShpImportData::Clear()
{
    ClearShapes();
    table.Clear();
    fields.Clear();
    shpFile.Clear();
    missingRows = 0;
    noRowShapes = 0;
    noNumberHeights = 0;
}

namespace {

// The shape is made in its slot, not made and then copied there.
SHPEntityData* AppendShape(ShpImportData& data, UInt32 type, Int32 recordIndex)
{
    const Int32 at = data.entities.Count();
    if (at == INT32_MAX || !data.entities.Resize(at + 1, true)) return nullptr;
    SHPEntityData& shape = data.entities[at];
    shape.shapeType = type;
    shape.recordIndex = recordIndex;
    return &shape;
}

// zValues: the record's heights, or null for a 2D type.
void ConvertPoly(ShpImportData& data, const GISPoly& record, const TQ_List<double>* zValues,
                 UInt32 type)
{
    SHPEntityData* shape = AppendShape(data, type, record.recordIndex);
    if (shape == nullptr) return;
    const Int32 points = std::min(record.numPoints, record.points.Count());
    for (Int32 p = 0; p < record.numParts && p < record.parts.Count(); ++p) {
        const Int32 begin = record.parts[p];
        const Int32 end = p + 1 < record.numParts ? record.parts[p + 1] : record.numPoints;
        SHPPolyData part;
        const Int32 first = std::max(begin, 0);
        const Int32 last = std::min(end, points);
        if (last > first && part.points.Resize(last - first, false)) {
            for (Int32 k = first; k < last; ++k) {
                const double z = zValues != nullptr && k < zValues->Count() ? (*zValues)[k] : 0.0;
                part.points[k - first] = API_Coord3D{record.points[k].x, record.points[k].y, z};
            }
        }
        if (!shape->parts.Insert(part, -1)) return;
    }
}

const char* TrimmedCell(const char* text)
{
    return text != nullptr && *text != '\0' ? text : "0";
}

void SetShapeHeight(SHPEntityData& shape, double z)
{
    shape.z = z;
    for (Int32 p = 0; p < shape.parts.Count(); ++p) {
        TQ_List<API_Coord3D>& points = shape.parts[p].points;
        for (Int32 k = 0; k < points.Count(); ++k) points[k].z = z;
    }
}

}  // namespace

void ConvertShapeRecords(ShpImportData& data, bool withPoints)
{
    const ShpFileData& file = data.shpFile;
    // Room for every shape at once; a failed reserve leaves the growth to the inserts.
    const Int64 shapes = Int64(data.entities.Count()) + file.polyLineZList.Count() +
                         file.polyLineList.Count() + file.polygonZList.Count() +
                         file.polygonList.Count() +
                         (withPoints ? Int64(file.pointList.Count()) + file.pointZList.Count() : 0);
    if (shapes <= INT32_MAX) data.entities.Reserve(Int32(shapes));
    for (Int32 i = 0; i < file.polyLineZList.Count(); ++i)
        ConvertPoly(data, file.polyLineZList[i], &file.polyLineZList[i].zValues, kShpPolyLineZ);
    for (Int32 i = 0; i < file.polyLineList.Count(); ++i)
        ConvertPoly(data, file.polyLineList[i], nullptr, kShpPolyLine);
    for (Int32 i = 0; i < file.polygonZList.Count(); ++i)
        ConvertPoly(data, file.polygonZList[i], &file.polygonZList[i].zValues, kShpPolygonZ);
    for (Int32 i = 0; i < file.polygonList.Count(); ++i)
        ConvertPoly(data, file.polygonList[i], nullptr, kShpPolygon);
    if (!withPoints) return;
    for (Int32 i = 0; i < file.pointList.Count(); ++i) {
        const Int32 record = i < file.pointRecords.Count() ? file.pointRecords[i] : -1;
        SHPEntityData* shape = AppendShape(data, kShpPoint, record);
        if (shape == nullptr) return;
        shape->x = file.pointList[i].x;
        shape->y = file.pointList[i].y;
    }
    for (Int32 i = 0; i < file.pointZList.Count(); ++i) {
        const GISPointZ& point = file.pointZList[i];
        SHPEntityData* shape = AppendShape(data, kShpPointZ, point.recordIndex);
        if (shape == nullptr) return;
        shape->x = point.x;
        shape->y = point.y;
        shape->z = point.z;
    }
}

namespace {

template <typename Record>
Int32 FirstRecordOf(const TQ_List<Record>& list)
{
    return list.Count() > 0 ? list[0].recordIndex : -1;
}

// Shapes left out for a height they lack: a report line at the first one's
// record and the count in the alert.
void TellShapesLeftOut(const ShpImportData& data, Int32 count, Int32 first, ReaderText one,
                       ReaderText many, Int32 textId)
{
    if (count <= 0) return;
    ReportPlace(data.shpFile.path, PlaceUnit::Record, Int64(first) + 1,
                ReaderTextOf(count == 1 ? one : many, {std::to_string(count)}));
    ShowLeftOutCount(textId, count);
}

}  // namespace

Int32 TellUnconvertedShapes(const ShpImportData& data, bool withPoints)
{
    const ShpFileData& file = data.shpFile;
    const struct {
        const char* name;
        Int32 count;
        Int32 firstRecord;
    } kinds[] = {
        {"Point", withPoints ? 0 : file.pointList.Count(),
         file.pointRecords.Count() > 0 ? file.pointRecords[0] : -1},
        {"PointZ", withPoints ? 0 : file.pointZList.Count(), FirstRecordOf(file.pointZList)},
        {"MultiPoint", file.multiPointList.Count(), FirstRecordOf(file.multiPointList)},
        {"MultiPointZ", file.multiPointZList.Count(), FirstRecordOf(file.multiPointZList)},
        {"PointM", file.pointMList.Count(), FirstRecordOf(file.pointMList)},
        {"PolyLineM", file.polyLineMList.Count(), FirstRecordOf(file.polyLineMList)},
        {"PolygonM", file.polygonMList.Count(), FirstRecordOf(file.polygonMList)},
        {"MultiPointM", file.multiPointMList.Count(), FirstRecordOf(file.multiPointMList)},
        {"MultiPatch", file.multiPatchList.Count(), FirstRecordOf(file.multiPatchList)},
    };
    Int64 total = 0;
    std::string names;
    for (const auto& kind : kinds) {
        if (kind.count == 0) continue;
        total += kind.count;
        names += (names.empty() ? "" : ", ") + std::string(kind.name);
        ReportPlace(
            file.path, PlaceUnit::Record, Int64(kind.firstRecord) + 1,
            ReaderTextOf(ReaderText::ShpUnconverted, {kind.name, std::to_string(kind.count)}));
    }
    ShowLeftOutCount(kTextUnconvertedShapes, total, TQ_String(names.c_str()));
    return Int32(std::min<Int64>(total, INT32_MAX));
}

void ElevationFromDbfColumn(ShpImportData& data)
{
    data.missingRows = 0;
    data.noRowShapes = 0;
    data.noNumberHeights = 0;
    Int32 firstMissing = -1;
    Int32 firstNoRow = -1;
    Int32 firstNoNumber = -1;
    const auto earliest = [](Int32& first, Int32 record) {
        if (first < 0 || (record >= 0 && record < first)) first = record;
    };
    Int32 kept = 0;
    for (Int32 i = 0; i < data.entities.Count(); ++i) {
        SHPEntityData& shape = data.entities[i];
        // The row of the shape's own record: null records and the grouping
        // by type leave the shapes out of the table's order.
        // Behind damage whose loss is not known, no row is known to be the
        // shape's.
        const Int32 unknownFrom = data.shpFile.rowsUnknownFrom;
        const bool placed =
            shape.recordIndex >= 0 && (unknownFrom < 0 || shape.recordIndex < unknownFrom);
        const char* cell = placed ? DbfCellText(data.fields, data.table, shape.recordIndex,
                                                data.options.heightColumn)
                                  : nullptr;
        if (cell == nullptr) {
            // A 3D shape keeps the file's own heights; a 2D one has none but
            // the 0 its type gives, which no terrain may take for a height.
            const bool flat = shape.shapeType == kShpPoint || shape.shapeType == kShpPolyLine ||
                              shape.shapeType == kShpPolygon;
            if (flat) {
                ++data.noRowShapes;
                earliest(firstNoRow, shape.recordIndex);
                continue;
            }
            ++data.missingRows;
            earliest(firstMissing, shape.recordIndex);
        } else {
            // "N/A" or the asterisks of an overflowed number: no height to
            // build the terrain with, so the shape goes.
            const double z = TextToDouble(TrimmedCell(cell));
            if (z == TQ_NoDouble || !std::isfinite(z)) {
                ++data.noNumberHeights;
                earliest(firstNoNumber, shape.recordIndex);
                continue;
            }
            SetShapeHeight(shape, z);
        }
        data.entities.SwapElements(kept++, i);
    }
    if (kept < data.entities.Count()) data.entities.Resize(kept, true);
    // Told as the readers tell what they leave out: a shown line that names
    // the first record, and the count of the shapes lost in an alert.
    if (data.missingRows > 0)
        ReportPlace(data.shpFile.path, PlaceUnit::Record, Int64(firstMissing) + 1,
                    ReaderTextOf(data.missingRows == 1 ? ReaderText::ShpMissingRow
                                                       : ReaderText::ShpMissingRows,
                                 {std::to_string(data.missingRows)}));
    TellShapesLeftOut(data, data.noRowShapes, firstNoRow, ReaderText::ShpNoRowShape,
                      ReaderText::ShpNoRowShapes, kTextNoRowShapes);
    TellShapesLeftOut(data, data.noNumberHeights, firstNoNumber, ReaderText::ShpNoNumberShape,
                      ReaderText::ShpNoNumberShapes, kTextNoNumberHeights);
}

void TellThinning(const ShpImportData& data)
{
    char distance[32];
    std::snprintf(distance, sizeof distance, "%g", data.options.minDistance);
    const struct {
        Int64 count;
        ReaderText one;
        ReaderText many;
    } kinds[] = {
        {data.thinnedPoints, ReaderText::ShpThinnedPoint, ReaderText::ShpThinnedPoints},
        {data.thinnedVertices, ReaderText::ShpThinnedVertex, ReaderText::ShpThinnedVertices},
        {data.thinnedPositions, ReaderText::ShpThinnedPosition, ReaderText::ShpThinnedPositions},
    };
    for (const auto& kind : kinds) {
        if (kind.count <= 0) continue;
        ReportPlace(data.shpFile.path, PlaceUnit::Record, 0,
                    ReaderTextOf(kind.count == 1 ? kind.one : kind.many,
                                 {std::to_string(kind.count), distance}));
    }
}
