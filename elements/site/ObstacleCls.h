// Retaining walls.
//
// A wall stands along a polyline the user drew on the terrain, on the side of
// a point the user gives: one "LV_RETAINING_WALL" object whose two faces
// carry the terrain's heights, so that the top of the wall follows the
// ground. Face A runs 0.001 m beyond the polyline, face B the thickness
// further, both in the polyline's direction. The object keeps its base line,
// side and faces in its parameters, so it can be rebuilt later. A wall may
// also be registered as an obstacle of a plateau or road object, whose
// obstacle lists then hold its base line.
#pragma once

#include "APIElements.h"
#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "params/ElementTag.h"
#include "params/SettingsRecords.h"
#include "terrain/BaseCls.h"

class AppData;

// The part's index once looked up; -1 before.
extern Int32 gRetainingWallLibPartIndex;

constexpr UInt16 kObstacleChangeFlagCount = ObstacleSettings::kFieldCount;

// A point to insert into a face segment, with its distance from the
// segment's start.
struct ObstacleCos {
    double x;
    double y;
    double z;
    double distance;
};

// The heights of one face segment; middle is 0 for a straight segment.
struct ObstacleHeight {
    double start;
    double end;
    double middle;
};

class ObstacleCls : public BaseCls {
public:
    ObstacleCls();
    ~ObstacleCls() override;

    Int32 CreateAlongPolyline(const API_Element& polyline, const API_Element& terrain);
    // hostKind: TagKind::Road or TagKind::Digging.
    Int32 CreateAlongPolylineAsObstacle(const API_Element& polyline, const API_Element& terrain,
                                        const API_Element& hostElement, TagKind hostKind);
    Int32 RemoveObstacle(const API_Element& hostElement, TagKind hostKind);
    Int32 EditSelected(TQ_List<API_Element>& walls);
    void EditDefaultSettings();

    // 0 to go on (the settings and change flags taken over), 1 when
    // cancelled.
    Int32 ShowSettingsDialog(bool editing);
    // Inside the caller's undoable command, after ComputeGeometry.
    bool PlaceObstacleObject();
    bool ReadSettingsFromObject(const API_Element& wall);
    // Writes the flagged fields into each wall; the first failure stops.
    bool ApplySettingsToObjects(TQ_List<API_Element>& walls);
    // Asks for a node of the host object until one is clicked; false when
    // the user cancelled (error stays false) or the input failed.
    bool PickObstacleNode(bool& error);

    // Geometry.
    // Asks on which side the wall stands; false when cancelled (error
    // false) or the input failed (error true).
    bool AskSide(bool& error);
    // The side flag of a point: 1 strictly left of p0 -> p1, else 0.
    static Int32 SideOfPoint(const API_Coord& c, const API_Coord& p0, const API_Coord& p1);
    // Every arc of the path becomes chords (at least one); the face A points
    // and the base line are rebuilt from the segments.
    void ArcsToChords();
    bool ComputeGeometry();
    void BuildFacePoints();
    bool ComputeFaceHeights(bool bothFaces);
    bool TransferHeightsToSecondFace();
    // Face A's heights carried across the thickness, at every segment start
    // and the last end.
    void ProjectFirstFaceHeights(TQ_List<API_Coord3D>& points) const;

    ObstacleSettings settings;
    UInt8 changeFlags[kObstacleChangeFlagCount];
    API_Element hostElement;  // the plateau or road object worked on
    TagKind hostKind;
    Int32 pickedNode;  // from 1
    Int32 leftSide;    // 1 when the wall stands left of the polyline
    TQ_List<PrimPoly> faceBSegments;
    TQ_List<TQ_Coord3DLong> faceBPoints;
};

// Probe vertices closer than 0.01 m in x and y are one, with the higher z;
// the first in list order stays.
void MergeCloseProbeVertices(TQ_List<API_Coord3D>& vertices);
// indices gets, per point, the first straight segment that holds it (within
// 1e-7), else -1. True when at least one point lies on a segment.
bool AssignPointsToSegments(const TQ_List<API_Coord3D>& points, const TQ_List<PrimPoly>& segments,
                            TQ_List<Int32>& indices);
// Splits the face's segments at their assigned points and rebuilds its point
// list with the heights.
bool InsertPointsIntoFace(const TQ_List<API_Coord3D>& points, TQ_List<TQ_Coord3DLong>& facePoints,
                          TQ_List<PrimPoly>& faceSegments, const TQ_List<Int32>& indices);
// Each point that has a face point within 1e-7 gives the first such face
// point its height and leaves the list.
void MatchHeightsToFacePoints(TQ_List<API_Coord3D>& points, TQ_List<TQ_Coord3DLong>& facePoints);

// Finds obstacle k from the clicked node (from 1) and the stored counts: its
// index and the index of its first point. False when the node lies beyond
// the counts or the counts do not fit the points.
bool FindObstacleOfNode(const TQ_List<Int32>& counts, Int32 pointCount, Int32 node, Int32& obstacle,
                        Int32& firstPoint);

// The retaining-wall command; shows its own alerts.
void RunRetainingWallCommand(AppData& appData);
Int32 RegenerateObstacleObject(ObstacleCls& obstacle, const API_Element& wallObject);

// The retaining walls' hook in the notification chain; false ends the chain of the
// batch.
bool RefreshObstaclesOnEvent(void* context, Int32 code, TQ_List<API_Elem_Head>* heads);
