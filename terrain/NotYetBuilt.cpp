#include "terrain/NotYetBuilt.h"

// Nothing is placed.
bool PlaceTerrainObject(BaseCls&, Int32, bool, Int16, Int16, void*, API_Element*)
{
    return false;
}

// The list stays as the user selected it.
bool SelectOperatorObjectsOfKind(TQ_List<API_Element>&, TagKind)
{
    return true;
}

// Converts nothing, as for an empty selection.
Int32 ConvertSelectionToPolylines(bool, bool, TQ_List<TQ_Segment2D>&, TQ_List<API_Elem_Head>&)
{
    return 1;
}

// No operator object is linked.
bool AddLinkedOperatorObjects(TQ_List<ElemData>&)
{
    return true;
}
