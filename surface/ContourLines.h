// The contour-lines object of a terrain: one placed object of the library
// part "LV_CONTOURLINES" over the terrain, whose own script draws the contour
// lines, slopes or depth bands from the generated part of the terrain and
// the contour settings in its parameters.
#pragma once

#include "APIElements.h"
#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "foundation/TQ_String.h"
#include "params/ContourInputSettings.h"
#include "params/SettingsRecords.h"
#include "terrain/BaseCls.h"

// Ids of ContourLineSettings have one change flag each.
constexpr Int32 kContourLineFieldCount = ContourLineSettings::kFieldCount;

// The display switch PlaceGeneratedObject writes, by mode.
namespace ContourPlaceMode {
enum : Int16 {
    ContourLine = 0,  // "contour_line" = 1 (the contour command)
    Gradient = 1,     // "gradiente" = value (created with the terrain)
    Slopes = 2,       // "scarpate" = 1 (regenerated after a terrain change)
};
}  // namespace ContourPlaceMode

class ContourLineCls : public BaseCls {
public:
    ContourLineCls();
    ~ContourLineCls() override;

    // Places the contour-lines object over the terrain, showing the part
    // partName; with existing, that object's record is the start. list, when
    // given, is a TQ_List<CalculationVolume> written to the volume lists.
    bool PlaceGeneratedObject(const TQ_String& partName, Int16 mode, Int16 value, void* list,
                              API_Element* existingElement) override;
    // With flag: carries the parameters this class does not manage from the
    // old object (the first linked one) to the new one, then deletes every
    // old linked object.
    void AfterGeneratedObject(bool flag, bool listGiven) override;

    // Collects the placed contour-lines objects of this class's terrain.
    void FindLinkedObjects(bool* found);
    // The settings of the existing contour-lines object, else the defaults.
    bool LoadLinkedSettings(bool* hasContourLine, bool readChoice, Int16* choice);
    // Writes the created object's "language" parameter.
    void SetLanguageParam();

    // Loads the terrain being edited and its contour object's settings; 0 or
    // 43. 0 without loading when the library part is not found.
    Int32 LoadTerrain(const API_Element& mesh);
    // Writes the flagged fields into every linked object; 0 or 43.
    Int32 UpdateLinkedObjects(bool hasContourLine, bool fromTerrain, Int16 choice,
                              bool choiceChanged);

    ContourLineSettings settings;
    UInt8 changeFlags[kContourLineFieldCount];

    // The contour survey tools' record and its change flags (altitude, point
    // pen, constraint pen, line type, layer).
    double contourAltitude;
    Int16 pointPen;
    Int16 constraintPen;
    Int32 constraintLineType;
    Int32 polylineLayer;
    UInt8 altitudeChangeFlags[kContourInputFlagCount];

    // The terrain's contour-lines objects, filled by FindLinkedObjects.
    TQ_List<API_Element> linkedObjects;
    Int16 contourChoice;        // the terrain dialog's choice, for "gradiente"
    Int16 contourChoiceLoaded;  // the same as read from the existing object
    bool hasContourLineFlag;    // the existing object has "contour_line" 1
    API_Guid createdObjectGuid;
};

// After a terrain was created: places its contour object when the terrain
// dialog asked for one; 0 or 43.
Int32 CreateTerrainContourObject(ContourLineCls& contour, const API_Element& mesh);
// Places the contour object of the loaded terrain unless it has one or no
// contour choice was made; 0 or 43.
Int32 PlaceTerrainContourObject(ContourLineCls& contour);
// After the terrain settings dialog: updates the linked objects in one
// undoable command; 0 or 43.
Int32 UpdateLinkedContourObjects(ContourLineCls& contour);

// The contour command on a terrain: creates its contour object or edits the
// existing one; 0 or 43.
Int32 CreateContourLines(ContourLineCls& contour, const API_Element& terrain);
// The contour command without a terrain: edits the default settings.
void EditContourLineDefaults(ContourLineCls& contour);
// Runs the contour-lines dialog on the class's settings; 0 confirmed, 1
// cancelled.
Int32 RunContourLineSettingsStep(ContourLineCls& contour, bool useRange);

// The contour-lines objects' hook in the notification chain (new elements
// the user placed and copies); false ends the chain of the batch. A
// contour-lines object the user copied or placed is removed.
bool CheckNewContourObjects(void* context, TQ_List<API_Elem_Head>* heads);
