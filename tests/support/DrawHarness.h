// Runs drawing code the way a dialog's update message does: a small dialog
// with a 100 x 20 user item and a list whose owner-drawn cell is 80 x 16 is
// opened, asked to draw, and what the code drew is handed back.
#pragma once

#include <functional>

#include "DG.h"
#include "HostSim.h"
#include "SimDialog.h"

constexpr Int16 kHarnessItemWidth = 100;
constexpr Int16 kHarnessItemHeight = 20;
constexpr Int16 kHarnessCellWidth = 80;
constexpr Int16 kHarnessCellHeight = 16;

sim::DrawLog DrawInUserItem(sim::HostSim& host,
                            const std::function<void(const DGUserUpdateData&)>& draw);
sim::DrawLog DrawInListCell(sim::HostSim& host,
                            const std::function<void(const DGListUpdateData&)>& draw);
