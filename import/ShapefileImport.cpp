/*
 * Takes a shapefile from the opening dialog to finished terrain elements, or hands it to the GIS
 * import. One ShpImportData travels through every step and collects the raw record lists, the
 * table, the converted shapes and the chosen options. The order matters: records become shapes
 * before the bounding box and the dialog settings are worked out, and table heights are set before
 * near points are filtered. Elements are created last, inside one undoable command.
 */
#include "import/ShapefileImport.h"

#include <algorithm>
#include <cstring>

#include "APIAddon.h"
#include "APIErrors.h"
#include "APIInterface.h"
#include "APIOperations.h"
#include "APIReport.h"
#include "dialogs/tools/ShapefileImportDialogs.h"
#include "foundation/ErrorAlert.h"
#include "foundation/Localization.h"
#include "foundation/TQ_String.h"
#include "import/FileChoice.h"
#include "import/ShapeTerrain.h"
#include "import/ShapefileGisImport.h"
#include "params/AppData.h"
#include "params/ProjectOffset.h"
#include "terrain/ElementAccess.h"
#include "terrain/ElementCollection.h"

Int32 gGisSubtypeParamCount = 0;

void ShpImportData::Clear()
{
    ClearShapes();
    table.Clear();
    fields.Clear();
    shpFile.Clear();
    missingRows = 0;
}

namespace {

constexpr UInt16 kUndoExternalCommand = 2;
constexpr Int32 kTextOpen = 2;
constexpr Int32 kErrorTitle = 54;
constexpr Int32 kErrorShpExtension = 69;

bool HasShpExtension(const TQ_String& path)
{
    const Int32 dot = path.FindLastChar('.');
    const Int32 separator = path.FindLastChar('\\');
    // The dot must lie behind the last backslash and have text after it. In "C:\a.b\roads" the dot
    // is at 4 and the backslash at 6, so that path has no extension.
    if (dot < 0 || dot < separator || UInt32(dot) + 1 >= path.Length()) return false;
    return path.MidToEnd(UInt32(dot) + 1).CompareNoCase(TQ_String("shp")) == 0;
}

// The shape is made in its slot, not made and then copied there.
SHPEntityData* AppendShape(ShpImportData& data, UInt32 type, Int32 recordIndex)
{
    const Int32 at = data.entities.Count();
    // At INT32_MAX the count could not grow by one without overflowing. The returned pointer holds
    // only until the next append, since growing the list may move its shapes.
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
        // Starts 0 and 4 in a record of 9 points give parts of points 0 to 3 and 4 to 8. A
        // negative start is raised to 0, and an end beyond the points really held is cut back.
        const Int32 first = std::max(begin, 0);
        const Int32 last = std::min(end, points);
        if (last > first && part.points.Resize(last - first, false)) {
            for (Int32 k = first; k < last; ++k) {
                const double z = zValues != nullptr && k < zValues->Count() ? (*zValues)[k] : 0.0;
                part.points[k - first] = API_Coord3D{record.points[k].x, record.points[k].y, z};
            }
        }
        // A part whose range came out empty is still added, without points, so the parts keep the
        // numbering of the record.
        if (!shape->parts.Insert(part, -1)) return;
    }
}

// Gives "0" for a missing or empty cell, so a shape whose row exists but holds no value goes to
// height 0 instead of keeping its own. Spaces are not removed.
const char* TrimmedCell(const char* text)
{
    return text != nullptr && *text != '\0' ? text : "0";
}

// Flattens the shape: one z replaces the separate heights that a Z record gave its points. Point
// shapes have no parts and carry it in shape.z alone.
void SetShapeHeight(SHPEntityData& shape, double z)
{
    shape.z = z;
    for (Int32 p = 0; p < shape.parts.Count(); ++p) {
        TQ_List<API_Coord3D>& points = shape.parts[p].points;
        for (Int32 k = 0; k < points.Count(); ++k) points[k].z = z;
    }
}

}  // namespace

// Asks again until the extension fits; false comes only from the file dialog. The path is stored
// before it is tested, so a refused path stays in file.path when the next dialog is cancelled.
bool ChooseShapeFile(ShpFileData& file)
{
    for (;;) {
        TQ_String path;
        if (!ChooseFileToOpen(
                path, TQ_String("SHAPE Files"), TQ_String("shp"), HostRequestCode("SHPF"),
                LoadLocalizedString(UInt16(TQ_StrGeneral + gLanguageIndex), kTextOpen), nullptr))
            return false;
        file.path = path;
        if (HasShpExtension(path)) return true;
        const TQ_String title =
            LoadLocalizedString(UInt16(TQ_StrErrors + gLanguageIndex), kErrorTitle);
        const TQ_String text =
            LoadLocalizedString(UInt16(TQ_StrErrors + gLanguageIndex), kErrorShpExtension);
        ShowAlert(TQ_AlertError, title, text, TQ_String());
    }
}

