// The bodies the host makes of the add-on's library parts, one row per part:
// what a cut ('SSUU') or fill ('SADD') link of such an object does to a
// mesh. A body gives a cut surface C (+infinity where it has none) and a
// fill surface F (-infinity where it has none) over the plan, in absolute
// heights; a 'SSUU' link makes the mesh's height min(z, C), a 'SADD' link
// max(z, F). docs/ARCHITECTURE.md (decision 34) says how each body follows
// from its parameters.
#pragma once

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "APIElements.h"

namespace sim {

class HostSim;

struct PlanBox {
    double x0 = 0, y0 = 0, x1 = -1, y1 = -1;  // empty when x1 < x0
    bool Empty() const { return !(x1 >= x0 && y1 >= y0); }
    bool Holds(double x, double y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
    bool Meets(const PlanBox& o) const
    {
        return !Empty() && !o.Empty() && o.x0 <= x1 && o.x1 >= x0 && o.y0 <= y1 && o.y1 >= y0;
    }
    void Add(double x, double y);
    PlanBox Grown(double by) const { return {x0 - by, y0 - by, x1 + by, y1 + by}; }
};

class PartBody {
public:
    static constexpr double kNone = std::numeric_limits<double>::infinity();

    // A border part of the core: heights linear from a to b, each slope's
    // tangent (infinite: upright, no slope from this part).
    struct BorderPart {
        API_Coord3D a, b;
        double tanCut, tanFill;
    };

    // The cut surface at (x, y), or a value >= cap where it does not reach
    // below cap.
    double Cut(double x, double y, double cap) const;
    // The fill surface, or a value <= floor where it does not reach above it.
    double Fill(double x, double y, double floor) const;
    bool HasCut() const { return hasCut; }
    bool HasFill() const { return hasFill; }
    // Where the cut surface can lie below high, or the fill surface above low.
    PlanBox CutReach(double high) const;
    PlanBox FillReach(double low) const;
    // The plan distance from (x, y) to the nearest line where the body bends
    // (the core's border, a channel's axis); at most limit is searched.
    double BendDistance(double x, double y, double limit) const;
    // Lines where the surfaces bend, in plan with absolute heights.
    const std::vector<std::vector<API_Coord3D>>& BendLines() const { return bends; }
    // Lines inside the core where its design height bends (a deck's edges
    // between its triangles, a channel bottom's edges), in plan with
    // absolute heights.
    const std::vector<std::vector<API_Coord3D>>& Creases() const { return creases; }
    // Rays out of the core's corners along which its surfaces bend or
    // step: out of a convex corner each sloped side's normal (the slope is
    // a cone between them), out of a concave one the line where the two
    // sides' slopes meet, out of a straight one where the border's height
    // bends (or its slope starts) the normal, out of a strip's end corners
    // its end lines (its slopes stop there), round a channel's ends and
    // turns a fan, inside its turns the line halving the turn from the
    // path's vertex (the nearest path point jumps from leg to leg there).
    struct Ray {
        API_Coord3D from;
        double ux, uy;
        // A line halving a turn: where the height steps across it, the
        // step lies on it exactly, as on a border.
        bool halving = false;
    };
    const std::vector<Ray>& Rays() const { return rays; }
    // Lines outside the core, within reach of it, where the border part
    // nearest a point changes between two parts that meet at no corner (a
    // road's legs across a hairpin, a leg and an end line): each side's
    // height comes from another part there, so the surfaces step or bend
    // along a line no corner's ray gives. Where neither side has a surface
    // (past a road's end line on both), none. Found once for each reach
    // and kept: a body is graded again with every link that follows it.
    std::vector<std::vector<API_Coord3D>> Divides(const PlanBox& reach) const;
    // A plane of the cut (or fill) surface over a convex region of the plan
    // it may be the surface on: z = at.z + gx (x - at.x) + gy (y - at.y).
    struct Plane {
        API_Coord3D at;
        double gx, gy;
        std::vector<API_Coord> region;  // counter-clockwise
        // A sloped part's face: the part's index and its side (1 left of
        // it, -1 right), as the other surface's face there has them.
        Int32 part = -1;
        Int32 side = 0;
    };
    // The planes the surface is made of: a core's (over its box or its
    // triangles), each sloped part's face on either side of it out to
    // reach, a channel's bottom and sides. Not the cones round corners, nor
    // a drawn cross-section's pieces.
    std::vector<Plane> Planes(bool cut, double reach) const;
    // The body's narrowest width: finer features are not expected.
    double Narrowest() const { return narrowest; }
    // The steepest its cut (or fill) surface rises anywhere, and whether it
    // steps up or down where a border part stands upright: a piece of plan
    // whose middle lies farther from the ground than this allows over its
    // size is not reached.
    double Steepest(bool cut) const { return cut ? steepestCut : steepestFill; }
    bool Stepped(bool cut) const { return cut ? steppedCut : steppedFill; }
    // The lowest the cut surface's slopes can lie (the highest the fill's)
    // within r of (x, y): where the nearest border part changes between
    // parts of other heights or angles the slope jumps, so no rise bounds
    // it; every part that can be nearest somewhere within r is weighed.
    // kNone (-kNone) where no slope can come there.
    double SlopeBound(bool cut, double x, double y, double r) const;
    // The lowest the cut surface lies within r of (x, y) (the highest the
    // fill's): kNone (-kNone) where it has none there; -kNone (kNone),
    // no bound, where a core or a channel's upright side may lie within r,
    // and for a drawn cross-section.
    double SurfaceBound(bool cut, double x, double y, double r) const;
    double LowestDesign() const { return designLow; }
    double HighestDesign() const { return designHigh; }

