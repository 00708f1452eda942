// The element collectors moved down to the terrain core, where the surface
// tools reach them too.
#pragma once

#include "terrain/ElementCollection.h"
