// The volume of a mesh with its plateau operators, integrated exactly over
// the surface's triangles: an operator's outline is clipped by each
// triangle, what is left by the line where the triangle's plane meets the
// operator's level, and the height difference, linear on what is left,
// integrated over it.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ElementDatabase.h"
#include "HostSim.h"
#include "Model3D.h"
#include "SimParams.h"
#include "SimText.h"
#include "Triangulation.h"

namespace sim {

namespace {

double Cross(const API_Coord3D& a, const API_Coord3D& b, const API_Coord3D& p)
{
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

// Keeps the part of the polygon where value(p) >= 0; value is linear along
// the polygon's edges, so the crossing is found by its proportion.
template <class Value>
std::vector<API_Coord3D> ClipHalf(const std::vector<API_Coord3D>& polygon, Value value)
{
    std::vector<API_Coord3D> out;
    const size_t n = polygon.size();
    for (size_t i = 0; i < n; ++i) {
        const API_Coord3D& a = polygon[i];
        const API_Coord3D& b = polygon[(i + 1) % n];
        const double va = value(a), vb = value(b);
        if (va >= 0) out.push_back(a);
        if ((va >= 0) != (vb >= 0)) {
            const double t = va / (va - vb);
            out.push_back({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)});
        }
    }
    return out;
}

// The integral of max(0, sign * (surface - level)) over the outline within
// the triangle; the outline's z is replaced by the triangle's plane.
double PositivePart(API_Coord3D t0, API_Coord3D t1, API_Coord3D t2,
                    const std::vector<API_Coord3D>& outline, double level, double sign)
{
    if (Cross(t0, t1, t2) < 0) std::swap(t1, t2);
    const double area2 = Cross(t0, t1, t2);
    if (!(area2 > 0)) return 0.0;
    std::vector<API_Coord3D> clipped = outline;
    const API_Coord3D corners[3] = {t0, t1, t2};
    for (int k = 0; k < 3 && !clipped.empty(); ++k) {
        const API_Coord3D& a = corners[k];
        const API_Coord3D& b = corners[(k + 1) % 3];
        clipped = ClipHalf(clipped, [&](const API_Coord3D& p) { return Cross(a, b, p); });
    }
    // The plane's height by barycentric weights.
    for (API_Coord3D& p : clipped) {
        const double w1 = Cross(t2, t0, p) / area2, w2 = Cross(t0, t1, p) / area2;
        p.z = (1 - w1 - w2) * t0.z + w1 * t1.z + w2 * t2.z;
    }
    clipped = ClipHalf(clipped, [&](const API_Coord3D& p) { return sign * (p.z - level); });
    if (clipped.size() < 3) return 0.0;
    double sum = 0.0;
    const API_Coord3D& p0 = clipped[0];
    for (size_t i = 1; i + 1 < clipped.size(); ++i) {
        const double f = sign * (p0.z + clipped[i].z + clipped[i + 1].z - 3 * level) / 3.0;
        sum += 0.5 * Cross(p0, clipped[i], clipped[i + 1]) * f;
    }
    return std::fabs(sum);
}

struct Operator {
    std::vector<API_Coord3D> outline;  // plan points
    double level = 0.0;                // absolute
    bool found = false;
};

Operator ReadOperator(HostSim& host, const API_Guid& guid)
{
    Operator op;
    const API_Element* record = host.Elements().StoredRecord(guid);
    const std::vector<char>* bytes = host.Elements().StoredPart(guid, ElementDatabase::Params);
    if (record == nullptr || record->header.type != API_ObjectID || bytes == nullptr ||
        bytes->empty())
        return op;
    GSHandle handle = InflateParamHandle(host.Mem(), *bytes);
    if (handle == nullptr) return op;
    const std::vector<PartParam> params = ReadParamHandle(host.Mem(), handle);
    KillParamHandle(host.Mem(), handle);
    const PartParam* outline = nullptr;
    const PartParam* level = nullptr;
    for (const PartParam& p : params) {
        if (p.name == "perimetro_base") outline = &p;
        if (p.name == "livello") level = &p;
    }
    if (outline == nullptr || level == nullptr || outline->columns < 2) return op;
    const API_ObjectType& object = record->object;
    const double c = std::cos(object.angle), s = std::sin(object.angle);
    const size_t columns = size_t(outline->columns);
    for (size_t row = 0; row + 1 <= outline->numbers.size() / columns; ++row) {
        double x = outline->numbers[row * columns];
        const double y = outline->numbers[row * columns + 1];
        if (object.mirrored) x = -x;
        op.outline.push_back(
            {object.position.x + c * x - s * y, object.position.y + s * x + c * y, 0.0});
    }
    op.level = level->number;
    op.found = op.outline.size() >= 3;
    return op;
}

}  // namespace

GSErrCode Model3D::GetElementVolume(const API_Guid* guid, double minOpening, double* volume)
{
    if (GSErrCode err = host.Failures().Check("HostGetElementVolume"))
        return Log("HostGetElementVolume", err);
    if (guid == nullptr || volume == nullptr || !(minOpening >= 0))
        return Log("HostGetElementVolume", APIERR_BADPARS);
    const std::string line = "HostGetElementVolume " + GuidText(*guid);
    const API_Element* record = host.Elements().StoredRecord(*guid);
    if (record == nullptr) return Log(line, APIERR_BADID);
    *volume = 0.0;
    const std::shared_ptr<const MeshSurface> surface =
        record->header.type == API_MeshID ? SurfaceOf(*guid) : nullptr;
    if (surfaceCancelled) return Log(line, APIERR_CANCEL);
    if (!surface || surface->vertices.empty()) return Log(line, NoError);

    double storyLevel = 0.0;
    host.Elements().StoryLevel(record->header.story, &storyLevel);
    const double base = storyLevel + record->mesh.level;
    double lowest = surface->vertices[0].z;
    for (const API_Coord3D& v : surface->vertices) lowest = std::min(lowest, v.z);
    const double bottom = std::min(-record->mesh.skirtLevel, lowest);

    std::vector<std::pair<Operator, double>> operators;  // with +1 fill, -1 cut
    for (const Link& link : Links()) {
        if (link.target != *guid) continue;
        if (link.operation != APISolid_Substract && link.operation != APISolid_Add) continue;
        Operator op = ReadOperator(host, link.operatorGuid);
        if (op.found) operators.push_back({op, link.operation == APISolid_Add ? 1.0 : -1.0});
    }

    double sum = 0.0;
    for (const std::array<Int32, 3>& t : surface->triangles) {
        const API_Coord3D& a = surface->vertices[size_t(t[0])];
        const API_Coord3D& b = surface->vertices[size_t(t[1])];
        const API_Coord3D& c = surface->vertices[size_t(t[2])];
        sum += std::fabs(0.5 * Cross(a, b, c)) * ((a.z + b.z + c.z) / 3.0 - bottom);
        for (const auto& [op, sign] : operators)
            sum += sign * PositivePart(a, b, c, op.outline, op.level - base, -sign);
    }
    *volume = sum;
    return Log(line, NoError);
}

}  // namespace sim
