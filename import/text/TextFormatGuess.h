// How the text point import identifies a file's format: the delimiter, the
// decimal mark, the column layout and the "N or more spaces" run length
// guessed from its second line (the first may be a title), and the line
// normaliser and splitter the guess and the import dialog's preview share.
#pragma once

#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "foundation/TQ_String.h"

class TextFileCls;

// When the reader's detectPending is set: guesses delimiter, decimal mark,
// column layout and N from the second line read from the current position,
// then clears detectPending.
void DetectTextFileFormat(TextFileCls& reader);

// In delimiter mode 3: N from the most frequent length of the sample's inner
// blank runs (the shorter on a tie, 1 without runs), at most 3.
void ChooseSpaceRunLength(TextFileCls& reader, const TQ_String& sample);

// In delimiter mode 3 every run of at least minSpaces blanks that another
// character follows becomes one TAB; shorter runs and a run at the end stay.
void CollapseSpaceRunsToTab(Int32 delimiterMode, Int32 minSpaces, TQ_String& line);

// The line's bytes in the system code page cut at every separator; empty
// pieces kept, the text after the last separator is the last piece.
void SplitLineAt(const TQ_String& line, char separator, TQ_List<TQ_String>& fields);
