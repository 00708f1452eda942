// The add-on's side of the attribute definitions.

#include "APIAttributes.h"
#include "GSRoot.h"

// Needs both the service table and its attribute part; without either, defs is left unwritten.
GSErrCode HostGetAttributeDefs(Int32 typeID, Int32 index, API_AttributeDef* defs)
{
    const HostServiceTable* table = HostTableOrNull();
    if (table == nullptr || table->attributes == nullptr) return APIERR_GENERAL;
    return table->attributes->getAttributeDefs(typeID, index, defs);
}

// Frees the three handles held in defs but not defs itself; null is accepted and counts as
// success.
GSErrCode HostDisposeAttributeDefs(API_AttributeDef* defs)
{
    if (defs == nullptr) return NoError;
    if (defs->ltype_dashItems != nullptr)
        BMKillHandle(reinterpret_cast<GSHandle*>(&defs->ltype_dashItems));
    if (defs->ltype_lineItems != nullptr)
        BMKillHandle(reinterpret_cast<GSHandle*>(&defs->ltype_lineItems));
    if (defs->profile_shapes != nullptr)
        BMKillHandle(reinterpret_cast<GSHandle*>(&defs->profile_shapes));
    // Cleared so that a second call on the same struct finds nothing left to free.
    defs->ltype_dashItems = nullptr;
    defs->ltype_lineItems = nullptr;
    defs->profile_shapes = nullptr;
    return NoError;
}
