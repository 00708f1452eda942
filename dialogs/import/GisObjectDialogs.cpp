/*
 * Lets the user decide how the columns of a DBF table feed a GIS object, and checks the name typed
 * for a new object. The selection dialog sends its messages through kHandlers: Init fills the
 * popups and lists, Change reacts to radios and popups, and ReadBack writes the mode and object
 * index into the options. Clicks in the column list are the exception, handled straight in the
 * callback. The parameter list and the association list both read the global gShpParamList, so
 * LoadGisObjectParams has to run before either is filled. List rows and popup entries count from
 * 1, the containers behind them from 0.
 */
#include "dialogs/import/GisObjectDialogs.h"

#include <algorithm>
#include <cstring>

#include "APIAddon.h"
#include "APIParams.h"
#include "dialogs/framework/ItemDrawing.h"
#include "foundation/ErrorAlert.h"
#include "foundation/FilePaths.h"
#include "foundation/LibPartLookup.h"
#include "foundation/LibPartSections.h"
#include "foundation/Localization.h"
#include "import/gis/GisObjectPart.h"
#include "import/shapefile/ShapefileImport.h"

namespace {

enum : Int16 {
    kItemOk = 1,
    kItemCancel = 2,
    kItemCreateNew = 3,
    kItemHeadSelected = 4,
    // The three headings have to stay consecutive and in this order: Click turns the item number
    // into the sort mode, 4 to 6 becoming 1 to 3.
    kItemHeadName = 5,
    kItemHeadType = 6,
    kItemFieldList = 7,
    kItemSelectAll = 8,
    kItemUseExisting = 9,
    kItemExistingPopup = 10,
    kItemParamList = 11,
    kItemAssociate = 12,
    kItemDecimalFields = 13,
    // The three popups have to stay consecutive, in the order decimals, integers, texts: item
    // minus kItemDecimalFields is the index into popupFields, so 15 gives 2.
    kItemIntegerFields = 14,
    kItemTextFields = 15,
    kItemAssociatePopup = 16,
    kItemAssociationList = 17,
};

// Name dialog.
enum : Int16 {
    kNameOk = 1,
    kNameCancel = 2,
    kNameEdit = 3,
};

constexpr Int16 kIconMarked = 32713;
constexpr Int16 kIconUnmarked = 32714;
constexpr Int16 kIconOther = 32697;
constexpr Int16 kIconString = 32698;
constexpr Int16 kIconInteger = 32699;
constexpr Int16 kIconReal = 32700;
constexpr Int16 kIconLength = 32701;
constexpr Int16 kIconAngle = 32702;

constexpr Int16 kRowHeight = 21;
// First and last x of each tab field. The first pair is also the area where a click toggles a
// column's mark: x = 15 does, x = 40 does not.
constexpr Int16 kFieldTabs[3][2] = {{1, 20}, {71, 190}, {201, 230}};
constexpr Int16 kParamTabs[2][2] = {{5, 240}, {241, 280}};
// The third field holds the column's name, and the popup for changing it is laid over that field.
constexpr Int16 kAssociationTabs[3][2] = {{5, 220}, {221, 260}, {261, 410}};

constexpr Int32 kTitleEntry = 28;
constexpr Int32 kNameTitleEntry = 183;
constexpr Int32 kNameUsedEntry = 70;
// An entry of TQ_StrCommon, while kNameUsedEntry belongs to TQ_StrErrors and the two titles to
// TQ_StrGeneral; the numbers mean nothing in another list.
constexpr Int32 kUnsafeNameEntry = 58;
constexpr UInt32 kMaxObjectNameLength = 30;
constexpr const char* kNoField = "----";

// Channels run to 65535, so this is full green; the next two are red and black.
constexpr GS_RGBColor kMatchedColor = {0, 65535, 0};
constexpr GS_RGBColor kOtherTypeColor = {65535, 0, 0};
constexpr GS_RGBColor kTypedColor = {0, 0, 0};
constexpr Int16 kTypedRowStyle = 4;
constexpr Int16 kOtherRowStyle = 20;

// The handlers get their data as an untyped pointer; it has to be the one the Run function passed
// to RunModalDialog.
GisObjectSelectionDialogData& Data(void* data)
{
    return *static_cast<GisObjectSelectionDialogData*>(data);
}

// Null when there are no options or no field list. The loops over the columns test for it and then
// treat the table as empty.
TQ_List<DBFFieldData>* Fields(GisObjectSelectionDialogData& data)
{
    return data.options != nullptr ? data.options->fieldList : nullptr;
}

Int32 FieldCount(GisObjectSelectionDialogData& data)
{
    TQ_List<DBFFieldData>* fields = Fields(data);
    return fields != nullptr ? fields->Count() : 0;
}

// The five types a column can feed. KindFitsType, PopupOfType and ParamIcon name the same five, so
// a new type has to be added in all of them.
bool IsTypedParam(UInt32 type)
{
    switch (type) {
        case APIParT_Integer:
        case APIParT_Length:
        case APIParT_Angle:
        case APIParT_RealNum:
        case APIParT_CString:
            return true;
        default:
            return false;
    }
}

Int16 ParamIcon(UInt32 type)
{
    switch (type) {
        case APIParT_CString:
            return kIconString;
        case APIParT_Integer:
            return kIconInteger;
        case APIParT_RealNum:
            return kIconReal;
        case APIParT_Length:
            return kIconLength;
        case APIParT_Angle:
            return kIconAngle;
        default:
            return kIconOther;
    }
}

Int16 KindIcon(Int16 kind)
{
    return kind == 1 ? kIconString : kind == 0 ? kIconInteger : kIconReal;
}

// A column of that kind can feed a parameter of that type.
bool KindFitsType(Int16 kind, UInt32 type)
{
    // The kinds are not converted into each other: an integer column (kind 0) does not fit a
    // length or a real number, and a column with decimals does not fit an integer.
    if (kind == 1) return type == APIParT_CString;
    if (kind == 0) return type == APIParT_Integer;
    return type == APIParT_Length || type == APIParT_Angle || type == APIParT_RealNum;
}

// 0 decimals, 1 integers, 2 texts: the hidden popups 13 to 15.
Int32 KindGroup(Int16 kind)
{
    // Kind -1 gives 0, kind 0 gives 1 and kind 1 gives 2. The result indexes popupFields and,
    // through SortDbfFieldList, also decides the order by type.
    return kind < 0 ? 0 : kind == 0 ? 1 : 2;
}

// The popup offering columns for a parameter type; 0 for none.
Int16 PopupOfType(UInt32 type)
{
    // Has to agree with KindGroup: the popup returned here must be the one whose names
    // FillFieldPopups took from columns of the fitting kind.
    switch (type) {
        case APIParT_CString:
            return kItemTextFields;
        case APIParT_Integer:
            return kItemIntegerFields;
        case APIParT_Length:
        case APIParT_Angle:
        case APIParT_RealNum:
            return kItemDecimalFields;
        default:
            return 0;
    }
}

// The first column of that name, whatever its kind, or null. The pointer leads into the field list
// itself, so it must not be kept past a change of that list.
const DBFFieldData* FieldNamed(GisObjectSelectionDialogData& data, const TQ_String& name)
{
    TQ_List<DBFFieldData>* fields = Fields(data);
    for (Int32 i = 0; fields != nullptr && i < fields->Count(); ++i)
        if ((*fields)[i].name.Compare(name) == 0) return &(*fields)[i];
    return nullptr;
}

// Whether some column feeds the parameter: same name as its description and
// a fitting kind.
bool IsMatched(GisObjectSelectionDialogData& data, const SHPParamData& param)
{
    // Unlike FieldNamed, the search goes on past a column with the right name but an unfitting
    // kind, so a later namesake can still match.
    TQ_List<DBFFieldData>* fields = Fields(data);
    for (Int32 i = 0; fields != nullptr && i < fields->Count(); ++i)
        if ((*fields)[i].name.Compare(param.description) == 0 &&
            KindFitsType((*fields)[i].kind, param.type))
            return true;
    return false;
}

// A match wins over the type when the colour is chosen. The style depends on the type alone, so a
// typed parameter looks the same in style with or without a column.
void SetRowLook(Int16 dialogId, Int16 list, Int16 row, const SHPParamData& param, bool matched)
{
    const bool typed = IsTypedParam(param.type);
    DGListSetItemColor(dialogId, list, row,
                       matched ? kMatchedColor
                       : typed ? kTypedColor
                               : kOtherTypeColor);
    DGListSetItemStyle(dialogId, list, row, typed ? kTypedRowStyle : kOtherRowStyle);
}

void SetTabs(Int16 dialogId, Int16 list, const Int16 (*tabs)[2], Int16 count)
{
    DGListSetRowHeight(dialogId, list, kRowHeight);
    DGListSetTabFieldCount(dialogId, list, count);
    // Tab fields count from 1 and the array from 0, hence tab - 1.
    for (Int16 tab = 1; tab <= count; ++tab)
        DGListSetTabField(dialogId, list, tab, tabs[tab - 1][0], tabs[tab - 1][1]);
}

void SetEnabled(Int16 dialogId, std::initializer_list<Int16> items, bool enable)
{
    for (Int16 item : items) DGSetItemEnable(dialogId, item, enable);
}

void DeselectLists(Int16 dialogId)
{
    for (Int16 list : {kItemFieldList, kItemParamList, kItemAssociationList})
        DGListSelectRow(dialogId, list, 0);
    // Item 0 takes the popup off the third field. Left there, it would stay over a row that is no
    // longer selected.
    DGListSetDialItemOnTabField(dialogId, kItemAssociationList, 3, 0);
}

// The items of the way chosen by the radio, the others disabled.
void EnableForRadio(Int16 dialogId, Int16 radio)
{
    // The radio is given as its item number, so Change can pass on the item it was called with.
    SetEnabled(dialogId,
               {kItemHeadSelected, kItemHeadName, kItemHeadType, kItemFieldList, kItemSelectAll},
               radio == kItemCreateNew);
    SetEnabled(dialogId, {kItemExistingPopup, kItemParamList}, radio == kItemUseExisting);
    SetEnabled(dialogId, {kItemAssociatePopup, kItemAssociationList}, radio == kItemAssociate);
}

void LoadChosenObject(GisObjectSelectionDialogData& data, Int16 dialogId, Int16 popup)
{
    // Popup entry 3 is objects[2]. With nothing selected the entry is out of range, and the
    // parameter list is emptied instead of keeping those of the object before.
    const Int32 entry = DGPopUpGetSelected(dialogId, popup);
    const TQ_List<TQ_String>& objects = data.options->existingObjects;
    if (entry >= 1 && entry <= objects.Count())
        LoadGisObjectParams(objects[entry - 1]);
    else
        gShpParamList->Clear();
}

// Sorts the column names into the three popups by kind, in table order. Each popup starts with the
// "----" entry, so popupFields[group][n] is popup entry n + 2; PlaceAssociationPopup and
// TakePopupField count on that shift.
void FillFieldPopups(GisObjectSelectionDialogData& data, Int16 dialogId)
{
    const Int16 popups[3] = {kItemDecimalFields, kItemIntegerFields, kItemTextFields};
    // The dialog data may have served an earlier run, whose names would otherwise be added to.
    for (auto& names : data.popupFields) names.clear();
    TQ_List<DBFFieldData>* fields = Fields(data);
    for (Int32 i = 0; fields != nullptr && i < fields->Count(); ++i)
        data.popupFields[KindGroup((*fields)[i].kind)].push_back((*fields)[i].name);
    for (Int32 group = 0; group < 3; ++group) {
        const Int16 popup = popups[group];
        DGPopUpDeleteItem(dialogId, popup, DG_ALL_ITEMS);
        DGPopUpInsertItem(dialogId, popup, DG_LIST_BOTTOM);
        DGPopUpSetItemText(dialogId, popup, 1, GS::UniString(kNoField));
        for (const TQ_String& name : data.popupFields[group]) {
            DGPopUpInsertItem(dialogId, popup, DG_LIST_BOTTOM);
            DGPopUpSetItemText(dialogId, popup, DGPopUpGetItemCount(dialogId, popup),
                               name.ToUniString());
        }
        DGPopUpSelectItem(dialogId, popup, 1);
    }
}

// Entry n is objects[n - 1], the relation LoadChosenObject and ReadBack rely on. Without objects
// the popup stays empty and nothing is selected.
void FillObjectPopup(Int16 dialogId, Int16 popup, const TQ_List<TQ_String>& objects)
{
    DGPopUpDeleteItem(dialogId, popup, DG_ALL_ITEMS);
    for (Int32 i = 0; i < objects.Count(); ++i) {
        DGPopUpInsertItem(dialogId, popup, DG_LIST_BOTTOM);
        DGPopUpSetItemText(dialogId, popup, DGPopUpGetItemCount(dialogId, popup),
                           objects[i].ToUniString());
    }
    if (objects.Count() > 0) DGPopUpSelectItem(dialogId, popup, 1);
}

// The order matters: the parameters are loaded before the two lists that show them, and fieldOrder
// is set up before FillDbfFieldList, which takes its rows from it.
void Init(void* raw, Int16 dialogId)
{
    GisObjectSelectionDialogData& data = Data(raw);
    ShpImportOptions& options = *data.options;

    SetDialogTitleAndButtons(dialogId, kTitleEntry);
    const struct {
        Int16 item;
        Int32 entry;
    } texts[] = {{kItemCreateNew, 188}, {kItemHeadSelected, 184}, {kItemHeadName, 185},
                 {kItemHeadType, 186},  {kItemSelectAll, 187},    {kItemUseExisting, 189},
                 {kItemAssociate, 190}};
    for (const auto& text : texts)
        SetLocalizedItemText(dialogId, text.item, TQ_StrGeneral, text.entry);
    for (Int16 popup : {kItemDecimalFields, kItemIntegerFields, kItemTextFields})
        DGHideItem(dialogId, popup);

    // Without an existing object there is nothing to use or associate.
    const bool anyObject = options.existingObjects.Count() > 0;
    // A mode left from an earlier import may ask for an existing object; it is replaced before the
    // radio is derived from it.
    if (!anyObject) options.objectMode = 1;
    // Any mode other than 1 and 2 ends up as the association radio.
    const Int16 radio = options.objectMode == 1   ? kItemCreateNew
                        : options.objectMode == 2 ? kItemUseExisting
                                                  : kItemAssociate;
    DGSetItemValLong(dialogId, radio, 1);
    SetEnabled(dialogId, {kItemUseExisting, kItemAssociate}, anyObject);
    EnableForRadio(dialogId, radio);

    // The first object, since FillObjectPopup below selects entry 1 in both popups; list and popup
    // would disagree otherwise.
    if (anyObject)
        LoadGisObjectParams(options.existingObjects[0]);
    else
        gShpParamList->Clear();
    FillObjectPopup(dialogId, kItemExistingPopup, options.existingObjects);
    FillObjectPopup(dialogId, kItemAssociatePopup, options.existingObjects);
    FillFieldPopups(data, dialogId);

    // Starts with the table's own order, row r showing column r. Clearing first keeps rows of an
    // earlier run from being appended to.
    data.fieldOrder.clear();
    for (Int32 i = 0; i < FieldCount(data); ++i) data.fieldOrder.push_back(i);
    FillDbfFieldList(data);
    FillGisParamList(data);
    FillAssociationList(data);
}

// Each parameter's column as the association list shows it, kept only when
// the column's kind fits the parameter.
void StoreAssociations(GisObjectSelectionDialogData& data)
{
    for (Int32 i = 0; i < gShpParamList->Count(); ++i) {
        SHPParamData& param = (*gShpParamList)[i];
        // Emptied before any test, so a parameter that ends up without a column does not keep one
        // from before.
        param.fieldName = TQ_String("");
        if (size_t(i) >= data.associations.size()) continue;
        const DBFFieldData* field = FieldNamed(data, data.associations[size_t(i)]);
        // The association list proposes columns by name alone. A text column "Height" beside a
        // length parameter "Height" is shown there, but is dropped here because kind 1 fits
        // strings only.
        if (field != nullptr && KindFitsType(field->kind, param.type))
            param.fieldName = field->name;
    }
}

// Turns the radios and popups into objectMode and objectIndex. The column marks are not handled
// here, as each click has already written them into the field list.
void ReadBack(void* raw, Int16 dialogId)
{
    GisObjectSelectionDialogData& data = Data(raw);
    ShpImportOptions& options = *data.options;
    const Int32 objects = options.existingObjects.Count();
    // Popup entry to index, kept within the objects. With three objects, entry 3 gives 2, and
    // entry 0 (nothing selected) gives -1, raised to 0. The inner max keeps the upper bound from
    // falling below the lower one, which std::clamp does not allow.
    const auto chosen = [&](Int16 popup) {
        return std::clamp(Int32(DGPopUpGetSelected(dialogId, popup)) - 1, Int32(0),
                          std::max(objects - 1, Int32(0)));
    };
    if (objects > 0 && DGGetItemValLong(dialogId, kItemUseExisting) == 1) {
        options.objectMode = 2;
        options.objectIndex = chosen(kItemExistingPopup);
    } else if (objects > 0 && DGGetItemValLong(dialogId, kItemAssociate) == 1) {
        options.objectMode = 3;
        options.objectIndex = chosen(kItemAssociatePopup);
        // Needed in this mode alone; mode 2 leaves the field names in gShpParamList as they are.
        StoreAssociations(data);
    } else {
        // Also taken when there are no objects, whatever the radios say, so modes 2 and 3 come
        // with at least one object to index.
        options.objectMode = 1;
        options.objectIndex = 0;
    }
}

// Toggles the mark of the clicked row when the click lies in the icon field; a click elsewhere
// changes no mark. Selection and focus are then taken away in either case, so the list does not
// show a selected row.
void ClickFieldList(GisObjectSelectionDialogData& data, Int16 dialogId,
                    const DGListClickData* click)
{
    if (click == nullptr) return;
    const Int32 row = click->row;
    if (click->x >= kFieldTabs[0][0] && click->x <= kFieldTabs[0][1] && row >= 1 &&
        size_t(row) <= data.fieldOrder.size()) {
        // The row is looked up through fieldOrder, as the rows may be sorted: with the order {2,
        // 0, 1}, row 1 toggles column 2. The range test before it also covers a missing table, for
        // which fieldOrder is empty.
        DBFFieldData& field = (*Fields(data))[data.fieldOrder[size_t(row - 1)]];
        field.selected = !field.selected;
        SetListTabItemIcon(dialogId, kItemFieldList, Int16(row), 1,
                           field.selected ? kIconMarked : kIconUnmarked);
    }
    DGListSelectRow(dialogId, kItemFieldList, 0);
    DGRedrawItem(dialogId, kItemFieldList);
    DGSetFocus(dialogId, DG_NO_ITEM);
}

// A non-zero result closes the dialog with that item, and 0 keeps it open, so the headings return
// 0 after sorting.
Int16 Click(void* raw, Int16, Int16 item)
{
    GisObjectSelectionDialogData& data = Data(raw);
    switch (item) {
        case kItemOk:
        case kItemCancel:
            return item;
        case kItemHeadSelected:
        case kItemHeadName:
        case kItemHeadType:
            // Item 4 gives mode 1 (marked first), 5 gives 2 (name) and 6 gives 3 (type).
            SortDbfFieldList(data, Int16(item - kItemHeadSelected + 1));
            return 0;
        default:
            return 0;
    }
}

// Places the popup of the selected parameter's type on its column cell.
void PlaceAssociationPopup(GisObjectSelectionDialogData& data, Int16 dialogId)
{
    const Int16 row = DGListGetSelected(dialogId, kItemAssociationList);
    if (row < 1 || row > gShpParamList->Count()) return;
    // The former popup goes first, because the new row may need another of the three, or none if
    // its type takes no column.
    DGListSetDialItemOnTabField(dialogId, kItemAssociationList, 3, 0);
    const Int16 popup = PopupOfType((*gShpParamList)[row - 1].type);
    if (popup == 0) return;
    const std::vector<TQ_String>& names = data.popupFields[popup - kItemDecimalFields];
    // Entry 1 is "----". Name i is entry i + 2, so names[0] selects entry 2. An associated column
    // of an unfitting kind is not among the names, which leaves entry 1.
    Int16 entry = 1;
    if (size_t(row) <= data.associations.size())
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i].Compare(data.associations[size_t(row - 1)]) == 0) entry = Int16(i + 2);
    // Set before the popup is placed, so that it appears with the row's present column.
    DGPopUpSelectItem(dialogId, popup, entry);
    DGListSetDialItemOnTabField(dialogId, kItemAssociationList, 3, popup);
}

