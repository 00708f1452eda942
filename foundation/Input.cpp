/*
 * Fills the host's input records and runs its point and line input, with module-wide state that
 * connects the calls to the cursor callback. An input call first settles the feedback function
 * and, on request, resets the remembered state, then builds a zeroed record, hands it to the host
 * and copies the results out on success. While the host runs the input, it may call
 * InputRubberLineCallback, which reads the start point and feedback from the globals; both must
 * therefore be set before the host is called. Because that state is shared, an input started
 * inside another one changes what the outer one draws.
 */
#include "foundation/Input.h"

#include <cstring>

#include "APIErrors.h"
#include "APIInterface.h"
#include "foundation/HostCallGuard.h"

TQ_InputState gLastInputState = {};
TQ_InputFeedback gInputFeedback = nullptr;

namespace {

// Not the same as the zeroed state at program start: the line kind and flags become 1. The start
// point becomes zero.
void ResetInputState()
{
    gLastInputState = {};
    gLastInputState.lineKind = 1;
    gLastInputState.lineFlags = 1;
}

// A given feedback is taken with or without reset. A null one removes the old feedback only with
// reset; otherwise the one from an earlier input stays in force.
void StartInput(TQ_InputFeedback feedback, bool reset)
{
    if (reset) ResetInputState();
    if (feedback != nullptr)
        gInputFeedback = feedback;
    else if (reset)
        gInputFeedback = nullptr;
}

bool IsHighSurrogate(GSUniChar unit)
{
    return unit >= 0xD800 && unit < 0xDC00;
}

bool IsLowSurrogate(GSUniChar unit)
{
    return unit >= 0xDC00 && unit < 0xE000;
}

// The prompt in the system code page. When it does not fit, it is cut after
// the last whole character that does: in a double-byte code page a plain byte
// cut could keep a lead byte without its trail byte.
template <size_t N>
void CopyPrompt(char (&field)[N], const TQ_String& prompt)
{
    const UInt32 length = prompt.Length();
    if (length == 0) return;
    const GSUniChar* units = prompt.Units();
    // The usual case: the whole prompt converts in one call. The length is passed in bytes, two
    // for each UTF-16 unit.
    const Int32 whole = ConvertText(TQ_Enc_Utf16LE, units, length * 2, TQ_Enc_Ansi, field, N, true);
    if (whole >= 0) return;
    // The failed attempt may have left part of the text behind. Clearing it also supplies the
    // terminating 0 for the shorter prompt built below; after any other error the prompt stays
    // empty.
    std::memset(field, 0, N);
    if (whole != TQ_ConvTargetTooSmall) return;

    UInt32 used = 0;
    for (UInt32 i = 0; i < length;) {
        // A surrogate pair is converted as one character; a surrogate without its partner goes
        // through as a single unit.
        const UInt32 count =
            IsHighSurrogate(units[i]) && i + 1 < length && IsLowSurrogate(units[i + 1]) ? 2 : 1;
        char bytes[16];
        const Int32 size = ConvertText(TQ_Enc_Utf16LE, units + i, count * 2, TQ_Enc_Ansi, bytes,
                                       sizeof bytes, false);
        // One byte is kept for the terminating 0. In a field of 256, a two-byte character after
        // 254 used bytes is left out, since 254 + 2 is more than 255.
        if (size <= 0 || used + UInt32(size) > N - 1) break;
        std::memcpy(field + used, bytes, size_t(size));
        used += UInt32(size);
        i += count;
    }
}

void SetUpSnapFilter(bool& filterSet, API_SnapFilter& filter, const TQ_List<Int32>* snapKinds,
                     Int16 snapFilterValue)
{
    // A list without entries still counts as given: the filter is set up and marked as set, with
    // no kinds added.
    if (snapKinds != nullptr) {
        filterSet = true;
        // The host takes its parameters by address, so the value and each kind are copied into
        // locals it can point to.
        Int16 value = snapFilterValue == TQ_NoSnapFilter ? Int16(1) : snapFilterValue;
        HostInterface(APIIo_InitSnapFilter, &filter, &value);
        for (Int32 i = 0; i < snapKinds->Count(); ++i) {
            Int32 kind = (*snapKinds)[i];
            HostInterface(APIIo_AddSnapKind, &filter, &kind);
        }
    } else if (snapFilterValue != TQ_NoSnapFilter) {
        filterSet = true;
        Int16 value = snapFilterValue;
        HostInterface(APIIo_InitSnapFilter, &filter, &value);
    }
}

// What every input record starts with: zeroed, the prompt, the options if given.
template <class Record>
void StartRecord(Record& record, const TQ_String& prompt, const API_InputOptions* options)
{
    // Wipes the whole record, so this has to run before any other field is set. It also leaves the
    // flags of the optional pieces false.
    std::memset(&record, 0, sizeof record);
    CopyPrompt(record.prompt, prompt);
    if (options != nullptr) {
        record.optionsGiven = true;
        record.options = *options;
    }
}

void* AsParameter(API_CursorCallback callback)
{
    return reinterpret_cast<void*>(callback);
}

// Steps 3 and 4 of a point input: the outputs are only written on success.
GSErrCode AskPoint(API_Coord3D& point, API_Neig& neig, const TQ_String& prompt,
                   const API_InputOptions* options, const API_Coord3D* refPoint1,
                   const API_Coord3D* refPoint2, const TQ_List<Int32>* snapKinds,
                   Int16 snapFilterValue, API_CursorCallback hostCallback)
{
    // The host works on this local record, so a cancelled or failed input leaves the caller's
    // point and neig as they were.
    API_PointInput record;
    PreparePointInput(record, prompt, options, refPoint1, refPoint2, snapKinds, snapFilterValue);
    const GSErrCode err = HostInterface(APIIo_PointInput, &record, AsParameter(hostCallback));
    if (err != NoError) return err;
    point = record.point;
    neig = record.neig;
    return NoError;
}

}  // namespace

