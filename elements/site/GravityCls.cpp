#include "elements/site/GravityCls.h"

#include <cstring>

#include "APIOperations.h"
#include "foundation/ErrorAlert.h"
#include "foundation/Localization.h"
#include "foundation/TQ_Poly.h"
#include "params/ElementTag.h"
#include "params/PlacedObjectParams.h"
#include "terrain/ElementCollection.h"
#include "terrain/ElementOutline.h"
#include "terrain/HeightEngine.h"

namespace {

GS::UniString UndoName()
{
    return LoadLocalizedString(UInt16(TQ_StrUndoNames + gLanguageIndex), 2).ToUniString();
}

}  // namespace

GravityCls::GravityCls() = default;

GravityCls::~GravityCls() = default;

bool GravityCls::AssignToTerrains(const TQ_List<API_Element>& selected)
{
    const Int32 n = selected.Count();
    if (!terrainOf.Resize(n, false)) return false;
    for (Int32 i = 0; i < n; ++i) terrainOf[i] = -1;
    for (Int32 t = 0; t < terrains.Count(); ++t) {
        TQ_Poly outline;
        if (!outline.SetFromElement(terrains[t].header, 0)) return false;
        for (Int32 i = 0; i < n; ++i)
            if (terrainOf[i] == -1 &&
                TestPointInElementPolygon(outline, selected[i].object.position))
                terrainOf[i] = t;
    }
    return true;
}

bool GravityCls::HeightAtPoint(const API_Coord& point, double& z, bool withTerrain)
{
    z = 0.0;
    if (!withTerrain) return true;
    return ProbeTerrainHeight(*this, point, z);
}

bool GravityCls::ComputeDropHeights(const TQ_List<API_Element>& selected)
{
    const Int32 n = selected.Count();
    if (!heights.Resize(n, false)) return false;
    for (Int32 i = 0; i < n; ++i) heights[i] = 0.0;
    for (Int32 t = 0; t < terrains.Count(); ++t) {
        if (!FillTerrainData(terrains[t], true)) return false;
        for (Int32 i = 0; i < n; ++i)
            if (terrainOf[i] == t && !HeightAtPoint(selected[i].object.position, heights[i], true))
                return false;
    }
    return true;
}

Int32 GravityCls::DropSelectedElements(TQ_List<API_Element>& selected)
{
    HostDeselectAll();
    if (!EnsureFloorPlanWindow(true)) return TQ_ErrDatabase;
    if (!CollectTaggedElements(TagKind::TerrainMesh, API_MeshID, false, terrains) ||
        !AssignToTerrains(selected))
        return TQ_ErrObject;

    bool failed = false;
    HostUndoableCommand(UndoName(), [&]() -> GSErrCode {
        if (!ComputeDropHeights(selected)) {
            failed = true;
            return NoError;
        }
        API_Element mask;
        std::memset(&mask, 0, sizeof mask);
        std::memset(&mask.object.level, 0xFF, sizeof mask.object.level);
        for (Int32 i = 0; i < selected.Count() && !failed; ++i) {
            if (terrainOf[i] < 0) continue;
            API_Element& element = selected[i];
            // The element keeps its story: its elevation is counted from
            // that story's level.
            const double storyLevel = GetStoryLevel(element.header.story);
            if (storyLevel == kNoStoryLevel) {
                failed = true;
                break;
            }
            element.object.level = heights[i] - storyLevel;
            failed = HostChangeElement(&element, &mask, nullptr, 0, true) != NoError;
        }
        return NoError;
    });
    return failed ? TQ_ErrObject : 0;
}
