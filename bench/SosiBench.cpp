// The SOSI reader on a large file, for comparison with other readers of the
// same file:
//   lv_bench_sosi FILE [ROUNDS]
// Each round reads, decodes and parses the file through the host's files,
// then interprets every object type with the default filter distances.
// Prints RESULT lines for "parse", "interpret" and "read" (both), the first
// round's "read-first" (cold: see sosi-cold.sh for a fresh process beside the
// peer's), and the peak memory. Like the host program, it runs on huge
// pages and keeps what it frees, so the cold read pays what the import pays
// there (GLIBC_TUNABLES=glibc.malloc.hugetlb=0 keeps it on 4 KB pages).
//
// Run from a Release build:
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DLV_BUILD_BENCH=ON
//   cmake --build build-bench --target lv_bench_sosi
#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "FileSystem.h"
#include "HostSim.h"
#include "PeerResults.h"
#include "import/SurveyFileBase.h"
#include "import/sosi/SosiImport.h"

namespace {

// As the host program, which restarts itself on huge pages and keeps what it
// frees: here without a second start, the heap grows once, far enough for the
// read, and asks for huge pages, unless the caller set the allocator's pages.
void KeepHeapOnHugePages()
{
    const char* given = std::getenv("GLIBC_TUNABLES");
    if (given != nullptr && std::strstr(given, "glibc.malloc.hugetlb") != nullptr) {
        if (std::strstr(given, "glibc.malloc.hugetlb=1") == nullptr) return;
        mallopt(M_MMAP_MAX, 0);
        mallopt(M_TRIM_THRESHOLD, INT_MAX);
        return;
    }
    constexpr size_t kReserve = size_t(64) << 20;
    constexpr uintptr_t kHuge = uintptr_t(2) << 20;
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
    void* grown = std::malloc(kReserve);
    const uintptr_t from = (reinterpret_cast<uintptr_t>(grown) + kHuge - 1) & ~(kHuge - 1);
    const uintptr_t to = reinterpret_cast<uintptr_t>(sbrk(0)) & ~(kHuge - 1);
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
    std::free(grown);
}

}  // namespace

int main(int argc, char** argv)
{
    KeepHeapOnHugePages();
    using bench::Clock;
    using bench::Seconds;
    if (!bench::HasArguments(argc, argv, 1, "FILE [ROUNDS]")) return 2;
    const std::string path = argv[1];
    const int rounds = bench::Rounds(argc, argv, 2, 1);
    const std::string input = std::filesystem::path(path).filename().string();

    auto host = std::make_unique<sim::HostSim>();
    SetImportedFuncAddrs(&host->Table());
    if (!bench::MapIntoHost(*host, path, "C:\\Bench\\input.sos")) return 1;
    std::error_code error;
    const size_t bytes = size_t(std::filesystem::file_size(path, error));

    bench::Phase parse, interpret, both;
    for (int round = 0; round < rounds; ++round) {
        SOSIFileCls import;
        import.mode = SosiMode_Terrain;
        import.files.Resize(1, true);
        const Clock::time_point start = Clock::now();
        SurveyFileHolder* holder = OpenFileObject(TQ_String("C:\\Bench\\input.sos"));
        if (holder == nullptr || OpenFile(holder, 0) != 0) return 1;
        const Int32 result = ReadSosiFile(import, import.files[0], *AsByteSource(holder));
        ReleaseFileObject(holder);
        if (result != 0) return 1;
        parse.times.push_back(Seconds(start));
        const Clock::time_point interpretStart = Clock::now();
        for (Int32 i = 0; i < import.objectTypes.Count(); ++i) import.objectTypes[i].import = 1;
        InterpretSosiFile(import);
        interpret.times.push_back(Seconds(interpretStart));
        both.times.push_back(Seconds(start));

        long long coordinates = 0;
        double heights = 0.0;
        for (Int32 i = 0; i < import.objects.Count(); ++i) {
            const SOSIData& object = import.objects[i];
            coordinates += object.points.Count();
            if (object.kind == SosiKind_Kurve && object.points.Count() > 0)
                heights += object.points[0].z;
        }
        char check[160];
        std::snprintf(check, sizeof check, "groups=%d,lines=%d", import.files[0].groups.Count(),
                      import.files[0].LineCount());
        parse.items = import.files[0].LineCount();
        parse.check = check;
        std::snprintf(check, sizeof check, "objects=%d,coords=%lld,hsum=%.3f",
                      import.objects.Count(), coordinates, heights);
        interpret.items = coordinates;
        interpret.check = check;
        both.items = coordinates;
        both.check = check;
    }
    // The first round apart: it alone pays for the process's fresh memory.
    bench::Phase cold = both;
    cold.times.assign(1, both.times.front());
    bench::Report("read-first", input, cold, bytes);
    bench::Report("parse", input, parse, bytes);
    bench::Report("interpret", input, interpret, bytes);
    bench::Report("read", input, both, bytes);
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    std::printf("PEAK_RSS_MB\t%.1f\n", double(usage.ru_maxrss) / 1024.0);
    SetImportedFuncAddrs(nullptr);
    return 0;
}
