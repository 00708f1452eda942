/*
 * Takes a text DXF from its bytes to survey points and constraint lines in the project, in three
 * steps run in order. Opening (OpenDxfFile, or OpenDxfBytes on bytes already set) refuses what
 * cannot be read and lists the layers. Once layers are marked selected, ReadDxfLayers fills the
 * point and segment lists and reports what was left out. CreateDxfElements then turns the lists
 * into hotspots and lines inside one undoable command. DXFFileCls carries the data from step to
 * step, while a few globals hold the counts and GUIDs of the creation that is running.
 */
#include "import/dxf/DxfImport.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>
#include <string>

#include "APIErrors.h"
#include "APIOperations.h"
#include "APIReport.h"
#include "foundation/ErrorAlert.h"
#include "foundation/Localization.h"
#include "foundation/Tolerances.h"
#include "import/PointsThereAlready.h"
#include "import/dxf/DxfReaderParts.h"
#include "params/AppData.h"
#include "params/ElementTag.h"
#include "params/ProjectOffset.h"
#include "terrain/ElementAccess.h"
#include "terrain/LayerHelpers.h"

namespace {

constexpr UInt16 kUndoExternalCommand = 2;
constexpr Int32 kTextEndsEarly = 273;  // general texts
constexpr Int32 kTextDamagedLines = 275;
constexpr Int32 kTextDamagedEntities = 276;
constexpr UInt16 kTextEntitiesLeftOut = 274;
constexpr UInt16 kTextCrossingSegmentsLeftOut = 282;

}  // namespace

DXFFileCls::DXFFileCls()
    : constraintPen(0),
      constraintLineType(0),
      minSegmentLength(0.1),
      unitFactor(1000.0),
      unitIsMillimetre(true),
      groupEntities(false),
      groupCounter(0),
      otherNormalsSkipped(0),
      meshesSkipped(0),
      binaryFile(false),
      endedEarly(false),
      earlyEnd(ReaderText::None),
      endLine(0),
      textEncoding(TQ_Enc_Ansi),
      indexes(std::make_unique<DxfIndexes>())
{
    kind = 2;
}

// Defined here because unique_ptr<DxfIndexes> needs the complete type to delete it, and the header
// only declares that type forward.
DXFFileCls::~DXFFileCls() = default;

// Metres per DXF unit: the default of 1000 millimetres gives 1000 * 0.001 = 1.0, and 12 inches
// would give 12 * 0.0254 = 0.3048.
double DXFFileCls::Scale() const
{
    return unitFactor * (unitIsMillimetre ? 0.001 : 0.0254);
}

// Frees a buffer loaded earlier. The new bytes are only viewed, so a caller passing its own has to
// keep them alive as long as the reader is used.
void DXFFileCls::SetBytes(const char* newBytes, size_t newSize)
{
    owned.reset();
    pairs.View(newBytes, newSize);
    fileSize = pairs.Size();
}

bool DXFFileCls::LoadBytes()
{
    UInt64 total = 0;
    if (GetFileSize(file, total) != 0 || SeekFile(file, 0) != 0) return false;
    if (total > kMaxSurveyFileBytes) return false;
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[size_t(total) + 1]);
    if (buffer == nullptr) return false;
    UInt64 read = 0;
    const Int32 code = ReadFileBytes(file, buffer.get(), total, read);
    // An error code is forgiven when all the bytes asked for have arrived; a short read without an
    // error is kept at the length really read.
    if (code != 0 && read < total) return false;
    // SetBytes comes before the move because it empties owned: the other order would free the
    // buffer just being viewed. Moving the unique_ptr leaves the address unchanged.
    SetBytes(buffer.get(), size_t(read));
    owned = std::move(buffer);
    return true;
}

bool DXFFileCls::PassOverDamage()
{
    DamagedLines damage;
    damage.from = pairs.LineAt(pairs.PairStart());
    damage.resumed = pairs.SkipToNextEntity();
    // The reading may go on a line before the one found damaged: that line
    // is told all the same.
    damage.to =
        std::max(damage.from, damage.resumed ? pairs.LineAt(pairs.Offset()) - 1 : pairs.LastLine());
    damagedLines.push_back(damage);
    return damage.resumed;
}

bool DXFFileCls::NextSectionPair()
{
    if (!pairs.ReadPair()) return false;
    if (!pairs.damaged) return true;
    // The search goes on at the next mark, as the entity pass does, and the
    // damage is told with the entities'.
    return PassOverDamage() && pairs.ReadPair();
}

