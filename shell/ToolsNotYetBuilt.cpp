// These tools are not built yet. Each one here does nothing and returns 0
// (false, or nothing at all for the ones without a result); the classes have
// trivial constructors and destructors. The work that builds a tool deletes
// its entries from this file.

#include "DG.h"
#include "dialogs/settings/ImportResultsDialog.h"
#include "dialogs/tools/SmallToolDialogs.h"
#include "elements/roads/CurbCls.h"
#include "elements/roads/DitchCls.h"
#include "elements/roads/GradientCls.h"
#include "elements/roads/RailwayCls.h"
#include "elements/roads/RoadCls.h"
#include "elements/roads/SectionCls.h"
#include "elements/roads/SideWalkCls.h"
#include "elements/site/BasinCls.h"
#include "elements/site/BridgeCls.h"
#include "elements/site/BuildingCls.h"
#include "elements/site/CalculationCls.h"
#include "elements/site/CameraCls.h"
#include "elements/site/DiggingCls.h"
#include "elements/site/GravityCls.h"
#include "elements/site/MarkerCls.h"
#include "elements/site/ObstacleCls.h"
#include "elements/site/Trees.h"
#include "elements/site/WallCls.h"
#include "foundation/LibPartLookup.h"
#include "import/AscImport.h"
#include "import/DxfImport.h"
#include "import/ShapefileImport.h"
#include "import/SurveyFileBase.h"
#include "import/TextExport.h"
#include "import/TextPointImport.h"
#include "sosi/SosiImport.h"
#include "sosi/SosiLocator.h"
#include "surface/ColouredAreas.h"
#include "surface/ConstraintLines.h"
#include "surface/ContourLines.h"
#include "surface/ContourSurvey.h"
#include "surface/MeshConversion.h"
#include "surface/SlopeRanges.h"
#include "surface/SurveyPoints.h"
#include "surface/TerrainMesh.h"
#include "surface/TerrainOutline.h"
#include "terrain/ElementAccess.h"
#include "shell/Globals.h"
#include "terrain/OperatorEngine.h"

// Terrain surface tools

TerrainSettings::TerrainSettings()
{
    head.SetDefaults();
}
TerrainSettings::~TerrainSettings() = default;

Int32 CreateTerrainFromOutline(TerrainSettings&, const API_Element&)
{
    return 0;
}
void EditTerrainDefaults(TerrainSettings&) {}
Int32 EditSelectedTerrain(TerrainSettings&, TQ_List<API_Element>&)
{
    return 0;
}
Int32 UpdateSelectedTerrains(TerrainSettings&, TQ_List<API_Element>&)
{
    return 0;
}

Int32 ConvertTerrainToMesh(TerrainSettings&, const API_Element&, bool, bool)
{
    return 0;
}

ContourLineCls::ContourLineCls() = default;
ContourLineCls::~ContourLineCls() = default;
void ContourLineCls::FindLinkedObjects(bool* found)
{
    if (found != nullptr) *found = false;
}
bool ContourLineCls::LoadLinkedSettings(bool*, bool, Int16*)
{
    return false;
}
void ContourLineCls::SetLanguageParam() {}
Int32 CreateContourLines(ContourLineCls&, const API_Element&)
{
    return 0;
}
void EditContourLineDefaults(ContourLineCls&) {}

Int32 CreateContourLinesFromSelection(ContourLineCls&, TQ_List<API_Element>&, TQ_List<API_Element>&)
{
    return 0;
}
Int32 ModifyContourLines(ContourLineCls&, TQ_List<TQ_Segment2D>&, TQ_List<API_Elem_Head>&)
{
    return 0;
}

SlopeRangeCls::SlopeRangeCls() : changeFlags{} {}
SlopeRangeCls::~SlopeRangeCls() = default;
Int32 CreateSlopeRange(SlopeRangeCls&, TQ_List<API_Element>&)
{
    return 0;
}
Int32 EditSelectedSlopeRanges(SlopeRangeCls&, TQ_List<API_Element>&)
{
    return 0;
}
void EditSlopeRangeDefaults(SlopeRangeCls&) {}

OutlineToolData::OutlineToolData() = default;
OutlineToolData::~OutlineToolData() = default;
Int32 DrawNewOutline(OutlineToolData&)
{
    return 0;
}
Int32 CreateOutlineFromElement(OutlineToolData&, const API_Elem_Head&)
{
    return 0;
}
Int32 EditSelectedOutline(OutlineToolData&, const API_Elem_Head&)
{
    return 0;
}

PaintCls::PaintCls() = default;
PaintCls::~PaintCls() = default;
Int32 CreatePaint(PaintCls&, TQ_List<API_Element>&, const API_Element&)
{
    return 0;
}
Int32 ModifySelectedPaint(PaintCls&, TQ_List<API_Element>&)
{
    return 0;
}
void EditPaintDefaults(PaintCls&) {}
Int32 EditSelectedPaint(PaintCls&, const API_Element&)
{
    return 0;
}

// Survey data import and export

