// The palette's text point import on any file: the first bytes answer the
// options dialog (its previews read the file), the import results dialog
// (OK, cancel, once "Import again..." or an import area) and the second
// round; the duplicate filter and the survey points follow.
#include "FuzzHost.h"
#include "ImportAnswers.h"
#include "SimFileDialog.h"
#include "SimInterface.h"
#include "dialogs/import/ImportResultsDialog.h"
#include "dialogs/import/TextImportDialog.h"
#include "params/AppData.h"
#include "shell/ImportCommands.h"

namespace {

constexpr size_t kAnswerBytes = 14;
constexpr char kPath[] = "C:\\Fuzz\\points.txt";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzz::Run("TextImportCommand", data, size, [](const uint8_t* bytes, size_t length) {
        fuzz::Answers answers(bytes, length, kAnswerBytes);
        fuzz::CommandScene scene;
        scene.PutFile(kPath, answers.File(), answers.FileSize());
        fuzz::Host().FileDialog().QueueOpenAnswer(kPath);
        fuzz::QueueOptionsAndResults(answers, kTextImportDialogId, fuzz::kTextOptionItems, false);
        fuzz::QueueOptionsAndResults(answers, kTextImportDialogId, fuzz::kTextOptionItems, true);
        PointSettings settings;
        settings.layer = 1;
        ImportTextPointFile(settings);
    });
}
