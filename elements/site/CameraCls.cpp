/*
 * Divides an open polyline without arcs into equal steps and turns them into a chain of cameras
 * over the terrain. CreateAlongPath drives the members in a fixed order: segments give the length,
 * the length corrects the step, the step gives positions, and these receive heights before the
 * cameras are made. The lists positions and corners run in parallel, so they must grow, shrink and
 * be cleared together. Corners of the path are held only until KeepStepPositions drops them.
 */
#include "elements/site/CameraCls.h"

#include <cmath>
#include <cstring>

#include "API3D.h"
#include "APIErrors.h"
#include "APIOperations.h"
#include "GSArray.h"
#include "dialogs/tools/SmallToolDialogs.h"
#include "foundation/ErrorAlert.h"
#include "foundation/Localization.h"
#include "foundation/Tolerances.h"
#include "params/AppData.h"
#include "terrain/ElementAccess.h"
#include "terrain/HeightEngine.h"

namespace {

constexpr double kPi = 3.141592653589793;

// Compares in plan only; being off by kCoincide on one axis is enough, and z is ignored.
bool Differs(const API_Coord3D& a, const API_Coord& b)
{
    return std::fabs(a.x - b.x) >= kCoincide || std::fabs(a.y - b.y) >= kCoincide;
}

// The point at distance t from p towards q, by the acute angle of the
// segment with the x axis.
API_Coord3D PointAlong(const API_Coord& p, const API_Coord& q, double t)
{
    double a;
    if (std::fabs(p.x - q.x) < kCoincide) {
        a = kPi / 2.0;
    } else if (std::fabs(p.y - q.y) < kCoincide) {
        a = 0.0;
    } else {
        // The fold gives an angle from 0 to a right angle, without direction. From (0,0) to
        // (-3,4), atan2 gives 2.214, which becomes 0.927, with cosine 0.6 and sine 0.8.
        a = std::fmod(std::atan2(q.y - p.y, q.x - p.x) + 2.0 * kPi, kPi);
        if (a > kPi / 2.0) a = kPi - a;
    }
    // The comparisons below restore the direction: in the same example t = 5 subtracts 3 from x
    // and adds 4 to y, landing on q.
    API_Coord3D r{p.x, p.y, 0.0};
    if (p.x > q.x) r.x = p.x - t * std::cos(a);
    if (p.x < q.x) r.x = p.x + t * std::cos(a);
    if (p.y > q.y) r.y = p.y - t * std::sin(a);
    if (p.y < q.y) r.y = p.y + t * std::sin(a);
    return r;
}

}  // namespace

CameraCls::CameraCls() : stepDistance(0.1), pathLength(0.0), stepCount(0) {}

CameraCls::~CameraCls() = default;

// Sums straight chords, so it holds only for segments without arcs; CreateAlongPath refuses arcs
// before calling it.
void CameraCls::ComputePathLength()
{
    pathLength = 0.0;
    for (Int32 i = 0; i < pathSegments.Count(); ++i)
        pathLength += std::hypot(pathSegments[i].end.x - pathSegments[i].start.x,
                                 pathSegments[i].end.y - pathSegments[i].start.y);
}

bool CameraCls::ShowSettingsDialog()
{
    CameraDialogData data;
    // The dialog starts from the distance last kept in the settings, or from the member when there
    // is no application data.
    data.distance = gAppData != nullptr ? gAppData->generalSettings.cameraValue : stepDistance;
    if (!RunCameraSettingsDialog(data, &pathLength)) return data.header.resultFlag == 0;
    stepDistance = data.distance;
    return false;
}

bool CameraCls::AdjustStep()
{
    // A distance the dialog left above the path holds no step, and the
    // count is kept in 16 bits: both are refused rather than divided by or
    // wrapped.
    if (!(stepDistance > 0.0) || !(pathLength > 0.0)) return false;
    // Rounding the count down can only lengthen the step: a path of 10 with a step of 3 holds 3
    // steps, and each becomes 3.333.
    const double steps = std::trunc(pathLength / stepDistance);
    // The negated comparison also refuses a NaN, which would pass a plain "less than 1" test.
    if (!(steps >= 1.0) || steps > double(kMaxCameraSteps)) return false;
    stepCount = Int16(steps);
    stepDistance = pathLength / stepCount;
    return true;
}

