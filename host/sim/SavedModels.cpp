// Whether a mesh's model is still the one a model saved from the 3D window
// was saved from, told from what both were made from: a report asks it of
// every result object, and grading the terrain anew only to compare its
// vertices would cost what a placement costs.

#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "ElementDatabase.h"
#include "HostSim.h"
#include "Model3D.h"
#include "SurfaceCells.h"

namespace sim {

namespace {

// Farther than rounding carries a height written out as a height above the
// base, and farther than the comparison's micrometre besides.
constexpr double kApart = 2e-6;
// How far from a saved vertex one that matched it may stand, and how far
// apart in height two points that near on one graded surface cannot be
// short of an upright side: its slopes rise less than ten thousand to one.
constexpr double kAround = 1e-6;
constexpr double kFarApart = 0.05;

}  // namespace

Model3D::SavedMatch Model3D::MatchSaved(
    const API_Guid& guid,
    const std::vector<std::pair<std::shared_ptr<const ElementModel>, const Body3D*>>& saved)
{
    const auto record = host.Elements().StoredRecord(guid);
    if (!record || record->header.type != API_MeshID || saved.size() != 1 ||
        saved[0].second == nullptr || !saved[0].second->top)
        return SavedMatch::Unknown;
    const Body3D& was = *saved[0].second;
    Cached& cached = CacheOf(guid);
    const Keys keys = KeysOf(guid, *record);
    if (!GradedOnly(keys)) return SavedMatch::Unknown;

    if (!cached.model || cached.key != keys.key) {
        // A surface made anew is made where the model is read.
        if (!cached.surface || cached.surfaceStamp != record->header.stamp)
            return SavedMatch::Unknown;
        const std::shared_ptr<const MeshSurface> surface = cached.surface;
        const double base = keys.storyLevel + record->mesh.level;
        const API_Box3D box = SurfaceBox(cached, *surface);
        std::vector<GradedOperation> operations;
        if (cached.gradedKey != keys.gradedKey)
            operations = Operations(keys.targeting, base + box.zMin, base + box.zMax);
        if (operations.empty() ||
            KeptFor(surface, base, keys.gradedLinks, operations) != nullptr) {
            // Read without grading.
            if (Current(guid) == nullptr) return SavedMatch::Unknown;
        } else {
            // The ground's vertices keep their numbers in a graded surface,
            // each at its ground height or its graded height; the added
            // ones follow, each at its graded height where it stands. Where
            // the saved model has a vertex at neither, the models differ.
            const MeshSurface& top = *was.top;
            const MeshSurface* wasGround = top.layer ? top.layer->ground.get() : &top;
            if (wasGround != surface.get() || was.topBase != base) return SavedMatch::Unknown;
            std::vector<const GradedOperation*> all;
            for (const GradedOperation& op : operations) all.push_back(&op);
            const auto reached = [&](double x, double y) {
                for (const GradedOperation& op : operations)
                    if (op.reach.Holds(x, y)) return true;
                return false;
            };
            const std::vector<API_Coord3D>& ground = surface->vertices;
            for (size_t v = 0; v < ground.size(); ++v) {
                const API_Coord3D& g = ground[v];
                if (!reached(g.x, g.y)) continue;
                const double z = base + g.z, graded = GradedHeight(all, g.x, g.y, z),
                             savedZ = was.topBase + top.Vertex(v).z;
                if (std::fabs(savedZ - z) > kApart && std::fabs(savedZ - graded) > kApart)
                    return SavedMatch::Differs;
            }
            // The ground's height under a point, linear on its triangle; NaN
            // beyond the ground.
            const SurfaceCells* cells = nullptr;
            const auto groundAt = [&](double x, double y) {
                if (cells == nullptr) cells = &CellsOf(cached, surface);
                for (const UInt32 t : cells->MeetingAny({{x, y, x, y}})) {
                    const auto& c = surface->triangles[t];
                    const API_Coord3D &a = ground[size_t(c[0])], &b = ground[size_t(c[1])],
                                      &d = ground[size_t(c[2])];
                    const double area = (b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x);
                    const double u = ((b.x - x) * (d.y - y) - (b.y - y) * (d.x - x)) / area,
                                 w = ((d.x - x) * (a.y - y) - (d.y - y) * (a.x - x)) / area;
                    if (!(area > 0) || u < 0 || w < 0 || u + w > 1) continue;
                    return u * a.z + w * b.z + (1 - u - w) * d.z;
                }
                return std::numeric_limits<double>::quiet_NaN();
            };
            const size_t count = top.VertexCount();
            for (size_t v = ground.size(); v < count; ++v) {
                const API_Coord3D t = top.Vertex(v);
                if (!reached(t.x, t.y)) continue;
                const double savedZ = was.topBase + t.z;
                // An added vertex that matched would stand within a
                // micrometre of the saved one: its graded height all
                // around there tells, but across an upright side it may
                // take either side's, so the corners around are asked too.
                bool apart = true;
                for (int k = 0; apart && k < 5; ++k) {
                    const double x = t.x + (k == 0 ? 0.0 : k % 2 ? kAround : -kAround),
                                 y = t.y + (k == 0 ? 0.0 : k < 3 ? kAround : -kAround);
                    const double g = groundAt(x, y);
                    apart = !std::isnan(g) &&
                            std::fabs(savedZ - GradedHeight(all, x, y, base + g)) > kFarApart;
                }
                if (apart) return SavedMatch::Differs;
            }
            return SavedMatch::Unknown;
        }
    }
    // The model at hand: the same top and the same skirt are the same vertices.
    const ElementModel& model = *cached.model;
    if (model.bodies.size() == 1 && model.bodies[0].top == was.top &&
        model.bodies[0].topBase == was.topBase &&
        model.bodies[0].vertices.size() == was.vertices.size()) {
        bool same = true;
        for (size_t i = 0; same && i < was.vertices.size(); ++i) {
            const API_Coord3D &a = model.bodies[0].vertices[i], &b = was.vertices[i];
            same = a.x == b.x && a.y == b.y && a.z == b.z;
        }
        if (same) return SavedMatch::Same;
    }
    return SavedMatch::Unknown;
}

}  // namespace sim
