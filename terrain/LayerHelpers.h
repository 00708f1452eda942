// The add-on's layers and the opening of layers for a change: the host
// refuses to change elements on hidden or locked layers, so an operation that
// changes existing elements opens their layers first and gives each its
// recorded flags back afterwards.
//
// Every operation takes a name list and uses its first entry as the layer
// name (gOperatorLayerNames holds "LV_Operators"); the save, open and restore
// operations receive it too and do not use it.
#pragma once

#include "APIElements.h"
#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "foundation/TQ_String.h"
#include "terrain/BaseCls.h"

// The flags of the add-on's own hidden layers: hidden (1) and 16.
constexpr Int32 TQ_HiddenLayerFlags = 17;

// Creates the layer with that name (sent as UTF-8) and flags word, or writes
// the name and flags onto the existing layer of that name. The host's error
// otherwise. outIndex and outRecord, when given, are cleared first and
// receive the layer's index and record on success.
GSErrCode CreateOrUpdateLayer(const TQ_String& name, Int32 flags, Int32* outIndex = nullptr,
                              API_Attribute* outRecord = nullptr);

// Creates the layer named by the list's first entry with TQ_HiddenLayerFlags,
// or gives those flags to the layer of that name when it exists already.
// Failures are the host's to report; nothing is answered.
void CreateHiddenLayerFromList(const TQ_List<TQ_String>& names);

// The index of the layer named by the list's first entry, created with
// TQ_HiddenLayerFlags when missing; the flags of an existing one stay as they
// are. 1 when skip is not 0 or the layer can be neither found nor created:
// the callers then use layer 1 and leave every layer flag alone.
Int32 FindOrCreateOperatorLayer(const TQ_List<TQ_String>& names, Int32 skip);

// FindOrCreateOperatorLayer(names, 0): brings back a deleted operator layer,
// hidden, and leaves an existing one as the user set it.
void EnsureOperatorLayer(const TQ_List<TQ_String>& names);

// The named layer's flags; all clear when there is no such layer.
LayerFlags GetLayerFlagsByName(const TQ_String& name);
// Whether the host lets the user change elements on the layer: neither
// hidden nor locked. A layer that cannot be read protects nothing.
bool IsLayerEditable(Int32 index);

// With skip 0: the named layer's flags as they were, after writing the flags
// given (a missing argument counts as false). Nothing is written, and the
// flags are all clear, when the layer cannot be read or skip is not 0.
LayerFlags SwapLayerFlags(const TQ_List<TQ_String>& names, Int32 skip, const bool* hidden = nullptr,
                          const bool* locked = nullptr, const bool* flag4 = nullptr,
                          const bool* flag16 = nullptr);

// Gives the layer (by index, or the list's first name when index is 0) the
// flags word of flags. The host's error; a layer that cannot be read is not
// written.
GSErrCode SetLayerFlags(const TQ_List<TQ_String>& names, Int32 index, const LayerFlags& flags);
GSErrCode SetLayerFlagsByIndex(const LayerFlags& flags, Int32 index);
GSErrCode SetLayerFlagsByName(const LayerFlags& flags, const TQ_String& name);

// Records each distinct layer of the elements once in states (emptied first
// with clearFirst), then shows and unlocks it by clearing the low 16 bits of
// its flags word. A layer that cannot be read is recorded with clear flags.
void SaveAndOpenLayers(const TQ_List<TQ_String>& names, const TQ_List<ElemData>& elements,
                       TQ_List<LayerState>& states, bool clearFirst);
void SaveAndOpenElementLayers(const TQ_List<TQ_String>& names, const TQ_List<API_Element>& elements,
                              TQ_List<LayerState>& states, bool clearFirst);

// Gives each recorded layer its whole recorded flags word back; layers that
// cannot be read are passed over.
void RestoreLayerStates(const TQ_List<TQ_String>& names, const TQ_List<LayerState>& states);
