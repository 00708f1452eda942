/*
 * Stands selected objects on the terrain beneath them and places new objects at clicked points at
 * terrain height. The drop runs in fixed steps over parallel lists: the terrains are collected,
 * AssignToTerrains picks a terrain for each element, ComputeDropHeights fills in the heights, and
 * only then are elements changed inside one undoable command. Placing uses a single loaded
 * terrain, or none, and opens a separate undoable command for each click. Both paths read heights
 * through HeightAtPoint, which depends on the terrain that FillTerrainData loaded last. Levels are
 * stored relative to a story, so each height has the story level subtracted before it is written.
 */
#include "elements/site/GravityCls.h"

#include <cstring>

#include "APIErrors.h"
#include "APIInterface.h"
#include "APIOperations.h"
#include "foundation/ErrorAlert.h"
#include "foundation/Input.h"
#include "foundation/Localization.h"
#include "foundation/TQ_Poly.h"
#include "params/ElementTag.h"
#include "params/PlacedObjectParams.h"
#include "terrain/ElementAccess.h"
#include "terrain/ElementCollection.h"
#include "terrain/ElementOutline.h"
#include "terrain/HeightEngine.h"

namespace {

}  // namespace

GravityCls::GravityCls() = default;

GravityCls::~GravityCls() = default;

// The terrains form the outer loop, so each outline is built once. The test for -1 lets the first
// hit stand: an element inside terrains 0 and 2 gets 0 on the first pass and is skipped on the
// third.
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
    // The probe answers for the terrain loaded into this object, so FillTerrainData must have
    // succeeded for the right terrain before withTerrain is true.
    z = 0.0;
    if (!withTerrain) return true;
    return ProbeTerrainHeight(*this, point, z);
}

bool GravityCls::ComputeDropHeights(const TQ_List<API_Element>& selected)
{
    const Int32 n = selected.Count();
    if (!heights.Resize(n, false)) return false;
    for (Int32 i = 0; i < n; ++i) heights[i] = 0.0;
    // Only one terrain is loaded at a time, so the elements are handled terrain by terrain.
    // Elements with terrainOf -1 match no pass and keep the 0.0 set above.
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
    HostUndoableCommand(ExternalCommandName(), [&]() -> GSErrCode {
        // Every height is known before the first element changes, so a failed probe leaves all
        // elements where they were.
        if (!ComputeDropHeights(selected)) {
            failed = true;
            return NoError;
        }
        API_Element mask;
        std::memset(&mask, 0, sizeof mask);
        // Only the level is marked in the mask, so the host leaves the other fields of the element
        // alone.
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

Int32 GravityCls::PlaceObjectsAtPoints(const API_Element* terrain)
{
    if (!EnsureFloorPlanWindow(true)) return TQ_ErrDatabase;
    // Without a terrain the objects go on the current story.
    Int16 story = 0;
    if (terrain != nullptr) {
        story = terrain->header.story;
        if (!StoryExists(story)) return TQ_ErrDatabase;
        if (!FillTerrainData(*terrain, true)) return TQ_ErrObject;
    } else {
        const Int32 current = GetCurrentStoryIndex();
        if (current == kNoStoryIndex) return TQ_ErrDatabase;
        story = Int16(current);
    }
    const double storyLevel = GetStoryLevel(story);
    if (storyLevel == kNoStoryLevel) return TQ_ErrDatabase;

    API_ObjectSettingsPars pars;
    std::memset(&pars, 0, sizeof pars);
    pars.elemDefaults.header.type = API_ObjectID;
    const GSErrCode chosen = HostInterface(APIIo_ObjectSettingsID, &pars);
    if (chosen == APIERR_CANCEL) return 0;
    if (chosen != NoError) return TQ_ErrObject;
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    // The memo takes the parameters chosen in the dialog and serves every click. It is disposed
    // once after the loop, so the loop must be left by break and not by return.
    memo.params = pars.addPars;
    const TQ_String prompt = LoadLocalizedString(UInt16(TQ_StrPrompts + gLanguageIndex), 5);

    Int32 result = 0;
    for (;;) {
        API_Coord3D point{};
        API_Neig neig{};
        const GSErrCode input =
            GetPointWithPrompt(point, neig, prompt, nullptr, nullptr, nullptr, nullptr,
                               TQ_NoSnapFilter, nullptr, nullptr, true);
        if (input != NoError) {
            // Cancelling is the normal way to finish; objects from earlier clicks stay, each in
            // its own undoable command.
            result = input == APIERR_CANCEL ? 0 : TQ_ErrPointInput;
            break;
        }
        bool failed = false;
        HostUndoableCommand(ExternalCommandName(), [&]() -> GSErrCode {
            double z = 0.0;
            if (!HeightAtPoint({point.x, point.y}, z, terrain != nullptr)) {
                failed = true;
                return NoError;
            }
            API_Element object = pars.elemDefaults;
            object.header.story = story;
            // With terrain at 7.5 and the story at 3.0 the object gets level 4.5.
            object.object.level = z - storyLevel;
            object.object.position = {point.x, point.y};
            failed = CreateElementAndSelect(&object, &memo, false) != NoError;
            return NoError;
        });
        if (failed) {
            result = TQ_ErrObject;
            break;
        }
    }
    DisposeElementMemo(memo);
    return result;
}
