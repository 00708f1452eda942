/*
 * Saves a terrain's mesh as a temporary library part, turns that into a final part whose name is
 * derived from the mesh reference, and has the object's class place it. InStepWithGeneratedPart
 * drives the work: it keeps the object tool's defaults, opens the undoable command, makes the part
 * and then runs the caller's step. The temporary name, not an index, links the stages, so the
 * script and creation functions look the part up again by that name. The scripts must be rewritten
 * before the final part is created, because its sections are read from the temporary one, which is
 * removed last.
 */
#include "terrain/TerrainResultObject.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "API3D.h"
#include "APIAddon.h"
#include "APIOperations.h"
#include "IOFiles.h"
#include "foundation/LibPartLookup.h"
#include "foundation/LibPartSections.h"
#include "foundation/Localization.h"
#include "foundation/Selection.h"
#include "terrain/ElementCollection.h"

namespace {

constexpr UInt32 kScript2D = HostRequestCode("2DSC");
constexpr UInt32 kScript3D = HostRequestCode("3DSC");

// Only ASCII counts, so an accented letter answers false and ends up as '_' in the part name.
bool IsNameChar(GSUniChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           c == u'_';
}

// The temporary part's index; -1 when the host has none.
Int32 TempPartIndex(const TQ_String& tempName)
{
    API_LibPart record;
    if (!FindLibPartByName(tempName, APILib_ObjectID, &record)) return -1;
    delete record.location;
    return record.index;
}

// The head brings its own separator: "MULX A/" with 12.5 gives "MULX A/12.5".
TQ_String Joined(const char* head, double value)
{
    TQ_String line(head);
    line.Append(ScriptNumberText(value));
    return line;
}

// The place-command's result when the element class could not place the object.
constexpr Int32 kNotPlaced = -7003;

// A temporary name that no loaded part and no file of the folder has, so
// that neither a user's part is overwritten nor a stale temporary part of
// an earlier run taken for the new one.
bool FreeTempName(const TQ_String& folder, TQ_String& tempName)
{
    const IO::Folder files{IO::Location(folder.ToUniString())};
    if (files.GetStatus() != NoError) return false;
    // Tries "tmpCL", then "tmpCL_1" up to "tmpCL_99"; when none of the hundred is free the save is
    // given up.
    for (Int32 n = 0; n < 100; ++n) {
        TQ_String candidate(kTempPartName);
        if (n > 0) candidate.AppendAnsi(std::string("_").append(std::to_string(n)).c_str());
        API_LibPart record;
        const GSErrCode err = SearchLibPartRecord(candidate, 0, &record);
        delete record.location;
        // Only the answer that no such part exists lets the candidate go on; a hit or a different
        // error moves to the next number.
        if (err != APIERR_NOLIBPART) continue;
        TQ_String file(candidate);
        file.AppendAnsi(".gsm");
        IO::Folder::ItemType type = IO::Folder::Missing;
        // A file can lie in the folder without being loaded as a part, so the disk is asked as
        // well. A query that fails counts as taken.
        if (files.GetType(IO::Name(file.ToUniString()), &type) != NoError ||
            type != IO::Folder::Missing)
            continue;
        tempName = candidate;
        return true;
    }
    return false;
}

// The fixed parallel view the model is saved in (transformation and inverse
// as the host stores the identity, with its rounding terms).
API_3DProjectionInfo SaveView()
{
    API_3DProjectionInfo view{};
    view.isPersp = false;
    view.angles[0] = 270.0;
    view.angles[1] = 240.0;
    view.angles[2] = 35.0;
    view.projectionMode = 3;
    const double t[3][4] = {
        {1, -1.6081428723391245e-16, 0, 0}, {2.4492127076447545e-16, 1, 0, 0}, {0, 0, 1, 0}};
    const double inv[3][4] = {
        {1, 1.6081428723391245e-16, 0, 0}, {-2.4492127076447545e-16, 1, 0, 0}, {0, 0, 1, 0}};
    // Copies twelve doubles row by row, so t and inv must keep the 3 by 4 shape of the host's
    // fields.
    std::memcpy(view.transform, t, sizeof t);
    std::memcpy(view.inverse, inv, sizeof inv);
    return view;
}

void Rebuild()
{
    bool rebuild = true;
    HostAutomate(APIDo_Rebuild, &rebuild);
}

}  // namespace

