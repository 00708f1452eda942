// The surface of a mesh: a constrained Delaunay triangulation of its outline
// (with holes) whose vertices are the outline's vertices and the level
// points, constrained by the outline's edges and the segments of every level
// line. Heights are linear on each triangle.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "APIElements.h"

namespace sim {

struct MeshPlan {
    // The outline first, then its holes; each ring without a closing vertex.
    std::vector<std::vector<API_Coord3D>> contours;
    // A line of one coordinate is a loose level point.
    std::vector<std::vector<API_Coord3D>> levelLines;
    // Loose level points as well, after the lines' points: one array, not a
    // line each.
    std::vector<API_Coord3D> levelPoints;
};

struct MeshSurface {
    // The vertices the triangles use: outline vertices, then level points (in
    // input order), then the vertices added where constraints cross.
    std::vector<API_Coord3D> vertices;
    // Vertex indices from 0, counter-clockwise seen from above.
    std::vector<std::array<Int32, 3>> triangles;
    // Each triangle edge once: its first and second vertex.
    std::vector<std::array<Int32, 2>> edges;
    // Per triangle, the edge from its vertex k to vertex k + 1 (mod 3): edge
    // index from 1, negative when that edge runs the other way.
    std::vector<std::array<Int32, 3>> triangleEdges;
    // The border of the surface: directed edges with the surface on their
    // left, as first vertex, second vertex and the index of that edge (it
    // runs the same way).
    std::vector<std::array<Int32, 3>> border;
    // Where two constraints crossed and a vertex was added; its height comes
    // from the constraint given first (outline edges before level lines,
    // level lines in order).
    std::vector<API_Coord3D> crossings;
};

// Two plan points closer than this in x and y are one vertex; the first
// given (outline before level points) keeps its height.
constexpr double kMeshMergeDistance = 1e-7;

// Points and constraints inserted between two asks whether the user
// cancelled a triangulation.
constexpr size_t kMeshAskEvery = 4096;

// The working tables of TriangulateMesh, kept from one call to the next.
// Its big arrays (some hundred megabytes for a million points) are each
// let go as soon as the call is done with them: the process keeps freed
// memory, and fresh pages cost about as much as the work.
class MeshWorkspace {
public:
    MeshWorkspace();
    ~MeshWorkspace();
    MeshWorkspace(const MeshWorkspace&) = delete;
    MeshWorkspace& operator=(const MeshWorkspace&) = delete;

    struct Arrays;
    Arrays& Get() { return *arrays; }

private:
    std::unique_ptr<Arrays> arrays;
};

// False, with the surface empty, when the outline encloses no triangle, a
// coordinate is not a finite number within 1e9, or cancelled (asked every
// 4,096 points or constraints) answers true. The surface's arrays keep
// their room; without a workspace the call uses one of its own.
bool TriangulateMesh(const MeshPlan& plan, MeshSurface* surface, MeshWorkspace* workspace = nullptr,
                     const std::function<bool()>& cancelled = {});
// The same for a plan the caller gives up: its arrays go back once its
// points are merged, for the triangulation to take their room.
bool TriangulateMesh(MeshPlan&& plan, MeshSurface* surface, MeshWorkspace* workspace = nullptr,
                     const std::function<bool()>& cancelled = {});

}  // namespace sim
