/*
 * Finds, registers and moves the library folder that lies beside the add-on's own file, and runs
 * the element id conversion that moves it afterwards. Its path is the host's answer for the
 * add-on's location, cut to the folder and extended with the first name of the table below.
 * Locating adds the folder to the project's libraries unless one is already loaded; relocating
 * rewrites the whole library list with the folder appended last. Both look on disk first and leave
 * the host's list alone when the folder is missing.
 */
#include "shell/AddonLibrary.h"

#include "APIAddon.h"
#include "APIOperations.h"
#include "IOFiles.h"
#include "foundation/LibPartLookup.h"
#include "foundation/TQ_List.h"
#include "shell/CommandName.h"
#include "shell/IdConversion.h"

const char* const gLibraryFolderNames[3] = {"VRN_Library", "Documentation", "z_DATA"};

namespace {

const char* LibraryFolderName()
{
    return gLibraryFolderNames[0];
}

// The text after the path's last "\": the whole path without one, empty when
// it ends with one.
TQ_String LastComponent(const TQ_String& path)
{
    // For "C:\a\b" the cut is 4, so the text from index 5 on, "b", is returned.
    const Int32 cut = path.FindLastChar('\\');
    return cut < 0 ? path : path.MidToEnd(UInt32(cut) + 1);
}

bool AddLibrary(const TQ_String& path)
{
    IO::Location folder(path.ToUniString());
    return HostEnvironment(APIEnv_AddLibrariesID, &folder) == NoError;
}

}  // namespace

void AddonFolderPath(TQ_String* path, bool cutToFolder)
{
    if (path == nullptr) return;
    IO::Location own;
    if (HostGetOwnFileLocation(&own) != NoError) {
        path->AssignAnsi("");
        return;
    }
    LocationToPath(path, own);
    if (path->IsNull()) path->AssignAnsi("");
    if (cutToFolder) CutPathToFolder(path);
}

void OwnLibraryPath(TQ_String* path)
{
    if (path == nullptr) return;
    AddonFolderPath(path, true);
    path->AppendAnsi("\\");
    path->AppendAnsi(LibraryFolderName());
}

bool FolderExists(const TQ_String& path)
{
    // The parent is opened as a folder and asked what the last component is. A path that ends with
    // "\" has no such name and gives false, and so does a plain file of that name.
    const Int32 cut = path.FindLastChar('\\');
    const TQ_String parent = cut < 0 ? TQ_String("") : path.Mid(0, UInt32(cut));
    const TQ_String name = LastComponent(path);
    if (parent.IsNull() || name.IsNull() || name.Length() == 0) return false;
    IO::Folder folder{IO::Location(parent.ToUniString())};
    if (folder.GetStatus() != NoError) return false;
    IO::Folder::ItemType type = IO::Folder::Missing;
    return folder.GetType(IO::Name(name.ToUniString()), &type) == NoError &&
           type == IO::Folder::FolderItem;
}

bool LocateAddonLibrary(bool checkLoaded)
{
    TQ_String own;
    OwnLibraryPath(&own);
    if (checkLoaded) {
        TQ_List<TQ_String> loaded;
        if (CollectLibraryPaths(&loaded)) {
            // A match on the folder name alone is enough, so a copy loaded from another place also
            // keeps the own folder from being added.
            for (Int32 i = loaded.Count() - 1; i >= 0; --i) {
                if (loaded[i].CompareNoCase(own) == 0) return true;
                if (LastComponent(loaded[i]).EqualsTextNoCase(LibraryFolderName())) return true;
            }
        }
    }
    // A missing folder is no error: the parts may come from elsewhere.
    if (!FolderExists(own)) return true;
    return AddLibrary(own);
}

void RelocateAddonLibrary()
{
    TQ_String own;
    OwnLibraryPath(&own);
    // Without the own folder the project would lose its working library.
    if (!FolderExists(own)) return;

    GS::Array<API_LibraryInfo> libraries;
    if (HostEnvironment(APIEnv_GetLibrariesID, &libraries) != NoError) return;

    const TQ_String libraryName(LibraryFolderName());
    TQ_List<TQ_String> kept;
    for (const API_LibraryInfo& library : libraries) {
        TQ_String path;
        LocationToPath(&path, library.location);
        // Matching by name drops the library wherever it was loaded from; the own folder is
        // appended after the loop.
        if (LastComponent(path).Compare(libraryName) == 0) continue;
        if (!kept.Insert(path, -1)) return;
    }
    if (!kept.Insert(own, -1)) return;

    // The new list is complete by now. A failed insert returns earlier, before the host's
    // libraries are touched.
    libraries.Clear();
    for (Int32 i = 0; i < kept.Count(); ++i)
        libraries.Push({IO::Location(kept[i].ToUniString()), GS::UniString()});
    HostEnvironment(APIEnv_SetLibrariesID, &libraries);
}

void OnConvertElementIds()
{
    TQ_List<TQ_String> oldLinks;
    TQ_List<TQ_String> newLinks;

    API_DatabaseInfo floorPlan{};
    floorPlan.typeID = APIWind_FloorPlan;
    // The switch comes before the query below, so the database handed to the conversion is the
    // floor plan's.
    if (HostDatabase(APIDb_ChangeDatabase, &floorPlan) != NoError) return;
    API_DatabaseInfo database{};
    if (HostDatabase(APIDb_GetDatabase, &database) != NoError) return;

    Int32 prefsIndex = -1;
    if (!FindLibPartOrAskFolder(TQ_String("LV_PREFS"), &prefsIndex, true, TQ_String(""),
                                APILib_ObjectID))
        return;

    HostUndoableCommand(ExternalCommandName(), [&]() -> GSErrCode {
        return ConvertElementIds(oldLinks, newLinks, database);
    });
    RelocateAddonLibrary();
    RefreshConvertedTerrains();
}
