// Survey points an import makes where the project holds one already: a file
// imported twice would double every point without a word, so each import
// counts them against the points the project held before its step and tells
// the count.
#pragma once

#include <vector>

#include "APIElements.h"
#include "GSRoot.h"

class SurveyPointsThere {
public:
    // The project's survey points as they stand now.
    SurveyPointsThere();
    // Whether one of them stands at (x, y), in the plan's coordinates.
    bool Holds(double x, double y) const;

private:
    std::vector<API_Coord> there;  // by x
};

// A report line and a warning that count of the made points stood where
// survey points stood already; nothing when count is 0.
void TellPointsThereAlready(Int32 count, Int32 made);
