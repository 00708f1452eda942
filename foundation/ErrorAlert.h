// The modal alerts of the module: the common alert with one "OK" button, and
// the error alert that turns a command's result code into its message in the
// user's language. The result codes are fixed here: code n (1 to 68) is entry
// n of the error list; 69 and 70 are texts of the SOSI list.
#pragma once

#include "GSRoot.h"
#include "foundation/TQ_String.h"

// Alert types.
constexpr Int16 TQ_AlertError = -1;
constexpr Int16 TQ_AlertWarning = -2;
constexpr Int16 TQ_AlertInformation = -3;

// The result codes with a message: code n is entry n of the error list (its
// English message, or its gist, beside it); 69 and 70 are texts of the SOSI
// list.
enum TQ_ResultCode : Int32 {
    TQ_ErrMemory = 1,                        // Memory cannot be allocated.
    TQ_ErrExtensionNotTxt = 2,               // source file without the extension .TXT
    TQ_ErrExtensionNotDxf = 3,               // source file without the extension .DXF
    TQ_ErrExtensionMustBeTxt = 4,            // source file must end with .TXT
    TQ_ErrExtensionMustBeDxf = 5,            // source file must end with .DXF
    TQ_ErrExtensionMustBeGsm = 6,            // source file must end with .GSM
    TQ_ErrCreatingFile = 7,                  // Error while creating the file.
    TQ_ErrReadingFile = 8,                   // Error while reading the file.
    TQ_ErrObjectDefaults = 9,                // default information of the object not obtained
    TQ_ErrFindingData = 10,                  // Error while finding data.
    TQ_ErrPointOfView = 11,                  // Inappropriate point of view.
    TQ_ErrPointInput = 12,                   // Error specifying point.
    TQ_ErrLineInput = 13,                    // Error specifying line.
    TQ_ErrPolygonInput = 14,                 // Error specifying polygon.
    TQ_ErrPolygonUnsuitable = 15,            // The resulting polygon is not suitable.
    TQ_ErrOutlineTooFewNodes = 16,           // The resulting outline has less than three nodes
    TQ_ErrSeveralOutlines = 17,              // More than one outline has been selected.
    TQ_ErrNoOutline = 18,                    // No outline selected.
    TQ_ErrOutlineCornersWithoutPoints = 19,  // outline corners without points in this plane
    TQ_ErrSideNotOutermost = 20,             // click on the outermost polygon of the fill
    TQ_ErrSideIsArc = 21,                    // click on a line of the fill, not an arc
    TQ_ErrSideSameAsFirst = 22,              // click on another segment than before
    TQ_ErrSideNotOnFill = 23,                // You must click on the selected fill.
    TQ_ErrSideAdjacent = 24,                 // click on a segment not adjacent to the previous
    TQ_ErrObjectInformation = 25,            // Error while finding information on the objects.
    TQ_ErrAltitudes = 26,                    // Error while calculating altitudes.
    TQ_ErrSuspendGroups = 27,                // Suspend groups before performing this command.
    TQ_ErrInsertingSegment = 28,             // Error while inserting segment
    TQ_ErrSelectTerrain = 29,                // Select a terrain to perform the command.
    TQ_ErrSkirtMadeVisible = 30,             // the terrain's skirt was made visible
    TQ_ErrPointExists = 31,                  // a point is already at that position
    TQ_ErrSelectPoint = 32,                  // You must select a point.
    TQ_ErrConstraintCrosses = 33,            // the constraint crosses other constraints
    TQ_ErrFileNotReadable = 34,              // the file holds nothing the add-on can read
    TQ_ErrInsertingDirection = 35,           // Error while inserting direction
    TQ_ErrOneTerrainOnly = 36,               // Select one terrain only to perform the command.
    TQ_ErrNoObstacles = 37,                  // the excavation/road has no obstacles to remove
    TQ_ErrSelectingObstacle = 38,            // Error while selecting the obstacle to be removed.
    TQ_ErrObstacleNotAssociated = 39,        // click on an obstacle of the selected object
    TQ_ErrDeletingObstacle = 40,             // Error while deleting obstacle.
    TQ_ErrCalculation = 41,                  // Calculation error.
    TQ_ErrDatabase = 42,                     // Error while modifying database.
    TQ_ErrObject = 43,                       // Error while modifying/creating the object.
    TQ_ErrPolygonNotClosed = 44,             // the polygon must be closed
    TQ_ErrPolygonNotOpen = 45,               // the polygon must be open
    TQ_ErrPolygonHasCurves = 46,             // the polygon must not contain curves
    TQ_ErrPointOutsideTerrain = 47,          // Click on a point inside the terrain selected.
    TQ_ErrLevelsDoNotCorrespond = 48,        // The levels inserted do not correspond.
    TQ_ErrSettings = 49,                     // Error while managing settings.
    TQ_ErrAlreadyLinked = 50,                // The object is already linked to a terrain.
    TQ_ErrModifyingObjects = 51,             // Error while modifying one or more objects.
    TQ_ErrNoConditions = 52,                 // the conditions for the command do not exist
    TQ_ErrRetainingWalls = 53,               // editing the retaining walls failed
    TQ_ErrTitle = 54,                        // Error
    TQ_ErrNoFill = 55,                       // You have not selected a fill
    TQ_ErrCreatingMesh = 56,                 // Error while creating mesh
    TQ_ErrSelectedElement = 57,              // Error in managing the selected element
    TQ_ErrDialog = 58,                       // Error while managing the dialog
    TQ_ErrOneElementOnly = 59,               // You must select one element only
    TQ_ErrSubtype = 60,                      // Incorrect subtype
    TQ_ErrLocation = 61,                     // Location error
    TQ_ErrObjectInLibrary = 62,              // Object already present in library
    TQ_ErrCreatingObject = 63,               // Error while creating object
    TQ_ErrCreatingObjectStart = 64,          // Initial error while creating object
    TQ_ErrLayerSettings = 65,                // Layer settings error
    TQ_ErrObjectSettings = 66,               // Object settings error
    TQ_ErrExtensionNotSos = 67,              // source file without the extension .SOS
    TQ_ErrExtensionMustBeSos = 68,           // source file must end with .SOS
    TQ_ErrCoordinateLocatorPlaced = 69,      // insert the Coordinate Locator object (SOSI list)
    TQ_ErrWrongObject = 70,                  // not the object needed (SOSI list)
};

// The highest result code with a message.
constexpr Int32 TQ_LastResultCode = TQ_ErrWrongObject;

// Shows the host's alert of that type with one "OK" button in the user's
// language; a null text shows as an empty one. Returns when the user closed it.
void ShowAlert(Int16 alertType, const TQ_String& title, const TQ_String& largeText,
               const TQ_String& smallText);

// Shows the message of a result code under the title "Error"; a code below 1
// or above 70 shows nothing. The small text, when given, says more.
void ShowErrorAlert(Int32 code, Int16 alertType = TQ_AlertError,
                    const TQ_String& smallText = TQ_String());
