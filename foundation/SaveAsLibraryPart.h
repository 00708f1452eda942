// "Save as Library Part": the user names a library part the add-on is about
// to write, chooses one of the host's active libraries and a file type, and
// gets back the full path of the file.
#pragma once

#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "foundation/TQ_String.h"

constexpr Int32 kSaveAsLibraryPartDialogId = 32752;

// One file type the caller offers.
struct TQ_Dialog_SaveOnActiveLibrariesType {
    TQ_String description;  // "Host Object (.GSM)"
    TQ_String extension;    // "gsm", without the dot
};

// True with result the full path of the file to write when the user saved;
// false, result untouched, on Cancel. initialName may be null.
bool RunSaveAsLibraryPartDialog(TQ_String& result,
                                TQ_List<TQ_Dialog_SaveOnActiveLibrariesType>* types,
                                const TQ_String* initialName);
