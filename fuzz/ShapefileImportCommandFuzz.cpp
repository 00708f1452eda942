// The shapefile import on any set of files: the first bytes answer the
// choice dialog and the terrain results dialog (the distance filter,
// contours or vertical thinning, heights from a table column, an import
// area), give the lengths of the dBASE table and of the index file, which
// come next, and answer the GIS branch's dialogs (its results with the
// minimum distance and the object popup, the choice of a new or an existing
// object with the fields, the new object's name, the object settings); the
// main file is the rest. The terrain branch goes on to the height filter,
// the survey points, the constraint lines and the terrain; the GIS branch,
// chosen now and then, to the new part and the placed objects.
#include "FuzzHost.h"
#include "SimFileDialog.h"
#include "SimHostDialogs.h"
#include "SimInterface.h"
#include "dialogs/import/GisObjectDialogs.h"
#include "dialogs/import/ShapefileImportDialogs.h"
#include "import/gis/GisObjectPart.h"
#include "import/gis/ShapefileGisImport.h"
#include "params/AppData.h"
#include "shell/HostSettingsDialogs.h"
#include "shell/ImportCommands.h"

namespace {

constexpr size_t kAnswerBytes = 12;
constexpr char kShpPath[] = "C:\\Fuzz\\shapes.shp";
constexpr char kDbfPath[] = "C:\\Fuzz\\shapes.dbf";
constexpr char kShxPath[] = "C:\\Fuzz\\shapes.shx";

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

// The GIS results: cancel, or the minimum distance and an object of the
// popup (or none), then OK.
void AnswerGisResults(sim::DialogDriver& d, uint8_t how, uint8_t column, double distance)
{
    constexpr Int16 kObjectPopup = 7, kMinDistance = 9;
    if ((how & 1) != 0) {
        d.Click(2);
        return;
    }
    d.Type(kMinDistance, distance);
    const size_t entries = d.Item(kObjectPopup).entries.size();
    if ((how & 2) != 0 && entries > 0 && d.Enabled(kObjectPopup))
        d.Select(kObjectPopup, Int16(1 + column % entries));
    d.Click(1);
    if (!d.Closed()) d.Click(2);
}

// The object choice: cancel, a new object from every field or from the
// first few, or an existing object of the popup.
void AnswerGisObject(sim::DialogDriver& d, uint8_t how, uint8_t column)
{
    constexpr Int16 kCreateNew = 3, kFieldList = 7, kSelectAll = 8, kUseExisting = 9,
                    kExistingPopup = 10;
    switch ((how >> 2) & 3) {
        case 0:
            d.Click(2);
            return;
        case 1:
            d.Click(kCreateNew);
            if (d.Enabled(kSelectAll)) d.Check(kSelectAll, true);
            break;
        case 2: {
            d.Click(kCreateNew);
            const size_t rows = d.Item(kFieldList).entries.size();
            for (size_t row = 1; row <= rows && row <= size_t(1 + column % 4); ++row)
                d.ClickRow(kFieldList, Int16(row), 10);
            break;
        }
        default: {
            if (d.Enabled(kUseExisting)) d.Click(kUseExisting);
            const size_t entries = d.Item(kExistingPopup).entries.size();
            if (entries > 0 && d.Enabled(kExistingPopup))
                d.Select(kExistingPopup, Int16(1 + column % entries));
        }
    }
    d.Click(1);
    if (!d.Closed()) d.Click(2);
}

const char* const kObjectNames[] = {"Roads", "", "GIS_PROTOTYPE", "Vann \xC3\xB8st", "x\\y"};

// The GIS branch's dialogs, in the order they open.
void QueueGisAnswers(sim::UserInterface& ui, uint8_t gisHow, uint8_t gisColumn, double distance)
{
    ui.ExpectDialog(kShapefileGisResultsDialogId, [=](sim::DialogDriver& d) {
        AnswerGisResults(d, gisHow, gisColumn, distance);
    });
    ui.ExpectDialog(kGisObjectSelectionDialogId,
                    [=](sim::DialogDriver& d) { AnswerGisObject(d, gisHow, gisColumn); });
    ui.ExpectDialog(kNameNewObjectDialogId, [=](sim::DialogDriver& d) {
        constexpr Int16 kNameEdit = 3;
        d.Type(kNameEdit, std::string(kObjectNames[(gisHow >> 4) % 5]));
        d.Click(1);
        if (!d.Closed()) d.Click(2);
    });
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
        const size_t indexLength = answers.Next() | size_t(answers.Next()) << 8;
        const uint8_t gisHow = answers.Next(), gisColumn = answers.Next();
        const size_t tableSize =
            tableLength < answers.FileSize() ? tableLength : answers.FileSize();
        const size_t indexSize = indexLength < answers.FileSize() - tableSize
                                     ? indexLength
                                     : answers.FileSize() - tableSize;
        const uint8_t* file = answers.File();

        // The GIS branch keeps the new object's fields in a module global
        // until the next import: state, not a leak, and gone with the input.
        struct ForgetFields {
            ~ForgetFields() { gShpParamList->Clear(); }
        } forgetFields;
        fuzz::CommandScene scene;
        scene.PutFile(kDbfPath, file, tableSize);
        // An index of no bytes is no index: the file is read without one.
        if (indexSize > 0) scene.PutFile(kShxPath, file + tableSize, indexSize);
        scene.PutFile(kShpPath, file != nullptr ? file + tableSize + indexSize : nullptr,
                      answers.FileSize() - tableSize - indexSize);
        sim::UserInterface& ui = fuzz::Host().UI();
        const bool gis = (choice & 7) == 7;
        const bool cancel = (choice & 7) == 6;
        ui.ExpectDialog(kShapefileChoiceDialogId, [=](sim::DialogDriver& d) {
            d.Click(cancel ? 2 : gis ? 6 : 5);
        });
        fuzz::Host().FileDialog().QueueOpenAnswer(kShpPath);
        if (!gis)
            ui.ExpectDialog(kShapefileTerrainResultsDialogId, [=](sim::DialogDriver& d) {
                AnswerTerrain(d, how, column, distance, low, high);
            });
        else
            QueueGisAnswers(ui, gisHow, gisColumn, distance);
        // The object settings of the placed objects, as the module's start
        // sets them up.
        gGisImportServices = {[](Int32* index, API_AddParType*** params, const char* subtypeId,
                                 Int32 type, Int32 variation) {
            return EditObjectSettingsInDialog(index, params, subtypeId, type, variation, true);
        }};
        fuzz::Host().SettingsDialogs().ExpectObjectSettings(
            API_ObjectID, Int32(HostRequestCode("GISS")),
            (gisHow & 0x80) == 0 ? sim::SettingsAnswer::Confirm() : sim::SettingsAnswer::Cancel());
        // The settings the terrain takes live as long as the module.
        CreateAppData();
        gAppData->pointSettings.layer = 1;
        gAppData->constraintSettings.layer = 1;
        ImportShapefile();
    });
}
