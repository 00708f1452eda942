// The host's add-on interface: records and operations as the add-on uses them.
#pragma once

#include "APIElements.h"
#include "APIOperations.h"
#include "GSArray.h"
#include "GSRoot.h"
#include "GSString.h"
#include "HostTable.h"

// Request kinds of the environment record handed to IdentifyAddon.
constexpr Int32 APIAddon_Identify = 1;
// Registration value IdentifyAddon returns to keep the module loaded.
constexpr Int32 APIAddon_Normal = 2;

struct API_AddonInfo {
    GS::UniString name;
    GS::UniString description;
};

// The environment record handed to IdentifyAddon.
struct API_EnvirParams {
    Int32 requestKind = 0;
    API_AddonInfo addOnInfo;
};
