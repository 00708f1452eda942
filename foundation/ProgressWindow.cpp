/*
 * Drives the host's progress window and thins out the values sent to it. NextPhase stores the
 * maximum and restarts the counting, Step feeds running numbers to Set, and Set decides whether a
 * value reaches the host. The maximum of the current phase must be known before Set can divide it
 * into steps.
 */
#include "foundation/ProgressWindow.h"

#include <algorithm>

#include "APIInterface.h"
#include "APIReport.h"
#include "foundation/Localization.h"

ProgressWindow::ProgressWindow(Int16 phases)
{
    GS::UniString title(gProductName);
    HostInterface(APIIo_InitProcessWindow, &title, &phases);
}

ProgressWindow::ProgressWindow(const GS::UniString& phaseText, Int32 phaseMaximum)
    : ProgressWindow(1)
{
    NextPhase(phaseText, phaseMaximum);
}

ProgressWindow::~ProgressWindow()
{
    Close();
}

void ProgressWindow::Close()
{
    // The flag makes an early Close and the later destructor close the window once.
    if (!open) return;
    open = false;
    HostInterface(APIIo_CloseProcessWindow);
}

void ProgressWindow::NextPhase(const GS::UniString& text, Int32 phaseMaximum)
{
    GS::UniString shown = text;
    maximum = phaseMaximum;
    next = 1;
    shownStep = -1;
    HostInterface(APIIo_SetNextProcessPhase, &shown, &phaseMaximum);
}

void ProgressWindow::NextPhase(UInt16 list, Int32 entry, Int32 phaseMaximum)
{
    NextPhase(LoadLocalizedString(UInt16(list + gLanguageIndex), entry).ToUniString(),
              phaseMaximum);
}

void ProgressWindow::Set(Int32 value) const
{
    // With maximum 1000 and limit 100 a step is 10 wide, so 25 falls in step 2. A maximum below
    // the limit would give width 0, hence the lower bound of 1.
    if (limit > 0) {
        // Readers report in pieces of any size: what counts is the step a
        // value falls in, not whether it hits a multiple.
        const Int32 step = value / std::max<Int32>(1, maximum / limit);
        if (step == shownStep && value != maximum) return;
        shownStep = step;
    }
    HostInterface(APIIo_SetProcessValue, &value);
}

void ProgressWindow::Step()
{
    Set(next);
    ++next;
}

bool ProgressWindow::Cancelled() const
{
    return HostInterface(APIIo_IsProcessCanceled) == APIERR_CANCEL;
}
