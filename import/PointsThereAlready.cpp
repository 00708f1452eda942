#include "import/PointsThereAlready.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "APIOperations.h"
#include "APIReport.h"
#include "foundation/ErrorAlert.h"
#include "foundation/Localization.h"
#include "foundation/Tolerances.h"
#include "params/ElementTag.h"
#include "terrain/ElementCollection.h"

namespace {

// General texts.
constexpr UInt16 kTextThereAlready = 297;
constexpr UInt16 kTextUndoTakesBack = 298;
constexpr UInt16 kTextSurveyPointsReport = 299;

}  // namespace

SurveyPointsThere::SurveyPointsThere()
{
    GS::Array<API_Guid> hotspots;
    if (HostGetElementList(API_HotspotID, &hotspots) != NoError) return;
    for (UInt32 i = 0; i < hotspots.GetSize(); ++i) {
        API_Element element;
        std::memset(&element, 0, sizeof element);
        element.header.guid = hotspots[i];
        ElementTag tag;
        if (HostGetElement(&element) == NoError &&
            HasElementTag(tag, TagKind::TerrainPoint, element, true))
            there.push_back(element.hotspot.position);
    }
    std::sort(there.begin(), there.end(),
              [](const API_Coord& a, const API_Coord& b) { return a.x < b.x; });
}

bool SurveyPointsThere::Holds(double x, double y) const
{
    auto at = std::lower_bound(there.begin(), there.end(), x - kCoincide,
                               [](const API_Coord& a, double value) { return a.x < value; });
    for (; at != there.end() && at->x <= x + kCoincide; ++at)
        if (std::fabs(at->y - y) < kCoincide) return true;
    return false;
}

void TellPointsThereAlready(Int32 count, Int32 made)
{
    if (count <= 0) return;
    const std::string told = LocalizedText(TQ_StrGeneral, kTextThereAlready,
                                           {std::to_string(count), std::to_string(made)});
    WriteLocalizedReport(TQ_StrGeneral, kTextSurveyPointsReport, true, {told});
    ShowAlert(TQ_AlertWarning, TQ_String(""), TQ_String(told.c_str(), TQ_Enc_Utf8),
              TQ_String(LocalizedText(TQ_StrGeneral, kTextUndoTakesBack).c_str(), TQ_Enc_Utf8));
}
