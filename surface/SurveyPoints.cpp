/*
 * Places, edits and keeps in order the hotspots that carry a terrain-point tag. Placing runs the
 * settings dialog once, then creates a tagged hotspot for an accepted click, in an undo step of
 * its own, until the input ends. Editing shows the first selected point in the same dialog and
 * carries the changed fields to the selection. A notification handler answers the user's own
 * copies, moves and deletions by renumbering, putting back, dragging line ends along or deleting
 * lines. These paths share the stored default settings, whose counter numbers the next point, and
 * a mark that tells the tool's own creations from the user's.
 */
#include "surface/SurveyPoints.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "APIAddon.h"
#include "APIErrors.h"
#include "APIInput.h"
#include "APIOperations.h"
#include "GSArray.h"
#include "dialogs/settings/PointSettingsDialog.h"
#include "foundation/ErrorAlert.h"
#include "foundation/Input.h"
#include "foundation/LibPartLookup.h"
#include "foundation/Localization.h"
#include "foundation/Tolerances.h"
#include "params/AppData.h"
#include "params/ElementTag.h"
#include "surface/ConstraintLines.h"
#include "terrain/ElementAccess.h"
#include "terrain/ElementCollection.h"
#include "terrain/ElementOutline.h"

namespace {

constexpr Int32 kHotspotNeig = 50;
constexpr Int32 kPromptPointPosition = 7;

GS::UniString UndoName()
{
    return LoadLocalizedString(UInt16(TQ_StrUndoNames + gLanguageIndex), 2).ToUniString();
}

// The floor plan as the current database while the 3D window is in front,
// for as long as this lives.
class FloorPlanDatabase {
public:
    // In the floor plan nothing is switched and Failed() stays false; a switch is tried only from
    // the 3D window.
    FloorPlanDatabase() : wanted(IsCurrentWindow3D())
    {
        switched = wanted && MakeDatabaseCurrent(APIWind_FloorPlan) == NoError;
    }
    ~FloorPlanDatabase()
    {
        // Goes back only after a switch that worked, so an object made in the floor plan never
        // sends the caller to the 3D model.
        if (switched) MakeDatabaseCurrent(APIWind_3DModel);
    }
    // A copy would switch back a second time, the first while the other object still needs the
    // floor plan.
    FloorPlanDatabase(const FloorPlanDatabase&) = delete;
    FloorPlanDatabase& operator=(const FloorPlanDatabase&) = delete;
    bool Failed() const { return wanted && !switched; }

private:
    bool wanted;
    bool switched = false;
};

// Orders guids by their raw bytes. The order means nothing in itself, but SortGuids and SortedHas
// must use the same one for the binary search to work.
bool GuidLess(const API_Guid& a, const API_Guid& b)
{
    return std::memcmp(&a, &b, sizeof a) < 0;
}

// Binary search: the list must have gone through SortGuids first. An empty list is answered at
// once because it has no first element to point at.
bool SortedHas(const TQ_List<API_Guid>& sorted, const API_Guid& guid)
{
    if (sorted.Count() == 0) return false;
    const API_Guid* first = &sorted[0];
    const API_Guid* last = first + sorted.Count();
    const API_Guid* at = std::lower_bound(first, last, guid, GuidLess);
    // lower_bound stops at the first guid not less than the wanted one, which can be another guid
    // or the end, so both are tested.
    return at != last && *at == guid;
}

void SortGuids(TQ_List<API_Guid>& guids)
{
    if (guids.Count() > 1) std::sort(&guids[0], &guids[0] + guids.Count(), GuidLess);
}

// Moves the later items down one place and drops the last, so the order is kept: [a, b, c] without
// index 1 becomes [a, c]. The index must lie in the list, as the size falls by one whatever is
// passed.
template <typename T>
void RemoveAt(TQ_List<T>& list, Int32 index)
{
    for (Int32 i = index; i + 1 < list.Count(); ++i) list[i] = list[i + 1];
    list.Resize(list.Count() - 1, true);
}

// The host's answer is dropped, so a caller that deletes one by one goes on with the next element
// either way.
void DeleteOne(const API_Guid& guid)
{
    GS::Array<API_Guid> one;
    one.Push(guid);
    HostDeleteElements(one);
}

// True when the dialog was left without confirming.
bool RunPointDialog(PointToolData& tool)
{
    PointDialogData dialog;
    const bool confirmed = RunPointSettingsDialog(dialog, &tool.settings);
    if (confirmed) TakeChangeFlags(tool.changeFlags, dialog.changed);
    return !confirmed && dialog.header.resultFlag == 0;
}

// A survey point already stands at the click's place in plan: a second one
// there would give the terrain two heights at one place.
bool SurveyPointAt(const API_Coord3D& point)
{
    GS::Array<API_Guid> hotspots;
    if (HostGetElementList(API_HotspotID, &hotspots) != NoError) return false;
    for (UInt32 i = 0; i < hotspots.GetSize(); ++i) {
        API_Element element;
        std::memset(&element, 0, sizeof element);
        element.header.guid = hotspots[i];
        if (HostGetElement(&element) != NoError) continue;
        // The position is compared before the tag is read, so tags are read just for hotspots at
        // the click's place. Height plays no part.
        if (std::fabs(element.hotspot.position.x - point.x) >= kCoincide ||
            std::fabs(element.hotspot.position.y - point.y) >= kCoincide)
            continue;
        ElementTag tag;
        if (HasElementTag(tag, TagKind::TerrainPoint, element, true)) return true;
    }
    return false;
}

// One accepted click; false when the input ended (result 12 on an error).
bool AskPointPosition(PointToolData& tool, Int32& result)
{
    // Stays 0 on a cancel, which lets the caller tell a finished input from a failed one.
    result = 0;
    if (gSurveyInputReadout.prepare != nullptr) gSurveyInputReadout.prepare();
    const TQ_String prompt =
        LoadLocalizedString(UInt16(TQ_StrPrompts + gLanguageIndex), kPromptPointPosition);
    for (;;) {
        API_Coord3D point{};
        API_Neig neig{};
        GSErrCode err = NoError;
        // The lambda reports NoError whatever the input gave; the outcome travels in err and is
        // judged after the command has ended.
        HostUndoableCommand(UndoName(), [&]() -> GSErrCode {
            err = GetPointWithPrompt(point, neig, prompt, nullptr, nullptr, nullptr, nullptr,
                                     TQ_NoSnapFilter, gSurveyInputReadout.feedback, nullptr, true);
            return NoError;
        });
        // Called before the outcome is looked at, so a cancelled or failed input resets the
        // readout too.
        if (gSurveyInputReadout.reset != nullptr) gSurveyInputReadout.reset();
        if (err != NoError) {
            if (err != APIERR_CANCEL) result = TQ_ErrPointInput;
            return false;
        }
        tool.lastX = point.x;
        tool.lastY = point.y;
        tool.lastZ = point.z;
        bool taken = false;
        // When the click hit a hotspot, that element is asked first. If it is a survey point, the
        // walk over the hotspots in SurveyPointAt is saved.
        if (neig.kind == kHotspotNeig) {
            API_Element element;
            ElementTag tag;
            taken = GetElementAtNeig(neig, element, nullptr) == NoError &&
                    HasElementTag(tag, TagKind::TerrainPoint, element, true);
        }
        if (!taken && !SurveyPointAt(point)) return true;
        // A refused click alerts and asks again within this call, so the caller's loop sees
        // accepted places only.
        ShowErrorAlert(TQ_ErrPointExists);
    }
}

// Creates the hotspot at the last accepted click, writes the settings into its tag and then
// advances the stored counter. A failed step returns before the counter moves, so no number is
// used up. PlacePointsLoop calls it inside an undoable command.
bool PlaceOnePoint(PointToolData& tool)
{
    API_Element hotspot;
    std::memset(&hotspot, 0, sizeof hotspot);
    hotspot.header.type = API_HotspotID;
    // The host's defaults fill the record first; the fields set below then replace them. In the
    // other order the defaults would win.
    if (HostGetElementDefaults(&hotspot, nullptr) != NoError) return false;
    hotspot.header.layer = tool.settings.layer;
    hotspot.header.story = Int16(GetCurrentStoryIndex());
    hotspot.hotspot.pen = tool.settings.pen;
    // The hotspot itself stays at height 0; the point's elevation is kept as the tag's value.
    hotspot.hotspot.height = 0.0;
    hotspot.hotspot.position = {tool.lastX, tool.lastY};
    if (CreateElementAndSelect(&hotspot, nullptr, false) != NoError) return false;
    RegisterCreatedElement(hotspot);
    ElementTag tag;
    tag.Clear();
    tag.name = tool.settings.name;
    tag.number = tool.settings.counter;
    tag.value = tool.settings.value;
    tag.joinNumber = true;
    tag.comment = tool.settings.text;
    if (!tag.Write(TagKind::TerrainPoint, hotspot)) return false;
    // The remainder brings the counter back to 0 after kPointNumberModulus - 1.
    tool.settings.counter = (tool.settings.counter + 1) % kPointNumberModulus;
    // PlacePointsLoop reloads the tool from these defaults before the next point, so the new
    // counter has to be stored here to reach it.
    gAppData->pointSettings = tool.settings;
    return true;
}

// Pen and layer come from the element, the other four fields from its tag. The tag is read first,
// so a hotspot without one leaves the settings as they were.
bool LoadPointFromElement(PointToolData& tool, const API_Element& point)
{
    ElementTag tag;
    if (!tag.ReadFields(TagKind::TerrainPoint, point, true)) return false;
    tool.settings.layer = point.header.layer;
    tool.settings.pen = point.hotspot.pen;
    tool.settings.value = tag.value;
    tool.settings.counter = tag.number;
    tool.settings.name = tag.name;
    tool.settings.text = tag.comment;
    return true;
}

// Pen and layer go through a masked host change, the other fields through the tag, which is read,
// altered and written back so that unflagged fields keep the point's own values. The first failure
// ends the loop with the earlier points already changed. Needs an open undoable command.
bool ApplyPointChanges(PointToolData& tool, TQ_List<API_Element>& selected)
{
    const unsigned char* flags = tool.changeFlags;
    bool any = false;
    // Six flags: pen, layer, name, counter, text and value. A new field has to be counted here, or
    // a change to it alone would pass for no change.
    for (int i = 0; i < 6; ++i) any = any || flags[i] != 0;
    if (!any) return true;
    HostDeselectAll();
    API_Element mask;
    std::memset(&mask, 0, sizeof mask);
    // Bytes of 0xff mark a field for the host to change; a field left at 0 in the mask keeps the
    // element's value.
    if (flags[PointSettings::kPen]) std::memset(&mask.hotspot.pen, 0xff, sizeof mask.hotspot.pen);
    if (flags[PointSettings::kLayer])
        std::memset(&mask.header.layer, 0xff, sizeof mask.header.layer);
    const bool tagChanged = flags[PointSettings::kName] || flags[PointSettings::kCounter] ||
                            flags[PointSettings::kText] || flags[PointSettings::kValue];
    for (Int32 i = 0; i < selected.Count(); ++i) {
        API_Element point = selected[i];
        // Set without looking at the flags, since the mask decides whether the host takes them.
        point.header.layer = tool.settings.layer;
        point.hotspot.pen = tool.settings.pen;
        if (tagChanged) {
            ElementTag tag;
            if (!tag.ReadFields(TagKind::TerrainPoint, point, true)) return false;
            tag.joinNumber = true;
            if (flags[PointSettings::kValue]) tag.value = tool.settings.value;
            if (flags[PointSettings::kCounter]) tag.number = tool.settings.counter;
            if (flags[PointSettings::kName]) tag.name = tool.settings.name;
            if (flags[PointSettings::kText]) tag.comment = tool.settings.text;
            if (!tag.Write(TagKind::TerrainPoint, point)) return false;
        }
        GS::Array<API_Guid> one;
        one.Push(point.header.guid);
        if (HostChangeElementParameters(one, &point, nullptr, &mask) != NoError) return false;
    }
    return true;
}

bool ReadElement(const API_Guid& guid, API_Element& element)
{
    return GetElementByGuid(element, guid) == NoError;
}

// Copies and new points get the next default numbers. A new point on a
// point that was there before, or on a new point kept before it, goes.
bool RenumberNewPoints(TQ_List<API_Elem_Head>* heads)
{
    if (heads == nullptr || heads->Count() == 0) return true;
    // Held to the end of the function, so the reads, deletions and tag writes work on the floor
    // plan even when the user copied in the 3D window.
    FloorPlanDatabase floorPlan;
    if (floorPlan.Failed()) return false;
    TQ_List<API_Element> all;
    if (!CollectTaggedElements(TagKind::TerrainPoint, API_HotspotID, false, all)) return false;

    TQ_List<API_Element> fresh;
    TQ_List<API_Guid> freshGuids;
    for (Int32 i = 0; i < heads->Count(); ++i) {
        const API_Guid guid = (*heads)[i].guid;
        // A point that is not editable gets no number and is not deleted here. As it stays out of
        // freshGuids, it counts below as a point that was there before.
        if (!HostFilterElement(guid, API_Filter_Editable)) continue;
        API_Element element;
        ElementTag tag;
        if (!ReadElement(guid, element) || element.header.type != API_HotspotID ||
            !tag.Read(TagKind::TerrainPoint, element))
            continue;
        fresh.Insert(element, -1);
        freshGuids.Insert(guid, -1);
    }
    SortGuids(freshGuids);
    // The collected points can already include the new ones. Those are left out of the index, or a
    // new point would be found on itself and deleted.
    SurveyPointIndex existing;
    for (Int32 i = 0; i < all.Count(); ++i)
        if (!SortedHas(freshGuids, all[i].header.guid)) existing.Add(all[i].hotspot.position);
    existing.Finish();

    TQ_List<API_Coord> kept;
    // A reference, so the counter advances in the stored defaults themselves: with 7 stored, two
    // copies get 7 and 8 and leave 9.
    PointSettings& defaults = gAppData->pointSettings;
    for (Int32 i = 0; i < fresh.Count(); ++i) {
        const API_Element& point = fresh[i];
        ElementTag tag;
        if (!tag.ReadFields(TagKind::TerrainPoint, point, false)) continue;
        const API_Coord at = point.hotspot.position;
        bool onKept = false;
        // Compared in the order of the batch: of several copies on one free place the first stays
        // and the later ones go.
        for (Int32 k = 0; k < kept.Count() && !onKept; ++k)
            onKept = PointsCoincide(kept[k], at, kCoincide);
        if (onKept || existing.Contains(at)) {
            DeleteOne(point.header.guid);
            continue;
        }
        RegisterCreatedElement(point);
        // The elevation is the one part of the old tag that outlives Clear; name, number and text
        // come from the defaults.
        const double value = tag.value;
        tag.Clear();
        tag.name = defaults.name;
        tag.number = defaults.counter;
        tag.value = value;
        tag.joinNumber = true;
        tag.comment = defaults.text;
        if (!tag.Write(TagKind::TerrainPoint, point)) return false;
        defaults.counter = (defaults.counter + 1) % kPointNumberModulus;
        kept.Insert(at, -1);
    }
    return true;
}

// The place around a point where another coincides with it.
API_Box3D Around(const API_Coord& at)
{
    return API_Box3D{at.x - kCoincide, at.y - kCoincide, 0.0,
                     at.x + kCoincide, at.y + kCoincide, 0.0};
}

// Hashes a guid by folding its two 64-bit halves into one. The multiplication keeps two equal
// halves from cancelling to 0 in the XOR, and memcpy reads the bytes without asking for an
// alignment. The guid must be at least 16 bytes long.
struct GuidKey {
    size_t operator()(const API_Guid& guid) const
    {
        UInt64 half[2];
        std::memcpy(half, &guid, sizeof half);
        return size_t(half[0] ^ (half[1] * 0x9e3779b97f4a7c15ull));
    }
};

// A moved point put back where it was, as the checks after it see it.
struct PointPlace {
    API_Guid guid;
    // The place it went back to, not the one it was dragged to.
    API_Coord position;
};

// Works in two passes. First, moved points that landed on another point go back to their old
// place. Then constraint line ends that sat on the old place of a remaining moved point are set to
// its new one. The order matters: a line must not follow a point that goes back.
bool FollowMovedPoints(TQ_List<API_Elem_Head>* heads, TQ_List<API_Element>* before)
{
    if (heads == nullptr || heads->Count() == 0) return true;
    FloorPlanDatabase floorPlan;
    if (floorPlan.Failed()) return false;

    TQ_List<API_Element> moved;
    TQ_List<API_Element> old;
    for (Int32 i = 0; i < heads->Count(); ++i) {
        API_Element element;
        ElementTag tag;
        if (!ReadElement((*heads)[i].guid, element) || element.header.type != API_HotspotID ||
            !tag.Read(TagKind::TerrainPoint, element))
            continue;
        API_Element previous;
        std::memset(&previous, 0, sizeof previous);
        // before runs parallel to heads, so the partner is taken by i and not by the place in
        // moved, which leaves out skipped elements. Without a partner the record stays zeroed, and
        // the line search below passes it over by its type.
        if (before != nullptr && i < before->Count()) previous = (*before)[i];
        moved.Insert(element, -1);
        old.Insert(previous, -1);
    }

    // Only the points and lines near a moved point are read: a drag costs
    // what it touches, however large the survey.
    std::vector<PointPlace> putBack;
    // i advances past a point that stays and returns to 0 after a put-back, since that point may
    // now lie under one already passed. Say P moves from 5 to 8, and Q from 8 to 9, where R
    // stands: P passes, Q goes back to 8, and the restart puts P back to 5. It ends because a
    // put-back shortens moved.
    for (Int32 i = 0; i < moved.Count();) {
        const API_Coord at = moved[i].hotspot.position;
        bool hit = false;
        ForEachTaggedElementIn(TagKind::TerrainPoint, API_HotspotID, Around(at), false,
                               [&](const API_Element& point) {
                                   if (hit || point.header.guid == moved[i].header.guid) return;
                                   API_Coord position = point.hotspot.position;
                                   // For a point already put back the recorded place counts,
                                   // whatever position the search delivers.
                                   for (const PointPlace& back : putBack)
                                       if (back.guid == point.header.guid) position = back.position;
                                   hit = PointsCoincide(position, at, kCoincide);
                               });
        // A point put back where this one is.
        for (const PointPlace& back : putBack)
            hit = hit || (!(back.guid == moved[i].header.guid) &&
                          PointsCoincide(back.position, at, kCoincide));
        if (!hit) {
            ++i;
            continue;
        }
        API_Element back = moved[i];
        back.hotspot.position = old[i].hotspot.position;
        API_Element mask;
        std::memset(&mask, 0, sizeof mask);
        std::memset(&mask.hotspot.position, 0xff, sizeof mask.hotspot.position);
        HostChangeElement(&back, &mask, nullptr, 0, true);
        putBack.push_back({back.header.guid, back.hotspot.position});
        // Both lists lose the same entry, so that moved[i] and old[i] go on describing one point.
        RemoveAt(moved, i);
        RemoveAt(old, i);
        i = 0;
    }

    if (moved.Count() == 0) return true;
    // Each line with the old places whose search found it, in their order:
    // an end that coincides with an old place lies in that place's box, so
    // a line is matched against those alone, and a move of many points
    // costs what it touches.
    std::vector<API_Element> lines;
    std::vector<std::vector<Int32>> near;
    // Gives a line's index in lines and near by its guid, so a line found once for each end is
    // held and changed once.
    std::unordered_map<API_Guid, size_t, GuidKey> lineAt;
    for (Int32 j = 0; j < old.Count(); ++j) {
        if (old[j].header.type != API_HotspotID) continue;
        if (!ForEachTaggedElementIn(
                TagKind::ConstraintLine, API_LineID, Around(old[j].hotspot.position), false,
                [&](const API_Element& line) {
                    // try_emplace stores the next free index for an unseen guid and otherwise
                    // leaves the known entry alone, so the index fits lines in both cases.
                    const auto [at, fresh] = lineAt.try_emplace(line.header.guid, lines.size());
                    if (fresh) {
                        lines.push_back(line);
                        near.emplace_back();
                    }
                    near[at->second].push_back(j);
                }))
            return false;
    }
    for (size_t k = 0; k < lines.size(); ++k) {
        API_Element& line = lines[k];
        // -1 means the end sat on no old place. The ends are matched separately: one dragged point
        // turns the line about its other end, two carry it along whole.
        Int32 start = -1;
        Int32 finish = -1;
        for (const Int32 j : near[k]) {
            if (start < 0 && PointsCoincide(old[j].hotspot.position, line.line.begin, kCoincide))
                start = j;
            if (finish < 0 && PointsCoincide(old[j].hotspot.position, line.line.end, kCoincide))
                finish = j;
        }
        if (start < 0 && finish < 0) continue;
        // Both ends were matched before either is set, so a new place is never compared with the
        // old ones.
        if (start >= 0) line.line.begin = moved[start].hotspot.position;
        if (finish >= 0) line.line.end = moved[finish].hotspot.position;
        API_Element mask;
        std::memset(&mask, 0, sizeof mask);
        std::memset(&mask.line.begin, 0xff, sizeof mask.line.begin);
        std::memset(&mask.line.end, 0xff, sizeof mask.line.end);
        // A line the host refuses is not noted, and the remaining lines are still tried.
        if (HostChangeElement(&line, &mask, nullptr, 0, true) == NoError)
            NoteConstraintLineChange(line.header);
    }
    return true;
}

// Compares the remaining points with both ends of the constraint lines and deletes a line when
// either end has no point. It needs no list of what was deleted. With the 3D window in front it
// returns at once.
bool RemoveDetachedConstraintLines()
{
    if (IsCurrentWindow3D()) return true;
    SurveyPointIndex points;
    TQ_List<API_Element> lines;
    // A failed read must stop here: with an empty point index the lines would look detached and be
    // deleted.
    if (!points.Collect() ||
        !CollectTaggedElements(TagKind::ConstraintLine, API_LineID, false, lines))
        return false;
    GS::Array<API_Guid> detached;
    for (Int32 i = 0; i < lines.Count(); ++i)
        if (!points.Contains(lines[i].line.begin) || !points.Contains(lines[i].line.end))
            detached.Push(lines[i].header.guid);
    if (detached.GetSize() == 0) return true;
    // One call deletes none when one line is protected: then line by line.
    if (HostDeleteElements(detached) != NoError)
        for (UInt32 i = 0; i < detached.GetSize(); ++i) DeleteOne(detached[i]);
    return true;
}

}  // namespace

