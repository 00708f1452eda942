/*
 * Drives the main palette through a simulated host and checks what can be seen afterwards: open
 * layouts, menu texts, button pictures, dialog fields and tool calls. The base fixture registers
 * and initializes the add-on, a test opens the palette, and the driver then clicks its items or
 * sends it host messages. Much of the state is global, such as gPalette, gPaletteClosed and the
 * two gHostFlavour flags, so a test sets what it depends on before it acts. The readout tests add
 * a terrain mesh, look it up with FindTerrainForReadout and only then feed cursor positions to
 * ReadoutFeedback.
 */
#include "shell/MainPalette.h"

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "APIErrors.h"
#include "APIOperations.h"
#include "AddonEntry.h"
#include "DialogFixture.h"
#include "ElementDatabase.h"
#include "ElementFixture.h"
#include "HostFixture.h"
#include "MeshFixture.h"
#include "Model3D.h"
#include "SimInput.h"
#include "SimInterface.h"
#include "SimMenus.h"
#include "SimNotify.h"
#include "SimPalettes.h"
#include "ToolRecorder.h"
#include "foundation/Localization.h"
#include "params/ElementTag.h"
#include "shell/Globals.h"
#include "shell/SubPalettes.h"
#include "shell/ToolSeam.h"

namespace LV_TEST_UNIT {

namespace {

class MainPaletteTest : public HostTest {
protected:
    MainPaletteTest()
    {
        // Expectations stand here because GoogleTest's fatal assertions cannot be used in a
        // constructor. A failure is recorded, but the test body still runs.
        EXPECT_EQ(RegisterAddonMenu(), NoError);
        EXPECT_EQ(InitializeAddon(), NoError);
    }
    // Runs before the HostTest base is destroyed, so the add-on is released while the base fixture
    // still exists.
    ~MainPaletteTest() override { ReleaseAddon(); }

    // The assertion leaves only this helper, not the calling test. A dialogId of 0 means that no
    // palette is open.
    void Open()
    {
        gPalette->OpenMainPalette();
        ASSERT_NE(gPalette->dialogId, 0);
    }
    Int16 Id() const { return gPalette->dialogId; }
    // Looks the dialog up by the current id and dereferences the result, so the palette must be
    // open when this is called.
    const sim::DialogState& Dialog() { return *host.Pals().Dialog(Id()); }
    sim::PaletteDriver Driver() { return host.Pals().Driver(Id()); }

    // The layouts of the open sub-palettes.
    std::vector<Int32> OpenSubPalettes()
    {
        std::vector<Int32> layouts;
        // Leaving out the main layout makes an empty result mean that no sub-palette is open,
        // whether or not the main palette is.
        for (Int32 layout : host.Pals().OpenLayouts())
            if (layout != kMainPaletteLayout) layouts.push_back(layout);
        return layouts;
    }

    // The picture the button shows now.
    std::string Picture(Int16 item)
    {
        // A button should carry exactly one picture. With any other count the result is a text
        // such as "(2 pictures)", which matches no file name and puts the count into the failure
        // message.
        const std::vector<std::string> names = host.Pals().Pictures(Id(), item);
        return names.size() == 1 ? names[0] : "(" + std::to_string(names.size()) + " pictures)";
    }

    std::string MenuText(Int16 list, Int32 item) { return host.Menus().ItemText(list, item); }
};

TEST_F(MainPaletteTest, OpeningRegistersThePaletteAndGivesMenusTooltipsAndPictures)
{
    // The index is set to German before opening, yet the menu and tooltip texts expected below are
    // English.
    gLanguageIndex = TQ_LangGerman;
    Open();
    const sim::PaletteWindow* window = host.Pals().Window(Id());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->flags, 71u);
    EXPECT_EQ(gPalette->stateBytes[TQ_ToolsPlt::CloseAllowed], 1);
    EXPECT_EQ(gPalette->stateBytes[TQ_ToolsPlt::HideShowAllowed], 1);
    // Matches the next test, where a disable message from the host leaves the dialog enabled.
    EXPECT_EQ(gPalette->stateBytes[TQ_ToolsPlt::EnableAllowed], 0);
    EXPECT_EQ(Dialog().width, 64);
    EXPECT_EQ(Dialog().height, 395);
    EXPECT_TRUE(Dialog().shown);
    EXPECT_EQ(Dialog().focus, DG_NO_ITEM);

