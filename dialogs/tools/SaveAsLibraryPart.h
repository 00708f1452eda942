// "Save as Library Part": the user names a library part the add-on is about
// to write, chooses one of the host's active libraries and a file type, and
// gets back the full path of the file. Beside it the path helpers it uses.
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

// in without one trailing "\".
void StripTrailingBackslash(TQ_String& out, const TQ_String& in);

// Cuts the path at a last "." after the last "\" and appends "." and the
// extension; an empty path stays empty.
void ReplaceFileExtension(TQ_String& path, const TQ_String& extension);

// The file-type rule: a path that already ends in the extension (any case)
// stays as typed; otherwise its extension, if any, is replaced.
void ApplyTypeExtension(TQ_String& path, const TQ_String& extension);

// Whether a typed name can be joined to a library folder and stay a file
// inside it: no separators, no drive colon, no wildcard or control
// characters, not only dots and blanks, and no device name such as CON,
// NUL, COM1 or LPT1 (with or without an extension).
bool IsSafeLibraryPartName(const TQ_String& name);
