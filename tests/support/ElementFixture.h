// Small element, selection, project and picture helpers shared by the tests
// that drive the simulated host.
#pragma once

#include <string>
#include <vector>

#include "APIElements.h"
#include "HostSim.h"
#include "params/ElementTag.h"

// A new element of the type on layer 1, tagged as the kind unless kind is 0.
API_Element CreateTagged(Int32 type, Int32 kind);

// A hotspot at (x, y) on layer 1 and the story, tagged as a terrain point
// with the tag's name, number, height and comment.
API_Element PlaceTerrainPoint(double x, double y, Int16 story, ElementTag tag);

// A survey point: a hotspot at (x, y) on layer 1 and the story tagged as a
// terrain point "P" of height z.
API_Element PlaceSurveyPoint(double x, double y, double z = 0.0, Int16 story = 0);

// The index of the loaded object part of that name.
Int32 LoadedObjectPart(const char* name);

// An object of the part at (x, 0) on layer 1 carrying these parameters.
API_Element PlaceObjectOfPart(Int32 partIndex, double x, API_AddParType** params);

// A road object of the add-on's loaded "LV_ROAD", a cross-section when
// section is set ("sezione" on), tagged as the kind unless kind is 0.
API_Element PlaceRoadObject(bool section, Int32 kind);

// Every stored element of the type, in the host's order.
std::vector<API_Element> ElementsOfType(Int32 type);

// Makes exactly these elements the selection.
void SelectElements(const std::vector<API_Element>& elements);

void BringToFront(Int32 window);

// The real value of the element's named parameter; NaN when it has none.
double ParamNumber(const API_Element& element, const char* name);

// The add-on's library parts, stored under C:\Lib and loaded, so that
// opening a project asks the user nothing. False when a part was not stored.
bool LoadAddonLibrary(sim::HostSim& host);

// A 3 x 3 RGB picture, rows from the top: red green blue / white
// (10,20,30) black / (1,2,3) (4,5,6) (7,8,9).
std::string Png3x3();

// The module's own built-in file of that name; empty when there is none.
std::string BuiltInFile(const char* name);
