// The terrain mesh's hook in the notification chain: copies, changes, edits
// and deletions of terrain meshes reach the objects linked to them.
#pragma once

#include "APIElements.h"
#include "GSRoot.h"
#include "foundation/TQ_List.h"

struct PendingElementEvents;

// context is the operator engine's block of the batch, whose skirtChanged
// the hook sets when it made a skirt visible; false ends the chain.
bool TerrainNotifyHandler(void* context, Int32 code, TQ_List<API_Elem_Head>* heads,
                          TQ_List<API_Element>* before);

// The handlers and helpers below expect the floor plan to be the current
// database (the hook sees to it); each answers false at the first failure
// and leaves what it did so far.

// New and copied terrain meshes are observed and get a tag of their own.
bool AdoptNewTerrains(const TQ_List<API_Elem_Head>& heads);
// A changed terrain's skirt is made visible (the block's skirtChanged is
// set; pending may be null) and kept below its lowest point; a changed side
// material, skirt level or level reaches the objects linked to it. before
// holds the elements as they were, found by their GUIDs.
bool OnTerrainChanged(PendingElementEvents* pending, const TQ_List<API_Elem_Head>& heads,
                      const TQ_List<API_Element>& before);
// The block's edit moves the objects linked to the edited terrains; the
// skirts and the coloured areas' origins follow. Heads of terrains whose
// skirt had to change are given the new head.
bool OnTerrainEdited(const PendingElementEvents& pending, TQ_List<API_Elem_Head>& heads);
// Applies the block's edit to the objects linked to the terrains among the
// edited elements that were not edited themselves; the partners of moved
// result objects follow them.
bool MoveLinkedObjectsWithTerrain(const PendingElementEvents& pending,
                                  const TQ_List<API_Element>& elements);
// The origin of each coloured area becomes its terrain's lowest corner.
bool SyncPaintOriginsToTerrain(const TQ_List<API_Element>& terrains);
// After a terrain mesh was deleted (deleted holds the heads of the batch),
// the objects that named a terrain that is gone are deleted.
bool OnTerrainDeleted(const TQ_List<API_Elem_Head>& deleted);
// Deletes the add-on objects whose terrain reference names none of the
// terrains; objects that name no terrain at all stay.
bool DeleteOrphanedTerrainObjects(const TQ_List<API_Element>& terrains);
