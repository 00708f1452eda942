/*
 * Checks how a terrain becomes a library part of its own: a name made from the mesh reference,
 * rewritten 2D and 3D scripts, and a final part whose A and B are the terrain's extents. The first
 * fixture calls these steps one by one on a hand-made temporary part and a fixed terrain box. The
 * second builds on it with a real mesh and runs the whole placement, with a recording class in the
 * place of the one that places the object. Both work on the simulated host, whose files, log, undo
 * steps and forced failures show what was done. The expected scripts of both rest on the same box,
 * 12.5 by 30.5.
 */
#include "terrain/TerrainResultObject.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "APIAddon.h"
#include "APIOperations.h"
#include "ElementDatabase.h"
#include "ElementFixture.h"
#include "FileSystem.h"
#include "HostFixture.h"
#include "MeshFixture.h"
#include "SimInterface.h"
#include "SimLibraries.h"
#include "SimWindow3D.h"
#include "TextUnits.h"
#include "foundation/LibPartLookup.h"
#include "foundation/LibPartSections.h"
#include "params/ElementTag.h"
#include "terrain/ElementCollection.h"

namespace LV_TEST_UNIT {

namespace {

constexpr UInt32 kScript2D = HostRequestCode("2DSC");
constexpr UInt32 kScript3D = HostRequestCode("3DSC");
const char kGuid[] = "6F9619FF-8B86-D011-B42D-00C04FC964FF";

class TerrainResultObjectTest : public HostTest {
protected:
    void SetUp() override
    {
        // A and B start at 1, so a final part that shows 12.5 and 30.5 must have been given the
        // terrain's extents and not have copied these values.
        ASSERT_TRUE(host.Files().PutFile(
            "C:\\Project\\Embedded\\tmpCL.gsm",
            "libpart \"tmpCL\" object\nparam A length 1\nparam B length 1\nend\n"));
        host.Libs().SetLoaded({"C:\\Project\\Embedded"});
        host.Libs().SetEmbeddedIndex(0);
        // Lowest corner first, then highest: 1012.75 - 1000.25 = 12.5 along x and 10.0 - -20.5 =
        // 30.5 along y. These two numbers and the negated lowest corner appear in the expected
        // scripts.
        object.terrainBox = API_Box3D{1000.25, -20.5, 0, 1012.75, 10.0, 5};
    }
    void TearDown() override
    {
        // The object is destroyed before leaks are counted. The reference named object is dangling
        // afterwards.
        holder.reset();
        ExpectNoLeaks();
    }

    // Gives -1 for a part that is not loaded, which the tests use to show that no part was made.
    // On success the record's location is owned by the caller and has to be deleted here.
    Int32 Index(const char* name)
    {
        API_LibPart record;
        if (!FindLibPartByName(TQ_String(name), APILib_ObjectID, &record)) return -1;
        delete record.location;
        return record.index;
    }

    // Passes the whole text as a single list item with its line breaks inside, so a script with
    // mixed line endings reaches the part as written.
    void SetScript(const char* text)
    {
        TQ_List<TQ_String> lines;
        lines.Insert(TQ_String(text), -1);
        ASSERT_TRUE(UpdateLibPartTextSection(Index("tmpCL"), kScript3D, lines));
    }

    // A missing section gives a marker text, which keeps it apart from a section that exists but
    // is empty.
    std::string Script(Int32 index, UInt32 type)
    {
        TQ_LibPartSection section;
        return GetLibPartSection(index, type, section) ? Utf8(section.text) : "<none>";
    }

