/*
 * Runs the SOSI import commands from choosing files to reporting the result, and places or edits a
 * worksheet's coordinate locator. One SOSIFileCls carries an import through all its steps: files
 * are chosen and read, types picked, groups interpreted, results confirmed, and then the elements
 * are placed. Going back from the results repeats the type choice and the interpretation, but not
 * the reading. Dialogs are reached through the table gSosiDialogSteps, while arc and object
 * settings live in globals that outlast one import. In object mode the whole sequence runs inside
 * one undoable command.
 */
#include "shell/SosiCommands.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "APIErrors.h"
#include "APIOperations.h"
#include "APIReport.h"
#include "dialogs/import/SosiChoiceDialogs.h"
#include "dialogs/import/SosiResultsDialogs.h"
#include "dialogs/import/SosiSegmentationDialog.h"
#include "dialogs/import/SosiTerrainImportDialog.h"
#include "dialogs/import/SosiTypeDialogs.h"
#include "foundation/ErrorAlert.h"
#include "foundation/Input.h"
#include "foundation/LibPartLookup.h"
#include "foundation/Localization.h"
#include "foundation/ProgressWindow.h"
#include "import/FileChoice.h"
#include "import/ImportReport.h"
#include "import/PointsThereAlready.h"
#include "params/AppData.h"
#include "params/BaseLP.h"
#include "params/PlacedObjectParams.h"
#include "params/ProjectOffset.h"
#include "shell/Globals.h"
#include "shell/HostSettingsDialogs.h"
#include "sosi/SosiGeometry.h"
#include "terrain/ElementAccess.h"
#include "terrain/ElementCollection.h"

namespace {

// Of the SOSI texts.
constexpr Int32 kSosiPlacementCancelled = 37;
constexpr Int32 kSosiReadingCancelled = 45;
constexpr Int32 kSosiInterpretationCancelled = 46;
constexpr Int32 kSosiNotesTitle = 38;
constexpr Int32 kSosiObjectsNotMade = 47;
constexpr Int32 kSosiNothingMade = 48;
constexpr Int32 kSosiNothingImported = 49;
constexpr Int32 kSosiArcsAsChords = 50;
constexpr Int32 kSosiNoTerrainTypes = 51;
constexpr Int32 kSosiNoChosenTypes = 52;
constexpr Int32 kSosiNoObjectType = 53;
constexpr Int32 kSosiNoPointToPlace = 54;
constexpr Int32 kSosiReadAsUtf8 = 55;
constexpr Int32 kSosiEndsEarly = 56;
constexpr Int32 kSosiEndsEarlyCut = 57;
constexpr Int32 kSosiAtLine = 58;
// Each left-out count's text for one, then for more.
constexpr Int32 kSosiBadCoordinateLines = 59;
// These numbers go up by two because Counted takes the entry itself for a count of one and the
// next entry for other counts, so 62 belongs to this pair. A new text must not take the second
// number of a pair.
constexpr Int32 kSosiFarCoordinateLines = 61;
constexpr Int32 kSosiShortGroups = 63;
constexpr Int32 kSosiBadValueGroups = 65;
constexpr Int32 kSosiDroppedRings = 67;
// Stands alone, not as a pair: it joins a file's path and a line number when the reading fails.
constexpr Int32 kSosiFileLine = 69;
constexpr Int32 kSosiSplitCoordinateLines = 70;

}  // namespace