    // The seven menu lists carry the same first three items. Item 1 names the action that is
    // possible next, so it reads "Hide" while the palette is shown.
    for (Int16 list = 32500; list <= 32506; ++list) {
        EXPECT_EQ(MenuText(list, 1), "Hide Lomvandor Palette") << list;
        EXPECT_EQ(MenuText(list, 2), "Language") << list;
        EXPECT_EQ(MenuText(list, 3), "About...") << list;
    }
    for (Int16 item = 1; item <= 14; ++item) EXPECT_EQ(Dialog().items.at(item).helpIndex, 4);
    EXPECT_EQ(host.Pals().Tooltip(Id(), MainItem_Earth), "Earthmoving");
    EXPECT_EQ(host.Pals().Tooltip(Id(), MainItem_ShowCoordinates), "Show Coordinates");
    EXPECT_EQ(host.Pals().Tooltip(Id(), MainItem_X), "");

    const char* pictures[] = {"Pal_About.jpg", "Pal_Input.jpg",    "Pal_Earth.jpg",
                              "Pal_Urban.jpg", "Pal_Settings.jpg", "Pal_Update.jpg"};
    // Items count from 1 and the array from 0, so item 3 is compared with "Pal_Earth.jpg".
    for (Int16 item = 1; item <= 6; ++item) EXPECT_EQ(Picture(item), pictures[item - 1]);
    for (Int16 item : {MainItem_X, MainItem_Y, MainItem_Z})
        EXPECT_EQ(Dialog().items.at(item).text, "0.00");

