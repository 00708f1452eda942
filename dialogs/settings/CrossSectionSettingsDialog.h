// The cross section settings dialog: the bottom level of the drawing, the
// pens and line types of its lines, the text font, size and pen, which parts
// are shown and turned, and the layer.
#pragma once

#include "DG.h"
#include "dialogs/framework/DialogFramework.h"
#include "params/SettingsRecords.h"

constexpr Int32 kCrossSectionSettingsDialogId = 32556;

// Change flags by field id, one for each id of the kind's list.
constexpr UInt16 kSectionFieldCount = SectionSettings::kFieldCount;

using CrossSectionDialogData = SettingsDialogData<SectionSettings, kSectionFieldCount>;

// Edits *settings; true when OK closed the dialog. Then the record holds the
// confirmed values and data.changed marks the fields that changed.
bool RunCrossSectionSettingsDialog(CrossSectionDialogData& data, SectionSettings* settings);