namespace {

constexpr Int32 kLibPartTypeObject = 4;
constexpr UInt32 kTextFileType = HostRequestCode("TEXT");
constexpr UInt16 kUndoExternalCommand = 2;
constexpr Int32 kLocatorPromptEntry = 15;  // SOSI texts

// The choice counts from 1 and is written back on confirmation only; ChooseAndImportSosi subtracts
// 1 to get the mode.
bool AskStep(Int16& choice)
{
    SosiImportChoiceDialogData data;
    data.choice = 1;
    if (!RunSosiImportChoiceDialog(data)) return false;
    choice = data.choice;
    return true;
}

// Whether an independent worksheet of that reference id exists: 1, 0, or -1
// when the host cannot tell.
Int32 FindWorksheet(const TQ_String& referenceId, const TQ_String&)
{
    GS::Array<API_DatabaseInfo> sheets;
    // A failure here, or for one sheet in the loop, gives -1 rather than 0, so that a host error
    // is not taken for a free reference id.
    if (HostDatabase(APIDb_GetWorksheetDatabases, &sheets) != NoError) return -1;
    for (UInt32 i = 0; i < sheets.GetSize(); ++i) {
        API_DatabaseInfo info = sheets[i];
        if (HostDatabase(APIDb_GetDatabaseInfo, &info) != NoError) return -1;
        // Reading stops at the terminator or after 31 units, so a field without a terminator
        // cannot lead the scan out of the buffer.
        UInt32 n = 0;
        while (n < 31 && info.ref[n] != 0) ++n;
        TQ_String ref("");
        ref.AppendChars(info.ref, n);
        if (ref.Compare(referenceId) == 0) return 1;
    }
    return 0;
}

// Turns a fixed-size host buffer into a string. The size is the buffer's length in units, not
// bytes, and a buffer filled to its last unit needs no terminator: "A1" followed by zeros gives n
// = 2, a full buffer of 32 gives n = 32.
TQ_String UnitsText(const GSUniChar* units, UInt32 size)
{
    UInt32 n = 0;
    while (n < size && units[n] != 0) ++n;
    TQ_String text("");
    text.AppendChars(units, n);
    return text;
}

bool AskTypes(SOSIFileCls& import)
{
    // The remembered object types are one global list handed to all three dialogs, so what one
    // import leaves in it is there for the next, whatever its mode.
    TQ_List<SOSIOType>& memory = *gSosiObjectTypeMemory;
    const UInt8 localPicture = gHostFlavourNor || gHostFlavourAut ? 1 : 0;
    if (import.mode == SosiMode_Terrain) {
        SosiTerrainImportDialogData data;
        ResetSosiTerrainImportDialogData(data);
        data.localPicture = localPicture;
        const bool confirmed = RunSosiTerrainImportDialog(data, &import, memory);
        // The data is reset after a confirmation as well as after a cancel, so whatever the import
        // needs has to be in import by the time the dialog returns.
        ResetSosiTerrainImportDialogData(data);
        return confirmed;
    }
    if (import.mode == SosiMode_Objects) {
        SOSIGDLDlg dialog;
        dialog.Reset();
        const bool confirmed = dialog.RunModal(&import, memory);
        dialog.Reset();
        return confirmed;
    }
    SOSI2DDlg dialog;
    dialog.Reset();
    // This is 1 for an import started by ImportSosiFiles and 0 for ImportSosiAsWorksheet, which
    // offers the current worksheet instead and therefore needs its reference and name below.
    dialog.worksheet.newWorksheet = import.worksheetFromSettings;
    dialog.worksheet.find = FindWorksheet;
    if (import.worksheetFromSettings == 0) {
        API_DatabaseInfo current{};
        // The first call tells which database is current and the second fills in the details of
        // that same record, so their order matters. If either fails, the dialog opens without the
        // current worksheet's reference and name.
        if (HostDatabase(APIDb_GetDatabase, &current) == NoError &&
            HostDatabase(APIDb_GetDatabaseInfo, &current) == NoError) {
            dialog.worksheet.currentReferenceId = UnitsText(current.ref, 32);
            dialog.worksheet.currentName = UnitsText(current.name, 256);
        }
    }
    const bool confirmed = dialog.RunModal(&import, memory);
    // Has to be copied before the Reset below, and is left alone on a cancel so that import keeps
    // the value it had.
    if (confirmed) import.addToWorksheet = dialog.worksheet.addToExisting;
    dialog.Reset();
    return confirmed;
}

// Shows the results with a working copy of the altitude filter, which goes back into import on
// confirmation only. False means either a cancel or a wish to go back to the types;
// InterpretAndConfirm tells them apart by import.readAgain.
bool AskResults(SOSIFileCls& import)
{
    SosiKurveFilter filter;
    filter.count = import.levelCurveCount;
    filter.on = import.altitudeFilter;
    filter.firstAltitude = import.firstAltitude;
    filter.finalAltitude = import.finalAltitude;
    filter.equidistance = import.equidistance;
    TQ_List<SosiLocatorChoice> locators;
    // Runs parallel to import.locatorWorksheets: entry i here describes worksheet i there, and the
    // same index is used to read that locator's coordinates.
    locators.Resize(import.locatorWorksheets.Count(), false);
    for (Int32 i = 0; i < locators.Count(); ++i) {
        SosiLocatorChoice& choice = locators[i];
        const API_DatabaseInfo& sheet = import.locatorWorksheets[i];
        choice.referenceId = UnitsText(sheet.ref, 32);
        choice.name = UnitsText(sheet.name, 256);
        // Starts at zero, so the offset is 0, 0 if the read below leaves it untouched.
        API_Coord offset{};
        ReadSosiCoordinateLocator(import, i, offset);
        choice.offsetX = offset.x;
        choice.offsetY = offset.y;
    }
    SosiResultsDialogData data;
    data.localPicture = gHostFlavourNor || gHostFlavourAut ? 1 : 0;
    data.kurve = &filter;
    data.locators = &locators;
    // Must agree with the offsetAlways argument of InterpretAndConfirm: ImportSosiAsWorksheet sets
    // worksheetFromSettings to 0 and passes true, ImportSosiFiles uses 1 and false.
    data.offsetAlways = import.worksheetFromSettings == 0 ? 1 : 0;
    const bool confirmed = import.mode == SosiMode_Terrain
                               ? RunSosiTerrainResultsDialog(data, &import)
                               : RunSosiImportResultsDialog(data, &import);
    if (confirmed) {
        import.altitudeFilter = filter.on;
        import.firstAltitude = filter.firstAltitude;
        import.finalAltitude = filter.finalAltitude;
        import.equidistance = filter.equidistance;
    }
    return confirmed;
}

bool AskLocator(SosiLocatorData& data)
{
    CoordinateLocatorDialogData dialog;
    return RunCoordinateLocatorDialog(dialog, data);
}

// The dialog edits its own copy, so a cancel leaves the caller's settings as they were.
bool AskSegmentation(SosiArcSegmentation& settings)
{
    SosiArcSegmentationData data;
    data.segments = settings.segments;
    data.smallRadius = settings.smallRadius;
    data.smallSegments = settings.smallSegments;
    if (!RunSosiArcSegmentationDialog(data)) return false;
    settings.segments = data.segments;
    settings.smallRadius = data.smallRadius;
    settings.smallSegments = data.smallSegments;
    return true;
}

// The index is set to -1 before the search, so a value from an earlier lookup cannot be mistaken
// for a found part.
bool FindPart(const char* name, Int32& index)
{
    index = -1;
    return FindLibPartOrAskFolder(TQ_String(name), &index, false, TQ_String(""),
                                  kLibPartTypeObject);
}

bool IsSosiName(const TQ_String& path)
{
    const Int32 slash = path.FindLastChar('\\');
    const Int32 dot = path.FindLastChar('.');
    // A dot before the last backslash belongs to a folder. For "C:\maps.v2\area" the dot is at 7
    // and the slash at 10, so the name has no extension and is refused, while "area.sos" passes
    // because case is ignored.
    if (dot < 0 || dot < slash) return false;
    return path.MidToEnd(UInt32(dot + 1)).EqualsTextNoCase("SOS");
}

// What the placement could not make, whenever it could not; a zoom to what
// it made.
void Finish(const SosiPlacementResult& result, Int32 objectCount)
{
    // Cancelled while the elements are made: the step was taken back whole,
    // as every cancelled step is.
    if (result.cancelled) {
        WriteLocalizedReport(TQ_StrSosi, kSosiPlacementCancelled, true);
        return;
    }
    // Past this point there are two outcomes to tell apart: ran false means the placement as a
    // whole did not take place, ran true with failedObjects above 0 means that some objects are
    // missing while the rest stand.
    if (result.ran) TellPointsThereAlready(result.surveyPointsThereAlready, result.surveyPoints);
    if (result.straightArcs > 0)
        WriteLocalizedReport(TQ_StrSosi, kSosiArcsAsChords, false,
                             {std::to_string(result.straightArcs)});
    // Zooms as soon as one element was made, even if other objects failed, and also after a run
    // without failures that made no new element.
    if (result.createdElements > 0 || (result.ran && result.failedObjects == 0))
        HostAutomate(APIDo_Zoom);
    if (!result.ran || result.failedObjects > 0) {
        // The text takes its numbers in this order: failed objects, objects in the import,
        // elements created. With 3 of 10 objects failed and 12 elements made it gets 3, 10 and 12;
        // one object may give several elements, so the last number can exceed the second.
        const std::string counts =
            result.ran
                ? LocalizedText(TQ_StrSosi, kSosiObjectsNotMade,
                                {std::to_string(result.failedObjects), std::to_string(objectCount),
                                 std::to_string(result.createdElements)})
                : LocalizedText(TQ_StrSosi, kSosiNothingMade);
        ShowErrorAlert(TQ_ErrObject, TQ_AlertError, TQ_String(counts.c_str(), TQ_Enc_Utf8));
    }
}

std::string FileNameOf(const TQ_String& path)
{
    const std::string text = path.ToUniString().ToUtf8();
    // Either kind of slash ends the folder part; a path with neither is returned whole.
    const size_t slash = text.find_last_of("\\/");
    return slash == std::string::npos ? text : text.substr(slash + 1);
}

// "<count> <noun> left out: <reason>", from the entry for one or the next.
std::string Counted(Int32 count, Int32 entry)
{
    // With entry 59, a count of 1 takes text 59 and a count of 4 takes text 60. Callers leave out
    // counts of zero, which would otherwise get the text for several.
    return LocalizedText(TQ_StrSosi, count == 1 ? entry : entry + 1, {std::to_string(count)});
}

// What the reading found in each file and the interpretation left out, one
// note a line, each with its count; the files' notes go to the report window
// too, with their lines.
std::string LeftOutNotes(const SOSIFileCls& import)
{
    std::string notes;
    // The line break goes in front of each note but the first, so the result has no empty line at
    // either end and stays empty when there is nothing to tell. Callers rely on that to decide
    // whether to show a warning.
    const auto add = [&](const std::string& note) {
        if (!notes.empty()) notes += "\n";
        notes += note;
    };
    for (Int32 f = 0; f < import.files.Count(); ++f) {
        const SOSIFileData& file = import.files[f];
        const std::string name = FileNameOf(file.name);
        // Nonzero when the file was read in another encoding than the one it names; the value is
        // the encoding that was set aside, and the note gives its name.
        if (file.overruledEncoding != 0) {
            const std::string note = LocalizedText(TQ_StrSosi, kSosiReadAsUtf8,
                                                   {SosiEncodingName(file.overruledEncoding)});
            add(name + ": " + note);
            ReportPlace(file.name, PlaceUnit::Line, 0, note);
        }
        if (file.endsEarly != 0) {
            const std::string note =
                LocalizedText(TQ_StrSosi, file.cutLine > 0 ? kSosiEndsEarlyCut : kSosiEndsEarly);
            // The alert has no place for a position, so the line is worked into its text; the
            // report window gets the plain note and the line as separate values. Without a cut
            // line both carry just the note.
            add(name + ": " +
                (file.cutLine > 0
                     ? LocalizedText(TQ_StrSosi, kSosiAtLine, {note, std::to_string(file.cutLine)})
                     : note));
            ReportPlace(file.name, PlaceUnit::Line, file.cutLine, note);
        }
    }
    // From here on the counts belong to the import and not to one file, so no file name goes in
    // front, and they are not written to the report window.
    if (import.badCoordinateLines > 0)
        add(Counted(import.badCoordinateLines, kSosiBadCoordinateLines));
    if (import.farCoordinateLines > 0)
        add(Counted(import.farCoordinateLines, kSosiFarCoordinateLines));
    if (import.splitCoordinateLines > 0)
        add(Counted(import.splitCoordinateLines, kSosiSplitCoordinateLines));
    if (import.shortGroups > 0) add(Counted(import.shortGroups, kSosiShortGroups));
    if (import.badValueGroups > 0) add(Counted(import.badValueGroups, kSosiBadValueGroups));
    if (import.droppedRings > 0) add(Counted(import.droppedRings, kSosiDroppedRings));
    return notes;
}

// Gives the reason when not one point was read, which means that no group was taken. The terrain
// text applies if the mode is terrain, not all types are shown and none of the types found is a
// terrain type; otherwise the user's own choice left nothing.
std::string NoGroupChosen(const SOSIFileCls& import)
{
    bool terrainType = false;
    for (Int32 t = 0; t < import.objectTypes.Count(); ++t)
        terrainType = terrainType || import.objectTypes[t].terrainType != 0;
    if (import.mode == SosiMode_Terrain && import.showAll == 0 && !terrainType)
        return LocalizedText(TQ_StrSosi, kSosiNoTerrainTypes);
    return LocalizedText(TQ_StrSosi, kSosiNoChosenTypes);
}

// Objects without a point (the closing ".SLUTT" group is one) place nothing.
bool HoldsAnyPoint(const SOSIFileCls& import)
{
    // Points and rings are both looked at, since an object may hold its geometry in rings with its
    // own point list empty.
    for (Int32 i = 0; i < import.objects.Count(); ++i)
        if (import.objects[i].points.Count() > 0 || import.objects[i].rings.Count() > 0)
            return true;
    return false;
}

// The import ends without result: the user is told why, with what was left
// out.
void TellNothingImported(const std::string& reason, const std::string& notes)
{
    ShowAlert(TQ_AlertWarning, TQ_String(""),
              TQ_String(LocalizedText(TQ_StrSosi, kSosiNothingImported).c_str(), TQ_Enc_Utf8),
              TQ_String((notes.empty() ? reason : reason + "\n" + notes).c_str(), TQ_Enc_Utf8));
}

// Interpretation, extents and results, again while the user goes back to the
// types. False when the user cancelled.
bool InterpretAndConfirm(SOSIFileCls& import, bool offsetAlways)
{
    // Each round starts from cleared results and counters, because InterpretSosiFile runs again on
    // the same import and would otherwise add to what the round before left behind.
    for (;;) {
        import.ClearResults();
        import.pointsRead = import.pointsKept = 0;
        InterpretSosiFile(import);
        if (import.cancelled) {
            WriteLocalizedReport(TQ_StrSosi, kSosiInterpretationCancelled, true);
            return false;
        }
        // Collected before the check for points, as both the refusal and the ordinary warning show
        // them.
        const std::string notes = LeftOutNotes(import);
        if (!HoldsAnyPoint(import)) {
            // No points read means no group was chosen. Points read but none kept is another
            // matter: with pointsRead at 120 the user is told that 120 points were read and none
            // can be placed.
            TellNothingImported(import.pointsRead == 0
                                    ? NoGroupChosen(import)
                                    : LocalizedText(TQ_StrSosi, kSosiNoPointToPlace,
                                                    {std::to_string(import.pointsRead)}),
                                notes);
            return false;
        }
        if (!notes.empty())
            ShowAlert(TQ_AlertWarning, TQ_String(""),
                      LoadLocalizedString(UInt16(TQ_StrSosi + gLanguageIndex), kSosiNotesTitle),
                      TQ_String(notes.c_str(), TQ_Enc_Utf8));
        // The extents also become the area to import, anew in each round, so an area narrowed in
        // an earlier round does not carry over to a different choice of types.
        ComputeSosiExtents(import);
        import.areaXMin = import.xMin;
        import.areaYMin = import.yMin;
        import.areaXMax = import.xMax;
        import.areaYMax = import.yMax;
        FindSosiLocatorDatabases(import);
        import.readAgain = false;
        // readAgain was cleared just before, so finding it set after a refusal means that this
        // dialog asked to go back.
        if (gSosiDialogSteps.showResults(import)) {
            // The dialog takes it too; the rule holds for any step that answers.
            CommitSosiImportOffset(import, offsetAlways);
            return true;
        }
        if (!import.readAgain) return false;
        // With readAgain set this skips the files and asks for the types alone; a cancel there
        // ends the import. The loop then interprets what was read the first time, so the callers
        // release the texts after the loop and not earlier.
        if (!ReadSosiFiles(import)) return false;
    }
}

// The settings of "SOSI OBJECT" and where each goes.
enum class OptionKind { Text, Number, Flag };
// Ties a parameter name to one member of SosiObjectOptions. Of the three member pointers the one
// matching kind is set and the other two are null; TransferOptions picks the pointer by kind
// without testing it, so a wrong kind would use a null one.
struct OptionField {
    const char* name;
    OptionKind kind;
    TQ_String SosiObjectOptions::*text;
    Int16 SosiObjectOptions::*number;
    unsigned char SosiObjectOptions::*flag;
};
// The names have to match the parameters of the library part exactly: TransferOptions gives up at
// the first one it cannot exchange, and then the settings dialog is not opened.
const OptionField kOptionFields[] = {
    {"stile", OptionKind::Text, &SosiObjectOptions::style, nullptr, nullptr},
    {"dato", OptionKind::Text, &SosiObjectOptions::date, nullptr, nullptr},
    {"OBJECTTYPE", OptionKind::Text, &SosiObjectOptions::objectType, nullptr, nullptr},
    {"show_2D", OptionKind::Flag, nullptr, nullptr, &SosiObjectOptions::show2D},
    {"gs_cont_pen", OptionKind::Number, nullptr, &SosiObjectOptions::contourPen, nullptr},
    {"gs_fill_pen", OptionKind::Number, nullptr, &SosiObjectOptions::fillPen, nullptr},
    {"gs_back_pen", OptionKind::Number, nullptr, &SosiObjectOptions::backgroundPen, nullptr},
    {"gs_fill_type", OptionKind::Number, nullptr, &SosiObjectOptions::fillType, nullptr},
    {"gs_detlevel_3D", OptionKind::Text, &SosiObjectOptions::detail3D, nullptr, nullptr},
    {"top_surface_style", OptionKind::Text, &SosiObjectOptions::topSurfaceStyle, nullptr, nullptr},
    {"penna_3D", OptionKind::Number, nullptr, &SosiObjectOptions::pen3D, nullptr},
    {"top_material", OptionKind::Number, nullptr, &SosiObjectOptions::topMaterial, nullptr},
    {"side_material", OptionKind::Number, nullptr, &SosiObjectOptions::sideMaterial, nullptr},
    {"bottom_material", OptionKind::Number, nullptr, &SosiObjectOptions::bottomMaterial, nullptr},
    {"gs_shadow", OptionKind::Flag, nullptr, nullptr, &SosiObjectOptions::shadow},
    {"use_1_material", OptionKind::Flag, nullptr, nullptr, &SosiObjectOptions::oneMaterial},
};

// Mode 1 writes the options into the parameters, any other reads them.
bool TransferOptions(API_AddParType** params, SosiObjectOptions& options, UInt16 mode)
{
    // Works on the caller's parameters and does not dispose of them; that stays with the caller,
    // also after a failure.
    BaseLP view;
    view.Bind(params);
    for (const OptionField& field : kOptionFields) {
        const TQ_String name(field.name);
        if (field.kind == OptionKind::Text) {
            // Stops at the first failure without taking anything back, so settings earlier in the
            // table have already been exchanged by then.
            if (!view.ExchangeStringByName(options.*(field.text), name, mode)) return false;
            continue;
        }
        // Numbers and flags both travel as doubles. When reading, 3.9 becomes 3 for a number, and
        // a flag is on at exactly 1.0 and off at any other value.
        double value = field.kind == OptionKind::Number ? double(options.*(field.number))
                                                        : (options.*(field.flag) != 0 ? 1.0 : 0.0);
        if (!view.AccessDoubleByName(value, name, mode)) return false;
        if (mode == 1) continue;
        if (field.kind == OptionKind::Number)
            options.*(field.number) = Int16(std::trunc(value));
        else
            options.*(field.flag) = value == 1.0 ? 1 : 0;
    }
    return true;
}

void DisposeParams(API_AddParType**& params)
{
    // Does nothing for null, and the caller's pointer is cleared afterwards, so an exit path may
    // call it whether or not the parameters were ever fetched, and twice does no harm.
    if (params != nullptr) HostDisposeLibPartParams(&params);
    params = nullptr;
}

}  // namespace

