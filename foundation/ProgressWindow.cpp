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
    if (!open) return;
    open = false;
    HostInterface(APIIo_CloseProcessWindow);
}

void ProgressWindow::NextPhase(const GS::UniString& text, Int32 phaseMaximum)
{
    GS::UniString shown = text;
    maximum = phaseMaximum;
    next = 1;
    HostInterface(APIIo_SetNextProcessPhase, &shown, &phaseMaximum);
}

void ProgressWindow::NextPhase(UInt16 list, Int32 entry, Int32 phaseMaximum)
{
    NextPhase(LoadLocalizedString(UInt16(list + gLanguageIndex), entry).ToUniString(),
              phaseMaximum);
}

void ProgressWindow::Set(Int32 value) const
{
    if (limit > 0) {
        const Int32 every = std::max<Int32>(1, maximum / limit);
        if (value % every != 0 && value != maximum) return;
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
