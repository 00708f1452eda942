/*
 * Turns the entities of a DXF drawing into survey points, vertices and constraint segments.
 * ReadEntities walks the pairs and hands each entity it knows to the reader for its kind; the
 * readers gather their data through ReadGroups, which stops on the code 0 pair that begins the
 * next entity, so the walk goes on from there without reading again. What passes the checks goes
 * to KeepSurveyPoint, AddVertexPoint and AddConstraint, which fill the kept lists and their
 * lookups. What is refused is noted with its line, found from entityStart. At the end the group
 * numbers are resolved and then the lists are published, in that order.
 */
#include "import/dxf/DxfImport.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/CoordinateBound.h"
#include "foundation/Tolerances.h"
#include "import/dxf/DxfReaderParts.h"

using dxf::IsEntityKind;
using dxf::PlanDistance;

namespace {

constexpr double kNormalTolerance = 1e-6;

// Either bit closes the line: flags 1, 32 and 33 are closed, 8 alone is open.
bool Closed(Int32 flags)
{
    return (flags & 1) != 0 || (flags & 32) != 0;
}

// Height counts here too: corners one above the other share a plan position but stay two corners.
bool SameCorner(const DXFFilePoint& a, const DXFFilePoint& b)
{
    return std::fabs(a.x - b.x) <= kCoincide && std::fabs(a.y - b.y) <= kCoincide &&
           std::fabs(a.z - b.z) <= kCoincide;
}

DXFFileConstraint SegmentOf(const DXFFilePoint& a, const DXFFilePoint& b, Int32 layer, Int32 group)
{
    return {a.x, a.y, a.z, b.x, b.y, b.z, layer, group};
}

}  // namespace

// The groups every entity kind reads alike: its layer, visibility, flags and
// extrusion direction, and the coordinates of its corners (codes 1n, 2n and
// 3n are x, y and z of corner n).
struct DxfEntityGroups {
    // A coordinate in metres; bad when its number is missing or beyond any
    // survey.
    struct Coordinate {
        double value = 0.0;
        bool present = false;
        bool bad = false;
        // Scales first, so that the bound is tested in metres. A bad mark stays: a later good
        // value for the same coordinate does not clear it.
        void Set(double raw, double scale)
        {
            value = raw * scale;
            present = true;
            if (!WithinSurveyBound(value)) bad = true;
        }
    };

    explicit DxfEntityGroups(Int32 cornerCount) : cornerCount(cornerCount) {}

    // Only x and y are required. A missing z passes and reads as 0.
    bool CornersPresent() const
    {
        for (Int32 i = 0; i < cornerCount; ++i)
            if (!corners[i][0].present || !corners[i][1].present) return false;
        return true;
    }
    // Unlike CornersPresent this looks at z as well, so a wild height alone is enough to refuse
    // the entity.
    bool CornerBad() const
    {
        for (Int32 i = 0; i < cornerCount; ++i)
            for (const Coordinate& c : corners[i])
                if (c.bad) return true;
        return false;
    }
    DXFFilePoint Corner(Int32 i) const
    {
        return {corners[i][0].value, corners[i][1].value, corners[i][2].value, layer, 0};
    }

    // How many corners ReadGroups may fill, at most the four that the array holds. With 0, the
    // codes 10 to 39 all go to the reader's own handler, as the kinds with repeated vertices need.
    const Int32 cornerCount;
    Coordinate corners[4][3];
    // Stays negative when the entity has no code 8, and the readers drop an entity whose layer is
    // negative.
    Int32 layer = -1;
    bool visible = true;
    Int32 flags = 0;
    bool hasNormal = false;
    // Starts as the plan's own normal, so a component that the file omits keeps its value from (0,
    // 0, 1).
    double normal[3] = {0.0, 0.0, 1.0};
};

using Coordinate = DxfEntityGroups::Coordinate;