// The entries are matched to the members by position. The commands call their dialogs through this
// table, so replacing an entry changes that step for all of them.
SosiDialogSteps gSosiDialogSteps = {AskStep, AskTypes, AskResults, AskLocator, AskSegmentation};

bool OpenSosiFiles(SOSIFileCls& import)
{
    const TQ_String typeName("SOSI Files");
    const TQ_String extension("SOS");
    const TQ_String title = LoadLocalizedString(UInt16(TQ_StrGeneral + gLanguageIndex), 2);
    for (;;) {
        TQ_List<TQ_String> paths;
        // A worksheet import may take several files at once, the other modes take one.
        if (import.mode == SosiMode_Worksheet) {
            TQ_List<UInt32> types;
            if (!AddFileType(types, typeName, extension, kTextFileType)) return false;
            if (!ChooseFilesToOpen(paths, nullptr, title, types, nullptr)) return false;
        } else {
            TQ_String path;
            if (!ChooseFileToOpen(path, typeName, extension, kTextFileType, title, nullptr))
                return false;
            paths.Insert(path, -1);
        }
        bool named = paths.Count() > 0;
        // One name with another extension rejects the whole selection, and the user chooses again
        // from the start.
        for (Int32 i = 0; i < paths.Count(); ++i) named = named && IsSosiName(paths[i]);
        if (!named) {
            ShowErrorAlert(TQ_ErrExtensionNotSos);
            continue;
        }
        // A worksheet import overwrites the list from index 0, the other modes add behind the
        // files already there: with 2 files present, a new one goes to index 2.
        const Int32 first = import.mode == SosiMode_Worksheet ? 0 : import.files.Count();
        import.files.Resize(first + paths.Count(), true);
        // The length is checked before the names are written, since a list that could not grow has
        // no entries at these indexes.
        if (import.files.Count() != first + paths.Count()) return false;
        for (Int32 i = 0; i < paths.Count(); ++i) import.files[first + i].name = paths[i];
        import.path = paths[0];
        return true;
    }
}

