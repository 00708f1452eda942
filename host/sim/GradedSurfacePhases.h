// The phases of GradeSurface, each a step of one grading, so that each can
// be run and read alone. Only GradedSurface.cpp and its tests include this.
#pragma once

#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "GradedSurface.h"

namespace sim::grading {

class GroundFinder;
struct Run;

// Where a line's segment crosses a ground edge: found once for both, so
// that they share the vertex.
struct Crossing {
    UInt32 edge = 0, segment = 0;
    double t = 0, s = 0;  // along the edge, along the segment
    API_Coord3D at{};
    bool splitsEdge = false, splitsSegment = false;
};

// One grading of a ground surface, phase by phase: each phase reads what
// the ones before it left in the members.
class Grading {
public:
    Grading(const MeshSurface& groundSurface, double base,
            const std::vector<GradedOperation>& operations);
    ~Grading();

    // Whether any link reaches the mesh: else the ground is the graded surface.
    bool Reaches() const { return !all.empty() && step > 0 && step < 1e300; }

    // The vertices' graded heights; the triangles they change.
    void GradeVertices();

    void CollectLines();

    void ResampleGrid();

    // Where the wide bodies' change begins, cell by cell.
    void FenceGrid();

    // Each ray's end, where its slope meets the ground, on the nearest fence.
    void BendFences();

    // Where a narrow body's fence crosses a wide body's, both bend at one
    // vertex on the wide body's toe.
    void MeetToes();

    // False when the region is empty.
    bool JoinRegion();

    void CrossEdges();

    void BorderRings(MeshPlan& plan);

    void RegionLines(MeshPlan& plan);

    void Merge(const MeshSurface& inside, MeshSurface& out) const;

    // What the phases left.
    const std::vector<char>& Region() const { return region; }
    const std::vector<double>& Heights() const { return heights; }
    const std::vector<std::vector<API_Coord3D>>& Lines() const { return lines; }
    size_t BendCount() const { return bendCount; }
    size_t GridFrom() const { return gridFrom; }
    const std::vector<char>& Uses() const { return uses; }
    // By segment (the lines' segments numbered in order), then along it.
    const std::vector<Crossing>& Crossings() const { return crossings; }

private:
    const API_Coord3D& corner(size_t t, int k) const;
    size_t edgeOf(size_t t, int k) const;
    // A fence's crossing with ground edge e lifted onto the bend line that
    // runs along e there, if one does.
    void OnBendLine(const std::vector<std::array<size_t, 3>>& bendAlong, size_t e,
                    API_Coord3D* at) const;
    // A fence's crossing with ground edge e moved along e to where the
    // change begins, if it begins near with no step.
    void ToeOnEdge(size_t e, bool narrow, Crossing* crossing) const;
    // From p along (ux, uy), either way, the nearest point where changed
    // turns, at most a grid step off, on its unchanged side; false if none.
    template <class Changed>
    bool NearestTurn(API_Coord3D* p, double ux, double uy, Changed changed) const;
    // Each ground triangle the segment from p to q meets.
    template <class Visit>
    void eachMet(const API_Coord3D& p, const API_Coord3D& q, Visit visit) const;

    const MeshSurface& groundSurface;
    const std::vector<API_Coord3D>& vertices;
    const std::vector<std::array<Int32, 3>>& triangles;
    double base;
    PlanBox mesh, reached;
    double step = 0;
    std::vector<const GradedOperation*> all, wide;
    std::unique_ptr<GroundFinder> finderStore;
    // Per ground triangle whether it is triangulated again; per vertex its
    // graded height.
    std::vector<char> region;
    std::vector<double> heights;
    // The display's lines: bend runs, then narrow fences from bendCount,
    // then the grid's fences from gridFrom.
    std::vector<Run> runs;
    // Where the rays end on the ground, and whether a narrow body's.
    std::vector<std::pair<API_Coord3D, bool>> toes;
    std::vector<std::vector<API_Coord3D>> lines;
    size_t bendCount = 0, gridFrom = 0;
    // The grid's nodes.
    Int64 nx = 0, ny = 0;
    std::vector<char> state;
    std::vector<double> nodeHeights;
    std::vector<UInt32> nodeTriangles;
    // Per ground edge: its region triangles, whether it is on the outline.
    std::vector<char> uses, outline;
    size_t inRegion = 0;
    // Per line its first segment; the crossings with ground edges.
    std::vector<size_t> firstSegment;
    std::vector<Crossing> crossings, outlineSplits;
    std::vector<char> dropped;
};

}  // namespace sim::grading
