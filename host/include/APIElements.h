// Host records of the element database: element heads and per-type element
// records, memos with their parts, user data, neig and selection records,
// layers, windows, databases and stories. Every record is plain data, so lists
// may copy it byte-wise; zero-fill a record before use.
#pragma once

#include <type_traits>

#include "GSGuid.h"
#include "GSRoot.h"

// Element types, as the host numbers them.
constexpr Int32 API_ZombieElemID = 0;  // no type; in lists: every type
constexpr Int32 API_WallID = 1;
constexpr Int32 API_WindowID = 4;
constexpr Int32 API_DoorID = 5;
constexpr Int32 API_ObjectID = 6;
constexpr Int32 API_LampID = 7;
constexpr Int32 API_SlabID = 8;
constexpr Int32 API_RoofID = 9;
constexpr Int32 API_MeshID = 10;
constexpr Int32 API_TextID = 15;
constexpr Int32 API_ZoneID = 17;
constexpr Int32 API_HatchID = 18;
constexpr Int32 API_LineID = 19;
constexpr Int32 API_PolyLineID = 20;
constexpr Int32 API_ArcID = 21;
constexpr Int32 API_CircleID = 22;
constexpr Int32 API_SplineID = 23;
constexpr Int32 API_HotspotID = 24;
constexpr Int32 API_DetailID = 32;
// Section, elevation and interior-elevation markers; each has a database of
// its own.
constexpr Int32 API_CutPlaneID = 25;
constexpr Int32 API_CameraID = 26;
constexpr Int32 API_CamSetID = 27;
constexpr Int32 API_ElevationID = 33;
constexpr Int32 API_InteriorElevationID = 34;

struct API_Coord {
    double x;
    double y;
};

struct API_Coord3D {
    double x;
    double y;
    double z;
};

// A box in space; an element's 3D box spans its model.
struct API_Box3D {
    double xMin;
    double yMin;
    double zMin;
    double xMax;
    double yMax;
    double zMax;
};

// An arc edge of a polygon: from coordinate begIndex to endIndex (1-based),
// bulging by arcAngle (radians, signed).
struct API_PolyArc {
    Int32 begIndex;
    Int32 endIndex;
    double arcAngle;
};

// Counts of an element's polygon; the memo holds coordinates 0..coordCount
// (entry 0 unused), contour ends 0..contourCount and arcCount arcs.
struct API_Polygon {
    Int32 coordCount;
    Int32 contourCount;
    Int32 arcCount;
};

// A material choice that can override the default.
struct API_OverriddenMaterial {
    Int32 index;
    bool overridden;
};

struct API_Elem_Head {
    Int32 type;
    Int32 variation;
    API_Guid guid;
    UInt64 stamp;  // renewed by every creation and change
    Int16 story;
    Int32 layer;
    API_Guid groupGuid;
};

struct API_ObjectType {
    API_Elem_Head head;
    Int32 libPartIndex;
    API_Coord position;
    double angle;
    bool mirrored;
    double sizeA;
    double sizeB;
    double level;
    Int16 pen;
    Int32 lineType;
};

// Walls, roofs and detail markers: an outline polygon.
struct API_WallType {
    API_Elem_Head head;
    API_Polygon poly;
};

// Windows and doors: the library part placed in the wall opening.
struct API_WindowType {
    API_Elem_Head head;
    Int32 libPartIndex;
};

// Zones: a stamp library part and the zone's outline.
struct API_ZoneType {
    API_Elem_Head head;
    Int32 libPartIndex;
    API_Polygon poly;
};

struct API_SlabType {
    API_Elem_Head head;
    API_Polygon poly;
    double thickness;
    double level;  // relative to its story
};

struct API_MeshType {
    API_Elem_Head head;
    API_Polygon poly;
    Int32 levelCoordCount;
    Int32 levelLineCount;
    Int16 contourPen;
    Int16 levelLinePen;
    Int32 lineType;
    Int16 fillPen;
    Int16 fillBackgroundPen;
    bool overrideFillPen;
    bool overrideBackgroundPen;
    Int16 fillContourPen;
    API_OverriddenMaterial topMaterial;
    API_OverriddenMaterial sideMaterial;
    API_OverriddenMaterial bottomMaterial;
    Int32 ridgeDisplay;
    Int32 triangleDisplay;
    Int32 skirtDisplay;  // 1: visible
    double level;
    double skirtLevel;
};

