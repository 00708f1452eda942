// Small operations almost every tool uses to create, read, change and
// delete host elements, and two helpers of the element classes. Host errors
// come back unchanged; the queries answer with empty or sentinel values.
// Nothing here shows a message.
#pragma once

#include <cstring>
#include <functional>

#include "APIElements.h"
#include "APIOperations.h"
#include "GSArray.h"
#include "GSRoot.h"
#include "IOFiles.h"
#include "foundation/TQ_List.h"
#include "foundation/TQ_Poly.h"
#include "foundation/TQ_String.h"
#include "params/BaseLP.h"
#include "terrain/BaseCls.h"

// The add-on's answer for an operation that was not done.
constexpr GSErrCode kErrNotDone = -7003;

// Disposes of the memo when it goes out of scope, so that an exception
// leaves none of its handles behind; disposing of it earlier is harmless.
class MemoDisposal {
public:
    explicit MemoDisposal(API_ElementMemo& memo) : memo(memo) {}
    ~MemoDisposal() { HostDisposeElementMemo(&memo); }
    MemoDisposal(const MemoDisposal&) = delete;
    MemoDisposal& operator=(const MemoDisposal&) = delete;

private:
    API_ElementMemo& memo;
};

// Set while the add-on itself creates elements, so that the notification
// handlers do not take the new elements for the user's; the operator engine
// clears it after each batch.
extern bool gOwnElementCreation;
// Elements CreateElementAndSelect made since the last notification batch
// began, and the objects among them: the host reports them in the next one,
// whose lists then grow once.
extern Int32 gElementsMadeSinceBatch;
extern Int32 gObjectsMadeSinceBatch;

// The story index GetCurrentStoryIndex answers when the host cannot tell.
constexpr Int32 kNoStoryIndex = -32768;

// Creates the element (the host writes the new GUID into the record); with
// disposeMemo the memo, when given, is released on every path. With the 3D
// window in front the element is created on the floor plan: when nothing
// was selected the 3D window is made current again and rebuilt; otherwise
// the new element joins the selection and the floor plan stays current.
// Callers set gOwnElementCreation first, so that the notification of the
// new element is not taken for the user's.
GSErrCode CreateElementAndSelect(API_Element* element, API_ElementMemo* memo, bool disposeMemo);
// The same for a caller that asked which window is in front and brings none
// forward while it creates: an import of a million elements asks the host
// once, not for each.
GSErrCode CreateElementAndSelect(API_Element* element, API_ElementMemo* memo, bool disposeMemo,
                                 bool frontIs3D);
// The host's object defaults into the record and memo, the memo then
// holding the part's default parameters; false when either cannot be had.
bool GetObjectDefaultsOfPart(Int32 libPartIndex, API_Element& object, API_ElementMemo& memo);
// Creates one of the add-on's own elements that way, with
// gOwnElementCreation set (cleared again when the creation fails), and lets
// the element observer follow it.
bool CreateOwnElement(API_Element& element, API_ElementMemo& memo);

// Clears the memo and fetches every part of the element's memo; the caller
// releases it.
GSErrCode GetElementMemo(API_ElementMemo* memo, const API_Element& element);
// The element's info string; the empty text (never the null string) when
// the host cannot give it.
TQ_String GetElementInfoString(const API_Element& element);
// Replaces the info string the memo holds by the text; false, with the memo
// unchanged, when memory runs out.
bool SetMemoInfoText(API_ElementMemo& memo, const TQ_String& text);
// Changes the one element with the masked fields of its record and the
// memo's parameters and info string.
GSErrCode ChangeSingleElement(const API_Element& element, const API_ElementMemo* memo,
                              const API_Element* mask);
// The current story, or kNoStoryIndex.
Int32 GetCurrentStoryIndex();
// The host's defaults of a hotspot and a line, both on the current story;
// false when the host gives either none.
bool StoryHotspotLineDefaults(API_Element& hotspot, API_Element& line);
// The full path of the location without a trailing "\"; the empty text when
// the host cannot give one.
TQ_String LocationToPath(const IO::Location& location);