// Reads pairs up to the next code 0 and sorts them into groups; a code that is not handled here
// goes to own, which finds it in pairs. Returns true when the next entity's name pair was reached,
// which then stands in pairs unconsumed, and false on damage or when the pairs run out. Callers
// must look at pairs.damaged to tell those two apart.
template <class Own>
bool DXFFileCls::ReadGroups(DxfEntityGroups& groups, Own&& own)
{
    const double scale = Scale();
    while (pairs.ReadPair()) {
        if (pairs.damaged) return false;
        const Int32 code = pairs.code;
        switch (code) {
            case 0:
                return true;
            case 8:
                groups.layer = UsableLayer(pairs.value);
                break;
            case 60:
                groups.visible = pairs.integer == 0;
                break;
            case 70:
                groups.flags = pairs.integer;
                break;
            case 210:
            case 220:
            case 230:
                groups.hasNormal = true;
                // The code gives the axis: 210 is index 0, 220 is 1 and 230 is 2.
                groups.normal[(code - 210) / 10] = pairs.real;
                break;
            default:
                // The last digit is the corner and the tens are the axis. With two corners, code
                // 21 sets corners[1][1], the y of the second corner, while code 12 names a third
                // corner and goes to own.
                if (code >= 10 && code <= 39 && code % 10 < groups.cornerCount)
                    groups.corners[code % 10][code / 10 - 1].Set(pairs.real, scale);
                else
                    own();
                break;
        }
    }
    return false;
}

// Turns a point from the object's coordinates into the world's by the arbitrary axis rule of DXF:
// the normal alone fixes the x and y axes. For the normal (0, 0, -1) the axes are (-1, 0, 0) and
// (0, 1, 0), so (5, 2, 3) becomes (-5, 2, -3). Returns false, with the point untouched, when the
// normal has no usable length.
bool ObjectToWorld(const double normal[3], double& x, double& y, double& z)
{
    const double length =
        std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
    // Written as a negation so that a length that is not a number fails as well.
    if (!(length > 0.0) || !std::isfinite(length)) return false;
    const double n[3] = {normal[0] / length, normal[1] / length, normal[2] / length};
    constexpr double kArbitraryAxisBound = 1.0 / 64.0;
    double ax[3];
    // Near the world's z axis the cross product with that axis would shrink towards zero, so the y
    // axis is used instead. Either way ax has a length above zero and the division below holds.
    if (std::fabs(n[0]) < kArbitraryAxisBound && std::fabs(n[1]) < kArbitraryAxisBound) {
        ax[0] = n[2];  // (0,1,0) x N
        ax[1] = 0.0;
        ax[2] = -n[0];
    } else {
        ax[0] = -n[1];  // (0,0,1) x N
        ax[1] = n[0];
        ax[2] = 0.0;
    }
    const double axLength = std::sqrt(ax[0] * ax[0] + ax[1] * ax[1] + ax[2] * ax[2]);
    for (double& c : ax) c /= axLength;
    double ay[3] = {n[1] * ax[2] - n[2] * ax[1], n[2] * ax[0] - n[0] * ax[2],
                    n[0] * ax[1] - n[1] * ax[0]};
    const double ayLength = std::sqrt(ay[0] * ay[0] + ay[1] * ay[1] + ay[2] * ay[2]);
    for (double& c : ay) c /= ayLength;
    // The old values are needed for all three results, and x and y are overwritten on the way.
    const double ox = x, oy = y, oz = z;
    x = ox * ax[0] + oy * ay[0] + oz * n[0];
    y = ox * ax[1] + oy * ay[1] + oz * n[1];
    z = ox * ax[2] + oy * ay[2] + oz * n[2];
    return true;
}

