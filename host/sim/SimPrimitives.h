// The simulated host's 2D symbols: per element, a scripted stream of drawing
// and control primitives that HostElementShapePrims plays into the caller's
// callback. An element without a stream draws nothing, but a basin builder
// draws its areas below its level (SimBasinBuilder.h); an unknown element
// is refused. Nesting deeper than the host would ever draw is a fault (the
// test fixture fails on it), so that a caller that follows element
// references in circles fails its test instead of the test program.
#pragma once

#include <array>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "APIPrimitives.h"

namespace sim {

class HostSim;

// One primitive: the bytes of its record and of up to three extra data
// blocks (absent ones reach the callback as null).
struct ShapePrim {
    std::vector<char> record;
    std::array<std::optional<std::vector<char>>, 3> extra;

    template <typename Record>
    static ShapePrim Of(const Record& primitive)
    {
        ShapePrim prim;
        prim.record.resize(sizeof(Record));
        std::memcpy(prim.record.data(), &primitive, sizeof(Record));
        return prim;
    }
    // Extra data block 1, 2 or 3.
    template <typename T>
    ShapePrim& With(int which, const std::vector<T>& data)
    {
        std::vector<char> bytes(data.size() * sizeof(T));
        if (!bytes.empty()) std::memcpy(bytes.data(), data.data(), bytes.size());
        extra.at(size_t(which - 1)) = std::move(bytes);
        return *this;
    }
};

class ShapePrimitives {
public:
    explicit ShapePrimitives(HostSim& host) : host(host) {}

    void SetStream(const API_Guid& element, std::vector<ShapePrim> stream);
    std::vector<std::string> Faults() const { return faults; }

    // HostElementShapePrims; asks the failure injector under that name.
    GSErrCode Draw(const API_Elem_Head* head, API_ShapePrimsProc proc);

private:
    struct GuidLess {
        bool operator()(const API_Guid& a, const API_Guid& b) const
        {
            return std::memcmp(&a, &b, sizeof(API_Guid)) < 0;
        }
    };

    HostSim& host;
    std::map<API_Guid, std::vector<ShapePrim>, GuidLess> streams;
    std::vector<std::string> faults;
    int depth = 0;
};

// The element table's slot: the current host's HostElementShapePrims.
GSErrCode SimElementShapePrims(const API_Elem_Head* head, API_ShapePrimsProc proc);

}  // namespace sim
