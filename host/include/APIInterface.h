// Requests of the host's user-interface service HostInterface.
#pragma once

#include "APIElements.h"
#include "GSRoot.h"

// Registers a user control as an attribute picker (par1: API_UCCallbackType*).
constexpr UInt32 APIIo_SetUserControlCallbackID = HostRequestCode("SUCC");

GSErrCode HostInterface(UInt32 code, void* par1 = nullptr, void* par2 = nullptr,
                        void* par3 = nullptr, void* par4 = nullptr, void* par5 = nullptr);
