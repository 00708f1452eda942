// What a reader refused or left out, for the host's report window. Each line
// names the file, the line or record and the reason, so that the user can
// find the place; the alerts keep their short texts and counts.
#pragma once

#include "GSRoot.h"
#include "foundation/TQ_String.h"

// The first few places a reader left out, with their reasons (static
// texts), and how many there were in all. Fixed in size, so the parse
// allocates nothing for it.
struct LeftOutPlaces {
    static constexpr Int32 kKept = 10;
    Int64 places[kKept] = {};
    const char* reasons[kKept] = {};
    Int32 kept = 0;
    Int64 total = 0;

    void Note(Int64 place, const char* reason)
    {
        if (kept < kKept) {
            places[kept] = place;
            reasons[kept] = reason;
            ++kept;
        }
        ++total;
    }
};

// One shown report line "<file>: <unit> <place>: <reason>"; a place below 1
// gives "<file>: <reason>".
void ReportPlace(const TQ_String& path, const char* unit, Int64 place, const char* reason);
// A line for each place kept, then one telling how many more there were.
void ReportLeftOut(const TQ_String& path, const char* unit, const LeftOutPlaces& places);
// "<text> <count>" as a warning, when count is above 0; the text is an entry
// of the general texts, the small text under it may be null.
void ShowLeftOutCount(UInt16 textEntry, Int64 count, const TQ_String& smallText = TQ_String());
