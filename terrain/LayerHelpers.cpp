/*
 * Reads, creates and rewrites the host's layer attributes, and opens layers for a change and
 * closes them again afterwards. A lookup starts from a zeroed record, finds the layer by index or
 * by name, and changes just the flags word in what it read, so the layer's other fields go back as
 * they came. LayerFlags splits that word into named bits and a remainder and joins them again.
 * Around a change to elements, the save functions run first, the change next and
 * RestoreLayerStates last, with one states list carried through.
 */
#include "terrain/LayerHelpers.h"

#include <cstring>

#include "APIErrors.h"
#include "APIOperations.h"

namespace {

// The bits LayerFlags holds as separate bools. FromWord and Word share this mask, so a bit given a
// field of its own must be added here too.
constexpr Int32 kFourBits = API_LayerFlag_Hidden | API_LayerFlag_Locked | 4 | 16;

API_Attribute EmptyLayer()
{
    API_Attribute layer;
    std::memset(&layer, 0, sizeof layer);
    layer.header.typeID = API_LayerAttrID;
    return layer;
}

// Copies the name in the encoding into the record; false when it has none.
bool PutName(API_Attribute& layer, const TQ_String& name, UInt32 encoding)
{
    if (name.IsNull() || name.Length() == 0) return false;
    TQ_ByteText bytes = name.ToBytes(encoding);
    if (bytes.bytes == nullptr) return false;
    // Cuts a long name so that the terminating zero still fits in the record's fixed array.
    const UInt32 count =
        bytes.count < sizeof layer.header.name - 1 ? bytes.count : sizeof layer.header.name - 1;
    std::memcpy(layer.header.name, bytes.bytes, count);
    layer.header.name[count] = 0;
    // The converted text has to be released here; the record holds its own copy by now.
    GS_MemoryManager_Free(bytes.bytes);
    return true;
}

bool ReadLayerByName(const TQ_String& name, API_Attribute& layer)
{
    // The index stays 0, so the name is what identifies the layer to the host.
    layer = EmptyLayer();
    return PutName(layer, name, TQ_Enc_Ansi) && HostGetAttribute(&layer) == NoError;
}

bool ReadLayerByIndex(Int32 index, API_Attribute& layer)
{
    layer = EmptyLayer();
    layer.header.index = index;
    // Index 0 is refused before the host is asked, since a record with neither index nor name
    // identifies no layer.
    return index != 0 && HostGetAttribute(&layer) == NoError;
}

const TQ_String* FirstName(const TQ_List<TQ_String>& names)
{
    return names.Count() > 0 ? &names[0] : nullptr;
}

bool Recorded(const TQ_List<LayerState>& states, Int16 layer)
{
    for (Int32 i = 0; i < states.Count(); ++i)
        if (states[i].layer == layer) return true;
    return false;
}

void SaveAndOpen(Int32 layerIndex, TQ_List<LayerState>& states)
{
    const Int16 index = Int16(layerIndex);
    // A layer met a second time is already open; recording it again would save the cleared flags
    // as if they were the original ones.
    if (Recorded(states, index)) return;
    LayerState state;
    state.layer = index;
    API_Attribute layer;
    if (ReadLayerByIndex(index, layer)) state.flags = LayerFlags::FromWord(layer.header.flags);
    if (ReadLayerByIndex(index, layer)) {
        // The upper half of the word is kept: 0x10011 becomes 0x10000, which removes the hidden
        // bit and 16.
        layer.header.flags &= ~Int32(0xFFFF);
        HostModifyAttribute(&layer);
    }
    states.Insert(state, -1);
}

}  // namespace

LayerFlags LayerFlags::FromWord(Int32 word)
{
    // The word 17, for example, gives hidden and flag16 with otherBits 0.
    LayerFlags flags;
    flags.hidden = (word & API_LayerFlag_Hidden) != 0;
    flags.locked = (word & API_LayerFlag_Locked) != 0;
    flags.flag4 = (word & 4) != 0;
    flags.flag16 = (word & 16) != 0;
    flags.otherBits = word & ~kFourBits;
    return flags;
}

Int32 LayerFlags::Word() const
{
    // otherBits is masked again so that a named bit left in it cannot set a flag whose bool is
    // false.
    return (hidden ? API_LayerFlag_Hidden : 0) | (locked ? API_LayerFlag_Locked : 0) |
           (flag4 ? 4 : 0) | (flag16 ? 16 : 0) | (otherBits & ~kFourBits);
}

GSErrCode CreateOrUpdateLayer(const TQ_String& name, Int32 flags, Int32* outIndex,
                              API_Attribute* outRecord)
{
    if (outIndex != nullptr) *outIndex = 0;
    if (outRecord != nullptr) *outRecord = EmptyLayer();
    API_Attribute layer = EmptyLayer();
    if (!PutName(layer, name, TQ_Enc_Utf8)) return APIERR_BADPARS;
    layer.header.flags = flags;
    GSErrCode err = HostCreateAttribute(&layer);
    if (err == APIERR_NAMEEXISTS) {
        // With index 0 the modify call finds the existing layer by the name still in the record.
        layer.header.index = 0;
        layer.header.flags = flags;
        err = HostModifyAttribute(&layer);
    }
    if (err != NoError) return err;
    if (outIndex != nullptr) *outIndex = layer.header.index;
    if (outRecord != nullptr) *outRecord = layer;
    return NoError;
}

