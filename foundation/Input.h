// Point, line and polygon input in the plan: filling the host's input
// records and running its point and line input. One rubber-line callback
// serves every line input: it draws from the remembered start point to the
// cursor and passes the cursor on to an optional feedback function.
#pragma once

#include "APIElements.h"
#include "APIInput.h"
#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "foundation/TQ_String.h"

// Receives the cursor position while an input runs; called by
// InputRubberLineCallback, never handed to the host.
using TQ_InputFeedback = API_CursorCallback;

// What the rubber-line callback draws from.
struct TQ_InputState {
    API_Coord3D startPoint;
    API_Coord3D previousPoint;
    Int32 lineKind;
    Int32 lineFlags;
};

extern TQ_InputState gLastInputState;
extern TQ_InputFeedback gInputFeedback;

// Snap-filter value that leaves the host's filter as it is.
constexpr Int16 TQ_NoSnapFilter = -1;

// Clears the options and stores the eight values in its first eight words.
void FillInputOptions(API_InputOptions& options, Int32 value1, Int32 value2, Int32 value3,
                      Int32 value4, Int32 value5, Int32 value6, Int32 value7, Int32 value8);

// Fill a zeroed record: the prompt in the system code page, cut at a
// character boundary to fit its field; each optional piece that is given (the
// point input's reference points only as a pair); and the snap filter: with a
// kind list the filter is set up from snapFilterValue (1 for
// TQ_NoSnapFilter) and the kinds added in order, without one only a value
// other than TQ_NoSnapFilter sets it up.
void PreparePointInput(API_PointInput& record, const TQ_String& prompt,
                       const API_InputOptions* options, const API_Coord3D* refPoint1,
                       const API_Coord3D* refPoint2, const TQ_List<Int32>* snapKinds,
                       Int16 snapFilterValue);
void PrepareLineInput(API_LineInput& record, const API_Coord3D& startPoint, const TQ_String& prompt,
                      const API_InputOptions* options, UInt8 option, const API_Coord3D* refPoint,
                      const TQ_List<Int32>* snapKinds, Int16 snapFilterValue);
void PreparePolyInput(API_PolyInput& record, const API_Coord3D& startPoint, Int32 method,
                      const TQ_String& prompt, const API_InputOptions* options, UInt8 option,
                      const API_Coord3D* point);

// The cursor callback of a line input: draws the rubber line from the stored
// start point to the cursor, then calls gInputFeedback.
void InputRubberLineCallback(const API_CursorPos* cursor);

// Asks for one point. hostCallback goes to the host as the cursor callback;
// feedback becomes gInputFeedback (with reset and no feedback: none). Returns
// the host's code (APIERR_CANCEL when the user cancelled); after an error
// point and neig stay zero.
GSErrCode GetPointWithPrompt(API_Coord3D& point, API_Neig& neig, const TQ_String& prompt,
                             const API_InputOptions* options, const API_Coord3D* refPoint1,
                             const API_Coord3D* refPoint2, const TQ_List<Int32>* snapKinds,
                             Int16 snapFilterValue, API_CursorCallback hostCallback,
                             TQ_InputFeedback feedback, bool reset);

// Asks for a point, then for a line from it. With a second host callback the
// first point becomes the rubber line's start; a second feedback replaces the
// first one for the line input. An error of the first input is returned
// before the line input starts; outputs of an input that failed stay zero.
GSErrCode GetLineWithPrompt(API_Coord3D& firstPoint, API_Coord3D& secondPoint, API_Neig& firstNeig,
                            API_Neig& secondNeig, const TQ_String& firstPrompt,
                            const API_InputOptions* firstOptions, const API_Coord3D* refPoint1,
                            const API_Coord3D* refPoint2, const TQ_List<Int32>* firstSnapKinds,
                            Int16 firstSnapFilterValue, API_CursorCallback firstHostCallback,
                            TQ_InputFeedback firstFeedback, const TQ_String& secondPrompt,
                            const API_InputOptions* secondOptions, UInt8 option,
                            const API_Coord3D* refPoint, const TQ_List<Int32>* secondSnapKinds,
                            Int16 secondSnapFilterValue, API_CursorCallback secondHostCallback,
                            TQ_InputFeedback secondFeedback, bool reset);
