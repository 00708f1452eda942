#include "shell/Globals.h"

#include "AddonEntry.h"

void AddonStartup() {}

void AddonShutdown() {}