BaseFileCls::BaseFileCls()
    : kind(-1),
      file(nullptr),
      fileSize(0),
      position(0),
      filterDistance(0.1),
      xMin(1.79769313486231e308),
      yMin(1.79769313486231e308),
      xMax(-1.79769313486231e308),
      yMax(-1.79769313486231e308),
      offsetX(0.0),
      offsetY(0.0),
      limitedImport(false),
      areaXMin(0.0),
      areaYMin(0.0),
      areaXMax(0.0),
      areaYMax(0.0),
      pointsRead(0),
      pointsKept(0),
      readAgain(false)
{
}
BaseFileCls::~BaseFileCls() = default;
void BaseFileCls::Reset() {}
void BaseFileCls::SetPointSettings(const PointSettings&) {}

// The host's open-file dialog with the one file type; the host chooses the
// folder it starts in.
ASCFile::ASCFileCls::ASCFileCls() = default;
ASCFile::ASCFileCls::~ASCFileCls() = default;
void ASCFile::ASCFileCls::Reset() {}
void ReadAscFile(ASCFile::ASCFileCls&, bool&) {}
bool PlaceAscHotspots(ASCFile::ASCFileCls&)
{
    return false;
}

DXFFileCls::DXFFileCls() : constraintPen(0), constraintLineType(0) {}
DXFFileCls::~DXFFileCls() = default;
bool ReadDxfFile(DXFFileCls&, bool&, Int32&)
{
    return false;
}
bool CreateDxfElements(DXFFileCls&)
{
    return false;
}

void ImportTextPointFile(PointSettings&) {}
void ImportShapefile() {}
Int32 gGisSubtypeParamCount = 0;
void ExportTerrainToText(AppData&) {}

// Roads and linear elements

RoadCls::RoadCls() = default;
RoadCls::~RoadCls() = default;
Int32 RoadCls::CreateFromFill(const API_Elem_Head&, const API_Element&)
{
    return 0;
}
Int32 RoadCls::EditSelected(TQ_List<API_Element>&)
{
    return 0;
}
void RoadCls::EditDefaultSettings() {}
Int32 RoadCls::RegenerateObject(const API_Element&)
{
    return 0;
}
Int32 GenerateRoadFromLine(RoadCls&, const API_Elem_Head&, const API_Element&)
{
    return 0;
}

SectionCls::SectionCls() = default;
SectionCls::~SectionCls() = default;
Int32 SectionCls::CreateForRoad(const API_Element&)
{
    return 0;
}
Int32 SectionCls::EditSelected(TQ_List<API_Element>&)
{
    return 0;
}
void SectionCls::EditDefaultSettings() {}
Int32 SectionCls::SyncWithRoad(const API_Element&)
{
    return 0;
}
bool FilterRoadSections(TQ_List<API_Element>&, Int32)
{
    return false;
}
bool FilterRoadSectionGuids(GS::Array<API_Guid>&, Int32)
{
    return false;
}
bool IsRoadSection(const API_Element&, Int32)
{
    return false;
}

SideWalkCls::SideWalkCls() = default;
SideWalkCls::~SideWalkCls() = default;
Int32 SideWalkCls::CreateAlongPolyline(const API_Elem_Head&, const API_Element&)
{
    return 0;
}
Int32 SideWalkCls::CreateFromFill(const API_Elem_Head&, const API_Element&)
{
    return 0;
}
Int32 SideWalkCls::EditSelected(TQ_List<API_Element>&)
{
    return 0;
}
void SideWalkCls::EditDefaultSettings() {}
Int32 SideWalkCls::RegenerateObject(const API_Element&)
{
    return 0;
}

RailwayCls::RailwayCls() = default;
RailwayCls::~RailwayCls() = default;
Int32 RailwayCls::CreateFromFill(const API_Element&, const API_Element&)
{
    return 0;
}
Int32 RailwayCls::CreateAlongPolyline(const API_Element&, const API_Element&)
{
    return 0;
}
Int32 RailwayCls::EditSelected(TQ_List<API_Element>&)
{
    return 0;
}
void RailwayCls::EditDefaultSettings() {}

DitchCls::DitchCls() = default;
DitchCls::~DitchCls() = default;
Int32 DitchCls::CreateAlongPolyline(const API_Element&, const API_Element&, const API_Element&,
                                    bool)
{
    return 0;
}
Int32 DitchCls::EditSelected(TQ_List<API_Element>&)
{
    return 0;
}
void DitchCls::EditDefaultSettings() {}

GradientCls::GradientCls() = default;
GradientCls::~GradientCls() = default;
Int32 GradientCls::CreateOnTerrain(const API_Element&)
{
    return 0;
}
Int32 GradientCls::EditSelected(TQ_List<API_Element>&, const API_Element&)
{
    return 0;
}
void GradientCls::EditDefaultSettings() {}

CurbCls::CurbCls() = default;
CurbCls::~CurbCls() = default;
Int32 CurbCls::CreateAlongPolyline(const API_Element&, const API_Element&)
{
    return 0;
}
Int32 CurbCls::EditSelected(TQ_List<API_Element>&)
{
    return 0;
}
void CurbCls::EditDefaultSettings() {}