bool DXFFileCls::FindSection(const char* name)
{
    pairs.Rewind();
    // The search runs once on opening and again before the entities are read; without this, damage
    // met by the first run would be told twice.
    damagedLines.clear();
    // Only pairs with code 0 open sections, so that a text holding
    // "SECTION" does not. Each turn looks at the current pair, so that a
    // mark the search went on at after damage is not passed.
    bool more = NextSectionPair();
    while (more) {
        if (pairs.code != 0 || pairs.value != "SECTION") {
            more = NextSectionPair();
            continue;
        }
        // SECTION is followed by a pair with code 2 that names it. Any other pair goes back to the
        // loop as the current one, since it may itself be a mark.
        if (!NextSectionPair()) return false;
        if (pairs.code != 2) continue;
        if (pairs.value == name) return true;
        if (pairs.value != "HEADER") {
            more = NextSectionPair();
            continue;
        }
        // The header tells how texts are written.
        while ((more = NextSectionPair()) && pairs.code != 0) {
            // A header variable takes two pairs: code 9 gives its name, the next pair its value. A
            // code 0 in the value's place ends the header and stays the current pair for the outer
            // loop.
            if (pairs.code != 9) continue;
            const std::string_view variable = pairs.value;
            if (!(more = NextSectionPair()) || pairs.code == 0) break;
            if (variable == "$ACADVER") {
                // AC1021 gives 1021 and switches to UTF-8; AC1015 gives 1015 and leaves the code
                // page to decide. UTF-8 wins in either order: a later $DWGCODEPAGE is not looked
                // at, an earlier one is overwritten.
                if (pairs.value.size() >= 6 && pairs.value.substr(0, 2) == "AC" &&
                    ParseDxfInteger(pairs.value.substr(2)) >= 1021)
                    textEncoding = TQ_Enc_Utf8;
            } else if (variable == "$DWGCODEPAGE" && textEncoding != TQ_Enc_Utf8) {
                std::string page(pairs.value);
                for (char& c : page) c = char(std::toupper(static_cast<unsigned char>(c)));
                textEncoding = page == "ANSI_1252" ? TQ_Enc_Windows1252 : TQ_Enc_Ansi;
            }
        }
    }
    return false;
}

bool OpenDxfFile(DXFFileCls& reader, Int32& resultCode)
{
    resultCode = kDxfReadOk;
    SurveyFileHolder* holder = OpenFileObject(reader.path);
    reader.file = AsByteSource(holder);
    const bool loaded = holder != nullptr && OpenFile(holder, 0) == 0 && reader.LoadBytes();
    ReleaseFileObject(holder);
    reader.file = nullptr;
    // A file that cannot be read is told, not passed over in silence.
    if (!loaded) {
        ReportPlace(reader.path, PlaceUnit::Line, 0, ReaderTextOf(ReaderText::DxfCannotRead));
        resultCode = kDxfFileUnreadable;
        return false;
    }
    return OpenDxfBytes(reader, resultCode);
}

// Each refusal reports its reason and sets the result code. Wide text is tested before the section
// search, which would otherwise only say that ENTITIES is lacking. No host layer is touched yet,
// so a refused file leaves the project as it was.
bool OpenDxfBytes(DXFFileCls& reader, Int32& resultCode)
{
    resultCode = kDxfReadOk;
    if (reader.IsBinary()) {
        ReportPlace(reader.path, PlaceUnit::Line, 0, ReaderTextOf(ReaderText::DxfBinary));
        resultCode = kDxfFileUnreadable;
        return false;
    }
    // Wide text holds no pair the reader can see.
    if (const std::string_view bytes = reader.Bytes();
        const char* wide = WideTextName(bytes.data(), bytes.size())) {
        ReportPlace(reader.path, PlaceUnit::Line, 0, WideTextRefusal(wide));
        resultCode = kDxfFileUnreadable;
        return false;
    }
    if (!reader.FindSection("ENTITIES")) {
        // Damage that runs to the end may have hidden the section.
        const bool damagedToTheEnd =
            !reader.damagedLines.empty() && !reader.damagedLines.back().resumed;
        if (damagedToTheEnd)
            ReportPlace(reader.path, PlaceUnit::Line, reader.damagedLines.back().from,
                        ReaderTextOf(ReaderText::DxfDamagedToEnd));
        else
            ReportPlace(reader.path, PlaceUnit::Line, 0, ReaderTextOf(ReaderText::DxfNoEntities));
        resultCode = kDxfFileUnreadable;
        return false;
    }
    // Goes on from where FindSection stopped, at the pair naming ENTITIES, so nothing may read
    // pairs in between.
    reader.CollectLayers();
    if (reader.layers.Count() == 0) {
        ReportPlace(reader.path, PlaceUnit::Line, 0, ReaderTextOf(ReaderText::DxfNoLayer));
        resultCode = kDxfNoLayerNamed;
        return false;
    }
    return true;
}

