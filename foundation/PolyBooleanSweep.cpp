// The scanbeam sweep of the polygon boolean: walks the distinct vertex
// heights upwards, classifies every bound end and every crossing by which of
// its four quadrants lie in the result, and grows the output contours.
#include "foundation/PolyBooleanSweep.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace polybool {

namespace {

// Used as an absolute tolerance, not scaled to the coordinates. From magnitude 2 upwards
// neighbouring doubles lie further apart than this, so there the comparisons amount to exact
// equality.
constexpr double kEpsilon = 2.220446049250313e-16;
// Chunks grow from small (most calls are small) to a cap.
constexpr size_t kFirstChunkBytes = 1024;
// Also bounds a single request: after the 16 header bytes at most 262128 bytes fit, and
// Arena::Allocate fails on anything larger. Sizes double from 1024 until they reach this cap.
constexpr size_t kLargestChunkBytes = 256 * 1024;

// Stored at the start of each chunk, so the arena needs no separate table of its blocks.
struct ChunkHeader {
    GSHandle next;
    size_t size;
};
// Records start at this offset, and sizes are rounded up to 16, so each record lies at a multiple
// of 16 from the start of its chunk.
constexpr size_t kChunkHeader = 16;
static_assert(sizeof(ChunkHeader) <= kChunkHeader);

// Horizontal states of one kind along a boundary.
enum Horizontal { kNoHorizontal = 0, kBottomHorizontal = 1, kTopHorizontal = 2 };

// By the current state and ((e - 1) * 2 + parity).
constexpr int kNextHorizontal[3][6] = {
    {kBottomHorizontal, kTopHorizontal, kTopHorizontal, kBottomHorizontal, kNoHorizontal,
     kNoHorizontal},
    {kNoHorizontal, kNoHorizontal, kNoHorizontal, kNoHorizontal, kTopHorizontal, kTopHorizontal},
    {kNoHorizontal, kNoHorizontal, kNoHorizontal, kNoHorizontal, kBottomHorizontal,
     kBottomHorizontal}};

// Vertex classes: tr + 2 tl + 4 br + 8 bl, each set when that quadrant about
// the point (top right, top left, bottom right, bottom left) is in the result.
enum VertexClass {
    // The sums without a name, 0, 3, 12 and 15, reach the default branch of both switches and add
    // no vertex: the result looks the same on both sides of the point at each level.
    kExternalMaximum = 1,
    kExternalLeftIntermediate = 2,
    kExternalRightIntermediate = 4,
    kRightEdge = 5,
    kInternalMaximumAndMinimum = 6,
    kInternalMinimum = 7,
    kExternalMinimum = 8,
    kExternalMaximumAndMinimum = 9,
    kLeftEdge = 10,
    kInternalLeftIntermediate = 11,
    kInternalRightIntermediate = 13,
    kInternalMaximum = 14
};

ChunkHeader& HeaderOf(GSHandle chunk)
{
    return *reinterpret_cast<ChunkHeader*>(*chunk);
}

// Whether a point belongs to the result, combined over the two kinds.
bool Combine(int operation, bool clip, bool subject)
{
    // Difference shares the default with intersection because Run starts the clip parity at 1. The
    // clip flag then means "outside the clip", so clip && subject is subject minus clip.
    switch (operation) {
        case kExclusiveOr:
            return clip != subject;
        case kUnion:
            return clip || subject;
        default:
            return clip && subject;
    }
}

// A sorted edge table entry (descending top x) and a crossing list entry.
struct SortedEdge {
    // The table is rebuilt for each scanbeam from scratch memory, so no pointer to an entry may
    // outlive the next scratch.Reset.
    Edge* edge;
    SortedEdge* next;
};

// Below the crossing e0 is the left edge and e1 the right one; ProcessCrossing and SwapInTable
// depend on that order. The height is measured from the bottom of the band, not from zero.
struct Crossing {
    Edge* e0;
    Edge* e1;
    double x;
    double height;
    Crossing* next;
};

// Good for one Run only, since the edge table, parities and contour list carry over from height to
// height. It keeps references to the input and both arenas, which must outlive it.
class Sweeper {
public:
    Sweeper(const SweepInput& input, Arena& records, Arena& scratch)
        : input(input), records(records), scratch(scratch), operation(input.operation)
    {
    }