    // Builders, in plan with absolute heights.
    // A core polygon at the height level + gradient . (p - origin).
    static std::shared_ptr<PartBody> Platform(const std::vector<API_Coord>& ring, double level,
                                              API_Coord origin, API_Coord gradient, double tanCut,
                                              double tanFill);
    // A strip between two lines running the same way: each side's slopes.
    static std::shared_ptr<PartBody> Strip(const std::vector<API_Coord3D>& left,
                                           const std::vector<API_Coord3D>& right, double leftCut,
                                           double leftFill, double rightCut, double rightFill);
    // A channel whose bottom runs along the path: half widths at the top and
    // at the bottom, and its depth from the top to the bottom.
    static std::shared_ptr<PartBody> Channel(const std::vector<API_Coord3D>& path, double halfTop,
                                             double halfBottom, double depth);
    // A piece of a cross-section: from s0 to s1 across the path (to its
    // left positive, as a profile's x lies where the ditch samples its
    // ground), its underside linear from y0 to y1 over the path's height.
    struct SectionPiece {
        double s0, s1, y0, y1;
    };
    // A channel of a drawn cross-section along its path, cut off square at
    // the path's ends: the pieces, ascending and apart, hang from the path's
    // heights (the section's origin).
    static std::shared_ptr<PartBody> Profiled(const std::vector<API_Coord3D>& path,
                                              std::vector<SectionPiece> section);
    // The underside of a profile's hatches (polygons in its plane, x
    // across, y up): at each x the lowest point of any hatch there.
    static std::vector<SectionPiece> LowerEnvelope(
        const std::vector<std::vector<API_Coord>>& hatches);

    struct Nearest {
        double distance = kNone;
        double z = 0;
        size_t part = 0;
    };

    // Whether the two have one core and one border, as a road's or a
    // plateau's cut and fill objects have: then they share their last
    // searches, so that the fill asks again what the cut asked at a point.
    static bool ShareSearches(const PartBody& a, const PartBody& b);
    // The searches that follow ask mostly within r of (x, y): they weigh
    // only the parts and core triangles that can answer there, until
    // Unfocus. The answers stay those of the whole search.
    void FocusOn(double x, double y, double r) const;
    void Unfocus() const { searches->focus.on = false; }
    // Whether the two are one body, made from the same lists and
    // parameters (an object placed anew where it stood): each grades the
    // terrain as the other does.
    static bool Same(const PartBody& a, const PartBody& b);

private:
    enum class Core { Polygon, Triangles, None };
    // One core and one border, their heights and slopes.
    static bool SameBorder(const PartBody& a, const PartBody& b);