void CameraCls::ComputePositions()
{
    positions.Clear();
    corners.Clear();
    const Int32 n = pathSegments.Count();
    if (n == 0) return;
    // At most one position per step, one per corner and the two ends.
    const Int32 room = Int32(stepCount) + n + 2;
    // The room covers stepCount + 1 steps, n - 1 corners, the start and the end.
    if (!positions.Reserve(room) || !corners.Reserve(room)) return;
    auto add = [&](const API_Coord3D& p, UInt8 corner) {
        positions.Insert(p, -1);
        corners.Insert(corner, -1);
    };
    const double d = stepDistance;
    add({pathSegments[0].start.x, pathSegments[0].start.y, 0.0}, 0);
    // Only step positions count against the steps: corners lie between them.
    // One more than the count lets rounding never cut the walk short.
    Int32 steps = 0;
    const Int32 maxSteps = Int32(stepCount) + 1;
    double carry = 0.0;
    for (Int32 i = 0; i < n; ++i) {
        const API_Coord p = pathSegments[i].start, q = pathSegments[i].end;
        const double L = std::hypot(q.x - p.x, q.y - p.y);
        // The distance walked since the last step position carries over corners. With segments of
        // 4 and 6 and a step of 2.5, the first leaves 1.5, so the second gets positions at 1, 3.5
        // and 6.
        double t = d - carry;
        if (L < t) {
            carry += L;
        } else {
            while (t <= L && steps < maxSteps) {
                add(PointAlong(p, q, t), 0);
                ++steps;
                t += d;
            }
            // After the loop t is one step too far, so t - d is the last position placed on this
            // segment.
            carry = L - (t - d);
        }
        // A step position that already fell on the corner stands for it and keeps its 0 flag, so
        // it survives KeepStepPositions.
        if (i < n - 1 && Differs(positions[positions.Count() - 1], q)) add({q.x, q.y, 0.0}, 1);
    }
    const API_Coord last = pathSegments[n - 1].end;
    // The end is added as a step position when rounding left the walk short of it, so the last
    // camera has the true end as its target.
    if (Differs(positions[positions.Count() - 1], last)) add({last.x, last.y, 0.0}, 0);
}

bool CameraCls::DropPositionsOnTerrain()
{
    const bool faces = BuildHeightPolys(terrainElement);
    for (Int32 i = 0; i < positions.Count(); ++i) {
        const API_Coord at{positions[i].x, positions[i].y};
        // The probe runs only when there are no faces or they give no height here.
        double z = 0.0;
        // Off the terrain no face answers and the probe finds nothing: 0.
        if (!(faces && InterpolateZNearPoint(at, z)) && !ProbeTerrainHeight(*this, at, z)) z = 0.0;
        positions[i].z = z;
    }
    return true;
}

void CameraCls::KeepStepPositions()
{
    // Compacts in place: kept never passes i, so no unread position is overwritten. The flags are
    // reset only after the loop has read them.
    Int32 kept = 0;
    for (Int32 i = 0; i < positions.Count(); ++i)
        if (corners[i] == 0) positions[kept++] = positions[i];
    positions.Resize(kept, true);
    corners.Resize(kept, true);
    for (Int32 i = 0; i < kept; ++i) corners[i] = 0;
}

