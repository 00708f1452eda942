// The entry points every add-on defines; the host interface layer calls them
// once the host has handed over its service table.
#pragma once

#include "HostAPI.h"

Int32 IdentifyAddon(API_EnvirParams* envir);
GSErrCode RegisterAddonMenu();
GSErrCode InitializeAddon();
GSErrCode ReleaseAddon();

// Builds the module's globals once the host's services are reachable, and
// destroys them in reverse order before they go away.
void AddonStartup();
void AddonShutdown();
