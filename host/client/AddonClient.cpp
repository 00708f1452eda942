// The add-on's side of its registrations with the host, the library-part
// search and the system shell: each call goes through the service table.

#include "APIAddon.h"
#include "HostTable.h"

namespace {

// Looks the table up afresh on each call and gives null when either the service table or its
// add-on part is absent; the registration wrappers below turn that into APIERR_GENERAL.
const HostAddonTable* Addon()
{
    const HostServiceTable* table = HostTableOrNull();
    return table != nullptr ? table->addon : nullptr;
}

}  // namespace

GSErrCode HostSearchLibPart(API_LibPart* libPart)
{
    const HostAddonTable* t = Addon();
    return t != nullptr ? t->searchLibPart(libPart) : APIERR_GENERAL;
}

// The add-on's own resource module is added here, so the caller gives only the number.
GSErrCode HostRegisterBuiltInLibrary(Int32 which)
{
    const HostAddonTable* t = Addon();
    return t != nullptr ? t->registerBuiltInLibrary(HostGetOwnResModule(), which) : APIERR_GENERAL;
}

// Both list numbers travel with the add-on's own resource module, as in
// HostRegisterBuiltInLibrary.
GSErrCode HostRegisterMenu(Int16 menuList, Int16 promptList, Int32 position, Int32 flags)
{
    const HostAddonTable* t = Addon();
    return t != nullptr
               ? t->registerMenu(HostGetOwnResModule(), menuList, promptList, position, flags)
               : APIERR_GENERAL;
}

// Ties the handler to a menu list by number alone; unlike HostRegisterMenu, it passes no resource
// module.
GSErrCode HostInstallMenuHandler(Int16 menuList, APIMenuCommandProc handler)
{
    const HostAddonTable* t = Addon();
    return t != nullptr ? t->installMenuHandler(menuList, handler) : APIERR_GENERAL;
}

GSErrCode HostKeepInMemory(bool keep)
{
    const HostAddonTable* t = Addon();
    return t != nullptr ? t->keepInMemory(keep) : APIERR_GENERAL;
}

GSErrCode HostCatchNewElements(Int32 elementType, APIElementEventHandlerProc handler)
{
    const HostAddonTable* t = Addon();
    return t != nullptr ? t->catchNewElements(elementType, handler) : APIERR_GENERAL;
}

GSErrCode HostInstallElementObserver(APIElementEventHandlerProc handler)
{
    const HostAddonTable* t = Addon();
    return t != nullptr ? t->installElementObserver(handler) : APIERR_GENERAL;
}

GSErrCode HostCatchProjectEvents(Int32 eventMask, APIProjectEventHandlerProc handler)
{
    const HostAddonTable* t = Addon();
    return t != nullptr ? t->catchProjectEvents(eventMask, handler) : APIERR_GENERAL;
}

GSErrCode HostCatchSelectionChange(APISelectionChangeHandlerProc handler)
{
    const HostAddonTable* t = Addon();
    return t != nullptr ? t->catchSelectionChange(handler) : APIERR_GENERAL;
}

// Returns 0 both for null text and for an absent table, so the caller can't tell these two apart;
// any other result comes from the host unchanged.
Int32 ShellOpenDocument(const char* ansiText)
{
    const HostAddonTable* t = Addon();
    return t != nullptr && ansiText != nullptr ? t->shellOpen(ansiText) : 0;
}
