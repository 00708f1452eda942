// The fields of an element record that a change may set, by element type:
// a change mask marks a field when any of its bytes is non-zero, and only
// the marked fields are copied.
#pragma once

#include "APIElements.h"

namespace sim {

// Whether the host keeps elements of the type (it knows their fields).
bool HasElementFields(Int32 type);
// Copies the fields of target's type that mask marks, and the head fields a
// change may set, from values to target.
void ApplyMask(API_Element& target, const API_Element& values, const API_Element& mask);
// The polygon counts of the types that have a polygon, or null.
API_Polygon* PolygonOf(API_Element& element);
// The library part an element of that type names (a mask's field with the
// type given apart), or null for a type without one.
Int32* PartIndexOf(API_Element& element, Int32 type);

}  // namespace sim
