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

// Places or replaces the generated object of a terrain result in one
// undoable command; true when the command ran with result 0.
bool PlaceTerrainObject(BaseCls& object, Int32 kind, bool flag, Int16 mode, Int16 value, void* list,
                        API_Element* existing);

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

// Records the flags of each distinct layer of the elements in states
// (emptied first with clearFirst) and shows and unlocks those layers.
void SaveAndOpenLayers(const TQ_List<TQ_String>& names, const TQ_List<ElemData>& elements,
                       TQ_List<LayerState>& states, bool clearFirst);
// Gives each recorded layer its saved flags back.
void RestoreLayerStates(const TQ_List<TQ_String>& names, const TQ_List<LayerState>& states);

// The index of the operator layer named by the list's first entry, created
// hidden when missing; 1 when skip is set or the layer cannot be had, and
// the callers then leave every layer flag alone.
Int32 FindOrCreateOperatorLayer(const TQ_List<TQ_String>& names, Int32 skip);
// With layerIndex 0: records the named layer's flag bits 1, 2, 4 and 16 in
// state and gives the layer exactly the bits whose bytes are given and set.
LayerState EnsureLayerWithFlags(const TQ_List<TQ_String>& names, LayerState& state,
                                Int32 layerIndex, const unsigned char* flag1 = nullptr,
                                const unsigned char* flag2 = nullptr,
                                const unsigned char* flag4 = nullptr,
                                const unsigned char* flag16 = nullptr);
// Gives the layer (by index, or the named one for 0) the bits of the state.
void SetLayerFlags(const TQ_List<TQ_String>& names, Int32 layerIndex, const LayerState& state);
