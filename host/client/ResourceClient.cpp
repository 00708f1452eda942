// The add-on's side of the host's resource services. The module's resources
// are data compiled into it (see resources/README.md); the host reads them
// from the module it is handed, as it reads a module's own file.

#include "HostResources.h"
#include "HostTable.h"

// Generated from resources/ at build time.
extern const ResModuleData gModuleResourceData;

GSResModule HostGetOwnResModule()
{
    return &gModuleResourceData;
}

bool RSGetIndString(Int32 listNumber, Int32 entry, GSResModule module, GS::UniString* text)
{
    const HostServiceTable* table = HostTableOrNull();
    if (table == nullptr || table->resources == nullptr || text == nullptr) return false;
    return table->resources->getIndString(module, listNumber, entry, text);
}

bool RSHasImage(Int32 imageId, GSResModule module)
{
    const HostServiceTable* table = HostTableOrNull();
    if (table == nullptr || table->resources == nullptr || table->resources->hasImage == nullptr)
        return false;
    return table->resources->hasImage(module, imageId);
}
