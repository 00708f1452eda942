// The survey-file readers on large inputs, for comparison with other readers
// of the same files. One mode per run, so a whole-process timer (hyperfine)
// can time each one:
//   lv_bench_surveyfile xyz FILE [ROUNDS]     read and parse a point file (x y z, blanks)
//   lv_bench_surveyfile asc FILE [ROUNDS]     read and parse an ESRI ASCII grid
//   lv_bench_surveyfile ascfilter FILE [ROUNDS]
//                                             the same, then the grid's points
//                                             through the duplicate filter
//   lv_bench_surveyfile grid FILE|N [ROUNDS]
//                                             the grid import's reading as the command
//                                             runs it: the pieces, the compact grid, the
//                                             duplicate filter (the options dialog's 1 m)
//                                             into points; N: an N x N grid of 1 m cells
//                                             written to the temporary folder first
//   lv_bench_surveyfile import FILE [ROUNDS] [journal]
//                                             the whole import into survey points;
//                                             the substitute's journal of host calls
//                                             (for tests only) is kept with "journal"
// Every mode prints RESULT lines (tab separated: peer, phase, input, median
// and fastest seconds, rounds, items, bytes, check) and the peak memory.
// "read" is the readers' own reading through the host's files: the pieces
// and the line assembly; "parse" the splitting and interpretation.
//
// Run from a Release build:
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DLV_BUILD_BENCH=ON
//   cmake --build build-bench --target lv_bench_surveyfile
// The grid's growth, one process a size so each peak is its own:
//   for n in 300 1000 3000; do build-bench/bench/lv_bench_surveyfile grid $n 3; done
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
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
#include "import/text/AscImport.h"
#include "import/text/TextPointImport.h"

