// Stand-ins of the terrain core. They are steps of built commands (project
// open, the palette, the edit and layer commands): they answer "none found"
// or "nothing to do" with success and note their names.

#include "terrain/NotYetBuilt.h"

#include "foundation/NotAvailable.h"

// Converts nothing, as for an empty selection.
Int32 ConvertSelectionToPolylines(bool, bool, TQ_List<TQ_Segment2D>&, TQ_List<API_Elem_Head>&)
{
    NoteStandIn("ConvertSelectionToPolylines");
    return 1;
}
