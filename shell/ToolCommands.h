// The palette's remaining commands: the two buttons that only choose a host
// tool, the tree command, the X-Y / Z switch of the linear and built
// objects, the settings capture; and the scan that lets the element
// observer follow the module's elements of an opened project.
#pragma once

#include "APIElements.h"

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

// The host takes back and brings back the switch's command as one undo
// step, and reports the objects it restores to the element observer. Each
// run keeps its new state and the objects whose "change_level" it changed:
// an undo batch that gives one of the last run's objects its earlier value
// takes the run back, and the switch with it; a redo batch that gives one of
// the next run's objects its written value brings it back. A batch of any
// other step leaves these objects' values as they were and the switch alone.
// Built and released with the module's other globals.
void StartXyzSwitchRuns();
void StopXyzSwitchRuns();
// An element of the undo or redo batch under way.
void NoteRestoredElement(const API_Elem_Head& head);
// At the end of a batch of the code: follows an undo or redo of a run as
// above and redraws the switch's button; forgets the batch's elements.
void FollowXyzSwitch(Int32 code);

void RunSettingsCommand(AppData& appData);

// Attaches the element observer to every element whose tag is of a kind the
// module follows.
void ScanTaggedElements();
