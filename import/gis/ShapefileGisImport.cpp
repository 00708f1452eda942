/*
 * Places one library object per line or polygon part of a shapefile and fills its parameters from
 * the file's attribute table. PlaceGisObjects runs the sequence: it finds the chosen part, gets
 * its settings through the placeObjectByPartName service, filters and shifts the shapes, then
 * creates the objects and circles the shapes marked for correction. ShiftToProjectOrigin must run
 * once and before CreateGisObjects, which reads the shifted points and the area marks.
 * CreateGisObjectFromPart combines the library defaults, the settings, the points and the table
 * row. CollectGisObjects and CollectCompatibleGisObjects list the parts that can be chosen.
 */
#include "import/gis/ShapefileGisImport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "APIElements.h"
#include "APIErrors.h"
#include "APIOperations.h"
#include "Polygon2DData.h"
#include "foundation/ErrorAlert.h"
#include "foundation/LibPartLookup.h"
#include "foundation/LibPartSections.h"
#include "foundation/Localization.h"
#include "foundation/PolyConversions.h"
#include "foundation/ProgressWindow.h"
#include "foundation/TQ_Poly.h"
#include "foundation/Tolerances.h"
#include "import/gis/GisObjectPart.h"
#include "import/gis/LibPartByName.h"
#include "import/shapefile/DbaseReader.h"
#include "import/shapefile/ShapeData.h"
#include "import/shapefile/ShapefileImport.h"
#include "params/PlacedObjectParams.h"
#include "params/ProjectOffset.h"
#include "terrain/ElementAccess.h"
#include "terrain/ElementCollection.h"

// The service is null until the program sets it; PlaceGisObjects then ends with the settings alert
// instead of calling through it.
GisImportServices gGisImportServices = {nullptr};

