// Roads laid on a tilted plane terrain, z = 100 + 0.1 x + 0.05 y, so that
// every height can be worked out by hand; checked through the objects the
// host holds afterwards.

#include "elements/roads/RoadCls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "API3D.h"
#include "APIOperations.h"
#include "APIParams.h"
#include "DialogFixture.h"
#include "ElementDatabase.h"
#include "ElementFixture.h"
#include "MeshFixture.h"
#include "Model3D.h"
#include "RoadFixture.h"
#include "SimInput.h"
#include "SimInterface.h"
#include "SimReport.h"
#include "SiteFixture.h"
#include "dialogs/settings/RoadSettingsDialog.h"
#include "elements/roads/RoadGeometry.h"
#include "foundation/ErrorAlert.h"
#include "params/AppData.h"
#include "params/ArrayTransfers.h"
#include "params/ElementLPs.h"
#include "params/ElementTag.h"
#include "params/PlacedObjectParams.h"
#include "surface/ColouredAreas.h"
#include "terrain/ElementAccess.h"
#include "terrain/ElementCollection.h"
#include "terrain/ElementOutline.h"
#include "terrain/LayerHelpers.h"

namespace LV_TEST_UNIT {

namespace {

using sitefixture::PlaneZ;

// What one placed road object holds.
struct RoadObject : roadfixture::Stored {
    // Name and text of the parameters in list order, without "operatore". Two objects can so be
    // compared in one step, and a mismatch shows which parameter differs.
    std::vector<std::pair<std::string, std::string>> others;  // every other parameter as text
    ElementTag tag;
    // Level of the terrain in absolute terms: its own level plus that of its story, e.g. 2.0 + 3.5
    // = 5.5.
    double meshLevel = 0.0;
    Int32 idTerrain = 0;
};

// Fixture for the road tests: a test announces the dialog, lays a road on the fixture's terrain
// through Generate, then reads the placed objects back through RoadObjects and picks them by
// operator with Find. Expected edges rest on the width of 6 set in SetUp.
class RoadClsTest : public SiteFixture {
protected:
    // The base class must come up first, because the terrain and the host are used from here on.
    // If it fails fatally, the settings are not touched and the test ends.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SiteFixture::SetUp());
        gAppData->roadSettings.SetDefaults();
        gAppData->generalSettings.SetDefaults();
        gAppData->generalSettings.roadWidth = 6.0;
        HearContourUpdates();
    }

    // Confirms the road dialog with the road type chosen (0: as it opens).
    void ExpectRoadDialog(Int16 typeItem = 0) { ExpectChoiceOk(kRoadSettingsDialogId, typeItem); }

    // Takes a fresh RoadCls per call, so nothing carries over from an earlier road. A run that
    // gets as far as the dialog needs its answer announced beforehand. For a terrain other than
    // the fixture's, call GenerateRoadFromLine directly.
    Int32 Generate(const API_Element& line)
    {
        RoadCls road;
        return GenerateRoadFromLine(road, line.header, terrain);
    }

    // Walks the objects in the host and keeps those with a road tag, reading their parameters into
    // plain values. The result is a snapshot: call it again after the host has changed.
    static std::vector<RoadObject> RoadObjects()
    {
        std::vector<RoadObject> objects;
        for (const API_Element& element : ElementsOfType(API_ObjectID)) {
            RoadObject object;
            // Read is both the filter and the step that fills the tag; objects without a road tag
            // are passed over.
            if (!object.tag.Read(TagKind::Road, element)) continue;
            // Assigns the base part alone, so that the tag read just before stays in place.
            static_cast<roadfixture::Stored&>(object) = roadfixture::Read(element, false);
            sitefixture::ReadParams<RoadLP>(element, [&](RoadLP& view, API_AddParType** params) {
                object.meshLevel = view.GetDoubleByName("original_mesh_level");
                EXPECT_TRUE(view.AccessLong(object.idTerrain, 6, 0));
                // The number of parameters follows from the size of the handle divided by the size
                // of one record.
                const Int32 count = Int32(BMGetHandleSize(reinterpret_cast<GSHandle>(params)) /
                                          GSSize(sizeof(API_AddParType)));
                for (Int32 i = 0; i < count; ++i) {
                    const API_AddParType& record = (*params)[i];
                    // The operator is what sets the three objects apart; with it in the list, no
                    // two of them would compare equal.
                    if (std::string(record.name) == "operatore") continue;
                    std::string value;
                    // Arrays are tested before the type, as their records hold a handle instead of
                    // a single value. Their raw bytes are copied with an explicit length, so zero
                    // bytes inside do not cut the text short and the comparison is bit for bit.
                    // Plain numbers further down become text with six decimals: 1.0000001 and 1.0
                    // both read "1.000000".
                    if (record.dim1 > 0 && record.value.array != nullptr)
                        value.assign(*record.value.array,
                                     size_t(BMGetHandleSize(record.value.array)));
                    else if (record.typeID == APIParT_CString)
                        value = GS::UniString(record.value.uStr).ToUtf8();
                    else
                        value = std::to_string(record.value.real);
                    object.others.push_back({record.name, value});
                }
            });
            objects.push_back(object);
        }
        return objects;
    }

