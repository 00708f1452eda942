/*
 * Builds meshes in the simulated host from a MeshShape and edits them through host calls.
 * CreateMesh flattens the contours and level lines into arrays, passes them in temporary handles
 * and frees these whatever the host answers. CreateTaggedTerrain tags such a mesh, and
 * ChangeMeshLevel changes a single field.
 */
#include "MeshFixture.h"

#include <gtest/gtest.h>

#include <cstring>

#include "APIOperations.h"
#include "GSArray.h"
#include "params/ElementTag.h"

namespace {

template <typename T>
T** HandleOf(const std::vector<T>& items)
{
    GSHandle handle = BMAllocateHandle(GSSize(items.size() * sizeof(T)), ALLOCATE_CLEAR, 0);
    if (handle != nullptr && !items.empty())
        std::memcpy(*handle, items.data(), items.size() * sizeof(T));
    return reinterpret_cast<T**>(handle);
}

template <typename T>
void Kill(T**& handle)
{
    GSHandle h = reinterpret_cast<GSHandle>(handle);
    if (h != nullptr) BMKillHandle(&h);
    handle = nullptr;
}

}  // namespace

API_Element CreateMesh(const MeshShape& shape)
{
    API_Element mesh;
    std::memset(&mesh, 0, sizeof mesh);
    mesh.header.type = API_MeshID;
    // The defaults come first, so that the shape's own values then overwrite them.
    HostGetElementDefaults(&mesh, nullptr);
    mesh.header.story = shape.story;
    mesh.mesh.level = shape.level;
    mesh.mesh.skirtLevel = shape.skirtLevel;

    // Entry 0 of all three arrays is a filler, so vertices and contours count from 1.
    std::vector<API_Coord> coords{{0, 0}};
    std::vector<double> heights{0.0};
    std::vector<Int32> ends{0};
    for (const auto& ring : shape.contours) {
        // The extra round repeats the first vertex to close the ring. A square fills entries 1 to
        // 5 and a triangular hole 6 to 9, which makes ends {0, 5, 9}.
        for (size_t i = 0; i <= ring.size(); ++i) {
            const API_Coord3D& c = ring[i % ring.size()];
            coords.push_back({c.x, c.y});
            heights.push_back(c.z);
        }
        ends.push_back(Int32(coords.size() - 1));
    }
    std::vector<API_MeshLevelCoord> levels;
    std::vector<Int32> lineEnds;
    for (const auto& line : shape.levelLines) {
        // Level points are numbered from 0 across all lines, without a filler. Lines of two and
        // one points give the ends {2, 3}.
        for (const API_Coord3D& c : line) levels.push_back({c, Int32(levels.size())});
        lineEnds.push_back(Int32(levels.size()));
    }
    // The coordinate count includes the closing vertices but not the filler: 5 for a lone square.
    mesh.mesh.poly = {Int32(coords.size() - 1), Int32(shape.contours.size()), 0};
    mesh.mesh.levelCoordCount = Int32(levels.size());
    mesh.mesh.levelLineCount = Int32(lineEnds.size());

    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    memo.coords = HandleOf(coords);
    memo.contourEnds = HandleOf(ends);
    memo.heights = HandleOf(heights);
    memo.levelCoords = HandleOf(levels);
    memo.levelLineEnds = HandleOf(lineEnds);
    if (HostCreateElement(&mesh, &memo) != NoError) mesh.header.type = 0;
    Kill(memo.coords);
    Kill(memo.contourEnds);
    Kill(memo.heights);
    Kill(memo.levelCoords);
    Kill(memo.levelLineEnds);
    return mesh;
}

std::vector<API_Coord3D> Square(double x0, double y0, double x1, double y1, double z)
{
    return {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}};
}

API_Element CreateTaggedTerrain(const MeshShape& shape)
{
    const API_Element mesh = CreateMesh(shape);
    ElementTag tag;
    tag.meshGuid = mesh.header.guid;
    tag.meshStamp = mesh.header.stamp;
    EXPECT_TRUE(tag.Write(TagKind::TerrainMesh, mesh));
    return mesh;
}

GSErrCode ChangeMeshLevel(const API_Element& mesh, double level)
{
    API_Element values = mesh;
    values.mesh.level = level;
    API_Element mask;
    std::memset(&mask, 0, sizeof mask);
    // The mask is zero except for the bytes of the level, which marks it as the one field to
    // change.
    std::memset(&mask.mesh.level, 0xFF, sizeof mask.mesh.level);
    GS::Array<API_Guid> one;
    one.Push(mesh.header.guid);
    return HostChangeElementParameters(one, &values, nullptr, &mask);
}