// Reads the files and asks for the types, or, with readAgain set, asks for the types alone. False
// ends the import, and where a file or its contents were the cause the user has been told already.
bool ReadSosiFiles(SOSIFileCls& import)
{
    if (!import.readAgain) {
        import.xMin = import.yMin = kEmptyBoxMin;
        import.xMax = import.yMax = kEmptyBoxMax;
        import.cancelled = false;
        // Two steps are reckoned for each file, so three files give a length of 6.
        ProgressWindow progress(Int16(2 * import.files.Count()));
        progress.LimitUpdates(1000);
        import.progress = &progress;
        // The window is local to this block while import lives on, so the pointer must be cleared
        // on every way out. Being declared after the window, this guard is destroyed before it,
        // and import never points to a window that is gone.
        struct Forget {
            SOSIFileCls& import;
            ~Forget() { import.progress = nullptr; }
        } forget{import};
        for (Int32 i = 0; i < import.files.Count(); ++i) {
            SOSIFileData& file = import.files[i];
            SurveyFileHolder* holder = OpenFileObject(file.name);
            // Releases the file object at the end of each pass and on the early returns, so one
            // file is closed before the next is opened.
            std::unique_ptr<SurveyFileHolder, void (*)(SurveyFileHolder*)> owned(
                holder, [](SurveyFileHolder* object) { ReleaseFileObject(object); });
            SurveyByteSource* source = AsByteSource(holder);
            // Counts as a failure until ReadSosiFile says otherwise, which covers a file that
            // gives no byte source or cannot be opened.
            Int32 result = TQ_ErrReadingFile;
            if (source != nullptr && OpenFile(holder, 0) == TQ_FileOk)
                result = ReadSosiFile(import, file, *source);
            // Cancelled: the import ends with nothing made, as the user asked.
            if (import.cancelled) {
                // The cancel is looked at before the result, so an interrupted read is not
                // reported as a damaged file.
                progress.Close();
                WriteLocalizedReport(TQ_StrSosi, kSosiReadingCancelled, true);
                return false;
            }
            if (result != 0) {
                progress.Close();
                // A file half read is no import: the command ends here.
                std::string where = file.name.ToUniString().ToUtf8();
                // The message grows with what is known: the path alone, then the path with the
                // line, then the reason after a colon. Zero in errorLine or errorText means there
                // is none.
                if (import.errorLine > 0)
                    where = LocalizedText(TQ_StrSosi, kSosiFileLine,
                                          {where, std::to_string(import.errorLine)});
                if (import.errorText > 0)
                    where += ": " + LoadLocalizedString(UInt16(TQ_StrSosi + gLanguageIndex),
                                                        import.errorText)
                                        .ToUniString()
                                        .ToUtf8();
                ShowErrorAlert(TQ_ErrReadingFile, TQ_AlertError,
                               TQ_String(where.c_str(), TQ_Enc_Utf8));
                return false;
            }
        }
        // Closed before any message or the types dialog comes up, so that no progress window stays
        // open while the user answers.
        progress.Close();
        // Groups are chosen by their object type: without one nothing can be.
        if (import.objectTypes.Count() == 0) {
            TellNothingImported(LocalizedText(TQ_StrSosi, kSosiNoObjectType), LeftOutNotes(import));
            return false;
        }
    }
    return gSosiDialogSteps.chooseTypes(import);
}