    // Returns a pointer into the caller's vector, or nullptr if no object has that operator. The
    // vector must outlive the pointer, so store the result of RoadObjects in a variable first.
    static const RoadObject* Find(const std::vector<RoadObject>& objects, const char* name)
    {
        for (const RoadObject& object : objects)
            if (object.operatorName == name) return &object;
        return nullptr;
    }

    // Copies the texts, so the list stays usable after ClearReport.
    std::vector<std::string> ReportLines()
    {
        std::vector<std::string> lines;
        for (const auto& line : host.Reports().ReportLines()) lines.push_back(line.text);
        return lines;
    }
};

// The plan point of a point stored in the object's frame.
API_Coord3D InPlan(const RoadObject& object, double x, double y, double z)
{
    // Only x and y are relative to the object's position. The stored z is already an absolute
    // height and is passed on unchanged.
    return {x + object.element.object.position.x, y + object.element.object.position.y, z};
}

double Distance(const API_Coord3D& p, const API_Coord& c)
{
    return std::hypot(p.x - c.x, p.y - c.y);
}

// Item numbers in the dialog, not the values kept in the settings: choosing 46 leaves
// roadDialogChoice at 1, 47 at 2 and 48 at 3.
enum : Int16 { kTypeRight = 46, kTypeCentred = 47, kTypeLeft = 48 };

// Lays and removes one road per case. It checks the two edges point by point, their direction,
// their heights, and the road type that is stored afterwards.
TEST_F(RoadClsTest, RoadTypesOnStraightAndArcPolylines)
{
    // The line runs from (20, 100) to (120, 100); the arc leaves (20, 100)
    // downwards round (70, 100) with radius 50, so its left is its inside.
    // The width is 6: each edge's distance from the line (straight) or the
    // arc's centre, edge A on the left of the drawing direction.
    struct Case {
        const char* what;
        bool arc;
        Int16 stored;   // the general settings' road type before the dialog
        Int16 clicked;  // the radio the user chooses; 0 none
        double a, b;    // straight: y of the edges; arc: their radii
        Int16 typeAfter;
    };
    // With width 6, centred means 3 to either side: y = 103 and 97. On the right, edge A lies on
    // the line and B at 100 - 6 = 94; on the left, A is at 106 and B on the line. On the arc, left
    // is inwards, so A has the smaller radius: 50 - 3 = 47 against 53. Rows with 0 for the click
    // confirm the stored type as the dialog opens with it.
    const Case cases[] = {
        {"centred", false, 2, kTypeCentred, 103, 97, 2},
        {"on the right", false, 2, kTypeRight, 100, 94, 1},
        {"on the left", false, 2, kTypeLeft, 106, 100, 3},
        {"another value lies on the left", false, 7, 0, 106, 100, 3},
        {"arc centred", true, 2, kTypeCentred, 47, 53, 2},
        {"arc on the right", true, 1, 0, 50, 56, 1},
        {"arc on the left", true, 3, 0, 44, 50, 3},
    };
    const API_Coord centre{70, 100};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gAppData->generalSettings.roadDialogChoice = c.stored;
        // acos(-1) is pi, half a turn. Over a chord of 100 that gives radius 50 and puts the
        // centre in the middle of the chord, at (70, 100).
        const API_Element line = c.arc ? Polyline({{20, 100}, {120, 100}}, {{1, std::acos(-1.0)}})
                                       : Polyline({{20, 100}, {120, 100}});
        ExpectRoadDialog(c.clicked);
        ASSERT_EQ(Generate(line), 0);
        // The confirmed type is written back to the general settings. An unknown 7 comes back as
        // 3, the value for the left.
        EXPECT_EQ(gAppData->generalSettings.roadDialogChoice, c.typeAfter);
        const std::vector<RoadObject> objects = RoadObjects();
        ASSERT_EQ(objects.size(), 3u);
        const RoadObject* result = Find(objects, "result");
        ASSERT_NE(result, nullptr);
        // The objects stand at the first point of edge A.
        ASSERT_GE(result->edgeA.size(), 2u);
        EXPECT_EQ(result->edgeA[0].x, 0);
        EXPECT_EQ(result->edgeA[0].y, 0);
        auto check = [&](const std::vector<API_Coord3D>& edge, double want) {
            // A failed ASSERT inside the lambda leaves the lambda alone; the case goes on with the
            // other edge and the clean-up.
            ASSERT_GE(edge.size(), 9u);
            // A segment is divided into a multiple of eight pieces, and an edge has one point more
            // than pieces: 9, 17 or 25 points pass, 10 do not.
            EXPECT_EQ((edge.size() - 1) % 8, 0u);
            for (const API_Coord3D& p : edge) {
                const API_Coord3D plan = InPlan(*result, p.x, p.y, p.z);
                if (c.arc)
                    EXPECT_NEAR(Distance(plan, centre), want, 1e-6);
                else
                    EXPECT_NEAR(plan.y, want, 1e-9);
                EXPECT_NEAR(plan.z, PlaneZ(plan.x, plan.y), 1e-9);
            }
            // The left edge runs from the line's start to its end, the
            // right one back.
            const double start = 70 - (c.arc ? want : 50);
            // On the arc the ends lie at the edge's own radius from x = 70: radius 47 gives 23 and
            // 117. A straight edge ends where the line does, at 20 and 120, whatever its y.
            const double end = 70 + (c.arc ? want : 50);
            // Tells the edges apart by address, which works because check receives the members of
            // result by reference. Passing a copy would make both count as the right edge.
            const bool left = &edge == &result->left;
            EXPECT_NEAR(InPlan(*result, edge.front().x, 0, 0).x, left ? start : end, 1e-6);
            EXPECT_NEAR(InPlan(*result, edge.back().x, 0, 0).x, left ? end : start, 1e-6);
        };
        check(result->left, c.a);
        check(result->right, c.b);
        // edgeA is stored separately from the left edge, so its position is checked as well, for
        // straight lines.
        for (const TQ_Coord3DLong& p : result->edgeA) {
            const API_Coord3D plan = InPlan(*result, p.x, p.y, p.z);
            if (!c.arc) {
                EXPECT_NEAR(plan.y, c.a, 1e-9);
            }
        }

        // The next case again expects exactly three road objects, so the road and its line must be
        // gone before it starts.
        GS::Array<API_Guid> all;
        for (const RoadObject& object : objects) all.Push(object.element.header.guid);
        all.Push(line.header.guid);
        // The operator layer is hidden: opened to take the road away.
        ASSERT_NO_FATAL_FAILURE(sitefixture::DeleteWithOperators(all));
    }
}