// Expects a reader that OpenDxfBytes accepted, with the layers' selected flags set. Entities left
// out, damage and an early end are reported but still count as success; only a missing host layer
// or section gives false.
bool ReadDxfLayers(DXFFileCls& reader, Int32& resultCode)
{
    resultCode = kDxfReadOk;
    if (!reader.CreateHostLayers()) {
        resultCode = kDxfHostLayerFailed;
        return false;
    }
    // CollectLayers has moved the reader on through the entities, so the section is searched anew
    // from the start.
    if (!reader.FindSection("ENTITIES")) {
        resultCode = kDxfFileUnreadable;
        return false;
    }
    reader.ReadEntities();
    reader.DropPointsOnVertices();
    ReportLeftOut(reader.path, PlaceUnit::Line, reader.leftOutEntities);
    ShowLeftOutCount(kTextEntitiesLeftOut, reader.leftOutEntities.total);
    if (!reader.damagedLines.empty()) {
        Int64 passed = 0;
        for (const DXFFileCls::DamagedLines& damage : reader.damagedLines) {
            passed += damage.to - damage.from + 1;
            ReportPlace(reader.path, PlaceUnit::Line, damage.from,
                        ReaderTextOf(damage.resumed ? ReaderText::DxfDamagedResumed
                                                    : ReaderText::DxfDamagedNotResumed,
                                     {std::to_string(damage.to)}));
        }
        ReportLeftOut(reader.path, PlaceUnit::Line, reader.damagedEntities);
        const TQ_String entities = ConcatStrings(
            LoadLocalizedString(UInt16(TQ_StrGeneral + gLanguageIndex), kTextDamagedEntities),
            ConcatAnsiString(" ", FormatLong(Int32(reader.damagedEntities.total))));
        ShowLeftOutCount(kTextDamagedLines, passed, entities);
    }
    if (reader.crossingSegments > 0) {
        ReportPlace(reader.path, PlaceUnit::Line, 0,
                    ReaderTextOf(ReaderText::DxfCrossingSegments,
                                 {std::to_string(reader.crossingSegments)}));
        ShowLeftOutCount(kTextCrossingSegmentsLeftOut, reader.crossingSegments);
    }
    if (reader.endedEarly) {
        ReportPlace(reader.path, PlaceUnit::Line, reader.endLine, ReaderTextOf(reader.earlyEnd));
        ShowAlert(TQ_AlertWarning, TQ_String(""),
                  LoadLocalizedString(UInt16(TQ_StrGeneral + gLanguageIndex), kTextEndsEarly),
                  TQ_String(""));
    }
    reader.areaXMin = reader.xMin;
    reader.areaYMin = reader.yMin;
    reader.areaXMax = reader.xMax;
    reader.areaYMax = reader.yMax;
    return true;
}

namespace {

// Takes file coordinates, before the project offset is subtracted, because the area comes from the
// box of the file. Points on the border are inside.
bool InsideArea(const DXFFileCls& reader, double x, double y)
{
    return reader.areaXMin <= x && x <= reader.areaXMax && reader.areaYMin <= y &&
           y <= reader.areaYMax;
}

Int32 HostLayerOf(const DXFFileCls& reader, Int32 layerIndex)
{
    return layerIndex >= 0 && layerIndex < reader.layers.Count()
               ? reader.layers[layerIndex].hostLayer
               : 1;
}

// The GUIDs of what the creation made, for the groups; null: not asked.
GS::Array<API_Guid>* gCreatedGuids = nullptr;
Int32 gCreatedCount = 0;
// The survey points the project held before the creation, and how many of
// the points made stand on one of them.
const SurveyPointsThere* gPointsThere = nullptr;
Int32 gPointsMade = 0;
Int32 gPointsThereAlready = 0;

// Creates the element, counts it, keeps its GUID when asked and lets the
// element observer follow it; false when the host refused it.
bool CreateImported(API_Element& element)
{
    if (CreateElementAndSelect(&element, nullptr, false) != NoError) return false;
    ++gCreatedCount;
    if (gCreatedGuids != nullptr) gCreatedGuids->Push(element.header.guid);
    RegisterCreatedElement(element);
    return true;
}

}  // namespace

