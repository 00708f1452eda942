// The SOSI import commands on any file, through the real dialogs: the first
// byte chooses the output (terrain survey, GDL objects, a new worksheet, the
// current worksheet, or cancel) and whether a name without ".SOS" comes
// first; then two rounds of the object-type dialog (rows ticked at any
// column, the header toggles, the options, filter distances and default pen,
// the worksheet's reference id and name; OK or cancel) and the results
// dialog (OK, cancel, once "Import again...", an import area, a locator, the
// KURVE filter), then the segmentation dialog and the object settings. The
// rest is the file; the library with the SOSI parts is loaded.
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "APIOperations.h"
#include "ElementDatabase.h"
#include "FileSystem.h"
#include "FuzzHost.h"
#include "SimFileDialog.h"
#include "SimHostDialogs.h"
#include "SimInterface.h"
#include "SimLibraries.h"
#include "dialogs/import/SosiChoiceDialogs.h"
#include "dialogs/import/SosiResultsDialogs.h"
#include "dialogs/import/SosiSegmentationDialog.h"
#include "dialogs/import/SosiTerrainImportDialog.h"
#include "dialogs/import/SosiTypeDialogs.h"
#include "params/AppData.h"
#include "params/ProjectOffset.h"
#include "shell/Globals.h"
#include "shell/SosiCommands.h"

