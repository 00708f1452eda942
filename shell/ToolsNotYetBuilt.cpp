// The tools that are not built yet. Each one that a user action reaches
// tells the user that it is not available and answers a failure
// (TQ_ResultNotAvailable, false, or nothing for the ones without a result);
// the few that a built command calls as one of its steps answer "none found"
// or "nothing to do" and only note their name (foundation/NotAvailable.h).
// The classes have trivial constructors and destructors. The work that
// builds a tool deletes its entries here and from
// tests/shell/ToolsNotYetBuiltTest.cpp.

#include "DG.h"
#include "foundation/LibPartLookup.h"
#include "foundation/NotAvailable.h"
#include "import/SurveyFileBase.h"
#include "import/text/AscImport.h"
#include "shell/Globals.h"
#include "sosi/SosiImport.h"
#include "sosi/SosiLocator.h"
#include "surface/ConstraintLines.h"
#include "surface/ContourLines.h"
#include "surface/SurveyPoints.h"
#include "surface/TerrainMesh.h"
#include "terrain/ElementAccess.h"

// Site objects, earthworks and analysis tools








// SOSI import

void ChooseAndImportSosi(AppData&)
{
    ToolNotAvailable("ChooseAndImportSosi");
}
void ImportSosiAsWorksheet(AppData&)
{
    ToolNotAvailable("ImportSosiAsWorksheet");
}
void PlaceSosiCoordinateLocator(AppData&)
{
    ToolNotAvailable("PlaceSosiCoordinateLocator");
}

// The hooks of the notification chain whose tools are not built yet: each
// has nothing to do and lets the chain go on.

