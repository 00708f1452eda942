// New GIS object library parts: a copy of "GIS_PROTOTYPE" in the project's
// embedded library, child of "GIS_SUBTYPE", whose parameters behind the
// subtype's own are one per entry of gShpParamList (a title, then one per
// picked table field).
#pragma once

#include "GSRoot.h"
#include "foundation/ModuleGlobal.h"
#include "foundation/TQ_List.h"
#include "foundation/TQ_String.h"

// One parameter definition. A default-built entry is cleared: texts empty,
// numbers 0.
struct SHPParamData {
    TQ_String paramName;    // an existing object's parameter (field association)
    TQ_String description;  // a generated parameter's field name, or the title
    UInt32 type = 0;        // host parameter type: 1, 2, 3, 4, 12 or 15
    double value = 0.0;     // angles in degrees
    TQ_String textValue;
    TQ_String fieldName;  // the table field associated with the parameter; empty: none
    // Kept for the field-association dialog.
    unsigned char flag = 0;
    UInt16 column = 0;
    Int64 first = 0;
    Int64 second = 0;
    TQ_String extra;
};

// Built empty at start-up (shell/Globals.cpp); filled by CreateNewGisObject
// for a new object and by the field-association dialog for an existing one
// (one entry per parameter behind the subtype's, in parameter order).
extern ModuleGlobal<TQ_List<SHPParamData>> gShpParamList;

// True when the text may name a new library part file: not empty, within
// the host's name length, no path separators, drive marks, control
// characters or dot segments, not a device name.
bool IsSafeLibPartFileName(const TQ_String& name);

// gShpParamList for a new object: the title ("Data imported from
// shapefile"), then one entry per picked field in table order (Integer for
// whole numbers, RealNum for decimals, String for texts). False when memory
// runs out.
struct DBFFieldData;
bool BuildNewGisParamList(const TQ_List<DBFFieldData>& fields);

// Rebuilds the 'PARD' section of the list from gShpParamList: the
// subtype's parameters kept, the list's entries behind them. False when
// the list has no 'PARD' section.
struct TQ_LibPartSection;
bool WriteGisParamSection(const TQ_String& name, TQ_List<TQ_LibPartSection>& sections);

// Creates and saves the part named name in the embedded library from the
// prototype's sections (without 'ANCS'), with its parameters rebuilt when
// writeParams is set. True when created and saved.
bool CreateGisLibPart(const TQ_String& name, Int32 prototypeIndex, bool writeParams);
