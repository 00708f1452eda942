// The settings of the text export of terrain points: the order of the
// coordinates on each line and whether the modifications are exported.
#pragma once

#include "DG.h"
#include "dialogs/framework/DialogFramework.h"

struct TextExportData;

constexpr Int32 kTextExportDialogId = 32567;

struct TextExportDialogData {
    DialogDataHeader header;
    TextExportData* exportData = nullptr;
};

// Stores the record in data and runs the dialog on it; true when OK closed
// it, and only then are the record's xFirst and withModifications written.
bool RunTextExportSettingsDialog(TextExportDialogData& data, TextExportData& exportData);

// The name shown for a destination: the part after its last folder separator.
TQ_String DestinationFileName(const TQ_String& path);