// Asks for the segmentation only if at least one object is of a curved kind. The test is a range
// from SosiKind_Bue to SosiKind_Bezier, so it depends on the curved kinds being numbered together.
// Without curves it returns true, and the import goes on.
bool RunSosiArcSegmentationStep(const SOSIFileCls& import)
{
    bool curves = false;
    for (Int32 i = 0; i < import.objects.Count() && !curves; ++i)
        curves =
            import.objects[i].kind >= SosiKind_Bue && import.objects[i].kind <= SosiKind_Bezier;
    if (!curves) return true;
    // The dialog gets a copy; the global takes it on confirmation and so offers the same values at
    // the next import.
    SosiArcSegmentation settings = gSosiArcSegmentation;
    if (!gSosiDialogSteps.segmentation(settings)) return false;
    gSosiArcSegmentation = settings;
    return true;
}

bool EditSosiObjectSettings(const SOSIFileCls& import)
{
    API_Element defaults{};
    defaults.header.type = API_ObjectID;
    if (HostGetElementDefaults(&defaults, nullptr) != NoError) {
        ShowErrorAlert(TQ_ErrFindingData);
        return false;
    }
    // Every pass fetches the part's parameters afresh, because the ones from the pass before were
    // disposed of when another part had been chosen.
    for (;;) {
        Int32 index = import.objectPartIndex;
        API_AddParType** params = nullptr;
        if (!GetLibPartParams(index, &params, nullptr, nullptr, nullptr) ||
            !TransferOptions(params, *gConversionOptions, 1)) {
            DisposeParams(params);
            ShowErrorAlert(TQ_ErrFindingData);
            return false;
        }
        const GSErrCode err = EditLibPartDefaultsInDialog(&index, &params, API_ObjectID, 0, false);
        if (err == APIERR_CANCEL) {
            DisposeParams(params);
            return false;
        }
        if (err != NoError) {
            DisposeParams(params);
            ShowErrorAlert(TQ_ErrFindingData);
            return false;
        }
        // The dialog lets the user switch to another part, whose parameters need not have these
        // names. They are dropped unread and the user is asked again.
        if (index != import.objectPartIndex) {
            DisposeParams(params);
            ShowErrorAlert(TQ_ErrWrongObject);
            continue;
        }
        // The result is kept in a variable so that the parameters can be disposed of before either
        // outcome is handled.
        const bool read = TransferOptions(params, *gConversionOptions, 0);
        DisposeParams(params);
        if (!read) ShowErrorAlert(TQ_ErrFindingData);
        return read;
    }
}

