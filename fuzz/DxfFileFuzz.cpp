// The DXF reader on any bytes: the first byte picks the options (constraint
// lines, groups, the unit, the distances), the rest is the file. Every layer
// found is read.
#include <cmath>

#include "FuzzHost.h"
#include "import/dxf/DxfImport.h"

namespace {

// One NaN or infinite coordinate is enough to fail the whole point.
bool Finite(double x, double y, double z)
{
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(z);
}

}  // namespace

// Follows the order of an import: collect the layers, mark them, read the entities, drop points on
// vertices. The results are checked only after that last step.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzz::Run("DxfFile", data, size, [](const uint8_t* bytes, size_t length) {
        const uint8_t choice = length > 0 ? bytes[0] : 0;
        const size_t skip = length > 0 ? 1 : 0;
        DXFFileCls reader;
        reader.groupEntities = (choice & 1) != 0;
        // Bits 2, 4, 8 and 16 work inverted: a zero byte means millimetres, factor 1000 and both
        // distances at 0.1, while groups and constraint lines stay off.
        reader.unitIsMillimetre = (choice & 2) == 0;
        reader.unitFactor = (choice & 4) != 0 ? 1.0 : 1000.0;
        reader.minSegmentLength = (choice & 8) != 0 ? 0.0 : 0.1;
        reader.filterDistance = (choice & 16) != 0 ? 0.0 : 0.1;
        const bool constraints = (choice & 32) != 0;
        reader.SetBytes(length > skip ? reinterpret_cast<const char*>(bytes) + skip : nullptr,
                        length - skip);
        // Binary input or a file without an ENTITIES section ends the run here and counts as a
        // valid outcome.
        if (reader.IsBinary() || !reader.FindSection("ENTITIES")) return;
        reader.CollectLayers();
        for (Int32 i = 0; i < reader.layers.Count(); ++i) {
            reader.layers[i].selected = true;
            reader.layers[i].makeConstraints = constraints;
        }
        // The section was found before the layers were collected, so it must be found again for
        // the second pass.
        if (!reader.FindSection("ENTITIES")) __builtin_trap();
        reader.ReadEntities();
        reader.DropPointsOnVertices();

        Int32 kept = 0;
        for (Int32 i = 0; i < reader.surveyPoints.Count(); ++i) {
            const DXFFilePoint& p = reader.surveyPoints[i];
            // layerIndex has to be a valid index into the layers collected in the first pass.
            if (!Finite(p.x, p.y, p.z) || p.layerIndex < 0 || p.layerIndex >= reader.layers.Count())
                __builtin_trap();
            // Survey points in a group are left out of the count, whereas every vertex point below
            // is included.
            if (p.group == 0) ++kept;
        }
        for (Int32 i = 0; i < reader.vertexPoints.Count(); ++i) {
            const DXFFilePoint& p = reader.vertexPoints[i];
            if (!Finite(p.x, p.y, p.z) || p.group < 0 || p.group > reader.groupCounter)
                __builtin_trap();
            ++kept;
        }
        for (Int32 i = 0; i < reader.constraints.Count(); ++i) {
            const DXFFileConstraint& s = reader.constraints[i];
            if (!Finite(s.x1, s.y1, s.z1) || !Finite(s.x2, s.y2, s.z2) || s.group < 0 ||
                s.group > reader.groupCounter)
                __builtin_trap();
        }
        // With 5 survey points, 2 of them grouped, and 4 vertex points, pointsKept must be 7.
        if (kept != reader.pointsKept || reader.pointsRead < 0) __builtin_trap();
        // No layer asked for constraints in this case, so none may appear.
        if (!constraints && reader.constraints.Count() != 0) __builtin_trap();
    });
}
