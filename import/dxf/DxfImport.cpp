#include "import/dxf/DxfImport.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <new>
#include <queue>
#include <string>
#include <unordered_map>

#include "APIErrors.h"
#include "APIOperations.h"
#include "APIReport.h"
#include "WinText.h"
#include "foundation/CoordinateBound.h"
#include "foundation/ErrorAlert.h"
#include "foundation/Localization.h"
#include "foundation/ProgressWindow.h"
#include "foundation/Tolerances.h"
#include "params/AppData.h"
#include "params/ElementTag.h"
#include "params/ProjectOffset.h"
#include "terrain/ElementAccess.h"
#include "terrain/LayerHelpers.h"

namespace {

constexpr double kSameVertex = 5e-5;
constexpr double kParallel = 1e-5;
constexpr double kNormalTolerance = 1e-6;
constexpr UInt16 kUndoExternalCommand = 2;
constexpr Int32 kTextEndsEarly = 273;  // general texts
constexpr UInt16 kTextEntitiesLeftOut = 274;
constexpr UInt16 kTextCrossingSegmentsLeftOut = 282;

// The crossing lookup's cell edge in metres, and the most cells one segment
// is filed under before it goes to the list every query scans.
constexpr double kSegmentCell = 8.0;
constexpr Int64 kMostSegmentCells = 64;

bool IsBlank(char c)
{
    return c == ' ';
}

// Digits from the first digit or '-', saturated to Int32; no digit gives
// 2147483647.
Int32 ParseInt(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && !(text[i] >= '0' && text[i] <= '9') && text[i] != '-') ++i;
    bool negative = false;
    if (i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
    }
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return INT32_MAX;
    Int64 value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > Int64(INT32_MAX) + 1) value = Int64(INT32_MAX) + 1;
    }
    if (negative) return Int32(-value);
    return Int32(std::min<Int64>(value, INT32_MAX));
}

// A real number; '.' and ',' both mark the decimals, an exponent may
// follow. NaN when there is no number.
double ParseDouble(std::string_view text)
{
    char buffer[64];
    size_t n = 0;
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i < text.size() && text[i] == '+') ++i;
    for (; i < text.size() && n < sizeof buffer; ++i) buffer[n++] = text[i] == ',' ? '.' : text[i];
    double value = std::nan("");
    const auto result = std::from_chars(buffer, buffer + n, value);
    if (result.ec != std::errc()) return std::nan("");
    // A number followed by more than blanks is garbage, not that number.
    for (const char* rest = result.ptr; rest < buffer + n; ++rest)
        if (*rest != ' ' && *rest != '\t' && *rest != '\r') return std::nan("");
    return value;
}

enum class PairKind { Text, Real, Integer };

PairKind KindOfCode(Int32 code)
{
    if ((code >= 10 && code <= 59) || (code >= 140 && code <= 147) || (code >= 210 && code <= 239))
        return PairKind::Real;
    if ((code >= 60 && code <= 79) || (code >= 90 && code <= 99) || (code >= 170 && code <= 175) ||
        (code >= 280 && code <= 289))
        return PairKind::Integer;
    return PairKind::Text;
}

bool IsEntityKind(std::string_view value)
{
    return value == "POINT" || value == "LINE" || value == "POLYLINE" || value == "LWPOLYLINE" ||
           value == "SPLINE" || value == "3DFACE";
}

bool Closed(Int32 flags)
{
    return (flags & 1) != 0 || (flags & 32) != 0;
}

double PlanDistance(double x1, double y1, double x2, double y2)
{
    return std::hypot(x2 - x1, y2 - y1);
}

struct CellKey {
    Int64 x;
    Int64 y;
    bool operator==(const CellKey&) const = default;
};

// Cell to first entry, open addressing: the cells of a large drawing are
// many and a node per cell would cost more than the lookups themselves.
class CellTable {
public:
    void Clear()
    {
        slots.clear();
        used = 0;
    }
    const Int32* Find(const CellKey& key) const
    {
        if (slots.empty()) return nullptr;
        for (size_t i = Hash(key) & (slots.size() - 1);; i = (i + 1) & (slots.size() - 1)) {
            const Slot& slot = slots[i];
            if (slot.value < 0) return nullptr;
            if (slot.key == key) return &slot.value;
        }
    }
    // Room for count cells without growing.
    void Reserve(size_t count)
    {
        size_t wanted = 64;
        while (wanted < count * 2) wanted *= 2;
        if (wanted <= slots.size()) return;
        std::vector<Slot> old = std::move(slots);
        slots.assign(wanted, Slot{});
        used = 0;
        for (const Slot& slot : old) {
            if (slot.value < 0) continue;
            bool added = false;
            Insert(slot.key, slot.value, added);
        }
    }
    // The entry of the key, made with value when new (added then true).
    Int32& Insert(const CellKey& key, Int32 value, bool& added)
    {
        if ((used + 1) * 2 > slots.size()) Grow();
        size_t i = Hash(key) & (slots.size() - 1);
        for (; slots[i].value >= 0; i = (i + 1) & (slots.size() - 1))
            if (slots[i].key == key) {
                added = false;
                return slots[i].value;
            }
        slots[i] = {key, value};
        ++used;
        added = true;
        return slots[i].value;
    }

private:
    struct Slot {
        CellKey key{0, 0};
        Int32 value = -1;  // -1: empty
    };
    static size_t Hash(const CellKey& key)
    {
        UInt64 h = UInt64(key.x) * 0x9E3779B97F4A7C15ull + UInt64(key.y);
        h ^= h >> 33;
        h *= 0xFF51AFD7ED558CCDull;
        h ^= h >> 33;
        h *= 0xC4CEB9FE1A85EC53ull;
        h ^= h >> 33;
        return size_t(h);
    }
    void Grow() { Reserve(std::max<size_t>(32, slots.size())); }
    std::vector<Slot> slots;
    size_t used = 0;
};

// Points filed by cell; each cell chains its entries newest first.
class PointGrid {
public:
    explicit PointGrid(double cell = 1.0) : cell(cell) {}
    void Reset(double newCell)
    {
        cell = newCell;
        heads.Clear();
        next.clear();
    }
    void Reserve(size_t count)
    {
        heads.Reserve(count);
        next.reserve(count);
    }
    CellKey KeyOf(double x, double y) const
    {
        return {Int64(std::floor(x / cell)), Int64(std::floor(y / cell))};
    }
    void Add(double x, double y, Int32 index)
    {
        if (size_t(index) >= next.size()) next.resize(size_t(index) + 1, -1);
        bool added = false;
        Int32& head = heads.Insert(KeyOf(x, y), index, added);
        if (!added) {
            next[size_t(index)] = head;
            head = index;
        }
    }
    // Calls visit(index) for every point filed in the nine cells around (x, y).
    template <class Visit>
    void Near(double x, double y, Visit&& visit) const
    {
        const CellKey key = KeyOf(x, y);
        for (Int64 dx = -1; dx <= 1; ++dx)
            for (Int64 dy = -1; dy <= 1; ++dy) {
                const Int32* head = heads.Find({key.x + dx, key.y + dy});
                if (head == nullptr) continue;
                for (Int32 i = *head; i >= 0; i = next[size_t(i)]) visit(i);
            }
    }

private:
    double cell;
    CellTable heads;
    std::vector<Int32> next;
};