    bool InCore(double x, double y, double* z) const;
    // Whether (x, y), nearest to the part (a leg of L or R), lies beyond
    // the end line that leg ends at (by more than margin): a strip's
    // slopes stop there.
    bool BeyondEnd(double x, double y, size_t part, double margin = 0) const;
    bool InCoreSearch(double x, double y, double* z) const;
    // The nearest border (or path) point within limit, sloped parts before
    // upright ones where they tie.
    Nearest NearestPart(double x, double y, double limit) const;
    // Out of border point q along the unit direction u, where q stops being
    // the nearest border point (on a divide), within reach.
    struct DivideAt {
        bool valid = false;
        size_t nearPart = 0, farPart = 0;
        API_Coord p{0, 0};
    };
    DivideAt DivideAlong(const API_Coord& q, bool qCorner, double ux, double uy,
                         double reach) const;
    void Finish();

    Core core = Core::None;
    std::vector<API_Coord> ring;
    double level = 0;
    API_Coord origin{0, 0}, gradient{0, 0};
    std::vector<std::array<API_Coord3D, 3>> triangles;
    std::vector<BorderPart> parts;
    bool channel = false;
    double halfTop = 0, halfBottom = 0, depth = 0;
    // A drawn cross-section (Profiled); halfTop is then its farther side.
    std::vector<SectionPiece> section;
    bool SectionAt(double s, double* y) const;
    void AddOffsetLine(const std::vector<API_Coord3D>& path, double s);
    bool hasCut = false, hasFill = false;
    double minTanCut = kNone, minTanFill = kNone;
    double designLow = 0, designHigh = 0;
    double narrowest = 0;
    double steepestCut = 0, steepestFill = 0;
    bool steppedCut = false, steppedFill = false;
    PlanBox box;
    std::vector<std::vector<API_Coord3D>> bends, creases;
    std::vector<Ray> rays;
    // A strip's end lines (L, R) each with the next corners of the deck
    // (L, R); its legs along each side.
    std::vector<std::array<API_Coord3D, 4>> ends;
    size_t legs = 0;
    // Each end line's deck side (the cross of its next corners' middle
    // with it) and its length in plan.
    std::array<double, 2> endDeck{}, endLength{};
    void AddRays(const std::vector<API_Coord3D>& ring, const std::vector<char>& sloped);
    void AddBottomEdge(const std::vector<API_Coord3D>& path);
    void AddTurnRays(const std::vector<API_Coord3D>& path);

