#include "import/text/TextExport.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

#include "APIOperations.h"
#include "common/FixedToChars.h"
#include "foundation/SettingsStore.h"
#include "import/FileChoice.h"
#include "terrain/Model3D.h"

namespace {

// One number of a line: fixed-point with the decimals asked for; without
// decimals (below 0), the shortest fixed-point text that reads back as the
// same double, so that no coordinate loses digits.
void AppendNumber(std::string& line, double value, Int16 decimals)
{
    char text[400];
    if (decimals >= 0) {
        // printf's digits, without its cost per call; what does not fit the
        // buffer goes through printf, cut as before.
        const std::to_chars_result fixed =
            FixedToChars(text, text + sizeof text - 1, value, int(decimals));
        if (fixed.ec == std::errc()) {
            line.append(text, fixed.ptr);
            return;
        }
        const int n = std::snprintf(text, sizeof text, "%.*f", int(decimals), value);
        if (n > 0) line.append(text, size_t(std::min<int>(n, int(sizeof text) - 1)));
        return;
    }
    const std::to_chars_result result =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    if (result.ec == std::errc()) line.append(text, result.ptr);
}

// Frees the memo's handles on every path.
struct MemoHolder {
    API_ElementMemo memo;
    MemoHolder() { std::memset(&memo, 0, sizeof memo); }
    ~MemoHolder() { HostDisposeElementMemo(&memo); }
    MemoHolder(const MemoHolder&) = delete;
    MemoHolder& operator=(const MemoHolder&) = delete;
};

// Entries a memo handle holds, so counts from the record never read past it.
template <typename T>
Int32 HandleEntries(T** handle)
{
    if (handle == nullptr) return 0;
    return Int32(BMGetHandleSize(reinterpret_cast<GSHandle>(handle)) / GSSize(sizeof(T)));
}

void AppendLine(std::string& text, const TextExportData& data, double x, double y, double height)
{
    AppendNumber(text, data.xFirst ? x : y, data.decimals);
    text += '\t';
    AppendNumber(text, data.xFirst ? y : x, data.decimals);
    text += '\t';
    AppendNumber(text, height, data.decimals);
    text += "\r\n";
}

// The points of the terrain in the file's order, heights above the mesh's
// base: the model's vertices, read in place, or the mesh's own points,
// visited where the memo holds them rather than copied first.
class TerrainPoints {
public:
    // False when they cannot be read.
    bool Read(const TextExportData& data)
    {
        if (data.withModifications) {
            ElementBody3D model;
            fromModel = true;
            return ReadModelForExport(model, data.terrain, modelPoints) && modelPoints.Count() > 0;
        }
        // Only the parts read below: the host copies each part asked for.
        constexpr UInt64 kParts = APIMemoMask_Polygon | APIMemoMask_MeshData;
        if (HostGetElementMemo(data.terrain.header.guid, &holder.memo, kParts) != NoError)
            return false;
        const API_ElementMemo& memo = holder.memo;
        const Int32 coordEntries = HandleEntries(memo.coords);
        n = std::min(data.terrain.mesh.poly.coordCount, coordEntries - 1);
        heightEntries = HandleEntries(memo.heights);
        levelCount = std::min(data.terrain.mesh.levelCoordCount, HandleEntries(memo.levelCoords));
        const Int32 endEntries = HandleEntries(memo.contourEnds);
        contours = std::min(data.terrain.mesh.poly.contourCount, endEntries - 1);
        return true;
    }

    Int32 Count() const
    {
        if (fromModel) return modelPoints.Count();
        Int32 total = std::max(levelCount, Int32(0));
        ForEachOutlinePoint([&](const API_Coord3D&) {
            ++total;
            return true;
        });
        return total;
    }

