#include "import/ImportReport.h"

#include <algorithm>
#include <string>

#include "APIReport.h"
#include "foundation/ErrorAlert.h"
#include "foundation/Localization.h"

void ReportPlace(const TQ_String& path, const char* unit, Int64 place, const char* reason)
{
    const std::string file = path.ToUniString().ToUtf8();
    if (place >= 1)
        HostWriteReport("%s: %s %lld: %s", true, file.c_str(), unit, static_cast<long long>(place),
                        reason);
    else
        HostWriteReport("%s: %s", true, file.c_str(), reason);
}

void ReportLeftOut(const TQ_String& path, const char* unit, const LeftOutPlaces& places)
{
    for (Int32 i = 0; i < places.kept; ++i)
        ReportPlace(path, unit, places.places[i], places.reasons[i]);
    const Int64 more = places.total - places.kept;
    if (more > 0)
        HostWriteReport("%s: %lld more %ss left out", true, path.ToUniString().ToUtf8().c_str(),
                        static_cast<long long>(more), unit);
}

void ShowLeftOutCount(UInt16 textEntry, Int64 count, const TQ_String& smallText)
{
    if (count <= 0) return;
    const TQ_String text =
        ConcatStrings(LoadLocalizedString(UInt16(TQ_StrGeneral + gLanguageIndex), textEntry),
                      ConcatAnsiString(" ", FormatLong(Int32(std::min<Int64>(count, INT32_MAX)))));
    ShowAlert(TQ_AlertWarning, TQ_String(""), text, smallText);
}
