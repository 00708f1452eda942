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

// Extends the list by the operator objects linked to its elements, keeps
// those whose operator name is "result" and makes them the host selection.
// False on a failure.
bool SelectOperatorObjectsOfKind(TQ_List<API_Element>& list, TagKind kind);

// The selected lines, arcs, circles, polylines and splines as straight
// segments, with the heads of the elements they came from. 1 on success
// (also when nothing was selected), 0 when the selection or a memo cannot be
// read.
Int32 ConvertSelectionToPolylines(bool onlyEditable, bool leave3D, TQ_List<TQ_Segment2D>& segments,
                                  TQ_List<API_Elem_Head>& sources);

// Appends the result, cut and fill objects that the listed objects link to,
// each with the kind of the entry that named it; false when the links cannot
// be read.
bool AddLinkedOperatorObjects(TQ_List<ElemData>& list);