PointToolData::PointToolData() : changeFlags{}, lastX(0.0), lastY(0.0), lastZ(0.0)
{
    settings.Clear();
}
PointToolData::~PointToolData() = default;

// Returns 0 when the user leaves the dialog or ends the input, TQ_ErrDatabase without a floor plan
// window, or the error of the point input. A point that cannot be placed raises an alert and the
// loop goes on.
Int32 PlacePointsLoop(PointToolData& tool)
{
    if (!EnsureFloorPlanWindow(true)) return TQ_ErrDatabase;
    gSettingsMode = SettingsMode::Create;
    tool.settings = gAppData->pointSettings;
    if (RunPointDialog(tool)) return 0;
    gAppData->pointSettings = tool.settings;
    gOwnElementCreation = true;
    bool placed = false;
    Int32 result = 0;
    while (AskPointPosition(tool, result)) {
        tool.settings = gAppData->pointSettings;
        if (!CheckLayerVisibleUnlocked(tool.settings.layer)) continue;
        bool ok = false;
        // The host reports each command's new elements in a batch of its
        // own, and each batch uses up the mark: set it for every point.
        HostUndoableCommand(UndoName(), [&]() -> GSErrCode {
            gOwnElementCreation = true;
            ok = PlaceOnePoint(tool);
            return NoError;
        });
        if (ok)
            placed = true;
        else
            ShowErrorAlert(TQ_ErrObject);
    }
    if (result != 0) return result;
    // With nothing placed no batch of new elements uses up the mark. Left set, it would keep the
    // user's next new points from being renumbered.
    if (!placed) gOwnElementCreation = false;
    return 0;
}

