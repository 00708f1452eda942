/*
 * Builds retaining walls along open polylines on a terrain, and also edits, regenerates and
 * detaches them and keeps a host object's list of obstacles. A creation reads the polyline into
 * the path lists, asks for settings and side, turns arcs into chords, offsets the line into two
 * faces, takes their heights from the terrain and writes both into a library object. These steps
 * share the members of ObstacleCls and depend on their order: the path segments turn from base
 * line into first face, and placing moves the points into the object's own frame. The command
 * picks its branch from the selection.
 */
#include "elements/site/ObstacleCls.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "API3D.h"
#include "APIErrors.h"
#include "APIInput.h"
#include "APIInterface.h"
#include "APIOperations.h"
#include "APIParams.h"
#include "GSArray.h"
#include "dialogs/settings/RetainingWallSettingsDialog.h"
#include "foundation/ErrorAlert.h"
#include "foundation/HostCallGuard.h"
#include "foundation/Input.h"
#include "foundation/LibPartLookup.h"
#include "foundation/Localization.h"
#include "foundation/Tolerances.h"
#include "params/AppData.h"
#include "params/ArrayTransfers.h"
#include "params/ElementLPs.h"
#include "params/FlaggedFields.h"
#include "params/PlacedObjectParams.h"
#include "params/SiteTransfers.h"
#include "surface/ColouredAreas.h"
#include "terrain/ElementAccess.h"
#include "terrain/ElementCollection.h"
#include "terrain/ElementOutline.h"
#include "terrain/HeightEngine.h"
#include "terrain/Model3D.h"
#include "terrain/OperatorObjects.h"
#include "terrain/PolylineOffset.h"

// Stays -1 until FindWallPart has filled it. PlaceObstacleObject falls back on it when the wall
// object holds no part index of its own.
Int32 gRetainingWallLibPartIndex = -1;

namespace {

// The numbers by which the Access calls below address single parameters of a placed object. They
// must agree with the numbering the views use, since a wrong number would read or write another
// parameter.
enum : Int32 {
    kParamIdTerrain = 6,
    kParamObstacleRemoval = 20,  // "cancella_obs"
    kParamOriginalMeshLevel = 38,
    kParamSide = 48,  // "a_sinistra"
    kParamSkirt = 10,
};

// Lengths are in metres, so the first face is offset by 1 mm, while the second is offset by the
// wall thickness.
constexpr double kFaceOffset = 0.001;
constexpr double kMergeDistance = 0.01;
constexpr double kAngleCutOff = 1e-5;
constexpr double kArrowScale = 0.025;
constexpr double kTwoPi = 6.283185307179586;

TQ_String Prompt(Int32 entry)
{
    return LoadLocalizedString(UInt16(TQ_StrPrompts + gLanguageIndex), entry);
}

// The thickness belongs to the general settings and not to a wall's own settings, so a
// regeneration applies the value in force at that moment. Without application data it is 0 and the
// second face gets an offset of nothing.
double WallThickness()
{
    return gAppData != nullptr ? gAppData->generalSettings.retainingThickness : 0.0;
}

void RegenerateContourLines(const API_Element& terrain)
{
    // Without a registered service, or with a null GUID, this does nothing. RemoveObstacle relies
    // on the second case after a cancelled pick.
    if (gPaintContourServices.updateContourLines != nullptr && terrain.header.guid != APINULLGuid)
        gPaintContourServices.updateContourLines(terrain);
}

// A false result makes PrepareCreation return 0 without going on, so the command ends there and
// shows no alert of its own.
bool FindWallPart()
{
    return FindLibPartOrAskFolder(TQ_String("LV_RETAINING_WALL"), &gRetainingWallLibPartIndex, true,
                                  TQ_String(""), APILib_ObjectID);
}

// Compares the axes separately, so the tolerance is a square and not a circle. With 0.01, the
// points (0, 0) and (0.009, 0.009) count as near although they are about 0.0127 apart.
bool Near(double ax, double ay, double bx, double by, double tolerance)
{
    return std::fabs(ax - bx) < tolerance && std::fabs(ay - by) < tolerance;
}

// The angle of p - c in [0, 2 pi); 0 when p lies on c.
double AngleAround(const API_Coord& c, const API_Coord& p)
{
    const double dx = p.x - c.x, dy = p.y - c.y;
    // So close to the centre the direction would be mere rounding noise, so a fixed 0 is given
    // instead.
    if (std::fabs(dx) < kAngleCutOff && std::fabs(dy) < kAngleCutOff) return 0.0;
    double a = std::atan2(dy, dx);
    if (a < 0.0) a += kTwoPi;
    // A tiny negative angle such as -1e-17 plus 2 pi rounds to exactly 2 pi. This second step
    // turns it into 0 and keeps the upper bound out of the range.
    if (a >= kTwoPi) a -= kTwoPi;
    return a;
}

// The point list of a face from its segments: the first start, then every
// end, tag 0, z 0.
bool FacePointsOf(const TQ_List<PrimPoly>& segments, TQ_List<TQ_Coord3DLong>& points)
{
    points.Clear();
    const Int32 n = segments.Count();
    // No segments is a success with an empty point list; a false result means that the list could
    // not be sized.
    if (n == 0) return true;
    // A chain of n segments has n + 1 points. Each later segment must start where the one before
    // ends, because its own start is not read.
    if (!points.Resize(n + 1, false)) return false;
    points[0] = {segments[0].start.x, segments[0].start.y, 0.0, kPathCorner};
    for (Int32 i = 0; i < n; ++i)
        points[i + 1] = {segments[i].end.x, segments[i].end.y, 0.0, kPathCorner};
    return true;
}

// The z of the first face point at (x, y) within 1e-7; 0 when none is there,
// which a caller building its points from the same segments never meets.
double HeightAt(const TQ_List<TQ_Coord3DLong>& face, double x, double y)
{
    for (Int32 i = 0; i < face.Count(); ++i)
        if (Near(face[i].x, face[i].y, x, y, kCoincide)) return face[i].z;
    return 0.0;
}

PrimPoly Straight(double x0, double y0, double x1, double y1)
{
    PrimPoly segment;
    // Clears the centre, middle and radius too, so that a straight segment carries no leftover arc
    // data.
    std::memset(&segment, 0, sizeof segment);
    segment.start = {x0, y0};
    segment.end = {x1, y1};
    segment.straight = 1;
    return segment;
}

// The parameters of a placed object: read into memo, bound to the view; the
// memo goes with this.
class ObjectParams {
public:
    ObjectParams(BaseIDLP& view, const API_Element& element) : view(view)
    {
        // The destructor disposes of the memo even when the read failed, so its handles must be
        // null and not random before the read.
        std::memset(&memo, 0, sizeof memo);
        read = GetElementMemo(&memo, element) == NoError;
        if (read) view.Bind(memo.params);
    }
    ~ObjectParams()
    {
        // The view points into the memo's parameters and has to let go of them before they are
        // disposed of. The view is held by reference and must therefore outlive this object.
        if (read) view.SetUnbound();
        DisposeElementMemo(memo);
    }
    // A copy would dispose of the same memo handles a second time.
    ObjectParams(const ObjectParams&) = delete;
    ObjectParams& operator=(const ObjectParams&) = delete;