void DXFFileCls::ReadEntities()
{
    dxf::Progress progress(pairs.Size());
    // The floor keeps the size given to the lookup above zero when the filter distance is 0.
    indexes->survey.Reset(std::max(filterDistance, 1e-6));
    // The first pass counted the x values: room for as many vertices, so
    // that the lists and lookups of a large drawing do not grow by copies.
    const size_t expected = std::min<size_t>(coordinateCount, pairs.Size() / 8);
    keptVertices.reserve(expected);
    indexes->vertices.Reserve(expected);
    otherNormalsSkipped = 0;
    meshesSkipped = 0;
    badCoordinateEntities = 0;
    crossingSegments = 0;
    lostSegments.clear();
    indexes->lost.Reset();
    leftOutEntities = LeftOutPlaces();
    damagedEntities = LeftOutPlaces();
    // damagedLines holds what the section search passed over (FindSection).
    endedEarly = false;
    earlyEnd = ReaderText::None;
    bool sectionEnded = false;
    bool more = pairs.ReadPair();
    // A code 0 pair that is the last of the file is still looked at, so an ENDSEC there is not
    // missed.
    while (more && (!pairs.AtEnd() || pairs.code == 0)) {
        // A stray line end in an entity's name line splits the name: the
        // entity is lost in the damage that follows, and counted.
        if (pairs.code == 0 && !IsEntityKind(pairs.value) &&
            IsEntityKind(std::string(pairs.value) + std::string(pairs.PeekLine())))
            damagedEntities.Note(pairs.LineAt(pairs.PairStart()), ReaderText::DxfSplitName);
        // Lines that are no pairs: the reading goes on at the next entity.
        if (pairs.damaged) {
            PassOverDamage();
            more = pairs.ReadPair();
            continue;
        }
        if (pairs.code == 0 && pairs.value == "ENDSEC") {
            sectionEnded = true;
            break;
        }
        if (pairs.code == 0 && IsEntityKind(pairs.value)) {
            // Must be set before the reader runs: it moves on through the pairs, and the notes on
            // entities left out count back from this offset.
            entityStart = pairs.Offset();
            if (pairs.value == "POINT")
                ReadPoint();
            else if (pairs.value == "LINE")
                ReadLineEntity();
            else if (pairs.value == "LWPOLYLINE")
                ReadLwPolyline();
            else if (pairs.value == "POLYLINE")
                ReadPolyline();
            else if (pairs.value == "SPLINE")
                ReadSpline();
            else
                Read3DFace();
            // The reader has already stopped on the next entity's name, so the loop continues
            // without a ReadPair, which would skip that entity.
            progress.At(pairs.Offset());
            if (pairs.AtEnd() && pairs.code != 0) break;
            continue;
        }
        if (!pairs.ReadPair()) break;
        progress.At(pairs.Offset());
    }
    // Entities cut off by the end of the file are kept as far as they were
    // read; the file is still told as one that ends early.
    bool fileEnded = false;
    // Nothing is taken from the later sections. They are read only to find the EOF pair, which
    // shows that the file is whole.
    if (sectionEnded)
        while (pairs.ReadPair()) {
            // Damage in the sections after is passed over as well, and told.
            if (pairs.damaged) {
                if (!PassOverDamage()) break;
                continue;
            }
            if (pairs.code == 0 && pairs.value == "EOF") {
                fileEnded = true;
                break;
            }
        }
    // Damage that runs to the end is told as such.
    const bool damagedToTheEnd = !damagedLines.empty() && !damagedLines.back().resumed;
    if (!fileEnded && !damagedToTheEnd) {
        endedEarly = true;
        // With ENDSEC seen only the EOF is lacking; without it the entities themselves may be cut
        // short.
        earlyEnd = sectionEnded ? ReaderText::DxfNoEof : ReaderText::DxfNoEndsec;
        endLine = pairs.LastLine();
    }
    // Merged groups take the number of the group they joined.
    for (size_t i = 0; i < keptVertices.size(); ++i)
        keptVertices[i].group = ResolveGroup(keptVertices[i].group);
    for (size_t i = 0; i < keptSegments.size(); ++i)
        keptSegments[i].group = ResolveGroup(keptSegments[i].group);
    // Copies the kept lists out, so it has to follow the resolving of the groups, or the published
    // entries would carry numbers of merged groups.
    PublishLists();
}

// Damage is checked first, since the groups read up to it may be incomplete. A hidden point, or
// one without a layer, x or y, is dropped without a note; a bad coordinate is noted.
void DXFFileCls::ReadPoint()
{
    DxfEntityGroups groups(1);
    ReadGroups(groups, [] {});
    if (pairs.damaged) return LeaveOutDamaged();
    if (groups.layer < 0 || !groups.CornersPresent() || !groups.visible) return;
    if (groups.CornerBad()) return LeaveOutBadCoordinates();
    ++pointsRead;
    KeepSurveyPoint(groups.Corner(0));
}

