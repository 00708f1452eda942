// The host's file dialogs as the importers use them.
#pragma once

#include "GSRoot.h"
#include "foundation/TQ_String.h"

// The open-file dialog; false when the user cancelled. startFolder null: the
// host's choice.
bool ChooseFileToOpen(TQ_String& path, const TQ_String& typeName, const TQ_String& extension,
                      UInt32 fileType, const TQ_String& title, const TQ_String* startFolder);
