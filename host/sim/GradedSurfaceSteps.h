// The steps of GradeSurface, each run and read alone by its tests. Only
// GradedSurface.cpp and its tests include this.
#pragma once

#include <array>
#include <functional>
#include <unordered_set>
#include <vector>

#include "GradedSurface.h"
#include "PairTable.h"
#include "SurfaceCells.h"

namespace sim::grading {

// The display surface while it is built: the ground's triangles the links
// may reach, split (never flipped, so that every ground edge stays a chain
// of edges) until each triangle lies within the tolerance of the graded
// height.
class Refinement {
public:
    // A triangle's corners counter-clockwise; its neighbour across the edge
    // from corner k to corner k + 1, kOutline or kBeyond.
    static constexpr Int32 kOutline = -1;  // the terrain's outline
    static constexpr Int32 kBeyond = -2;   // a ground triangle no link reaches
    struct Triangle {
        // Corners all -1: trimmed off the outline, while Refine runs.
        std::array<Int32, 3> v{}, n{};
        UInt32 origin = 0;  // the reached ground triangle it lies in
    };
    // Where the graded height steps (an upright side): its line, drawn as
    // two lines kStepOffset to either side.
    struct Step {
        API_Coord3D a{}, b{};
        PlanBox box;
        // Its two lines' offsets, signed to the left of a to b, the lower
        // first.
        double low = 0, high = 0;
    };
    // A step's piece of a line while the body's lines go in: its two
    // offsets (signed, to the left of a to b) and their ends.
    struct StepPiece {
        API_Coord3D a{}, b{};
        double nx = 0, ny = 0;
        std::array<double, 2> side{};
        std::array<API_Coord3D, 2> from{}, to{};
    };

    // With the ground's cells, TakeReached visits only what the links reach.
    Refinement(const MeshSurface& groundSurface, double base,
               const std::vector<GradedOperation>& operations, const SurfaceCells* cells = nullptr);

    // Whether any link reaches the mesh: else the ground is the graded surface.
    bool Reaches() const { return !all.empty(); }

    // The ground triangles whose box meets a link's reach, with their
    // neighbours across each edge.
    void TakeReached();

    // Where the graded height bends or steps along a known line: each body's
    // core border and creases, and its rays as far as they change the
    // ground; a line across which the height steps goes in as its two
    // offsets; where two bodies' surfaces meet, their meeting. Each goes in
    // as a chain of edges, splitting what it crosses.
    void InsertLines();

    // Every triangle checked against the graded height at samples on its
    // edges and inside, and split where it strays by more than kTolerance:
    // an edge where the height bends along it, found from its ends'
    // gradients, else in the middle; a triangle inside at the worst sample.
    void Refine();

    // The ground's triangles no split or change reached, as they are, then
    // the reached ones' pieces at the graded height, as a layer over the
    // ground (whose lists it leaves where they are); with changes, what was
    // replaced and moved.
    void Emit(SurfaceLayer* out, GradedChanges* changes = nullptr) const;
    // The same with its lists written out.
    void Emit(MeshSurface* out, GradedChanges* changes = nullptr) const;

    // Asked now and then with the share of the work done (0 to 1) while the
    // lines go in and the triangles are checked; true stops the steps, and
    // Stopped() tells so.
    void WatchCancel(std::function<bool(double)> asked) { cancel = std::move(asked); }
    bool Stopped() const { return stopped; }

    // What the steps left.
    const std::vector<Triangle>& Triangles() const { return tris; }
    const std::vector<API_Coord3D>& Points() const { return points; }
    const std::vector<Step>& Steps() const { return steps; }
    // How many edges were turned to mend slivers.
    size_t Turned() const { return turned; }
    // The graded height of a vertex (above base).
    double Height(Int32 v) const;
    // The graded height over (x, y) and its ground height there.
    double GradedAt(double x, double y, double groundZ) const;
    // The ground's height at (x, y) on a reached triangle; false elsewhere.
    bool GroundAt(double x, double y, double* z) const;
    // Whether (x, y) lies within kStepBand of a step.
    bool NearStep(double x, double y) const;
    // Within kStepBand of a step, the graded heights on either side of it
    // there widen [low, high]: the triangles up a step may take any of them.
    // Whether (x, y) lies so near a step.
    bool StepSpan(double x, double y, double* low, double* high) const
    {
        return MayNearStep(x, y) && StepSpanNear(x, y, low, high);
    }

