// The catch boundary: the system heap made to fail at each allocation the
// add-on makes inside a host call (a text import and a terrain creation from
// a palette button, a notification batch), until the call gets through. Each
// failure shows the memory error once, leaves the project as it was, no
// progress window open and no host memory held, and the call answers the
// host.

#include "foundation/HostCallGuard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "APIOperations.h"
#include "AddonEntry.h"
#include "DialogFixture.h"
#include "ElementFixture.h"
#include "FailingAllocator.h"
#include "FileSystem.h"
#include "HostFixture.h"
#include "HostSim.h"
#include "MeshFixture.h"
#include "SimFileDialog.h"
#include "SimInterface.h"
#include "SimNotify.h"
#include "SimPalettes.h"
#include "SimReport.h"
#include "dialogs/import/ImportResultsDialog.h"
#include "dialogs/import/TextImportDialog.h"
#include "dialogs/settings/TerrainSettingsDialog.h"
#include "foundation/TQ_List.h"
#include "params/AppData.h"
#include "params/ElementTag.h"
#include "shell/Globals.h"
#include "shell/MainPalette.h"
#include "surface/TerrainMesh.h"
#include "terrain/ElementCollection.h"
#include "terrain/ElementOutline.h"

extern "C" void SetImportedFuncAddrs(const HostServiceTable* table);

namespace LV_TEST_UNIT {

namespace {

constexpr char kMemoryError[] = "Memory cannot be allocated.";
constexpr Int32 kInputPalette = 32401;
constexpr Int16 kTextImportButton = 1;
constexpr Int16 kMeshButton = 8;

// The add-on loaded and started in a host of its own, its main and input
// palettes open.
struct Session {
    sim::HostSim host;

    Session()
    {
        SetImportedFuncAddrs(&host.Table());
        EXPECT_EQ(RegisterAddonMenu(), NoError);
        EXPECT_EQ(InitializeAddon(), NoError);
        gPalette->OpenMainPalette();
        host.Pals().Driver(gPalette->dialogId).ClickWith(2, 0);
    }
    ~Session()
    {
        ReleaseAddon();
        SetImportedFuncAddrs(nullptr);
    }

    void ClickInput(Int16 item)
    {
        const sim::DialogState* palette = host.Pals().OfLayout(kInputPalette);
        ASSERT_NE(palette, nullptr);
        host.Pals().Driver(palette->id).ClickWith(item, 0);
    }

