// The command entries of the element kinds, one per palette button. Each
// decides from the selection and the project whether the user edits selected
// elements of the add-on, creates new ones on the terrain or edits the
// kind's default settings, runs that operation of the kind's tool and shows
// a failure with the error alert. Every tool is reached through CallTool.
//
// An entry clears gCommandResult and the edit counts, then leaves in
// gCommandResult the code it showed (or 0). Its own codes: 10 when a
// collection or a preparation fails, 42 when the floor plan cannot be made
// current, 17 when more than one fill is selected for an outline.
#pragma once

#include "APIElements.h"
#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "params/AppData.h"
#include "params/ArrayTransfers.h"
#include "params/SettingsRecords.h"

// Three-way entries: edit the selected objects of the kind, else create on
// the terrain from the selection, else edit the defaults.
void RunBasinCommand(AppData& data);
void RunBridgeCommand(AppData& data);
void RunBuildingCommand(AppData& data);
void RunDiggingCommand(AppData& data);
void RunCurbCommand(AppData& data);
void RunDitchCommand(AppData& data);
void RunRoadCommand(AppData& data);
void RunRailwayCommand(AppData& data);
void RunSideWalkCommand(AppData& data);
void RunWallCommand(AppData& data);
void RunPaintCommand(AppData& data);
void RunGradientCommand(AppData& data);
void RunSlopeRangeCommand(AppData& data);
void RunMeshCommand(AppData& data);

// Entries that edit the selected elements or else ask for input.
void RunPointCommand(AppData& data);
void RunConstraintCommand(AppData& data);
void RunOutlineCommand(AppData& data);

// Analysis and derived objects.
void RunCalculationCommand(AppData& data);
void RunCameraCommand(AppData& data);
void RunGravityCommand(AppData& data);
void RunSectionCommand(AppData& data);
void RunContourLineCommand(AppData& data);

// Brings the terrain's contour-lines object in step with the terrain: the
// object is placed anew with the settings of the existing one. volumes, when
// given, go into the new object's volume table (the volume calculation).
// Nothing is reported; a failure just ends the update.
void UpdateTerrainContourLines(AppData& data, const API_Element& terrain,
                               TQ_List<CalculationVolume>* volumes = nullptr);

// The slope-range defaults, the font being the host's default text font.
void SetDefaultSlopeRangeSettings(SlopeRangeSettings& settings);