// The memo holds the content (UTF-8) and, for several lines, where each
// line starts in it.
struct API_TextType {
    API_Elem_Head head;
    Int32 fontIndex;
    Int32 charCode;  // the character set of the text's font
    API_Coord position;
    double size;
    Int16 pen;
    double angle;  // radians
    Int32 nLine;
};

struct API_HatchType {
    API_Elem_Head head;
    API_Polygon poly;
    Int16 contourPen;
    Int16 fillPen;
    Int16 fillBackgroundPen;
    Int32 fillType;
    Int32 lineType;
};

struct API_LineType {
    API_Elem_Head head;
    API_Coord begin;
    API_Coord end;
    Int16 pen;
    Int32 lineType;
};

struct API_PolyLineType {
    API_Elem_Head head;
    Int16 constructionMethod;  // how the tool takes the vertices: 1 segment by segment
    API_Polygon poly;
    Int16 pen;
    Int32 lineType;
};

// Arcs and circles.
struct API_ArcType {
    API_Elem_Head head;
    API_Coord origin;
    double radius;
    double axisRatio;
    double begAngle;
    double endAngle;
    double mainAxisAngle;
    bool wholeCircle;
    Int16 pen;
    Int32 lineType;
};

// The memo holds its control points from index 0 (as many as the handle
// holds) and one direction record per point.
struct API_SplineType {
    API_Elem_Head head;
    bool closed;
    Int16 pen;
    Int32 lineType;
};

struct API_HotspotType {
    API_Elem_Head head;
    API_Coord position;
    double height;
    Int16 pen;
};

// Sections, elevations and interior elevations: the database of the view.
struct API_ViewMarkerType {
    API_Elem_Head head;
    API_Guid databaseGuid;
};

// A perspective camera of a camera set: where the eye stands and where it
// looks, each with its height, and its neighbours in the set's walk.
struct API_PerspCamType {
    API_Elem_Head head;
    API_Guid camSetGuid;
    API_Guid prevCam;
    API_Guid nextCam;
    API_Coord eye;
    API_Coord target;
    double eyeHeight;
    double targetHeight;
    double stepDistance;  // between this camera and the next
    double viewAngle;
    double frameWidth;
    double frameHeight;
    Int32 pauseFrames;
};

// A camera set: its name and how a walk through its cameras runs.
struct API_CamSetType {
    API_Elem_Head head;
    GSUniChar name[32];
    Int32 smooth;
    Int32 inAnimation;
    Int32 closedPath;
    Int32 framesBetween;
};

// The element record: the head, then the fields of the element's type.
union API_Element {
    API_Elem_Head header;
    API_WallType wall;
    API_WindowType window;
    API_WindowType door;
    API_ObjectType object;
    API_ObjectType lamp;
    API_WallType roof;
    API_ZoneType zone;
    API_WallType detail;
    API_SlabType slab;
    API_MeshType mesh;
    API_TextType text;
    API_HatchType hatch;
    API_LineType line;
    API_PolyLineType polyLine;
    API_ArcType arc;
    API_ArcType circle;
    API_SplineType spline;
    API_HotspotType hotspot;
    API_ViewMarkerType viewMarker;
    API_PerspCamType camera;
    API_CamSetType camset;
};

static_assert(std::is_trivially_copyable_v<API_Element>, "lists copy element records byte-wise");

// A level point of a mesh; vertexId counts from 0.
struct API_MeshLevelCoord {
    API_Coord3D c;
    Int32 vertexId;
};

// The Bézier direction at a spline control point.
struct API_SplineDir {
    double lenPrev;
    double lenNext;
    double dirAngle;
};

// How an element's side is cut along one edge: a kind of the element's own
// and an angle (radians).
struct API_EdgeSide {
    Int32 kind;
    double angle;
};

