// Basins dug into the terrain, shaped by their builder object.
//
// A basin covers the area of the terrain that lies below the terrain's
// height at a point the user picks. A temporary builder object
// ("LV_BasinBuilder") carries the terrain's model and that level; the host
// draws its 2D symbol as filled polygons, from which the outline is chosen,
// and the builder goes again. The basin ("LV_BASIN") is tagged and linked
// to the terrain.
#pragma once

#include "APIElements.h"
#include "GSRoot.h"
#include "foundation/PrimitiveCollector.h"
#include "foundation/TQ_List.h"
#include "params/SettingsRecords.h"
#include "terrain/BaseCls.h"

// The index of "LV_BASIN" once looked up; -1 before.
extern Int32 gBasinLibPartIndex;

namespace Basin {

constexpr UInt16 kBasinChangeFlagCount = BasinSettings::kFieldCount;

class BasinCls : public BaseCls {
public:
    BasinCls();
    ~BasinCls() override;

    Int32 CreateOnTerrain(const API_Element& terrain);
    Int32 EditSelected(TQ_List<API_Element>& selected);
    // The settings are restored when the dialog is cancelled.
    void EditDefaultSettings();

    // The basin dialog on the settings: 0 when confirmed (the change flags
    // are taken over), 1 when cancelled.
    Int32 RunSettingsDialog();
    // Places the builder object of the generated terrain part.
    bool PlaceGeneratedObject(const TQ_String& partName, Int16 mode, Int16 value, void* list,
                              API_Element* existingElement) override;
    // Places, tags and links the basin with the outline (plan coordinates).
    bool PlaceBasinObject(const TQ_List<TQ_CoordLong>& outline);
    bool DeleteBuilderObject();
    GSErrCode ExplodeBuilder(ExplodeCollector& collector);

    // The outline of the fill polygons collected from the builder: the
    // polygon whose border passes nearest to the input point, merged with
    // every polygon that touches it. False when none qualifies.
    bool ComputeOutline(const ExplodeCollector& collector, TQ_List<TQ_CoordLong>& out) const;
    // The first collected polygon that still meets the old outline (crosses
    // or touches it, or lies inside it), or the one polygon when it also
    // holds the old outline; outline holds the old one on entry.
    bool PickRegeneratedOutline(const ExplodeCollector& collector,
                                TQ_List<TQ_CoordLong>& outline) const;

    bool ReadSelectedSettings(const TQ_List<API_Element>& selected);
    // Writes the flagged fields into every listed basin; the first failure
    // stops.
    bool ApplySettingsToSelected(TQ_List<API_Element>& selected);

    BasinSettings settings;
    UInt8 changeFlags[kBasinChangeFlagCount];
    API_Coord3D inputPoint;
    TQ_List<TQ_CoordLong> outline;
};

}  // namespace Basin

// Keeps the collected polygons drawn inside a fill (hatch border), in their
// order.
void KeepFillPolygons(ExplodeCollector& collector);
// All contours of polygon index, tag 0, the last vertex of each contour -1.
bool ExplodedPolygonToCoordLongs(Int32 index, const ExplodeCollector& collector,
                                 TQ_List<TQ_CoordLong>& out);
// The first contour of polygon index, and all its vertices; tags 0.
bool ExplodedPolygonContours(Int32 index, const ExplodeCollector& collector,
                             TQ_List<TQ_CoordLong>& outer, TQ_List<TQ_CoordLong>& all);

// One selected basin: its outline found again for its level where it stands,
// in one undo step; when the builder draws no area there, the step is rolled
// back whole, the basin kept and 43.
Int32 RegenerateBasinObject(Basin::BasinCls& basin, const API_Element& basinObject);

// The basins' hook in the notification chain; false ends the chain of the
// batch.
bool RefreshBasinsOnEvent(void* context, Int32 code, TQ_List<API_Elem_Head>* heads);
