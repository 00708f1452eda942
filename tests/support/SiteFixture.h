// A site laid out in the simulated host for the element tools' tests: the
// add-on's library loaded and a square terrain whose heights can be worked
// out by hand, by default the tilted plane z = 100 + 0.1 x + 0.05 y over
// (0, 0)-(200, 200); with the polylines, fills, dialog answers and object
// readings the tools' tests share.
#pragma once

#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "APIElements.h"
#include "HostFixture.h"
#include "SimInterface.h"
#include "foundation/TQ_List.h"
#include "foundation/TQ_Poly.h"
#include "foundation/TQ_String.h"
#include "params/ArrayTransfers.h"
#include "params/ElementTag.h"
#include "params/PlacedObjectParams.h"
#include "terrain/ElementAccess.h"

namespace sitefixture {

inline double PlaneZ(double x, double y)
{
    return 100.0 + 0.1 * x + 0.05 * y;
}

// A terrain that rises 0.1 m a metre eastward.
inline double EastwardZ(double x, double)
{
    return 0.1 * x;
}

// The element as it is stored now.
API_Element Reread(const API_Guid& guid);
API_Element Reread(const API_Element& element);

template <typename T>
std::vector<T> Items(const TQ_List<T>& list)
{
    return {list.Data(), list.Data() + list.Count()};
}

// The object's operator ("operatore"), through a bound view.
template <typename View>
std::string OperatorName(View& view)
{
    TQ_String name;
    EXPECT_TRUE(view.AccessString(name, 7, 0));
    return name.ToUniString().ToUtf8();
}

// Reads the element's parameters through a view of the part, bound for the
// call only; read(view) or read(view, records).
template <typename View, typename Read>
void ReadParams(const API_Element& element, Read&& read, View view = View())
{
    API_ElementMemo memo{};
    EXPECT_EQ(GetElementMemo(&memo, element), NoError);
    view.Bind(memo.params);
    if constexpr (std::is_invocable_v<Read, View&, API_AddParType**>)
        read(view, memo.params);
    else
        read(view);
    view.SetUnbound();
    DisposeElementMemo(memo);
}

// The stored "perimetro_base", in the object's frame.
template <typename View>
std::vector<TQ_Coord3DLong> BasePerimeter(const API_Element& element)
{
    TQ_List<TQ_Coord3DLong> list;
    ReadParams<View>(element,
                     [&](View& view) { EXPECT_TRUE(TransferBasePerimeter(view, list, 0)); });
    return Items(list);
}

// The stored curb nodes, moved into the plan.
template <typename View>
std::vector<TQ_Coord3DLong> NodesInPlan(const API_Element& element)
{
    TQ_List<TQ_Coord3DLong> nodes;
    ReadParams<View>(element, [&](View& view) { EXPECT_TRUE(TransferCurbNodes(view, nodes, 0)); });
    std::vector<TQ_Coord3DLong> plan;
    for (Int32 i = 0; i < nodes.Count(); ++i)
        plan.push_back({nodes[i].x + element.object.position.x,
                        nodes[i].y + element.object.position.y, nodes[i].z, nodes[i].tag});
    return plan;
}

// The stored "road_SX" and "road_DX", through a bound view.
template <typename View>
void ReadRoadEdges(View& view, std::vector<API_Coord3D>& left, std::vector<API_Coord3D>& right)
{
    TQ_List<API_Coord3D> l, r;
    EXPECT_TRUE(TransferRoadLeftEdge(view, l, 0));
    EXPECT_TRUE(TransferRoadRightEdge(view, r, 0));
    left = Items(l);
    right = Items(r);
}

// Tags the mesh as a terrain, as the terrain tool leaves it.
bool TagAsTerrain(const API_Element& mesh);

// Every object tagged as the kind, in the host's order.
std::vector<API_Element> Tagged(TagKind kind);
// Every object of the loaded library part of that name.
std::vector<API_Element> OfPart(const char* name);
// What the host keeps solid-linked to the element.
std::vector<API_Guid> LinkedTo(const API_Guid& guid);
// Deletes the elements; the operator layer is hidden, so it is opened first.
void DeleteWithOperators(const GS::Array<API_Guid>& guids);

}  // namespace sitefixture

class SiteFixture : public HostTest {
protected:
    struct Terrain {
        double size = 200.0;  // the square (0, 0)-(size, size)
        double (*z)(double x, double y) = sitefixture::PlaneZ;
        bool library = true;  // the add-on's library parts loaded first
    };

    SiteFixture() = default;
    explicit SiteFixture(const Terrain& terrain) : terrainShape(terrain) {}

    // The library and the terrain, tagged as a terrain.
    void SetUp() override;
    void TearDown() override;

    // The element is solid-linked to the terrain and to nothing else.
    bool LinkedToTerrain(const API_Element& element) const;

    // Records the terrains whose contours are repainted in contourUpdates.
    void HearContourUpdates();

    // A polyline through the points on layer 1; arcs as (first point index
    // from 1, bulge angle).
    static API_Element Polyline(const std::vector<API_Coord>& points,
                                const std::vector<std::pair<Int32, double>>& arcs = {});
    // A fill round the corners on layer 1; a fatal failure when the host
    // refuses it (ASSERT_NO_FATAL_FAILURE stops the test on it).
    static API_Element Fill(const std::vector<API_Coord>& corners);
    static API_Element Rectangle(double x0, double y0, double x1, double y1);

    // Answers the dialog when it opens: what the test does in it, then OK.
    void ExpectOk(Int32 dialogId, std::function<void(sim::DialogDriver&)> before = {});
    // Answers the dialog when it opens: the item chosen (0: none), then OK.
    void ExpectChoiceOk(Int32 dialogId, Int16 item);

    API_Element terrain;
    std::vector<API_Guid> contourUpdates;

private:
    Terrain terrainShape;
};
