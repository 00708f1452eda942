// The survey job of samples/survey.scenario as the user runs it, whole: the
// host program plays the scenario on the first 10,000, 100,000 and 1,000,000
// points of the shared performance inputs (pts_1m.xyz), with the outline's
// corridor drawn round the site and the three readouts on the file's first
// points. Each step's time, its user and system processor time and the
// process's peak memory come from the host's own --times lines; the job
// runs three times with the plan and three times without, and each figure
// is the best of the three. CGAL's constrained Delaunay insert of the
// same points runs in the same program as the terrain step's yardstick,
// and, when the shared peers are built, the peer program's first insert in
// a fresh process, as the job's own step is; the text import alone (the
// whole process) runs beside `ogr2ogr -f Memory` when it is installed. A
// table of the steps, their growth and the terrain's ratio to CGAL follows
// the benchmark's own output.
//
// On a virtual machine, memory the system has not handed out for a while
// costs far more to touch first than memory just given back: the job, which
// needs more than the peer, would otherwise meet colder memory than the peer
// that runs after it. Each warm process, and each of CGAL's runs here,
// starts right after the same gigabyte of huge pages has been touched and
// handed back. A user's process starts cold: the job with the plan and the
// peer program also run cold, each after a pause (LV_COLD_PAUSE seconds,
// default 5) in which the system takes freed memory back, with no warm-up.
//
// A drag through the host program: the perf kit's contours.sos cut to its
// first 100,000 coordinates imported as a terrain survey (a survey point a
// vertex, a constraint line an edge), then one survey point dragged again
// and again; the first drag, the median of the later ones and the slowest
// of them (one that deletes a line its move made cross another), warm and
// cold, beside the SOSI import's own time.
//
// The SOSI imports through the host program at 10,000, 100,000 and
// 1,000,000 coordinates of contours.sos (laid again east of itself past its
// own count): the terrain survey against the text import of the same points
// in turns, and the "SOSI OBJECT" import of the same file after the survey,
// with their growth, warm and cold.
//
// Inputs: LV_PERF_DATA (default /tmp/lvperf/data); the peer program
// LV_PERF_CGAL_CDT (default /tmp/lvperf/bin/cgal_cdt, which the shared
// peers' script builds). Run from a Release build, pinned to one idle core:
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DLV_BUILD_BENCH=ON
//   cmake --build build-bench --target lv_bench_surveyjob
//   taskset -c 7 build-bench/bench/lv_bench_surveyjob
#include <benchmark/benchmark.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>
#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string DataDir()
{
    const char* dir = std::getenv("LV_PERF_DATA");
    return dir != nullptr ? dir : "/tmp/lvperf/data";
}

std::string PointsFile(int n)
{
    return DataDir() + (n <= 10000    ? "/pts_10k.xyz"
                        : n <= 100000 ? "/pts_100k.xyz"
                                      : "/pts_1m.xyz");
}

// A gigabyte of huge pages touched and handed back, so that the process or
// run after it meets memory as warm as every other's.
void WarmFreshMemory()
{
    constexpr size_t kSize = size_t(1) << 30;
    void* block = mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) return;
    madvise(block, kSize, MADV_HUGEPAGE);
    auto* bytes = static_cast<volatile char*>(block);
    for (size_t at = 0; at < kSize; at += 4096) bytes[at] = 1;
    munmap(block, kSize);
}

// The steps as the table shows them, each with the scenario lines it sums.
const std::vector<std::pair<std::string, std::string>> kSteps = {
    {"import", "click input-palette txt-file-import"},
    {"outline", "click input-palette outline"},
    {"terrain", "click input-palette terrain"},
    {"contour lines", "click input-palette contour-lines"},
    {"readouts (3)", "click main-palette show-coordinates"},
    {"export", "click input-palette txt-file-export"},
    {"plan", "plan "},
    {"report", "report"},
};

struct JobResult {
    std::map<std::string, double> seconds;
    // The step's user and system processor time: on a machine whose fresh
    // memory is slow, the system time is mostly the clearing of new pages.
    std::map<std::string, double> user, system;
    std::vector<double> readouts;  // each click's time, in order
    double whole = 0;              // the process, start to exit
    double peakMB = 0;             // the process's peak resident memory
    double peakBeforePlanMB = 0;
};

