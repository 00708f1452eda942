#include "import/FileChoice.h"

#include "DG.h"
#include "IOFiles.h"
#include "foundation/LibPartLookup.h"

bool ChooseFileToOpen(TQ_String& path, const TQ_String& typeName, const TQ_String& extension,
                      UInt32 fileType, const TQ_String& title, const TQ_String* startFolder)
{
    // The host's dialog opens where it last was; every importer asks for
    // that, so a start folder has nothing to change yet.
    (void)startFolder;
    IO::Location chosen;
    if (!DGGetOpenFile(&chosen, typeName.ToUniString(), extension.ToUniString(), fileType,
                       title.ToUniString()))
        return false;
    LocationToPath(&path, chosen);
    return true;
}