// The result depends on the reference alone, so the same terrain gets the same name on each run.
// For the reference "A_1-2" the '_' at index 1 is dropped and '-' becomes '_', which leaves
// "A1_2"; 39 zeros go between "CL" and these 4 characters to make 45.
void MakeGeneratedPartName(const BaseCls& object, TQ_String& name)
{
    TQ_String reference(object.terrainTag.meshRef);
    if (reference.IsNull()) reference.AssignAnsi("");
    // FindLastChar only tells whether there is a '_' at all; Find then gives the first one. With
    // -1 no index matches and nothing is dropped.
    const Int32 cut = reference.FindLastChar('_') >= 0 ? reference.Find(TQ_String("_")) : -1;
    std::u16string kept;
    for (UInt32 i = 0; i < reference.Length(); ++i) {
        if (Int32(i) == cut) continue;
        const GSUniChar c = reference.Units()[i];
        // The limit counts characters already kept, after the '_' was dropped, so a reference of
        // 44 characters with one '_' still fits whole.
        if (kept.size() < 43) kept.push_back(IsNameChar(c) ? c : u'_');
    }
    std::u16string text = u"CL";
    text.append(43 - kept.size(), u'0');
    text += kept;
    name = TQ_String(GS::UniString(text.data(), text.size()));
}

// to_chars without a precision writes the shortest text that reads back as the same double, and it
// ignores the locale, so the decimal sign stays '.'. 0.1 gives "0.1" and 1e21 gives a 1 followed
// by 21 zeros.
TQ_String ScriptNumberText(double value)
{
    // Infinity and NaN have no script notation, so they are written as 0.
    if (!std::isfinite(value)) value = 0.0;
    if (value == 0.0) value = 0.0;  // no "-0"
    // The largest double has 309 digits before the point and the smallest need fewer than 330
    // characters, so the conversion cannot run out of room. The call holds back one byte for the
    // terminator, which to_chars does not write.
    char text[400];
    const auto result =
        std::to_chars(text, text + sizeof text - 1, value, std::chars_format::fixed);
    *result.ptr = 0;
    return TQ_String(text);
}

void SplitLines(const TQ_String& text, TQ_List<TQ_String>& lines)
{
    lines.Clear();
    const GSUniChar* units = text.Units();
    const UInt32 length = text.Length();
    UInt32 start = 0;
    // Runs one step past the last character so that a final line without a line break is stored
    // too.
    for (UInt32 i = 0; i <= length; ++i) {
        if (i < length && units[i] != u'\r' && units[i] != u'\n') continue;
        // A break at the very end opens no further line: "a\r\nb\n" gives "a" and "b", while
        // "a\n\nb" keeps its empty middle line. An empty text gives no lines.
        if (i == length && start == length) break;
        lines.Insert(text.Mid(start, i - start), -1);
        // Steps over the LF of a CR LF pair, which would otherwise add an empty line.
        if (i < length && units[i] == u'\r' && i + 1 < length && units[i + 1] == u'\n') ++i;
        start = i + 1;
    }
}

void RewriteScriptLines(TQ_List<TQ_String>& lines, const API_Box3D& box, const TQ_String& name,
                        const TQ_String& tempName)
{
    // Searching with the extension attached keeps "tmpCL" from matching inside "tmpCL_1.gsm".
    TQ_String temp(tempName);
    temp.AppendAnsi(".gsm");
    for (Int32 i = 0; i < lines.Count(); ++i) {
        const Int32 at = lines[i].Find(temp);
        if (at < 0) continue;
        TQ_String line = lines[i].Mid(0, UInt32(at));
        line.Append(name);
        line.AppendAnsi(".gsm");
        // Whatever stood before and after the file name on the line is kept; only the name itself
        // changes.
        line.Append(lines[i].MidToEnd(UInt32(at) + temp.Length()));
        lines[i] = line;
        break;
    }
    TQ_List<TQ_String> kept;
    for (Int32 i = 0; i < lines.Count(); ++i)
        if (lines[i].FindNoCase(TQ_String("ADDZ")) < 0) kept.Insert(lines[i], -1);
    lines = kept;

    const double w = std::fabs(box.xMax - box.xMin);
    const double d = std::fabs(box.yMax - box.yMin);
    // For a box from x 10 to 30 the lines become "MULX A/20" and "ADDX -10". CreateGeneratedPart
    // gives A the same extent of 20, so a newly created part starts at scale 1. A minimum of 0
    // gives "ADDX 0", as ScriptNumberText drops the sign of a negative zero.
    const struct {
        const char* kind;
        TQ_String line;
    } replacements[] = {
        {"MULX", Joined("MULX A/", w)},       {"MULY", Joined("MULY B/", d)},
        {"ADDX", Joined("ADDX ", -box.xMin)}, {"ADDY", Joined("ADDY ", -box.yMin)},
        {"BINARY", TQ_String("BINARY 0,1")},
    };
    // A matching line is replaced whole, not just its number. A kind that no line holds is passed
    // over; nothing is inserted for it.
    for (const auto& replacement : replacements)
        for (Int32 i = 0; i < lines.Count(); ++i)
            if (lines[i].FindNoCase(TQ_String(replacement.kind)) >= 0) {
                lines[i] = replacement.line;
                break;
            }
}

