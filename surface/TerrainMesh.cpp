/*
 * Builds and edits terrain meshes from an outline element, survey points and constraint lines.
 * Creation matches the outline's corners with points, gathers the points inside and asks for the
 * settings. One undoable step then collects the constraint lines, snaps their ends to known points
 * and hands the host a single mesh. TerrainSettings carries the geometry between these steps, so
 * matching must precede snapping, and snapping the mesh. Editing shows the first terrain's
 * settings and applies the flagged fields to the selection. A separate update adjusts skirts and
 * passes the change to linked objects.
 */
#include "surface/TerrainMesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "APIErrors.h"
#include "APIInterface.h"
#include "APIOperations.h"
#include "APIReport.h"
#include "GSArray.h"
#include "dialogs/framework/DialogFramework.h"
#include "dialogs/settings/TerrainSettingsDialog.h"
#include "foundation/CoordinateBound.h"
#include "foundation/ErrorAlert.h"
#include "foundation/LibPartLookup.h"
#include "foundation/Localization.h"
#include "foundation/ProgressWindow.h"
#include "foundation/Tolerances.h"
#include "params/AppData.h"
#include "params/BaseLP.h"
#include "params/ElementTag.h"
#include "params/PlacedObjectParams.h"
#include "params/ProjectOffset.h"
#include "surface/ContourLines.h"
#include "surface/OutlineCorridor.h"
#include "terrain/ElementAccess.h"
#include "terrain/ElementCollection.h"
#include "terrain/ElementOutline.h"
#include "terrain/LayerHelpers.h"
#include "terrain/VertexColumn.h"

namespace {

// Distance per axis at which a segment end counts as lying on a point or corner. PointIndex makes
// its cells four times as wide, here 2e-4.
constexpr double kSnap = 5e-5;
// The largest double: as a starting minimum it gives way to any smaller height, and its negative
// does the same for a maximum.
constexpr double kNoValue = 1.79769313486231e308;

constexpr Int32 kTextTerrainCreated = 33;
constexpr Int32 kTextCreation = 168;  // general list

// The result of a build the user cancelled: nothing was made.
constexpr Int32 kTerrainBuildCancelled = -1;

template <typename T>
void Append(TQ_List<T>& list, const T& value)
{
    list.Insert(value, list.Count());
}

// Fills the list in one allocation: a host handle grown one element at a
// time is copied on every growth.
template <typename T>
bool AssignList(TQ_List<T>& list, const std::vector<T>& items)
{
    if (!list.Resize(Int32(items.size()), false)) return false;
    // Copied as raw bytes, so T has to be a plain record. An empty vector may have a null data
    // pointer, hence the test.
    if (!items.empty()) std::memcpy(list.Data(), items.data(), items.size() * sizeof(T));
    return true;
}

GS::UniString UndoName()
{
    return LoadLocalizedString(UInt16(TQ_StrUndoNames + gLanguageIndex), 2).ToUniString();
}

// Plan points by cell, for "the first point within the tolerance" in x and
// y; the answer is the one the walk over every point in order would give.
class PointIndex {
public:
    // With cells four tolerances wide, a point within one tolerance of the searched place lies in
    // the same cell or a direct neighbour, so First needs to look at nine cells.
    PointIndex(double tolerance, Int32 expected) : tolerance(tolerance), cell(4.0 * tolerance)
    {
        cells.reserve(size_t(std::max(expected, 0)));
    }

    void Add(double x, double y, Int32 index)
    {
        // A position that is not finite has no cell, and it could not pass the distance test in
        // First anyway.
        if (!std::isfinite(x) || !std::isfinite(y)) return;
        cells[Key(x, y)].push_back(index);
    }

    // The smallest index within the tolerance that accept() takes; -1 when
    // there is none. coordOf(index) gives a point's plan position.
    template <class CoordOf, class Accept>
    Int32 First(double x, double y, CoordOf&& coordOf, Accept&& accept) const
    {
        if (!std::isfinite(x) || !std::isfinite(y) || cells.empty()) return -1;
        const CellKey centre = Key(x, y);
        Int32 best = -1;
        for (Int64 dx = -1; dx <= 1; ++dx) {
            for (Int64 dy = -1; dy <= 1; ++dy) {
                const auto found = cells.find(CellKey{centre.x + dx, centre.y + dy});
                if (found == cells.end()) continue;
                for (Int32 index : found->second) {
                    // Cells are visited in no useful order, so the smallest index is kept
                    // explicitly; an index that cannot improve on it is dropped before the
                    // costlier tests.
                    if (best >= 0 && index >= best) continue;
                    const API_Coord p = coordOf(index);
                    if (std::fabs(p.x - x) < tolerance && std::fabs(p.y - y) < tolerance &&
                        accept(index))
                        best = index;
                }
            }
        }
        return best;
    }

private:
    struct CellKey {
        Int64 x;
        Int64 y;
        bool operator==(const CellKey&) const = default;
    };
    struct CellHash {
        size_t operator()(const CellKey& k) const
        {
            // Multiplying x first keeps mirrored cells such as (3, 5) and (5, 3) from sharing a
            // hash, as a plain XOR would make them.
            return std::hash<Int64>()(k.x * 0x9E3779B97F4A7C15LL ^ k.y);
        }
    };
    // Far-off coordinates share the edge cells; the tests stay exact.
    CellKey Key(double x, double y) const
    {
        const auto index = [this](double v) {
            // Converting a double beyond the Int64 range, about 9.2e18, is undefined. The clamp
            // stays well below it, which also leaves room for the neighbour steps of -1 and +1 in
            // First.
            return Int64(std::clamp(std::floor(v / cell), -1e18, 1e18));
        };
        return CellKey{index(x), index(y)};
    }