    // After this call Dialog() has no palette to look up, so the remaining checks go by the open
    // layouts, the closed flag and the menu text.
    gPalette->ClosePalette();
    EXPECT_EQ(host.Pals().OpenLayouts(), std::vector<Int32>{});
    EXPECT_TRUE(gPaletteClosed);
    EXPECT_EQ(MenuText(32503, 1), "Show Lomvandor Palette");
}

TEST_F(MainPaletteTest, TheHostMayHideShowAndCloseButNotDisableIt)
{
    Open();
    const Int16 id = Id();
    Driver().Click(MainItem_Urban);
    ASSERT_EQ(OpenSubPalettes(), std::vector<Int32>{32403});

    // The message is answered with true although it has no effect: the dialog remains enabled.
    EXPECT_TRUE(host.Pals().SendControl(id, APIPalMsg_DisableItems));
    EXPECT_TRUE(Dialog().enabled);
    EXPECT_TRUE(host.Pals().SendControl(id, APIPalMsg_HidePalette));
    EXPECT_FALSE(Dialog().shown);
    EXPECT_EQ(MenuText(32501, 1), "Show Lomvandor Palette");
    EXPECT_TRUE(host.Pals().SendControl(id, APIPalMsg_ShowPalette));
    EXPECT_TRUE(Dialog().shown);
    EXPECT_EQ(MenuText(32501, 1), "Hide Lomvandor Palette");

    // Cleared first, so that the true value expected below can only come from handling the close
    // message.
    gPaletteClosed = false;
    EXPECT_TRUE(host.Pals().SendControl(id, APIPalMsg_ClosePalette));
    EXPECT_EQ(host.Pals().OpenLayouts(), std::vector<Int32>{});
    EXPECT_TRUE(host.Pals().Windows().empty());
    EXPECT_TRUE(gPaletteClosed);
    EXPECT_EQ(gPalette->dialogId, 0);
    // The Urban sub-palette was open when the message came. Closing the main palette must take it
    // along and leave no dialog id behind in the state table.
    for (const SubPaletteState& state : gSubPaletteStates) EXPECT_EQ(state.dialogId, 0);
}

TEST_F(MainPaletteTest, HidingClosesTheSubPalettes)
{
    Open();
    Driver().Click(MainItem_Calculation);
    ASSERT_EQ(OpenSubPalettes(), std::vector<Int32>{32404});
    EXPECT_EQ(Picture(MainItem_Calculation), "Pal_Settings_Press.jpg");
    gPalette->ToggleVisible();
    EXPECT_FALSE(Dialog().shown);
    EXPECT_TRUE(OpenSubPalettes().empty());
    EXPECT_EQ(MenuText(32501, 1), "Show Lomvandor Palette");
    // Showing the palette again gives the normal picture: the pressed state went away together
    // with the sub-palette.
    gPalette->ToggleVisible();
    EXPECT_TRUE(Dialog().shown);
    EXPECT_EQ(Picture(MainItem_Calculation), "Pal_Settings.jpg");
}

TEST_F(MainPaletteTest, RefreshAdaptsTheButtonsToTheFrontWindow)
{
    // The five digits of enabled stand in the order of items 2 to 6, so "01001" leaves only Earth
    // and Update enabled. The last two fields give the visibility after the refresh, for a palette
    // that was hidden or shown before it.
    struct Case {
        Int32 window;  // 0: the window request fails
        bool nor;
        const char* enabled;  // input, earth, urban, calculation, update
        bool readout;
        bool shownFromHidden;
        bool shownFromShown;
    };
    // Without the NOR flag the window alone decides visibility: the worksheet hides the palette
    // and the others show it. With the flag the refresh leaves visibility as it was. A failed
    // window request gives the same result as the floor plan.
    const Case cases[] = {
        {APIWind_FloorPlan, false, "11111", true, true, true},
        {APIWind_Section, false, "01001", false, true, true},
        {APIWind_Worksheet, false, "10000", false, false, false},
        {APIWind_3DModel, false, "11111", true, true, true},
        {0, false, "11111", true, true, true},
        {APIWind_Section, true, "01001", false, false, true},
        {APIWind_Worksheet, true, "10000", false, false, true},
        {APIWind_FloorPlan, true, "11111", true, false, true},
    };
    const char* normal[] = {"Pal_Input.jpg", "Pal_Earth.jpg", "Pal_Urban.jpg", "Pal_Settings.jpg",
                            "Pal_Update.jpg"};
    const char* disabled[] = {"Pal_Input_Dis.jpg", "Pal_Earth_Dis.jpg", "Pal_Urban_Dis.jpg",
                              "Pal_Settings_Dis.jpg", "Pal_Update_Dis.jpg"};
    Open();
    for (const Case& c : cases) {
        for (bool startShown : {false, true}) {
            SCOPED_TRACE(std::to_string(c.window) + (c.nor ? " NOR" : "") +
                         (startShown ? " shown" : " hidden"));
            // From everything enabled, with a sub-palette open.
            gHostFlavourNor = false;
            // The previous run may have left Urban disabled, as a section or worksheet does.
            // Without this refresh on the floor plan the click below would open nothing and the
            // assertion would stop the test.
            BringToFront(APIWind_FloorPlan);
            gPalette->Refresh();
            Driver().Click(MainItem_Urban);
            ASSERT_EQ(OpenSubPalettes(), std::vector<Int32>{32403});
            // The argument asks for hiding, hence the negation: startShown true passes false and
            // the palette is shown.
            gPalette->ShowOrHide(!startShown);
            gHostFlavourNor = c.nor;
            BringToFront(c.window == 0 ? APIWind_FloorPlan : c.window);
            // Armed after the window has come to the front, so that the first window request to
            // fail is the one made during Refresh.
            if (c.window == 0) host.Failures().FailNthCall("HostDatabase GWIN", 1, APIERR_GENERAL);

            gPalette->Refresh();

            const unsigned char bytes[] = {gPalette->inputEnabled, gPalette->earthEnabled,
                                           gPalette->urbanEnabled, gPalette->calculationEnabled,
                                           gPalette->updateEnabled};
            std::string enabled;
            for (unsigned char byte : bytes) enabled += byte ? '1' : '0';
            EXPECT_EQ(enabled, c.enabled);
            // Items 7 to 14 make up the coordinate readout and are enabled or disabled together.
            for (Int16 item = 7; item <= 14; ++item)
                EXPECT_EQ(Dialog().items.at(item).enabled, c.readout) << item;
            EXPECT_EQ(Dialog().shown, startShown ? c.shownFromShown : c.shownFromHidden);
            EXPECT_TRUE(OpenSubPalettes().empty());
            if (Dialog().shown) {
                for (Int16 item = 2; item <= 6; ++item) {
                    // The digit at item - 2 picks the picture set. For "01001", item 2 reads '0'
                    // and expects "Pal_Input_Dis.jpg", while item 3 reads '1' and expects
                    // "Pal_Earth.jpg".
                    const char* const* names = c.enabled[item - 2] == '1' ? normal : disabled;
                    EXPECT_EQ(Picture(item), names[item - 2]) << item;
                }
            }
            // Keeps a failure armed for this run from reaching the setup of the next one.
            host.Failures().Reset();
        }
    }
}

TEST_F(MainPaletteTest, ButtonsToggleTheSubPaletteThatFitsHostAndWindow)
{
    struct Case {
        Int16 button;
        Int32 window;
        bool nor;
        bool aut;
        Int32 layout;
        UInt32 flags;
        const char* pressed;
    };
    // Input has four layouts here, chosen by the two flavour flags and the window, and Earth has
    // two, chosen by the window. The window flags differ as well: 71 in general, 64 for the
    // worksheet layout and 2 for the section layout.
    const Case cases[] = {
        {MainItem_Input, APIWind_FloorPlan, false, false, 32401, 71, "Pal_Input_Press.jpg"},
        {MainItem_Input, APIWind_FloorPlan, true, false, 32407, 71, "Pal_Input_Press.jpg"},
        {MainItem_Input, APIWind_FloorPlan, false, true, 32575, 71, "Pal_Input_Press.jpg"},
        {MainItem_Input, APIWind_Worksheet, true, false, 32406, 64, "Pal_Input_Press.jpg"},
        {MainItem_Earth, APIWind_FloorPlan, false, false, 32402, 71, "Pal_Earth_Press.jpg"},
        {MainItem_Earth, APIWind_Section, false, false, 32405, 2, "Pal_Earth_Press.jpg"},
        {MainItem_Urban, APIWind_3DModel, false, false, 32403, 71, "Pal_Urban_Press.jpg"},
        {MainItem_Calculation, APIWind_FloorPlan, false, false, 32404, 71,
         "Pal_Settings_Press.jpg"},
    };
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        BringToFront(c.window);
        gHostFlavourNor = c.nor;
        gHostFlavourAut = c.aut;
        // Another sub-palette is open: the click replaces it.
        OpenSubPalette(SubPaletteStateOf(SubPalette_Calculation), 71);
        // In the Calculation case the palette opened above is the one under test. Left open, it
        // would be closed by the first click instead of opened.
        if (c.layout == 32404) CloseAllSubPalettes();

        Driver().Click(c.button);
        ASSERT_EQ(OpenSubPalettes(), std::vector<Int32>{c.layout});
        const sim::DialogState* sub = host.Pals().OfLayout(c.layout);
        ASSERT_NE(host.Pals().Window(sub->id), nullptr);
        EXPECT_EQ(host.Pals().Window(sub->id)->flags, c.flags);
        EXPECT_EQ(Picture(c.button), c.pressed);

        // The second click on the same button closes the sub-palette and takes back the pressed
        // picture; the third opens it again.
        Driver().Click(c.button);
        EXPECT_TRUE(OpenSubPalettes().empty());
        EXPECT_NE(Picture(c.button), c.pressed);
        Driver().Click(c.button);
        EXPECT_EQ(OpenSubPalettes(), std::vector<Int32>{c.layout});
        CloseAllSubPalettes();
    }
}

