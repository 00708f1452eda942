/*
 * Runs the SOSI import and the coordinate locator commands from file choice to placed elements on
 * a simulated host. The import asks the user through a table of replaceable dialog steps; the
 * fixture swaps in scripted ones and puts the real ones back afterwards. Each test writes a file,
 * queues the file dialog's answer, sets the script and starts the command, then looks at elements,
 * layers, alerts, report lines and the project offset. The script is reached through a global
 * pointer, so just one fixture can be active at a time.
 */
#include "shell/SosiCommands.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "APIOperations.h"
#include "DialogFixture.h"
#include "ElementDatabase.h"
#include "ElementFixture.h"
#include "FileSystem.h"
#include "HostFixture.h"
#include "SimFileDialog.h"
#include "SimHostDialogs.h"
#include "SimInput.h"
#include "SimInterface.h"
#include "SimReport.h"
#include "params/AppData.h"
#include "params/ElementTag.h"
#include "params/PlacedObjectParams.h"
#include "params/ProjectOffset.h"
#include "shell/Globals.h"

namespace LV_TEST_UNIT {

namespace {

// Ends each line with CR LF, the last one too. A test that needs a file cut short in its last line
// appends that line by itself.
std::string Lines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// Coordinates are north before east in units of 0.01, so "100000 200000" is x 2000, y 1000. The
// file has 22 lines and yields four groups, the curve, the point, the arc and the closing
// ".SLUTT"; progress and counts in the tests rest on these numbers.
const std::vector<std::string> kSmallFile = {".HODE",
                                             "..TEGNSETT UTF-8",
                                             "...ORIGO-NØ 0 0",
                                             "...ENHET 0.01",
                                             ".KURVE 1:",
                                             "..OBJTYPE Høydekurve",
                                             "..HØYDE 105",
                                             "..NØ",
                                             "100000 200000",
                                             "100000 201000",
                                             "101000 201000",
                                             ".PUNKT 2:",
                                             "..OBJTYPE Terrengpunkt",
                                             "..NØH",
                                             "95000 195000 10400",
                                             ".BUE 3:",
                                             "..OBJTYPE Veg",
                                             "..RADIUS 200",
                                             "..NØ",
                                             "0 0",
                                             "0 200",
                                             ".SLUTT"};

// What the scripted dialogs answered and saw.
struct Script {
    // 0 stands for leaving the first dialog without a choice.
    Int16 choice = 1;
    bool typesOk = true;
    // Indexed by the number of the showing, from 0. Past its end cancelResults decides, so an
    // empty list means a plain OK.
    std::vector<bool> results;  // per showing: OK, else "Import again..." while any left
    bool cancelResults = false;
    Int32 typeDialogs = 0;
    Int32 resultDialogs = 0;
    Int32 segmentations = 0;
    std::function<void(SOSIFileCls&)> atResults;
    std::function<void(SOSIFileCls&)> atTypes;
};
// The scripted steps capture nothing, so they find the running test's answers through this
// pointer. The fixture sets it before installing the steps and clears it after taking them out.
Script* gScript = nullptr;

// Replaces the import's dialogs by scripted answers for the length of one test. Steps and offset
// are globals, so both constructor and destructor set them.
class SosiCommandsTest : public HostTest {
protected:
    SosiCommandsTest()
    {
        // Has to be taken before the first step is replaced, or the destructor would put a
        // scripted step back.
        saved = gSosiDialogSteps;
        gScript = &script;
        gSosiDialogSteps.chooseStep = [](Int16& choice) {
            choice = gScript->choice;
            return gScript->choice != 0;
        };
        gSosiDialogSteps.chooseTypes = [](SOSIFileCls& import) {
            ++gScript->typeDialogs;
            // Ticks each type first and calls the test's own hook afterwards, so a hook can change
            // the ticks or just look at the list.
            for (Int32 i = 0; i < import.objectTypes.Count(); ++i) import.objectTypes[i].import = 1;
            if (gScript->atTypes) gScript->atTypes(import);
            return gScript->typesOk;
        };
        gSosiDialogSteps.showResults = [](SOSIFileCls& import) {
            // The counter is read before it is raised: the first showing is 0 and takes
            // results[0].
            const size_t showing = size_t(gScript->resultDialogs++);
            if (gScript->atResults) gScript->atResults(import);
            // Going back is told from cancelling by readAgain: both return false, but only going
            // back sets it. With results {false, false, true} showings 0 and 1 go back and showing
            // 2 is an OK.
            if (showing < gScript->results.size() && !gScript->results[showing]) {
                import.readAgain = true;
                return false;
            }
            return !gScript->cancelResults;
        };
        gSosiDialogSteps.segmentation = [](SosiArcSegmentation& settings) {
            ++gScript->segmentations;
            // A number the object import test finds again in gSosiArcSegmentation, which shows
            // that the dialog's answer is kept.
            settings.segments = 8;
            return true;
        };
        gProjectOffsetX = gProjectOffsetY = 0.0;
        // An EXPECT because GoogleTest's fatal assertions return from the function and cannot be
        // used in a constructor.
        EXPECT_TRUE(LoadAddonLibrary(host));
    }
    ~SosiCommandsTest() override
    {
        // The real steps go back before the script pointer is cleared, so no installed step is
        // left that would look through a null pointer.
        gSosiDialogSteps = saved;
        gScript = nullptr;
        gProjectOffsetX = gProjectOffsetY = 0.0;
    }

    void PutFile(const char* path, const std::vector<std::string>& lines)
    {
        ASSERT_TRUE(host.Files().PutFile(GS::UniString(path), Lines(lines)));
    }

    // Joins the large and the small text of each alert with " | ", so that one comparison covers
    // both and the number of alerts.
    std::vector<std::string> AlertTexts()
    {
        std::vector<std::string> texts;
        for (const sim::AlertRecord& alert : host.UI().Alerts())
            texts.push_back(alert.largeText + " | " + alert.smallText);
        return texts;
    }

    static Int32 LayerCount()
    {
        Int32 count = 0;
        EXPECT_EQ(HostGetAttributeCount(API_LayerAttrID, &count), NoError);
        return count;
    }