void ChooseAndImportSosi(AppData& appData)
{
    Int16 choice = 1;
    if (!gSosiDialogSteps.chooseStep(choice)) return;
    // The dialog counts from 1 and the modes from 0, so choice 1 becomes mode 0.
    ImportSosiFiles(appData, Int16(choice - 1));
}

namespace {

// The import up to its placement; false when it ends before it.
bool PrepareSosiImport(AppData& appData, SOSIFileCls& import, Int16 mode)
{
    // Looked up before any file is chosen, so a missing part ends the command before the user has
    // spent time on the dialogs.
    if (mode == SosiMode_Objects && !FindPart("SOSI OBJECT", import.objectPartIndex)) return false;
    import.kind = 3;
    import.mode = mode;
    import.addToWorksheet = 1;
    if (!EnsureFloorPlanWindow(true)) {
        ShowErrorAlert(TQ_ErrDatabase);
        return false;
    }
    // Needs the mode set above, which decides how many files may be chosen.
    if (!OpenSosiFiles(import)) return false;
    import.SetPointSettings(appData.pointSettings);
    import.constraintPen = appData.constraintSettings.pen;
    import.constraintLineType = appData.constraintSettings.lineType;
    import.worksheetFromSettings = 1;
    // The point settings have to be in place by now, and the interpretation below needs the types
    // chosen in this step.
    if (!ReadSosiFiles(import)) return false;
    if (!InterpretAndConfirm(import, false)) return false;
    if (mode == SosiMode_Objects &&
        (!RunSosiArcSegmentationStep(import) || !EditSosiObjectSettings(import)))
        return false;
    // Comes after the confirmation because the results dialog is where the altitude limits are
    // set.
    if (mode == SosiMode_Terrain) FilterSosiContoursByAltitude(import);
    import.ReleaseTexts();
    return true;
}

}  // namespace

