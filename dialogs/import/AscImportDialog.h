// The options dialog of the ESRI ASCII grid import: delimiter, decimal mark,
// unit, x/y exchange, filter distance and the attributes of the created
// points, with previews of the file's first grid lines.
#pragma once

#include "DG.h"
#include "dialogs/framework/DialogFramework.h"

namespace ASCFile {
class ASCFileCls;
}

constexpr Int32 kAscImportDialogId = 32577;

struct AscImportDialogData {
    DialogDataHeader header;
    ASCFile::ASCFileCls* reader = nullptr;
};

// Runs the dialog on the reader, whose file is open; true when OK closed it.
// The unit and N are written into the reader while the dialog is open, the
// other options at OK.
bool RunAscImportDialog(AscImportDialogData& data, ASCFile::ASCFileCls& reader);

// Rebuilds the point list, and with withText the text preview too.
// fromReader: the delimiter comes from the reader, else from the items.
void RefreshAscPreview(AscImportDialogData& data, bool fromReader, bool withText);