namespace {

constexpr char kSubtypeName[] = "GIS_SUBTYPE";

// The part's document name and parent identifier; false when the record is
// unreadable or its definition missing.
bool ReadPartRecord(Int32 index, TQ_String* name, std::string* parentId)
{
    API_LibPart record;
    std::memset(static_cast<void*>(&record), 0, sizeof record);
    record.index = index;
    const GSErrCode err = HostGetLibPart(&record);
    // The location is the caller's to free. The record was cleared before the call, so when the
    // host set no location this deletes null, which does nothing.
    delete record.location;
    if (err != NoError || record.missingDefinition) return false;
    UInt32 length = 0;
    while (length < 255 && record.name[length] != 0) ++length;
    *name = TQ_String(GS::UniString(record.name, length));
    parentId->assign(record.parentId, strnlen(record.parentId, sizeof record.parentId));
    return true;
}

// The own identifier of "GIS_SUBTYPE"; empty when it is not found.
std::string SubtypeId()
{
    API_LibPart record;
    if (SearchLibPartRecord(TQ_String(kSubtypeName), APILib_ObjectID, &record) != NoError)
        return std::string();
    delete record.location;
    return std::string(record.ownId, strnlen(record.ownId, sizeof record.ownId));
}

Int32 LibPartCount()
{
    Int32 count = 0;
    if (HostGetLibPartCount(&count) != NoError) return 0;
    return count;
}

// Every GIS object of the loaded libraries, in index order, with its name.
template <typename Visit>
void ForEachGisObject(Visit visit)
{
    const std::string subtype = SubtypeId();
    // Without the subtype no part can be told to be a GIS object.
    if (subtype.empty()) return;
    const TQ_String prototype(kGisPrototypeName);
    const Int32 count = LibPartCount();
    for (Int32 index = 1; index <= count; ++index) {
        TQ_String name;
        std::string parent;
        if (!ReadPartRecord(index, &name, &parent)) continue;
        // The prototype is left out by name, whatever its parent: it is the pattern for new parts,
        // not one to choose.
        if (parent != subtype || name.Compare(prototype) == 0) continue;
        visit(index, name);
    }
}

bool IsText(const API_AddParType& param)
{
    return param.typeID == APIParT_CString;
}

bool IsArray(const API_AddParType& param)
{
    // With both dimensions set, value holds a handle, so the writers here test this before they
    // store a number or text in it.
    return param.dim1 != 0 && param.dim2 != 0;
}

TQ_String DescriptionOf(const API_AddParType& param)
{
    UInt32 length = 0;
    while (length < 511 && param.uDescname[length] != 0) ++length;
    return TQ_String(GS::UniString(param.uDescname, length));
}

Int32 FindField(const TQ_List<DBFFieldData>& fields, const TQ_String& name)
{
    if (name.IsNull()) return -1;
    for (Int32 i = 0; i < fields.Count(); ++i)
        if (!fields[i].name.IsNull() && fields[i].name.Compare(name) == 0) return i;
    return -1;
}

// The field a parameter takes its value from: its description, or in mode 3
// the field associated with it.
TQ_String FieldNameFor(const ShpImportOptions& options, const API_AddParType& param, Int32 p)
{
    // A new object's parameters got the field names as their descriptions in WriteGisParamSection,
    // so the description is the link back to the table.
    if (options.objectMode != 3) return DescriptionOf(param);
    const TQ_List<SHPParamData>& list = *gShpParamList;
    const TQ_String paramName(param.name, TQ_Enc_Ansi);
    // An entry that names its parameter is found by that name, so that a
    // list out of step with the parameters still pairs them right.
    for (Int32 i = 0; i < list.Count(); ++i)
        if (!list[i].paramName.IsNull() && list[i].paramName.Length() > 0 &&
            list[i].paramName.Compare(paramName) == 0)
            return list[i].fieldName;
    // Without a match by name the entry is taken by position, entry 0 being the first parameter
    // behind the subtype's: with 6 subtype parameters, p = 8 gives entry 2.
    const Int32 entry = p - gGisSubtypeParamCount;
    if (entry < 0 || entry >= list.Count()) return TQ_String();
    // An entry that names this parameter would have matched above, so one that still has a name
    // belongs to another parameter and must not be used by position.
    if (!list[entry].paramName.IsNull() && list[entry].paramName.Length() > 0) return TQ_String();
    return list[entry].fieldName;
}

void SetParamText(API_AddParType& param, const char* ansi)
{
    std::memset(param.value.uStr, 0, sizeof param.value.uStr);
    const TQ_String text(ansi, TQ_Enc_Ansi);
    if (text.IsNull()) return;
    const UInt32 length =
        text.Length() < API_ParamTextUnits - 1 ? text.Length() : API_ParamTextUnits - 1;
    std::memcpy(param.value.uStr, text.Units(), length * sizeof(GSUniChar));
}

// The cell's text up to its zero byte; false when the table has no such
// row (a table shorter than the file) or field.
bool CellText(const GisTable& table, Int32 row, Int32 field, std::string* text)
{
    const char* bytes = DbfCellText(table.fields, table.table, row, field);
    if (bytes == nullptr) return false;
    const Int32 slot = table.table.SlotSize(field);
    Int32 length = 0;
    while (length < slot && bytes[length] != 0) ++length;
    text->assign(bytes, size_t(length));
    return true;
}

bool Outside(double x, double y, const ShpImportOptions& options)
{
    // The points are already shifted while the area is given before the shift, so the offsets are
    // taken off the limits too. With areaXMax 1000 and offsetX 900 the right limit is 100, widened
    // by kCoincide.
    return x < options.areaXMin - options.offsetX - kCoincide ||
           x > options.areaXMax - options.offsetX + kCoincide ||
           y < options.areaYMin - options.offsetY - kCoincide ||
           y > options.areaYMax - options.offsetY + kCoincide;
}

bool IsLineShape(UInt32 type)
{
    return type == kShpPolyLine || type == kShpPolyLineZ;
}

bool IsPolygonShape(UInt32 type)
{
    return type == kShpPolygon || type == kShpPolygonZ;
}

// Writes a scalar number parameter where the object has one.
void SetNumberIfScalar(TQ_ParamList& list, const char* name, double value)
{
    list.caseSensitive = true;
    const Int32 index = ParamListFindIndex(list, TQ_String(name));
    API_AddParType* param = ParamListRecord(list, index);
    // An array's value is a handle and a text's is characters, so a number stored there would
    // destroy it; a title holds no value.
    if (param == nullptr || IsArray(*param) || IsText(*param) || param->typeID == APIParT_Title)
        return;
    param->value.real = value;
}

}  // namespace

// kind is 0 for whole numbers, negative for decimals and positive for text. A title fits no kind,
// so a title whose description happens to equal a field name is still left alone.
bool ParamTypeFitsField(Int32 paramType, Int16 kind)
{
    if (kind == 0) return paramType == APIParT_Integer;
    if (kind < 0)
        return paramType == APIParT_Length || paramType == APIParT_Angle ||
               paramType == APIParT_RealNum;
    return paramType == APIParT_CString;
}

