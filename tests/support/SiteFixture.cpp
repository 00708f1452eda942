/*
 * Lays a square mesh tagged as terrain before each test and offers helpers that create, re-read
 * and look up elements and queue dialog answers. The terrain made in SetUp is what LinkedToTerrain
 * compares against. HearContourUpdates points global services at the running fixture through
 * gListener, and TearDown resets them so that no later test calls into a destroyed fixture. The
 * sitefixture functions need no fixture object and work on the host's stored elements.
 */
#include "SiteFixture.h"

#include <cstring>

#include "API3D.h"
#include "APIOperations.h"
#include "DialogFixture.h"
#include "ElementFixture.h"
#include "MeshFixture.h"
#include "dialogs/framework/DialogFramework.h"
#include "surface/ColouredAreas.h"
#include "terrain/ElementOutline.h"
#include "terrain/LayerHelpers.h"

namespace sitefixture {

// Only the guid is filled in, as the key for the lookup. A failed read is reported but does not
// stop the caller.
API_Element Reread(const API_Guid& guid)
{
    API_Element again;
    std::memset(&again, 0, sizeof again);
    again.header.guid = guid;
    EXPECT_EQ(HostGetElement(&again), NoError);
    return again;
}

API_Element Reread(const API_Element& element)
{
    return Reread(element.header.guid);
}

bool TagAsTerrain(const API_Element& mesh)
{
    ElementTag tag;
    tag.meshGuid = mesh.header.guid;
    tag.meshStamp = mesh.header.stamp;
    return tag.Write(TagKind::TerrainMesh, mesh);
}

std::vector<API_Element> Tagged(TagKind kind)
{
    std::vector<API_Element> found;
    for (const API_Element& element : ElementsOfType(API_ObjectID)) {
        // A new tag for each element, so that nothing read from one carries over to the next.
        ElementTag tag;
        if (tag.Read(kind, element)) found.push_back(element);
    }
    return found;
}

std::vector<API_Element> OfPart(const char* name)
{
    const Int32 index = LoadedObjectPart(name);
    std::vector<API_Element> found;
    for (const API_Element& e : ElementsOfType(API_ObjectID))
        if (e.object.libPartIndex == index) found.push_back(e);
    return found;
}

std::vector<API_Guid> LinkedTo(const API_Guid& guid)
{
    GS::Array<API_Guid> linked;
    EXPECT_EQ(HostGetSolidLinkedElements(guid, &linked), NoError);
    return {linked.begin(), linked.end()};
}

void DeleteWithOperators(const GS::Array<API_Guid>& guids)
{
    // The layer's flags are set before deleting, and a failure here returns before any element is
    // touched.
    ASSERT_EQ(SetLayerFlagsByName(LayerFlags{}, TQ_String("LV_Operators")), NoError);
    ASSERT_EQ(HostDeleteElements(guids), NoError);
}

}  // namespace sitefixture

namespace {

// The service lambdas capture nothing and reach the fixture through this pointer. It is null until
// HearContourUpdates sets it and again after TearDown.
SiteFixture* gListener = nullptr;

// Copies the items into a host memory handle. An empty list gives a handle of size 0 and skips the
// copy. The caller has to release it; Polyline does so by disposing of the memo.
template <typename T>
T** Handle(const std::vector<T>& items)
{
    GSHandle handle = BMAllocateHandle(GSSize(items.size() * sizeof(T)), ALLOCATE_CLEAR, 0);
    if (!items.empty()) std::memcpy(*handle, items.data(), items.size() * sizeof(T));
    return reinterpret_cast<T**>(handle);
}

}  // namespace

void SiteFixture::SetUp()
{
    if (terrainShape.library) {
        ASSERT_TRUE(LoadAddonLibrary(host));
    }
    const double s = terrainShape.size;
    const auto z = terrainShape.z;
    MeshShape shape;
    // Corners run anticlockwise from the origin, each lifted to the height the shape's function
    // gives there.
    shape.contours = {{{0, 0, z(0, 0)}, {s, 0, z(s, 0)}, {s, s, z(s, s)}, {0, s, z(0, s)}}};
    terrain = CreateMesh(shape);
    ASSERT_EQ(terrain.header.type, API_MeshID);
    ASSERT_TRUE(sitefixture::TagAsTerrain(terrain));
}

