/*
 * Runs the saving, loading and restoring of the application's settings against a simulated host
 * that has the LV_PREFS library part, a settings folder and a mesh tool with a known layer.
 * SaveSettings takes the values from AppData to the preferences file, LoadOrDefaultSettings brings
 * them back or falls back on defaults, and LoadSettings puts the part's own defaults into both the
 * file and AppData. The tests spoil the data in memory before a load, so a correct value can only
 * come from the file, the part or a fixed rule. Alerts are checked too, because a quiet fallback
 * and a reported error are different outcomes.
 */
#include "params/Preferences.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "APIAddon.h"
#include "ElementDatabase.h"
#include "FileSystem.h"
#include "IOFiles.h"
#include "SimInterface.h"
#include "SimLibraries.h"
#include "SimParams.h"
#include "TransferTestSupport.h"
#include "foundation/LibPartLookup.h"
#include "params/PlacedObjectParams.h"
#include "params/PreferencesFile.h"

namespace LV_TEST_UNIT {

namespace {

using namespace transfer_test;

const char kLibrary[] = "C:\\Lib";
const char kPrefsPath[] = "C:\\Users\\User\\AppData\\Roaming\\Lomvandor_30.prf";
// Alert texts are compared in full, so this one and the next must equal the program's messages to
// the letter.
const char kSettingsError[] = "Error while managing settings.";
const char kLibraryMissing[] = "Attention: Library not loaded.";
// Differs from 1, the layer used when the mesh tool gives none, and from 99, which a test puts in
// beforehand. A layer of 7 therefore shows where it came from.
constexpr Int32 kMeshLayer = 7;

std::string PartFileText(const std::string& part)
{
    // A file that cannot be opened gives an empty string and no failure here. The path starts from
    // the test data folder and goes up to the resources.
    std::ifstream file(
        std::string(LV_TEST_DATA_DIR) + "/../../resources/VRN_Library/" + part + ".gsm",
        std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Works on a copy, so the fixture's own parameter list stays complete. A name that is not found
// changes nothing.
std::vector<sim::PartParam> Without(std::vector<sim::PartParam> params, const std::string& name)
{
    std::erase_if(params, [&](const sim::PartParam& p) { return p.name == name; });
    return params;
}

// Every layer field of the application data.
std::vector<Int32*> Layers(AppData& d)
{
    // There are 22 addresses, two of them from the contour line record, and the tests compare
    // against vectors of that length. A new layer field has to be added here and the 22 raised.
    // The pointers refer into the given object and are good for as long as it lives.
    return {
        &d.pointSettings.layer,    &d.constraintSettings.layer,  &d.outlineSettings.layer,
        &d.terrainSettings.layer,  &d.contourLineSettings.layer, &d.contourLineSettings.editLayer,
        &d.diggingSettings.layer,  &d.roadSettings.layer,        &d.sectionSettings.layer,
        &d.paintSettings.layer,    &d.wallSettings.layer,        &d.buildingSettings.layer,
        &d.sideWalkSettings.layer, &d.basinSettings.layer,       &d.markerSettings.layer,
        &d.obstacleSettings.layer, &d.slopeRangeSettings.layer,  &d.bridgeSettings.layer,
        &d.railwaySettings.layer,  &d.ditchSettings.layer,       &d.curbSettings.layer,
        &d.gradientSettings.layer};
}

std::vector<Int32> LayerValues(AppData& d)
{
    std::vector<Int32> values;
    for (Int32* layer : Layers(d)) values.push_back(*layer);
    return values;
}

template <class Record>
void AddDifferences(std::string& out, const char* name, const Record& actual,
                    const Record& expected)
{
    // An empty result means that the records agree, and then nothing is appended. The callers can
    // therefore compare the collected text with "" and get the record and field printed when it
    // fails.
    const std::string d = Differences(actual, expected, FieldPlaces<Record>({}));
    if (!d.empty()) out += std::string(name) + ":" + d + "\n";
}

// The fields of every record that differ, by their field ids.
std::string AllDifferences(const AppData& a, const AppData& e)
{
    // A record is compared only if it has a call here, so a new settings record needs its own line
    // or its differences go unnoticed.
    std::string out;
    AddDifferences(out, "point", a.pointSettings, e.pointSettings);
    AddDifferences(out, "constraint", a.constraintSettings, e.constraintSettings);
    AddDifferences(out, "outline", a.outlineSettings, e.outlineSettings);
    AddDifferences(out, "terrain", a.terrainSettings, e.terrainSettings);
    AddDifferences(out, "contour", a.contourLineSettings, e.contourLineSettings);
    AddDifferences(out, "digging", a.diggingSettings, e.diggingSettings);
    AddDifferences(out, "road", a.roadSettings, e.roadSettings);
    AddDifferences(out, "section", a.sectionSettings, e.sectionSettings);
    AddDifferences(out, "paint", a.paintSettings, e.paintSettings);
    AddDifferences(out, "wall", a.wallSettings, e.wallSettings);
    AddDifferences(out, "building", a.buildingSettings, e.buildingSettings);
    AddDifferences(out, "sidewalk", a.sideWalkSettings, e.sideWalkSettings);
    AddDifferences(out, "basin", a.basinSettings, e.basinSettings);
    AddDifferences(out, "marker", a.markerSettings, e.markerSettings);
    AddDifferences(out, "obstacle", a.obstacleSettings, e.obstacleSettings);
    AddDifferences(out, "general", a.generalSettings, e.generalSettings);
    AddDifferences(out, "slope range", a.slopeRangeSettings, e.slopeRangeSettings);
    AddDifferences(out, "bridge", a.bridgeSettings, e.bridgeSettings);
    AddDifferences(out, "railway", a.railwaySettings, e.railwaySettings);
    AddDifferences(out, "ditch", a.ditchSettings, e.ditchSettings);
    AddDifferences(out, "curb", a.curbSettings, e.curbSettings);
    AddDifferences(out, "gradient", a.gradientSettings, e.gradientSettings);
    return out;
}

// Values no preferences file brings back, set to something else.
void SpoilForcedFields(AppData& d)
{
    // Each value must differ from the one in ExpectForcedFields, otherwise a load that skips the
    // field would still pass. The counter, for instance, is set to 50 here and expected as 1.
    d.pointSettings.counter = 50;
    d.pointSettings.value = 3.5;
    d.pointSettings.text.AssignAnsi("x");
    d.contourLineSettings.maxLevel = 99.0;
    d.contourLineSettings.mainEvery = 2;
    d.contourLineSettings.depthColour1 = {1, 1, 1};
    d.diggingSettings.sloped = 1;
    d.wallSettings.position.AssignAnsi("right");
    d.buildingSettings.height = 1.0;
    d.buildingSettings.buildingH = 2.0;
    d.basinSettings.material = 3;
    d.basinSettings.showFill = 0;
    d.markerSettings.markerFlag = 1;
    d.markerSettings.markerStep1 = 1.0;
    d.markerSettings.active = 0;
    d.slopeRangeSettings.raise = 1.0;
    d.slopeRangeSettings.show2D = 0;
    d.bridgeSettings.position.AssignAnsi("right");
    d.curbSettings.surfaceMaterial = 1;
    d.generalSettings.paintDistance = 1.0;
    d.generalSettings.worksheetId.AssignAnsi("w");
    d.generalSettings.worksheetName.AssignAnsi("n");
    d.generalSettings.sosiPen = 1;
    d.generalSettings.roadDialogChoice = 3;
}

// Holds after a successful load whatever was captured. Side walk surface material shows it best:
// the file has 9, and 4 is expected.
void ExpectForcedFields(const AppData& d)
{
    EXPECT_EQ(d.pointSettings.counter, 1);
    EXPECT_EQ(d.pointSettings.value, 0.0);
    EXPECT_EQ(Units(d.pointSettings.text), u"");
    const ContourLineSettings& c = d.contourLineSettings;
    EXPECT_EQ(std::vector<double>({c.minLevel, c.maxLevel, c.step, c.minDepth, c.meanLevel,
                                   c.meanLevel2, c.maxDepth}),
              std::vector<double>({0.0, 30.0, 1.0, 0.0, 20.0, 25.0, 30.0}));
    EXPECT_EQ(c.mainEvery, 5);
    EXPECT_EQ(c.useMeanLevel, 0);
    EXPECT_EQ(c.useMeanLevel2, 0);
    // Compared exactly, not within a tolerance. The colour must come from the same division by 255
    // to give the identical double.
    EXPECT_EQ(c.depthColour1.red, 133 / 255.0);
    EXPECT_EQ(c.depthColour2.green, 116 / 255.0);
    EXPECT_EQ(c.depthColour3.blue, 11 / 255.0);
    EXPECT_EQ(c.depthColour4.red, 210 / 255.0);
    EXPECT_EQ(d.diggingSettings.sloped, 0);
    // Digging, road and railway each get 0, 3 and 5 for obstacles, although the general settings
    // were captured with 1, 8 and 2. The general values survive the load, so the two must not be
    // mixed up.
    for (auto display :
         {std::vector<Int16>{d.diggingSettings.obstacleShow2D, d.diggingSettings.obstaclePen,
                             d.diggingSettings.obstacleLineType},
          std::vector<Int16>{d.roadSettings.obstacleShow2D, d.roadSettings.obstaclePen,
                             d.roadSettings.obstacleLineType},
          std::vector<Int16>{d.railwaySettings.obstacleShow2D, d.railwaySettings.obstaclePen,
                             d.railwaySettings.obstacleLineType}})
        EXPECT_EQ(display, std::vector<Int16>({0, 3, 5}));
    EXPECT_EQ(Units(d.wallSettings.position), u"left");
    EXPECT_EQ(d.buildingSettings.height, 9.0);
    EXPECT_EQ(d.buildingSettings.buildingH, 0.0);
    EXPECT_EQ(d.sideWalkSettings.surfaceMaterial, 4);
    EXPECT_EQ(d.sideWalkSettings.fillMaterial, 7);
    EXPECT_EQ(d.sideWalkSettings.cutMaterial, 7);
    EXPECT_EQ(d.basinSettings.material, 28);
    EXPECT_EQ(d.basinSettings.showFill, 1);
    EXPECT_EQ(d.markerSettings.markerFlag, 0);
    EXPECT_EQ(d.markerSettings.markerStep1, 10.0);
    EXPECT_EQ(d.markerSettings.markerStep2, 10.0);
    EXPECT_EQ(d.markerSettings.active, 1);
    EXPECT_EQ(d.slopeRangeSettings.show3D, 0);
    EXPECT_EQ(d.slopeRangeSettings.raise, 0.03);
    EXPECT_EQ(d.slopeRangeSettings.showZeros, 0);
    EXPECT_EQ(d.slopeRangeSettings.show2D, 1);
    EXPECT_EQ(Units(d.bridgeSettings.position), u"left");
    EXPECT_EQ(d.curbSettings.surfaceMaterial, 7);
    const GeneralSettings& g = d.generalSettings;
    EXPECT_EQ(g.paintDistance, 0.01);
    EXPECT_EQ(Units(g.worksheetId), u"");
    EXPECT_EQ(Units(g.worksheetName), u"");
    EXPECT_EQ(
        std::vector<Int16>({g.sosiPen, g.sosiValue, g.roadDialogChoice, g.railwayDialogChoice}),
        std::vector<Int16>({10, 1, 2, 2}));
}

// Gives each test its own application data and a loaded LV_PREFS. The part file and the list of
// loaded libraries belong together: a test that empties the list makes the part unavailable while
// its file is still there.
class PreferencesTest : public TransferTest {
protected:
    void SetUp() override
    {
        TransferTest::SetUp();
        CreateAppData();
        host.Files().SetOwnFileLocation("C:\\Addon\\Lomvandor.apx");
        ASSERT_TRUE(
            host.Files().PutFile(GS::UniString((std::string(kLibrary) + "\\LV_PREFS.gsm").c_str()),
                                 PartFileText("LV_PREFS")));
        host.Libs().SetLoaded({kLibrary});
        API_Element mesh;
        // The element is zeroed as a whole, so that type and layer are the only values the host is
        // given as mesh defaults.
        std::memset(static_cast<void*>(&mesh), 0, sizeof mesh);
        mesh.header.type = API_MeshID;
        mesh.header.layer = kMeshLayer;
        host.Elements().SetElementDefaults(mesh);
    }

    void TearDown() override
    {
        // The application data goes before the leak check, which would otherwise count its memory.
        // The base class is taken down last because the checks still use the host.
        DestroyAppData();
        EXPECT_EQ(host.Files().OpenFileCount(), 0u);
        ExpectNoLeaks();
        TransferTest::TearDown();
    }

    AppData& Data() { return *gAppData; }

    // What a load without preferences gives, the layers aside.
    void SetExpectedDefaults(AppData& expected)
    {
        // The layers are set after the defaults, so the mesh layer replaces whatever SetDefaults
        // left in them.
        expected.SetDefaults(TQ_String(kDefaultFont));
        for (Int32* layer : Layers(expected)) *layer = kMeshLayer;
    }

    // A missing file is a valid answer here, unlike in PrefsFileBytes, which reports it as a
    // failure.
    bool HasPrefsFile()
    {
        std::string bytes;
        return host.Files().FileBytes(GS::UniString(kPrefsPath), &bytes);
    }

    std::string PrefsFileBytes()
    {
        std::string bytes;
        EXPECT_TRUE(host.Files().FileBytes(GS::UniString(kPrefsPath), &bytes));
        return bytes;
    }

    void WriteFile(const TQ_PrefList& list)
    {
        ASSERT_TRUE(WritePrefsFile(list, TQ_String(kPrefsPath)));
    }

    // The preferences file made from these parameters, with the named numbers
    // changed first.
    void WriteFileFrom(const std::vector<sim::PartParam>& params,
                       const std::vector<std::pair<const char*, double>>& numbers = {})
    {
        // The numbers are changed in the built handle, not in the list passed in, so the part the
        // host hands out keeps its defaults. File and part can then hold different values for one
        // name, such as pen 77 against 4.
        API_AddParType** handle = BuildParams(params);
        for (const auto& [name, value] : numbers) {
            const Int32 index = FindParam(handle, name);
            ASSERT_GE(index, 0) << name;
            ParamRecord(handle, index).value.real = value;
        }
        TQ_PrefList list;
        ASSERT_TRUE(ParamsToPrefList(list, handle, true));
        FreeParamRecords(handle);
        WriteFile(list);
    }

    // The element of that name in the preferences file; type 0 when missing.
    TQ_Preferences::TQ_Pref_Elem FileElement(const char* name, Int32* count = nullptr)
    {
        // Reads the file anew on each call, so it shows what is stored at that moment. The
        // optional count receives the number of all elements, also when the name is not found.
        TQ_PrefList list;
        EXPECT_TRUE(ReadPrefsFile(list, TQ_String(kPrefsPath), true));
        if (count != nullptr) *count = list.Count();
        for (Int32 i = 0; i < list.Count(); ++i)
            if (list[i].name.Compare(TQ_String(name)) == 0) return list[i];
        return {};
    }

    // A parameter of the part as the host now hands it out.
    double PartNumber(const char* name)
    {
        API_LibPart record;
        EXPECT_EQ(SearchLibPartRecord(TQ_String("LV_PREFS"), APILib_ObjectID, &record), NoError);
        // The search leaves a location object to the caller, and the leak check would find it.
        // Only the index is needed afterwards.
        delete record.location;
        Int32 index = record.index;
        API_AddParType** params = nullptr;
        EXPECT_TRUE(GetLibPartParams(index, &params, nullptr, nullptr, nullptr));
        // Without parameters the result is -1, a value that none of the tests expects.
        const double value = params != nullptr ? NumberParam(params, name) : -1.0;
        HostDisposeLibPartParams(&params);
        return value;
    }

    std::vector<std::string> AlertTexts()
    {
        std::vector<std::string> texts;
        for (const sim::AlertRecord& alert : host.UI().Alerts()) texts.push_back(alert.largeText);
        return texts;
    }

    // Built anew for each test. Variants are made through Without, which copies it.
    const std::vector<sim::PartParam> prefs = PartDefaults("LV_PREFS");
};

TEST_F(PreferencesTest, WithoutAPreferencesFileEveryRecordGetsItsDefaultsAndTheMeshToolLayer)
{
    AppData& data = Data();
    data.pointSettings.pen = 77;
    data.sideWalkSettings.surfaceMaterial = 9;
    data.generalSettings.cameraValue = 3.0;
    // A load that never happened leaves these as they are.
    auto setUntouched = [](AppData& d) {
        d.ditchSettings.sizeA = 3;
        d.ditchSettings.profileIndex = 4;
        d.ditchSettings.ownArcResolution = 5;
        d.curbSettings.profileIndex = 6;
    };
    // The same four values go into the loaded data and the expected data. The comparison then
    // covers these fields as well, and it fails if the load resets them.
    setUntouched(data);
    // A value that is no default, so the 4 checked further down must have been written by the
    // load.
    data.contourLineSettings.editPointPen = 99;

    LoadOrDefaultSettings(data);

    AppData expected;
    SetExpectedDefaults(expected);
    setUntouched(expected);
    EXPECT_EQ(AllDifferences(data, expected), "");
    EXPECT_EQ(Units(data.markerSettings.font), Units(TQ_String(kDefaultFont)));
    EXPECT_EQ(data.contourLineSettings.editPointPen, 4);
    EXPECT_EQ(data.contourLineSettings.editConstraintPen, 64);
    EXPECT_EQ(data.contourLineSettings.editConstraintLineType, 1);
    EXPECT_EQ(LayerValues(data), std::vector<Int32>(22, kMeshLayer));
    EXPECT_TRUE(host.UI().Alerts().empty());
}

TEST_F(PreferencesTest, AFileThatDoesNotFitThePartGivesTheDefaults)
{
    using Elem = TQ_Preferences::TQ_Pref_Elem;
    auto number = [](const char* name, double value) {
        Elem elem;
        elem.type = TQ_Preferences::DoubleType;
        elem.name = TQ_String(name);
        elem.doubleValue = value;
        return elem;
    };
    auto text = [](const char* name, const char* value) {
        Elem elem;
        elem.type = TQ_Preferences::TextType;
        elem.name = TQ_String(name);
        elem.textValue = TQ_String(value);
        return elem;
    };
    // A case supplies either elements, which are written as a proper file, or raw bytes, which are
    // stored as they are. Empty bytes select the first way. In both element cases a good pen of 77
    // comes before the bad element: the whole file has to be refused, with no trace of the 77.
    const struct {
        const char* what;
        std::vector<Elem> elems;
        std::string bytes;
    } cases[] = {
        {"an unknown name", {number("punti_2D_pen", 77), number("no_such_parameter", 1)}, ""},
        {"a text for a number", {number("punti_2D_pen", 77), text("constraint_2D_pen", "3")}, ""},
        {"a damaged file", {}, std::string("TQPF\x02\0\0\0\x02", 9)},
        {"a wrong magic", {}, std::string("XXXX\0\0\0\0", 8)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.bytes.empty()) {
            TQ_PrefList list;
            for (const Elem& elem : c.elems) ASSERT_TRUE(list.Insert(elem, -1));
            WriteFile(list);
        } else {
            ASSERT_TRUE(host.Files().PutFile(GS::UniString(kPrefsPath), c.bytes));
        }
        // Neither the 77 of the file nor the default, so a load that does nothing is noticed as
        // well.
        Data().pointSettings.pen = 12;
        LoadOrDefaultSettings(Data());
        AppData expected;
        SetExpectedDefaults(expected);
        EXPECT_EQ(AllDifferences(Data(), expected), "");
    }
    // Falling back on defaults is not reported to the user, even for a damaged file.
    EXPECT_TRUE(host.UI().Alerts().empty());
}

TEST_F(PreferencesTest, CaptureThenLoadGivesTheCapturedValuesWithTheForcedFields)
{
    AppData& data = Data();
    data.SetDefaults(TQ_String(kListedFont));
    data.pointSettings.pen = 77;
    data.pointSettings.name.AssignAnsi("P1");
    data.sideWalkSettings.surfaceMaterial = 9;
    data.generalSettings.obstacleShow2D = 1;
    data.generalSettings.obstaclePen = 8;
    data.generalSettings.obstacleLineType = 2;
    data.roadSettings.cutDepth = 1.25;
    data.markerSettings.font.AssignAnsi(kListedFont);

    SaveSettings(data);
    EXPECT_TRUE(host.UI().Alerts().empty());
    EXPECT_EQ(FileElement("punti_2D_pen").doubleValue, 77.0);
    // The part itself keeps its own defaults.
    EXPECT_EQ(PartNumber("punti_2D_pen"), 4.0);
    EXPECT_EQ(FileElement("sidewalk_mat").doubleValue, 9.0);

    // Everything captured is wiped from memory first, then the fixed fields and layers are made
    // wrong. What is right after the load was put there by the load.
    data.SetDefaults(TQ_String(kDefaultFont));
    SpoilForcedFields(data);
    for (Int32* layer : Layers(data)) *layer = 99;
    LoadOrDefaultSettings(data);

    EXPECT_EQ(data.pointSettings.pen, 77);
    EXPECT_EQ(Units(data.pointSettings.name), u"P1");
    EXPECT_EQ(data.roadSettings.cutDepth, 1.25);
    // Only the cut depth was set before saving. The extension comes back with the same 1.25.
    EXPECT_EQ(data.roadSettings.cutExtension, 1.25);
    EXPECT_EQ(Units(data.markerSettings.font), Units(TQ_String(kListedFont)));
    EXPECT_EQ(data.generalSettings.obstacleShow2D, 1);
    EXPECT_EQ(data.generalSettings.obstaclePen, 8);
    EXPECT_EQ(data.generalSettings.obstacleLineType, 2);
    ExpectForcedFields(data);
    EXPECT_EQ(LayerValues(data), std::vector<Int32>(22, kMeshLayer));
    EXPECT_TRUE(host.UI().Alerts().empty());
}

TEST_F(PreferencesTest, AFileWithoutANewerParameterStillLoads)
{
    // The file lacks one parameter that the part has. The part's values are the base and the
    // file's are laid over them, so the camera value is the part's 10, neither the 3 in memory nor
    // an error.
    WriteFileFrom(Without(prefs, "Lomvand30_camera"), {{"punti_2D_pen", 77}});
    Data().generalSettings.cameraValue = 3.0;
    LoadOrDefaultSettings(Data());
    EXPECT_EQ(Data().pointSettings.pen, 77);
    EXPECT_EQ(Data().generalSettings.cameraValue, 10.0);  // the part's own
    EXPECT_EQ(PartNumber("punti_2D_pen"), 4.0);
}

TEST_F(PreferencesTest, APartLackingOneParameterOfABlockLoadsEveryOtherRecord)
{
    // File and part both lack the slope, so every element still finds its parameter and the file
    // itself is accepted. The fault appears later, when the digging record is read.
    const std::vector<sim::PartParam> lacking = Without(prefs, "plateau_slope");
    host.Params().SetPartParams("LV_PREFS", lacking);
    WriteFileFrom(lacking,
                  {{"punti_2D_pen", 77}, {"plateau_level", 8.0}, {"Lomvand30_camera", 1.5}});
    Data().diggingSettings.level = 2.5;
    Data().diggingSettings.name.AssignAnsi("mine");

    LoadOrDefaultSettings(Data());
    EXPECT_EQ(Data().pointSettings.pen, 77);
    EXPECT_EQ(Data().generalSettings.cameraValue, 1.5);
    // The file says 8.0 for this level and it is present in the part, yet 2.5 stays. A record with
    // one missing parameter is left as a whole, while the records after it, such as the camera
    // value, are still loaded.
    EXPECT_EQ(Data().diggingSettings.level, 2.5);
    EXPECT_EQ(Units(Data().diggingSettings.name), u"mine");
    EXPECT_EQ(Data().sideWalkSettings.fillMaterial, 7);  // forced all the same
    EXPECT_TRUE(host.UI().Alerts().empty());
}

TEST_F(PreferencesTest, RestoreStoresThePartDefaultsAndReadsThem)
{
    WriteFileFrom(prefs, {{"punti_2D_pen", 77}, {"Lomvand30_camera", 1.5}});
    Data().pointSettings.pen = 55;

    LoadSettings(Data());
    EXPECT_TRUE(host.UI().Alerts().empty());
    EXPECT_EQ(Data().pointSettings.pen, 4);
    EXPECT_EQ(Data().generalSettings.cameraValue, 10.0);
    Int32 count = 0;
    EXPECT_EQ(FileElement("punti_2D_pen", &count).doubleValue, 4.0);
    // One element for each parameter of the part, so restoring writes a complete file and not only
    // the values that changed.
    EXPECT_EQ(count, Int32(prefs.size()));

    Data().pointSettings.pen = 55;
    // An ordinary load afterwards reads the rewritten file. A pen of 77 here would mean that the
    // old one was still in place.
    LoadOrDefaultSettings(Data());
    EXPECT_EQ(Data().pointSettings.pen, 4);
}

TEST_F(PreferencesTest, CaptureWithoutThePartWhenTheUserCancelsWritesNothingAndShowsNoError)
{
    host.Libs().SetLoaded({});
    // Each operation asks for the folder once and uses up one queued answer, which is why the
    // cancel is queued again before the restore.
    host.UI().QueueFolderCancel();
    SaveSettings(Data());
    EXPECT_FALSE(HasPrefsFile());
    // The missing library is reported once, and no settings error follows it. A cancel by the user
    // is not treated as a failure.
    EXPECT_EQ(AlertTexts(), std::vector<std::string>({kLibraryMissing}));

    host.UI().ClearAlerts();
    host.UI().QueueFolderCancel();
    LoadSettings(Data());
    EXPECT_FALSE(HasPrefsFile());
    EXPECT_EQ(AlertTexts(), std::vector<std::string>({kLibraryMissing}));
}

TEST_F(PreferencesTest, ABlockThatFailsStopsCaptureAndRestoreWithError49)
{
    // Written while the part is still complete. The part loses its parameter only afterwards, so
    // the bytes kept here are those of a good file.
    WriteFileFrom(prefs, {{"punti_2D_pen", 77}});
    const std::string before = PrefsFileBytes();
    host.Params().SetPartParams("LV_PREFS", Without(prefs, "plateau_slope"));

    SaveSettings(Data());
    EXPECT_EQ(AlertTexts(), std::vector<std::string>({kSettingsError}));
    // A capture that stops halfway must leave the previous file byte for byte, which means that
    // nothing is written until all the blocks have succeeded.
    EXPECT_EQ(PrefsFileBytes(), before);

    // Restore reads the records before the failing one.
    host.UI().ClearAlerts();
    Data().pointSettings.pen = 55;
    Data().diggingSettings.level = 2.5;
    LoadSettings(Data());
    EXPECT_EQ(AlertTexts(), std::vector<std::string>({kSettingsError}));
    EXPECT_EQ(Data().pointSettings.pen, 4);
    // The failing block keeps what was in memory, as in an ordinary load. The difference is that
    // here the error is shown.
    EXPECT_EQ(Data().diggingSettings.level, 2.5);
}

TEST_F(PreferencesTest, AFileThatCannotBeWrittenIsReported)
{
    WriteFileFrom(prefs, {{"punti_2D_pen", 77}});
    Data().pointSettings.pen = 55;

    // Set after WriteFileFrom, which writes a file too and would otherwise use up the failure. For
    // the same reason it is set again before the restore.
    host.Failures().FailNthCall("WriteFile", 1, IOERR_ACCESS_DENIED);
    SaveSettings(Data());
    EXPECT_EQ(AlertTexts(), std::vector<std::string>({kSettingsError}));

    // Restore still reads the part's defaults, but says the file kept the
    // captured ones.
    host.UI().ClearAlerts();
    host.Failures().FailNthCall("WriteFile", 1, IOERR_ACCESS_DENIED);
    LoadSettings(Data());
    EXPECT_EQ(AlertTexts(), std::vector<std::string>({kSettingsError}));
    EXPECT_EQ(Data().pointSettings.pen, 4);
}

// Every group's fields, each written through the numbered accessors with a
// value of its own, then captured: the file must hold the bytes kept beside
// the tests, so a field reached under another's number shows. A new
// parameter of the preferences part changes the file: with
// LV_WRITE_PREFS_FIXTURE naming a path, the test writes the captured bytes
// there first (the fixture itself, once the listed differences are the
// intended ones).
TEST_F(PreferencesTest, EveryFieldSavesTheStoredBytes)
{
    AppData& data = Data();
    data.SetDefaults(TQ_String(kListedFont));
    // Runs on through all groups, so no two fields get the same number. Group 0, id 0 receives 1,
    // 2, 3.5 and "t4", and id 1 begins at 5. With 25 groups, 32 ids and 4 values each, the last
    // number is 3200, which still fits an Int16.
    Int32 next = 1;
    for (Int32 group = 0; group <= 24; ++group)
        for (UInt16 id = 0; id < 32; ++id) {
            data.SetShort(group, id, Int16(next++));
            data.SetInt(group, id, next++);
            data.SetDouble(group, id, 0.5 + next++);
            data.SetText(group, id, TQ_String(("t" + std::to_string(next++)).c_str()));
        }

    SaveSettings(data);
    EXPECT_TRUE(host.UI().Alerts().empty());
    const std::string actual = PrefsFileBytes();
    const std::string fixture = std::string(LV_TEST_DATA_DIR) + "/Preferences_every_field.prf";
    if (const char* target = std::getenv("LV_WRITE_PREFS_FIXTURE")) {
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        out << actual;
        ASSERT_TRUE(out.good()) << target;
    }
    std::ifstream file(fixture, std::ios::binary);
    std::stringstream expected;
    expected << file.rdbuf();
    // A missing fixture reads as empty text. Stopping here names that cause instead of listing
    // every parameter as new.
    ASSERT_FALSE(expected.str().empty());
    // Equal bytes end the test. What follows only explains a difference that is already certain.
    if (actual == expected.str()) return;
    // Which parameters differ, are new or are gone, by name.
    TQ_PrefList saved, stored;
    ASSERT_TRUE(ReadPrefsFile(saved, TQ_String(kPrefsPath), true));
    // The reader takes a path, so the stored bytes replace the saved file in the host. The saved
    // list has to be read before this line.
    ASSERT_TRUE(host.Files().PutFile(GS::UniString(kPrefsPath), expected.str()));
    ASSERT_TRUE(ReadPrefsFile(stored, TQ_String(kPrefsPath), true));
    auto byName = [](const TQ_PrefList& list) {
        // Maps a name to its place in the list, so that parameters are paired by name even if one
        // was inserted in between and moved the rest. Each UTF-16 unit is narrowed to a char,
        // which suits plain ASCII names.
        std::map<std::string, Int32> places;
        for (Int32 i = 0; i < list.Count(); ++i) {
            const std::u16string name = Units(list[i].name);
            places[std::string(name.begin(), name.end())] = i;
        }
        return places;
    };
    const std::map<std::string, Int32> savedPlaces = byName(saved), storedPlaces = byName(stored);
    for (const auto& [name, i] : savedPlaces) {
        const auto kept = storedPlaces.find(name);
        if (kept == storedPlaces.end()) {
            ADD_FAILURE() << "new in the saved file: " << name;
            continue;
        }
        const Int32 k = kept->second;
        // Compares number and text, whichever of them the element uses. Array cells and types are
        // not looked at here.
        EXPECT_TRUE(saved[i].doubleValue == stored[k].doubleValue &&
                    saved[i].textValue.Compare(stored[k].textValue) == 0)
            << name;
    }
    for (const auto& [name, k] : storedPlaces)
        if (savedPlaces.count(name) == 0) ADD_FAILURE() << "gone from the saved file: " << name;
    // Fails even if no single parameter was named above, for example when only the order of the
    // records changed.
    ADD_FAILURE() << "the saved file differs from " << fixture;
}

TEST_F(PreferencesTest, WithoutTheMeshToolDefaultsEveryLayerIsOne)
{
    // Each of the first 20 requests is made to fail, so repeated requests during one load do not
    // find the mesh defaults after all. The layer then falls back to 1.
    for (int n = 1; n <= 20; ++n)
        host.Failures().FailNthCall("HostGetElementDefaults", n, APIERR_GENERAL);
    LoadOrDefaultSettings(Data());
    EXPECT_EQ(LayerValues(Data()), std::vector<Int32>(22, 1));
}

}  // namespace

}  // namespace LV_TEST_UNIT
