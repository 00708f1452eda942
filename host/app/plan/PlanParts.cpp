/*
 * Ties a library part's name to its layer and drawing function through a fixed table, searched
 * from the top for each object while the plan is framed.
 */
#include <array>

#include "PlanDrawings.h"

namespace lvhost::plan {

namespace {

// Row order does not set drawing order: WritePlan goes by layer, then by object. Names must stay
// unique, since the first match wins.
constexpr std::array kPartDrawings{
    PartDrawing{"LV_CONTOURLINES", PlanLayer::Over, DrawContourLines},
    PartDrawing{"LV_SLOPE_RANGE", PlanLayer::Ground, DrawSlopeRanges},
    PartDrawing{"LV_PAINTER", PlanLayer::Ground, DrawColouredAreas},
    PartDrawing{"LV_ROAD", PlanLayer::Over, DrawRoad},
    PartDrawing{"LV_SIDEWALK", PlanLayer::Over, DrawSideWalk},
    PartDrawing{"LV_PLATEAU", PlanLayer::Over, DrawPlateau},
    PartDrawing{"LV_SLOPED_PLATEAU", PlanLayer::Over, DrawPlateau},
    PartDrawing{"LV_RAILWAY", PlanLayer::Over, DrawRailway},
    PartDrawing{"LV_CURB", PlanLayer::Over, DrawCurb},
    PartDrawing{"LV_DITCH", PlanLayer::Over, DrawDitch},
    PartDrawing{"LV_slope_marker", PlanLayer::Over, DrawGradient},
    PartDrawing{"LV_RETAINING_WALL", PlanLayer::Over, DrawRetainingWall},
    PartDrawing{"LV_BASIN", PlanLayer::Over, DrawBasin},
    PartDrawing{"LV_BRIDGE", PlanLayer::Over, DrawBridge},
    PartDrawing{"LV_BUILDING", PlanLayer::Over, DrawBuilding},
    PartDrawing{"LV_WALL", PlanLayer::Over, DrawWall},
    PartDrawing{"LV_LEVEL_MARKER", PlanLayer::Over, DrawLevelMarker},
    PartDrawing{"LV_POINT_MARKER", PlanLayer::Over, DrawPointMarker},
    PartDrawing{"VT_TREE", PlanLayer::Over, DrawTree},
};

}  // namespace

// The pointer leads into a static table, so FrameObjects can keep it for the later drawing pass.
const PartDrawing* DrawingOf(const std::string& part)
{
    // Compares text exactly, case included: "LV_SLOPE_MARKER" would not find "LV_slope_marker".
    for (const PartDrawing& row : kPartDrawings)
        if (part == row.part) return &row;
    return nullptr;
}

}  // namespace lvhost::plan