// Takes the popup's choice over into the selected row. The popup lies on that row, so the row has
// to be still selected when the change arrives.
void TakePopupField(GisObjectSelectionDialogData& data, Int16 dialogId, Int16 popup)
{
    const Int16 row = DGListGetSelected(dialogId, kItemAssociationList);
    if (row < 1 || size_t(row) > data.associations.size()) return;
    const std::vector<TQ_String>& names = data.popupFields[popup - kItemDecimalFields];
    const Int32 entry = DGPopUpGetSelected(dialogId, popup);
    // Entry 2 is names[0]. Entry 1 shows "----" in the list but is stored as an empty string, the
    // mark for no column.
    const TQ_String text = entry >= 2 && size_t(entry - 1) <= names.size()
                               ? names[size_t(entry - 2)]
                               : TQ_String(kNoField);
    data.associations[size_t(row - 1)] = entry >= 2 ? text : TQ_String("");
    DGListSetRowText(dialogId, kItemAssociationList, row, 3, text.ToUniString());
}

void Change(void* raw, Int16 dialogId, Int16 item)
{
    GisObjectSelectionDialogData& data = Data(raw);
    switch (item) {
        case kItemCreateNew:
        case kItemUseExisting:
        case kItemAssociate:
            // Before the enabling, so that no selection and no popup remains in a list that is
            // about to be disabled.
            DeselectLists(dialogId);
            EnableForRadio(dialogId, item);
            break;
        case kItemSelectAll: {
            // A button in the looks of a check box.
            DGSetItemValLong(dialogId, kItemSelectAll, 0);
            TQ_List<DBFFieldData>* fields = Fields(data);
            for (Int32 i = 0; fields != nullptr && i < fields->Count(); ++i)
                (*fields)[i].selected = true;
            // All columns are marked by now, so the rows can take the same icon without a look at
            // fieldOrder.
            for (Int16 row = 1; row <= DGListGetRowCount(dialogId, kItemFieldList); ++row)
                SetListTabItemIcon(dialogId, kItemFieldList, row, 1, kIconMarked);
            break;
        }
        case kItemExistingPopup:
            // Loading comes first: FillGisParamList shows whatever gShpParamList holds at that
            // moment.
            LoadChosenObject(data, dialogId, kItemExistingPopup);
            FillGisParamList(data);
            break;
        case kItemAssociatePopup:
            // The popup belongs to a row of the object before and has to go before the rows are
            // rebuilt.
            DGListSetDialItemOnTabField(dialogId, kItemAssociationList, 3, 0);
            LoadChosenObject(data, dialogId, kItemAssociatePopup);
            FillAssociationList(data);
            break;
        case kItemAssociationList:
            PlaceAssociationPopup(data, dialogId);
            break;
        case kItemDecimalFields:
        case kItemIntegerFields:
        case kItemTextFields:
            TakePopupField(data, dialogId, item);
            break;
        default:
            break;
    }
}