// Yields two vertices and, if the layer asks for it, a segment between them. A line shorter than
// minSegmentLength becomes a single vertex at its start.
void DXFFileCls::ReadLineEntity()
{
    DxfEntityGroups groups(2);
    ReadGroups(groups, [] {});
    if (pairs.damaged) return LeaveOutDamaged();
    if (groups.layer < 0 || !groups.visible || !groups.CornersPresent()) return;
    if (groups.CornerBad()) return LeaveOutBadCoordinates();
    const Int32 layer = groups.layer;
    DXFFilePoint start = groups.Corner(0);
    DXFFilePoint end = groups.Corner(1);
    // This comes before NewGroup, so the vertex of a short line stays a lone point in group 0.
    if (PlanDistance(start.x, start.y, end.x, end.y) < minSegmentLength) {
        ++pointsRead;
        AddVertexPoint(start);
        return;
    }
    if (groupEntities) start.group = end.group = NewGroup();
    ++pointsRead;
    AddVertexPoint(start);
    // Measured again because AddVertexPoint may have moved start onto a vertex kept earlier, which
    // can bring it too close to end.
    if (PlanDistance(start.x, start.y, end.x, end.y) < minSegmentLength) return;
    ++pointsRead;
    AddVertexPoint(end);
    // Both ends now have the coordinates of kept vertices, so the segment meets them exactly. That
    // is why it is built after the two AddVertexPoint calls.
    if (layers[layer].makeConstraints) AddConstraint(SegmentOf(start, end, layer, start.group));
}

// The codes 10 and 20 repeat here, once for each vertex, so they are collected in lists by the
// handler instead of in the fixed corners. The single elevation serves as z for all vertices and
// is 0 when the file gives none.
void DXFFileCls::ReadLwPolyline()
{
    const double scale = Scale();
    std::vector<double> xs, ys;
    Coordinate elevation;
    bool bad = false;
    DxfEntityGroups groups(0);
    ReadGroups(groups, [&] {
        if (pairs.code == 10 || pairs.code == 20) {
            Coordinate c;
            c.Set(pairs.real, scale);
            bad = bad || c.bad;
            (pairs.code == 10 ? xs : ys).push_back(c.value);
        } else if (pairs.code == 38) {
            elevation.Set(pairs.real, scale);
        }
    });
    if (pairs.damaged) return LeaveOutDamaged();
    const Int32 layer = groups.layer;
    if (layer < 0 || !groups.visible) return;
    if (bad || elevation.bad) return LeaveOutBadCoordinates();
    // The vertices and the elevation (38) are in the object's coordinates.
    std::vector<DXFFilePoint> vertices(std::min(xs.size(), ys.size()));
    // The lists may differ in length when the last vertex lacks its y; the shorter one sets the
    // count, so three x and two y values give two vertices.
    for (size_t i = 0; i < vertices.size(); ++i)
        vertices[i] = {xs[i], ys[i], elevation.value, layer, 0};
    if (groups.hasNormal && !ToWorld(groups.normal, vertices)) return;
    AddPolyline(vertices, layer, Closed(groups.flags), layers[layer].makeConstraints);
}

void DXFFileCls::LeaveOut(ReaderText why)
{
    leftOutEntities.Note(pairs.LineAt(entityStart) - 2, why);
}

void DXFFileCls::LeaveOutDamaged()
{
    damagedEntities.Note(pairs.LineAt(entityStart) - 2, ReaderText::DxfEntityDamaged);
}

void DXFFileCls::LeaveOutBadCoordinates()
{
    ++badCoordinateEntities;
    LeaveOut(ReaderText::DxfBadCoordinate);
}

// Turns all vertices to world coordinates or refuses the whole entity. On false the entity has
// already been noted, and some vertices may be turned while others are not, so callers must drop
// the list.
bool DXFFileCls::ToWorld(const double normal[3], std::vector<DXFFilePoint>& vertices)
{
    // Writers that give every polyline the plan's normal mean the plan.
    if (std::fabs(normal[0]) <= kNormalTolerance && std::fabs(normal[1]) <= kNormalTolerance &&
        std::fabs(normal[2] - 1.0) <= kNormalTolerance)
        return true;
    for (DXFFilePoint& v : vertices) {
        if (!ObjectToWorld(normal, v.x, v.y, v.z)) {
            ++otherNormalsSkipped;
            LeaveOut(ReaderText::DxfNoExtrusion);
            return false;
        }
        // The bound is tested anew because the turn mixes the axes: a height within the bound can
        // become part of x or y.
        if (!WithinSurveyBound(v.x) || !WithinSurveyBound(v.y) || !WithinSurveyBound(v.z)) {
            LeaveOutBadCoordinates();
            return false;
        }
    }
    return true;
}

