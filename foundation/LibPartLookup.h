// Finding the add-on's library parts among the host's loaded libraries, with
// the repairs a missing part calls for: load the add-on's own library folder,
// then let the user choose a library folder. Beside it, two small host
// utilities and the library and path helpers the lookup is built on.
#pragma once

#include "APIAddon.h"
#include "GSRoot.h"
#include "IOFiles.h"
#include "foundation/TQ_List.h"
#include "foundation/TQ_String.h"

// A library part or selection that cannot be read.
constexpr GSErrCode TQ_ErrUnreadable = -7003;

// The online user guide, the one address the system shell is asked to open.
inline constexpr char gUserGuideAddress[] = "https://www.kelvaro.example/lomvandor/guide/";

// Searches for the part (a name with an extension is found by its stem);
// when it is missing, makes sure the add-on's library folder is loaded and
// searches again; then asks the user for a library folder and searches a
// third time. True with the part's index; false with index -1, after an
// alert when showAlert is set: alertText, or "Attention: Library not
// loaded." when alertText is the empty text (a null text shows an empty
// message).
bool FindLibPartOrAskFolder(const TQ_String& name, Int32* index, bool showAlert,
                            const TQ_String& alertText, Int32 typeId);
// The same, but the add-on's library folder is added again without looking
// whether it is loaded already.
bool FindLibPartOrAskFolderReAdd(const TQ_String& name, Int32* index, bool showAlert,
                                 const TQ_String& alertText, Int32 typeId);

// Lets the user choose a folder and adds it to the loaded libraries; with
// prefix the title is preceded by the product name and ": ". True when the
// host accepted the folder.
bool SelectLibraryFolder(const TQ_String& title, bool prefix);

// True when the host's current window is the 3D window; false also when the
// host cannot tell.
bool IsCurrentWindow3D();
// Makes that window's database (or the view's, by its GUID) the one the
// calls work on, without bringing the window to the front.
GSErrCode MakeDatabaseCurrent(Int32 windowType, const API_Guid& database = APINULLGuid);

// Opens the online user guide with the system shell. Any other text is
// refused (false) and nothing is opened: the shell would run whatever it is
// given.
bool OpenWithShell(const TQ_String& address);

// The path text of a location without a trailing "\"; the null string when
// the host cannot give the path.
void LocationToPath(TQ_String* path, const IO::Location& location);

// Cuts the path at its last "\" (dropped), keeping the folder; a path without
// one becomes empty; a null path stays null.
void CutPathToFolder(TQ_String* path);

// Clears the record and searches the host for the part of that name and type
// (0: any). 0 when found, the record then holding the index and a location
// the caller deletes; TQ_ErrUnreadable, with no location, when the host knows
// the part but not its definition; otherwise the host's error.
GSErrCode SearchLibPartRecord(const TQ_String& name, Int32 typeId, API_LibPart* record);

// SearchLibPartRecord with the name cut at its last "."; true when found.
bool FindLibPartByName(const TQ_String& name, Int32 typeId, API_LibPart* record);

// The paths of the loaded libraries in the host's order, the project's
// embedded library first. False, with the list empty, when the host refuses;
// false also when the list could not hold them all. builtInFirst, when
// given, tells whether the host reported that library, so that it leads.
bool CollectLibraryPaths(TQ_List<TQ_String>* paths, bool* builtInFirst = nullptr);