const DialogHandlers kHandlers = {1020, 477, Init, ReadBack, Click, Change, nullptr, nullptr};

TQ_String NameText(Int16 dialogId)
{
    TQ_String name = GetItemString(dialogId, kNameEdit);
    // The second argument is a copy, so the function does not read from the string it is writing
    // to.
    StripTrailingBackslash(name, TQ_String(name));
    return name;
}

// Checks the name at OK. A refused name brings an alert and the result 0, which leaves the dialog
// open with the text still in the edit field.
Int16 NameDialogClick(NameNewObjectDialogData& data, Int16 dialogId, Int16 item)
{
    if (item == kNameCancel) return kNameCancel;
    if (item != kNameOk) return 0;
    const TQ_String name = NameText(dialogId);
    const UInt16 errors = UInt16(TQ_StrErrors + gLanguageIndex);
    // An empty name gets the same alert as one already used by an object.
    if (name.Length() == 0 || LibPartNameExists(name, APILib_ObjectID)) {
        ShowAlert(TQ_AlertError, LoadLocalizedString(errors, TQ_ErrTitle),
                  LoadLocalizedString(errors, kNameUsedEntry), TQ_String(""));
        return 0;
    }
    // The name becomes a file in the library folder.
    if (!IsSafeObjectName(name)) {
        ShowAlert(TQ_AlertError, LoadLocalizedString(errors, TQ_ErrTitle),
                  LoadLocalizedString(UInt16(TQ_StrCommon + gLanguageIndex), kUnsafeNameEntry),
                  name);
        return 0;
    }
    // Reached by an accepted name alone; after Cancel the data still holds the empty string set at
    // the start.
    data.name = name;
    return kNameOk;
}

}  // namespace