bool CollectGisObjects(ShpImportOptions& options)
{
    options.existingObjects.Clear();
    ForEachGisObject(
        [&](Int32, const TQ_String& name) { options.existingObjects.Insert(name, -1); });
    TQ_String* first = options.existingObjects.Data();
    if (options.existingObjects.Count() > 1)
        std::sort(first, first + options.existingObjects.Count(), TQ_String::Less);
    return true;
}

void CollectCompatibleGisObjects(ShpImportOptions& options, const TQ_List<DBFFieldData>& fields)
{
    options.compatibleObjects.Clear();
    // The first entry is a localized text and not the name of a part, so the parts start at index
    // 1.
    options.compatibleObjects.Insert(LoadLocalizedString(TQ_StrGeneral + gLanguageIndex, 181), -1);
    ForEachGisObject([&](Int32 index, const TQ_String& name) {
        API_AddParType** params = nullptr;
        if (!ReadLibPartParams(index, &params)) return;
        const Int32 count =
            Int32(BMGetHandleSize(reinterpret_cast<GSHandle>(params)) / sizeof(API_AddParType));
        bool fits = count >= fields.Count();
        for (Int32 f = 0; fits && f < fields.Count(); ++f) {
            bool found = false;
            for (Int32 p = 0; p < count && !found; ++p) {
                const API_AddParType& param = (*params)[p];
                // A field is matched by a scalar parameter that has its type and carries its name
                // as description, the pairing WriteDbfValuesToParams goes by outside mode 3.
                found = !IsArray(param) && ParamTypeFitsField(param.typeID, fields[f].kind) &&
                        DescriptionOf(param).Compare(fields[f].name) == 0;
            }
            fits = found;
        }
        if (fits) options.compatibleObjects.Insert(name, -1);
        HostDisposeLibPartParams(&params);
    });
}

void ShiftToProjectOrigin(ShpShapeSet& data)
{
    const ShpImportOptions& options = data.options;
    // With both offsets below kCoincide the points stay untouched; if one is not, both are taken
    // off. A second call on the same data would take them off again.
    if (std::fabs(options.offsetX) >= kCoincide || std::fabs(options.offsetY) >= kCoincide) {
        for (Int32 i = 0; i < data.entities.Count(); ++i) {
            SHPEntityData& shape = data.entities[i];
            shape.x -= options.offsetX;
            shape.y -= options.offsetY;
            for (Int32 p = 0; p < shape.parts.Count(); ++p) {
                TQ_List<API_Coord3D>& points = shape.parts[p].points;
                for (Int32 v = 0; v < points.Count(); ++v) {
                    points[v].x -= options.offsetX;
                    points[v].y -= options.offsetY;
                }
            }
        }
    }
    if (!options.limitedImport) return;
    for (Int32 i = 0; i < data.entities.Count(); ++i) {
        SHPEntityData& shape = data.entities[i];
        // A shape without parts is judged by its own x and y and carries the mark itself;
        // otherwise the mark goes on the part.
        if (shape.parts.Count() == 0) {
            if (Outside(shape.x, shape.y, options)) shape.areaMark = kShpOutsideArea;
            continue;
        }
        for (Int32 p = 0; p < shape.parts.Count(); ++p) {
            const TQ_List<API_Coord3D>& points = shape.parts[p].points;
            for (Int32 v = 0; v < points.Count(); ++v) {
                // One vertex outside is enough: a part that crosses the border of the area is
                // marked whole, not cut.
                if (Outside(points[v].x, points[v].y, options)) {
                    shape.parts[p].areaMark = kShpOutsideArea;
                    break;
                }
            }
        }
    }
}

