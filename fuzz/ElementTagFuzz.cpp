// The element tag readers on any bytes as an element's user data: the
// current layout (Parse, ReadFields), the older one (ReadLegacy), and the
// GUID texts the tag links elements by.
#include <cstring>
#include <string>

#include "APIElements.h"
#include "APIOperations.h"
#include "FuzzHost.h"
#include "params/ElementTag.h"

namespace {

API_Element Hotspot()
{
    API_Element element;
    std::memset(&element, 0, sizeof element);
    element.header.type = API_HotspotID;
    if (HostGetElementDefaults(&element, nullptr) != NoError ||
        HostCreateElement(&element, nullptr) != NoError)
        __builtin_trap();
    return element;
}

GSHandle Handle(const uint8_t* bytes, size_t length)
{
    GSHandle handle = BMAllocateHandle(GSSize(length), ALLOCATE_CLEAR, 0);
    if (handle != nullptr && length > 0) std::memcpy(*handle, bytes, length);
    return handle;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Made before the first input, so the element is part of the host's state.
    static const API_Element element = [] {
        fuzz::Host();
        return Hotspot();
    }();
    return fuzz::Run("ElementTag", data, size, [](const uint8_t* bytes, size_t length) {
        API_ElementUserData record{};
        record.dataVersion = ElementTagVersion;
        record.platformSign = API_PlatformSignWindows;
        record.dataHdl = Handle(bytes, length);
        for (Int32 kind = 0; kind <= 25; ++kind) {
            ElementTag tag;
            tag.Parse(TagKind(kind), record);
        }
        // The same bytes stored on the element, as the current and the older version.
        for (Int32 version : {ElementTagVersion, Int32(1)}) {
            record.dataVersion = version;
            if (HostSetElementUserData(&element.header, &record) != NoError) break;
            for (Int32 kind = 0; kind <= 25; ++kind) {
                ElementTag tag;
                tag.ReadFields(TagKind(kind), element, false);
                tag.ReadLegacy(TagKind(kind), element);
            }
        }
        if (record.dataHdl != nullptr) BMKillHandle(&record.dataHdl);
        TQ_String text;
        if (length > 0) text.AssignEncoded(bytes, UInt32(length < 64 ? length : 64), TQ_Enc_Ansi);
        GuidFromTQString(text);
    });
}