void LoadGisObjectParams(const TQ_String& name)
{
    // Cleared before the search, so the early returns below leave an empty list and not the
    // parameters of the object before.
    gShpParamList->Clear();
    API_LibPart record;
    const bool found = FindLibPartByName(name, APILib_ObjectID, &record);
    delete record.location;
    if (!found || record.index < 1) return;
    API_AddParType** params = nullptr;
    if (!ReadLibPartParams(record.index, &params) || params == nullptr) return;
    // The handle carries no count; its size in bytes divided by the size of one entry gives it.
    const Int32 count =
        Int32(BMGetHandleSize(reinterpret_cast<GSHandle>(params)) / GSSize(sizeof(API_AddParType)));
    // The first gGisSubtypeParamCount parameters are left out: with a count of 3 and 8 parameters,
    // the indexes 3 to 7 are read. A negative count is taken as 0.
    for (Int32 i = std::max(gGisSubtypeParamCount, Int32(0)); i < count; ++i) {
        const API_AddParType& param = (*params)[i];
        // The coordinates of the shape, written by the import itself.
        if (std::strcmp(param.name, "XYZ") == 0) continue;
        SHPParamData entry;
        entry.paramName = TQ_String(param.name);
        entry.description = TQ_String(GS::UniString(param.uDescname));
        entry.type = UInt32(param.typeID);
        // The value is read as a string or as a number according to the type. An array (dim1 not
        // 0) has no single value to read, so its entry keeps the default one.
        if (param.typeID == APIParT_CString) {
            if (param.dim1 == 0) entry.textValue = TQ_String(GS::UniString(param.value.uStr));
        } else if (param.dim1 == 0) {
            entry.value = param.value.real;
            // Angles come in radians and are listed in degrees: about 1.5708 becomes 90.
            if (param.typeID == APIParT_Angle) entry.value *= kRadiansToDegrees;
        }
        gShpParamList->Insert(entry, -1);
    }
    // param refers into this memory, so it can be released only after the loop.
    HostDisposeLibPartParams(&params);
}