    // Visits each point until visit gives false; false then.
    template <typename Visit>
    bool ForEach(Visit&& visit) const
    {
        if (fromModel) {
            for (Int32 i = 0; i < modelPoints.Count(); ++i)
                if (!visit(modelPoints[i])) return false;
            return true;
        }
        if (!ForEachOutlinePoint(visit)) return false;
        for (Int32 i = 0; i < levelCount; ++i)
            if (!visit((*holder.memo.levelCoords)[i].c)) return false;
        return true;
    }

private:
    template <typename Visit>
    bool ForEachOutlinePoint(Visit&& visit) const
    {
        if (n <= 1) return true;
        const API_ElementMemo& memo = holder.memo;
        // Each contour ends with a repeat of its first coordinate; none of
        // the repeats is a point of its own.
        Int32 start = 1;
        for (Int32 k = 1; k <= std::max(contours, Int32(1)); ++k) {
            const Int32 end = contours > 0 ? std::min((*memo.contourEnds)[k], n) : n;
            for (Int32 i = start; i < end; ++i) {
                const double height = i < heightEntries ? (*memo.heights)[i] : 0.0;
                if (!visit(API_Coord3D{(*memo.coords)[i].x, (*memo.coords)[i].y, height}))
                    return false;
            }
            start = std::max(start, end + 1);
        }
        return true;
    }

    bool fromModel = false;
    TQ_List<API_Coord3D> modelPoints;
    MemoHolder holder;
    Int32 n = 0, heightEntries = 0, levelCount = 0, contours = 0;
};

}  // namespace

TextExportData::TextExportData() : decimals(0), withModifications(false), xFirst(true)
{
    std::memset(&terrain, 0, sizeof terrain);
}

TQ_String FormatTerrainPointLine(const TextExportData& data, double x, double y, double height)
{
    std::string line;
    AppendLine(line, data, x, y, height);
    return TQ_String(line.c_str(), TQ_Enc_Ansi);
}

bool BuildTerrainPointLines(const TextExportData& data, TQ_List<TQ_String>& lines)
{
    lines.Clear();
    TerrainPoints points;
    if (!points.Read(data) || !lines.Resize(points.Count(), false)) return false;
    Int32 i = 0;
    points.ForEach([&](const API_Coord3D& p) {
        lines[i++] = FormatTerrainPointLine(data, p.x, p.y, p.z + data.terrain.mesh.level);
        return true;
    });
    return true;
}

bool WriteTextLines(const TextExportData& data, const TQ_List<TQ_String>& lines)
{
    std::string buffer;
    for (Int32 i = 0; i < lines.Count(); ++i) {
        const TQ_ByteText bytes = lines[i].ToBytes(TQ_Enc_Ansi);
        if (bytes.bytes == nullptr) return false;
        buffer.append(bytes.bytes, bytes.count > 0 ? bytes.count - 1 : 0);
        GS_MemoryManager_Free(bytes.bytes);
    }
    return WriteBufferToFile(data.path, buffer.data(), buffer.size(), false, true) == TQ_FileOk;
}

TextExportResult WriteTerrainPoints(TextExportData& data)
{
    API_WorkingUnitPrefs prefs;
    std::memset(&prefs, 0, sizeof prefs);
    Int32 kind = 0;
    if (HostEnvironment(APIEnv_GetPreferencesID, &prefs, &kind) != NoError)
        return TextExportResult::NoLines;
    data.decimals = prefs.lenDecimals;
    // The lines go straight into the file's bytes: they are digits, TABs and
    // line ends, the same in every code page.
    TerrainPoints points;
    if (!points.Read(data)) return TextExportResult::NoLines;
    // Written a megabyte at a time rather than held whole: the host replaces
    // the file only when every write went in.
    const Int32 code = WriteFileBy(data.path, false, true, [&](const WriteFileBytesFn& write) {
        constexpr size_t kChunk = size_t(1) << 20;
        std::string buffer;
        buffer.reserve(kChunk + 256);
        Int32 written = TQ_FileOk;
        points.ForEach([&](const API_Coord3D& p) {
            AppendLine(buffer, data, p.x, p.y, p.z + data.terrain.mesh.level);
            if (buffer.size() < kChunk) return true;
            written = write(buffer.data(), buffer.size());
            buffer.clear();
            return written == TQ_FileOk;
        });
        if (written != TQ_FileOk) return written;
        return write(buffer.data(), buffer.size());
    });
    return code == TQ_FileOk ? TextExportResult::Written : TextExportResult::NotWritten;
}