    bool read;
    API_ElementMemo memo;

private:
    BaseIDLP& view;
};

// The view must be bound to the memo in params: the mark is written through the view and then sent
// to the host from that memo. RemoveObstacle sets 1 before the pick and 0 after it.
bool SetRemovalMark(BaseIDLP& view, ObjectParams& params, const API_Element& element, Int16 mark)
{
    if (!view.AccessShort(mark, kParamObstacleRemoval, 1)) return false;
    if (ChangeElementParameters(element, &params.memo) != NoError) return false;
    bool full = false;
    // Brings the drawing up to date with the new mark before the caller goes on, which matters
    // when a pick follows. Its result does not decide the return value.
    HostAutomate(APIDo_Rebuild, &full);
    return true;
}

// The cursor feedback of the side input: an arrow from the first segment
// of the base line towards the cursor's side.
const TQ_List<TQ_CoordLong>* gSideBaseLine = nullptr;

double ZoomWidth()
{
    // A failed query gives 0, which DrawSideArrow takes as a reason to draw nothing.
    API_Box3D box{};
    if (HostDatabase(APIDb_GetZoom, &box, nullptr) != NoError) return 0.0;
    return box.xMax - box.xMin;
}

void DrawLine(const API_Coord& a, const API_Coord& b, Int32 kind)
{
    API_RubberLine line;
    std::memset(&line, 0, sizeof line);
    line.start = {a.x, a.y, 0.0};
    line.end = {b.x, b.y, 0.0};
    line.lineKind = kind;
    HostInterface(APIIo_DrawRubberLine, &line);
}

void DrawSideArrow(const API_CursorPos* cursor)
{
    if (cursor == nullptr || gSideBaseLine == nullptr || gSideBaseLine->Count() < 2) return;
    const TQ_CoordLong& p0 = (*gSideBaseLine)[0];
    const TQ_CoordLong& p1 = (*gSideBaseLine)[1];
    // The arrow grows with the visible width and so looks equally large at each zoom. A view 40 m
    // wide gives s = 1 m, and one 4 m wide gives 0.1 m.
    const double s = kArrowScale * ZoomWidth();
    if (s <= 0.0) return;
    const double dx = p1.x - p0.x, dy = p1.y - p0.y;
    const double length = std::hypot(dx, dy);
    // A first segment of no length has no direction, and the divisions by the length below would
    // fail.
    if (length < kCoincide) return;
    const API_Coord c{cursor->position.x, cursor->position.y};
    // The test is the one AskSide applies to the click, so the arrow points to the side that a
    // click at this place would store. The sign turns the left-hand normal round when the cursor
    // is not on the left.
    const double sign = ObstacleCls::SideOfPoint(c, {p0.x, p0.y}, {p1.x, p1.y}) == 1 ? 1.0 : -1.0;
    // The unit normal towards the cursor and the unit direction.
    const double nx = -dy / length * sign, ny = dx / length * sign;
    const double ux = dx / length, uy = dy / length;
    // For a base line from (0, 0) along x, a cursor above it and s = 1, the shaft runs from (0, 0)
    // to (0, 1.1), the head's base from (-0.2, 1.1) to (0.2, 1.1), and the tip is at (0, 1.5).
    const API_Coord base{p0.x + nx * 1.1 * s, p0.y + ny * 1.1 * s};
    const API_Coord tip{p0.x + nx * 1.5 * s, p0.y + ny * 1.5 * s};
    const API_Coord left{base.x - ux * 0.2 * s, base.y - uy * 0.2 * s};
    const API_Coord right{base.x + ux * 0.2 * s, base.y + uy * 0.2 * s};
    DrawLine({p0.x, p0.y}, base, 2);
    DrawLine(left, right, 1);
    DrawLine(left, tip, 1);
    DrawLine(right, tip, 1);
}

void DrawSideArrowFeedback(const API_CursorPos* cursor)
{
    GuardHostCall([&] { DrawSideArrow(cursor); });
}

// Called once a dialog was accepted, so the next wall starts from these values even if the user
// then cancels the side input or the placing fails.
void KeepAsDefaults(const ObstacleSettings& settings)
{
    if (gAppData != nullptr) gAppData->obstacleSettings = settings;
}

}  // namespace

// ---------------------------------------------------------------------------
// Free geometry steps.

void MergeCloseProbeVertices(TQ_List<API_Coord3D>& vertices)
{
    // Cells of the merge distance: a vertex meets only the kept vertices of
    // the 3 x 3 cells round it, the first of them in list order taking it.
    const Int32 n = vertices.Count();
    // Two different cells may share a key. That only adds candidates to the search, since the
    // distance of each one is tested again before it is used.
    auto key = [](Int64 cx, Int64 cy) { return UInt64(cx) * 0x9E3779B97F4A7C15ULL ^ UInt64(cy); };
    std::unordered_map<UInt64, std::vector<Int32>> cells;
    std::vector<Int32> kept;
    kept.reserve(size_t(n));
    for (Int32 j = 0; j < n; ++j) {
        const API_Coord3D v = vertices[j];
        // Rounding down, not towards 0, keeps the cells equally wide on both sides of the origin.
        // Two vertices within the merge distance are then at most one cell apart on each axis,
        // which is what the 3 x 3 search relies on.
        const Int64 cx = Int64(std::floor(v.x / kMergeDistance));
        const Int64 cy = Int64(std::floor(v.y / kMergeDistance));
        Int32 into = -1;
        for (Int64 ox = -1; ox <= 1; ++ox)
            for (Int64 oy = -1; oy <= 1; ++oy) {
                const auto found = cells.find(key(cx + ox, cy + oy));
                if (found == cells.end()) continue;
                for (Int32 k : found->second) {
                    const API_Coord3D& w = vertices[kept[size_t(k)]];
                    // The cells are not visited in list order, so the lowest position is looked
                    // for explicitly; otherwise the result would depend on the layout of the
                    // cells.
                    if ((into < 0 || k < into) && Near(w.x, w.y, v.x, v.y, kMergeDistance))
                        into = k;
                }
            }
        if (into >= 0) {
            API_Coord3D& w = vertices[kept[size_t(into)]];
            // The kept vertex holds its place and takes the greater height: (0, 0, 1) and (0.004,
            // 0, 3) become (0, 0, 3). As its place does not drift, vertices at x = 0, 0.008 and
            // 0.016 leave two, at 0 and 0.016.
            w.z = std::max(w.z, v.z);
            continue;
        }
        // The cells hold positions in the kept list, not in the vertex list. Merged vertices are
        // not entered, so nothing can merge into them.
        cells[key(cx, cy)].push_back(Int32(kept.size()));
        kept.push_back(j);
    }
    // Compacting in place works because the kept indices ascend and the k-th one is at least k, so
    // no vertex is overwritten before it has been read.
    for (size_t k = 0; k < kept.size(); ++k) vertices[Int32(k)] = vertices[kept[k]];
    vertices.Resize(Int32(kept.size()), true);
}

// Gives each point the index of the first straight segment that carries it in plan, or -1; heights
// play no part. False means either that no point lies on a segment or that the list could not be
// sized, and the callers treat both as nothing to insert.
bool AssignPointsToSegments(const TQ_List<API_Coord3D>& points, const TQ_List<PrimPoly>& segments,
                            TQ_List<Int32>& indices)
{
    indices.Clear();
    if (!indices.Resize(points.Count(), false)) return false;
    bool any = false;
    for (Int32 i = 0; i < points.Count(); ++i) {
        indices[i] = -1;
        const API_Coord3D& p = points[i];
        for (Int32 k = 0; k < segments.Count(); ++k) {
            const PrimPoly& s = segments[k];
            if (s.straight == 0) continue;
            const double ex = s.start.x - s.end.x, ey = s.start.y - s.end.y;
            // A segment without length has no line to test against and would give a division by 0.
            if (std::fabs(ex) < kCoincide && std::fabs(ey) < kCoincide) continue;
            double t = 0.0, other = 0.0;
            // Dividing by the longer of the two extents keeps the divisor away from 0 on steep and
            // flat segments alike. The parameter t is 1 at the start and 0 at the end. For (0, 0)
            // to (10, 5) and the point (4, 2), t = -6 / -10 = 0.6, the line's y there is 0.4 * 5 =
            // 2, and the point is on it.
            if (std::fabs(ex) > std::fabs(ey)) {
                t = (p.x - s.end.x) / ex;
                other = std::fabs(p.y - (t * s.start.y + (1.0 - t) * s.end.y));
            } else {
                t = (p.y - s.end.y) / ey;
                other = std::fabs(p.x - (t * s.start.x + (1.0 - t) * s.end.x));
            }
            // The range of t has no tolerance, while the distance across has one. A point on a
            // corner shared by two segments goes to the earlier one, because the search stops
            // here.
            if (t >= 0.0 && t <= 1.0 && other < kCoincide) {
                indices[i] = k;
                any = true;
                break;
            }
        }
    }
    return any;
}

