// Stand-ins for the tools that are not built yet:
// - main palette and its sub-palettes (CToolsPlt)
// - survey points and constraint lines (PointNotifyHandler)
// - menu commands (MenuCommandHandler)
// - element notifications and the operator engine (ElementEventHandler)
// - project events and the project offset (ProjectEventHandler, SelectionChangeHandler)
// - element-identifier conversion (ConvertElementIds, RefreshConvertedTerrains)
// - the text dialogs' default font name (GetDefaultFontName), read from the
//   text tool's defaults as the real one does
// Each does nothing and reports success, as the real one does when it has
// nothing to do.

#include "shell/NotYetBuilt.h"

#include <cstring>

#include "params/PlacedObjectParams.h"

void CToolsPlt::ResetFields()
{
    dialogId = 0;
    closed = true;
}

void CToolsPlt::ClosePalette()
{
    ResetFields();
}

void CToolsPlt::OnVisibilityChanged() {}

bool PointNotifyHandler(void*, Int32, TQ_List<API_Elem_Head>*, TQ_List<API_Element>*)
{
    return true;
}

void MenuCommandHandler(const API_MenuParams*, Int16) {}

GSErrCode ElementEventHandler(const API_NotifyElementType*)
{
    return NoError;
}

GSErrCode ProjectEventHandler(Int32, Int32)
{
    return NoError;
}

GSErrCode SelectionChangeHandler(const API_Neig*)
{
    return NoError;
}

GSErrCode ConvertElementIds(TQ_List<TQ_String>&, TQ_List<TQ_String>&, const API_DatabaseInfo&)
{
    return NoError;
}

void RefreshConvertedTerrains(TQ_List<TQ_String>&, TQ_List<TQ_String>&) {}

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
