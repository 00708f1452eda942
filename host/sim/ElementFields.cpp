/*
 * Applies partial changes to element records and finds their polygon and library part fields.
 * FieldsOf picks a table of byte ranges in API_Element by element type. ApplyMask walks the head
 * table and then the type's table, asks Marked whether the mask touches a range, and lets
 * CopyField copy that range whole. A field left out of the tables can't be changed this way, even
 * when the mask marks it. PolygonOf and PartIndexOf give pointers into the record itself, so a
 * write through them changes the element.
 */
#include "ElementFields.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

namespace sim {

namespace {

// One field of an element record: a change mask marks it when any of its
// bytes is non-zero.
struct Field {
    // Counted from the start of API_Element, not of the type's own part, so one offset serves the
    // target, the values and the mask.
    size_t offset;
    size_t size;
};

// The null pointer stands only inside sizeof, which does not evaluate its operand, so nothing is
// read through it. A nested name such as wall.poly.coordCount gives the range of that one count.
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

// Only the counts are here, as the points and arcs themselves come through the memo. The two must
// agree: with coordCount 5, MemoFits asks for 6 stored coordinates.
const std::vector<Field> kWallFields = {
    LV_FIELD(wall.poly.coordCount), LV_FIELD(wall.poly.contourCount), LV_FIELD(wall.poly.arcCount)};

const std::vector<Field> kWindowFields = {LV_FIELD(window.libPartIndex)};

// Zones are the one type here for which PolygonOf and PartIndexOf both return a field.
const std::vector<Field> kZoneFields = {LV_FIELD(zone.libPartIndex), LV_FIELD(zone.poly.coordCount),
                                        LV_FIELD(zone.poly.contourCount),
                                        LV_FIELD(zone.poly.arcCount)};

const std::vector<Field> kSlabFields = {
    LV_FIELD(slab.poly.coordCount), LV_FIELD(slab.poly.contourCount), LV_FIELD(slab.poly.arcCount),
    LV_FIELD(slab.thickness), LV_FIELD(slab.level)};

// MemoFits checks levelCoordCount and levelLineCount, like the polygon counts, against the memo,
// so a raised count needs a memo part at least that long.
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

// PlaceOf in ElementPlaces builds a line's box from begin and end, so after a change to either the
// line must be unfiled with its old box and filed with the new one. The same goes for a hotspot's
// position.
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
    // A type added here needs a table above, and also a case in PolygonOf or PartIndexOf if it has
    // a polygon or a library part.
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

// A single non-zero byte is enough, wherever it lies: for an 8-byte double, a mask of 1.0 marks
// the field though six of its bytes are zero, while 0.0 leaves it unmarked.
bool Marked(const API_Element& mask, const Field& field)
{
    const char* bytes = reinterpret_cast<const char*>(&mask) + field.offset;
    return std::any_of(bytes, bytes + field.size, [](char b) { return b != 0; });
}

// memcpy allows no overlap, so target and source must be different records. Copying raw bytes lets
// one routine serve every field, be it a count, a GUID or a point.
void CopyField(API_Element& target, const API_Element& source, const Field& field)
{
    std::memcpy(reinterpret_cast<char*>(&target) + field.offset,
                reinterpret_cast<const char*>(&source) + field.offset, field.size);
}

}  // namespace

bool HasElementFields(Int32 type)
{
    return FieldsOf(type) != nullptr;
}

void ApplyMask(API_Element& target, const API_Element& values, const API_Element& mask)
{
    // The type is not a head field, so this first pass can't change which table the second one
    // uses. The types in values and mask are ignored, and a mask of zeros leaves target as it was.
    for (const Field& field : kHeadFields)
        if (Marked(mask, field)) CopyField(target, values, field);
    // A type without a table gets its marked head fields changed and nothing else.
    if (const std::vector<Field>* fields = FieldsOf(target.header.type))
        for (const Field& field : *fields)
            if (Marked(mask, field)) CopyField(target, values, field);
}

// The add-on keeps a twin of this (foundation/PolyConversions.cpp) on
// purpose: the host and the add-on share only the service table's records,
// as the real host and its add-ons do.
API_Polygon* PolygonOf(API_Element& element)
{
    // The choice rests on the element's own header, so the type must be set before the call;
    // PartIndexOf differs in taking it as an argument.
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

// The add-on keeps a twin of this (LibPartField, shell/HostSettingsDialogs.cpp)
// on purpose: the host and the add-on share only the service table's
// records, as the real host and its add-ons do.
Int32* PartIndexOf(API_Element& element, Int32 type)
{
    // The type comes from the caller, since a mask's header need not hold one. It must be the type
    // of the element the mask is for, or the pointer lands on another type's field.
    switch (type) {
        case API_WindowID:
        case API_DoorID:
            return &element.window.libPartIndex;
        case API_ObjectID:
        case API_LampID:
            return &element.object.libPartIndex;
        case API_ZoneID:
            return &element.zone.libPartIndex;
        default:
            return nullptr;
    }
}

}  // namespace sim