    // Counts the hotspots whose tag reads as a terrain point. Hotspots made for another purpose
    // are not counted.
    static size_t TaggedPoints()
    {
        size_t count = 0;
        for (const API_Element& element : ElementsOfType(API_HotspotID)) {
            ElementTag tag;
            count += tag.Read(TagKind::TerrainPoint, element) ? 1 : 0;
        }
        return count;
    }

    SosiDialogSteps saved{};
    Script script;
};

TEST_F(SosiCommandsTest, TerrainImportOfASmallFile)
{
    PutFile("C:\\Data\\small.sos", kSmallFile);
    host.FileDialog().QueueOpenAnswer("C:\\Data\\small.sos");
    script.choice = 1;
    // Taken before the import, to be compared after it and again after the undo.
    const Int32 layers = LayerCount();
    ChooseAndImportSosi(*gAppData);
    EXPECT_EQ(script.typeDialogs, 1);
    EXPECT_EQ(script.resultDialogs, 1);
    // The curve's three vertices and the point: metres from hundredths.
    EXPECT_EQ(TaggedPoints(), 4u);
    const auto points = ElementsOfType(API_HotspotID);
    // The first vertex is "100000 200000", north first: x is 200000 * 0.01 = 2000 and y is 100000
    // * 0.01 = 1000.
    EXPECT_EQ(points[0].hotspot.position.x, 2000.0);
    EXPECT_EQ(points[0].hotspot.position.y, 1000.0);
    ElementTag tag;
    ASSERT_TRUE(tag.Read(TagKind::TerrainPoint, points[3]));
    // The height is scaled by the unit as well: 10400 * 0.01 = 104.
    EXPECT_EQ(tag.value, 104.0);
    // The arc, shown with every type: an arc element.
    EXPECT_EQ(ElementsOfType(API_ArcID).size(), 1u);
    // Points, arc and layers all belong to one step, so a single undo has to take the whole import
    // back.
    EXPECT_EQ(host.Elements().UndoStepNames().size(), 1u);
    EXPECT_TRUE(host.Log().Contains("HostAutomate ZOOM: ok"));
    EXPECT_TRUE(AlertTexts().empty());
    // A layer for each object type; the undo takes them back with the
    // elements.
    EXPECT_GT(LayerCount(), layers);
    ASSERT_TRUE(host.Elements().UndoLastStep());
    EXPECT_EQ(TaggedPoints(), 0u);
    EXPECT_EQ(LayerCount(), layers);
}

TEST_F(SosiCommandsTest, BackTwiceThenOkInterpretsThriceAndPlacesOnce)
{
    PutFile("C:\\Data\\small.sos", kSmallFile);
    host.FileDialog().QueueOpenAnswer("C:\\Data\\small.sos");
    // Two times back, then OK: the file is interpreted three times but placed once.
    script.results = {false, false, true};
    Int32 interpreted = 0;
    // The offset grows by 100 at each showing, so the project offset at the end tells which
    // showing was used: 300 is the third. An offset taken over when going back would leave 100 or
    // 200.
    script.atResults = [&](SOSIFileCls& import) {
        ++interpreted;
        EXPECT_EQ(import.objects.Count(), 4);  // never twice the objects
        import.offsetX = 100.0 * interpreted;
    };
    ImportSosiFiles(*gAppData, SosiMode_Terrain);
    EXPECT_EQ(interpreted, 3);
    EXPECT_EQ(script.typeDialogs, 3);
    EXPECT_EQ(host.Elements().UndoStepNames().size(), 1u);
    EXPECT_EQ(gProjectOffsetX, 300.0);
}

TEST_F(SosiCommandsTest, ProjectOffsetIsTakenAtOkOnlyWhenTheProjectHasNone)
{
    // The import's offset is taken only when both project values are 0 and the results are
    // confirmed. One value other than 0, of either sign, is enough to keep the project's own.
    const struct {
        double x, y;
        bool cancel;
        bool replaced;
    } cases[] = {
        {0.0, 0.0, false, true},   {-5.0, -3.0, false, false},  // a negative offset is one
        {-5.0, 3.0, false, false}, {0.0, 3.0, false, false},
        {0.0, 0.0, true, false},  // cancelled after a Back
    };
    for (const auto& c : cases) {
        // Empties the project between cases, so the hotspots counted below belong to the present
        // case.
        host.Elements().Restore({});
        PutFile("C:\\Data\\small.sos", kSmallFile);
        host.FileDialog().QueueOpenAnswer("C:\\Data\\small.sos");
        gProjectOffsetX = c.x;
        gProjectOffsetY = c.y;
        script = Script{};
        // Goes back once in each case; the second showing lies past the list and is answered by
        // cancelResults.
        script.results = {false};
        script.cancelResults = c.cancel;
        script.atResults = [](SOSIFileCls& import) {
            import.offsetX = 1000.0;
            import.offsetY = 2000.0;
        };
        ImportSosiFiles(*gAppData, SosiMode_Terrain);
        EXPECT_EQ(gProjectOffsetX, c.replaced ? 1000.0 : c.x);
        EXPECT_EQ(gProjectOffsetY, c.replaced ? 2000.0 : c.y);
        // Hotspots are missing exactly in the cancelled case, so keeping the project's own offset
        // does not stop the placement.
        EXPECT_EQ(ElementsOfType(API_HotspotID).empty(), c.cancel);
    }
}

TEST_F(SosiCommandsTest, AFileThatCannotBeReadEndsTheCommand)
{
    // The refusal gives the line and why.
    PutFile("C:\\Data\\bad.sos", {".HODE", "...ENHET 0", ".PUNKT 1:", "..NØ", "1 1", ".SLUTT"});
    host.FileDialog().QueueOpenAnswer("C:\\Data\\bad.sos");
    ImportSosiFiles(*gAppData, SosiMode_Terrain);
    EXPECT_EQ(script.typeDialogs, 0);
    EXPECT_EQ(script.resultDialogs, 0);
    ASSERT_EQ(host.UI().Alerts().size(), 1u);
    EXPECT_NE(host.UI().Alerts()[0].largeText.find("reading"), std::string::npos);
    EXPECT_EQ(host.UI().Alerts()[0].smallText,
              "C:\\Data\\bad.sos: line 2: the coordinate unit (...ENHET) is no number above 0 "
              "within the coordinate bound");
    EXPECT_TRUE(ElementsOfType(API_ZombieElemID).empty());
}

TEST_F(SosiCommandsTest, ANameWithoutSosIsRefusedAndAskedAgain)
{
    PutFile("C:\\Data\\small.sos", kSmallFile);
    // No file of this name is ever made, so the refusal goes by the name. The command then asks
    // again by itself and takes the second answer.
    host.FileDialog().QueueOpenAnswer("C:\\Data\\small.txt");
    host.FileDialog().QueueOpenAnswer("C:\\Data\\small.sos");
    ImportSosiFiles(*gAppData, SosiMode_Terrain);
    ASSERT_EQ(host.UI().Alerts().size(), 1u);
    EXPECT_NE(host.UI().Alerts()[0].largeText.find(".SOS"), std::string::npos);
    EXPECT_EQ(TaggedPoints(), 4u);
}

TEST_F(SosiCommandsTest, FailuresAreToldWithCountsAlsoWhenSomethingWasMade)
{
    PutFile("C:\\Data\\small.sos", kSmallFile);
    host.FileDialog().QueueOpenAnswer("C:\\Data\\small.sos");
    // The arc's creation fails; the points are made.
    host.Failures().FailNthCall("HostCreateElement", 5, APIERR_GENERAL);
    ImportSosiFiles(*gAppData, SosiMode_Terrain);
    EXPECT_EQ(TaggedPoints(), 4u);
    ASSERT_EQ(host.UI().Alerts().size(), 1u);
    // Objects and elements are counted apart: the curve is one object but gives three of the four
    // elements.
    EXPECT_EQ(host.UI().Alerts()[0].smallText,
              "1 of 4 objects could not be made; 4 elements made.");
}

// Every count the reading and the interpretation left out is told, in one
// alert before the results, with the file cut short and its cut line; what
// was kept is made.
TEST_F(SosiCommandsTest, EveryCountLeftOutIsTold)
{
    // Each group brings its own trouble. Curve 1 has a line without numbers, point 2 a north value
    // of 41 digits, and point 3 a height that is no number. Surface 5 refers to curve 4, whose
    // ends do not meet. The line added after the list has no line end and is number 38; it would
    // read as two good numbers, so only the missing end shows that it was cut.
    const std::string text = Lines({".HODE",
                                    "...ENHET 0.01",
                                    ".KURVE 1:",
                                    "..OBJTYPE Høydekurve",
                                    "..HØYDE 100",
                                    "..NØ",
                                    "100 100",
                                    "x y",
                                    "200 200",
                                    "300 100",
                                    ".PUNKT 2:",
                                    "..OBJTYPE Terrengpunkt",
                                    "..NØH",
                                    "1" + std::string(40, '0') + " 5 500",
                                    ".PUNKT 3:",
                                    "..OBJTYPE Terrengpunkt",
                                    "..HØYDE abc",
                                    "..NØ",
                                    "500 500",
                                    ".KURVE 4:",
                                    "..OBJTYPE Høydekurve",
                                    "..HØYDE 90",
                                    "..NØ",
                                    "0 0",
                                    "0 1000",
                                    "1000 1000",
                                    ".FLATE 5:",
                                    "..OBJTYPE Innsjø",
                                    "..REF :4",
                                    "..NØ",
                                    "500 500",
                                    ".KURVE 6:",
                                    "..OBJTYPE Høydekurve",
                                    "..HØYDE 110",
                                    "..NØ",
                                    "800 800",
                                    "810 800"}) +
                             "644057736 436";
    ASSERT_TRUE(host.Files().PutFile(GS::UniString("C:\\Data\\cut.sos"), text));
    host.FileDialog().QueueOpenAnswer("C:\\Data\\cut.sos");
    Int32 read = 0, kept = 0;
    script.atResults = [&](SOSIFileCls& import) {
        read = import.pointsRead;
        kept = import.pointsKept;
        // Told before the results open.
        EXPECT_EQ(host.UI().Alerts().size(), 1u);
    };
    ImportSosiFiles(*gAppData, SosiMode_Terrain);
    EXPECT_EQ(read, 6);
    EXPECT_EQ(kept, 4);
    ASSERT_EQ(AlertTexts().size(), 1u);
    // The note about the file comes first, then one line for each reason with its count, all in
    // one alert.
    EXPECT_EQ(AlertTexts()[0],
              "Notes on the SOSI import: | "
              "cut.sos: ends early, without .SLUTT: its last line, cut short, left out (line 38)\n"
              "1 coordinate line left out: no number, or too few\n"
              "1 coordinate line left out: beyond the largest survey coordinate\n"
              "1 group left out: too few points\n"
              "1 group left out: a height, radius or unit that is no number or beyond the "
              "largest survey coordinate\n"
              "1 surface ring left out: not closed or too few points");
    // The report window gets the note on the file as well, there with the full path instead of the
    // bare name.
    EXPECT_TRUE(host.Log().Contains(
        "HostWriteReport C:\\Data\\cut.sos: line 38: ends early, without .SLUTT: its last line, "
        "cut short, left out"));
    // Curve 1's three points and curve 6's two (curve 4 is the surface's
    // edge): none 430 km off.
    EXPECT_EQ(TaggedPoints(), 5u);
    // The kept points lie at most 8.1 up. The cut line, taken as a coordinate, would give a y in
    // the millions.
    for (const API_Element& point : ElementsOfType(API_HotspotID))
        EXPECT_LT(point.hotspot.position.y, 100.0);
}

// A stray CR in a coordinate line splits it: read alone, one piece would
// stand far off. Both pieces are left out and the line told once; a line of
// one number is told as one without its numbers.
TEST_F(SosiCommandsTest, ACoordinateLineSplitOrOfOneNumberIsLeftOutAndTold)
{
    // Without the check for stray line ends, "1\r00500 201500" would leave the piece "00500
    // 201500", two good numbers that give y 5 instead of 1005. The last case has one number and no
    // CR, and must be told with the other reason.
    const struct {
        const char* name;
        const char* line;  // the curve's third point, 100500 201500
        const char* told;
    } cases[] = {
        {"a CR inside the first number", "1\r00500 201500",
         "1 coordinate line left out: a stray line end splits it"},
        {"a CR inside the second number", "100500 2\r01500",
         "1 coordinate line left out: a stray line end splits it"},
        {"a CR between the numbers", "100500\r 201500",
         "1 coordinate line left out: a stray line end splits it"},
        {"one number", "100500", "1 coordinate line left out: no number, or too few"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.Elements().Restore({});
        host.UI().ClearAlerts();
        script = Script{};
        PutFile("C:\\Data\\split.sos",
                {".HODE", "..TEGNSETT UTF-8", "...ORIGO-NØ 0 0", "...ENHET 0.01",
                 ".KURVE 1:", "..OBJTYPE Høydekurve", "..HØYDE 105", "..NØ", "100000 200000",
                 "100000 201000", c.line, "101000 201000", "101000 200000", ".SLUTT"});
        host.FileDialog().QueueOpenAnswer("C:\\Data\\split.sos");
        ImportSosiFiles(*gAppData, SosiMode_Terrain);
        // One alert with one line: the pieces of a split line must not each be counted.
        EXPECT_EQ(AlertTexts(),
                  std::vector<std::string>{"Notes on the SOSI import: | " + std::string(c.told)});
        // The curve's four other points, none off its box.
        EXPECT_EQ(TaggedPoints(), 4u);
        // The four good points span x 2000 to 2010 and y 1000 to 1010. The left-out point would
        // have x 2015, so it would be caught here as well as by the count.
        for (const API_Element& point : ElementsOfType(API_HotspotID)) {
            EXPECT_GE(point.hotspot.position.x, 2000.0);
            EXPECT_LE(point.hotspot.position.x, 2010.0);
            EXPECT_GE(point.hotspot.position.y, 1000.0);
            EXPECT_LE(point.hotspot.position.y, 1010.0);
        }
    }
}

// An import that yields nothing says why and ends before the results.
TEST_F(SosiCommandsTest, AnImportThatYieldsNothingSaysWhy)
{
    const struct {
        const char* what;
        std::string bytes;
        Int32 typeDialogs;
        const char* told;
    } cases[] = {
        {"empty", "", 0,
         "Nothing was imported. | The file holds no SOSI group with an object type.\n"
         "empty.sos: ends early, without .SLUTT"},
        {"garbage", std::string("\x01\x89PNG\r\n\x1A\n\0\0\rIHDR", 17), 0,
         "Nothing was imported. | The file holds no SOSI group with an object type.\n"
         "garbage.sos: ends early, without .SLUTT: its last line, cut short, left out (line 4)"},
        {"no terr",
         Lines({".HODE", ".KURVE 1:", "..OBJTYPE Bygning", "..NØ", "1 1", "2 2", ".SLUTT"}), 1,
         "Nothing was imported. | The file holds no terrain types."},
        {"every g",
         Lines({".HODE", ".PUNKT 1:", "..OBJTYPE Forsenkningspunkt", "..NØ", "x 1", ".SLUTT"}), 1,
         "Nothing was imported. | 2 groups of the chosen types read, none with a point to place.\n"
         "1 coordinate line left out: no number, or too few\n1 group left out: too few points"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host.UI().ClearAlerts();
        script = Script{};
        // The expected texts name the file, so its name is made from the case's name, of which at
        // most seven characters are used.
        const std::string path = "C:\\Data\\" + std::string(c.what).substr(0, 7) + ".sos";
        ASSERT_TRUE(host.Files().PutFile(GS::UniString(path.c_str()), c.bytes));
        host.FileDialog().QueueOpenAnswer(path.c_str());
        // The terrain dialog ticks terrain types only.
        script.atTypes = [](SOSIFileCls& import) {
            // Overrides the ticks the scripted step has just set on each type. With them left in
            // place the file without terrain types would not reach its message.
            for (Int32 i = 0; i < import.objectTypes.Count(); ++i)
                import.objectTypes[i].import = import.objectTypes[i].terrainType;
        };
        ImportSosiFiles(*gAppData, SosiMode_Terrain);
        EXPECT_EQ(script.typeDialogs, c.typeDialogs);
        // The results step must not be reached when there is nothing to place.
        EXPECT_EQ(script.resultDialogs, 0);
        ASSERT_EQ(AlertTexts().size(), 1u);
        EXPECT_EQ(AlertTexts()[0], c.told);
        EXPECT_EQ(TaggedPoints(), 0u);
    }
}

// The notes and counts are the user's language's, from the SOSI texts, each
// count in its place and in the form for one or for more.
TEST_F(SosiCommandsTest, NotesAndCountsComeFromTheSosiTexts)
{
    // Two bad points give plural forms of the notes. The group count is 3, as the closing ".SLUTT"
    // is counted along with them.
    const std::string twoBad =
        Lines({".HODE", ".PUNKT 1:", "..OBJTYPE Forsenkningspunkt", "..NØ", "x 1",
               ".PUNKT 2:", "..OBJTYPE Forsenkningspunkt", "..NØ", "y 2", ".SLUTT"});
    // Writes the file and resets alerts and script each time, so the English and the German run
    // start alike and differ only in the language.
    const auto import = [&] {
        host.UI().ClearAlerts();
        script = Script{};
        ASSERT_TRUE(host.Files().PutFile(GS::UniString("C:\\Data\\bad.sos"), twoBad));
        host.FileDialog().QueueOpenAnswer("C:\\Data\\bad.sos");
        ImportSosiFiles(*gAppData, SosiMode_Terrain);
    };
    import();
    EXPECT_EQ(AlertTexts(),
              std::vector<std::string>{
                  "Nothing was imported. | 3 groups of the chosen types read, none with a point "
                  "to place.\n2 coordinate lines left out: no number, or too few\n2 groups left "
                  "out: too few "
                  "points"});

    // Only the German entries these messages need are set. Each %s takes its number in order:
    // entry 54 becomes "3 Gruppen ohne Punkt." and entry 60 begins with 2.
    for (const auto& [entry, text] :
         std::vector<std::pair<Int32, const char*>>{{47, "%s/%s Objekte fehlen, %s Elemente"},
                                                    {49, "Nichts importiert."},
                                                    {54, "%s Gruppen ohne Punkt."},
                                                    {60, "%s Koordinatenzeilen ohne Zahl"},
                                                    {64, "%s Gruppen mit zu wenigen Punkten"}})
        host.Res().SetEntry(TQ_StrSosi + TQ_LangGerman, entry, text);
    gLanguageIndex = TQ_LangGerman;
    import();
    EXPECT_EQ(AlertTexts(), std::vector<std::string>{
                                "Nichts importiert. | 3 Gruppen ohne Punkt.\n2 Koordinatenzeilen "
                                "ohne Zahl\n2 Gruppen mit zu wenigen Punkten"});
    // What the placement could not make.
    host.UI().ClearAlerts();
    PutFile("C:\\Data\\small.sos", kSmallFile);
    host.FileDialog().QueueOpenAnswer("C:\\Data\\small.sos");
    // Again the arc's creation fails, which gives entry 47 its three numbers: 1 object missing of
    // 4, and 4 elements made.
    host.Failures().FailNthCall("HostCreateElement", 5, APIERR_GENERAL);
    ImportSosiFiles(*gAppData, SosiMode_Terrain);
    // Set back before the ASSERT, which would leave the test at once on a failure.
    gLanguageIndex = TQ_LangEnglish;
    ASSERT_EQ(host.UI().Alerts().size(), 1u);
    EXPECT_EQ(host.UI().Alerts()[0].smallText, "1/4 Objekte fehlen, 4 Elemente");
}

// A UTF-8 file that declares ISO8859-1 is read as UTF-8, and the user is told.
TEST_F(SosiCommandsTest, AUtf8FileDeclaringASingleByteSetIsReadAsUtf8AndTold)
{
    std::vector<std::string> lines = kSmallFile;
    // Only the declaration changes; the bytes of the names stay UTF-8.
    lines[1] = "..TEGNSETT ISO8859-1";
    PutFile("C:\\Data\\small.sos", lines);
    host.FileDialog().QueueOpenAnswer("C:\\Data\\small.sos");
    std::string firstType;
    // The name is copied out while the type dialog is showing, since the import object belongs to
    // the command.
    script.atTypes = [&](SOSIFileCls& import) {
        firstType = import.objectTypes[0].name.ToUniString().ToUtf8();
    };
    ImportSosiFiles(*gAppData, SosiMode_Terrain);
    // Read as ISO8859-1, the two bytes of the "ø" would come out as two characters, so an intact
    // name shows which set was used.
    EXPECT_EQ(firstType, "Høydekurve");
    ASSERT_EQ(AlertTexts().size(), 1u);
    EXPECT_EQ(AlertTexts()[0],
              "Notes on the SOSI import: | "
              "small.sos: declares ISO8859-1 but holds UTF-8: read as UTF-8");
    EXPECT_EQ(TaggedPoints(), 4u);
}

// Reading, parsing and interpreting show their progress to the end.
TEST_F(SosiCommandsTest, ProgressIsShownToTheEndOfEachPhase)
{
    // The length in bytes, line ends included, is the maximum the reading phase has to show.
    const std::string bytes = Lines(kSmallFile);
    PutFile("C:\\Data\\small.sos", kSmallFile);
    host.FileDialog().QueueOpenAnswer("C:\\Data\\small.sos");
    ImportSosiFiles(*gAppData, SosiMode_Terrain);
    EXPECT_EQ(TaggedPoints(), 4u);
    const auto& phases = host.Reports().Phases();
    // The placement's phases follow.
    ASSERT_GE(phases.size(), 3u);
    EXPECT_EQ(phases[0].text, "Reading...");
    EXPECT_EQ(phases[0].maximum, Int32(bytes.size()));
    // The two interpretation phases count different things: first the 22 lines of the file, then
    // the four groups made from them.
    EXPECT_EQ(phases[1].text, "Interpretation... 22");
    EXPECT_EQ(phases[1].maximum, 22);
    EXPECT_EQ(phases[2].text, "Interpretation... 4");
    EXPECT_EQ(phases[2].maximum, 4);
    for (size_t i = 0; i < 3; ++i) {
        const auto& phase = phases[i];
        EXPECT_EQ(phase.title, "Lomvandor");
        // A bar that stops short of its maximum would look like an import that broke off.
        EXPECT_EQ(phase.lastValue, phase.maximum) << phase.text;
    }
    EXPECT_FALSE(host.Reports().ProgressOpen());
}

// A file of survey points large enough that every phase's bar moves several
// times: the reader's 4 MB pieces, the parser's 16,384 lines, the groups.
// A cancel in the middle of any phase ends the import there: the phases
// after it never start and nothing is made. Cancelled while the elements
// are made, the step is taken back whole and the report window says so.
TEST_F(SosiCommandsTest, ACancelInTheMiddleOfAnyPhaseEndsThereWithNothingMade)
{
    // Each group takes five lines, 500 groups fill a row, and neighbours lie 1000 units, that is
    // 10, apart. Group 500 is the first of the second row: 500 / 500 = 1 and 500 % 500 = 0.
    const auto put = [this](const char* path, Int32 groups) {
        std::string text = ".HODE\r\n..TEGNSETT UTF-8\r\n...ORIGO-NØ 0 0\r\n...ENHET 0.01\r\n";
        for (Int32 g = 1; g <= groups; ++g)
            text += ".PUNKT " + std::to_string(g) +
                    ":\r\n..OBJTYPE Terrengpunkt\r\n"
                    "..NAVN survey point placed in the grid of the test\r\n..NØH\r\n" +
                    std::to_string(100000 + 1000 * (g / 500)) + " " +
                    std::to_string(200000 + 1000 * (g % 500)) + " 10400\r\n";
        text += ".SLUTT\r\n";
        ASSERT_TRUE(host.Files().PutFile(GS::UniString(path), text));
    };
    const Int32 groups = 100000;
    put("C:\\Data\\large.sos", groups);
    put("C:\\Data\\medium.sos", groups / 5);
    put("C:\\Data\\points.sos", 3000);
    // The number of lines stands in the phase's text: 4 lines of header, 5 for each of 20000
    // groups and 1 for ".SLUTT" make 100005.
    const std::string lines = std::to_string(4 + 5 * (groups / 5) + 1);
    // One row for each phase, with the bar's value at which the cancel comes. The two
    // interpretation phases share the start of their text, so the rows carry the line or group
    // count to tell them apart.
    const struct {
        const char* path;
        Int32 value;
        std::string phase;
        Int32 typeDialogs;
        const char* told;  // the phase the report window names
    } cancels[] = {
        {"C:\\Data\\large.sos", 1, "Reading", 0, "reading"},
        {"C:\\Data\\medium.sos", 20000, "Interpretation... " + lines, 0, "reading"},
        // The closing ".SLUTT" is a group too.
        {"C:\\Data\\medium.sos", 512, "Interpretation... " + std::to_string(groups / 5 + 1), 1,
         "interpretation"},
        {"C:\\Data\\points.sos", 1000, "Creation", 1, "placement"},
    };
    for (const auto& c : cancels) {
        SCOPED_TRACE(c.phase);
        host.Elements().Restore({});
        host.UI().ClearAlerts();
        host.Reports().ClearReport();
        host.Reports().ClearPhases();
        script = Script{};
        host.FileDialog().QueueOpenAnswer(c.path);
        // Armed for one phase by the text it starts with; -1 after the import disarms it, so that
        // it does not reach into later imports.
        host.Reports().CancelProgressAt(c.value, c.phase);
        const Int32 layers = LayerCount();
        ImportSosiFiles(*gAppData, SosiMode_Terrain);
        // Also holds for a cancel during the creation, so layers made before the cancel must be
        // gone too.
        EXPECT_EQ(LayerCount(), layers);
        host.Reports().CancelProgressAt(-1);
        EXPECT_EQ(script.typeDialogs, c.typeDialogs);
        // Creation is the one phase after the results dialog, so only that case has shown it.
        const bool creation = c.phase == "Creation";
        EXPECT_EQ(script.resultDialogs, creation ? 1 : 0);
        EXPECT_TRUE(AlertTexts().empty());
        EXPECT_TRUE(ElementsOfType(API_HotspotID).empty());
        EXPECT_TRUE(host.Elements().UndoStepNames().empty());
        EXPECT_FALSE(host.Reports().ProgressOpen());
        // Stopped in the middle of the phase, with several values shown.
        const auto& phases = host.Reports().Phases();
        ASSERT_FALSE(phases.empty());
        // The cancelled phase must be the last one recorded, which shows that none was started
        // after it.
        EXPECT_EQ(phases.back().text.rfind(c.phase, 0), 0u) << phases.back().text;
        EXPECT_TRUE(phases.back().cancelled);
        EXPECT_GE(phases.back().lastValue, c.value);
        // Stopping below half of the maximum shows that the cancel was noticed soon and not at the
        // end of the phase. For the lines this means at least 20000 but under 50002 of 100005.
        EXPECT_LT(phases.back().lastValue, phases.back().maximum / 2);
        EXPECT_GE(phases.back().steps, 2);
        std::vector<std::string> report;
        // Collects only the lines the report window really shows; the exact comparison below
        // allows for no second one.
        for (const auto& line : host.Reports().ReportLines())
            if (line.shown) report.push_back(line.text);
        EXPECT_EQ(report, std::vector<std::string>{std::string("SOSI import: the ") + c.told +
                                                   " was cancelled; nothing was created."});
    }
    // The cancel line is the user's language's, from the SOSI texts.
    host.Elements().Restore({});
    host.Reports().ClearReport();
    // The replacement has no place for a phase's name, so the line must come out exactly as it is
    // given.
    host.Res().SetEntry(TQ_StrSosi + TQ_LangGerman, 37, "SOSI-Import: abgebrochen.");
    gLanguageIndex = TQ_LangGerman;
    script = Script{};
    host.FileDialog().QueueOpenAnswer("C:\\Data\\points.sos");
    host.Reports().CancelProgressAt(1000, "Creation");
    ImportSosiFiles(*gAppData, SosiMode_Terrain);
    host.Reports().CancelProgressAt(-1);
    gLanguageIndex = TQ_LangEnglish;
    std::vector<std::string> report;
    for (const auto& line : host.Reports().ReportLines())
        if (line.shown) report.push_back(line.text);
    EXPECT_EQ(report, std::vector<std::string>{"SOSI-Import: abgebrochen."});
}

TEST_F(SosiCommandsTest, ObjectModeAsksSegmentationAndObjectSettings)
{
    PutFile("C:\\Data\\small.sos", kSmallFile);
    host.FileDialog().QueueOpenAnswer("C:\\Data\\small.sos");
    const Int32 part = LoadedObjectPart("SOSI OBJECT");
    // First a wrong part, then "SOSI OBJECT" with a changed style.
    host.SettingsDialogs().ExpectToolSettings(
        API_ObjectID, 0, sim::SettingsAnswer::Confirm(LoadedObjectPart("SOSI_COORDINATE_LOCATOR")));
    host.SettingsDialogs().ExpectToolSettings(
        API_ObjectID, 0, sim::SettingsAnswer::Confirm().Set("stile", "SPLINE"));
    ImportSosiFiles(*gAppData, SosiMode_Objects);
    EXPECT_EQ(script.segmentations, 1);
    ASSERT_EQ(host.SettingsDialogs().Shown().size(), 2u);
    EXPECT_EQ(host.SettingsDialogs().Shown()[0].libPartIndex, part);
    // The first showing had the remembered defaults.
    bool style = false;
    // The first showing is searched because the second could owe its values to the first answer.
    for (const auto& param : host.SettingsDialogs().Shown()[0].params)
        if (param.name == "gs_detlevel_3D") style = true;
    EXPECT_TRUE(style);
    EXPECT_EQ(AlertTexts().size(), 1u);  // the wrong part
    // The style picked in the settings dialog has to reach the conversion options, not just the
    // placed objects.
    EXPECT_EQ(gConversionOptions->style.ToUniString().ToUtf8(), "SPLINE");
    // The curve and the arc, each one object; the point none.
    const auto objects = ElementsOfType(API_ObjectID);
    // Three groups have geometry, but only curve and arc become objects. The number of segments
    // from the scripted dialog is checked after them.
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0].object.libPartIndex, part);
    EXPECT_EQ(gSosiArcSegmentation.segments, 8);
}

TEST_F(SosiCommandsTest, WorksheetImportAndTheCurrentWorksheet)
{
    PutFile("C:\\Data\\small.sos", kSmallFile);
    gAppData->generalSettings.worksheetId = TQ_String("KU-1");
    gAppData->generalSettings.worksheetName = TQ_String("Kart");
    host.FileDialog().QueueFilesAnswer({"C:\\Data\\small.sos"});
    // An offset the project already has, to be kept by the import into a worksheet of its own.
    gProjectOffsetX = 7.0;
    ImportSosiFiles(*gAppData, SosiMode_Worksheet);
    ASSERT_EQ(host.Elements().Worksheets().size(), 1u);
    EXPECT_EQ(host.Elements().FrontWindow(), APIWind_Worksheet);
    // On a worksheet the curve becomes a polyline, and the point a hotspot.
    EXPECT_EQ(ElementsOfType(API_PolyLineID).size(), 1u);
    EXPECT_EQ(ElementsOfType(API_HotspotID).size(), 1u);
    EXPECT_EQ(gProjectOffsetX, 7.0);

    // Into the current worksheet: its own elements stay, the offset is taken.
    host.FileDialog().QueueFilesAnswer({"C:\\Data\\small.sos"});
    // The project still has the offset 7 here, and this command replaces it by 5, unlike the
    // terrain import, which leaves an existing one alone.
    script.atResults = [](SOSIFileCls& import) { import.offsetX = 5.0; };
    ImportSosiAsWorksheet(*gAppData);
    EXPECT_EQ(host.Elements().Worksheets().size(), 1u);
    // One polyline from each import, so the second one added to the worksheet and did not clear
    // it.
    EXPECT_EQ(ElementsOfType(API_PolyLineID).size(), 2u);
    EXPECT_EQ(gProjectOffsetX, 5.0);
}

TEST_F(SosiCommandsTest, TheLocatorGivesTheOffset)
{
    const Int32 locator = LoadedObjectPart("SOSI_COORDINATE_LOCATOR");
    BringToFront(APIWind_Worksheet);
    // Placed at worksheet point (100, 200): the part, then the point.
    host.SettingsDialogs().ExpectToolSettings(API_ObjectID, 0, sim::SettingsAnswer::Confirm());
    host.Input().QueuePoint({100, 200, 0});
    PlaceSosiCoordinateLocator(*gAppData);
    auto objects = ElementsOfType(API_ObjectID);
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0].object.libPartIndex, locator);
    EXPECT_EQ(ParamNumber(objects[0], "used_by_Lomvand"), 1.0);
    // A second one is refused.
    PlaceSosiCoordinateLocator(*gAppData);
    ASSERT_EQ(host.UI().Alerts().size(), 1u);
    EXPECT_EQ(host.UI().Alerts()[0].largeText, "Just insert the Coordinate Locator object!");
    // Selected, it is edited: real-world (900, 800), a pen of 3.9 reads as 3.
    SelectElements(objects);
    // Replaces just the dialog for editing; the destructor's saved steps undo this too. The
    // incoming pen shows that the dialog starts from the placed object's values.
    gSosiDialogSteps.editLocator = [](SosiLocatorData& data) {
        EXPECT_EQ(data.markerPen, 1);
        data.x = 900.0;
        data.y = 800.0;
        data.markerPen = 3;
        return true;
    };
    PlaceSosiCoordinateLocator(*gAppData);
    objects = ElementsOfType(API_ObjectID);
    EXPECT_EQ(ParamNumber(objects[0], "X_origo_mondo"), 900.0);
    EXPECT_EQ(ParamNumber(objects[0], "gs_cont_pen"), 3.0);