bool InsertPointsIntoFace(const TQ_List<API_Coord3D>& points, TQ_List<TQ_Coord3DLong>& facePoints,
                          TQ_List<PrimPoly>& faceSegments, const TQ_List<Int32>& indices)
{
    // The points of each segment, gathered once.
    std::vector<std::vector<Int32>> onSegment(size_t(faceSegments.Count()));
    // Points without a segment, or with an index outside the face, are passed over.
    for (Int32 i = 0; i < points.Count() && i < indices.Count(); ++i)
        if (indices[i] >= 0 && indices[i] < faceSegments.Count())
            onSegment[size_t(indices[i])].push_back(i);

    std::vector<PrimPoly> segments;
    std::vector<ObstacleHeight> heights;
    std::vector<ObstacleCos> records;
    for (Int32 k = 0; k < faceSegments.Count(); ++k) {
        const PrimPoly& s = faceSegments[k];
        // Heights are found by place and not by index, so the point list may be ordered
        // differently from the segments. It must hold both ends of each segment, or their height
        // would become 0.
        const double startZ = HeightAt(facePoints, s.start.x, s.start.y);
        const double endZ = HeightAt(facePoints, s.end.x, s.end.y);
        const double length = std::hypot(s.end.x - s.start.x, s.end.y - s.start.y);
        records.clear();
        for (Int32 i : onSegment[size_t(k)]) {
            const API_Coord3D& p = points[i];
            const double distance = std::hypot(p.x - s.start.x, p.y - s.start.y);
            // The segment's own ends are there already: a point on them would
            // only give a segment of no length.
            if (distance < kCoincide || distance > length - kCoincide) continue;
            records.push_back({p.x, p.y, p.z, distance});
        }
        // Arcs and segments without points go over unchanged, together with the heights of their
        // ends.
        if (s.straight == 0 || records.empty()) {
            segments.push_back(s);
            heights.push_back({startZ, endZ, 0.0});
            continue;
        }
        // The points may come in any order along the segment: on one from 0 to 10, points at 7 and
        // 3 give the pieces 0 to 3, 3 to 7 and 7 to 10. A stable sort lets the earlier point in
        // the list win when two have the same distance.
        std::stable_sort(
            records.begin(), records.end(),
            [](const ObstacleCos& a, const ObstacleCos& b) { return a.distance < b.distance; });
        // The segment's own end closes the last piece, so the loop needs no special case after it.
        // Points too close to that end were left out above and cannot push it aside as a
        // duplicate.
        records.push_back({s.end.x, s.end.y, endZ, length});
        double x = s.start.x, y = s.start.y, z = startZ, at = 0.0;
        for (const ObstacleCos& r : records) {
            if (r.distance - at < kCoincide) continue;  // two points at one place
            segments.push_back(Straight(x, y, r.x, r.y));
            heights.push_back({z, r.z, 0.0});
            x = r.x;
            y = r.y;
            z = r.z;
            at = r.distance;
        }
    }

    TQ_List<PrimPoly> newSegments;
    TQ_List<TQ_Coord3DLong> newPoints;
    const Int32 n = Int32(segments.size());
    // The new lists are completed before anything is swapped, so a failure leaves the face's
    // segments and points as they were and still in step with each other.
    if (!newSegments.Append(segments.data(), n)) return false;
    // Point i takes the start height of piece i, and the end of the last piece is added
    // afterwards. A face without segments ends with no points either.
    if (n > 0) {
        if (!newPoints.Resize(n + 1, false)) return false;
        for (Int32 i = 0; i < n; ++i)
            newPoints[i] = {segments[size_t(i)].start.x, segments[size_t(i)].start.y,
                            heights[size_t(i)].start, kPathCorner};
        newPoints[n] = {segments.back().end.x, segments.back().end.y, heights.back().end,
                        kPathCorner};
    }
    faceSegments.Swap(newSegments);
    facePoints.Swap(newPoints);
    return true;
}

void MatchHeightsToFacePoints(TQ_List<API_Coord3D>& points, TQ_List<TQ_Coord3DLong>& facePoints)
{
    // Takes over the height of a point that coincides with a face point, and removes that point
    // from the list. What remains are the points that could still split the face, so
    // InsertPointsIntoFace does not meet them twice.
    Int32 kept = 0;
    for (Int32 i = 0; i < points.Count(); ++i) {
        const API_Coord3D p = points[i];
        bool matched = false;
        for (Int32 k = 0; k < facePoints.Count() && !matched; ++k) {
            if (!Near(facePoints[k].x, facePoints[k].y, p.x, p.y, kCoincide)) continue;
            facePoints[k].z = p.z;
            matched = true;
        }
        // The write position never passes the read position, so the list can be compacted while it
        // is read.
        if (!matched) points[kept++] = p;
    }
    points.Resize(kept, true);
}

bool FindObstacleOfNode(const TQ_List<Int32>& counts, Int32 pointCount, Int32 node, Int32& obstacle,
                        Int32& firstPoint)
{
    // Added up in 64 bits, so that damaged counts cannot overflow and match the point count by
    // accident.
    Int64 total = 0;
    for (Int32 k = 0; k < counts.Count(); ++k) {
        // A negative count could be balanced by the others and still give the right total, so it
        // is refused on its own.
        if (counts[k] < 0) return false;
        total += counts[k];
    }
    // Nodes are numbered from 1 through all obstacles in a row. When false is returned, both
    // output values are left untouched.
    if (total != pointCount || node < 1 || node > total) return false;
    Int64 sum = 0;
    for (Int32 k = 0; k < counts.Count(); ++k) {
        // With counts of 4, 3 and 5, node 6 is beyond the first 4 and within 4 + 3 = 7, so it
        // belongs to obstacle 1, whose first point has index 4. An obstacle with a count of 0 is
        // stepped over.
        if (sum + counts[k] >= node) {
            obstacle = k;
            firstPoint = Int32(sum);
            return true;
        }
        sum += counts[k];
    }
    return false;
}

// ---------------------------------------------------------------------------
// ObstacleCls

ObstacleCls::ObstacleCls() : changeFlags{}, hostKind(TagKind::Digging), pickedNode(0), leftSide(1)
{
    std::memset(&hostElement, 0, sizeof hostElement);
    settings.Clear();
    settings.SetDefaults();
}

ObstacleCls::~ObstacleCls() = default;

Int32 ObstacleCls::SideOfPoint(const API_Coord& c, const API_Coord& p0, const API_Coord& p1)
{
    // The sign of the cross product tells the side: 1 is left of the direction from p0 to p1, and
    // 0 is right of it or exactly on it. For (0, 0) to (10, 0), the point (3, 5) gives 50 and so
    // 1, while (3, -5) gives -50 and so 0.
    return (c.y - p0.y) * (p1.x - p0.x) - (c.x - p0.x) * (p1.y - p0.y) > 0.0 ? 1 : 0;
}