void ImportSosiFiles(AppData& appData, Int16 mode)
{
    SOSIFileCls import;
    // Placed locators are known by their parts' names, so the locator's part
    // is not looked up: its library entry would outlive a cancel or an undo.
    if (mode != SosiMode_Objects) {
        // Nothing is open for undo while the dialogs run here; a preparation that ends early has
        // created no elements and needs no further report.
        if (PrepareSosiImport(appData, import, mode))
            Finish(PlaceSosiImport(import), import.objects.Count());
        return;
    }
    // The object import looks its part up, so all of it is one step: a
    // cancel or an undo takes the part's library entry back with the rest.
    const GS::UniString undoName =
        LoadLocalizedString(UInt16(TQ_StrUndoNames + gLanguageIndex), kUndoExternalCommand)
            .ToUniString();
    // Tells a preparation that ended, about which the user has already heard or which the user
    // cancelled, from a placement that was tried. Finish is for the latter alone.
    bool reached = false;
    SosiPlacementResult result;
    // The dialogs run inside the command on purpose, but Finish waits until it has closed, so its
    // alerts and zoom are not part of the undoable step.
    HostUndoableCommand(undoName, [&]() -> GSErrCode {
        if (!PrepareSosiImport(appData, import, mode)) return APIERR_CANCEL;
        reached = true;
        // The added true marks the one call that is made inside an undoable command already open.
        result = PlaceSosiImport(import, true);
        // A placement that did not run returns a cancel, so the host takes back the whole step,
        // and Finish then reports that nothing was made.
        return result.ran ? NoError : APIERR_CANCEL;
    });
    if (reached) Finish(result, import.objects.Count());
}

void ImportSosiAsWorksheet(AppData& appData)
{
    // Differs from the import by mode in starting from the current worksheet, in not switching to
    // the floor plan first and in committing the offset with offsetAlways true.
    SOSIFileCls import;
    import.kind = 3;
    import.mode = SosiMode_Worksheet;
    import.worksheetFromSettings = 0;
    import.addToWorksheet = 1;
    if (!OpenSosiFiles(import)) return;
    import.SetPointSettings(appData.pointSettings);
    import.constraintPen = appData.constraintSettings.pen;
    import.constraintLineType = appData.constraintSettings.lineType;
    if (!ReadSosiFiles(import)) return;
    if (!InterpretAndConfirm(import, true)) return;
    import.ReleaseTexts();
    Finish(PlaceSosiImport(import), import.objects.Count());
}