    OutContour* Run();

private:
    // Output contour operations; a missing contour makes each a no-op.
    void NewContour(Edge* edge, double x, double y);
    void AddLeft(OutContour* contour, double x, double y);
    void AddRight(OutContour* contour, double x, double y);
    void MergeLeft(OutContour* p, OutContour* q);
    void MergeRight(OutContour* p, OutContour* q);

    void InsertActive(Edge* edge);
    void FormBundles(double yb);
    void ClassifyBoundary(double yb);
    void BoundaryAction(int vertexClass, Edge* edge, double yb);
    void RemoveFinishedEdges(double yb, bool hasTop, double yt);
    Crossing* FindCrossings(double dy);
    void ProcessCrossing(const Crossing& crossing, double yb);
    void SwapInTable(Edge* e0, Edge* e1);
    void PrepareNextScanbeam(double yt);

    const SweepInput& input;
    // Holds the contours and vertices that Run returns, so the sweep never rewinds it, unlike
    // scratch.
    Arena& records;
    Arena& scratch;
    int operation;

    Edge* active = nullptr;  // the active edge table, ascending x
    OutContour* outList = nullptr;
    OutContour* current = nullptr;  // cf: the contour open along the boundary
    // Per kind, whether the area just above the scanline and right of the last classified edge is
    // inside. ClassifyBoundary does not reset it: closed rings cross a row an even number of
    // times, which brings it back to its starting value.
    int parity[2] = {0, 0};
    // The x of the last vertex taken on the current scanline, which BoundaryAction compares
    // exactly to avoid duplicates.
    double px = 0.0;
};

void Sweeper::NewContour(Edge* edge, double x, double y)
{
    OutContour* contour = records.New<OutContour>();
    OutVertex* vertex = records.New<OutVertex>();
    // After a failed allocation the edge simply has no contour. The add and merge methods ignore
    // null, and Run stops at the next height because the arena stays failed.
    if (contour == nullptr || vertex == nullptr) {
        edge->out[kAbove] = nullptr;
        return;
    }
    *vertex = OutVertex{x, y, nullptr};
    *contour = OutContour{1, false, vertex, vertex, outList, nullptr};
    // Being its own proxy is what ends the walk in Owner, so this must be set before the contour
    // is used anywhere.
    contour->proxy = contour;
    outList = contour;
    edge->out[kAbove] = contour;
}

// Puts the vertex in front of the chain, while AddRight puts it behind. A contour thus grows at
// both ends, one for each of the boundaries that rise from its minimum.
void Sweeper::AddLeft(OutContour* contour, double x, double y)
{
    if (contour == nullptr) return;
    OutVertex* vertex = records.New<OutVertex>();
    if (vertex == nullptr) return;
    // Edges may still hold a record that was merged away, so the chain is looked up through Owner
    // on each call.
    OutContour* owner = Owner(contour);
    *vertex = OutVertex{x, y, owner->left};
    owner->left = vertex;
}

void Sweeper::AddRight(OutContour* contour, double x, double y)
{
    if (contour == nullptr) return;
    OutVertex* vertex = records.New<OutVertex>();
    if (vertex == nullptr) return;
    OutContour* owner = Owner(contour);
    *vertex = OutVertex{x, y, nullptr};
    owner->right->next = vertex;
    owner->right = vertex;
}

// Redirecting only the owner is enough: every other record reaches the new
// owner through its chain of proxies.
void Sweeper::MergeLeft(OutContour* p, OutContour* q)
{
    if (p == nullptr || q == nullptr) return;
    OutContour* pOwner = Owner(p);
    OutContour* qOwner = Owner(q);
    // Set before the test for equal owners, because that case is the closing of a contour and its
    // kind must still be recorded.
    qOwner->hole = true;
    // Both ends already belong to one chain. Splicing it to itself would tie the vertices into an
    // endless loop.
    if (pOwner == qOwner) return;
    // The joined chain reads p then q, so q's owner takes over p's left end and keeps its own
    // right end.
    pOwner->right->next = qOwner->left;
    qOwner->left = pOwner->left;
    pOwner->active = 0;
    pOwner->proxy = qOwner;
}

void Sweeper::MergeRight(OutContour* p, OutContour* q)
{
    if (p == nullptr || q == nullptr) return;
    OutContour* pOwner = Owner(p);
    OutContour* qOwner = Owner(q);
    qOwner->hole = false;
    if (pOwner == qOwner) return;
    // The mirror of MergeLeft: the joined chain reads q then p, so only the right end of q's owner
    // changes.
    qOwner->right->next = pOwner->left;
    qOwner->right = pOwner->right;
    pOwner->active = 0;
    pOwner->proxy = qOwner;
}

// Ascending xb, then dx; equal keys go after the edges already there.
void Sweeper::InsertActive(Edge* edge)
{
    Edge* prev = nullptr;
    Edge* at = active;
    // Comparing xb is meaningful because PrepareNextScanbeam has already moved the edges in the
    // table to the height at which the new bound starts.
    while (at != nullptr && (edge->xb > at->xb || (edge->xb == at->xb && !(edge->dx < at->dx)))) {
        prev = at;
        at = at->next;
    }
    edge->prev = prev;
    edge->next = at;
    if (prev != nullptr)
        prev->next = edge;
    else
        active = edge;
    if (at != nullptr) at->prev = edge;
}

// Coinciding edges of one kind cancel pairwise, so a bundle carries the
// parity of its members and only its head takes part in the classification.
void Sweeper::FormBundles(double yb)
{
    Edge* e0 = nullptr;
    for (Edge* edge = active; edge != nullptr; edge = edge->next) {
        const int own = edge->kind;
        const int other = 1 - own;
        // An edge that ends at yb has nothing above the scanline. Its flag of 0 keeps it out of
        // the new bundles, though it still counts through its kBelow flags.
        edge->bundle[kAbove][own] = edge->top.y != yb ? 1 : 0;
        edge->bundle[kAbove][other] = 0;
        edge->bundleState[kAbove] = kUnbundled;
        if (e0 == nullptr) {
            e0 = edge;
            continue;
        }
        if (edge->bundle[kAbove][own] == 0) continue;
        // The first edge in the table becomes e0 without any test, so its top has to be checked
        // here as well.
        if (std::fabs(e0->xb - edge->xb) <= kEpsilon && std::fabs(e0->dx - edge->dx) <= kEpsilon &&
            e0->top.y != yb) {
            // The later edge collects the flags before the earlier one is cleared; this order must
            // stay. Two coinciding subject edges give 1 ^ 1 = 0 and vanish, three give 1 again,
            // and a subject edge on a clip edge leaves both flags set. As each head may turn into
            // the tail of the next edge, the last edge ends up with the whole bundle.
            edge->bundle[kAbove][own] ^= e0->bundle[kAbove][own];
            edge->bundle[kAbove][other] = e0->bundle[kAbove][other];
            edge->bundleState[kAbove] = kBundleHead;
            e0->bundle[kAbove][kClip] = 0;
            e0->bundle[kAbove][kSubject] = 0;
            e0->bundleState[kAbove] = kBundleTail;
        }
        e0 = edge;
    }
}

void Sweeper::ClassifyBoundary(double yb)
{
    int horizontal[2] = {kNoHorizontal, kNoHorizontal};
    for (Edge* edge = active; edge != nullptr; edge = edge->next) {
        int exists[2];
        for (int k = 0; k < 2; ++k)
            exists[k] = edge->bundle[kAbove][k] + 2 * edge->bundle[kBelow][k];
        // The value is 1 for a bundle that starts here, 2 for one that ends here and 3 for one
        // that passes through. Tails and cancelled bundles with nothing below give 0 for both
        // kinds and are skipped.
        if (exists[kClip] == 0 && exists[kSubject] == 0) continue;

        // Remembers what lies left of the edge just above the scanline. ProcessCrossing rebuilds
        // the areas around a crossing from these values, so they are stored even for edges that do
        // not contribute.
        edge->bundleSide[kClip] = parity[kClip];
        edge->bundleSide[kSubject] = parity[kSubject];

        const int pC = parity[kClip];
        const int pS = parity[kSubject];
        const int hC = horizontal[kClip] != kNoHorizontal ? 1 : 0;
        const int hS = horizontal[kSubject] != kNoHorizontal ? 1 : 0;
        const int aC = edge->bundle[kAbove][kClip];
        const int aS = edge->bundle[kAbove][kSubject];
        const int bC = edge->bundle[kBelow][kClip];
        const int bS = edge->bundle[kBelow][kSubject];
        // Both kinds have a boundary here with the same parity to the left, so they are entered or
        // left together and the edge bounds the result whichever operation is asked for.
        const bool both = exists[kClip] != 0 && exists[kSubject] != 0 && pC == pS;
        bool contributing;
        switch (operation) {
            // Crossing a boundary of either kind flips the exclusive or, so no edge can be ruled
            // out.
            case kExclusiveOr:
                contributing = true;
                break;
            case kUnion:
                // For a union an edge matters only where the other kind does not already cover it;
                // an open horizontal of the other kind also lets it through, as the cover then
                // differs above and below the line. The default branch asks for the opposite, that
                // the other kind be inside.
                contributing = (exists[kClip] != 0 && (!pS || hS)) ||
                               (exists[kSubject] != 0 && (!pC || hC)) || both;
                break;
            default:
                contributing = (exists[kClip] != 0 && (pS || hS)) ||
                               (exists[kSubject] != 0 && (pC || hC)) || both;
                break;
        }
        // The parities describe the area left of the edge just above yb. So br is the area above
        // left, bl above right (after crossing the upper bundle), tr below left (across an open
        // horizontal) and tl below right. At the lower left corner of a lone subject square in a
        // union, pS = 0, aS = 1 and bS = hS = 0, which sets only bl: class 8, and a contour
        // starts.
        const int br = Combine(operation, pC, pS);
        const int bl = Combine(operation, pC ^ aC, pS ^ aS);
        const int tr = Combine(operation, pC ^ hC, pS ^ hS);
        const int tl = Combine(operation, pC ^ hC ^ bC, pS ^ hS ^ bS);

        // Must follow the quadrant tests, which need the parity left of the edge, and precede the
        // table lookup, which needs the parity right of it.
        parity[kClip] ^= aC;
        parity[kSubject] ^= aS;
        for (int k = 0; k < 2; ++k) {
            // At the lower left corner of a square exists is 1 and the parity has become 1, so
            // index 1 of the first row opens a kTopHorizontal. The lower right corner has parity
            // 0, and index 0 of the third row closes it.
            if (exists[k] != 0)
                horizontal[k] = kNextHorizontal[horizontal[k]][(exists[k] - 1) * 2 + parity[k]];
        }

        if (contributing) BoundaryAction(tr + 2 * tl + 4 * br + 8 * bl, edge, yb);
    }
}

void Sweeper::BoundaryAction(int vertexClass, Edge* edge, double yb)
{
    const double xb = edge->xb;
    // References into the edge, so an assignment below changes the edge itself, and above shows
    // what NewContour has just stored.
    OutContour*& above = edge->out[kAbove];
    OutContour*& below = edge->out[kBelow];
    // The first contributing point at an x takes the vertex; a horizontal
    // run ending at the same x adds no duplicate.
    auto newX = [&] {
        if (xb == px) return false;
        px = xb;
        return true;
    };
    // A lone square from (0,0) to (1,1) runs through four cases: class 8 starts the chain with
    // (0,0), class 4 adds (1,0) on the right, class 2 adds (0,1) on the left, and class 1 adds
    // (1,1) on the left and merges the contour with itself, which closes it as an outer one.
    switch (vertexClass) {
        case kExternalMaximum:
            if (newX()) AddLeft(current, xb, yb);
            MergeRight(current, below);
            current = nullptr;
            break;
        case kExternalLeftIntermediate:
            AddLeft(below, xb, yb);
            px = xb;
            current = below;
            break;
        case kExternalRightIntermediate:
            if (newX()) AddRight(current, xb, yb);
            above = current;
            current = nullptr;
            break;
        case kRightEdge:
            // A vertex is added only where the edge itself begins. Scanlines caused by other
            // vertices pass through it without splitting the straight side. The same holds for
            // kLeftEdge.
            if (edge->bottom.y == yb) AddRight(below, xb, yb);
            above = below;
            px = xb;
            break;
        case kInternalMaximumAndMinimum:
            if (newX()) AddRight(current, xb, yb);
            // Finishes the contour below before NewContour starts the one above, since current is
            // needed for the merge and is then replaced.
            MergeLeft(current, below);
            below = nullptr;
            NewContour(edge, xb, yb);
            current = above;
            break;
        case kInternalMinimum:
        case kExternalMinimum:
            NewContour(edge, xb, yb);
            px = xb;
            current = above;
            break;
        case kExternalMaximumAndMinimum:
            if (newX()) AddLeft(current, xb, yb);
            MergeRight(current, below);
            below = nullptr;
            NewContour(edge, xb, yb);
            current = above;
            break;
        case kLeftEdge:
            if (edge->bottom.y == yb) AddLeft(below, xb, yb);
            above = below;
            px = xb;
            break;
        case kInternalLeftIntermediate:
            if (newX()) AddLeft(current, xb, yb);
            above = current;
            current = nullptr;
            break;
        case kInternalRightIntermediate:
            AddRight(below, xb, yb);
            px = xb;
            current = below;
            below = nullptr;
            break;
        case kInternalMaximum:
            if (newX()) AddRight(current, xb, yb);
            MergeLeft(current, below);
            current = nullptr;
            below = nullptr;
            break;
        default:
            break;
    }
}

// Runs after ClassifyBoundary, which still needs the ending edges for their lower side. Edges with
// a successor were already replaced by PrepareNextScanbeam, so those removed here are the last of
// their bounds.
void Sweeper::RemoveFinishedEdges(double yb, bool hasTop, double yt)
{
    for (Edge* edge = active; edge != nullptr; edge = edge->next) {
        if (edge->top.y == yb) {
            // The removed edge keeps its own next pointer, so the loop can step on from it.
            Edge* prev = edge->prev;
            Edge* next = edge->next;
            if (prev != nullptr)
                prev->next = next;
            else
                active = next;
            if (next != nullptr) next->prev = prev;
            // The bundle's remaining tail carries its contour on.
            if (edge->bundleState[kBelow] == kBundleHead && prev != nullptr &&
                prev->bundleState[kBelow] == kBundleTail) {
                prev->out[kBelow] = edge->out[kBelow];
                prev->bundleState[kBelow] = kUnbundled;
                if (prev->prev != nullptr && prev->prev->bundleState[kBelow] == kBundleTail)
                    prev->bundleState[kBelow] = kBundleHead;
            }
        } else if (hasTop) {
            // At its end the edge takes the stored top x, so it meets its vertex without rounding.
            // Elsewhere x is computed from the bottom point rather than from xb, so errors do not
            // add up from band to band: bottom (2,0) with dx 0.5 gives 4 at yt = 4.
            edge->xt =
                edge->top.y == yt ? edge->top.x : edge->bottom.x + edge->dx * (yt - edge->bottom.y);
        }
    }
}

// Edges whose top x order reverses their bottom x order cross inside the
// band; the crossings come back ordered by height.
Crossing* Sweeper::FindCrossings(double dy)
{
    SortedEdge* sorted = nullptr;
    Crossing* crossings = nullptr;
    for (Edge* edge = active; edge != nullptr; edge = edge->next) {
        // Tails are left out because their head stands for them. A head whose flags have cancelled
        // stays in, since its bundle must still change places with the edges it crosses.
        if (edge->bundleState[kAbove] != kBundleHead && edge->bundle[kAbove][kClip] == 0 &&
            edge->bundle[kAbove][kSubject] == 0)
            continue;
        SortedEdge** link = &sorted;
        while (*link != nullptr) {
            Edge* s = (*link)->edge;
            const double den = (s->xt - s->xb) - (edge->xt - edge->xb);
            // The table descends by top x, so the first entry not right of the new edge ends the
            // search: the entries after it cannot have been crossed either. The other two tests
            // keep near parallel edges from dividing by almost zero.
            if (edge->xt >= s->xt || edge->dx == s->dx || std::fabs(den) <= kEpsilon) break;
            // The share of the band at which both edges have the same x. With s going from 0 to 4
            // and edge from 2 to 0, den is 6 and r is 1/3; both are then at x = 4/3, and a band 3
            // high gives height 1.
            const double r = (edge->xb - s->xb) / den;
            Crossing* crossing = scratch.New<Crossing>();
            if (crossing == nullptr) return nullptr;
            *crossing = Crossing{s, edge, s->xb + r * (s->xt - s->xb), r * dy, nullptr};
            // Crossings of equal height stay in the order they were found, because the walk passes
            // equal entries.
            Crossing** at = &crossings;
            while (*at != nullptr && !((*at)->height > crossing->height)) at = &(*at)->next;
            crossing->next = *at;
            *at = crossing;
            link = &(*link)->next;
        }
        SortedEdge* entry = scratch.New<SortedEdge>();
        if (entry == nullptr) return nullptr;
        *entry = SortedEdge{edge, *link};
        *link = entry;
    }
    return crossings;
}

// Advances the state of two edges past their crossing: contours first, then sides, then table
// order. Crossings must come in ascending height, as each one reads the contours and sides left by
// those below it.
void Sweeper::ProcessCrossing(const Crossing& crossing, double yb)
{
    Edge* e0 = crossing.e0;
    Edge* e1 = crossing.e1;
    const int* a0 = e0->bundle[kAbove];
    const int* a1 = e1->bundle[kAbove];
    // If either bundle has cancelled out there is no boundary to cross, so no vertex is due; the
    // sides and the table order are still updated.
    if ((a0[kClip] || a0[kSubject]) && (a1[kClip] || a1[kSubject])) {
        OutContour* p = e0->out[kAbove];
        OutContour* q = e1->out[kAbove];
        const double x = crossing.x;
        const double y = yb + crossing.height;
        int in[2];
        for (int k = 0; k < 2; ++k) {
            const int s0 = e0->bundleSide[k];
            const int s1 = e1->bundleSide[k];
            // Tells whether the wedge between the edges below the crossing is inside: right of e0
            // if e0 carries this kind, otherwise left of e1. If neither does, both stored sides
            // must be inside.
            in[k] = (a0[k] && !s0) || (a1[k] && s1) || (!a0[k] && !a1[k] && s0 && s1);
        }
        // Here tr is the wedge below the crossing, tl the one to the right, br the one to the left
        // and bl the one above. Each is reached from the lower wedge by crossing e1, e0 or both.
        const int tr = Combine(operation, in[kClip], in[kSubject]);
        const int tl = Combine(operation, in[kClip] ^ a1[kClip], in[kSubject] ^ a1[kSubject]);
        const int br = Combine(operation, in[kClip] ^ a0[kClip], in[kSubject] ^ a0[kSubject]);
        const int bl = Combine(operation, in[kClip] ^ a1[kClip] ^ a0[kClip],
                               in[kSubject] ^ a1[kSubject] ^ a0[kSubject]);
        switch (tr + 2 * tl + 4 * br + 8 * bl) {
            case kExternalMaximum:
                if (p != nullptr && q != nullptr) {
                    AddLeft(p, x, y);
                    MergeRight(p, q);
                    e0->out[kAbove] = nullptr;
                    e1->out[kAbove] = nullptr;
                }
                break;
            case kExternalLeftIntermediate:
                // Only the right wedge is in the result. Its lower border is e1 and its upper
                // border is e0, so the contour passes from e1 to e0.
                if (q != nullptr) {
                    AddLeft(q, x, y);
                    e0->out[kAbove] = q;
                    e1->out[kAbove] = nullptr;
                }
                break;
            case kExternalRightIntermediate:
                if (p != nullptr) {
                    AddRight(p, x, y);
                    e1->out[kAbove] = p;
                    e0->out[kAbove] = nullptr;
                }
                break;
            case kInternalMaximumAndMinimum:
                if (p != nullptr && q != nullptr) {
                    AddRight(p, x, y);
                    MergeLeft(p, q);
                    NewContour(e0, x, y);
                    // NewContour stores the contour only in e0, but both edges bound the area
                    // above the crossing and must feed the same record.
                    e1->out[kAbove] = e0->out[kAbove];
                }
                break;
            case kInternalMinimum:
            case kExternalMinimum:
                NewContour(e0, x, y);
                e1->out[kAbove] = e0->out[kAbove];
                break;
            case kExternalMaximumAndMinimum:
                if (p != nullptr && q != nullptr) {
                    AddLeft(p, x, y);
                    MergeRight(p, q);
                    NewContour(e0, x, y);
                    e1->out[kAbove] = e0->out[kAbove];
                }
                break;
            case kInternalLeftIntermediate:
                if (p != nullptr) {
                    AddLeft(p, x, y);
                    e1->out[kAbove] = p;
                    e0->out[kAbove] = nullptr;
                }
                break;
            case kInternalRightIntermediate:
                if (q != nullptr) {
                    AddRight(q, x, y);
                    e0->out[kAbove] = q;
                    e1->out[kAbove] = nullptr;
                }
                break;
            case kInternalMaximum:
                if (p != nullptr && q != nullptr) {
                    AddRight(p, x, y);
                    MergeLeft(p, q);
                    e0->out[kAbove] = nullptr;
                    e1->out[kAbove] = nullptr;
                }
                break;
            default:
                break;
        }
    }

    for (int k = 0; k < 2; ++k) {
        // Each edge now has the other on its opposite side, so its stored parity flips for the
        // kinds the other carries. This has to wait until the wedges above have been worked out
        // from the old sides.
        const int crossedBy0 = e0->bundle[kAbove][k];
        const int crossedBy1 = e1->bundle[kAbove][k];
        if (crossedBy0) e1->bundleSide[k] ^= 1;
        if (crossedBy1) e0->bundleSide[k] ^= 1;
    }
    SwapInTable(e0, e1);
}

// Moves e1 (with the bundle tails before it) in front of e0's bundle. Rounding
// can order crossings so that e1 already stands before e0; then the table is
// left as it is rather than tied into a loop.
void Sweeper::SwapInTable(Edge* e0, Edge* e1)
{
    Edge* walk = e0->next;
    while (walk != nullptr && walk != e1) walk = walk->next;
    if (walk == nullptr) return;

    Edge* prev = e0->prev;
    // Steps back over the tails of e0's bundle, so that the bundle moves as a whole. A null prev
    // means that it stands at the head of the table.
    if (e0->bundleState[kAbove] == kBundleHead) {
        do {
            prev = prev != nullptr ? prev->prev : nullptr;
        } while (prev != nullptr && prev->bundleState[kAbove] == kBundleTail);
    }
    Edge* first = prev != nullptr ? prev->next : active;  // e0's bundle starts here
    Edge* moved = e0->next;                               // e1's bundle starts here
    Edge* next = e1->next;
    if (prev != nullptr)
        prev->next = moved;
    else
        active = moved;
    moved->prev = prev;
    // With the order P, A, B, N and A crossing B, the links become P, B, A, N. Everything from
    // e0->next up to e1 moves as one piece, so bundle members keep their order.
    e1->next = first;
    first->prev = e1;
    e0->next = next;
    if (next != nullptr) next->prev = e0;
}

// Carries the table from yb to yt: what lay above the old scanline becomes what lies below the new
// one.
void Sweeper::PrepareNextScanbeam(double yt)
{
    Edge* next = nullptr;
    for (Edge* edge = active; edge != nullptr; edge = next) {
        next = edge->next;
        Edge* succ = edge->succ;
        Edge* target = edge;
        // The successor takes the exact place of the finished edge, so the table needs no new
        // sort. An edge without a successor stays until RemoveFinishedEdges, so that the next
        // scanline can still classify its upper end.
        if (edge->top.y == yt && succ != nullptr) {
            Edge* prev = edge->prev;
            if (prev != nullptr)
                prev->next = succ;
            else
                active = succ;
            if (next != nullptr) next->prev = succ;
            succ->prev = prev;
            succ->next = next;
            target = succ;
        } else {
            edge->xb = edge->xt;
        }
        target->out[kBelow] = edge->out[kAbove];
        target->bundleState[kBelow] = edge->bundleState[kAbove];
        target->bundle[kBelow][kClip] = edge->bundle[kAbove][kClip];
        target->bundle[kBelow][kSubject] = edge->bundle[kAbove][kSubject];
        // Cleared so that a contour continues above the next scanline only if BoundaryAction hands
        // it on.
        edge->out[kAbove] = nullptr;
    }
}

OutContour* Sweeper::Run()
{
    // The clip counts inside-out for the difference.
    parity[kClip] = operation == kDifference ? 1 : 0;
    parity[kSubject] = 0;
    Int32 nextBound = 0;
    for (Int32 i = 0; i < input.scanbeamCount; ++i) {
        // Stops at the first height after a failure and returns the contours as they stand,
        // possibly unclosed, so the caller must check the arenas before using them.
        if (records.Failed() || scratch.Failed()) break;
        const double yb = input.scanbeams[i];
        const bool hasTop = i + 1 < input.scanbeamCount;
        const double yt = hasTop ? input.scanbeams[i + 1] : yb;

        // Heights are compared exactly and the cursor only moves forward. A bound whose y is not
        // among the scanbeams would hold back all the bounds after it.
        if (nextBound < input.boundCount && input.bounds[nextBound].y == yb) {
            while (nextBound < input.boundCount && input.bounds[nextBound].y == yb)
                InsertActive(input.bounds[nextBound++].first);
        }
        // Lower than any vertex x in use, so the first point of each scanline counts as new.
        px = std::numeric_limits<double>::lowest();
        // The order of these calls is fixed: bundles supply the flags for the classification,
        // which must see the ending edges before they are removed, and the removal pass computes
        // the xt that FindCrossings needs.
        FormBundles(yb);
        ClassifyBoundary(yb);
        RemoveFinishedEdges(yb, hasTop, yt);
        if (!hasTop) break;

        // The crossings of the previous band are done with, so their memory is reused.
        scratch.Reset();
        for (Crossing* crossing = FindCrossings(yt - yb); crossing != nullptr;
             crossing = crossing->next)
            ProcessCrossing(*crossing, yb);
        PrepareNextScanbeam(yt);
    }
    return outList;
}

}  // namespace