bool ObstacleCls::AskSide(bool& error)
{
    error = false;
    // Without two points there is no direction to measure a side against. This is reported as an
    // error and not as a cancel.
    if (pathPoints.Count() < 2) {
        error = true;
        return false;
    }
    API_Coord3D point{};
    API_Neig neig{};
    // The callback receives only the cursor, so the base line reaches it through this pointer. It
    // is cleared right after the input, before the wall that owns the points can go away.
    gSideBaseLine = &pathPoints;
    const GSErrCode err =
        GetPointWithPrompt(point, neig, Prompt(10), nullptr, nullptr, nullptr, nullptr,
                           TQ_NoSnapFilter, DrawSideArrowFeedback, nullptr, true);
    gSideBaseLine = nullptr;
    if (err != NoError) {
        // A cancel also returns false but leaves the error unset, so that the caller can end
        // quietly.
        error = err != APIERR_CANCEL;
        return false;
    }
    // Only the first segment decides, extended to an endless line. A click beside a later leg of a
    // bent path is still judged against that line.
    leftSide = SideOfPoint({point.x, point.y}, {pathPoints[0].x, pathPoints[0].y},
                           {pathPoints[1].x, pathPoints[1].y});
    return true;
}

void ObstacleCls::ArcsToChords()
{
    // Fewer than one chord would leave a gap in the wall and divide by 0.
    const Int32 n = std::max<Int32>(1, settings.resolution);
    std::vector<PrimPoly> chords;
    for (Int32 i = 0; i < pathSegments.Count(); ++i) {
        const PrimPoly s = pathSegments[i];
        if (s.straight != 0) {
            chords.push_back(s);
            continue;
        }
        // Both angles are in [0, 2 pi), which the sweep below needs to find out whether the arc
        // passes the zero direction.
        const double as = AngleAround(s.centre, s.start);
        const double ae = AngleAround(s.centre, s.end);
        // The arc is clockwise when its middle lies left of the line from start to end. From (-1,
        // 0) over (0, 1) to (1, 0) the value is 1 * 2 - 0 = 2, which is positive, so the arc is
        // clockwise.
        const bool clockwise = (s.middle.y - s.start.y) * (s.end.x - s.start.x) -
                                   (s.end.y - s.start.y) * (s.middle.x - s.start.x) >
                               0.0;
        // The sweep is positive in both directions. Counter-clockwise from 350 to 10 degrees the
        // start is the larger angle, so it is 360 - 350 + 10 = 20 degrees and not -340.
        double sweep;
        if (clockwise)
            sweep = as > ae ? as - ae : kTwoPi - ae + as;
        else
            sweep = as > ae ? kTwoPi - as + ae : ae - as;
        API_Coord from = s.start;
        for (Int32 k = 1; k <= n; ++k) {
            // The last chord ends at the stored end and not at a computed one, so rounding leaves
            // no gap to the next segment.
            API_Coord to = s.end;
            if (k < n) {
                const double a = clockwise ? as - k * sweep / n : as + k * sweep / n;
                to = {s.centre.x + s.radius * std::cos(a), s.centre.y + s.radius * std::sin(a)};
            }
            chords.push_back(Straight(from.x, from.y, to.x, to.y));
            from = to;
        }
    }
    TQ_List<PrimPoly> segments;
    // On failure the path is left with its arcs, still complete.
    if (!segments.Append(chords.data(), Int32(chords.size()))) return;
    pathSegments.Swap(segments);
    FacePointsOf(pathSegments, pathPoints3D);
    pathPoints.Clear();
    if (!pathPoints.Resize(pathPoints3D.Count(), false)) return;
    // From here on the plain points describe the straightened base line. They are kept beside the
    // segments because ComputeGeometry replaces the segments by the first face, while
    // PlaceObstacleObject stores these points as the original line.
    for (Int32 i = 0; i < pathPoints3D.Count(); ++i)
        pathPoints[i] = {pathPoints3D[i].x, pathPoints3D[i].y, kPathCorner};
}

bool ObstacleCls::ComputeGeometry()
{
    // The list made with a true flag is the one turned round afterwards, on either side. The later
    // steps need both faces to run the same way: they copy heights index by index and run the
    // second face backwards to close a ring.
    const bool left = leftSide == 1;
    TQ_List<PrimPoly> faceA;
    OffsetPolyline(*this, left, kFaceOffset, faceA, false);
    if (left) ReversePrimPolyList(faceA);
    // The second offset below gets this object after the swap, when its segments are already those
    // of the first face.
    pathSegments.Swap(faceA);
    OffsetPolyline(*this, !left, WallThickness(), faceBSegments, false);
    if (!left) ReversePrimPolyList(faceBSegments);
    if (pathSegments.Count() == 0 || faceBSegments.Count() == 0) return false;
    BuildFacePoints();
    if (!ComputeFaceHeights(true)) return false;
    return TransferHeightsToSecondFace();
}

// The new points have a height of 0 until ComputeFaceHeights fills them, so it has to follow each
// rebuild of the faces.
void ObstacleCls::BuildFacePoints()
{
    FacePointsOf(pathSegments, pathPoints3D);
    FacePointsOf(faceBSegments, faceBPoints);
}

// With true it sets the heights of both faces, splits the first one where the terrain's vertices
// lie on it, and then calls itself with false. That second pass only refreshes the first face,
// which may have more points by then.
bool ObstacleCls::ComputeFaceHeights(bool bothFaces)
{
    const Int32 na = pathPoints3D.Count(), nb = faceBPoints.Count();
    if (na == 0) return false;
    TQ_List<TQ_Coord3DLong> ring;
    if (!ring.Resize(na + nb + 1, false)) return false;
    // The ring runs along the first face, back along the second and closes at its start. Three
    // points on each face give A0 A1 A2 B2 B1 B0 A0, which is why the second face is read back in
    // reverse below.
    for (Int32 i = 0; i < na; ++i) ring[i] = pathPoints3D[i];
    for (Int32 j = 0; j < nb; ++j) ring[na + j] = faceBPoints[nb - 1 - j];
    ring[na + nb] = pathPoints3D[0];
    const TerrainHeights heights = CalcZOnTriangles(terrainElement, ring);
    if (!heights.ok) return false;
    // A point on the terrain's outline belongs to no face from the outside
    // and would stand at 0: it takes the height of the face it bounds.
    for (Int32 k = 0; k < heights.unanswered.Count(); ++k) {
        TQ_Coord3DLong& p = ring[heights.unanswered[k]];
        double z = 0.0;
        if (InterpolateZNearPoint({p.x, p.y}, z)) p.z = z;
    }
    for (Int32 i = 0; i < na; ++i) pathPoints3D[i].z = ring[i].z;
    if (!bothFaces) return true;
    for (Int32 j = 0; j < nb; ++j) faceBPoints[j].z = ring[na + nb - 1 - j].z;
    // Points with the same index on both faces get the first face's height, so the wall does not
    // tilt across its thickness there. If the second face has more points, the rest keep the
    // terrain heights just read.
    for (Int32 i = 0; i < std::min(na, nb); ++i) faceBPoints[i].z = pathPoints3D[i].z;

    ElementBody3D body;
    if (!ProbeMeshVertices(body, terrainElement, ring)) return false;
    // Only the vertices on face A split it. Each of them is kept: merged
    // into a survey point just off the face, a crossing of the terrain's
    // edges would be lost and the face would run straight past the ground.
    TQ_List<Int32> indices;
    if (AssignPointsToSegments(body.vertices, pathSegments, indices) &&
        !InsertPointsIntoFace(body.vertices, pathPoints3D, pathSegments, indices))
        return false;
    // Asks the terrain again now that the face has been split. Should that fail, the inserted
    // points keep the heights that came with the probed vertices.
    ComputeFaceHeights(false);
    return true;
}

