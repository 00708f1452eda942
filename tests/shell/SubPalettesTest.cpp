/*
 * Clicks through the tool sub-palettes on a simulated host and checks their layout, position,
 * pictures, tooltips and the commands behind their buttons. The fixture starts the add-on and
 * opens the main palette first, because sub-palettes are placed relative to it and it is disabled
 * together with them while a command runs. A table of expected layouts drives the main click test,
 * where an observer stands in for the command so that the palettes can be examined in the middle
 * of a click and again after it. Palette, language and switch state live in globals, which the
 * tests read and set directly.
 */
#include "shell/SubPalettes.h"

#include <functional>
#include <string>
#include <vector>

#include "AddonEntry.h"
#include "HostFixture.h"
#include "SimApplication.h"
#include "SimInterface.h"
#include "SimPalettes.h"
#include "foundation/LibPartLookup.h"
#include "foundation/Localization.h"
#include "shell/MainPalette.h"
#include "shell/ToolSeam.h"

namespace LV_TEST_UNIT {

namespace {

// Records the commands the buttons run instead of running them, and lets
// the test look at the palettes while a command runs.
struct CommandRecorder {
    std::vector<std::string> names;
    // May stay empty; a test sets it when it needs to look at the palettes before the click has
    // finished.
    std::function<void(const std::string&)> during;

    // Static so that it can be passed as a plain function pointer; the recorder itself comes back
    // through context. The name is stored before the hook runs, and an empty hook is skipped
    // because calling an empty std::function throws.
    static Int32 Observe(void* context, const char* name, const ToolCallInfo&)
    {
        auto* recorder = static_cast<CommandRecorder*>(context);
        recorder->names.push_back(name);
        if (recorder->during) recorder->during(name);
        return 0;
    }
};

class SubPalettesTest : public HostTest {
protected:
    // Uses EXPECT because the ASSERT macros cannot return from a constructor. The order matters:
    // gPalette is used only after initialization, and the main palette must be open before a
    // sub-palette can be placed beside it.
    SubPalettesTest()
    {
        EXPECT_EQ(RegisterAddonMenu(), NoError);
        EXPECT_EQ(InitializeAddon(), NoError);
        gPalette->OpenMainPalette();
        EXPECT_NE(gPalette->dialogId, 0);
    }
    ~SubPalettesTest() override { ReleaseAddon(); }

    // Returns the dialog id held in the shared state record, where 0 means the palette is not
    // open. Opening an already open kind gives the same id again.
    Int16 Open(SubPaletteKind kind, UInt32 flags = 71)
    {
        OpenSubPalette(SubPaletteStateOf(kind), flags);
        return Int16(SubPaletteStateOf(kind).dialogId);
    }

    // What each button of the open sub-palette shows, item 1 first.
    std::vector<std::string> Pictures(SubPaletteKind kind)
    {
        std::vector<std::string> shown;
        const Int16 id = Int16(SubPaletteStateOf(kind).dialogId);
        for (Int16 item = 1; item <= SubPaletteInfoOf(kind).buttonCount; ++item) {
            const std::vector<std::string> names = host.Pals().Pictures(id, item);
            // A button with no picture or several yields "?", so the comparison fails instead of
            // reading a missing element. Entry i belongs to item i + 1, so item 9 is found at
            // index 8.
            shown.push_back(names.size() == 1 ? names[0] : "?");
        }
        return shown;
    }