// Site objects, earthworks and analysis tools

Basin::BasinCls::BasinCls() = default;
Basin::BasinCls::~BasinCls() = default;
Int32 Basin::BasinCls::CreateOnTerrain(const API_Element&)
{
    return 0;
}
Int32 Basin::BasinCls::EditSelected(TQ_List<API_Element>&)
{
    return 0;
}
void Basin::BasinCls::EditDefaultSettings() {}
Int32 RegenerateBasinObject(Basin::BasinCls&, const API_Element&)
{
    return 0;
}

BridgeCls::BridgeCls() = default;
BridgeCls::~BridgeCls() = default;
Int32 BridgeCls::CreateAlongPolyline(const API_Elem_Head&, const API_Element&)
{
    return 0;
}
Int32 BridgeCls::EditSelected(TQ_List<API_Element>&)
{
    return 0;
}
void BridgeCls::EditDefaultSettings() {}
bool RegenerateBridgeObject(BridgeCls&, const API_Element&)
{
    return false;
}

BuildingCls::BuildingCls() = default;
BuildingCls::~BuildingCls() = default;
Int32 BuildingCls::CreateFromFill(const API_Elem_Head&, const API_Element&)
{
    return 0;
}
Int32 BuildingCls::CreateFromFills(TQ_List<API_Element>&, const API_Element&)
{
    return 0;
}
Int32 BuildingCls::EditSelected(TQ_List<API_Element>&)
{
    return 0;
}
void BuildingCls::EditDefaultSettings() {}
Int32 RegenerateBuildingObject(BuildingCls&, const API_Element&)
{
    return 0;
}

DiggingCls::DiggingCls() = default;
DiggingCls::~DiggingCls() = default;
Int32 DiggingCls::CreateFromFill(const API_Element&, const API_Element&)
{
    return 0;
}
Int32 DiggingCls::CreateFromFills(TQ_List<API_Element>&, const API_Element&)
{
    return 0;
}
Int32 DiggingCls::EditSelected(TQ_List<API_Element>&)
{
    return 0;
}
void DiggingCls::EditDefaultSettings() {}
Int32 RegenerateDiggingObject(DiggingCls&, const API_Element&)
{
    return 0;
}

CalculationCls::CalculationCls() = default;
CalculationCls::~CalculationCls() = default;
Int32 CalculationCls::CalculateVolumes(const API_Element&)
{
    return 0;
}

WallCls::WallCls() = default;
WallCls::~WallCls() = default;
Int32 WallCls::CreateAlongPolyline(const API_Element&, const API_Element&)
{
    return 0;
}
Int32 WallCls::EditSelected(TQ_List<API_Element>&)
{
    return 0;
}
void WallCls::EditDefaultSettings() {}
bool RegenerateWallObject(WallCls&, const API_Element&)
{
    return false;
}

GravityCls::GravityCls() = default;
GravityCls::~GravityCls() = default;
Int32 GravityCls::DropSelectedElements(TQ_List<API_Element>&)
{
    return 0;
}
Int32 GravityCls::PlaceObjectsAtPoints(const API_Element*)
{
    return 0;
}

CameraCls::CameraCls() = default;
CameraCls::~CameraCls() = default;
Int32 CameraCls::CreateAlongPath(const API_Element&, const API_Element&)
{
    return 0;
}

MarkerCls::MarkerCls() = default;
MarkerCls::~MarkerCls() = default;
void RunMarkerCommand(AppData&) {}
Int32 RegenerateMarkerObjects(MarkerCls&, const API_Element&, const API_Element&)
{
    return 0;
}

ObstacleCls::ObstacleCls() = default;
ObstacleCls::~ObstacleCls() = default;
void RunRetainingWallCommand(AppData&) {}
Int32 RegenerateObstacleObject(ObstacleCls&, const API_Element&)
{
    return 0;
}

void PlaceTrees(const API_Element*) {}
void RegenerateTrees(TQ_List<API_Element>&) {}

// SOSI import

void ChooseAndImportSosi(AppData&) {}
void ImportSosiAsWorksheet(AppData&) {}
void PlaceSosiCoordinateLocator(AppData&) {}

// Tool, import and settings dialogs

bool RunImportResultsDialog(ImportResultsDialogData&, BaseFileCls&)
{
    return false;
}
bool RunUpdateProjectDialog(UpdateProjectDialogData&)
{
    return false;
}
bool RunCaptureSettingsDialog(DialogDataHeader&)
{
    return false;
}

// Terrain core: the operator engine

// Of the chain only its last links, the survey points and the constraint
// lines, are built; the operator rebuild and the other kinds' hooks before
// them do nothing yet.
void ProcessElementEvents(PendingElementEvents& pending)
{
    const Int32 code = pending.lastEventCode;
    if (code >= APINotifyElement_New && code <= APINotifyElement_Delete)
        RunSurveyRefreshHooks(code, pending.elementHeads, pending.previousElements);
    gOwnElementCreation = false;
}