void ObstacleCls::ProjectFirstFaceHeights(TQ_List<API_Coord3D>& points) const
{
    points.Clear();
    std::vector<double> z;
    // Arc middles have no segment of their own; leaving them out keeps the i-th height in step
    // with the start of the i-th segment.
    for (Int32 i = 0; i < pathPoints3D.Count(); ++i)
        if (pathPoints3D[i].tag != kPathArcMiddle) z.push_back(pathPoints3D[i].z);
    const Int32 n = pathSegments.Count();
    if (n == 0 || z.empty()) return;
    const double t = WallThickness();
    const double sign = leftSide == 1 ? 1.0 : -1.0;
    std::vector<API_Coord3D> out;
    out.reserve(size_t(n) + 1);
    // Moves a point by the wall thickness at a right angle to its segment and keeps its height.
    // With a thickness of 0.3 and side 1, the start of (0, 0) to (10, 0) goes to (0, 0.3); with
    // side 0 it goes to (0, -0.3). A segment without length gives no direction, so the point stays
    // where it is.
    auto across = [&](const PrimPoly& s, const API_Coord& at, double height) {
        const double dx = s.end.x - s.start.x, dy = s.end.y - s.start.y;
        const double length = std::hypot(dx, dy);
        if (length < kCoincide) return API_Coord3D{at.x, at.y, height};
        return API_Coord3D{at.x - dy / length * t * sign, at.y + dx / length * t * sign, height};
    };
    // Each start is moved along the normal of its own segment, so at a corner the result follows
    // the segment that leaves it. The index is capped, so the last height is repeated if there are
    // fewer heights than segments.
    for (Int32 j = 0; j < n; ++j)
        out.push_back(
            across(pathSegments[j], pathSegments[j].start, z[std::min(size_t(j), z.size() - 1)]));
    out.push_back(across(pathSegments[n - 1], pathSegments[n - 1].end, z.back()));
    points.Append(out.data(), Int32(out.size()));
}

bool ObstacleCls::TransferHeightsToSecondFace()
{
    TQ_List<API_Coord3D> carried;
    ProjectFirstFaceHeights(carried);
    // Coinciding points have to go first: they only pass on their height. The ones left are then
    // tested for lying on a segment, and those on none are dropped.
    MatchHeightsToFacePoints(carried, faceBPoints);
    TQ_List<Int32> indices;
    if (AssignPointsToSegments(carried, faceBSegments, indices))
        return InsertPointsIntoFace(carried, faceBPoints, faceBSegments, indices);
    // No point left to insert is the normal end when both faces already have matching points,
    // hence a success.
    return true;
}

// ---------------------------------------------------------------------------
// Settings

Int32 ObstacleCls::ShowSettingsDialog(bool editing)
{
    RetainingWallDialogData data;
    // The thickness is passed beside the settings because it is not one of their fields.
    data.thickness = WallThickness();
    if (!RunRetainingWallSettingsDialog(data, &settings, editing ? 1 : 0)) return 1;
    // The flags tell ApplySettingsToObjects which fields the user touched. They are not updated on
    // a cancel, so that result must end the edit.
    TakeChangeFlags(changeFlags, data.changed);
    return 0;
}

void ObstacleCls::EditDefaultSettings()
{
    if (gAppData == nullptr) return;
    gSettingsMode = SettingsMode::Default;
    settings = gAppData->obstacleSettings;
    // A cancel leaves the stored defaults alone, since the dialog worked on this object's copy.
    if (ShowSettingsDialog(false) == 0) KeepAsDefaults(settings);
}

bool ObstacleCls::ReadSettingsFromObject(const API_Element& wall)
{
    settings.Clear();
    ObstacleLP view;
    {
        ObjectParams params(view, wall);
        if (!params.read || !TransferObstacleSettings(view, settings, 0)) return false;
    }
    // Layer, name and 3D pen are taken from the element itself and not from its parameters, so
    // they are set after the transfer.
    settings.layer = wall.header.layer;
    settings.name = GetElementInfoString(wall);
    settings.pen3D = wall.object.pen;
    return true;
}

bool ObstacleCls::ApplySettingsToObjects(TQ_List<API_Element>& walls)
{
    // Nothing was changed in the dialog, so no wall has to be touched.
    if (!AnyFlagSet(changeFlags, UInt16(sizeof changeFlags))) return true;
    HostDeselectAll();
    // Layer and pen are assigned to each wall below in any case; the mask limits what the host
    // takes over to those the user changed.
    const API_Element mask = LayerPenMask(changeFlags[ObstacleSettings::kLayer] != 0,
                                          changeFlags[ObstacleSettings::kPen3D] != 0);
    for (Int32 i = 0; i < walls.Count(); ++i) {
        API_Element& wall = walls[i];
        wall.header.layer = settings.layer;
        wall.object.pen = settings.pen3D;
        ObstacleLP view;
        ObjectParams params(view, wall);
        // Filled from the wall itself, then only the flagged fields are copied over it. Walls with
        // different heights therefore keep them when, for example, just the material was changed.
        ObstacleSettings scratch;
        bool done = params.read && TransferObstacleSettings(view, scratch, 0);
        // A name the user did not change stays each wall's own.
        if (done && changeFlags[ObstacleSettings::kName] != 0)
            done = SetMemoInfoText(params.memo, settings.name);
        using O = ObstacleSettings;
        CopyFlaggedFields(changeFlags, scratch, settings,
                          {O::kHeight, O::kLeftAngle, O::kRightAngle, O::kResolution, O::kMaterial,
                           O::kPen2D, O::kFill, O::kFillPen, O::kFillBackgroundPen});
        done = done && TransferObstacleSettings(view, scratch, 1);
        if (done) done = ChangeSingleElement(wall, &params.memo, &mask) == NoError;
        if (!done) return false;
    }
    return true;
}

Int32 ObstacleCls::EditSelected(TQ_List<API_Element>& walls)
{
    if (walls.Count() == 0) return 0;
    // Walls are read and changed on the floor plan; the 3D window the user
    // worked in comes back afterwards, rebuilt unless nothing could be read.
    bool was3D = false;
    if (!EnterFloorPlanForEdit(was3D)) return 0;
    // The first wall fills the dialog for the whole selection; the others keep what differs unless
    // the user changes that field.
    if (!ReadSettingsFromObject(walls[0])) {
        SwitchTo3DAndRebuild(was3D, false, 0);
        return TQ_ErrObject;
    }
    gSettingsMode = SettingsMode::Edit;
    if (ShowSettingsDialog(true) != 0) {
        SwitchTo3DAndRebuild(was3D, true, 0);
        return 0;
    }
    bool failed = false;
    HostUndoableCommand(ExternalCommandName(), [&]() -> GSErrCode {
        failed = !ApplySettingsToObjects(walls);
        return NoError;
    });
    SwitchTo3DAndRebuild(was3D, !failed, 0);
    return failed ? TQ_ErrObject : 0;
}

// ---------------------------------------------------------------------------
// Creation