namespace {

using bench::Clock;
using bench::Phase;
using bench::Report;
using bench::Seconds;

// The file as the readers meet it: through the host's file system, read in
// pieces and assembled into lines.
bool ReadThroughHost(sim::HostSim& host, const char* path, PointFileReader& reader)
{
    const char* const hostPath = "C:\\Bench\\input";
    if (!bench::MapIntoHost(host, path, hostPath)) return false;
    SurveyFileHolder* holder = OpenFileObject(TQ_String(hostPath));
    bool read = OpenFile(holder, 0) == TQ_FileOk;
    reader.file = AsByteSource(holder);
    read = read && GetFileSize(reader.file, reader.fileSize) == TQ_FileOk;
    reader.phaseCount = 5;
    read = read && ReadFileInChunks(reader);
    ReleaseFileObject(holder);
    reader.file = nullptr;
    if (read) SplitChunksIntoLines(reader);
    CloseReadingProgress(reader);
    return read;
}

const char* BaseName(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

template <typename Points>
double SumZ(const Points& buckets)
{
    double sum = 0.0;
    for (Int32 q = 0; q < buckets.Count(); ++q)
        for (Int32 i = 0; i < buckets[q].points.Count(); ++i)
            if (buckets[q].keep[i]) sum += buckets[q].points[i].z;
    return sum;
}

// An N x N grid of 1 m cells: a sloping, rippled site with a NODATA corner,
// written line by line so the bench holds none of it.
std::string WriteGrid(int n)
{
    const std::string path =
        (std::filesystem::temp_directory_path() / ("lv_bench_grid_" + std::to_string(n) + ".asc"))
            .string();
    if (std::filesystem::exists(path)) return path;
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) return std::string();
    std::fprintf(file,
                 "ncols %d\nnrows %d\nxllcorner 598000.0\nyllcorner 6642000.0\ncellsize 1.0\n"
                 "NODATA_value -9999\n",
                 n, n);
    for (int row = 0; row < n; ++row) {
        for (int column = 0; column < n; ++column) {
            if (row < n / 20 && column < n / 20)
                std::fputs("-9999", file);
            else
                std::fprintf(file, "%.3f",
                             120.0 + 0.01 * column + 0.02 * row + std::sin(column * 0.05) +
                                 std::cos(row * 0.03));
            std::fputc(column + 1 < n ? ' ' : '\n', file);
        }
    }
    std::fclose(file);
    return path;
}

long PeakKilobytes()
{
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void PointFileOptions(TextFileCls& reader)
{
    reader.layout = TextLayout_XYZ;
    reader.delimiterMode = TextDelimiter_Spaces;
    reader.minSpaces = 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (!bench::HasArguments(argc, argv, 2, "xyz|asc|ascfilter|grid|import FILE [ROUNDS]"))
        return 2;
    const std::string mode = argv[1];
    std::string generated;
    if (mode == "grid" && std::strspn(argv[2], "0123456789") == std::strlen(argv[2])) {
        generated = WriteGrid(std::atoi(argv[2]));
        if (generated.empty()) return 1;
    }
    const char* path = generated.empty() ? argv[2] : generated.c_str();
    const int rounds = bench::Rounds(argc, argv, 3, 1);
    const char* input = BaseName(path);
    const bool journal = argc > 4 && std::strcmp(argv[4], "journal") == 0;

    auto host = std::make_unique<sim::HostSim>();
    host->Log().Keep(journal);
    SetImportedFuncAddrs(&host->Table());

    Phase read, parse, filter, create;
    size_t bytesRead = 0;
    const long peakBefore = PeakKilobytes();
    for (int round = 0; round < rounds; ++round) {
        Clock::time_point start;
        if (mode == "xyz" || mode == "import") {
            TextFileCls reader;
            reader.filterDistance = 0.1;
            reader.pointSettings.layer = 1;
            reader.pointSettings.pen = 4;
            PointFileOptions(reader);
            start = Clock::now();
            if (!ReadThroughHost(*host, path, reader)) return 1;
            read.times.push_back(Seconds(start));
            bytesRead = size_t(reader.fileSize);
            start = Clock::now();
            if (!ReadTextLines(reader, reader.lines)) return 1;
            parse.times.push_back(Seconds(start));
            parse.items = reader.pointsRead;
            parse.check = "read=" + std::to_string(reader.pointsRead) +
                          " skipped=" + std::to_string(reader.rowsSkipped) +
                          " sumz=" + std::to_string(SumZ(reader.buckets));
            if (mode == "import") {
                reader.lines.Clear();
                start = Clock::now();
                FilterNearTextPoints(reader);
                filter.times.push_back(Seconds(start));
                filter.items = reader.pointsKept;
                filter.check = "kept=" + std::to_string(reader.pointsKept);
                start = Clock::now();
                const bool placed = PlaceTextHotspots(reader);
                create.times.push_back(Seconds(start));
                GS::Array<API_Guid> hotspots;
                HostGetElementList(API_HotspotID, &hotspots);
                create.items = Int64(hotspots.GetSize());
                create.check = std::string(placed ? "ok" : "failed") +
                               " created=" + std::to_string(hotspots.GetSize());
            }
        }
        if (mode == "import") {
            // A fresh project for the next round, once the reader is gone.
            SetImportedFuncAddrs(nullptr);
            host = std::make_unique<sim::HostSim>();
            host->Log().Keep(journal);
            SetImportedFuncAddrs(&host->Table());
        }
        if (mode == "xyz" || mode == "import") {
        } else if (mode == "asc" || mode == "ascfilter") {
            ASCFile::ASCFileCls reader;
            start = Clock::now();
            if (!ReadThroughHost(*host, path, reader)) return 1;
            read.times.push_back(Seconds(start));
            bytesRead = size_t(reader.fileSize);
            start = Clock::now();
            if (!ReadAscLines(reader, reader.lines)) return 1;
            parse.times.push_back(Seconds(start));
            parse.items = reader.pointsRead;
            parse.check = "read=" + std::to_string(reader.pointsRead) +
                          " skipped=" + std::to_string(reader.cellsSkipped) +
                          " beyond=" + std::to_string(reader.valuesBeyondGrid) +
                          " sumz=" + std::to_string(SumZ(reader.buckets));
            if (mode == "ascfilter") {
                reader.lines.Clear();
                start = Clock::now();
                FilterNearAscPoints(reader);
                filter.times.push_back(Seconds(start));
                filter.items = reader.pointsKept;
                filter.check = "kept=" + std::to_string(reader.pointsKept);
            }
        } else if (mode == "grid") {
            ASCFile::ASCFileCls reader;
            start = Clock::now();
            if (!ReadThroughHost(*host, path, reader)) return 1;
            read.times.push_back(Seconds(start));
            bytesRead = size_t(reader.fileSize);
            start = Clock::now();
            if (!ReadAscGridPoints(reader)) return 1;
            parse.times.push_back(Seconds(start));
            parse.items = reader.pointsRead;
            parse.check = "read=" + std::to_string(reader.pointsRead) +
                          " kept=" + std::to_string(reader.pointsKept) +
                          " skipped=" + std::to_string(reader.cellsSkipped) +
                          " missing=" + std::to_string(reader.cellsMissing);
        } else {
            std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
            return 2;
        }
    }
    Report("read", input, read, bytesRead);
    Report("parse", input, parse, bytesRead);
    if (!filter.times.empty()) Report("filter", input, filter, bytesRead);
    if (!create.times.empty()) Report("create", input, create, bytesRead);
    // For the grid, "parse" is the compact grid and the filter into points.
    std::printf("PEAK_RSS_MB\t%.1f\n", double(PeakKilobytes()) / 1024.0);
    std::printf("PEAK_BEFORE_READ_MB\t%.1f\n", double(peakBefore) / 1024.0);
    SetImportedFuncAddrs(nullptr);
    return 0;
}
