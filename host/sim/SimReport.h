// The report window, the progress window and the performance counter of the
// simulated host. Tests read the lines and phases and may set the clock.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "HostReportTable.h"

namespace sim {

class Journal;

class Reporting {
public:
    explicit Reporting(Journal& journal);

    // The sub-table that forwards to the current host.
    static const HostReportTable& Table();

    struct ReportLine {
        std::string text;
        bool shown;
    };

    // One phase of a progress window.
    struct Phase {
        std::string title;  // of its window
        std::string text;
        Int32 maximum = 0;
        Int32 lastValue = 0;
        Int32 steps = 0;         // values set
        bool cancelled = false;  // the user cancelled in it
    };

    // Host side.
    GSErrCode WriteReport(const char* text, bool show);
    UInt64 PerformanceCounter() const { return clock(); }
    // The progress requests of HostInterface; false for any other code.
    bool Request(UInt32 code, void* par1, void* par2, GSErrCode* result);
    // Whether the user cancelled the open progress window: what the add-on's
    // cancel query answers, and what the host's own long work asks.
    bool UserCancelled();

    // What tests set up or look at.
    const std::vector<ReportLine>& ReportLines() const { return lines; }
    void ClearReport() { lines.clear(); }
    // Nanoseconds; a steady clock unless a test sets one.
    void SetClock(std::function<UInt64()> nanoseconds) { clock = std::move(nanoseconds); }
    const std::vector<Phase>& Phases() const { return phases; }
    void ClearPhases() { phases.clear(); }
    bool ProgressOpen() const { return open; }
    Int32 ProgressWindowsOpened() const { return opened; }
    // The phases the last progress window opened was said to have.
    Int32 AnnouncedPhases() const { return announcedPhases; }
    // The user cancels once, when the current phase reaches this value; with
    // a phase text, only in a phase whose text begins with it. That window
    // then stays cancelled until it closes.
    void CancelProgressAt(Int32 value, std::string inPhase = std::string())
    {
        cancelAt = value;
        cancelPhase = std::move(inPhase);
    }

    // A cancel queued that no progress window has taken yet.
    std::vector<std::string> Faults() const;

    // The user's Esc: once it answers true, the progress window open then
    // stays cancelled until it closes; the next window asks again.
    void WatchEscape(std::function<bool()> pressed) { escape = std::move(pressed); }

private:
    Journal& journal;
    std::vector<ReportLine> lines;
    std::function<UInt64()> clock;
    std::vector<Phase> phases;
    Int32 announcedPhases = 0;
    std::string title;
    bool open = false;
    Int32 opened = 0;
    Int32 cancelAt = -1;
    std::string cancelPhase;
    bool cancelledWindow = false;
    std::function<bool()> escape;
    Int32 escapedWindow = -1;
};

}  // namespace sim
