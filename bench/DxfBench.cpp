// The DXF reader on a large drawing, for comparison with other readers of the
// same file. One mode per run, so a whole-process timer can time each:
//   lv_bench_dxf read FILE [ROUNDS]     the file through the host's files, both
//                                       passes (layers, entities), every layer
//   lv_bench_dxf import FILE [ROUNDS]   the same with constraint lines, then the
//                                       creation of the points and lines
// Prints RESULT lines (tab separated: peer, phase, input, median and fastest
// seconds, rounds, items, bytes, check) and the peak memory.
//
// Run from a Release build:
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DLV_BUILD_BENCH=ON
//   cmake --build build-bench --target lv_bench_dxf
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "APIElements.h"
#include "APIOperations.h"
#include "FileSystem.h"
#include "GSArray.h"
#include "HostSim.h"
#include "PeerResults.h"
#include "import/dxf/DxfImport.h"

namespace {

using bench::Clock;
using bench::Phase;
using bench::Report;
using bench::Seconds;

// Seconds of the reading's steps: the file, the layers pass, the entities.
double gLoad = 0, gLayers = 0, gEntities = 0;

// ReadDxfFile's reading without its dialogs: every layer chosen.
bool Read(DXFFileCls& reader, bool constraints)
{
    Clock::time_point start = Clock::now();
    SurveyFileHolder* holder = OpenFileObject(reader.path);
    reader.file = AsByteSource(holder);
    const bool loaded = holder != nullptr && OpenFile(holder, 0) == 0 && reader.LoadBytes();
    ReleaseFileObject(holder);
    reader.file = nullptr;
    gLoad += Seconds(start);
    start = Clock::now();
    if (!loaded || !reader.FindSection("ENTITIES")) return false;
    reader.CollectLayers();
    gLayers += Seconds(start);
    for (Int32 i = 0; i < reader.layers.Count(); ++i) {
        reader.layers[i].selected = true;
        reader.layers[i].makeConstraints = constraints;
    }
    if (!reader.CreateHostLayers()) return false;
    start = Clock::now();
    if (!reader.FindSection("ENTITIES")) return false;
    reader.ReadEntities();
    reader.DropPointsOnVertices();
    gEntities += Seconds(start);
    return true;
}

const char* BaseName(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

}  // namespace

int main(int argc, char** argv)
{
    if (!bench::HasArguments(argc, argv, 2, "read|import FILE [ROUNDS]")) return 2;
    const std::string mode = argv[1];
    if (mode != "read" && mode != "import") {
        std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
        return 2;
    }
    const char* path = argv[2];
    const int rounds = bench::Rounds(argc, argv, 3, 1);
    const char* input = BaseName(path);
    const char* const hostPath = "C:\\Bench\\input.dxf";
    const bool import = mode == "import";

    Phase read, create;
    size_t bytes = 0;
    for (int round = 0; round < rounds; ++round) {
        auto host = std::make_unique<sim::HostSim>();
        host->Log().Keep(false);
        SetImportedFuncAddrs(&host->Table());
        if (!bench::MapIntoHost(*host, path, hostPath)) {
            std::fprintf(stderr, "cannot map %s\n", path);
            return 1;
        }
        {
            DXFFileCls reader;
            reader.path = TQ_String(hostPath);
            reader.pointSettings.layer = 1;
            Clock::time_point start = Clock::now();
            if (!Read(reader, import)) return 1;
            read.times.push_back(Seconds(start));
            bytes = size_t(reader.fileSize);
            Int32 survey = 0;
            for (Int32 i = 0; i < reader.surveyPoints.Count(); ++i)
                survey += reader.surveyPoints[i].group == 0 ? 1 : 0;
            read.items = reader.pointsRead;
            read.check = "read=" + std::to_string(reader.pointsRead) +
                         " kept=" + std::to_string(reader.pointsKept) +
                         " survey=" + std::to_string(survey) +
                         " vertices=" + std::to_string(reader.vertexPoints.Count()) +
                         " lines=" + std::to_string(reader.constraints.Count()) +
                         " layers=" + std::to_string(reader.layers.Count());
            if (import) {
                start = Clock::now();
                const bool made = CreateDxfElements(reader);
                create.times.push_back(Seconds(start));
                GS::Array<API_Guid> hotspots, lines;
                HostGetElementList(API_HotspotID, &hotspots);
                HostGetElementList(API_LineID, &lines);
                create.items = Int64(hotspots.GetSize() + lines.GetSize());
                create.check = std::string(made ? "ok" : "failed") +
                               " hotspots=" + std::to_string(hotspots.GetSize()) +
                               " lines=" + std::to_string(lines.GetSize());
            }
        }
        SetImportedFuncAddrs(nullptr);
    }
    Report("read", input, read, bytes);
    if (!create.times.empty()) Report("create", input, create, bytes);
    std::printf("STEPS\tload %.3f s, layers %.3f s, entities %.3f s (sums over the rounds)\n",
                gLoad, gLayers, gEntities);
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    std::printf("PEAK_RSS_MB\t%.1f\n", double(usage.ru_maxrss) / 1024.0);
    return 0;
}