    double tolerance;
    double cell;
    std::unordered_map<CellKey, std::vector<Int32>, CellHash> cells;
};

// The closed outline with its edges by grid cell, for the boundary and the
// inside tests. A cell that no edge comes near is wholly inside or outside,
// decided once at its centre; near an edge the exact tests run on the few
// edges listed there.
class OutlineIndex {
public:
    // Expects the last vertex to repeat the first. Builds in order the widened bounding box, the
    // grid with the edges near each cell, the side of the cells without edges, and the stripes for
    // exact tests. With fewer than two vertices or an unusable cell size it returns early, indexed
    // stays false and the tests work without the grid.
    explicit OutlineIndex(const TQ_List<API_Coord3D>& closed)
    {
        polygon.SetFromCoords3D(closed, true);
        for (Int32 i = 0; i < closed.Count(); ++i) vertices.push_back({closed[i].x, closed[i].y});
        if (vertices.size() < 2) return;
        x0 = x1 = vertices[0].x;
        y0 = y1 = vertices[0].y;
        double reach = 0.0;
        std::vector<double> margins;
        for (size_t i = 0; i + 1 < vertices.size(); ++i) {
            const API_Coord& a = vertices[i];
            const API_Coord& b = vertices[i + 1];
            // The boundary test holds within an ellipse round the edge whose
            // half width grows with the edge's length.
            const double length = std::hypot(b.x - a.x, b.y - a.y);
            const double scale = std::max({1.0, std::fabs(a.x), std::fabs(a.y)});
            // The ellipse's half width is at most the square root here. With a tolerance of 0.0001
            // and an edge of 100 it would be about 0.07, far more than the tolerance itself. The
            // factor 2 and the added terms are reserve, the last one growing with the coordinates
            // to cover their rounding.
            const double margin = 2.0 * std::sqrt(length * kCoincide / 2 + kCoincide * kCoincide) +
                                  4 * kCoincide + 1e-12 * scale;
            margins.push_back(margin);
            // The box is widened by the largest margin, so that a point outside it cannot be on
            // the boundary and is answered without a look at the edges.
            reach = std::max(reach, margin);
            x0 = std::min(x0, b.x);
            x1 = std::max(x1, b.x);
            y0 = std::min(y0, b.y);
            y1 = std::max(y1, b.y);
        }
        x0 -= reach;
        y0 -= reach;
        x1 += reach;
        y1 += reach;
        const Int32 edges = Int32(margins.size());
        // Gives about 16 cells per edge on a square extent: 100 edges make 40 cells along the
        // longer side. The clamp keeps small outlines at 8 and bounds the grid at 512 by 512.
        const Int32 side = std::clamp(Int32(4.0 * std::sqrt(double(edges))), 8, 512);
        cell = std::max(x1 - x0, y1 - y0) / side;
        // Written as a negated comparison so that a NaN size is caught as well.
        if (!(cell > 0.0) || !std::isfinite(cell)) return;
        nx = std::max(1, Int32(std::ceil((x1 - x0) / cell)));
        ny = std::max(1, Int32(std::ceil((y1 - y0) / cell)));
        cellEdges.assign(size_t(nx) * size_t(ny), {});
        // Slightly more than half the square root of 2, the distance from a square cell's centre
        // to its corner. Adding it to the margin lists an edge for a cell when any part of the
        // cell comes within the margin.
        const double halfDiagonal = cell * 0.7072;
        for (Int32 e = 0; e < edges; ++e) {
            const API_Coord& a = vertices[size_t(e)];
            const API_Coord& b = vertices[size_t(e) + 1];
            const double m = margins[size_t(e)];
            const Int32 cx0 = CellX(std::min(a.x, b.x) - m), cx1 = CellX(std::max(a.x, b.x) + m);
            const Int32 cy0 = CellY(std::min(a.y, b.y) - m), cy1 = CellY(std::max(a.y, b.y) + m);
            for (Int32 cy = cy0; cy <= cy1; ++cy)
                for (Int32 cx = cx0; cx <= cx1; ++cx) {
                    const API_Coord centre{x0 + (cx + 0.5) * cell, y0 + (cy + 0.5) * cell};
                    if (SegmentDistance(centre, a, b) <= m + halfDiagonal)
                        cellEdges[size_t(cy) * size_t(nx) + size_t(cx)].push_back(e);
                }
        }
        // Two neighbouring cells that no edge comes near lie on one side of
        // the boundary (an edge between their centres would pass within half
        // a cell of one of them): each such region is classified once.
        constexpr signed char kOpen = 2;
        // kNear and kOpen share this array with the results of ClassifyPoint, so their values must
        // stay different from those. After the loop below no cell is left kOpen.
        cellClass.assign(cellEdges.size(), kNear);
        for (size_t c = 0; c < cellEdges.size(); ++c)
            if (cellEdges[c].empty()) cellClass[c] = kOpen;
        std::vector<size_t> region;
        for (size_t c = 0; c < cellClass.size(); ++c) {
            if (cellClass[c] != kOpen) continue;
            const Int32 cx = Int32(c % size_t(nx)), cy = Int32(c / size_t(nx));
            const API_Coord centre{x0 + (cx + 0.5) * cell, y0 + (cy + 0.5) * cell};
            // One test at the centre of the region's first cell; the flood fill below spreads the
            // answer to its open neighbours.
            const auto side = (signed char)(polygon.ClassifyPoint(centre, nullptr, kCoincide));
            // A cell takes its class before or as it enters the stack, so none is pushed twice.
            cellClass[c] = side;
            region.assign(1, c);
            while (!region.empty()) {
                const size_t at = region.back();
                region.pop_back();
                const size_t ax = at % size_t(nx);
                // At the rim of the grid the missing neighbour is replaced by the cell itself,
                // which is already classed and so passed over.
                const size_t neighbours[4] = {
                    ax > 0 ? at - 1 : at, ax + 1 < size_t(nx) ? at + 1 : at,
                    at >= size_t(nx) ? at - size_t(nx) : at,
                    at + size_t(nx) < cellClass.size() ? at + size_t(nx) : at};
                for (size_t next : neighbours)
                    if (cellClass[next] == kOpen) {
                        cellClass[next] = side;
                        region.push_back(next);
                    }
            }
        }
        // Per horizontal stripe, the edges a point test there needs: those
        // whose y range, widened by more than twice the tolerance, meets the
        // stripe's. Stripes are finer than the cell rows where that keeps the
        // lists short: a long run of the outline along a row would otherwise
        // be walked by every test in that row.
        stripes.Build(polygon, y0, y1, ny, 4 * kCoincide);
        // Set last, because the tests below rely on the whole grid as soon as this is true.
        indexed = true;
    }

    // On a straight edge: the plan distances to its ends exceed its length
    // by less than the tolerance.
    bool OnBoundary(const API_Coord& p) const
    {
        if (!indexed) {
            for (size_t e = 0; e + 1 < vertices.size(); ++e)
                if (OnEdge(p, Int32(e))) return true;
            return false;
        }
        const Int64 c = CellOf(p);
        // Outside the widened box no edge is near enough to accept the point.
        if (c < 0) return false;
        for (Int32 e : cellEdges[size_t(c)])
            if (OnEdge(p, e)) return true;
        return false;
    }

    // Goes from cheap to exact: outside the box the answer is no, a cell without edges gives its
    // stored side, and a cell near an edge runs the stripe test. Class 1 means inside.
    bool Inside(const API_Coord& p) const
    {
        if (!indexed) return polygon.ClassifyPoint(p, nullptr, kCoincide) == 1;
        const Int64 c = CellOf(p);
        if (c < 0) return false;
        if (cellClass[size_t(c)] != kNear) return cellClass[size_t(c)] == 1;
        return stripes.Classify(polygon, p, kCoincide) == 1;
    }

