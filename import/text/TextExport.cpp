#include "import/text/TextExport.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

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

// The lines of the points, in their order; the list grows once, as growing
// it line by line copies the whole list each time.
bool SetLines(TQ_List<TQ_String>& lines, const TextExportData& data,
              const std::vector<API_Coord3D>& points)
{
    if (points.size() > size_t(INT32_MAX) || !lines.Resize(Int32(points.size()), false))
        return false;
    for (size_t i = 0; i < points.size(); ++i)
        lines[Int32(i)] = FormatTerrainPointLine(data, points[i].x, points[i].y,
                                                 points[i].z + data.terrain.mesh.level);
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
    AppendNumber(line, data.xFirst ? x : y, data.decimals);
    line += '\t';
    AppendNumber(line, data.xFirst ? y : x, data.decimals);
    line += '\t';
    AppendNumber(line, height, data.decimals);
    line += "\r\n";
    return TQ_String(line.c_str(), TQ_Enc_Ansi);
}

bool BuildTerrainPointLines(const TextExportData& data, TQ_List<TQ_String>& lines)
{
    lines.Clear();
    if (data.withModifications) {
        ElementBody3D model;
        TQ_List<API_Coord3D> vertices;
        if (!ReadModelForExport(model, data.terrain, vertices)) return false;
        if (vertices.Count() == 0) return false;
        return SetLines(
            lines, data,
            std::vector<API_Coord3D>(vertices.Data(), vertices.Data() + vertices.Count()));
    }

    MemoHolder holder;
    const API_ElementMemo& memo = holder.memo;
    if (HostGetElementMemo(data.terrain.header.guid, &holder.memo, APIMemoMask_All) != NoError)
        return false;
    const Int32 coordEntries = HandleEntries(memo.coords);
    const Int32 n = std::min(data.terrain.mesh.poly.coordCount, coordEntries - 1);
    const Int32 heightEntries = HandleEntries(memo.heights);
    auto height = [&](Int32 i) { return i < heightEntries ? (*memo.heights)[i] : 0.0; };
    std::vector<API_Coord3D> points;
    if (n > 1) {
        // Each contour ends with a repeat of its first coordinate; none of
        // the repeats is a point of its own.
        const Int32 endEntries = HandleEntries(memo.contourEnds);
        const Int32 contours = std::min(data.terrain.mesh.poly.contourCount, endEntries - 1);
        Int32 start = 1;
        for (Int32 k = 1; k <= std::max(contours, Int32(1)); ++k) {
            const Int32 end = contours > 0 ? std::min((*memo.contourEnds)[k], n) : n;
            for (Int32 i = start; i < end; ++i)
                points.push_back({(*memo.coords)[i].x, (*memo.coords)[i].y, height(i)});
            start = std::max(start, end + 1);
        }
    }
    const Int32 levelCount =
        std::min(data.terrain.mesh.levelCoordCount, HandleEntries(memo.levelCoords));
    for (Int32 i = 0; i < levelCount; ++i) points.push_back((*memo.levelCoords)[i].c);
    return SetLines(lines, data, points);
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
    TQ_List<TQ_String> lines;
    if (!BuildTerrainPointLines(data, lines)) return TextExportResult::NoLines;
    return WriteTextLines(data, lines) ? TextExportResult::Written : TextExportResult::NotWritten;
}