// Tells whether regularizing the ring changes it. The return value says whether the test could be
// made, and wrong is its outcome: a ring that crosses itself, such as a figure of eight, comes
// back changed or in pieces, and wrong is set.
bool CheckRingRegularity(const SHPPolyData& part, bool* wrong)
{
    *wrong = false;
    const Int32 count = part.points.Count();
    if (count == 0) return false;
    TQ_List<API_Coord3D> ring;
    for (Int32 v = 0; v < count; ++v)
        if (!ring.Insert(part.points[v], -1)) return false;
    const API_Coord3D& first = part.points[0];
    const API_Coord3D& last = part.points[count - 1];
    // The ring is closed here when its ends lie apart: (0,0), (4,0), (4,3) gets (0,0) added as a
    // fourth point.
    if (std::fabs(first.x - last.x) >= kCoincide || std::fabs(first.y - last.y) >= kCoincide)
        if (!ring.Insert(first, -1)) return false;

    TQ_Poly poly;
    poly.SetFromCoords3D(ring, false);
    Geometry::Polygon2DData input;
    InitPolygon2DData(input);
    if (!PolyToPolygon2DData(input, poly)) {
        Geometry::FreePolygon2DData(&input);
        return false;
    }
    GS::Array<Geometry::Polygon2DData> result;
    const GSErrCode err = Geometry::RegularizePolygon2DData(input, nullptr, true, 2, &result);
    bool ok = err == NoError;
    if (ok) *wrong = result.GetSize() != 1 || !SamePolygon2DData(input, result[0]);
    for (UInt32 i = 0; i < result.GetSize(); ++i) Geometry::FreePolygon2DData(&result[i]);
    Geometry::FreePolygon2DData(&input);
    return ok;
}

void WriteDbfValuesToParams(const ShpImportOptions& options, const GisTable& table,
                            TQ_ParamList& params, Int32 row)
{
    const Int32 count = Int32(params.count);
    // The subtype's own parameters are passed over, so a field that shares its name with one of
    // their descriptions does not overwrite it.
    for (Int32 p = gGisSubtypeParamCount > 0 ? gGisSubtypeParamCount : 0; p < count; ++p) {
        API_AddParType* param = ParamListRecord(params, p);
        if (param == nullptr) break;
        const Int32 field = FindField(table.fields, FieldNameFor(options, *param, p));
        if (field < 0) continue;
        const Int16 kind = table.fields[field].kind;
        // A value is written only in the form the parameter holds.
        if (IsArray(*param) || !ParamTypeFitsField(param->typeID, kind)) continue;
        std::string cell;
        if (!CellText(table, row, field, &cell)) continue;
        if (kind == 1) {
            SetParamText(*param, cell.c_str());
            continue;
        }
        // An empty cell is written as 0 and so replaces the parameter's default; a text that
        // converts to no number leaves the default.
        const char* text = cell.empty() ? "0" : cell.c_str();
        if (kind < 0) {
            const double value = TextToDouble(text);
            if (value != TQ_NoDouble) param->value.real = value;
        } else {
            const Int32 value = TextToInt(text);
            if (value != TQ_NoInt) param->value.real = double(value);
        }
    }
}

