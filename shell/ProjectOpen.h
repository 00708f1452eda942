// Bringing a project up to date whenever it is created or opened (and when
// the menu reopens the palette): the element observer follows the add-on's
// elements again, road and railway objects of the older form get the newer
// slope parameters, and the slabs of an old version and their layer are
// deleted.
#pragma once

class AppData;

void OnProjectNewOrOpen(AppData& appData);

// Old-form objects ("use_new_slope" 0) take their slopes into the newer
// parameters, all in one undoable command.
void UpdateRoadObjects(AppData& appData);
void UpdateRailwayObjects(AppData& appData);

// Deletes the slabs marked "LV30 Slab" and the layer "Lomvand Hidden" in one
// undoable command. True when nothing is left to remove; false when the
// host refused, and then nothing was removed (the next open tries again).
bool RemoveLegacySlabs(AppData& appData);