TEST_F(MainPaletteTest, DisabledButtonsDoNothing)
{
    ToolRecorder recorder;
    // Declared after the recorder and therefore destroyed before it, so the observer does not
    // outlive the object it was given.
    ScopedToolObserver observer(&ToolRecorder::Observe, &recorder);
    Open();
    BringToFront(APIWind_Section);
    gPalette->Refresh();
    // These are the three buttons a section disables; Earth and Update stay enabled there.
    for (Int16 button : {MainItem_Input, MainItem_Urban, MainItem_Calculation}) {
        Driver().Click(button);
        EXPECT_TRUE(OpenSubPalettes().empty()) << button;
    }
    BringToFront(APIWind_Worksheet);
    gPalette->Refresh();
    // The refresh on a worksheet hides the palette. It is shown again so that the clicks meet a
    // visible palette whose Update and Earth buttons are disabled.
    gPalette->ShowOrHide(false);
    Driver().Click(MainItem_Update);
    Driver().Click(MainItem_Earth);
    EXPECT_TRUE(OpenSubPalettes().empty());
    EXPECT_TRUE(recorder.calls.empty());
}

TEST_F(MainPaletteTest, UpdateClosesTheSubPalettesAndRunsTheUpdate)
{
    ToolRecorder recorder;
    ScopedToolObserver observer(&ToolRecorder::Observe, &recorder);
    Open();
    // Opens a sub-palette first, so that Update has something to close.
    Driver().Click(MainItem_Earth);
    Driver().Click(MainItem_Update);
    EXPECT_EQ(recorder.Names(), std::vector<std::string>{"UpdateAllElements"});
    EXPECT_TRUE(OpenSubPalettes().empty());
}