Arena::~Arena()
{
    while (first != nullptr) {
        // The link lies inside the chunk, so it is read before the chunk is freed.
        GSHandle next = HeaderOf(first).next;
        BMKillHandle(&first);
        first = next;
    }
}

void* Arena::Allocate(size_t size)
{
    // Rounds up to a multiple of 16, so 40 becomes 48.
    size = (size + 15) & ~size_t(15);
    if (failed || size > kLargestChunkBytes - kChunkHeader) {
        failed = true;
        return nullptr;
    }
    // Goes on until a chunk has room, which may skip several: a request of 3008 bytes on an empty
    // arena passes the chunks of 1024 and 2048 and lands in the one of 4096. Chunks left from
    // earlier use are tried before a new one is allocated.
    while (current == nullptr || used + size > HeaderOf(current).size) {
        GSHandle next = current != nullptr ? HeaderOf(current).next : first;
        if (next == nullptr) {
            const size_t chunkSize = current != nullptr
                                         ? std::min(HeaderOf(current).size * 2, kLargestChunkBytes)
                                         : kFirstChunkBytes;
            next = BMAllocateHandle(GSSize(chunkSize), 0, 0);
            if (next == nullptr) {
                failed = true;
                return nullptr;
            }
            HeaderOf(next) = ChunkHeader{nullptr, chunkSize};
            if (current != nullptr)
                HeaderOf(current).next = next;
            else
                first = next;
        }
        current = next;
        used = kChunkHeader;
    }
    void* at = *current + used;
    used += size;
    return at;
}

// Keeps the chunks and also the failed flag, so a failure within a band is still seen by Run.
// Records handed out earlier will be overwritten.
void Arena::Reset()
{
    current = nullptr;
    used = 0;
}

OutContour* Owner(OutContour* contour)
{
    while (contour->proxy != contour) {
        // Points each visited record at its proxy's proxy, which shortens the chain for later
        // lookups. With A to B to C, one step leaves A pointing straight at C. The contour must
        // not be null.
        contour->proxy = contour->proxy->proxy;
        contour = contour->proxy;
    }
    return contour;
}

// The list still contains records that were merged away; they have active 0 and their vertices
// belong to their owner, so a reader must skip them. The result stays valid only until records is
// rewound or destroyed.
OutContour* Sweep(const SweepInput& input, Arena& records, Arena& scratch)
{
    Sweeper sweeper(input, records, scratch);
    return sweeper.Run();
}

}  // namespace polybool
