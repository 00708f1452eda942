/*
 * Checks how edits and copies change stored elements and which notifications reach the add-on. The
 * add-on's own edits go through HostEditElements, the user's through host.Notify(); both take an
 * API_EditPars made by Drag, Rotate or Mirror. The fixture installs CountEvents as the observer,
 * which writes to the globals gEvents and gCodes. Results are read back from the element database
 * and, for terrains, from the surface model.
 */
#include "SimNotify.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "APIOperations.h"
#include "APIProject.h"
#include "ElementDatabase.h"
#include "HostFixture.h"
#include "MeshFixture.h"
#include "Model3D.h"

namespace LV_TEST_UNIT {

namespace {

int gEvents = 0;
std::vector<Int32> gCodes;  // of the elements, without begin and end

// gEvents counts each call, while gCodes keeps only the positive codes, so a test can compare the
// exact list of element events.
GSErrCode CountEvents(const API_NotifyElementType* event)
{
    ++gEvents;
    if (event->notifyCode > 0) gCodes.push_back(event->notifyCode);
    return NoError;
}

// Reads a stored part as an array of T. The bytes are copied into a typed vector and not cast in
// place, so T must be trivially copyable and laid out as the store writes it. The element has to
// have the part.
template <typename T>
std::vector<T> Part(sim::HostSim& host, const API_Guid& guid, int part)
{
    const std::vector<char>* bytes = host.Elements().StoredPart(guid, part);
    std::vector<T> items(bytes->size() / sizeof(T));
    std::memcpy(items.data(), bytes->data(), items.size() * sizeof(T));
    return items;
}

class SimNotifyTest : public HostTest {
protected:
    // The globals live across tests, so they are cleared before CountEvents is registered and can
    // be called.
    SimNotifyTest()
    {
        gEvents = 0;
        gCodes.clear();
        HostCatchNewElements(API_ZombieElemID, CountEvents);
        HostInstallElementObserver(CountEvents);
    }

    // Makes an object at (x, 0), neither turned nor mirrored since the rest of the record is zero.
    // An observer is attached to each one, so a test that counts no events cannot pass merely for
    // want of an observer.
    API_Guid Object(double x, Int32 layer = 1)
    {
        API_Element element;
        std::memset(&element, 0, sizeof element);
        element.header.type = API_ObjectID;
        element.header.layer = layer;
        element.object.position = {x, 0.0};
        EXPECT_EQ(HostCreateElement(&element, nullptr), NoError);
        HostAttachElementObserver(element.header.guid, 0);
        return element.header.guid;
    }

    static GS::Array<API_Neig> Neigs(std::initializer_list<API_Guid> guids)
    {
        GS::Array<API_Neig> neigs;
        for (const API_Guid& guid : guids) {
            // Only the guid is filled in; the other fields stay zero.
            API_Neig neig{};
            neig.guid = guid;
            neigs.Push(neig);
        }
        return neigs;
    }

