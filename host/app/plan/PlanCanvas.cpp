/*
 * Builds the SVG fragments for the plan out of numbers, pens, points and parameter lists.
 * PlacedList takes an object's cells through ObjectPoint into plan coordinates and through the
 * frame into text, which PathThrough and HeightLine then string together. Results are returned or
 * appended to what the caller passes in; nothing goes to a stream here. Placing a point through
 * the frame's Local or Cover also widens the recording frame when one is set, so these calls
 * measure the drawing as well as write it.
 */
#include "PlanCanvas.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "HostSim.h"
#include "PartBodies.h"
#include "ProjectElements.h"
#include "SimAttributes.h"

namespace lvhost::plan {

std::string Escaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                // The cast keeps the bytes of UTF-8 letters, which are negative where char is
                // signed. Tabs and line breaks fall below 0x20 and are dropped too.
                if (static_cast<unsigned char>(c) >= 0x20) out += c;
        }
    }
    return out;
}

std::string Metres(double value)
{
    char text[32];
    return std::string(text, WriteMetres(value, text));
}

char* WriteMetres(double value, char* text)
{
    // The shortest text that reads back as the same double takes at most 24 characters, so 32 are
    // enough. No terminator is written, so callers must use the returned end. Infinity and NaN
    // become 0, as SVG has no number for them.
    return std::to_chars(text, text + 32, std::isfinite(value) ? value : 0.0).ptr;
}

std::string Hex(double r, double g, double b)
{
    auto byte = [](double v) {
        // Rounded, not cut: 0.5 gives 127.5 and so 128, written as 80.
        return int(std::lround(std::clamp(std::isfinite(v) ? v : 0.0, 0.0, 1.0) * 255.0));
    };
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", byte(r), byte(g), byte(b));
    return text;
}

std::string Shade(double t)
{
    static const double stops[][3] = {{0.10, 0.40, 0.20}, {0.45, 0.70, 0.35}, {0.93, 0.90, 0.55},
                                      {0.85, 0.60, 0.30}, {0.55, 0.33, 0.18}, {0.95, 0.93, 0.90}};
    constexpr int last = int(std::size(stops)) - 1;
    t = std::clamp(std::isfinite(t) ? t : 0.0, 0.0, 1.0) * last;
    // At t = 1 the scaled value is 5, and k is held at 4 so that k + 1 is still a stop; f is then
    // 1 and gives the last colour. For t = 0.5 the value is 2.5, halfway between stops 2 and 3.
    const int k = std::min(int(t), last - 1);
    const double f = t - k;
    return Hex(stops[k][0] + f * (stops[k + 1][0] - stops[k][0]),
               stops[k][1] + f * (stops[k + 1][1] - stops[k][1]),
               stops[k][2] + f * (stops[k + 1][2] - stops[k][2]));
}

std::string PenColour(sim::HostSim& host, double pen)
{
    API_Attribute attribute;
    std::memset(static_cast<void*>(&attribute), 0, sizeof attribute);
    attribute.header.typeID = API_PenAttrID;
    // Clamped before the cast, since converting a double outside the range of Int32 is undefined;
    // a fraction is cut off. Index 0 then returns black without asking the host.
    attribute.header.index = std::isfinite(pen) ? Int32(std::clamp(pen, 0.0, 1e6)) : 0;
    if (attribute.header.index < 1 || host.Attrs().Get(&attribute) != NoError) return "#000000";
    return Hex(attribute.pen.rgb.f_red, attribute.pen.rgb.f_green, attribute.pen.rgb.f_blue);
}

std::string MetreGroup(const PlanFrame& frame)
{
    return "transform=\"" + frame.MetreTransform() + "\" data-origin=\"" + frame.Origin() + "\"";
}

API_Coord ObjectPoint(const API_Element& object, double x, double y)
{
    return sim::PlacedPoint(object, x, y);
}

bool PlacedList(const PlanFrame& frame, const API_Element& object, const ObjectParams& params,
                const char* name, size_t zColumn, size_t minRows, PlacedRows* rows)
{
    size_t columns = 1;
    const std::vector<double> cells = params.Cells(name, &columns);
    // With zColumn at 2 or more, this check also covers the reads of cells 0 to 2 below.
    if (columns <= zColumn || cells.size() < minRows * columns) return false;
    for (size_t row = 0; row < cells.size() / columns; ++row) {
        const double* cell = &cells[row * columns];
        // Rows are appended to what is already there, and the four lists grow together, so one
        // index means the same point in each.
        rows->plan.push_back(ObjectPoint(object, cell[0], cell[1]));
        rows->points.push_back(frame.Local(rows->plan.back().x, rows->plan.back().y));
        rows->zs.push_back(Metres(cell[zColumn]));
        rows->closes.push_back(cell[2] == -1.0);
    }
    return true;
}

