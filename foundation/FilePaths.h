// Path texts of files: a trailing backslash, an extension, and whether a
// typed name can become a file of a library folder.
#pragma once

#include "foundation/TQ_String.h"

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