    std::string MainPicture(Int16 item)
    {
        const std::vector<std::string> names = host.Pals().Pictures(gPalette->dialogId, item);
        return names.size() == 1 ? names[0] : "?";
    }
};

// Expected layout of one sub-palette. The height follows from the button count n as 50 * n - 1: 12
// buttons give 599, 2 give 99. A null picture word marks a button whose pictures do not follow the
// usual suffixes.
struct Routing {
    SubPaletteKind kind;
    Int32 layout;
    UInt16 height;
    // Per button: the picture word and the command the click runs.
    std::vector<std::pair<const char*, const char*>> buttons;
};

// This list and the tail must stay defined above kRoutings, whose initializer copies them through
// Input; globals in one source file are initialized from top to bottom.
const std::vector<std::pair<const char*, const char*>> kInputHead = {
    {"TXT", "ImportTextPointFile"},
    {"DXF", "RunDxfImportCommand"},
    {"SHP", "ImportShapefile"},
    {"MeshAC", "RunMeshAcCommand"}};
const std::vector<std::pair<const char*, const char*>> kInputTail = {
    {"Point", "RunPointCommand"},      {"Constr", "RunConstraintCommand"},
    {"Outline", "RunOutlineCommand"},  {"Mesh", "RunMeshCommand"},
    {"CL", "RunContourLineCommand"},   {"Slopes", "RunSlopeRangeCommand"},
    {"ExpTxt", "ExportTerrainToText"}, {"Manual", "OpenUserGuide"}};

// Puts the extra buttons between head and tail. With none there are 4 + 8 = 12 buttons; with one
// there are 13, the new one being item 5 and "Point" moving from item 5 to item 6.
std::vector<std::pair<const char*, const char*>> Input(
    std::vector<std::pair<const char*, const char*>> inserted)
{
    std::vector<std::pair<const char*, const char*>> all = kInputHead;
    all.insert(all.end(), inserted.begin(), inserted.end());
    all.insert(all.end(), kInputTail.begin(), kInputTail.end());
    return all;
}

const std::vector<Routing> kRoutings = {
    {SubPalette_Input, 32401, 599, Input({})},
    {SubPalette_InputSosi, 32407, 649, Input({{"SOSI", "ChooseAndImportSosi"}})},
    {SubPalette_InputAsc, 32575, 649, Input({{"ASC", "RunAscImportCommand"}})},
    {SubPalette_Earth,
     32402,
     599,
     {{"Poly", "SelectPolylineTool"},
      {"Hatch", "SelectHatchTool"},
      {"Plateau", "RunDiggingCommand"},
      {"Road", "RunRoadCommand"},
      {"RoadSect", "RunSectionCommand"},
      {"Bridge", "RunBridgeCommand"},
      {"Sidewalk", "RunSideWalkCommand"},
      {"Ditch", "RunDitchCommand"},
      {"Curb", "RunCurbCommand"},
      {"Railway", "RunRailwayCommand"},
      {"Gradient", "RunGradientCommand"},
      {"Manual", "OpenUserGuide"}}},
    {SubPalette_Urban,
     32403,
     499,
     {{"Poly", "SelectPolylineTool"},
      {"Hatch", "SelectHatchTool"},
      {"Tree", "RunTreeCommand"},
      {"Basin", "RunBasinCommand"},
      {"Building", "RunBuildingCommand"},
      {"Wall", "RunWallCommand"},
      {"Obstacle", "RunRetainingWallCommand"},
      {"Paint", "RunPaintCommand"},
      {nullptr, "RunXyzCommand"},
      {"Manual", "OpenUserGuide"}}},
    {SubPalette_Calculation,
     32404,
     299,
     {{"Compute", "RunCalculationCommand"},
      {"Gravity", "RunGravityCommand"},
      {"Marker", "RunMarkerCommand"},
      {"Camera", "RunCameraCommand"},
      {"Setts", "RunSettingsCommand"},
      {"Manual", "OpenUserGuide"}}},
    {SubPalette_RoadSection,
     32405,
     99,
     {{"RoadSect", "RunSectionCommand"}, {"Manual", "OpenUserGuide"}}},
    {SubPalette_Sosi,
     32406,
     149,
     {{nullptr, "PlaceSosiCoordinateLocator"},
      {nullptr, "ImportSosiAsWorksheet"},
      {"Manual", "OpenUserGuide"}}},
};

// Builds the expected file name: "Poly" with "_Press" gives "Pal_Poly_Press.jpg", and an empty
// variant gives the normal picture "Pal_Poly.jpg".
std::string Name(const char* word, const char* variant)
{
    return std::string("Pal_") + word + variant + ".jpg";
}

TEST_F(SubPalettesTest, EveryButtonRunsItsCommandShowingPressedAndDisabledPicturesMeanwhile)
{
    // Declared before the observer, which holds its address, so that it is destroyed after it.
    CommandRecorder recorder;
    ScopedToolObserver observer(&CommandRecorder::Observe, &recorder);
    for (const Routing& routing : kRoutings) {
        SCOPED_TRACE(routing.layout);
        const Int16 id = Open(routing.kind);
        // Stops here on failure, since the next line dereferences the dialog looked up by this id.
        ASSERT_NE(id, 0);
        const sim::DialogState& dialog = *host.Pals().Dialog(id);
        EXPECT_EQ(dialog.resourceId, routing.layout);
        EXPECT_EQ(dialog.width, 49);
        EXPECT_EQ(dialog.height, routing.height);
        // Both counts must match before going on: the loops below index routing.buttons by the
        // number of pictures, which comes from buttonCount.
        ASSERT_EQ(dialog.items.size(), routing.buttons.size());
        ASSERT_EQ(size_t(SubPaletteInfoOf(routing.kind).buttonCount), routing.buttons.size());

        for (Int16 item = 1; item <= Int16(routing.buttons.size()); ++item) {
            SCOPED_TRACE(item);
            const auto& clicked = routing.buttons[size_t(item - 1)];
            bool ran = false;
            // Runs inside the click and captures this pass's locals by reference, so it has to be
            // set anew for each item before clicking.
            recorder.during = [&](const std::string&) {
                ran = true;
                const SubPaletteState& state = SubPaletteStateOf(routing.kind);
                EXPECT_EQ(state.activeItem, item);
                EXPECT_FALSE(state.enabled);
                EXPECT_FALSE(host.Pals().Dialog(id)->enabled);
                const std::vector<std::string> shown = Pictures(routing.kind);
                for (size_t i = 0; i < shown.size(); ++i) {
                    const char* word = routing.buttons[i].first;
                    if (word == nullptr) continue;  // own naming, tested below
                    // Only the clicked button looks pressed; the others look disabled. For item 2
                    // of the Earth palette, "Hatch" shows "_Press" while "Poly" shows "_Dis".
                    EXPECT_EQ(shown[i], Name(word, Int16(i + 1) == item ? "_Press" : "_Dis"));
                }
                EXPECT_EQ(MainPicture(MainItem_Earth), "Pal_Earth_Dis.jpg");
                EXPECT_FALSE(host.Pals().Dialog(gPalette->dialogId)->items.at(1).enabled);
            };
            // Emptied for each item, so the comparison below proves that one click ran exactly one
            // command.
            recorder.names.clear();
            host.Pals().Driver(id).Click(item);
            // Without this check the expectations in the hook would pass unnoticed if the hook
            // were never called.
            EXPECT_TRUE(ran);
            EXPECT_EQ(recorder.names, std::vector<std::string>{clicked.second});

            // Once the command returns, the active item is cleared and both palettes are enabled
            // again with their normal pictures.
            const SubPaletteState& state = SubPaletteStateOf(routing.kind);
            EXPECT_EQ(state.activeItem, 0);
            EXPECT_TRUE(state.enabled);
            EXPECT_TRUE(host.Pals().Dialog(id)->enabled);
            const std::vector<std::string> shown = Pictures(routing.kind);
            for (size_t i = 0; i < shown.size(); ++i) {
                if (routing.buttons[i].first != nullptr) {
                    EXPECT_EQ(shown[i], Name(routing.buttons[i].first, ""));
                }
            }
            EXPECT_EQ(gPalette->paletteEnabled, 1);
            EXPECT_TRUE(host.Pals().Dialog(gPalette->dialogId)->items.at(1).enabled);
        }
        CloseAllSubPalettes();
    }
}

TEST_F(SubPalettesTest, TheSwitchButtonShowsTheSwitchAndTheSosiButtonsOnePictureEach)
{
    CommandRecorder recorder;
    ScopedToolObserver observer(&CommandRecorder::Observe, &recorder);
    Open(SubPalette_Urban);
    EXPECT_EQ(Pictures(SubPalette_Urban)[8], "Pal_XYZ.jpg");
    std::vector<std::string> during;
    recorder.during = [&](const std::string& name) {
        // Taken before the switch flips, so the first entry still shows the old value. The flip is
        // done here because the recorder keeps the real command from running.
        during.push_back(Pictures(SubPalette_Urban)[8]);
        if (name == "RunXyzCommand") gXyzSwitch = !gXyzSwitch;
    };
    host.Pals().Driver(Int16(SubPaletteStateOf(SubPalette_Urban).dialogId)).Click(9);
    EXPECT_EQ(Pictures(SubPalette_Urban)[8], "Pal_XYZ1.jpg");
    host.Pals().Driver(Int16(SubPaletteStateOf(SubPalette_Urban).dialogId)).Click(1);
    // While its own command runs, the switch button keeps its plain picture without "_Press".
    // While another button's command runs, it shows the disabled picture for the current switch
    // value.
    EXPECT_EQ(during, (std::vector<std::string>{"Pal_XYZ.jpg", "Pal_XYZ1_Dis.jpg"}));
    CloseAllSubPalettes();

    Open(SubPalette_Sosi, 64);
    std::vector<std::vector<std::string>> sosi;
    recorder.during = [&](const std::string&) { sosi.push_back(Pictures(SubPalette_Sosi)); };
    for (Int16 item = 1; item <= 3; ++item)
        host.Pals().Driver(Int16(SubPaletteStateOf(SubPalette_Sosi).dialogId)).Click(item);
    // The two SOSI buttons look the same whether clicked or disabled; only the Manual button
    // changes, in the third click.
    EXPECT_EQ(sosi, (std::vector<std::vector<std::string>>{
                        {"Pal_SOSI_XYZ.jpg", "Pal_SOSI_Imp.jpg", "Pal_Manual_Dis.jpg"},
                        {"Pal_SOSI_XYZ.jpg", "Pal_SOSI_Imp.jpg", "Pal_Manual_Dis.jpg"},
                        {"Pal_SOSI_XYZ.jpg", "Pal_SOSI_Imp.jpg", "Pal_Manual_Press.jpg"}}));
}

TEST_F(SubPalettesTest, TheGuideButtonOpensTheUserGuide)
{
    // No observer is installed here, so the real command runs and its request reaches the
    // simulated application.
    const Int16 id = Open(SubPalette_Calculation);
    host.Pals().Driver(id).Click(6);
    EXPECT_EQ(host.App().ShellRequests(), std::vector<std::string>{gUserGuideAddress});
}

TEST_F(SubPalettesTest, OpeningRegistersPlacesShowsAndGivesTooltips)
{
    gLanguageIndex = TQ_LangSpanish;
    Int32 x = 0, y = 0;
    // Fixes the main palette at (100, 50), from which the positions below are worked out: 100 + 66
    // = 166 and 50 + 23 = 73.
    DGSetDialogClientPosition(gPalette->dialogId, 0, 100, 50);
    const Int16 earth = Open(SubPalette_Earth);
    const sim::DialogState* dialog = host.Pals().Dialog(earth);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->shown);
    EXPECT_EQ(dialog->x, 166);
    EXPECT_EQ(dialog->y, 73);
    ASSERT_NE(host.Pals().Window(earth), nullptr);
    EXPECT_EQ(host.Pals().Window(earth)->flags, 71u);
    EXPECT_EQ(host.Pals().Window(earth)->callback, &SubPaletteControlCallback);
    // Items are keyed from 1, so at(12) is the last of twelve buttons. The help index follows the
    // language: 5 for Spanish, 1 for Italian and 7 for Russian in this test.
    for (Int16 item = 1; item <= 12; ++item) EXPECT_EQ(dialog->items.at(item).helpIndex, 5);
    EXPECT_EQ(host.Pals().Tooltip(earth, 4), "Road");