    // Inside or on the boundary, so points and line ends that lie on the outline belong to the
    // terrain.
    bool Holds(const API_Coord& p) const
    {
        if (!indexed) return OnBoundary(p) || Inside(p);
        // Most points lie in a cell no edge comes near: found once, its side
        // decides.
        const Int64 c = CellOf(p);
        if (c < 0) return false;
        if (cellClass[size_t(c)] != kNear) return cellClass[size_t(c)] == 1;
        return OnBoundary(p) || Inside(p);
    }

private:
    // Projects p onto the segment and clamps t to 0..1, so that beyond an end the end itself
    // counts. A segment without length is treated as the point a, which avoids dividing by zero.
    static double SegmentDistance(const API_Coord& p, const API_Coord& a, const API_Coord& b)
    {
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double squared = dx * dx + dy * dy;
        double t = squared > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / squared : 0.0;
        t = std::clamp(t, 0.0, 1.0);
        return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
    }
    // For the edge (0, 0) to (10, 0), the point (5, 0) gives 5 + 5 - 10 = 0 and lies on it. The
    // point (5, 1) gives about 10.198 - 10 = 0.198 and is off for any smaller tolerance.
    bool OnEdge(const API_Coord& p, Int32 e) const
    {
        const API_Coord& a = vertices[size_t(e)];
        const API_Coord& b = vertices[size_t(e) + 1];
        return std::hypot(p.x - a.x, p.y - a.y) + std::hypot(p.x - b.x, p.y - b.y) -
                   std::hypot(b.x - a.x, b.y - a.y) <
               kCoincide;
    }
    Int32 CellX(double x) const
    {
        // At the far side of the box the quotient can reach nx; the clamp puts such a point in the
        // last cell.
        return std::clamp(Int32(std::floor((x - x0) / cell)), 0, nx - 1);
    }
    Int32 CellY(double y) const
    {
        return std::clamp(Int32(std::floor((y - y0) / cell)), 0, ny - 1);
    }
    Int64 CellOf(const API_Coord& p) const
    {
        // Asks whether the point is inside and negates that, so a NaN coordinate also ends as -1
        // and never reaches the cell arithmetic.
        if (!(p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1)) return -1;
        return Int64(CellY(p.y)) * nx + CellX(p.x);
    }

    TQ_Poly polygon;
    // Edge e runs from vertices[e] to vertices[e + 1], so there is one edge fewer than vertices.
    std::vector<API_Coord> vertices;
    bool indexed = false;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0, cell = 0;
    Int32 nx = 0, ny = 0;
    // Stored row by row, cy * nx + cx, the numbering CellOf returns; cellClass uses it too.
    std::vector<std::vector<Int32>> cellEdges;
    // By cell: the side of a cell no edge comes near, else kNear. A point
    // test reads this short array before the cell's edge list.
    static constexpr signed char kNear = 3;
    std::vector<signed char> cellClass;
    TQ_PolyStripes stripes;
};

// The elements of the type that pass the filter flags 2 and 4.
bool CollectFiltered(Int32 type, GS::Array<API_Guid>& guids)
{
    TQ_List<UInt32> flags;
    Append(flags, UInt32(2));
    Append(flags, UInt32(4));
    return CollectElementsByType(guids, type, &flags);
}

// False both for an element the host cannot read and for one without a tag of the kind, so a
// caller can skip either. The passed element is overwritten in any case.
bool ReadTagged(const API_Guid& guid, TagKind kind, API_Element& element, ElementTag& tag)
{
    std::memset(&element, 0, sizeof element);
    element.header.guid = guid;
    if (HostGetElement(&element) != NoError) return false;
    return tag.Read(kind, element);
}

// A zeroed host handle with room for count items; a negative count is taken as 0. The caller has
// to test for null.
template <typename T>
T** AllocateArray(Int32 count)
{
    return reinterpret_cast<T**>(
        BMAllocateHandle(GSSize(std::max(count, 0)) * GSSize(sizeof(T)), ALLOCATE_CLEAR, 0));
}

// 0 overrides neither pen, 1 the fill pen, 2 the background pen and any other value both.
// ReadTerrainSettingsFromMesh goes the other way and gives 3 for both.
void SetOverrideFlags(API_MeshType& mesh, Int16 value)
{
    mesh.overrideFillPen = value == 1 || (value != 0 && value != 2);
    mesh.overrideBackgroundPen = value == 2 || (value != 0 && value != 1);
}

// The mesh fields the settings give.
void SetMeshFields(API_MeshType& mesh, const TerrainSettingsHead& s)
{
    mesh.head.layer = s.layer;
    mesh.contourPen = s.contourPen;
    mesh.levelLinePen = s.ridgePen;
    mesh.lineType = s.lineType;
    mesh.fillPen = s.fillPen;
    mesh.fillBackgroundPen = s.fillBackgroundPen;
    SetOverrideFlags(mesh, s.overrideMaterials);
    mesh.fillContourPen = s.fillContourPen;
    mesh.topMaterial = {s.topMaterial, s.overrideTop == 1};
    mesh.sideMaterial = {s.sideMaterial, s.overrideSide == 1};
    mesh.bottomMaterial = {s.bottomMaterial, s.overrideBottom == 1};
    // The setting's 1 is stored as 2; reading back takes any nonzero display value as 1.
    mesh.ridgeDisplay = s.show3DTriangles == 1 ? 2 : 0;
    mesh.triangleDisplay = s.show2DTriangles;
}

}  // namespace

// Keeps the mesh's guid, stamp and level and the current project offset in the mesh's own tag. The
// mesh must exist by then, as guid and stamp are taken from its header.
bool WriteTerrainTag(const API_Element& mesh)
{
    ElementTag tag;
    tag.Clear();
    tag.meshGuid = mesh.header.guid;
    tag.meshStamp = mesh.header.stamp;
    tag.meshNumber1 = gProjectOffsetX;
    tag.meshNumber2 = gProjectOffsetY;
    tag.meshNumber3 = mesh.mesh.level;
    return tag.Write(TagKind::TerrainMesh, mesh);
}