namespace {

constexpr size_t kAnswerBytes = 40;
constexpr char kPath[] = "C:\\Fuzz\\map.sos";
constexpr char kWrongPath[] = "C:\\Fuzz\\map.txt";
constexpr char kDefaultReferenceId[] = "LV-01";
constexpr char kDefaultName[] = "Kartunderlag";

enum class Output { Terrain, Objects, NewWorksheet, CurrentWorksheet, Cancel };

// The parts the commands look for, as the host's loaded library.
void LoadLibrary()
{
    bool stored = true;
    for (const auto& entry : std::filesystem::directory_iterator(LV_FUZZ_LIBRARY_DIR)) {
        if (entry.path().extension() != ".gsm") continue;
        std::ifstream file(entry.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << file.rdbuf();
        const std::string path = "C:\\Lib\\" + entry.path().filename().string();
        stored = fuzz::Host().Files().PutFile(GS::UniString(path.c_str()), bytes.str()) && stored;
    }
    if (!stored) std::abort();
    fuzz::Host().Libs().SetLoaded({"C:\\Lib"});
}

struct TypeAnswers {
    uint8_t how;
    std::array<uint8_t, 6> clicks;  // row, x pairs
    double filter;
    double secondFilter;
    uint8_t pen;
    uint8_t naming;
};

TypeAnswers NextTypeAnswers(fuzz::Answers& answers)
{
    TypeAnswers a{};
    a.how = answers.Next();
    for (uint8_t& click : a.clicks) click = answers.Next();
    a.filter = answers.Distance(100.0);
    a.secondFilter = answers.Distance(100.0);
    a.pen = answers.Next();
    a.naming = answers.Next();
    return a;
}

const char* const kNames[] = {"", "KU-1", "A099", "X9", "Kart", "\xC3\x98st-01", "-", "  "};

// The object-type dialogs share their layout up to the list; the terrain
// one has its items one further on and its own options.
void AnswerTypes(sim::DialogDriver& d, Output output, const TypeAnswers& a)
{
    const bool terrain = output == Output::Terrain;
    const Int16 shift = terrain ? 1 : 0;
    const Int16 kPenEdit = Int16(6 + shift), kDistanceEdit = Int16(8 + shift),
                kImportHeader = Int16(10 + shift), kPenHeader = Int16(12 + shift),
                kDistanceHeader = Int16(14 + shift), kList = Int16(16 + shift),
                kFilter = Int16(19 + shift), kSecondFilter = Int16(21 + shift),
                kDefaultPen = Int16(23 + shift);
    constexpr Int16 kLineHeader = 26, kLineTypeHeader = 28, kGroupingIcon = 31, kShowAll = 34,
                    kSkipHeights = 35, kReferenceId = 26, kName = 28;
    if ((a.how & 1) != 0) {
        d.Click(2);
        return;
    }
    if (terrain) {
        d.Check(kShowAll, (a.how & 2) != 0);
        d.Check(kSkipHeights, (a.how & 4) != 0);
        if ((a.how & 8) != 0) d.Click(kGroupingIcon);
        if ((a.how & 16) != 0) d.Click(kLineHeader);
        if ((a.how & 32) != 0) d.Click(kLineTypeHeader);
    } else if (output == Output::NewWorksheet) {
        d.Type(kReferenceId, kNames[a.naming & 7]);
        d.Type(kName, kNames[(a.naming >> 3) & 7]);
    }
    // The header toggles tick every type, then the rows change some.
    if ((a.how & 64) == 0) d.Click(kImportHeader);
    if ((a.how & 128) != 0) d.Click(kPenHeader);
    if ((a.naming & 64) != 0) d.Click(kDistanceHeader);
    const size_t rows = d.Item(kList).rows.size();
    for (size_t i = 0; i + 1 < a.clicks.size(); i += 2)
        if (rows > 0 && a.clicks[i] < 0x80) {
            d.ClickRow(kList, Int16(1 + a.clicks[i] % rows), Int16(a.clicks[i + 1] * 2));
            // The editors of the selected row, where it shows them.
            if (d.Visible(kPenEdit) && d.Enabled(kPenEdit)) d.Type(kPenEdit, Int32(a.pen));
            if (d.Visible(kDistanceEdit) && d.Enabled(kDistanceEdit))
                d.Type(kDistanceEdit, a.filter);
        }
    d.Type(kFilter, a.filter);
    d.Type(kSecondFilter, a.secondFilter);
    if ((a.naming & 128) != 0) d.Type(kDefaultPen, Int32(a.pen));
    d.Click(1);
    if (!d.Closed()) d.Click(2);
}

struct ResultAnswers {
    uint8_t how;
    uint8_t low;
    uint8_t high;
    double first;
    double final;
    double equidistance;
};

ResultAnswers NextResultAnswers(fuzz::Answers& answers)
{
    ResultAnswers a{};
    a.how = answers.Next();
    a.low = answers.Next();
    a.high = answers.Next();
    a.first = answers.Distance(1000.0);
    a.final = answers.Distance(1000.0);
    a.equidistance = answers.Distance(100.0);
    return a;
}

// OK, cancel, "Import again..." or OK with an import area; before it the
// previous offset, a locator's offset and the KURVE filter.
void AnswerResults(sim::DialogDriver& d, bool terrain, const ResultAnswers& a)
{
    auto item = [terrain](Int16 terrainItem) {
        return terrain || terrainItem < 5 ? terrainItem : Int16(terrainItem - 1);
    };
    constexpr Int16 kKurveFilter = 41, kFirstAltitude = 43, kFinalAltitude = 45, kEquidistance = 47;
    const Int16 kImportAgain = item(15), kPreviousOffset = item(17), kXMin = item(20),
                kYMin = item(21), kXMax = item(24), kYMax = item(25), kLimited = item(29),
                kAreaXMin = item(31), kAreaYMin = item(33), kAreaXMax = item(35),
                kAreaYMax = item(37), kUseLocator = item(38), kLocators = item(39);
    if ((a.how & 4) != 0 && d.Visible(kPreviousOffset) && d.Enabled(kPreviousOffset))
        d.Click(kPreviousOffset);
    if ((a.how & 8) != 0 && d.Visible(kUseLocator) && d.Enabled(kUseLocator)) {
        d.Check(kUseLocator, true);
        const size_t entries = d.Item(kLocators).entries.size();
        if (entries > 0 && d.Enabled(kLocators)) d.Select(kLocators, Int16(1 + a.low % entries));
    }
    if (terrain && (a.how & 16) != 0 && d.Visible(kKurveFilter) && d.Enabled(kKurveFilter)) {
        d.Check(kKurveFilter, true);
        if (d.Enabled(kFirstAltitude)) {
            d.Type(kFirstAltitude, a.first);
            d.Type(kFinalAltitude, a.final);
            d.Type(kEquidistance, a.equidistance);
        }
    }
    switch (a.how & 3) {
        case 0:
            d.Click(1);
            return;
        case 1:
            d.Click(2);
            return;
        case 2:
            d.Click(kImportAgain);
            break;
        default: {
            d.Check(kLimited, true);
            if (!d.Enabled(kAreaXMin)) break;
            const double xMin = d.Real(kXMin), xMax = d.Real(kXMax);
            const double yMin = d.Real(kYMin), yMax = d.Real(kYMax);
            d.Type(kAreaXMin, xMin + (xMax - xMin) * a.low / 256.0);
            d.Type(kAreaXMax, xMin + (xMax - xMin) * a.high / 256.0);
            d.Type(kAreaYMin, yMin + (yMax - yMin) * a.high / 256.0);
            d.Type(kAreaYMax, yMin + (yMax - yMin) * a.low / 256.0);
            d.Click(1);
        }
    }
    if (!d.Closed()) d.Click(2);
}

void AnswerSegmentation(sim::DialogDriver& d, uint8_t how, uint8_t segments, double radius,
                        uint8_t smallSegments)
{
    constexpr Int16 kSegments = 6, kSmallRadius = 10, kSmallSegments = 12;
    if ((how & 1) != 0) {
        d.Click(2);
        return;
    }
    d.Type(kSegments, Int32(segments) - 8);
    d.Type(kSmallRadius, radius);
    d.Type(kSmallSegments, Int32(smallSegments) - 8);
    d.Click(1);
    if (!d.Closed()) d.Click(2);
}

// The object tool's settings: OK, cancel, a host error, or another part
// first (refused, asked again) then OK with a changed style.
void QueueObjectSettings(uint8_t how)
{
    sim::HostDialogs& settings = fuzz::Host().SettingsDialogs();
    switch (how & 3) {
        case 0:
            settings.ExpectToolSettings(API_ObjectID, 0, sim::SettingsAnswer::Confirm());
            break;
        case 1:
            settings.ExpectToolSettings(API_ObjectID, 0, sim::SettingsAnswer::Cancel());
            break;
        case 2:
            settings.ExpectToolSettings(API_ObjectID, 0,
                                        sim::SettingsAnswer::Error(APIERR_GENERAL));
            break;
        default:
            settings.ExpectToolSettings(API_ObjectID, 0,
                                        sim::SettingsAnswer::Confirm(Int32(1 + (how >> 2) % 4)));
            settings.ExpectToolSettings(API_ObjectID, 0,
                                        sim::SettingsAnswer::Confirm().Set("stile", "SPLINE"));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzz::Run("SosiImportCommand", data, size, [](const uint8_t* bytes, size_t length) {
        // The module as loaded: the library and the worksheet's remembered
        // reference id and name, which each input leaves as it found them.
        static const bool loaded = [] {
            LoadLibrary();
            // Room for any name an input types, so that no input replaces
            // the two texts' blocks; they are the module's state from here.
            const TQ_String room(std::string(64, 'x').c_str());
            GeneralSettings& general = gAppData->generalSettings;
            general.worksheetId.CopyFrom(room);
            general.worksheetName.CopyFrom(room);
            general.worksheetId.CopyFrom(TQ_String(kDefaultReferenceId));
            general.worksheetName.CopyFrom(TQ_String(kDefaultName));
            fuzz::Host().Mem().SetAsideModuleState();
            return true;
        }();
        (void)loaded;
        // The object options as a load leaves them, made for the input alone:
        // a confirmed import replaces their texts.
        gConversionOptions.Build();
        ResetConversionOptions(*gConversionOptions);
        fuzz::Answers answers(bytes, length, kAnswerBytes);
        const uint8_t choice = answers.Next();
        static const Output outputs[] = {
            Output::Terrain, Output::Objects,      Output::NewWorksheet,     Output::Terrain,
            Output::Objects, Output::NewWorksheet, Output::CurrentWorksheet, Output::Cancel};
        const Output output = outputs[choice & 7];
        const bool wrongNameFirst = (choice & 8) != 0;
        TypeAnswers types[2];
        ResultAnswers results[2];
        for (int round = 0; round < 2; ++round) {
            types[round] = NextTypeAnswers(answers);
            results[round] = NextResultAnswers(answers);
        }
        // "Import again..." once at most.
        if ((results[1].how & 3) == 2) results[1].how &= ~3;
        const uint8_t segmentationHow = answers.Next(), segments = answers.Next();
        const double radius = answers.Distance(100.0);
        const uint8_t smallSegments = answers.Next(), objectSettings = answers.Next();

        fuzz::CommandScene scene;
        scene.PutFile(kPath, answers.File(), answers.FileSize());
        sim::UserInterface& ui = fuzz::Host().UI();
        sim::FileDialogs& files = fuzz::Host().FileDialog();
        const bool worksheet = output == Output::NewWorksheet || output == Output::CurrentWorksheet;
        if (wrongNameFirst) files.QueueOpenAnswer(kWrongPath);
        if (worksheet)
            files.QueueFilesAnswer({kPath});
        else
            files.QueueOpenAnswer(kPath);
        if (output != Output::CurrentWorksheet) {
            static const Int16 buttons[] = {8, 9, 7, 7, 2};
            ui.ExpectDialog(kSosiImportChoiceDialogId,
                            [output](sim::DialogDriver& d) { d.Click(buttons[int(output)]); });
        }
        const Int32 typeDialog = output == Output::Terrain   ? kSosiTerrainTypeDialogId
                                 : output == Output::Objects ? kSosiObjectsTypeDialogId
                                                             : kSosiWorksheetTypeDialogId;
        const Int32 resultsDialog =
            output == Output::Terrain ? kSosiTerrainResultsDialogId : kSosiImportResultsDialogId;
        // The second round only after "Import again...", so that what follows
        // meets its own answers.
        const int rounds = (results[0].how & 3) == 2 ? 2 : 1;
        for (int round = 0; round < rounds; ++round) {
            const TypeAnswers t = types[round];
            const ResultAnswers r = results[round];
            ui.ExpectDialog(typeDialog, [=](sim::DialogDriver& d) { AnswerTypes(d, output, t); });
            ui.ExpectDialog(resultsDialog, [=](sim::DialogDriver& d) {
                AnswerResults(d, output == Output::Terrain, r);
            });
        }
        if (output == Output::Objects) {
            ui.ExpectDialog(kSosiSegmentationDialogId, [=](sim::DialogDriver& d) {
                AnswerSegmentation(d, segmentationHow, segments, radius, smallSegments);
            });
            QueueObjectSettings(objectSettings);
        }
        // Each input starts in a project without an offset, with the
        // segmentation the module starts with.
        static const SosiArcSegmentation kSegmentation = gSosiArcSegmentation;
        gSosiArcSegmentation = kSegmentation;
        gProjectOffsetX = gProjectOffsetY = 0.0;
        gAppData->pointSettings.layer = 1;
        gAppData->constraintSettings.layer = 1;
        if (output == Output::CurrentWorksheet && (choice & 16) == 0) {
            // A worksheet in front, as the command expects; else the floor plan.
            API_WindowInfo window{};
            window.typeID = APIWind_Worksheet;
            window.index = fuzz::Host().Elements().AddWorksheet(u"KU-9", u"Worksheet");
            if (HostAutomate(APIDo_ChangeWindow, &window) != NoError) std::abort();
        }
        if (output == Output::CurrentWorksheet)
            ImportSosiAsWorksheet(*gAppData);
        else
            ChooseAndImportSosi(*gAppData);
        // What the module remembers between imports goes when it is unloaded:
        // here after each input, so that a long run does not gather it.
        gSosiObjectTypeMemory->Clear();
        gConversionOptions.Destroy();
        gAppData->generalSettings.worksheetId.CopyFrom(TQ_String(kDefaultReferenceId));
        gAppData->generalSettings.worksheetName.CopyFrom(TQ_String(kDefaultName));
    });
}
