// The options dialog of the text point-file import: the format of the file
// (guessed when it opens), its unit, the filter distance and the attributes
// of the created points, with previews of the file's first lines.
#pragma once

#include "DG.h"
#include "dialogs/framework/DialogFramework.h"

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
