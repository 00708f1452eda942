// The DXF reader and the creation of what it read: POINT, LINE, LWPOLYLINE,
// POLYLINE, SPLINE and 3DFACE entities of the chosen layers become survey
// points and constraint lines. Text DXF only; the parsing works on the bytes
// of a byte source, so the import, the tests and the fuzz target share it.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "APIElements.h"
#include "GSRoot.h"
#include "foundation/ErrorAlert.h"
#include "foundation/TQ_List.h"
#include "foundation/TQ_String.h"
#include "import/ImportReport.h"
#include "import/SurveyFileBase.h"
#include "import/dxf/DxfPairReader.h"

struct DXFFilePoint {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    Int32 layerIndex = 0;
    // Vertex points: the entity's group (0: none). Survey points: 0 to
    // create, -1 dropped after reading.
    Int32 group = 0;
};

struct DXFFileConstraint {
    double x1 = 0.0;
    double y1 = 0.0;
    double z1 = 0.0;
    double x2 = 0.0;
    double y2 = 0.0;
    double z2 = 0.0;
    Int32 layerIndex = 0;
    Int32 group = 0;
};

// One layer named by an entity of the file.
struct DXFFileLayer {
    TQ_String name;
    bool selected = false;         // the layer's entities are read
    bool makeConstraints = false;  // its lines become constraint lines too (read layers only)
    Int32 hostLayer = 0;           // host layer receiving its elements, set by the reader
};

// The lookups over the kept lists (DxfReaderParts.h).
struct DxfIndexes;
// What the common groups of an entity said (DxfEntities.cpp).
struct DxfEntityGroups;

// Why the reading stopped: the command's result code (0: it did not).
enum DxfImportResult : Int32 {
    kDxfReadOk = 0,
    kDxfFileUnreadable = TQ_ErrReadingFile,  // no text DXF file with an ENTITIES section
    kDxfNoLayerNamed = TQ_ErrFileNotReadable,
    kDxfHostLayerFailed = TQ_ErrObject,
};

class DXFFileCls : public BaseFileCls {
public:
    DXFFileCls();
    ~DXFFileCls() override;

    // Attributes of the constraint lines the import creates.
    Int16 constraintPen;
    Int32 constraintLineType;
    double minSegmentLength;  // metres between consecutive vertices
    double unitFactor;        // one DXF unit, in millimetres or inches
    bool unitIsMillimetre;
    TQ_List<DXFFileLayer> layers;
    TQ_List<DXFFilePoint> surveyPoints;  // of POINT entities
    TQ_List<DXFFilePoint> vertexPoints;  // of the line-like entities
    TQ_List<DXFFileConstraint> constraints;
    bool groupEntities;
    Int32 groupCounter;

    // What the reading left out, for the report, and the file lines of the
    // entities left out.
    Int32 otherNormalsSkipped;        // 2D polylines whose extrusion direction has no length
    Int32 meshesSkipped;              // polyface meshes
    Int32 badCoordinateEntities = 0;  // a coordinate without a number or beyond the bound
    Int32 crossingSegments = 0;       // constraint lines crossing one kept before, each once
    bool binaryFile;                  // refused: not a text DXF
    LeftOutPlaces leftOutEntities;
    // The entities end without their ENDSEC, or the file without EOF: what
    // was read before is kept. earlyEnd says which, endLine is the file's
    // last line.
    bool endedEarly;
    ReaderText earlyEnd;
    Int64 endLine;
    // Lines that are no pairs of a code and a value, from and to, and
    // whether an entity followed them, where the reading went on; the
    // entities such damage cut are left out.
    struct DamagedLines {
        Int64 from = 0;
        Int64 to = 0;
        bool resumed = false;
    };
    std::vector<DamagedLines> damagedLines;
    LeftOutPlaces damagedEntities;

    // The steps of the import's reading, in their order. The bytes are those of file
    // (LoadBytes) or set by the caller (SetBytes, viewed, not copied).
    bool LoadBytes();
    // The bytes begin as a binary DXF file does.
    bool IsBinary() const { return pairs.IsBinary(); }
    std::string_view Bytes() const { return pairs.Bytes(); }
    void SetBytes(const char* bytes, size_t size);
    // The section of that name, searched from the file's start; the header
    // met on the way tells how texts are written. Damage on the way is
    // passed over to the next mark and noted in damagedLines, which the
    // entity pass then adds to.
    bool FindSection(const char* name);
    void CollectLayers();
    bool CreateHostLayers();
    void ReadEntities();
    void DropPointsOnVertices();
    // Empties the point and segment lists and their lookups; the layers stay.
    void ClearLists();

