/*
 * Filters, edits, creates and tags road cross-sections, and carries heights edited in one back to
 * its road. Creation places nothing itself: CreateForRoad fills the object tool's defaults and
 * remembers the road in gLastRoadSectionGuid, the user places the object, and the new-element
 * notification leads to TagNewRoadSections, which writes that road into the object's tag.
 * SyncWithRoad later follows the tag, so it depends on that step. Parameters pass through a RoadLP
 * view bound to an element memo; a last argument of 0 reads and 1 writes.
 */
#include "elements/roads/SectionCls.h"
#include "elements/roads/LinearElements.h"

#include <cstring>

#include "APIAddon.h"
#include "APIOperations.h"
#include "dialogs/settings/CrossSectionSettingsDialog.h"
#include "elements/roads/RoadCls.h"
#include "foundation/ErrorAlert.h"
#include "foundation/LibPartLookup.h"
#include "foundation/Localization.h"
#include "params/AppData.h"
#include "params/ArrayTransfers.h"
#include "params/ElementLPs.h"
#include "params/ElementTag.h"
#include "params/FlaggedFields.h"
#include "params/PlacedObjectParams.h"
#include "params/RoadTransfers.h"
#include "terrain/ElementAccess.h"
#include "terrain/ElementCollection.h"
#include "terrain/OperatorObjects.h"

// Set by CreateForRoad and read when the notification of the placed object arrives. Tagging does
// not reset it, so several cross-sections placed in a row get the same road.
API_Guid gLastRoadSectionGuid = APINULLGuid;

namespace {

constexpr Int32 kSectionSwitch = 50;  // "sezione" in the road's parameters
constexpr Int32 kParamIdOriginal = 49;

bool ChangeDatabase(Int32 windowType)
{
    API_DatabaseInfo database;
    std::memset(&database, 0, sizeof database);
    database.typeID = windowType;
    return HostDatabase(APIDb_ChangeDatabase, &database) == NoError;
}

// The language is stored counting from one: index 0 is written as 1.0. A negative result of
// SetDoubleByName counts as failure.
bool WriteLanguage(RoadLP& view)
{
    return view.SetDoubleByName("language", double(gLanguageIndex + 1)) >= 0;
}

bool IsLibPartPresent(Int32 libPartIndex)
{
    // The record is zeroed so that location is null unless the host fills it; the delete below
    // then holds in both cases. A part that is listed but whose definition is missing counts as
    // absent.
    API_LibPart part;
    std::memset(static_cast<void*>(&part), 0, sizeof part);
    part.index = libPartIndex;
    const bool known = HostGetLibPart(&part) == NoError;
    delete part.location;
    return known && !part.missingDefinition;
}

// Sections are read on the floor plan: from the 3D window its database is
// made current for the pass and the 3D window is current again afterwards.
class FloorPlanPass {
public:
    explicit FloorPlanPass(bool rebuildAfter) : rebuild(rebuildAfter)
    {
        // started3D was already set by its member initialiser, before the database changes, so it
        // describes the window the pass began in.
        if (!started3D) return;
        API_DatabaseInfo database;
        std::memset(&database, 0, sizeof database);
        database.typeID = APIWind_FloorPlan;
        switched = HostDatabase(APIDb_ChangeDatabase, &database) == NoError;
    }
    ~FloorPlanPass()
    {
        // Nothing is restored when the switch failed, because the 3D window's database was then
        // still the current one.
        if (started3D && switched) SwitchTo3DAndRebuild(true, rebuild, 0);
    }
    // A copy would run the destructor's switch back to 3D a second time.
    FloorPlanPass(const FloorPlanPass&) = delete;
    FloorPlanPass& operator=(const FloorPlanPass&) = delete;

