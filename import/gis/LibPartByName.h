// Library parts of the loaded libraries found by a name given with or
// without a file extension: their index or their own unique identifier.
// The search itself (FindLibPartByName) and the path helper CutPathToFolder
// live with the foundation's lookup, which is built on them.
#pragma once

#include "GSRoot.h"
#include "foundation/LibPartLookup.h"
#include "foundation/TQ_String.h"

// The found part's index, -1 when there is none (a part whose definition is
// missing counts as not found); true when found.
bool FindLibPartIndexByName(const TQ_String& name, Int32 typeId, Int32* index);

// The found part's own unique identifier (system ANSI), empty when not
// found; true when found.
bool FindLibPartUnIdByName(const TQ_String& name, Int32 typeId, TQ_String* unId);
