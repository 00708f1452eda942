/*
 * Measures how much volume each earthwork object takes from or adds to a terrain. The tagged
 * objects and the terrain's solid links are gathered, links to vanished elements are dropped, and
 * the rest become rows sorted by link time. A temporary copy of the terrain receives the same
 * links in that order; they are then removed newest first, and the change in the copy's volume
 * after each removal gives the figures. The steps hand their results on through linked, rows and
 * copy, so they only work in the order CalculateVolumes runs them. The copy is deleted inside the
 * same undoable command.
 */
#include "elements/site/CalculationCls.h"

#include <algorithm>
#include <cstring>

#include "API3D.h"
#include "APIErrors.h"
#include "APIOperations.h"
#include "foundation/ErrorAlert.h"
#include "foundation/Localization.h"
#include "foundation/ProgressWindow.h"
#include "params/ElementLPs.h"
#include "params/PlacedObjectParams.h"
#include "terrain/ElementAccess.h"
#include "terrain/ElementCollection.h"
#include "terrain/TerrainWorkingCopy.h"

namespace {

// Goes to the host with each volume query, so volumes that are subtracted from one another are
// measured alike.
constexpr double kMinOpening = 1e-5;

// The kinds collected, in collection order, and the source each gives.
struct SourceKind {
    TagKind kind;
    // Also a key: source - 1 is the index into operatorObjects, and ReadOperatorText switches on
    // it, so a new number has to fit both.
    Int16 source;
};
// Position and source differ: ditches come third here but have source 5, so their objects lie in
// operatorObjects[4].
constexpr SourceKind kCollected[] = {{TagKind::Digging, 1},
                                     {TagKind::Road, 2},
                                     {TagKind::Ditch, 5},
                                     {TagKind::Sidewalk, 3},
                                     {TagKind::Railway, 4}};

void NextPhase(ProgressWindow* progress, Int32 count)
{
    // The window pointer is null outside CalculateVolumes, and the steps then run without showing
    // progress.
    if (progress != nullptr)
        progress->NextPhase(TQ_StrDialogTitles, TQ_DialogTitlePleaseWait, count);
}

void Step(ProgressWindow* progress)
{
    if (progress != nullptr) progress->Step();
}

// The operator text through the view of the object's kind.
bool ReadOperatorText(Int16 source, const API_Element& element, TQ_String& name)
{
    switch (source) {
        case 1: {
            DiggingLP view;
            return ReadOperatorName(view, element, name);
        }
        case 2: {
            RoadLP view;
            return ReadOperatorName(view, element, name);
        }
        case 3: {
            SideWalkLP view;
            return ReadOperatorName(view, element, name);
        }
        case 4: {
            RailwayLP view;
            return ReadOperatorName(view, element, name);
        }
        case 5: {
            DitchLP view;
            return ReadOperatorName(view, element, name);
        }
        default:
            name.AssignAnsi("");
            return true;
    }
}

// The terrain's information text in 8 bits, cut to 15 characters.
void CopyTerrainId(const API_Element& terrain, char (&code)[16])
{
    std::memset(code, 0, sizeof code);
    const TQ_String info = GetElementInfoString(terrain);
    if (info.IsNull()) return;
    TQ_ByteText bytes = info.ToBytes(TQ_Enc_Ansi);
    if (bytes.bytes == nullptr) return;
    // strnlen keeps the search inside the buffer if it has no terminator. "Terrain-North-Slope" is
    // cut to "Terrain-North-S", and the sixteenth byte stays zero from the memset, so the code is
    // terminated.
    const UInt32 n = std::min<UInt32>(UInt32(strnlen(bytes.bytes, bytes.count)), 15);
    std::memcpy(code, bytes.bytes, n);
    GS_MemoryManager_Free(bytes.bytes);
}

// Points to a local window of CalculateVolumes and is reset there before that window goes out of
// scope.
ProgressWindow* gProgress = nullptr;

}  // namespace

CalculationCls::CalculationCls()
{
    std::memset(&copy, 0, sizeof copy);
}

CalculationCls::~CalculationCls() = default;

