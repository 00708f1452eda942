// The "Data update" command: brings the module's elements up to date after
// the user changed the terrain or an element's parameters by hand. With
// nothing selected every terrain is rebuilt; with a selection, the kind of
// what is selected decides which regeneration runs.
#pragma once

#include "GSRoot.h"
#include "foundation/TQ_List.h"

class AppData;
class BridgeCls;
class WallCls;
union API_Element;

// Shows its result with the error alert.
void UpdateAllElements(AppData& appData);

// The bodies of the undoable commands of the wall and bridge cases: each
// element is regenerated in turn; one that fails sets gCommandResult to 51
// and the others go on. They answer NoError, so that the elements that were
// regenerated stay in the one undo step.
GSErrCode UpdateWallsBody(WallCls& wall, TQ_List<API_Element>& walls);
// offTerrain, when given, receives the count of the updated bridges' points
// off the terrain.
GSErrCode UpdateBridgesBody(BridgeCls& bridge, TQ_List<API_Element>& bridges,
                            Int32* offTerrain = nullptr);

// Runs the body as the one undoable command of a regeneration, in the floor
// plan; leaves a failure in gCommandResult.
void RunUpdateInOneCommand(GSErrCode (*body)(void* context), void* context);
template <class Body>
void RunUpdateInOneCommand(Body&& body)
{
    RunUpdateInOneCommand([](void* context) { return (*static_cast<Body*>(context))(); }, &body);
}