// A library-part parameter record; declared with the library parts.
struct API_AddParType;

// The variable-length parts of an element, each in a host memory handle (null
// when absent). Whoever fetched or built a memo disposes of it.
struct API_ElementMemo {
    API_Coord** coords;
    Int32** contourEnds;
    API_PolyArc** arcs;
    Int32** vertexIds;
    double** heights;  // mesh: one per coordinate
    API_MeshLevelCoord** levelCoords;
    Int32** levelLineEnds;  // cumulative counts of level coordinates
    API_AddParType** params;
    GSUniChar** infoString;  // the element's ID text, terminated
    API_SplineDir** bezierDirs;
    Int32** edgeIds;     // polygon: one per coordinate, 1-based like the vertex ids
    Int32** contourIds;  // polygon: one per contour end, 1-based
    // Polygon, per coordinate like the edge ids; either may be absent: how
    // the element's side is cut at each edge (a handle), and each edge's side
    // material (a pointer block, BMAllocatePtr).
    API_EdgeSide** edgeSides;
    API_OverriddenMaterial* edgeMaterials;
    char** textContent;      // UTF-8, terminated
    Int32** textLineStarts;  // nLine + 1 byte offsets
};

// Memo part masks.
constexpr UInt64 APIMemoMask_Polygon = 1;   // coordinates, contour ends, arcs, all ids
constexpr UInt64 APIMemoMask_MeshData = 2;  // heights, level coordinates and level-line ends
constexpr UInt64 APIMemoMask_Params = 4;
constexpr UInt64 APIMemoMask_InfoString = 8;
constexpr UInt64 APIMemoMask_Spline = 16;  // Bézier directions
constexpr UInt64 APIMemoMask_TextContent = 32;
constexpr UInt64 APIMemoMask_All = 0x3fffffffbfffffffULL;

// An element's user data: a versioned block in a handle.
struct API_ElementUserData {
    Int32 dataVersion;
    UInt16 platformSign;
    UInt32 flags;
    GSHandle dataHdl;
};

constexpr UInt16 API_PlatformSignWindows = 0x5757;  // "WW"

// A hit on an element: neig kind, the element, and which part was hit.
struct API_Neig {
    Int32 kind;
    API_Guid guid;
    bool inIndex;
    Int32 index;     // 1-based segment or vertex of the hit part
    Int32 subIndex;  // further detail of the hit part
};

struct API_SelectionInfo {
    Int32 typeID;  // 0: nothing selected, 1: elements
    Int32 editableCount;
    Int32 count;
    GSHandle marquee;  // the caller frees it
};

// Element filter flags.
constexpr UInt32 API_Filter_Editable = 1;        // its layer is not locked
constexpr UInt32 API_Filter_OnVisibleLayer = 2;  // its layer is not hidden
constexpr UInt32 API_Filter_OnCurrentStory = 4;

// Attributes: layers and fonts.
constexpr Int32 API_LayerAttrID = 2;

constexpr Int32 API_LayerFlag_Hidden = 1;
constexpr Int32 API_LayerFlag_Locked = 2;

struct API_Attr_Head {
    Int32 typeID;
    Int32 index;  // 0 on lookup: by name
    Int32 flags;
    char name[256];
};

struct API_LayerType {
    API_Attr_Head head;
};

// A font attribute; charCode is its character set.
constexpr Int32 API_FontAttrID = 9;

struct API_FontType {
    API_Attr_Head head;
    Int32 charCode;
};

// Pens, line types, fills and materials.
constexpr Int32 API_PenAttrID = 1;
constexpr Int32 API_LinetypeAttrID = 3;
constexpr Int32 API_FilltypeAttrID = 4;
constexpr Int32 API_MaterialAttrID = 6;

// Colour components 0.0 to 1.0.
struct API_RGBColor {
    double f_red;
    double f_green;
    double f_blue;
};

struct API_PenType {
    API_Attr_Head head;
    API_RGBColor rgb;
    double width;  // millimetres
};