bool CalculationCls::RemoveStaleLinks()
{
    const API_Guid terrain = terrainElement.header.guid;
    NextPhase(gProgress, Int32(linked.GetSize()));
    bool removed = false;
    for (UInt32 i = 0; i < linked.GetSize(); ++i) {
        Step(gProgress);
        const API_Guid guid = linked[i];
        if (guid == APINULLGuid) continue;
        API_Element element;
        std::memset(&element, 0, sizeof element);
        element.header.guid = guid;
        // An element that can still be read keeps its link. Otherwise the link is taken off the
        // real terrain, not the copy, which does not exist yet.
        if (HostGetElement(&element) == NoError) continue;
        if (HostRemoveSolidLink(terrain, guid) != NoError) return false;
        removed = true;
    }
    // The list is read again after the loop rather than during it, so the indexes stay valid while
    // links are removed. With nothing removed it is still correct as it is.
    return !removed || HostGetSolidLinkedElements(terrain, &linked) == NoError;
}

bool CalculationCls::CollectLinkRecords()
{
    rows.Clear();
    const API_Guid terrain = terrainElement.header.guid;
    // The rows are built aside and swapped in at the end, so a failure halfway leaves rows empty
    // rather than partly filled.
    TQ_List<CalculationData> gathered;
    if (!gathered.Reserve(Int32(linked.GetSize()))) return false;
    NextPhase(gProgress, Int32(linked.GetSize()));
    for (UInt32 i = 0; i < linked.GetSize(); ++i) {
        Step(gProgress);
        const API_Guid guid = linked[i];
        if (guid == APINULLGuid) continue;
        CalculationData row{};
        row.guid = guid;
        std::memset(&row.element, 0, sizeof row.element);
        API_SolidLinkInfo info{};
        // The ground cuts a wall, a basin ...: that changes no volume.
        const TerrainLinkRole role = ReadTerrainLink(terrain, guid, info);
        if (role == TerrainLinkRole::CutByTerrain) continue;
        // Without its operation and flags the link could not be made again on the copy, so the
        // whole calculation stops.
        if (role == TerrainLinkRole::Unread) return false;
        row.linkTime = info.time;
        row.linkSubTime = info.subTime;
        row.operation = info.operation;
        row.flags = info.flags;
        for (const SourceKind& kind : kCollected) {
            const TQ_List<API_Element>& objects = operatorObjects[kind.source - 1];
            const API_Element* match = nullptr;
            for (Int32 k = 0; k < objects.Count() && match == nullptr; ++k)
                if (objects[k].header.guid == guid) match = &objects[k];
            if (match == nullptr) continue;
            row.element = *match;
            row.source = kind.source;
            if (!ReadOperatorText(kind.source, *match, row.operatorName)) return false;
            break;
        }
        // A link whose element is in none of the collected lists gets a row too. The copy needs
        // that link to have the same shape as the terrain.
        if (!gathered.Insert(row, -1)) return false;
    }
    rows.Swap(gathered);
    SortByLinkTime();
    return true;
}

void CalculationCls::SortByLinkTime()
{
    CalculationData* first = rows.Data();
    if (first == nullptr) return;
    // The sub time decides between equal times: (100, 2), (100, 1), (99, 7) becomes (99, 7), (100,
    // 1), (100, 2). Rows equal in both keep the order in which they were collected.
    std::stable_sort(first, first + rows.Count(),
                     [](const CalculationData& a, const CalculationData& b) {
                         if (a.linkTime != b.linkTime) return a.linkTime < b.linkTime;
                         return a.linkSubTime < b.linkSubTime;
                     });
}

bool CalculationCls::CopyTerrainWithLinks(bool& copyCreated)
{
    copy = terrainElement;
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    if (GetElementMemo(&memo, terrainElement) != NoError) {
        DisposeElementMemo(memo);
        return false;
    }
    const GSErrCode created = CreateElementAndSelect(&copy, &memo, false);
    DisposeElementMemo(memo);
    if (created != NoError) return false;
    // Set as soon as the copy exists, so the caller deletes it even when one of the links below
    // fails.
    copyCreated = true;
    NextPhase(gProgress, rows.Count());
    for (Int32 i = 0; i < rows.Count(); ++i) {
        Step(gProgress);
        const CalculationData& row = rows[i];
        if (row.guid == APINULLGuid) continue;
        // Links are made oldest first, following the sorted rows, so that MeasureVolumes can take
        // them off in the opposite order.
        if (HostCreateSolidLink(copy.header.guid, row.guid, row.operation, row.flags) != NoError)
            return false;
    }
    return true;
}

double CalculationCls::GetCopyVolume() const
{
    double volume = 0.0;
    // A volume the host cannot give counts as 0.0.
    if (HostGetElementVolume(copy.header.guid, kMinOpening, &volume) != NoError) return 0.0;
    return volume;
}

