// The SOSI reader: the files of one import decoded and split into lines,
// parsed into header values, groups and object types, and the chosen groups
// interpreted into objects in metres (surfaces and the joins of the object
// mode included). It takes its bytes from a SurveyByteSource; the command
// chooses the files and runs the type dialog between parsing and
// interpretation.
#pragma once

#include "APIElements.h"
#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "foundation/TQ_String.h"
#include "import/SurveyFileBase.h"
#include "import/sosi/SosiObjectType.h"

// Geometry kinds of a group, from the end of its name.
enum SosiKind : UInt16 {
    SosiKind_Punkt = 0,
    SosiKind_Sverm = 1,
    SosiKind_Linje = 2,
    SosiKind_Kurve = 3,
    SosiKind_Bue = 4,
    SosiKind_BueP = 5,
    SosiKind_Sirkel = 6,
    SosiKind_SirkelP = 7,
    SosiKind_Bezier = 8,
    SosiKind_Tekst = 9,
    SosiKind_Flate = 10,
    SosiKind_Other = 0xFFFF,
};

// Import modes.
enum SosiImportMode : Int32 {
    SosiMode_None = -1,
    SosiMode_Terrain = 0,
    SosiMode_Objects = 1,
    SosiMode_Worksheet = 2,
};

// A file is refused beyond these: the decoded text is indexed with 32 bits,
// and a line longer than any SOSI line is a file without line ends (or not
// SOSI) that would otherwise be held whole as one line.
constexpr UInt64 kSosiMaxFileBytes = UInt64(1) << 30;
constexpr UInt32 kSosiMaxLineUnits = 64 * 1024;

// The encodings only the SOSI reader decodes: ISO 8859-10 (Nordic) and the
// Norwegian DOS code page 865 ("DOSN8").
constexpr UInt32 kSosiEncIso8859_10 = 0x10000 + 10;
constexpr UInt32 kSosiEncDosN8 = 0x10000 + 865;

class ProgressWindow;

struct SOSIPrim {
    TQ_String name;    // with its dot: ".KURVE"
    TQ_String serial;  // without the trailing colon
    UInt16 kind = SosiKind_Other;
    TQ_String objectType;
    Int32 firstLine = -1;  // the group line
    Int32 lastLine = -1;
    // Its lines' stretch of the file's text: from the group line to where the
    // next group's starts.
    UInt32 textStart = 0;
    UInt32 textEnd = 0;
    UInt8 selected = 0;
};

// The serials of one reference group, "-" in front when reversed.
struct SOSIRefs {
    TQ_List<TQ_String> serials;
};

struct SOSICos {
    TQ_List<API_Coord3D> points;
};

struct SOSIData {
    TQ_String name;
    TQ_String serial;
    UInt16 kind = SosiKind_Other;
    TQ_String objectType;
    TQ_List<API_Coord3D> points;  // metres, origin added
    TQ_List<SOSICos> rings;       // of a FLATE, outer ring first
    TQ_List<TQ_String> texts;
    TQ_List<SOSIRefs> references;
    double radius = 0.0;  // metres
    Int32 fileIndex = -1;
};

struct SOSIFileData {
    TQ_String name;
    UInt32 encoding = 0;  // decided once for the whole file
    TQ_String text;       // the whole file, decoded
    // Its kept lines are found in the text where they are read (see
    // LineCursor): their count, and where the last ends (before a line cut
    // off at the end of a file that ends early).
    Int32 lineCount = 0;
    UInt32 textEnd = 0;
    double originEast = 0.0;
    double originNorth = 0.0;
    double minEast = 0.0;
    double minNorth = 0.0;
    double maxEast = 0.0;
    double maxNorth = 0.0;
    double unit = 1.0;
    double groupUnit = 1.0;
    Int32 layout = -1;  // 1 north east, 3 north east height
    TQ_List<SOSIPrim> groups;
    // What the reading found, for the user: the single-byte set the header
    // declared although the bytes are UTF-8 (they were read as UTF-8; 0 when
    // not so), whether the file ends without its closing ".SLUTT", and the
    // 1-based line cut off at the end of such a file and left out (0 none).
    UInt32 overruledEncoding = 0;
    UInt8 endsEarly = 0;
    Int32 cutLine = 0;

    void Clear();
    Int32 LineCount() const { return lineCount; }
};

class SOSIFileCls : public BaseFileCls {
public:
    SOSIFileCls();
    ~SOSIFileCls() override;

    void Reset() override;
    // Before interpreting again after the type choice changed.
    void ClearResults();
    void ClearGroupState();
    // After the last interpretation: the files' texts and groups go, so that
    // the elements made from the objects take their memory, not fresh memory.
    void ReleaseTexts();

    Int32 mode = SosiMode_None;
    Int32 lineIndex = 0;
    Int32 groupEndIndex = 0;
    TQ_List<SOSIFileData> files;
    UInt8 showAll = 0;
    UInt8 skipHeights = 0;
    UInt8 groupCurves = 0;
    double lineFilterDistance = 0.1;
    // Pens a new object type starts with (settings 12 and 13).
    Int16 defaultPen = 1;
    Int16 defaultLineType = 1;
    TQ_List<SOSIData> objects;
    TQ_List<SOSIOType> objectTypes;  // sorted by name

