/*
 * Records what an add-on reports and how its progress windows run, and plays the user who cancels
 * them. Request opens a window, adds phases to it, takes values for the last phase and closes it;
 * UserCancelled compares that phase with the queued cancel and asks the Esc watcher. Phases stay
 * recorded after their window closes, until ClearPhases.
 */
#include "SimReport.h"

#include <chrono>

#include "APIErrors.h"
#include "APIReport.h"
#include "GSString.h"
#include "HostSim.h"

namespace sim {

namespace {

GSErrCode TableWriteReport(const char* text, bool show)
{
    HostSim* host = HostSim::Current();
    return host != nullptr ? host->Reports().WriteReport(text, show) : APIERR_GENERAL;
}

UInt64 TablePerformanceCounter()
{
    HostSim* host = HostSim::Current();
    return host != nullptr ? host->Reports().PerformanceCounter() : 0;
}

}  // namespace

// A steady clock does not run backwards, so the difference between an earlier and a later reading
// is never negative; a single reading has no fixed origin.
Reporting::Reporting(Journal& journal)
    : journal(journal), clock([] {
          return UInt64(std::chrono::duration_cast<std::chrono::nanoseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count());
      })
{
}

const HostReportTable& Reporting::Table()
{
    static const HostReportTable table = {TableWriteReport, TablePerformanceCounter};
    return table;
}

GSErrCode Reporting::WriteReport(const char* text, bool show)
{
    if (text == nullptr) return APIERR_BADPARS;
    lines.push_back({text, show});
    journal.Add(std::string("HostWriteReport ") + text);
    return NoError;
}

// The return value says whether the code was a progress request at all; how the request went is in
// *result. Other codes therefore return false with *result at NoError.
bool Reporting::Request(UInt32 code, void* par1, void* par2, GSErrCode* result)
{
    *result = NoError;
    if (code == APIIo_InitProcessWindow) {
        const auto* text = static_cast<const GS::UniString*>(par1);
        title = text != nullptr ? text->ToUtf8() : std::string();
        const auto* phases = static_cast<const Int16*>(par2);
        announcedPhases = phases != nullptr ? *phases : 0;
        open = true;
        cancelledWindow = false;
        ++opened;
        journal.Add("HostInterface IPWD " + title);
    } else if (code == APIIo_SetNextProcessPhase) {
        const auto* text = static_cast<const GS::UniString*>(par1);
        const auto* maximum = static_cast<const Int32*>(par2);
        if (!open) {
            *result = APIERR_GENERAL;
            return true;
        }
        Phase phase;
        phase.title = title;
        phase.text = text != nullptr ? text->ToUtf8() : std::string();
        phase.maximum = maximum != nullptr ? *maximum : 0;
        phases.push_back(phase);
        journal.Add("HostInterface SPRP " + phase.text + " " + std::to_string(phase.maximum));
    } else if (code == APIIo_SetProcessValue) {
        // Values come often: no journal line each.
        const auto* value = static_cast<const Int32*>(par1);
        if (!open || phases.empty() || value == nullptr) {
            *result = APIERR_GENERAL;
            return true;
        }
        phases.back().lastValue = *value;
        ++phases.back().steps;
    } else if (code == APIIo_CloseProcessWindow) {
        open = false;
        cancelledWindow = false;
        journal.Add("HostInterface CPWD");
    } else if (code == APIIo_IsProcessCanceled) {
        if (UserCancelled()) *result = APIERR_CANCEL;
    } else {
        return false;
    }
    return true;
}

std::vector<std::string> Reporting::Faults() const
{
    if (cancelAt < 0) return {};
    return {"progress cancel at " + std::to_string(cancelAt) +
            (cancelPhase.empty() ? "" : " in " + cancelPhase) + " never used"};
}

bool Reporting::UserCancelled()
{
    // The user cancels once; the window stays cancelled until it closes.
    if (open && !phases.empty() && cancelAt >= 0 && phases.back().lastValue >= cancelAt &&
        phases.back().text.rfind(cancelPhase, 0) == 0) {
        // Uses up the queued cancel, so a later window is not cancelled by it. The test is >=, so
        // a cancel at 5 is taken even when the values go from 3 straight to 6.
        cancelAt = -1;
        cancelledWindow = true;
    }
    bool cancelled = open && cancelledWindow;
    // An Esc cancels the window open when it came, and that window only.
    if (open && escape && (escapedWindow == opened || escape())) {
        // Windows are told apart by the running count: while escapedWindow and opened are both 2,
        // escape() is not asked again; the next window makes opened 3 and it is.
        escapedWindow = opened;
        cancelled = true;
    }
    if (cancelled && !phases.empty()) phases.back().cancelled = true;
    return cancelled;
}

}  // namespace sim
