// The scenario actions on elements: the user selects elements and moves,
// copies, deletes or changes them, and undoes or redoes what was done.
#pragma once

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

namespace lvhost {

struct ActionLine;

// The actions, one function a word of the table of commands; false, with a
// message naming the line, when the action cannot be done.
bool Select(ActionLine& line);
bool SelectAll(ActionLine& line);
bool Deselect(ActionLine& line);
bool Drag(ActionLine& line);
bool Rotate(ActionLine& line);
bool Mirror(ActionLine& line);
bool Copy(ActionLine& line);
bool Delete(ActionLine& line);
bool SetElevation(ActionLine& line);
bool Undo(ActionLine& line);
bool Redo(ActionLine& line);

}  // namespace lvhost