// Reads the VERTEX records that follow a POLYLINE. Returns false only for a split name, which it
// has noted itself, so the caller leaves without a second note. Other damage shows in
// pairs.damaged, which the caller checks next.
bool DXFFileCls::ReadVertices(std::vector<DXFFilePoint>& vertices, bool threeD, double elevation)
{
    bool bad = false;
    while (pairs.code == 0 && pairs.value == "VERTEX") {
        DxfEntityGroups vertex(1);
        // A vertex cut off by damage or by the end of the file is not added; those before it stay
        // in the list.
        if (!ReadGroups(vertex, [] {})) break;
        const Coordinate* c = vertex.corners[0];
        // The z of a vertex matters only in 3D, as a 2D line takes its height from the polyline's
        // elevation.
        bad = bad || c[0].bad || c[1].bad || (threeD && c[2].bad);
        // Face records of a polyface mesh and the frame of a spline fit
        // are no vertices of the line.
        const bool faceRecord = (vertex.flags & 128) != 0 && (vertex.flags & 64) == 0;
        const bool frame = (vertex.flags & 16) != 0;
        // ReadGroups has already moved to the next record, so skipping this one needs no further
        // read. Flags of 128 alone are skipped as a face; 192, with bit 64 also set, is a mesh
        // vertex and goes on to the test for a frame.
        if (faceRecord || frame) continue;
        vertices.push_back({c[0].value, c[1].value, threeD ? c[2].value : elevation, 0, 0});
    }
    // A stray line end in a vertex's name line splits the name: the
    // vertices after it are lost in the damage that follows.
    if (!pairs.damaged && pairs.code == 0 && pairs.value != "VERTEX" &&
        std::string(pairs.value) + std::string(pairs.PeekLine()) == "VERTEX") {
        damagedEntities.Note(pairs.LineAt(pairs.PairStart()), ReaderText::DxfSplitVertexName);
        return false;
    }
    // One bad vertex refuses the whole line. The empty list passes through ToWorld and AddPolyline
    // without effect, so the entity is noted once and true can be returned.
    if (bad) {
        vertices.clear();
        LeaveOutBadCoordinates();
    }
    return true;
}

// Reads the header record, then its vertices, and sends them on like the other polylines. The
// layer and the closed flag come from the header; the vertices' own layers are not used.
void DXFFileCls::ReadPolyline()
{
    // The polyline's own point is a dummy but for its elevation, z.
    DxfEntityGroups groups(1);
    ReadGroups(groups, [] {});
    if (pairs.damaged) return LeaveOutDamaged();
    const Coordinate& elevation = groups.corners[0][2];
    const Int32 layer = groups.layer;
    if (layer < 0 || !groups.visible) return;
    if (elevation.bad) return LeaveOutBadCoordinates();
    // Its face records tie the vertices together by number, so joining the vertices in file order
    // would not give the mesh's edges.
    if ((groups.flags & 64) != 0) {
        ++meshesSkipped;
        LeaveOut(ReaderText::DxfPolyfaceMesh);
        return;
    }
    // A 2D polyline's vertices and its elevation are in the object's
    // coordinates; a 3D polyline's and a mesh's in the world's.
    const bool threeD = (groups.flags & 8) != 0 || (groups.flags & 16) != 0;
    std::vector<DXFFilePoint> vertices;
    if (!ReadVertices(vertices, threeD, elevation.value)) return;
    if (pairs.damaged) return LeaveOutDamaged();
    if (!threeD && groups.hasNormal && !ToWorld(groups.normal, vertices)) return;
    for (DXFFilePoint& v : vertices) v.layerIndex = layer;
    AddPolyline(vertices, layer, Closed(groups.flags), layers[layer].makeConstraints);
}