    bool Ready() const { return !started3D || switched; }

private:
    const bool started3D = IsCurrentWindow3D();
    const bool rebuild;
    bool switched = false;
};

// Unreadable is kept apart from Other so that the filters can stop with a failure instead of
// quietly dropping an element they could not judge.
enum class SectionCheck { Section, Other, Unreadable };

SectionCheck CheckSection(const API_Element& element, Int32 roadLibPartIndex, bool roadPresent)
{
    // The type is tested before the object fields are used, and both tests come before the memo is
    // fetched, so elements of other kinds cost no parameter read.
    if (!roadPresent || element.header.type != API_ObjectID ||
        element.object.libPartIndex != roadLibPartIndex)
        return SectionCheck::Other;
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    if (HostGetElementMemo(element.header.guid, &memo, APIMemoMask_Params) != NoError) {
        DisposeElementMemo(memo);
        return SectionCheck::Unreadable;
    }
    RoadLP view;
    view.Bind(memo.params);
    Int16 value = 0;
    const bool read = view.AccessShort(value, kSectionSwitch, 0);
    // The view lets go of the parameter handle before the memo that owns it is disposed.
    view.SetUnbound();
    DisposeElementMemo(memo);
    if (!read) return SectionCheck::Unreadable;
    return value != 0 ? SectionCheck::Section : SectionCheck::Other;
}

}  // namespace

// Collects the indexes of the sections first and compacts the list afterwards, so an unreadable
// element returns false with the list untouched. An empty list succeeds without switching
// databases.
bool FilterRoadSections(TQ_List<API_Element>& elements, Int32 roadLibPartIndex)
{
    if (elements.Count() == 0) return true;
    const FloorPlanPass pass(true);
    if (!pass.Ready()) return false;
    const bool present = IsLibPartPresent(roadLibPartIndex);
    // The list changes only once every element was read.
    TQ_List<Int32> keep;
    for (Int32 i = 0; i < elements.Count(); ++i) {
        const SectionCheck check = CheckSection(elements[i], roadLibPartIndex, present);
        if (check == SectionCheck::Unreadable) return false;
        if (check == SectionCheck::Section && !keep.Insert(i, -1)) return false;
    }
    // The indexes in keep ascend, so keep[k] is at least k and no element is overwritten before it
    // was moved. With keep holding 1 and 3, element 1 moves to 0, element 3 moves to 1, and the
    // list is cut to two.
    for (Int32 k = 0; k < keep.Count(); ++k) elements[k] = elements[keep[k]];
    return elements.Resize(keep.Count(), true);
}

// Has only GUIDs to go by, so it fetches each element before the check. The array is emptied and
// refilled in its old order; after a false return from the loop it holds just the sections
// accepted up to then.
bool FilterRoadSectionGuids(GS::Array<API_Guid>& guids, Int32 roadLibPartIndex)
{
    if (guids.IsEmpty()) return true;
    const FloorPlanPass pass(true);
    if (!pass.Ready()) return false;
    const bool present = IsLibPartPresent(roadLibPartIndex);
    GS::Array<API_Guid> work;
    for (const API_Guid& guid : guids) work.Push(guid);
    guids.Clear();
    for (const API_Guid& guid : work) {
        API_Element element;
        std::memset(&element, 0, sizeof element);
        element.header.guid = guid;
        if (HostGetElement(&element) != NoError) return false;
        const SectionCheck check = CheckSection(element, roadLibPartIndex, present);
        if (check == SectionCheck::Unreadable) return false;
        if (check == SectionCheck::Section) guids.Push(guid);
    }
    return true;
}

bool IsRoadSection(const API_Element& element, Int32 roadLibPartIndex)
{
    // No rebuild is asked for on the way back to 3D, as this is a query. An element that cannot be
    // read answers false, the same as one that is no section.
    const FloorPlanPass pass(false);
    if (!pass.Ready()) return false;
    return CheckSection(element, roadLibPartIndex, IsLibPartPresent(roadLibPartIndex)) ==
           SectionCheck::Section;
}

bool ReadSectionRoadGuid(const API_Guid& section, API_Guid& roadGuid)
{
    // Reset first, so that a caller sees the null GUID after a failed read and not an earlier
    // value.
    roadGuid = APINULLGuid;
    API_Element element;
    std::memset(&element, 0, sizeof element);
    element.header.guid = section;
    if (HostGetElement(&element) != NoError) return false;
    ElementTag tag;
    if (!tag.Read(TagKind::RoadSection, element)) return false;
    roadGuid = GuidFromTQString(tag.ownerRef);
    return true;
}

// The flags start at zero, so RewriteSelectedSections has nothing to do until a dialog was
// confirmed.
SectionCls::SectionCls() : changeFlags{} {}

SectionCls::~SectionCls() = default;

Int32 SectionCls::ShowSettingsDialog()
{
    CrossSectionDialogData data;
    // Cancelling returns before the flags are taken over, which leaves those of an earlier run in
    // place.
    if (!RunCrossSectionSettingsDialog(data, &settings)) return 1;
    TakeChangeFlags(changeFlags, data.changed);
    return 0;
}

