// What the user sees of a tool that is not built yet, read from the test host.
#pragma once

#include <string>
#include <vector>

#include "HostSim.h"

inline constexpr char kNotAvailable[] = "This tool is not available in this version yet.";

// The large texts of the alerts shown so far, which are then forgotten.
std::vector<std::string> TakeAlertTexts(sim::HostSim& host);

// True when the stand-in of the tool was reached (its report line).
bool StandInReached(sim::HostSim& host, const std::string& tool);