namespace {

// The undoable body of the creation: 0 or the result code of its failure.
// settings holds the outline matched with the survey points (cornersMatched:
// every corner found its point).
Int32 BuildTerrainMesh(TerrainSettings& settings, const API_Element& outline,
                       const TQ_List<API_Coord3D>& kept, bool replaceOutline, bool cornersMatched,
                       API_Element& mesh)
{
    // Set when the outline's vertex count changed after it was read. The element then no longer
    // shows the outline used, and a tagged fill made from kept takes its place.
    if (replaceOutline) {
        GS::Array<API_Guid> old;
        old.Push(outline.header.guid);
        if (HostDeleteElements(old) != NoError) return TQ_ErrObject;
        FillAttributes attributes{};
        attributes.story = outline.header.story;
        attributes.layer = outline.header.layer;
        // Pens and fill type are carried over from a fill; for another kind of outline they stay
        // zero from the initialisation above.
        if (outline.header.type == API_HatchID) {
            attributes.contourPen = outline.hatch.contourPen;
            attributes.fillPen = outline.hatch.fillPen;
            attributes.fillBackgroundPen = outline.hatch.fillBackgroundPen;
            attributes.fillType = outline.hatch.fillType;
            attributes.lineType = outline.hatch.lineType;
        }
        attributes.elementId = GetElementInfoString(outline);
        API_Element fill;
        if (CreateFillFromCoords3D(kept, attributes, fill) != 1) return TQ_ErrObject;
        ElementTag tag;
        tag.Clear();
        // Without this tag the new fill would be turned away as an outline, since
        // CreateTerrainFromOutline asks for it first.
        if (!tag.Write(TagKind::TerrainOutline, fill)) return TQ_ErrObject;
    }
    // Tested after the replacement but inside the same step, so the error takes the replaced
    // outline back as well.
    if (!cornersMatched) return TQ_ErrOutlineCornersWithoutPoints;
    bool cancelled = false;
    CollectConstraintSegments(settings, &cancelled);
    if (cancelled) return kTerrainBuildCancelled;
    // Needs the segments just collected and the inner points of the earlier match; it gives the
    // segment ends their heights.
    SnapConstraintSegments(settings);
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    if (!CreateTerrainMeshElement(settings, mesh, memo)) return TQ_ErrObject;
    // The element holds the inner points now: their room goes to the surface.
    settings.innerPoints.Clear();
    settings.innerPointUsed.Clear();
    // The host makes the surface now, inside the step, so that a surface it
    // cannot make, or one the user cancels, leaves no terrain behind.
    ProgressWindow progress(1);
    progress.NextPhase(TQ_StrGeneral, kTextCreation, 1);
    API_Box3D box{};
    const GSErrCode made = HostDatabase(APIDb_CalcBounds, &mesh.header, &box);
    if (made == APIERR_CANCEL) return kTerrainBuildCancelled;
    if (made != NoError) return TQ_ErrObject;
    progress.Set(1);
    return 0;
}

void TellBuildCancelled()
{
    // This local text number hides the file-level result code of the same name, which is -1.
    constexpr Int32 kTerrainBuildCancelled = 292;
    WriteLocalizedReport(TQ_StrGeneral, kTerrainBuildCancelled, true);
}

}  // namespace

TerrainSettings::TerrainSettings() : changeFlags{}
{
    head.SetDefaults();
}

TerrainSettings::~TerrainSettings() = default;

// For callers that have not read the survey points; the overload below does the matching.
bool MatchOutlineWithSurveyPoints(TerrainSettings& settings, bool* cornerWithoutPoint)
{
    std::vector<SurveyHotspot> hotspots;
    {
        // Held in a block of its own, so the window object is gone before the matching starts.
        ProgressWindow progress(1);
        ReadSurveyHotspots(hotspots, true, &progress);
    }
    return MatchOutlineWithSurveyPoints(settings, hotspots, cornerWithoutPoint);
}

bool MatchOutlineWithSurveyPoints(TerrainSettings& settings,
                                  const std::vector<SurveyHotspot>& hotspots,
                                  bool* cornerWithoutPoint)
{
    // Takes the points in order. One near a free corner gives that corner its height, and of the
    // others those inside or on the outline become inner points. True means that no corner was
    // left without a point. The inner points are filled in even when the result is false.
    if (cornerWithoutPoint != nullptr) *cornerWithoutPoint = false;
    settings.innerPoints.Clear();
    TQ_List<API_Coord3D>& outline = settings.outlineVertices;
    const Int32 n = outline.Count();
    const OutlineIndex index(outline);
    std::vector<bool> matched(size_t(std::max(n, 0)), false);
    const VertexColumn column(outline, kCoincide);

    // Sized once: grown by doubling, a million points would be copied
    // through fresh memory again and again.
    std::vector<API_Coord3D> inner;
    inner.reserve(hotspots.size());
    for (const SurveyHotspot& hotspot : hotspots) {
        if (!hotspot.shown || !hotspot.surveyPoint) continue;
        const API_Coord3D& point = hotspot.point;
        const API_Coord p{point.x, point.y};
        // The first corner near it that has no point yet.
        Int32 j = -1;
        column.ForEachCoinciding(p.x, p.y, [&](Int32 k) {
            // Keeps the lowest free corner whatever order the callback comes in. A second point on
            // a taken corner finds none and goes on to the inside test.
            if (!matched[size_t(k)] && (j < 0 || k < j)) j = k;
        });
        if (j >= 0) {
            outline[j].z = point.z;
            matched[size_t(j)] = true;
            // The closing vertex is the first corner again and must share its height. With n = 5,
            // a point on corner 0 sets vertex 4 too and marks it as matched.
            if (j == 0) {
                outline[n - 1].z = point.z;
                matched[size_t(n - 1)] = true;
            }
            // A point used for a corner must not become an inner point as well, or the mesh would
            // hold the place twice.
            continue;
        }
        if (index.Holds(p)) inner.push_back(point);
    }
    AssignList(settings.innerPoints, inner);
    // Stops before the closing vertex, which was handled together with corner 0.
    for (Int32 j = 0; j + 1 < n; ++j)
        if (!matched[size_t(j)]) {
            if (cornerWithoutPoint != nullptr) *cornerWithoutPoint = true;
            return false;
        }
    return true;
}

// Keeps the tagged constraint lines whose two ends lie inside or on the outline. Their heights
// stay at kTerrainNoHeight until SnapConstraintSegments finds them. False means a cancel, which
// leaves the segment list empty, or a list that could not be filled; cancelled tells the two
// apart.
bool CollectConstraintSegments(TerrainSettings& settings, bool* cancelled)
{
    if (cancelled != nullptr) *cancelled = false;
    const OutlineIndex index(settings.outlineVertices);
    settings.constraintSegments.Clear();
    GS::Array<API_Guid> lines;
    CollectFiltered(API_LineID, lines);
    ProgressWindow progress(1);
    progress.NextPhase(Int32(lines.GetSize()));
    API_Element element;
    ElementTag tag;
    std::vector<TQ_Segment3D> kept;
    for (UInt32 i = 0; i < lines.GetSize(); ++i) {
        progress.Step();
        // The + 1 keeps the first line from asking, since 0 divides by any interval without
        // remainder.
        if ((i + 1) % UInt32(kItemsBetweenCancelAsks) == 0 && progress.Cancelled()) {
            if (cancelled != nullptr) *cancelled = true;
            return false;
        }
        if (!ReadTagged(lines[i], TagKind::ConstraintLine, element, tag)) continue;
        const API_Coord b = element.line.begin;
        const API_Coord e = element.line.end;
        if (index.Holds(b) && index.Holds(e))
            kept.push_back(TQ_Segment3D{b.x, b.y, kTerrainNoHeight, e.x, e.y, kTerrainNoHeight});
    }
    return AssignList(settings.constraintSegments, kept);
}

