// The tools that are not built yet. Each one that a user action reaches
// tells the user that it is not available and answers a failure
// (TQ_ResultNotAvailable, false, or nothing for the ones without a result);
// the few that a built command calls as one of its steps answer "none found"
// or "nothing to do" and only note their name (foundation/NotAvailable.h).
// The classes have trivial constructors and destructors. The work that
// builds a tool deletes its entries here and from
// tests/shell/ToolsNotYetBuiltTest.cpp.

#include "DG.h"
#include "elements/roads/CurbCls.h"
#include "elements/roads/DitchCls.h"
#include "elements/roads/GradientCls.h"
#include "elements/roads/RailwayCls.h"
#include "elements/site/BasinCls.h"
#include "elements/site/BridgeCls.h"
#include "elements/site/BuildingCls.h"
#include "elements/site/CameraCls.h"
#include "elements/site/MarkerCls.h"
#include "elements/site/ObstacleCls.h"
#include "elements/site/Trees.h"
#include "elements/site/WallCls.h"
#include "foundation/LibPartLookup.h"
#include "foundation/NotAvailable.h"
#include "import/SurveyFileBase.h"
#include "import/text/AscImport.h"
#include "shell/Globals.h"
#include "surface/ConstraintLines.h"
#include "surface/ContourLines.h"
#include "surface/SurveyPoints.h"
#include "surface/TerrainMesh.h"
#include "terrain/ElementAccess.h"

// Roads and linear elements

RailwayCls::RailwayCls() = default;
RailwayCls::~RailwayCls() = default;
// Reads neither element and creates nothing; the failure reaches the caller as the Int32 result.
Int32 RailwayCls::CreateFromFill(const API_Element&, const API_Element&)
{
    return ToolNotAvailable("RailwayCls::CreateFromFill");
}
Int32 RailwayCls::CreateAlongPolyline(const API_Element&, const API_Element&)
{
    return ToolNotAvailable("RailwayCls::CreateAlongPolyline");
}
Int32 RailwayCls::EditSelected(TQ_List<API_Element>&)
{
    return ToolNotAvailable("RailwayCls::EditSelected");
}
// There is no result to hand back, so the code that ToolNotAvailable answers is dropped here and
// the caller cannot tell from the call that no settings were edited.
void RailwayCls::EditDefaultSettings()
{
    ToolNotAvailable("RailwayCls::EditDefaultSettings");
}

// Defaulted here and not inside the class, which makes it a user-provided constructor: a member
// without an initialiser of its own stays unset, even for an object written as DitchCls x{}.
DitchCls::DitchCls() = default;
DitchCls::~DitchCls() = default;
// The bool is ignored like the three elements, so the answer is the same for either value.
Int32 DitchCls::CreateAlongPolyline(const API_Element&, const API_Element&, const API_Element&,
                                    bool)
{
    return ToolNotAvailable("DitchCls::CreateAlongPolyline");
}
Int32 DitchCls::EditSelected(TQ_List<API_Element>&)
{
    return ToolNotAvailable("DitchCls::EditSelected");
}
void DitchCls::EditDefaultSettings()
{
    ToolNotAvailable("DitchCls::EditDefaultSettings");
}

GradientCls::GradientCls() = default;
GradientCls::~GradientCls() = default;
Int32 GradientCls::CreateOnTerrain(const API_Element&)
{
    return ToolNotAvailable("GradientCls::CreateOnTerrain");
}
// The list comes by non-const reference but is not touched, so after the failure the caller still
// holds the elements it passed in.
Int32 GradientCls::EditSelected(TQ_List<API_Element>&, const API_Element&)
{
    return ToolNotAvailable("GradientCls::EditSelected");
}
void GradientCls::EditDefaultSettings()
{
    ToolNotAvailable("GradientCls::EditDefaultSettings");
}

CurbCls::CurbCls() = default;
CurbCls::~CurbCls() = default;
Int32 CurbCls::CreateAlongPolyline(const API_Element&, const API_Element&)
{
    return ToolNotAvailable("CurbCls::CreateAlongPolyline");
}
Int32 CurbCls::EditSelected(TQ_List<API_Element>&)
{
    return ToolNotAvailable("CurbCls::EditSelected");
}
void CurbCls::EditDefaultSettings()
{
    ToolNotAvailable("CurbCls::EditDefaultSettings");
}

// Site objects, earthworks and analysis tools

Basin::BasinCls::BasinCls() = default;
// The class lives in namespace Basin, hence the qualified definitions; RegenerateBasinObject below
// is a global function that takes it.
Basin::BasinCls::~BasinCls() = default;
Int32 Basin::BasinCls::CreateOnTerrain(const API_Element&)
{
    return ToolNotAvailable("Basin::BasinCls::CreateOnTerrain");
}
Int32 Basin::BasinCls::EditSelected(TQ_List<API_Element>&)
{
    return ToolNotAvailable("Basin::BasinCls::EditSelected");
}
void Basin::BasinCls::EditDefaultSettings()
{
    ToolNotAvailable("Basin::BasinCls::EditDefaultSettings");
}
// Answers the failure code itself, unlike the bridge and wall versions below, which answer a bool.
// A caller has to compare this result as a code and not test it as true or false.
Int32 RegenerateBasinObject(Basin::BasinCls&, const API_Element&)
{
    return ToolNotAvailable("RegenerateBasinObject");
}