// Returns true for a point outside the limited area as well: it is skipped, and only a refusal by
// the host or a failed tag stops the import. The hotspot passed in is a template, copied so that
// each point starts from the same defaults.
bool DXFFileCls::CreatePointElement(const DXFFilePoint& point, Int32 hostLayer,
                                    API_Element& hotspot)
{
    if (limitedImport && !InsideArea(*this, point.x, point.y)) return true;
    API_Element element = hotspot;
    element.header.layer = hostLayer;
    element.hotspot.position = {point.x - gProjectOffsetX, point.y - gProjectOffsetY};
    if (!CreateImported(element)) return false;
    ++gPointsMade;
    if (gPointsThere != nullptr &&
        gPointsThere->Holds(element.hotspot.position.x, element.hotspot.position.y))
        ++gPointsThereAlready;
    ElementTag tag;
    tag.Clear();
    tag.number = pointSettings.counter;
    // The height travels in the tag; the hotspot's own height stays at the 0.0 of the template.
    tag.value = point.z;
    tag.joinNumber = true;
    if (!tag.Write(TagKind::TerrainPoint, element)) return false;
    // The number moves on only once a point is made and tagged, so skipped points leave no gaps.
    // It wraps: kPointNumberModulus - 1 is followed by 0.
    pointSettings.counter = (pointSettings.counter + 1) % kPointNumberModulus;
    return true;
}

// With a limited area both ends must lie inside; a segment crossing the border is left out whole,
// not clipped, and that counts as success. The tag is written with cleared values, its kind
// marking the element as a constraint line.
bool DXFFileCls::CreateLineElement(const DXFFileConstraint& segment, Int32 hostLayer,
                                   API_Element& line)
{
    if (limitedImport &&
        (!InsideArea(*this, segment.x1, segment.y1) || !InsideArea(*this, segment.x2, segment.y2)))
        return true;
    API_Element element = line;
    element.header.layer = hostLayer;
    element.line.begin = {segment.x1 - gProjectOffsetX, segment.y1 - gProjectOffsetY};
    element.line.end = {segment.x2 - gProjectOffsetX, segment.y2 - gProjectOffsetY};
    if (!CreateImported(element)) return false;
    ElementTag tag;
    tag.Clear();
    return tag.Write(TagKind::ConstraintLine, element);
}

// Group numbers run from 0 to groupCounter, hence one slot more than the counter: a counter of 3
// gives slots 0 to 3. Slot 0 holds what belongs to no group; its elements are created but not
// grouped in the host.
bool DXFFileCls::CreateGroupedElements(API_Element& hotspot, API_Element& line)
{
    // Each group's elements in one pass over the lists, in list order.
    const size_t groups = size_t(std::max(groupCounter, 0)) + 1;
    std::vector<std::vector<Int32>> points(groups), segments(groups);
    for (Int32 i = 0; i < vertexPoints.Count(); ++i) {
        const Int32 g = vertexPoints[i].group;
        if (g >= 0 && size_t(g) < groups) points[size_t(g)].push_back(i);
    }
    for (Int32 i = 0; i < constraints.Count(); ++i) {
        const Int32 g = constraints[i].group;
        if (g >= 0 && size_t(g) < groups) segments[size_t(g)].push_back(i);
    }
    GS::Array<API_Guid> created;
    for (size_t g = 0; g < groups; ++g) {
        if (points[g].empty()) continue;
        created.Clear();
        // From here CreateImported pushes each new GUID into created. The pointer goes back to
        // null before the function can return, since created is local.
        gCreatedGuids = &created;
        bool success = true;
        for (Int32 i : points[g]) {
            const DXFFilePoint& point = vertexPoints[i];
            if (!(success =
                      CreatePointElement(point, HostLayerOf(*this, point.layerIndex), hotspot)))
                break;
        }
        for (size_t k = 0; success && k < segments[g].size(); ++k) {
            const DXFFileConstraint& segment = constraints[segments[g][k]];
            success = CreateLineElement(segment, HostLayerOf(*this, segment.layerIndex), line);
        }
        gCreatedGuids = nullptr;
        if (!success) return false;
        // A limited area may have excluded the whole group, which leaves nothing to group.
        if (g > 0 && !created.IsEmpty() && HostElementTool(created, APITool_Group) != NoError)
            return false;
    }
    return true;
}

