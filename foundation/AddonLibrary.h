// The add-on's library folder "VRN_Library", installed beside the add-on's
// own file: making sure the project has it loaded, and making the project use
// this installation's copy.
#pragma once

#include "foundation/TQ_String.h"

// The folder names of an installation; only the library folder is used.
extern const char* const gLibraryFolderNames[3];

// Adds the own library folder to the loaded libraries when it exists. With
// checkLoaded nothing is added when a loaded library is the own folder or is
// named "VRN_Library" (letter case aside). True when nothing had to be added,
// the folder does not exist, or the host accepted it.
bool LocateAddonLibrary(bool checkLoaded);

// Replaces every loaded library named "VRN_Library" by the own library
// folder, appended last; the other libraries keep their order. Only when the
// own folder exists: otherwise the project keeps the libraries it has.
void RelocateAddonLibrary();

// True when the path names an existing folder.
bool FolderExists(const TQ_String& path);

// The path of the add-on's own file, cut to its folder when asked; empty
// when the host cannot give the add-on's location.
void AddonFolderPath(TQ_String* path, bool cutToFolder);

// The own library folder: the add-on's folder, "\" and "VRN_Library".
void OwnLibraryPath(TQ_String* path);