// Makes one object from one part. settings may be null, and then the library defaults stay; it is
// not freed here, since CreateGisObjects passes the same one for part after part.
bool CreateGisObjectFromPart(ShpShapeSet& data, const GisTable& table, const SHPPolyData& part,
                             Int32 libIndex, API_AddParType** settings, Int32 shapeIndex,
                             bool isPolygon)
{
    const Int32 vertices = part.points.Count();
    if (vertices < 1 || (isPolygon && vertices < 2)) return false;
    bool wrong = false;
    // False here means that the ring could not be tested, and no object is made. A ring that was
    // tested and found wrong still goes on to its object, with "sbagliato" set to 1 below.
    if (isPolygon && !CheckRingRegularity(part, &wrong)) return false;

    API_LibPart subtypeRecord;
    if (SearchLibPartRecord(TQ_String(kSubtypeName), APILib_ObjectID, &subtypeRecord) != NoError)
        return false;
    delete subtypeRecord.location;
    Int32 subtypeIndex = subtypeRecord.index;
    API_AddParType** subtypeParams = nullptr;
    if (!GetLibPartParams(subtypeIndex, &subtypeParams, nullptr, nullptr, nullptr)) return false;

    API_Element element;
    std::memset(&element, 0, sizeof element);
    element.header.type = API_ObjectID;
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    HostGetElementDefaults(&element, &memo);
    // The parameters of the host's defaults are not wanted: they are freed and the memo is
    // cleared, as the chosen part's own list goes into memo.params.
    HostDisposeElementMemo(&memo);
    std::memset(&memo, 0, sizeof memo);
    Int32 objectIndex = libIndex;
    if (!GetLibPartParams(objectIndex, &memo.params, nullptr, nullptr, nullptr)) {
        HostDisposeLibPartParams(&subtypeParams);
        return false;
    }

    TQ_ParamList list;
    list.handle = memo.params;
    list.count =
        UInt32(BMGetHandleSize(reinterpret_cast<GSHandle>(memo.params)) / sizeof(API_AddParType));
    list.caseSensitive = true;
    if (settings != nullptr) {
        TQ_ParamList source;
        source.handle = settings;
        source.count =
            UInt32(BMGetHandleSize(reinterpret_cast<GSHandle>(settings)) / sizeof(API_AddParType));
        source.caseSensitive = true;
        // The subtype's list gives the names to copy, so the settings reach just the parameters
        // that GIS objects have in common; those behind them get their values from the table.
        const Int32 subtypeCount = Int32(
            BMGetHandleSize(reinterpret_cast<GSHandle>(subtypeParams)) / sizeof(API_AddParType));
        for (Int32 p = 0; p < subtypeCount; ++p) {
            const char* name = (*subtypeParams)[p].name;
            // These three are set for each object below and do not come from the settings.
            if (std::strcmp(name, "XYZ") == 0 || std::strcmp(name, "quiota_base") == 0 ||
                std::strcmp(name, "language") == 0)
                continue;
            const TQ_String key(name, TQ_Enc_Ansi);
            ParamListCopyValue(source, list, key, key, false, false);
        }
    }
    HostDisposeLibPartParams(&subtypeParams);

    // One row per vertex, and for a polygon one more that repeats the first point with -1 in
    // column 3: a ring of 4 points gives 5 rows of 4 values.
    const Int32 rows = vertices + (isPolygon ? 1 : 0);
    if (ParamListResizeArrayByName(list, "XYZ", rows, 4, true) >= 0) {
        for (Int32 v = 0; v < vertices; ++v) {
            SetNumericArrayCell(list, "XYZ", v, 0, part.points[v].x);
            SetNumericArrayCell(list, "XYZ", v, 1, part.points[v].y);
            SetNumericArrayCell(list, "XYZ", v, 2, part.points[v].z);
        }
        if (isPolygon) {
            SetNumericArrayCell(list, "XYZ", vertices, 0, part.points[0].x);
            SetNumericArrayCell(list, "XYZ", vertices, 1, part.points[0].y);
            SetNumericArrayCell(list, "XYZ", vertices, 2, part.points[0].z);
            SetNumericArrayCell(list, "XYZ", vertices, 3, -1.0);
        }
    }
    // kNoShapeHeight stands for a height that was not given; it becomes 0 and must not reach the
    // object as a number.
    const bool heightSet = std::fabs(gShapeHeight - kNoShapeHeight) >= kCoincide;
    SetNumberIfScalar(list, "quiota_base", heightSet ? gShapeHeight : 0.0);
    SetNumberIfScalar(list, "language", double(gLanguageIndex + 1));
    SetNumberIfScalar(list, "sbagliato", isPolygon && wrong ? 1.0 : 0.0);

    const SHPEntityData& shape = data.entities[shapeIndex];
    // The table's row is the shape's record in the file.
    const Int32 row = shape.recordIndex >= 0 ? shape.recordIndex : shapeIndex;
    WriteDbfValuesToParams(data.options, table, list, row);
    // Taken back from the list, whose handle may be another one after the array resize.
    memo.params = list.handle;

    element.header.type = API_ObjectID;
    element.header.variation = 0;
    element.object.libPartIndex = libIndex;
    element.object.angle = 0.0;
    gOwnElementCreation = true;
    const GSErrCode err = CreateElementAndSelect(&element, &memo, true);
    return err == NoError;
}

// A shape with 3 parts gives up to 3 objects, filled from the same table row, as each call gets
// the shape's index and not the part's. A part that fails is not counted and the rest go on.
Int32 CreateGisObjects(ShpShapeSet& data, const GisTable& table, Int32 libIndex,
                       API_AddParType** settings)
{
    ProgressWindow progress;
    progress.NextPhase(data.entities.Count());

    Int32 made = 0;
    for (Int32 i = 0; i < data.entities.Count(); ++i) {
        progress.Set(i + 1);
        const SHPEntityData& shape = data.entities[i];
        if (shape.state == kShpDegenerate) continue;
        const bool polygon = IsPolygonShape(shape.shapeType);
        if (!polygon && !IsLineShape(shape.shapeType)) continue;
        for (Int32 p = 0; p < shape.parts.Count(); ++p) {
            // A limited import leaves out what reaches beyond its area.
            if (data.options.limitedImport && shape.parts[p].areaMark == kShpOutsideArea) continue;
            if (CreateGisObjectFromPart(data, table, shape.parts[p], libIndex, settings, i,
                                        polygon))
                ++made;
        }
    }
    return made;
}