// Joins the points of codes 10, 20 and 30 by straight lines, without evaluating the curve. Other
// point codes, such as 11, are ignored.
void DXFFileCls::ReadSpline()
{
    const double scale = Scale();
    std::vector<double> xs, ys, zs;
    bool bad = false;
    DxfEntityGroups groups(0);
    ReadGroups(groups, [&] {
        const Int32 code = pairs.code;
        if (code != 10 && code != 20 && code != 30) return;
        Coordinate c;
        c.Set(pairs.real, scale);
        bad = bad || c.bad;
        (code == 10 ? xs : code == 20 ? ys : zs).push_back(c.value);
    });
    if (pairs.damaged) return LeaveOutDamaged();
    const Int32 layer = groups.layer;
    if (layer < 0 || !groups.visible) return;
    if (bad) return LeaveOutBadCoordinates();
    std::vector<DXFFilePoint> vertices(std::min(xs.size(), ys.size()));
    // The x and y values set the number of vertices, and a vertex without a z gets 0.
    for (size_t i = 0; i < vertices.size(); ++i)
        vertices[i] = {xs[i], ys[i], i < zs.size() ? zs[i] : 0.0, layer, 0};
    AddPolyline(vertices, layer, Closed(groups.flags), layers[layer].makeConstraints);
}

// Adds the face's corners as vertices and its outline as segments. All twelve coordinates must be
// present, z included, or the face is dropped without a note.
void DXFFileCls::Read3DFace()
{
    DxfEntityGroups groups(4);
    ReadGroups(groups, [] {});
    if (pairs.damaged) return LeaveOutDamaged();
    const Int32 layer = groups.layer;
    if (layer < 0) return;
    for (const auto& corner : groups.corners)
        for (const Coordinate& value : corner)
            if (!value.present) return;
    if (groups.CornerBad()) return LeaveOutBadCoordinates();
    DXFFilePoint corners[4];
    for (Int32 i = 0; i < 4; ++i) corners[i] = groups.Corner(i);
    // A triangle is written with its third corner repeated as the fourth. Using three corners
    // avoids a segment without length.
    const int count = SameCorner(corners[2], corners[3]) ? 3 : 4;
    pointsRead += 4;
    if (groupEntities) {
        const Int32 group = NewGroup();
        for (DXFFilePoint& corner : corners) corner.group = group;
    }
    // All corners go in before the segments are made: AddVertexPoint moves each one onto the
    // vertex it matches, and the segments must use the moved positions.
    for (int i = 0; i < count; ++i) AddVertexPoint(corners[i]);
    if (!layers[layer].makeConstraints) return;
    // The remainder closes the outline: with three corners the segments are 0-1, 1-2 and 2-0.
    for (int i = 0; i < count; ++i)
        AddConstraint(SegmentOf(corners[i], corners[(i + 1) % count], layer, corners[0].group));
}

// Shared end of the polyline and spline readers: closes the line, thins it, then adds vertices and
// segments. The list is changed in place.
void DXFFileCls::AddPolyline(std::vector<DXFFilePoint>& vertices, Int32 layerIndex, bool closed,
                             bool makeConstraints)
{
    // Nothing to take from an entity without vertices.
    if (vertices.empty()) return;
    // The copy of the first vertex turns the closing edge into an ordinary segment. A closed
    // square thus has five entries and four segments.
    if (closed) vertices.push_back(vertices.front());
    pointsRead += Int32(std::min<size_t>(vertices.size(), INT32_MAX));
    // True means that the line has shrunk to a single place. It is kept as a lone point without a
    // group.
    if (ThinVertices(vertices, closed)) {
        DXFFilePoint first = vertices.front();
        first.group = 0;
        AddVertexPoint(first);
        return;
    }
    Int32 group = 0;
    if (groupEntities) group = NewGroup();
    // The copy at the end is not added as a vertex of its own.
    const size_t last = closed ? vertices.size() - 1 : vertices.size();
    for (size_t i = 0; i < last; ++i) {
        vertices[i].layerIndex = layerIndex;
        vertices[i].group = group;
        AddVertexPoint(vertices[i]);
    }
    // The first vertex may have been moved onto a kept one since the copy was made; without this
    // the closing segment would end beside it.
    if (closed) vertices.back() = vertices.front();
    if (!makeConstraints) return;
    for (size_t i = 0; i + 1 < vertices.size(); ++i)
        AddConstraint(SegmentOf(vertices[i], vertices[i + 1], layerIndex, group));
}