    // Must stay declared before the reference below, which binds to what it holds.
    std::unique_ptr<BaseCls> holder = std::make_unique<BaseCls>();
    BaseCls& object = *holder;
};

TEST_F(TerrainResultObjectTest, ThePartNameComesFromTheMeshReference)
{
    // Each name is CL and 43 characters, filled with zeros on the left. In the first case the
    // hyphens become underscores and the underscore before the number goes: 36 + 3 characters need
    // four zeros. In the third, six dots and backslashes become underscores, which with x1 makes 8
    // and needs 35 zeros. Longer references are cut to 43.
    const struct {
        std::string reference;
        std::string name;
    } cases[] = {
        {std::string(kGuid) + "_123", "CL00006F9619FF_8B86_D011_B42D_00C04FC964FF123"},
        {"", "CL" + std::string(43, '0')},
        {"..\\..\\x_1", "CL" + std::string(35, '0') + "______x1"},  // only safe characters
        {std::string(60, 'a'), "CL" + std::string(43, 'a')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reference);
        object.terrainTag.meshRef = TQ_String(c.reference.c_str());
        TQ_String name;
        MakeGeneratedPartName(object, name);
        EXPECT_EQ(Utf8(name), c.name);
        EXPECT_EQ(name.Length(), c.name.size());
    }
}

TEST_F(TerrainResultObjectTest, ScriptNumbersAreMetresWithAPointAndEveryDigit)
{
    // Script numbers have no thousands marks or exponent, and negative zero loses its sign.
    EXPECT_EQ(Utf8(ScriptNumberText(12.5)), "12.5");
    EXPECT_EQ(Utf8(ScriptNumberText(-6543210.123456789)), "-6543210.123456789");
    EXPECT_EQ(Utf8(ScriptNumberText(-0.0)), "0");
    EXPECT_EQ(Utf8(ScriptNumberText(1e20)), "100000000000000000000");
}

TEST_F(TerrainResultObjectTest, TheScriptsAreRewrittenAndTheFinalPartCreated)
{
    object.terrainTag.meshRef = TQ_String((std::string(kGuid) + "_007").c_str());
    // Mixes three kinds of line ending and both cases of the commands, and repeats several of
    // them. This shows which occurrences are rewritten and which stay.
    SetScript(
        "! saved by the host: tmpCL.gsm\r\n"
        "MULX 1\r\nmulx 2\nMULY 1\rADDX 3\r\nADDY 4\r\n"
        "ADDZ 5\r\naddz 6\r\nAddZ 7\r\n"
        "BINARY 3, 1\r\nDEL 3\r\ntmpCL.gsm\r\n");
    TQ_String name;
    MakeGeneratedPartName(object, name);
    ASSERT_TRUE(WriteObject2DScript(object, TQ_String("tmpCL")));
    ASSERT_TRUE(RewriteObject3DScript(object, name, TQ_String("tmpCL")));
    const std::string final = Utf8(name);
    EXPECT_EQ(Script(Index("tmpCL"), kScript2D), "PROJECT2 3, 270, 2\r\n");
    // The first MULX, MULY, ADDX and ADDY get new values while the second mulx stays; the three
    // ADDZ lines go, whatever their case. Dividing by the extent makes the factor 1 when A is 12.5
    // and 2 when A is 25. The ADD lines carry the negated lowest corner, which moves the terrain
    // to the origin. The file name changes in the first line but not in the last, and line ends
    // become CR LF.
    EXPECT_EQ(Script(Index("tmpCL"), kScript3D),
              "! saved by the host: " + final +
                  ".gsm\r\n"
                  "MULX A/12.5\r\nmulx 2\r\nMULY B/30.5\r\nADDX -1000.25\r\nADDY 20.5\r\n"
                  "BINARY 0,1\r\nDEL 3\r\ntmpCL.gsm\r\n");

    ASSERT_TRUE(CreateGeneratedPart(object, name, TQ_String("tmpCL")));
    const Int32 created = Index(final.c_str());
    ASSERT_GT(created, 0);
    std::string bytes;
    EXPECT_TRUE(
        host.Files().FileBytes(("C:\\Project\\Embedded\\" + final + ".gsm").c_str(), &bytes));
    // The final part must carry the rewritten script, so it has to be created after both scripts
    // have been written to the temporary part.
    EXPECT_EQ(Script(created, kScript3D), Script(Index("tmpCL"), kScript3D));
    API_LibPartParams params{};
    ASSERT_EQ(HostGetLibPartParams(created, &params), NoError);
    EXPECT_EQ(params.a, 12.5);
    EXPECT_EQ(params.b, 30.5);
    // The parameters were handed out by the host and must be given back, or the leak check in
    // TearDown fails.
    HostDisposeLibPartParams(&params.params);
}

TEST_F(TerrainResultObjectTest, ALongYOriginIsWrittenWhole)
{
    // A negative lowest x must come out as a plain positive number and not with two signs. The y
    // value has 15 digits, which a shorter number format would round.
    object.terrainBox = API_Box3D{-123456.78901234, 6543210.52123456, 0, 0, 6543299.0, 0};
    // Without MULX and MULY lines in the script, none are added: the expected result has just the
    // two shifts.
    SetScript("ADDX 0\r\nADDY 0\r\n");
    ASSERT_TRUE(RewriteObject3DScript(object, TQ_String("CLx"), TQ_String("tmpCL")));
    EXPECT_EQ(Script(Index("tmpCL"), kScript3D),
              "ADDX 123456.78901234\r\nADDY -6543210.52123456\r\n");
}

TEST_F(TerrainResultObjectTest, WithoutTheTemporaryPartNothingIsWritten)
{
    // With no library loaded the temporary part cannot be found, and each of the three steps has
    // to report that by returning false.
    host.Libs().SetLoaded({});
    EXPECT_FALSE(WriteObject2DScript(object, TQ_String("tmpCL")));
    EXPECT_FALSE(RewriteObject3DScript(object, TQ_String("CLx"), TQ_String("tmpCL")));
    EXPECT_FALSE(CreateGeneratedPart(object, TQ_String("CLx"), TQ_String("tmpCL")));
}

// The whole placement on a terrain mesh of the substitute.

struct SlotCall {
    // One recorded call. The two pointers are kept for comparing addresses and are not followed.
    std::string name;
    Int16 mode;
    Int16 value;
    void* list;
    API_Element* existing;
};

class Recorder : public BaseCls {
public:
    // Records its arguments, then leaves two traces in the host: a survey point, which shows
    // whether the undo step was kept, and changed object defaults, which the caller has to put
    // back. Both happen even when the answer is to be false.
    bool PlaceGeneratedObject(const TQ_String& partName, Int16 mode, Int16 value, void* list,
                              API_Element* existing) override
    {
        places.push_back({Utf8(partName), mode, value, list, existing});
        // An element placed, so that the step has something to keep.
        PlaceSurveyPoint(1005.0, 0.0);
        // What a placing class does: it changes the object tool's defaults.
        API_Element element;
        if (GetObjectDefaults(&element, nullptr)) {
            // A value the tests do not expect anywhere, so a default size still at 99 shows that
            // the defaults were not restored.
            element.object.sizeA = 99.0;
            SetObjectDefaults(element, nullptr);
        }
        return placeAnswer;
    }
    void AfterGeneratedObject(bool flag, bool listGiven) override
    {
        afters.push_back({flag, listGiven});
    }
    bool placeAnswer = true;
    std::vector<SlotCall> places;
    std::vector<std::pair<bool, bool>> afters;
};

class PlaceTerrainObjectTest : public TerrainResultObjectTest {
protected:
    void SetUp() override
    {
        TerrainResultObjectTest::SetUp();
        MeshShape shape;
        // The mesh covers the same rectangle as the box of the base fixture, so both fixtures
        // expect the same script numbers.
        shape.contours = {Square(1000.25, -20.5, 1012.75, 10.0, 3.0)};
        API_Element mesh = CreateMesh(shape);
        ASSERT_EQ(mesh.header.type, API_MeshID);
        ElementTag tag;
        // The mesh is tagged with its own guid and stamp before the recorder is filled from it.
        tag.meshGuid = mesh.header.guid;
        tag.meshStamp = mesh.header.stamp;
        ASSERT_TRUE(tag.Write(TagKind::TerrainMesh, mesh));
        recorderHolder = std::make_unique<Recorder>();
        ASSERT_TRUE(recorder().FillTerrainData(mesh, false));
        // Selection and log are cleared last, so what the tests find there comes from the
        // placement and not from this preparation.
        host.Elements().DeselectAll();
        host.Log().Clear();
    }
    void TearDown() override
    {
        // The recorder goes first, because the base class counts leaks.
        recorderHolder.reset();
        TerrainResultObjectTest::TearDown();
    }
    Recorder& recorder() { return *recorderHolder; }
    std::string FinalName()
    {
        // Builds the expected name from the recorder's own terrain data, by the same function the
        // first fixture checks against fixed texts.
        TQ_String name;
        MakeGeneratedPartName(recorder(), name);
        return Utf8(name);
    }
    bool FileExists(const std::string& path)
    {
        std::string bytes;
        return host.Files().FileBytes(path.c_str(), &bytes);
    }
    double DefaultSizeA()
    {
        API_Element element;
        EXPECT_TRUE(GetObjectDefaults(&element, nullptr));
        return element.object.sizeA;
    }
    std::unique_ptr<Recorder> recorderHolder;
};

TEST_F(PlaceTerrainObjectTest, ThePartIsMadeAndTheObjectPlacedInOneStep)
{
    const std::string userPart =
        "libpart \"tmpCL\" object\nparam A length 1\nparam B length 1\nend\n";
    const double sizeA = DefaultSizeA();
    // Only its address matters: the placing class must receive the same pointer, and the second
    // slot must be told that a list was given.
    int list = 0;
    API_Element existing{};
    ASSERT_TRUE(PlaceTerrainObject(recorder(), 5, true, 2, 7, &list, &existing));

    const std::string final = FinalName();
    // CL and 43 characters. The four zeros checked next are the fill before a guid of 36
    // characters and a number of three.
    ASSERT_EQ(final.size(), 45u);
    EXPECT_EQ(final.substr(0, 6), "CL0000");
    ASSERT_EQ(recorder().places.size(), 1u);
    EXPECT_EQ(recorder().places[0].name, final);
    EXPECT_EQ(recorder().places[0].mode, 2);
    EXPECT_EQ(recorder().places[0].value, 7);
    EXPECT_EQ(recorder().places[0].list, &list);
    EXPECT_EQ(recorder().places[0].existing, &existing);
    EXPECT_EQ(recorder().afters, (std::vector<std::pair<bool, bool>>{{true, true}}));
    EXPECT_EQ(host.Elements().UndoStepNames(), std::vector<std::string>{"External command"});
    // The recorder set this to 99 during the placement, so equality means the defaults were saved
    // before and restored after.
    EXPECT_EQ(DefaultSizeA(), sizeA);

    // The final part: its scripts rewritten, A and B the terrain's extents.
    const Int32 created = Index(final.c_str());
    ASSERT_GT(created, 0);
    EXPECT_EQ(Script(created, kScript2D), "PROJECT2 3, 270, 2\r\n");
    EXPECT_EQ(Script(created, kScript3D),
              "! " + final +
                  ".gsm\r\n! 3D model saved from the 3D window\r\n"
                  "MULX A/12.5\r\nMULY B/30.5\r\nADDX -1000.25\r\nADDY 20.5\r\n"
                  "BINARY 0,1\r\nDEL TOP\r\n");
    API_LibPartParams params{};
    ASSERT_EQ(HostGetLibPartParams(created, &params), NoError);
    EXPECT_EQ(params.a, 12.5);
    EXPECT_EQ(params.b, 30.5);
    HostDisposeLibPartParams(&params.params);
    TQ_LibPartSection model;
    EXPECT_TRUE(GetLibPartSection(created, HostRequestCode("3DBN"), model));

    // Saved in the fixed parallel view; the view, window and selection put back.
    ASSERT_TRUE(host.View3D().SavedWith().has_value());
    EXPECT_FALSE(host.View3D().SavedWith()->isPersp);
    EXPECT_EQ(host.View3D().SavedWith()->angles[1], 240.0);
    EXPECT_EQ(host.View3D().SavedWith()->projectionMode, 3);
    EXPECT_TRUE(host.View3D().Projection().isPersp);
    EXPECT_FALSE(host.View3D().ShowsSelection());
    EXPECT_EQ(host.Elements().FrontWindow(), APIWind_FloorPlan);
    EXPECT_TRUE(host.Elements().Selected().empty());

    // The user's part "tmpCL" is untouched; the temporary part is gone.
    std::string bytes;
    EXPECT_TRUE(host.Files().FileBytes("C:\\Project\\Embedded\\tmpCL.gsm", &bytes));
    EXPECT_EQ(bytes, userPart);
    // The name tmpCL is taken by the user's part, so the temporary one becomes tmpCL_1. The log
    // proves it was saved, and the missing file that it was deleted again.
    EXPECT_TRUE(host.Log().Contains("HostAutomate SAVE C:\\Project\\Embedded\\tmpCL_1.gsm: ok"));
    EXPECT_FALSE(FileExists("C:\\Project\\Embedded\\tmpCL_1.gsm"));
    EXPECT_TRUE(host.Log().Contains("HostAutomate RBLD: ok"));
}

TEST_F(PlaceTerrainObjectTest, ScriptNumbersAreMetresWhateverTheWorkingUnit)
{
    const struct {
        // One metre is 1000 millimetres or about 3.28 feet. If the display format leaked into the
        // script, 1000.25 would come out as 1000250 in the first case, and a decimal comma would
        // break the number.
        double unitsPerMetre;
        char mark;
    } units[] = {{1000.0, ','}, {3.280839895013123, '.'}};
    for (const auto& unit : units) {
        SCOPED_TRACE(unit.unitsPerMetre);
        host.UI().SetLengthFormat(unit.unitsPerMetre, 2, unit.mark);
        ASSERT_TRUE(PlaceTerrainObject(recorder(), 5, false, 0, 0, nullptr, nullptr));
        const std::string script = Script(Index(FinalName().c_str()), kScript3D);
        EXPECT_NE(script.find("MULX A/12.5\r\nMULY B/30.5\r\nADDX -1000.25\r\nADDY 20.5\r\n"),
                  std::string::npos)
            << script;
    }
}

TEST_F(PlaceTerrainObjectTest, AFailingPlaceSkipsTheSecondSlot)
{
    recorder().placeAnswer = false;
    const double sizeA = DefaultSizeA();
    EXPECT_FALSE(PlaceTerrainObject(recorder(), 5, false, 1, 0, nullptr, nullptr));
    EXPECT_EQ(recorder().places.size(), 1u);
    EXPECT_TRUE(recorder().afters.empty());
    // The step stays although the placement failed, unlike in PlaceTerrainObjectInStep, where a
    // failure takes the whole step back.
    EXPECT_EQ(host.Elements().UndoStepNames(), std::vector<std::string>{"External command"});
    EXPECT_EQ(DefaultSizeA(), sizeA);
}

TEST_F(PlaceTerrainObjectTest, WhatRunsInTheObjectsStepIsTakenBackWithItWhenItFails)
{
    struct Case {
        const char* what;
        bool before, place, after;
    };
    const Case cases[] = {{"all done", true, true, true},
                          {"before fails", false, true, true},
                          {"the placement fails", true, false, true},
                          {"after fails", true, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The callbacks judge their turn by how many calls have been recorded, so records left
        // from the case before would give false orders.
        recorder().places.clear();
        recorder().afters.clear();
        recorder().placeAnswer = c.place;
        std::vector<std::string> order;
        const bool placed = PlaceTerrainObjectInStep(
            recorder(),
            [&] {
                // No placement may have been recorded yet at this point. The other callback
                // likewise expects AfterGeneratedObject to have run exactly once before it.
                order.push_back(recorder().places.empty() ? "before" : "late before");
                PlaceSurveyPoint(1001.0, 0.0);
                return c.before;
            },
            [&] {
                order.push_back(recorder().afters.size() == 1 ? "after" : "early after");
                PlaceSurveyPoint(1002.0, 0.0);
                return c.after;
            });
        const bool done = c.before && c.place && c.after;
        EXPECT_EQ(placed, done);
        // before, the object and after were one step, kept or taken back whole.
        EXPECT_EQ(ElementsOfType(API_HotspotID).size(), done ? 3u : 0u);
        // The second callback runs when the first and the placement succeeded. It therefore also
        // runs in the case where it fails itself.
        const std::vector<std::string> ran = c.before && c.place
                                                 ? std::vector<std::string>{"before", "after"}
                                                 : std::vector<std::string>{"before"};
        EXPECT_EQ(order, ran);
        if (!done) {
            EXPECT_TRUE(host.Elements().UndoStepNames().empty());
            continue;
        }
        EXPECT_EQ(host.Elements().UndoStepNames(), std::vector<std::string>{"External command"});
        // One undo must remove all three points, which proves a single step. It also leaves the
        // following cases an empty plan to start from.
        ASSERT_TRUE(host.Elements().UndoLastStep());
        EXPECT_TRUE(ElementsOfType(API_HotspotID).empty());
    }
}

TEST_F(PlaceTerrainObjectTest, AFailedSaveNeverUsesAStaleTemporaryPart)
{
    // A stale temporary part of an earlier terrain lies in the library.
    ASSERT_TRUE(host.Files().PutFile("C:\\Project\\Embedded\\tmpCL_1.gsm",
                                     "libpart \"tmpCL_1\" object\nend\n"));
    // Each operation fails on its first call in a separate run. All of them come before the
    // placement, so no slot may be called, no final part may exist and no undo step may remain.
    const struct {
        const char* operation;
    } failures[] = {{"HostAutomate SAVE"}, {"HostEnvironment GP3D"}, {"HostEnvironment CP3D"},
                    {"HostAutomate SS3D"}, {"HostEnvironment GLIB"}, {"HostCreateLibPart"}};
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.operation);
        host.Failures().FailNthCall(failure.operation, 1, APIERR_GENERAL);
        // Cleared for each failure, so the RBLD line looked for below must come from this run.
        host.Log().Clear();
        EXPECT_FALSE(PlaceTerrainObject(recorder(), 5, false, 0, 0, nullptr, nullptr));
        EXPECT_TRUE(recorder().places.empty());
        EXPECT_LT(Index(FinalName().c_str()), 0);
        EXPECT_TRUE(host.Elements().UndoStepNames().empty());
        EXPECT_TRUE(host.View3D().Projection().isPersp);
        EXPECT_FALSE(host.View3D().ShowsSelection());
        // The stale part keeps its file and the temporary part would have to take the next name,
        // tmpCL_2. That file must be gone even though the run failed part way.
        EXPECT_TRUE(FileExists("C:\\Project\\Embedded\\tmpCL_1.gsm"));
        EXPECT_FALSE(FileExists("C:\\Project\\Embedded\\tmpCL_2.gsm"));
        EXPECT_TRUE(host.Log().Contains("HostAutomate RBLD: ok"));
    }

    // Without an embedded library nothing is saved anywhere.
    host.Libs().SetEmbeddedIndex(-1);
    host.Log().Clear();
    EXPECT_FALSE(PlaceTerrainObject(recorder(), 5, false, 0, 0, nullptr, nullptr));
    // A false result alone would not show that nothing was written, so the log is searched for any
    // attempt to save, successful or not.
    for (const std::string& line : host.Log().Lines())
        EXPECT_EQ(line.find("HostAutomate SAVE"), std::string::npos) << line;
}

}  // namespace

}  // namespace LV_TEST_UNIT