void FillInputOptions(API_InputOptions& options, Int32 value1, Int32 value2, Int32 value3,
                      Int32 value4, Int32 value5, Int32 value6, Int32 value7, Int32 value8)
{
    options = {};
    const Int32 values[8] = {value1, value2, value3, value4, value5, value6, value7, value8};
    for (int i = 0; i < 8; ++i) options.words[i] = values[i];
}

void PreparePointInput(API_PointInput& record, const TQ_String& prompt,
                       const API_InputOptions* options, const API_Coord3D* refPoint1,
                       const API_Coord3D* refPoint2, const TQ_List<Int32>* snapKinds,
                       Int16 snapFilterValue)
{
    StartRecord(record, prompt, options);
    // One reference point alone is ignored and the flag stays false.
    if (refPoint1 != nullptr && refPoint2 != nullptr) {
        record.refPointsGiven = true;
        record.refPoint1 = *refPoint1;
        record.refPoint2 = *refPoint2;
    }
    SetUpSnapFilter(record.filterSet, record.filter, snapKinds, snapFilterValue);
}

void PrepareLineInput(API_LineInput& record, const API_Coord3D& startPoint, const TQ_String& prompt,
                      const API_InputOptions* options, UInt8 option, const API_Coord3D* refPoint,
                      const TQ_List<Int32>* snapKinds, Int16 snapFilterValue)
{
    StartRecord(record, prompt, options);
    record.option = option;
    if (refPoint != nullptr) {
        record.refPointGiven = true;
        record.refPoint = *refPoint;
    }
    // Set after StartRecord, which would zero it. Only the reference point has a flag; the start
    // point and option are stored on every call.
    record.startPoint = startPoint;
    SetUpSnapFilter(record.filterSet, record.filter, snapKinds, snapFilterValue);
}

// Only fills the record; the caller runs the input. Unlike the point and line records, this one
// gets no snap filter.
void PreparePolyInput(API_PolyInput& record, const API_Coord3D& startPoint, Int32 method,
                      const TQ_String& prompt, const API_InputOptions* options, UInt8 option,
                      const API_Coord3D* point)
{
    StartRecord(record, prompt, options);
    if (point != nullptr) {
        record.pointGiven = true;
        record.point = *point;
    }
    record.option = option;
    record.method = method;
    record.startPoint = startPoint;
}

