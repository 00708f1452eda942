/*
 * Finds the layers that the entities of a DXF name and ties the chosen ones to host layers.
 * CollectLayers walks the ENTITIES section and adds a layer for each name FindLayer does not know
 * yet; CreateHostLayers later finds or makes a host layer for those selected, and UsableLayer
 * looks up a selected layer for an entity. Names are decoded with the encoding taken from the
 * header, so FindSection must have run first.
 */
#include "import/dxf/DxfImport.h"

#include <cstring>
#include <string>
#include <vector>

#include "APIErrors.h"
#include "APIOperations.h"
#include "WinText.h"
#include "import/dxf/DxfReaderParts.h"
#include "terrain/LayerHelpers.h"

using dxf::IsEntityKind;

namespace {

// UTF-8 of the bytes, cut to at most limit bytes at a character, without
// control characters.
std::string CleanName(const std::string& utf8, size_t limit)
{
    std::string out;
    size_t i = 0;
    while (i < utf8.size()) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        // The first byte tells the character's length: 0xC3 >> 5 is 6, so two bytes; 0xE2 >> 4 is
        // 14, so three.
        size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
        length = std::min(length, utf8.size() - i);
        const bool control = length == 1 && (c < 0x20 || c == 0x7F);
        // C1 controls, U+0080 to U+009F.
        const bool c1 = length == 2 && c == 0xC2 && static_cast<unsigned char>(utf8[i + 1]) < 0xA0;
        if (!control && !c1) {
            // Stops instead of skipping ahead: with a limit of 10 and 9 bytes kept, a two-byte
            // character ends the name at 9, and no shorter one after it is pulled forward.
            if (out.size() + length > limit) break;
            out.append(utf8, i, length);
        }
        i += length;
    }
    return out;
}

// The units of a name as the host's case-blind comparison sees them.
std::u16string FoldedName(const TQ_String& name)
{
    std::u16string folded(name.Length(), u'\0');
    const GSUniChar* units = name.Units();
    for (UInt32 i = 0; i < name.Length(); ++i) folded[i] = char16_t(CharLowerUnit(units[i]));
    return folded;
}

}  // namespace

TQ_String DXFFileCls::LayerNameOf(std::string_view raw) const
{
    const std::string text(raw);
    TQ_String decoded;
    // Bytes the header's encoding cannot decode are tried again as Windows-1252. If that gives
    // nothing either, the name is empty and CreateHostLayers sends it to layer 1.
    if (!decoded.AssignEncoded(text.c_str(), UInt32(text.size()), textEncoding) || decoded.IsNull())
        decoded.AssignEncoded(text.c_str(), UInt32(text.size()), TQ_Enc_Windows1252);
    if (decoded.IsNull()) return TQ_String("");
    TQ_ByteText utf8 = decoded.ToBytes(TQ_Enc_Utf8);
    std::string bytesUtf8;
    if (utf8.bytes != nullptr) {
        bytesUtf8.assign(utf8.bytes, std::strlen(utf8.bytes));
        GS_MemoryManager_Free(utf8.bytes);
    }
    API_Attribute probe;
    const std::string clean = CleanName(bytesUtf8, sizeof probe.header.name - 1);
    return TQ_String(clean.c_str(), TQ_Enc_Utf8);
}

// Looks in three places, cheapest first: the last name met, the raw bytes met before, then the
// decoded and folded name. "Walls" and "WALLS" thus share one index though their bytes differ. A
// miss is not remembered, so a name CollectLayers adds after it can be found on the next call.
Int32 DXFFileCls::FindLayer(std::string_view raw)
{
    if (lastLayerIndex >= 0 && raw == lastLayerName) return lastLayerIndex;
    // Each layer name is folded once; a list that shrank is indexed anew.
    DxfIndexes& index = *indexes;
    if (index.layersIndexed > layers.Count()) {
        index.layerByName.clear();
        index.layerByBytes.clear();
        index.layersIndexed = 0;
    }
    if (const auto met = index.layerByBytes.find(std::string(raw));
        met != index.layerByBytes.end()) {
        lastLayerName.assign(raw);
        lastLayerIndex = met->second;
        return met->second;
    }
    const TQ_String name = LayerNameOf(raw);
    // Only layers added since the last call are folded. emplace keeps the first entry, so of two
    // names that fold alike the lower index wins.
    for (; index.layersIndexed < layers.Count(); ++index.layersIndexed)
        index.layerByName.emplace(FoldedName(layers[index.layersIndexed].name),
                                  index.layersIndexed);
    const auto found = index.layerByName.find(FoldedName(name));
    if (found == index.layerByName.end()) return -1;
    const Int32 i = found->second;
    index.layerByBytes.emplace(std::string(raw), i);
    lastLayerName.assign(raw);
    lastLayerIndex = i;
    return i;
}

