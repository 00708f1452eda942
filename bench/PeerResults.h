// What the plain benchmark programs share: timing and the RESULT lines that
// the peers' script collects beside the peers' own.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "FileSystem.h"
#include "GSString.h"
#include "HostSim.h"

extern "C" void SetImportedFuncAddrs(const HostServiceTable* table);

namespace bench {

// False, with the usage said on stderr, when fewer than count arguments
// follow the program's name.
inline bool HasArguments(int argc, char** argv, int count, const char* usage)
{
    if (argc > count) return true;
    std::fprintf(stderr, "usage: %s %s\n", argv[0], usage);
    return false;
}

// The rounds given as argument index, at least 1; fallback when not given.
inline int Rounds(int argc, char** argv, int index, int fallback)
{
    return argc > index ? std::max(1, std::atoi(argv[index])) : fallback;
}

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The times of one phase over the rounds, its item count and the check the
// peers' table compares.
struct Phase {
    std::vector<double> times;
    long long items = 0;
    std::string check;
};

inline void Report(const char* phase, const std::string& input, Phase& p, size_t bytes)
{
    std::sort(p.times.begin(), p.times.end());
    std::printf("RESULT\tlv\t%s\t%s\t%.6f\t%.6f\t%zu\t%lld\t%zu\t%s\n", phase, input.c_str(),
                p.times[p.times.size() / 2], p.times.front(), p.times.size(), p.items, bytes,
                p.check.c_str());
}

// The real file shown under a host path, so that it is opened as a user's
// import opens it.
inline bool MapIntoHost(sim::HostSim& host, const std::string& real, const char* hostPath)
{
    std::filesystem::path mapped;
    if (host.Files().MapPath(GS::UniString(hostPath), &mapped) != NoError) return false;
    std::error_code error;
    std::filesystem::create_directories(mapped.parent_path(), error);
    std::filesystem::remove(mapped, error);
    std::filesystem::create_symlink(std::filesystem::absolute(real), mapped, error);
    if (error) std::fprintf(stderr, "cannot map %s\n", real.c_str());
    return !error;
}

}  // namespace bench
