// The palette's ASCII grid import on any file: the first bytes answer the
// options dialog (its previews read the file), the import results dialog
// (OK, cancel, once "Import again..." or an import area) and the second
// round; the survey points of the cells follow.
#include "FuzzHost.h"
#include "ImportAnswers.h"
#include "SimFileDialog.h"
#include "SimInterface.h"
#include "dialogs/import/AscImportDialog.h"
#include "dialogs/import/ImportResultsDialog.h"
#include "params/AppData.h"
#include "shell/ImportCommands.h"

namespace {

constexpr size_t kAnswerBytes = 14;
constexpr char kPath[] = "C:\\Fuzz\\grid.asc";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzz::Run("AscImportCommand", data, size, [](const uint8_t* bytes, size_t length) {
        fuzz::Answers answers(bytes, length, kAnswerBytes);
        fuzz::CommandScene scene;
        scene.PutFile(kPath, answers.File(), answers.FileSize());
        fuzz::Host().FileDialog().QueueOpenAnswer(kPath);
        fuzz::QueueOptionsAndResults(answers, kAscImportDialogId, fuzz::kAscOptionItems, false);
        fuzz::QueueOptionsAndResults(answers, kAscImportDialogId, fuzz::kAscOptionItems, true);
        AppData appData;
        appData.pointSettings.layer = 1;
        RunAscImportCommand(appData);
    });
}