bool WriteObject2DScript(const BaseCls&, const TQ_String& tempName)
{
    const Int32 index = TempPartIndex(tempName);
    if (index == -1) return false;
    TQ_List<TQ_String> lines;
    // This line does not go through SplitLines, so it carries its own CR LF.
    lines.Insert(TQ_String("PROJECT2 3, 270, 2\r\n"), -1);
    return UpdateLibPartTextSection(index, kScript2D, lines, 0);
}

bool RewriteObject3DScript(const BaseCls& object, const TQ_String& name, const TQ_String& tempName)
{
    const Int32 index = TempPartIndex(tempName);
    if (index == -1) return false;
    TQ_LibPartSection section;
    if (!GetLibPartSection(index, kScript3D, section)) return false;
    TQ_String text(section.text);
    // A section without text is read from its raw bytes as ANSI, as long as its handle. With
    // neither, the text is empty and the script is written back without lines.
    if (text.IsNull() && section.data != nullptr)
        text = TQ_String(*section.data, UInt32(BMGetHandleSize(section.data)), TQ_Enc_Ansi);
    if (text.IsNull()) text.AssignAnsi("");
    TQ_List<TQ_String> lines;
    SplitLines(text, lines);
    RewriteScriptLines(lines, object.terrainBox, name, tempName);
    // SplitLines dropped the line ends, so they are put back after the rewriting, on the last line
    // too, even when the script had none there.
    for (Int32 i = 0; i < lines.Count(); ++i)
        if (!lines[i].AppendAnsi("\r\n")) return false;
    return UpdateLibPartTextSection(index, kScript3D, lines, section.header.subIdent);
}

bool CreateGeneratedPart(const BaseCls& object, const TQ_String& name, const TQ_String& tempName)
{
    const Int32 index = TempPartIndex(tempName);
    if (index == -1) return false;
    API_LibPart record;
    std::memset(static_cast<void*>(&record), 0, sizeof record);
    record.index = index;
    TQ_String folder;
    if (HostGetLibPart(&record) == NoError && record.location != nullptr) {
        LocationToPath(&folder, *record.location);
        CutPathToFolder(&folder);
    }
    // The record was zeroed before the call, so this deletes null when the host set no location.
    delete record.location;
    const double w = std::fabs(object.terrainBox.xMax - object.terrainBox.xMin);
    const double d = std::fabs(object.terrainBox.yMax - object.terrainBox.yMin);
    TQ_List<TQ_LibPartSection> sections;
    if (!LoadLibPartSections(index, sections)) return false;
    TQ_NewLibPart part;
    part.name = name;
    // The part holds pointers to w and d, not their values, so both must live until
    // CreateLibPartFile returns.
    part.a = &w;
    part.b = &d;
    return CreateLibPartFile(index, folder, sections, part);
}

bool SaveModelAsTempPart(const BaseCls& object, const TQ_String& name, TQ_String& path,
                         TQ_String& tempName)
{
    // Cleared before anything can fail: a caller that passes the path to RemoveTempPart after an
    // early failure then removes nothing.
    path.AssignAnsi("");
    tempName.AssignAnsi("");
    // The selection decides what the 3D window shows, and so what is saved. The ways out below
    // clear it again.
    SelectElementByGuid(object.terrainElement.header, true);

    // Only into the project's embedded library: without one there is no
    // folder of the project's own to write into.
    GS::Array<API_LibraryInfo> libraries;
    // Starts at -1 so that a project without an embedded library fails the range test rather than
    // picking the first library.
    Int32 embedded = -1;
    TQ_String folder;
    if (HostEnvironment(APIEnv_GetLibrariesID, &libraries, &embedded) == NoError && embedded >= 0 &&
        UInt32(embedded) < libraries.GetSize())
        LocationToPath(&folder, libraries[UInt32(embedded)].location);
    if (folder.IsNull() || folder.Length() == 0 || !FreeTempName(folder, tempName)) {
        HostDeselectAll();
        return false;
    }
    // From here on the path is set, so a later failure still tells the caller which file to
    // remove.
    path = folder;
    path.AppendAnsi("\\");
    path.Append(tempName);
    path.AppendAnsi(".gsm");

    if (HostAutomate(APIDo_ShowSelectionIn3D) != NoError) {
        HostDeselectAll();
        return false;
    }
    bool saved = false;
    // The current projection must be read before it is changed. It is put back only when the
    // change went through, whether or not the save did.
    API_3DProjectionInfo previous{};
    if (HostEnvironment(APIEnv_Get3DProjectionID, &previous) == NoError) {
        API_3DProjectionInfo view = SaveView();
        if (HostEnvironment(APIEnv_Change3DProjectionID, &view) == NoError) {
            Rebuild();
            IO::Location location(path.ToUniString());
            API_FileSavePars file{APIFType_ObjectFile, &location};
            API_SavePars options{};
            options.kind = APISave_Object;
            // The blocks are addressed by save kind less one.
            options.blocks[APISave_Object - 1].object = {true, true};
            saved = HostAutomate(APIDo_SaveID, &file, &options) == NoError;
            HostEnvironment(APIEnv_Change3DProjectionID, &previous);
        }
    }
    // Runs after a failed save as well, so the 3D window is not left showing the terrain alone.
    HostAutomate(APIDo_ShowAllIn3D);
    API_WindowInfo floorPlan{};
    floorPlan.typeID = APIWind_FloorPlan;
    HostAutomate(APIDo_ChangeWindow, &floorPlan);
    HostDeselectAll();
    if (!saved) return false;

    TQ_String fileName(tempName);
    fileName.AppendAnsi(".gsm");
    // The order matters: both scripts are written before the part is saved again, and the first
    // failure skips the rest. The resave takes the file name with its extension, the script
    // functions the bare part name.
    return WriteObject2DScript(object, tempName) && RewriteObject3DScript(object, name, tempName) &&
           ResaveLibPartWithFlag(fileName, false);
}