// Rebuilds the rows from scratch in the order of fieldOrder, which is why it can serve both the
// first filling and each sort. header.dialogId has to hold the open dialog.
void FillDbfFieldList(GisObjectSelectionDialogData& data)
{
    const Int16 dialogId = Int16(data.header.dialogId);
    SetTabs(dialogId, kItemFieldList, kFieldTabs, 3);
    DGListDeleteAllRows(dialogId, kItemFieldList);
    TQ_List<DBFFieldData>* fields = Fields(data);
    for (size_t r = 0; fields != nullptr && r < data.fieldOrder.size(); ++r) {
        const DBFFieldData& field = (*fields)[data.fieldOrder[r]];
        const Int16 row = Int16(r + 1);
        DGListInsertRow(dialogId, kItemFieldList, row);
        SetListTabItemIcon(dialogId, kItemFieldList, row, 1,
                           field.selected ? kIconMarked : kIconUnmarked);
        DGListSetRowText(dialogId, kItemFieldList, row, 2, field.name.ToUniString());
        SetListTabItemIcon(dialogId, kItemFieldList, row, 3, KindIcon(field.kind));
    }
    DGRedrawItem(dialogId, kItemFieldList);
}

// Row i + 1 is entry i of gShpParamList. Green rows have a column that IsMatched accepts, by name
// and kind.
void FillGisParamList(GisObjectSelectionDialogData& data)
{
    const Int16 dialogId = Int16(data.header.dialogId);
    SetTabs(dialogId, kItemParamList, kParamTabs, 2);
    DGListDeleteAllRows(dialogId, kItemParamList);
    for (Int32 i = 0; i < gShpParamList->Count(); ++i) {
        const SHPParamData& param = (*gShpParamList)[i];
        const Int16 row = Int16(i + 1);
        DGListInsertRow(dialogId, kItemParamList, row);
        SetRowLook(dialogId, kItemParamList, row, param, IsMatched(data, param));
        DGListSetRowText(dialogId, kItemParamList, row, 1, param.description.ToUniString());
        SetListTabItemIcon(dialogId, kItemParamList, row, 2, ParamIcon(param.type));
    }
    DGRedrawItem(dialogId, kItemParamList);
}