TEST_F(RoadClsTest, ThreeObjectsDifferOnlyInTheirOperator)
{
    // One bend makes three vertices, hence the three points expected in edgeA and edgeB further
    // down.
    const API_Element line = Polyline({{20, 100}, {60, 130}, {120, 130}});
    gAppData->roadSettings.name.AssignAnsi("MAIN");
    ExpectRoadDialog();
    ASSERT_EQ(Generate(line), 0);
    const std::vector<RoadObject> objects = RoadObjects();
    ASSERT_EQ(objects.size(), 3u);
    const RoadObject* cut = Find(objects, "cut");
    const RoadObject* fill = Find(objects, "fill");
    const RoadObject* result = Find(objects, "result");
    ASSERT_TRUE(cut != nullptr && fill != nullptr && result != nullptr);

    EXPECT_EQ(cut->others, result->others);
    EXPECT_EQ(fill->others, result->others);
    TQ_List<TQ_String> names;
    names.Insert(TQ_String("LV_Operators"), -1);
    const Int32 operatorLayer = FindOrCreateOperatorLayer(names, 0);
    // Were the operator layer also 1, the checks below could not tell it from the result's layer.
    EXPECT_NE(operatorLayer, 1);
    EXPECT_EQ(cut->element.header.layer, operatorLayer);
    EXPECT_EQ(fill->element.header.layer, operatorLayer);
    EXPECT_EQ(result->element.header.layer, 1);

    const double storyLevel = GetStoryLevel(terrain.header.story);
    for (const RoadObject* object : {cut, fill, result}) {
        SCOPED_TRACE(object->operatorName);
        EXPECT_EQ(object->element.object.libPartIndex, gRoadLibPartIndex);
        // The edge heights are absolute, so the object's level has to cancel the height of its
        // story.
        EXPECT_EQ(object->element.object.level, -storyLevel);
        EXPECT_EQ(object->element.object.pen, 4);
        EXPECT_EQ(GetElementInfoString(object->element).ToUniString().ToUtf8(), "MAIN");
        EXPECT_EQ(object->meshLevel, terrain.mesh.level + storyLevel);
        EXPECT_EQ(object->idTerrain, 0);
        EXPECT_EQ(ParamNumber(object->element, "IDoriginal"), -1);
        EXPECT_EQ(ParamNumber(object->element, "IDresult"), 0);
        EXPECT_EQ(ParamNumber(object->element, "IDcut"), 0);
        EXPECT_EQ(ParamNumber(object->element, "IDfill"), 0);
        // The same tag on all three; [403] names the result once more.
        const ElementTag& tag = object->tag;
        EXPECT_EQ(tag.resultRef.ToUniString().ToUtf8(),
                  GuidToTQString(result->element.header.guid).ToUniString().ToUtf8());
        EXPECT_EQ(tag.fillRef.ToUniString().ToUtf8(),
                  GuidToTQString(fill->element.header.guid).ToUniString().ToUtf8());
        EXPECT_EQ(tag.cutRef.ToUniString().ToUtf8(),
                  GuidToTQString(cut->element.header.guid).ToUniString().ToUtf8());
        EXPECT_EQ(tag.terrainRef.ToUniString().ToUtf8(),
                  GuidToTQString(terrain.header.guid).ToUniString().ToUtf8());
        EXPECT_EQ(tag.ownerRef.ToUniString().ToUtf8(), tag.resultRef.ToUniString().ToUtf8());
    }

    // Edge B runs the way edge A does; both relative to the first point of A.
    ASSERT_EQ(result->edgeA.size(), 3u);
    ASSERT_EQ(result->edgeB.size(), 3u);
    EXPECT_EQ(result->edgeA[0].x, 0);
    EXPECT_EQ(result->edgeA[0].y, 0);
    // This is where edgeB differs from the stored right edge, whose points run from the line's end
    // back to its start.
    EXPECT_LT(result->edgeB[0].x, result->edgeB[2].x);
    EXPECT_LT(result->edgeA[0].x, result->edgeA[2].x);

    // Two links with the terrain as target: the cut is subtracted first, then the fill is added.
    // The result object takes no part in the solid operations.
    const auto links = host.Models().Links();
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].target, terrain.header.guid);
    EXPECT_EQ(links[0].operatorGuid, cut->element.header.guid);
    EXPECT_EQ(links[0].operation, APISolid_Substract);
    EXPECT_EQ(links[1].target, terrain.header.guid);
    EXPECT_EQ(links[1].operatorGuid, fill->element.header.guid);
    EXPECT_EQ(links[1].operation, APISolid_Add);

    // The temporary hatch of the outline is gone; the contour lines follow.
    EXPECT_TRUE(ElementsOfType(API_HatchID).empty());
    // Exactly one update, for this terrain; a second one for the same road would fail here.
    EXPECT_EQ(contourUpdates, std::vector<API_Guid>{terrain.header.guid});
}