TEST_F(MainPaletteTest, AboutShowsTheVersionOrWithTheKeysUnlocksTheSosiPalettes)
{
    Open();
    Driver().Click(MainItem_Urban);
    // The handler is in place before the click that brings up the dialog. It checks the version
    // text and leaves through the ok button.
    host.UI().ExpectDialog(32730, [](sim::DialogDriver& about) {
        EXPECT_EQ(about.Text(ItemNamed(about, "version")), "Version: 3.1.1.2  Date: 28/02/2023");
        about.Click(ItemNamed(about, "ok"));
    });
    // Ctrl alone is not the unlocking combination: the version dialog appears, the sub-palette
    // closes and the NOR flag stays off.
    Driver().ClickWith(MainItem_About, DG_MOD_CTRL);
    EXPECT_TRUE(OpenSubPalettes().empty());
    EXPECT_FALSE(gHostFlavourNor);

    // The full key combination sets the NOR flag, and no dialog is announced for it. Input then
    // opens layout 32407, where the floor plan without the flag gives 32401.
    Driver().ClickWith(MainItem_About, kFlavourUnlockKeys);
    EXPECT_TRUE(gHostFlavourNor);
    Driver().Click(MainItem_Input);
    EXPECT_EQ(OpenSubPalettes(), std::vector<Int32>{32407});
}

// Adds a tagged terrain and a way to read the three coordinate fields at a given cursor position.
// ReadoutAt does not look for the terrain itself: without a preceding FindTerrainForReadout, or
// after a reset, it shows the cursor's own height.
class ReadoutTest : public MainPaletteTest {
protected:
    // A flat terrain at height 3.5 over (0, 0)-(10, 10), tagged as the add-on's.
    void MakeTerrain()
    {
        MeshShape shape;
        shape.contours = {Square(0, 0, 10, 10, 3.5)};
        terrain = CreateMesh(shape);
        ASSERT_EQ(terrain.header.type, API_MeshID);
        // The tag is what makes the mesh count as the add-on's terrain. With a different tag kind
        // the search finds nothing, as the degradation test shows.
        ElementTag tag;
        ASSERT_TRUE(tag.Write(TagKind::TerrainMesh, terrain));
    }

    // The readout after the cursor moved to the point, during a pick.
    std::vector<std::string> ReadoutAt(const API_Coord3D& point)
    {
        std::vector<std::string> texts;
        // The feedback runs inside an undoable command, as it does in a pick, and the texts are
        // copied before that command ends.
        HostUndoableCommand(GS::UniString("pick"), [&]() -> GSErrCode {
            API_CursorPos cursor{point};
            ReadoutFeedback(&cursor);
            for (Int16 item : {MainItem_X, MainItem_Y, MainItem_Z})
                texts.push_back(Dialog().items.at(item).text);
            return NoError;
        });
        return texts;
    }