void CreateHiddenLayerFromList(const TQ_List<TQ_String>& names)
{
    if (const TQ_String* name = FirstName(names)) CreateOrUpdateLayer(*name, TQ_HiddenLayerFlags);
}

Int32 FindOrCreateOperatorLayer(const TQ_List<TQ_String>& names, Int32 skip)
{
    const TQ_String* name = FirstName(names);
    if (skip != 0 || name == nullptr) return 1;
    API_Attribute layer;
    if (ReadLayerByName(*name, layer)) return layer.header.index;
    Int32 index = 0;
    if (CreateOrUpdateLayer(*name, TQ_HiddenLayerFlags, &index) != NoError || index == 0) return 1;
    return index;
}

void EnsureOperatorLayer(const TQ_List<TQ_String>& names)
{
    FindOrCreateOperatorLayer(names, 0);
}

LayerFlags GetLayerFlagsByName(const TQ_String& name)
{
    API_Attribute layer;
    return ReadLayerByName(name, layer) ? LayerFlags::FromWord(layer.header.flags) : LayerFlags{};
}

bool IsLayerEditable(Int32 index)
{
    API_Attribute layer;
    if (!ReadLayerByIndex(index, layer)) return true;
    return (layer.header.flags & (API_LayerFlag_Hidden | API_LayerFlag_Locked)) == 0;
}

LayerFlags SwapLayerFlags(const TQ_List<TQ_String>& names, Int32 skip, const bool* hidden,
                          const bool* locked, const bool* flag4, const bool* flag16)
{
    const TQ_String* name = FirstName(names);
    API_Attribute layer;
    if (skip != 0 || name == nullptr || !ReadLayerByName(*name, layer)) return LayerFlags{};
    const LayerFlags before = LayerFlags::FromWord(layer.header.flags);
    // otherBits starts clear here, so the written word holds just the four named bits; the caller
    // finds the former remainder in the returned flags.
    LayerFlags after;
    after.hidden = hidden != nullptr && *hidden;
    after.locked = locked != nullptr && *locked;
    after.flag4 = flag4 != nullptr && *flag4;
    after.flag16 = flag16 != nullptr && *flag16;
    layer.header.flags = after.Word();
    HostModifyAttribute(&layer);
    return before;
}

GSErrCode SetLayerFlagsByIndex(const LayerFlags& flags, Int32 index)
{
    API_Attribute layer = EmptyLayer();
    layer.header.index = index;
    // Reading first fills in the name and the other fields, which the modify call writes back
    // along with the new flags.
    if (GSErrCode err = HostGetAttribute(&layer)) return err;
    layer.header.flags = flags.Word();
    return HostModifyAttribute(&layer);
}

GSErrCode SetLayerFlagsByName(const LayerFlags& flags, const TQ_String& name)
{
    API_Attribute layer = EmptyLayer();
    if (!PutName(layer, name, TQ_Enc_Ansi)) return APIERR_BADPARS;
    if (GSErrCode err = HostGetAttribute(&layer)) return err;
    layer.header.flags = flags.Word();
    return HostModifyAttribute(&layer);
}

GSErrCode SetLayerFlags(const TQ_List<TQ_String>& names, Int32 index, const LayerFlags& flags)
{
    if (index != 0) return SetLayerFlagsByIndex(flags, index);
    const TQ_String* name = FirstName(names);
    return name != nullptr ? SetLayerFlagsByName(flags, *name) : APIERR_BADPARS;
}

void SaveAndOpenLayers(const TQ_List<TQ_String>&, const TQ_List<ElemData>& elements,
                       TQ_List<LayerState>& states, bool clearFirst)
{
    // Without clearFirst several calls can build one list, and layers recorded by an earlier call
    // are skipped.
    if (clearFirst) states.Clear();
    for (Int32 i = 0; i < elements.Count(); ++i)
        SaveAndOpen(elements[i].element.header.layer, states);
}

void SaveAndOpenElementLayers(const TQ_List<TQ_String>&, const TQ_List<API_Element>& elements,
                              TQ_List<LayerState>& states, bool clearFirst)
{
    if (clearFirst) states.Clear();
    for (Int32 i = 0; i < elements.Count(); ++i) SaveAndOpen(elements[i].header.layer, states);
}

void RestoreLayerStates(const TQ_List<TQ_String>&, const TQ_List<LayerState>& states)
{
    for (Int32 i = 0; i < states.Count(); ++i) {
        API_Attribute layer;
        if (!ReadLayerByIndex(states[i].layer, layer)) continue;
        // The record was read afresh, so just the flags return to their recorded value.
        layer.header.flags = states[i].flags.Word();
        HostModifyAttribute(&layer);
    }
}
