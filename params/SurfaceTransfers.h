// Settings transfers of the surface kinds (rules as in SiteTransfers.h), the
// carry-over of the parameters the add-on does not manage from an old
// contour-lines or coloured-area object to its replacement, and two small
// helpers of the parameter code.
#pragma once

#include "APIElements.h"
#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "params/ElementLPs.h"
#include "params/SettingsRecords.h"

bool TransferContourLineSettings(ContourLineLP& view, ContourLineSettings& record, UInt16 mode);
// The coloured area; its geometry and colours are array transfers.
bool TransferPaintSettings(PaintLP& view, PaintSettings& record, UInt16 mode);
bool TransferSlopeRangeSettings(SlopeRangeLP& view, SlopeRangeSettings& record, UInt16 mode);

// Copies, by name, every parameter of source whose name is none of the
// managed ones into destination; with skipVolumes 0 the volume lists are
// carried over first. Stops with false at the first parameter that cannot be
// read or written; those copied before stay copied. Both views are bound.
bool CopyContourLineExtraParams(ContourLineLP& source, ContourLineLP& destination,
                                unsigned char skipVolumes);
bool CopyPaintExtraParams(PaintLP& source, PaintLP& destination);

// "BB_coor" as a 2 x 2 array: xmin, ymin, xmax, ymax.
bool WriteBoundingBoxParam(ContourLineLP& view, const API_Box3D& box);

// Appends the coordinates' values to values: point by point with recordOrder
// set, otherwise every x, then every y, then every z.
void AppendCoord3DValues(const TQ_List<API_Coord3D>& coords, TQ_List<double>& values,
                         unsigned char recordOrder);