static void DrawInputRubberLine(const API_CursorPos* cursor)
{
    // Without a cursor there is no end point, so neither the line is drawn nor the feedback
    // called.
    if (cursor == nullptr) return;
    API_RubberLine line;
    std::memset(&line, 0, sizeof line);
    line.start = gLastInputState.startPoint;
    line.end = cursor->position;
    line.lineKind = gLastInputState.lineKind;
    HostInterface(APIIo_DrawRubberLine, &line);
    // Called after the line was drawn, and inside the same guard, so an allocation failure in the
    // feedback does not reach the host either.
    if (gInputFeedback != nullptr) gInputFeedback(cursor);
}

void InputRubberLineCallback(const API_CursorPos* cursor)
{
    GuardHostCall([&] { DrawInputRubberLine(cursor); });
}

GSErrCode GetPointWithPrompt(API_Coord3D& point, API_Neig& neig, const TQ_String& prompt,
                             const API_InputOptions* options, const API_Coord3D* refPoint1,
                             const API_Coord3D* refPoint2, const TQ_List<Int32>* snapKinds,
                             Int16 snapFilterValue, API_CursorCallback hostCallback,
                             TQ_InputFeedback feedback, bool reset)
{
    // Comes before the host call because callbacks use this state during the input. With reset it
    // zeroes the remembered start point, so one stored beforehand survives only without reset.
    StartInput(feedback, reset);
    point = {};
    neig = {};
    return AskPoint(point, neig, prompt, options, refPoint1, refPoint2, snapKinds, snapFilterValue,
                    hostCallback);
}

GSErrCode GetLineWithPrompt(API_Coord3D& firstPoint, API_Coord3D& secondPoint, API_Neig& firstNeig,
                            API_Neig& secondNeig, const TQ_String& firstPrompt,
                            const API_InputOptions* firstOptions, const API_Coord3D* refPoint1,
                            const API_Coord3D* refPoint2, const TQ_List<Int32>* firstSnapKinds,
                            Int16 firstSnapFilterValue, API_CursorCallback firstHostCallback,
                            TQ_InputFeedback firstFeedback, const TQ_String& secondPrompt,
                            const API_InputOptions* secondOptions, UInt8 option,
                            const API_Coord3D* refPoint, const TQ_List<Int32>* secondSnapKinds,
                            Int16 secondSnapFilterValue, API_CursorCallback secondHostCallback,
                            TQ_InputFeedback secondFeedback, bool reset)
{
    StartInput(firstFeedback, reset);
    // Cleared before refPoint1 and refPoint2 are read, so those must not point at an output.
    // refPoint is read only after the first input, so there it may be firstPoint, and then holds
    // the picked point.
    firstPoint = {};
    secondPoint = {};
    firstNeig = {};
    secondNeig = {};

    GSErrCode err = AskPoint(firstPoint, firstNeig, firstPrompt, firstOptions, refPoint1, refPoint2,
                             firstSnapKinds, firstSnapFilterValue, firstHostCallback);
    // The second prompt, callback and feedback have not been used yet, so a cancelled first point
    // leaves the first feedback installed.
    if (err != NoError) return err;

    // The rubber line starts at the picked point, which is known only now, and must be stored
    // before the host begins to call the second callback. The host itself gets the point through
    // the record in any case.
    if (secondHostCallback != nullptr) gLastInputState.startPoint = firstPoint;
    // A null second feedback does not switch the first one off; it goes on receiving the cursor
    // during the line input.
    if (secondFeedback != nullptr) gInputFeedback = secondFeedback;

    API_LineInput record;
    PrepareLineInput(record, firstPoint, secondPrompt, secondOptions, option, refPoint,
                     secondSnapKinds, secondSnapFilterValue);
    err = HostInterface(APIIo_LineInput, &record, AsParameter(secondHostCallback));
    // The first point and its neig keep their values here; only the second pair stays zero.
    if (err != NoError) return err;
    secondPoint = record.endPoint;
    secondNeig = record.neig;
    return NoError;
}
