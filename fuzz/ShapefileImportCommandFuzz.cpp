// The shapefile import as terrain on any pair of files: the first bytes
// answer the choice dialog and the terrain results dialog (the distance
// filter, contours or vertical thinning, heights from a table column, an
// import area) and give the length of the dBASE table, which comes next; the
// main file is the rest. The height filter, the survey points, the
// constraint lines and the terrain follow. Now and then the GIS branch is
// chosen, whose questions this user leaves unanswered.
#include "FuzzHost.h"
#include "SimFileDialog.h"
#include "SimInterface.h"
#include "dialogs/import/ShapefileImportDialogs.h"
#include "params/AppData.h"
#include "shell/ImportCommands.h"

namespace {

constexpr size_t kAnswerBytes = 10;
constexpr char kShpPath[] = "C:\\Fuzz\\shapes.shp";
constexpr char kDbfPath[] = "C:\\Fuzz\\shapes.dbf";

void AnswerTerrain(sim::DialogDriver& d, uint8_t how, uint8_t column, double distance, uint8_t low,
                   uint8_t high)
{
    constexpr Int16 kTab = 3, kTerrainMinDistance = 7, kWithContours = 8, kVerticalThinning = 9,
                    kElevationFromDbf = 10, kElevationColumn = 11;
    constexpr Int16 kLimited = 12, kDataXMin = 16, kAreaXMin = 17, kDataYMin = 19, kAreaYMin = 20,
                    kDataXMax = 22, kAreaXMax = 23, kDataYMax = 25, kAreaYMax = 26;
    if ((how & 1) != 0) {
        d.Click(2);
        return;
    }
    d.Type(kTerrainMinDistance, distance);
    d.Check(kWithContours, (how & 2) != 0);
    d.Check(kVerticalThinning, (how & 4) != 0);
    if ((how & 8) != 0 && d.Visible(kElevationFromDbf)) {
        d.Check(kElevationFromDbf, true);
        const size_t entries = d.Item(kElevationColumn).entries.size();
        if (entries > 0 && d.Visible(kElevationColumn))
            d.Select(kElevationColumn, Int16(1 + column % entries));
    }
    if ((how & 16) != 0) {
        sim::DialogDriver page = d.Page(kTab);
        page.Check(kLimited, true);
        if (page.Enabled(kAreaXMin)) {
            const double xMin = page.Real(kDataXMin), xMax = page.Real(kDataXMax);
            const double yMin = page.Real(kDataYMin), yMax = page.Real(kDataYMax);
            page.Type(kAreaXMin, xMin + (xMax - xMin) * low / 256.0);
            page.Type(kAreaXMax, xMin + (xMax - xMin) * high / 256.0);
            page.Type(kAreaYMin, yMin + (yMax - yMin) * high / 256.0);
            page.Type(kAreaYMax, yMin + (yMax - yMin) * low / 256.0);
        }
    }
    d.Click(1);
    if (!d.Closed()) d.Click(2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzz::Run("ShapefileImportCommand", data, size, [](const uint8_t* bytes, size_t length) {
        fuzz::Answers answers(bytes, length, kAnswerBytes);
        const uint8_t choice = answers.Next();
        const uint8_t how = answers.Next(), column = answers.Next();
        const double distance = answers.Distance(100.0);
        const uint8_t low = answers.Next(), high = answers.Next();
        const size_t tableLength = answers.Next() | size_t(answers.Next()) << 8;
        const size_t tableSize = tableLength < answers.FileSize() ? tableLength : answers.FileSize();

        fuzz::CommandScene scene;
        scene.PutFile(kDbfPath, answers.File(), tableSize);
        scene.PutFile(kShpPath, answers.File() != nullptr ? answers.File() + tableSize : nullptr,
                      answers.FileSize() - tableSize);
        sim::UserInterface& ui = fuzz::Host().UI();
        const bool gis = (choice & 7) == 7;
        const bool cancel = (choice & 7) == 6;
        ui.ExpectDialog(kShapefileChoiceDialogId,
                        [=](sim::DialogDriver& d) { d.Click(cancel ? 2 : gis ? 6 : 5); });
        fuzz::Host().FileDialog().QueueOpenAnswer(kShpPath);
        ui.ExpectDialog(kShapefileTerrainResultsDialogId, [=](sim::DialogDriver& d) {
            AnswerTerrain(d, how, column, distance, low, high);
        });
        // The settings the terrain takes live as long as the module.
        CreateAppData();
        gAppData->pointSettings.layer = 1;
        gAppData->constraintSettings.layer = 1;
        ImportShapefile();
    });
}
