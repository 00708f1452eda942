// The shapefile and dBASE table readers on a large shapefile, for comparison
// with other readers of the same files:
//   lv_bench_shapefile BASENAME [ROUNDS]    (BASENAME without ".shp")
// Each round reads the table and the main file through the host's files, as
// the imports do. Prints RESULT lines (tab separated: peer, phase, input,
// median and fastest seconds, rounds, items, bytes, check) for "dbf", "shp"
// and "read" (both), and the peak memory.
//
// Run from a Release build:
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DLV_BUILD_BENCH=ON
//   cmake --build build-bench --target lv_bench_shapefile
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

#include "FileSystem.h"
#include "HostSim.h"
#include "PeerResults.h"
#include "import/shapefile/DbaseReader.h"
#include "import/shapefile/ShapefileReader.h"

namespace {

using bench::Clock;
using bench::Phase;
using bench::Report;
using bench::Seconds;

template <typename Poly>
void AddPolys(const TQ_List<Poly>& list, long long& vertices, double& sumZ)
{
    for (Int32 i = 0; i < list.Count(); ++i) {
        vertices += list[i].points.Count();
        if constexpr (requires { list[i].zValues; })
            for (Int32 k = 0; k < list[i].zValues.Count(); ++k) sumZ += list[i].zValues[k];
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (!bench::HasArguments(argc, argv, 1, "BASENAME [ROUNDS]")) return 2;
    const std::string base = argv[1];
    const int rounds = bench::Rounds(argc, argv, 2, 1);
    const std::string input = std::filesystem::path(base).filename().string() + ".shp";

    auto host = std::make_unique<sim::HostSim>();
    SetImportedFuncAddrs(&host->Table());
    if (!bench::MapIntoHost(*host, base + ".shp", "C:\\Bench\\input.shp") ||
        !bench::MapIntoHost(*host, base + ".dbf", "C:\\Bench\\input.dbf"))
        return 1;
    const TQ_String hostPath("C:\\Bench\\input.shp");
    std::error_code error;
    const size_t shpBytes = size_t(std::filesystem::file_size(base + ".shp", error));
    const size_t dbfBytes = size_t(std::filesystem::file_size(base + ".dbf", error));

    Phase dbf, shp, both;
    for (int round = 0; round < rounds; ++round) {
        TQ_List<DBFFieldData> fields;
        DbfTable table;
        DbfReadInfo info;
        const Clock::time_point start = Clock::now();
        if (!ReadDbfFile(hostPath, fields, table, &info)) return 1;
        dbf.times.push_back(Seconds(start));
        const Clock::time_point shpStart = Clock::now();
        ShpFileData data;
        data.path = hostPath;
        if (!data.Read()) return 1;
        shp.times.push_back(Seconds(shpStart));
        both.times.push_back(Seconds(start));

        Int32 elev = -1;
        for (Int32 f = 0; f < fields.Count(); ++f)
            if (fields[f].name.Compare(TQ_String("ELEV")) == 0) elev = f;
        double sumElev = 0.0;
        for (Int32 r = 0; r < info.rows && elev >= 0; ++r)
            sumElev += std::strtod(DbfCellText(fields, table, r, elev), nullptr);
        long long vertices = 0;
        double sumZ = 0.0;
        AddPolys(data.polyLineList, vertices, sumZ);
        AddPolys(data.polygonList, vertices, sumZ);
        AddPolys(data.polyLineZList, vertices, sumZ);
        AddPolys(data.polygonZList, vertices, sumZ);
        AddPolys(data.polyLineMList, vertices, sumZ);
        AddPolys(data.polygonMList, vertices, sumZ);
        char check[160];
        std::snprintf(check, sizeof check, "rows=%d,elevsum=%.3f", info.rows, sumElev);
        dbf.items = info.rows;
        dbf.check = check;
        std::snprintf(check, sizeof check, "records=%d,zsum=%.3f,skipped=%d", data.recordCount,
                      sumZ, data.skippedShapes);
        shp.items = vertices;
        shp.check = check;
        both.items = vertices;
        std::snprintf(check, sizeof check, "records=%d,zsum=%.3f,elevsum=%.3f", data.recordCount,
                      sumZ, sumElev);
        both.check = check;
    }
    Report("dbf", input, dbf, dbfBytes);
    Report("shp", input, shp, shpBytes);
    Report("read", input, both, shpBytes + dbfBytes);
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    std::printf("PEAK_RSS_MB\t%.1f\n", double(usage.ru_maxrss) / 1024.0);
    SetImportedFuncAddrs(nullptr);
    return 0;
}
