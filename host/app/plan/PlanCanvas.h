// What every drawing of the floor plan shares: the frame that places plan
// coordinates on the drawing, the notes and legend the drawings add to, and
// the pieces of SVG they are written in.
#pragma once

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <system_error>
#include <vector>

#include "APIElements.h"
#include "HostSim.h"
#include "common/FixedToChars.h"

namespace lvhost {
class ObjectParams;
}

namespace lvhost::plan {

// Text for an SVG attribute or element, with the five reserved characters
// escaped and control characters left out.
std::string Escaped(const std::string& text);

// A length in metres with every digit needed to read the same value back, so
// that what the plan draws can be checked against the terrain it came from.
std::string Metres(double value);
// Metres' text into text[32], without its end; where it ends.
char* WriteMetres(double value, char* text);

// Plan coordinates onto the drawing: y up becomes y down, the box's corner
// at the origin, about 1000 units across. Geometry of the terrain and of the
// objects that draw on it is written in metres from the box's lower-left
// corner inside a group that MetreTransform() places.
class PlanFrame {
public:
    void Add(double x, double y)
    {
        if (!std::isfinite(x) || !std::isfinite(y)) return;
        xMin = std::min(xMin, x), xMax = std::max(xMax, x);
        yMin = std::min(yMin, y), yMax = std::max(yMax, y);
    }
    bool Empty() const { return xMin > xMax; }
    bool Holds(double x, double y) const
    {
        const double slack = 20.0 / scale;
        return x >= xMin - slack && x <= xMax + slack && y >= yMin - slack && y <= yMax + slack;
    }
    void Fix()
    {
        if (xMin > xMax) xMin = yMin = 0.0, xMax = yMax = 1.0;
        const double extent = std::max({xMax - xMin, yMax - yMin, 1e-9});
        scale = 1000.0 / extent;
        margin = 20.0;
    }
    std::string X(double x) const { return Number((x - xMin) * scale + margin); }
    std::string Y(double y) const { return Number((yMax - y) * scale + margin); }
    std::string Point(const API_Coord& c) const { return X(c.x) + "," + Y(c.y); }
    // The drawing area: the plan with its margin.
    double Width() const { return (xMax - xMin) * scale + 2 * margin; }
    double Height() const { return (yMax - yMin) * scale + 2 * margin; }
    double Scale() const { return scale; }
    double Extent() const { return std::max(xMax - xMin, yMax - yMin); }

    // A point in metres from the corner.
    std::string Local(double x, double y) const
    {
        if (recorder != nullptr) recorder->Add(x, y);
        char text[2 * 32 + 1];
        char* const comma = WriteMetres(x - xMin, text);
        *comma = ',';
        return std::string(text, WriteMetres(y - yMin, comma + 1));
    }
    // A circle's reach, for a frame that records what is drawn.
    void Cover(double x, double y, double radius) const
    {
        if (recorder == nullptr || !(radius >= 0)) return;
        recorder->Add(x - radius, y - radius);
        recorder->Add(x + radius, y + radius);
    }
    // Every point drawn through this frame widens that one: a first pass of
    // the drawings finds the box that holds them all.
    void RecordInto(PlanFrame* frame) { recorder = frame; }
    bool Recording() const { return recorder != nullptr; }
    std::string MetreTransform() const
    {
        return "matrix(" + Metres(scale) + " 0 0 " + Metres(-scale) + " " + Metres(margin) + " " +
               Metres((yMax - yMin) * scale + margin) + ")";
    }
    // A stroke of that many drawing units, in metres.
    std::string Stroke(double units) const { return Metres(units / scale); }
    // The plan's corner, from which the metres count.
    double Left() const { return xMin; }
    double Bottom() const { return yMin; }
    std::string Origin() const { return Metres(xMin) + " " + Metres(yMin); }
    API_Box3D Box() const { return {xMin, yMin, 0.0, xMax, yMax, 0.0}; }