void SiteFixture::TearDown()
{
    gPaintContourServices = {nullptr, nullptr};
    gSettingsMode = 0;
    gListener = nullptr;
}

bool SiteFixture::LinkedToTerrain(const API_Element& element) const
{
    // Whole lists are compared, so the terrain must be the one and only link; a second link makes
    // this false.
    return sitefixture::LinkedTo(element.header.guid) == std::vector<API_Guid>{terrain.header.guid};
}

void SiteFixture::HearContourUpdates()
{
    gListener = this;
    gPaintContourServices = {[](const API_Element&) { return true; },
                             [](const API_Element& mesh) {
                                 if (gListener != nullptr)
                                     gListener->contourUpdates.push_back(mesh.header.guid);
                             }};
}

API_Element SiteFixture::Polyline(const std::vector<API_Coord>& points,
                                  const std::vector<std::pair<Int32, double>>& arcs)
{
    API_Element line;
    std::memset(&line, 0, sizeof line);
    line.header.type = API_PolyLineID;
    line.header.layer = 1;
    line.polyLine.poly = {Int32(points.size()), 1, Int32(arcs.size())};
    // Host polygons count points from 1, so slot 0 is a filler and contourEnds starts with 0 as
    // well. Three points give four coords and ends {0, 3}. The begin of an arc counts the same
    // way: 1 is the first point.
    std::vector<API_Coord> coords{{0, 0}};
    coords.insert(coords.end(), points.begin(), points.end());
    std::vector<API_PolyArc> polyArcs;
    for (const auto& [begin, angle] : arcs) polyArcs.push_back({begin, begin + 1, angle});
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    memo.coords = Handle(coords);
    memo.contourEnds = Handle(std::vector<Int32>{0, Int32(points.size())});
    memo.arcs = Handle(polyArcs);
    EXPECT_EQ(HostCreateElement(&line, &memo), NoError);
    HostDisposeElementMemo(&memo);
    return line;
}

namespace {

// A fatal failure here, so that a caller may stop on it.
void MakeFill(const std::vector<API_Coord>& corners, API_Element& fill)
{
    // The outline is closed by repeating the first corner, so four corners become five points.
    // corners must not be empty.
    std::vector<API_Coord> closed = corners;
    closed.push_back(corners.front());
    TQ_List<API_Coord> points;
    points.Append(closed.data(), Int32(closed.size()));
    FillAttributes attributes{};
    attributes.layer = 1;
    std::memset(&fill, 0, sizeof fill);
    // ASSERT needs a function returning void, which is why the fill goes out through a reference.
    ASSERT_EQ(CreateFillFromCoords(points, attributes, fill), 1);
}

}  // namespace

API_Element SiteFixture::Fill(const std::vector<API_Coord>& corners)
{
    API_Element fill;
    MakeFill(corners, fill);
    return fill;
}

API_Element SiteFixture::Rectangle(double x0, double y0, double x1, double y1)
{
    return Fill({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}

void SiteFixture::ExpectOk(Int32 dialogId, std::function<void(sim::DialogDriver&)> before)
{
    // Call this before the command that opens the dialog. The closure owns before, since it runs
    // later, and its changes are made ahead of the click that confirms them.
    host.UI().ExpectDialog(dialogId, [before = std::move(before)](sim::DialogDriver& d) {
        if (before) before(d);
        d.Click(ItemNamed(d, "ok"));
    });
}

void SiteFixture::ExpectChoiceOk(Int32 dialogId, Int16 item)
{
    ExpectOk(dialogId, [item](sim::DialogDriver& d) {
        // Item 0 leaves the dialog's own choice as it is and just confirms.
        if (item != 0) d.Choose(item);
    });
}
