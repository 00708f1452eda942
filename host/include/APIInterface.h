// Requests of the host's user-interface service HostInterface.
#pragma once

#include "APIElements.h"
#include "GSRoot.h"

// Registers a user control as an attribute picker (par1: API_UCCallbackType*).
constexpr UInt32 APIIo_SetUserControlCallbackID = HostRequestCode("SUCC");

// Sets the text of an item of one of the add-on's menus (par1:
// const API_MenuItemRef*, par2: const GS::UniString*, the new text).
constexpr UInt32 APIIo_SetMenuItemTextID = HostRequestCode("SMIT");
struct API_MenuItemRef {
    Int16 menuResID;  // the string list the menu was registered with
    Int32 itemIndex;  // from 1
};

// The host's settings dialog of a tool (par1: const API_ToolBoxItem*): what
// the user confirms becomes the tool's defaults. APIERR_CANCEL when the user
// cancels.
constexpr UInt32 APIIo_SettingsDialogID = HostRequestCode("SETD");

// The host's object settings dialog (par1: API_ObjectSettingsPars*): it
// starts from the defaults of the tool of elemDefaults' type and variation,
// with the fields elemMask marks taken from elemDefaults, and offers the
// library parts of the subtype (any part when subtypeID is empty). On
// confirmation elemDefaults holds the chosen settings and addPars the chosen
// parameters, a new handle the caller frees; the tool's defaults stay.
// APIERR_CANCEL when the user cancels.
constexpr UInt32 APIIo_ObjectSettingsID = HostRequestCode("OBJS");
struct API_ObjectSettingsPars {
    API_Element elemDefaults;
    API_Element elemMask;
    API_AddParType** addPars;
    char subtypeID[264];  // 8-bit unique identifier, 0-terminated
};

GSErrCode HostInterface(UInt32 code, void* par1 = nullptr, void* par2 = nullptr,
                        void* par3 = nullptr, void* par4 = nullptr, void* par5 = nullptr);

// The host's palette windows: a modeless dialog registered here is managed
// by the host like its own palettes, which may send it the control messages
// below (param is 0). Its flags name the window kinds where it is available.
constexpr Int32 APIPalMsg_ClosePalette = 1;
constexpr Int32 APIPalMsg_HidePalette = 2;
constexpr Int32 APIPalMsg_ShowPalette = 3;
constexpr Int32 APIPalMsg_DisableItems = 4;
constexpr Int32 APIPalMsg_EnableItems = 5;
typedef GSErrCode (*APIPaletteControlCallBackProc)(Int32 referenceId, Int32 message,
                                                   intptr_t param);
GSErrCode HostRegisterModelessWindow(Int32 referenceId, APIPaletteControlCallBackProc callback,
                                     UInt32 flags, const API_Guid& paletteGuid);
GSErrCode HostUnregisterModelessWindow(Int32 referenceId);
