// Working records of the polygon boolean, shared by its preparation
// (PolyBoolean.cpp) and its sweep (PolyBooleanSweep.cpp). The blocks live in
// a workspace that a caller may keep from one call to the next; every block
// comes from the host memory manager.
#pragma once

#include <cstddef>
#include <cstring>

#include "APIElements.h"
#include "GSRoot.h"

namespace polybool {

enum Operation { kDifference = 0, kIntersection = 1, kExclusiveOr = 2, kUnion = 3 };
enum Kind { kClip = 0, kSubject = 1 };
enum Level { kAbove = 0, kBelow = 1 };
enum Side { kLeft = 0, kRight = 1 };
enum BundleState { kUnbundled = 0, kBundleHead = 1, kBundleTail = 2 };

struct OutVertex {
    double x;
    double y;
    OutVertex* next;
};

// An output contour. Merged records hand their chain to another record and
// point at it through proxy; only a record that is its own proxy is active.
struct OutContour {
    Int32 active;  // before the conversion: non-zero while it owns a chain
    bool hole;
    OutVertex* left;
    OutVertex* right;
    OutContour* next;
    OutContour* proxy;
};

struct Edge {
    API_Coord vertex;  // the contour's kept vertex stored at this slot
    API_Coord bottom;
    API_Coord top;
    double xb;
    double xt;
    double dx;
    int kind;
    int bundle[2][2];  // [level][kind]
    int bundleSide[2];
    int bundleState[2];
    OutContour* out[2];
    Edge* prev;  // active edge table
    Edge* next;
    Edge* pred;  // within the bound
    Edge* succ;
};

// One bound of the local minima table; the table is an array sorted by y,
// then bottom x, then dx, then the order the bounds were found in.
struct Bound {
    double y;
    double x;
    double dx;
    Int32 order;
    Edge* first;
};

// Small records of one call, carved from fixed host blocks so their addresses
// stay put. Reset rewinds without freeing, for per-scanbeam scratch; Restart
// also forgets a failure, for the next call.
class Arena {
public:
    Arena() = default;
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;
    ~Arena();

    // Null, and Failed() from then on, when the host refuses memory.
    void* Allocate(size_t size);
    template <typename T>
    T* New()
    {
        return static_cast<T*>(Allocate(sizeof(T)));
    }
    void Reset();
    void Restart()
    {
        Reset();
        failed = false;
    }
    bool Failed() const { return failed; }
    void SetFailed() { failed = true; }

private:
    GSHandle first = nullptr;
    GSHandle current = nullptr;
    size_t used = 0;
    bool failed = false;
};

// A plain array in one host handle, zeroed only on request. It keeps its
// block while a new count fits, so a kept workspace takes no fresh memory for
// calls no larger than before.
template <typename T>
class Block {
public:
    Block() = default;
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
    ~Block()
    {
        if (handle != nullptr) BMKillHandle(&handle);
    }

    bool Allocate(Int64 count, bool clear = false)
    {
        if (count < 0) return false;
        const GSSize bytes = GSSize(count) * GSSize(sizeof(T));
        if (handle != nullptr && bytes <= capacity) {
            if (clear && bytes > 0) std::memset(*handle, 0, size_t(bytes));
            return true;
        }
        if (handle != nullptr) BMKillHandle(&handle);
        handle = BMAllocateHandle(bytes, clear ? ALLOCATE_CLEAR : 0, 0);
        capacity = handle != nullptr ? bytes : 0;
        return handle != nullptr;
    }
    T* Data() { return handle != nullptr ? reinterpret_cast<T*>(*handle) : nullptr; }
    T& operator[](Int64 index) { return Data()[index]; }

private:
    GSHandle handle = nullptr;
    GSSize capacity = 0;
};

struct SweepInput {
    int operation;
    const Bound* bounds;  // sorted
    Int32 boundCount;
    const double* scanbeams;  // ascending, distinct
    Int32 scanbeamCount;
};

// Runs the scanbeam sweep and returns the output contour records, newest
// first. The records live in records; scratch holds per-scanbeam tables.
OutContour* Sweep(const SweepInput& input, Arena& records, Arena& scratch);

// The record that owns the chain of contour (itself until merged away).
OutContour* Owner(OutContour* contour);

}  // namespace polybool
