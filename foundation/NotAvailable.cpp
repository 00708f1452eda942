/*
 * Puts an unbuilt tool's name in the report window and, through ToolNotAvailable, also raises a
 * localised alert that leaves the name out.
 */
#include "foundation/NotAvailable.h"

#include "APIReport.h"
#include "foundation/ErrorAlert.h"
#include "foundation/Localization.h"

namespace {

constexpr Int32 kEntryNotAvailable = 86;  // in the common messages

}  // namespace

Int32 ToolNotAvailable(const char* toolName)
{
    NoteStandIn(toolName);
    // The list number is base plus language index: with English (1), 32710 + 1 = 32711.
    ShowAlert(TQ_AlertInformation, TQ_String(),
              LoadLocalizedString(UInt16(TQ_StrCommon + gLanguageIndex), kEntryNotAvailable),
              TQ_String());
    return TQ_ResultNotAvailable;
}

void NoteStandIn(const char* toolName)
{
    HostWriteReport("Not built yet: %s", false, toolName);
}