TEST_F(RoadClsTest, ARoadPartlyOffTheTerrainIsPlacedAndTheUserTold)
{
    // From x = 150 to 250 over the terrain's eastern outline at x = 200.
    const API_Element line = Polyline({{150, 100}, {250, 100}});
    ExpectRoadDialog();
    ASSERT_EQ(Generate(line), 0);
    const std::vector<RoadObject> objects = RoadObjects();
    const RoadObject* result = Find(objects, "result");
    ASSERT_NE(result, nullptr);
    // Counts the result's points on both edges, the number the alert has to name. The cut and fill
    // objects are left out, or the same points would be counted three times.
    int off = 0;
    for (const auto* edge : {&result->left, &result->right})
        for (const API_Coord3D& p : *edge) {
            const API_Coord3D at = InPlan(*result, p.x, p.y, p.z);
            // Beyond the outline: the height of its nearest point.
            if (at.x > 200 + 1e-9) {
                // On the edge at y = 103 the height stays at 100 + 20 + 5.15 = 125.15 from x = 200
                // onwards, where the plane itself would rise to 130.15 at x = 250. The small
                // tolerance keeps a point on the outline from counting as off through rounding.
                EXPECT_NEAR(p.z, PlaneZ(200, at.y), 1e-9) << at.x;
                ++off;
            } else {
                EXPECT_NEAR(p.z, PlaneZ(at.x, at.y), 1e-9) << at.x;
            }
        }
    // Without a point beyond the outline the loop would pass without having tested the case.
    EXPECT_GT(off, 0);
    ASSERT_EQ(host.UI().Alerts().size(), 1u);
    const sim::AlertRecord& alert = host.UI().Alerts()[0];
    EXPECT_EQ(alert.type, TQ_AlertWarning);
    EXPECT_EQ(alert.title, "");
    EXPECT_EQ(alert.largeText, "Points off the terrain, given the height of its nearest edge: " +
                                   std::to_string(off));
    EXPECT_EQ(alert.smallText, "");
}

