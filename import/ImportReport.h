// What a reader refused or left out, for the host's report window. Each line
// names the file, the line or record and the reason, so that the user can
// find the place; the alerts keep their short texts and counts.
#pragma once

#include <initializer_list>
#include <string>

#include "GSRoot.h"
#include "foundation/TQ_String.h"

// The readers' texts in the general texts (the list of block TQ_StrGeneral),
// each named once here so that every reader and its report agree on it.
// "%s" marks where a value goes, in order.
enum class ReaderText : Int32 {
    None = 0,
    // The places and the count of those not told, by unit.
    AtLine = 301,              // "line %s: %s"
    AtRecord = 302,            // "record %s: %s"
    MoreLinesLeftOut = 303,    // "%s more lines left out"
    MoreRecordsLeftOut = 304,  // "%s more records left out"
    // Text points.
    TextFewerFields = 305,
    TextNoNumber = 306,
    TextBeyondBound = 307,
    // Grids.
    GridNoNumber = 308,
    GridBeyondGrid = 309,
    GridBeyondBound = 310,
    GridShortRow = 311,
    GridCellsAsDxDy = 312,     // the keyword
    GridUnknownKeyword = 313,  // the keyword
    GridGivenTwice = 314,      // the keyword
    GridNotANumber = 315,      // the keyword
    GridHeaderLacks = 316,     // the keyword
    GridColumnsNotCount = 317,
    GridRowsNotCount = 318,
    GridCellSizeNotAbove0 = 319,
    GridBeyondSurvey = 320,       // the largest survey coordinate
    GridValuesBeyondGrid = 321,   // the count
    GridCellsMissingShort = 322,  // the first short line, the count
    GridCellsMissingAtEnd = 323,  // the count
    // DXF.
    DxfCannotRead = 324,
    DxfBinary = 325,
    DxfDamagedToEnd = 326,
    DxfNoEntities = 327,
    DxfNoLayer = 328,
    DxfDamagedResumed = 329,     // the last damaged line
    DxfDamagedNotResumed = 330,  // the last damaged line
    DxfCrossingSegments = 331,   // the count
    DxfSplitName = 332,
    DxfNoEof = 333,
    DxfNoEndsec = 334,
    DxfEntityDamaged = 335,
    DxfBadCoordinate = 336,
    DxfNoExtrusion = 337,
    DxfPolyfaceMesh = 338,
    // Shapefiles.
    ShpUnknownType = 339,
    ShpUnfitRecord = 340,
    ShpDamagedBySize = 341,
    ShpDamagedUnknown = 342,
    ShpBytesBefore = 343,
    ShpIndexMismatch = 344,
    ShpHeaderUnreadable = 345,
    ShpCannotOpen = 346,
    ShpNotTheIndex = 347,
    ShpDamagePassed = 348,  // the bytes passed over
    // A cut record: the cause with the count, then the same with the bytes
    // the header gives missing (the count, the missing, the claimed).
    ShpCutByDamage = 349,
    ShpCutAtRecordEnd = 350,
    ShpCutInside = 351,
    ShpCutByDamageBytes = 352,
    ShpCutAtRecordEndBytes = 353,
    ShpCutInsideBytes = 354,
    // The count of records cut: one, more, at least one, at least more.
    ShpCutRecord = 355,
    ShpCutRecords = 356,
    ShpCutAtLeastRecord = 357,
    ShpCutAtLeastRecords = 358,
    DbfHeaderUnfit = 359,
    DbfCannotOpen = 360,
    // Each for one shape, then for more.
    ShpMissingRow = 361,
    ShpMissingRows = 362,
    ShpNoRowShape = 363,
    ShpNoRowShapes = 364,
    ShpNoNumberShape = 365,
    ShpNoNumberShapes = 366,
    ShpUnconverted = 367,  // the shape type, the count
    // Thinned, each for one, then for more: the count, the distance.
    ShpThinnedPoint = 368,
    ShpThinnedPoints = 369,
    ShpThinnedVertex = 370,
    ShpThinnedVertices = 371,
    ShpThinnedPosition = 372,
    ShpThinnedPositions = 373,
    ShpLengthOverruns = 381,
    ShpOtherType = 382,
    DxfSplitVertexName = 383,
    // A number with more after it in its field.
    TextNumberRunsOn = 390,
    GridNumberRunsOn = 391,
};

// The reader's text of the general texts in the user's language, each "%s"
// taking the next value.
std::string ReaderTextOf(ReaderText text, std::initializer_list<std::string> values = {});

// The first few places a reader left out, with their reasons, and how many
// there were in all. Fixed in size, so the parse allocates nothing for it.
struct LeftOutPlaces {
    static constexpr Int32 kKept = 10;
    Int64 places[kKept] = {};
    ReaderText reasons[kKept] = {};
    Int32 kept = 0;
    Int64 total = 0;

    void Note(Int64 place, ReaderText reason)
    {
        if (kept < kKept) {
            places[kept] = place;
            reasons[kept] = reason;
            ++kept;
        }
        ++total;
    }
};

// What a reader's places count.
enum class PlaceUnit { Line, Record };

// "<unit> <place>: <reason>"; a place below 1 gives the reason alone.
std::string PlaceText(PlaceUnit unit, Int64 place, const std::string& reason);
// One shown report line "<file>: " and PlaceText.
void ReportPlace(const TQ_String& path, PlaceUnit unit, Int64 place, const std::string& reason);
// A line for each place kept, then one telling how many more there were.
void ReportLeftOut(const TQ_String& path, PlaceUnit unit, const LeftOutPlaces& places);
// "<text> <count>" as a warning, when count is above 0; the text is an entry
// of the general texts, the small text under it may be null.
void ShowLeftOutCount(UInt16 textEntry, Int64 count, const TQ_String& smallText = TQ_String());