// samples/survey.scenario with the site's corners for the outline and the
// file's first three points for the readouts; data/data.txt beside it is
// the point file. Without the plan, its line is left out. With clicks, the
// job ends after the contour lines with that many readouts on the three
// points in turn.
std::string Scenario(bool plan, bool importOnly = false, int clicks = 0)
{
    std::ifstream in(LV_SURVEY_SCENARIO);
    std::ostringstream out;
    std::string line;
    const char* readouts[] = {"point 598975.495 6642688.722", "point 600066.792 6642559.853",
                              "point 600557.839 6644473.909"};
    int readout = 0;
    while (std::getline(in, line)) {
        if (line.rfind("point 440750 3750150", 0) == 0)
            line = "point 598000 6642000";
        else if (line.rfind("polygon ", 0) == 0)
            line = "polygon 598000 6645000 601000 6645000 601000 6642000 598000 6642000";
        else if (line.rfind("point ", 0) == 0 && readout < 3)
            line = readouts[readout++];
        else if (!plan && line.rfind("plan ", 0) == 0)
            continue;
        out << line << "\n";
        if (importOnly && line.rfind("click input-palette txt-file-import", 0) == 0) {
            out << "release\n";
            break;
        }
        if (clicks > 0 && line.rfind("click input-palette contour-lines", 0) == 0) {
            for (int click = 0; click < clicks; ++click)
                out << readouts[click % 3] << "\nclick main-palette show-coordinates\n";
            out << "release\n";
            break;
        }
    }
    return out.str();
}

struct Process {
    std::string output;  // what it wrote to its standard output
    double seconds = 0;  // start to exit
    double peakMB = 0;   // its peak resident memory
    bool ok = false;     // it exited with 0
};

// Seconds of the pause before a cold process.
unsigned ColdPause()
{
    const char* given = std::getenv("LV_COLD_PAUSE");
    return given != nullptr ? unsigned(std::strtoul(given, nullptr, 10)) : 5u;
}

// Runs a program in a fresh process, after the memory's warm-up or, cold,
// after the pause.
Process Run(const std::vector<const char*>& arguments, bool cold = false)
{
    if (cold)
        sleep(ColdPause());
    else
        WarmFreshMemory();
    std::vector<char*> argv;
    for (const char* argument : arguments) argv.push_back(const_cast<char*>(argument));
    argv.push_back(nullptr);
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) std::abort();
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(pipeEnds[1]);
    Process process;
    char buffer[65536];
    for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        process.output.append(buffer, size_t(got));
    close(pipeEnds[0]);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    process.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    process.peakMB = double(usage.ru_maxrss) / 1024.0;
    process.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return process;
}

