// The shapefile import as GIS objects: every part of every line and polygon
// shape becomes one placed object of a GIS library part (a child of
// "GIS_SUBTYPE"), carrying the part's vertices in "XYZ" and the shape's row
// of the attribute table in the parameters behind the subtype's own.
#pragma once

#include "APIParams.h"
#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "foundation/TQ_ParamList.h"
#include "foundation/TQ_String.h"

struct ShpImportData;
struct ShpImportOptions;
struct ShpShapeSet;
struct SHPPolyData;
struct DBFFieldData;
class DbfTable;

// The library part every new GIS object is copied from.
constexpr char kGisPrototypeName[] = "GIS_PROTOTYPE";

// What the undoable body works on.
struct GisImportContext {
    ShpImportData* data = nullptr;
    TQ_String objectName;
    Int32 prototypeIndex = -1;
    Int32 objectIndex = -1;
    TQ_String subtypeId;
    API_AddParType** params = nullptr;  // the settings dialog's values
};

// The end of the import's undoable step, once the object is chosen: the
// host's object settings step for it, then one placed object per part.
// NoError when the objects were placed; APIERR_CANCEL when the user
// cancelled the settings, and an error after its message when a step
// failed, so that the host drops the step.
GSErrCode PlaceGisObjects(GisImportContext& context);

// The host's object settings step lives in the shell, which hands it over at
// start-up: the settings dialog for the parts of the subtype, preset with the
// part and the parameters; 0 with the chosen part and parameters, the host's
// cancel code, or another error. Null: the step answers an error.
struct GisImportServices {
    GSErrCode (*placeObjectByPartName)(Int32* libPartIndex, API_AddParType*** params,
                                       const char* subtypeId, Int32 elementType, Int32 variation);
};
extern GisImportServices gGisImportServices;

// The attribute table beside the shapes.
struct GisTable {
    const TQ_List<DBFFieldData>& fields;
    const DbfTable& table;
};

// The names of the GIS objects of the loaded libraries (children of
// "GIS_SUBTYPE" but the prototype), sorted; always true.
bool CollectGisObjects(ShpImportOptions& options);
// "none of these", then the GIS objects, in library order, that have for
// every field a parameter described by the field's name whose type fits it.
void CollectCompatibleGisObjects(ShpImportOptions& options, const TQ_List<DBFFieldData>& fields);
// Whether a parameter of that type can take the values of a field of that
// kind: whole numbers an Integer, decimals a Length, Angle or RealNum, texts
// a String.
bool ParamTypeFitsField(Int32 paramType, Int16 kind);

// Subtracts the offset from every position and, for a limited import, marks
// what does not lie wholly in the import area (areaMark 3).
void ShiftToProjectOrigin(ShpShapeSet& data);

// Regularises the ring with the host's geometry; wrong is set when the ring
// does not come back as itself. False when the ring cannot be converted or
// regularised.
bool CheckRingRegularity(const SHPPolyData& part, bool* wrong);

// One object per line or polygon part of the shapes that are not
// degenerate; parts outside a limited import area are left out. The number
// of objects made.
Int32 CreateGisObjects(ShpShapeSet& data, const GisTable& table, Int32 libIndex,
                       API_AddParType** settings);
// One object of the part; false when the part gives none.
bool CreateGisObjectFromPart(ShpShapeSet& data, const GisTable& table, const SHPPolyData& part,
                             Int32 libIndex, API_AddParType** settings, Int32 shapeIndex,
                             bool isPolygon);
// The table row's cells into the parameters behind the subtype's: each
// parameter takes the field its description names (in mode 3 the field
// associated with it in gShpParamList); parameters without a field, without
// a cell or of a type that does not fit the field keep their value.
void WriteDbfValuesToParams(const ShpImportOptions& options, const GisTable& table,
                            TQ_ParamList& params, Int32 row);

// Draws a circle around every polygon shape whose ring edges cross, so the
// user finds what to correct. The number of circles made.
Int32 MarkShapesToCorrect(ShpShapeSet& data);