// Shapes come out grouped by type, not in file order: polylines, polygons, then points.
// recordIndex is what still ties each one to its table row.
void ConvertShapeRecords(ShpImportData& data, bool withPoints)
{
    const ShpFileData& file = data.shpFile;
    // Room for every shape at once; a failed reserve leaves the growth to the inserts.
    const Int64 shapes = Int64(data.entities.Count()) + file.polyLineZList.Count() +
                         file.polyLineList.Count() + file.polygonZList.Count() +
                         file.polygonList.Count() +
                         (withPoints ? Int64(file.pointList.Count()) + file.pointZList.Count() : 0);
    // The sum is made in 64 bits because the Int32 counts together could overflow.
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
        // With -1 the point counts as having no table row in ElevationFromDbfColumn.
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

void ElevationFromDbfColumn(ShpImportData& data)
{
    data.missingRows = 0;
    for (Int32 i = 0; i < data.entities.Count(); ++i) {
        SHPEntityData& shape = data.entities[i];
        // The row of the shape's own record: null records and the grouping
        // by type leave the shapes out of the table's order.
        const char* cell = shape.recordIndex < 0
                               ? nullptr
                               : DbfCellText(data.fields, data.table, shape.recordIndex,
                                             data.options.heightColumn);
        if (cell == nullptr) {
            ++data.missingRows;
            continue;
        }
        SetShapeHeight(shape, TextToDouble(TrimmedCell(cell)));
    }
    if (data.missingRows > 0)
        HostWriteReport(
            "Shapefile import: %lu shapes have no row in the table; their heights "
            "were kept.",
            false, static_cast<unsigned long>(data.missingRows));
}

// Turns the dialog's answer round: true tells the caller to stop.
bool AskTerrainImportSettings(ShpImportData& data)
{
    ShapefileResultsDialogData dialog;
    return !RunShapefileTerrainResultsDialog(dialog, data.options);
}

// Every early return comes before the project offset is changed and before any element is created,
// so breaking off there leaves both alone.
void ImportShapeAsTerrain(ShpImportData& data)
{
    if (!EnsureFloorPlanWindow(false)) return;
    if (!ChooseShapeFile(data.shpFile)) return;
    if (!ReadDbfFile(data.shpFile.path, data.fields, data.table)) return;
    if (!data.shpFile.Read()) return;
    ConvertShapeRecords(data, true);
    CheckPolygonParts(data);
    ShapeBoundingBox(data, true);
    InitShpImportOptions(data, &data.fields);
    if (AskTerrainImportSettings(data)) return;
    gProjectOffsetX = data.options.offsetX;
    gProjectOffsetY = data.options.offsetY;
    if (data.options.heightFromTable && data.options.heightColumn >= 0)
        ElevationFromDbfColumn(data);
    FilterNearVertices(data);
    RemoveNearPoints(data);
    if (gAppData != nullptr) {
        data.pointSettings = gAppData->pointSettings;
        data.constraintPen = gAppData->constraintSettings.pen;
        data.constraintLineType = gAppData->constraintSettings.lineType;
        data.constraintLayer = gAppData->constraintSettings.layer;
    }
    const GS::UniString name =
        LoadLocalizedString(UInt16(TQ_StrUndoNames + gLanguageIndex), kUndoExternalCommand)
            .ToUniString();
    // A half-made import is rolled back as a whole, its lowest height too.
    const double shapeHeight = gShapeHeight;
    const GSErrCode result = HostUndoableCommand(name, [&]() -> GSErrCode {
        return CreateShapeTerrainElements(data) ? NoError : kErrNotDone;
    });
    if (result != NoError) {
        gShapeHeight = shapeHeight;
        // Undoing the command takes back elements, not program variables, so the flag is cleared
        // here in case creation stopped while it was set.
        gOwnElementCreation = false;
        ShowErrorAlert(43);
    }
    HostAutomate(APIDo_Zoom);
}

void ImportShapefile()
{
    ShapefileChoiceDialogData choice;
    // Terrain is preset; any value other than 1 leads to the GIS import.
    choice.choice = 1;
    if (!RunShapefileImportChoiceDialog(choice)) return;
    ShpImportData data;
    if (choice.choice == 1)
        ImportShapeAsTerrain(data);
    else
        ImportShapeAsGisObjects(data);
}
