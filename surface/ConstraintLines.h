// The constraint line tool and the reset of the palette's input readout.
#pragma once

#include "APIElements.h"
#include "APIInput.h"
#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "params/SettingsRecords.h"

class CToolsPlt;

// The tool's copy of the constraint settings with the dialog's change flags.
struct ConstraintToolData {
    ConstraintToolData();
    ~ConstraintToolData();
    ConstraintToolData(const ConstraintToolData&) = delete;
    ConstraintToolData& operator=(const ConstraintToolData&) = delete;

    ConstraintSettings settings;
    UInt8 changeFlags[ConstraintSettings::kFieldCount];  // pen, line type, layer
};

// The palette's cursor readout that the survey inputs show; the shell fills
// it in at start-up. Members left null do nothing.
struct SurveyInputReadout {
    void (*prepare)();  // finds the terrain whose height the readout shows
    void (*reset)();    // empties the readout
    API_CursorCallback feedback;
};
extern SurveyInputReadout gSurveyInputReadout;

// A lookup of the survey points' positions by coincidence (1e-7).
class SurveyPointIndex {
public:
    SurveyPointIndex() = default;
    SurveyPointIndex(const SurveyPointIndex&) = delete;
    SurveyPointIndex& operator=(const SurveyPointIndex&) = delete;

    // The positions of the survey points; false when they cannot be
    // collected.
    bool Collect();
    void Add(const API_Coord& position);
    // Sorts what was added; call before Contains.
    void Finish();
    bool Contains(const API_Coord& point) const;
    Int32 Count() const { return positions.Count(); }

private:
    TQ_List<API_Coord> positions;
};

Int32 CreateConstraint(ConstraintToolData& tool);
Int32 EditSelectedConstraint(ConstraintToolData& tool, TQ_List<API_Element>& selected);

// Refresh hooks of the notification chain. New or copied constraint lines
// with an end off the survey points are deleted; changed ones get such ends
// back from before the change. Both answer false when the survey points
// cannot be collected, which ends the chain.
bool CheckNewConstraintEnds(void* context, TQ_List<API_Elem_Head>& heads);
bool RestoreConstraintEnds(void* context, TQ_List<API_Elem_Head>& heads,
                           TQ_List<API_Element>& before);
// Deletes the later line of every crossing pair of constraint lines and
// tells the user how many went; the number deleted. After its first run it
// reads only the lines noted since (and those it could not delete) with
// their neighbours, which gives the same answer as long as every change of
// a constraint line is noted.
Int32 RemoveCrossingConstraints(void* context);
// Notes a line the host reported new, copied, changed, edited, undone or
// redone, or one the add-on moved; other heads are passed over. A copy is
// read at every clean-up from then on: the host reports none of its changes.
void NoteConstraintLineChange(const API_Elem_Head& head, bool copy = false);
// The next clean-up reads every line: the project was opened, made anew or
// closed, or its elements changed unreported.
void ForgetConstraintLineChanges();

// Clears the record, puts the GUID in its head and reads the element.
GSErrCode GetElementByGuid(API_Element& element, const API_Guid& guid);
bool IsCurrentWindowFloorPlan();
// The element a picked neig points at, read on the floor plan; memo may be
// null.
GSErrCode GetElementAtNeig(const API_Neig& neig, API_Element& element, API_ElementMemo* memo);

// Empties the palette's readout and, when the palette is visible, cancels
// the host's input.
void ResetInputInfoWindow(CToolsPlt& palette);
