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

// No layer is recorded or opened.
void SaveAndOpenLayers(const TQ_List<TQ_String>&, const TQ_List<ElemData>&, TQ_List<LayerState>&,
                       bool)
{
}

void RestoreLayerStates(const TQ_List<TQ_String>&, const TQ_List<LayerState>&) {}

// No operator layer of the add-on's own: layer 1, whose flags stay as they are.
Int32 FindOrCreateOperatorLayer(const TQ_List<TQ_String>&, Int32)
{
    return 1;
}

LayerState EnsureLayerWithFlags(const TQ_List<TQ_String>&, LayerState& state, Int32,
                                const unsigned char*, const unsigned char*, const unsigned char*,
                                const unsigned char*)
{
    state = LayerState{};
    return state;
}

void SetLayerFlags(const TQ_List<TQ_String>&, Int32, const LayerState&) {}