bool CameraCls::PlaceCameras()
{
    // The 3D window walks along the camera path from now on; a failure
    // below gives it its old walk back.
    API_WalkSettings walk;
    std::memset(&walk, 0, sizeof walk);
    if (HostEnvironment(APIEnv_GetWalkSettingsID, &walk) != NoError) return false;
    // Copied before the mode changes, since undo needs the settings as the user had them.
    API_WalkSettings oldWalk = walk;
    walk.walkMode = APIWalk_CameraPath;
    if (HostEnvironment(APIEnv_ChangeWalkSettingsID, &walk) != NoError) return false;
    GS::Array<API_Guid> made;
    auto undo = [&made, &oldWalk] {
        if (made.GetSize() > 0) HostDeleteElements(made);
        HostEnvironment(APIEnv_ChangeWalkSettingsID, &oldWalk);
        return false;
    };
    API_Element set;
    std::memset(static_cast<void*>(&set), 0, sizeof set);
    set.header.type = API_CamSetID;
    if (HostGetElementDefaults(&set, nullptr) != NoError) return false;
    set.header.story = terrainElement.header.story;
    const std::u16string name =
        LoadLocalizedString(UInt16(TQ_StrUndoNames + gLanguageIndex), 1).ToUniString().Units();
    for (size_t i = 0; i < name.size() && i + 1 < std::size(set.camset.name); ++i)
        set.camset.name[i] = name[i];
    set.camset.smooth = 1;
    set.camset.inAnimation = 1;
    set.camset.closedPath = 0;
    set.camset.framesBetween = 10;
    if (CreateElementAndSelect(&set, nullptr, false) != NoError) return undo();
    // The set comes before its cameras because each of them carries its guid.
    made.Push(set.header.guid);

    API_Element defaults;
    std::memset(static_cast<void*>(&defaults), 0, sizeof defaults);
    defaults.header.type = API_CameraID;
    if (HostGetElementDefaults(&defaults, nullptr) != NoError) return undo();
    API_Guid previous = APINULLGuid;
    // The last position gets no camera and serves only as a target: five positions make four
    // cameras.
    for (Int32 i = 0; i + 1 < positions.Count(); ++i) {
        API_Element camera = defaults;
        camera.header.story = terrainElement.header.story;
        camera.camera.eye = {positions[i].x, positions[i].y};
        camera.camera.target = {positions[i + 1].x, positions[i + 1].y};
        // The default heights count from the ground, so the terrain height under each point is
        // added.
        camera.camera.eyeHeight = defaults.camera.eyeHeight + positions[i].z;
        camera.camera.targetHeight = defaults.camera.targetHeight + positions[i + 1].z;
        camera.camera.stepDistance = stepDistance;
        camera.camera.viewAngle = kPi / 2.0;
        camera.camera.frameWidth = 2.0;
        camera.camera.frameHeight = 1.0;
        camera.camera.pauseFrames = 0;
        camera.camera.camSetGuid = set.header.guid;
        // Each camera links back to the one before; the first has a null guid there.
        camera.camera.prevCam = previous;
        camera.camera.nextCam = APINULLGuid;
        if (CreateElementAndSelect(&camera, nullptr, false) != NoError) return undo();
        made.Push(camera.header.guid);
        previous = camera.header.guid;
    }
    return true;
}

Int32 CameraCls::CreateAlongPath(const API_Element& polyline, const API_Element& terrain)
{
    inputHead = polyline.header;
    if (!FillTerrainData(terrain, true) || !ReadPolylineSegments()) return TQ_ErrObject;
    if (pathClosed) return TQ_ErrPolygonNotOpen;
    if (CountArcSegments() > 0) return TQ_ErrPolygonHasCurves;
    ComputePathLength();
    gSettingsMode = SettingsMode::Create;
    if (ShowSettingsDialog()) return 0;
    // The distance is kept as confirmed, before AdjustStep stretches it to fit this path, so the
    // next dialog offers 3 and not 3.333.
    if (gAppData != nullptr) gAppData->generalSettings.cameraValue = stepDistance;
    if (!AdjustStep()) return TQ_ErrSettings;
    ComputePositions();
    // Starts false, so a command whose body does not run counts as failed.
    bool placed = false;
    HostUndoableCommand(ExternalCommandName(), [&]() -> GSErrCode {
        placed = DropPositionsOnTerrain();
        KeepStepPositions();
        placed = placed && PlaceCameras();
        return placed ? NoError : APIERR_GENERAL;
    });
    if (!placed) return TQ_ErrObject;
    bool rebuild = true;
    HostAutomate(APIDo_Rebuild, &rebuild);
    return 0;
}