    double currentHeight = 0.0;
    TQ_List<TQ_String> currentTexts;
    TQ_List<SOSIRefs> currentReferences;
    TQ_String currentObjectType;
    TQ_String currentGroupName;
    TQ_String currentSerial;
    UInt16 currentKind = SosiKind_Other;
    double currentRadius = 0.0;

    // What the reading left out, for the user.
    // Where a file was refused: its 1-based line, 0 for the file as a whole,
    // and why: an entry of the SOSI texts (kSosiRefusal...), 0 when untold.
    Int32 errorLine = 0;
    Int32 errorText = 0;
    // Groups dropped for too few points for their kind.
    Int32 shortGroups = 0;
    // Groups dropped for a height, radius or unit that is no number (or a
    // unit not above 0).
    Int32 badValueGroups = 0;
    // Coordinate lines after a coordinate key that held no point.
    Int32 badCoordinateLines = 0;
    // Surface rings dropped (too few points or not closed).
    Int32 droppedRings = 0;
    // Coordinate lines whose point (or height) lies beyond the largest survey
    // coordinate.
    Int32 farCoordinateLines = 0;
    // Coordinate lines that a stray CR split, their pieces left out.
    Int32 splitCoordinateLines = 0;

    // The reading's progress window while the command has one open (the
    // interpretation opens its own); set once the user cancelled in either,
    // and the step then ends with nothing kept.
    ProgressWindow* progress = nullptr;
    bool cancelled = false;

    // What the import command and its outputs keep between the steps.
    Int32 objectPartIndex = -1;  // "SOSI OBJECT"
    // Contour curves whose points all lie at one height: their count and box.
    Int32 levelCurveCount = 0;
    API_Box3D levelExtent{};
    // The altitude filter of the terrain results.
    UInt8 altitudeFilter = 0;
    double equidistance = 0.0;
    double firstAltitude = 0.0;
    double finalAltitude = 0.0;
    // The constraint lines of the terrain mode.
    Int16 constraintPen = 1;
    Int32 constraintLineType = 1;
    // The worksheets that hold a coordinate locator.
    TQ_List<API_DatabaseInfo> locatorWorksheets;
    // 1: the worksheet's reference id and name come from the settings; 0: the
    // current worksheet is the target.
    UInt8 worksheetFromSettings = 1;
    // An existing target worksheet: 1 adds to it, 0 overwrites it.
    UInt8 addToWorksheet = 1;
};

// A point that only separates two runs of a joined curve. It cannot come from
// a file (every coordinate read is a finite number).
API_Coord3D SosiRunBreak();
bool IsSosiRunBreak(const API_Coord3D& point);

// The encoding of a whole file: a byte-order mark, else the header's
// "..TEGNSETT", else a guess from the bytes (falling back to system ANSI). A
// declared single-byte set gives way to UTF-8 when the bytes are UTF-8 with
// characters beyond ASCII (read as declared they would be garbled); the
// declared set is then left in overruled, else 0 there.
UInt32 DecideSosiEncoding(const char* bytes, UInt32 count, UInt32& markLength,
                          UInt32* overruled = nullptr);
// Why a file was refused, entries of the SOSI texts.
constexpr Int32 kSosiRefusalUnit = 40;
constexpr Int32 kSosiRefusalOrigin = 41;
constexpr Int32 kSosiRefusalMin = 42;
constexpr Int32 kSosiRefusalMax = 43;
constexpr Int32 kSosiRefusalLongLine = 44;

// The name a file declares for an encoding the reader knows ("ISO8859-1").
const char* SosiEncodingName(UInt32 encoding);

// Reads the source whole, decodes it, splits and trims its lines and parses
// them into the file. TQ_ErrReadingFile when the source cannot be read, is
// too large, holds a line too long or a header value that is no number (the
// line in import.errorLine, why in import.errorText), or when the user cancelled in import.progress
// (import.cancelled set); the file is then left cleared. With import.progress
// it shows two phases: "Reading..." over the bytes, "Interpretation..." over
// the lines.
Int32 ReadSosiFile(SOSIFileCls& import, SOSIFileData& file, SurveyByteSource& source);

// The lines of the file into header values, groups and object types.
Int32 ParseSosiFile(SOSIFileCls& import, SOSIFileData& file);

UInt16 SosiKindOfName(const TQ_String& groupName);
bool IsSosiTerrainType(const TQ_String& objectType);

// The chosen groups of every file into objects, then the surface rings, the
// joins of the object mode and the origins, in a progress window of its own
// over the chosen groups. When the user cancels there, import.cancelled is
// set and no object is kept.
void InterpretSosiFile(SOSIFileCls& import);
void BuildSosiSurfaces(SOSIFileCls& import);

// The type choices remembered between imports (the module keeps the list):
// rows whose name a remembered row carries, case included, take all of its
// fields; other rows stay as parsed.
void RestoreSosiObjectTypeSettings(const TQ_List<SOSIOType>& memory, TQ_List<SOSIOType>& rows);
// After a confirmed type dialog: each of the import's types overwrites its
// remembered row or is appended. The terrain mode remembers only terrain
// types, unless every type was shown.
bool StoreSosiObjectTypeSettings(const SOSIFileCls& import, TQ_List<SOSIOType>& memory);
