// Coloured areas painted on the terrain: the outlines of fills drawn over a
// terrain, each with its fill, pens, material and level difference, kept in
// one "LV_PAINTER" object per terrain.
#pragma once

#include "APIElements.h"
#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "params/ArrayTransfers.h"
#include "params/SettingsRecords.h"
#include "terrain/BaseCls.h"

constexpr UInt16 kPaintChangeFlagCount = PaintSettings::kFieldCount;

// The caller sets libPartIndex to the index of "LV_PAINTER".
class PaintCls : public BaseCls {
public:
    PaintCls();
    ~PaintCls() override;

    // Places the coloured-area object of the terrain: the areas are moved
    // into the object's frame (minus the terrain box's corner) first.
    bool PlaceGeneratedObject(const TQ_String& partName, Int16 mode, Int16 value, void* list,
                              API_Element* existingElement) override;
    // With flag: carries the unmanaged parameters of the first existing
    // object over to the new one and deletes the existing objects.
    void AfterGeneratedObject(bool flag, bool listGiven) override;
    // Subtracts the offset from every area point, with alsoBase from the cut
    // outlines too.
    void ShiftAreas(const API_Coord& offset, bool alsoBase);

    PaintSettings settings;
    // Set by the dialog: show 2D, layer, ID text, distance, resolution,
    // show ID.
    UInt8 changeFlags[kPaintChangeFlagCount];
    TQ_List<API_Element> fills;
    TQ_List<PaintInfo> areas;
    TQ_List<PaintInfo> existingAreas;  // of the terrain's existing object
    TQ_List<API_Element> existingObjects;
};

// What the tool needs of the terrain's contour-lines object, filled by the
// shell at start-up; a null entry is skipped.
struct PaintContourServices {
    bool (*hasContourLines)(const API_Element& terrain);
    // Places the contour-lines object anew, which rebuilds the generated
    // terrain part the coloured areas show.
    void (*updateContourLines)(const API_Element& terrain);
};
extern PaintContourServices gPaintContourServices;

Int32 CreatePaint(PaintCls& paint, TQ_List<API_Element>& fills, const API_Element& terrain);
Int32 ModifySelectedPaint(PaintCls& paint, TQ_List<API_Element>& selected);
void EditPaintDefaults(PaintCls& paint);
// Regenerates one selected coloured-area object's terrain part.
Int32 EditSelectedPaint(PaintCls& paint, const API_Element& paintObject);

// The operator engine's hook: new (not the add-on's own) and copied
// coloured-area objects are cut loose from their terrain. False ends the
// notification chain.
bool PaintNotifyHandler(void* context, Int32 eventCode, TQ_List<API_Elem_Head>* heads);

// Steps, exposed for the tools' tests.
bool ReadPaintAreasFromFills(PaintCls& paint);
void FindTerrainPaintObject(PaintCls& paint);
bool MergeWithExistingPaint(PaintCls& paint);
bool UpdateExistingPaintObject(PaintCls& paint);
bool LoadPaintFromElement(PaintCls& paint, const API_Element& object);
bool ApplyPaintChanges(PaintCls& paint, TQ_List<API_Element>& selected);
// True when the user cancelled. areas (may be null) are replaced by the
// edited ones on OK; existingCount (may be null) marks the rows after it as
// new areas.
bool RunPaintDialog(PaintCls& paint, TQ_List<PaintInfo>* areas, const Int32* existingCount,
                    bool editAreas, Int16& material, double& level, TQ_List<bool>& marks);
void StorePaintDefaults(const PaintCls& paint);
// The listed objects that pass the host's filter and carry the paint tag
// lose their terrain link and generated part. False at the first failure.
bool DetachCopiedPaintObjects(TQ_List<API_Elem_Head>& heads);
