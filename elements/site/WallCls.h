// Walls along a polyline.
//
// A wall is one "LV_WALL" object whose path ("perimetro_base") is the
// polyline's vertices relative to the first one, each with the terrain's
// height under it. The object is tagged as a wall and linked to the
// terrain, which cuts it ('SSUD').
#pragma once

#include "APIElements.h"
#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "params/SettingsRecords.h"
#include "terrain/BaseCls.h"

// The part's index once looked up; -1 before.
extern Int32 gWallLibPartIndex;

constexpr UInt16 kWallChangeFlagCount = WallSettings::kFieldCount;

class WallCls : public BaseCls {
public:
    WallCls();
    ~WallCls() override;

    Int32 CreateAlongPolyline(const API_Element& polyline, const API_Element& terrain);
    Int32 EditSelected(TQ_List<API_Element>& selected);
    void EditDefaultSettings();

    // The wall dialog on the settings: 0 when confirmed (the settings and
    // change flags are taken over), 1 when cancelled.
    Int32 ShowSettingsDialog();
    // Places, tags and links the wall from the path read, with its heights;
    // a wall that is created but cannot be tagged or linked is deleted again.
    bool PlaceWallObject();
    // The settings of the first selected wall: its parameters, layer and
    // name.
    bool ReadSelectedSettings(const TQ_List<API_Element>& selected);
    // Writes the changed fields (by the change flags) into each wall; the
    // first failure stops.
    bool ApplySettingsToSelected(TQ_List<API_Element>& selected);

    WallSettings settings;
    UInt8 changeFlags[kWallChangeFlagCount];
};

// Runs inside the caller's undoable command; true on success. A wall whose
// regeneration fails after its terrain link was removed is linked again.
bool RegenerateWallObject(WallCls& wall, const API_Element& wallObject);

// The walls' hook in the notification chain; false ends the chain of the
// batch.
bool RefreshWallsOnEvent(void* context, Int32 code, TQ_List<API_Elem_Head>* heads);
