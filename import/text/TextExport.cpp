#include "import/text/TextExport.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

#include "APIOperations.h"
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
        const std::to_chars_result fixed = std::to_chars(text, text + sizeof text - 1, value,
                                                         std::chars_format::fixed, int(decimals));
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
// base: the model's vertices, read in place, or the mesh's own points.
// False when they cannot be read.
bool CollectPoints(const TextExportData& data, TQ_List<API_Coord3D>& points)
{
    points.Clear();
    if (data.withModifications) {
        ElementBody3D model;
        return ReadModelForExport(model, data.terrain, points) && points.Count() > 0;
    }

    MemoHolder holder;
    const API_ElementMemo& memo = holder.memo;
    if (HostGetElementMemo(data.terrain.header.guid, &holder.memo, APIMemoMask_All) != NoError)
        return false;
    const Int32 coordEntries = HandleEntries(memo.coords);
    const Int32 n = std::min(data.terrain.mesh.poly.coordCount, coordEntries - 1);
    const Int32 heightEntries = HandleEntries(memo.heights);
    auto height = [&](Int32 i) { return i < heightEntries ? (*memo.heights)[i] : 0.0; };
    const Int32 levelCount =
        std::min(data.terrain.mesh.levelCoordCount, HandleEntries(memo.levelCoords));
    if (!points.Reserve(std::max(n, Int32(0)) + std::max(levelCount, Int32(0)))) return false;
    if (n > 1) {
        // Each contour ends with a repeat of its first coordinate; none of
        // the repeats is a point of its own.
        const Int32 endEntries = HandleEntries(memo.contourEnds);
        const Int32 contours = std::min(data.terrain.mesh.poly.contourCount, endEntries - 1);
        Int32 start = 1;
        for (Int32 k = 1; k <= std::max(contours, Int32(1)); ++k) {
            const Int32 end = contours > 0 ? std::min((*memo.contourEnds)[k], n) : n;
            for (Int32 i = start; i < end; ++i)
                points.Insert({(*memo.coords)[i].x, (*memo.coords)[i].y, height(i)}, -1);
            start = std::max(start, end + 1);
        }
    }
    for (Int32 i = 0; i < levelCount; ++i) points.Insert((*memo.levelCoords)[i].c, -1);
    return true;
}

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
    TQ_List<API_Coord3D> points;
    if (!CollectPoints(data, points) || !lines.Resize(points.Count(), false)) return false;
    for (Int32 i = 0; i < points.Count(); ++i)
        lines[i] = FormatTerrainPointLine(data, points[i].x, points[i].y,
                                          points[i].z + data.terrain.mesh.level);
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
    TQ_List<API_Coord3D> points;
    if (!CollectPoints(data, points)) return TextExportResult::NoLines;
    // Written a megabyte at a time rather than held whole: the host replaces
    // the file only when every write went in.
    const Int32 code = WriteFileBy(data.path, false, true, [&](const WriteFileBytesFn& write) {
        constexpr size_t kChunk = size_t(1) << 20;
        std::string buffer;
        buffer.reserve(kChunk + 256);
        for (Int32 i = 0; i < points.Count(); ++i) {
            AppendLine(buffer, data, points[i].x, points[i].y,
                       points[i].z + data.terrain.mesh.level);
            if (buffer.size() < kChunk) continue;
            if (const Int32 written = write(buffer.data(), buffer.size()); written != TQ_FileOk)
                return written;
            buffer.clear();
        }
        return write(buffer.data(), buffer.size());
    });
    return code == TQ_FileOk ? TextExportResult::Written : TextExportResult::NotWritten;
}