BridgeCls::BridgeCls() = default;
BridgeCls::~BridgeCls() = default;
// Takes only the head of the first element, whereas the railway, curb and wall versions take the
// whole element.
Int32 BridgeCls::CreateAlongPolyline(const API_Elem_Head&, const API_Element&)
{
    return ToolNotAvailable("BridgeCls::CreateAlongPolyline");
}
Int32 BridgeCls::EditSelected(TQ_List<API_Element>&)
{
    return ToolNotAvailable("BridgeCls::EditSelected");
}
void BridgeCls::EditDefaultSettings()
{
    ToolNotAvailable("BridgeCls::EditDefaultSettings");
}
bool RegenerateBridgeObject(BridgeCls&, const API_Element&)
{
    ToolNotAvailable("RegenerateBridgeObject");
    // A separate false is needed: returned through the bool, a nonzero failure code would convert
    // to true and read as a regenerated bridge.
    return false;
}

BuildingCls::BuildingCls() = default;
BuildingCls::~BuildingCls() = default;
Int32 BuildingCls::CreateFromFill(const API_Elem_Head&, const API_Element&)
{
    return ToolNotAvailable("BuildingCls::CreateFromFill");
}
// Takes the fills as one list and answers once for all of them, not once per fill.
Int32 BuildingCls::CreateFromFills(TQ_List<API_Element>&, const API_Element&)
{
    return ToolNotAvailable("BuildingCls::CreateFromFills");
}
Int32 BuildingCls::EditSelected(TQ_List<API_Element>&)
{
    return ToolNotAvailable("BuildingCls::EditSelected");
}
void BuildingCls::EditDefaultSettings()
{
    ToolNotAvailable("BuildingCls::EditDefaultSettings");
}
// Int32 like the basin version, so the code passes through unchanged and needs no separate return.
Int32 RegenerateBuildingObject(BuildingCls&, const API_Element&)
{
    return ToolNotAvailable("RegenerateBuildingObject");
}

WallCls::WallCls() = default;
WallCls::~WallCls() = default;
Int32 WallCls::CreateAlongPolyline(const API_Element&, const API_Element&)
{
    return ToolNotAvailable("WallCls::CreateAlongPolyline");
}
Int32 WallCls::EditSelected(TQ_List<API_Element>&)
{
    return ToolNotAvailable("WallCls::EditSelected");
}
void WallCls::EditDefaultSettings()
{
    ToolNotAvailable("WallCls::EditDefaultSettings");
}
// UpdateWallsBody comes here once for each wall. RegenerateEach turns the false into 0, sets
// gCommandResult to TQ_ErrModifyingObjects and goes on, so three walls mean three calls and one
// error code.
bool RegenerateWallObject(WallCls&, const API_Element&)
{
    ToolNotAvailable("RegenerateWallObject");
    return false;
}

CameraCls::CameraCls() = default;
CameraCls::~CameraCls() = default;
Int32 CameraCls::CreateAlongPath(const API_Element&, const API_Element&)
{
    return ToolNotAvailable("CameraCls::CreateAlongPath");
}

MarkerCls::MarkerCls() = default;
MarkerCls::~MarkerCls() = default;
// A command entry without a result: AppData is left unread and unchanged by this function.
void RunMarkerCommand(AppData&)
{
    ToolNotAvailable("RunMarkerCommand");
}
// One answer covers both elements; neither is read.
Int32 RegenerateMarkerObjects(MarkerCls&, const API_Element&, const API_Element&)
{
    return ToolNotAvailable("RegenerateMarkerObjects");
}

ObstacleCls::ObstacleCls() = default;
ObstacleCls::~ObstacleCls() = default;
// Grouped with ObstacleCls although its name speaks of a wall; WallCls above is reached through
// its own functions.
void RunRetainingWallCommand(AppData&)
{
    ToolNotAvailable("RunRetainingWallCommand");
}
Int32 RegenerateObstacleObject(ObstacleCls&, const API_Element&)
{
    return ToolNotAvailable("RegenerateObstacleObject");
}

// The pointer is not dereferenced, so null is accepted here.
void PlaceTrees(const API_Element*)
{
    ToolNotAvailable("PlaceTrees");
}
// The list keeps its elements and their order; with no result, the caller learns nothing from the
// return.
void RegenerateTrees(TQ_List<API_Element>&)
{
    ToolNotAvailable("RegenerateTrees");
}

// The hooks of the notification chain whose tools are not built yet: each
// has nothing to do and lets the chain go on.

bool RefreshGradientsOnElementEvent(void*, TQ_List<API_Elem_Head>*)
{
    NoteStandIn("RefreshGradientsOnElementEvent");
    // True is the answer that lets the chain go on; false here would keep the hooks after this one
    // from their turn.
    return true;
}
// This hook and the ones below also receive an Int32, which the gradient hook does not. It is
// ignored, so the answer is true whatever its value, and the list may be null because it is not
// read.
bool RefreshBuildingsOnEvent(void*, Int32, TQ_List<API_Elem_Head>*)
{
    NoteStandIn("RefreshBuildingsOnEvent");
    return true;
}
bool RefreshBasinsOnEvent(void*, Int32, TQ_List<API_Elem_Head>*)
{
    NoteStandIn("RefreshBasinsOnEvent");
    return true;
}
bool RefreshWallsOnEvent(void*, Int32, TQ_List<API_Elem_Head>*)
{
    NoteStandIn("RefreshWallsOnEvent");
    return true;
}
bool RefreshObstaclesOnEvent(void*, Int32, TQ_List<API_Elem_Head>*)
{
    NoteStandIn("RefreshObstaclesOnEvent");
    return true;
}
// Uses NoteStandIn and not ToolNotAvailable, as the other hooks do: it runs as a step of another
// action, where a message to the user would be out of place.
bool RefreshBridgesOnEvent(void*, Int32, TQ_List<API_Elem_Head>*)
{
    NoteStandIn("RefreshBridgesOnEvent");
    return true;
}