void SectionCls::EditDefaultSettings()
{
    if (gAppData == nullptr) return;
    gSettingsMode = SettingsMode::Default;
    // The member settings serve as the working copy; the stored defaults are replaced only after
    // the dialog was confirmed.
    settings = gAppData->sectionSettings;
    if (ShowSettingsDialog() == 0) gAppData->sectionSettings = settings;
}

void MergeChangedSectionFields(const UInt8* flags, SectionSettings& into,
                               const SectionSettings& from)
{
    using S = SectionSettings;
    // The layer is missing from this list because it belongs to the element header and not to the
    // parameters; RewriteSelectedSections hands it over separately.
    CopyFlaggedFields(
        flags, into, from,
        {S::kBottomLevel, S::kStraightPen, S::kCurvePen, S::kTerrainPen, S::kLeaderLineType,
         S::kLeaderPen, S::kGridLineType, S::kGridPen, S::kFont, S::kTextSize, S::kTextPen,
         S::kShowPlan, S::kShowLeft, S::kShowRight, S::kFlipLeft, S::kFlipRight});
}

// The parameters come from the memo and the layer from the element header. The first entry is
// touched only after the read succeeded.
bool ReadFirstSectionSettings(SectionCls& section, const TQ_List<API_Element>& selected)
{
    section.settings.Clear();
    const bool read = ReadFirstObjectParams(selected, [&](API_AddParType** params) {
        RoadLP view;
        view.Bind(params);
        const bool done = TransferSectionSettings(view, section.settings, 0);
        view.SetUnbound();
        return done;
    });
    if (!read) return false;
    section.settings.layer = selected[0].header.layer;
    return true;
}

bool RewriteSelectedSections(SectionCls& section, TQ_List<API_Element>& selected)
{
    if (!AnyFlagSet(section.changeFlags, kSectionChangeFlagCount)) return true;
    HostDeselectAll();
    // The mask covers the layer when its flag is set and leaves the pen out; a cross-section's
    // pens are parameters and go through the memo.
    const API_Element mask = LayerPenMask(section.changeFlags[SectionSettings::kLayer] != 0, false);
    return RewriteSelectedMemos(
        selected, mask, section.settings.layer, nullptr,
        [&](API_ElementMemo& memo) {
            RoadLP view;
            view.Bind(memo.params);
            // Each section's own values are read, overlaid with the flagged fields and written
            // back. If only the grid pen was changed, sections with different text sizes keep
            // them.
            SectionSettings own;
            bool done = TransferSectionSettings(view, own, 0);
            if (done) {
                MergeChangedSectionFields(section.changeFlags, own, section.settings);
                done = TransferSectionSettings(view, own, 1) && WriteLanguage(view);
            }
            view.SetUnbound();
            return done;
        },
        nullptr);
}

Int32 SectionCls::EditSelected(TQ_List<API_Element>& sections)
{
    return EditSelectedRoadObjects([&] { return ReadFirstSectionSettings(*this, sections); },
                                   [&] { return ShowSettingsDialog() == 0; },
                                   [&] { return RewriteSelectedSections(*this, sections); });
}

