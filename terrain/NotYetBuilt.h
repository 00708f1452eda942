// Services of the terrain core that the shell's commands call by their names
// before their own code is written. Their bodies, in NotYetBuilt.cpp, are
// stand-ins (see there); the terrain core's own code replaces each of them.
#pragma once

#include "APIElements.h"
#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "foundation/TQ_Poly.h"
#include "params/ElementTag.h"
#include "terrain/BaseCls.h"

// The selected lines, arcs, circles, polylines and splines as straight
// segments, with the heads of the elements they came from. 1 on success
// (also when nothing was selected), 0 when the selection or a memo cannot be
// read.
Int32 ConvertSelectionToPolylines(bool onlyEditable, bool leave3D, TQ_List<TQ_Segment2D>& segments,
                                  TQ_List<API_Elem_Head>& sources);