// Segments filed under the cells their padded box covers.
class SegmentGrid {
public:
    void Reset()
    {
        heads.Clear();
        entries.clear();
        wide.clear();
        stamps.clear();
        query = 0;
    }
    void Add(double x1, double y1, double x2, double y2, Int32 index)
    {
        if (size_t(index) >= stamps.size()) stamps.resize(size_t(index) + 1, 0);
        CellKey low, high;
        if (!Cells(x1, y1, x2, y2, low, high)) {
            wide.push_back(index);
            return;
        }
        for (Int64 cx = low.x; cx <= high.x; ++cx)
            for (Int64 cy = low.y; cy <= high.y; ++cy) {
                bool added = false;
                Int32& head = heads.Insert({cx, cy}, Int32(entries.size()), added);
                entries.push_back({index, added ? -1 : head});
                if (!added) head = Int32(entries.size() - 1);
            }
    }
    // Calls visit(index) once for every segment whose box may meet the
    // segment's box; false from visit stops. all: the caller scans every
    // segment instead (the query box is too large).
    template <class Visit>
    bool Candidates(double x1, double y1, double x2, double y2, Visit&& visit)
    {
        CellKey low, high;
        if (!Cells(x1, y1, x2, y2, low, high)) return false;
        ++query;
        for (Int32 index : wide)
            if (!visit(index)) return true;
        for (Int64 cx = low.x; cx <= high.x; ++cx)
            for (Int64 cy = low.y; cy <= high.y; ++cy) {
                const Int32* head = heads.Find({cx, cy});
                if (head == nullptr) continue;
                for (Int32 e = *head; e >= 0; e = entries[size_t(e)].next) {
                    const Int32 index = entries[size_t(e)].segment;
                    if (stamps[size_t(index)] == query) continue;
                    stamps[size_t(index)] = query;
                    if (!visit(index)) return true;
                }
            }
        return true;
    }

private:
    struct Entry {
        Int32 segment;
        Int32 next;
    };
    // The cells of the box padded against rounding; false when too many.
    static bool Cells(double x1, double y1, double x2, double y2, CellKey& low, CellKey& high)
    {
        const double pad =
            1e-6 + 1e-9 * std::max({std::fabs(x1), std::fabs(y1), std::fabs(x2), std::fabs(y2)});
        low = {Int64(std::floor((std::min(x1, x2) - pad) / kSegmentCell)),
               Int64(std::floor((std::min(y1, y2) - pad) / kSegmentCell))};
        high = {Int64(std::floor((std::max(x1, x2) + pad) / kSegmentCell)),
                Int64(std::floor((std::max(y1, y2) + pad) / kSegmentCell))};
        return (high.x - low.x + 1) * (high.y - low.y + 1) <= kMostSegmentCells;
    }

    CellTable heads;
    std::vector<Entry> entries;
    std::vector<Int32> wide;
    std::vector<UInt32> stamps;
    UInt32 query = 0;
};

// True when the kept segment q keeps the new segment p out.
bool Crosses(const DXFFileConstraint& p, const DXFFileConstraint& q)
{
    auto same = [](double ax, double ay, double bx, double by) {
        return std::fabs(ax - bx) <= kCoincide && std::fabs(ay - by) <= kCoincide;
    };
    if (same(q.x1, q.y1, p.x1, p.y1) || same(q.x1, q.y1, p.x2, p.y2) ||
        same(q.x2, q.y2, p.x1, p.y1) || same(q.x2, q.y2, p.x2, p.y2))
        return false;
    const double d = (q.y2 - q.y1) * (p.x2 - p.x1) - (q.x2 - q.x1) * (p.y2 - p.y1);
    if (std::fabs(d) < kParallel) return false;
    const double u = ((p.y1 - q.y1) * (p.x2 - p.x1) + (q.x1 - p.x1) * (p.y2 - p.y1)) / d;
    double t;
    if (std::fabs(p.x2 - p.x1) < 1e-5)
        t = (u * (q.y2 - q.y1) + q.y1 - p.y1) / (p.y2 - p.y1);
    else
        t = (u * (q.x2 - q.x1) + q.x1 - p.x1) / (p.x2 - p.x1);
    return t >= 0.0 && t <= 1.0 && u >= 0.0 && u <= 1.0;
}

bool SameSegment(const DXFFileConstraint& p, const DXFFileConstraint& q)
{
    auto same = [](double ax, double ay, double bx, double by) {
        return std::fabs(ax - bx) <= kCoincide && std::fabs(ay - by) <= kCoincide;
    };
    return (same(p.x1, p.y1, q.x1, q.y1) && same(p.x2, p.y2, q.x2, q.y2)) ||
           (same(p.x1, p.y1, q.x2, q.y2) && same(p.x2, p.y2, q.x1, q.y1));
}

bool SameCorner(const DXFFilePoint& a, const DXFFilePoint& b)
{
    return std::fabs(a.x - b.x) <= kCoincide && std::fabs(a.y - b.y) <= kCoincide &&
           std::fabs(a.z - b.z) <= kCoincide;
}

// Shown about a thousand times over a run, not at every pair.
class Progress {
public:
    Progress(UInt64 total) : step(std::max<UInt64>(total / 1000, 1))
    {
        window.NextPhase(Int32(std::min<UInt64>(total, INT32_MAX)));
    }
    void At(UInt64 value)
    {
        if (value < shown + step) return;
        shown = value;
        window.Set(Int32(std::min<UInt64>(value, INT32_MAX)));
    }

private:
    ProgressWindow window;
    UInt64 step;
    UInt64 shown = 0;
};

// UTF-8 of the bytes, cut to at most limit bytes at a character, without
// control characters.
std::string CleanName(const std::string& utf8, size_t limit)
{
    std::string out;
    size_t i = 0;
    while (i < utf8.size()) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
        length = std::min(length, utf8.size() - i);
        const bool control = length == 1 && (c < 0x20 || c == 0x7F);
        // C1 controls, U+0080 to U+009F.
        const bool c1 = length == 2 && c == 0xC2 && static_cast<unsigned char>(utf8[i + 1]) < 0xA0;
        if (!control && !c1) {
            if (out.size() + length > limit) break;
            out.append(utf8, i, length);
        }
        i += length;
    }
    return out;
}

}  // namespace

struct DxfIndexes {
    PointGrid survey;                     // surveyPoints, cell filterDistance
    PointGrid vertices{2 * kSameVertex};  // vertexPoints
    SegmentGrid segments;
    std::vector<Int32> groupParent;  // merged groups point to the group they joined
    // The layers by their name in the host's lower case, the first of equal
    // names; layers[0, layersIndexed) are in it.
    std::unordered_map<std::u16string, Int32> layerByName;
    Int32 layersIndexed = 0;
    // Names as the file writes them that were found, so a name met again
    // is neither converted nor folded again.
    std::unordered_map<std::string, Int32> layerByBytes;
};

namespace {

// The units of a name as the host's case-blind comparison sees them.
std::u16string FoldedName(const TQ_String& name)
{
    std::u16string folded(name.Length(), u'\0');
    const GSUniChar* units = name.Units();
    for (UInt32 i = 0; i < name.Length(); ++i) folded[i] = char16_t(CharLowerUnit(units[i]));
    return folded;
}

}  // namespace

DXFFileCls::DXFFileCls()
    : constraintPen(0),
      constraintLineType(0),
      minSegmentLength(0.1),
      unitFactor(1000.0),
      unitIsMillimetre(true),
      groupEntities(false),
      groupCounter(0),
      pairCode(0),
      pairInt(0),
      pairDouble(0.0),
      otherNormalsSkipped(0),
      meshesSkipped(0),
      binaryFile(false),
      endedEarly(false),
      earlyEnd(""),
      endLine(0),
      textEncoding(TQ_Enc_Ansi),
      indexes(std::make_unique<DxfIndexes>())
{
    kind = 2;
}