    // Opening it again only renews the tooltips.
    gLanguageIndex = TQ_LangItalian;
    EXPECT_EQ(Open(SubPalette_Earth, 2), earth);
    // The count stays at two, so the repeated open registered no further window.
    EXPECT_EQ(host.Pals().Windows().size(), 2u);
    EXPECT_EQ(dialog->items.at(1).helpIndex, 1);

    const Int16 section = Open(SubPalette_RoadSection, 2);
    DGGetDialogClientPosition(section, 0, 0, &x, &y);
    EXPECT_EQ(x, 100 + 64 - 2);
    EXPECT_EQ(y, 73);

    // The main palette's null message brings the shown ones back beside it.
    DGSetDialogClientPosition(gPalette->dialogId, 0, 300, 10);
    DGHideModelessDialog(section);
    host.Pals().Driver(gPalette->dialogId).Send(DG_MSG_NULL, 0);
    // The Earth palette keeps its offset of 66 although it was last opened with flags 2: 300 + 66
    // = 366, and 10 + 23 = 33.
    EXPECT_EQ(dialog->x, 366);
    EXPECT_EQ(dialog->y, 33);
    DGGetDialogClientPosition(section, 0, 0, &x, &y);
    // The hidden palette is not moved; following the main palette would have put it at 362.
    EXPECT_EQ(x, 162);