bool ObstacleCls::PlaceObstacleObject()
{
    // The wall's own part index comes first, then the one found last for the session's global
    // index.
    const Int32 partIndex = libPartIndex >= 0 ? libPartIndex : gRetainingWallLibPartIndex;
    if (partIndex < 0 || pathPoints3D.Count() == 0 || faceBPoints.Count() == 0) return false;
    // A terrain that was not filled in has a null GUID; the wall is then written with an empty
    // terrain reference and -1 as its terrain number.
    const bool terrainKnown = terrainElement.header.guid != APINULLGuid;
    const TQ_String terrainText =
        terrainKnown ? GuidToTQString(terrainElement.header.guid) : TQ_String("");

    API_Element object;
    std::memset(&object, 0, sizeof object);
    object.header.type = API_ObjectID;
    OperatorObjectDefaults defaults;
    if (!GetObjectDefaultsOfPart(partIndex, object, defaults.memo)) return false;

    object.object.libPartIndex = partIndex;
    object.header.layer = settings.layer;
    object.header.story = terrainElement.header.story;
    object.object.pen = settings.pen3D;
    object.object.sizeA = object.object.sizeB = 1.0;
    object.object.angle = 0.0;
    if (!SetMemoInfoText(defaults.memo, settings.name)) return false;

    // The object's origin is the first point of the face that is stored below as the right
    // perimeter, whichever side was chosen.
    const TQ_Coord3DLong& first = leftSide == 1 ? pathPoints3D[0] : faceBPoints[0];
    // A copy is needed, since the reference above points into a list that the loops change. Its
    // first point becomes (0, 0) at once, and the other points would then be moved by nothing.
    const API_Coord origin{first.x, first.y};
    // The base class gets the same shift as the three lists below. After this the geometry is in
    // the object's frame and no longer in plan coordinates.
    BaseCls::ShiftByOffset(origin);
    for (Int32 i = 0; i < pathPoints3D.Count(); ++i) {
        pathPoints3D[i].x -= origin.x;
        pathPoints3D[i].y -= origin.y;
    }
    for (Int32 i = 0; i < faceBPoints.Count(); ++i) {
        faceBPoints[i].x -= origin.x;
        faceBPoints[i].y -= origin.y;
    }
    for (Int32 i = 0; i < pathPoints.Count(); ++i) {
        pathPoints[i].x -= origin.x;
        pathPoints[i].y -= origin.y;
    }
    object.object.position = origin;
    // The object takes the mesh's level relative to the story, while the parameter below holds the
    // sum with the story's height. A mesh at 1.5 on a story at 3.0 gives a level of 1.5 and a
    // parameter of 4.5.
    object.object.level = terrainElement.mesh.level;

    const double storyLevel = GetStoryLevel(object.header.story);
    if (storyLevel == kNoStoryLevel) return false;
    ObstacleLP view;
    view.Bind(defaults.memo.params);
    Int32 idTerrain = terrainKnown ? 0 : -1;
    Int16 side = Int16(leftSide);
    double meshLevel = terrainElement.mesh.level + storyLevel;
    // With side 1 the first face is the right perimeter and the second the left one; with side 0
    // they change places.
    TQ_List<TQ_Coord3DLong>& left = leftSide == 1 ? faceBPoints : pathPoints3D;
    TQ_List<TQ_Coord3DLong>& right = leftSide == 1 ? pathPoints3D : faceBPoints;
    const bool written =
        TransferLeftPerimeter(view, left, 1) && TransferRightPerimeter(view, right, 1) &&
        view.AccessLong(idTerrain, kParamIdTerrain, 1) &&
        TransferObstacleOriginal(view, pathPoints, 1) && view.AccessShort(side, kParamSide, 1) &&
        TransferObstacleSettings(view, settings, 1) &&
        view.AccessDouble(meshLevel, kParamOriginalMeshLevel, 1) &&
        WriteMeshParams(*this, view, Int32(TagKind::Obstacle));
    // Done before the result is looked at, so the view is also released from the memo on the
    // failure path.
    view.SetUnbound();
    if (!written) return false;

    if (!CreateOwnElement(object, defaults.memo)) return false;
    objectElement = object;
    // The tag and the link refer to the placed element, so they can only be made after its
    // creation. The tag keeps the terrain's GUID as text.
    ElementTag tag;
    tag.terrainRef = terrainText;
    return tag.Write(TagKind::Obstacle, object) && LinkObjectToTerrain(terrainElement, object);
}

namespace {

// Steps 1 and 2 of both creations: the part, the terrain and the polyline,
// then the dialog and the side. 0 with goOn to place, else the result.
Int32 PrepareCreation(ObstacleCls& wall, const API_Element& polyline, const API_Element& terrain,
                      Int32 unreadable, bool clearSelection, bool& goOn)
{
    // Set first, so that each early return below ends the creation. A result of 0 without it means
    // that the user stopped, which is not an error.
    goOn = false;
    if (!FindWallPart()) return 0;
    wall.libPartIndex = gRetainingWallLibPartIndex;
    wall.inputHead = polyline.header;
    if (!wall.FillTerrainData(terrain, true)) return TQ_ErrObject;
    // The caller supplies the result for an unreadable polyline, because the two creations report
    // it differently.
    if (!wall.ReadPolylineSegments()) return unreadable;
    if (wall.pathClosed) return TQ_ErrPolygonNotOpen;
    if (gAppData == nullptr) return TQ_ErrObject;
    gSettingsMode = SettingsMode::Create;
    wall.settings = gAppData->obstacleSettings;
    if (wall.ShowSettingsDialog(false) != 0) return 0;
    KeepAsDefaults(wall.settings);
    bool error = false;
    if (!wall.AskSide(error)) return error ? TQ_ErrInsertingDirection : 0;
    if (clearSelection) HostDeselectAll();
    // Has to wait for the dialog, because the number of chords per arc is one of its settings.
    wall.ArcsToChords();
    goOn = true;
    return 0;
}

// Appends the wall's base line, relative to the host object, to its
// obstacle lists.
bool RegisterAsObstacle(ObstacleCls& wall, const API_Element& polyline)
{
    // The polyline is read again because placing the wall moved its points into the wall's own
    // frame, while the host needs them relative to its own position.
    wall.inputHead = polyline.header;
    if (!wall.ReadPolylineSegments()) return false;
    const API_Coord at = wall.hostElement.object.position;
    BaseIDLP view{Int32(wall.hostKind)};
    ObjectParams params(view, wall.hostElement);
    if (!params.read) return false;
    TQ_List<Int32> counts;
    TQ_List<TQ_CoordLong> points;
    if (!TransferObstacleNodes(view, counts, points, 0)) return false;
    const Int32 n = wall.pathPoints.Count();
    const Int32 before = points.Count();
    // The new count and the new points both go to the end. The two lists depend on this common
    // order, since an obstacle's points are found by adding up the counts before it.
    if (!counts.Insert(n, -1) || !points.Resize(before + n, true)) return false;
    for (Int32 i = 0; i < n; ++i) {
        const TQ_CoordLong& p = wall.pathPoints[i];
        points[before + i] = {p.x - at.x, p.y - at.y, p.tag};
    }
    // The linked objects are brought up to date last, after the host itself has taken the new
    // lists.
    return TransferObstacleNodes(view, counts, points, 1) &&
           ChangeElementParameters(wall.hostElement, &params.memo) == NoError &&
           SyncLinkedResultObjects(wall.hostElement, wall.hostKind, true);
}

}  // namespace

Int32 ObstacleCls::CreateAlongPolyline(const API_Element& polyline, const API_Element& terrain)
{
    bool goOn = false;
    const Int32 prepared = PrepareCreation(*this, polyline, terrain, TQ_ErrObject, false, goOn);
    if (!goOn) return prepared;
    bool failed = true;
    // The command itself reports no error to the host; success travels out through the captured
    // flag. It starts as failed, so a command that was not run at all also counts as a failure.
    HostUndoableCommand(ExternalCommandName(), [&]() -> GSErrCode {
        failed = !(ComputeGeometry() && PlaceObstacleObject());
        return NoError;
    });
    if (failed) return TQ_ErrObject;
    RegenerateContourLines(terrain);
    return 0;
}

Int32 ObstacleCls::CreateAlongPolylineAsObstacle(const API_Element& polyline,
                                                 const API_Element& terrain,
                                                 const API_Element& host, TagKind kind)
{
    hostElement = host;
    hostKind = kind;
    bool goOn = false;
    const Int32 prepared = PrepareCreation(*this, polyline, terrain, TQ_ErrFindingData, true, goOn);
    if (!goOn) return prepared;
    bool failed = true;
    HostUndoableCommand(ExternalCommandName(), [&]() -> GSErrCode {
        // The order stops at the first failure, so a wall that could not be computed or placed is
        // not registered on the host.
        failed =
            !(ComputeGeometry() && PlaceObstacleObject() && RegisterAsObstacle(*this, polyline));
        return NoError;
    });
    if (failed) return TQ_ErrObject;
    RegenerateContourLines(terrain);
    return 0;
}