// The number, counted from 1, of the owner's pathPrims entry that runs
// between the segment's ends (x and y within 1e-7) in either direction.
bool FindPrimIndexBySegment(const BaseCls& owner, const TQ_Segment2D& segment, Int32* number);
// Lowers the skirt of the owner's terrain mesh to level when level is
// negative and below the skirt the owner holds; the owner then holds the new
// skirt. True when nothing had to change or the host took the change.
bool LowerMeshSkirtLevel(BaseCls& owner, double level);
// Writes the terrain data the owner holds into the parameters of a
// generated object of the kind, through its view: the bounding box for
// contour lines (5); the skirt material, cut outlines, skirt and levels for
// the operator kinds (6, 7, 11, 15, 19, 21, 22); the same without skirt and
// levels for coloured areas (8); the cut outlines for basins (12). False at
// the first write that fails.
bool WriteMeshParams(const BaseCls& owner, BaseIDLP& view, Int32 kind);
// Whether the object tool's default object is a road cross-section: the
// road part "LV_ROAD" with a non-zero "sezione". False on any failure.
bool IsRoadSectionToolDefault();

// Replaces out by the elements of the type (variation 0), in the host's
// order, that pass the host's element filter with no flag and with each
// flag of the list (none: no flag list). False when the host cannot list
// them.
bool CollectElementsByType(GS::Array<API_Guid>& out, Int32 elementType,
                           const TQ_List<UInt32>* filterFlags);
// Lets the add-on's element observer follow the element.
GSErrCode RegisterCreatedElement(const API_Element& element);
// Gives the element the parameters and info string of the memo, and nothing
// of the record but its GUID.
GSErrCode ChangeElementParameters(const API_Element& element, const API_ElementMemo* memo);
// Deletes every element of the list in one host call; nothing for an empty
// list.
GSErrCode DeleteElementList(const TQ_List<API_Element>& elements);
// Deletes the one element.
void DeletePlacedObject(const API_Element& object);
// Removes the solid link of the object to the terrain; a link that is there
// or not there counts as done.
bool RemoveTerrainLink(const API_Element& object, const API_Element& terrain);
// A change mask with the layer and the object's pen as asked.
API_Element LayerPenMask(bool layer, bool pen);
// Hands the parameters of the element's memo to read, in a view of the
// part's kind bound to them; false when the memo cannot be had or read
// fails.
template <class View, class Read>
bool ReadElementParams(const API_Element& element, Read read)
{
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    bool done = GetElementMemo(&memo, element) == NoError;
    if (done) {
        View view;
        view.Bind(memo.params);
        done = read(view);
        view.SetUnbound();
    }
    HostDisposeElementMemo(&memo);
    return done;
}
// Reads the object's memo, hands it to transfer and writes the masked
// record and the memo back; false at the first step that fails.
bool RewriteElementMemo(const API_Element& object, const API_Element& mask,
                        const std::function<bool(API_ElementMemo& memo)>& transfer);

// Gives each object what prepare sets and, with a name, that name in its
// memo, then hands the parameters, in a view of the part's kind, to
// transfer; record and memo go back with the mask. The list holds the
// prepared records. The first failure stops.
template <class View, class Prepare, class Transfer>
bool RewriteObjectsParams(TQ_List<API_Element>& objects, const API_Element& mask, Prepare prepare,
                          const TQ_String* name, Transfer transfer)
{
    for (Int32 i = 0; i < objects.Count(); ++i) {
        API_Element& object = objects[i];
        prepare(object);
        const bool done = RewriteElementMemo(object, mask, [&](API_ElementMemo& memo) {
            if (name != nullptr && !SetMemoInfoText(memo, *name)) return false;
            View view;
            view.Bind(memo.params);
            const bool written = transfer(view);
            view.SetUnbound();
            return written;
        });
        if (!done) return false;
    }
    return true;
}
