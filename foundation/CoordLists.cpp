#include "foundation/CoordLists.h"

#include <cmath>

namespace {

// Tags come from outside data: a value beyond the 32-bit range saturates and
// NaN reads as 0, where a plain conversion would be undefined.
Int32 TagFromDouble(double value)
{
    if (std::isnan(value)) return 0;
    if (value >= 2147483648.0) return INT32_MAX;
    if (value <= -2147483649.0) return INT32_MIN;
    return Int32(value);
}

// Grows out by `added` elements in one step and returns the first new slot.
template <typename T>
T* Extend(TQ_List<T>& out, Int32 added)
{
    if (out.Handle() == nullptr) return nullptr;
    const Int32 start = out.Count();
    if (added > INT32_MAX - start || !out.Resize(start + added, true)) return nullptr;
    return out.Data() + start;
}

// Writes n records of k values each; value(i, c) gives column c of record i.
template <typename Value>
bool WriteDoubles(TQ_List<double>& out, Int32 n, Int32 k, bool recordOrder, Value value)
{
    if (n == 0) return true;
    if (n > INT32_MAX / k) return false;
    double* slot = Extend(out, n * k);
    if (slot == nullptr) return false;
    for (Int32 i = 0; i < n; ++i) {
        for (Int32 c = 0; c < k; ++c) slot[recordOrder ? i * k + c : c * n + i] = value(i, c);
    }
    return true;
}

// Reads value(i, c) of record i, column c, from a flat list of n records.
struct FlatReader {
    const double* values;
    Int32 n;
    Int32 k;
    bool recordOrder;
    double operator()(Int32 i, Int32 c) const
    {
        return values[recordOrder ? i * k + c : c * n + i];
    }
};

}  // namespace

bool CoordLongsToDoubles(const TQ_List<TQ_CoordLong>& source, TQ_List<double>& out,
                         bool recordOrder)
{
    return WriteDoubles(out, source.Count(), 3, recordOrder, [&](Int32 i, Int32 c) {
        const TQ_CoordLong& r = source[i];
        return c == 0 ? r.x : c == 1 ? r.y : double(r.tag);
    });
}

bool Coord3DLongsToDoubles(const TQ_List<TQ_Coord3DLong>& source, TQ_List<double>& out,
                           bool recordOrder, bool tagBeforeZ)
{
    return WriteDoubles(out, source.Count(), 4, recordOrder, [&](Int32 i, Int32 c) {
        const TQ_Coord3DLong& r = source[i];
        if (c == 0) return r.x;
        if (c == 1) return r.y;
        const bool tagColumn = tagBeforeZ ? c == 2 : c == 3;
        return tagColumn ? double(r.tag) : r.z;
    });
}

bool DoublesToCoordLongs(const TQ_List<double>& source, TQ_List<TQ_CoordLong>& out,
                         bool recordOrder)
{
    const Int32 n = source.Count() / 3;
    if (n == 0) return true;
    TQ_CoordLong* slot = Extend(out, n);
    if (slot == nullptr) return false;
    const FlatReader read{source.Data(), n, 3, recordOrder};
    for (Int32 i = 0; i < n; ++i) slot[i] = {read(i, 0), read(i, 1), TagFromDouble(read(i, 2))};
    return true;
}

bool DoublesToCoord3DLongs(const TQ_List<double>& source, TQ_List<TQ_Coord3DLong>& out,
                           bool recordOrder, bool tagBeforeZ)
{
    const Int32 n = source.Count() / 4;
    if (n == 0) return true;
    TQ_Coord3DLong* slot = Extend(out, n);
    if (slot == nullptr) return false;
    const FlatReader read{source.Data(), n, 4, recordOrder};
    for (Int32 i = 0; i < n; ++i) {
        const double third = read(i, 2);
        const double fourth = read(i, 3);
        const double z = tagBeforeZ ? fourth : third;
        const double tag = tagBeforeZ ? third : fourth;
        slot[i] = {read(i, 0), read(i, 1), z, TagFromDouble(tag)};
    }
    return true;
}
