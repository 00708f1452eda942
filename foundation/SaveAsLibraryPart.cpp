/*
 * Asks for a name, a library folder and a file type in a modal dialog, and answers the full path
 * to save to; nothing is written here. The handler fills the dialog on its first message, adapts
 * the name when the type changes and checks everything on Save. Its state is one
 * SaveAsLibraryPartDialogData on the caller's stack, passed as user data. Popup positions count
 * from 1 and match the folder and type lists by index, so these lists must keep their order while
 * the dialog is open.
 */
#include "foundation/SaveAsLibraryPart.h"

#include "APIAddon.h"
#include "DG.h"
#include "HostResources.h"
#include "IOFiles.h"
#include "foundation/ErrorAlert.h"
#include "foundation/FilePaths.h"
#include "foundation/HostCallGuard.h"
#include "foundation/LibPartLookup.h"
#include "foundation/Localization.h"

namespace {

enum : Int16 {
    kItemSave = 1,
    kItemCancel = 2,
    kItemNameLabel = 3,
    kItemName = 4,
    kItemLibraryLabel = 5,
    kItemLibrary = 6,
    kItemHint = 8,
    kItemTypeLabel = 9,
    kItemType = 10,
};

// Common-message entries.
enum : Int32 {
    kEntryName = 3,
    kEntryCancel = 5,
    kEntryTitle = 52,
    kEntrySaveInto = 53,
    kEntrySave = 54,
    kEntryHint = 55,
    kEntryType = 56,
    kEntryBuiltIn = 57,
    kEntryUnsafeName = 58,
    kEntryExists = 59,
    kEntryReplace = 60,
};

// The types are borrowed from the caller and must outlive the dialog. The name goes in as the
// suggested name and, after a successful Save, comes out as the full path.
struct SaveAsLibraryPartDialogData {
    TQ_List<TQ_Dialog_SaveOnActiveLibrariesType>* types = nullptr;
    TQ_String name;
    // The folders of the library popup's entries, in its order.
    TQ_List<TQ_String> libraryPaths;
};

TQ_String Common(Int32 entry)
{
    return LoadLocalizedString(UInt16(TQ_StrCommon + gLanguageIndex), entry);
}

void SetText(Int16 dialogId, Int16 item, Int32 entry)
{
    DGSetItemText(dialogId, item, Common(entry).ToUniString());
}

// The part after the last backslash, or the whole text when there is none: "C:\Lib\Doors" gives
// "Doors". Null becomes an empty text. Callers strip a trailing backslash first where one may
// occur, as nothing follows it.
TQ_String LastComponent(const TQ_String& path)
{
    if (path.IsNull() || path.Length() == 0) return TQ_String("");
    const Int32 cut = path.FindLastChar('\\');
    return cut < 0 ? path : path.MidToEnd(UInt32(cut) + 1);
}

TQ_String ItemText(Int16 dialogId, Int16 item)
{
    return TQ_String(DGGetItemText(dialogId, item));
}

// The selected file type, or null when none is.
const TQ_Dialog_SaveOnActiveLibrariesType* SelectedType(Int16 dialogId,
                                                        const SaveAsLibraryPartDialogData& data)
{
    if (data.types == nullptr) return nullptr;
    const Int16 selected = DGPopUpGetSelected(dialogId, kItemType);
    // Covers both no selection and a popup position without an entry in the list.
    if (selected < 1 || selected > data.types->Count()) return nullptr;
    return &(*data.types)[selected - 1];
}

void InitDialog(Int16 dialogId, SaveAsLibraryPartDialogData& data)
{
    DGSetDialogTitle(dialogId, Common(kEntryTitle).ToUniString());
    SetText(dialogId, kItemSave, kEntrySave);
    SetText(dialogId, kItemCancel, kEntryCancel);
    SetText(dialogId, kItemNameLabel, kEntryName);
    SetText(dialogId, kItemLibraryLabel, kEntrySaveInto);
    SetText(dialogId, kItemTypeLabel, kEntryType);
    SetText(dialogId, kItemHint, kEntryHint);

    TQ_List<TQ_String>& paths = data.libraryPaths;
    bool builtInFirst = false;
    // On failure a partly filled list is dropped; the popup then stays empty and OnSave finds no
    // library to accept.
    if (!CollectLibraryPaths(&paths, &builtInFirst)) paths.Clear();
    TQ_List<TQ_String> kept;
    // Folders named "rfs" in any case are left out. If the first one goes, the built-in mark must
    // go with it, or the folder moving up to index 0 would be shown as the built-in library.
    for (Int32 i = 0; i < paths.Count(); ++i) {
        if (!LastComponent(paths[i]).EqualsTextNoCase("rfs"))
            kept.Insert(paths[i], -1);
        else if (i == 0)
            builtInFirst = false;
    }
    paths = kept;
    // Popup positions are 16-bit, so the highest index used is 32766, at position 32767.
    for (Int32 i = 0; i < paths.Count() && i < 32767; ++i) {
        DGPopUpInsertItem(dialogId, kItemLibrary, DG_LIST_BOTTOM);
        // Only a library the host reported as its built-in one is named so.
        const TQ_String text =
            i == 0 && builtInFirst ? Common(kEntryBuiltIn) : LastComponent(paths[i]);
        DGPopUpSetItemText(dialogId, kItemLibrary, Int16(i + 1), text.ToUniString());
    }

    TQ_String name;
    // The suggested name may be a path; the field shows its last component, because the folder
    // comes from the library popup.
    StripTrailingBackslash(name, data.name);
    DGSetItemText(dialogId, kItemName, LastComponent(name).ToUniString());

    for (Int32 i = 0; data.types != nullptr && i < data.types->Count() && i < 32767; ++i) {
        const TQ_Dialog_SaveOnActiveLibrariesType& type = (*data.types)[i];
        // The extension is shown behind the description: "Part" with extension "gsm" reads "Part
        // (*.gsm)".
        TQ_String text(type.description);
        text.AppendAnsi(" (*.");
        text.Append(type.extension);
        text.AppendAnsi(")");
        DGPopUpInsertItem(dialogId, kItemType, DG_LIST_BOTTOM);
        DGPopUpSetItemText(dialogId, kItemType, Int16(i + 1), text.ToUniString());
    }
}

// Rewrites the name field to fit the newly selected type, so the user sees the resulting file name
// before saving. Without a selected type the field stays as it is.
void OnTypeChange(Int16 dialogId, const SaveAsLibraryPartDialogData& data)
{
    TQ_String name;
    StripTrailingBackslash(name, ItemText(dialogId, kItemName));
    const TQ_Dialog_SaveOnActiveLibrariesType* type = SelectedType(dialogId, data);
    if (type == nullptr) return;
    ApplyTypeExtension(name, type->extension);
    DGSetItemText(dialogId, kItemName, LastComponent(name).ToUniString());
}

// Whether writing the file would replace one: a file of that name in the
// folder, or a loaded library part of that name anywhere.
bool NameTaken(const TQ_String& folder, const TQ_String& fileName)
{
    IO::Folder target{IO::Location(folder.ToUniString())};
    IO::Folder::ItemType type = IO::Folder::Missing;
    // When the folder can't be reached or the name isn't found in it, the check goes on with the
    // loaded library parts.
    if (target.GetStatus() == NoError &&
        target.GetType(IO::Name(fileName.ToUniString()), &type) == NoError &&
        type != IO::Folder::Missing)
        return true;
    API_LibPart record;
    const bool loaded = FindLibPartByName(fileName, 0, &record);
    // A successful lookup leaves the location to the caller to delete; it is not needed here, as
    // only the fact that the part exists counts.
    if (loaded) delete record.location;
    return loaded;
}

bool ConfirmReplace(const TQ_String& fileName)
{
    // Button 1 is Replace; any other answer counts as a refusal.
    return DGAlert(TQ_AlertWarning, Common(kEntryTitle).ToUniString(),
                   Common(kEntryExists).ToUniString(), fileName.ToUniString(),
                   Common(kEntryReplace).ToUniString(), Common(kEntryCancel).ToUniString()) == 1;
}

// Answers 0 to keep the dialog open whenever an input is missing, refused or not confirmed, and
// the Save item to close it. The name in data changes only on the last path, so a refused attempt
// leaves no trace.
Int16 OnSave(Int16 dialogId, SaveAsLibraryPartDialogData& data)
{
    const TQ_String name = ItemText(dialogId, kItemName);
    if (name.IsNull() || name.Length() == 0) return 0;
    // The name is checked before it is joined to the folder, as it becomes part of a path.
    if (!IsSafeLibraryPartName(name)) {
        ShowAlert(TQ_AlertError, Common(kEntryTitle), Common(kEntryUnsafeName), name);
        return 0;
    }
    const Int16 library = DGPopUpGetSelected(dialogId, kItemLibrary);
    if (library < 1 || library > data.libraryPaths.Count()) return 0;
    const TQ_Dialog_SaveOnActiveLibrariesType* type = SelectedType(dialogId, data);
    if (type == nullptr) return 0;
    const TQ_String& folder = data.libraryPaths[library - 1];
    TQ_String fileName(name);
    // Applied here again, because the user may have edited the name after choosing the type or
    // never changed the type at all. The check for an existing file must see the final name with
    // its extension.
    ApplyTypeExtension(fileName, type->extension);
    if (NameTaken(folder, fileName) && !ConfirmReplace(fileName)) return 0;
    TQ_String path(folder);
    path.AppendAnsi("\\");
    path.Append(fileName);
    data.name = path;
    return kItemSave;
}

short SaveAsLibraryPartHandler(short message, short dialogId, short item, DGUserData userData,
                               DGMessageData)
{
    auto& data = *reinterpret_cast<SaveAsLibraryPartDialogData*>(userData);
    switch (message) {
        case DG_MSG_INIT:
            InitDialog(dialogId, data);
            return 0;
        case DG_MSG_CHANGE:
            if (item == kItemType) OnTypeChange(dialogId, data);
            return 0;
        case DG_MSG_CLICK:
            if (item == kItemSave) return OnSave(dialogId, data);
            if (item == kItemCancel || item == -1) return item;
            return 0;
        default:
            return 0;
    }
}

}  // namespace

bool RunSaveAsLibraryPartDialog(TQ_String& result,
                                TQ_List<TQ_Dialog_SaveOnActiveLibrariesType>* types,
                                const TQ_String* initialName)
{
    SaveAsLibraryPartDialogData data;
    data.types = types;
    if (initialName != nullptr && !initialName->IsNull())
        data.name = *initialName;
    else
        data.name.AssignAnsi("");
    const GSResModule resources = HostGetOwnResModule();
    const Int16 closedWith = GuardedModalDialog(resources, kSaveAsLibraryPartDialogId, resources,
                                                SaveAsLibraryPartHandler, DGUserData(&data));
    // The result is written only after Save; on any other way out the caller's text keeps its
    // value.
    if (closedWith != kItemSave) return false;
    StripTrailingBackslash(result, data.name);
    return true;
}
