// The shapefile import as terrain on a large file, step by step: reading and
// converting, the vertex thinning of lines, the 3D thinning of positions,
// building the segments and removing crossing ones. The creation of the
// elements is left out: it is the host's work, one element at a time.
//   lv_bench_shapeterrain FILE.shp [MINDISTANCE] [ROUNDS]
// MINDISTANCE (default 25, the dialog's) also drives the 3D thinning; below
// 0.001 nothing is thinned and every vertex reaches the segments.
// Prints RESULT lines (tab separated: peer, phase, input, median and fastest
// seconds, rounds, items, bytes, check).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "HostSim.h"
#include "PeerResults.h"
#include "import/SurveyFileBase.h"
#include "import/shapefile/ShapeTerrain.h"
#include "import/shapefile/ShapefileImport.h"

namespace {

using bench::Clock;
using bench::Phase;
using bench::Report;
using bench::Seconds;

long long Vertices(const ShpShapeSet& data)
{
    long long count = 0;
    for (Int32 i = 0; i < data.entities.Count(); ++i)
        for (Int32 p = 0; p < data.entities[i].parts.Count(); ++p)
            count += data.entities[i].parts[p].points.Count();
    return count;
}

}  // namespace

int main(int argc, char** argv)
{
    if (!bench::HasArguments(argc, argv, 1, "FILE.shp [MINDISTANCE] [ROUNDS]")) return 2;
    const char* path = argv[1];
    const double minDistance = argc > 2 ? std::atof(argv[2]) : 25.0;
    const int rounds = bench::Rounds(argc, argv, 3, 3);
    const char* slash = std::strrchr(path, '/');
    const char* input = slash != nullptr ? slash + 1 : path;

    std::ifstream file(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    if (bytes.empty()) {
        std::fprintf(stderr, "cannot read %s\n", path);
        return 1;
    }

    auto host = std::make_unique<sim::HostSim>();
    host->Log().Keep(false);
    SetImportedFuncAddrs(&host->Table());

    Phase read, lines, space, link, cross;
    for (int round = 0; round < rounds; ++round) {
        ShpImportData data;
        auto start = Clock::now();
        SurveyBufferSource source(bytes.data(), bytes.size());
        if (data.shpFile.ReadFrom(source) != ShpReadResult::Ok) return 1;
        ConvertShapeRecords(data, true);
        read.times.push_back(Seconds(start));
        read.items = Vertices(data);
        read.check = "shapes=" + std::to_string(data.entities.Count());

        data.options.minDistance = minDistance;
        data.options.verticalThinning = true;
        data.options.withContours = true;
        start = Clock::now();
        FilterNearVertices(data);
        RemoveNearPoints(data);
        lines.times.push_back(Seconds(start));
        lines.items = read.items;
        lines.check = "kept=" + std::to_string(Vertices(data));

        CollectShapeMeshCoords(data);
        const Int32 positions = data.meshCoords.Count();
        start = Clock::now();
        ThinShapeMeshCoords(data);
        space.times.push_back(Seconds(start));
        space.items = positions;
        space.check = "kept=" + std::to_string(data.meshCoords.Count());

        ShiftAndClipMeshCoords(data);
        start = Clock::now();
        LinkShapeSegments(data);
        link.times.push_back(Seconds(start));
        link.items = data.meshCoords.Count();
        link.check = "segments=" + std::to_string(data.constraintCount);

        const Int32 segments = data.constraintCount;
        start = Clock::now();
        RemoveCrossingSegments(data);
        cross.times.push_back(Seconds(start));
        cross.items = segments;
        cross.check = "kept=" + std::to_string(data.constraintCount);
    }
    Report("read+convert", input, read, bytes.size());
    Report("thin.lines", input, lines, bytes.size());
    Report("thin.3d", input, space, bytes.size());
    Report("segments", input, link, bytes.size());
    Report("crossings", input, cross, bytes.size());
    SetImportedFuncAddrs(nullptr);
    return 0;
}