// Works from the lists ReadDxfLayers filled. Survey points come first, then the vertex points and
// segments, or these group by group; the point numbers run on through both kinds.
bool CreateDxfElements(DXFFileCls& reader)
{
    API_Element hotspot;
    API_Element line;
    if (!StoryHotspotLineDefaults(hotspot, line)) return false;
    hotspot.header.guid = API_Guid{};
    line.header.guid = API_Guid{};
    hotspot.hotspot.pen = reader.pointSettings.pen;
    hotspot.header.layer = reader.pointSettings.layer;
    hotspot.hotspot.height = 0.0;
    line.line.pen = reader.constraintPen;
    line.line.lineType = reader.constraintLineType;

    bool switchedSuspension = false;
    // The host call switches the suspension over, so it is made only when groups are not suspended
    // yet, and the same call near the end puts it back. A state the host cannot tell counts as not
    // suspended.
    if (reader.groupEntities) {
        bool suspended = false;
        if (HostEnvironment(APIEnv_IsSuspendGroupOn, &suspended) != NoError) suspended = false;
        if (!suspended) {
            if (HostElementTool(GS::Array<API_Guid>(), APITool_SuspendGroups) != NoError)
                return false;
            switchedSuspension = true;
        }
    }

    const Int32 firstNumber = reader.pointSettings.counter;
    const UInt64 total = UInt64(reader.surveyPoints.Count()) + UInt64(reader.vertexPoints.Count()) +
                         UInt64(reader.constraints.Count());
    // Built before the first element is created, so that the import's own points are not counted
    // as already there.
    const SurveyPointsThere there;
    gPointsThere = &there;
    gPointsMade = gPointsThereAlready = 0;
    gOwnElementCreation = true;
    gCreatedCount = 0;
    bool success = true;
    const GS::UniString undoName =
        LoadLocalizedString(UInt16(TQ_StrUndoNames + gLanguageIndex), kUndoExternalCommand)
            .ToUniString();
    // success is shared by reference: each loop tests it, so the first failure stops the rest, and
    // the steps after the command go by it too.
    HostUndoableCommand(undoName, [&]() -> GSErrCode {
        dxf::Progress progress(total);
        UInt64 done = 0;
        for (Int32 i = 0; success && i < reader.surveyPoints.Count(); ++i) {
            progress.At(++done);
            const DXFFilePoint& point = reader.surveyPoints[i];
            // Dropped survey points stay in the list with group -1, so they have to be passed over
            // here.
            if (point.group != 0) continue;
            success =
                reader.CreatePointElement(point, HostLayerOf(reader, point.layerIndex), hotspot);
        }
        if (success && reader.groupEntities) {
            success = reader.CreateGroupedElements(hotspot, line);
        } else if (success) {
            for (Int32 i = 0; success && i < reader.vertexPoints.Count(); ++i) {
                progress.At(++done);
                const DXFFilePoint& point = reader.vertexPoints[i];
                success = reader.CreatePointElement(point, HostLayerOf(reader, point.layerIndex),
                                                    hotspot);
            }
            for (Int32 i = 0; success && i < reader.constraints.Count(); ++i) {
                progress.At(++done);
                const DXFFileConstraint& segment = reader.constraints[i];
                success = reader.CreateLineElement(segment, HostLayerOf(reader, segment.layerIndex),
                                                   line);
            }
        }
        // A half-made import is undone as a whole.
        return success ? NoError : kErrNotDone;
    });
    // The object pointed to is local to this function, so the global must not outlive the call.
    gPointsThere = nullptr;
    if (!success) {
        // The numbers given to undone elements become free again: if the import began at 100 and
        // failed after five points, the counter returns to 100.
        gCreatedCount = 0;
        reader.pointSettings.counter = firstNumber;
    }
    // The flag stays set only when elements were made. A failure has already brought the count to
    // 0, so this step must follow the reset above.
    if (gCreatedCount == 0) gOwnElementCreation = false;
    if (success) TellPointsThereAlready(gPointsThereAlready, gPointsMade);

    if (switchedSuspension) HostElementTool(GS::Array<API_Guid>(), APITool_SuspendGroups);
    // The settings go back to the shared data after a failure too; the counter then holds its
    // starting value again.
    if (gAppData != nullptr) {
        PointSettings& settings = gAppData->pointSettings;
        settings.pen = reader.pointSettings.pen;
        if (settings.name.Compare(reader.pointSettings.name) != 0)
            settings.name = reader.pointSettings.name;
        settings.counter = reader.pointSettings.counter;
        gAppData->constraintSettings.pen = reader.constraintPen;
        gAppData->constraintSettings.lineType = reader.constraintLineType;
    }
    HostAutomate(APIDo_Zoom);
    return success;
}