    // A vertex at (x, y) on the surface, splitting what holds it; -1 off
    // the reached triangles.
    Int32 InsertPoint(double x, double y);
    // The chain of edges from vertex v to (x, y); the vertex reached, or -1
    // where the chain leaves the reached triangles.
    Int32 InsertSegment(Int32 v, double x, double y);
    // A polyline, in the pieces of it that lie on the reached triangles.
    void InsertLine(const std::vector<API_Coord3D>& line);

private:
    // A body's rays, as lines, where the links change the ground along
    // them (halving: the rays halving a turn, by their place in lines);
    // false when the user stopped the work.
    bool AddRayLines(const GradedOperation& link, double share,
                     std::vector<std::vector<API_Coord3D>>* lines, std::vector<size_t>* halving);
    // A body's divides, as lines, where the links change the ground beside them.
    void AddDivideLines(const PartBody& body, std::vector<std::vector<API_Coord3D>>* lines) const;
    // A body's line: where the height steps across it, its step pieces
    // (on the line itself where it halves a turn); elsewhere the line.
    void InsertLineOrSteps(const PartBody& body, const std::vector<API_Coord3D>& line, bool halves,
                           std::vector<StepPiece>* stepPieces);
    // A body's steps: their offset lines, joined where pieces meet, and
    // the corners between them.
    void InsertSteps(std::vector<StepPiece>& pieces);
    // Where two bodies' surfaces meet each other: the line their planes
    // share, as far as the graded height lies on both.
    void InsertMeetings();
    // A body's cut and fill: where a ground triangle holds the lines where
    // both faces of one sloped part's side meet it, both lines, as far as
    // the graded height lies on the face on one side and on the ground on
    // the other.
    void InsertGroundBetween(const std::vector<PartBody::Plane>& cut,
                             const std::vector<PartBody::Plane>& fill, const PlanBox& within);
    // The line where two planes meet, in the stretches within both planes'
    // regions and the box where the graded height is the one plane's on
    // one side and the other's on the other; where a stretch stops short
    // of the regions, its end.
    void Meet(const PartBody::Plane& a, const PartBody::Plane& b, const PlanBox& within,
              std::vector<API_Coord>* ends);
    Int32 SplitEdge(Int32 t, int k, double s);
    Int32 SplitTriangle(Int32 t, double x, double y);
    // Turns edge k of t (no ground edge, no line) to the quad's other diagonal.
    void Flip(Int32 t, int k);
    // Whether t was a sliver, and turned.
    bool Mend(Int32 t);
    // Whether t lay flat along the terrain's outline, and was taken off it.
    bool Trim(Int32 t);
    // Marks the edge from v to w as a line's; w.
    Int32 Keep(Int32 v, Int32 w);
    void Relink(Int32 t, Int32 from, Int32 to);
    Int32 Locate(double x, double y) const;
    void Fan(Int32 v, std::vector<Int32>* fan) const;
    // Whether triangle t must be split; the split done if so.
    bool Check(Int32 t);
    // Per triangle, its corners and edges beyond when a check last found
    // it within by its own samples alone: checked again after a
    // neighbour's split, as it is, it is within.
    struct Passed {
        std::array<Int32, 3> v{-1, -1, -1};
        UInt8 beyond = 0;
    };
    std::vector<Passed> passed;
    size_t splitTries = 0;
    // What a check finds on a triangle's edges: the worst miss and where,
    // the worst bend between planes and the longest edge.
    struct EdgeMisses {
        int worstEdge = -1, bentEdge = -1;
        bool worstNear = false;
        // What the drawn triangle lacks of the height at its edges'
        // middles; their mean is what it lacks on average where the height
        // curves smoothly (exactly, were it quadratic). Weighed while no
        // edge is short, beyond or near a step.
        double lacks[3] = {0, 0, 0};
        bool weighed = true;
        double longest = 0;
        int longestEdge = -1;
    };
    // The samples on a triangle's edges (its corners p, their graded
    // heights h); changed where a link changes one of them.
    void SampleEdges(const Triangle& tri, const API_Coord3D* const p[3], const double h[3],
                     EdgeMisses* misses, bool* changed);
    // The splits a check makes, in turn, each false where it makes none:
    // at an edge's worst miss or its bend; at the edge that lacks most
    // where the triangle lies to one side of a curved height; inside at
    // the worst sample (changed as for SampleEdges).
    bool SplitAtEdge(Int32 t, const Triangle& tri, const EdgeMisses& misses);
    bool SplitLacking(Int32 t, const EdgeMisses& misses);
    bool SplitInside(Int32 t, const API_Coord3D* const p[3], const double h[3],
                     const EdgeMisses& misses, bool* changed);
    // Where along the edge from a to b the height bends, as a fraction;
    // clean when it is plane on either side.
    double Kink(Int32 a, Int32 b, bool* clean) const;
    bool MayChange(Int32 t) const;

    // Whether the user stopped the work; asked every kAskEvery units of it
    // (units of it done at once, asked once where they pass a multiple).
    bool Ask(double done, size_t units = 1);
    std::function<bool(double)> cancel;
    bool stopped = false;
    size_t work = 0;

