// The coordinate locator: an object of "SOSI_COORDINATE_LOCATOR" in an
// independent worksheet that carries the real-world coordinates of its point,
// from which an import takes its offset.
#pragma once

#include "APIElements.h"
#include "APIParams.h"
#include "foundation/TQ_String.h"
#include "import/sosi/SosiImport.h"
#include "params/SosiLocatorRecord.h"

// 0 "X_origo_mondo" ... 9 "stile"; "???" above 9.
const char* GetSosiLocatorParamName(UInt32 index);

// Mode 0 clears the record and reads it from the parameters, mode 1 writes
// it into them; false at the first parameter missing. Pens travel as reals
// and come back truncated.
bool TransferSosiLocatorParams(API_AddParType** params, SosiLocatorData& data, UInt16 mode);

// Whether the element is a placed locator: an object whose part, asked by
// the index it has, is named "SOSI_COORDINATE_LOCATOR". The part is not
// looked up by name, which would make the project a library entry that an
// import cancelled or undone could not take back.
bool IsSosiLocator(const API_Element& element);

// The independent worksheets that hold a locator, in the host's order
// (none in the worksheet mode); the current database stays current.
void FindSosiLocatorDatabases(SOSIFileCls& import);

// The offset from the locator of the listed worksheet: its real-world
// coordinates less its position, the real-world coordinates of the
// worksheet's origin. (0, 0) when there is none. False when the worksheet
// cannot be read.
bool ReadSosiCoordinateLocator(const SOSIFileCls& import, Int32 worksheetIndex, API_Coord& offset);
