// Small element, selection, project and picture helpers shared by the tests
// that drive the simulated host.
#pragma once

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "APIElements.h"
#include "HostSim.h"
#include "SimDialog.h"
#include "params/ElementTag.h"

// A cleared element of the type on layer 1.
API_Element Blank(Int32 type);

// A block of the host's memory holding a copy of the items.
template <typename T>
T** NewHandle(const std::vector<T>& items)
{
    GSHandle handle = BMAllocateHandle(GSSize(items.size() * sizeof(T)), ALLOCATE_CLEAR, 0);
    if (!items.empty()) std::memcpy(*handle, items.data(), items.size() * sizeof(T));
    return reinterpret_cast<T**>(handle);
}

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

// The selected elements, in the host's order.
std::vector<API_Guid> SelectedGuids();

// A cleared layer record of that name and flags.
API_Attribute LayerAttribute(const char* name, Int32 flags = 0);

void BringToFront(Int32 window);

// The ways an edit of a selected object from the 3D window ends: confirmed,
// cancelled, or with the object unreadable (the host refuses its memo).
struct WindowEdit {
    const char* what;
    bool confirm;
    bool failRead;
};
extern const WindowEdit kWindowEdits[3];

// Brings the 3D window to the front and makes the next edit end as asked:
// the settings dialog of that id answered, then OK or Cancel; or the
// object's memo unreadable.
void StartEditFrom3DWindow(const WindowEdit& edit, Int32 dialogId,
                           const std::function<void(sim::DialogDriver&)>& answer);

// The real value of the element's named parameter; NaN when it has none.
double ParamNumber(const API_Element& element, const char* name);

// The add-on's library parts, stored under C:\Lib and loaded, so that
// opening a project asks the user nothing. False when a part was not stored.
bool LoadAddonLibrary(sim::HostSim& host);

// The project's embedded library, loaded after "C:\Lib" and holding one
// file of that name; false when the file was not stored.
bool AddEmbeddedLibrary(sim::HostSim& host, const char* name, const std::string& content);
// A part of the temporary name a contour-lines object's part is made under.
extern const char kTemporaryContourPart[];

// A 3 x 3 RGB picture, rows from the top: red green blue / white
// (10,20,30) black / (1,2,3) (4,5,6) (7,8,9).
std::string Png3x3();

// The bytes of the add-on's library part of that name, as shipped; empty
// when there is none.
std::string ShippedPart(const char* name);

// The module's own built-in file of that name; empty when there is none.
std::string BuiltInFile(const char* name);
