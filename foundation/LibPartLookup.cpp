/*
 * Finds library parts by name and, when one is missing, tries to get its library loaded before
 * giving up. The lookup searches the host, then has the add-on's library located and searches
 * again, then lets the user pick a folder to add and searches a last time. The helpers for
 * windows, paths and the library list stand on their own. A search may leave an allocated location
 * in the record, and whoever supplied the record has to delete it.
 */
#include "foundation/LibPartLookup.h"

#include <cstring>

#include "APIOperations.h"
#include "DG.h"
#include "foundation/AddonLibrary.h"
#include "foundation/ErrorAlert.h"
#include "foundation/Localization.h"

namespace {

// Common-message entries.
constexpr Int32 kEntryLibrarySelection = 13;
constexpr Int32 kEntryLibraryNotLoaded = 85;

// A found part's index; the record's location is released after each search.
bool SearchIndex(const TQ_String& name, Int32 typeId, Int32* index)
{
    // Needs no initialiser, as the search zeroes the record before using it. The location is
    // therefore null or allocated, and can be deleted after a failed search too.
    API_LibPart record;
    const bool found = FindLibPartByName(name, typeId, &record);
    delete record.location;
    if (!found || record.index == -1) return false;
    *index = record.index;
    return true;
}

// Each later step runs only if the search before it failed, so a part that is already loaded
// brings up no dialog. index may be null when only the yes or no matters; on failure it receives
// -1.
bool FindLibPart(const TQ_String& name, Int32* index, bool showAlert, const TQ_String& alertText,
                 Int32 typeId, bool checkLoaded)
{
    Int32 found = -1;
    bool ok = SearchIndex(name, typeId, &found);
    if (!ok) {
        LocateAddonLibrary(checkLoaded);
        ok = SearchIndex(name, typeId, &found);
    }
    if (!ok &&
        SelectLibraryFolder(
            LoadLocalizedString(TQ_StrCommon + gLanguageIndex, kEntryLibrarySelection), true))
        ok = SearchIndex(name, typeId, &found);

    if (ok && found >= 0) {
        if (index != nullptr) *index = found;
        return true;
    }
    if (index != nullptr) *index = -1;
    if (!showAlert) return false;
    // An empty text asks for the standard message, while a null one is handed to ShowAlert as it
    // is.
    const bool standard = !alertText.IsNull() && alertText.Length() == 0;
    ShowAlert(TQ_AlertError, TQ_String(),
              standard ? LoadLocalizedString(TQ_StrCommon + gLanguageIndex, kEntryLibraryNotLoaded)
                       : alertText,
              TQ_String());
    return false;
}

}  // namespace

bool FindLibPartOrAskFolder(const TQ_String& name, Int32* index, bool showAlert,
                            const TQ_String& alertText, Int32 typeId)
{
    return FindLibPart(name, index, showAlert, alertText, typeId, true);
}

bool FindLibPartOrAskFolderReAdd(const TQ_String& name, Int32* index, bool showAlert,
                                 const TQ_String& alertText, Int32 typeId)
{
    return FindLibPart(name, index, showAlert, alertText, typeId, false);
}

bool SelectLibraryFolder(const TQ_String& title, bool prefix)
{
    TQ_String shown(title);
    if (prefix) {
        shown.AssignJoinAnsi(gProductName, 0, ": ", 0);
        shown.Append(title);
    }
    IO::Location chosen;
    // Cancelling the dialog answers false, and FindLibPart then skips its last search.
    if (!DGFolderDialog(shown.ToUniString(), &chosen)) return false;

    // Through the path text and back, which drops a trailing "\".
    TQ_String path;
    LocationToPath(&path, chosen);
    if (path.IsNull()) return false;
    IO::Location folder(path.ToUniString());
    return HostEnvironment(APIEnv_AddLibrariesID, &folder) == NoError;
}

bool IsCurrentWindow3D()
{
    API_WindowInfo window{};
    // A failed query counts as not being in the 3D window.
    return HostDatabase(APIDb_GetWindow, &window) == NoError && window.typeID == APIWind_3DModel;
}

