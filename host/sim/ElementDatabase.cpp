#include "ElementDatabase.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <new>
#include <set>
#include <utility>

#include "HostSim.h"
#include "SimAttributes.h"
#include "SimInput.h"
#include "SimParams.h"
#include "SimText.h"
#include "SimWindow3D.h"

namespace sim {

namespace {

// One field of an element record: a change mask marks it when any of its
// bytes is non-zero.
struct Field {
    size_t offset;
    size_t size;
};

#define LV_FIELD(member)                                                                  \
    Field                                                                                 \
    {                                                                                     \
        offsetof(API_Element, member), sizeof(static_cast<API_Element*>(nullptr)->member) \
    }

// Head fields a change may set; type, variation, GUID and stamp are the host's.
const std::vector<Field> kHeadFields = {LV_FIELD(header.story), LV_FIELD(header.layer),
                                        LV_FIELD(header.groupGuid)};

const std::vector<Field> kObjectFields = {
    LV_FIELD(object.libPartIndex), LV_FIELD(object.position), LV_FIELD(object.angle),
    LV_FIELD(object.mirrored),     LV_FIELD(object.sizeA),    LV_FIELD(object.sizeB),
    LV_FIELD(object.level),        LV_FIELD(object.pen),      LV_FIELD(object.lineType)};

const std::vector<Field> kWallFields = {
    LV_FIELD(wall.poly.coordCount), LV_FIELD(wall.poly.contourCount), LV_FIELD(wall.poly.arcCount)};

const std::vector<Field> kWindowFields = {LV_FIELD(window.libPartIndex)};

const std::vector<Field> kZoneFields = {LV_FIELD(zone.libPartIndex), LV_FIELD(zone.poly.coordCount),
                                        LV_FIELD(zone.poly.contourCount),
                                        LV_FIELD(zone.poly.arcCount)};

const std::vector<Field> kSlabFields = {
    LV_FIELD(slab.poly.coordCount), LV_FIELD(slab.poly.contourCount), LV_FIELD(slab.poly.arcCount),
    LV_FIELD(slab.thickness), LV_FIELD(slab.level)};

const std::vector<Field> kMeshFields = {
    LV_FIELD(mesh.poly.coordCount), LV_FIELD(mesh.poly.contourCount),
    LV_FIELD(mesh.poly.arcCount),   LV_FIELD(mesh.levelCoordCount),
    LV_FIELD(mesh.levelLineCount),  LV_FIELD(mesh.contourPen),
    LV_FIELD(mesh.levelLinePen),    LV_FIELD(mesh.lineType),
    LV_FIELD(mesh.fillPen),         LV_FIELD(mesh.fillBackgroundPen),
    LV_FIELD(mesh.overrideFillPen), LV_FIELD(mesh.overrideBackgroundPen),
    LV_FIELD(mesh.fillContourPen),  LV_FIELD(mesh.topMaterial),
    LV_FIELD(mesh.sideMaterial),    LV_FIELD(mesh.bottomMaterial),
    LV_FIELD(mesh.ridgeDisplay),    LV_FIELD(mesh.triangleDisplay),
    LV_FIELD(mesh.skirtDisplay),    LV_FIELD(mesh.level),
    LV_FIELD(mesh.skirtLevel)};

const std::vector<Field> kTextFields = {LV_FIELD(text.fontIndex), LV_FIELD(text.charCode),
                                        LV_FIELD(text.position), LV_FIELD(text.size)};

const std::vector<Field> kHatchFields = {
    LV_FIELD(hatch.poly.coordCount), LV_FIELD(hatch.poly.contourCount),
    LV_FIELD(hatch.poly.arcCount),   LV_FIELD(hatch.contourPen),
    LV_FIELD(hatch.fillPen),         LV_FIELD(hatch.fillBackgroundPen),
    LV_FIELD(hatch.fillType),        LV_FIELD(hatch.lineType)};

const std::vector<Field> kLineFields = {LV_FIELD(line.begin), LV_FIELD(line.end),
                                        LV_FIELD(line.pen), LV_FIELD(line.lineType)};

const std::vector<Field> kPolyLineFields = {
    LV_FIELD(polyLine.poly.coordCount), LV_FIELD(polyLine.poly.contourCount),
    LV_FIELD(polyLine.poly.arcCount),   LV_FIELD(polyLine.pen),
    LV_FIELD(polyLine.lineType),        LV_FIELD(polyLine.constructionMethod)};

const std::vector<Field> kArcFields = {
    LV_FIELD(arc.origin),      LV_FIELD(arc.radius),   LV_FIELD(arc.axisRatio),
    LV_FIELD(arc.begAngle),    LV_FIELD(arc.endAngle), LV_FIELD(arc.mainAxisAngle),
    LV_FIELD(arc.wholeCircle), LV_FIELD(arc.pen),      LV_FIELD(arc.lineType)};

const std::vector<Field> kSplineFields = {LV_FIELD(spline.closed), LV_FIELD(spline.pen),
                                          LV_FIELD(spline.lineType)};

const std::vector<Field> kHotspotFields = {LV_FIELD(hotspot.position), LV_FIELD(hotspot.height),
                                           LV_FIELD(hotspot.pen)};

const std::vector<Field> kCameraFields = {
    LV_FIELD(camera.camSetGuid),   LV_FIELD(camera.prevCam),      LV_FIELD(camera.nextCam),
    LV_FIELD(camera.eye),          LV_FIELD(camera.target),       LV_FIELD(camera.eyeHeight),
    LV_FIELD(camera.targetHeight), LV_FIELD(camera.stepDistance), LV_FIELD(camera.viewAngle),
    LV_FIELD(camera.frameWidth),   LV_FIELD(camera.frameHeight),  LV_FIELD(camera.pauseFrames)};

const std::vector<Field> kCamSetFields = {LV_FIELD(camset.name), LV_FIELD(camset.smooth),
                                          LV_FIELD(camset.inAnimation), LV_FIELD(camset.closedPath),
                                          LV_FIELD(camset.framesBetween)};

const std::vector<Field> kViewMarkerFields = {LV_FIELD(viewMarker.databaseGuid)};

#undef LV_FIELD

// The fields of the element types the database holds; null for other types.
const std::vector<Field>* FieldsOf(Int32 type)
{
    switch (type) {
        // Roofs and details share the wall's record, doors the window's and
        // lamps the object's.
        case API_WallID:
        case API_RoofID:
        case API_DetailID:
            return &kWallFields;
        case API_WindowID:
        case API_DoorID:
            return &kWindowFields;
        case API_ZoneID:
            return &kZoneFields;
        case API_ObjectID:
        case API_LampID:
            return &kObjectFields;
        case API_SlabID:
            return &kSlabFields;
        case API_MeshID:
            return &kMeshFields;
        case API_TextID:
            return &kTextFields;
        case API_HatchID:
            return &kHatchFields;
        case API_LineID:
            return &kLineFields;
        case API_PolyLineID:
            return &kPolyLineFields;
        case API_ArcID:
        case API_CircleID:
            return &kArcFields;
        case API_SplineID:
            return &kSplineFields;
        case API_HotspotID:
            return &kHotspotFields;
        case API_CameraID:
            return &kCameraFields;
        case API_CamSetID:
            return &kCamSetFields;
        case API_CutPlaneID:
            return &kViewMarkerFields;
        default:
            return nullptr;
    }
}

bool Marked(const API_Element& mask, const Field& field)
{
    const char* bytes = reinterpret_cast<const char*>(&mask) + field.offset;
    return std::any_of(bytes, bytes + field.size, [](char b) { return b != 0; });
}

void CopyField(API_Element& target, const API_Element& source, const Field& field)
{
    std::memcpy(reinterpret_cast<char*>(&target) + field.offset,
                reinterpret_cast<const char*>(&source) + field.offset, field.size);
}

void ApplyMask(API_Element& target, const API_Element& values, const API_Element& mask)
{
    for (const Field& field : kHeadFields)
        if (Marked(mask, field)) CopyField(target, values, field);
    if (const std::vector<Field>* fields = FieldsOf(target.header.type))
        for (const Field& field : *fields)
            if (Marked(mask, field)) CopyField(target, values, field);
}

// The polygon counts of the types that have a polygon, or null.
API_Polygon* PolygonOf(API_Element& element)
{
    switch (element.header.type) {
        case API_WallID:
            return &element.wall.poly;
        case API_RoofID:
            return &element.roof.poly;
        case API_ZoneID:
            return &element.zone.poly;
        case API_DetailID:
            return &element.detail.poly;
        case API_SlabID:
            return &element.slab.poly;
        case API_MeshID:
            return &element.mesh.poly;
        case API_HatchID:
            return &element.hatch.poly;
        case API_PolyLineID:
            return &element.polyLine.poly;
        default:
            return nullptr;
    }
}

constexpr size_t kPartItemSize[ElementDatabase::MemoPartCount] = {
    sizeof(API_Coord),
    sizeof(Int32),
    sizeof(API_PolyArc),
    sizeof(Int32),
    sizeof(double),
    sizeof(API_MeshLevelCoord),
    sizeof(Int32),
    1,  // parameter records are sized by their own header
    sizeof(GSUniChar),
    sizeof(API_SplineDir),
    sizeof(Int32),
    sizeof(Int32),
    sizeof(API_EdgeSide),
    sizeof(API_OverriddenMaterial),
    1,
    sizeof(Int32)};

constexpr UInt64 kPartMask[ElementDatabase::MemoPartCount] = {
    APIMemoMask_Polygon,    APIMemoMask_Polygon,  APIMemoMask_Polygon,     APIMemoMask_Polygon,
    APIMemoMask_MeshData,   APIMemoMask_MeshData, APIMemoMask_MeshData,    APIMemoMask_Params,
    APIMemoMask_InfoString, APIMemoMask_Spline,   APIMemoMask_Polygon,     APIMemoMask_Polygon,
    APIMemoMask_Polygon,    APIMemoMask_Polygon,  APIMemoMask_TextContent, APIMemoMask_TextContent};

GSHandle PartHandle(const API_ElementMemo& memo, int part)
{
    switch (part) {
        case ElementDatabase::Coords:
            return reinterpret_cast<GSHandle>(memo.coords);
        case ElementDatabase::ContourEnds:
            return reinterpret_cast<GSHandle>(memo.contourEnds);
        case ElementDatabase::Arcs:
            return reinterpret_cast<GSHandle>(memo.arcs);
        case ElementDatabase::VertexIds:
            return reinterpret_cast<GSHandle>(memo.vertexIds);
        case ElementDatabase::Heights:
            return reinterpret_cast<GSHandle>(memo.heights);
        case ElementDatabase::LevelCoords:
            return reinterpret_cast<GSHandle>(memo.levelCoords);
        case ElementDatabase::LevelLineEnds:
            return reinterpret_cast<GSHandle>(memo.levelLineEnds);
        case ElementDatabase::Params:
            return reinterpret_cast<GSHandle>(memo.params);
        case ElementDatabase::InfoString:
            return reinterpret_cast<GSHandle>(memo.infoString);
        case ElementDatabase::BezierDirs:
            return reinterpret_cast<GSHandle>(memo.bezierDirs);
        case ElementDatabase::EdgeIds:
            return reinterpret_cast<GSHandle>(memo.edgeIds);
        case ElementDatabase::ContourIds:
            return reinterpret_cast<GSHandle>(memo.contourIds);
        case ElementDatabase::EdgeSides:
            return reinterpret_cast<GSHandle>(memo.edgeSides);
        case ElementDatabase::TextContent:
            return reinterpret_cast<GSHandle>(memo.textContent);
        case ElementDatabase::TextLineStarts:
            return reinterpret_cast<GSHandle>(memo.textLineStarts);
        default:
            return nullptr;
    }
}

void SetPartHandle(API_ElementMemo& memo, int part, GSHandle handle)
{
    switch (part) {
        case ElementDatabase::Coords:
            memo.coords = reinterpret_cast<API_Coord**>(handle);
            break;
        case ElementDatabase::ContourEnds:
            memo.contourEnds = reinterpret_cast<Int32**>(handle);
            break;
        case ElementDatabase::Arcs:
            memo.arcs = reinterpret_cast<API_PolyArc**>(handle);
            break;
        case ElementDatabase::VertexIds:
            memo.vertexIds = reinterpret_cast<Int32**>(handle);
            break;
        case ElementDatabase::Heights:
            memo.heights = reinterpret_cast<double**>(handle);
            break;
        case ElementDatabase::LevelCoords:
            memo.levelCoords = reinterpret_cast<API_MeshLevelCoord**>(handle);
            break;
        case ElementDatabase::LevelLineEnds:
            memo.levelLineEnds = reinterpret_cast<Int32**>(handle);
            break;
        case ElementDatabase::Params:
            memo.params = reinterpret_cast<API_AddParType**>(handle);
            break;
        case ElementDatabase::InfoString:
            memo.infoString = reinterpret_cast<GSUniChar**>(handle);
            break;
        case ElementDatabase::BezierDirs:
            memo.bezierDirs = reinterpret_cast<API_SplineDir**>(handle);
            break;
        case ElementDatabase::EdgeIds:
            memo.edgeIds = reinterpret_cast<Int32**>(handle);
            break;
        case ElementDatabase::ContourIds:
            memo.contourIds = reinterpret_cast<Int32**>(handle);
            break;
        case ElementDatabase::EdgeSides:
            memo.edgeSides = reinterpret_cast<API_EdgeSide**>(handle);
            break;
        case ElementDatabase::TextContent:
            memo.textContent = reinterpret_cast<char**>(handle);
            break;
        case ElementDatabase::TextLineStarts:
            memo.textLineStarts = reinterpret_cast<Int32**>(handle);
            break;
        default:
            break;
    }
}

bool KnownWindowType(Int32 type)
{
    return type == APIWind_FloorPlan || type == APIWind_Section || type == APIWind_3DModel ||
           type == APIWind_Elevation || type == APIWind_InteriorElevation ||
           type == APIWind_Worksheet;
}

API_Guid DatabaseGuid(Int32 type)
{
    API_Guid guid{};
    guid.time = 0xDA7A0000u | static_cast<UInt32>(type & 0xFFFF);
    return guid;
}

// The user data the host keeps for one element at most.
constexpr UInt64 kMaxUserDataBytes = UInt64(1) << 30;

// Entry count of a stored part.
size_t PartCount(const std::vector<char>& bytes, int part)
{
    return bytes.size() / kPartItemSize[part];
}

// The memo must hold what the element's counts promise, so that readers that
// walk the counts stay inside the handles.
template <typename Parts>
bool MemoFits(API_Element& element, const std::array<bool, ElementDatabase::MemoPartCount>& present,
              const Parts& bytes)
{
    auto holds = [&](int part, Int32 count) {
        if (count < 0) return false;
        if (count == 0) return true;
        return present[part] && PartCount(bytes[part], part) >= size_t(count);
    };
    if (const API_Polygon* poly = PolygonOf(element)) {
        if (!holds(ElementDatabase::Coords, poly->coordCount > 0 ? poly->coordCount + 1 : 0) ||
            !holds(ElementDatabase::ContourEnds,
                   poly->contourCount > 0 ? poly->contourCount + 1 : 0) ||
            !holds(ElementDatabase::Arcs, poly->arcCount))
            return false;
    }
    if (element.header.type == API_MeshID) {
        if (!holds(ElementDatabase::LevelCoords, element.mesh.levelCoordCount) ||
            !holds(ElementDatabase::LevelLineEnds, element.mesh.levelLineCount))
            return false;
    }
    return true;
}

ElementDatabase* Db()
{
    HostSim* host = HostSim::Current();
    return host != nullptr ? &host->Elements() : nullptr;
}

GSErrCode TableGetElement(API_Element* element)
{
    ElementDatabase* db = Db();
    return db != nullptr ? db->GetElement(element) : APIERR_GENERAL;
}
GSErrCode TableGetElementMemo(const API_Guid* guid, API_ElementMemo* memo, UInt64 mask)
{
    ElementDatabase* db = Db();
    return db != nullptr ? db->GetElementMemo(guid, memo, mask) : APIERR_GENERAL;
}
GSErrCode TableDisposeElementMemo(API_ElementMemo* memo)
{
    ElementDatabase* db = Db();
    return db != nullptr ? db->DisposeElementMemo(memo) : APIERR_GENERAL;
}
GSErrCode TableGetElementDefaults(API_Element* element, API_ElementMemo* memo)
{
    ElementDatabase* db = Db();
    return db != nullptr ? db->GetElementDefaults(element, memo) : APIERR_GENERAL;
}
GSErrCode TableCreateElement(API_Element* element, const API_ElementMemo* memo)
{
    ElementDatabase* db = Db();
    return db != nullptr ? db->CreateElement(element, memo) : APIERR_GENERAL;
}
// The final-change flag only matters to the host's own editing; every change
// here is applied at once.
GSErrCode TableChangeElement(API_Element* element, const API_Element* mask,
                             const API_ElementMemo* memo, UInt64 memoMask, bool)
{
    ElementDatabase* db = Db();
    return db != nullptr ? db->ChangeElement(element, mask, memo, memoMask) : APIERR_GENERAL;
}
GSErrCode TableChangeElementParameters(const API_Guid* guids, UInt32 count,
                                       const API_Element* values, const API_ElementMemo* memo,
                                       const API_Element* mask)
{
    ElementDatabase* db = Db();
    return db != nullptr ? db->ChangeElementParameters(guids, count, values, memo, mask)
                         : APIERR_GENERAL;
}
GSErrCode TableDeleteElements(const API_Guid* guids, UInt32 count)
{
    ElementDatabase* db = Db();
    return db != nullptr ? db->DeleteElements(guids, count) : APIERR_GENERAL;
}
GSErrCode TableGetElementList(Int32 type, GS::Array<API_Guid>* guids)
{
    ElementDatabase* db = Db();
    return db != nullptr ? db->GetElementList(type, guids) : APIERR_GENERAL;
}
GSErrCode TableGetElementListIn(Int32 type, const API_Box3D* box, GS::Array<API_Guid>* guids)
{
    ElementDatabase* db = Db();
    return db != nullptr ? db->GetElementListIn(type, box, guids) : APIERR_GENERAL;
}
// Variations and renovation filters are not modelled: every element passes them.
bool TableFilterElement(const API_Guid* guid, UInt32 flags, Int32, const API_Guid*)
{
    ElementDatabase* db = Db();
    return db != nullptr && db->FilterElement(guid, flags);
}
GSErrCode TableGetUserData(const API_Elem_Head* head, API_ElementUserData* userData)
{
    ElementDatabase* db = Db();
    return db != nullptr ? db->GetUserData(head, userData) : APIERR_GENERAL;
}
GSErrCode TableSetUserData(const API_Elem_Head* head, const API_ElementUserData* userData)
{
    ElementDatabase* db = Db();
    return db != nullptr ? db->SetUserData(head, userData) : APIERR_GENERAL;
}
GSErrCode TableClearUserData(const API_Elem_Head* head)
{
    ElementDatabase* db = Db();
    return db != nullptr ? db->ClearUserData(head) : APIERR_GENERAL;
}
GSErrCode TableGetSelection(API_SelectionInfo* info, GS::Array<API_Neig>* neigs, bool onlyEditable)
{
    ElementDatabase* db = Db();
    return db != nullptr ? db->GetSelection(info, neigs, onlyEditable) : APIERR_GENERAL;
}
GSErrCode TableSelectElements(const API_Neig* neigs, UInt32 count, bool add)
{
    ElementDatabase* db = Db();
    return db != nullptr ? db->SelectElements(neigs, count, add) : APIERR_GENERAL;
}
GSErrCode TableDeselectAll()
{
    ElementDatabase* db = Db();
    return db != nullptr ? db->DeselectAll() : APIERR_GENERAL;
}
GSErrCode TableUndoableCommand(const GS::UniString* name, GSErrCode (*body)(void*), void* context)
{
    ElementDatabase* db = Db();
    return db != nullptr ? db->UndoableCommand(name, body, context) : APIERR_GENERAL;
}
GSErrCode TableGetAttribute(API_Attribute* attribute)
{
    ElementDatabase* db = Db();
    return db != nullptr ? db->GetAttribute(attribute) : APIERR_GENERAL;
}
GSErrCode TableGetAttributeCount(Int32 typeID, Int32* count)
{
    ElementDatabase* db = Db();
    return db != nullptr ? db->GetAttributeCount(typeID, count) : APIERR_GENERAL;
}
GSErrCode TableCreateAttribute(API_Attribute* attribute)
{
    ElementDatabase* db = Db();
    return db != nullptr ? db->CreateAttribute(attribute) : APIERR_GENERAL;
}
GSErrCode TableModifyAttribute(API_Attribute* attribute)
{
    ElementDatabase* db = Db();
    return db != nullptr ? db->ModifyAttribute(attribute) : APIERR_GENERAL;
}
GSErrCode TableDatabase(UInt32 code, void* par1, void* par2)
{
    ElementDatabase* db = Db();
    return db != nullptr ? db->Database(code, par1, par2) : APIERR_GENERAL;
}
GSErrCode TableEnvironment(UInt32 code, void* par1, void* par2)
{
    ElementDatabase* db = Db();
    return db != nullptr ? db->Environment(code, par1, par2) : APIERR_GENERAL;
}
GSErrCode TableAutomate(UInt32 code, void* par1, void* par2)
{
    ElementDatabase* db = Db();
    return db != nullptr ? db->Automate(code, par1, par2) : APIERR_GENERAL;
}
GSErrCode TableAttachElementObserver(const API_Guid* guid, UInt32 flags)
{
    ElementDatabase* db = Db();
    return db != nullptr ? db->AttachElementObserver(guid, flags) : APIERR_GENERAL;
}
GSErrCode TableChangeElementDefaults(API_Element* element, const API_ElementMemo* memo,
                                     const API_Element* mask)
{
    ElementDatabase* db = Db();
    return db != nullptr ? db->ChangeElementDefaults(element, memo, mask) : APIERR_GENERAL;
}

}  // namespace

size_t ElementDatabase::GuidHash::operator()(const API_Guid& guid) const
{
    return GuidIndex::Hash(guid);
}

bool ElementDatabase::GuidEqual::operator()(const API_Guid& a, const API_Guid& b) const
{
    return GuidIndex::Same(a, b);
}

ElementDatabase::ElementDatabase(HostSim& owner) : host(owner)
{
    project.layers.push_back({1, "Base layer", 0});
    project.nextLayerIndex = 2;
}

const HostElementTable& ElementDatabase::Table()
{
    static const HostElementTable table = {TableGetElement,
                                           TableGetElementMemo,
                                           TableDisposeElementMemo,
                                           TableGetElementDefaults,
                                           TableCreateElement,
                                           TableChangeElement,
                                           TableChangeElementParameters,
                                           TableDeleteElements,
                                           TableGetElementList,
                                           TableFilterElement,
                                           TableGetUserData,
                                           TableSetUserData,
                                           TableClearUserData,
                                           TableGetSelection,
                                           TableSelectElements,
                                           TableDeselectAll,
                                           TableUndoableCommand,
                                           TableGetAttribute,
                                           TableCreateAttribute,
                                           TableModifyAttribute,
                                           TableDatabase,
                                           TableEnvironment,
                                           TableAutomate,
                                           TableAttachElementObserver,
                                           TableGetAttributeCount,
                                           TableChangeElementDefaults,
                                           nullptr,  // element tools: the toolbox's
                                           nullptr,
                                           TableGetElementListIn};
    return table;
}

GSErrCode ElementDatabase::Log(std::string_view line, GSErrCode code)
{
    host.Log().Add(line, ": ", code == NoError ? std::string_view("ok") : ResultText(code));
    return code;
}

std::string_view ElementDatabase::GuidLine(std::string_view head, const API_Guid& guid,
                                           std::string_view tail)
{
    if (!host.Log().Kept()) return {};
    char text[GS::Guid::TextLength + 1];
    GS::Guid(guid).ConvertToString(text, sizeof text);
    lineBuffer.assign(head).append(text).append(tail);
    return lineBuffer;
}

ElementDatabase::StoredElement* ElementDatabase::Find(const API_Guid& guid)
{
    return project.elements.Find(guid);
}

void ElementDatabase::Store::ChunkMemory::operator()(Slot* slots) const
{
    ::operator delete(slots);
}

ElementDatabase::Store::Store(Store&& other) noexcept
{
    *this = std::move(other);
}

ElementDatabase::Store& ElementDatabase::Store::operator=(Store&& other) noexcept
{
    if (this == &other) return *this;
    Release();
    chunks = std::exchange(other.chunks, {});
    used = std::exchange(other.used, 0);
    freeSlots = std::exchange(other.freeSlots, {});
    index = std::move(other.index);
    other.index.Clear();
    observedGone = std::move(other.observedGone);
    other.observedGone.Clear();
    places = std::move(other.places);
    other.places.Clear();
    hint = std::exchange(other.hint, 0);
    walk = std::exchange(other.walk, {});
    walkNext = std::exchange(other.walkNext, 0);
    return *this;
}

ElementDatabase::Store::~Store()
{
    Release();
}

void ElementDatabase::Store::Release()
{
    for (UInt32 slot = 0; slot < used; ++slot) SlotAt(slot).~Slot();
    used = 0;
    chunks.clear();
    places.Clear();
}

UInt32 ElementDatabase::Store::SlotOf(const API_Guid& guid) const
{
    for (UInt32 slot = hint; slot < used && slot <= hint + 1; ++slot)
        if (Holds(slot, guid)) {
            hint = slot;
            return slot;
        }
    // The list's next element, or its first: a caller may go through it
    // twice (a filter pass, then a read pass).
    for (size_t at : {walkNext, size_t(0)})
        if (at < walk.size() && Holds(walk[at], guid)) {
            walkNext = at + 1;
            hint = walk[at];
            return hint;
        }
    const UInt32 slot = index.Find(guid, KeyOf());
    if (slot != GuidIndex::kNone) hint = slot;
    return slot;
}

bool ElementDatabase::Store::Holds(UInt32 slot, const API_Guid& guid) const
{
    const API_Elem_Head& head = SlotAt(slot).element.record.header;
    return head.type != API_ZombieElemID && GuidIndex::Same(head.guid, guid);
}

ElementDatabase::StoredElement* ElementDatabase::Store::Find(const API_Guid& guid)
{
    const UInt32 slot = SlotOf(guid);
    return slot != GuidIndex::kNone ? &SlotAt(slot).element : nullptr;
}

const ElementDatabase::StoredElement* ElementDatabase::Store::Find(const API_Guid& guid) const
{
    const UInt32 slot = SlotOf(guid);
    return slot != GuidIndex::kNone ? &SlotAt(slot).element : nullptr;
}

UInt32 ElementDatabase::Store::Add(const API_Guid& guid, StoredElement&& element)
{
    UInt32 slot;
    if (!freeSlots.empty()) {
        slot = freeSlots.back();
        freeSlots.pop_back();
    } else {
        if (used % kChunkSize == 0)
            chunks.emplace_back(static_cast<Slot*>(::operator new(kChunkSize * sizeof(Slot))));
        slot = used;
        new (&SlotAt(slot)) Slot{std::move(element)};
        ++used;
        StoredElement& stored = SlotAt(slot).element;
        if (observedGone.Size() > 0 && observedGone.Contains(guid)) stored.observed = true;
        index.Insert(guid, slot);
        if (places.Built()) places.File(slot, stored.record);
        return slot;
    }
    StoredElement& stored = SlotAt(slot).element;
    stored = std::move(element);
    if (observedGone.Size() > 0 && observedGone.Contains(guid)) stored.observed = true;
    index.Insert(guid, slot);
    if (places.Built()) places.File(slot, stored.record);
    return slot;
}

void ElementDatabase::Store::Put(const API_Guid& guid, StoredElement&& element)
{
    if (StoredElement* stored = Find(guid)) {
        const bool observed = stored->observed;
        if (places.Built()) places.Unfile(SlotOf(guid), stored->record);
        *stored = std::move(element);
        stored->observed = stored->observed || observed;
        if (places.Built()) places.File(SlotOf(guid), stored->record);
    } else {
        Add(guid, std::move(element));
    }
}

bool ElementDatabase::Store::Erase(const API_Guid& guid)
{
    const UInt32 slot = SlotOf(guid);
    if (slot == GuidIndex::kNone) return false;
    if (places.Built()) places.Unfile(slot, SlotAt(slot).element.record);
    index.Erase(guid, KeyOf());
    if (SlotAt(slot).element.observed) observedGone.Insert(guid);
    SlotAt(slot).element = StoredElement{};
    freeSlots.push_back(slot);
    return true;
}

bool ElementDatabase::Store::IsObserved(const API_Guid& guid) const
{
    if (const StoredElement* stored = Find(guid)) return stored->observed;
    return observedGone.Contains(guid);
}

void ElementDatabase::Store::Refile(const API_Guid& guid, const API_Element& before)
{
    if (!places.Built()) return;
    const UInt32 slot = SlotOf(guid);
    if (slot == GuidIndex::kNone) return;
    places.Unfile(slot, before);
    places.File(slot, SlotAt(slot).element.record);
}

std::vector<UInt32> ElementDatabase::Store::SlotsIn(const API_Box3D& box) const
{
    if (!places.Built()) {
        places.Build();
        for (UInt32 slot = 0; slot < used; ++slot)
            if (SlotAt(slot).element.record.header.type != API_ZombieElemID)
                places.File(slot, SlotAt(slot).element.record);
    }
    std::vector<UInt32> found;
    places.Candidates(box, [&](UInt32 slot) {
        const API_Element& record = SlotAt(slot).element.record;
        API_Box3D at;
        if (record.header.type == API_ZombieElemID || !Places::PlaceOf(record, at)) return;
        if (at.xMax < box.xMin || at.xMin > box.xMax || at.yMax < box.yMin || at.yMin > box.yMax)
            return;
        found.push_back(slot);
    });
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

namespace {
// Survey points lie metres apart: a cell holds a few and a short line
// touches one to four.
constexpr double kPlaceCell = 4.0;
// Beyond this far out, or across more cells than this, an element is wide.
constexpr double kPlaceReach = 1e9;
constexpr std::int64_t kMostPlaceCells = 256;
}  // namespace

void ElementDatabase::Store::Places::Clear()
{
    built = false;
    cells.clear();
    wide.clear();
}

bool ElementDatabase::Store::Places::PlaceOf(const API_Element& record, API_Box3D& box)
{
    API_Coord a, b;
    if (record.header.type == API_HotspotID) {
        a = b = record.hotspot.position;
    } else if (record.header.type == API_LineID) {
        a = record.line.begin;
        b = record.line.end;
    } else {
        return false;
    }
    box = API_Box3D{std::min(a.x, b.x), std::min(a.y, b.y), 0.0,
                    std::max(a.x, b.x), std::max(a.y, b.y), 0.0};
    return true;
}

bool ElementDatabase::Store::Places::CellsOf(const API_Box3D& box, Cells& cells)
{
    // Written so that a coordinate that is not a number fails.
    if (!(box.xMin >= -kPlaceReach && box.xMax <= kPlaceReach && box.yMin >= -kPlaceReach &&
          box.yMax <= kPlaceReach))
        return false;
    cells.x0 = std::int64_t(std::floor(box.xMin / kPlaceCell));
    cells.x1 = std::int64_t(std::floor(box.xMax / kPlaceCell));
    cells.y0 = std::int64_t(std::floor(box.yMin / kPlaceCell));
    cells.y1 = std::int64_t(std::floor(box.yMax / kPlaceCell));
    return (cells.x1 - cells.x0 + 1) * (cells.y1 - cells.y0 + 1) <= kMostPlaceCells;
}

void ElementDatabase::Store::Places::File(UInt32 slot, const API_Element& record)
{
    if (!Indexed(record.header.type)) return;
    API_Box3D box;
    Cells at;
    if (!PlaceOf(record, box) || !CellsOf(box, at)) {
        wide.push_back(slot);
        return;
    }
    for (std::int64_t x = at.x0; x <= at.x1; ++x)
        for (std::int64_t y = at.y0; y <= at.y1; ++y) cells[Key(x, y)].push_back(slot);
}

void ElementDatabase::Store::Places::Unfile(UInt32 slot, const API_Element& record)
{
    if (!Indexed(record.header.type)) return;
    auto drop = [slot](std::vector<UInt32>& slots) {
        const auto found = std::find(slots.begin(), slots.end(), slot);
        if (found == slots.end()) return;
        *found = slots.back();
        slots.pop_back();
    };
    API_Box3D box;
    Cells at;
    if (!PlaceOf(record, box) || !CellsOf(box, at)) {
        drop(wide);
        return;
    }
    for (std::int64_t x = at.x0; x <= at.x1; ++x)
        for (std::int64_t y = at.y0; y <= at.y1; ++y) {
            const auto cell = cells.find(Key(x, y));
            if (cell == cells.end()) continue;
            drop(cell->second);
            if (cell->second.empty()) cells.erase(cell);
        }
}

template <class Visit>
void ElementDatabase::Store::Places::Candidates(const API_Box3D& box, Visit&& visit) const
{
    for (UInt32 slot : wide) visit(slot);
    Cells at;
    API_Box3D reach = box;
    if (!CellsOf(reach, at)) {
        // A box across many cells reads every filed slot.
        for (const auto& [key, slots] : cells)
            for (UInt32 slot : slots) visit(slot);
        return;
    }
    for (std::int64_t x = at.x0; x <= at.x1; ++x)
        for (std::int64_t y = at.y0; y <= at.y1; ++y) {
            const auto cell = cells.find(Key(x, y));
            if (cell == cells.end()) continue;
            for (UInt32 slot : cell->second) visit(slot);
        }
}

void ElementDatabase::Store::Reserve(size_t n)
{
    index.Reserve(n);
    chunks.reserve((n + kChunkSize - 1) / kChunkSize);
}

void ElementDatabase::ShortBytes::assign(const char* begin, const char* end)
{
    const size_t size = size_t(end - begin);
    // The old bytes go last: the new ones may be among them.
    char* old = count > sizeof buffer ? Outside() : nullptr;
    if (size <= sizeof buffer) {
        if (size != 0) std::memmove(buffer, begin, size);
    } else {
        char* outside = new char[size];
        std::memcpy(outside, begin, size);
        std::memcpy(buffer, &outside, sizeof outside);
    }
    count = size;
    delete[] old;
}

void ElementDatabase::ShortBytes::clear()
{
    if (count > sizeof buffer) delete[] Outside();
    count = 0;
}

ElementDatabase::Placed ElementDatabase::PlacedAt(const API_Guid& guid, UInt32 slot) const
{
    const StoredElement& stored = project.elements.At(slot);
    return {guid, slot, stored.record.header.type, stored.worksheet};
}

bool ElementDatabase::BeforeStates::Holds(const API_Guid& guid) const
{
    return index.Find(guid, [this](UInt32 at) -> const API_Guid& { return entries[at].guid; }) !=
           GuidIndex::kNone;
}

void ElementDatabase::BeforeStates::Add(const API_Guid& guid, std::optional<StoredElement> element)
{
    index.Insert(guid, UInt32(entries.size()));
    entries.push_back({guid, std::move(element)});
}

ElementDatabase::Layer* ElementDatabase::FindLayer(Int32 index)
{
    for (Layer& layer : project.layers)
        if (layer.index == index) return &layer;
    return nullptr;
}

ElementDatabase::Layer* ElementDatabase::FindLayerByName(const char* name)
{
    for (Layer& layer : project.layers)
        if (layer.name == name) return &layer;
    return nullptr;
}

bool ElementDatabase::StoryExists(Int32 index) const
{
    return index >= firstStory && index < firstStory + Int32(storyLevels.size());
}

namespace {

// The GUID made from the counter's next two values after counter.
API_Guid GuidAfter(UInt64 counter)
{
    UInt64 words[2];
    for (UInt64& word : words) {
        UInt64 z = (++counter) * 0x9E3779B97F4A7C15ULL;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        word = z ^ (z >> 31);
    }
    API_Guid guid;
    guid.time = static_cast<UInt32>(words[0] >> 32);
    guid.mid = static_cast<UInt16>(words[0] >> 16);
    guid.high = static_cast<UInt16>((words[0] & 0x0FFF) | 0x4000);
    std::memcpy(guid.node, &words[1], 8);
    guid.node[0] = static_cast<unsigned char>((guid.node[0] & 0x3F) | 0x80);
    return guid;
}

}  // namespace

// Reproducible identifiers: the same run gives the same GUIDs.
API_Guid ElementDatabase::NewGuid()
{
    for (;;) {
        const API_Guid guid = GuidAfter(guidCounter);
        guidCounter += 2;
        if (Find(guid) != nullptr) continue;
        // The next element's entries in the indexes are fetched while the
        // caller goes on: in a large project each is a miss of the cache.
        const API_Guid next = GuidAfter(guidCounter);
        project.elements.Prefetch(next);
        return guid;
    }
}

GSErrCode ElementDatabase::CheckEditable(const StoredElement& element)
{
    const Layer* layer = FindLayer(element.record.header.layer);
    if (layer == nullptr) return NoError;  // its layer was removed: nothing protects it
    if (layer->flags & (API_LayerFlag_Hidden | API_LayerFlag_Locked)) return APIERR_NOTEDITABLE;
    return NoError;
}

bool ElementDatabase::IsEditable(const API_Guid& guid)
{
    const StoredElement* stored = Find(guid);
    return stored != nullptr && CheckEditable(*stored) == NoError;
}

void ElementDatabase::ApplyMemo(StoredMemo& stored, const API_ElementMemo& memo, UInt64 memoMask)
{
    for (int part = 0; part < MemoPartCount; ++part) {
        if ((memoMask & kPartMask[part]) == 0) continue;
        if (part == EdgeMaterials) {
            const char* block = reinterpret_cast<const char*>(memo.edgeMaterials);
            stored.present[part] = block != nullptr;
            stored.bytes[part].assign(block, block + host.Mem().BlockSize(block));
            continue;
        }
        GSHandle handle = PartHandle(memo, part);
        stored.present[part] = handle != nullptr;
        stored.bytes[part].clear();
        if (handle != nullptr && part == Params) {
            // The records hold array handles of their own: kept by value.
            stored.bytes[part] = PackParamHandle(host.Mem(), handle);
        } else if (handle != nullptr) {
            const GSSize size = host.Mem().HandleSize(handle);
            stored.bytes[part].assign(*handle, *handle + size);
        }
    }
}

GSErrCode ElementDatabase::FillMemo(const StoredMemo& stored, API_ElementMemo* memo, UInt64 mask)
{
    for (int part = 0; part < MemoPartCount; ++part) {
        if ((mask & kPartMask[part]) == 0 || !stored.present[part]) continue;
        const std::vector<char>& bytes = stored.bytes[part];
        if (part == EdgeMaterials) {
            void* block = host.Mem().Allocate(bytes.size());
            if (block == nullptr) {
                DisposeElementMemo(memo);
                return APIERR_MEMFULL;
            }
            if (!bytes.empty()) std::memcpy(block, bytes.data(), bytes.size());
            memo->edgeMaterials = static_cast<API_OverriddenMaterial*>(block);
            continue;
        }
        GSHandle handle = part == Params
                              ? UnpackParamHandle(host.Mem(), bytes)
                              : host.Mem().AllocateHandle(GSSize(bytes.size()), ALLOCATE_CLEAR);
        if (handle == nullptr) {
            DisposeElementMemo(memo);
            return APIERR_MEMFULL;
        }
        if (part != Params && !bytes.empty()) std::memcpy(*handle, bytes.data(), bytes.size());
        SetPartHandle(*memo, part, handle);
    }
    return NoError;
}

void ElementDatabase::PruneSelection()
{
    std::erase_if(selection, [this](const API_Neig& neig) { return Find(neig.guid) == nullptr; });
    selectedAt.clear();
    for (size_t i = 0; i < selection.size(); ++i) selectedAt.emplace(selection[i].guid, i);
}

GSErrCode ElementDatabase::GetElement(API_Element* element)
{
    if (GSErrCode err = host.Failures().Check("HostGetElement")) return Log("HostGetElement", err);
    if (element == nullptr) return Log("HostGetElement", APIERR_BADPARS);
    const std::string_view line = GuidLine("HostGetElement ", element->header.guid);
    const StoredElement* stored = Find(element->header.guid);
    if (stored == nullptr) return Log(line, APIERR_BADID);
    *element = stored->record;
    return Log(line, NoError);
}

GSErrCode ElementDatabase::GetElementMemo(const API_Guid* guid, API_ElementMemo* memo, UInt64 mask)
{
    if (GSErrCode err = host.Failures().Check("HostGetElementMemo"))
        return Log("HostGetElementMemo", err);
    if (guid == nullptr || memo == nullptr) return Log("HostGetElementMemo", APIERR_BADPARS);
    const std::string_view line = GuidLine("HostGetElementMemo ", *guid);
    std::memset(memo, 0, sizeof(API_ElementMemo));
    const StoredElement* stored = Find(*guid);
    if (stored == nullptr) return Log(line, APIERR_BADID);
    return Log(line, FillMemo(stored->memo, memo, mask));
}

GSErrCode ElementDatabase::DisposeElementMemo(API_ElementMemo* memo)
{
    if (memo == nullptr) return NoError;
    // Parameters first, as the host does.
    GSHandle params = PartHandle(*memo, Params);
    if (params != nullptr) KillParamHandle(host.Mem(), params);
    for (int part = 0; part < MemoPartCount; ++part) {
        GSHandle handle = PartHandle(*memo, part);
        if (part != Params && handle != nullptr) host.Mem().KillHandle(handle);
    }
    if (memo->edgeMaterials != nullptr) host.Mem().Free(memo->edgeMaterials);
    std::memset(memo, 0, sizeof(API_ElementMemo));
    return NoError;
}

GSErrCode ElementDatabase::GetElementDefaults(API_Element* element, API_ElementMemo* memo)
{
    if (GSErrCode err = host.Failures().Check("HostGetElementDefaults"))
        return Log("HostGetElementDefaults", err);
    if (element == nullptr) return Log("HostGetElementDefaults", APIERR_BADPARS);
    const Int32 type = element->header.type;
    const Int32 variation = element->header.variation;
    const std::string line = "HostGetElementDefaults " + std::to_string(type);
    if (FieldsOf(type) == nullptr) return Log(line, APIERR_BADPARS);
    const ToolDefaults* defaults = FindDefaults(type, variation);
    Int32 layer = 1;
    if (defaults != nullptr) {
        *element = defaults->record;
        if (defaults->record.header.layer != 0) layer = defaults->record.header.layer;
    } else {
        std::memset(element, 0, sizeof(API_Element));
    }
    element->header = API_Elem_Head{};
    element->header.type = type;
    element->header.variation = variation;
    element->header.layer = layer;
    element->header.story = currentStory;
    if (memo != nullptr) {
        std::memset(memo, 0, sizeof(API_ElementMemo));
        if (defaults != nullptr)
            if (GSErrCode err = FillMemo(defaults->memo, memo, APIMemoMask_Params))
                return Log(line, err);
    }
    return Log(line, NoError);
}

const ElementDatabase::ToolDefaults* ElementDatabase::FindDefaults(Int32 type,
                                                                   Int32 variation) const
{
    auto found = toolDefaults.find({type, variation});
    if (found == toolDefaults.end()) found = toolDefaults.find({type, 0});
    return found != toolDefaults.end() ? &found->second : nullptr;
}

GSErrCode ElementDatabase::ChangeElementDefaults(API_Element* element, const API_ElementMemo* memo,
                                                 const API_Element* mask)
{
    if (GSErrCode err = host.Failures().Check("HostChangeElementDefaults"))
        return Log("HostChangeElementDefaults", err);
    if (element == nullptr || mask == nullptr)
        return Log("HostChangeElementDefaults", APIERR_BADPARS);
    const Int32 type = element->header.type;
    const Int32 variation = element->header.variation;
    const std::string line = "HostChangeElementDefaults " + std::to_string(type);
    if (FieldsOf(type) == nullptr) return Log(line, APIERR_BADPARS);
    ToolDefaults changed;
    if (const ToolDefaults* current = FindDefaults(type, variation))
        changed = *current;
    else
        std::memset(&changed.record, 0, sizeof(API_Element));
    changed.record.header.type = type;
    changed.record.header.variation = variation;
    ApplyMask(changed.record, *element, *mask);
    if (memo != nullptr && memo->params != nullptr)
        ApplyMemo(changed.memo, *memo, APIMemoMask_Params);
    toolDefaults[{type, variation}] = changed;
    return Log(line, NoError);
}

GSErrCode ElementDatabase::CreateElement(API_Element* element, const API_ElementMemo* memo)
{
    if (GSErrCode err = host.Failures().Check("HostCreateElement"))
        return Log("HostCreateElement", err);
    if (element == nullptr) return Log("HostCreateElement", APIERR_BADPARS);
    lineBuffer.assign("HostCreateElement ").append(std::to_string(element->header.type));
    const std::string_view line = lineBuffer;
    if (FieldsOf(element->header.type) == nullptr) return Log(line, APIERR_BADPARS);
    if (currentDatabase != APIWind_FloorPlan &&
        !((currentDatabase == APIWind_Worksheet || currentDatabase == APIWind_Section) &&
          currentWorksheet > 0))
        return Log(line, APIERR_BADDATABASE);
    const Layer* layer = FindLayer(element->header.layer);
    if (layer == nullptr || !StoryExists(element->header.story)) return Log(line, APIERR_BADINDEX);
    if (layer->flags & API_LayerFlag_Locked) return Log(line, APIERR_NOTEDITABLE);

    StoredElement stored;
    if (memo != nullptr) ApplyMemo(stored.memo, *memo, APIMemoMask_All);
    if (!MemoFits(*element, stored.memo.present, stored.memo.bytes))
        return Log(line, APIERR_BADPARS);
    element->header.guid = NewGuid();
    element->header.stamp = nextStamp++;
    stored.record = *element;
    stored.worksheet = ActiveWorksheet();
    AddStored(element->header.guid, std::move(stored));
    addonCreations.push_back(element->header.guid);
    if (!host.Log().Kept()) return NoError;
    lineBuffer += ' ';
    char guidText[GS::Guid::TextLength + 1];
    GS::Guid(element->header.guid).ConvertToString(guidText, sizeof guidText);
    lineBuffer += guidText;
    return Log(lineBuffer, NoError);
}

GSErrCode ElementDatabase::ChangeElement(API_Element* element, const API_Element* mask,
                                         const API_ElementMemo* memo, UInt64 memoMask)
{
    if (GSErrCode err = host.Failures().Check("HostChangeElement"))
        return Log("HostChangeElement", err);
    if (element == nullptr) return Log("HostChangeElement", APIERR_BADPARS);
    const std::string_view line = GuidLine("HostChangeElement ", element->header.guid);
    StoredElement* stored = Find(element->header.guid);
    if (stored == nullptr) return Log(line, APIERR_BADID);
    if (GSErrCode err = CheckEditable(*stored)) return Log(line, err);

    API_Element changed = stored->record;
    if (mask != nullptr) ApplyMask(changed, *element, *mask);
    StoredMemo changedMemo = stored->memo;
    if (memo != nullptr && memoMask != 0) {
        ApplyMemo(changedMemo, *memo, memoMask);
        // A new polygon or level data comes with its counts.
        if (memoMask & APIMemoMask_Polygon) {
            API_Element given = *element;
            given.header.type = changed.header.type;
            if (API_Polygon* poly = PolygonOf(changed)) *poly = *PolygonOf(given);
        }
        if ((memoMask & APIMemoMask_MeshData) && changed.header.type == API_MeshID) {
            changed.mesh.levelCoordCount = element->mesh.levelCoordCount;
            changed.mesh.levelLineCount = element->mesh.levelLineCount;
        }
    }
    const Layer* layer = FindLayer(changed.header.layer);
    if (layer == nullptr || !StoryExists(changed.header.story)) return Log(line, APIERR_BADINDEX);
    if (layer->flags & API_LayerFlag_Locked) return Log(line, APIERR_NOTEDITABLE);
    if (!MemoFits(changed, changedMemo.present, changedMemo.bytes))
        return Log(line, APIERR_BADPARS);

    changed.header.stamp = nextStamp++;
    Touch(element->header.guid);
    const API_Element before = stored->record;
    stored->record = changed;
    stored->memo = std::move(changedMemo);
    project.elements.Refile(element->header.guid, before);
    *element = changed;
    return Log(line, NoError);
}

GSErrCode ElementDatabase::GroupElements(const API_Guid* guids, UInt32 count)
{
    const std::string line = "HostElementTool GRUP " + std::to_string(count);
    if (GSErrCode err = host.Failures().Check("HostElementTool GRUP")) return Log(line, err);
    if (guids == nullptr || count == 0) return Log(line, APIERR_BADPARS);
    std::vector<StoredElement*> members;
    for (UInt32 i = 0; i < count; ++i) {
        StoredElement* stored = Find(guids[i]);
        if (stored == nullptr) return Log(line, APIERR_BADID);
        if (GSErrCode err = CheckEditable(*stored)) return Log(line, err);
        members.push_back(stored);
    }
    const API_Guid group = NewGuid();
    for (StoredElement* stored : members) {
        Touch(stored->record.header.guid);
        stored->record.header.groupGuid = group;
        stored->record.header.stamp = nextStamp++;
    }
    return Log(line, NoError);
}

GSErrCode ElementDatabase::ChangeElementParameters(const API_Guid* guids, UInt32 count,
                                                   const API_Element* values,
                                                   const API_ElementMemo* memo,
                                                   const API_Element* mask)
{
    if (GSErrCode err = host.Failures().Check("HostChangeElementParameters"))
        return Log("HostChangeElementParameters", err);
    const std::string line = "HostChangeElementParameters " + std::to_string(count);
    if ((count > 0 && guids == nullptr) || (mask != nullptr && values == nullptr))
        return Log(line, APIERR_BADPARS);
    // Check every element first: all change, or none.
    std::vector<std::pair<StoredElement*, StoredElement>> changes;
    for (UInt32 i = 0; i < count; ++i) {
        StoredElement* stored = Find(guids[i]);
        if (stored == nullptr) return Log(line, APIERR_BADID);
        if (GSErrCode err = CheckEditable(*stored)) return Log(line, err);
        StoredElement changed = *stored;
        if (mask != nullptr) ApplyMask(changed.record, *values, *mask);
        if (memo != nullptr) {
            UInt64 parts = 0;
            if (memo->params != nullptr) parts |= APIMemoMask_Params;
            if (memo->infoString != nullptr) parts |= APIMemoMask_InfoString;
            ApplyMemo(changed.memo, *memo, parts);
        }
        const Layer* layer = FindLayer(changed.record.header.layer);
        if (layer == nullptr || !StoryExists(changed.record.header.story))
            return Log(line, APIERR_BADINDEX);
        if (layer->flags & API_LayerFlag_Locked) return Log(line, APIERR_NOTEDITABLE);
        if (!MemoFits(changed.record, changed.memo.present, changed.memo.bytes))
            return Log(line, APIERR_BADPARS);
        changes.emplace_back(stored, std::move(changed));
    }
    for (auto& [stored, changed] : changes) {
        changed.record.header.stamp = nextStamp++;
        Touch(stored->record.header.guid);
        const API_Element before = stored->record;
        *stored = std::move(changed);
        project.elements.Refile(before.header.guid, before);
    }
    return Log(line, NoError);
}

GSErrCode ElementDatabase::DeleteElements(const API_Guid* guids, UInt32 count)
{
    if (GSErrCode err = host.Failures().Check("HostDeleteElements"))
        return Log("HostDeleteElements", err);
    const std::string line = "HostDeleteElements " + std::to_string(count);
    if (count > 0 && guids == nullptr) return Log(line, APIERR_BADPARS);
    for (UInt32 i = 0; i < count; ++i) {
        const StoredElement* stored = Find(guids[i]);
        if (stored == nullptr) return Log(line, APIERR_BADID);
        if (GSErrCode err = CheckEditable(*stored)) return Log(line, err);
    }
    // Elements deleted right after they were made (a probe) are the last of
    // the order: they leave it from its end, and when the command made them,
    // the order it started with needs no keeping.
    const size_t tail = TailOf(guids, count);
    const bool fromEnd =
        tail > 0 && (!inCommand || project.order.size() - tail >= running.orderKept);
    if (!fromEnd) KeepOrderForUndo();
    // User data and memo go with the element.
    for (UInt32 i = 0; i < count; ++i) {
        Touch(guids[i]);
        project.elements.Erase(guids[i]);
    }
    if (fromEnd)
        project.order.resize(project.order.size() - tail);
    else
        std::erase_if(project.order, [this](const Placed& placed) {
            return !project.elements.Holds(placed.slot, placed.guid);
        });
    PruneSelection();
    return Log(line, NoError);
}

size_t ElementDatabase::TailOf(const API_Guid* guids, UInt32 count) const
{
    // A few at most: a larger deletion scans the order anyway.
    constexpr UInt32 kMost = 16;
    if (count == 0 || count > kMost || count > project.order.size()) return 0;
    const size_t first = project.order.size() - count;
    for (size_t k = first; k < project.order.size(); ++k) {
        const API_Guid& guid = project.order[k].guid;
        // Each entry of the tail once among the GUIDs, and no GUID twice.
        UInt32 seen = 0;
        for (UInt32 i = 0; i < count; ++i) seen += GuidIndex::Same(guids[i], guid) ? 1 : 0;
        if (seen != 1) return 0;
    }
    return count;
}

GSErrCode ElementDatabase::GetElementList(Int32 type, GS::Array<API_Guid>* guids)
{
    if (GSErrCode err = host.Failures().Check("HostGetElementList"))
        return Log("HostGetElementList", err);
    const std::string line = "HostGetElementList " + std::to_string(type);
    if (guids == nullptr) return Log(line, APIERR_BADPARS);
    guids->Clear();
    const Int32 sheet = ActiveWorksheet();
    std::vector<UInt32> slots;
    for (const Placed& placed : project.order) {
        if (placed.worksheet != sheet) continue;
        if (type == API_ZombieElemID || placed.type == type) {
            guids->Push(placed.guid);
            slots.push_back(placed.slot);
        }
    }
    project.elements.StartWalk(std::move(slots));
    return Log(line, NoError);
}

GSErrCode ElementDatabase::GetElementListIn(Int32 type, const API_Box3D* box,
                                            GS::Array<API_Guid>* guids)
{
    if (GSErrCode err = host.Failures().Check("HostGetElementListIn"))
        return Log("HostGetElementListIn", err);
    const std::string line = "HostGetElementListIn " + std::to_string(type);
    if (guids == nullptr || box == nullptr || (type != API_HotspotID && type != API_LineID))
        return Log(line, APIERR_BADPARS);
    guids->Clear();
    const Int32 sheet = ActiveWorksheet();
    for (UInt32 slot : project.elements.SlotsIn(*box)) {
        const StoredElement& stored = project.elements.At(slot);
        if (stored.record.header.type == type && stored.worksheet == sheet)
            guids->Push(stored.record.header.guid);
    }
    return Log(line, NoError);
}

bool ElementDatabase::FilterElement(const API_Guid* guid, UInt32 flags)
{
    if (GSErrCode err = host.Failures().Check("HostFilterElement")) {
        Log("HostFilterElement", err);
        return false;
    }
    if (guid == nullptr) return false;
    const StoredElement* stored = Find(*guid);
    bool passes = stored != nullptr;
    if (passes) {
        const Layer* layer = FindLayer(stored->record.header.layer);
        const Int32 layerFlags = layer != nullptr ? layer->flags : 0;
        if ((flags & API_Filter_Editable) && (layerFlags & API_LayerFlag_Locked)) passes = false;
        if ((flags & API_Filter_OnVisibleLayer) && (layerFlags & API_LayerFlag_Hidden))
            passes = false;
        if ((flags & API_Filter_OnCurrentStory) && stored->record.header.story != currentStory)
            passes = false;
    }
    // A survey asks this of every point: no line is made while none is kept.
    if (host.Log().Kept())
        host.Log().Add(GuidLine("HostFilterElement ", *guid, " " + std::to_string(flags)), ": ",
                       passes ? "passes" : "fails");
    return passes;
}

GSErrCode ElementDatabase::GetUserData(const API_Elem_Head* head, API_ElementUserData* userData)
{
    if (GSErrCode err = host.Failures().Check("HostGetElementUserData"))
        return Log("HostGetElementUserData", err);
    if (head == nullptr || userData == nullptr)
        return Log("HostGetElementUserData", APIERR_BADPARS);
    const std::string_view line = GuidLine("HostGetElementUserData ", head->guid);
    std::memset(userData, 0, sizeof(API_ElementUserData));
    // User data lives in the floor-plan database only.
    if (currentDatabase != APIWind_FloorPlan && currentDatabase != APIWind_Section)
        return Log(line, APIERR_BADDATABASE);
    const StoredElement* stored = Find(head->guid);
    if (stored == nullptr) return Log(line, APIERR_BADID);
    if (!stored->hasUserData) return Log(line, NoError);
    GSHandle handle = host.Mem().AllocateHandle(GSSize(stored->userSize), ALLOCATE_CLEAR);
    if (handle == nullptr) return Log(line, APIERR_MEMFULL);
    if (!stored->userBytes.empty())
        std::memcpy(*handle, stored->userBytes.data(), stored->userBytes.size());
    userData->dataVersion = stored->userVersion;
    userData->platformSign = stored->userPlatform;
    userData->flags = stored->userFlags;
    userData->dataHdl = handle;
    return Log(line, NoError);
}

GSErrCode ElementDatabase::SetUserData(const API_Elem_Head* head,
                                       const API_ElementUserData* userData)
{
    if (GSErrCode err = host.Failures().Check("HostSetElementUserData"))
        return Log("HostSetElementUserData", err);
    if (head == nullptr || userData == nullptr)
        return Log("HostSetElementUserData", APIERR_BADPARS);
    const std::string_view line = GuidLine("HostSetElementUserData ", head->guid);
    if (currentDatabase != APIWind_FloorPlan && currentDatabase != APIWind_Section)
        return Log(line, APIERR_BADDATABASE);
    StoredElement* stored = Find(head->guid);
    if (stored == nullptr) return Log(line, APIERR_BADID);
    Touch(head->guid);
    stored->hasUserData = true;
    stored->userVersion = userData->dataVersion;
    stored->userPlatform = userData->platformSign;
    stored->userFlags = userData->flags;
    stored->userBytes.clear();
    stored->userSize = 0;
    if (GSHandle handle = userData->dataHdl) {
        // Tag records are mostly zeros: only what precedes them is kept.
        stored->userSize = UInt64(host.Mem().HandleSize(handle));
        const char* begin = *handle;
        const char* end = begin + stored->userSize;
        // Back over whole words of zeros first: a tag record is long.
        for (UInt64 word = 0; end - begin >= 8; end -= 8) {
            std::memcpy(&word, end - 8, sizeof word);
            if (word != 0) break;
        }
        while (end != begin && end[-1] == 0) --end;
        stored->userBytes.assign(begin, end);
    }
    return Log(line, NoError);
}

GSErrCode ElementDatabase::ClearUserData(const API_Elem_Head* head)
{
    if (GSErrCode err = host.Failures().Check("HostClearElementUserData"))
        return Log("HostClearElementUserData", err);
    if (head == nullptr) return Log("HostClearElementUserData", APIERR_BADPARS);
    const std::string_view line = GuidLine("HostClearElementUserData ", head->guid);
    if (currentDatabase != APIWind_FloorPlan && currentDatabase != APIWind_Section)
        return Log(line, APIERR_BADDATABASE);
    StoredElement* stored = Find(head->guid);
    if (stored == nullptr) return Log(line, APIERR_BADID);
    Touch(head->guid);
    stored->hasUserData = false;
    stored->userVersion = 0;
    stored->userPlatform = 0;
    stored->userFlags = 0;
    stored->userBytes.clear();
    stored->userSize = 0;
    return Log(line, NoError);
}

bool ElementDatabase::HasUserData(const API_Guid& guid) const
{
    const StoredElement* stored = project.elements.Find(guid);
    return stored != nullptr && stored->hasUserData;
}

bool ElementDatabase::StoredUserData(const API_Guid& guid, std::string* bytes) const
{
    const StoredElement* stored = project.elements.Find(guid);
    if (stored == nullptr || !stored->hasUserData) return false;
    bytes->assign(stored->userBytes.data(), stored->userBytes.size());
    return true;
}

GSErrCode ElementDatabase::GetSelection(API_SelectionInfo* info, GS::Array<API_Neig>* neigs,
                                        bool onlyEditable)
{
    if (GSErrCode err = host.Failures().Check("HostGetSelection"))
        return Log("HostGetSelection", err);
    if (info == nullptr) return Log("HostGetSelection", APIERR_BADPARS);
    std::memset(info, 0, sizeof(API_SelectionInfo));
    if (neigs != nullptr) neigs->Clear();
    for (const API_Neig& neig : selection) {
        const bool editable = CheckEditable(*Find(neig.guid)) == NoError;
        ++info->count;
        if (editable) ++info->editableCount;
        if (neigs != nullptr && (editable || !onlyEditable)) neigs->Push(neig);
    }
    if (info->count == 0) return Log("HostGetSelection", APIERR_NOSELECTION);
    info->typeID = 1;
    return Log("HostGetSelection " + std::to_string(info->count), NoError);
}

GSErrCode ElementDatabase::SelectElements(const API_Neig* neigs, UInt32 count, bool add)
{
    if (GSErrCode err = host.Failures().Check("HostSelectElements"))
        return Log("HostSelectElements", err);
    const std::string line = "HostSelectElements " + std::to_string(count);
    if (count > 0 && neigs == nullptr) return Log(line, APIERR_BADPARS);
    for (UInt32 i = 0; i < count; ++i)
        if (Find(neigs[i].guid) == nullptr) return Log(line, APIERR_BADID);
    if (!add) {
        selection.clear();
        selectedAt.clear();
    }
    for (UInt32 i = 0; i < count; ++i) {
        const auto [at, added] = selectedAt.try_emplace(neigs[i].guid, selection.size());
        if (added)
            selection.push_back(neigs[i]);
        else
            selection[at->second] = neigs[i];
    }
    return Log(line, NoError);
}

GSErrCode ElementDatabase::DeselectAll()
{
    if (GSErrCode err = host.Failures().Check("HostDeselectAll"))
        return Log("HostDeselectAll", err);
    selection.clear();
    selectedAt.clear();
    return Log("HostDeselectAll", NoError);
}

GSErrCode ElementDatabase::UndoableCommand(const GS::UniString* name, GSErrCode (*body)(void*),
                                           void* context)
{
    const std::string commandText = name != nullptr ? name->ToUtf8() : std::string();
    const std::string line = "HostUndoableCommand \"" + commandText + "\"";
    if (GSErrCode err = host.Failures().Check("HostUndoableCommand")) return Log(line, err);
    if (body == nullptr) return Log(line, APIERR_BADPARS);
    if (inCommand) {
        host.Log().Add(line + ": refused inside \"" + commandName + "\"");
        return APIERR_NESTEDCOMMAND;
    }
    host.Log().Add(line + ": begin");
    OpenStep(commandText);
    const GSErrCode result = body(context);
    inCommand = false;
    commandName.clear();
    if (result != NoError) {
        RestoreStep(running);
        running = UndoStep{};
        PruneSelection();
        host.Log().Add(line + ": rolled back, " + ResultText(result));
        return result;
    }
    // As a host does: a command that changed nothing leaves no step to undo.
    if (RunningStepChanged())
        KeepStep();
    else
        running = UndoStep{};
    return Log(line, NoError);
}

bool ElementDatabase::RunningStepChanged() const
{
    const bool sameOrder = running.orderKept + running.order.size() == project.order.size() &&
                           SharedOrder(running) == project.order.size();
    const auto sameLayer = [](const Layer& a, const Layer& b) {
        return a.index == b.index && a.name == b.name && a.flags == b.flags;
    };
    const bool sameLayers = std::equal(running.layers.begin(), running.layers.end(),
                                       project.layers.begin(), project.layers.end(), sameLayer);
    // An element made and deleted again within the command leaves no trace.
    const bool madeKept = std::any_of(
        running.made.begin(), running.made.end(),
        [this](const API_Guid& guid) { return project.elements.Find(guid) != nullptr; });
    return !running.before.Empty() || madeKept || !sameOrder || !sameLayers ||
           running.nextLayerIndex != project.nextLayerIndex || !running.parts.empty();
}

void ElementDatabase::OpenStep(const std::string& name)
{
    running = StepFromNow(name);
    ++commandSerial;
    inCommand = true;
    commandName = name;
}

void ElementDatabase::KeepStep()
{
    // What the order shares with the one the step restores need not be kept.
    const size_t shared = SharedOrder(running);
    if (shared > running.orderKept) {
        running.order.erase(running.order.begin(),
                            running.order.begin() + ptrdiff_t(shared - running.orderKept));
        running.order.shrink_to_fit();
        running.orderKept = shared;
    }
    undoNames.push_back(running.name);
    undoSteps.push_back(std::move(running));
    running = UndoStep{};
    redoSteps.clear();
}

bool ElementDatabase::UserCommand(const std::string& name, const std::function<void()>& body)
{
    if (inCommand) {
        host.Log().Add("User " + name + ": refused inside \"" + commandName + "\"");
        return false;
    }
    host.Log().Add("User " + name + ": begin");
    OpenStep(name);
    body();
    inCommand = false;
    commandName.clear();
    const bool changed = RunningStepChanged();
    if (changed)
        KeepStep();
    else
        running = UndoStep{};
    host.Log().Add("User " + name + (changed ? ": done" : ": changed nothing"));
    return true;
}

bool ElementDatabase::UndoLastStep(std::vector<API_Guid>* restored)
{
    if (undoSteps.empty() || inCommand) return false;
    UndoStep redo = Inverse(undoSteps.back());
    RestoreStep(undoSteps.back());
    host.Log().Add("Undo \"" + undoSteps.back().name + "\"");
    undoSteps.pop_back();
    undoNames.pop_back();
    // The inverse names every element the step touched.
    if (restored != nullptr) HeldElementsOf(redo, restored);
    redoSteps.push_back(std::move(redo));
    PruneSelection();
    return true;
}

bool ElementDatabase::RedoLastStep(std::vector<API_Guid>* restored)
{
    if (redoSteps.empty() || inCommand) return false;
    UndoStep undo = Inverse(redoSteps.back());
    RestoreStep(redoSteps.back());
    host.Log().Add("Redo \"" + redoSteps.back().name + "\"");
    redoSteps.pop_back();
    if (restored != nullptr) HeldElementsOf(undo, restored);
    undoNames.push_back(undo.name);
    undoSteps.push_back(std::move(undo));
    PruneSelection();
    return true;
}

void ElementDatabase::HeldElementsOf(const UndoStep& step, std::vector<API_Guid>* guids) const
{
    guids->clear();
    for (const BeforeStates::Entry& entry : step.before)
        if (project.elements.Find(entry.guid) != nullptr) guids->push_back(entry.guid);
    for (const API_Guid& guid : step.made)
        if (project.elements.Find(guid) != nullptr) guids->push_back(guid);
}

ElementDatabase::UndoStep ElementDatabase::StepFromNow(const std::string& name) const
{
    UndoStep step;
    step.name = name;
    step.orderKept = project.order.size();
    step.layers = project.layers;
    step.nextLayerIndex = project.nextLayerIndex;
    return step;
}

size_t ElementDatabase::SharedOrder(const UndoStep& step) const
{
    const size_t kept = std::min(step.orderKept, project.order.size());
    if (kept < step.orderKept) return kept;
    size_t shared = 0;
    while (kept + shared < project.order.size() && shared < step.order.size() &&
           GuidIndex::Same(project.order[kept + shared].guid, step.order[shared]))
        ++shared;
    return kept + shared;
}

void ElementDatabase::KeepOrderForUndo()
{
    // Until an element leaves, the command has only added to the order.
    if (!inCommand || running.orderKept == 0) return;
    running.order.reserve(running.orderKept);
    for (size_t i = 0; i < running.orderKept; ++i) running.order.push_back(project.order[i].guid);
    running.orderKept = 0;
}

std::vector<std::string> ElementDatabase::RedoStepNames() const
{
    std::vector<std::string> names;
    for (const UndoStep& step : redoSteps) names.push_back(step.name);
    return names;
}

ElementDatabase::UndoStep ElementDatabase::Inverse(const UndoStep& step)
{
    UndoStep inverse = StepFromNow(step.name);
    inverse.orderKept = SharedOrder(step);
    for (size_t i = inverse.orderKept; i < project.order.size(); ++i)
        inverse.order.push_back(project.order[i].guid);
    auto keep = [&](const API_Guid& guid) {
        const StoredElement* now = Find(guid);
        inverse.before.Add(guid,
                           now != nullptr ? std::optional<StoredElement>(*now) : std::nullopt);
    };
    for (const BeforeStates::Entry& entry : step.before) keep(entry.guid);
    for (const API_Guid& guid : step.made) keep(guid);
    for (const SectionService::PartState& part : step.parts)
        inverse.parts.push_back(host.Sections().StateOf(part.path));
    return inverse;
}

std::vector<API_Guid> ElementDatabase::TakeAddonCreations()
{
    // In place: a million creations are not held twice.
    std::vector<API_Guid> existing = std::move(addonCreations);
    addonCreations = {};
    existing.erase(std::remove_if(existing.begin(), existing.end(),
                                  [this](const API_Guid& guid) { return Find(guid) == nullptr; }),
                   existing.end());
    return existing;
}

void ElementDatabase::Touch(const API_Guid& guid)
{
    if (!inCommand || running.before.Holds(guid)) return;
    const StoredElement* stored = Find(guid);
    if (stored != nullptr && stored->madeIn == commandSerial) return;  // undo removes it
    running.before.Add(guid,
                       stored != nullptr ? std::optional<StoredElement>(*stored) : std::nullopt);
}

void ElementDatabase::KeepPartForUndo(const std::string& path)
{
    if (!inCommand) return;
    for (const SectionService::PartState& part : running.parts)
        if (EqualNoCase(part.path, path)) return;
    running.parts.push_back(host.Sections().StateOf(path));
}

void ElementDatabase::AddStored(const API_Guid& guid, StoredElement&& element)
{
    element.madeIn = inCommand ? commandSerial : 0;
    if (inCommand) running.made.push_back(guid);
    const UInt32 slot = project.elements.Add(guid, std::move(element));
    project.order.push_back(PlacedAt(guid, slot));
}

void ElementDatabase::RestoreStep(UndoStep& step)
{
    ++restorations;
    for (const API_Guid& guid : step.made) project.elements.Erase(guid);
    for (BeforeStates::Entry& entry : step.before) {
        if (entry.element)
            project.elements.Put(entry.guid, std::move(*entry.element));
        else
            project.elements.Erase(entry.guid);
    }
    // The order's kept entries, then the step's; each finds its element's
    // slot anew, as an element the step brings back has a new one.
    project.order.resize(std::min(step.orderKept, project.order.size()));
    project.order.reserve(project.order.size() + step.order.size());
    for (const API_Guid& guid : step.order) project.order.push_back({guid, GuidIndex::kNone, 0, 0});
    std::vector<API_Guid>().swap(step.order);
    std::erase_if(project.order, [this](Placed& placed) {
        if (placed.slot == GuidIndex::kNone || !project.elements.Holds(placed.slot, placed.guid)) {
            const UInt32 slot = project.elements.SlotOf(placed.guid);
            if (slot == GuidIndex::kNone) return true;
            placed = PlacedAt(placed.guid, slot);
        }
        return false;
    });
    project.layers = std::move(step.layers);
    project.nextLayerIndex = step.nextLayerIndex;
    for (SectionService::PartState& part : step.parts) host.Sections().PutBack(part);
}

GSErrCode ElementDatabase::CopyElement(const API_Guid& source, API_Guid* copy)
{
    const StoredElement* stored = Find(source);
    if (stored == nullptr) return APIERR_BADID;
    StoredElement duplicate = *stored;
    duplicate.observed = false;
    duplicate.record.header.guid = NewGuid();
    duplicate.record.header.stamp = nextStamp++;
    const API_Guid guid = duplicate.record.header.guid;
    AddStored(guid, std::move(duplicate));
    if (copy != nullptr) *copy = guid;
    host.Log().Add("User copies " + GuidText(source) + " to " + GuidText(guid));
    return NoError;
}

namespace {

// A memo part as entries to edit, written back when the edit is over.
template <class T>
class PartEntries {
public:
    PartEntries(std::vector<char>& bytes, bool present) : bytes(bytes), present(present)
    {
        entries.resize(bytes.size() / sizeof(T));
        if (!entries.empty()) std::memcpy(entries.data(), bytes.data(), entries.size() * sizeof(T));
    }
    ~PartEntries()
    {
        if (!entries.empty()) std::memcpy(bytes.data(), entries.data(), entries.size() * sizeof(T));
    }
    std::vector<T>* Get() { return present ? &entries : nullptr; }

private:
    std::vector<char>& bytes;
    bool present;
    std::vector<T> entries;
};

// Runs the edit on the record and the plan geometry of its memo, which
// takes the geometry back when the edit is over.
template <class Memo>
void EditWithPlanParts(
    API_Element& record, Memo& memo,
    const std::function<void(API_Element&, const ElementDatabase::PlanParts&)>& edit)
{
    using Part = ElementDatabase::MemoPart;
    const bool mesh = record.header.type == API_MeshID;
    const bool spline = record.header.type == API_SplineID;
    PartEntries<API_Coord> coords(memo.bytes[Part::Coords], memo.present[Part::Coords]);
    PartEntries<API_PolyArc> arcs(memo.bytes[Part::Arcs], memo.present[Part::Arcs]);
    PartEntries<API_SplineDir> dirs(memo.bytes[Part::BezierDirs],
                                    spline && memo.present[Part::BezierDirs]);
    PartEntries<API_MeshLevelCoord> levels(memo.bytes[Part::LevelCoords],
                                           mesh && memo.present[Part::LevelCoords]);
    ElementDatabase::PlanParts parts;
    parts.coords = coords.Get();
    parts.firstCoord = spline ? 0 : 1;
    parts.arcs = arcs.Get();
    parts.splineDirs = dirs.Get();
    parts.levelCoords = levels.Get();
    edit(record, parts);
}

}  // namespace

bool ElementDatabase::EditStored(const API_Guid& guid,
                                 const std::function<void(API_Element&, const PlanParts&)>& edit)
{
    StoredElement* stored = Find(guid);
    if (stored == nullptr || CheckEditable(*stored) != NoError) return false;
    Touch(guid);
    const API_Element before = stored->record;
    EditWithPlanParts(stored->record, stored->memo, edit);
    stored->record.header.stamp = nextStamp++;
    project.elements.Refile(guid, before);
    return true;
}

bool ElementDatabase::EditCopy(
    const API_Guid& guid, const std::function<void(API_Element&, const PlanParts&)>& edit) const
{
    const StoredElement* stored = project.elements.Find(guid);
    if (stored == nullptr) return false;
    StoredMemo memo = stored->memo;
    API_Element record = stored->record;
    EditWithPlanParts(record, memo, edit);
    return true;
}

GSErrCode ElementDatabase::DeleteAttributes(Int32 typeID, const Int32* indices, UInt32 count)
{
    if (GSErrCode err = host.Failures().Check("HostDeleteAttributes"))
        return Log("HostDeleteAttributes", err);
    std::string line = "HostDeleteAttributes " + std::to_string(typeID);
    for (UInt32 i = 0; indices != nullptr && i < count; ++i)
        line += " " + std::to_string(indices[i]);
    if (typeID != API_LayerAttrID || (count > 0 && indices == nullptr))
        return Log(line, APIERR_BADPARS);
    for (UInt32 i = 0; i < count; ++i)
        if (indices[i] == 1 || FindLayer(indices[i]) == nullptr) return Log(line, APIERR_BADINDEX);
    for (UInt32 i = 0; i < count; ++i) {
        const Int32 index = indices[i];
        std::erase_if(project.layers, [index](const Layer& layer) { return layer.index == index; });
        KeepOrderForUndo();
        for (const Placed& placed : project.order)
            if (project.elements.Holds(placed.slot, placed.guid) &&
                project.elements.At(placed.slot).record.header.layer == index) {
                Touch(placed.guid);
                project.elements.Erase(placed.guid);
            }
    }
    std::erase_if(project.order, [this](const Placed& placed) {
        return !project.elements.Holds(placed.slot, placed.guid);
    });
    PruneSelection();
    return Log(line, NoError);
}

bool ElementDatabase::SetLayerFlags(Int32 index, Int32 flags)
{
    Layer* layer = FindLayer(index);
    if (layer == nullptr) return false;
    layer->flags = flags;
    return true;
}

void ElementDatabase::SetStories(Int16 firstIndex, const std::vector<double>& levels)
{
    firstStory = firstIndex;
    storyLevels = levels.empty() ? std::vector<double>{0.0} : levels;
    currentStory = firstIndex;
}

GSErrCode ElementDatabase::GetAttribute(API_Attribute* attribute)
{
    if (GSErrCode err = host.Failures().Check("HostGetAttribute"))
        return Log("HostGetAttribute", err);
    if (attribute != nullptr && attribute->header.typeID == API_FontAttrID)
        return GetFont(attribute);
    if (attribute == nullptr || attribute->header.typeID != API_LayerAttrID)
        return Log("HostGetAttribute", APIERR_BADPARS);
    API_Attr_Head& head = attribute->header;
    head.name[sizeof head.name - 1] = 0;
    const Layer* layer = head.index != 0 ? FindLayer(head.index) : FindLayerByName(head.name);
    const std::string line = "HostGetAttribute " + std::to_string(head.index) + " " + head.name;
    if (layer == nullptr) return Log(line, APIERR_BADINDEX);
    head.index = layer->index;
    head.flags = layer->flags;
    std::snprintf(head.name, sizeof head.name, "%s", layer->name.c_str());
    return Log(line, NoError);
}

GSErrCode ElementDatabase::GetFont(API_Attribute* attribute)
{
    API_Attr_Head& head = attribute->header;
    head.name[sizeof head.name - 1] = 0;
    const std::string line =
        "HostGetAttribute font " + std::to_string(head.index) + " " + head.name;
    size_t found = fonts.size();
    if (head.index > 0)
        found = size_t(head.index - 1);
    else if (head.index == 0)
        for (found = 0; found < fonts.size() && fonts[found].name != head.name; ++found) {
        }
    if (found >= fonts.size()) return Log(line, APIERR_BADINDEX);
    const Font& font = fonts[found];
    head.index = Int32(found + 1);
    head.flags = font.flags;
    std::snprintf(head.name, sizeof head.name, "%s", font.name.c_str());
    attribute->font.charCode = font.charCode;
    return Log(line, NoError);
}

GSErrCode ElementDatabase::GetAttributeCount(Int32 typeID, Int32* count)
{
    const std::string line = "HostGetAttributeCount " + std::to_string(typeID);
    if (GSErrCode err = host.Failures().Check("HostGetAttributeCount")) return Log(line, err);
    if (count == nullptr) return Log(line, APIERR_BADPARS);
    if (typeID == API_FontAttrID)
        *count = Int32(fonts.size());
    else if (typeID == API_LayerAttrID)
        *count = project.nextLayerIndex - 1;
    else if (Attributes::Holds(typeID))
        *count = host.Attrs().HighestIndex(typeID);
    else
        return Log(line, APIERR_BADPARS);
    return Log(line, NoError);
}

Int32 ElementDatabase::AddFont(const std::string& name, Int32 charCode, Int32 flags)
{
    fonts.push_back({name, charCode, flags});
    return Int32(fonts.size());
}

void ElementDatabase::SetElementDefaults(const API_Element& element)
{
    toolDefaults[{element.header.type, element.header.variation}].record = element;
}

bool ElementDatabase::ToolDefaultsOf(Int32 type, Int32 variation, API_Element* record,
                                     std::vector<PartParam>* params)
{
    if (FieldsOf(type) == nullptr) return false;
    std::memset(record, 0, sizeof(API_Element));
    params->clear();
    const ToolDefaults* defaults = FindDefaults(type, variation);
    if (defaults != nullptr) {
        *record = defaults->record;
        if (defaults->memo.present[Params]) {
            GSHandle handle = UnpackParamHandle(host.Mem(), defaults->memo.bytes[Params]);
            if (handle != nullptr) *params = ReadParamHandle(host.Mem(), handle);
            if (handle != nullptr) KillParamHandle(host.Mem(), handle);
        }
    }
    record->header.type = type;
    record->header.variation = variation;
    return true;
}

void ElementDatabase::SetToolDefaults(const API_Element& record,
                                      const std::vector<PartParam>& params)
{
    ToolDefaults& defaults = toolDefaults[{record.header.type, record.header.variation}];
    defaults.record = record;
    GSHandle handle = BuildParamHandle(host.Mem(), params);
    if (handle == nullptr) return;
    defaults.memo.present[Params] = true;
    defaults.memo.bytes[Params] = PackParamHandle(host.Mem(), handle);
    KillParamHandle(host.Mem(), handle);
}

GSErrCode ElementDatabase::CreateAttribute(API_Attribute* attribute)
{
    if (GSErrCode err = host.Failures().Check("HostCreateAttribute"))
        return Log("HostCreateAttribute", err);
    if (attribute == nullptr || attribute->header.typeID != API_LayerAttrID)
        return Log("HostCreateAttribute", APIERR_BADPARS);
    API_Attr_Head& head = attribute->header;
    head.name[sizeof head.name - 1] = 0;
    const std::string line = std::string("HostCreateAttribute ") + head.name;
    if (head.name[0] == 0) return Log(line, APIERR_BADPARS);
    if (FindLayerByName(head.name) != nullptr) return Log(line, APIERR_NAMEEXISTS);
    head.index = project.nextLayerIndex++;
    project.layers.push_back({head.index, head.name, head.flags});
    return Log(line, NoError);
}

GSErrCode ElementDatabase::ModifyAttribute(API_Attribute* attribute)
{
    if (GSErrCode err = host.Failures().Check("HostModifyAttribute"))
        return Log("HostModifyAttribute", err);
    if (attribute == nullptr || attribute->header.typeID != API_LayerAttrID)
        return Log("HostModifyAttribute", APIERR_BADPARS);
    API_Attr_Head& head = attribute->header;
    head.name[sizeof head.name - 1] = 0;
    const std::string line = "HostModifyAttribute " + std::to_string(head.index) + " " + head.name;
    Layer* layer = head.index != 0 ? FindLayer(head.index) : FindLayerByName(head.name);
    if (layer == nullptr) return Log(line, APIERR_BADINDEX);
    if (head.name[0] != 0 && layer->name != head.name) {
        if (FindLayerByName(head.name) != nullptr) return Log(line, APIERR_NAMEEXISTS);
        layer->name = head.name;
    }
    layer->flags = head.flags;
    head.index = layer->index;
    return Log(line, NoError);
}

GSErrCode ElementDatabase::Database(UInt32 code, void* par1, void* par2)
{
    lineBuffer.assign("HostDatabase ").append(RequestText(code));
    const std::string_view line = lineBuffer;
    if (GSErrCode err = host.Failures().Check(line)) return Log(line, err);
    auto* info = static_cast<API_DatabaseInfo*>(par1);
    if (code == APIDb_ChangeDatabase) {
        if (info == nullptr || !KnownWindowType(info->typeID)) return Log(line, APIERR_BADPARS);
        if (!SelectDatabase(*info)) return Log(line, APIERR_BADDATABASE);
        return Log(std::string(line) + " " + std::to_string(info->typeID), NoError);
    }
    if (code == APIDb_GetWorksheetDatabases) {
        auto* list = static_cast<GS::Array<API_DatabaseInfo>*>(par1);
        if (list == nullptr) return Log(line, APIERR_BADPARS);
        list->Clear();
        for (const Worksheet& sheet : worksheets) {
            API_DatabaseInfo entry{};
            FillWorksheetInfo(sheet, entry);
            list->Push(entry);
        }
        return Log(line, NoError);
    }
    if (code == APIDb_GetDatabaseInfo || code == APIDb_ModifyDatabase) {
        if (info == nullptr) return Log(line, APIERR_BADPARS);
        Worksheet* sheet = FindWorksheet(*info);
        if (sheet == nullptr) return Log(line, APIERR_BADDATABASE);
        if (code == APIDb_ModifyDatabase)
            sheet->name.assign(
                reinterpret_cast<const char16_t*>(info->name),
                std::char_traits<char16_t>::length(reinterpret_cast<const char16_t*>(info->name)));
        FillWorksheetInfo(*sheet, *info);
        return Log(line, NoError);
    }
    if (code == APIDb_NewDatabase) {
        if (info == nullptr || info->typeID != APIWind_Worksheet) return Log(line, APIERR_BADPARS);
        info->ref[31] = 0;
        info->name[255] = 0;
        const Int32 index = AddWorksheet(reinterpret_cast<const char16_t*>(info->ref),
                                         reinterpret_cast<const char16_t*>(info->name));
        FillWorksheetInfo(worksheets.back(), *info);
        return Log(std::string(line) + " " + std::to_string(index), NoError);
    }
    if (code == APIDb_GetElementInfoString) {
        const auto* guid = static_cast<const API_Guid*>(par1);
        auto* text = static_cast<GS::UniString*>(par2);
        if (guid == nullptr || text == nullptr) return Log(line, APIERR_BADPARS);
        const StoredElement* stored = Find(*guid);
        if (stored == nullptr) return Log(line, APIERR_BADID);
        const std::vector<char>& bytes = stored->memo.bytes[InfoString];
        std::u16string units(bytes.size() / sizeof(GSUniChar), u'\0');
        if (!units.empty())
            std::memcpy(units.data(), bytes.data(), units.size() * sizeof(GSUniChar));
        units.resize(std::char_traits<char16_t>::length(units.c_str()));
        *text = GS::UniString(std::move(units));
        return Log(line, NoError);
    }
    if (code == APIDb_GetZoom) {
        auto* box = static_cast<API_Box3D*>(par1);
        if (box == nullptr) return Log(line, APIERR_BADPARS);
        *box = {};
        if (!zoomSource || !zoomSource(*box)) return Log(line, APIERR_GENERAL);
        return Log(line, NoError);
    }
    if (code == APIDb_GetGridSettings) {
        auto* grid = static_cast<API_GridType*>(par1);
        if (grid == nullptr) return Log(line, APIERR_BADPARS);
        *grid = host.Input().Grid();
        return Log(line, NoError);
    }
    if (code == APIDb_GetWindow || code == APIDb_GetDatabase) {
        if (info == nullptr) return Log(line, APIERR_BADPARS);
        std::memset(info, 0, sizeof(API_DatabaseInfo));
        info->typeID = code == APIDb_GetWindow ? frontWindow : currentDatabase;
        info->databaseGuid = DatabaseGuid(info->typeID);
        if (info->typeID == APIWind_Worksheet)
            for (const Worksheet& sheet : worksheets)
                if (sheet.index == currentWorksheet) FillWorksheetInfo(sheet, *info);
        if (info->typeID == APIWind_Section && currentWorksheet > 0) {
            info->index = currentWorksheet;
            info->databaseGuid.mid = UInt16(currentWorksheet);
        }
        return Log(line, NoError);
    }
    return Log(line, APIERR_BADREQUEST);
}

GSErrCode ElementDatabase::Environment(UInt32 code, void* par1, void* par2)
{
    const std::string line = "HostEnvironment " + RequestText(code);
    if (GSErrCode err = host.Failures().Check(line)) return Log(line, err);
    if (code == APIEnv_GetStories) {
        auto* info = static_cast<API_StoryInfo*>(par1);
        if (info == nullptr) return Log(line, APIERR_BADPARS);
        std::memset(info, 0, sizeof(API_StoryInfo));
        const GSSize size = GSSize(storyLevels.size() * sizeof(API_StoryType));
        GSHandle handle = host.Mem().AllocateHandle(size, ALLOCATE_CLEAR);
        if (handle == nullptr) return Log(line, APIERR_MEMFULL);
        auto* stories = reinterpret_cast<API_StoryType*>(*handle);
        for (size_t i = 0; i < storyLevels.size(); ++i) {
            stories[i].index = static_cast<Int16>(firstStory + Int32(i));
            stories[i].level = storyLevels[i];
        }
        info->firstStory = firstStory;
        info->lastStory = static_cast<Int16>(firstStory + Int32(storyLevels.size()) - 1);
        info->currentStory = currentStory;
        info->stories = reinterpret_cast<API_StoryType**>(handle);
        return Log(line, NoError);
    }
    if (code == APIEnv_GetPreferencesID) {
        auto* prefs = static_cast<API_WorkingUnitPrefs*>(par1);
        const Int32* kind = static_cast<const Int32*>(par2);
        if (prefs == nullptr || kind == nullptr || *kind != 0) return Log(line, APIERR_BADPARS);
        std::memset(prefs, 0, sizeof(API_WorkingUnitPrefs));
        prefs->lenDecimals = lengthDecimals;
        return Log(line, NoError);
    }
    if (code == APIEnv_ChangeStory) {
        auto* command = static_cast<API_StoryCmdType*>(par1);
        if (command == nullptr || command->action != API_StoryCmd_GoTo)
            return Log(line, APIERR_BADPARS);
        if (!StoryExists(command->index)) return Log(line, APIERR_BADINDEX);
        currentStory = command->index;
        return Log(line + " " + std::to_string(command->index), NoError);
    }
    return Log(line, APIERR_BADREQUEST);
}

GSErrCode ElementDatabase::Automate(UInt32 code, void* par1, void* par2)
{
    GSErrCode result = NoError;
    if (host.View3D().Automate(code, par1, par2, &result)) return result;
    const std::string line = "HostAutomate " + RequestText(code);
    if (GSErrCode err = host.Failures().Check(line)) return Log(line, err);
    if (code == APIDo_ChangeWindow) {
        auto* info = static_cast<API_WindowInfo*>(par1);
        if (info == nullptr || !KnownWindowType(info->typeID)) return Log(line, APIERR_BADPARS);
        if (!SelectDatabase(*info)) return Log(line, APIERR_BADDATABASE);
        frontWindow = info->typeID;
        return Log(line + " " + std::to_string(info->typeID), NoError);
    }
    // Nothing is drawn here: the request is only recorded.
    if (code == APIDo_Rebuild || code == APIDo_Redraw || code == APIDo_Zoom)
        return Log(line, NoError);
    return Log(line, APIERR_BADREQUEST);
}

GSErrCode ElementDatabase::AttachElementObserver(const API_Guid* guid, UInt32 flags)
{
    if (GSErrCode err = host.Failures().Check("HostAttachElementObserver"))
        return Log("HostAttachElementObserver", err);
    if (guid == nullptr) return Log("HostAttachElementObserver", APIERR_BADPARS);
    const std::string_view line = host.Log().Kept() ? GuidLine("HostAttachElementObserver ", *guid,
                                                               " " + std::to_string(flags))
                                                    : std::string_view();
    StoredElement* stored = Find(*guid);
    if (stored == nullptr) return Log(line, APIERR_BADID);
    stored->observed = true;
    return Log(line, NoError);
}

const API_Element* ElementDatabase::StoredRecord(const API_Guid& guid) const
{
    const StoredElement* stored = project.elements.Find(guid);
    return stored != nullptr ? &stored->record : nullptr;
}

const std::vector<char>* ElementDatabase::StoredPart(const API_Guid& guid, int part) const
{
    const StoredElement* stored = project.elements.Find(guid);
    if (stored == nullptr || part < 0 || part >= MemoPartCount) return nullptr;
    const StoredMemo& memo = stored->memo;
    return memo.present[size_t(part)] ? &memo.bytes[size_t(part)] : nullptr;
}

ElementDatabase::Contents ElementDatabase::Saved() const
{
    Contents contents;
    contents.elements.reserve(project.order.size());
    for (const Placed& placed : project.order) {
        const StoredElement& stored = project.elements.At(placed.slot);
        SavedElement& saved = contents.elements.emplace_back();
        saved.record = stored.record;
        for (size_t part = 0; part < MemoPartCount; ++part)
            if (stored.memo.present[part]) saved.memoParts |= 1u << part;
        if (saved.memoParts != 0) {
            saved.parts.resize(MemoPartCount);
            for (size_t part = 0; part < MemoPartCount; ++part)
                if (part != Params || !stored.memo.present[part])
                    saved.parts[part] = stored.memo.bytes[part];
                else  // the file keeps them flattened
                    UnpackParamBytes(stored.memo.bytes[part], &saved.parts[part]);
        }
        saved.hasUserData = stored.hasUserData;
        saved.userVersion = stored.userVersion;
        saved.userPlatform = stored.userPlatform;
        saved.userFlags = stored.userFlags;
        saved.userBytes.assign(stored.userBytes.data(),
                               stored.userBytes.data() + stored.userBytes.size());
        saved.userSize = stored.userSize;
    }
    contents.layers = project.layers;
    contents.nextLayerIndex = project.nextLayerIndex;
    contents.firstStory = firstStory;
    contents.storyLevels = storyLevels;
    contents.currentStory = currentStory;
    return contents;
}

void ElementDatabase::Restore(Contents contents)
{
    Project restored;
    restored.order.reserve(contents.elements.size());
    restored.elements.Reserve(contents.elements.size());
    for (SavedElement& saved : contents.elements) {
        StoredElement stored;
        stored.record = saved.record;
        for (size_t part = 0; part < MemoPartCount; ++part) {
            stored.memo.present[part] = (saved.memoParts & (1u << part)) != 0;
            if (part >= saved.parts.size() || saved.parts[part].empty()) continue;
            stored.memo.bytes[part] =
                part == Params ? PackParamBytes(saved.parts[part]) : std::move(saved.parts[part]);
        }
        stored.hasUserData = saved.hasUserData;
        stored.userVersion = saved.userVersion;
        stored.userPlatform = saved.userPlatform;
        stored.userFlags = saved.userFlags;
        stored.userBytes.assign(saved.userBytes.data(),
                                saved.userBytes.data() + saved.userBytes.size());
        stored.userSize = saved.userSize;
        nextStamp = std::max(nextStamp, stored.record.header.stamp + 1);
        const API_Guid guid = stored.record.header.guid;
        UInt32 slot = restored.elements.SlotOf(guid);
        if (slot == GuidIndex::kNone) slot = restored.elements.Add(guid, std::move(stored));
        restored.order.push_back({guid, slot, restored.elements.At(slot).record.header.type,
                                  restored.elements.At(slot).worksheet});
    }
    restored.layers = std::move(contents.layers);
    restored.nextLayerIndex = contents.nextLayerIndex;
    project = std::move(restored);
    firstStory = contents.firstStory;
    storyLevels = std::move(contents.storyLevels);
    currentStory = contents.currentStory;
    selection.clear();
    selectedAt.clear();
    undoSteps.clear();
    undoNames.clear();
    redoSteps.clear();
    frontWindow = APIWind_FloorPlan;
    currentDatabase = APIWind_FloorPlan;
    worksheets.clear();
    sections.clear();
    currentWorksheet = 0;
    // Each section marker brings its section view back, empty.
    for (const Placed& placed : project.order)
        if (placed.type == API_CutPlaneID)
            if (const StoredElement* marker = Find(placed.guid))
                sections.push_back({Int32(marker->record.viewMarker.databaseGuid.mid), {}, {}});
}

Int32 ElementDatabase::NextDatabaseIndex() const
{
    Int32 last = 0;
    for (const auto* list : {&worksheets, &sections})
        for (const Worksheet& entry : *list) last = std::max(last, entry.index);
    return last + 1;
}

Int32 ElementDatabase::AddWorksheet(const std::u16string& ref, const std::u16string& name)
{
    const Int32 index = NextDatabaseIndex();
    worksheets.push_back({index, ref, name});
    return index;
}

bool ElementDatabase::AddSectionMarker(const API_Coord& begin, const API_Coord& end)
{
    if (currentDatabase != APIWind_FloorPlan) return false;
    const Int32 index = NextDatabaseIndex();
    API_Element marker;
    std::memset(&marker, 0, sizeof marker);
    marker.header.type = API_CutPlaneID;
    marker.header.layer = 1;
    marker.header.story = currentStory;
    marker.viewMarker.databaseGuid = DatabaseGuid(APIWind_Section);
    marker.viewMarker.databaseGuid.mid = UInt16(index);
    // The line itself is the host's business: the marker keeps its view.
    host.Log().Add("Section line " + std::to_string(begin.x) + " " + std::to_string(begin.y) +
                   " to " + std::to_string(end.x) + " " + std::to_string(end.y));
    GSErrCode err = NoError;
    UserCommand("section", [&] { err = CreateElement(&marker, nullptr); });
    if (err != NoError) return false;
    std::erase(addonCreations, marker.header.guid);
    sections.push_back({index, {}, {}});
    return true;
}

const ElementDatabase::Worksheet* ElementDatabase::FindSection(const API_DatabaseInfo& info) const
{
    for (const Worksheet& view : sections) {
        API_Guid guid = DatabaseGuid(APIWind_Section);
        guid.mid = UInt16(view.index);
        if (view.index == info.index || std::memcmp(&guid, &info.databaseGuid, sizeof guid) == 0)
            return &view;
    }
    return nullptr;
}

bool ElementDatabase::SelectDatabase(const API_DatabaseInfo& info)
{
    if (info.typeID == APIWind_Worksheet) {
        const Worksheet* sheet = FindWorksheet(info);
        if (sheet == nullptr) return false;
        currentWorksheet = sheet->index;
    } else if (info.typeID == APIWind_Section) {
        // A section window without a view of ours shows nothing.
        const Worksheet* view = FindSection(info);
        const bool unnamed = info.index == 0 && info.databaseGuid == API_Guid{};
        if (view == nullptr && !unnamed) return false;
        currentWorksheet = view != nullptr ? view->index : -1;
    }
    currentDatabase = info.typeID;
    return true;
}

Int32 ElementDatabase::WorksheetOf(const API_Guid& guid) const
{
    const StoredElement* stored = project.elements.Find(guid);
    return stored != nullptr ? stored->worksheet : 0;
}

ElementDatabase::Worksheet* ElementDatabase::FindWorksheet(const API_DatabaseInfo& info)
{
    for (Worksheet& sheet : worksheets) {
        API_Guid guid = DatabaseGuid(APIWind_Worksheet);
        guid.mid = UInt16(sheet.index);
        if (sheet.index == info.index || std::memcmp(&guid, &info.databaseGuid, sizeof guid) == 0)
            return &sheet;
    }
    return nullptr;
}

void ElementDatabase::FillWorksheetInfo(const Worksheet& sheet, API_DatabaseInfo& info) const
{
    info.typeID = APIWind_Worksheet;
    info.index = sheet.index;
    info.databaseGuid = DatabaseGuid(APIWind_Worksheet);
    info.databaseGuid.mid = UInt16(sheet.index);
    std::memset(info.ref, 0, sizeof info.ref);
    std::memset(info.name, 0, sizeof info.name);
    std::memcpy(info.ref, sheet.ref.data(), std::min<size_t>(sheet.ref.size(), 31) * 2);
    std::memcpy(info.name, sheet.name.data(), std::min<size_t>(sheet.name.size(), 255) * 2);
}

bool ElementDatabase::Check(const Contents& contents, std::string* fault)
{
    auto refuse = [fault](std::string why) {
        *fault = std::move(why);
        return false;
    };
    // The bool fields of each record, which hold 0 or 1 only.
    struct BoolField {
        Int32 type;
        size_t offset;
    };
    static const BoolField kBools[] = {
        {API_ObjectID, offsetof(API_Element, object.mirrored)},
        {API_LampID, offsetof(API_Element, object.mirrored)},
        {API_MeshID, offsetof(API_Element, mesh.overrideFillPen)},
        {API_MeshID, offsetof(API_Element, mesh.overrideBackgroundPen)},
        {API_MeshID, offsetof(API_Element, mesh.topMaterial.overridden)},
        {API_MeshID, offsetof(API_Element, mesh.sideMaterial.overridden)},
        {API_MeshID, offsetof(API_Element, mesh.bottomMaterial.overridden)},
        {API_ArcID, offsetof(API_Element, arc.wholeCircle)},
        {API_CircleID, offsetof(API_Element, arc.wholeCircle)},
        {API_SplineID, offsetof(API_Element, spline.closed)},
    };
    GuidSet guids;
    guids.Reserve(contents.elements.size());
    for (size_t i = 0; i < contents.elements.size(); ++i) {
        const SavedElement& saved = contents.elements[i];
        const std::string which = "element " + std::to_string(i + 1);
        API_Element record = saved.record;
        if (FieldsOf(record.header.type) == nullptr)
            return refuse(which + " has an unknown type " + std::to_string(record.header.type));
        for (const BoolField& field : kBools) {
            unsigned char value = 0;
            std::memcpy(&value, reinterpret_cast<const char*>(&saved.record) + field.offset, 1);
            if (field.type == record.header.type && value > 1)
                return refuse(which + " has a switch that is neither on nor off");
        }
        if (GuidEqual()(record.header.guid, API_Guid{}) || !guids.Insert(record.header.guid))
            return refuse(which + " has no GUID of its own");
        if (saved.memoParts >= (1u << MemoPartCount) ||
            (saved.memoParts != 0 && saved.parts.size() != MemoPartCount) ||
            (saved.memoParts == 0 && !saved.parts.empty()))
            return refuse(which + " has unknown memo parts");
        std::array<bool, MemoPartCount> present{};
        std::array<std::vector<char>, MemoPartCount> bytes;
        for (size_t part = 0; part < MemoPartCount; ++part) {
            present[part] = (saved.memoParts & (1u << part)) != 0;
            if (saved.parts.empty()) continue;
            const std::vector<char>& partBytes = saved.parts[part];
            if (!present[part] && !partBytes.empty())
                return refuse(which + " has bytes of a memo part it lacks");
            if (!present[part]) continue;
            const bool fits = part == Params ? ParamBytesValid(partBytes)
                                             : partBytes.size() % kPartItemSize[part] == 0;
            if (!fits) return refuse(which + " has a broken memo part " + std::to_string(part));
            bytes[part] = partBytes;
        }
        for (size_t at = offsetof(API_OverriddenMaterial, overridden);
             at < bytes[EdgeMaterials].size(); at += sizeof(API_OverriddenMaterial))
            if (static_cast<unsigned char>(bytes[EdgeMaterials][at]) > 1)
                return refuse(which + " has an edge material that is neither on nor off");
        if (!MemoFits(record, present, bytes))
            return refuse(which + " has fewer memo entries than its counts");
        if (saved.hasUserData
                ? saved.userBytes.size() > saved.userSize || saved.userSize > kMaxUserDataBytes
                : saved.userSize != 0 || !saved.userBytes.empty())
            return refuse(which + " has broken user data");
    }
    std::set<Int32> layers;
    for (const Layer& layer : contents.layers)
        if (layer.index < 1 || layer.index >= contents.nextLayerIndex ||
            !layers.insert(layer.index).second)
            return refuse("the layer " + std::to_string(layer.index) + " is no layer of its own");
    if (layers.count(1) == 0) return refuse("the project has no layer 1");
    const size_t stories = contents.storyLevels.size();
    if (stories == 0 || Int32(contents.firstStory) + Int64(stories) - 1 > INT16_MAX ||
        contents.currentStory < contents.firstStory ||
        Int64(contents.currentStory) >= Int64(contents.firstStory) + Int64(stories))
        return refuse("the stories do not hold the current story");
    for (double level : contents.storyLevels)
        if (!std::isfinite(level)) return refuse("a story has no level");
    return true;
}

bool ElementDatabase::StoryLevel(Int32 story, double* level) const
{
    if (!StoryExists(story)) return false;
    *level = storyLevels[size_t(story - firstStory)];
    return true;
}

}  // namespace sim
