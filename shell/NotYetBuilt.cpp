// Stand-in for the text dialogs' default font name (GetDefaultFontName),
// read from the text tool's defaults as the real one does.

#include "shell/NotYetBuilt.h"

#include <cstring>

#include "params/PlacedObjectParams.h"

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
