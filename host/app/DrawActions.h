// The scenario lines in which the user draws with the host's own tools and
// picks elements into the selection, as the add-on's commands that work on
// the selection need them.
#pragma once

#include <sstream>
#include <string>

#include "HostSim.h"

namespace lvhost {

struct ActionLine;

// draw and shift-click.
bool Draw(ActionLine& line);
bool ShiftClick(ActionLine& line);

}  // namespace lvhost