TEST_F(RoadClsTest, ObjectsStandAtAbsoluteZeroOnAnyStory)
{
    // A terrain 2 m above the base of a story 3.5 m up.
    host.Elements().SetStories(0, {0.0, 3.5});
    MeshShape shape;
    shape.contours = {Square(0, 0, 200, 200, 10.0)};
    shape.level = 2.0;
    shape.story = 1;
    const API_Element raised = CreateMesh(shape);
    ASSERT_EQ(raised.header.type, API_MeshID);
    // The tag is a precondition: a terrain without it is refused with 43.
    ASSERT_TRUE(sitefixture::TagAsTerrain(raised));
    const API_Element line = Polyline({{20, 100}, {120, 100}});
    ExpectRoadDialog();
    RoadCls road;
    ASSERT_EQ(GenerateRoadFromLine(road, line.header, raised), 0);
    const std::vector<RoadObject> objects = RoadObjects();
    ASSERT_EQ(objects.size(), 3u);
    for (const RoadObject& object : objects) {
        EXPECT_EQ(object.element.header.story, 1);
        // The story's base at 3.5 is cancelled by -3.5, while the mesh level adds both heights:
        // 3.5 + 2.0 = 5.5.
        EXPECT_EQ(object.element.object.level, -3.5);
        EXPECT_EQ(object.meshLevel, 5.5);
    }
}