    API_Element terrain{};
};

TEST_F(ReadoutTest, ShowsTheTerrainHeightOverTheTerrainOnTheFloorPlan)
{
    MakeTerrain();
    Open();
    // Counted before the terrain is looked up, so that equal numbers at the end show that the
    // lookup, the readouts and the reset left no element, handle or block behind.
    const size_t elements = host.Elements().ElementCount();
    const size_t handles = host.Mem().LiveHandles();
    const size_t blocks = host.Mem().LiveBlocks();
    FindTerrainForReadout(*gPalette);
    ASSERT_EQ(gPalette->readoutValid, 1);
    EXPECT_EQ(gPalette->readoutOutline.vertices.Count(), 4);
    EXPECT_EQ(gPalette->readoutZRange[1], gPalette->readoutBox[5]);

    // The cursor height of 9 tells the two sources apart. (5, 5) lies in the square and shows the
    // terrain's 3.50; (20, 5) lies outside it and keeps 9.00.
    EXPECT_EQ(ReadoutAt({5, 5, 9}), (std::vector<std::string>{"5.00", "5.00", "3.50"}));
    EXPECT_EQ(ReadoutAt({20, 5, 9}), (std::vector<std::string>{"20.00", "5.00", "9.00"}));
    EXPECT_EQ(ReadoutAt({-0.5, 12, 1.25}), (std::vector<std::string>{"-0.50", "12.00", "1.25"}));
    EXPECT_EQ(host.Elements().ElementCount(), elements);

    // A reset forgets the terrain.
    ResetInputInfoWindow(*gPalette);
    // Validity, outline and box are all put back, so the point that gave 3.50 before now shows the
    // cursor's 9.00.
    EXPECT_EQ(gPalette->readoutValid, 0);
    EXPECT_EQ(gPalette->readoutOutline.vertices.Count(), 0);
    EXPECT_EQ(gPalette->readoutBox[0], 1.79769313486231e308);
    EXPECT_EQ(ReadoutAt({5, 5, 9})[2], "9.00");
    EXPECT_EQ(host.Mem().LiveHandles(), handles);
    EXPECT_EQ(host.Mem().LiveBlocks(), blocks);
}

// The outline read for one click is kept for the next while the terrain
// stays as it was; once the terrain moved, or another project holds a
// terrain of the same GUID and stamp, it is read again.
TEST_F(ReadoutTest, ReadsTheOutlineAgainOnceTheTerrainChanged)
{
    MakeTerrain();
    Open();
    FindTerrainForReadout(*gPalette);
    EXPECT_EQ(ReadoutAt({5, 5, 9})[2], "3.50");
    ResetInputInfoWindow(*gPalette);
    FindTerrainForReadout(*gPalette);
    EXPECT_EQ(gPalette->readoutOutline.vertices.Count(), 4);
    EXPECT_EQ(ReadoutAt({5, 5, 9})[2], "3.50");
    EXPECT_EQ(ReadoutAt({15, 5, 9})[2], "9.00");

    ResetInputInfoWindow(*gPalette);
    // The drag by 10 in x moves the square to x 10 to 20. The point at x 15 now lies on it and the
    // one at x 5 no longer does, the reverse of the readings before.
    ASSERT_EQ(host.Notify().Edit({terrain.header.guid}, sim::Notifications::Drag(10, 0)), NoError);
    FindTerrainForReadout(*gPalette);
    EXPECT_EQ(ReadoutAt({15, 5, 9})[2], "3.50");
    EXPECT_EQ(ReadoutAt({5, 5, 9})[2], "9.00");

    // The same GUID and stamp: only the project's change tells.
    ResetInputInfoWindow(*gPalette);
    // Empties the kept outline behind the palette's back while the terrain stays unchanged. The
    // 9.00 that follows proves that the kept copy was used; had the outline been read again, it
    // would be 3.50.
    gPalette->readoutShape.flat.vertices.Clear();
    FindTerrainForReadout(*gPalette);
    EXPECT_EQ(ReadoutAt({15, 5, 9})[2], "9.00");
    ASSERT_TRUE(LoadAddonLibrary(host));
    // The new-project event makes the kept outline invalid although GUID and stamp are the same,
    // so the next search reads it afresh and 3.50 returns.
    EXPECT_EQ(host.Notify().SendProjectEvent(APINotify_New), NoError);
    FindTerrainForReadout(*gPalette);
    EXPECT_EQ(ReadoutAt({15, 5, 9})[2], "3.50");
}

