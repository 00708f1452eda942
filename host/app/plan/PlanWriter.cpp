// The floor plan as an SVG drawing: the frame round what is drawn, the
// terrains, each object by its library part's drawing, the host's own
// elements, the legend, the scale and north.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "ElementDatabase.h"
#include "HeightBands.h"
#include "PlanCanvas.h"
#include "PlanDrawings.h"
#include "ProjectElements.h"
#include "ProjectViews.h"

namespace lvhost::plan {

namespace {

using sim::ElementDatabase;

constexpr char kCameraLegend[] = "camera: eye and view";

// Survey points a path of dots holds: some 200 kB of path data.
constexpr size_t kDotsPerPath = 10000;

// The rings of a polygon memo: contour k ends at ends[k]; coordinates count
// from 1 and each ring repeats its first vertex at its end.
std::vector<std::vector<API_Coord>> Rings(const API_Polygon& poly,
                                          const std::vector<API_Coord>& coords,
                                          const std::vector<Int32>& ends)
{
    std::vector<std::vector<API_Coord>> rings;
    const Int32 n = std::min(poly.coordCount, Int32(coords.size()) - 1);
    std::vector<Int32> bounds{0};
    if (poly.contourCount < 1 || ends.size() < size_t(poly.contourCount) + 1)
        bounds.push_back(n);
    else
        for (Int32 k = 1; k <= poly.contourCount; ++k)
            bounds.push_back(std::clamp(ends[size_t(k)], bounds.back(), n));
    for (size_t k = 1; k < bounds.size(); ++k) {
        std::vector<API_Coord> ring;
        for (Int32 i = bounds[k - 1] + 1; i <= bounds[k]; ++i) ring.push_back(coords[size_t(i)]);
        if (!ring.empty()) rings.push_back(std::move(ring));
    }
    return rings;
}

// A round number of 1, 2 or 5 times a power of ten, at most value.
double RoundDown125(double value)
{
    if (!(value > 0) || !std::isfinite(value)) return 1.0;
    const double power = std::pow(10.0, std::floor(std::log10(value)));
    for (double m : {5.0, 2.0, 1.0})
        if (m * power <= value) return m * power;
    return power;
}

std::string Height(double z, double step)
{
    char text[32];
    const int decimals = step >= 1 ? 0 : std::min(6, int(std::ceil(-std::log10(step) - 1e-9)));
    std::snprintf(text, sizeof text, "%.*f", decimals, z);
    return text;
}

// The legend beside the plan: the height bands with their levels (none when
// there are no bands), then the lines and bands the objects draw.
void DrawLegend(const PlanFrame& frame, const HeightBands& bands, double low, double high,
                const PlanNotes& notes, std::ostream& svg)
{
    const double left = frame.Width() + 10, top = 30, barHeight = 300, barWidth = 24;
    svg << "<g id=\"legend\" font-size=\"12\">\n";
    double y = 20;
    if (bands.count > 0) {
        svg << "<text x=\"" << PlanFrame::Number(left)
            << "\" y=\"20\" font-weight=\"bold\">Height (m)</text>\n";
        const double band = barHeight / bands.count;
        for (int k = 0; k < bands.count; ++k)
            svg << "<rect class=\"band\" x=\"" << PlanFrame::Number(left) << "\" y=\""
                << PlanFrame::Number(top + band * (bands.count - 1 - k)) << "\" width=\""
                << PlanFrame::Number(barWidth) << "\" height=\"" << PlanFrame::Number(band + 0.5)
                << "\" fill=\"" << BandColour(bands, k, low, high) << "\"/>\n";
        svg << "<rect x=\"" << PlanFrame::Number(left) << "\" y=\"" << PlanFrame::Number(top)
            << "\" width=\"" << PlanFrame::Number(barWidth) << "\" height=\""
            << PlanFrame::Number(barHeight) << "\" fill=\"none\" stroke=\"black\"/>\n";
        // The levels between the bands, as many as can be read.
        const int every = std::max(1, (bands.count + 11) / 12);
        for (int k = 0; k <= bands.count; k += every) {
            const double mark = top + barHeight - band * k;
            svg << "<line x1=\"" << PlanFrame::Number(left + barWidth) << "\" y1=\""
                << PlanFrame::Number(mark) << "\" x2=\"" << PlanFrame::Number(left + barWidth + 5)
                << "\" y2=\"" << PlanFrame::Number(mark) << "\" stroke=\"black\"/><text x=\""
                << PlanFrame::Number(left + barWidth + 8) << "\" y=\""
                << PlanFrame::Number(mark + 4) << "\">" << Height(bands.Level(k), bands.step)
                << "</text>\n";
        }
        y = top + barHeight + 30;
    }
    for (const LegendEntry& entry : notes.legend) {
        if (entry.width < 0)
            svg << "<circle cx=\"" << PlanFrame::Number(left + barWidth / 2) << "\" cy=\""
                << PlanFrame::Number(y - 4) << "\" r=\""
                << PlanFrame::Number(std::max(1.5, -entry.width / 2)) << "\" fill=\""
                << entry.colour << "\"/>";
        else if (entry.width > 0)
            svg << "<line x1=\"" << PlanFrame::Number(left) << "\" y1=\""
                << PlanFrame::Number(y - 4) << "\" x2=\"" << PlanFrame::Number(left + barWidth)
                << "\" y2=\"" << PlanFrame::Number(y - 4) << "\" stroke=\"" << entry.colour
                << "\" stroke-width=\"" << PlanFrame::Number(entry.width) << "\"/>";
        else
            svg << "<rect x=\"" << PlanFrame::Number(left) << "\" y=\"" << PlanFrame::Number(y - 10)
                << "\" width=\"" << PlanFrame::Number(barWidth) << "\" height=\"12\" fill=\""
                << entry.colour << "\"/>";
        svg << "<text x=\"" << PlanFrame::Number(left + barWidth + 8) << "\" y=\""
            << PlanFrame::Number(y) << "\">" << Escaped(entry.text) << "</text>\n";
        y += 18;
    }
    svg << "</g>\n";
}

// A scale bar of a round length about a fifth of the plan, and north, in the
// band below the plan.
void DrawScaleAndNorth(const PlanFrame& frame, std::ostream& svg)
{
    const double length = RoundDown125(frame.Extent() / 5);
    const double units = length * frame.Scale();
    const double x0 = 20, y0 = frame.Height() + 30;  // in the band of 70 below
    svg << "<g id=\"scale\" font-size=\"12\">\n";
    for (int k = 0; k < 4; ++k)
        svg << "<rect x=\"" << PlanFrame::Number(x0 + units * k / 4) << "\" y=\""
            << PlanFrame::Number(y0) << "\" width=\"" << PlanFrame::Number(units / 4)
            << "\" height=\"8\" fill=\"" << (k % 2 == 0 ? "black" : "white")
            << "\" stroke=\"black\"/>\n";
    svg << "<text x=\"" << PlanFrame::Number(x0) << "\" y=\"" << PlanFrame::Number(y0 - 4)
        << "\" text-anchor=\"middle\">0</text><text x=\"" << PlanFrame::Number(x0 + units)
        << "\" y=\"" << PlanFrame::Number(y0 - 4) << "\" text-anchor=\"middle\">" << Metres(length)
        << " m</text>\n</g>\n";
    const double nx = frame.Width() - 30, ny = frame.Height() + 10;
    svg << "<g id=\"north\" font-size=\"14\" font-weight=\"bold\">\n<path d=\"M"
        << PlanFrame::Number(nx) << "," << PlanFrame::Number(ny + 18) << " L"
        << PlanFrame::Number(nx - 9) << "," << PlanFrame::Number(ny + 50) << " L"
        << PlanFrame::Number(nx) << "," << PlanFrame::Number(ny + 42) << " L"
        << PlanFrame::Number(nx + 9) << "," << PlanFrame::Number(ny + 50)
        << " Z\" fill=\"black\"/>\n<text x=\"" << PlanFrame::Number(nx) << "\" y=\""
        << PlanFrame::Number(ny + 14) << "\" text-anchor=\"middle\">N</text>\n</g>\n";
}

// The step of the height bands: the contour lines' step where an object
// draws them, else the legend's round one.
double BandStep(sim::HostSim& host, const ElementRecords& objects, double low, double high)
{
    for (const API_Element& e : objects) {
        if (PartName(host, e.object.libPartIndex) != "LV_CONTOURLINES") continue;
        const double step = ObjectParams(host, e.header.guid).Number("passo", 0.0);
        if (step > 0 && std::isfinite(step)) return step;
    }
    return high > low ? RoundDown125((high - low) / 5) : 1.0;
}

// What the plan draws of the project's elements, by type; of the survey
// points only where they lie, read once: a survey holds a million, and each
// record read whole costs more than what is drawn of it.
struct PlanElements {
    std::vector<API_Coord> hotspots;
    ElementRecords lines, polylines, fills, objects, cameras;
    std::vector<Terrain> terrains;
};

PlanElements GatherElements(sim::HostSim& host)
{
    std::vector<API_Coord> hotspots;
    const ElementRecords records = ElementsOf(host, API_HotspotID);
    hotspots.reserve(records.size());
    for (const API_Element& e : records) hotspots.push_back(e.hotspot.position);
    return {std::move(hotspots),
            ElementsOf(host, API_LineID),
            ElementsOf(host, API_PolyLineID),
            ElementsOf(host, API_HatchID),
            ElementsOf(host, API_ObjectID),
            ElementsOf(host, API_CameraID),
            Terrains(host)};
}

// The frame round the host's own elements and the terrains, and the
// terrains' range of heights (low above high when there is none).
void FrameElements(sim::HostSim& host, const PlanElements& elements, PlanFrame& frame, double& low,
                   double& high)
{
    ElementDatabase& db = host.Elements();
    for (const API_Coord& p : elements.hotspots) frame.Add(p.x, p.y);
    for (const API_Element& e : elements.lines) {
        frame.Add(e.line.begin.x, e.line.begin.y);
        frame.Add(e.line.end.x, e.line.end.y);
    }
    for (const auto* group : {&elements.polylines, &elements.fills})
        for (const API_Element& e : *group)
            for (const auto& ring :
                 Rings(e.header.type == API_HatchID ? e.hatch.poly : e.polyLine.poly,
                       db.StoredItems<API_Coord>(e.header.guid, ElementDatabase::Coords), {}))
                for (const API_Coord& c : ring) frame.Add(c.x, c.y);
    low = std::numeric_limits<double>::max(), high = std::numeric_limits<double>::lowest();
    for (const Terrain& t : elements.terrains)
        if (t.surface)
            for (const API_Coord3D& v : t.surface->vertices) {
                frame.Add(v.x, v.y);
                low = std::min(low, t.base + v.z), high = std::max(high, t.base + v.z);
            }
    for (const API_Element& e : elements.cameras) {
        frame.Add(e.camera.eye.x, e.camera.eye.y);
        frame.Add(e.camera.target.x, e.camera.target.y);
    }
}

// The objects by their part's drawing: those drawn, and those marked by
// their position and part name for want of one.
struct ObjectDrawings {
    std::vector<std::pair<API_Element, const PartDrawing*>> drawn;
    std::vector<API_Element> marked;
    PlanNotes measured;
};

// Every object drawn, as far as its drawing reaches: a first pass of the
// drawings through a frame that records what they draw.
ObjectDrawings FrameObjects(sim::HostSim& host, const ElementRecords& objects, PlanFrame& frame)
{
    ObjectDrawings drawings;
    PlanFrame probe;
    probe.Fix();
    probe.RecordInto(&frame);
    std::ostream nowhere(nullptr);
    for (const API_Element& e : objects) {
        const PartDrawing* row = DrawingOf(PartName(host, e.object.libPartIndex));
        if (row == nullptr) {
            drawings.marked.push_back(e);
            continue;
        }
        drawings.drawn.push_back({e, row});
        row->draw(host, probe, e, nowhere, drawings.measured);
    }
    return drawings;
}

void WriteFills(ElementDatabase& db, const ElementRecords& fills, const PlanFrame& frame,
                std::ostream& svg)
{
    svg << "<g id=\"fills\" fill=\"#8080ff\" fill-opacity=\"0.1\" stroke=\"#4040c0\" "
           "stroke-width=\"1\">\n";
    for (const API_Element& e : fills) {
        const auto coords = db.StoredItems<API_Coord>(e.header.guid, ElementDatabase::Coords);
        const auto ends = db.StoredItems<Int32>(e.header.guid, ElementDatabase::ContourEnds);
        svg << "<path fill-rule=\"evenodd\" d=\"";
        for (const auto& ring : Rings(e.hatch.poly, coords, ends)) {
            for (size_t i = 0; i < ring.size(); ++i)
                svg << (i == 0 ? "M" : " L") << frame.Point(ring[i]);
            svg << " Z ";
        }
        svg << "\"/>\n";
    }
    svg << "</g>\n";
}

void WritePolylines(ElementDatabase& db, const ElementRecords& polylines, const PlanFrame& frame,
                    std::ostream& svg)
{
    svg << "<g id=\"polylines\" fill=\"none\" stroke=\"#804000\" stroke-width=\"1\">\n";
    for (const API_Element& e : polylines) {
        const auto coords = db.StoredItems<API_Coord>(e.header.guid, ElementDatabase::Coords);
        const Int32 n = std::min(e.polyLine.poly.coordCount, Int32(coords.size()) - 1);
        if (n < 1) continue;
        svg << "<polyline points=\"";
        for (Int32 i = 1; i <= n; ++i) svg << (i == 1 ? "" : " ") << frame.Point(coords[size_t(i)]);
        svg << "\"/>\n";
    }
    svg << "</g>\n";
}

void WriteLines(const ElementRecords& lines, const PlanFrame& frame, std::ostream& svg)
{
    svg << "<g id=\"lines\" stroke=\"#c00000\" stroke-width=\"1\">\n";
    for (const API_Element& e : lines)
        svg << "<line x1=\"" << frame.X(e.line.begin.x) << "\" y1=\"" << frame.Y(e.line.begin.y)
            << "\" x2=\"" << frame.X(e.line.end.x) << "\" y2=\"" << frame.Y(e.line.end.y)
            << "\"/>\n";
    svg << "</g>\n";
}

// Each camera of a walk: its eye, the cone it looks through and its line
// of sight towards the next one's eye, with the eye's height.
void WriteCameras(const ElementRecords& cameras, const PlanFrame& frame, PlanNotes& notes,
                  std::ostream& svg)
{
    if (cameras.empty()) return;
    svg << "<g class=\"cameras\" stroke=\"#c06000\" " << MetreGroup(frame) << ">\n";
    const double eye = 3.0 / frame.Scale(), reach = 16.0 / frame.Scale();
    for (const API_Element& e : cameras) {
        const API_Coord from = e.camera.eye, to = e.camera.target;
        svg << "<polyline class=\"camera\" fill=\"none\" points=\"" << frame.Local(from.x, from.y)
            << " " << frame.Local(to.x, to.y) << "\" data-z=\"" << Metres(e.camera.eyeHeight) << " "
            << Metres(e.camera.targetHeight) << "\" stroke-width=\"" << frame.Stroke(1.0)
            << "\"/>\n";
        const double length = std::hypot(to.x - from.x, to.y - from.y);
        if (length > 0) {
            // A cone 40 degrees wide in front of the eye.
            const double ux = (to.x - from.x) / length, uy = (to.y - from.y) / length;
            const double c = std::cos(0.35), s = std::sin(0.35);
            svg << "<polygon class=\"camera-view\" fill=\"#c06000\" fill-opacity=\"0.35\" "
                   "stroke-width=\""
                << frame.Stroke(0.5) << "\" points=\"" << frame.Local(from.x, from.y) << " "
                << frame.Local(from.x + reach * (c * ux - s * uy),
                               from.y + reach * (s * ux + c * uy))
                << " "
                << frame.Local(from.x + reach * (c * ux + s * uy),
                               from.y + reach * (c * uy - s * ux))
                << "\"/>\n";
        }
        svg << "<circle class=\"camera-eye\" " << Centre(frame, from.x, from.y) << " r=\""
            << Metres(eye) << "\" fill=\"white\" stroke-width=\"" << frame.Stroke(1.5) << "\"/>\n";
    }
    svg << "</g>\n";
    AddLegend(notes, "#c06000", kCameraLegend);
}

// Survey points as dots at most a third as wide as the points lie apart, so
// that however many there are the terrain's bands stay in sight between them.
struct SurveyDots {
    double width = 4.0;
    LegendEntry legend;
};

SurveyDots SurveyPointDots(const std::vector<API_Coord>& hotspots, const PlanFrame& frame)
{
    SurveyDots dots;
    if (hotspots.empty()) return dots;
    const double spacing = TypicalSpacing(hotspots) * frame.Scale();
    if (spacing > 0) dots.width = std::clamp(spacing / 3, 0.3, 4.0);
    char what[96];
    std::snprintf(what, sizeof what, "all %zu survey points", hotspots.size());
    dots.legend = {"black", what, -dots.width};
    return dots;
}

// Wide enough for the longest entry's text, at about 7 units a letter.
double LegendWidth(const HeightBands& bands, const PlanNotes& measured)
{
    double width = bands.count > 0 || !measured.legend.empty() ? 190.0 : 0.0;
    for (const LegendEntry& entry : measured.legend)
        width = std::max(width, 40.0 + 7.0 * double(entry.text.size()));
    return width;
}

// Survey points as dots: each a round cap of a line of no length, a few bytes
// a point where a survey holds a million, in paths of a bounded number of
// points: XML readers refuse an attribute of more than 10 MB, which one path
// of a million dots is.
void WriteSurveyPoints(const std::vector<API_Coord>& hotspots, double dot, const PlanFrame& frame,
                       std::ostream& svg)
{
    svg << "<g id=\"hotspots\">\n";
    if (!hotspots.empty()) {
        const std::string head =
            "<path class=\"survey-points\" fill=\"none\" stroke=\"black\" "
            "stroke-width=\"" +
            PlanFrame::Number(dot) + "\" stroke-linecap=\"round\" d=\"";
        // Through a buffer of its own: the stream's call per piece costs more
        // than the numbers.
        std::vector<char> buffer(size_t(1) << 16);
        char* at = buffer.data();
        char* const flushAt = buffer.data() + buffer.size() - 80;
        for (size_t i = 0; i < hotspots.size(); ++i) {
            if (i % kDotsPerPath == 0) {
                if (i > 0) svg.write(buffer.data(), at - buffer.data()) << "\"/>\n";
                svg << head;
                at = buffer.data();
            }
            const API_Coord& p = hotspots[i];
            *at++ = 'M';
            at = frame.WriteX(p.x, at);
            *at++ = ',';
            at = frame.WriteY(p.y, at);
            *at++ = 'h';
            *at++ = '0';
            if (at >= flushAt) {
                svg.write(buffer.data(), at - buffer.data());
                at = buffer.data();
            }
        }
        svg.write(buffer.data(), at - buffer.data()) << "\"/>\n";
    }
    svg << "</g>\n";
}

// The drawings' notes, then the objects without a drawing: by their
// position and part name, or in a note when they fall outside the plan.
void WriteMarkedObjects(sim::HostSim& host, const std::vector<API_Element>& marked,
                        const PlanNotes& notes, const PlanFrame& frame, std::ostream& svg)
{
    svg << "<g id=\"objects\" font-size=\"12\">\n";
    int noteLine = 0;
    for (const std::string& note : notes.lines)
        svg << "<text x=\"4\" y=\"" << 14 * ++noteLine << "\" fill=\"blue\">" << Escaped(note)
            << "</text>\n";
    for (const API_Element& e : marked) {
        if (!frame.Holds(e.object.position.x, e.object.position.y)) {
            char where[96];
            std::snprintf(where, sizeof where, " at %.3f, %.3f, off the plan", e.object.position.x,
                          e.object.position.y);
            svg << "<text x=\"4\" y=\"" << 14 * ++noteLine << "\" fill=\"blue\">"
                << Escaped(PartName(host, e.object.libPartIndex)) << where << "</text>\n";
            continue;
        }
        const std::string x = frame.X(e.object.position.x), y = frame.Y(e.object.position.y);
        svg << "<circle cx=\"" << x << "\" cy=\"" << y
            << "\" r=\"4\" fill=\"none\" stroke=\"blue\"/>"
            << "<text x=\"" << x << "\" y=\"" << y << "\" dx=\"6\" fill=\"blue\">"
            << Escaped(PartName(host, e.object.libPartIndex)) << "</text>\n";
    }
    svg << "</g>\n" << notes.details;
}

void WriteSvgHead(double width, double height, std::ostream& svg)
{
    svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << PlanFrame::Number(width)
        << "\" height=\"" << PlanFrame::Number(height) << "\" viewBox=\"0 0 "
        << PlanFrame::Number(width) << " " << PlanFrame::Number(height)
        << "\" font-family=\"sans-serif\">\n"
        << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
}

}  // namespace

}  // namespace lvhost::plan