TEST_F(RoadClsTest, FailedPlacementTakesBackWhatItPlaced)
{
    // The outline's temporary hatch is the first element created, the cut
    // object the second, the fill object the third.
    struct Case {
        const char* what;
        const char* operation;
        int nth;
    };
    // At 3 the cut object already stands and has to be taken back; at 4 both the cut and the fill
    // do.
    const Case cases[] = {
        {"fill object", "HostCreateElement", 3},
        {"result object", "HostCreateElement", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Drawn before the failure is armed, so that the count begins with the command's own
        // creations.
        const API_Element line = Polyline({{20, 100}, {120, 100}});
        host.Failures().FailNthCall(c.operation, c.nth, APIERR_GENERAL);
        ExpectRoadDialog();
        EXPECT_EQ(Generate(line), 43);
        host.Failures().Reset();
        EXPECT_TRUE(ElementsOfType(API_ObjectID).empty());
        EXPECT_TRUE(host.Models().Links().empty());
        // The flag must be down after a failed placement too, not just after a successful one.
        EXPECT_FALSE(gOwnElementCreation);
        EXPECT_TRUE(contourUpdates.empty());
        const std::vector<std::string> lines = ReportLines();
        // rfind with position 0 can match at the very start alone, which makes it a test for the
        // prefix.
        auto linesOf = [&lines](const char* label) {
            return std::count_if(lines.begin(), lines.end(),
                                 [label](const std::string& l) { return l.rfind(label, 0) == 0; });
        };
        // The object's line is written in every case; the command's later
        // lines only after success.
        EXPECT_EQ(linesOf("Generating road object: "), 1);
        EXPECT_EQ(linesOf("Undoable creation: "), 0);
        // Otherwise the next case would find this one's line as well and count two.
        host.Reports().ClearReport();
    }
}

TEST_F(RoadClsTest, TimingLinesInOrder)
{
    // Every reading of the clock is one millisecond later.
    UInt64 now = 0;
    // With a real clock two steps could fall into the same millisecond, and the strict comparison
    // of neighbouring values below would fail.
    host.Reports().SetClock([&now] { return now += 1000000; });
    const API_Element line = Polyline({{20, 100}, {120, 100}});
    ExpectRoadDialog();
    ASSERT_EQ(Generate(line), 0);
    std::vector<std::string> labels;
    std::vector<unsigned> values;
    for (const std::string& text : ReportLines()) {
        // Separators and the Insidechecks lines are not part of the sequence compared below.
        if (text.rfind("---", 0) == 0 || text.rfind("Insidechecks", 0) == 0) continue;
        // Splits at the last ": ", so a label may contain one itself. stoul then reads the leading
        // digits and ignores what follows them.
        const size_t colon = text.rfind(": ");
        ASSERT_NE(colon, std::string::npos) << text;
        labels.push_back(text.substr(0, colon));
        values.push_back(unsigned(std::stoul(text.substr(colon + 2))));
    }
    EXPECT_EQ(labels, (std::vector<std::string>{
                          "GetLPIIdxFull", "FillTerrainData", "PolyData", "GettingLotOfStuff",
                          "UpdateObstacle", "Type2", "UnifyParallels", "Hatchcreated", "Causeway",
                          "HeightsNew", "HeightsTerrain", "Generating road object",
                          "Undoable creation", "Generating road from line"}));
    // Measured from the command's start, but the object's own line.
    for (size_t i = 1; i < values.size(); ++i) {
        // The object's line counts from its own start, so the pairs before and after it,
        // HeightsTerrain to it and it to Undoable creation, are skipped. The last pair is compared
        // again.
        if (labels[i] != "Generating road object" && labels[i - 1] != "Generating road object") {
            EXPECT_LT(values[i - 1], values[i]) << labels[i];
        }
    }
    // One clock reading after the start is one millisecond.
    EXPECT_EQ(values[0], 1u);
}

TEST_F(RoadClsTest, CommandsThatEndEarly)
{
    const API_Element closed = Polyline({{20, 100}, {120, 100}, {120, 150}, {20, 100}});
    const API_Element open = Polyline({{20, 100}, {120, 100}});
    // A copy taken before the runs, to compare the settings with after the cancelled dialog.
    const RoadSettings before = gAppData->roadSettings;

    // A closed line is refused before the dialog opens.
    EXPECT_EQ(Generate(closed), 45);

    // A cancelled dialog ends the command: nothing placed, defaults kept.
    host.UI().ExpectDialog(kRoadSettingsDialogId, [](sim::DialogDriver& d) {
        // Changes are entered before cancelling, so that a write in spite of the cancel would
        // show: the type would turn from 2 to 1.
        d.Type(ItemNamed(d, "arc-resolution"), 40);
        d.Choose(kTypeRight);
        d.Click(ItemNamed(d, "cancel"));
    });
    // Empties the report so that its last line below belongs to the cancelled run.
    host.Reports().ClearReport();
    EXPECT_EQ(Generate(open), 0);
    EXPECT_EQ(gAppData->roadSettings.resolution, before.resolution);
    EXPECT_EQ(gAppData->generalSettings.roadDialogChoice, 2);
    // PolyData is the last step timed before the dialog; a later label would mean that the command
    // went on after the cancel.
    EXPECT_EQ(ReportLines().back().rfind("PolyData: ", 0), 0u);

    // A terrain the road does not know is refused with 43.
    API_Element untagged = terrain;
    // The copied header still names the fixture's own terrain, so that element loses its tag in
    // the host. Roads can no longer be laid on it, which is why this step comes last.
    ASSERT_EQ(HostClearElementUserData(&untagged.header), NoError);
    RoadCls road;
    EXPECT_EQ(GenerateRoadFromLine(road, open.header, untagged), 43);

    EXPECT_TRUE(ElementsOfType(API_ObjectID).empty());
    EXPECT_TRUE(contourUpdates.empty());
}

// The edges must come from the fill's long sides, and the dialog must leave the stored width
// alone.
TEST_F(RoadClsTest, RoadFromAFillBetweenTwoPickedSides)
{
    // A fill 100 x 8 m; its short sides are the road's ends.
    API_Element fill;
    ASSERT_NO_FATAL_FAILURE(fill = Rectangle(20, 96, 120, 104));
    // Deliberately far from the fill's 8 m: a road built from this setting would not have its
    // edges at 96 and 104.
    gAppData->generalSettings.roadWidth = 30.0;
    host.UI().ExpectDialog(kRoadSettingsDialogId, [](sim::DialogDriver& d) {
        // Neither width nor type are the user's to set here.
        EXPECT_FALSE(d.Enabled(ItemNamed(d, "width")));
        EXPECT_FALSE(d.Item(kTypeRight).enabled);
        // The dialog shows a placeholder of 0.1 here; the check after the command makes sure that
        // it does not replace the stored 30.
        EXPECT_EQ(d.Real(ItemNamed(d, "width")), 0.1);
        d.Click(ItemNamed(d, "ok"));
    });
    // Queued before the command runs, which takes them as its picks. They lie on the two short
    // sides, at x = 20 and x = 120.
    host.Input().QueuePoint({20, 100, 0});
    host.Input().QueuePoint({120, 100, 0});
    RoadCls road;
    ASSERT_EQ(road.CreateFromFill(fill.header, terrain), 0);
    EXPECT_EQ(gAppData->generalSettings.roadWidth, 30.0);

    const std::vector<RoadObject> objects = RoadObjects();
    ASSERT_EQ(objects.size(), 3u);
    const RoadObject* result = Find(objects, "result");
    ASSERT_NE(result, nullptr);
    std::vector<double> ys;
    for (const auto* edge : {&result->left, &result->right}) {
        ASSERT_EQ(edge->size(), 9u);
        // The first point sets the y that the rest of the edge has to share; its absolute value is
        // checked after the loop.
        const double y = InPlan(*result, 0, (*edge)[0].y, 0).y;
        ys.push_back(y);
        for (const API_Coord3D& p : *edge) {
            const API_Coord3D plan = InPlan(*result, p.x, p.y, p.z);
            EXPECT_NEAR(plan.y, y, 1e-9);
            EXPECT_NEAR(plan.z, PlaneZ(plan.x, plan.y), 1e-9);
        }
    }
    // Sorted because the test does not fix which long side becomes the left edge.
    std::sort(ys.begin(), ys.end());
    EXPECT_EQ(ys, (std::vector<double>{96, 104}));
    EXPECT_EQ(contourUpdates, std::vector<API_Guid>{terrain.header.guid});
}

}  // namespace

}  // namespace LV_TEST_UNIT