DXFFileCls::~DXFFileCls() = default;

Int64 DXFFileCls::LineAt(size_t offset)
{
    offset = std::min(offset, size);
    if (offset < linesCountedTo) {
        linesCountedTo = 0;
        linesCounted = 0;
    }
    for (size_t i = linesCountedTo; i < offset; ++i)
        if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 == size || bytes[i + 1] != '\n')))
            ++linesCounted;
    linesCountedTo = offset;
    return linesCounted + 1;
}

bool ObjectToWorld(const double normal[3], double& x, double& y, double& z)
{
    const double length =
        std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
    if (!(length > 0.0) || !std::isfinite(length)) return false;
    const double n[3] = {normal[0] / length, normal[1] / length, normal[2] / length};
    constexpr double kArbitraryAxisBound = 1.0 / 64.0;
    double ax[3];
    if (std::fabs(n[0]) < kArbitraryAxisBound && std::fabs(n[1]) < kArbitraryAxisBound) {
        ax[0] = n[2];  // (0,1,0) x N
        ax[1] = 0.0;
        ax[2] = -n[0];
    } else {
        ax[0] = -n[1];  // (0,0,1) x N
        ax[1] = n[0];
        ax[2] = 0.0;
    }
    const double axLength = std::sqrt(ax[0] * ax[0] + ax[1] * ax[1] + ax[2] * ax[2]);
    for (double& c : ax) c /= axLength;
    double ay[3] = {n[1] * ax[2] - n[2] * ax[1], n[2] * ax[0] - n[0] * ax[2],
                    n[0] * ax[1] - n[1] * ax[0]};
    const double ayLength = std::sqrt(ay[0] * ay[0] + ay[1] * ay[1] + ay[2] * ay[2]);
    for (double& c : ay) c /= ayLength;
    const double ox = x, oy = y, oz = z;
    x = ox * ax[0] + oy * ay[0] + oz * n[0];
    y = ox * ax[1] + oy * ay[1] + oz * n[1];
    z = ox * ax[2] + oy * ay[2] + oz * n[2];
    return true;
}

double DXFFileCls::Scale() const
{
    return unitFactor * (unitIsMillimetre ? 0.001 : 0.0254);
}

void DXFFileCls::SetBytes(const char* newBytes, size_t newSize)
{
    owned.reset();
    bytes = newBytes;
    size = newBytes != nullptr ? newSize : 0;
    fileSize = size;
    position = 0;
}

bool DXFFileCls::LoadBytes()
{
    UInt64 total = 0;
    if (GetFileSize(file, total) != 0 || SeekFile(file, 0) != 0) return false;
    if (total > kMaxSurveyFileBytes) return false;
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[size_t(total) + 1]);
    if (buffer == nullptr) return false;
    UInt64 read = 0;
    const Int32 code = ReadFileBytes(file, buffer.get(), total, read);
    if (code != 0 && read < total) return false;
    SetBytes(buffer.get(), size_t(read));
    owned = std::move(buffer);
    return true;
}

bool DXFFileCls::ReadTextLine(std::string_view& line)
{
    const size_t start = size_t(position);
    size_t end = start;
    while (end < size && bytes[end] != '\n' && bytes[end] != '\r') ++end;
    size_t after = end;
    if (after < size) {
        if (bytes[after] == '\r' && after + 1 < size && bytes[after + 1] == '\n') ++after;
        ++after;
    }
    position = after;
    size_t first = start;
    while (first < end && IsBlank(bytes[first])) ++first;
    while (end > first && IsBlank(bytes[end - 1])) --end;
    line = std::string_view(bytes + first, end - first);
    return start < size;
}

bool DXFFileCls::ReadPair()
{
    pairCode = 0;
    pairInt = 0;
    pairDouble = 0.0;
    pairValue = {};
    std::string_view line;
    if (!ReadTextLine(line)) return false;
    pairCode = ParseInt(line);
    if (AtEnd()) return false;
    ReadTextLine(pairValue);
    switch (KindOfCode(pairCode)) {
        case PairKind::Real: {
            const double value = ParseDouble(pairValue);
            pairDouble = value;
            break;
        }
        case PairKind::Integer:
            pairInt = ParseInt(pairValue);
            break;
        case PairKind::Text:
            break;
    }
    return true;
}

bool DXFFileCls::FindSection(const char* name)
{
    // Only pairs with code 0 open sections, so that a text holding
    // "SECTION" does not.
    while (ReadPair()) {
        if (pairCode != 0 || pairValue != "SECTION") continue;
        if (!ReadPair()) return false;
        if (pairCode == 2 && pairValue == name) return true;
        if (pairCode != 2) continue;
        // The header tells how texts are written.
        if (pairValue != "HEADER") continue;
        while (ReadPair() && !(pairCode == 0 && pairValue == "ENDSEC")) {
            if (pairCode != 9) continue;
            if (pairValue == "$ACADVER") {
                if (ReadPair() && pairValue.size() >= 6 && pairValue.substr(0, 2) == "AC" &&
                    ParseInt(pairValue.substr(2)) >= 1021)
                    textEncoding = TQ_Enc_Utf8;
            } else if (pairValue == "$DWGCODEPAGE") {
                if (ReadPair() && textEncoding != TQ_Enc_Utf8) {
                    std::string page(pairValue);
                    for (char& c : page) c = char(std::toupper(static_cast<unsigned char>(c)));
                    textEncoding = page == "ANSI_1252" ? TQ_Enc_Windows1252 : TQ_Enc_Ansi;
                }
            }
        }
    }
    return false;
}

TQ_String DXFFileCls::LayerNameOf(std::string_view raw) const
{
    const std::string text(raw);
    TQ_String decoded;
    if (!decoded.AssignEncoded(text.c_str(), UInt32(text.size()), textEncoding) || decoded.IsNull())
        decoded.AssignEncoded(text.c_str(), UInt32(text.size()), TQ_Enc_Windows1252);
    if (decoded.IsNull()) return TQ_String("");
    TQ_ByteText utf8 = decoded.ToBytes(TQ_Enc_Utf8);
    std::string bytesUtf8;
    if (utf8.bytes != nullptr) {
        bytesUtf8.assign(utf8.bytes, std::strlen(utf8.bytes));
        GS_MemoryManager_Free(utf8.bytes);
    }
    API_Attribute probe;
    const std::string clean = CleanName(bytesUtf8, sizeof probe.header.name - 1);
    return TQ_String(clean.c_str(), TQ_Enc_Utf8);
}

Int32 DXFFileCls::FindLayer(std::string_view raw)
{
    if (lastLayerIndex >= 0 && raw == lastLayerName) return lastLayerIndex;
    // Each layer name is folded once; a list that shrank is indexed anew.
    DxfIndexes& index = *indexes;
    if (index.layersIndexed > layers.Count()) {
        index.layerByName.clear();
        index.layerByBytes.clear();
        index.layersIndexed = 0;
    }
    if (const auto met = index.layerByBytes.find(std::string(raw));
        met != index.layerByBytes.end()) {
        lastLayerName.assign(raw);
        lastLayerIndex = met->second;
        return met->second;
    }
    const TQ_String name = LayerNameOf(raw);
    for (; index.layersIndexed < layers.Count(); ++index.layersIndexed)
        index.layerByName.emplace(FoldedName(layers[index.layersIndexed].name),
                                  index.layersIndexed);
    const auto found = index.layerByName.find(FoldedName(name));
    if (found == index.layerByName.end()) return -1;
    const Int32 i = found->second;
    index.layerByBytes.emplace(std::string(raw), i);
    lastLayerName.assign(raw);
    lastLayerIndex = i;
    return i;
}