void SnapConstraintSegments(TerrainSettings& settings)
{
    // Works from its own copy, because the list in settings is cleared next and refilled with the
    // segments that snapped.
    const TQ_List<TQ_Segment3D> segments(settings.constraintSegments);
    settings.constraintSegments.Clear();
    const TQ_List<API_Coord3D>& inner = settings.innerPoints;
    const TQ_List<API_Coord3D>& outline = settings.outlineVertices;
    // One flag per inner point, raised by snap and read by CreateTerrainMeshElement, which must
    // not write a flagged point a second time as a loose one.
    if (!settings.innerPointUsed.Resize(inner.Count(), false)) return;
    // Without segments there is nothing to snap: no index of a million points.
    if (segments.Count() == 0) return;

    PointIndex innerIndex(kSnap, inner.Count());
    for (Int32 i = 0; i < inner.Count(); ++i) innerIndex.Add(inner[i].x, inner[i].y, i);
    PointIndex vertexIndex(kSnap, outline.Count());
    for (Int32 j = 0; j < outline.Count(); ++j) vertexIndex.Add(outline[j].x, outline[j].y, j);
    const auto innerAt = [&](Int32 i) { return API_Coord{inner[i].x, inner[i].y}; };
    const auto vertexAt = [&](Int32 j) { return API_Coord{outline[j].x, outline[j].y}; };
    const auto any = [](Int32) { return true; };

    // Moves the end onto the first inner point (flagging it) or else the
    // first outline vertex near it; false when neither is near.
    const auto snap = [&](double& x, double& y, double& z) {
        const Int32 i = innerIndex.First(x, y, innerAt, any);
        if (i >= 0) {
            // The whole position is taken over, not just the height, so segments that meet at one
            // point afterwards meet exactly.
            x = inner[i].x;
            y = inner[i].y;
            z = inner[i].z;
            settings.innerPointUsed[i] = true;
            return true;
        }
        const Int32 j = vertexIndex.First(x, y, vertexAt, any);
        if (j < 0) return false;
        x = outline[j].x;
        y = outline[j].y;
        z = outline[j].z;
        return true;
    };

    std::unique_ptr<ProgressWindow> progress;
    if (segments.Count() > 0) {
        progress = std::make_unique<ProgressWindow>(Int16(1));
        progress->NextPhase(segments.Count());
    }
    std::vector<TQ_Segment3D> kept;
    for (Int32 s = 0; s < segments.Count(); ++s) {
        progress->Step();
        TQ_Segment3D segment = segments[s];
        const bool begin = snap(segment.x0, segment.y0, segment.z0);
        const bool end = snap(segment.x1, segment.y1, segment.z1);
        // A segment with an end near neither a point nor a corner has no height there and is left
        // out.
        if (begin && end) kept.push_back(segment);
    }
    AssignList(settings.constraintSegments, kept);
}

// Fills the mesh record, checks story and coordinate bounds, counts the level points, allocates
// the memo to that count, fills it and creates the element. The counting and the filling must
// follow the same rules, or the arrays would be overrun or left with gaps.
bool CreateTerrainMeshElement(TerrainSettings& settings, API_Element& mesh, API_ElementMemo& memo)
{
    std::memset(&mesh, 0, sizeof mesh);
    std::memset(&memo, 0, sizeof memo);
    mesh.header.type = API_MeshID;
    mesh.header.variation = 0;
    // Comes before the fields below are set, since the host's defaults would otherwise overwrite
    // them.
    if (HostGetElementDefaults(&mesh, nullptr) != NoError) return false;

    const TerrainSettingsHead& s = settings.head;
    const Int32 story = GetCurrentStoryIndex();
    mesh.header.story = Int16(story);
    SetMeshFields(mesh.mesh, s);
    // A story the host does not know has no level to measure the heights from.
    const double storyLevel = GetStoryLevel(Int16(story));
    if (story == kNoStoryIndex || storyLevel == kNoStoryLevel) return false;
    // Takes the story's own height out again: on a story at 3.0 the mesh level becomes -3.0.
    mesh.mesh.level = -storyLevel;
    mesh.mesh.skirtDisplay = 1;

    const TQ_List<API_Coord3D>& outline = settings.outlineVertices;
    const TQ_List<TQ_Segment3D>& segments = settings.constraintSegments;
    const TQ_List<API_Coord3D>& inner = settings.innerPoints;
    const Int32 n = outline.Count();

    // A surface the host cannot make is refused before anything says it
    // was made.
    const auto within = [](double x, double y, double z) {
        return WithinSurveyBound(x) && WithinSurveyBound(y) && WithinSurveyBound(z);
    };
    for (const TQ_List<API_Coord3D>* list : {&outline, &inner})
        for (Int32 i = 0; i < list->Count(); ++i)
            if (!within((*list)[i].x, (*list)[i].y, (*list)[i].z)) return false;
    for (Int32 i = 0; i < segments.Count(); ++i)
        if (!within(segments[i].x0, segments[i].y0, segments[i].z0) ||
            !within(segments[i].x1, segments[i].y1, segments[i].z1))
            return false;

    // Segments chain into one level line while each begins where the one
    // before it ended.
    std::vector<Int32> chainStarts;
    // For the segments A-B, B-C and D-E the chains start at 0 and 2. The first becomes a line of
    // three points, the second one of two.
    for (Int32 i = 0; i < segments.Count(); ++i) {
        const bool continues = i > 0 &&
                               std::fabs(segments[i].x0 - segments[i - 1].x1) < kCoincide &&
                               std::fabs(segments[i].y0 - segments[i - 1].y1) < kCoincide;
        if (!continues) chainStarts.push_back(i);
    }
    const auto used = [&](Int32 i) {
        // An index beyond the flags counts as unused, so the point is still written as a loose
        // one.
        return i < settings.innerPointUsed.Count() && settings.innerPointUsed[i];
    };
    Int32 loose = 0;
    for (Int32 i = 0; i < inner.Count(); ++i)
        if (!used(i)) ++loose;
    // A chain of k segments has k + 1 points, and a loose point is a line of its own. Three
    // segments in two chains with four loose points give 3 + 2 + 4 = 9 level points in 2 + 4 = 6
    // lines.
    const Int32 levelCount = segments.Count() + Int32(chainStarts.size()) + loose;
    const Int32 lineCount = Int32(chainStarts.size()) + loose;

    // One place more than there are vertices: the host counts polygon coordinates from 1, and slot
    // 0 holds no vertex.
    memo.coords = AllocateArray<API_Coord>(n + 1);
    memo.contourEnds = AllocateArray<Int32>(2);
    memo.heights = AllocateArray<double>(n + 1);
    memo.vertexIds = AllocateArray<Int32>(n + 1);
    memo.levelCoords = AllocateArray<API_MeshLevelCoord>(levelCount);
    memo.levelLineEnds = AllocateArray<Int32>(lineCount);
    // Tested together after the last allocation, so a single dispose gives back whatever was
    // obtained.
    if (memo.coords == nullptr || memo.contourEnds == nullptr || memo.heights == nullptr ||
        memo.vertexIds == nullptr || memo.levelCoords == nullptr || memo.levelLineEnds == nullptr ||
        !SetMemoInfoText(memo, s.name)) {
        HostDisposeElementMemo(&memo);
        return false;
    }

    double zMin = kNoValue;
    (*memo.contourEnds)[0] = 0;
    (*memo.contourEnds)[1] = n;
    (*memo.vertexIds)[0] = n - 1;
    // Vertex i goes to slot i + 1. The closing vertex takes the id of the first, and slot 0 holds
    // the highest id: for n = 5 the ids are 4, then 1, 2, 3, 4, 1.
    for (Int32 i = 0; i < n; ++i) {
        (*memo.coords)[i + 1] = API_Coord{outline[i].x, outline[i].y};
        (*memo.heights)[i + 1] = outline[i].z;
        (*memo.vertexIds)[i + 1] = i == n - 1 ? 1 : i + 1;
        zMin = std::min(zMin, outline[i].z);
    }

    Int32 written = 0;
    Int32 lines = 0;
    // Appends a level point with its own index as id and lowers zMin. It has to run exactly
    // levelCount times, the size of the array.
    const auto level = [&](double x, double y, double z) {
        (*memo.levelCoords)[written] = API_MeshLevelCoord{{x, y, z}, written};
        ++written;
        zMin = std::min(zMin, z);
    };
    for (size_t c = 0; c < chainStarts.size(); ++c) {
        // A chain ends just before the next one starts; the last chain runs to the final segment.
        const Int32 last =
            c + 1 < chainStarts.size() ? chainStarts[c + 1] - 1 : segments.Count() - 1;
        // Neighbouring segments share a point, so only their beginnings are written; the end of
        // the last one closes the line.
        for (Int32 i = chainStarts[c]; i <= last; ++i)
            level(segments[i].x0, segments[i].y0, segments[i].z0);
        level(segments[last].x1, segments[last].y1, segments[last].z1);
        (*memo.levelLineEnds)[lines++] = written;
    }
    for (Int32 i = 0; i < inner.Count(); ++i) {
        // Points on a segment end are already part of a chain; here the others become lines of one
        // point.
        if (used(i)) continue;
        level(inner[i].x, inner[i].y, inner[i].z);
        (*memo.levelLineEnds)[lines++] = written;
    }

    mesh.mesh.poly = {n, 1, 0};
    mesh.mesh.levelCoordCount = levelCount;
    mesh.mesh.levelLineCount = lineCount;
    // zMin by now covers the outline, the chains and the loose points, so this has to follow the
    // filling. With a lowest height of 12.5 the value is 1.0 - 12.5 = -11.5, before
    // AdjustMeshSkirtLevel gets to change it.
    mesh.mesh.skirtLevel = 1.0 - zMin;
    bool changed = false;
    if (!AdjustMeshSkirtLevel(mesh, &zMin, changed)) {
        HostDisposeElementMemo(&memo);
        return false;
    }

    // Raised right before the creation and lowered when it fails, so that the mark is not left for
    // elements the user makes next.
    gOwnElementCreation = true;
    if (CreateElementAndSelect(&mesh, &memo, true) != NoError) {
        gOwnElementCreation = false;
        return false;
    }
    RegisterCreatedElement(mesh);
    // Comes last because the tag records what the host gave the new mesh; a tag that cannot be
    // written fails the whole creation.
    return WriteTerrainTag(mesh);
}

