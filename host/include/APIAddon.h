// What the add-on registers with the host and asks of it as an application:
// library parts and loaded libraries, the application information, the menu
// and its handlers, the notification handlers, and the system shell. Every
// operation answers a host error code (NoError on success); without a service
// table each one answers APIERR_GENERAL.
#pragma once

#include "APIElements.h"
#include "GSArray.h"
#include "GSRoot.h"
#include "GSString.h"
#include "HostResources.h"
#include "IOFiles.h"

// No library part of that name and type is known to the host.
constexpr GSErrCode APIERR_NOLIBPART = GSErrCode(0x81060030);

// Library-part types.
constexpr Int32 APILib_ObjectID = 4;
constexpr Int32 APILib_PictureID = 11;

// A library part, searched by type and name (the name without extension).
// The search fills in the index and the location; the location is a host
// object that the caller deletes.
struct API_LibPart {
    Int32 typeId;
    Int32 index;  // from 1; -1 when the part has none
    GSUniChar name[256];
    IO::Location* location;
    bool missingDefinition;  // the host knows the part but cannot load it
    char ownId[128];
    char parentId[128];
    // Set when a part is created: a template other parts derive from, and a
    // part the user can place.
    bool isTemplate;
    bool isPlaceable;
};

// One loaded library: its folder. The add-on reads and sets only the location.
struct API_LibraryInfo {
    IO::Location location;
    GS::UniString name;
};

// The host application, as the 'APPL' request describes it.
struct API_ApplicationInfo {
    Int32 mainVersion;
    Int32 releaseVersion;
    Int32 buildNumber;
    GS::UniString languageVersion;  // "INT", "GER", "NOR", "AUT" ...
};

// HostEnvironment: the application (API_ApplicationInfo*); the loaded
// libraries in project order (GS::Array<API_LibraryInfo>*, and optionally an
// Int32* that receives the index of the project's embedded library, -1 when
// none); add one library folder (const IO::Location*); replace the loaded
// libraries (const GS::Array<API_LibraryInfo>*).
constexpr UInt32 APIEnv_ApplicationID = HostRequestCode("APPL");
constexpr UInt32 APIEnv_GetLibrariesID = HostRequestCode("GLIB");
constexpr UInt32 APIEnv_AddLibrariesID = HostRequestCode("ALIB");
constexpr UInt32 APIEnv_SetLibrariesID = HostRequestCode("SLIB");

// The menu event a menu handler receives.
struct API_MenuParams {
    Int16 menuList;   // the string list the menu was registered with
    Int32 itemIndex;  // from 1
};

// Element notification kinds.
constexpr Int32 APINotifyElement_BeginEvents = -1;
constexpr Int32 APINotifyElement_EndEvents = -2;
constexpr Int32 APINotifyElement_New = 1;
constexpr Int32 APINotifyElement_Copy = 2;
constexpr Int32 APINotifyElement_Change = 3;
constexpr Int32 APINotifyElement_Edit = 4;
constexpr Int32 APINotifyElement_Delete = 5;
// An undo or a redo put the element back to an earlier or a later state.
constexpr Int32 APINotifyElement_Undo = 6;
constexpr Int32 APINotifyElement_Redo = 7;

struct API_NotifyElementType {
    Int32 notifyCode;
    API_Elem_Head elemHead;
};

// Every project event.
constexpr Int32 APINotify_All = -1;

typedef GSErrCode (*APIMenuCommandProc)(const API_MenuParams* params);
typedef GSErrCode (*APIElementEventHandlerProc)(const API_NotifyElementType* event);
typedef GSErrCode (*APIProjectEventHandlerProc)(Int32 eventCode, Int32 param);
typedef GSErrCode (*APISelectionChangeHandlerProc)(const API_Neig* selected);

// Searches the loaded libraries in their order for a part of libPart->typeId
// (0: any type) and libPart->name, or, when the name is empty, for the part
// whose unique identifier is libPart->ownId; APIERR_NOLIBPART when none has
// it. A found part comes with its own and its parent's unique identifiers.
GSErrCode HostSearchLibPart(API_LibPart* libPart);
// Makes the resources carried in the module available like a library.
GSErrCode HostRegisterBuiltInLibrary(Int32 which);

// Registers the module's menu from the string list menuList (entry 1 the
// group title, 2 the menu title, then one entry per item).
GSErrCode HostRegisterMenu(Int16 menuList, Int16 promptList, Int32 position, Int32 flags);
GSErrCode HostInstallMenuHandler(Int16 menuList, APIMenuCommandProc handler);
// With keep set the host no longer unloads the module between its calls.
GSErrCode HostKeepInMemory(bool keep);

// elementType API_ZombieElemID: every type.
GSErrCode HostCatchNewElements(Int32 elementType, APIElementEventHandlerProc handler);
GSErrCode HostInstallElementObserver(APIElementEventHandlerProc handler);
GSErrCode HostCatchProjectEvents(Int32 eventMask, APIProjectEventHandlerProc handler);
GSErrCode HostCatchSelectionChange(APISelectionChangeHandlerProc handler);

// The system shell opens a document or an address (system ANSI text) with
// its "open" verb. Returns the shell's answer, which callers may ignore.
Int32 ShellOpenDocument(const char* ansiText);

// The service sub-table behind the operations above.
struct HostAddonTable {
    GSErrCode (*searchLibPart)(API_LibPart* libPart);
    GSErrCode (*registerBuiltInLibrary)(GSResModule module, Int32 which);
    GSErrCode (*registerMenu)(GSResModule module, Int16 menuList, Int16 promptList, Int32 position,
                              Int32 flags);
    GSErrCode (*installMenuHandler)(Int16 menuList, APIMenuCommandProc handler);
    GSErrCode (*catchNewElements)(Int32 elementType, APIElementEventHandlerProc handler);
    GSErrCode (*installElementObserver)(APIElementEventHandlerProc handler);
    GSErrCode (*catchProjectEvents)(Int32 eventMask, APIProjectEventHandlerProc handler);
    GSErrCode (*catchSelectionChange)(APISelectionChangeHandlerProc handler);
    Int32 (*shellOpen)(const char* ansiText);
    GSErrCode (*keepInMemory)(bool keep);
};
