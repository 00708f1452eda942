// The volume of a mesh with its cut and fill links: each of the ground's own
// triangles gives its prism down to the bottom, plus the graded surface's
// difference from the ground integrated over it. A triangle's difference is
// kept while the operations that reach it stay the same, so that reading the
// volume again after one link is removed integrates only where it reached.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ElementDatabase.h"
#include "HostSim.h"
#include "Model3D.h"
#include "SimText.h"

namespace sim {

bool Model3D::MeshVolume(const API_Guid& guid, double* prisms, double* graded)
{
    *prisms = *graded = 0.0;
    const API_Element* record = host.Elements().StoredRecord(guid);
    if (record == nullptr || record->header.type != API_MeshID) return false;
    Cached& cached = cache[GuidText(guid)];
    const std::shared_ptr<const MeshSurface> surface = Surface(guid, cached);
    if (!surface || surface->vertices.empty()) return false;

    double storyLevel = 0.0;
    host.Elements().StoryLevel(record->header.story, &storyLevel);
    const double base = storyLevel + record->mesh.level;
    double lowest = surface->vertices[0].z, highest = lowest;
    for (const API_Coord3D& v : surface->vertices) {
        lowest = std::min(lowest, v.z);
        highest = std::max(highest, v.z);
    }
    const double bottom = std::min(-record->mesh.skirtLevel, lowest);

    std::vector<Link> targeting;
    for (const Link& link : Links())
        if (link.target == guid) targeting.push_back(link);
    const std::vector<GradedOperation> operations =
        Operations(targeting, base + lowest, base + highest);

    if (cached.differencesOf != surface.get()) {
        cached.differences.assign(surface->triangles.size(), {0, 0.0});
        cached.differencesOf = surface.get();
    }
    std::vector<const GradedOperation*> reaching;
    reaching.reserve(operations.size());
    for (size_t t = 0; t < surface->triangles.size(); ++t) {
        const auto& triangle = surface->triangles[t];
        const API_Coord3D corners[3] = {surface->vertices[size_t(triangle[0])],
                                        surface->vertices[size_t(triangle[1])],
                                        surface->vertices[size_t(triangle[2])]};
        const double area =
            0.5 * std::fabs((corners[1].x - corners[0].x) * (corners[2].y - corners[0].y) -
                            (corners[1].y - corners[0].y) * (corners[2].x - corners[0].x));
        *prisms += area * ((corners[0].z + corners[1].z + corners[2].z) / 3.0 - bottom);
        if (operations.empty()) continue;
        PlanBox box;
        for (const API_Coord3D& c : corners) box.Add(c.x, c.y);
        reaching.clear();
        UInt64 key = 0;
        for (const GradedOperation& op : operations) {
            if (!op.reach.Meets(box)) continue;
            reaching.push_back(&op);
            key = (key ^ op.identity) * 1099511628211ull + 0x9e3779b97f4a7c15ull;
        }
        if (reaching.empty()) continue;
        std::pair<UInt64, double>& kept = cached.differences[t];
        if (kept.first != key || key == 0) {
            API_Coord3D absolute[3] = {corners[0], corners[1], corners[2]};
            for (API_Coord3D& c : absolute) c.z += base;
            kept = {key, GradedDifference(absolute, reaching)};
        }
        *graded += kept.second;
    }
    return true;
}

double Model3D::GradedChange(const API_Guid& guid)
{
    double prisms = 0.0, graded = 0.0;
    MeshVolume(guid, &prisms, &graded);
    return graded;
}

GSErrCode Model3D::GetElementVolume(const API_Guid* guid, double minOpening, double* volume)
{
    if (GSErrCode err = host.Failures().Check("HostGetElementVolume"))
        return Log("HostGetElementVolume", err);
    if (guid == nullptr || volume == nullptr || !(minOpening >= 0))
        return Log("HostGetElementVolume", APIERR_BADPARS);
    const std::string line = "HostGetElementVolume " + GuidText(*guid);
    if (host.Elements().StoredRecord(*guid) == nullptr) return Log(line, APIERR_BADID);
    double prisms = 0.0, graded = 0.0;
    MeshVolume(*guid, &prisms, &graded);
    *volume = prisms + graded;
    return Log(line, NoError);
}

}  // namespace sim