    double X(const API_Guid& guid) { return host.Elements().StoredRecord(guid)->object.position.x; }
};

TEST_F(SimNotifyTest, TheAddOnsEditMovesOrCopiesWithoutANotification)
{
    const API_Guid a = Object(1.0);
    const API_Guid b = Object(2.0);
    const API_EditPars drag = sim::Notifications::Drag(10.0, 0.0);

    // With true the elements themselves move: 1 + 10 and 2 + 10.
    EXPECT_EQ(HostEditElements(Neigs({a, b}), drag, true), NoError);
    EXPECT_DOUBLE_EQ(X(a), 11.0);
    EXPECT_DOUBLE_EQ(X(b), 12.0);
    EXPECT_EQ(host.Elements().ElementCount(), 2u);

    // With false the original stays at 11 and the edit makes a third element.
    EXPECT_EQ(HostEditElements(Neigs({a}), drag, false), NoError);
    EXPECT_DOUBLE_EQ(X(a), 11.0);
    EXPECT_EQ(host.Elements().ElementCount(), 3u);
    EXPECT_EQ(gEvents, 0);

    // A missing element refuses the whole edit before anything moves.
    GS::Array<API_Neig> withMissing = Neigs({a});
    API_Neig missing{};
    missing.guid = {1, 2, 3, {4}};
    withMissing.Push(missing);
    // The valid element comes first in the list; if elements were moved one by one, it would be at
    // 21 before the bad guid was reached.
    EXPECT_EQ(HostEditElements(withMissing, drag, true), APIERR_BADID);
    EXPECT_DOUBLE_EQ(X(a), 11.0);
}

TEST_F(SimNotifyTest, TheUsersEditTakesTheWholeShapeAlong)
{
    const double quarter = std::numbers::pi / 2;
    const struct {
        const char* name;
        API_EditPars edit;
        // The shapes start with a level point at (4, 6), a corner at (0, 0) and a first node at
        // (1, 1). A quarter turn about the origin takes (x, y) to (-y, x), so (4, 6) becomes (-6,
        // 4). The mirror axis is the y axis, which takes (4, 6) to (-4, 6).
        API_Coord level, corner, firstNode;
        // The first node's direction starts at 0. The turn adds a quarter; a mirror gives twice
        // the axis angle less the old direction, which is 2 * quarter - 0, a half turn.
        double firstDir;
    } cases[] = {
        {"drag", sim::Notifications::Drag(100, 0), {104, 6}, {100, 0}, {101, 1}, 0.0},
        {"rotate", sim::Notifications::Rotate(0, 0, quarter), {-6, 4}, {0, 0}, {-1, 1}, quarter},
        {"mirror", sim::Notifications::Mirror(0, 0, 0, 1), {-4, 6}, {0, 0}, {-1, 1}, 2 * quarter},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A terrain with an inner level point; a spline whose first node counts.
        MeshShape shape;
        shape.contours = {Square(0, 0, 10, 10)};
        shape.levelLines = {{{4, 6, 3}}};
        const API_Element mesh = CreateMesh(shape);
        ASSERT_EQ(mesh.header.type, API_MeshID);
        API_Element spline;
        std::memset(&spline, 0, sizeof spline);
        spline.header.type = API_SplineID;
        // The type has to be set before this call, which fills in the rest of the record from the
        // defaults.
        ASSERT_EQ(HostGetElementDefaults(&spline, nullptr), NoError);
        const API_Coord nodes[] = {{1, 1}, {3, 1}, {3, 4}};
        const API_SplineDir dirs[] = {{1, 1, 0.0}, {1, 1, 0.5}, {1, 1, 1.0}};
        GSHandle coords = BMAllocateHandle(GSSize(sizeof nodes), 0, 0);
        GSHandle bezier = BMAllocateHandle(GSSize(sizeof dirs), 0, 0);
        std::memcpy(*coords, nodes, sizeof nodes);
        std::memcpy(*bezier, dirs, sizeof dirs);
        API_ElementMemo memo;
        std::memset(&memo, 0, sizeof memo);
        memo.coords = reinterpret_cast<API_Coord**>(coords);
        memo.bezierDirs = reinterpret_cast<API_SplineDir**>(bezier);
        ASSERT_EQ(HostCreateElement(&spline, &memo), NoError);
        // The store has its own copy by now. Killing the handles here is needed for the leak check
        // at the end.
        BMKillHandle(&coords);
        BMKillHandle(&bezier);

        ASSERT_EQ(host.Notify().Edit({mesh.header.guid, spline.header.guid}, c.edit), NoError);
        const auto levels =
            Part<API_MeshLevelCoord>(host, mesh.header.guid, sim::ElementDatabase::LevelCoords);
        EXPECT_NEAR(levels[0].c.x, c.level.x, 1e-9);
        EXPECT_NEAR(levels[0].c.y, c.level.y, 1e-9);
        // An edit in plan leaves the height alone.
        EXPECT_DOUBLE_EQ(levels[0].c.z, 3.0);
        const auto outline = Part<API_Coord>(host, mesh.header.guid, sim::ElementDatabase::Coords);
        // The outline's first corner is read at index 1, whereas the spline further down has its
        // first node at index 0.
        EXPECT_NEAR(outline[1].x, c.corner.x, 1e-9);
        EXPECT_NEAR(outline[1].y, c.corner.y, 1e-9);
        // The inner point is still inside: the surface keeps its vertices.
        const auto surface = host.Models().SurfaceOf(mesh.header.guid);
        ASSERT_NE(surface, nullptr);
        // Four corners and the inner point make five vertices, and four triangles meet at that
        // point. If a drag by 100 left the level point behind, it would lie outside the outline.
        EXPECT_EQ(surface->vertices.size(), 5u);
        EXPECT_EQ(surface->triangles.size(), 4u);
        const auto splineNodes =
            Part<API_Coord>(host, spline.header.guid, sim::ElementDatabase::Coords);
        EXPECT_NEAR(splineNodes[0].x, c.firstNode.x, 1e-9);
        EXPECT_NEAR(splineNodes[0].y, c.firstNode.y, 1e-9);
        const auto splineDirs =
            Part<API_SplineDir>(host, spline.header.guid, sim::ElementDatabase::BezierDirs);
        EXPECT_NEAR(splineDirs[0].dirAngle, c.firstDir, 1e-9);
    }
    ExpectNoLeaks();
}

// A mirrored object's frame is the mirror image of the old one: each point
// of the frame, placed as the add-on and the plan place it (mirrored in x,
// turned, moved to the position), lands on the reflection of where it was.
TEST_F(SimNotifyTest, AMirroredObjectIsTheMirrorImageOfItsFrame)
{
    auto place = [](const API_Element& e, API_Coord local) {
        const double x = e.object.mirrored ? -local.x : local.x;
        const double c = std::cos(e.object.angle), s = std::sin(e.object.angle);
        return API_Coord{e.object.position.x + c * x - s * local.y,
                         e.object.position.y + s * x + c * local.y};
    };
    // The axis through (2, 1) along (1, 2), reflected by hand.
    const API_Coord o{2, 1}, axis{1, 2};
    auto reflect = [&](API_Coord p) {
        // Splits the offset from o into a part along the axis, which is kept, and a part across
        // it, which changes sign. For p = (5, -3) the offset is (3, -4), twice the part along the
        // axis is (-2, -4), and the result is (-3, 1). The midpoint (1, -1) lies on the axis, as
        // it should.
        const double n = std::hypot(axis.x, axis.y), ux = axis.x / n, uy = axis.y / n;
        const double dx = p.x - o.x, dy = p.y - o.y, along = dx * ux + dy * uy;
        return API_Coord{o.x + 2 * along * ux - dx, o.y + 2 * along * uy - dy};
    };
    // The origin, a point on each axis and one off both, so that a wrong position, turn or flip
    // would each show.
    const API_Coord frame[] = {{0, 0}, {3, 0}, {0, 2}, {-1, 4}};
    for (const bool mirrored : {false, true})
        for (const double angle : {0.0, 0.4, 2.5}) {
            SCOPED_TRACE(testing::Message() << mirrored << " " << angle);
            const API_Guid guid = Object(5.0);
            API_Element before = *host.Elements().StoredRecord(guid);
            before.object.angle = angle;
            before.object.mirrored = mirrored;
            before.object.position = {5, -3};
            // Bytes of 0xFF mark the fields to change. Everything else in the mask is zero, so the
            // rest of the record stays as stored.
            API_Element mask;
            std::memset(&mask, 0, sizeof mask);
            std::memset(&mask.object.angle, 0xFF, sizeof mask.object.angle);
            std::memset(&mask.object.mirrored, 0xFF, sizeof mask.object.mirrored);
            std::memset(&mask.object.position, 0xFF, sizeof mask.object.position);
            ASSERT_EQ(HostChangeElement(&before, &mask, nullptr, 0, true), NoError);
            // Read again, so that the comparison starts from what the store holds and not from
            // what was asked for.
            before = *host.Elements().StoredRecord(guid);
            ASSERT_EQ(
                host.Notify().Edit({guid}, sim::Notifications::Mirror(o.x, o.y, axis.x, axis.y)),
                NoError);
            const API_Element after = *host.Elements().StoredRecord(guid);
            // A reflection reverses the sense of turning, which no angle can express, so the flag
            // has to flip: an object already mirrored becomes a plain one.
            EXPECT_EQ(after.object.mirrored, !mirrored);
            for (const API_Coord& local : frame) {
                const API_Coord want = reflect(place(before, local));
                const API_Coord got = place(after, local);
                EXPECT_NEAR(got.x, want.x, 1e-9) << local.x << " " << local.y;
                EXPECT_NEAR(got.y, want.y, 1e-9) << local.x << " " << local.y;
            }
        }
}

TEST_F(SimNotifyTest, CopiesAreMovedAndTheAddOnsCreationsReportedAsNew)
{
    const API_Guid original = Object(1.0);
    std::vector<API_Guid> copies;
    const API_EditPars move = sim::Notifications::Drag(5.0, 0.0);
    // The optional edit applies to the copies alone: the copy lands at 1 + 5 while the original
    // stays.
    ASSERT_EQ(host.Notify().Copy({original}, &copies, &move), NoError);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_DOUBLE_EQ(X(original), 1.0);
    EXPECT_DOUBLE_EQ(X(copies[0]), 6.0);
    // The original's creation is not in the list yet; it waits until ReportAddonCreations is
    // called.
    EXPECT_EQ(gCodes, std::vector<Int32>{APINotifyElement_Copy});

    // The add-on's own element, not the user's copy, comes once as new.
    gCodes.clear();
    host.Notify().ReportAddonCreations();
    EXPECT_EQ(gCodes, std::vector<Int32>{APINotifyElement_New});
    gCodes.clear();
    // A creation is reported once, so a second call has nothing left to tell.
    host.Notify().ReportAddonCreations();
    EXPECT_TRUE(gCodes.empty());
}

TEST_F(SimNotifyTest, ACopyTakesItsOriginalsSolidLinksAlong)
{
    const API_Guid original = Object(1.0);
    MeshShape shape;
    shape.contours = {Square(0, 0, 10, 10, 1.0)};
    const API_Element mesh = CreateMesh(shape);
    // Links the object to the mesh; only the object is copied afterwards.
    ASSERT_EQ(host.Models().CreateSolidLink(&original, &mesh.header.guid, APISolid_SubstDown, 1), NoError);
    std::vector<API_Guid> copies;
    const API_EditPars move = sim::Notifications::Drag(5.0, 0.0);
    ASSERT_EQ(host.Notify().Copy({original}, &copies, &move), NoError);
    ASSERT_EQ(copies.size(), 1u);
    GS::Array<API_Guid> linked;
    ASSERT_EQ(HostGetSolidLinkedElements(copies[0], &linked), NoError);
    ASSERT_EQ(linked.GetSize(), 1u);
    // The copy's link leads to the same mesh, not to a copy of it.
    EXPECT_EQ(linked[0], mesh.header.guid);
}

}  // namespace

}  // namespace LV_TEST_UNIT