Int32 DXFFileCls::UsableLayer(std::string_view raw)
{
    const Int32 index = FindLayer(raw);
    return index >= 0 && layers[index].selected ? index : -1;
}

void DXFFileCls::CollectLayers()
{
    Progress progress(size);
    if (!ReadPair()) return;
    while (!AtEnd() || pairCode == 0) {
        if (pairCode == 0 && pairValue == "ENDSEC") return;
        if (pairCode == 0 && IsEntityKind(pairValue)) {
            while (ReadPair() && pairCode != 0) {
                if (pairCode == 10) ++coordinateCount;
                if (pairCode != 8 || FindLayer(pairValue) >= 0) continue;
                DXFFileLayer layer;
                layer.name = LayerNameOf(pairValue);
                layers.Insert(layer, -1);
            }
            progress.At(position);
            if (AtEnd() && pairCode != 0) return;
            continue;
        }
        if (!ReadPair()) return;
        progress.At(position);
    }
}

bool DXFFileCls::CreateHostLayers()
{
    bool success = true;
    for (Int32 i = 0; i < layers.Count(); ++i) {
        DXFFileLayer& layer = layers[i];
        if (!layer.selected) continue;
        layer.hostLayer = 1;
        // A name left empty by the cleaning goes where "0" goes.
        if (layer.name.IsNull() || layer.name.Length() == 0 ||
            layer.name.Compare(TQ_String("0")) == 0)
            continue;
        // An existing layer is the user's: it is used as it stands.
        API_Attribute record;
        std::memset(&record, 0, sizeof record);
        record.header.typeID = API_LayerAttrID;
        TQ_ByteText utf8 = layer.name.ToBytes(TQ_Enc_Utf8);
        if (utf8.bytes == nullptr) {
            success = false;
            continue;
        }
        std::strncpy(record.header.name, utf8.bytes, sizeof record.header.name - 1);
        GS_MemoryManager_Free(utf8.bytes);
        if (HostGetAttribute(&record) == NoError && record.header.index != 0) {
            layer.hostLayer = record.header.index;
            continue;
        }
        Int32 index = 0;
        if (CreateOrUpdateLayer(layer.name, 0, &index) != NoError || index == 0) {
            success = false;
            continue;
        }
        layer.hostLayer = index;
    }
    return success;
}

void DXFFileCls::GrowBox(double x, double y)
{
    xMin = std::min(xMin, x);
    yMin = std::min(yMin, y);
    xMax = std::max(xMax, x);
    yMax = std::max(yMax, y);
}

Int32 DXFFileCls::ResolveGroup(Int32 group)
{
    std::vector<Int32>& parent = indexes->groupParent;
    Int32 root = group;
    while (root > 0 && size_t(root) < parent.size() && parent[size_t(root)] != root)
        root = parent[size_t(root)];
    while (group > 0 && size_t(group) < parent.size() && parent[size_t(group)] != root) {
        const Int32 next = parent[size_t(group)];
        parent[size_t(group)] = root;
        group = next;
    }
    return root;
}

void DXFFileCls::ClearLists()
{
    surveyPoints.Clear();
    vertexPoints.Clear();
    constraints.Clear();
    keptSurvey.clear();
    keptVertices.clear();
    keptSegments.clear();
    indexes->survey.Reset(std::max(filterDistance, 1e-6));
    indexes->vertices.Reset(2 * kSameVertex);
    indexes->segments.Reset();
    indexes->groupParent.clear();
    groupCounter = 0;
    // The area offered next spans what the next reading finds.
    xMin = yMin = kEmptyBoxMin;
    xMax = yMax = kEmptyBoxMax;
}

namespace {

// What the entity readers gather of one coordinate: the value in metres,
// or bad when the number is missing or beyond any survey.
struct Coordinate {
    double value = 0.0;
    bool present = false;
    bool bad = false;
    void Set(double raw, double scale)
    {
        value = raw * scale;
        present = true;
        if (!WithinSurveyBound(value)) bad = true;
    }
};

}  // namespace

void DXFFileCls::ReadEntities()
{
    Progress progress(size);
    indexes->survey.Reset(std::max(filterDistance, 1e-6));
    // The first pass counted the x values: room for as many vertices, so
    // that the lists and lookups of a large drawing do not grow by copies.
    const size_t expected = std::min<size_t>(coordinateCount, size / 8);
    keptVertices.reserve(expected);
    indexes->vertices.Reserve(expected);
    otherNormalsSkipped = 0;
    meshesSkipped = 0;
    badCoordinateEntities = 0;
    crossingSegments = 0;
    leftOutEntities = LeftOutPlaces();
    endedEarly = false;
    earlyEnd = "";
    bool sectionEnded = false;
    bool more = ReadPair();
    while (more && (!AtEnd() || pairCode == 0)) {
        if (pairCode == 0 && pairValue == "ENDSEC") {
            sectionEnded = true;
            break;
        }
        if (pairCode == 0 && IsEntityKind(pairValue)) {
            entityStart = size_t(position);
            if (pairValue == "POINT")
                ReadPoint();
            else if (pairValue == "LINE")
                ReadLineEntity();
            else if (pairValue == "LWPOLYLINE")
                ReadLwPolyline();
            else if (pairValue == "POLYLINE")
                ReadPolyline();
            else if (pairValue == "SPLINE")
                ReadSpline();
            else
                Read3DFace();
            progress.At(position);
            if (AtEnd() && pairCode != 0) break;
            continue;
        }
        if (!ReadPair()) break;
        progress.At(position);
    }
    // Entities cut off by the end of the file are kept as far as they were
    // read; the file is still told as one that ends early.
    bool fileEnded = false;
    if (sectionEnded)
        while (ReadPair())
            if (pairCode == 0 && pairValue == "EOF") {
                fileEnded = true;
                break;
            }
    if (!fileEnded) {
        endedEarly = true;
        earlyEnd = sectionEnded ? "the file ends without EOF; what was read is kept"
                                : "the entities end without ENDSEC; what was read is kept";
        endLine = std::max<Int64>(
            1, LineAt(size) -
                   (size > 0 && (bytes[size - 1] == '\n' || bytes[size - 1] == '\r') ? 1 : 0));
    }
    // Merged groups take the number of the group they joined.
    for (size_t i = 0; i < keptVertices.size(); ++i)
        keptVertices[i].group = ResolveGroup(keptVertices[i].group);
    for (size_t i = 0; i < keptSegments.size(); ++i)
        keptSegments[i].group = ResolveGroup(keptSegments[i].group);
    PublishLists();
}

void DXFFileCls::ReadPoint()
{
    const double scale = Scale();
    Coordinate x, y, z;
    Int32 layer = -1;
    bool visible = true;
    while (ReadPair() && pairCode != 0) {
        switch (pairCode) {
            case 8:
                layer = UsableLayer(pairValue);
                break;
            case 10:
                x.Set(pairDouble, scale);
                break;
            case 20:
                y.Set(pairDouble, scale);
                break;
            case 30:
                z.Set(pairDouble, scale);
                break;
            case 60:
                visible = pairInt == 0;
                break;
            default:
                break;
        }
    }
    if (layer < 0 || !x.present || !y.present || !visible) return;
    if (x.bad || y.bad || z.bad) return LeaveOutBadCoordinates();
    ++pointsRead;
    bool near = false;
    const double filter = filterDistance;
    indexes->survey.Near(x.value, y.value, [&](Int32 i) {
        const DXFFilePoint& kept = keptSurvey[size_t(i)];
        if (PlanDistance(kept.x, kept.y, x.value, y.value) < filter) near = true;
    });
    if (near) return;
    DXFFilePoint point{x.value, y.value, z.value, layer, 0};
    keptSurvey.push_back(point);
    indexes->survey.Add(point.x, point.y, Int32(keptSurvey.size() - 1));
    GrowBox(point.x, point.y);
    ++pointsKept;
}