// The view's box: every element's geometry but the objects', which frame it
// only when nothing else does.
bool PlanViewBox(sim::HostSim& host, API_Box3D& box)
{
    using namespace lvhost;
    using namespace lvhost::plan;
    ElementDatabase& db = host.Elements();
    PlanFrame frame;
    for (const API_Element& e : ElementsOf(host, API_HotspotID))
        frame.Add(e.hotspot.position.x, e.hotspot.position.y);
    for (const API_Element& e : ElementsOf(host, API_LineID)) {
        frame.Add(e.line.begin.x, e.line.begin.y);
        frame.Add(e.line.end.x, e.line.end.y);
    }
    for (const Int32 type : {API_PolyLineID, API_HatchID})
        for (const API_Element& e : ElementsOf(host, type))
            for (const auto& ring :
                 Rings(e.header.type == API_HatchID ? e.hatch.poly : e.polyLine.poly,
                       db.StoredItems<API_Coord>(e.header.guid, ElementDatabase::Coords), {}))
                for (const API_Coord& c : ring) frame.Add(c.x, c.y);
    for (const Terrain& t : Terrains(host))
        if (t.surface)
            for (const API_Coord3D& v : t.surface->vertices) frame.Add(v.x, v.y);
    if (frame.Empty())
        for (const API_Element& e : ElementsOf(host, API_ObjectID))
            frame.Add(e.object.position.x, e.object.position.y);
    frame.Fix();
    box = frame.Box();
    return true;
}

