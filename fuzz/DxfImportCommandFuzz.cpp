// The palette's DXF import on any file: the first bytes answer the layer
// dialog (row clicks that toggle import and constraint flags, the unit
// factor, the filter and vertex distances), the import results dialog (OK,
// cancel, once "Import again..." or an import area) and the second round;
// the survey points and constraint lines follow.
#include <array>

#include "FuzzHost.h"
#include "ImportAnswers.h"
#include "SimFileDialog.h"
#include "SimInterface.h"
#include "dialogs/import/DxfImportDialog.h"
#include "dialogs/import/ImportResultsDialog.h"
#include "params/AppData.h"
#include "shell/ImportCommands.h"

namespace {

constexpr size_t kAnswerBytes = 22;
constexpr char kPath[] = "C:\\Fuzz\\site.dxf";

void AnswerLayers(sim::DialogDriver& d, const std::array<uint8_t, 4>& clicks, uint8_t how, double unit,
                  double filter, double vertex)
{
    constexpr Int16 kList = 11, kUnitFactor = 14, kFilter = 20, kMinVertexDistance = 22;
    if ((how & 1) != 0) {
        d.Click(2);
        return;
    }
    const size_t rows = d.Item(kList).rows.size();
    // A click byte with its high bit set is no click.
    for (const uint8_t click : clicks)
        if (rows > 0 && click < 0x80)
            d.ClickRow(kList, Int16(1 + (click >> 1) % rows), (click & 1) ? 45 : 10);
    if ((how & 2) != 0) d.Type(kUnitFactor, unit);
    d.Type(kFilter, filter);
    d.Type(kMinVertexDistance, vertex);
    d.Click(1);
    if (!d.Closed()) d.Click(2);
}

void QueueRound(fuzz::Answers& answers, bool last)
{
    // A braced list is read left to right.
    const std::array<uint8_t, 4> clicks{answers.Next(), answers.Next(), answers.Next(),
                                        answers.Next()};
    const uint8_t how = answers.Next();
    const double unit = answers.Distance(1000.0);
    const double filter = answers.Distance(100.0);
    const double vertex = answers.Distance(100.0);
    uint8_t result = answers.Next();
    const uint8_t low = answers.Next(), high = answers.Next();
    // "Import again..." once at most.
    if (last && (result & 3) == 2) result = 0;
    sim::UserInterface& ui = fuzz::Host().UI();
    ui.ExpectDialog(kDxfImportDialogId, [=](sim::DialogDriver& d) {
        AnswerLayers(d, clicks, how, unit, filter, vertex);
    });
    ui.ExpectDialog(kImportResultsDialogId,
                    [=](sim::DialogDriver& d) { fuzz::AnswerResults(d, result, low, high); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzz::Run("DxfImportCommand", data, size, [](const uint8_t* bytes, size_t length) {
        fuzz::Answers answers(bytes, length, kAnswerBytes);
        fuzz::CommandScene scene;
        scene.PutFile(kPath, answers.File(), answers.FileSize());
        fuzz::Host().FileDialog().QueueOpenAnswer(kPath);
        QueueRound(answers, false);
        QueueRound(answers, true);
        AppData appData;
        appData.pointSettings.layer = 1;
        appData.constraintSettings.layer = 1;
        RunDxfImportCommand(appData);
    });
}