void ComputeTerrainZRange(TerrainSettings& settings, const TQ_List<API_Coord3D>& outline,
                          double* zMin, double* zMax)
{
    std::vector<SurveyHotspot> hotspots;
    {
        ProgressWindow progress(1);
        ReadSurveyHotspots(hotspots, true, &progress);
    }
    ComputeTerrainZRange(settings, outline, hotspots, zMin, zMax);
}

// Stores the outline in settings, matches it and takes the range over corners and inner points.
// When a corner has no point it returns false with the range still reversed, the minimum above the
// maximum. The match stays in settings for the caller.
bool ComputeTerrainZRange(TerrainSettings& settings, const TQ_List<API_Coord3D>& outline,
                          const std::vector<SurveyHotspot>& hotspots, double* zMin, double* zMax)
{
    *zMin = kNoValue;
    *zMax = -kNoValue;
    settings.outlineVertices = outline;
    if (!MatchOutlineWithSurveyPoints(settings, hotspots, nullptr)) return false;
    for (const TQ_List<API_Coord3D>* list : {&settings.outlineVertices, &settings.innerPoints})
        for (Int32 i = 0; i < list->Count(); ++i) {
            *zMin = std::min(*zMin, (*list)[i].z);
            *zMax = std::max(*zMax, (*list)[i].z);
        }
    return true;
}

// Asks and reads before the undoable step begins, so a user who leaves early has changed nothing
// in the project. Leaving or cancelling returns 0 like a success; other values are error codes.
Int32 CreateTerrainFromOutline(TerrainSettings& settings, const API_Element& outline)
{
    Int32 libPartIndex = -1;
    if (settings.askCoordinateLocator &&
        !FindLibPartOrAskFolder(TQ_String("SOSI_COORDINATE_LOCATOR"), &libPartIndex, true,
                                TQ_String(), 0))
        return 0;
    ElementTag outlineTag;
    if (!outlineTag.Read(TagKind::TerrainOutline, outline)) return TQ_ErrNoOutline;
    TQ_List<API_Coord3D> coords;
    if (!ReadOutlineCoords3D(outline.header, coords)) return TQ_ErrObject;
    // The count before CollectOutlineTerrainPoints works on the list. A different count later
    // tells the build to replace the outline element.
    const Int32 read = coords.Count();
    // The survey points are read once for the outline, the range and the
    // build: nothing between changes them.
    std::vector<SurveyHotspot> hotspots;
    {
        ProgressWindow progress(1);
        if (!ReadSurveyHotspots(hotspots, true, &progress) && progress.Cancelled()) {
            TellBuildCancelled();
            return 0;
        }
    }
    CollectOutlineTerrainPoints(coords, hotspots);
    // The closed outline repeats its first corner, so four vertices make a triangle, the least
    // that spans a surface.
    if (coords.Count() < 4) return TQ_ErrOutlineTooFewNodes;

    settings.head = gAppData->terrainSettings;
    ContourLineCls contour;
    // The match stays in settings for the build.
    const bool cornersMatched = ComputeTerrainZRange(settings, coords, hotspots,
                                                     &contour.terrainMinZ, &contour.terrainMaxZ);
    // Given back, not just emptied: the build needs the room.
    std::vector<SurveyHotspot>().swap(hotspots);
    gSettingsMode = SettingsMode::Create;
    if (RunTerrainSettingsStep(settings, TerrainDialogMode::Create, &libPartIndex, nullptr,
                               contour) != 0)
        return 0;
    // Stored before the build, so the next terrain starts from the confirmed settings even when
    // this one fails.
    gAppData->terrainSettings = settings.head;
    HostDeselectAll();

    // Starts as an error, so a command whose body does not run is not taken for a success.
    Int32 result = TQ_ErrObject;
    API_Element mesh;
    std::memset(&mesh, 0, sizeof mesh);
    // A failed build hands the host an error, so the step's partial changes
    // (a replaced outline) roll back.
    HostUndoableCommand(UndoName(), [&]() -> GSErrCode {
        result = BuildTerrainMesh(settings, outline, coords, coords.Count() != read, cornersMatched,
                                  mesh);
        if (result == kTerrainBuildCancelled) return APIERR_CANCEL;
        return result == 0 ? NoError : APIERR_GENERAL;
    });
    if (result == kTerrainBuildCancelled) {
        TellBuildCancelled();
        return 0;
    }
    if (result != 0) return result;
    ShowAlert(TQ_AlertInformation, TQ_String(),
              LoadLocalizedString(UInt16(TQ_StrDialogTexts + gLanguageIndex), kTextTerrainCreated),
              TQ_String());
    return CreateTerrainContourObject(contour, mesh);
}

