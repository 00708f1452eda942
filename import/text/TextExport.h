// Export of terrain points to a text file: one point per line, two plan
// coordinates and the height, separated by TABs, each line ending CR LF.
#pragma once

#include "APIElements.h"
#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "foundation/TQ_String.h"

struct TextExportData {
    TextExportData();

    API_Element terrain;  // the terrain mesh
    TQ_String path;
    Int16 decimals;          // below 0: as many digits as the value needs
    bool withModifications;  // the vertices of the 3D model, not the mesh's own points
    bool xFirst;             // "X - Y - Z", else "Y - X - Z"
};

enum class TextExportResult {
    Written,
    NoLines,     // the terrain's points could not be read
    NotWritten,  // the file refused the lines; the host keeps it as it was
};

// Builds and writes the lines of the data's terrain, with the decimals of
// the working-unit preferences.
TextExportResult WriteTerrainPoints(TextExportData& data);
// One text per point, each ending with CR LF. The closing repeat of every
// contour of the mesh polygon is left out.
bool BuildTerrainPointLines(const TextExportData& data, TQ_List<TQ_String>& lines);
// One line of the file for the point (x, y, height).
TQ_String FormatTerrainPointLine(const TextExportData& data, double x, double y, double height);
bool WriteTextLines(const TextExportData& data, const TQ_List<TQ_String>& lines);