bool CalculationCls::MeasureVolumes()
{
    volumes.Clear();
    const Int32 n = rows.Count();
    // Reverses the rows so the newest link comes first. With five rows, 0 and 4 then 1 and 3
    // change places, and the middle one stays.
    for (Int32 i = 0; i < n / 2; ++i) rows.SwapElements(i, n - 1 - i);
    CalculationVolume model;
    CopyTerrainId(terrainElement, model.code);

    TQ_List<CalculationVolume> measured;
    if (!measured.Reserve(n)) return false;
    NextPhase(gProgress, n);
    const API_Guid copyGuid = copy.header.guid;
    // Every pass consumes one or two rows, so the loop ends.
    Int32 next = 0;
    while (next < n) {
        const CalculationData& row = rows[next];
        Step(gProgress);
        // Source 0 marks an object of none of the collected kinds. Its link is removed without a
        // result, and the next pass measures its starting volume anew, so the change is charged to
        // no other object.
        if (row.source == 0) {
            if (HostRemoveSolidLink(copyGuid, row.guid) != NoError) return false;
            ++next;
            continue;
        }
        CalculationVolume volume = model;
        volume.name = GetElementInfoString(row.element);
        const double v0 = GetCopyVolume();
        // Each link was made on the copy; one the host cannot read back is
        // a failure rather than a row left to stall on.
        API_SolidLinkInfo info{};
        // Has to be read while the link still exists; the operation is needed below to recognise a
        // partner.
        if (HostGetSolidLinkInfo(copyGuid, row.guid, &info) != NoError) return false;
        const UInt32 operation = info.operation;
        const Int32 partIndex = row.element.object.libPartIndex;
        if (HostRemoveSolidLink(copyGuid, row.guid) != NoError) return false;
        ++next;
        const double v1 = GetCopyVolume();
        double v2 = v1;
        // Two neighbouring rows form one result when both have a source, their operations differ
        // and their objects use the same library part. A neighbour whose link cannot be read is
        // not paired here; the next pass then fails on it.
        if (next < n) {
            const CalculationData& partner = rows[next];
            API_SolidLinkInfo partnerInfo{};
            if (partner.source != 0 &&
                HostGetSolidLinkInfo(copyGuid, partner.guid, &partnerInfo) == NoError &&
                partnerInfo.operation != operation &&
                partner.element.object.libPartIndex == partIndex) {
                if (HostRemoveSolidLink(copyGuid, partner.guid) != NoError) return false;
                ++next;
                v2 = GetCopyVolume();
            }
        }
        // With 95 at the start, 110 after the first removal and 100 after the partner's, first is
        // 10, second is -15 and third is -5, the sum of the two. Without a partner v2 equals v1,
        // so first is 0 and third equals second.
        volume.first = v1 - v2;
        volume.second = v0 - v1;
        volume.third = v0 - v2;
        if (!measured.Insert(volume, -1)) return false;
    }
    volumes.Swap(measured);
    return true;
}

Int32 CalculationCls::CalculateVolumes(const API_Element& terrain)
{
    if (!EnsureFloorPlanWindow(false)) return TQ_ErrDatabase;
    terrainElement = terrain;
    for (const SourceKind& kind : kCollected) {
        TQ_List<API_Element>& objects = operatorObjects[kind.source - 1];
        if (!CollectTaggedElements(kind.kind, API_ObjectID, false, objects))
            return TQ_ErrCalculation;
    }
    const GSErrCode read = HostGetSolidLinkedElements(terrain.header.guid, &linked);
    // APIERR_GENERAL does not stop the calculation; any other error does.
    if (read != NoError && read != APIERR_GENERAL) return TQ_ErrCalculation;

    // One phase for each of the four steps chained below; each of them calls NextPhase once.
    ProgressWindow progress(4);
    gProgress = &progress;
    bool failed = false;
    HostUndoableCommand(ExternalCommandName(), [&]() -> GSErrCode {
        bool copyCreated = false;
        // The chain stops at the first step that fails, and copyCreated tells whether there is a
        // copy to delete by then.
        failed = !RemoveStaleLinks() || !CollectLinkRecords() ||
                 !CopyTerrainWithLinks(copyCreated) || !MeasureVolumes();
        if (copyCreated) {
            GS::Array<API_Guid> guids;
            guids.Push(copy.header.guid);
            HostDeleteElements(guids);
        }
        // A failed calculation leaves the project as it was, and no step.
        return failed ? APIERR_GENERAL : NoError;
    });
    gProgress = nullptr;
    progress.Close();
    if (failed) {
        volumes.Clear();
        return TQ_ErrCalculation;
    }
    return 0;
}
