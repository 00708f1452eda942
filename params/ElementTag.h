// The element tag: the 750-byte user data on every element the module
// creates. It says which kind of the module's elements this is and links the
// element to the other elements of its construction by their GUID texts. Tools
// find their own elements again only through it.
#pragma once

#include <cstddef>

#include "APIElements.h"
#include "foundation/TQ_String.h"

// The kinds; the numbers are those of the settings groups (17 is not used).
enum class TagKind : Int32 {
    TerrainPoint = 1,
    ConstraintLine = 2,
    TerrainOutline = 3,
    TerrainMesh = 4,
    ContourLine = 5,
    Road = 6,
    Digging = 7,
    Paint = 8,
    Building = 9,
    Wall = 10,
    Sidewalk = 11,
    Basin = 12,
    Marker = 13,
    MarkerPoint = 14,
    Obstacle = 15,
    RoadSection = 16,
    SlopeRange = 18,
    Kind19 = 19,
    Bridge = 20,
    Railway = 21,
    Ditch = 22,
    Curb = 23,
    Gradient = 24,
};

// The stored block. Texts are system ANSI, each terminated inside its field;
// numbers are stored as their texts.
struct ElementTagRecord {
    char kind;                  // the kind character
    char value[26];             // kind 1
    char name[26];              // kind 1
    char meshRef[50];           // kind 4: the mesh GUID text, '_' and a stamp suffix
    char contourSourceRef[50];  // kind 5
    char paintSourceRef[50];    // kind 8
    char resultRef[50];         // kind 23: the curb reference
    char fillRef[50];
    char cutRef[50];
    char terrainRef[50];
    char ownerRef[50];
    char extraRef[50];
    char unused1[100];
    char comment[50];  // kind 1
    char meshNumber1[20];
    char meshNumber2[20];
    char meshNumber3[20];
    char unused2[37];
};

static_assert(sizeof(ElementTagRecord) == 750);
static_assert(offsetof(ElementTagRecord, meshRef) == 53);
static_assert(offsetof(ElementTagRecord, extraRef) == 453);
static_assert(offsetof(ElementTagRecord, comment) == 603);
static_assert(offsetof(ElementTagRecord, meshNumber3) == 693);

constexpr Int32 ElementTagVersion = 2;

class ElementTag {
public:
    ElementTag();

    // Every text empty, every number 0, the null GUID.
    void Clear();

    // Stores the members of the kind as the element's user data (on the
    // floor plan when the 3D window is current). Kind 17 and kinds outside
    // 1..24 store a block of zeros.
    bool Write(TagKind kind, const API_Element& element);
    // Removes the user data and stores it anew; kinds 1 and 4 take name and
    // mesh reference as they stand.
    bool Rewrite(TagKind kind, const API_Element& element);
    // Fills the tag from fetched user data; false unless it is a current tag
    // of this kind. Doubles as the kind test.
    bool Parse(TagKind kind, const API_ElementUserData& record);
    // The kind test alone: true where Parse would fill the tag, which stays
    // as it is.
    bool Is(TagKind kind, const API_ElementUserData& record);
    bool Read(TagKind kind, const API_Element& element);
    // Read's answer for a survey point and its height, without filling the
    // texts a point without name or comment does not have; the members are
    // then left as they were.
    bool ReadHeight(const API_Element& element, double* height);
    // Fills the members of the kind whatever the kind character says; kind 1
    // splits the trailing digits of the name into number.
    bool ReadFields(TagKind kind, const API_Element& element, bool onFloorPlan);
    // Reads the layout of older projects.
    bool ReadLegacy(TagKind kind, const API_Element& element);

    TQ_String name;
    Int32 number = 0;
    double value = 0.0;
    bool joinNumber = false;  // kind 1: write name and number joined
    TQ_String comment;
    TQ_String meshRef;
    API_Guid meshGuid{};
    UInt64 meshStamp = 0;  // only its low 32 bits are written
    TQ_String contourSourceRef;
    TQ_String paintSourceRef;
    TQ_String resultRef;
    TQ_String fillRef;
    TQ_String cutRef;
    TQ_String terrainRef;
    TQ_String ownerRef;
    TQ_String extraRef;
    TQ_String curbRef;
    TQ_String ditchOwnerRef;  // kind 22 writes it in place of ownerRef; reads fill both
    double meshNumber1 = 0.0;
    double meshNumber2 = 0.0;
    double meshNumber3 = 0.0;

private:
    friend class TagWriter;
    bool FillBlock(TagKind kind, ElementTagRecord& block) const;
    // Without fill, only whether the fields of the kind read; nothing changes.
    bool FillMembers(TagKind kind, const ElementTagRecord& block, bool splitNumber,
                     bool fill = true);
    bool FetchBlock(const API_Element& element, bool onFloorPlan, API_ElementUserData* record);
};

// Writes tags as ElementTag::Write does, through one block it keeps: an
// import writes a tag for each of a million elements, and a block taken from
// the host and given back for each costs more than filling it.
class TagWriter {
public:
    TagWriter() = default;
    ~TagWriter();
    TagWriter(const TagWriter&) = delete;
    TagWriter& operator=(const TagWriter&) = delete;

    bool Write(const ElementTag& tag, TagKind kind, const API_Element& element);
    // Told by a caller that brings no window forward while it writes that
    // the 3D window is not in front, the writer no longer asks the host.
    void KnowNo3DWindow() { no3DWindow = true; }

private:
    GSHandle block = nullptr;
    bool no3DWindow = false;
};

// The host's text form of the GUID; the empty text when it cannot be made.
TQ_String GuidToTQString(const API_Guid& guid);
// The GUID of a text form; the null GUID for a null, empty or malformed text.
API_Guid GuidFromTQString(const TQ_String& text);