    static std::string Number(double value)
    {
        char text[32];
        return std::string(text, WriteNumber(value, text));
    }
    // Number's text into text[32], without its end; where it ends.
    static char* WriteNumber(double value, char* text)
    {
        const double v = std::isfinite(value) ? value : 0.0;
        const auto written = FixedToChars(text, text + 31, v, 2);
        if (written.ec == std::errc()) return written.ptr;
        // A number too long for the field is cut there.
        return text + std::min(31, std::max(0, std::snprintf(text, 32, "%.2f", v)));
    }
    char* WriteX(double x, char* text) const
    {
        return WriteNumber((x - xMin) * scale + margin, text);
    }
    char* WriteY(double y, char* text) const
    {
        return WriteNumber((yMax - y) * scale + margin, text);
    }

private:
    double xMin = std::numeric_limits<double>::max(), xMax = std::numeric_limits<double>::lowest();
    double yMin = std::numeric_limits<double>::max(), yMax = std::numeric_limits<double>::lowest();
    double scale = 1.0;
    double margin = 0.0;
    PlanFrame* recorder = nullptr;
};

// The least width, in drawing units, of a wall's band, a curb or a ditch:
// one a fraction of a unit wide on a large site is still seen.
constexpr double kLeastBand = 3.0;

// What the legend shows besides the heights.
struct LegendEntry {
    std::string colour;
    std::string text;
    double width;  // a line of that width; 0: a swatch; below 0: a dot that wide
};

// What the drawing tells besides its geometry: lines of what it left out, the
// legend's entries and the details it draws on top.
struct PlanNotes {
    std::vector<std::string> lines;
    std::vector<LegendEntry> legend;
    // Texts the drawings write: over every line and dot, so that none hides
    // them.
    std::string texts;
    // Details drawn on a ground of their own over everything else.
    std::string details;
};

// An object's point list (rows of x, y and more in the object's frame)
// placed in the plan: as plan points, as drawn, their heights and whether
// each closes a contour (tagged -1 in column 2).
struct PlacedRows {
    std::vector<API_Coord> plan;
    std::vector<std::string> points, zs;
    std::vector<bool> closes;
};

std::string Hex(double r, double g, double b);

// A hypsometric ramp: low ground dark green through pale yellow to brown,
// high ground near white, so that neighbouring heights stay apart.
std::string Shade(double t);

// The colour of the host's pen of that index; black for no pen.
std::string PenColour(sim::HostSim& host, double pen);

// The attributes of a group drawn in metres from the plan's corner.
std::string MetreGroup(const PlanFrame& frame);

// A point in an object's frame placed in the plan: mirrored, turned and
// moved to the object's position.
API_Coord ObjectPoint(const API_Element& object, double x, double y);

// The list of that name with its heights in column zColumn (2 or more);
// false, with nothing placed, when it lacks that column or has fewer rows
// than minRows.
bool PlacedList(const PlanFrame& frame, const API_Element& object, const ObjectParams& params,
                const char* name, size_t zColumn, size_t minRows, PlacedRows* rows);

// Whether the object is the one of a cut, fill and result set that shows,
// shown in the plan: the others lie on the hidden operator layer.
bool ShownResult(const ObjectParams& params);

// The opening of an object's group, drawn in metres with its outline's pen;
// more holds attributes of its own.
std::string ObjectGroup(const PlanFrame& frame, const char* cls, const char* stroke, double width,
                        const std::string& more = "");

std::string Joined(const std::vector<std::string>& items, const char* gap = " ");

// Path data through the points, a contour closing after each point that
// closes one; its steps apart by the gap.
std::string PathThrough(const std::vector<std::string>& points, const std::vector<bool>& closes,
                        const char* gap);

// The outline between two lines running the same way: along the first and
// back along the second.
std::vector<std::string> Between(std::vector<std::string> first,
                                 const std::vector<std::string>& second);

// A line through placed rows with their heights; head holds its class and
// any attribute of its own.
std::string HeightLine(const std::string& head, const PlacedRows& rows);

// The centre of a circle at a plan point.
std::string Centre(const PlanFrame& frame, double x, double y);

// A height or level as a plan's text shows it: to the centimetre.
std::string Level(double z);

// A text beside a plan point, upright in drawing units, of that class.
std::string Label(const PlanFrame& frame, const char* cls, double x, double y,
                  const std::string& text);

// The middle of the points (their mean), where a drawing writes its text.
API_Coord Middle(const std::vector<API_Coord>& points);

// A legend entry of a swatch, once however many objects show it.
void AddLegend(PlanNotes& notes, const std::string& colour, const std::string& text);

// The two densified edges of a road or a railway's result object
// ("road_SX", "road_DX", rows of x, y, z in the object's frame, the right
// edge running back), each a line of that class with its heights; returns
// the outline of the surface between them, empty when there is none.
std::string RoadEdges(const PlanFrame& frame, const API_Element& object, const ObjectParams& params,
                      const char* edgeClass, std::string* edges);

// The spacing of most points: the median of the distances from each point to
// its nearest other one, in plan metres; 0 for fewer than two places.
double TypicalSpacing(const std::vector<API_Coord>& points);

}  // namespace lvhost::plan