void RemoveTempPart(const TQ_String& path)
{
    if (path.IsNull() || path.Length() == 0) return;
    HostDeleteLibPart(IO::Location(path.ToUniString()));
}

namespace {

// The part of that name made from the terrain's model; the temporary part
// goes whether or not the part was completed.
bool MakeGeneratedPart(BaseCls& object, const TQ_String& name)
{
    TQ_String path, tempName;
    const bool made = SaveModelAsTempPart(object, name, path, tempName) &&
                      CreateGeneratedPart(object, name, tempName);
    // Must follow CreateGeneratedPart, which still reads the sections and folder of the temporary
    // part.
    RemoveTempPart(path);
    return made;
}

// The part made and step run in one undoable command: the part's name is
// fixed per terrain, so a part written before the command would be left
// behind by its undo, and the object an undo brings back would show a later
// model. The object tool's defaults are put back and the model rebuilt
// after. A part that cannot be made, or a step that answers an error, rolls
// the command back. True when the command ran to its end.
bool InStepWithGeneratedPart(BaseCls& object,
                             const std::function<GSErrCode(const TQ_String&)>& step)
{
    API_Element element;
    API_ElementMemo memo;
    // Zeroed so that the memo can be disposed of even when reading the defaults fails.
    std::memset(&element, 0, sizeof element);
    std::memset(&memo, 0, sizeof memo);
    HostDeselectAll();
    if (!GetObjectDefaults(&element, &memo)) {
        HostDisposeElementMemo(&memo);
        Rebuild();
        return false;
    }
    TQ_String name;
    MakeGeneratedPartName(object, name);
    const GSErrCode result = HostUndoableCommand(ExternalCommandName(), [&]() -> GSErrCode {
        // The step runs only once the part exists, and receives its name. Without the part, the
        // error code makes the host roll back.
        return MakeGeneratedPart(object, name) ? step(name) : kNotPlaced;
    });
    // Reached after success and failure alike, since placing may have changed the tool's defaults.
    SetObjectDefaults(element, &memo);
    Rebuild();
    return result == NoError;
}

}  // namespace

bool PlaceTerrainObject(BaseCls& object, Int32, bool flag, Int16 mode, Int16 value, void* list,
                        API_Element* existing)
{
    // What the element class placed before a failure stays in the step.
    bool placed = false;
    // Answers NoError even when the placement fails, so the command is kept and the outcome
    // travels out through placed. If the part cannot be made this step never runs and placed stays
    // false.
    InStepWithGeneratedPart(object, [&](const TQ_String& name) -> GSErrCode {
        placed = object.PlaceGeneratedObject(name, mode, value, list, existing);
        if (placed) object.AfterGeneratedObject(flag, list != nullptr);
        return NoError;
    });
    return placed;
}

bool PlaceTerrainObjectInStep(BaseCls& object, const std::function<bool()>& before,
                              const std::function<bool()>& after)
{
    // Here a failure anywhere becomes an error code, unlike in PlaceTerrainObject. When before
    // answers false the placement is not tried, and when after does, the part and the placed
    // object are rolled back with it.
    return InStepWithGeneratedPart(object, [&](const TQ_String& name) -> GSErrCode {
        if (!before() || !object.PlaceGeneratedObject(name, 0, 0, nullptr, nullptr))
            return kNotPlaced;
        object.AfterGeneratedObject(false, false);
        return after() ? NoError : kNotPlaced;
    });
}
