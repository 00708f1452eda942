// Survey data for contour lines when the project has no terrain yet: from the
// selected survey points and constraint lines, or from drawn contour lines.
#pragma once

#include "APIElements.h"
#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "foundation/TQ_Poly.h"
#include "surface/ContourLines.h"

Int32 CreateContourLinesFromSelection(ContourLineCls& contour, TQ_List<API_Element>& points,
                                      TQ_List<API_Element>& lines);
// segments are the converted selection, sources the heads of the elements
// they came from.
Int32 ModifyContourLines(ContourLineCls& contour, TQ_List<TQ_Segment2D>& segments,
                         TQ_List<API_Elem_Head>& sources);