// Line types: head.flags has APILine_ScaleWithPlan when the pattern is drawn
// to the plan's scale.
constexpr Int32 APILine_ScaleWithPlan = 2;
constexpr Int32 APILine_SolidLine = 0;
constexpr Int32 APILine_DashedLine = 1;
constexpr Int32 APILine_SymbolLine = 2;

struct API_LinetypeType {
    API_Attr_Head head;
    double defineScale;
    double period;
    double height;
    Int32 type;
    Int32 nItems;  // dash or symbol items of its definition
};

constexpr Int32 APIFill_Solid = 3;

struct API_FilltypeType {
    API_Attr_Head head;
    UInt8 bitPat[8];  // 8 rows of 8 pixels, high bit left
    Int32 kind;       // the host's kind of fill (APIFill_Solid, ...)
};

struct API_MaterialType {
    API_Attr_Head head;
    API_RGBColor surfaceRGB;
};

// Profiles of the profile manager: their shapes come with the definition.
constexpr Int32 API_ProfileAttrID = 10;

union API_Attribute {
    API_Attr_Head header;
    API_LayerType layer;
    API_PenType pen;
    API_LinetypeType linetype;
    API_FilltypeType filltype;
    API_MaterialType material;
    API_FontType font;
};

// The definition of a line type (HostGetAttributeDefs): its dashes, or its
// symbol items, each list in a handle.
struct API_DashItems {
    double dash;
    double gap;
};

// Kinds of symbol items.
constexpr Int32 APILine_SeparatorItem = 1;
constexpr Int32 APILine_CenterDotItem = 2;
constexpr Int32 APILine_CenterLineItem = 3;
constexpr Int32 APILine_DotItem = 4;
constexpr Int32 APILine_RightAngleItem = 5;
constexpr Int32 APILine_ParallelItem = 6;
constexpr Int32 APILine_LineItem = 7;
constexpr Int32 APILine_CircItem = 8;
constexpr Int32 APILine_ArcItem = 9;

struct API_LineItems {
    Int32 itemType;
    double itemBegPos;  // position along the pattern
    double itemLength;
    API_Coord begPos;
    API_Coord endPos;
    double radius;
    double begAngle;
    double endAngle;
};

// One record of a profile's drawing with its box; the profile's own
// shapes (its hatches) are records of kind APIProfile_Hatch.
constexpr Int32 APIProfile_Hatch = 6;

struct API_ProfileShape {
    Int32 recordType;
    double xMin, yMin, xMax, yMax;
};

struct API_AttributeDef {
    API_DashItems** ltype_dashItems;
    API_LineItems** ltype_lineItems;
    API_ProfileShape** profile_shapes;
};

// Windows and databases.
constexpr Int32 APIWind_FloorPlan = 1;
constexpr Int32 APIWind_Section = 2;
constexpr Int32 APIWind_3DModel = 4;
constexpr Int32 APIWind_Elevation = 10;
constexpr Int32 APIWind_InteriorElevation = 11;
constexpr Int32 APIWind_Worksheet = 12;

// A worksheet's database also carries its reference id and name.
struct API_WindowInfo {
    Int32 typeID;
    Int32 index;
    API_Guid databaseGuid;
    GSUniChar ref[32];
    GSUniChar name[256];
};

using API_DatabaseInfo = API_WindowInfo;

// Stories.
struct API_StoryType {
    Int16 index;
    double level;
};

// Story settings: records for the stories firstStory..lastStory in order, in a
// handle the caller frees.
struct API_StoryInfo {
    Int16 firstStory;
    Int16 lastStory;
    Int16 currentStory;
    API_StoryType** stories;
};

constexpr Int32 API_StoryCmd_GoTo = 0;

struct API_StoryCmdType {
    Int32 action;
    Int16 index;
};

// Request codes of HostDatabase, HostEnvironment and HostAutomate.
constexpr UInt32 HostRequestCode(const char (&code)[5])
{
    return UInt32(static_cast<unsigned char>(code[0])) << 24 |
           UInt32(static_cast<unsigned char>(code[1])) << 16 |
           UInt32(static_cast<unsigned char>(code[2])) << 8 | static_cast<unsigned char>(code[3]);
}

