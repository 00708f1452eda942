// Plateaus and sloped plateaus with their cut, fill and result objects.
//
// A plateau is placed from a fill outline on a terrain as three objects of
// one part ("LV_PLATEAU", or "LV_SLOPED_PLATEAU" when it slopes): a cut and
// a fill object on the operator layer, linked to the terrain mesh in that
// order so that the host subtracts and adds them, and the result object the
// user sees. All three hold the same parameters but "operatore".
#pragma once

#include "APIElements.h"
#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "params/ElementTag.h"
#include "params/SettingsRecords.h"
#include "terrain/BaseCls.h"

// The parts' indices once looked up; -1 before.
extern Int32 gPlateauLibPartIndex;
extern Int32 gSlopedPlateauLibPartIndex;

constexpr UInt16 kDiggingChangeFlagCount = DiggingSettings::kFieldCount;

class DiggingCls : public BaseCls {
public:
    DiggingCls();
    ~DiggingCls() override;

    Int32 CreateFromFill(const API_Element& fill, const API_Element& terrain);
    Int32 CreateFromFills(TQ_List<API_Element>& fills, const API_Element& terrain);
    // selected holds the result objects.
    Int32 EditSelected(TQ_List<API_Element>& selected);
    void EditDefaultSettings();

    // The plateau dialog on the settings: 0 when confirmed (the settings and
    // change flags are taken over), 1 when cancelled.
    Int32 ShowSettingsDialog(bool editing, bool allSloped);
    // Asks the slope line: its first point becomes the slope origin, its
    // direction the slope direction. False when the user cancelled (error
    // stays false) or the input failed (error set).
    bool AskSlopeDirection(bool& error);
    // Places, tags and links the three objects from the outline and heights
    // read; inside the caller's undoable command. False on any failure: a
    // failure while placing leaves none of the three.
    bool CreateOperatorObjects();
    // The settings of a placed plateau: its parameters, layer, pen and ID
    // text.
    bool ReadSettingsFromObject(const API_Element& object);
    // Whether every listed object is a sloped plateau.
    static bool AreAllSloped(const TQ_List<API_Element>& objects);
    // Writes the changed fields (by the change flags) into each object and
    // brings its partners into line; the first failure stops.
    bool ApplySettingsToObjects(TQ_List<API_Element>& objects, bool allSloped);

    DiggingSettings settings;
    UInt8 changeFlags[kDiggingChangeFlagCount];
    API_Coord slopeOrigin;
    double slopeDirection;  // radians
};

Int32 RegenerateDiggingObject(DiggingCls& digging, const API_Element& plateauObject);

// The direction from a to b in [0, 2 pi); 0 for points closer than the
// tolerance.
double DirectionAngle(const API_Coord& a, const API_Coord& b, double tolerance);

// Writes one tag of the kind naming the result, fill, cut and terrain onto
// the cut, fill and result objects in that order; with clear, the result
// object's user data is cleared first. False at the first failure.
bool TagOperatorObjects(ElementTag& tag, TagKind kind, const API_Element& cut,
                        const API_Element& fill, const API_Element& result,
                        const API_Element& terrain, bool clear);
