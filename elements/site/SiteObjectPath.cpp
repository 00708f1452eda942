/*
 * Turns an object's stored path points into plan coordinates and writes a mesh level raised by its
 * story's level into an object's parameters.
 */
#include "elements/site/SiteObjectPath.h"

#include <cmath>

#include "params/PlacedObjectParams.h"

namespace {

constexpr Int32 kParamOriginalMeshLevel = 38;

}  // namespace

void SitePathToPlan(const API_Element& object, TQ_List<TQ_Coord3DLong>& points)
{
    const API_ObjectType& placed = object.object;
    const double c = std::cos(placed.angle), s = std::sin(placed.angle);
    for (Int32 i = 0; i < points.Count(); ++i) {
        TQ_Coord3DLong& p = points[i];
        if (placed.mirrored) p.x = -p.x;
        if (placed.angle != 0.0) {
            // The new x waits in a local because y still needs the old one: (1, 0) turned by 90
            // degrees gives (0, 1).
            const double x = p.x * c - p.y * s;
            p.y = p.x * s + p.y * c;
            p.x = x;
        }
        p.x += placed.position.x;
        p.y += placed.position.y;
    }
}

bool WriteSiteMeshLevel(BaseIDLP& view, double meshLevel, Int16 story)
{
    const double storyLevel = GetStoryLevel(story);
    if (storyLevel == kNoStoryLevel) return false;
    double value = meshLevel + storyLevel;
    return view.AccessDouble(value, kParamOriginalMeshLevel, 1);
}