// HostDatabase: make a database current (API_DatabaseInfo*), read the front
// window (API_WindowInfo*), read the current database (API_DatabaseInfo*).
constexpr UInt32 APIDb_ChangeDatabase = HostRequestCode("CDAT");
constexpr UInt32 APIDb_GetWindow = HostRequestCode("GWIN");
constexpr UInt32 APIDb_GetDatabase = HostRequestCode("GDAT");
// HostDatabase: the independent worksheets (GS::Array<API_DatabaseInfo>*),
// one worksheet's record by its GUID (API_DatabaseInfo*), a new worksheet
// with the record's reference id and name (API_DatabaseInfo*; its index and
// GUID are written back), a worksheet's new name (API_DatabaseInfo*).
constexpr UInt32 APIDb_GetWorksheetDatabases = HostRequestCode("GWDI");
constexpr UInt32 APIDb_GetDatabaseInfo = HostRequestCode("GDBI");
constexpr UInt32 APIDb_NewDatabase = HostRequestCode("NDAT");
constexpr UInt32 APIDb_ModifyDatabase = HostRequestCode("MDAT");
// HostDatabase: the 3D box of an element's model (const API_Elem_Head*,
// API_Box3D*); an error for an element without a model.
constexpr UInt32 APIDb_CalcBounds = HostRequestCode("CABO");
// HostDatabase: an element's info string (const API_Guid*, GS::UniString*).
constexpr UInt32 APIDb_GetElementInfoString = HostRequestCode("GEIS");
// HostDatabase: the box the current window shows (API_Box3D*, z unused).
constexpr UInt32 APIDb_GetZoom = HostRequestCode("GZOM");
// HostAutomate: bring a window to the front with its database (API_WindowInfo*).
constexpr UInt32 APIDo_ChangeWindow = HostRequestCode("CHWD");
// HostAutomate: rebuild the current window's view.
constexpr UInt32 APIDo_Rebuild = HostRequestCode("RBLD");
// HostAutomate: redraw the current window.
constexpr UInt32 APIDo_Redraw = HostRequestCode("RDRW");
// HostAutomate: zoom the current window to its elements.
constexpr UInt32 APIDo_Zoom = HostRequestCode("ZOOM");
// HostEnvironment: the story settings (API_StoryInfo*), a story command
// (API_StoryCmdType*; fails for an unknown story).
constexpr UInt32 APIEnv_GetStories = HostRequestCode("GSTO");
constexpr UInt32 APIEnv_ChangeStory = HostRequestCode("CSTO");

// The host's working-unit preferences, kind 0 of the preferences request.
struct API_WorkingUnitPrefs {
    Int32 lengthUnit;
    Int16 lenDecimals;  // decimals of lengths
    Int16 reserved[7];
};

// HostEnvironment: the preferences of a kind (par1: the record, par2: const
// Int32* kind; kind 0: API_WorkingUnitPrefs).
constexpr UInt32 APIEnv_GetPreferencesID = HostRequestCode("GPRF");

// The toolbox: the tool of an element type and variation (0 / 0: the arrow).
struct API_ToolBoxItem {
    Int32 typeID;
    Int32 variation;
    Int32 reserved[6];
};

// HostEnvironment: the current tool (API_ToolBoxItem*), choose a tool
// (API_ToolBoxItem*; fails for a type without a tool), whether groups are
// suspended (bool*).
constexpr UInt32 APIEnv_GetToolBoxMode = HostRequestCode("GTBX");
constexpr UInt32 APIEnv_SetToolBoxMode = HostRequestCode("STBX");
constexpr UInt32 APIEnv_IsSuspendGroupOn = HostRequestCode("ISSG");
// HostElementTool: switch group suspension on or off (the list is empty).
constexpr UInt32 APITool_SuspendGroups = HostRequestCode("SUSP");
// HostElementTool: make the listed elements one new group.
constexpr UInt32 APITool_Group = HostRequestCode("GRUP");
