// The import commands of the Input palette: DXF drawings, ESRI ASCII grids
// and the conversion of a plain host mesh into a terrain; with the file
// choice and the import-range dialog that the survey imports share.
#pragma once

#include "GSRoot.h"

class AppData;
class BaseFileCls;

// Kinds of survey file.
constexpr Int16 kSurveyFileText = 0;
constexpr Int16 kSurveyFileAsc = 1;
constexpr Int16 kSurveyFileDxf = 2;
constexpr Int16 kSurveyFileSosi = 3;

// A reader's answer as it passes through CallTool; an observer that plays a
// reader answers the same.
enum SurveyReadOutcome : Int32 {
    kSurveyReadFailed = 0,
    kSurveyReadDone = 1,
    kSurveyReadCancelled = 2,
};

// Asks for a file of the kind until the user chooses one with the kind's
// extension; any other file shows its error (3 for DXF, 2 otherwise) and the
// dialog again. The kind and the chosen path go into the reader. False when
// the user cancelled.
bool ChooseSurveyFile(BaseFileCls& reader, Int16 kind);

// The import results dialog on the reader: 0 to go on (OK, "Import again..."
// or the import-area button), 1 when the user cancelled. The dialog may
// change the reader's offset, import area and readAgain.
Int32 RunImportRangeDialog(AppData& appData, BaseFileCls& reader);

void RunDxfImportCommand(AppData& appData);
void RunAscImportCommand(AppData& appData);
void RunMeshAcCommand(AppData& appData);