// An irregular survey in national coordinates: at every outline vertex,
// every midpoint of an outline edge and every midpoint of an inner edge the
// readout gives the height of the triangles there.
TEST_F(ReadoutTest, GivesTheTrianglesHeightOnEveryEdgeAndVertex)
{
    for (unsigned seed : {7u, 11u}) {
        SCOPED_TRACE(seed);
        // The palette is opened in the first round only and serves both seeds.
        if (seed == 7u) Open();
        // Large offsets strain the arithmetic: near 6500000 neighbouring doubles lie about 1e-9
        // apart, so points on an edge rarely fall on it exactly.
        const double x0 = 500000, y0 = 6500000;
        std::mt19937 rng(seed);
        std::uniform_real_distribution<double> at(0.5, 49.5), height(100, 110);
        MeshShape shape;
        shape.contours = {{{x0, y0, 100},
                           {x0 + 50, y0, 101},
                           {x0 + 50, y0 + 50, 102},
                           {x0 + 20, y0 + 50, 104},
                           {x0, y0 + 30, 103}}};
        // Adds 150 level lines of a single point each. The points are drawn from the whole 50 by
        // 50 square, so some, such as (5, 45), can fall into the corner that the outline cuts off
        // between (0, 30) and (20, 50).
        for (int i = 0; i < 150; ++i)
            shape.levelLines.push_back({{x0 + at(rng), y0 + at(rng), height(rng)}});
        terrain = CreateMesh(shape);
        ASSERT_EQ(terrain.header.type, API_MeshID);
        ASSERT_TRUE(ElementTag().Write(TagKind::TerrainMesh, terrain));
        FindTerrainForReadout(*gPalette);
        ASSERT_EQ(gPalette->readoutValid, 1);

        const auto surface = host.Models().SurfaceOf(terrain.header.guid);
        ASSERT_NE(surface, nullptr);
        // The height the triangles give, found without the probe.
        const auto heightAt = [&](double x, double y) {
            for (const auto& t : surface->triangles) {
                const API_Coord3D& a = surface->vertices[size_t(t[0])];
                const API_Coord3D& b = surface->vertices[size_t(t[1])];
                const API_Coord3D& c = surface->vertices[size_t(t[2])];
                // d is twice the signed area of the triangle, and l1 and l2 are the weights of b
                // and c. For a (0, 0), b (10, 0), c (0, 10) and the point (2, 3), d is 100, l1 is
                // 0.2 and l2 is 0.3. Dividing by d cancels its sign, so either winding works.
                const double d = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
                const double l1 = ((x - a.x) * (c.y - a.y) - (c.x - a.x) * (y - a.y)) / d;
                const double l2 = ((b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y)) / d;
                // The tested points lie on edges and vertices, where a weight is 0 or the sum is 1
                // up to rounding; the tolerance keeps them inside. Triangles that share an edge
                // agree on the height there, so the first hit is enough.
                if (l1 >= -1e-9 && l2 >= -1e-9 && l1 + l2 <= 1 + 1e-9)
                    return a.z + l1 * (b.z - a.z) + l2 * (c.z - a.z);
            }
            // Records the failure without leaving the lambda, which still has to return a number.
            ADD_FAILURE() << "no triangle at " << x << " " << y;
            return 0.0;
        };
        std::vector<API_Coord> points;
        for (const API_Coord3D& v : shape.contours[0]) points.push_back({v.x, v.y});
        for (const auto& e : surface->edges) {
            const API_Coord3D& a = surface->vertices[size_t(e[0])];
            const API_Coord3D& b = surface->vertices[size_t(e[1])];
            points.push_back({(a.x + b.x) / 2, (a.y + b.y) / 2});
        }
        int wrong = 0;
        for (const API_Coord& p : points) {
            // The terrain heights are around 100, so a readout that fell back to the cursor would
            // show "-5.00" and be counted as wrong.
            const std::string shown = ReadoutAt({p.x, p.y, -5})[2];
            char expected[32];
            std::snprintf(expected, sizeof expected, "%.2f", heightAt(p.x, p.y));
            // The counter rises only on a mismatch, because && skips it otherwise. It counts all
            // mismatches, but only the first five are reported one by one.
            if (shown != expected && ++wrong <= 5)
                ADD_FAILURE() << p.x << " " << p.y << ": " << shown << " for " << expected;
        }
        EXPECT_EQ(wrong, 0) << "of " << points.size();
        // Removes this mesh so that the search in the next round can find only the terrain of its
        // own seed.
        GS::Array<API_Guid> gone;
        gone.Push(terrain.header.guid);
        ASSERT_EQ(HostDeleteElements(gone), NoError);
    }
}