    // Parts and triangles by runs of their numbers, each run bounded by its
    // box and by the band within r of the chord from its first corner to
    // its last: a border and a deck are chains, whose neighbours in number
    // are neighbours in plan, so a run's band hugs a long thin road, along
    // any heading, where square cells over its box would each hold a
    // stretch of it.
    struct Runs {
        struct Node {
            PlanBox box;
            double ax = 0, ay = 0, dx = 0, dy = 0, inverse = 0, r = 0;
            UInt32 begin = 0, end = 0;  // the items, a leaf's when first is 0
            UInt32 first = 0;           // its halves, first and first + 1
            // The squared distance from (x, y) to the chord.
            double Chord(double x, double y) const
            {
                const double t = std::clamp(((x - ax) * dx + (y - ay) * dy) * inverse, 0.0, 1.0);
                const double ox = x - ax - t * dx, oy = y - ay - t * dy;
                return ox * ox + oy * oy;
            }
            // Whether its items may hold (x, y).
            bool Near(double x, double y) const { return box.Holds(x, y) && Chord(x, y) <= r * r; }
            // Whether every point of its items lies farther from (x, y) than
            // bound (bound2 its square).
            bool Beyond(double x, double y, double bound, double bound2) const
            {
                const double bx = std::max({box.x0 - x, x - box.x1, 0.0});
                const double by = std::max({box.y0 - y, y - box.y1, 0.0});
                if (bx * bx + by * by > bound2) return true;
                const double reach = r + bound;
                return Chord(x, y) > reach * reach;
            }
        };
        std::vector<Node> nodes;  // the root first
        // Each item's corners, three a item (a part's last twice).
        void Build(const std::vector<API_Coord>& corners);
        // Visits the items of the runs not skipped, lower numbers first,
        // until visit answers true; whether it did.
        template <class Skip, class Visit>
        bool Each(Skip skip, Visit visit) const
        {
            if (nodes.empty()) return false;
            UInt32 stack[64];
            size_t top = 0;
            stack[top++] = 0;
            while (top > 0) {
                const Node& node = nodes[stack[--top]];
                if (skip(node)) continue;
                if (node.first == 0) {
                    for (UInt32 i = node.begin; i < node.end; ++i)
                        if (visit(i)) return true;
                    continue;
                }
                stack[top++] = node.first + 1;
                stack[top++] = node.first;
            }
            return false;
        }
    };
    Runs partRuns, triangleRuns;
    // Each part as the searches weigh it, worked out once: its start, its
    // run to its end, that run's square and its length in plan, whether it
    // stands upright, and the end lines its leg ends at (bit e: ends[e]).
    struct Segment {
        double ax, ay, az, dx, dy, dz, length2, length;
        bool upright;
        UInt8 endLines;
        // The squared plan distance from (x, y) to the part, and where along
        // it (0 to 1) the nearest point lies.
        double Distance2(double x, double y, double* t) const
        {
            const double ux = x - ax, uy = y - ay;
            *t = std::clamp(length2 > 0 ? (ux * dx + uy * dy) / length2 : 0.0, 0.0, 1.0);
            const double qx = ux - *t * dx, qy = uy - *t * dy;
            return qx * qx + qy * qy;
        }
    };
    std::vector<Segment> segments;
    // The core's triangles in plan with their signed doubled areas.
    struct CoreTriangle {
        API_Coord a, b, c;
        double area;
    };
    std::vector<CoreTriangle> coreTriangles;
    // The last search, asked again by the next operation of the same body
    // or of a twin.
    struct Memo {
        double x = PartBody::kNone, y = PartBody::kNone, limit = -1;
        Nearest nearest;
    };
    struct CoreMemo {
        double x = PartBody::kNone, y = PartBody::kNone, z = 0;
        bool inside = false;
    };
    // Where searches are to come (a triangle checked): the parts that can
    // be nearest, or tie, within r of (x, y), and the core's triangles there,
    // ascending; a search there weighs only those.
    struct Focus {
        bool on = false;
        double x = 0, y = 0, r2 = 0;
        std::vector<UInt32> parts, triangles;
        bool Holds(double px, double py) const
        {
            return on && (px - x) * (px - x) + (py - y) * (py - y) <= r2;
        }
    };
    struct Searches {
        Memo memo;
        CoreMemo core;
        // The part found last: the next search, mostly near it, weighs it first.
        size_t lastPart = 0;
        Focus focus;
    };
    mutable std::shared_ptr<Searches> searches = std::make_shared<Searches>();
    // The divides out to each reach asked, the latest last: a reach
    // changes only with the highest or lowest design height graded.
    std::vector<std::vector<API_Coord3D>> DividesWithin(double reach) const;
    // The border walked with the outside on its right, counter-clockwise
    // round a core.
    std::vector<API_Coord> OutsideLoop() const;
    mutable std::vector<std::pair<double, std::vector<std::vector<API_Coord3D>>>> dividesFound;
};

// Where an object's point (x, y) lies in plan: mirrored (x negated), turned
// by the object's angle and moved to its position; a direction at that
// angle in the object's frame, mirrored and turned alike.
API_Coord PlacedPoint(const API_Element& object, double x, double y);
API_Coord PlacedDirection(const API_Element& object, double angle);
// The absolute height of a height h in an object's frame: its story's level
// (0 where the project lacks the story), its own level and h.
double PlacedHeight(HostSim& host, const API_Element& object, double h);

// A ditch's width across its path (to its left positive) as its body takes it:
// its profile's hatches when it takes a profile from the profile manager,
// else its top. False when its profile is missing.
bool DitchSpan(HostSim& host, bool fromProfile, Int32 profileIndex, double topWidth, double* left,
               double* right);

// The body of the element's library part for a link of that operation
// ('SSUU' or 'SADD'); null when the part has none (walls, buildings, ... or
// any element that is no object).
std::shared_ptr<const PartBody> BodyOfElement(HostSim& host, const API_Guid& guid);

}  // namespace sim
