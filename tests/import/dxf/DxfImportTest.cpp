/*
 * Builds DXF texts in memory, reads them with the DXF reader and runs the import command on them
 * in a simulated host, then checks the points, constraint lines, layers, alerts and report lines
 * that come out. Small text builders feed three fixtures, each derived from the one before: the
 * first calls the reader's passes directly, the second turns a filled reader into host elements,
 * the third runs the whole command with the file and dialog answers queued beforehand. The passes
 * have an order: find the section, collect the layers, choose among them, find the section again,
 * read, then drop points on vertices. Project offsets, stored settings and the command result are
 * globals shared with the tested code.
 */
#include "import/dxf/DxfImport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "APIElements.h"
#include "APIErrors.h"
#include "APIOperations.h"
#include "DialogFixture.h"
#include "ElementDatabase.h"
#include "ElementFixture.h"
#include "FileSystem.h"
#include "GSArray.h"
#include "HostFixture.h"
#include "SimDialog.h"
#include "SimFileDialog.h"
#include "SimInterface.h"
#include "SimReport.h"
#include "SimSelection.h"
#include "TestData.h"
#include "dialogs/import/DxfImportDialog.h"
#include "dialogs/import/ImportResultsDialog.h"
#include "params/AppData.h"
#include "params/ElementTag.h"
#include "params/ProjectOffset.h"
#include "shell/Globals.h"
#include "shell/ImportCommands.h"
#include "terrain/ElementAccess.h"
#include "terrain/LayerHelpers.h"

namespace LV_TEST_UNIT {

namespace {

using Pairs = std::vector<std::pair<int, std::string>>;

// One entity takes two lines plus two for each pair, so a POINT of four pairs takes ten. Tests
// that expect a line number in a report count on this. Pairs are written in the order given, and a
// code may repeat, as the vertices of a polyline need.
std::string Entity(const std::string& kind, const Pairs& pairs)
{
    std::string text = "  0\n" + kind + "\n";
    for (const auto& [code, value] : pairs) text += std::to_string(code) + "\n" + value + "\n";
    return text;
}

std::string Dxf(const std::string& entities)
{
    return "  0\nSECTION\n  2\nENTITIES\n" + entities + "  0\nENDSEC\n  0\nEOF\n";
}

// std::to_string writes six decimals, so a coordinate reaches the reader rounded to 1e-6. Values
// with more digits have to be rounded the same way before they are compared.
std::string Point(const std::string& layer, double x, double y, double z)
{
    return Entity(
        "POINT",
        {{8, layer}, {10, std::to_string(x)}, {20, std::to_string(y)}, {30, std::to_string(z)}});
}

// Seven pairs make sixteen lines of text. The heights come last among the parameters so that tests
// about the plan alone can leave them at 0.
std::string Line(const std::string& layer, double x1, double y1, double x2, double y2,
                 double z1 = 0, double z2 = 0)
{
    return Entity("LINE", {{8, layer},
                           {10, std::to_string(x1)},
                           {20, std::to_string(y1)},
                           {30, std::to_string(z1)},
                           {11, std::to_string(x2)},
                           {21, std::to_string(y2)},
                           {31, std::to_string(z2)}});
}

// The extra pairs go in before the first vertex, where an elevation (38) or an extrusion direction
// (210, 220, 230) belongs to the whole polyline. A closed polyline is marked by its flag alone;
// the first vertex is not written again.
std::string LwPolyline(const std::string& layer, const std::vector<std::pair<double, double>>& xy,
                       bool closed, Pairs extra = {})
{
    Pairs pairs = {{8, layer}, {90, std::to_string(xy.size())}, {70, closed ? "1" : "0"}};
    for (const auto& p : extra) pairs.push_back(p);
    for (const auto& [x, y] : xy) {
        pairs.push_back({10, std::to_string(x)});
        pairs.push_back({20, std::to_string(y)});
    }
    return Entity("LWPOLYLINE", pairs);
}

// The buffer from ToBytes is released here, so its bytes are copied into the result first. A null
// buffer gives an empty string.
std::string Utf8(const TQ_String& text)
{
    TQ_ByteText bytes = text.ToBytes(TQ_Enc_Utf8);
    std::string result = bytes.bytes != nullptr ? std::string(bytes.bytes) : std::string();
    GS_MemoryManager_Free(bytes.bytes);
    return result;
}

struct Xyz {
    double x, y, z;
    // The tolerance of 1e-9 takes up rounding in the arithmetic, yet stays far below the 5e-5
    // within which the reader merges vertices. A point at 20.00001 therefore still differs from
    // one at 20, and a test can tell which of two merged points was kept.
    bool operator==(const Xyz& o) const
    {
        return std::fabs(x - o.x) < 1e-9 && std::fabs(y - o.y) < 1e-9 && std::fabs(z - o.z) < 1e-9;
    }
};

// GoogleTest finds this operator through the type's namespace and prints the coordinates of a
// failed comparison instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Xyz& p)
{
    return out << "(" << p.x << ", " << p.y << ", " << p.z << ")";
}

// A point that lies on a vertex stays in the list with group -1, so by default it is returned as
// well. The order of the list is kept, and the tests compare it.
std::vector<Xyz> Points(const TQ_List<DXFFilePoint>& list, bool dropped = true)
{
    std::vector<Xyz> points;
    for (Int32 i = 0; i < list.Count(); ++i)
        if (dropped || list[i].group >= 0) points.push_back({list[i].x, list[i].y, list[i].z});
    return points;
}

using Seg = std::pair<Xyz, Xyz>;

// Each segment keeps its direction and its place in the list, so an expected list also fixes which
// end comes first and which of two equal edges was kept.
std::vector<Seg> Segments(const TQ_List<DXFFileConstraint>& list)
{
    std::vector<Seg> segments;
    for (Int32 i = 0; i < list.Count(); ++i) {
        const DXFFileConstraint& s = list[i];
        segments.push_back({{s.x1, s.y1, s.z1}, {s.x2, s.y2, s.z2}});
    }
    return segments;
}

// Calls the reader's passes without the command or its dialogs, so a test can set the reader's
// fields before reading and look at its lists afterwards.
class DxfReadTest : public HostTest {
protected:
    // The offsets are globals, and a test that sets them would otherwise shift the elements made
    // by the tests after it.
    void TearDown() override
    {
        gProjectOffsetX = 0.0;
        gProjectOffsetY = 0.0;
    }