    // The menu's language change reaches the open sub-palettes.
    gLanguageIndex = TQ_LangRussian;
    gPalette->OnVisibilityChanged();
    EXPECT_EQ(dialog->items.at(12).helpIndex, 7);
}

TEST_F(SubPalettesTest, TheHostMayCloseASubPaletteAndNothingElse)
{
    const Int16 earth = Open(SubPalette_Earth);
    // Both messages are answered with true but change nothing: the palette stays shown and
    // enabled.
    for (Int32 message : {APIPalMsg_HidePalette, APIPalMsg_DisableItems}) {
        EXPECT_TRUE(host.Pals().SendControl(earth, message));
        EXPECT_TRUE(host.Pals().Dialog(earth)->shown);
        EXPECT_TRUE(host.Pals().Dialog(earth)->enabled);
    }
    EXPECT_TRUE(host.Pals().SendControl(earth, APIPalMsg_ClosePalette));
    EXPECT_EQ(host.Pals().Dialog(earth), nullptr);
    EXPECT_EQ(host.Pals().Window(earth), nullptr);
    // Closing also resets the record, so id and flags return to zero and enabled to true, while
    // the main palette stays open.
    const SubPaletteState& state = SubPaletteStateOf(SubPalette_Earth);
    EXPECT_EQ(state.dialogId, 0);
    EXPECT_EQ(state.hostFlags, 0u);
    EXPECT_TRUE(state.enabled);
    EXPECT_NE(gPalette->dialogId, 0);
}

TEST_F(SubPalettesTest, ClosedRecordsAndStrayItemsAreLeftAlone)
{
    SubPaletteState& urban = SubPaletteStateOf(SubPalette_Urban);
    // With dialog id 0 these three calls must do nothing: enabled stays true despite the request,
    // and the host reports no faults.
    EnableSubPalette(urban, false);
    SetSubPaletteTooltips(urban);
    PlaceSubPaletteBeside(urban);
    EXPECT_TRUE(urban.enabled);
    EXPECT_TRUE(host.UI().Faults().empty());

    const Int16 id = Open(SubPalette_Urban);
    // The cast turns 65535 into -1, which is no button's item number; the callback answers -1.
    EXPECT_EQ(host.Pals().Driver(id).Send(DG_MSG_CLICK, Int16(65535)), -1);
    CommandRecorder recorder;
    ScopedToolObserver observer(&CommandRecorder::Observe, &recorder);
    // Calls the click handler directly with the item just past the ten buttons. No command may run
    // and the palette must not be left disabled or with an active item.
    SubPaletteClick(urban, 11);
    EXPECT_TRUE(recorder.names.empty());
    EXPECT_TRUE(urban.enabled);
    EXPECT_EQ(urban.activeItem, 0);

    char name[kPictureNameSize];
    SubPaletteNormalName(SubPalette_Urban, 11, name);
    // The buffer starts uninitialized, so this shows that an item out of range still gets an
    // empty, terminated string.
    EXPECT_STREQ(name, "");
    SubPalettePressedName(SubPalette_Calculation, 5, name);
    EXPECT_STREQ(name, "Pal_Setts_Press.jpg");
}

}  // namespace

}  // namespace LV_TEST_UNIT