// Plays the job on the first n points in a fresh process.
JobResult PlayJob(int n, bool plan, bool importOnly = false, int clicks = 0, bool cold = false)
{
    const fs::path folder =
        fs::temp_directory_path() / ("lv-surveyjob-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "data");
    fs::create_directories(folder / "out");
    // The generated files hold exactly 10k, 100k and 1M points.
    fs::create_symlink(PointsFile(n), folder / "data" / "data.txt");
    const std::string scenario = Scenario(plan, importOnly, clicks);
    std::ofstream(folder / "job.scenario") << scenario;
    std::vector<std::string> lines;
    {
        std::istringstream text(scenario);
        std::string line;
        while (std::getline(text, line)) lines.push_back(line);
    }

    const std::string out = (folder / "out").string();
    const std::string job = (folder / "job.scenario").string();
    const Process process =
        Run({LV_HOST_PROGRAM, "--module", LV_MODULE, "--out", out.c_str(), "--times", job.c_str()},
            cold);
    const std::string& output = process.output;
    JobResult result;
    result.whole = process.seconds;
    result.peakMB = process.peakMB;
    if (!process.ok) {
        std::fprintf(stderr, "the job at %d points failed:\n%s\n", n, output.c_str());
        std::abort();
    }
    // "  time line N: S s, peak M MB, user U s, system Y s"; the peak the
    // job prints is its own memory map's, without this process's warm-up.
    std::istringstream text(output);
    std::string line;
    bool peakPrinted = false;
    while (std::getline(text, line)) {
        int number = 0;
        double seconds = 0, peak = 0, user = 0, system = 0;
        if (std::sscanf(line.c_str(),
                        "  time line %d: %lf s, peak %lf MB, user %lf s, system %lf s", &number,
                        &seconds, &peak, &user, &system) != 5 ||
            number < 1 || size_t(number) > lines.size())
            continue;
        result.peakMB = peakPrinted ? std::max(result.peakMB, peak) : peak;
        peakPrinted = true;
        const std::string& played = lines[size_t(number) - 1];
        for (const auto& [step, prefix] : kSteps)
            if (played.rfind(prefix, 0) == 0) {
                result.seconds[step] += seconds;
                result.user[step] += user;
                result.system[step] += system;
            }
        if (played.rfind("click main-palette show-coordinates", 0) == 0)
            result.readouts.push_back(seconds);
        if (played.rfind("click input-palette txt-file-export", 0) == 0)
            result.peakBeforePlanMB = peak;
    }
    fs::remove_all(folder);
    return result;
}

// A job's figures by whether it ran cold, with the plan, and its points.
using JobKey = std::tuple<bool, bool, int>;
std::map<JobKey, JobResult> gJobs;
std::map<int, double> gCgal;

// Each figure is the best of the runs, as CGAL's below: a step's time
// varies with the state the machine's memory is in.
void KeepBest(JobResult* best, const JobResult& run, bool first)
{
    const auto keep = [first](std::map<std::string, double>* into,
                              const std::map<std::string, double>& from) {
        for (const auto& [step, value] : from)
            (*into)[step] = first || !into->count(step) ? value : std::min((*into)[step], value);
    };
    keep(&best->seconds, run.seconds);
    keep(&best->user, run.user);
    keep(&best->system, run.system);
    best->whole = first ? run.whole : std::min(best->whole, run.whole);
    best->peakMB = first ? run.peakMB : std::min(best->peakMB, run.peakMB);
    best->peakBeforePlanMB =
        first ? run.peakBeforePlanMB : std::min(best->peakBeforePlanMB, run.peakBeforePlanMB);
    if (first) best->readouts = run.readouts;
}

void BM_SurveyJob(benchmark::State& state)
{
    const int n = int(state.range(0));
    const bool plan = state.range(1) != 0;
    const bool cold = state.range(2) != 0;
    JobResult result;
    bool first = true;
    for (auto _ : state) {
        const JobResult run = PlayJob(n, plan, false, 0, cold);
        state.SetIterationTime(run.whole);
        KeepBest(&result, run, first);
        first = false;
    }
    for (const auto& [step, seconds] : result.seconds) state.counters[step] = seconds;
    state.counters["peak_MB"] = result.peakMB;
    gJobs[{cold, plan, n}] = result;
}
// Warm with the plan and without it; cold with the plan, as a user plays it.
BENCHMARK(BM_SurveyJob)
    ->ArgsProduct({{10000, 100000, 1000000}, {1}, {0, 1}})
    ->ArgsProduct({{10000, 100000, 1000000}, {0}, {0}})
    ->ArgNames({"points", "plan", "cold"})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// 10,000, 100,000 and 1,000,000 points, three runs each, each run's time
// the one the benchmark sets.
void ThreeSizesThreeTimes(benchmark::internal::Benchmark* b)
{
    b->Arg(10000)->Arg(100000)->Arg(1000000)->Iterations(3)->UseManualTime()->Unit(
        benchmark::kMillisecond);
}

// The text import alone, the whole process from start to exit, as the peer
// below is timed.
void BM_TextImportProcess(benchmark::State& state)
{
    for (auto _ : state) state.SetIterationTime(PlayJob(int(state.range(0)), false, true).whole);
}
BENCHMARK(BM_TextImportProcess)->Apply(ThreeSizesThreeTimes);

// The peer: GDAL's CSV driver reading the same points into memory, when
// ogr2ogr is installed.
void BM_Ogr2ogrMemory(benchmark::State& state)
{
    if (std::system("command -v ogr2ogr >/dev/null 2>&1") != 0) {
        state.SkipWithError("ogr2ogr is not installed");
        return;
    }
    const std::string command =
        "ogr2ogr -f Memory /vsimem/out -oo HEADERS=NO -oo X_POSSIBLE_NAMES=field_1 "
        "-oo Y_POSSIBLE_NAMES=field_2 -oo Z_POSSIBLE_NAMES=field_3 CSV:" +
        PointsFile(int(state.range(0)));
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("ogr2ogr failed");
            return;
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK(BM_Ogr2ogrMemory)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A long run of readouts in the project of a million survey points: each
// click's time, the first clicks against the last.
std::vector<double> gReadouts;

void BM_ReadoutRun(benchmark::State& state)
{
    for (auto _ : state) {
        const JobResult result = PlayJob(int(state.range(0)), false, false, int(state.range(1)));
        gReadouts = result.readouts;
        double sum = 0;
        for (const double seconds : gReadouts) sum += seconds;
        state.SetIterationTime(sum);
    }
}
BENCHMARK(BM_ReadoutRun)
    ->Args({1000000, 600})
    ->ArgNames({"points", "clicks"})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// CGAL's range insert of the first n points, at the site's local origin, the
// height as the vertex's info (as the shared peer does it).
using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Vb = CGAL::Triangulation_vertex_base_with_info_2<double, Kernel>;
using Fb = CGAL::Constrained_triangulation_face_base_2<Kernel>;
using Tds = CGAL::Triangulation_data_structure_2<Vb, Fb>;
using Cdt = CGAL::Constrained_Delaunay_triangulation_2<Kernel, Tds, CGAL::Exact_predicates_tag>;

std::vector<std::pair<Kernel::Point_2, double>> ReadPoints(int n)
{
    std::ifstream in(PointsFile(n));
    std::vector<std::pair<Kernel::Point_2, double>> points;
    points.reserve(size_t(n));
    std::string line;
    while (int(points.size()) < n && std::getline(in, line)) {
        std::array<double, 3> v{};
        const char* at = line.data();
        const char* end = at + line.size();
        int k = 0;
        for (; k < 3; ++k) {
            while (at < end && *at == ' ') ++at;
            const auto parsed = std::from_chars(at, end, v[size_t(k)]);
            if (parsed.ec != std::errc()) break;
            at = parsed.ptr;
        }
        if (k == 3) points.push_back({Kernel::Point_2(v[0] - 598000.0, v[1] - 6642000.0), v[2]});
    }
    return points;
}

void BM_CgalCdtInsert(benchmark::State& state)
{
    const int n = int(state.range(0));
    const auto points = ReadPoints(n);
    double best = 1e30;
    for (auto _ : state) {
        WarmFreshMemory();
        const auto start = std::chrono::steady_clock::now();
        Cdt cdt;
        cdt.insert(points.begin(), points.end());
        const double took =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(cdt.number_of_faces());
        state.SetIterationTime(took);
        best = std::min(best, took);
    }
    gCgal[n] = best;
}
BENCHMARK(BM_CgalCdtInsert)->Apply(ThreeSizesThreeTimes);

// The shared peer program's own first insert of the first n points, in a
// fresh process as the job's terrain step is, when the peers are built.
std::map<std::pair<bool, int>, double> gCgalProcess;

void BM_CgalCdtProcess(benchmark::State& state)
{
    const char* given = std::getenv("LV_PERF_CGAL_CDT");
    const std::string program = given != nullptr ? given : "/tmp/lvperf/bin/cgal_cdt";
    if (access(program.c_str(), X_OK) != 0) {
        state.SkipWithError(("no peer program " + program).c_str());
        return;
    }
    const int n = int(state.range(0));
    const bool cold = state.range(1) != 0;
    // One query point: the peer's point location is not the yardstick.
    const fs::path queries =
        fs::temp_directory_path() / ("lv-surveyjob-query-" + std::to_string(getpid()) + ".xy");
    std::ofstream(queries) << "598975.495 6642688.722\n";
    const std::string points = PointsFile(n), count = std::to_string(n),
                      lines = DataDir() + "/breaklines.txt", query = queries.string();
    double best = 1e30;
    for (auto _ : state) {
        const Process process =
            Run({program.c_str(), points.c_str(), count.c_str(), lines.c_str(), query.c_str(), "1"},
                cold);
        // "RESULT cgal_cdt insert pts_N SECONDS ..."
        double seconds = -1;
        std::istringstream text(process.output);
        for (std::string line; std::getline(text, line);) {
            char tool[32], step[32], input[64];
            double took = 0;
            if (std::sscanf(line.c_str(), "RESULT %31s %31s %63s %lf", tool, step, input, &took) ==
                    4 &&
                std::strcmp(step, "insert") == 0)
                seconds = took;
        }
        if (!process.ok || seconds < 0) {
            state.SkipWithError("the peer program failed");
            break;
        }
        state.SetIterationTime(seconds);
        best = std::min(best, seconds);
    }
    fs::remove(queries);
    if (best < 1e30) gCgalProcess[{cold, n}] = best;
}
BENCHMARK(BM_CgalCdtProcess)
    ->ArgsProduct({{10000, 100000, 1000000}, {0, 1}})
    ->ArgNames({"points", "cold"})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A drag through the host program after a SOSI terrain-survey import.
constexpr int kDragCoordinates = 100000;
constexpr int kLaterDrags = 20;

struct DragResult {
    double import = 0;       // the SOSI import's line
    double first = 0;        // the first drag after it
    double laterMedian = 0;  // the median of the drags after the first
    double laterMost = 0;    // the slowest of them: one that deletes a crossing line
    int lines = 0;           // the project's constraint lines
};
std::map<bool, DragResult> gDrags;

// contours.sos up to its first n coordinates: the curve they end in is cut
// there, and the file closed. A file with fewer coordinates is laid again
// east of itself, each copy 3,000 m (its width) further, until n are there;
// the header's extent takes the copies in. With a text path, the same points
// go there too, "east north height" a line, for the text import beside it.
void CutSosi(const fs::path& from, const fs::path& to, int n, const fs::path& text = {})
{
    constexpr long kCopyEast = 300000;  // 3,000 m in the file's centimetres
    std::ifstream in(from, std::ios::binary);
    std::vector<std::string> header, body;
    for (std::string line; std::getline(in, line) && line.rfind(".SLUTT", 0) != 0;)
        (body.empty() && line.rfind(".KURVE", 0) != 0 ? header : body).push_back(line);
    const auto isCoordinate = [](const std::string& line) {
        return !line.empty() &&
               (std::isdigit(static_cast<unsigned char>(line[0])) || line[0] == '-');
    };
    const long inFile = long(std::count_if(body.begin(), body.end(), isCoordinate));
    const long copies = inFile > 0 ? (n + inFile - 1) / inFile : 1;
    std::ofstream out(to, std::ios::binary);
    std::ofstream points;
    if (!text.empty()) points.open(text);
    double unit = 1.0, originNorth = 0.0, originEast = 0.0;
    for (const std::string& line : header) {
        // "...MAX-N<O> north east": the copies lie east.
        if (line.rfind("...MAX-N", 0) == 0) {
            std::istringstream values(line.substr(line.find(' ')));
            long north = 0, east = 0;
            values >> north >> east;
            out << line.substr(0, line.find(' ')) << " " << north << " "
                << east + (copies - 1) * kCopyEast / 100 << "\n";
            continue;
        }
        if (line.rfind("...ENHET ", 0) == 0) unit = std::strtod(line.c_str() + 9, nullptr);
        if (line.rfind("...ORIGO-N", 0) == 0)
            std::istringstream(line.substr(line.find(' '))) >> originNorth >> originEast;
        out << line << "\n";
    }
    int coordinates = 0, group = 0;
    double height = 0.0;
    for (long copy = 0; copy < copies && coordinates < n; ++copy)
        for (const std::string& line : body) {
            if (isCoordinate(line)) {
                if (coordinates == n) break;
                ++coordinates;
                long north = 0, east = 0;
                std::istringstream(line) >> north >> east;
                east += copy * kCopyEast;
                out << north << " " << east << "\n";
                if (points.is_open()) {
                    char row[96];
                    std::snprintf(row, sizeof row, "%.2f %.2f %.2f\n",
                                  originEast + double(east) * unit,
                                  originNorth + double(north) * unit, height);
                    points << row;
                }
                continue;
            }
            if (line.rfind(".KURVE", 0) == 0) {
                out << ".KURVE " << ++group << ":\n";
                continue;
            }
            // "..H<O>YDE h": the curve's height.
            if (line.rfind("..H", 0) == 0 && line.find("YDE ") != std::string::npos)
                height = std::strtod(line.c_str() + line.find("YDE ") + 4, nullptr);
            out << line << "\n";
        }
    out << ".SLUTT\n";
}

// The lines that import data/cut.sos as a terrain survey: a survey point per
// vertex and a constraint line per edge. Its last line is the import's.
std::vector<std::string> SosiSurveyLines()
{
    return {
        "host-version NOR",
        "handover",
        "register",
        "initialize",
        "choose lomvandor show-lomvandor-palette",
        "click main-palette input",
        "answer sosi-import click as-terrain",
        "file C:\\Scenario\\data\\cut.sos",
        "answer sosi-terrain-types click import-all click line-all click ok",
        "answer sosi-terrain-results type x-min 0 type y-min 0 click ok",
        "click input-sosi-palette sosi-file-import",
    };
}

DragResult PlayDrags(bool cold)
{
    const fs::path folder =
        fs::temp_directory_path() / ("lv-surveydrag-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "data");
    fs::create_directories(folder / "out");
    CutSosi(DataDir() + "/contours.sos", folder / "data" / "cut.sos", kDragCoordinates);
    std::vector<std::string> lines = SosiSurveyLines();
    lines.push_back("select hotspot 1");
    const size_t importLine = 11, firstDrag = lines.size() + 1;
    for (int drag = 0; drag <= kLaterDrags; ++drag)
        lines.push_back(drag % 2 == 0 ? "drag 5 0" : "drag 0 5");
    lines.push_back("select-all line");
    lines.push_back("release");
    {
        std::ofstream scenario(folder / "drag.scenario");
        for (const std::string& line : lines) scenario << line << "\n";
    }
    const std::string out = (folder / "out").string();
    const std::string scenario = (folder / "drag.scenario").string();
    const Process process = Run(
        {LV_HOST_PROGRAM, "--module", LV_MODULE, "--out", out.c_str(), "--times", scenario.c_str()},
        cold);
    if (!process.ok) {
        std::fprintf(stderr, "the drags failed:\n%s\n", process.output.c_str());
        std::abort();
    }
    DragResult result;
    std::vector<double> later;
    std::istringstream text(process.output);
    for (std::string line; std::getline(text, line);) {
        size_t number = 0;
        double seconds = 0;
        if (std::sscanf(line.c_str(), "Selected %d elements", &result.lines) == 1) continue;
        if (std::sscanf(line.c_str(), "  time line %zu: %lf s", &number, &seconds) != 2) continue;
        if (number == importLine) result.import = seconds;
        if (number == firstDrag) result.first = seconds;
        if (number > firstDrag && number <= firstDrag + kLaterDrags) later.push_back(seconds);
    }
    std::sort(later.begin(), later.end());
    if (!later.empty()) {
        result.laterMedian = later[later.size() / 2];
        result.laterMost = later.back();
    }
    fs::remove_all(folder);
    return result;
}

// The drag's figures, the best of three processes each.
void BM_SurveyDragProcess(benchmark::State& state)
{
    if (!fs::exists(DataDir() + "/contours.sos")) {
        state.SkipWithError("no contours.sos among the shared inputs");
        return;
    }
    const bool cold = state.range(0) != 0;
    DragResult best;
    bool first = true;
    for (auto _ : state) {
        const DragResult run = PlayDrags(cold);
        state.SetIterationTime(run.first);
        if (first) best = run;
        best.import = std::min(best.import, run.import);
        best.first = std::min(best.first, run.first);
        best.laterMedian = std::min(best.laterMedian, run.laterMedian);
        best.laterMost = std::min(best.laterMost, run.laterMost);
        first = false;
    }
    state.counters["later_drag_ms"] = best.laterMedian * 1e3;
    state.counters["slowest_drag_ms"] = best.laterMost * 1e3;
    gDrags[cold] = best;
}
BENCHMARK(BM_SurveyDragProcess)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("cold")
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The SOSI imports through the host program beside the text import of the
// same points: contours.sos cut (or laid again) to n coordinates, imported
// as a terrain survey (a survey point a vertex, a constraint line an edge),
// then the same file as "SOSI OBJECT" objects into that project; the text
// file of its points imported alone in a process of its own. The two
// processes take turns, the text import first in odd rounds, so that both
// meet the same load and the same state of the machine's memory.
struct SosiImportResult {
    double survey = 0, objects = 0, text = 0;  // each import's line, seconds
    double surveyCpu = 0, textCpu = 0;         // their user and system time
};
std::map<std::pair<bool, int>, SosiImportResult> gSosiImports;

// A scenario's import lines: the time of each line, and its user and system
// time, by the line's number.
std::map<size_t, std::pair<double, double>> LineTimes(const std::string& output)
{
    std::map<size_t, std::pair<double, double>> times;
    std::istringstream text(output);
    for (std::string line; std::getline(text, line);) {
        size_t number = 0;
        double seconds = 0, peak = 0, user = 0, system = 0;
        if (std::sscanf(line.c_str(),
                        "  time line %zu: %lf s, peak %lf MB, user %lf s, system %lf s", &number,
                        &seconds, &peak, &user, &system) == 5)
            times[number] = {seconds, user + system};
    }
    return times;
}

SosiImportResult PlaySosiImports(int n, bool cold, bool textFirst)
{
    const fs::path folder =
        fs::temp_directory_path() / ("lv-sosiimport-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "data");
    fs::create_directories(folder / "out");
    CutSosi(DataDir() + "/contours.sos", folder / "data" / "cut.sos", n,
            folder / "data" / "data.txt");
    std::vector<std::string> sosi = SosiSurveyLines();
    sosi.insert(sosi.end(),
                {"answer sosi-import click as-gdl-objects", "file C:\\Scenario\\data\\cut.sos",
                 "settings tool object ok", "answer sosi-object-types click import-all click ok",
                 "answer sosi-results type x-min 0 type y-min 0 click ok",
                 "click input-sosi-palette sosi-file-import", "release"});
    const size_t surveyLine = 11, objectsLine = 17;
    const std::vector<std::string> text = {"handover",
                                           "register",
                                           "initialize",
                                           "choose lomvandor show-lomvandor-palette",
                                           "click main-palette input",
                                           "file C:\\Scenario\\data\\data.txt",
                                           "answer text-import click ok",
                                           "answer import-results click ok",
                                           "click input-palette txt-file-import",
                                           "release"};
    const size_t textLine = 9;
    const auto play = [&](const char* name, const std::vector<std::string>& lines) {
        const fs::path scenario = folder / name;
        {
            std::ofstream file(scenario);
            for (const std::string& line : lines) file << line << "\n";
        }
        const std::string out = (folder / "out").string(), path = scenario.string();
        const Process process = Run(
            {LV_HOST_PROGRAM, "--module", LV_MODULE, "--out", out.c_str(), "--times", path.c_str()},
            cold);
        if (!process.ok) {
            std::fprintf(stderr, "the SOSI imports failed:\n%s\n", process.output.c_str());
            std::abort();
        }
        return LineTimes(process.output);
    };
    std::map<size_t, std::pair<double, double>> sosiTimes, textTimes;
    if (textFirst) textTimes = play("text.scenario", text);
    sosiTimes = play("sosi.scenario", sosi);
    if (!textFirst) textTimes = play("text.scenario", text);
    fs::remove_all(folder);
    SosiImportResult result;
    std::tie(result.survey, result.surveyCpu) = sosiTimes[surveyLine];
    result.objects = sosiTimes[objectsLine].first;
    std::tie(result.text, result.textCpu) = textTimes[textLine];
    return result;
}

// Each figure the best of the rounds.
void BM_SosiImportProcess(benchmark::State& state)
{
    if (!fs::exists(DataDir() + "/contours.sos")) {
        state.SkipWithError("no contours.sos among the shared inputs");
        return;
    }
    const int n = int(state.range(0));
    const bool cold = state.range(1) != 0;
    SosiImportResult best;
    bool first = true;
    for (auto _ : state) {
        const SosiImportResult run = PlaySosiImports(n, cold, state.iterations() % 2 == 1);
        state.SetIterationTime(run.survey);
        const auto keep = [first](double* into, double value) {
            *into = first ? value : std::min(*into, value);
        };
        keep(&best.survey, run.survey);
        keep(&best.objects, run.objects);
        keep(&best.text, run.text);
        keep(&best.surveyCpu, run.surveyCpu);
        keep(&best.textCpu, run.textCpu);
        first = false;
    }
    state.counters["objects_s"] = best.objects;
    state.counters["text_import_s"] = best.text;
    gSosiImports[{cold, n}] = best;
}
BENCHMARK(BM_SosiImportProcess)
    ->ArgsProduct({{10000, 100000, 1000000}, {0, 1}})
    ->ArgNames({"points", "cold"})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

std::string Figure(const std::map<JobKey, JobResult>& jobs, bool cold, bool plan, int n,
                   const std::string& step, double* value)
{
    const auto job = jobs.find({cold, plan, n});
    *value = 0;
    if (job == jobs.end()) return "-";
    if (step == "whole job")
        *value = job->second.whole;
    else if (step == "peak MB")
        *value = job->second.peakMB;
    else if (step == "peak before the plan MB")
        *value = job->second.peakBeforePlanMB;
    else if (const auto found = job->second.seconds.find(step); found != job->second.seconds.end())
        *value = found->second;
    char text[32];
    std::snprintf(text, sizeof text, step.find("MB") != std::string::npos ? "%.0f" : "%.3f",
                  *value);
    return text;
}

std::string LoadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

// The median of a run of clicks, in microseconds.
double MedianMicroseconds(std::vector<double> clicks)
{
    if (clicks.empty()) return 0;
    std::sort(clicks.begin(), clicks.end());
    return clicks[clicks.size() / 2] * 1e6;
}

// The table: each step of the job at the three sizes, the growth from
// 100k to 1M, and the peers beside the terrain step and the whole job; the
// job with the plan warm and cold, then without the plan.
void PrintTable()
{
    const int sizes[] = {10000, 100000, 1000000};
    const std::pair<bool, bool> tables[] = {{false, true}, {true, true}, {false, false}};
    for (const auto& [cold, plan] : tables) {
        if (!std::any_of(std::begin(sizes), std::end(sizes), [&](int n) {
                return gJobs.count({cold, plan, n}) > 0;
            }))
            continue;
        std::printf("\nThe survey job %s the plan, %s (seconds; memory in MB)\n",
                    plan ? "with" : "without",
                    cold ? "cold: no warm-up, a pause before each process" : "warm");
        std::printf(
            "| step | 10k | 100k | 1M | growth 10k->100k | growth 100k->1M | user growth | "
            "system 100k / 1M | peer |\n|---|---|---|---|---|---|---|---|---|\n");
        std::vector<std::string> rows;
        for (const auto& [step, prefix] : kSteps)
            if (plan || step != "plan") rows.push_back(step);
        rows.push_back("whole job");
        rows.push_back("peak MB");
        if (plan) rows.push_back("peak before the plan MB");
        const auto job100k = gJobs.find({cold, plan, 100000});
        const auto job1m = gJobs.find({cold, plan, 1000000});
        for (const std::string& step : rows) {
            double values[3];
            std::printf("| %s |", step.c_str());
            for (int i = 0; i < 3; ++i)
                std::printf(" %s |", Figure(gJobs, cold, plan, sizes[i], step, &values[i]).c_str());
            for (int i = 0; i < 2; ++i)
                if (values[i] > 0 && values[i + 1] > 0)
                    std::printf(" x%.1f |", values[i + 1] / values[i]);
                else
                    std::printf(" - |");
            if (job100k != gJobs.end() && job1m != gJobs.end() &&
                job100k->second.user.count(step) && job1m->second.user.count(step)) {
                const double user100k = job100k->second.user.at(step);
                const double user1m = job1m->second.user.at(step);
                if (user100k > 0)
                    std::printf(" x%.1f |", user1m / user100k);
                else
                    std::printf(" - |");
                std::printf(" %.3f / %.3f |", job100k->second.system.at(step),
                            job1m->second.system.at(step));
            } else {
                std::printf(" | |");
            }
            // The peer program's first insert in a fresh process under the
            // same condition, and, warm, CGAL's insert in this process.
            bool anyPeer = false;
            const auto peer = [&](const char* name, const auto& timeAt) {
                bool named = false;
                for (int i = 0; i < 3; ++i) {
                    const double time = timeAt(sizes[i]);
                    if (time <= 0 || values[i] <= 0) continue;
                    if (!named) std::printf("%s %s", anyPeer ? ";" : "", name);
                    anyPeer = true;
                    named = true;
                    std::printf(" %.3f (x%.2f)", time, values[i] / time);
                }
            };
            const auto program = [cold](int n) {
                const auto found = gCgalProcess.find({cold, n});
                return found != gCgalProcess.end() ? found->second : 0.0;
            };
            if (step == "terrain") {
                if (!cold)
                    peer("CGAL CDT insert", [](int n) { return gCgal.count(n) ? gCgal[n] : 0.0; });
                peer("the peer program's, a fresh process:", program);
            } else if (step == "whole job") {
                peer("the peer program's inserts:", program);
            }
            std::printf(" |\n");
        }
    }
    if (gReadouts.size() >= 200) {
        const auto first = gReadouts.begin();
        const auto last = gReadouts.end();
        std::printf(
            "\nReadouts in the project of 1M survey points, %zu clicks: the first click "
            "%.0f us, the median of clicks 2-101 %.0f us, of the last 100 %.0f us\n",
            gReadouts.size(), gReadouts.front() * 1e6, MedianMicroseconds({first + 1, first + 101}),
            MedianMicroseconds({last - 100, last}));
    }
    for (const bool cold : {false, true}) {
        const int sizes[] = {10000, 100000, 1000000};
        if (!gSosiImports.count({cold, sizes[0]}) && !gSosiImports.count({cold, sizes[1]}))
            continue;
        std::printf(
            "\nThe SOSI imports through the host program beside the text import of the same "
            "points, %s (seconds; the time on the CPU, user and system, in brackets)\n",
            cold ? "cold: no warm-up, a pause before each process" : "warm");
        std::printf(
            "| step | points | ours | text import | ratio | goal |\n|---|---|---|---|---|---|\n");
        for (const int n : sizes) {
            const auto found = gSosiImports.find({cold, n});
            if (found == gSosiImports.end()) continue;
            const SosiImportResult& r = found->second;
            std::printf(
                "| terrain survey | %d | %.3f (%.3f) | %.3f (%.3f) | x%.2f (x%.2f) | x2 |\n", n,
                r.survey, r.surveyCpu, r.text, r.textCpu, r.survey / r.text,
                r.surveyCpu / r.textCpu);
        }
        std::printf(
            "| step | 10k | 100k | 1M | growth 10k->100k | growth 100k->1M | goal |\n"
            "|---|---|---|---|---|---|---|\n");
        const auto row = [&](const char* step, double SosiImportResult::*field, const char* goal) {
            double values[3] = {0, 0, 0};
            std::printf("| %s |", step);
            for (int i = 0; i < 3; ++i) {
                const auto found = gSosiImports.find({cold, sizes[i]});
                if (found != gSosiImports.end()) values[i] = found->second.*field;
                std::printf(values[i] > 0 ? " %.3f |" : " - |", values[i]);
            }
            for (int i = 0; i < 2; ++i)
                std::printf(values[i] > 0 && values[i + 1] > 0 ? " x%.1f |" : " - |",
                            values[i] > 0 ? values[i + 1] / values[i] : 0.0);
            std::printf(" %s |\n", goal);
        };
        row("terrain survey", &SosiImportResult::survey, "");
        row("objects after the survey", &SosiImportResult::objects, "x12 from 100k to 1M");
        row("text import", &SosiImportResult::text, "");
    }
    for (const auto& [cold, drag] : gDrags)
        std::printf(
            "\nA drag among %d constraint lines through the host program, %s: the first %.1f ms, "
            "the median of the next %d %.1f ms, the slowest of them %.1f ms; the SOSI "
            "terrain-survey import of its %d coordinates %.3f s\n",
            drag.lines, cold ? "cold" : "warm", drag.first * 1e3, kLaterDrags,
            drag.laterMedian * 1e3, drag.laterMost * 1e3, kDragCoordinates, drag.import);
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    const std::string loadBefore = LoadAverage();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintTable();
    std::printf("\nLoad average (1, 5, 15 min): %s at the start, %s at the end\n",
                loadBefore.c_str(), LoadAverage().c_str());
    return 0;
}
