// The element kinds of the add-on in one table: where the shell dispatches
// by kind (the identifier conversion, Update All, the operator engine's
// chain after element events, the observers attached at project opening)
// it reads the rows here, so that a new kind adds its row beside its own
// files.
#pragma once

#include "APIElements.h"
#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "params/ElementTag.h"
#include "terrain/OperatorEngine.h"

// The identifier parameters an object may carry, as bits.
enum IdParam : UInt32 {
    IdTerrain = 1,
    IdResult = 2,
    IdFill = 4,
    IdCut = 8,
    IdOriginal = 16,
};

// How Update All regenerates the kind when the selection calls for it.
enum class UpdateWay : UInt8 {
    None,            // collected with the others, never chosen
    Each,            // every selected element is of the kind: all of them, in one command
    One,             // exactly one element is selected and is of the kind
    WithTheTerrain,  // one of the kind and the project's only terrain; tried first
};

// A column a kind has no part in keeps its default.
struct ElementKindRow {
    TagKind kind;
    Int32 hostType = API_ObjectID;  // the host element type that carries the tag
    const char* libPart = nullptr;  // the library part its objects place
    // The identifier conversion looks the part up and converts the
    // identifier parameters of its objects (IdParam bits).
    bool convertIds = false;
    UInt32 idParams = 0;
    // The tag's text that links its objects to their terrain mesh's link
    // (ElementTag::meshRef); null for a kind linked by GUID alone.
    TQ_String ElementTag::*meshLink = nullptr;
    // Update All: the position in its collection of the selected elements
    // (0: not collected), and the regeneration it runs with the list.
    Int32 updateStep = 0;
    UpdateWay updateWay = UpdateWay::None;
    // Collects the selected elements of the kind; null: by their tags.
    bool (*collectSelected)(TQ_List<API_Element>& list, Int32 roadIndex) = nullptr;
    // Leaves its result in gCommandResult. terrains: every terrain mesh.
    void (*update)(TQ_List<API_Element>& list, TQ_List<API_Element>& terrains,
                   Int32 roadIndex) = nullptr;
    // The refresh hook after element events and its place among the kinds'
    // hooks (0: none).
    Int32 eventStep = 0;
    EventHook eventHook = nullptr;
    // Its tag makes an element of its host type one the element events
    // concern.
    bool ownInEvents = false;
    // The host tells the add-on of changes to its elements (observers are
    // attached when a project opens).
    bool observed = false;
    // Its place among the operator links at the head of the event chain
    // (0: none): the operator objects of the kind, or its own hook.
    Int32 operatorStep = 0;
    EventHook operatorHook = nullptr;
};

// Room for the rows in the lists their readers gather.
constexpr Int32 kMostElementKindRows = 40;

// The rows; the identifier conversion looks the parts up in their order.
const ElementKindRow* ElementKindRows();
Int32 ElementKindRowCount();

// The first row of the kind; null for a kind without one.
const ElementKindRow* FindElementKindRow(TagKind kind);

// The rows whose column step is positive, ordered by it; answers their count.
Int32 ElementKindRowsInSteps(Int32 ElementKindRow::*step, const ElementKindRow** rows,
                             Int32 capacity);