    // Both passes over the text, every layer read and, with constraints,
    // giving constraint lines; no host layers made.
    void Read(DXFFileCls& reader, const std::string& text, bool constraints = true)
    {
        reader.SetBytes(text.data(), text.size());
        // A failed ASSERT leaves this helper only. The calling test goes on with whatever the
        // reader holds by then.
        ASSERT_TRUE(reader.FindSection("ENTITIES"));
        reader.CollectLayers();
        // Layers come out of the collecting pass unselected, and entities on an unselected layer
        // are not usable, so the choice has to be made before the entities are read.
        for (Int32 i = 0; i < reader.layers.Count(); ++i) {
            reader.layers[i].selected = true;
            reader.layers[i].makeConstraints = constraints;
        }
        ASSERT_TRUE(reader.CreateHostLayers());
        // The collecting pass has already run through the section, so its start has to be found
        // again before the entities are read.
        ASSERT_TRUE(reader.FindSection("ENTITIES"));
        reader.ReadEntities();
        // This has to wait for the whole section: a vertex may come later in the file than the
        // point it covers, as when a POINT is followed by a LINE that starts on it.
        reader.DropPointsOnVertices();
    }
};

TEST_F(DxfReadTest, PointsAreFilteredAndDroppedOnVertices)
{
    DXFFileCls reader;
    // The line starts 0.00001 beside the third point, inside the 5e-5 within which a point counts
    // as lying on a vertex.
    const std::string text = Dxf(Point("P", 10, 10, 1) + Point("P", 10.05, 10, 2) +
                                 Point("P", 20, 20, 3) + Line("L", 20.00001, 20, 30, 20, 5, 6));
    Read(reader, text);
    // 0.05 m is inside the 0.1 m filter: the first point wins.
    EXPECT_EQ(Points(reader.surveyPoints), (std::vector<Xyz>{{10, 10, 1}, {20, 20, 3}}));
    // The point on the line's end is dropped after reading.
    EXPECT_EQ(reader.surveyPoints[1].group, -1);
    // Three POINTs and two line ends are read. The filter takes one point and the drop on the
    // vertex another, which leaves one point and two vertices.
    EXPECT_EQ(reader.pointsRead, 5);
    EXPECT_EQ(reader.pointsKept, 3);
    EXPECT_EQ(Points(reader.vertexPoints), (std::vector<Xyz>{{20.00001, 20, 5}, {30, 20, 6}}));
}

// Each row is a small file with the vertices, segments and count expected of it. Vertices are
// listed in the order they were first met, segments in the order they were kept.
TEST_F(DxfReadTest, EntityTable)
{
    struct Case {
        const char* name;
        std::string entities;
        std::vector<Xyz> vertices;
        std::vector<Seg> segments;
        // Counts coordinates before vertices are merged: two 3DFACEs that share an edge read 8 and
        // keep 4 vertices. A closed LWPOLYLINE of three vertices reads 4, since its first vertex
        // is counted again at the end.
        Int32 read;
    };
    const Pairs invisible = {{60, "1"}};
    // Two rows worked through: in the mirrored polyline the normal (0, 0, -1) turns the x axis
    // round, so (4, 5) at elevation 2 becomes (-4, 5, -2). In the row on a shared vertex,
    // (5.00002, 0.00003) lies within 5e-5 of (5, 0) in x and in y, so the second polyline starts
    // at the kept (5, 0, 1) although its own elevation is 2. The same merging lets a 3DFACE whose
    // third and fourth corners are equal give three edges, not four.
    const std::vector<Case> cases = {
        {"invisible entities are skipped, a 3DFACE is read whatever its flag",
         Entity("POINT", {{8, "A"}, {60, "1"}, {10, "1"}, {20, "1"}}) +
             Entity("LINE", {{8, "A"}, {60, "1"}, {10, "0"}, {20, "0"}, {11, "5"}, {21, "0"}}) +
             Entity("LINE", {{8, "A"}, {60, "0"}, {10, "0"}, {20, "9"}, {11, "5"}, {21, "9"}}) +
             Entity("3DFACE", {{8, "A"},
                               {60, "1"},
                               {10, "0"},
                               {20, "20"},
                               {30, "0"},
                               {11, "1"},
                               {21, "20"},
                               {31, "0"},
                               {12, "1"},
                               {22, "21"},
                               {32, "0"},
                               {13, "1"},
                               {23, "21"},
                               {33, "0"}}),
         {{0, 9, 0}, {5, 9, 0}, {0, 20, 0}, {1, 20, 0}, {1, 21, 0}},
         {{{0, 9, 0}, {5, 9, 0}},
          {{0, 20, 0}, {1, 20, 0}},
          {{1, 20, 0}, {1, 21, 0}},
          {{1, 21, 0}, {0, 20, 0}}},
         6},
        {"an LWPOLYLINE in the plan's normal is read as it stands, a mirrored one in the world",
         LwPolyline("A", {{0, 0}, {4, 0}}, false,
                    {{38, "7.5"}, {210, "0"}, {220, "0"}, {230, "1"}}) +
             LwPolyline("A", {{0, 5}, {4, 5}}, false,
                        {{38, "2"}, {210, "0"}, {220, "0"}, {230, "-1"}}),
         {{0, 0, 7.5}, {4, 0, 7.5}, {0, 5, -2}, {-4, 5, -2}},
         {{{0, 0, 7.5}, {4, 0, 7.5}}, {{0, 5, -2}, {-4, 5, -2}}},
         4},
        {"a short LINE gives its start alone", Line("A", 1, 1, 1.05, 1, 2, 3), {{1, 1, 2}}, {}, 1},
        {"a closed LWPOLYLINE gives three points and three lines",
         LwPolyline("A", {{0, 0}, {10, 0}, {10, 10}}, true),
         {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}},
         {{{0, 0, 0}, {10, 0, 0}}, {{10, 0, 0}, {10, 10, 0}}, {{10, 10, 0}, {0, 0, 0}}},
         4},
        {"of two crossing LINEs only the first gives a line; a shared end keeps both",
         Line("A", 0, 0, 10, 10) + Line("A", 0, 10, 10, 0) + Line("A", 10, 10, 20, 10),
         {{0, 0, 0}, {10, 10, 0}, {0, 10, 0}, {10, 0, 0}, {20, 10, 0}},
         {{{0, 0, 0}, {10, 10, 0}}, {{10, 10, 0}, {20, 10, 0}}},
         6},
        {"a shared vertex takes the kept point's z",
         LwPolyline("A", {{0, 0}, {5, 0}}, false, {{38, "1"}}) +
             LwPolyline("A", {{5.00002, 0.00003}, {5, 8}}, false, {{38, "2"}}),
         {{0, 0, 1}, {5, 0, 1}, {5, 8, 2}},
         {{{0, 0, 1}, {5, 0, 1}}, {{5, 0, 1}, {5, 8, 2}}},
         4},
        {"a 3DFACE triangle and a quadrilateral",
         Entity("3DFACE", {{8, "A"},
                           {10, "0"},
                           {20, "0"},
                           {30, "1"},
                           {11, "2"},
                           {21, "0"},
                           {31, "1"},
                           {12, "2"},
                           {22, "2"},
                           {32, "1"},
                           {13, "2"},
                           {23, "2"},
                           {33, "1"}}) +
             Entity("3DFACE", {{8, "A"},
                               {10, "10"},
                               {20, "0"},
                               {30, "0"},
                               {11, "12"},
                               {21, "0"},
                               {31, "0"},
                               {12, "12"},
                               {22, "2"},
                               {32, "0"},
                               {13, "10"},
                               {23, "2"},
                               {33, "0"}}),
         {{0, 0, 1}, {2, 0, 1}, {2, 2, 1}, {10, 0, 0}, {12, 0, 0}, {12, 2, 0}, {10, 2, 0}},
         {{{0, 0, 1}, {2, 0, 1}},
          {{2, 0, 1}, {2, 2, 1}},
          {{2, 2, 1}, {0, 0, 1}},
          {{10, 0, 0}, {12, 0, 0}},
          {{12, 0, 0}, {12, 2, 0}},
          {{12, 2, 0}, {10, 2, 0}},
          {{10, 2, 0}, {10, 0, 0}}},
         8},
        {"the edge two 3DFACEs share gives one line, whichever way it runs",
         Entity("3DFACE", {{8, "A"},
                           {10, "0"},
                           {20, "0"},
                           {30, "1"},
                           {11, "4"},
                           {21, "0"},
                           {31, "2"},
                           {12, "0"},
                           {22, "4"},
                           {32, "3"},
                           {13, "0"},
                           {23, "4"},
                           {33, "3"}}) +
             Entity("3DFACE", {{8, "A"},
                               {10, "4"},
                               {20, "0"},
                               {30, "2"},
                               {11, "4"},
                               {21, "4"},
                               {31, "5"},
                               {12, "0"},
                               {22, "4"},
                               {32, "3"},
                               {13, "0"},
                               {23, "4"},
                               {33, "3"}}),
         {{0, 0, 1}, {4, 0, 2}, {0, 4, 3}, {4, 4, 5}},
         {{{0, 0, 1}, {4, 0, 2}},
          {{4, 0, 2}, {0, 4, 3}},
          {{0, 4, 3}, {0, 0, 1}},
          {{4, 0, 2}, {4, 4, 5}},
          {{4, 4, 5}, {0, 4, 3}}},
         8},
        {"a 2D POLYLINE takes its elevation, a 3D one its vertices' z",
         Entity("POLYLINE", {{8, "A"}, {66, "1"}, {10, "0"}, {20, "0"}, {30, "4"}, {70, "0"}}) +
             Entity("VERTEX", {{8, "A"}, {10, "0"}, {20, "0"}, {30, "9"}}) +
             Entity("VERTEX", {{8, "A"}, {10, "3"}, {20, "0"}, {30, "9"}}) +
             Entity("SEQEND", {{8, "A"}}) +
             Entity("POLYLINE", {{8, "A"}, {66, "1"}, {30, "4"}, {70, "8"}}) +
             Entity("VERTEX", {{8, "A"}, {10, "0"}, {20, "5"}, {30, "1"}}) +
             Entity("VERTEX", {{8, "A"}, {10, "3"}, {20, "5"}, {30, "2"}}) +
             Entity("SEQEND", {{8, "A"}}),
         {{0, 0, 4}, {3, 0, 4}, {0, 5, 1}, {3, 5, 2}},
         {{{0, 0, 4}, {3, 0, 4}}, {{0, 5, 1}, {3, 5, 2}}},
         4},
        {"a SPLINE gives its control points, not its fit points",
         Entity("SPLINE", {{8, "A"},
                           {70, "8"},
                           {10, "0"},
                           {20, "0"},
                           {30, "1"},
                           {10, "5"},
                           {20, "0"},
                           {30, "2"},
                           {11, "2"},
                           {21, "7"},
                           {31, "3"}}),
         {{0, 0, 1}, {5, 0, 2}},
         {{{0, 0, 1}, {5, 0, 2}}},
         2},
        {"polyface face records and spline frame vertices are no vertices",
         Entity("POLYLINE", {{8, "A"}, {70, "8"}}) +
             Entity("VERTEX", {{8, "A"}, {10, "0"}, {20, "0"}, {30, "1"}, {70, "16"}}) +
             Entity("VERTEX", {{8, "A"}, {10, "1"}, {20, "1"}, {30, "1"}, {70, "8"}}) +
             Entity("VERTEX", {{8, "A"}, {10, "4"}, {20, "1"}, {30, "1"}, {70, "8"}}) +
             Entity("SEQEND", {}) + Entity("POLYLINE", {{8, "A"}, {70, "64"}}) +
             Entity("VERTEX", {{8, "A"}, {10, "7"}, {20, "7"}, {30, "1"}, {70, "192"}}) +
             Entity("VERTEX", {{8, "A"}, {10, "0"}, {20, "0"}, {30, "0"}, {70, "128"}}) +
             Entity("SEQEND", {}),
         {{1, 1, 1}, {4, 1, 1}},
         {{{1, 1, 1}, {4, 1, 1}}},
         2},
        {"entities without vertices give nothing",
         Entity("LWPOLYLINE", {{8, "A"}, {70, "1"}}) + Entity("SPLINE", {{8, "A"}, {70, "1"}}) +
             Entity("POLYLINE", {{8, "A"}, {70, "1"}}) + Entity("SEQEND", {}),
         {},
         {},
         0},
        {"only pairs of code 0 start entities and end the section",
         Entity("TEXT", {{8, "A"}, {1, "LINE"}, {10, "50"}, {20, "50"}, {1, "ENDSEC"}}) +
             Line("A", 0, 0, 3, 0),
         {{0, 0, 0}, {3, 0, 0}},
         {{{0, 0, 0}, {3, 0, 0}}},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The lists and counters build up inside a reader, so each row gets a new one.
        DXFFileCls reader;
        const std::string text = Dxf(c.entities);
        Read(reader, text);
        EXPECT_EQ(Points(reader.vertexPoints), c.vertices);
        EXPECT_EQ(Segments(reader.constraints), c.segments);
        EXPECT_EQ(reader.pointsRead, c.read);
    }
}

// The arbitrary axis rule on hand-worked normals: the plan's, a mirror, one
// near the z axis (x axis from (0,1,0) x N) and an oblique one.
TEST(DxfObjectCoordinates, PointsGoToTheWorldByTheArbitraryAxis)
{
    const double r2 = std::sqrt(2.0), r3 = std::sqrt(3.0), r6 = std::sqrt(6.0);
    // The length of the normal (0.01, 0, 1): 0.01 squared plus 1 is 1.0001. With x and y both
    // below 1/64, this normal counts as near the z axis, and its x axis is taken from the world's
    // y axis.
    const double k = std::sqrt(1.0001);
    // The object coordinates r2, r6 and r3 cancel the divisors of the three axes, so the oblique
    // case is a plain sum: (-1, 1, 0) + (-1, -1, 2) + (1, 1, 1) = (-1, 1, 3). The normal (0, 0,
    // -2) is not of unit length and shows that the length has no effect on the result.
    const struct {
        double normal[3];
        Xyz object;
        Xyz world;
    } cases[] = {
        {{0, 0, 1}, {3, 4, 5}, {3, 4, 5}},
        {{0, 0, -2}, {3, 4, 5}, {-3, 4, -5}},
        // Ax = (1, 0, -0.01) / k, N = (0.01, 0, 1) / k, Ay = (0, 1, 0).
        {{0.01, 0, 1}, {1, 2, 3}, {(1 + 0.03) / k, 2, (-0.01 + 3) / k}},
        // Ax = (-1, 1, 0) / r2, Ay = (-1, -1, 2) / r6, N = (1, 1, 1) / r3.
        {{1, 1, 1}, {r2, r6, r3}, {-1 - 1 + 1, 1 - 1 + 1, 0 + 2 + 1}},
    };
    for (const auto& c : cases) {
        // ObjectToWorld overwrites the coordinates it is given, so the table's values are copied
        // first.
        double x = c.object.x, y = c.object.y, z = c.object.z;
        ASSERT_TRUE(ObjectToWorld(c.normal, x, y, z));
        EXPECT_EQ((Xyz{x, y, z}), c.world);
    }
    // A normal without length gives no direction to build axes from, and the function answers
    // false.
    const double none[3] = {0, 0, 0};
    double x = 1, y = 1, z = 1;
    EXPECT_FALSE(ObjectToWorld(none, x, y, z));
}

// 2D polylines of another plane: their vertices and elevation (38 of an
// LWPOLYLINE, 30 of a POLYLINE) are in the object's coordinates; a 3D
// polyline's are the world's whatever its normal. Without a normal of any
// length the polyline is left out, counted and reported by its line.
TEST_F(DxfReadTest, TwoDPolylinesOfAnotherPlaneAreReadInTheWorld)
{
    // Scales the normal (0, -1, 1) to unit length. Its axes are then (1, 0, 0) and (0, s, s), so
    // (3, 4) at elevation 2 lands on (3, s (4 - 2), s (4 + 2)).
    const double s = std::sqrt(0.5);
    // The vertices' own z of 9 must not show up: a 2D polyline takes its height from the 30 of the
    // POLYLINE. So (1, 1) at height 2 becomes (-1, 1, -2) under the mirrored normal.
    const std::string mirrored = Entity("POLYLINE", {{8, "A"},
                                                     {66, "1"},
                                                     {10, "0"},
                                                     {20, "0"},
                                                     {30, "2"},
                                                     {70, "0"},
                                                     {210, "0"},
                                                     {220, "0"},
                                                     {230, "-1"}}) +
                                 Entity("VERTEX", {{8, "A"}, {10, "1"}, {20, "1"}, {30, "9"}}) +
                                 Entity("VERTEX", {{8, "A"}, {10, "5"}, {20, "1"}, {30, "9"}}) +
                                 Entity("SEQEND", {});
    // Flag 8 makes this a 3D polyline, so its vertices come through unchanged although the normal
    // is the mirrored one.
    const std::string threeD =
        Entity("POLYLINE", {{8, "A"}, {66, "1"}, {70, "8"}, {210, "0"}, {220, "0"}, {230, "-1"}}) +
        Entity("VERTEX", {{8, "A"}, {10, "1"}, {20, "20"}, {30, "3"}, {70, "32"}}) +
        Entity("VERTEX", {{8, "A"}, {10, "5"}, {20, "20"}, {30, "4"}, {70, "32"}}) +
        Entity("SEQEND", {});
    const struct {
        const char* name;
        std::string entities;
        std::vector<Xyz> vertices;
    } cases[] = {
        // x, s (y - e), s (y + e) for the normal (0, -1, 1).
        {"an oblique LWPOLYLINE",
         LwPolyline("A", {{3, 4}, {3, 8}}, false, {{38, "2"}, {210, "0"}, {220, "-1"}, {230, "1"}}),
         {{3, 2 * s, 6 * s}, {3, 6 * s, 10 * s}}},
        {"a mirrored 2D POLYLINE", mirrored, {{-1, 1, -2}, {-5, 1, -2}}},
        {"a 3D POLYLINE", threeD, {{1, 20, 3}, {5, 20, 4}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DXFFileCls reader;
        Read(reader, Dxf(c.entities));
        EXPECT_EQ(Points(reader.vertexPoints), c.vertices);
        EXPECT_EQ(reader.otherNormalsSkipped, 0);
    }

    // The same kind of polyline with a normal of (0, 0, 0): it is left out, while the point before
    // it is still read.
    DXFFileCls reader;
    reader.path = TQ_String("C:\\Survey\\site.dxf");
    Read(reader, Dxf(Point("A", 1, 1, 1) + LwPolyline("A", {{0, 5}, {4, 5}}, false,
                                                      {{210, "0"}, {220, "0"}, {230, "0"}})));
    EXPECT_EQ(Points(reader.surveyPoints), (std::vector<Xyz>{{1, 1, 1}}));
    EXPECT_EQ(reader.vertexPoints.Count(), 0);
    EXPECT_EQ(reader.otherNormalsSkipped, 1);
    ASSERT_EQ(reader.leftOutEntities.kept, 1);
    EXPECT_EQ(reader.leftOutEntities.places[0], 15);  // its "  0" line
}

// A file whose entities or whole text end early keeps what it held and is
// told so, with the last line in the report window.
TEST_F(DxfReadTest, AFileThatEndsEarlyKeepsWhatItHeld)
{
    // The opening lines alone, so that each case can choose where its text stops.
    const std::string start = "  0\nSECTION\n  2\nENTITIES\n";
    const std::string entities = Point("P", 1, 1, 1) + Line("P", 0, 5, 10, 5, 2, 2);
    // An empty text for the early end means that the file is whole. The three points are the
    // survey point and the two ends of the line; in the last case the cut LINE adds none.
    const struct {
        const char* name;
        std::string text;
        size_t points;  // survey points and vertices
        const char* earlyEnd;
    } cases[] = {
        {"a whole file", Dxf(entities), 3, ""},
        {"no EOF", start + entities + "  0\nENDSEC\n", 3,
         "the file ends without EOF; what was read is kept"},
        {"no ENDSEC", start + entities, 3,
         "the entities end without ENDSEC; what was read is kept"},
        {"cut inside an entity", start + entities + "  0\nLINE\n  8\nP\n 10\n", 3,
         "the entities end without ENDSEC; what was read is kept"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DXFFileCls reader;
        Read(reader, c.text);
        EXPECT_EQ(size_t(reader.surveyPoints.Count() + reader.vertexPoints.Count()), c.points);
        EXPECT_EQ(reader.endedEarly, *c.earlyEnd != '\0');
        // The reason is looked up only for a file that did end early; a whole file is compared as
        // an empty text.
        EXPECT_EQ(reader.endedEarly ? ReaderTextOf(reader.earlyEnd) : "", c.earlyEnd);
        if (reader.endedEarly) {
            // Each text ends with a line end, so its number of line ends is also the number of its
            // last line.
            EXPECT_EQ(reader.endLine, Int64(std::count(c.text.begin(), c.text.end(), '\n')));
        }
    }
}

// One stray CR shifts every pair after it by a line. Each pass over the file
// goes on at the next entity or mark, as the entity pass does: the damaged
// entity alone is lost and told, and damage before the entities loses none.
TEST_F(DxfReadTest, AStrayCarriageReturnCostsTheEntityItHitsAlone)
{
    // Two sections stand before the entities, so that damage can also be placed where the reader
    // only passes through on its way to them.
    const std::string header =
        "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  9\n$INSUNITS\n 70\n6\n"
        "  0\nENDSEC\n  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nLAYER\n 70\n2\n"
        "  0\nLAYER\n  2\nSurvey\n 70\n0\n  0\nENDTAB\n  0\nENDSEC\n";
    // Each point has a layer, an x and a height of its own, so both the layer list and the point
    // list show which one was lost.
    std::string entities;
    for (int i = 0; i < 8; ++i)
        entities += Entity("POINT", {{8, "L" + std::to_string(i)},
                                     {10, std::to_string(100 + 25 * i)},
                                     {20, "7.5"},
                                     {30, std::to_string(i)}});
    // A section after the entities, where damage must cost no entity but is still noted.
    const std::string objects =
        "  0\nSECTION\n  2\nOBJECTS\n  0\nDICTIONARY\n  5\nC\n  0\nENDSEC\n";
    const std::string whole = header + "  0\nSECTION\n  2\nENTITIES\n" + entities +
                              "  0\nENDSEC\n" + objects + "  0\nEOF\n";
    const struct {
        const char* name;
        const char* find;  // the CR goes after the first byte of its first match
        int lost;          // the entity it hits, -1: none
    } cases[] = {
        {"in a layer name", "L0\n", 0},
        {"in a number whose tail reads as a code", "125\n", 1},
        {"in a code line", "20\n7.5\n30\n3\n", 3},
        {"in the last entity", "L7\n", 7},
        {"in the header", "AC1015", -1},
        {"in the layer table", "Survey", -1},
        {"after the entities", "DICTIONARY", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = whole;
        const size_t at = text.find(c.find);
        ASSERT_NE(at, std::string::npos);
        // The lone CR ends a line. Put into "125", it leaves "1" as the coordinate and "25" on a
        // line of its own, where a group code is expected.
        text.insert(at + 1, "\r");
        DXFFileCls reader;
        Read(reader, text);
        std::vector<std::string> layers, expectedLayers;
        for (Int32 i = 0; i < reader.layers.Count(); ++i)
            layers.push_back(Utf8(reader.layers[i].name));
        std::vector<Xyz> expectedPoints;
        for (int i = 0; i < 8; ++i) {
            // The lost entity is left out of both expected lists: the layer pass passes it over
            // just as the entity pass does, so its layer is not offered either.
            if (i == c.lost) continue;
            expectedLayers.push_back("L" + std::to_string(i));
            expectedPoints.push_back({100.0 + 25 * i, 7.5, double(i)});
        }
        EXPECT_EQ(layers, expectedLayers);
        EXPECT_EQ(Points(reader.surveyPoints), expectedPoints);
        // Damage outside the entities leaves this count at 0, yet the lines passed over are noted
        // in every case, and a stray CR is not taken for an early end.
        EXPECT_EQ(reader.damagedEntities.total, c.lost >= 0 ? 1 : 0);
        EXPECT_FALSE(reader.damagedLines.empty());
        EXPECT_FALSE(reader.endedEarly);
    }
}

TEST_F(DxfReadTest, LayersAreFoundOnceWhateverTheirCaseAndCleaned)
{
    DXFFileCls reader;
    // Longer than the 255 characters at which a layer name is cut.
    const std::string longName(300, 'x');
    const std::string text =
        Dxf(Point("Terrain", 0, 0, 0) + Point("TERRAIN", 5, 5, 0) + Point("a\tb\x01", 9, 9, 0) +
            Entity("TEXT", {{8, "Texts"}}) + Point(longName, 1, 9, 0));
    reader.SetBytes(text.data(), text.size());
    ASSERT_TRUE(reader.FindSection("ENTITIES"));
    reader.CollectLayers();
    // Five entities give three layers: the second spelling of Terrain joins the first, and the
    // layer of the TEXT is not listed, as a TEXT gives no points. The tab and the control byte are
    // taken out of the third name.
    ASSERT_EQ(reader.layers.Count(), 3);
    EXPECT_EQ(Utf8(reader.layers[0].name), "Terrain");
    EXPECT_EQ(Utf8(reader.layers[1].name), "ab");
    EXPECT_EQ(Utf8(reader.layers[2].name), std::string(255, 'x'));
    // Nothing is read from a layer until it is chosen.
    EXPECT_FALSE(reader.layers[0].selected);

    // A cut name keeps whole characters.
    const std::string wide = std::string(254, 'y') + "\xC3\xA9";
    // 254 one-byte letters and one two-byte letter make 256 bytes. A cut at 255 would split the
    // last letter, so that letter goes as a whole.
    EXPECT_EQ(Utf8(reader.LayerNameOf(wide)).size(), 254u);

    // Letters beyond ASCII fold too (Windows-1252 bytes), whatever name the
    // entity before asked for.
    DXFFileCls many;
    const std::string text2 =
        Dxf(Point("H\xF8yde", 0, 0, 0) + Point("Other", 1, 1, 0) + Point("H\xD8YDE", 2, 2, 0) +
            Point("other", 3, 3, 0) + Point("H\xD8yde2", 4, 4, 0));
    many.SetBytes(text2.data(), text2.size());
    ASSERT_TRUE(many.FindSection("ENTITIES"));
    many.CollectLayers();
    // The two spellings with F8 and D8 are one layer and the two of Other are another. Only the
    // name ending in 2 is new, although it differs from the third entity's name by little more
    // than that.
    ASSERT_EQ(many.layers.Count(), 3);
    // The first spelling met gives the name, and its single byte F8 becomes the two bytes C3 B8 in
    // UTF-8.
    EXPECT_EQ(Utf8(many.layers[0].name), "H\xC3\xB8yde");
    EXPECT_EQ(Utf8(many.layers[1].name), "Other");
    EXPECT_EQ(Utf8(many.layers[2].name), "H\xC3\x98yde2");
    // UsableLayer gives a layer's index only when the layer is chosen, so one layer is marked here
    // and the others are left unchosen.
    many.layers[1].selected = true;
    EXPECT_EQ(many.UsableLayer("OTHER"), 1);
    EXPECT_EQ(many.UsableLayer("h\xF8yde"), -1);  // found, but not chosen
    EXPECT_EQ(many.UsableLayer("Another"), -1);
}

TEST_F(DxfReadTest, UnitsScaleEveryCoordinate)
{
    DXFFileCls reader;
    // With the millimetre flag off and a factor of 1, a file unit counts as an inch: 100 becomes
    // 2.54, and the height of 10 becomes 0.254.
    reader.unitFactor = 1.0;
    reader.unitIsMillimetre = false;
    const std::string text = Dxf(Point("P", 100, 200, 10));
    Read(reader, text);
    EXPECT_EQ(Points(reader.surveyPoints), (std::vector<Xyz>{{2.54, 5.08, 0.254}}));
}

TEST_F(DxfReadTest, WritersLineEndsAndNumbersAreRead)
{
    // CR LF, codes not right-justified, ',' as decimal mark, an exponent.
    const std::string text =
        "0\r\nSECTION\r\n2\r\nENTITIES\r\n0\r\nPOINT\r\n8\r\nP\r\n10\r\n"
        "1,5\r\n20\r\n2.5E+1\r\n30\r\n-3\r\n0\r\nENDSEC\r\n0\r\nEOF\r\n";
    DXFFileCls reader;
    Read(reader, text);
    EXPECT_EQ(Points(reader.surveyPoints), (std::vector<Xyz>{{1.5, 25, -3}}));

    // A number that is none, or beyond any survey, skips the entity.
    DXFFileCls bad;
    // The first entity has a coordinate that is not a number, the second one far outside the range
    // accepted. Neither may come through as a point at some replaced value.
    const std::string badText = Dxf(Entity("POINT", {{8, "P"}, {10, "abc"}, {20, "1"}}) +
                                    Entity("POINT", {{8, "P"}, {10, "1e300"}, {20, "1"}}));
    Read(bad, badText);
    EXPECT_EQ(bad.surveyPoints.Count(), 0);
}

TEST_F(DxfReadTest, ThinningKeepsTheFirstVertexOfAClosedList)
{
    DXFFileCls reader;
    // Two pairs lie closer together than the shortest segment the reader keeps: 0 and 0.05, and 5
    // and 5.02.
    std::vector<DXFFilePoint> open = {{0, 0}, {0.05, 0}, {5, 0}, {5.02, 0}, {9, 0}};
    EXPECT_FALSE(reader.ThinVertices(open, false));
    ASSERT_EQ(open.size(), 3u);
    // In an open list the later vertex of a close pair stays: 0.05 replaces 0, and 5.02 replaces
    // 5.
    EXPECT_EQ(open[0].x, 0.05);
    EXPECT_EQ(open[1].x, 5.02);

    // The last vertex repeats the first. If the first gave way to 0.05, the ring would no longer
    // end where it began, so here 0.05 is the one to go and three vertices remain.
    std::vector<DXFFilePoint> closed = {{0, 0}, {0.05, 0}, {5, 5}, {0, 0}};
    EXPECT_FALSE(reader.ThinVertices(closed, true));
    ASSERT_EQ(closed.size(), 3u);
    EXPECT_EQ(closed[1].x, 5.0);

    // Every vertex lies within the shortest segment of the others, so the ring shrinks to a single
    // point. The return value of true tells the caller that no line is left to draw.
    std::vector<DXFFilePoint> tiny = {{0, 0}, {0.01, 0}, {0.02, 0.01}, {0, 0}};
    EXPECT_TRUE(reader.ThinVertices(tiny, true));
    EXPECT_EQ(tiny.size(), 1u);
}

TEST_F(DxfReadTest, GroupsFollowEntitiesAndMergeAtSharedVertices)
{
    DXFFileCls reader;
    reader.groupEntities = true;
    // The first three lines take groups 1, 2 and 3. The third starts at (5, 0), a vertex of the
    // first, so what was in group 1 is moved to 3. The fourth is too short for a line and leaves
    // only its start.
    const std::string text = Dxf(Line("A", 0, 0, 5, 0) + Line("A", 20, 0, 25, 0) +
                                 Line("A", 5, 0, 5, 5) + Line("A", 30, 0, 30.01, 0));
    Read(reader, text);
    std::vector<Int32> groups;
    for (Int32 i = 0; i < reader.vertexPoints.Count(); ++i)
        groups.push_back(reader.vertexPoints[i].group);
    // The first line joined the third at (5, 0); the short line has none.
    EXPECT_EQ(groups, (std::vector<Int32>{3, 3, 2, 2, 3, 0}));
    // The lines move with their vertices: the first line was made in group 1 and must follow it
    // into 3.
    EXPECT_EQ(reader.constraints[0].group, 3);
    EXPECT_EQ(reader.constraints[2].group, 3);
    // The short line uses up no number, so the counter stays at 3.
    EXPECT_EQ(reader.groupCounter, 3);
}

// The lookups answer as a scan over the kept lists would.
TEST_F(DxfReadTest, LookupsAgreeWithPlainScans)
{
    // A fixed seed gives the same sequence of random bits on each run, so a failure can be
    // repeated.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> coordinate(0.0, 40.0);
    // The range reaches a little past the merging limit of 5e-5, so some nudged points fall on a
    // kept vertex and others just miss it.
    std::uniform_real_distribution<double> nudge(-6e-5, 6e-5);
    std::uniform_real_distribution<double> length(-6.0, 6.0);
    DXFFileCls reader;
    std::vector<Xyz> kept;
    std::vector<DXFFileConstraint> segments;
    for (int i = 0; i < 3000; ++i) {
        // The height is the running index, so a merged point can be recognised: it must come back
        // with the height of the vertex kept earlier.
        DXFFilePoint p{coordinate(random), coordinate(random), double(i), 0, 0};
        if (i % 3 == 0 && !kept.empty()) {
            const Xyz& near = kept[size_t(random() % kept.size())];
            p.x = near.x + nudge(random);
            p.y = near.y + nudge(random);
        }
        // The plain scan that the reader's lookup is measured against. It stops at the first
        // match, because several kept vertices may lie within the limit and the earliest one wins.
        const Xyz* first = nullptr;
        for (const Xyz& k : kept)
            if (std::fabs(k.x - p.x) < 5e-5 && std::fabs(k.y - p.y) < 5e-5) {
                first = &k;
                break;
            }
        const Xyz expected = first != nullptr ? *first : Xyz{p.x, p.y, p.z};
        // AddVertexPoint answers true for a new vertex. For a known one it answers false and
        // overwrites the point with the kept coordinates, height included, which the next check
        // relies on.
        EXPECT_EQ(reader.AddVertexPoint(p), first == nullptr);
        EXPECT_EQ((Xyz{p.x, p.y, p.z}), expected);
        if (first == nullptr) kept.push_back(expected);

        // The segment starts at the point as AddVertexPoint left it, so segments from the same
        // vertex share their ends exactly.
        DXFFileConstraint s{p.x, p.y, 0, p.x + length(random), p.y + length(random), 0, 0, 0};
        // Sixty units is longer than the side of the square the points come from, so a lookup that
        // searched only near a segment's ends would overlook some of its crossings.
        if (i % 50 == 0) s.x2 = p.x + 60.0;  // a long one now and then
        bool crossing = false;
        for (const DXFFileConstraint& q : segments) {
            // Segments that meet in a common end are not crossing, so they are passed over before
            // the intersection is worked out.
            auto same = [](double ax, double ay, double bx, double by) {
                return std::fabs(ax - bx) <= 1e-7 && std::fabs(ay - by) <= 1e-7;
            };
            if (same(q.x1, q.y1, s.x1, s.y1) || same(q.x1, q.y1, s.x2, s.y2) ||
                same(q.x2, q.y2, s.x1, s.y1) || same(q.x2, q.y2, s.x2, s.y2))
                continue;
            // The determinant of the two directions. When it is almost zero the segments run
            // parallel, and dividing by it would give no usable crossing point.
            const double d = (q.y2 - q.y1) * (s.x2 - s.x1) - (q.x2 - q.x1) * (s.y2 - s.y1);
            if (std::fabs(d) < 1e-5) continue;
            // The position of the crossing along the kept segment, 0 at its start and 1 at its
            // end. For q from (0, 0) to (10, 10) and s from (0, 10) to (10, 0), d is 200 and u is
            // 100 / 200 = 0.5.
            const double u = ((s.y1 - q.y1) * (s.x2 - s.x1) + (q.x1 - s.x1) * (s.y2 - s.y1)) / d;
            // The same position along the new segment. It is worked out in y when the segment is
            // almost vertical, since the division by its x extent would fail; in the example t is
            // 5 / 10 = 0.5.
            const double t = std::fabs(s.x2 - s.x1) < 1e-5
                                 ? (u * (q.y2 - q.y1) + q.y1 - s.y1) / (s.y2 - s.y1)
                                 : (u * (q.x2 - q.x1) + q.x1 - s.x1) / (s.x2 - s.x1);
            // The ends belong to the range, so a segment that ends on the inside of another counts
            // as crossing it.
            if (t >= 0 && t <= 1 && u >= 0 && u <= 1) {
                crossing = true;
                break;
            }
        }
        EXPECT_EQ(reader.AddConstraint(s), !crossing) << i;
        // Only a kept segment can block a later one; a refused one must not be compared with
        // again.
        if (!crossing) segments.push_back(s);
    }
    // The vertices and segments were added one by one and not through the reading pass, so the
    // lists are published here before they are counted.
    reader.PublishLists();
    EXPECT_EQ(reader.vertexPoints.Count(), Int32(kept.size()));
    EXPECT_EQ(reader.constraints.Count(), Int32(segments.size()));

    // The POINT filter and the drop on vertices.
    std::string points;
    std::vector<Xyz> read;
    for (int i = 0; i < 1500; ++i) {
        Xyz p{coordinate(random), coordinate(random), 0};
        if (i % 4 == 0) p = {kept[size_t(i) % kept.size()].x, kept[size_t(i) % kept.size()].y, 0};
        read.push_back(p);
        points += Entity("POINT", {{8, "P"}, {10, std::to_string(p.x)}, {20, std::to_string(p.y)}});
    }
    // Lines from some of the points, and a little beside others.
    for (size_t i = 0; i < read.size(); i += 7) {
        // Even indices start exactly on the point. Odd ones start 4e-5 beside it when divisible by
        // 3, as 21 is, which is inside the limit of 5e-5, and otherwise 8e-5 beside it, as for 7,
        // which is outside.
        const double dx = i % 2 == 0 ? 0.0 : 4e-5 * (i % 3 == 0 ? 1 : 2);
        points += Line("V", read[i].x + dx, read[i].y, read[i].x + 3, read[i].y + 1);
    }
    const std::string text = Dxf(points);
    DXFFileCls pointReader;
    pointReader.filterDistance = 0.5;
    Read(pointReader, text);
    std::vector<Xyz> filtered;
    for (const Xyz& p : read) {
        // Rounded through the same six decimals as in the text, so the scan works on the very
        // numbers the reader gets.
        const Xyz q{std::stod(std::to_string(p.x)), std::stod(std::to_string(p.y)), 0};
        bool near = false;
        // A point is compared only with points already kept. One that was filtered out does not
        // push away the points after it.
        for (const Xyz& k : filtered) near = near || std::hypot(k.x - q.x, k.y - q.y) < 0.5;
        if (!near) filtered.push_back(q);
    }
    EXPECT_EQ(Points(pointReader.surveyPoints), filtered);
    Int32 dropped = 0;
    for (Int32 i = 0; i < pointReader.surveyPoints.Count(); ++i) {
        const DXFFilePoint& p = pointReader.surveyPoints[i];
        bool onVertex = false;
        for (Int32 v = 0; v < pointReader.vertexPoints.Count(); ++v) {
            const DXFFilePoint& q = pointReader.vertexPoints[v];
            // Here the limit itself still counts as lying on the vertex, measured in x and y
            // apart; the height plays no part.
            onVertex = onVertex || (std::fabs(q.x - p.x) <= 5e-5 && std::fabs(q.y - p.y) <= 5e-5);
        }
        // A point that is not dropped has group 0, because entities are not grouped in this
        // reader.
        EXPECT_EQ(p.group, onVertex ? -1 : 0) << i;
        dropped += onVertex ? 1 : 0;
    }
    // Without a single dropped point the loop above would have shown nothing about the drop.
    EXPECT_GT(dropped, 0);
}

TEST_F(DxfReadTest, SampleFilesGiveTheirEntities)
{
    struct Sample {
        const char* file;
        Int32 layers;
        Int32 read;
        Int32 survey;
        Int32 vertices;
        Xyz first;
    };
    // Read as they are: no thinning, no filter. The two faces share three
    // corners; the polyline returns to its first vertex.
    const Sample samples[] = {
        {"dxf/3dface.dxf", 1, 8, 0, 4, {10, 20, 30}},
        {"dxf/Leica_Disto_S910.dxf", 2, 31, 11, 11, {0, 0, 0}},
        {"dxf/cc_dxflib.dxf",
         1,
         5,
         0,
         4,
         {0.1021933555603027, -0.5972375273704529, 0.4803934097290039}},
        {"dxf/entities_only.dxf", 1, 2, 2, 0, {672500, 242000, 539.986}},
        {"dxf/text.dxf", 1, 484, 0, 0, {0, 0, 0}},
    };
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.file);
        const std::string text = ReadData(s.file);
        ASSERT_FALSE(text.empty());
        DXFFileCls reader;
        // With both limits at 0, short segments and close points come through, so the counts are
        // those of the sample files themselves.
        reader.minSegmentLength = 0.0;
        reader.filterDistance = 0.0;
        Read(reader, text, false);
        EXPECT_EQ(reader.layers.Count(), s.layers);
        EXPECT_EQ(reader.pointsRead, s.read);
        EXPECT_EQ(reader.surveyPoints.Count(), s.survey);
        // A sample that states 0 vertices has its vertex count left unchecked.
        if (s.vertices > 0) {
            EXPECT_EQ(reader.vertexPoints.Count(), s.vertices);
        }
        // A first point with height 0 in the table means that none is stated. Otherwise it is the
        // first survey point, or the first vertex when the sample has no survey points.
        if (s.first.z == 0) continue;
        const TQ_List<DXFFilePoint>& list =
            s.survey > 0 ? reader.surveyPoints : reader.vertexPoints;
        EXPECT_EQ(Points(list)[0], s.first);
    }
}

}  // namespace

namespace {

// What the tests look at in one hotspot made by the import, taken partly from the element and
// partly from the tag stored with it.
struct Made {
    double x, y;
    Int32 number;
    double value;
    Int32 layer;
    API_Guid group;
};

// Looks at what the creation left in the host's project, and checks along the way that each
// element carries the tag of its kind.
class DxfCreationTest : public DxfReadTest {
protected:
    // Every hotspot in the project must have a readable terrain point tag. The tests go by
    // position in the result, so they count on the elements coming back in the order they were
    // made.
    std::vector<Made> Hotspots()
    {
        std::vector<Made> made;
        for (const API_Element& element : ElementsOfType(API_HotspotID)) {
            ElementTag tag;
            EXPECT_TRUE(tag.Read(TagKind::TerrainPoint, element));
            // The stored name is the running number alone.
            const std::string name = Utf8(tag.name);
            EXPECT_FALSE(name.empty());
            // The number is the stored name turned back into an integer. An empty name gives -1,
            // because std::stoi throws when there is nothing to convert.
            made.push_back({element.hotspot.position.x, element.hotspot.position.y,
                            name.empty() ? -1 : std::stoi(name), tag.value, element.header.layer,
                            element.header.groupGuid});
        }
        return made;
    }
    // The elements are returned whole, since the tests read ends, layers and groups from them; the
    // tag is only checked for being there.
    std::vector<API_Element> Lines()
    {
        std::vector<API_Element> lines = ElementsOfType(API_LineID);
        for (const API_Element& element : lines) {
            ElementTag tag;
            EXPECT_TRUE(tag.Read(TagKind::ConstraintLine, element));
        }
        return lines;
    }
};

TEST_F(DxfCreationTest, PointsAndLinesLessTheOffsetInsideTheAreaNumberedOn)
{
    DXFFileCls reader;
    // Of the two POINTs and three line ends, (1200, 2000) and (1300, 2001) lie outside the area
    // set below, so three hotspots remain.
    const std::string text =
        Dxf(Point("P", 1000.5, 2000.25, 7) + Point("P", 1200, 2000, 1) +
            Line("P", 1001, 2001, 1002, 2001, 3, 4) + Line("P", 1002, 2001, 1300, 2001, 4, 5));
    Read(reader, text);
    // Set after the reading: the reader holds the file's own coordinates, and the offset comes off
    // only when the elements are made.
    gProjectOffsetX = 1000.0;
    gProjectOffsetY = 2000.0;
    reader.pointSettings.counter = 99999;
    reader.pointSettings.pen = 5;
    // The area is given in the file's coordinates, before the offset is taken off. With the offset
    // removed first, no point would fall between 1000 and 1100.
    reader.limitedImport = true;
    reader.areaXMin = 1000.0;
    reader.areaYMin = 2000.0;
    reader.areaXMax = 1100.0;
    reader.areaYMax = 2100.0;
    ASSERT_TRUE(CreateDxfElements(reader));

    const std::vector<Made> made = Hotspots();
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(made[0].x, 0.5);
    EXPECT_EQ(made[0].y, 0.25);
    EXPECT_EQ(made[0].value, 7.0);
    // 99999 is followed by 0; the points outside the area take no number.
    std::vector<Int32> numbers;
    for (const Made& m : made) numbers.push_back(m.number);
    EXPECT_EQ(numbers, (std::vector<Int32>{99999, 0, 1}));
    // The end shared by the two lines is one hotspot at height 4. It stays although the line that
    // goes on from it to x = 1300 is left out.
    EXPECT_EQ(made[2].value, 4.0);
    // Only the line with both ends inside.
    const std::vector<API_Element> lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].line.begin.x, 1.0);
    EXPECT_EQ(lines[0].line.end.x, 2.0);
    // Points and lines together can be undone in one step.
    EXPECT_EQ(host.Elements().UndoStepNames(), (std::vector<std::string>{"External command"}));
    // The stored settings take over the reader's: the next free number after 99999, 0 and 1, and
    // the pen that was set.
    EXPECT_EQ(gAppData->pointSettings.counter, 2);
    EXPECT_EQ(gAppData->pointSettings.pen, 5);
}

TEST_F(DxfCreationTest, EachEntityIsOneGroupAndLonePointsAreNone)
{
    DXFFileCls reader;
    reader.groupEntities = true;
    // The square gives four corners and four lines. The 0.01 long line leaves only its start, and
    // the POINT makes the sixth hotspot.
    const std::string text = Dxf(LwPolyline("A", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true) +
                                 Line("A", 50, 50, 50.01, 50) + Point("A", 70, 70, 0));
    Read(reader, text);
    ASSERT_TRUE(CreateDxfElements(reader));
    const std::vector<Made> made = Hotspots();
    ASSERT_EQ(made.size(), 6u);
    const std::vector<API_Element> lines = Lines();
    ASSERT_EQ(lines.size(), 4u);
    // The POINT first, then the lone line start (group 0), then the polyline.
    const API_Guid none{};
    EXPECT_TRUE(made[0].group == none);
    EXPECT_TRUE(made[1].group == none);
    const API_Guid group = made[2].group;
    EXPECT_FALSE(group == none);
    for (size_t i = 2; i < made.size(); ++i) EXPECT_TRUE(made[i].group == group);
    for (const API_Element& line : lines) EXPECT_TRUE(line.header.groupGuid == group);
    // Group suspension was switched on for the creation and back off.
    EXPECT_FALSE(host.Tools().GroupsSuspended());
    // Making the group is part of the same undo step as the elements in it.
    EXPECT_EQ(host.Elements().UndoStepNames().size(), 1u);
}

TEST_F(DxfCreationTest, AFailedElementUndoesTheWholeImport)
{
    DXFFileCls reader;
    const std::string text = Dxf(Line("A", 0, 0, 10, 0) + Line("A", 0, 5, 10, 5));
    Read(reader, text);
    // Four ends and two lines are due, so two elements exist when the third call fails. Both have
    // to disappear again.
    host.Failures().FailNthCall("HostCreateElement", 3, APIERR_GENERAL);
    EXPECT_FALSE(CreateDxfElements(reader));
    EXPECT_TRUE(Hotspots().empty());
    EXPECT_TRUE(Lines().empty());
    // This flag must go back on failure as well, or the application would go on taking later
    // elements for its own.
    EXPECT_FALSE(gOwnElementCreation);
    // The numbers of the undone hotspots are not used up.
    EXPECT_EQ(gAppData->pointSettings.counter, 0);
}

TEST_F(DxfCreationTest, NothingKeptIsOneEmptyStep)
{
    DXFFileCls reader;
    // A reader without points or lines is a success and not an error, and the flag for own
    // elements is cleared on this path too.
    EXPECT_TRUE(CreateDxfElements(reader));
    EXPECT_FALSE(gOwnElementCreation);
    EXPECT_TRUE(Hotspots().empty());
}

}  // namespace

namespace {

// The report lines begin with this path, so the expected texts are built from it.
constexpr const char* kPath = "C:\\Survey\\site.dxf";

// The DXF button's command on a file, through the file dialog, the layer
// dialog and the results dialog as the user answers them.
class DxfCommandTest : public DxfCreationTest {
protected:
    // The command runs to its end inside this call, so a test has to queue its dialog answers
    // before it. The file content and the answer to the file dialog are put in place here.
    void Run(const std::string& bytes)
    {
        ASSERT_TRUE(host.Files().PutFile(GS::UniString(kPath), bytes));
        host.FileDialog().QueueOpenAnswer(kPath);
        RunDxfImportCommand(*gAppData);
    }
    // Every layer read and giving constraint lines, then OK.
    void AcceptAllLayers()
    {
        host.UI().ExpectDialog(kDxfImportDialogId, [](sim::DialogDriver& d) {
            d.Click(ItemNamed(d, "read-every-layer"));
            d.Click(ItemNamed(d, "constraints-from-every-layer"));
            d.Click(ItemNamed(d, "ok"));
        });
    }
    // The large texts only. The small text, which holds the count of damaged entities, is read
    // from the alert record itself.
    std::vector<std::string> Alerts()
    {
        std::vector<std::string> texts;
        for (const sim::AlertRecord& alert : host.UI().Alerts()) texts.push_back(alert.largeText);
        return texts;
    }
};

TEST_F(DxfCommandTest, ImportsTheChosenLayersOntoHostLayers)
{
    // The user's layer of that name is used as it stands.
    Int32 existing = 0;
    // Made before the import with flag 16, so that the check at the end can tell whether the
    // import changed the flags.
    ASSERT_EQ(CreateOrUpdateLayer(TQ_String("Terrain"), 16, &existing), NoError);
    Int32 layersBefore = 0;
    ASSERT_EQ(HostGetAttributeCount(API_LayerAttrID, &layersBefore), NoError);

    AcceptAllLayers();
    host.UI().ExpectDialog(kImportResultsDialogId,
                           [](sim::DialogDriver& d) { d.Click(ItemNamed(d, "ok")); });
    // One POINT, three corners, and two ends for each of the two lines make eight hotspots. The
    // closed polyline gives three constraint lines and the two LINEs one each, five in all.
    Run(Dxf(Point("Terrain", 50, 50, 3) +
            LwPolyline("TERRAIN", {{0, 0}, {10, 0}, {10, 10}}, true, {{38, "2"}}) +
            Line("0", 20, 0, 30, 0, 1, 1) + Line("Breaks", 40, 0, 45, 0)));

    EXPECT_EQ(Alerts(), std::vector<std::string>{});
    const std::vector<Made> made = Hotspots();
    ASSERT_EQ(made.size(), 8u);
    EXPECT_EQ(made[0].layer, existing);
    // The numbers run on without a gap across entities and layers.
    for (size_t i = 0; i < made.size(); ++i) EXPECT_EQ(made[i].number, made[0].number + Int32(i));
    EXPECT_EQ(made[0].value, 3.0);
    // Index 0 is the POINT and 1 to 3 are the polyline's corners, so 4 is the first end of the
    // line on layer "0".
    EXPECT_EQ(made[4].layer, 1);  // layer "0"
    EXPECT_EQ(Lines().size(), 5u);
    EXPECT_EQ(gAppData->pointSettings.counter, made[0].number + 8);
    // Only "Breaks" is new; "Terrain" kept its flags, and no layer "0".
    Int32 layersAfter = 0;
    ASSERT_EQ(HostGetAttributeCount(API_LayerAttrID, &layersAfter), NoError);
    // The polyline's layer is written TERRAIN, yet it must not lead to a second layer beside the
    // user's Terrain.
    EXPECT_EQ(layersAfter, layersBefore + 1);
    EXPECT_TRUE(GetLayerFlagsByName(TQ_String("Terrain")).flag16);
    EXPECT_EQ(host.Elements().UndoStepNames(), (std::vector<std::string>{"External command"}));
}

// "Import again..." asks for the layers once more and reads the file afresh:
// nothing of the first pass is made twice.
TEST_F(DxfCommandTest, ImportAgainAsksForTheLayersAndReadsAfresh)
{
    constexpr Int16 kImportAgain = 15;
    // The dialogs are answered in the order they are queued: layers, results with a new import
    // asked for, layers again, results accepted.
    AcceptAllLayers();
    host.UI().ExpectDialog(kImportResultsDialogId,
                           [](sim::DialogDriver& d) { d.Click(kImportAgain); });
    host.UI().ExpectDialog(kDxfImportDialogId,
                           [](sim::DialogDriver& d) { d.Click(ItemNamed(d, "ok")); });
    host.UI().ExpectDialog(kImportResultsDialogId,
                           [](sim::DialogDriver& d) { d.Click(ItemNamed(d, "ok")); });
    Run(Dxf(Point("P", 50, 50, 3) + Line("P", 0, 0, 10, 0, 1, 2)));

    EXPECT_EQ(Alerts(), std::vector<std::string>{});
    // Three hotspots and not six: the POINT and the two ends of the line, made once over both
    // passes.
    EXPECT_EQ(Hotspots().size(), 3u);
    EXPECT_EQ(Lines().size(), 1u);
    EXPECT_TRUE(host.UI().Faults().empty());
}

TEST_F(DxfCommandTest, UnreadableFilesAreToldCancelsAreNot)
{
    const std::string readError = "Error while reading the file.";
    // Only the row that gets as far as the layer dialog queues an answer for it. The others have
    // to end with an alert before any dialog opens.
    struct Case {
        const char* name;
        std::string bytes;
        bool dialog;
        std::vector<std::string> alerts;
        Int32 result;
    };
    // The length of 21 is given so that the text is taken up to its last byte, and the zero byte
    // added after it completes the marker that opens a binary DXF file. The bytes that follow are
    // only filling.
    const std::string binary = std::string("AutoCAD Binary DXF\r\n\x1a", 21) +
                               std::string(1, '\0') + std::string(40, '\x01');
    std::string wide;
    // Each character is followed by a zero byte, which is UTF-16 text without the mark at its
    // start. The braces make a string of the two characters listed; parentheses would be read as a
    // count and a character.
    for (char c : Dxf(Point("P", 1, 1, 1))) wide += std::string{c, '\0'};
    const std::vector<Case> cases = {
        {"no entities section",
         "  0\nSECTION\n  2\nHEADER\n  0\nENDSEC\n  0\nEOF\n",
         false,
         {readError},
         kDxfFileUnreadable},
        {"no entity names a layer",
         Dxf(Entity("TEXT", {{8, "T"}, {1, "x"}})),
         false,
         {readError},
         kDxfNoLayerNamed},
        {"binary", binary, false, {readError}, kDxfFileUnreadable},
        {"UTF-16 without a mark", wide, false, {readError}, kDxfFileUnreadable},
        {"the layer dialog cancelled", Dxf(Point("P", 1, 1, 1)), true, {}, kDxfReadOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.UI().ClearAlerts();
        if (c.dialog) {
            host.UI().ExpectDialog(kDxfImportDialogId,
                                   [](sim::DialogDriver& d) { d.Click(ItemNamed(d, "cancel")); });
        }
        Run(c.bytes);
        EXPECT_EQ(gCommandResult, c.result);
        std::vector<std::string> alerts = Alerts();
        EXPECT_EQ(alerts.size(), c.alerts.size());
        if (!alerts.empty()) {
            EXPECT_EQ(alerts.back(), readError);
        }
        EXPECT_TRUE(Hotspots().empty());
    }
    // The report is not cleared between the cases, so it is compared once after the loop. It holds
    // one shown line for each unreadable file in the order of the table, and none for the
    // cancelled dialog.
    std::vector<std::string> reported;
    for (const auto& line : host.Reports().ReportLines())
        if (line.shown) reported.push_back(line.text);
    EXPECT_EQ(reported,
              (std::vector<std::string>{
                  std::string(kPath) + ": the file has no ENTITIES section",
                  std::string(kPath) + ": no entity of the ENTITIES section names a layer",
                  std::string(kPath) + ": the file is a binary DXF file: only text DXF "
                                       "files can be read",
                  std::string(kPath) + ": the file is UTF-16 text, which this import does not "
                                       "read: save it as UTF-8 or ANSI text"}));
}

}  // namespace

namespace {

TEST_F(DxfCommandTest, AFileThatEndsEarlyIsToldAndItsEntitiesMade)
{
    AcceptAllLayers();
    host.UI().ExpectDialog(kImportResultsDialogId,
                           [](sim::DialogDriver& d) { d.Click(ItemNamed(d, "ok")); });
    // Four opening lines, ten of the POINT and sixteen of the LINE make thirty, which is the line
    // the report names as the end.
    Run("  0\nSECTION\n  2\nENTITIES\n" + Point("P", 50, 50, 3) + Line("P", 0, 0, 10, 0, 1, 2));
    EXPECT_EQ(Alerts(), std::vector<std::string>{
                            "The file ends early: what was read before its end is kept."});
    EXPECT_EQ(Hotspots().size(), 3u);
    EXPECT_EQ(Lines().size(), 1u);
    ASSERT_FALSE(host.Reports().ReportLines().empty());
    EXPECT_EQ(
        host.Reports().ReportLines().back().text,
        std::string(kPath) + ": line 30: the entities end without ENDSEC; what was read is kept");
}

// Garbage inside the ENTITIES section costs the entities it overwrote
// alone: the reading goes on at the next entity, and the damage is told
// with the lines passed over and the entity it cut.
TEST_F(DxfCommandTest, DamageInsideTheEntitiesIsPassedOverToTheNextEntity)
{
    std::string entities;
    // The start and end of each POINT's text, the end being one past its last byte. They are
    // needed to work out which points the garbage meets.
    std::vector<std::pair<size_t, size_t>> spans;  // of each POINT in entities
    for (int i = 0; i < 80; ++i) {
        const size_t start = entities.size();
        entities += Point("P", 10.0 * i, 5.0 * (i % 7), 1.0 + i);
        spans.push_back({start, entities.size()});
    }
    // 2 KB of bytes no writer makes, over the middle of the section.
    std::string garbage(2048, '\0');
    // A small generator with a fixed start value, so the garbage is the same on each run. The
    // unsigned arithmetic wraps round, and one byte is taken from the middle of each value.
    UInt32 state = 12345;
    for (char& c : garbage) {
        state = state * 1103515245u + 12345u;
        c = char((state >> 16) & 0xff);
    }
    const size_t from = entities.size() / 3;
    std::string damaged = entities;
    // As many bytes go out as come in, so the text behind the garbage keeps its position and the
    // spans stay true.
    damaged.replace(from, garbage.size(), garbage);
    const size_t to = from + garbage.size();
    size_t touched = 0;  // the oracle: points whose text the garbage meets
    size_t cut = 0;      // of them, the one whose start it left
    for (const auto& [begin, end] : spans) {
        // Two half-open ranges overlap when each begins before the other ends; a true comparison
        // adds 1.
        touched += begin < to && end > from;
        cut += begin < from && end > from;
    }
    // The expected counts hold only if the garbage begins inside a POINT and leaves its start
    // readable.
    ASSERT_EQ(cut, 1u);

    AcceptAllLayers();
    host.UI().ExpectDialog(kImportResultsDialogId,
                           [](sim::DialogDriver& d) { d.Click(ItemNamed(d, "ok")); });
    Run(Dxf(damaged));
    EXPECT_EQ(Hotspots().size(), 80 - touched);
    ASSERT_EQ(host.UI().Alerts().size(), 1u);
    const sim::AlertRecord& alert = host.UI().Alerts()[0];
    // The number of lines depends on the garbage, so only the beginning of the text is compared.
    EXPECT_EQ(
        alert.largeText.rfind("The file is damaged: lines passed over to the next entity: ", 0), 0u)
        << alert.largeText;
    // Only the entity whose start survived is counted. Those whose start was overwritten are never
    // recognised as entities, so they show up only in the lines passed over.
    EXPECT_EQ(alert.smallText, "DXF entities left out, damaged: 1");
    std::vector<std::string> report;
    for (const auto& line : host.Reports().ReportLines())
        if (line.shown) report.push_back(line.text);
    ASSERT_EQ(report.size(), 2u);
    EXPECT_NE(report[0].find("damaged: the lines up to line "), std::string::npos) << report[0];
    EXPECT_NE(report[0].find("the reading goes on at the next entity"), std::string::npos);
    EXPECT_NE(report[1].find("the entity is damaged and left out"), std::string::npos);

    // Garbage lines put between two entities cost the entity before them
    // alone, whose end cannot be told from the damage. Each file is read into
    // a project of its own, which holds none of its points yet.
    host.Elements().Restore({});
    host.UI().ClearAlerts();
    AcceptAllLayers();
    host.UI().ExpectDialog(kImportResultsDialogId,
                           [](sim::DialogDriver& d) { d.Click(ItemNamed(d, "ok")); });
    std::string inserted = entities;
    // Put in front of the 41st POINT, which still begins on a line of its own. The 40th is the one
    // lost, which leaves 79.
    inserted.insert(spans[40].first, garbage + "\n");
    const size_t before = Hotspots().size();
    Run(Dxf(inserted));
    EXPECT_EQ(Hotspots().size() - before, 79u);
    ASSERT_EQ(host.UI().Alerts().size(), 1u);
    EXPECT_EQ(host.UI().Alerts()[0].smallText, "DXF entities left out, damaged: 1");
}

// A stray CR in the first entity, in an entity's name line or in the
// header: the layer dialog lists every layer of the entities the CR spared,
// and the alert counts the one entity it cost.
TEST_F(DxfCommandTest, AStrayCarriageReturnIsPassedOverInEveryPass)
{
    std::string entities;
    for (int i = 0; i < 8; ++i)
        entities += Point("Layer" + std::to_string(i), 10.0 * i, 5.0, 1.0 + i);
    const std::string header =
        "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n"
        "  0\nENDSEC\n";
    // Each case puts one CR into otherwise whole text. The expected number serves twice, for the
    // layers listed and for the hotspots made, because each point lies on a layer of its own.
    const struct {
        const char* name;
        std::string text;
        size_t made;
        const char* damaged;
    } cases[] = {
        {"in the first entity",
         header + Dxf(entities).replace(Dxf(entities).find("Layer0"), 6, "Lay\rer0"), 7,
         "DXF entities left out, damaged: 1"},
        {"in the header",
         std::string(header).replace(header.find("AC1015"), 6, "AC\r1015") + Dxf(entities), 8,
         "DXF entities left out, damaged: 0"},
        // A CR in an entity's name line loses that entity, counted as well.
        {"splitting the first entity's name",
         header + Dxf(entities).replace(Dxf(entities).find("POINT"), 5, "POI\rNT"), 7,
         "DXF entities left out, damaged: 1"},
        // The entity before, whose end the damage hides, goes with it.
        {"before the fourth entity's name",
         header + Dxf(entities).replace(Dxf(entities).find("POINT\n8\nLayer3"), 5, "\rPOINT"), 6,
         "DXF entities left out, damaged: 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.Elements().Restore({});
        host.UI().ClearAlerts();
        const size_t before = Hotspots().size();
        size_t listed = 0;
        host.UI().ExpectDialog(kDxfImportDialogId, [&](sim::DialogDriver& d) {
            constexpr Int16 kLayerList = 11;
            // The number of rows is taken while the dialog is open, and before anything is chosen
            // in it.
            listed = d.Item(kLayerList).rows.size();
            d.Click(ItemNamed(d, "read-every-layer"));
            d.Click(ItemNamed(d, "ok"));
        });
        host.UI().ExpectDialog(kImportResultsDialogId,
                               [](sim::DialogDriver& d) { d.Click(ItemNamed(d, "ok")); });
        Run(c.text);
        EXPECT_EQ(gCommandResult, kDxfReadOk);
        EXPECT_EQ(listed, c.made);
        EXPECT_EQ(Hotspots().size() - before, c.made);
        ASSERT_EQ(host.UI().Alerts().size(), 1u);
        // Damage in the header still raises the alert, but with no entity counted.
        EXPECT_EQ(host.UI().Alerts()[0].smallText, c.damaged);
    }
}

// A stray CR in a vertex's name line costs its polyline, whose later
// vertices the damage hides, counted as a split entity name is; the
// entities after it are read.
TEST_F(DxfCommandTest, AStrayCarriageReturnInAVertexNameCostsItsPolyline)
{
    // A 3D polyline of four vertices ten apart, too far for any of them to be thinned out.
    std::string polyline = Entity("POLYLINE", {{8, "P"}, {66, "1"}, {70, "8"}});
    for (int i = 0; i < 4; ++i)
        polyline += Entity("VERTEX", {{8, "P"},
                                      {10, std::to_string(10 * i)},
                                      {20, "0"},
                                      {30, std::to_string(i)},
                                      {70, "32"}});
    polyline += Entity("SEQEND", {});
    // Counts from 0, so 2 is the third vertex. Each search starts one character past the last
    // match, or the same name would be found again.
    const auto nthVertex = [&](int n) {
        size_t at = 0;
        for (int k = 0; k <= n; ++k) at = polyline.find("VERTEX", k == 0 ? 0 : at + 1);
        return at;
    };
    const std::string split =
        "a stray line end splits a vertex's name: its polyline is damaged "
        "and left out";
    // With the CR three characters into the name, VERTEX becomes VER and TEX on two lines. With
    // the CR in front of it, the name line is empty, which is reported as ordinary damage.
    const struct {
        const char* name;
        size_t at;  // where the CR goes
        std::string told;
    } cases[] = {
        {"inside the third vertex's name", nthVertex(2) + 3, split},
        {"inside the first vertex's name", nthVertex(0) + 1, split},
        // The empty name is damage inside the polyline.
        {"before the second vertex's name", nthVertex(1), "the entity is damaged and left out"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.Elements().Restore({});
        host.UI().ClearAlerts();
        // The count at the end is for this case alone, so the report of the case before has to go.
        host.Reports().ClearReport();
        std::string broken = polyline;
        broken.insert(c.at, "\r");
        AcceptAllLayers();
        host.UI().ExpectDialog(kImportResultsDialogId,
                               [](sim::DialogDriver& d) { d.Click(ItemNamed(d, "ok")); });
        // A point on either side of the broken polyline shows that the damage reaches neither
        // backwards nor forwards. Their heights, 3 and 4, are the only ones expected.
        Run(Dxf(Point("P", 50, 50, 3) + broken + Point("P", 60, 60, 4)));
        EXPECT_EQ(gCommandResult, kDxfReadOk);
        std::vector<double> heights;
        for (const Made& m : Hotspots()) heights.push_back(m.value);
        EXPECT_EQ(heights, (std::vector<double>{3, 4}));
        EXPECT_TRUE(Lines().empty());
        ASSERT_EQ(host.UI().Alerts().size(), 1u);
        EXPECT_EQ(host.UI().Alerts()[0].smallText, "DXF entities left out, damaged: 1");
        size_t told = 0;
        for (const auto& line : host.Reports().ReportLines())
            told += line.shown && line.text.find(": " + c.told) != std::string::npos;
        // Told once for the polyline and not again for each vertex the damage hides.
        EXPECT_EQ(told, 1u);
    }
}

// A constraint line lost for crossing a kept one is told once however
// often the file repeats it, and a repeat of a kept line loses nothing,
// whichever the order.
TEST_F(DxfCommandTest, ACrossingLineIsToldOnceAndARepeatOfAKeptLineNever)
{
    const std::string kept = Line("P", 0, 0, 10, 10);
    const std::string crossing = Line("P", 0, 10, 10, 0);
    const std::string crossingBack = Line("P", 10, 0, 0, 10);
    const std::string keptBack = Line("P", 10, 10, 0, 0);
    // In the first order the crossing line comes up three times, once reversed, and is counted
    // once; in the second it comes reversed first. The repeats of the kept line, in either
    // direction, are neither made again nor counted.
    for (const std::string& order : {kept + crossing + crossingBack + keptBack + crossing,
                                     kept + keptBack + crossingBack + crossing + kept}) {
        host.Elements().Restore({});
        host.UI().ClearAlerts();
        AcceptAllLayers();
        host.UI().ExpectDialog(kImportResultsDialogId,
                               [](sim::DialogDriver& d) { d.Click(ItemNamed(d, "ok")); });
        const size_t before = Lines().size();
        Run(Dxf(order));
        EXPECT_EQ(Lines().size() - before, 1u);
        EXPECT_EQ(Alerts(), std::vector<std::string>{
                                "Constraint segments left out, crossing one kept before: 1"});
    }
}

TEST_F(DxfCommandTest, EntitiesLeftOutAreToldWithTheirCountAndLines)
{
    AcceptAllLayers();
    host.UI().ExpectDialog(kImportResultsDialogId,
                           [](sim::DialogDriver& d) { d.Click(ItemNamed(d, "ok")); });
    Run(Dxf(Point("P", 50, 50, 3) +
            LwPolyline("P", {{0, 0}, {4, 0}}, false, {{210, "0"}, {220, "0"}, {230, "0"}}) +
            Entity("POLYLINE", {{8, "P"}, {66, "1"}, {70, "64"}}) +
            Entity("VERTEX", {{8, "P"}, {10, "1"}, {20, "1"}, {30, "1"}, {70, "192"}}) +
            Entity("SEQEND", {})));
    EXPECT_EQ(Alerts(), std::vector<std::string>{
                            "DXF entities left out, polyface meshes, 2D polylines without an "
                            "extrusion direction or bad coordinates: 2"});
    EXPECT_EQ(Hotspots().size(), 1u);
    std::vector<std::string> report;
    for (const auto& line : host.Reports().ReportLines())
        if (line.shown) report.push_back(line.text);
    EXPECT_EQ(report, (std::vector<std::string>{
                          std::string(kPath) +
                              ": line 15: a 2D polyline whose extrusion direction has no length",
                          std::string(kPath) + ": line 37: a polyface mesh is not read"}));
}

// An entity with a coordinate that is no number or beyond the bound is left
// out whole and counted, and so is each constraint segment that crosses one
// kept before; a shared edge is kept once and loses nothing.
TEST_F(DxfCommandTest, BadCoordinatesAndCrossingSegmentsAreCounted)
{
    AcceptAllLayers();
    host.UI().ExpectDialog(kImportResultsDialogId,
                           [](sim::DialogDriver& d) { d.Click(ItemNamed(d, "ok")); });
    // The 1x, the 1e12 and the nan each cost their whole entity, so the good vertices (30, 0) and
    // (40, 5) are gone as well. Of the last four lines the first is kept, the second and the
    // fourth cross it at (5, 5), and the third is the first one reversed and loses nothing.
    Run(Dxf(Point("P", 50, 50, 3) + Entity("POINT", {{8, "P"}, {10, "1x"}, {20, "1"}}) +
            LwPolyline("P", {{30, 0}, {1e12, 0}, {40, 5}}, false) +
            Entity("LINE", {{8, "P"}, {10, "0"}, {20, "0"}, {11, "nan"}, {21, "3"}}) +
            Line("P", 0, 0, 10, 10) + Line("P", 0, 10, 10, 0) + Line("P", 10, 10, 0, 0) +
            Line("P", 5, -1, 5, 11)));
    EXPECT_EQ(Alerts(), (std::vector<std::string>{
                            "DXF entities left out, polyface meshes, 2D polylines without an "
                            "extrusion direction or bad coordinates: 3",
                            "Constraint segments left out, crossing one kept before: 2"}));
    // The point, the first line's ends, the crossing lines' ends.
    EXPECT_EQ(Hotspots().size(), 7u);
    // A refused constraint line still leaves its ends as points, which is why there are seven
    // hotspots beside a single line.
    EXPECT_EQ(Lines().size(), 1u);
    std::vector<std::string> report;
    for (const auto& line : host.Reports().ReportLines())
        if (line.shown) report.push_back(line.text);
    // One report line for each of the three entities, then a single line that sums up the crossing
    // segments.
    ASSERT_EQ(report.size(), 4u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NE(report[i].find(": a coordinate without a number or beyond the coordinate bound"),
                  std::string::npos)
            << report[i];
    EXPECT_EQ(report[3],
              std::string(kPath) + ": constraint segments left out, crossing one kept before: 2");
}

TEST_F(DxfCommandTest, AHostLayerThatCannotBeMadeIsAnObjectError)
{
    AcceptAllLayers();
    // The layers are made before the results dialog, so no answer is queued for that one: the
    // command has to stop with the failed layer.
    host.Failures().FailNthCall("HostCreateAttribute", 1, APIERR_GENERAL);
    Run(Dxf(Point("New layer", 1, 1, 1)));
    EXPECT_EQ(gCommandResult, kDxfHostLayerFailed);
    EXPECT_EQ(Alerts(), std::vector<std::string>{"Error while modifying/creating the object."});
    EXPECT_TRUE(Hotspots().empty());
}

TEST_F(DxfCommandTest, AFailedCreationIsAnObjectError)
{
    AcceptAllLayers();
    host.UI().ExpectDialog(kImportResultsDialogId,
                           [](sim::DialogDriver& d) { d.Click(ItemNamed(d, "ok")); });
    // The first hotspot has been made when the second fails, and it has to be undone with it.
    host.Failures().FailNthCall("HostCreateElement", 2, APIERR_GENERAL);
    Run(Dxf(Point("P", 1, 1, 1) + Point("P", 5, 5, 1)));
    EXPECT_EQ(gCommandResult, TQ_ErrObject);
    EXPECT_EQ(Alerts(), std::vector<std::string>{"Error while modifying/creating the object."});
    EXPECT_TRUE(Hotspots().empty());
}

}  // namespace

}  // namespace LV_TEST_UNIT
