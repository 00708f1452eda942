// The elements of a SOSI import: survey points and constraint lines in the
// floor plan (terrain mode), "SOSI OBJECT" objects carrying their points
// (object mode) and plain elements in an independent worksheet (worksheet
// mode), all in one undoable step.
#pragma once

#include "APIElements.h"
#include "foundation/TQ_List.h"
#include "foundation/TQ_Poly.h"
#include "foundation/TQ_String.h"
#include "import/sosi/SosiImport.h"

// How finely the object mode divides arcs, circles and Bézier curves.
struct SosiArcSegmentation {
    Int32 segments = 12;       // along an arc
    Int32 smallSegments = 3;   // along an arc of at most the small radius
    double smallRadius = 0.1;  // metres
};
extern SosiArcSegmentation gSosiArcSegmentation;

// The parameters of "SOSI OBJECT" by index: "OBJECTTYPE", "XYZ",
// "gs_cont_pen", "used_by_Lomvand", "sbagliato"; "???" for any other.
const char* GetSosiObjectParamName(UInt32 index);

// What one placement made and left out.
struct SosiPlacementResult {
    bool ran = false;  // the undoable step ran
    Int32 createdElements = 0;
    Int32 failedObjects = 0;  // objects with an element that could not be made
    Int32 straightArcs = 0;   // arcs without a centre, drawn as their chord
    bool cancelled = false;   // the user stopped it: the step was taken back
    Int32 placedObjects = 0;  // objects walked before the end or the cancel
    // Survey points made, and how many of them stand where the project held
    // a survey point before the step.
    Int32 surveyPoints = 0;
    Int32 surveyPointsThereAlready = 0;
};

// Layers, templates, the worksheet (worksheet mode) and the objects' elements
// in one undoable step "External command", or in the caller's step when
// inOpenStep. ran stays false, with nothing made, when the layers,
// templates or worksheet cannot be had.
SosiPlacementResult PlaceSosiImport(SOSIFileCls& import, bool inOpenStep = false);

// The rows of a "SOSI OBJECT": plan x, y (the project offset subtracted), z
// and a tag of -1 on the last point of each run; closed, near-duplicate,
// snapped and level rules applied.
void BuildSosiObjectRows(const TQ_List<API_Coord3D>& points, TQ_List<TQ_Coord3DLong>& rows);

// Writes (mode 1) or reads (mode 0) the rows of "XYZ", 4 columns a row;
// any other mode does nothing and answers true.
bool TransferSosiObjectXYZ(API_AddParType** params, TQ_List<TQ_Coord3DLong>& rows, Int16 mode);

// The text of a TEKST: its lines joined with CR LF in UTF-8 and the byte
// offset at which each line starts, one more entry than lines.
void JoinSosiTextLines(const TQ_List<TQ_String>& texts, TQ_List<char>& content,
                       TQ_List<Int32>& lineStarts);

// A name cut to at most limit bytes of UTF-8 at a character boundary.
void CopyUtf8Limited(const TQ_String& name, char* out, UInt32 limit);