// Prepares the object tool so that the next object the user places is a cross-section of this
// road. Cancelling the dialog returns 0, the same as success, since there is no error to report.
Int32 SectionCls::CreateForRoad(const API_Element& roadObject)
{
    HostDeselectAll();
    if (!EnsureFloorPlanWindow(true)) return TQ_ErrDatabase;
    if (gAppData == nullptr) return TQ_ErrObject;
    gSettingsMode = SettingsMode::Create;
    settings = gAppData->sectionSettings;
    if (ShowSettingsDialog() != 0) return 0;
    // Stored before the road is read, so the confirmed values stay the defaults even if a later
    // step fails.
    gAppData->sectionSettings = settings;

    ElementTag tag;
    if (!tag.ReadFields(TagKind::Road, roadObject, true)) return TQ_ErrObject;
    const API_Guid roadGuid = GuidFromTQString(tag.ownerRef);

    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    if (GetElementMemo(&memo, roadObject) != NoError) {
        DisposeElementMemo(memo);
        return TQ_ErrObject;
    }
    RoadLP view;
    view.Bind(memo.params);
    Int16 on = 1;
    // A marker and no real id: -1 says that the road's tag gave no GUID, 0 that it gave one.
    Int32 idOriginal = roadGuid == APINULLGuid ? -1 : 0;
    // The switch written here is what CheckSection tests later. Without it the placed object would
    // count as a plain road and would not be tagged.
    const bool written = TransferSectionSettings(view, settings, 1) &&
                         view.AccessShort(on, kSectionSwitch, 1) &&
                         view.AccessLong(idOriginal, kParamIdOriginal, 1) &&
                         view.SetDoubleByName("flag_modificato", 0.0) >= 0 && WriteLanguage(view);
    view.SetUnbound();
    if (!written) {
        DisposeElementMemo(memo);
        return TQ_ErrObject;
    }
    // Has to be set before the tool is activated, because the tagging of the placed object reads
    // it. Failures above leave the previous road in it.
    gLastRoadSectionGuid = roadGuid;

    // The defaults start from the road object itself, so the cross-section uses the same library
    // part; only the layer is replaced.
    API_Element record = roadObject;
    record.header.layer = settings.layer;
    if (!SetObjectDefaults(record, &memo)) return TQ_ErrObject;
    // The user places the cross-section with the object tool.
    API_ToolBoxItem objectTool{};
    objectTool.typeID = API_ObjectID;
    objectTool.variation = record.header.variation;
    return HostEnvironment(APIEnv_SetToolBoxMode, &objectTool) == NoError ? 0 : TQ_ErrObject;
}

// Runs over a batch of new elements. True lets the notification chain go on, also when there is
// nothing to tag; false is kept for a failed database switch or a failed tag write.
bool TagNewRoadSections(void*, TQ_List<API_Elem_Head>* heads)
{
    bool anyObject = false;
    // Looks for an object first, so that batches without one cause no database switch. A null list
    // leaves anyObject false and returns here, which is why the later loop can use heads
    // unchecked.
    for (Int32 i = 0; heads != nullptr && i < heads->Count() && !anyObject; ++i)
        anyObject = (*heads)[i].type == API_ObjectID;
    if (!anyObject) return true;
    const FloorPlanPass pass(false);
    if (!pass.Ready()) return false;
    API_LibPart part;
    std::memset(static_cast<void*>(&part), 0, sizeof part);
    const bool found = FindLibPartByName(TQ_String("LV_ROAD"), APILib_ObjectID, &part);
    delete part.location;
    // Without the road part there are no cross-sections to tag.
    if (!found) return true;
    const Int32 roadIndex = part.index;
    if (!IsLibPartPresent(roadIndex)) return true;
    for (Int32 i = 0; i < heads->Count(); ++i) {
        const API_Elem_Head& head = (*heads)[i];
        if (head.type != API_ObjectID) continue;
        API_Element element;
        std::memset(&element, 0, sizeof element);
        element.header.guid = head.guid;
        // An element that cannot be fetched is skipped, so the rest of the batch is still tagged.
        if (HostGetElement(&element) != NoError || element.object.libPartIndex != roadIndex)
            continue;
        if (CheckSection(element, roadIndex, true) != SectionCheck::Section) continue;
        // Attached before the tag is looked at, so that sections arriving with a tag are observed
        // as well.
        HostAttachElementObserver(element.header.guid, 0);
        ElementTag tag;
        if (tag.Read(TagKind::RoadSection, element)) continue;
        // Drops whatever the failed read may have left in the tag before it is written.
        tag.Clear();
        tag.ownerRef = GuidToTQString(gLastRoadSectionGuid);
        if (!tag.Write(TagKind::RoadSection, element)) return false;
    }
    return true;
}

bool HandleRoadSectionNotification(void* context, Int32 code, TQ_List<API_Elem_Head>* heads)
{
    if (code != APINotifyElement_New) return true;
    return TagNewRoadSections(context, heads);
}