bool DXFFileCls::AddVertexPoint(DXFFilePoint& point)
{
    Int32 found = -1;
    indexes->vertices.Near(point.x, point.y, [&](Int32 i) {
        if (found >= 0 && i > found) return;
        const DXFFilePoint& kept = keptVertices[size_t(i)];
        if (std::fabs(kept.x - point.x) < kSameVertex && std::fabs(kept.y - point.y) < kSameVertex)
            found = i;
    });
    if (found >= 0) {
        DXFFilePoint& kept = keptVertices[size_t(found)];
        point.x = kept.x;
        point.y = kept.y;
        point.z = kept.z;
        if (groupEntities && point.group != 0) {
            const Int32 keptGroup = ResolveGroup(kept.group);
            const Int32 newGroup = ResolveGroup(point.group);
            // A lone point (group 0) joins the entity alone: the other lone
            // points of the drawing are no part of it.
            if (keptGroup == 0)
                kept.group = newGroup;
            else if (keptGroup != newGroup)
                indexes->groupParent[size_t(keptGroup)] = newGroup;
        }
        return false;
    }
    keptVertices.push_back(point);
    indexes->vertices.Add(point.x, point.y, Int32(keptVertices.size() - 1));
    GrowBox(point.x, point.y);
    ++pointsKept;
    return true;
}

bool DXFFileCls::AddConstraint(const DXFFileConstraint& segment)
{
    bool crossed = false;
    bool crossing = false;
    auto test = [&](Int32 i) {
        const DXFFileConstraint& kept = keptSegments[size_t(i)];
        // The edge two faces or polylines share is one constraint line.
        crossing = Crosses(segment, kept);
        crossed = crossing || SameSegment(segment, kept);
        return !crossed;
    };
    if (!indexes->segments.Candidates(segment.x1, segment.y1, segment.x2, segment.y2, test))
        for (Int32 i = 0; i < Int32(keptSegments.size()) && test(i); ++i) {
        }
    // A shared edge is kept once and loses nothing; a crossing one is lost.
    if (crossing) ++crossingSegments;
    if (crossed) return false;
    keptSegments.push_back(segment);
    indexes->segments.Add(segment.x1, segment.y1, segment.x2, segment.y2,
                          Int32(keptSegments.size()) - 1);
    GrowBox(segment.x1, segment.y1);
    GrowBox(segment.x2, segment.y2);
    return true;
}

namespace {

Int32 NewGroup(DXFFileCls& reader, std::vector<Int32>& parent)
{
    ++reader.groupCounter;
    if (parent.size() <= size_t(reader.groupCounter))
        parent.resize(size_t(reader.groupCounter) + 1);
    parent[size_t(reader.groupCounter)] = reader.groupCounter;
    return reader.groupCounter;
}

DXFFileConstraint SegmentOf(const DXFFilePoint& a, const DXFFilePoint& b, Int32 layer, Int32 group)
{
    return {a.x, a.y, a.z, b.x, b.y, b.z, layer, group};
}

}  // namespace

void DXFFileCls::ReadLineEntity()
{
    const double scale = Scale();
    Coordinate x1, y1, z1, x2, y2, z2;
    Int32 layer = -1;
    bool visible = true;
    while (ReadPair() && pairCode != 0) {
        switch (pairCode) {
            case 8:
                layer = UsableLayer(pairValue);
                break;
            case 10:
                x1.Set(pairDouble, scale);
                break;
            case 20:
                y1.Set(pairDouble, scale);
                break;
            case 30:
                z1.Set(pairDouble, scale);
                break;
            case 11:
                x2.Set(pairDouble, scale);
                break;
            case 21:
                y2.Set(pairDouble, scale);
                break;
            case 31:
                z2.Set(pairDouble, scale);
                break;
            case 60:
                visible = pairInt == 0;
                break;
            default:
                break;
        }
    }
    if (layer < 0 || !visible || !x1.present || !y1.present || !x2.present || !y2.present) return;
    if (x1.bad || y1.bad || z1.bad || x2.bad || y2.bad || z2.bad) return LeaveOutBadCoordinates();
    DXFFilePoint start{x1.value, y1.value, z1.value, layer, 0};
    DXFFilePoint end{x2.value, y2.value, z2.value, layer, 0};
    if (PlanDistance(start.x, start.y, end.x, end.y) < minSegmentLength) {
        ++pointsRead;
        AddVertexPoint(start);
        return;
    }
    if (groupEntities) start.group = end.group = NewGroup(*this, indexes->groupParent);
    ++pointsRead;
    AddVertexPoint(start);
    if (PlanDistance(start.x, start.y, end.x, end.y) < minSegmentLength) return;
    ++pointsRead;
    AddVertexPoint(end);
    if (layers[layer].makeConstraints) AddConstraint(SegmentOf(start, end, layer, start.group));
}

void DXFFileCls::ReadLwPolyline()
{
    const double scale = Scale();
    std::vector<double> xs, ys;
    Coordinate elevation;
    Int32 layer = -1;
    bool visible = true;
    bool bad = false;
    Int32 flags = 0;
    bool hasNormal = false;
    double normal[3] = {0.0, 0.0, 1.0};
    while (ReadPair() && pairCode != 0) {
        switch (pairCode) {
            case 8:
                layer = UsableLayer(pairValue);
                break;
            case 10:
            case 20: {
                Coordinate c;
                c.Set(pairDouble, scale);
                bad = bad || c.bad;
                (pairCode == 10 ? xs : ys).push_back(c.value);
                break;
            }
            case 38:
                elevation.Set(pairDouble, scale);
                break;
            case 60:
                visible = pairInt == 0;
                break;
            case 70:
                flags = pairInt;
                break;
            case 210:
            case 220:
            case 230:
                hasNormal = true;
                normal[(pairCode - 210) / 10] = pairDouble;
                break;
            default:
                break;
        }
    }
    if (layer < 0 || !visible) return;
    if (bad || elevation.bad) return LeaveOutBadCoordinates();
    // The vertices and the elevation (38) are in the object's coordinates.
    std::vector<DXFFilePoint> vertices(std::min(xs.size(), ys.size()));
    for (size_t i = 0; i < vertices.size(); ++i)
        vertices[i] = {xs[i], ys[i], elevation.value, layer, 0};
    if (hasNormal && !ToWorld(normal, vertices)) return;
    AddPolyline(vertices, layer, Closed(flags), layers[layer].makeConstraints);
}

void DXFFileCls::LeaveOutBadCoordinates()
{
    ++badCoordinateEntities;
    leftOutEntities.Note(LineAt(entityStart) - 2,
                         "a coordinate without a number or beyond the coordinate bound");
}