bool ShownResult(const ObjectParams& params)
{
    return params.Text("operatore") == "result" && params.Number("show_2d", 1) != 0;
}

std::string ObjectGroup(const PlanFrame& frame, const char* cls, const char* stroke, double width,
                        const std::string& more)
{
    // The tag is left without its closing bracket, so the caller can add attributes and must end
    // it. Text in more has to bring its own trailing space.
    return std::string("<g class=\"") + cls + "\" stroke=\"" + stroke + "\" stroke-width=\"" +
           frame.Stroke(width) + "\" " + more + MetreGroup(frame);
}

std::string Joined(const std::vector<std::string>& items, const char* gap)
{
    std::string text;
    for (size_t i = 0; i < items.size(); ++i) {
        // Appended piece by piece: "text" + string trips a false overlap
        // warning of the compiler.
        if (i > 0) text += gap;
        text += items[i];
    }
    return text;
}

std::string PathThrough(const std::vector<std::string>& points, const std::vector<bool>& closes,
                        const char* gap)
{
    std::vector<std::string> steps;
    bool starting = true;
    for (size_t i = 0; i < points.size(); ++i) {
        std::string step = starting ? "M" : "L";
        step += points[i];
        // The point after a closing one starts a new contour. Points a, b, c, d with only b
        // closing and a space as gap give "Ma Lb Z Mc Ld". A list of closes shorter than the
        // points closes nothing past its end.
        starting = i < closes.size() && closes[i];
        if (starting) step += gap, step += 'Z';
        steps.push_back(std::move(step));
    }
    return Joined(steps, gap);
}

std::vector<std::string> Between(std::vector<std::string> first,
                                 const std::vector<std::string>& second)
{
    // The second line is added backwards; in its own order the outline would cross itself.
    first.insert(first.end(), second.rbegin(), second.rend());
    return first;
}

std::string HeightLine(const std::string& head, const PlacedRows& rows)
{
    return "<polyline " + head + " fill=\"none\" points=\"" + Joined(rows.points) + "\" data-z=\"" +
           Joined(rows.zs) + "\"/>\n";
}

std::string Centre(const PlanFrame& frame, double x, double y)
{
    const std::string xy = frame.Local(x, y);
    // The number text has a point for decimals whatever the locale, so the only comma is the one
    // between x and y.
    const size_t comma = xy.find(',');
    return "cx=\"" + xy.substr(0, comma) + "\" cy=\"" + xy.substr(comma + 1) + "\"";
}

std::string Level(double z)
{
    char text[32];
    // A height of -0.004 prints as "-0.00" and is returned as "0.00".
    std::snprintf(text, sizeof text, "%.2f", std::isfinite(z) ? z : 0.0);
    // No negative zero where a height rounds to nothing.
    return std::string(text) == "-0.00" ? "0.00" : text;
}

std::string Label(const PlanFrame& frame, const char* cls, double x, double y,
                  const std::string& text)
{
    // X and Y do not record the point as Local does, so it is covered here, with no allowance for
    // the length of the text.
    frame.Cover(x, y, 0.0);
    return std::string("<text class=\"") + cls + "\" x=\"" + frame.X(x) + "\" y=\"" + frame.Y(y) +
           "\" dx=\"4\" dy=\"-3\">" + Escaped(text) + "</text>\n";
}

API_Coord Middle(const std::vector<API_Coord>& points)
{
    API_Coord sum{0, 0};
    for (const API_Coord& p : points) sum.x += p.x, sum.y += p.y;
    // A divisor of at least 1 makes an empty list give the point 0, 0 instead of NaN.
    const double n = double(std::max<size_t>(points.size(), 1));
    return {sum.x / n, sum.y / n};
}

void AddLegend(PlanNotes& notes, const std::string& colour, const std::string& text)
{
    // Entries are matched by text alone, so the first colour given for a text stays.
    for (const LegendEntry& entry : notes.legend)
        if (entry.text == text) return;
    notes.legend.push_back({colour, text, 0.0});
}

std::string RoadEdges(const PlanFrame& frame, const API_Element& object, const ObjectParams& params,
                      const char* edgeClass, std::string* edges)
{
    std::vector<std::string> outline;
    for (const char* name : {"road_SX", "road_DX"}) {
        PlacedRows rows;
        // A list that is missing its height column is skipped, and the outline then holds the
        // other edge alone.
        if (!PlacedList(frame, object, params, name, 2, 0, &rows)) continue;
        outline.insert(outline.end(), rows.points.begin(), rows.points.end());
        *edges += HeightLine(std::string("class=\"") + edgeClass + "\"", rows);
    }
    // The points run on from the first list into the second in stored order, and the path has no
    // final Z.
    return PathThrough(outline, {}, "");
}

}  // namespace lvhost::plan
