// The options dialog of the text point-file import: the format of the file
// (guessed when it opens), its unit, the filter distance and the attributes
// of the created points, with previews of the file's first lines.
#pragma once

#include "DG.h"
#include "dialogs/settings/DialogFramework.h"

class TextFileCls;

constexpr Int32 kTextImportDialogId = 32568;

struct TextImportDialogData {
    DialogDataHeader header;
    TextFileCls* reader = nullptr;
};

// Runs the dialog on the reader, whose file is open; true when OK closed it.
// The unit and N are written into the reader while the dialog is open, the
// other options at OK.
bool RunTextImportDialog(TextImportDialogData& data, TextFileCls& reader);

// When the reader's detectPending is set: guesses delimiter, decimal mark,
// column layout and N from the second line read from the current position,
// then clears detectPending.
void DetectTextFileFormat(TextFileCls& reader);

// In delimiter mode 3: N from the most frequent length of the sample's inner
// blank runs (the shorter on a tie, 1 without runs), at most 3.
void ChooseSpaceRunLength(TextFileCls& reader, const TQ_String& sample);

Int16 TextImportDialogCallback(Int16 message, Int16 dialogId, Int16 item, DGUserData userData,
                               DGMessageData messageData);