void FillAssociationList(GisObjectSelectionDialogData& data)
{
    const Int16 dialogId = Int16(data.header.dialogId);
    SetTabs(dialogId, kItemAssociationList, kAssociationTabs, 3);
    DGListDeleteAllRows(dialogId, kItemAssociationList);
    // One empty entry for each parameter. Choices made for the object shown before are lost here,
    // as its rows no longer mean the same parameters.
    data.associations.assign(size_t(gShpParamList->Count()), TQ_String(""));
    for (Int32 i = 0; i < gShpParamList->Count(); ++i) {
        const SHPParamData& param = (*gShpParamList)[i];
        const Int16 row = Int16(i + 1);
        DGListInsertRow(dialogId, kItemAssociationList, row);
        // Never green in this list; the column is named in the third field instead.
        SetRowLook(dialogId, kItemAssociationList, row, param, false);
        DGListSetRowText(dialogId, kItemAssociationList, row, 1, param.description.ToUniString());
        SetListTabItemIcon(dialogId, kItemAssociationList, row, 2, ParamIcon(param.type));
        // Types no column can feed keep an empty third field and no association;
        // PlaceAssociationPopup offers no popup for them either.
        if (!IsTypedParam(param.type)) continue;
        // The proposal is the column named like the parameter's description, which the user can
        // change with the popup.
        const DBFFieldData* field = FieldNamed(data, param.description);
        if (field != nullptr) data.associations[size_t(i)] = field->name;
        DGListSetRowText(dialogId, kItemAssociationList, row, 3,
                         field != nullptr ? field->name.ToUniString() : GS::UniString(kNoField));
    }
    DGRedrawItem(dialogId, kItemAssociationList);
}