Int32 MarkShapesToCorrect(ShpShapeSet& data)
{
    Int32 made = 0;
    for (Int32 i = 0; i < data.entities.Count(); ++i) {
        const SHPEntityData& shape = data.entities[i];
        if (!IsPolygonShape(shape.shapeType) || shape.state != kShpToCorrect) continue;
        // The start values form an inverted box, so the first vertex sets all four limits, and a
        // shape without vertices still has xMin above xMax and is passed over below.
        double xMin = kShpEmptyBoxMin, yMin = kShpEmptyBoxMin;
        double xMax = kShpEmptyBoxMax, yMax = kShpEmptyBoxMax;
        for (Int32 p = 0; p < shape.parts.Count(); ++p)
            for (Int32 v = 0; v < shape.parts[p].points.Count(); ++v) {
                const API_Coord3D& c = shape.parts[p].points[v];
                xMin = std::min(xMin, c.x);
                yMin = std::min(yMin, c.y);
                xMax = std::max(xMax, c.x);
                yMax = std::max(yMax, c.y);
            }
        if (xMin > xMax) continue;
        API_Element arc;
        std::memset(&arc, 0, sizeof arc);
        arc.header.type = API_ArcID;
        if (HostGetElementDefaults(&arc, nullptr) != NoError) continue;
        arc.arc.origin.x = (xMin + xMax) / 2.0;
        arc.arc.origin.y = (yMin + yMax) / 2.0;
        // Half the diagonal of the box, so the circle passes through its corners: a box of 6 by 8
        // gives radius 5.
        arc.arc.radius = std::hypot(xMax - arc.arc.origin.x, yMax - arc.arc.origin.y);
        arc.arc.mainAxisAngle = 0.0;
        arc.arc.axisRatio = 1.0;
        arc.arc.begAngle = 0.0;
        // A whole turn: the circle closes on itself.
        arc.arc.endAngle = 2.0 * M_PI;
        gOwnElementCreation = true;
        if (CreateElementAndSelect(&arc, nullptr, false) == NoError) ++made;
    }
    return made;
}

namespace {

constexpr Int32 kGisVariation = Int32(HostRequestCode("GISS"));
constexpr GSErrCode kFailed = APIERR_GENERAL;

// Frees the parameters before the alert, so the caller must return its result at once and not use
// them again.
GSErrCode SettingsFailed(GisImportContext& context)
{
    if (context.params != nullptr) HostDisposeLibPartParams(&context.params);
    ShowErrorAlert(TQ_ErrSettings);
    return kFailed;
}

}  // namespace

GSErrCode PlaceGisObjects(GisImportContext& context)
{
    ShpImportData& data = *context.data;
    if (!FindLibPartIndexByName(context.objectName, APILib_ObjectID, &context.objectIndex))
        return SettingsFailed(context);
    FindLibPartUnIdByName(TQ_String(kSubtypeName), APILib_ObjectID, &context.subtypeId);
    if (gGisImportServices.placeObjectByPartName == nullptr) return SettingsFailed(context);
    const TQ_ByteText subtype = context.subtypeId.ToBytes(TQ_Enc_Ansi);
    // The service gets the index and the parameters by address and may change both, so the name is
    // read again by that index below.
    const GSErrCode placed = gGisImportServices.placeObjectByPartName(
        &context.objectIndex, &context.params, subtype.bytes != nullptr ? subtype.bytes : "",
        API_ObjectID, kGisVariation);
    if (subtype.bytes != nullptr) GS_MemoryManager_Free(subtype.bytes);
    if (placed == APIERR_CANCEL) {
        if (context.params != nullptr) HostDisposeLibPartParams(&context.params);
        return APIERR_CANCEL;
    }
    if (placed != NoError) return SettingsFailed(context);
    std::string parent;
    if (!ReadPartRecord(context.objectIndex, &context.objectName, &parent))
        return SettingsFailed(context);

    // From here on the shapes themselves are changed, so this comes after the last exit for a
    // failure or a cancel.
    FilterNearVertices(data);
    ShiftToProjectOrigin(data);
    CreateGisObjects(data, GisTable{data.fields, data.table}, context.objectIndex, context.params);
    MarkShapesToCorrect(data);
    HostAutomate(APIDo_Zoom);
    // The parameters served as the settings of every object, so they are freed after the last one
    // is made.
    HostDisposeLibPartParams(&context.params);
    return NoError;
}