GSErrCode MakeDatabaseCurrent(Int32 windowType, const API_Guid& database)
{
    API_DatabaseInfo info{};
    info.typeID = windowType;
    info.databaseGuid = database;
    return HostDatabase(APIDb_ChangeDatabase, &info);
}

bool OpenWithShell(const TQ_String& address)
{
    // Only the user guide's address is opened; any other text, or a null one, is refused before it
    // reaches the shell.
    if (address.IsNull() || address.Compare(TQ_String(gUserGuideAddress)) != 0) return false;
    TQ_ByteText text = address.ToBytes(TQ_Enc_Ansi);
    if (text.bytes == nullptr) return false;
    ShellOpenDocument(text.bytes);
    // The converted bytes belong to this function and are released once the shell call has
    // returned. True means the address was handed over, not that a document opened.
    GS_MemoryManager_Free(text.bytes);
    return true;
}

void LocationToPath(TQ_String* path, const IO::Location& location)
{
    if (path == nullptr) return;
    GS::UniString text;
    if (location.ToPath(&text) != NoError) {
        path->Clear();
        return;
    }
    // One trailing "\" is dropped, so "C:\Lib\" and "C:\Lib" give the same text.
    if (!text.IsEmpty() && text.Units().back() == u'\\')
        text = GS::UniString(text.ToUStr(), text.GetLength() - 1);
    *path = TQ_String(text);
}

void CutPathToFolder(TQ_String* path)
{
    if (path == nullptr || path->IsNull()) return;
    const Int32 cut = path->FindLastChar('\\');
    // "C:\Lib\door.gsm" becomes "C:\Lib"; a bare file name has no folder and becomes an empty
    // text.
    if (cut < 0)
        path->AssignAnsi("");
    else
        *path = path->Mid(0, UInt32(cut));
}

GSErrCode SearchLibPartRecord(const TQ_String& name, Int32 typeId, API_LibPart* record)
{
    if (record == nullptr) return APIERR_GENERAL;
    // Overwrites a location the record still holds without deleting it, so a reused record must
    // have its location released first.
    std::memset(static_cast<void*>(record), 0, sizeof(API_LibPart));
    record->typeId = typeId;
    // A longer name is searched by its first 255 units.
    const UInt32 length = name.Length() < 255 ? name.Length() : 255;
    if (length > 0) std::memcpy(record->name, name.Units(), length * sizeof(GSUniChar));
    if (GSErrCode err = HostSearchLibPart(record)) return err;
    if (record->missingDefinition) {
        // Nulled after deletion, because SearchIndex deletes the location again whatever the
        // result.
        delete record->location;
        record->location = nullptr;
        return TQ_ErrUnreadable;
    }
    return NoError;
}

bool FindLibPartByName(const TQ_String& name, Int32 typeId, API_LibPart* record)
{
    // Searches without the extension: "door.gsm" is looked up as "door". A name without a dot is
    // used whole.
    const Int32 dot = name.FindLastChar('.');
    if (dot < 0) return SearchLibPartRecord(name, typeId, record) == NoError;
    return SearchLibPartRecord(name.Mid(0, UInt32(dot)), typeId, record) == NoError;
}

bool CollectLibraryPaths(TQ_List<TQ_String>* paths, bool* builtInFirst)
{
    // Set before the first return, so the caller can read it after a failure too.
    if (builtInFirst != nullptr) *builtInFirst = false;
    if (paths == nullptr) return false;
    paths->Clear();
    GS::Array<API_LibraryInfo> libraries;
    Int32 embedded = -1;
    if (HostEnvironment(APIEnv_GetLibrariesID, &libraries, &embedded) != NoError) return false;
    bool complete = true;
    for (UInt32 i = 0; i < libraries.GetSize(); ++i) {
        TQ_String path;
        LocationToPath(&path, libraries[i].location);
        // The embedded library goes in at position 0, ahead of those already listed. A failed
        // insert does not end the loop: the remaining paths are still collected and the answer is
        // false.
        if (!paths->Insert(path, Int32(i) == embedded ? 0 : -1))
            complete = false;
        else if (Int32(i) == embedded && builtInFirst != nullptr)
            *builtInFirst = true;
    }
    return complete;
}