bool WritePlan(sim::HostSim& host, const std::filesystem::path& file, const PlanOptions& options)
{
    using namespace lvhost;
    using namespace lvhost::plan;
    const PlanElements elements = GatherElements(host);
    PlanFrame frame;
    double low = 0.0, high = 0.0;
    FrameElements(host, elements, frame, low, high);
    ObjectDrawings objects = FrameObjects(host, elements.objects, frame);
    // Objects that keep their drawing in their parameters stand at the origin,
    // far from a survey in national coordinates: they frame the plan only
    // when nothing else does, and are listed when they fall outside it.
    if (frame.Empty())
        for (const API_Element& e : objects.marked)
            frame.Add(e.object.position.x, e.object.position.y);
    frame.Fix();

    const HeightBands bands =
        low <= high ? BandsOver(low, high, BandStep(host, elements.objects, low, high))
                    : HeightBands{};
    const SurveyDots dots = SurveyPointDots(elements.hotspots, frame);
    if (!elements.hotspots.empty()) objects.measured.legend.push_back(dots.legend);
    if (!elements.cameras.empty()) AddLegend(objects.measured, "#c06000", kCameraLegend);
    const double legendWidth = LegendWidth(bands, objects.measured);
    const double width = frame.Width() + legendWidth, height = frame.Height() + 70.0;
    std::ofstream svg(file, std::ios::binary | std::ios::trunc);
    WriteSvgHead(width, height, svg);

    // Terrain and object geometry: metres from the plan's lower-left corner
    // (data-origin), heights absolute.
    WriteHeightBands(elements.terrains, frame, bands, low, high, svg);
    if (options.triangles) WriteTerrainTriangles(elements.terrains, frame, svg);

    // The host's fills under the objects' drawings: a plateau or a building
    // on a drawn fill shows in its own colour, as its legend does.
    WriteFills(host.Elements(), elements.fills, frame, svg);

    // The objects' drawings: what lies on the ground first, contour lines and
    // the rest over it.
    PlanNotes notes;
    if (!elements.hotspots.empty()) notes.legend.push_back(dots.legend);
    for (PlanLayer layer : {PlanLayer::Ground, PlanLayer::Over})
        for (const auto& [e, row] : objects.drawn)
            if (row->layer == layer) row->draw(host, frame, e, svg, notes);

    WritePolylines(host.Elements(), elements.polylines, frame, svg);
    WriteLines(elements.lines, frame, svg);
    WriteCameras(elements.cameras, frame, notes, svg);
    WriteSurveyPoints(elements.hotspots, dots.width, frame, svg);
    svg << notes.texts;
    WriteMarkedObjects(host, objects.marked, notes, frame, svg);

    if (legendWidth > 0) DrawLegend(frame, bands, low, high, notes, svg);
    DrawScaleAndNorth(frame, svg);
    svg << "</svg>\n";
    svg.close();
    return bool(svg);
}
