#include "import/SurveyFileBase.h"

namespace {

// The empty bounding box: the largest double written with 15 digits, as
// every reader writes it.
constexpr double kEmptyBoxMin = 1.79769313486231e308;
constexpr double kEmptyBoxMax = -1.79769313486231e308;

}  // namespace

BaseFileCls::BaseFileCls()
{
    BaseFileCls::Reset();
}

BaseFileCls::~BaseFileCls() = default;

void BaseFileCls::Reset()
{
    kind = -1;
    file = nullptr;
    fileSize = 0;
    position = 0;
    pointSettings.Clear();
    filterDistance = 0.1;
    xMin = kEmptyBoxMin;
    yMin = kEmptyBoxMin;
    xMax = kEmptyBoxMax;
    yMax = kEmptyBoxMax;
    offsetX = 0.0;
    offsetY = 0.0;
    limitedImport = false;
    areaXMin = 0.0;
    areaYMin = 0.0;
    areaXMax = 0.0;
    areaYMax = 0.0;
    pointsRead = 0;
    pointsKept = 0;
    readAgain = false;
}

void BaseFileCls::SetPointSettings(const PointSettings& settings)
{
    pointSettings = settings;
}
