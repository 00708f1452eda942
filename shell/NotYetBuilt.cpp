// Stand-ins for the tools that are not built yet:
// - survey points and constraint lines (PointNotifyHandler)
// - the text dialogs' default font name (GetDefaultFontName), read from the
//   text tool's defaults as the real one does
// Each does nothing and reports success, as the real one does when it has
// nothing to do.

#include "shell/NotYetBuilt.h"

#include <cstring>

#include "params/PlacedObjectParams.h"

bool PointNotifyHandler(void*, Int32, TQ_List<API_Elem_Head>*, TQ_List<API_Element>*)
{
    return true;
}

void GetDefaultFontName(TQ_String& name)
{
    API_FontType font;
    std::memset(&font, 0, sizeof(font));
    if (!GetDefaultTextFont(&font)) {
        name.AssignAnsi("");
        return;
    }
    font.head.name[sizeof(font.head.name) - 1] = 0;
    name.AssignAnsi(font.head.name);
}
