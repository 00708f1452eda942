// Survey points and constraint lines from converted shapes: the positions,
// their thinning in 3D, the offset and import area, the segments along the
// shapes without crossings, and the creation of the elements.
#pragma once

#include <vector>

#include "GSRoot.h"
#include "import/shapefile/ShapeData.h"

class SurveyPointsThere;

// The whole stage, inside the caller's undoable step; true when every
// element was created. False when the defaults cannot be read (nothing is
// made) or a creation or tag write failed (the rest is not made). The
// survey points made, and how many of them stand on one of there (the
// project's before the step), are counted when the counts are given.
bool CreateShapeTerrainElements(ShpShapeSet& data, const SurveyPointsThere* there = nullptr,
                                Int32* pointsMade = nullptr, Int32* pointsThereAlready = nullptr);

// The preparation steps, in this order.
void CollectShapeMeshCoords(ShpShapeSet& data);
void ThinShapeMeshCoords(ShpShapeSet& data);
void ShiftAndClipMeshCoords(ShpShapeSet& data);
void BuildShapeConstraints(ShpShapeSet& data);
// Its two halves: the segments between neighbours, and the removal of those
// crossing an earlier one.
void LinkShapeSegments(ShpShapeSet& data);
void RemoveCrossingSegments(ShpShapeSet& data);

struct ShapeSegment {
    double x1 = 0.0;
    double y1 = 0.0;
    double x2 = 0.0;
    double y2 = 0.0;
};

// True when the segments cross; segments meeting at an end do not.
bool ShapeSegmentsCross(const ShapeSegment& a, const ShapeSegment& b, API_Coord& point);

// The crossing removal on its own: keep[k] is false for a segment that
// crosses an earlier kept one.
std::vector<char> SegmentsToKeep(const std::vector<ShapeSegment>& segments);
// For each position, the first one at the same plan position (within the
// coincidence tolerance), or itself.
std::vector<Int32> FirstAtSamePosition(const TQ_List<SHPMeshCoord>& coords);
// Which positions the 3D thinning keeps, with the cells set as it sets them.
std::vector<char> MeshCoordsToKeep(TQ_List<SHPMeshCoord>& coords, double minDistance);
