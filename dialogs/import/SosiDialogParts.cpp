/*
 * Supplies the helpers that the SOSI dialogs share for their texts and type lists. SetSosiListTabs
 * lays out a list's rows and tab fields; the Place functions then load the editors with a type's
 * values and attach them to those fields, or detach them.
 */
#include "dialogs/import/SosiDialogParts.h"

#include "dialogs/framework/ItemDrawing.h"
#include "foundation/Localization.h"

TQ_String SosiText(Int32 entry)
{
    return LoadLocalizedString(UInt16(TQ_StrSosi + gLanguageIndex), entry);
}

bool IsSosiWarningType(const TQ_String& name)
{
    return name.Compare(TQ_String("DekTeig")) == 0;
}

// tabs must hold count pairs. Tab fields are numbered from 1 and the array from 0, so field 1
// takes tabs[0].
void SetSosiListTabs(Int16 dialogId, Int16 list, const Int16 (*tabs)[2], Int16 count)
{
    DGListSetRowHeight(dialogId, list, 22);
    DGListSetTabFieldCount(dialogId, list, count);
    for (Int16 tab = 1; tab <= count; ++tab)
        DGListSetTabField(dialogId, list, tab, tabs[tab - 1][0], tabs[tab - 1][1]);
}

// The rectangle counts from the cell's own corner and is ordered top, left, bottom, right. In a
// cell 40 wide and 22 high, a width of 30 gives left 5 and top 3, so it is {3, 5, 19, 35}.
void DrawSosiCellSample(const DGListUpdateData* update, Int32 attributeIndex, Int32 attributeType,
                        Int16 width)
{
    const ItemDrawContext cell = ListCellDrawContext(*update, 0);
    const Int16 left = Int16((cell.rect.right - cell.rect.left - width) / 2);
    const Int16 top = Int16((cell.rect.bottom - cell.rect.top - 16) / 2);
    const ItemRect rect = {top, left, Int16(top + 16), Int16(left + width)};
    DrawAttributeSample(update, attributeIndex, attributeType, &rect);
}

// The items get this type's pen before they are placed, so they do not appear with another row's
// value. Item 0 takes the editor off the field.
void PlaceSosiPenEditors(Int16 dialogId, const SosiRowEditors& editors, const SOSIOType& type)
{
    const Int16 list = editors.list;
    if (type.import != 0 && type.ownPen != 0) {
        DGSetItemValLong(dialogId, editors.penEdit, type.pen);
        DGSetItemValLong(dialogId, editors.penPicker, type.pen);
        DGListSetDialItemOnTabField(dialogId, list, editors.tabPen, editors.penEdit);
        DGListSetDialItemOnTabField(dialogId, list, editors.tabPenPicker, editors.penPicker);
    } else {
        DGListSetDialItemOnTabField(dialogId, list, editors.tabPen, 0);
        DGListSetDialItemOnTabField(dialogId, list, editors.tabPenPicker, 0);
    }
}

// A type that is not imported gets no editor, even when ownDistance is set.
void PlaceSosiDistanceEditor(Int16 dialogId, const SosiRowEditors& editors, const SOSIOType& type)
{
    const Int16 list = editors.list;
    if (type.import != 0 && type.ownDistance != 0) {
        DGSetItemValDouble(dialogId, editors.distanceEdit, type.distance);
        DGListSetDialItemOnTabField(dialogId, list, editors.tabDistance, editors.distanceEdit);
    } else {
        DGListSetDialItemOnTabField(dialogId, list, editors.tabDistance, 0);
    }
}

void PlaceSosiRowEditors(Int16 dialogId, const SosiRowEditors& editors, const SOSIOType& type)
{
    PlaceSosiPenEditors(dialogId, editors, type);
    PlaceSosiDistanceEditor(dialogId, editors, type);
}
