#include "terrain/LayerHelpers.h"

#include <cstring>

#include "APIErrors.h"
#include "APIOperations.h"

void CreateHiddenLayerFromList(const TQ_List<TQ_String>& names)
{
    if (names.Count() < 1 || names[0].IsNull()) return;
    API_Attribute layer;
    std::memset(&layer, 0, sizeof layer);
    layer.header.typeID = API_LayerAttrID;
    TQ_ByteText name = names[0].ToBytes(TQ_Enc_Ansi);
    if (name.bytes == nullptr) return;
    std::strncpy(layer.header.name, name.bytes, sizeof layer.header.name - 1);
    GS_MemoryManager_Free(name.bytes);
    layer.header.flags = TQ_HiddenLayerFlags;
    if (HostCreateAttribute(&layer) != APIERR_NAMEEXISTS) return;

    layer.header.index = 0;
    if (HostGetAttribute(&layer) != NoError) return;
    layer.header.flags = TQ_HiddenLayerFlags;
    HostModifyAttribute(&layer);
}