    const MeshSurface& groundSurface;
    const SurfaceCells* groundCells;
    double base;
    std::vector<const GradedOperation*> all;
    PlanBox mesh;
    // The reached ground triangles' corners, then the vertices the steps
    // add: x, y and the ground's height; their graded heights, NaN until
    // asked.
    std::vector<API_Coord3D> points;
    // The ground's number of each of those corners (the first points).
    std::vector<Int32> groundVertices;
    mutable std::vector<double> heights;
    std::vector<Int32> vertexTriangle;
    std::vector<Triangle> tris;
    // Per origin its ground triangle and its pieces.
    std::vector<UInt32> groundOf;
    std::vector<std::vector<Int32>> pieces;
    // Per origin, which of its edges (bit k: corner k to k + 1) are the
    // terrain's outline.
    std::vector<UInt8> outlineSides;
    // Origins by cells over their boxes, and the box of them all.
    BoxCells cells;
    PlanBox reachedBox;
    // The origin GroundAt found last, and how far inside it a point must
    // lie to be its alone.
    mutable UInt32 lastGround = ~UInt32(0);
    double groundInside = 0;
    // How far along (ux, uy) from (x, y) the ray leaves the last link's
    // reach over the reached ground (grown by margin); negative where it
    // never meets one.
    double RayExit(double x, double y, double ux, double uy, double margin) const;
    // Whether no link changes the reached ground anywhere within r of
    // (x, y), as the bodies' bounds there show against the ground's
    // highest and lowest corners there.
    bool Unchanged(double x, double y, double r) const;
    // Every link's body searches about (x, y), out to r, as for a check.
    void FocusAll(double x, double y, double r) const;
    // Whether no link of ops changes ground lying between low and high
    // anywhere within r of (x, y).
    bool KeepsClear(const std::vector<const GradedOperation*>& ops, double x, double y, double r,
                    double low, double high) const;
    std::vector<Step> steps;
    // Cells over the steps' boxes, each marked where a box meets it, so that
    // a point far from every step is told so without weighing each; marked
    // again when steps were added.
    bool MayNearStep(double x, double y) const
    {
        if (stepsMarked != steps.size()) MarkSteps();
        if (stepMarks.empty()) return !steps.empty();
        return stepsBox.Holds(x, y) &&
               stepMarks[size_t(StepCell(y - stepsBox.y0, stepRows)) * size_t(stepColumns) +
                         size_t(StepCell(x - stepsBox.x0, stepColumns))] != 0;
    }
    // A cell's number, growing with the offset: a box holding a point
    // holds its cell.
    Int32 StepCell(double offset, Int32 count) const
    {
        const double c = offset * stepScale;
        return c > 0 ? (c < count - 1 ? Int32(c) : count - 1) : 0;
    }
    bool StepSpanNear(double x, double y, double* low, double* high) const;
    void MarkSteps() const;
    mutable PlanBox stepsBox;
    mutable double stepScale = 0;
    mutable Int32 stepColumns = 0, stepRows = 0;
    mutable std::vector<char> stepMarks;
    mutable size_t stepsMarked = 0;
    // The edges that are the ground's or a line's (their corners' pair).
    PairSet kept;
    // How often each triangle was turned.
    std::vector<UInt8> turns;
    size_t turned = 0;
    // The graded heights asked last, by their point's bits: a triangle
    // checked again after a neighbour's split, or split itself, asks most of
    // its samples again soon after.
    struct Asked {
        // A NaN's bits no height is asked at (checked), until one is kept.
        static constexpr UInt64 kUnasked = ~UInt64(0);
        std::array<UInt64, 3> at{kUnasked, kUnasked, kUnasked};
        double z = 0;
    };
    mutable std::vector<Asked> asked;
    // The links asked for graded heights: all, or while Check runs those
    // that reach near its triangle.
    const std::vector<const GradedOperation*>* asking = nullptr;
    std::vector<const GradedOperation*> nearby;
    // The reached ground triangles in blocks of some dozens, by the cell of
    // a grid their middles lie in: each block's members, the box they
    // cover and their corners' lowest and highest ground.
    struct Blocks {
        double x0 = 0, y0 = 0, side = 0;
        // How far any block's box reaches past its cell.
        double spill = 0;
        size_t columns = 0, rows = 0;
        std::vector<UInt32> start, members;
        std::vector<PlanBox> boxes;
        std::vector<double> low, high;
    };
    mutable Blocks blocks;
    mutable bool blocksMade = false;
    const Blocks& ReachedBlocks() const;
    // Per reached ground triangle, whether no link changes the ground
    // anywhere on it or its pieces, as found for blocks of them at once.
    std::vector<char> clearOrigins;
    void FindClearOrigins();
};

}  // namespace sim::grading