// Runs the settings step on the stored defaults and writes them back only when it is confirmed.
// The contour object is just a companion the step asks for.
void EditTerrainDefaults(TerrainSettings& settings)
{
    gSettingsMode = SettingsMode::Default;
    settings.head = gAppData->terrainSettings;
    ContourLineCls contour;
    Int32 libPartIndex = -1;
    if (RunTerrainSettingsStep(settings, TerrainDialogMode::Defaults, &libPartIndex, nullptr,
                               contour) == 0)
        gAppData->terrainSettings = settings.head;
}

// Runs the dialog on copies, so leaving it, which returns 1, changes neither settings nor contour
// nor the stored defaults. A confirmed run returns 0. Modes are compared by size, so their order
// matters.
Int32 RunTerrainSettingsStep(TerrainSettings& settings, Int16 mode, Int32* /*libPartIndex*/,
                             UInt64* reserved, ContourLineCls& contour)
{
    TerrainDialogData data;
    if (reserved != nullptr) *reserved = 0;
    ContourLineSettings working;
    // Up to Create the contour line settings start from the stored defaults; the later modes start
    // from those of the contour object.
    if (mode <= TerrainDialogMode::Create)
        working = gAppData->contourLineSettings;
    else
        working = contour.settings;
    TerrainSettingsHead edited = settings.head;
    const UInt16 choice = UInt16(contour.contourChoice);
    const double zMin = contour.terrainMinZ;
    const double zMax = contour.terrainMaxZ;
    // From Create on there is a terrain with a height range to show; the dialog gets null for the
    // range otherwise.
    const bool withRange = mode >= TerrainDialogMode::Create;
    const bool confirmed = RunTerrainSettingsDialog(
        data, &edited, &working, mode, withRange ? &zMin : nullptr, withRange ? &zMax : nullptr,
        mode == TerrainDialogMode::EditSurvey ? &choice : nullptr);
    // The apply-and-close picture confirms like OK does.
    if (!confirmed && data.header.resultFlag == 0) return 1;
    settings.head = edited;
    TakeChangeFlags(settings.changeFlags, data.changed);

    const Int16 newChoice = Int16(data.morphology3D);
    // The confirmed contour line settings become the stored defaults in every mode, also after
    // editing an existing terrain.
    gAppData->contourLineSettings = working;
    if (mode >= TerrainDialogMode::Create) {
        contour.settings = working;
        TakeChangeFlags(contour.changeFlags, data.contourChanged);
        contour.contourChoice = newChoice;
    }
    return 0;
}

// Reads the first terrain alone. Its values stand for the selection in the dialog, and the change
// flags later decide what the other terrains take over. An empty list leaves the settings as they
// are.
void ReadTerrainSettingsFromMesh(TerrainSettings& settings, const TQ_List<API_Element>& terrains)
{
    if (terrains.Count() == 0) return;
    const API_Element& element = terrains[0];
    const API_MeshType& mesh = element.mesh;
    TerrainSettingsHead& s = settings.head;
    s.layer = element.header.layer;
    s.lineType = mesh.lineType;
    s.contourPen = mesh.contourPen;
    s.ridgePen = mesh.levelLinePen;
    s.show2DTriangles = Int16(mesh.triangleDisplay);
    // 1 for the fill pen plus 2 for the background pen, so 3 means both, as SetOverrideFlags
    // expects.
    s.overrideMaterials =
        Int16((mesh.overrideFillPen ? 1 : 0) + (mesh.overrideBackgroundPen ? 2 : 0));
    s.fillPen = mesh.fillPen;
    s.fillBackgroundPen = mesh.fillBackgroundPen;
    s.overrideTop = mesh.topMaterial.overridden ? 1 : 0;
    s.overrideSide = mesh.sideMaterial.overridden ? 1 : 0;
    s.overrideBottom = mesh.bottomMaterial.overridden ? 1 : 0;
    s.topMaterial = mesh.topMaterial.index;
    s.sideMaterial = mesh.sideMaterial.index;
    s.bottomMaterial = mesh.bottomMaterial.index;
    s.fillContourPen = mesh.fillContourPen;
    s.show3DTriangles = mesh.ridgeDisplay != 0 ? 1 : 0;
    s.name = GetElementInfoString(element);
}

// Writes the settings into a copy of each terrain and lets the mask limit what the host takes.
// Without a raised flag it returns true and touches nothing. The first error is handed to the
// host, which ends the step.
bool ApplyTerrainDisplayChanges(TerrainSettings& settings, TQ_List<API_Element>& terrains)
{
    const UInt8* f = settings.changeFlags;
    bool any = false;
    for (UInt8 flag : settings.changeFlags) any = any || flag != 0;
    if (!any) return true;
    HostDeselectAll();

    API_Element mask;
    std::memset(&mask, 0, sizeof mask);
    API_MeshType& m = mask.mesh;
    // Fills a field with 0xFF bytes whatever its type, which marks it for change; the rest of the
    // mask stays 0.
    const auto mark = [](auto& field) { std::memset(&field, 0xFF, sizeof field); };
    if (f[0]) mark(m.lineType);
    if (f[1]) mark(m.contourPen);
    if (f[2]) mark(m.levelLinePen);
    if (f[3]) mark(m.triangleDisplay);
    if (f[5]) mark(m.fillPen);
    if (f[6]) mark(m.fillBackgroundPen);
    if (f[7]) mark(m.fillContourPen);
    // Index and override sit in one material record, so a change to either marks the whole of it.
    // The sides and the bottom follow the same pattern.
    if (f[8] || f[16]) mark(m.topMaterial);
    if (f[9] || f[17]) mark(m.sideMaterial);
    if (f[10] || f[18]) mark(m.bottomMaterial);
    if (f[11]) mark(m.ridgeDisplay);
    if (f[13]) mark(m.head.layer);
    // One setting drives both pen overrides, see SetOverrideFlags, so both are marked.
    if (f[15]) {
        mark(m.overrideFillPen);
        mark(m.overrideBackgroundPen);
    }

    bool ok = true;
    HostUndoableCommand(UndoName(), [&]() -> GSErrCode {
        for (Int32 i = 0; i < terrains.Count(); ++i) {
            API_Element element = terrains[i];
            SetMeshFields(element.mesh, settings.head);
            API_ElementMemo memo;
            const bool haveMemo = GetElementMemo(&memo, element) == NoError;
            if (haveMemo) SetMemoInfoText(memo, settings.head.name);
            GS::Array<API_Guid> one;
            one.Push(element.header.guid);
            const GSErrCode err =
                HostChangeElementParameters(one, &element, haveMemo ? &memo : nullptr, &mask);
            // Given back before the error is looked at, so a refused change does not leave the
            // memo's handles behind.
            if (haveMemo) HostDisposeElementMemo(&memo);
            if (err != NoError) {
                ok = false;
                return err;
            }
        }
        return NoError;
    });
    HostAutomate(APIDo_Rebuild);
    return ok;
}