    Int32 MemoryAlerts()
    {
        const std::vector<sim::AlertRecord>& alerts = host.UI().Alerts();
        return Int32(std::count_if(alerts.begin(), alerts.end(), [](const sim::AlertRecord& a) {
            return a.largeText == kMemoryError;
        }));
    }
};

size_t CountOf(Int32 type)
{
    return ElementsOfType(type).size();
}

// What a failed call must leave as it found.
struct ProjectState {
    size_t hotspots, lines, fills, meshes;
    bool operator==(const ProjectState&) const = default;
};

std::ostream& operator<<(std::ostream& out, const ProjectState& s)
{
    return out << s.hotspots << " hotspots, " << s.lines << " lines, " << s.fills << " fills, "
               << s.meshes << " meshes";
}

ProjectState StateOf()
{
    return {CountOf(API_HotspotID), CountOf(API_LineID), CountOf(API_HatchID), CountOf(API_MeshID)};
}

// The allocations to fail: every one of a short call, else an even spread
// with the first and the last.
std::vector<long> AllocationsToFail(long count)
{
    constexpr long kMost = 80;
    std::vector<long> chosen;
    for (long i = 0; i < std::min(count, kMost); ++i)
        chosen.push_back(count <= kMost ? i + 1 : 1 + i * (count - 1) / (kMost - 1));
    return chosen;
}

// Runs `call` once in a fresh session set up by `prepare` to count the
// add-on's allocations, then once more for each allocation to fail. Every
// failure must show the memory error once (a nothrow allocation's failure
// is the add-on's to report) and leave no progress window open and no host
// memory held; a thrown one leaves the project as it was before the call or
// as the whole call leaves it, never in between. Answers the project the
// whole call leaves.
ProjectState FailEachAllocation(const std::function<void(Session&)>& prepare,
                                const std::function<void(Session&)>& call)
{
    ProjectState done{};
    long count = 0;
    {
        Session session;
        prepare(session);
        failing_allocator::Start();
        call(session);
        failing_allocator::Stop();
        count = failing_allocator::Counted();
        done = StateOf();
        EXPECT_EQ(session.MemoryAlerts(), 0);
    }
    EXPECT_GT(count, 0);
    for (long k : AllocationsToFail(count)) {
        SCOPED_TRACE("allocation " + std::to_string(k) + " of " + std::to_string(count));
        Session session;
        prepare(session);
        const ProjectState before = StateOf();
        const UInt64 handles = session.host.Mem().LiveHandles();
        const UInt64 blocks = session.host.Mem().LiveBlocks();
        failing_allocator::Start(k);
        call(session);
        failing_allocator::Stop();
        EXPECT_TRUE(failing_allocator::Failed());
        EXPECT_EQ(session.MemoryAlerts(), failing_allocator::Threw() ? 1 : 0);
        EXPECT_FALSE(session.host.Reports().ProgressOpen());
        EXPECT_EQ(session.host.Mem().LiveHandles(), handles);
        EXPECT_EQ(session.host.Mem().LiveBlocks(), blocks);
        const ProjectState after = StateOf();
        if (failing_allocator::Threw() && !(after == done)) {
            EXPECT_EQ(after, before);
        }
        if (::testing::Test::HasFailure()) break;
    }
    return done;
}

// The guard and the undo step on their own, with the failures thrown by hand.
class HostCallGuardUnitTest : public HostTest {
protected:
    Int32 MemoryAlerts()
    {
        const std::vector<sim::AlertRecord>& alerts = host.UI().Alerts();
        return Int32(std::count_if(alerts.begin(), alerts.end(), [](const sim::AlertRecord& a) {
            return a.largeText == kMemoryError;
        }));
    }
};

TEST_F(HostCallGuardUnitTest, OneMemoryErrorPerHostCallHoweverDeepTheFailures)
{
    // A callback inside the call fails, then the call itself.
    const GSErrCode result = GuardHostCall(APIERR_MEMFULL, [] {
        EXPECT_EQ(GuardHostCall(Int16(7), []() -> Int16 { throw std::bad_alloc(); }), 7);
        throw std::length_error("too long");
        return NoError;
    });
    EXPECT_EQ(result, APIERR_MEMFULL);
    EXPECT_EQ(MemoryAlerts(), 1);
    // The next call from the host tells the user again; one that succeeds
    // answers its own result.
    GuardHostCall([] { throw std::bad_alloc(); });
    EXPECT_EQ(MemoryAlerts(), 2);
    EXPECT_EQ(GuardHostCall(Int32(-1), [] { return Int32(5); }), 5);
    EXPECT_EQ(MemoryAlerts(), 2);
}

TEST_F(HostCallGuardUnitTest, AnUndoStepThatThrowsIsRolledBackAndThrowsOnAfterTheHost)
{
    bool goneOn = false;
    const GSErrCode result = GuardHostCall(NoError, [&] {
        HostUndoableCommand(GS::UniString("Step"), []() -> GSErrCode {
            CreateTagged(API_HotspotID, 0);
            throw std::bad_alloc();
        });
        goneOn = true;
        return APIERR_GENERAL;
    });
    EXPECT_EQ(result, NoError);
    EXPECT_FALSE(goneOn);  // the failure ended the call after the rollback
    EXPECT_TRUE(ElementsOfType(API_HotspotID).empty());
    EXPECT_EQ(MemoryAlerts(), 1);
    // The host is free for the next step.
    EXPECT_EQ(HostUndoableCommand(GS::UniString("Next"),
                                  []() -> GSErrCode {
                                      CreateTagged(API_HotspotID, 0);
                                      return NoError;
                                  }),
              NoError);
    EXPECT_EQ(ElementsOfType(API_HotspotID).size(), 1u);
}

TEST(HostCallGuardTest, AFailingImportShowsTheMemoryErrorAndCreatesNothing)
{
    const std::string points = "1\t2\t3\r\n4\t5\t6\r\n7\t1\t2\r\n2\t8\t4\r\n";
    const ProjectState done = FailEachAllocation(
        [&](Session& s) {
            gAppData->pointSettings.layer = 1;
            ASSERT_TRUE(s.host.Files().PutFile(GS::UniString("C:\\Survey\\p.txt"), points));
            s.host.FileDialog().QueueOpenAnswer("C:\\Survey\\p.txt");
            s.host.UI().ExpectDialog(kTextImportDialogId, [](sim::DialogDriver& d) {
                d.Select(ItemNamed(d, "column-layout"), 1);  // x y z
                d.Click(ItemNamed(d, "ok"));
            });
            s.host.UI().ExpectDialog(kImportResultsDialogId,
                                     [](sim::DialogDriver& d) { d.Click(ItemNamed(d, "ok")); });
        },
        [](Session& s) { s.ClickInput(kTextImportButton); });
    EXPECT_EQ(done.hotspots, 4u);
}

TEST(HostCallGuardTest, AFailingTerrainCreationRollsBackTheStep)
{
    auto survey = [](Session& s) {
        gAppData->terrainSettings.SetDefaults();
        for (const API_Coord3D& p :
             {API_Coord3D{0, 0, 1}, {0, 10, 2}, {10, 10, 3}, {10, 0, 4}, API_Coord3D{5, 5, 6}}) {
            API_Element point = PlaceSurveyPoint(p.x, p.y);
            ElementTag tag;
            tag.value = p.z;
            EXPECT_TRUE(tag.Write(TagKind::TerrainPoint, point));
        }
        TQ_List<API_Coord> corners;
        for (const API_Coord& c : {API_Coord{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}})
            corners.Insert(c, corners.Count());
        FillAttributes attributes{};
        attributes.layer = 1;
        API_Element fill;
        std::memset(&fill, 0, sizeof fill);
        EXPECT_EQ(CreateFillFromCoords(corners, attributes, fill), 1);
        ElementTag tag;
        EXPECT_TRUE(tag.Write(TagKind::TerrainOutline, fill));
        HostDeselectAll();
        s.host.UI().ExpectDialog(kTerrainSettingsDialogId,
                                 [](sim::DialogDriver& d) { d.Click(ItemNamed(d, "ok")); });
    };
    const ProjectState done =
        FailEachAllocation(survey, [](Session& s) { s.ClickInput(kMeshButton); });
    EXPECT_EQ(done.meshes, 1u);
}

TEST(HostCallGuardTest, AFailingNotificationBatchIsCaught)
{
    API_Guid terrain{};
    const ProjectState done = FailEachAllocation(
        [&](Session&) {
            MeshShape shape;
            shape.contours = {Square(0, 0, 100, 100, 0.0)};
            const API_Element mesh = CreateTaggedTerrain(shape);
            HostAttachElementObserver(mesh.header.guid, 0);
            terrain = mesh.header.guid;
        },
        [&](Session& s) {
            EXPECT_EQ(s.host.Notify().Edit({terrain}, sim::Notifications::Drag(5.0, 0.0)), NoError);
        });
    EXPECT_EQ(done.meshes, 1u);
}

}  // namespace

}  // namespace LV_TEST_UNIT