namespace {

// Steps 1 to 9 of the synchronisation, inside one undoable command; the
// road object to regenerate afterwards when it succeeded.
Int32 PushSectionHeights(const API_Element& sectionObject, API_Element& roadObject)
{
    API_ElementMemo sectionMemo;
    std::memset(&sectionMemo, 0, sizeof sectionMemo);
    API_ElementMemo roadMemo;
    std::memset(&roadMemo, 0, sizeof roadMemo);
    // Both memos are zeroed before this is used, so it can dispose of the two even if only the
    // first was fetched. The returns further up skip it because no memo was read yet.
    auto finish = [&](Int32 result) {
        DisposeElementMemo(sectionMemo);
        DisposeElementMemo(roadMemo);
        return result;
    };
    API_Guid roadGuid = APINULLGuid;
    if (!ReadSectionRoadGuid(sectionObject.header.guid, roadGuid)) return TQ_ErrObject;
    // A cross-section whose road cannot be told stays, for the user to see.
    if (roadGuid == APINULLGuid) return TQ_ErrObject;
    std::memset(&roadObject, 0, sizeof roadObject);
    roadObject.header.guid = roadGuid;
    if (HostGetElement(&roadObject) != NoError) return TQ_ErrObject;
    if (GetElementMemo(&sectionMemo, sectionObject) != NoError ||
        GetElementMemo(&roadMemo, roadObject) != NoError)
        return finish(TQ_ErrObject);
    RoadLP sectionView;
    RoadLP roadView;
    sectionView.Bind(sectionMemo.params);
    roadView.Bind(roadMemo.params);
    TQ_List<TQ_Coord3DLong> sectionA, sectionB, roadA, roadB;
    bool done = sectionView.SetDoubleByName("flag_modificato", 0.0) >= 0 &&
                TransferLeftPerimeter(sectionView, sectionA, 0) &&
                TransferRightPerimeter(sectionView, sectionB, 0) &&
                TransferLeftPerimeter(roadView, roadA, 0) &&
                TransferRightPerimeter(roadView, roadB, 0);
    if (done) {
        // Points are paired by index as far as both lists reach, and only z is taken over. With
        // five road points and three in the section, points 0 to 2 get the section's heights while
        // 3 and 4 keep theirs.
        for (Int32 i = 0; i < roadA.Count() && i < sectionA.Count(); ++i)
            roadA[i].z = sectionA[i].z;
        for (Int32 i = 0; i < roadB.Count() && i < sectionB.Count(); ++i)
            roadB[i].z = sectionB[i].z;
        done = TransferLeftPerimeter(roadView, roadA, 1) &&
               TransferRightPerimeter(roadView, roadB, 1) &&
               roadView.SetDoubleByName("flag_modificato", 0.0) >= 0 && WriteLanguage(sectionView);
    }
    sectionView.SetUnbound();
    roadView.SetUnbound();
    // The memos are written to the elements only after both were prepared completely. The road
    // comes first, and a failure there leaves the section unchanged.
    done = done && ChangeElementParameters(roadObject, &roadMemo) == NoError &&
           ChangeElementParameters(sectionObject, &sectionMemo) == NoError &&
           SyncLinkedResultObjects(roadObject, TagKind::Road, true);
    return finish(done ? 0 : TQ_ErrObject);
}

}  // namespace

Int32 SectionCls::SyncWithRoad(const API_Element& sectionObject)
{
    API_WindowInfo window{};
    HostDatabase(APIDb_GetWindow, &window);
    const Int32 startWindow = window.typeID;
    // From these two windows the floor plan database must be made current before the elements are
    // changed.
    const bool elsewhere = startWindow == APIWind_3DModel || startWindow == APIWind_Section;
    Int32 result = TQ_ErrObject;
    API_Element roadObject;
    std::memset(&roadObject, 0, sizeof roadObject);
    if (!elsewhere || ChangeDatabase(APIWind_FloorPlan)) {
        // The host is told NoError in every case; the outcome travels in result, which stays
        // TQ_ErrObject if the database could not be switched.
        HostUndoableCommand(ExternalCommandName(), [&]() -> GSErrCode {
            result = PushSectionHeights(sectionObject, roadObject);
            return NoError;
        });
    }
    // The host runs one undoable command at a time: the road's own follows.
    if (result == 0) {
        RoadCls road;
        // The cross-section and its road are objects of the same library part, so the index
        // carries over.
        road.libPartIndex = libPartIndex;
        result = road.RegenerateObject(roadObject);
    }
    // The starting window is restored after failures too; the 3D window needs the extra call to
    // come to the front.
    if (elsewhere) {
        ChangeDatabase(startWindow);
        if (startWindow == APIWind_3DModel) EnsureWindow3D(false);
    }
    return result;
}
