// The text point-file import command.
#pragma once

#include "params/SettingsRecords.h"

void ImportTextPointFile(PointSettings& settings);
