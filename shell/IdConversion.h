// Rewriting what the add-on stored about other elements when the host has
// replaced the numbers of an older project's elements by GUIDs: element tags
// in the current layout, the identifier parameters of the placed objects,
// the texts that link a terrain mesh to its contour lines and coloured
// areas, and the names of the generated contour-line parts.
#pragma once

#include "APIElements.h"
#include "foundation/TQ_List.h"
#include "foundation/TQ_String.h"

class AppData;

// The body of the one undoable command of the conversion; answers 0. The two
// lists receive, at the same index, the old and the new link text of every
// converted terrain mesh.
GSErrCode ConvertElementIds(TQ_List<TQ_String>& oldLinks, TQ_List<TQ_String>& newLinks,
                            const API_DatabaseInfo& database);

// The steps of the body, in its order.
void ConvertLegacyObjectPointTags();
void ConvertLegacyLineTags();
void ConvertLegacyHatchTags();
void ConvertTerrainMeshTags(TQ_List<TQ_String>& oldLinks, TQ_List<TQ_String>& newLinks,
                            const API_DatabaseInfo& database);
void ConvertObjectIdParams(TQ_List<TQ_String>& oldLinks, TQ_List<TQ_String>& newLinks,
                           const API_DatabaseInfo& database);
void ConvertRoadSectionsInViews(const API_DatabaseInfo& database);
// The road sections of the current database.
void ConvertRoadSectionTags(const API_DatabaseInfo& database);

// Regenerates the contour lines of every terrain mesh that has them; run
// after the command.
void RefreshConvertedTerrains();

// Run for the host's element-identifier conversion event: converts the
// add-on's stored references in one undoable command, relocates the library
// and regenerates the converted terrains.
void OnConvertElementIds();

// True when a contour-lines object of the project is linked to the mesh.
bool FindLinkedObject(AppData& appData, const API_Element& mesh);

// The name of a generated contour-lines part: "CL" and zeros, then the
// terrain's GUID text and the link suffix, 45 characters in all. A longer
// GUID text and suffix keep their first 45 characters.
TQ_String MakeContourMacroName(const TQ_String& guidAndSuffix);
