// Shell services whose own code comes with later work: the start-up and the
// library relocation already call them by their names, and their bodies in
// NotYetBuilt.cpp do the least that keeps those callers sound.
#pragma once

#include "APIAddon.h"
#include "foundation/TQ_List.h"
#include "foundation/TQ_String.h"

// The name of the font of the host's text-tool defaults; the empty text when
// the host cannot give it.
void GetDefaultFontName(TQ_String& name);