Int32 DXFFileCls::UsableLayer(std::string_view raw)
{
    const Int32 index = FindLayer(raw);
    return index >= 0 && layers[index].selected ? index : -1;
}

void DXFFileCls::CollectLayers()
{
    dxf::Progress progress(pairs.Size());
    // The layers an entity names count once the entity ends whole: one that
    // damage cuts is left out by the entity pass, and its layers with it.
    std::vector<std::string_view> named;
    if (!pairs.ReadPair()) return;
    // Each turn looks at the current pair, because the pair that ends one entity also names the
    // next. A last pair with code 0 still gets its turn at the end of the bytes.
    while (!pairs.AtEnd() || pairs.code == 0) {
        // Past damage the listing goes on where the entity pass does.
        if (pairs.damaged) {
            if (!pairs.SkipToNextEntity() || !pairs.ReadPair()) return;
            continue;
        }
        if (pairs.code == 0 && pairs.value == "ENDSEC") return;
        if (pairs.code == 0 && IsEntityKind(pairs.value)) {
            named.clear();
            while (pairs.ReadPair() && !pairs.damaged && pairs.code != 0) {
                if (pairs.code == 10) ++coordinateCount;
                if (pairs.code == 8) named.push_back(pairs.value);
            }
            if (!pairs.damaged)
                for (std::string_view name : named) {
                    // Looked up name by name, so one that occurs twice in an entity is added once.
                    if (FindLayer(name) >= 0) continue;
                    DXFFileLayer layer;
                    layer.name = LayerNameOf(name);
                    layers.Insert(layer, -1);
                }
            progress.At(pairs.Offset());
            if (pairs.AtEnd() && pairs.code != 0) return;
            continue;
        }
        if (!pairs.ReadPair()) return;
        progress.At(pairs.Offset());
    }
}

// A failure does not stop the loop: the other selected layers still get their host layers, and the
// false at the end makes ReadDxfLayers stop with kDxfHostLayerFailed.
bool DXFFileCls::CreateHostLayers()
{
    bool success = true;
    for (Int32 i = 0; i < layers.Count(); ++i) {
        DXFFileLayer& layer = layers[i];
        if (!layer.selected) continue;
        layer.hostLayer = 1;
        // A name left empty by the cleaning goes where "0" goes.
        if (layer.name.IsNull() || layer.name.Length() == 0 ||
            layer.name.Compare(TQ_String("0")) == 0)
            continue;
        // An existing layer is the user's: it is used as it stands.
        API_Attribute record;
        // The zeroes also close the name, since strncpy below copies at most one byte less than
        // the field holds.
        std::memset(&record, 0, sizeof record);
        record.header.typeID = API_LayerAttrID;
        TQ_ByteText utf8 = layer.name.ToBytes(TQ_Enc_Utf8);
        if (utf8.bytes == nullptr) {
            success = false;
            continue;
        }
        std::strncpy(record.header.name, utf8.bytes, sizeof record.header.name - 1);
        GS_MemoryManager_Free(utf8.bytes);
        if (HostGetAttribute(&record) == NoError && record.header.index != 0) {
            layer.hostLayer = record.header.index;
            continue;
        }
        Int32 index = 0;
        if (CreateOrUpdateLayer(layer.name, 0, &index) != NoError || index == 0) {
            success = false;
            continue;
        }
        layer.hostLayer = index;
    }
    return success;
}
