// The host's file dialogs as the imports and exports use them, and two file
// helpers. Paths are full path texts without a trailing backslash.
#pragma once

#include <functional>

#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "foundation/TQ_String.h"

// Registers the type with the host's file-type manager "Module" and appends
// its identifier; false when the host gives none.
bool AddFileType(TQ_List<UInt32>& types, const TQ_String& typeName, const TQ_String& extension,
                 UInt32 fileType);

// The open-file dialog with the one type; false when the user cancelled.
// startFolder null: the host's choice.
bool ChooseFileToOpen(TQ_String& path, const TQ_String& typeName, const TQ_String& extension,
                      UInt32 fileType, const TQ_String& title, const TQ_String* startFolder);
// One filter per type, in order; an empty title leaves the host's own. The
// number of the chosen filter goes to filter when given.
bool RunOpenFileDialog(TQ_String& path, const TQ_String* startFolder, const TQ_String& title,
                       const TQ_List<UInt32>& types, Int32* filter);
// Several files, in the dialog's order; the list is emptied only when the
// user confirmed.
bool ChooseFilesToOpen(TQ_List<TQ_String>& paths, const TQ_String* startFolder,
                       const TQ_String& title, const TQ_List<UInt32>& types, Int32* filter);
// The save dialog with the one type, opened on the folder of proposedPath and
// proposing its file name (none when the path is empty).
bool ChooseFileToSave(TQ_String& path, const TQ_String& typeName, const TQ_String& extension,
                      UInt32 fileType, const TQ_String& title, const TQ_String& proposedPath);
bool RunSaveFileDialog(TQ_String& path, const TQ_String* proposedName, const TQ_String* startFolder,
                       const TQ_String& title, const TQ_List<UInt32>& types, Int32* filter);

// True when a file (not a folder) is at the path.
bool FileExists(const TQ_String& path);
// Writes the bytes as the whole file, or at its end with append. A missing
// file is made only with create; otherwise the answer is TQ_FileOtherError.
// Answers a file-operation code (foundation/SettingsStore.h).
Int32 WriteBufferToFile(const TQ_String& path, const char* bytes, UInt64 count, bool append,
                        bool create);
// The same with the bytes handed over in parts: produce calls write as often
// as it needs and answers its first failure, or TQ_FileOk.
using WriteFileBytesFn = std::function<Int32(const char* bytes, UInt64 count)>;
Int32 WriteFileBy(const TQ_String& path, bool append, bool create,
                  const std::function<Int32(const WriteFileBytesFn& write)>& produce);
