// Shell services whose own code comes with later work: the start-up and the
// library relocation already call them by their names, and their bodies in
// NotYetBuilt.cpp do the least that keeps those callers sound.
#pragma once

#include "APIAddon.h"
#include "foundation/TQ_List.h"
#include "foundation/TQ_String.h"

// The main palette. Constructed closed; ClosePalette closes it with its
// sub-palettes; OnVisibilityChanged gives the menus their texts.
class CToolsPlt {
public:
    void ResetFields();
    void ClosePalette();
    void OnVisibilityChanged();
    bool IsOpen() const { return dialogId != 0; }
    bool IsClosed() const { return closed; }

private:
    Int16 dialogId = 0;
    bool closed = true;
};

// The survey points' notification handler.
bool PointNotifyHandler(void* context, Int32 eventCode, TQ_List<API_Elem_Head>* heads,
                        TQ_List<API_Element>* before);

// The handlers the host calls after InitializeAddon.
void MenuCommandHandler(const API_MenuParams* event, Int16 expectedList);
GSErrCode ElementEventHandler(const API_NotifyElementType* event);
GSErrCode ProjectEventHandler(Int32 eventCode, Int32 param);
GSErrCode SelectionChangeHandler(const API_Neig* selected);

// The element-identifier conversion: the body of its undoable command, and
// the regeneration of the converted terrains afterwards.
GSErrCode ConvertElementIds(TQ_List<TQ_String>& oldLinks, TQ_List<TQ_String>& newLinks,
                            const API_DatabaseInfo& database);
void RefreshConvertedTerrains(TQ_List<TQ_String>& oldLinks, TQ_List<TQ_String>& newLinks);

// The name of the font of the host's text-tool defaults; the empty text when
// the host cannot give it.
void GetDefaultFontName(TQ_String& name);