// Reorders the indexes in fieldOrder and not the columns, so other users of the field list see the
// table's order unchanged.
void SortDbfFieldList(GisObjectSelectionDialogData& data, Int16 mode)
{
    TQ_List<DBFFieldData>* fields = Fields(data);
    if (fields == nullptr) return;
    std::vector<Int32>& order = data.fieldOrder;
    const auto field = [fields](Int32 i) -> const DBFFieldData& { return (*fields)[i]; };
    switch (mode) {
        case 1:
            // Stable like the other two, so sorts add up: by name and then by type gives the texts
            // by name, followed by the integers by name.
            std::stable_partition(order.begin(), order.end(),
                                  [&](Int32 i) { return field(i).selected; });
            break;
        case 2:
            std::stable_sort(order.begin(), order.end(), [&](Int32 a, Int32 b) {
                return TQ_String::Less(field(a).name, field(b).name);
            });
            break;
        case 3:
            // Texts, then whole numbers, then numbers with decimals.
            std::stable_sort(order.begin(), order.end(), [&](Int32 a, Int32 b) {
                // KindGroup counts the other way round, so it is subtracted: texts 2 - 2 = 0,
                // integers 1, decimals 2.
                return 2 - KindGroup(field(a).kind) < 2 - KindGroup(field(b).kind);
            });
            break;
        default:
            return;
    }
    FillDbfFieldList(data);
}

