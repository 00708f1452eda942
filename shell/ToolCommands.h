// The palette's remaining commands: the two buttons that only choose a host
// tool, the tree command, the X-Y / Z switch of the linear and built
// objects, the settings capture; and the scan that lets the element
// observer follow the module's elements of an opened project.
#pragma once

class AppData;

// Choose the host's polyline tool (drawing segment by segment) or fill tool.
void SelectPolylineTool(AppData& appData);
void SelectHatchTool(AppData& appData);

// Places trees, or regenerates the selected ones.
void RunTreeCommand(AppData& appData);

// Switches the "change_level" parameter of every building, sidewalk,
// plateau, road and railway, and of the operator objects linked to them,
// and flips gXyzSwitch. All objects change, or none: a failed write leaves
// the objects and the switch as they were, with code 43.
void RunXyzCommand(AppData& appData);

void RunSettingsCommand(AppData& appData);

// Attaches the element observer to every element whose tag is of a kind the
// module follows.
void ScanTaggedElements();