// Works on the floor plan and goes back to the 3D window at the end when the user came from there.
// Leaving the dialog returns 0; a refused database change returns before anything is deselected or
// loaded.
Int32 EditSelectedTerrain(TerrainSettings& settings, TQ_List<API_Element>& terrains)
{
    if (terrains.Count() == 0) return 0;
    const bool was3D = IsCurrentWindow3D();
    if (was3D) {
        API_DatabaseInfo floorPlan;
        std::memset(&floorPlan, 0, sizeof floorPlan);
        floorPlan.typeID = APIWind_FloorPlan;
        if (HostDatabase(APIDb_ChangeDatabase, &floorPlan) != NoError) return TQ_ErrDatabase;
    }
    HostDeselectAll();
    ContourLineCls contour;
    // Has to be called on each way out from here on. It does nothing when the user started in the
    // floor plan.
    const auto back = [&](bool rebuild) {
        if (was3D) SwitchTo3DAndRebuild(true, rebuild, 0);
    };
    Int32 result = contour.LoadTerrain(terrains[0]);
    if (result != 0) {
        back(false);
        return result;
    }
    gSettingsMode = SettingsMode::Edit;
    ReadTerrainSettingsFromMesh(settings, terrains);
    // The list filled by LoadTerrain picks the mode: with linked contour objects the dialog also
    // receives the present contour choice.
    const Int16 mode = contour.linkedObjects.Count() > 0 ? TerrainDialogMode::EditSurvey
                                                         : TerrainDialogMode::EditPlain;
    Int32 libPartIndex = -1;
    if (RunTerrainSettingsStep(settings, mode, &libPartIndex, nullptr, contour) != 0) {
        back(true);
        return 0;
    }
    result = ApplyTerrainDisplayChanges(settings, terrains) ? 0 : TQ_ErrObject;
    // Each step runs only while the ones before it succeeded, and the first error is what the
    // caller gets.
    if (result == 0) result = PlaceTerrainContourObject(contour);
    if (result == 0) result = UpdateLinkedContourObjects(contour);
    back(result == 0);
    return result;
}

// Passes new skirt values on to the objects linked to the terrains that changed. changed runs
// parallel to terrains and needs an entry for each. True also when no terrain changed or no linked
// objects exist.
bool SyncLinkedSkirtParams(TQ_List<API_Element>& terrains, const std::vector<bool>& changed)
{
    if (std::find(changed.begin(), changed.end(), true) == changed.end()) return true;
    TQ_List<ElemData> objects;
    for (TagKind kind : {TagKind::Digging, TagKind::Road, TagKind::Paint, TagKind::Obstacle,
                         TagKind::Sidewalk, TagKind::Kind19})
        CollectTaggedElementData(kind, API_ObjectID, true, objects);
    if (objects.Count() == 0) return true;
    TQ_List<TQ_String> names;
    TQ_List<LayerState> states;
    // Layers are opened so that objects on closed ones can be written; RestoreLayerStates below
    // needs the names and states saved here.
    SaveAndOpenLayers(names, objects, states, true);
    // Failures lower this flag instead of returning, so that the layers are restored on every way
    // out of the loops.
    bool ok = true;
    for (Int32 t = 0; ok && t < terrains.Count(); ++t) {
        if (!changed[size_t(t)]) continue;
        for (Int32 o = 0; ok && o < objects.Count(); ++o) {
            BaseIDLP view(objects[o].kind);
            API_Guid terrainGuid{};
            if (!OpenParamsOnElement(view, TagKind(objects[o].kind), objects[o].element,
                                     terrainGuid, true)) {
                ok = false;
                break;
            }
            // The objects were collected without regard to their terrain, so the guid read from
            // the object decides whether this terrain's values concern it.
            if (terrainGuid == terrains[t].header.guid &&
                !WriteMeshSkirtParams(view, objects[o].element, terrains[t], false, true))
                ok = false;
        }
    }
    RestoreLayerStates(names, states);
    return ok;
}

// Adjusts the skirts, writes the terrains that changed and updates their linked objects in one
// undoable step. An error goes to the host, so that terrains and objects do not end up with
// different skirts.
Int32 UpdateSelectedTerrains(TerrainSettings&, TQ_List<API_Element>& terrains,
                             void (*refreshContours)(const API_Element& terrain))
{
    if (!EnsureFloorPlanWindow(true)) return TQ_ErrDatabase;
    bool error = false;
    HostUndoableCommand(UndoName(), [&]() -> GSErrCode {
        std::vector<bool> changed(size_t(terrains.Count()), false);
        for (Int32 i = 0; i < terrains.Count(); ++i) {
            bool skirtChanged = false;
            if (!AdjustMeshSkirtLevel(terrains[i], nullptr, skirtChanged)) {
                error = true;
                return APIERR_GENERAL;
            }
            changed[size_t(i)] = skirtChanged;
            // A terrain whose skirt already fits is not written; the false left in changed makes
            // SyncLinkedSkirtParams pass it over.
            if (!skirtChanged) continue;
            API_Element mask;
            std::memset(&mask, 0, sizeof mask);
            // The mask names the skirt level alone, so nothing else in the element is touched.
            std::memset(&mask.mesh.skirtLevel, 0xFF, sizeof mask.mesh.skirtLevel);
            if (HostChangeElement(&terrains[i], &mask, nullptr, 0, true) != NoError) {
                error = true;
                return APIERR_GENERAL;
            }
        }
        if (!SyncLinkedSkirtParams(terrains, changed)) {
            error = true;
            return APIERR_GENERAL;
        }
        return NoError;
    });
    // Waits until the step has succeeded, so contours are not refreshed from a failed update. The
    // callback is optional and gets the whole list, including terrains whose skirt stayed the
    // same.
    if (!error && refreshContours != nullptr)
        for (Int32 i = 0; i < terrains.Count(); ++i) refreshContours(terrains[i]);
    HostAutomate(APIDo_Rebuild);
    return error ? TQ_ErrObject : 0;
}