// Edits the selected locator if there is one, otherwise places a new one, provided the worksheet
// has none yet. Outside a worksheet window it returns without a message.
void PlaceSosiCoordinateLocator(AppData&)
{
    API_WindowInfo window{};
    if (HostDatabase(APIDb_GetWindow, &window) != NoError || window.typeID != APIWind_Worksheet)
        return;
    Int32 part = -1;
    if (!FindPart("SOSI_COORDINATE_LOCATOR", part)) return;
    TQ_List<API_Element> selected;
    if (!CollectSelectedElements(selected, true, API_ObjectID, false, false, part)) {
        ShowErrorAlert(TQ_ErrFindingData);
        return;
    }
    const GS::UniString undoName =
        LoadLocalizedString(UInt16(TQ_StrUndoNames + gLanguageIndex), kUndoExternalCommand)
            .ToUniString();
    if (selected.Count() > 0) {
        // With several locators selected, the first one alone is edited.
        const API_Element locator = selected[0];
        API_ElementMemo memo{};
        if (HostGetElementMemo(locator.header.guid, &memo, APIMemoMask_All) != NoError) {
            HostDisposeElementMemo(&memo);
            ShowErrorAlert(TQ_ErrFindingData);
            return;
        }
        SosiLocatorData data;
        // Mode 0 reads the parameters into data and mode 1, after the dialog, writes them back
        // into the same memo. Until the change command runs the placed element is untouched, so a
        // cancel needs no undo.
        if (!TransferSosiLocatorParams(memo.params, data, 0)) {
            HostDisposeElementMemo(&memo);
            ShowErrorAlert(TQ_ErrFindingData);
            return;
        }
        if (!gSosiDialogSteps.editLocator(data)) {
            HostDisposeElementMemo(&memo);
            return;
        }
        if (!TransferSosiLocatorParams(memo.params, data, 1)) {
            HostDisposeElementMemo(&memo);
            ShowErrorAlert(TQ_ErrObject);
            return;
        }
        const GSErrCode err = HostUndoableCommand(undoName, [&]() -> GSErrCode {
            API_Element mask;
            // An all-zero mask selects none of the element's own fields, so position and size stay
            // as they are and the change consists of the parameters in the memo.
            std::memset(&mask, 0, sizeof mask);
            GS::Array<API_Guid> guids;
            guids.Push(locator.header.guid);
            return HostChangeElementParameters(guids, &locator, &memo, &mask);
        });
        // The command uses the memo by reference, so it is disposed of after the command has
        // finished, whether that succeeded or not.
        HostDisposeElementMemo(&memo);
        if (err != NoError) ShowErrorAlert(TQ_ErrObject);
        return;
    }
    // One locator a worksheet.
    GS::Array<API_Guid> objects;
    if (HostGetElementList(API_ObjectID, &objects) == NoError)
        for (UInt32 i = 0; i < objects.GetSize(); ++i) {
            API_Element element{};
            element.header.guid = objects[i];
            // Compares by the part's index, so other objects in the worksheet do not stand in the
            // way. An element that cannot be fetched is passed over.
            if (HostGetElement(&element) == NoError && element.object.libPartIndex == part) {
                ShowErrorAlert(TQ_ErrCoordinateLocatorPlaced);
                return;
            }
        }
    // With the grid's snap on, the point input snaps to the grid.
    API_GridType grid{};
    API_Element record{};
    record.header.type = API_ObjectID;
    if (HostDatabase(APIDb_GetGridSettings, &grid, nullptr) != NoError ||
        HostGetElementDefaults(&record, nullptr) != NoError) {
        ShowErrorAlert(TQ_ErrFindingData);
        return;
    }
    // The user confirms the part in the object tool's settings.
    API_AddParType** params = nullptr;
    for (;;) {
        // Set anew in each pass, as the dialog may return another index. Only the pass that
        // returns the wanted part leaves the loop with params still held; from there on each exit
        // has to dispose of them.
        Int32 index = part;
        API_Element chosen{};
        const GSErrCode err =
            EditLibPartDefaultsInDialogWithElement(&index, &params, API_ObjectID, 0, true, &chosen);
        if (err == APIERR_CANCEL) {
            DisposeParams(params);
            return;
        }
        if (err != NoError) {
            DisposeParams(params);
            ShowErrorAlert(TQ_ErrFindingData);
            return;
        }
        if (index == part) {
            // The settings confirmed in the dialog replace the tool defaults fetched above.
            record = chosen;
            break;
        }
        DisposeParams(params);
        ShowErrorAlert(TQ_ErrWrongObject);
    }
    API_Coord3D point{};
    for (;;) {
        API_Neig neig{};
        const GSErrCode err = GetPointWithPrompt(
            point, neig,
            LoadLocalizedString(UInt16(TQ_StrSosi + gLanguageIndex), kLocatorPromptEntry), nullptr,
            nullptr, nullptr, nullptr, grid.snapToGrid != 0 ? Int16(1) : TQ_NoSnapFilter, nullptr,
            nullptr, true);
        if (err == NoError) break;
        // A cancel ends the command with nothing placed; another error is shown and the point is
        // asked for again.
        if (err == APIERR_CANCEL) {
            DisposeParams(params);
            return;
        }
        ShowErrorAlert(TQ_ErrPointInput);
    }
    BaseLP view;
    view.Bind(params);
    // A negative result means the parameter could not be set. This is done before the element is
    // created, so no locator is placed without it.
    if (view.SetDoubleByName(GetSosiLocatorParamName(3), 1.0) < 0) {
        DisposeParams(params);
        ShowErrorAlert(TQ_ErrFindingData);
        return;
    }
    // The record comes from the dialog, so its id is cleared before it is used for a new element.
    // Part, position and size are then fixed here whatever the dialog held; the height of the
    // point is not used.
    record.header.guid = API_Guid{};
    record.object.libPartIndex = part;
    record.object.position = {point.x, point.y};
    record.object.sizeA = 1.0;
    record.object.sizeB = 1.0;
    const GSErrCode err = HostUndoableCommand(undoName, [&]() -> GSErrCode {
        API_ElementMemo memo{};
        // The memo merely borrows the parameters and is deliberately not disposed of here:
        // DisposeParams below frees them once, and doing both would free them twice.
        memo.params = params;
        const GSErrCode created = HostCreateElement(&record, &memo);
        return created;
    });
    DisposeParams(params);
    if (err != NoError) ShowErrorAlert(TQ_ErrObject);
}