bool DXFFileCls::ToWorld(const double normal[3], std::vector<DXFFilePoint>& vertices)
{
    // Writers that give every polyline the plan's normal mean the plan.
    if (std::fabs(normal[0]) <= kNormalTolerance && std::fabs(normal[1]) <= kNormalTolerance &&
        std::fabs(normal[2] - 1.0) <= kNormalTolerance)
        return true;
    for (DXFFilePoint& v : vertices) {
        if (!ObjectToWorld(normal, v.x, v.y, v.z)) {
            ++otherNormalsSkipped;
            leftOutEntities.Note(LineAt(entityStart) - 2,
                                 "a 2D polyline whose extrusion direction has no length");
            return false;
        }
        if (!WithinSurveyBound(v.x) || !WithinSurveyBound(v.y) || !WithinSurveyBound(v.z)) {
            LeaveOutBadCoordinates();
            return false;
        }
    }
    return true;
}

void DXFFileCls::ReadVertices(std::vector<DXFFilePoint>& vertices, bool threeD, double elevation)
{
    const double scale = Scale();
    bool bad = false;
    while (pairCode == 0 && pairValue == "VERTEX") {
        Coordinate x, y, z;
        Int32 flags = 0;
        bool ended = false;
        while (ReadPair()) {
            if (pairCode == 0) {
                ended = true;
                break;
            }
            switch (pairCode) {
                case 10:
                    x.Set(pairDouble, scale);
                    break;
                case 20:
                    y.Set(pairDouble, scale);
                    break;
                case 30:
                    z.Set(pairDouble, scale);
                    break;
                case 70:
                    flags = pairInt;
                    break;
                default:
                    break;
            }
        }
        if (!ended) break;
        bad = bad || x.bad || y.bad || (threeD && z.bad);
        // Face records of a polyface mesh and the frame of a spline fit
        // are no vertices of the line.
        const bool faceRecord = (flags & 128) != 0 && (flags & 64) == 0;
        const bool frame = (flags & 16) != 0;
        if (faceRecord || frame) continue;
        vertices.push_back({x.value, y.value, threeD ? z.value : elevation, 0, 0});
    }
    if (bad) {
        vertices.clear();
        LeaveOutBadCoordinates();
    }
}

void DXFFileCls::ReadPolyline()
{
    const double scale = Scale();
    Coordinate elevation;
    Int32 layer = -1;
    bool visible = true;
    Int32 flags = 0;
    bool hasNormal = false;
    double normal[3] = {0.0, 0.0, 1.0};
    while (ReadPair() && pairCode != 0) {
        switch (pairCode) {
            case 8:
                layer = UsableLayer(pairValue);
                break;
            case 30:
                elevation.Set(pairDouble, scale);
                break;
            case 60:
                visible = pairInt == 0;
                break;
            case 70:
                flags = pairInt;
                break;
            case 210:
            case 220:
            case 230:
                hasNormal = true;
                normal[(pairCode - 210) / 10] = pairDouble;
                break;
            default:
                break;
        }
    }
    if (layer < 0 || !visible) return;
    if (elevation.bad) return LeaveOutBadCoordinates();
    if ((flags & 64) != 0) {
        ++meshesSkipped;
        leftOutEntities.Note(LineAt(entityStart) - 2, "a polyface mesh is not read");
        return;
    }
    // A 2D polyline's vertices and its elevation (30 of the polyline) are in
    // the object's coordinates; a 3D polyline's and a mesh's in the world's.
    const bool threeD = (flags & 8) != 0 || (flags & 16) != 0;
    std::vector<DXFFilePoint> vertices;
    ReadVertices(vertices, threeD, elevation.value);
    if (!threeD && hasNormal && !ToWorld(normal, vertices)) return;
    for (DXFFilePoint& v : vertices) v.layerIndex = layer;
    AddPolyline(vertices, layer, Closed(flags), layers[layer].makeConstraints);
}

void DXFFileCls::ReadSpline()
{
    const double scale = Scale();
    std::vector<double> xs, ys, zs;
    Int32 layer = -1;
    bool visible = true;
    bool bad = false;
    Int32 flags = 0;
    while (ReadPair() && pairCode != 0) {
        switch (pairCode) {
            case 8:
                layer = UsableLayer(pairValue);
                break;
            case 10:
            case 20:
            case 30: {
                Coordinate c;
                c.Set(pairDouble, scale);
                bad = bad || c.bad;
                (pairCode == 10 ? xs : pairCode == 20 ? ys : zs).push_back(c.value);
                break;
            }
            case 60:
                visible = pairInt == 0;
                break;
            case 70:
                flags = pairInt;
                break;
            default:
                break;
        }
    }
    if (layer < 0 || !visible) return;
    if (bad) return LeaveOutBadCoordinates();
    std::vector<DXFFilePoint> vertices(std::min(xs.size(), ys.size()));
    for (size_t i = 0; i < vertices.size(); ++i)
        vertices[i] = {xs[i], ys[i], i < zs.size() ? zs[i] : 0.0, layer, 0};
    AddPolyline(vertices, layer, Closed(flags), layers[layer].makeConstraints);
}

void DXFFileCls::Read3DFace()
{
    const double scale = Scale();
    Coordinate c[12];
    Int32 layer = -1;
    while (ReadPair() && pairCode != 0) {
        if (pairCode == 8) {
            layer = UsableLayer(pairValue);
            continue;
        }
        const Int32 axis = pairCode / 10 - 1;
        const Int32 corner = pairCode % 10;
        if (pairCode >= 10 && pairCode <= 33 && axis <= 2 && corner <= 3)
            c[corner * 3 + axis].Set(pairDouble, scale);
    }
    if (layer < 0) return;
    for (const Coordinate& value : c)
        if (!value.present) return;
    for (const Coordinate& value : c)
        if (value.bad) return LeaveOutBadCoordinates();
    DXFFilePoint corners[4];
    for (int i = 0; i < 4; ++i)
        corners[i] = {c[i * 3].value, c[i * 3 + 1].value, c[i * 3 + 2].value, layer, 0};
    const int count = SameCorner(corners[2], corners[3]) ? 3 : 4;
    pointsRead += 4;
    if (groupEntities) {
        const Int32 group = NewGroup(*this, indexes->groupParent);
        for (DXFFilePoint& corner : corners) corner.group = group;
    }
    for (int i = 0; i < count; ++i) AddVertexPoint(corners[i]);
    if (!layers[layer].makeConstraints) return;
    for (int i = 0; i < count; ++i)
        AddConstraint(SegmentOf(corners[i], corners[(i + 1) % count], layer, corners[0].group));
}

bool DXFFileCls::ThinVertices(std::vector<DXFFilePoint>& vertices, bool closed) const
{
    // The shortest segment first, the earlier on a tie: a heap of segments
    // by (length, start), stale entries skipped, over a linked list of the
    // vertices left.
    const size_t n = vertices.size();
    if (n > 2) {
        std::vector<Int32> next(n), prev(n);
        std::vector<bool> alive(n, true);
        for (size_t i = 0; i < n; ++i) {
            next[i] = i + 1 < n ? Int32(i + 1) : -1;
            prev[i] = Int32(i) - 1;
        }
        struct Segment {
            double length;
            Int32 start;
            Int32 end;
            bool operator>(const Segment& o) const
            {
                return length > o.length || (length == o.length && start > o.start);
            }
        };
        std::priority_queue<Segment, std::vector<Segment>, std::greater<Segment>> heap;
        auto push = [&](Int32 a, Int32 b) {
            const DXFFilePoint& p = vertices[size_t(a)];
            const DXFFilePoint& q = vertices[size_t(b)];
            heap.push({PlanDistance(p.x, p.y, q.x, q.y), a, b});
        };
        for (size_t i = 0; i + 1 < n; ++i) push(Int32(i), Int32(i + 1));
        size_t left = n;
        while (left > 2 && !heap.empty()) {
            const Segment s = heap.top();
            heap.pop();
            if (!alive[size_t(s.start)] || next[size_t(s.start)] != s.end) continue;
            if (!(s.length < minSegmentLength)) break;
            // In a closed list the first vertex and its copy stay.
            const Int32 gone = closed && s.start == 0 ? s.end : s.start;
            const Int32 before = prev[size_t(gone)];
            const Int32 after = next[size_t(gone)];
            alive[size_t(gone)] = false;
            if (before >= 0) next[size_t(before)] = after;
            if (after >= 0) prev[size_t(after)] = before;
            --left;
            if (before >= 0 && after >= 0) push(before, after);
        }
        size_t kept = 0;
        for (size_t i = 0; i < n; ++i)
            if (alive[i]) vertices[kept++] = vertices[i];
        vertices.resize(kept);
    }
    if (!closed) return vertices.size() == 1;
    if (vertices.size() == 2 && PlanDistance(vertices[0].x, vertices[0].y, vertices[1].x,
                                             vertices[1].y) < minSegmentLength) {
        vertices.pop_back();
        return true;
    }
    return false;
}