TEST_F(ReadoutTest, DegradesToTheCursorHeightWhenTheTerrainCannotBeUsed)
{
    struct Case {
        const char* what;
        Int32 window;
        const char* failing;  // a host call that fails
    };
    // The first two cases fail by their window alone. The other three stay on the floor plan and
    // make the first call of one host request fail.
    const Case cases[] = {
        {"3D window", APIWind_3DModel, nullptr},
        {"section", APIWind_Section, nullptr},
        {"story", APIWind_FloorPlan, "HostEnvironment CSTO"},
        {"box", APIWind_FloorPlan, "HostDatabase CABO"},
        {"window request", APIWind_FloorPlan, "HostDatabase GWIN"},
    };
    MakeTerrain();
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BringToFront(c.window);
        if (c.failing != nullptr) host.Failures().FailNthCall(c.failing, 1, APIERR_GENERAL);
        FindTerrainForReadout(*gPalette);
        // Disarmed before the readout, so that the 9.00 below results from the failed search and
        // not from a failure during the feedback.
        host.Failures().Reset();
        EXPECT_EQ(gPalette->readoutValid, 0);
        EXPECT_EQ(ReadoutAt({5, 5, 9})[2], "9.00");
    }

    // Without a terrain of the add-on's there is nothing to read out.
    BringToFront(APIWind_FloorPlan);
    // Window and host calls are in order again, so the tag kind is the only thing that keeps the
    // terrain from being found.
    ElementTag().Write(TagKind::TerrainOutline, terrain);
    FindTerrainForReadout(*gPalette);
    EXPECT_EQ(gPalette->readoutValid, 0);
}

TEST_F(ReadoutTest, TheCoordinateToggleRunsOnePickAndTurnsItselfOff)
{
    MakeTerrain();
    Open();
    // Queued beforehand because the whole pick runs inside the Check call below; when that
    // returns, the toggle is already off again.
    host.Input().QueuePoint({1, 2, 0}, {{5, 5, 0}, {6, 6, 0}});
    Driver().Check(MainItem_ShowCoordinates, true);
    ASSERT_EQ(host.Input().PointRequests().size(), 1u);
    EXPECT_STREQ(host.Input().PointRequests()[0].prompt, "");
    EXPECT_EQ(Dialog().items.at(MainItem_ShowCoordinates).longValue, 0);
    // Its probe came and went within its command: nothing is left to undo.
    EXPECT_TRUE(host.Elements().UndoStepNames().empty());
    // The pick ends with the readout reset.
    EXPECT_EQ(gPalette->readoutValid, 0);
    // The field is back to the text it has in a newly opened palette.
    EXPECT_EQ(Dialog().items.at(MainItem_Z).text, "0.00");
}

}  // namespace

}  // namespace LV_TEST_UNIT