    // The terrain import finds it and takes (800, 600): a point at (950, 850)
    // lands at (150, 250).
    BringToFront(APIWind_FloorPlan);
    PutFile("C:\\Data\\p.sos",
            {".HODE", ".PUNKT 1:", "..OBJTYPE Terrengpunkt", "..NØH", "850 950 12", ".SLUTT"});
    host.FileDialog().QueueOpenAnswer("C:\\Data\\p.sos");
    script.atResults = [](SOSIFileCls& import) {
        // The locator sits on a worksheet while the import runs from the floor plan, so it has to
        // be found by searching the worksheets.
        ASSERT_EQ(import.locatorWorksheets.Count(), 1);
        API_Coord offset{};
        EXPECT_TRUE(ReadSosiCoordinateLocator(import, 0, offset));
        import.offsetX = offset.x;
        import.offsetY = offset.y;
    };
    ImportSosiFiles(*gAppData, SosiMode_Terrain);
    // The offset is the real-world point less the place on the worksheet: 900 - 100 = 800 and 800
    // - 200 = 600. The imported point is then 950 - 800 = 150 and 850 - 600 = 250.
    EXPECT_EQ(gProjectOffsetX, 800.0);
    EXPECT_EQ(gProjectOffsetY, 600.0);
    const auto points = ElementsOfType(API_HotspotID);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].hotspot.position.x, 150.0);
    EXPECT_EQ(points[0].hotspot.position.y, 250.0);
}