void DXFFileCls::AddPolyline(std::vector<DXFFilePoint>& vertices, Int32 layerIndex, bool closed,
                             bool makeConstraints)
{
    // Nothing to take from an entity without vertices.
    if (vertices.empty()) return;
    if (closed) vertices.push_back(vertices.front());
    pointsRead += Int32(std::min<size_t>(vertices.size(), INT32_MAX));
    if (ThinVertices(vertices, closed)) {
        DXFFilePoint first = vertices.front();
        first.group = 0;
        AddVertexPoint(first);
        return;
    }
    Int32 group = 0;
    if (groupEntities) group = NewGroup(*this, indexes->groupParent);
    const size_t last = closed ? vertices.size() - 1 : vertices.size();
    for (size_t i = 0; i < last; ++i) {
        vertices[i].layerIndex = layerIndex;
        vertices[i].group = group;
        AddVertexPoint(vertices[i]);
    }
    if (closed) vertices.back() = vertices.front();
    if (!makeConstraints) return;
    for (size_t i = 0; i + 1 < vertices.size(); ++i)
        AddConstraint(SegmentOf(vertices[i], vertices[i + 1], layerIndex, group));
}

namespace {

template <class T>
void CopyInto(const std::vector<T>& from, TQ_List<T>& to)
{
    // A list that cannot grow is left empty.
    if (!to.Resize(Int32(from.size()), false)) {
        to.Clear();
        return;
    }
    if (!from.empty()) std::memcpy(to.Data(), from.data(), from.size() * sizeof(T));
}

}  // namespace

void DXFFileCls::PublishLists()
{
    CopyInto(keptSurvey, surveyPoints);
    CopyInto(keptVertices, vertexPoints);
    CopyInto(keptSegments, constraints);
}

void DXFFileCls::DropPointsOnVertices()
{
    Progress progress(UInt64(surveyPoints.Count()));
    for (Int32 i = 0; i < surveyPoints.Count(); ++i) {
        DXFFilePoint& point = surveyPoints[i];
        progress.At(UInt64(i + 1));
        if (point.group != 0) continue;
        bool onVertex = false;
        indexes->vertices.Near(point.x, point.y, [&](Int32 v) {
            const DXFFilePoint& vertex = vertexPoints[v];
            if (std::fabs(vertex.x - point.x) <= kSameVertex &&
                std::fabs(vertex.y - point.y) <= kSameVertex)
                onVertex = true;
        });
        if (!onVertex) continue;
        point.group = -1;
        --pointsKept;
    }
}

namespace {

// The bytes begin with the binary form's sentinel.
bool IsBinaryDxf(const char* bytes, size_t size)
{
    static const char tail[] = "Binary DXF\r\n\x1a";
    const size_t length = sizeof tail - 1;
    return size >= 22 && std::memcmp(bytes + 22 - length - 1, tail, length) == 0 && bytes[21] == 0;
}

}  // namespace

bool DXFFileCls::IsBinary() const
{
    return IsBinaryDxf(bytes, size);
}

bool OpenDxfFile(DXFFileCls& reader, Int32& resultCode)
{
    resultCode = 0;
    SurveyFileHolder* holder = OpenFileObject(reader.path);
    reader.file = AsByteSource(holder);
    const bool loaded = holder != nullptr && OpenFile(holder, 0) == 0 && reader.LoadBytes();
    ReleaseFileObject(holder);
    reader.file = nullptr;
    // A file that cannot be read is told, not passed over in silence.
    if (!loaded) {
        ReportPlace(reader.path, "line", 0, "the file cannot be read");
        resultCode = 8;
        return false;
    }
    return OpenDxfBytes(reader, resultCode);
}

bool OpenDxfBytes(DXFFileCls& reader, Int32& resultCode)
{
    resultCode = 0;
    if (reader.IsBinary()) {
        ReportPlace(reader.path, "line", 0,
                    "the file is a binary DXF file: only text DXF files can be read");
        resultCode = 8;
        return false;
    }
    reader.position = 0;
    if (!reader.FindSection("ENTITIES")) {
        ReportPlace(reader.path, "line", 0, "the file has no ENTITIES section");
        resultCode = 8;
        return false;
    }
    reader.CollectLayers();
    if (reader.layers.Count() == 0) {
        ReportPlace(reader.path, "line", 0, "no entity of the ENTITIES section names a layer");
        resultCode = 34;
        return false;
    }
    return true;
}

bool ReadDxfLayers(DXFFileCls& reader, Int32& resultCode)
{
    resultCode = 0;
    if (!reader.CreateHostLayers()) {
        resultCode = 43;
        return false;
    }
    reader.position = 0;
    if (!reader.FindSection("ENTITIES")) {
        resultCode = 8;
        return false;
    }
    reader.ReadEntities();
    reader.DropPointsOnVertices();
    ReportLeftOut(reader.path, "line", reader.leftOutEntities);
    ShowLeftOutCount(kTextEntitiesLeftOut, reader.leftOutEntities.total);
    if (reader.crossingSegments > 0) {
        const std::string text = "constraint segments left out, crossing one kept before: " +
                                 std::to_string(reader.crossingSegments);
        ReportPlace(reader.path, "line", 0, text.c_str());
        ShowLeftOutCount(kTextCrossingSegmentsLeftOut, reader.crossingSegments);
    }
    if (reader.endedEarly) {
        ReportPlace(reader.path, "line", reader.endLine, reader.earlyEnd);
        ShowAlert(TQ_AlertWarning, TQ_String(""),
                  LoadLocalizedString(UInt16(TQ_StrGeneral + gLanguageIndex), kTextEndsEarly),
                  TQ_String(""));
    }
    reader.areaXMin = reader.xMin;
    reader.areaYMin = reader.yMin;
    reader.areaXMax = reader.xMax;
    reader.areaYMax = reader.yMax;
    return true;
}

namespace {

bool InsideArea(const DXFFileCls& reader, double x, double y)
{
    return reader.areaXMin <= x && x <= reader.areaXMax && reader.areaYMin <= y &&
           y <= reader.areaYMax;
}

Int32 HostLayerOf(const DXFFileCls& reader, Int32 layerIndex)
{
    return layerIndex >= 0 && layerIndex < reader.layers.Count()
               ? reader.layers[layerIndex].hostLayer
               : 1;
}

// The GUIDs of what the creation made, for the groups; null: not asked.
GS::Array<API_Guid>* gCreatedGuids = nullptr;
Int32 gCreatedCount = 0;

}  // namespace