// ---------------------------------------------------------------------------
// Obstacle removal

bool ObstacleCls::PickObstacleNode(bool& error)
{
    error = false;
    // Only a node that numbers a registered obstacle is a pick.
    BaseIDLP view{Int32(hostKind)};
    TQ_List<Int32> counts;
    TQ_List<TQ_CoordLong> points;
    {
        // The memo is released at the end of this block, so it is not held while the input waits
        // for the user.
        ObjectParams params(view, hostElement);
        if (!params.read || !TransferObstacleNodes(view, counts, points, 0)) {
            error = true;
            return false;
        }
    }
    for (;;) {
        API_Coord3D point{};
        API_Neig neig{};
        const GSErrCode err = GetPointWithPrompt(point, neig, Prompt(11), nullptr, nullptr, nullptr,
                                                 nullptr, TQ_NoSnapFilter, nullptr, nullptr, true);
        if (err != NoError) {
            error = err != APIERR_CANCEL;
            return false;
        }
        Int32 obstacle = 0, firstPoint = 0;
        // The click must hit the host itself, and its node number must fall within the registered
        // points. The obstacle found here is not kept; RemoveObstacle works it out again from
        // freshly read parameters.
        if (neig.guid == hostElement.header.guid &&
            FindObstacleOfNode(counts, points.Count(), neig.index, obstacle, firstPoint)) {
            pickedNode = neig.index;
            return true;
        }
        // A wrong pick shows an alert and asks again, so the loop ends with a valid node, a cancel
        // or a failed input.
        ShowErrorAlert(TQ_ErrObstacleNotAssociated);
    }
}

Int32 ObstacleCls::RemoveObstacle(const API_Element& host, TagKind kind)
{
    hostElement = host;
    hostKind = kind;
    {
        BaseIDLP view{Int32(kind)};
        ObjectParams params(view, hostElement);
        TQ_List<Int32> counts;
        TQ_List<TQ_CoordLong> points;
        if (!params.read || !TransferObstacleNodes(view, counts, points, 0))
            return TQ_ErrDeletingObstacle;
        if (points.Count() == 0) return TQ_ErrNoObstacles;
        // Node 1 serves to check the lists, and the two outputs are not used. Counts of 4 and 3
        // beside 8 points, for instance, do not add up and are refused.
        Int32 obstacle = 0, firstPoint = 0;
        // Counts the user edited out of step with the points are refused
        // before anything is asked.
        if (!FindObstacleOfNode(counts, points.Count(), 1, obstacle, firstPoint))
            return TQ_ErrDeletingObstacle;
    }
    bool failed = false;
    API_Element terrain;
    std::memset(&terrain, 0, sizeof terrain);
    HostUndoableCommand(ExternalCommandName(), [&]() -> GSErrCode {
        BaseIDLP view{Int32(kind)};
        {
            ObjectParams params(view, hostElement);
            if (!params.read || !SetRemovalMark(view, params, hostElement, 1)) {
                failed = true;
                return NoError;
            }
        }
        // A failed input ends the pick as a cancel does: nothing is removed.
        bool inputFailed = false;
        const bool picked = PickObstacleNode(inputFailed);
        // The parameters are read anew after the input, and the mark is taken off before the
        // outcome is looked at. A cancelled pick therefore leaves no mark behind either.
        ObjectParams params(view, hostElement);
        if (!params.read || !SetRemovalMark(view, params, hostElement, 0)) {
            failed = true;
            return NoError;
        }
        if (!picked) return NoError;
        TQ_List<Int32> counts;
        TQ_List<TQ_CoordLong> points;
        Int32 obstacle = 0, firstPoint = 0;
        if (!TransferObstacleNodes(view, counts, points, 0) ||
            !FindObstacleOfNode(counts, points.Count(), pickedNode, obstacle, firstPoint)) {
            failed = true;
            return NoError;
        }
        // With counts of 4, 3 and 5 and node 6, the obstacle has index 1, first point 4 and 3
        // points. Kept are the counts 4 and 5, the points 0 to 3 and the 12 - 4 - 3 = 5 points
        // from index 7 on.
        const Int32 removed = counts[obstacle];
        TQ_List<Int32> keptCounts;
        TQ_List<TQ_CoordLong> keptPoints;
        if (!keptCounts.Append(counts.Data(), obstacle) ||
            !keptCounts.Append(counts.Data() + obstacle + 1, counts.Count() - obstacle - 1) ||
            !keptPoints.Append(points.Data(), firstPoint) ||
            !keptPoints.Append(points.Data() + firstPoint + removed,
                               points.Count() - firstPoint - removed)) {
            failed = true;
            return NoError;
        }
        // The terrain is found before the host's lists are written, so a failure here leaves its
        // obstacles as they are.
        ElementTag tag;
        failed = !tag.ReadFields(TagKind::Obstacle, hostElement, true);
        if (!failed) {
            terrain.header.guid = GuidFromTQString(tag.terrainRef);
            failed = HostGetElement(&terrain) != NoError;
        }
        failed = failed || !TransferObstacleNodes(view, keptCounts, keptPoints, 1) ||
                 ChangeElementParameters(hostElement, &params.memo) != NoError ||
                 !SyncLinkedResultObjects(hostElement, kind, true);
        return NoError;
    });
    if (failed) return TQ_ErrDeletingObstacle;
    // After a cancel the terrain's GUID is still null, so no contour lines are renewed.
    RegenerateContourLines(terrain);
    return 0;
}

// ---------------------------------------------------------------------------
// The command, the regeneration and the event hook

void RunRetainingWallCommand(AppData& appData)
{
    ObstacleCls wall;
    appData.selectedObjectCount = 0;
    appData.gEditedElementCount = 0;
    Int32 result = 0;
    TQ_List<API_Element> walls;
    TQ_List<API_Element> terrains;
    TQ_List<API_Element> plateaus;
    TQ_List<API_Element> roads;
    TQ_List<API_Element> polylines;
    // Selected walls come before everything else: they are edited even when polylines or host
    // objects are selected with them.
    if (!CollectSelectedTaggedElements(TagKind::Obstacle, API_ObjectID, true, true, walls, true)) {
        result = TQ_ErrFindingData;
    } else if (walls.Count() > 0) {
        appData.gEditedElementCount = walls.Count();
        result = wall.EditSelected(walls);
    } else if (!CollectTaggedElements(TagKind::TerrainMesh, API_MeshID, true, terrains)) {
        result = TQ_ErrFindingData;
    } else if (terrains.Count() == 0) {
        // Without a terrain nothing can be built, so the command offers the default settings
        // instead.
        wall.EditDefaultSettings();
    } else if (!CollectSelectedTaggedElements(TagKind::Digging, API_ObjectID, true, true, plateaus,
                                              true) ||
               !CollectSelectedTaggedElements(TagKind::Road, API_ObjectID, true, true, roads,
                                              true) ||
               !CollectSelectedElements(polylines, true, API_PolyLineID, true, false, -1)) {
        result = TQ_ErrFindingData;
    } else {
        const Int32 p = polylines.Count(), d = plateaus.Count(), r = roads.Count();
        // An obstacle belongs to exactly one host. One plateau and no road, or one road and no
        // plateau, qualifies; one of each does not and leads to the default settings.
        const bool oneHost = (d == 1 && r == 0) || (d == 0 && r == 1);
        const API_Element* host = d == 1 ? &plateaus[0] : (r == 1 ? &roads[0] : nullptr);
        const TagKind kind = d == 1 ? TagKind::Digging : TagKind::Road;
        // One polyline alone makes a free wall, one polyline with a host makes a wall registered
        // on it, and a host alone starts a removal. Other selections, such as two polylines, open
        // the defaults.
        if (p == 1 && d == 0 && r == 0)
            result = wall.CreateAlongPolyline(polylines[0], terrains[0]);
        else if (p == 1 && oneHost)
            result = wall.CreateAlongPolylineAsObstacle(polylines[0], terrains[0], *host, kind);
        else if (p == 0 && oneHost)
            result = wall.RemoveObstacle(*host, kind);
        else
            wall.EditDefaultSettings();
    }
    // A result of 0 covers both a finished action and one the user cancelled, so neither shows an
    // alert.
    if (result != 0) ShowErrorAlert(result);
}

