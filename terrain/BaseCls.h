// The common base of the element classes that work on the terrain: the
// terrain mesh they load, the cut band around it, and the path or outline
// they read from the element the user selected.
//
// An element object lives on the stack of one command or notification
// handler. A reader may run again on the same object: it first empties the
// lists it fills.
#pragma once

#include "APIElements.h"
#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "foundation/TQ_Poly.h"
#include "foundation/TQ_String.h"
#include "params/ElementTag.h"

// Tags of the path points.
constexpr Int32 kPathCorner = 0;
constexpr Int32 kPathArcMiddle = 2;
constexpr Int32 kPathContourEnd = -1;

// One segment of a polyline path; middle, centre and radius are 0 for a
// straight segment.
struct PrimPoly {
    API_Coord start;
    API_Coord end;
    unsigned char straight;  // 1 straight, 0 arc
    API_Coord middle;
    API_Coord centre;
    double radius;
};

// One side of a fill outline.
struct PrimSeg {
    API_Coord start;
    API_Coord end;
    unsigned char straight;
};

// One segment of a fill outline in 3D form: start and end (z 0, tag 0) and,
// for an arc, its middle point tagged 2 (all zero for a straight segment).
struct Prim {
    TQ_Coord3DLong p1;
    TQ_Coord3DLong p2;
    TQ_Coord3DLong p3;
    unsigned char straight;
};

// An element with the tag kind it was found by.
struct ElemData {
    API_Element element;
    Int32 kind;
};

// The flag bits of a layer that the add-on reads and sets: 1 hidden, 2
// locked, 4 and 16. otherBits keeps the rest of the flags word as it was
// read, so that a layer given back its recorded flags gets its whole word
// back; flags built by hand leave it 0.
struct LayerFlags {
    bool hidden = false;
    bool locked = false;
    bool flag4 = false;
    bool flag16 = false;
    Int32 otherBits = 0;

    static LayerFlags FromWord(Int32 word);
    Int32 Word() const;
};

// A layer's flags as recorded before the layer was opened.
struct LayerState {
    Int16 layer = 0;
    LayerFlags flags;
};

class BaseCls {
public:
    BaseCls();
    virtual ~BaseCls();
    BaseCls(const BaseCls&) = delete;
    BaseCls& operator=(const BaseCls&) = delete;

    // Builds and places the object of a generated library part; list is the
    // caller's, handed on unchanged. The base places nothing.
    virtual bool PlaceGeneratedObject(const TQ_String& partName, Int16 mode, Int16 value,
                                      void* list, API_Element* existingElement);
    // Runs after PlaceGeneratedObject succeeded. The base does nothing.
    virtual void AfterGeneratedObject(bool flag, bool listGiven);

    // Loads the terrain members from the terrain mesh: its 3D box, its tag
    // (read on the floor plan when onFloorPlan is set and the 3D window is
    // current), the cut band and its skirt and levels. False when any of
    // them cannot be had; what was loaded before stays.
    bool FillTerrainData(const API_Element& mesh, bool onFloorPlan);

    // Reads the first contour of the polyline named by inputHead into the
    // path points and pathSegments. False when the element cannot be read.
    bool ReadPolylineSegments();
    // Reads the fill named by inputHead into the path points, pathSides and
    // (with collectPrims) pathPrims, which always run clockwise.
    bool ReadElementPrims(bool reverseIfClockwise, bool collectPrims, bool allContours,
                          bool closeContours, bool markContourEnds);
    // Turns pathSegments into the host's outline form through a temporary
    // hatch on the story given, which is read back into the path lists and
    // deleted again.
    bool CreateHatchFromPrims(Int16 story);
    // The arcs among pathSegments.
    Int32 CountArcSegments() const;
    // Subtracts the offset from the points of both cut outlines.
    void ShiftByOffset(const API_Coord& offset);

    API_Element terrainElement;
    API_Box3D terrainBox;
    ElementTag terrainTag;
    TQ_List<TQ_CoordLong> cutOutlineA;
    TQ_List<TQ_CoordLong> cutOutlineB;
    Int32 skirtMaterial;
    double skirtLevel;
    double terrainMinZ;
    double terrainMaxZ;
    API_Elem_Head inputHead;  // the element the readers read
    TQ_List<TQ_Coord3DLong> pathPoints3D;
    TQ_List<TQ_CoordLong> pathPoints;
    TQ_List<PrimPoly> pathSegments;
    TQ_List<PrimSeg> pathSides;  // the side picking counts them from 1
    TQ_List<Prim> pathPrims;
    bool pathClosed;
    API_Element objectElement;  // filled whole by the classes that place an object
    Int32 libPartIndex;         // -1 until a command looked the part up

protected:
    // Empties every list and clears the terrain and path members.
    void ClearState();
};

// The base of the road-like kinds: the side lines of the path, the sides
// picked on a fill and the two edge point lists.
class BaseRSWCls : public BaseCls {
public:
    BaseRSWCls();
    ~BaseRSWCls() override;

    // Also shifts both edge point lists.
    void ShiftByOffset(const API_Coord& offset);

    // Side picking and path splitting (SidePicking.cpp).
    // Asks the user for the two end sides of the fill named by inputHead,
    // among pathSides, until they are valid or the user cancels (false).
    // True when both were found in pathPrims; the sides then number
    // pathPrims entries.
    bool PickFirstAndLastSide();
    bool FirstSideAtPoint(const API_Coord& point);
    bool FirstSideFromNeig(const API_Neig& neig);
    bool LastSideAtPoint(const API_Coord& point);
    bool LastSideFromNeig(const API_Neig& neig);
    // Splits pathPrims at the two picked sides into the two edge point
    // lists; consumes pathPrims, so it runs once per object. False, with
    // nothing split, when a side numbers no entry of pathPrims.
    bool SplitPrimsAtSides();

    TQ_List<PrimPoly> sideLineA;
    TQ_List<PrimPoly> sideLineB;
    Int32 firstSide;  // 1-based into pathSides; 0 when not picked
    Int32 lastSide;
    TQ_List<TQ_Coord3DLong> edgePointsA;
    TQ_List<TQ_Coord3DLong> edgePointsB;
};

// Reverses the order of the segments and turns each one round; middle point,
// centre and radius stay.
void ReversePrimPolyList(TQ_List<PrimPoly>& list);
