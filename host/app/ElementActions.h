// The scenario actions on elements: the user selects elements and moves,
// copies, deletes or changes them, and undoes or redoes what was done.
#pragma once

#include <sstream>
#include <string>

#include "GSRoot.h"

namespace sim {
class HostSim;
}

// Host element types by the names a scenario gives them, with the kind of
// the neighbour record a click on one gives.
struct ElementKind {
    const char* name;
    Int32 type;
    Int32 neig;
};
// The kind of the name; null for a name the host does not know.
const ElementKind* FindElementKind(const std::string& name);
// The names, for a message: "object, mesh, ... and hotspot".
std::string ElementKindNames();

// Plays one of the actions; false, with a message naming the line, when it
// cannot be done.
bool PlayElementAction(sim::HostSim& host, const std::string& action, std::istringstream& in,
                       int lineNumber);