namespace {

Int32 RegenerateObstacleOnPlan(ObstacleCls& wall, const API_Element& wallObject)
{
    // The wall may hold data from an earlier use. The segments are appended further down, so old
    // ones would stay in front of the new path.
    wall.pathPoints3D.Clear();
    wall.pathSegments.Clear();
    wall.pathPoints.Clear();
    if (!EnsureFloorPlanWindow(false)) return TQ_ErrDatabase;
    API_Element terrain;
    std::memset(&terrain, 0, sizeof terrain);
    {
        ObstacleLP view;
        API_Guid meshGuid = APINULLGuid;
        if (!OpenParamsOnElement(view, TagKind::Obstacle, wallObject, meshGuid, true))
            return TQ_ErrObject;
        terrain.header.guid = meshGuid;
        if (HostGetElement(&terrain) != NoError || !wall.FillTerrainData(terrain, true))
            return TQ_ErrObject;
    }
    bool failed = false;
    HostUndoableCommand(ExternalCommandName(), [&]() -> GSErrCode {
        // The old link is taken off before the rebuild, and the last step below links the wall to
        // the terrain again.
        if (!RemoveTerrainLink(wallObject, terrain)) {
            failed = true;
            return NoError;
        }
        ObstacleLP view;
        ObjectParams params(view, wallObject);
        Int16 side = 0;
        failed = !params.read || !TransferObstacleOriginal(view, wall.pathPoints, 0) ||
                 !view.AccessShort(side, kParamSide, 0) || wall.pathPoints.Count() < 2;
        if (failed) return NoError;
        // Whatever else the parameter holds counts as 0, so that the later comparisons with 1 see
        // just two cases.
        wall.leftSide = side == 1 ? 1 : 0;
        const API_ObjectType& placed = wallObject.object;
        for (Int32 i = 0; i < wall.pathPoints.Count(); ++i) {
            TQ_CoordLong& p = wall.pathPoints[i];
            // The placement is applied in the order mirror, rotate, move. For (2, 0), mirrored,
            // turned by 180 degrees and placed at (10, 5), this gives (-2, 0), then (2, 0), then
            // (12, 5). Another order would put the path elsewhere.
            if (placed.mirrored) p.x = -p.x;
            if (placed.angle != 0.0) RotatePoint(p.x, p.y, 0.0, 0.0, placed.angle);
            p.x += placed.position.x;
            p.y += placed.position.y;
        }
        // The stored base line is all straight: its points are the path.
        std::vector<PrimPoly> segments;
        for (Int32 i = 0; i + 1 < wall.pathPoints.Count(); ++i)
            segments.push_back(Straight(wall.pathPoints[i].x, wall.pathPoints[i].y,
                                        wall.pathPoints[i + 1].x, wall.pathPoints[i + 1].y));
        failed = !wall.pathSegments.Append(segments.data(), Int32(segments.size())) ||
                 !wall.ComputeGeometry();
        if (failed) return NoError;
        // The object keeps its placement: the faces go back into its own
        // frame, so that a wall whose thickness changed stays on its line.
        wall.BaseCls::ShiftByOffset({placed.position.x, placed.position.y});
        TransformPointsFromPlacement(wallObject, wall.pathPoints3D);
        TransformPointsFromPlacement(wallObject, wall.faceBPoints);
        TransformPointsFromPlacement(wallObject, wall.pathPoints);
        double skirt = wall.skirtLevel;
        const double storyLevel = GetStoryLevel(wallObject.header.story);
        double meshLevel = terrain.mesh.level + storyLevel;
        // The story level is tested first, so a mesh level computed from the no-story value is not
        // written.
        failed = storyLevel == kNoStoryLevel || !TransferLeftPerimeter(view, wall.faceBPoints, 1) ||
                 !TransferRightPerimeter(view, wall.pathPoints3D, 1) ||
                 !TransferObstacleOriginal(view, wall.pathPoints, 1) ||
                 !TransferCutNodes(view, wall.cutOutlineA, wall.cutOutlineB) ||
                 !view.AccessDouble(skirt, kParamSkirt, 1) ||
                 !view.AccessDouble(meshLevel, kParamOriginalMeshLevel, 1) ||
                 ChangeElementParameters(wallObject, &params.memo) != NoError ||
                 !LinkObjectToTerrain(terrain, wallObject);
        return NoError;
    });
    if (failed) return TQ_ErrObject;
    RegenerateContourLines(terrain);
    return 0;
}

}  // namespace

Int32 RegenerateObstacleObject(ObstacleCls& wall, const API_Element& wallObject)
{
    // The wall is rebuilt on the floor plan; the 3D window the user worked
    // in comes back to the front afterwards.
    const bool was3D = IsCurrentWindow3D();
    const Int32 result = RegenerateObstacleOnPlan(wall, wallObject);
    if (was3D) EnsureWindow3D(false);
    return result;
}

namespace {

bool RemoveEveryLink(const API_Guid& element)
{
    GS::Array<API_Guid> linked;
    if (HostGetSolidLinkedElements(element, &linked) != NoError) return false;
    for (UInt32 i = 0; i < linked.GetSize(); ++i) {
        const GSErrCode err = HostRemoveSolidLink(element, linked[i]);
        // A link that no longer exists counts as removed; another error stops the work.
        if (err != NoError && err != APIERR_LINKNOTEXISTS) return false;
    }
    return true;
}

// Copies of a wall stand on no terrain until the user updates them.
bool DetachCopiedWalls(TQ_List<API_Elem_Head>& heads)
{
    // Tags and links are reached on the floor plan, also from the 3D window.
    FloorPlanDatabaseScope floorPlan;
    if (floorPlan.Failed()) return false;
    for (Int32 i = 0; i < heads.Count(); ++i) {
        // Elements that do not pass the filter, cannot be read or carry no wall tag are skipped. A
        // wall that cannot be detached ends the run with false, and the heads after it are not
        // handled.
        if (!HostFilterElement(heads[i].guid, 0)) continue;
        API_Element element;
        std::memset(&element, 0, sizeof element);
        element.header.guid = heads[i].guid;
        if (HostGetElement(&element) != NoError) continue;
        ElementTag tag;
        if (!HasElementTag(tag, TagKind::Obstacle, element, false)) continue;
        HostAttachElementObserver(element.header.guid, 0);
        ObstacleLP view;
        // Both ties to the terrain have to go: the reference in the parameters and the links to
        // other elements.
        if (!WriteTerrainIdParam(view, TagKind::Obstacle, element) ||
            !RemoveEveryLink(element.header.guid))
            return false;
    }
    return true;
}

}  // namespace

bool RefreshObstaclesOnEvent(void*, Int32 code, TQ_List<API_Elem_Head>* heads)
{
    // Walls that this program is creating itself must keep their terrain, so their event is passed
    // over. Otherwise a new wall would be detached like a copy.
    if (code == 1 && gOwnElementCreation) return true;
    // Other codes and empty lists are no failure; there is just nothing to detach.
    if ((code != 1 && code != 2) || heads == nullptr || heads->Count() == 0) return true;
    return DetachCopiedWalls(*heads);
}