TEST_F(SosiCommandsTest, TheLocatorSnapsToTheGridWhenItsSnapIsOn)
{
    // The grid steps are 5 across and 4 up. 101.3 goes to 100, nearer than 105, and 198.6 to 200,
    // nearer than 196. With the snap off the point stays as given and no input filter is started.
    struct Case {
        const char* what;
        UInt8 snap;
        API_Coord placed;
        size_t filterInits;
    } cases[] = {{"snap off", 0, {101.3, 198.6}, 0}, {"snap on", 1, {100.0, 200.0}, 1}};
    BringToFront(APIWind_Worksheet);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.Input().SetGrid({5.0, 4.0, c.snap, {}});
        // The record of filter starts runs on over the cases, so only the difference counts.
        const size_t inits = host.Input().FilterInits().size();
        host.SettingsDialogs().ExpectToolSettings(API_ObjectID, 0, sim::SettingsAnswer::Confirm());
        host.Input().QueuePoint({101.3, 198.6, 0});
        PlaceSosiCoordinateLocator(*gAppData);
        const auto objects = ElementsOfType(API_ObjectID);
        ASSERT_EQ(objects.size(), 1u);
        EXPECT_EQ(objects[0].object.position.x, c.placed.x);
        EXPECT_EQ(objects[0].object.position.y, c.placed.y);
        EXPECT_EQ(host.Input().FilterInits().size(), inits + c.filterInits);
        // The locator is deleted before the next case, as a second one would be refused.
        GS::Array<API_Guid> one;
        one.Push(objects[0].header.guid);
        ASSERT_EQ(HostDeleteElements(one), NoError);
    }
    // Grid settings the host cannot give end the command with alert 10.
    host.Failures().FailNthCall("HostDatabase GGRI", 1, APIERR_GENERAL);
    PlaceSosiCoordinateLocator(*gAppData);
    // Lifts the injected failure, so that the lookups below run undisturbed.
    host.Failures().Reset();
    ASSERT_EQ(host.UI().Alerts().size(), 1u);
    EXPECT_EQ(host.UI().Alerts()[0].largeText, "Error while finding data.");
    EXPECT_TRUE(ElementsOfType(API_ObjectID).empty());
}