bool DXFFileCls::CreatePointElement(const DXFFilePoint& point, Int32 hostLayer,
                                    API_Element& hotspot)
{
    if (limitedImport && !InsideArea(*this, point.x, point.y)) return true;
    API_Element element = hotspot;
    element.header.layer = hostLayer;
    element.hotspot.position = {point.x - gProjectOffsetX, point.y - gProjectOffsetY};
    if (CreateElementAndSelect(&element, nullptr, false) != NoError) return false;
    ++gCreatedCount;
    if (gCreatedGuids != nullptr) gCreatedGuids->Push(element.header.guid);
    RegisterCreatedElement(element);
    ElementTag tag;
    tag.Clear();
    tag.number = pointSettings.counter;
    tag.value = point.z;
    tag.joinNumber = true;
    if (!tag.Write(TagKind::TerrainPoint, element)) return false;
    pointSettings.counter = (pointSettings.counter + 1) % kPointNumberModulus;
    return true;
}

bool DXFFileCls::CreateLineElement(const DXFFileConstraint& segment, Int32 hostLayer,
                                   API_Element& line)
{
    if (limitedImport &&
        (!InsideArea(*this, segment.x1, segment.y1) || !InsideArea(*this, segment.x2, segment.y2)))
        return true;
    API_Element element = line;
    element.header.layer = hostLayer;
    element.line.begin = {segment.x1 - gProjectOffsetX, segment.y1 - gProjectOffsetY};
    element.line.end = {segment.x2 - gProjectOffsetX, segment.y2 - gProjectOffsetY};
    if (CreateElementAndSelect(&element, nullptr, false) != NoError) return false;
    ++gCreatedCount;
    if (gCreatedGuids != nullptr) gCreatedGuids->Push(element.header.guid);
    RegisterCreatedElement(element);
    ElementTag tag;
    tag.Clear();
    return tag.Write(TagKind::ConstraintLine, element);
}

bool DXFFileCls::CreateGroupedElements(API_Element& hotspot, API_Element& line)
{
    // Each group's elements in one pass over the lists, in list order.
    const size_t groups = size_t(std::max(groupCounter, 0)) + 1;
    std::vector<std::vector<Int32>> points(groups), segments(groups);
    for (Int32 i = 0; i < vertexPoints.Count(); ++i) {
        const Int32 g = vertexPoints[i].group;
        if (g >= 0 && size_t(g) < groups) points[size_t(g)].push_back(i);
    }
    for (Int32 i = 0; i < constraints.Count(); ++i) {
        const Int32 g = constraints[i].group;
        if (g >= 0 && size_t(g) < groups) segments[size_t(g)].push_back(i);
    }
    GS::Array<API_Guid> created;
    for (size_t g = 0; g < groups; ++g) {
        if (points[g].empty()) continue;
        created.Clear();
        gCreatedGuids = &created;
        bool success = true;
        for (Int32 i : points[g]) {
            const DXFFilePoint& point = vertexPoints[i];
            if (!(success =
                      CreatePointElement(point, HostLayerOf(*this, point.layerIndex), hotspot)))
                break;
        }
        for (size_t k = 0; success && k < segments[g].size(); ++k) {
            const DXFFileConstraint& segment = constraints[segments[g][k]];
            success = CreateLineElement(segment, HostLayerOf(*this, segment.layerIndex), line);
        }
        gCreatedGuids = nullptr;
        if (!success) return false;
        if (g > 0 && !created.IsEmpty() && HostElementTool(created, APITool_Group) != NoError)
            return false;
    }
    return true;
}

bool CreateDxfElements(DXFFileCls& reader)
{
    API_Element hotspot;
    std::memset(&hotspot, 0, sizeof hotspot);
    hotspot.header.type = API_HotspotID;
    API_Element line;
    std::memset(&line, 0, sizeof line);
    line.header.type = API_LineID;
    if (HostGetElementDefaults(&hotspot, nullptr) != NoError ||
        HostGetElementDefaults(&line, nullptr) != NoError)
        return false;
    hotspot.header.guid = API_Guid{};
    line.header.guid = API_Guid{};
    const Int16 story = Int16(GetCurrentStoryIndex());
    hotspot.header.story = story;
    line.header.story = story;
    hotspot.hotspot.pen = reader.pointSettings.pen;
    hotspot.header.layer = reader.pointSettings.layer;
    hotspot.hotspot.height = 0.0;
    line.line.pen = reader.constraintPen;
    line.line.lineType = reader.constraintLineType;

    bool switchedSuspension = false;
    if (reader.groupEntities) {
        bool suspended = false;
        if (HostEnvironment(APIEnv_IsSuspendGroupOn, &suspended) != NoError) suspended = false;
        if (!suspended) {
            if (HostElementTool(GS::Array<API_Guid>(), APITool_SuspendGroups) != NoError)
                return false;
            switchedSuspension = true;
        }
    }

    const Int32 firstNumber = reader.pointSettings.counter;
    const UInt64 total = UInt64(reader.surveyPoints.Count()) + UInt64(reader.vertexPoints.Count()) +
                         UInt64(reader.constraints.Count());
    gOwnElementCreation = true;
    gCreatedCount = 0;
    bool success = true;
    const GS::UniString undoName =
        LoadLocalizedString(UInt16(TQ_StrUndoNames + gLanguageIndex), kUndoExternalCommand)
            .ToUniString();
    HostUndoableCommand(undoName, [&]() -> GSErrCode {
        Progress progress(total);
        UInt64 done = 0;
        for (Int32 i = 0; success && i < reader.surveyPoints.Count(); ++i) {
            progress.At(++done);
            const DXFFilePoint& point = reader.surveyPoints[i];
            if (point.group != 0) continue;
            success =
                reader.CreatePointElement(point, HostLayerOf(reader, point.layerIndex), hotspot);
        }
        if (success && reader.groupEntities) {
            success = reader.CreateGroupedElements(hotspot, line);
        } else if (success) {
            for (Int32 i = 0; success && i < reader.vertexPoints.Count(); ++i) {
                progress.At(++done);
                const DXFFilePoint& point = reader.vertexPoints[i];
                success = reader.CreatePointElement(point, HostLayerOf(reader, point.layerIndex),
                                                    hotspot);
            }
            for (Int32 i = 0; success && i < reader.constraints.Count(); ++i) {
                progress.At(++done);
                const DXFFileConstraint& segment = reader.constraints[i];
                success = reader.CreateLineElement(segment, HostLayerOf(reader, segment.layerIndex),
                                                   line);
            }
        }
        // A half-made import is undone as a whole.
        return success ? NoError : kErrNotDone;
    });
    if (!success) {
        gCreatedCount = 0;
        reader.pointSettings.counter = firstNumber;
    }
    if (gCreatedCount == 0) gOwnElementCreation = false;

    if (switchedSuspension) HostElementTool(GS::Array<API_Guid>(), APITool_SuspendGroups);
    if (gAppData != nullptr) {
        PointSettings& settings = gAppData->pointSettings;
        settings.pen = reader.pointSettings.pen;
        if (settings.name.Compare(reader.pointSettings.name) != 0)
            settings.name = reader.pointSettings.name;
        settings.counter = reader.pointSettings.counter;
        gAppData->constraintSettings.pen = reader.constraintPen;
        gAppData->constraintSettings.lineType = reader.constraintLineType;
    }
    HostAutomate(APIDo_Zoom);
    return success;
}
