#include "import/ImportReport.h"

#include <string>

#include "APIReport.h"
#include "foundation/ErrorAlert.h"
#include "foundation/Localization.h"

std::string ReaderTextOf(ReaderText text, std::initializer_list<std::string> values)
{
    return LocalizedText(TQ_StrGeneral, Int32(text), values);
}

std::string PlaceText(PlaceUnit unit, Int64 place, const std::string& reason)
{
    if (place < 1) return reason;
    return ReaderTextOf(unit == PlaceUnit::Line ? ReaderText::AtLine : ReaderText::AtRecord,
                        {std::to_string(place), reason});
}

void ReportPlace(const TQ_String& path, PlaceUnit unit, Int64 place, const std::string& reason)
{
    HostWriteReport("%s: %s", true, path.ToUniString().ToUtf8().c_str(),
                    PlaceText(unit, place, reason).c_str());
}

void ReportLeftOut(const TQ_String& path, PlaceUnit unit, const LeftOutPlaces& places)
{
    for (Int32 i = 0; i < places.kept; ++i)
        ReportPlace(path, unit, places.places[i], ReaderTextOf(places.reasons[i]));
    const Int64 more = places.total - places.kept;
    if (more > 0)
        ReportPlace(path, unit, 0,
                    ReaderTextOf(unit == PlaceUnit::Line ? ReaderText::MoreLinesLeftOut
                                                         : ReaderText::MoreRecordsLeftOut,
                                 {std::to_string(more)}));
}

void ShowLeftOutCount(UInt16 textEntry, Int64 count, const TQ_String& smallText)
{
    if (count <= 0) return;
    const TQ_String text =
        ConcatStrings(LoadLocalizedString(UInt16(TQ_StrGeneral + gLanguageIndex), textEntry),
                      TQ_String((" " + std::to_string(count)).c_str()));
    ShowAlert(TQ_AlertWarning, TQ_String(""), text, smallText);
}
