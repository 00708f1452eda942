// The host's search by place: after creations, moves, deletions, undo and
// redo, each search answers what a scan of every element says, also for
// elements too long or too far out for the cells and for boxes across many
// cells.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "ElementDatabase.h"
#include "ElementDatabaseFixture.h"

namespace LV_TEST_UNIT {

namespace {

// Compares the raw bytes of two GUIDs. The order has no meaning of its own; it only lets two lists
// be sorted alike.
bool Before(const API_Guid& a, const API_Guid& b)
{
    return std::memcmp(&a, &b, sizeof a) < 0;
}

// The reference answer: the element's bounding rectangle against the box, edges included and
// heights ignored. A line from (0, 0) to (10, 10) therefore meets a box with x from 8 to 9 and y
// from 1 to 2, although the line itself passes above it.
bool Meets(const API_Element& e, const API_Box3D& box)
{
    // A hotspot is treated as a line whose two ends coincide, so one comparison serves both types.
    const API_Coord a = e.header.type == API_HotspotID ? e.hotspot.position : e.line.begin;
    const API_Coord b = e.header.type == API_HotspotID ? e.hotspot.position : e.line.end;
    return std::max(a.x, b.x) >= box.xMin && std::min(a.x, b.x) <= box.xMax &&
           std::max(a.y, b.y) >= box.yMin && std::min(a.y, b.y) <= box.yMax;
}

}  // namespace

using ElementPlacesTest = ElementDatabaseFixture;

TEST_F(ElementPlacesTest, EachSearchFindsWhatAScanOfEveryElementFinds)
{
    // The seed is fixed, so a failing round and query come up again in the next run.
    std::mt19937 random(20261217);
    auto coordinate = [&](double reach) {
        return std::uniform_real_distribution<double>(-reach, reach)(random);
    };
    auto place = [&](API_Element& e) {
        // Mostly near the origin, some lines hundreds of metres long and
        // some elements beyond the cells' reach.
        const int kind = int(random() % 10);
        const double reach = kind == 0 ? 5e9 : 60.0;
        const API_Coord a{coordinate(reach), coordinate(reach)};
        const double length = kind == 1 ? 900.0 : 6.0;
        if (e.header.type == API_HotspotID)
            e.hotspot.position = a;
        else {
            e.line.begin = a;
            e.line.end = {a.x + coordinate(length), a.y + coordinate(length)};
        }
    };
    // An ASSERT inside a lambda leaves only that lambda, so after a mismatch the remaining rounds
    // still run.
    auto check = [&](int round) {
        for (int q = 0; q < 12; ++q) {
            const double x = coordinate(70.0), y = coordinate(70.0);
            // Queries 0, 4 and 8 use boxes 3000 wide; the other nine are at most 12 wide, so both
            // large and small boxes are covered in each check.
            const double w = q % 4 == 0 ? 3000.0 : std::fabs(coordinate(12.0));
            const API_Box3D box{x, y, 0.0, x + w, y + w, 0.0};
            for (Int32 type : {API_HotspotID, API_LineID}) {
                std::vector<API_Guid> scan;
                // The scan reads each listed element anew through the host, so it sees the current
                // positions and makes no use of the search by place.
                for (const API_Guid& guid : Listed(type)) {
                    API_Element e = Zeroed(type);
                    e.header.guid = guid;
                    ASSERT_EQ(HostGetElement(&e), NoError);
                    if (Meets(e, box)) scan.push_back(guid);
                }
                GS::Array<API_Guid> found;
                ASSERT_EQ(HostGetElementListIn(type, box, &found), NoError);
                std::vector<API_Guid> searched(found.begin(), found.end());
                // Only the set of elements matters, so both lists are sorted the same way before
                // they are compared.
                std::sort(scan.begin(), scan.end(), Before);
                std::sort(searched.begin(), searched.end(), Before);
                // The sizes are compared first because std::equal with one end only would read
                // past a shorter second list. Two GUIDs count as equal when neither comes before
                // the other.
                ASSERT_TRUE(scan.size() == searched.size() &&
                            std::equal(scan.begin(), scan.end(), searched.begin(),
                                       [](const API_Guid& a, const API_Guid& b) {
                                           return !Before(a, b) && !Before(b, a);
                                       }))
                    << "round " << round << " query " << q << ": " << scan.size()
                    << " by the scan, " << searched.size() << " by the search";
            }
        }
    };

    // GUIDs stay in this list even after their elements are deleted or their creation is undone,
    // so it may name elements that no longer exist.
    std::vector<API_Guid> made;
    auto make = [&] {
        API_Element e = Zeroed(random() % 2 == 0 ? API_HotspotID : API_LineID);
        e.header.layer = 1;
        place(e);
        ASSERT_EQ(HostCreateElement(&e, nullptr), NoError);
        made.push_back(e.header.guid);
    };
    for (int i = 0; i < 150; ++i) make();
    check(0);
    for (int round = 1; round <= 6; ++round) {
        // All edits of a round form one user command, so a single undo takes back its moves,
        // deletions and creations together.
        ASSERT_TRUE(host.Elements().UserCommand("edit", [&] {
            for (int i = 0; i < 20; ++i) {
                const API_Guid guid = made[random() % made.size()];
                API_Element e = Zeroed(0);
                e.header.guid = guid;
                // The drawn GUID may belong to an element deleted earlier or undone; such a draw
                // is skipped.
                if (HostGetElement(&e) != NoError) continue;
                // About one draw in four deletes the element; the others move it.
                if (random() % 4 == 0) {
                    GS::Array<API_Guid> gone;
                    gone.Push(guid);
                    EXPECT_EQ(HostDeleteElements(gone), NoError);
                    continue;
                }
                API_Element mask = ZeroMask();
                place(e);
                if (e.header.type == API_HotspotID)
                    std::memset(&mask.hotspot.position, 0xFF, sizeof mask.hotspot.position);
                else {
                    // Both ends are marked, because a new place moves both. Marking one alone
                    // would leave the line stretched between its old and new place.
                    std::memset(&mask.line.begin, 0xFF, sizeof mask.line.begin);
                    std::memset(&mask.line.end, 0xFF, sizeof mask.line.end);
                }
                EXPECT_EQ(HostChangeElement(&e, &mask, nullptr, 0, true), NoError);
            }
            for (int i = 0; i < 10; ++i) make();
        }));
        check(round);
        // Even rounds go back, forward and back again, with a check after each of the first two
        // steps. The last undo leaves the round taken back, so the next round edits a database
        // with an undone step behind it.
        if (round % 2 == 0) {
            ASSERT_TRUE(host.Elements().UndoLastStep());
            check(round);
            ASSERT_TRUE(host.Elements().RedoLastStep());
            check(round);
            ASSERT_TRUE(host.Elements().UndoLastStep());
        }
    }
}

}  // namespace LV_TEST_UNIT
