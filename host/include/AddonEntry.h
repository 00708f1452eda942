// The entry points every add-on defines; the host interface layer calls them
// once the host has handed over its service table.
#pragma once

#include "HostAPI.h"

Int32 IdentifyAddon(API_EnvirParams* envir);
GSErrCode RegisterAddonMenu();
GSErrCode InitializeAddon();
GSErrCode ReleaseAddon();