TEST_F(SosiCommandsTest, TheRealDialogsMakeAWorksheetAndItsLocator)
{
    // Puts the real dialogs back for this test; the destructor's restore then changes nothing.
    gSosiDialogSteps = saved;
    PutFile("C:\\Data\\small.sos", kSmallFile);
    host.FileDialog().QueueFilesAnswer({"C:\\Data\\small.sos"});
    // Dialogs must be expected in the order they open: 32538 for the kind of import, 32542 for
    // types and worksheet, 32540 for the results.
    host.UI().ExpectDialog(32538,
                           [](sim::DialogDriver& d) { d.Click(ItemNamed(d, "as-worksheet")); });
    host.UI().ExpectDialog(32542, [](sim::DialogDriver& d) {
        d.Click(ItemNamed(d, "import-all"));  // import every type
        d.Type(ItemNamed(d, "reference-id"), "KU-7");
        d.Type(ItemNamed(d, "name"), "Kart");
        d.Click(ItemNamed(d, "ok"));
    });
    host.UI().ExpectDialog(32540, [](sim::DialogDriver& d) { d.Click(ItemNamed(d, "ok")); });
    ChooseAndImportSosi(*gAppData);
    ASSERT_EQ(host.Elements().Worksheets().size(), 1u);
    EXPECT_EQ(host.Elements().Worksheets()[0].ref, u"KU-7");
    EXPECT_EQ(host.Elements().Worksheets()[0].name, u"Kart");
    EXPECT_EQ(ElementsOfType(API_PolyLineID).size(), 1u);

    // The locator in that worksheet, then its real-world point in its dialog.
    host.SettingsDialogs().ExpectToolSettings(API_ObjectID, 0, sim::SettingsAnswer::Confirm());
    host.Input().QueuePoint({100, 200, 0});
    PlaceSosiCoordinateLocator(*gAppData);
    auto objects = ElementsOfType(API_ObjectID);
    ASSERT_EQ(objects.size(), 1u);
    // The selection decides what the next call does: with the locator selected the command edits
    // it, otherwise it would try to place one.
    SelectElements(objects);
    host.UI().ExpectDialog(32541, [](sim::DialogDriver& d) {
        d.Type(ItemNamed(d, "x"), 900.0);
        d.Type(ItemNamed(d, "y"), 800.0);
        d.Click(ItemNamed(d, "ok"));
    });
    PlaceSosiCoordinateLocator(*gAppData);
    objects = ElementsOfType(API_ObjectID);
    EXPECT_EQ(ParamNumber(objects[0], "X_origo_mondo"), 900.0);
    EXPECT_EQ(ParamNumber(objects[0], "Y_origo_mondo"), 800.0);
    EXPECT_TRUE(host.UI().Alerts().empty());

    // The same file again into that worksheet, overwriting it: the locator
    // the offset comes from stays.
    host.FileDialog().QueueFilesAnswer({"C:\\Data\\small.sos"});
    host.UI().ExpectDialog(32538,
                           [](sim::DialogDriver& d) { d.Click(ItemNamed(d, "as-worksheet")); });
    host.UI().ExpectDialog(32542, [](sim::DialogDriver& d) {
        d.Click(ItemNamed(d, "import-all"));
        // The same id and name as before, so the command meets the existing worksheet and asks
        // what to do with it.
        d.Type(ItemNamed(d, "reference-id"), "KU-7");
        d.Type(ItemNamed(d, "name"), "Kart");
        d.Click(ItemNamed(d, "ok"));
    });
    host.UI().ExpectAlert(2);  // the worksheet exists: Overwrite
    host.UI().ExpectDialog(32540, [](sim::DialogDriver& d) { d.Click(ItemNamed(d, "ok")); });
    ChooseAndImportSosi(*gAppData);
    EXPECT_EQ(host.Elements().Worksheets().size(), 1u);
    // Still one polyline: the old one was replaced, not joined by a second. The locator object is
    // the one thing that survives the overwriting.
    EXPECT_EQ(ElementsOfType(API_PolyLineID).size(), 1u);
    EXPECT_EQ(ElementsOfType(API_ObjectID).size(), 1u);
}