    // True: degenerate.
    bool ThinVertices(std::vector<DXFFilePoint>& vertices, bool closed) const;
    // True when appended; otherwise point takes the kept point's place.
    bool AddVertexPoint(DXFFilePoint& point);
    bool AddConstraint(const DXFFileConstraint& segment);
    // The points and segments kept so far into the three lists; the reading
    // keeps them aside while it grows them (ReadEntities ends with this).
    void PublishLists();

    bool CreatePointElement(const DXFFilePoint& point, Int32 hostLayer, API_Element& hotspot);
    bool CreateLineElement(const DXFFileConstraint& segment, Int32 hostLayer, API_Element& line);
    bool CreateGroupedElements(API_Element& hotspot, API_Element& line);

    // The layer of an entity whose entities are read: its index, or -1.
    Int32 UsableLayer(std::string_view name);
    // The layer name as the host takes it: control characters dropped, at
    // most the host's name length in UTF-8, cut at a character.
    TQ_String LayerNameOf(std::string_view bytes) const;

private:
    // The entity readers, each from just after the pair naming its entity
    // to the pair that ends it.
    void ReadPoint();
    void ReadLineEntity();
    void ReadLwPolyline();
    void ReadPolyline();
    // False when a vertex's name is split, the polyline then told damaged.
    bool ReadVertices(std::vector<DXFFilePoint>& vertices, bool threeD, double elevation);
    void ReadSpline();
    void Read3DFace();
    // The entity's groups up to the pair that ends it: the common ones into
    // groups, the others to own (DxfEntities.cpp). True when a pair ended
    // it, false at the end of the bytes.
    template <class Own>
    bool ReadGroups(DxfEntityGroups& groups, Own&& own);
    // A 2D polyline's vertices from its object coordinates into the world's;
    // false, the polyline left out, when the normal has no length or a
    // vertex lands beyond any survey.
    bool ToWorld(const double normal[3], std::vector<DXFFilePoint>& vertices);
    // The entity being read is left out for a bad coordinate, with its line.
    void LeaveOutBadCoordinates();
    void LeaveOut(ReaderText why);
    void LeaveOutDamaged();
    // From a damaged pair to the next entity or mark, the lines passed noted
    // in damagedLines; false when none follows.
    bool PassOverDamage();
    // The next pair for the section search, past damage to the next mark.
    bool NextSectionPair();
    void AddPolyline(std::vector<DXFFilePoint>& vertices, Int32 layerIndex, bool closed,
                     bool makeConstraints);
    // A POINT entity's point unless one kept lies within the filter distance.
    void KeepSurveyPoint(const DXFFilePoint& point);
    Int32 NewGroup();
    Int32 FindLayer(std::string_view name);
    double Scale() const;
    void GrowBox(double x, double y);
    Int32 ResolveGroup(Int32 group);

    std::unique_ptr<char[]> owned;
    DxfPairReader pairs;
    UInt32 textEncoding;
    std::string lastLayerName;  // the cache of FindLayer
    Int32 lastLayerIndex = -1;
    std::unique_ptr<DxfIndexes> indexes;
    std::vector<DXFFilePoint> keptSurvey;
    std::vector<DXFFilePoint> keptVertices;
    std::vector<DXFFileConstraint> keptSegments;
    // Constraint segments left out for crossing a kept one, each line once.
    std::vector<DXFFileConstraint> lostSegments;
    size_t coordinateCount = 0;  // x values of the entities, counted by CollectLayers
    size_t entityStart = 0;      // just after the pair naming the entity being read
};

// The world coordinates of a point of a 2D polyline's object coordinate
// system with the extrusion direction normal, by the arbitrary axis rule:
// the x axis is (0,1,0) x N when N lies within 1/64 of the z axis in x and
// y, else (0,0,1) x N; the y axis is N x the x axis, each normalised. False
// when the normal has no length.
bool ObjectToWorld(const double normal[3], double& x, double& y, double& z);

// Loads the file's bytes and identifies them (OpenDxfBytes); false with
// kDxfFileUnreadable when the file cannot be read.
bool OpenDxfFile(DXFFileCls& reader, Int32& resultCode);
// The identify step on loaded or set bytes: a text DXF file whose ENTITIES
// section names a layer; the layers collected for the user's choice. False:
// kDxfFileUnreadable (a binary file, told in the report window, or no
// ENTITIES section) or kDxfNoLayerNamed.
bool OpenDxfBytes(DXFFileCls& reader, Int32& resultCode);
// The entities of the chosen layers, onto the host layers made or found for
// them; the import area becomes the box read. False: kDxfHostLayerFailed or
// kDxfFileUnreadable. A file that ends early is told, what it held kept;
// what was left out goes to the report window.
bool ReadDxfLayers(DXFFileCls& reader, Int32& resultCode);
bool CreateDxfElements(DXFFileCls& reader);
