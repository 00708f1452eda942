// The host's progress window. The host shows one at a time: titled with the
// product's name, it runs through its phases one after another, each with a
// text, a maximum and the value reached.
#pragma once

#include "GSRoot.h"
#include "GSString.h"
#include "foundation/Localization.h"

// Entries of the phase texts most phases show.
constexpr Int32 TQ_GeneralNoTitle = 4;         // "No Title", general list
constexpr Int32 TQ_GeneralReading = 166;       // general list
constexpr Int32 TQ_DialogTitlePleaseWait = 4;  // dialog titles list

// Items a long loop handles between two asks whether the user cancelled.
constexpr Int32 kItemsBetweenCancelAsks = 1024;

// Open while this lives, so it closes on every way out.
class ProgressWindow {
public:
    explicit ProgressWindow(Int16 phases = 1);
    // A window of one phase, started.
    ProgressWindow(const GS::UniString& phaseText, Int32 maximum);
    ~ProgressWindow();
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;

    // Starts the next phase; Step counts from 1 again.
    void NextPhase(const GS::UniString& text, Int32 maximum);
    // The phase text is entry `entry` of the string list block `list` in the
    // user's language.
    void NextPhase(UInt16 list, Int32 entry, Int32 maximum);
    // A phase labelled "No Title".
    void NextPhase(Int32 maximum) { NextPhase(TQ_StrGeneral, TQ_GeneralNoTitle, maximum); }
    // Shows value; with LimitUpdates only a value in another step than the
    // last one shown, and the phase's maximum.
    void Set(Int32 value) const;
    // Shows the next value of the phase: 1, 2, ...
    void Step();
    // At most about `most` values per phase reach the host from now on: one
    // per step of maximum / most (a value that jumps over steps shows too),
    // and the maximum.
    void LimitUpdates(Int32 most) { limit = most; }
    // True once the user asked to cancel.
    bool Cancelled() const;
    // Closes the window before this goes.
    void Close();

private:
    bool open = true;
    Int32 next = 1;
    Int32 maximum = 0;
    Int32 limit = 0;
    mutable Int32 shownStep = -1;  // the step of the last value shown in this phase
};
