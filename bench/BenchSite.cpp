/*
 * Builds the input for the timing runs: library parts copied from disk into the simulated host, a
 * repeatable synthetic terrain, and polylines and fills drawn through the host's own creation
 * calls. Terrain heights come from one formula, so the outline corners and the scattered points
 * lie on the same surface. Parts have to be stored before their folder is loaded, and a dialog's
 * answer has to be queued before the call that opens it. The remaining helpers read the command
 * line and reduce the round times to one figure.
 */
#include "BenchSite.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "APIOperations.h"
#include "FileSystem.h"
#include "MeshFixture.h"
#include "SimInterface.h"
#include "SimLibraries.h"
#include "params/ElementTag.h"
#include "terrain/ElementOutline.h"

namespace bench {

namespace {

// Copies the items into a handle from the host's allocator, because element memos hold handles
// that the host's dispose call frees. An empty vector gives a zero-size handle and skips the copy.
template <typename T>
T** HandleOf(const std::vector<T>& items)
{
    GSHandle handle = BMAllocateHandle(GSSize(items.size() * sizeof(T)), 0, 0);
    if (!items.empty()) std::memcpy(*handle, items.data(), items.size() * sizeof(T));
    return reinterpret_cast<T**>(handle);
}

const char* const kLibFolder = "C:\\Lib";

bool PutFile(sim::HostSim& host, const std::filesystem::path& file, const std::string& name)
{
    // Binary mode keeps the part's bytes free of newline translation.
    std::ifstream part(file, std::ios::binary);
    std::stringstream bytes;
    bytes << part.rdbuf();
    const std::string path = std::string(kLibFolder) + "\\" + name;
    if (host.Files().PutFile(GS::UniString(path.c_str()), bytes.str())) return true;
    std::fprintf(stderr, "cannot store %s\n", path.c_str());
    return false;
}

}  // namespace

double Ground(double x, double y)
{
    // The waves stay within 20 of the base and the slope adds 30 across the 3000 side, so heights
    // on the site lie between 80 and 150.
    return 100.0 + 20.0 * std::sin(x / 150.0) * std::cos(y / 170.0) + 0.01 * x;
}

API_Element Terrain(int n)
{
    // Seeding with the size gives the same points on each run of that size, so timings can be
    // compared.
    std::mt19937 random{static_cast<unsigned>(n)};
    std::uniform_real_distribution<double> along(1.0, kSide - 1.0);
    MeshShape shape;
    shape.contours.push_back(Square(0, 0, kSide, kSide));
    for (API_Coord3D& corner : shape.contours[0]) corner.z = Ground(corner.x, corner.y);
    // A negative n would become a huge size_t here; clamped to 0, it reserves nothing and the loop
    // adds no points.
    shape.levelLines.reserve(size_t(std::max(n, 0)));
    for (int i = 0; i < n; ++i) {
        const double x = along(random), y = along(random);
        shape.levelLines.push_back({{x, y, Ground(x, y)}});
    }
    API_Element mesh = CreateMesh(shape);
    // The tag is filled after creation because it records the guid and stamp of the finished mesh.
    ElementTag tag;
    tag.meshGuid = mesh.header.guid;
    tag.meshStamp = mesh.header.stamp;
    tag.Write(TagKind::TerrainMesh, mesh);
    return mesh;
}

API_Element Polyline(const std::vector<API_Coord>& points)
{
    // Vertices count from 1, so entry 0 is a placeholder: two points give three coords and contour
    // ends {0, 2}.
    std::vector<API_Coord> coords{{0, 0}};
    coords.insert(coords.end(), points.begin(), points.end());
    API_Element line;
    std::memset(&line, 0, sizeof line);
    line.header.type = API_PolyLineID;
    line.header.layer = 1;
    line.polyLine.poly = {Int32(points.size()), 1, 0};
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    memo.coords = HandleOf(coords);
    memo.contourEnds = HandleOf(std::vector<Int32>{0, Int32(points.size())});
    memo.arcs = HandleOf(std::vector<API_PolyArc>{});
    HostCreateElement(&line, &memo);
    HostDisposeElementMemo(&memo);
    return line;
}

API_Element ZigZag(double shift)
{
    std::vector<API_Coord> points;
    // Eleven vertices make the ten legs, with x running from 300 to 2700 and y alternating between
    // 1200 and 1350 plus the shift.
    for (int i = 0; i <= 10; ++i)
        points.push_back({300.0 + 240.0 * i, 1200.0 + shift + (i % 2 == 0 ? 0.0 : 150.0)});
    return Polyline(points);
}

bool RectangleFill(double x0, double y0, double x1, double y1, API_Element& fill)
{
    // The first corner is repeated at the end to close the ring, giving five coordinates.
    const std::vector<API_Coord> corners{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
    TQ_List<API_Coord> points;
    points.Append(corners.data(), Int32(corners.size()));
    FillAttributes attributes{};
    attributes.layer = 1;
    std::memset(&fill, 0, sizeof fill);
    return CreateFillFromCoords(points, attributes, fill) == 1;
}

bool PutParts(sim::HostSim& host, std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        const std::string file = std::string(name) + ".gsm";
        if (!PutFile(host, std::filesystem::path(LV_LIBRARY_DIR) / file, file)) return false;
    }
    return true;
}

bool LoadParts(sim::HostSim& host, std::initializer_list<const char*> names)
{
    if (!PutParts(host, names)) return false;
    host.Libs().SetLoaded({kLibFolder});
    return true;
}

bool LoadWholeLibrary(sim::HostSim& host)
{
    for (const auto& entry : std::filesystem::directory_iterator(LV_LIBRARY_DIR)) {
        // The comparison is exact, so an extension in capitals is skipped.
        if (entry.path().extension() != ".gsm") continue;
        if (!PutFile(host, entry.path(), entry.path().filename().string())) return false;
    }
    host.Libs().SetLoaded({kLibFolder});
    return true;
}

void ConfirmDialog(sim::HostSim& host, Int32 dialogId)
{
    host.UI().ExpectDialog(dialogId, [](sim::DialogDriver& d) { d.Click(1); });
}

API_Element NewestObject()
{
    GS::Array<API_Guid> guids;
    HostGetElementList(API_ObjectID, &guids);
    API_Element object;
    std::memset(&object, 0, sizeof object);
    if (guids.IsEmpty()) return object;
    // Taking the last guid relies on the host listing elements in creation order.
    object.header.guid = guids[guids.GetSize() - 1];
    HostGetElement(&object);
    return object;
}

std::vector<int> Sizes(int argc, char** argv, int* rounds, const std::vector<int>& defaults)
{
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) {
        // Text that is not a number reads as 0 and is ignored. With rounds given, "10000 5" yields
        // one size and 5 rounds; without it, the 5 is dropped.
        const int value = std::atoi(argv[i]);
        if (value >= 1000)
            sizes.push_back(value);
        else if (value > 0 && rounds != nullptr)
            *rounds = value;
    }
    if (sizes.empty()) sizes = defaults;
    return sizes;
}

double LaterMedian(std::vector<double> times)
{
    if (times.empty()) return 0.0;
    if (times.size() == 1) return times.front();
    // Sorting starts at the second entry so the first round stays out of the median: {9, 4, 2, 3}
    // becomes {9, 2, 3, 4} and index 2 gives 3. With an even number of later rounds, the upper
    // middle one is taken.
    std::sort(times.begin() + 1, times.end());
    return times[1 + (times.size() - 1) / 2];
}

}  // namespace bench