// The first selected point fills the dialog for the whole selection; the change flags then keep
// the untouched fields of the others. Leaving the dialog returns 0 like a success.
Int32 EditSelectedPoints(PointToolData& tool, TQ_List<API_Element>& selected)
{
    if (selected.Count() == 0 || !LoadPointFromElement(tool, selected[0])) return TQ_ErrObject;
    gSettingsMode = SettingsMode::Edit;
    if (RunPointDialog(tool)) return 0;
    bool ok = false;
    HostUndoableCommand(UndoName(), [&]() -> GSErrCode {
        ok = ApplyPointChanges(tool, selected);
        return NoError;
    });
    if (!ok) return TQ_ErrObject;
    HostAutomate(APIDo_Rebuild);
    return 0;
}

bool PointNotifyHandler(void*, Int32 eventCode, TQ_List<API_Elem_Head>* heads,
                        TQ_List<API_Element>* before)
{
    switch (eventCode) {
        case APINotifyElement_New:
            // Points from PlaceOnePoint already have their number; renumbering them would advance
            // the counter twice.
            return gOwnElementCreation ? true : RenumberNewPoints(heads);
        case APINotifyElement_Copy:
            return RenumberNewPoints(heads);
        case APINotifyElement_Edit:
            return FollowMovedPoints(heads, before);
        case APINotifyElement_Delete:
            return RemoveDetachedConstraintLines();
        default:
            return true;
    }
}
