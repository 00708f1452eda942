// Tagged coordinate lists flattened into lists of numbers and back, as
// library-part array parameters carry them. Record order interleaves each
// record's values; column order lists all x, then all y, and so on. Tags
// travel as doubles and come back truncated toward zero.
//
// Each call appends to its output without clearing it. False, with the output
// unchanged, when the output cannot grow (or has no handle).
#pragma once

#include "foundation/TQ_List.h"
#include "foundation/TQ_Poly.h"

// x, y, tag per record.
bool CoordLongsToDoubles(const TQ_List<TQ_CoordLong>& source, TQ_List<double>& out,
                         bool recordOrder);
// x, y, z, tag per record; x, y, tag, z with tagBeforeZ.
bool Coord3DLongsToDoubles(const TQ_List<TQ_Coord3DLong>& source, TQ_List<double>& out,
                           bool recordOrder, bool tagBeforeZ);

// One record per 3 (4) values; a trailing incomplete record is ignored.
bool DoublesToCoordLongs(const TQ_List<double>& source, TQ_List<TQ_CoordLong>& out,
                         bool recordOrder);
bool DoublesToCoord3DLongs(const TQ_List<double>& source, TQ_List<TQ_Coord3DLong>& out,
                           bool recordOrder, bool tagBeforeZ);
