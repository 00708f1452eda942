// Attributes beyond the layers and fonts of the project: pens, line types
// with their definitions, fills and materials. HostGetAttribute reads them
// all (APIOperations.h); their definitions come from here.
#pragma once

#include "APIElements.h"
#include "HostTable.h"

// The definition of the attribute: for a line type its dash items or symbol
// items, in new handles (the other one null). Dispose of it after.
GSErrCode HostGetAttributeDefs(Int32 typeID, Int32 index, API_AttributeDef* defs);
// Frees the handles of the definition and clears it.
GSErrCode HostDisposeAttributeDefs(API_AttributeDef* defs);

struct HostAttributeTable {
    GSErrCode (*getAttributeDefs)(Int32 typeID, Int32 index, API_AttributeDef* defs);
};