TEST_F(SosiCommandsTest, LocatorParamsRoundTrip)
{
    API_AddParType** params = nullptr;
    Int32 index = LoadedObjectPart("SOSI_COORDINATE_LOCATOR");
    ASSERT_TRUE(GetLibPartParams(index, &params, nullptr, nullptr, nullptr));
    // Each number is different, so two fields exchanged on the way into or out of the parameters
    // would not go unnoticed.
    SosiLocatorData data;
    data.x = 1;
    data.y = 2;
    data.z = 3;
    data.markerSize = 4;
    data.font = TQ_String("Arial");
    data.markerPen = 5;
    data.fontSize = 6;
    data.textPen = 7;
    data.style = TQ_String("corsivo");
    // The last argument gives the direction: 1 writes the data into the parameters, 0 reads the
    // parameters into the data.
    ASSERT_TRUE(TransferSosiLocatorParams(params, data, 1));
    // A fresh object, so the values checked below must have come out of the parameter list.
    SosiLocatorData back;
    ASSERT_TRUE(TransferSosiLocatorParams(params, back, 0));
    EXPECT_EQ(back.z, 3.0);
    EXPECT_EQ(back.textPen, 7);
    EXPECT_EQ(back.style.Compare(TQ_String("corsivo")), 0);
    // The parameter list belongs to the caller from GetLibPartParams on and is given back here.
    HostDisposeLibPartParams(&params);
    // An index outside the names gives a fixed text instead of a null pointer, and the two
    // functions use different ones.
    EXPECT_STREQ(GetSosiLocatorParamName(10), "???");
    EXPECT_STREQ(GetSosiObjectParamName(4), "sbagliato");
}

}  // namespace

}  // namespace LV_TEST_UNIT
