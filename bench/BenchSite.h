// What the benchmark programs on a terrain share: the host, the site and its
// ground, the library's parts in the substitute, elements drawn on the plan,
// the command line and the clock. The terrain is built by the tests' mesh
// fixture, so both build it as the terrain tool does.
#pragma once

#include <chrono>
#include <initializer_list>
#include <vector>

#include "APIElements.h"
#include "HostSim.h"

extern "C" void SetImportedFuncAddrs(const HostServiceTable* table);

namespace bench {

// The substitute host, handed to the module while it lives.
class Host : public sim::HostSim {
public:
    Host() { SetImportedFuncAddrs(&Table()); }
    ~Host() { SetImportedFuncAddrs(nullptr); }
};

// The square site's side.
constexpr double kSide = 3000.0;

// Rolling hills rising gently eastward.
double Ground(double x, double y);

// A terrain of n survey points scattered over the square site, tagged as the
// terrain tool tags it.
API_Element Terrain(int n);

// A polyline through the points, on layer 1.
API_Element Polyline(const std::vector<API_Coord>& points);

// Ten legs zig-zagging across the site, moved north by the shift.
API_Element ZigZag(double shift);

// A fill over the rectangle, on layer 1; false when it was not made.
bool RectangleFill(double x0, double y0, double x1, double y1, API_Element& fill);

// The library's parts of these names stored in the substitute's library
// folder; false, said on stderr, when one cannot be.
bool PutParts(sim::HostSim& host, std::initializer_list<const char*> names);

// The parts stored and the library folder loaded.
bool LoadParts(sim::HostSim& host, std::initializer_list<const char*> names);

// Every part of the library stored and the folder loaded.
bool LoadWholeLibrary(sim::HostSim& host);

// The next dialog of this id confirmed as it opens.
void ConfirmDialog(sim::HostSim& host, Int32 dialogId);

// The project's newest object; zeroed when there is none.
API_Element NewestObject();

// The terrain sizes asked for (numbers from 1000 up; the defaults when none
// is), and, where rounds is given, a smaller number as the rounds.
std::vector<int> Sizes(int argc, char** argv, int* rounds = nullptr,
                       const std::vector<int>& defaults = {10000, 100000});

// The median of the rounds after the first; the first when it is alone.
double LaterMedian(std::vector<double> times);

// Milliseconds since it was made.
class Stopwatch {
public:
    double Ms() const
    {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count();
    }

private:
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};

}  // namespace bench