// Reduces the text to a bare name before the search: "Lib\House.gsm" is looked up as "House". A
// name without an extension loses what follows its last dot too, so "Tree.1" is looked up as
// "Tree".
bool LibPartNameExists(const TQ_String& text, Int32 libPartType)
{
    TQ_String name = text;
    // The folder goes before the extension. In "a.b\House" the dot belongs to the folder, and
    // cutting at it first would leave "a".
    const Int32 slash = name.FindLastChar('\\');
    if (slash >= 0) name = name.MidToEnd(UInt32(slash + 1));
    const Int32 dot = name.FindLastChar('.');
    if (dot >= 0) name = name.Mid(0, UInt32(dot));
    if (name.Length() == 0) return false;

    API_LibPart record;
    std::memset(&record, 0, sizeof record);
    record.typeId = libPartType;
    // At most 255 units are copied, so that a zero from the memset still ends the name.
    const UInt32 units = std::min<UInt32>(name.Length(), 255);
    std::memcpy(record.name, name.Units(), units * sizeof(GSUniChar));
    const GSErrCode err = HostSearchLibPart(&record);
    delete record.location;
    // A part that is found but whose definition is missing does not count as existing.
    return err == NoError && !record.missingDefinition;
}

// 30 characters still pass and 31 do not; the characters themselves are judged by
// IsSafeLibPartFileName.
bool IsSafeObjectName(const TQ_String& name)
{
    // The name becomes the new part's file name.
    return !name.IsNull() && name.Length() <= kMaxObjectNameLength && IsSafeLibPartFileName(name);
}

bool RunGisObjectSelectionDialog(GisObjectSelectionDialogData& data, ShpImportOptions& options)
{
    // Set before the dialog starts, since the callback ignores messages while options is null.
    // Only the pointer is kept, so the options have to outlive the dialog.
    data.options = &options;
    data.header.dialogId = 0;
    return RunModalDialog(kGisObjectSelectionDialogId, GisObjectSelectionDialogCallback, &data);
}

Int16 GisObjectSelectionDialogCallback(Int16 message, Int16 dialogId, Int16 item,
                                       DGUserData userData, DGMessageData messageData)
{
    auto* data = reinterpret_cast<GisObjectSelectionDialogData*>(userData);
    if (data == nullptr || data->options == nullptr) return 0;
    // Caught before the dispatch because the Click handler is not given messageData, which holds
    // the row and x position that ClickFieldList needs.
    if (message == DG_MSG_CLICK && item == kItemFieldList) {
        ClickFieldList(*data, dialogId, reinterpret_cast<const DGListClickData*>(messageData));
        return 0;
    }
    return DispatchDialogMessage(kHandlers, data->header, data, message, dialogId, item,
                                 messageData);
}

bool RunNameNewObjectDialog(NameNewObjectDialogData& data)
{
    // Clears the name of an earlier run, which the edit field would otherwise show at the start.
    data.name = TQ_String("");
    return RunModalDialog(kNameNewObjectDialogId, NameNewObjectDialogCallback, &data);
}

// Handles its few messages itself, without a handler table. The dialog's number is kept in the
// header from the start message until the closing one.
Int16 NameNewObjectDialogCallback(Int16 message, Int16 dialogId, Int16 item, DGUserData userData,
                                  DGMessageData)
{
    auto* data = reinterpret_cast<NameNewObjectDialogData*>(userData);
    if (data == nullptr) return 0;
    switch (message) {
        case DG_MSG_INIT:
            data->header.dialogId = UInt16(dialogId);
            DGSetDialogTitle(dialogId, LoadLocalizedString(UInt16(TQ_StrGeneral + gLanguageIndex),
                                                           kNameTitleEntry)
                                           .ToUniString());
            SetLocalizedItemText(dialogId, kNameOk, TQ_StrCommon, 64);
            SetLocalizedItemText(dialogId, kNameCancel, TQ_StrCommon, 5);
            DGSetItemText(dialogId, kNameEdit, data->name.ToUniString());
            DGSetDialogClientSize(dialogId, 320, 93, 0, true);
            DGSetFocus(dialogId, kNameEdit);
            return 0;
        case DG_MSG_CLICK:
            return NameDialogClick(*data, dialogId, item);
        case DG_MSG_CLOSE:
            data->header.dialogId = 0;
            // Passes on the item that closed the dialog, so that the result can tell OK from
            // Cancel.
            return item;
        default:
            return 0;
    }
}
