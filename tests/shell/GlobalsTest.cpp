/*
 * Checks the life of the add-on's globals, which are built when the host hands over its service
 * table and released when it hands over null. The fixture has made the first handover before a
 * test body runs, so the load values can be read at once. The other tests change the globals, then
 * reset the options, withdraw the table or hand it over again, and compare with the load values.
 * The host's memory counters show whether the release was complete.
 */
#include "params/ProjectOffset.h"
#include "shell/Globals.h"

#include <iterator>

#include "AddonEntry.h"
#include "HostFixture.h"
#include "foundation/Localization.h"
#include "foundation/SettingsStore.h"

extern "C" void SetImportedFuncAddrs(const HostServiceTable* table);

namespace LV_TEST_UNIT {

namespace {

using GlobalsTest = HostTest;

// A null text counts as a mismatch even when "" is expected, so the defaults must be real empty
// texts.
bool IsText(const TQ_String& text, const char* expected)
{
    return !text.IsNull() && text.Compare(TQ_String(expected)) == 0;
}

void ExpectDefaultOptions(const SosiObjectOptions& options)
{
    EXPECT_TRUE(IsText(options.style, "POLYLINE"));
    EXPECT_TRUE(IsText(options.date, ""));
    EXPECT_TRUE(IsText(options.objectType, ""));
    EXPECT_TRUE(IsText(options.detail3D, "Wireframe 3D model"));
    EXPECT_TRUE(IsText(options.topSurfaceStyle, "All Ridges Sharp"));
    // Values and expectations are paired by position, and a failure prints the index: 3 is
    // backgroundPen, expected to be 19. Keep both arrays in the same order when a field is added.
    const Int32 numbers[] = {options.show2D,        options.contourPen,   options.fillPen,
                             options.backgroundPen, options.fillType,     options.pen3D,
                             options.topMaterial,   options.sideMaterial, options.bottomMaterial,
                             options.shadow,        options.oneMaterial};
    const Int32 expected[] = {1, 4, 4, 19, 65, 1, 18, 18, 18, 0, 0};
    for (size_t i = 0; i < std::size(numbers); ++i) EXPECT_EQ(numbers[i], expected[i]) << i;
}

TEST_F(GlobalsTest, TheHandoverBuildsEveryGlobalWithItsValueAtLoad)
{
    EXPECT_EQ(gPendingElementEvents->lastEventCode, -5);
    EXPECT_EQ(gPendingElementEvents->elementHeads.Count(), 0);
    EXPECT_EQ(gPendingElementEvents->previousElements.Count(), 0);
    EXPECT_EQ(gPendingElementEvents->skirtChanged, 0);
    ASSERT_EQ(gOperatorLayerNames->Count(), 1);
    EXPECT_TRUE(IsText((*gOperatorLayerNames)[0], "LV_Operators"));
    // These zeros are the load values; InitializeAddon is what turns them into division by count
    // with 36 segments of length 1.0.
    EXPECT_FALSE(gCurveDivision.divideByCount);
    EXPECT_EQ(gCurveDivision.segmentLength, 0.0);
    EXPECT_EQ(gCurveDivision.segmentCount, 0);
    for (const TQ_List<API_Coord>& list : *gOutlineFeedbackLists) EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(gSosiObjectTypeMemory->Count(), 0);
    ExpectDefaultOptions(*gConversionOptions);
    EXPECT_FALSE(gPalette->IsOpen());
    for (const TQ_String& text : *gTreeTexts) EXPECT_TRUE(IsText(text, ""));
    EXPECT_TRUE(IsText(gLanguageCodes[TQ_LangRussian], "rus"));
    EXPECT_EQ(gSosi2DLayers->Count(), 0);
    // Must hold before the holder is dereferenced in the loop below.
    ASSERT_TRUE(gVersionLanguageCodes.IsBuilt());
    const char* const codes[] = {"ita", "int", "fra", "ger", "spa", "jap", "rus"};
    for (size_t i = 0; i < std::size(codes); ++i)
        EXPECT_TRUE(IsText((*gVersionLanguageCodes)[i], codes[i])) << i;

    EXPECT_TRUE(gPaletteClosed);
    EXPECT_TRUE(gAskBeforeUpdate);
    EXPECT_TRUE(gXyzSwitch);
    EXPECT_TRUE(gFirstMenuCommand);
    EXPECT_FALSE(gHostFlavourNor);
    EXPECT_FALSE(gHostFlavourAut);
    // The stored constant has fifteen digits and lies just below the largest double,
    // 1.7976931348623157e308. Code that compares the height with the largest double would
    // therefore not recognise it.
    EXPECT_EQ(gShapeHeight, 1.79769313486231e308);
    EXPECT_NE(gShapeHeight, 1.7976931348623157e308);
    EXPECT_EQ(gLanguageIndex, TQ_LangEnglish);
}

TEST_F(GlobalsTest, ResetConversionOptionsRestoresTheDefaults)
{
    // Every field is moved off its default first, so one left out of the reset shows up in the
    // shared check.
    SosiObjectOptions& options = *gConversionOptions;
    options.style.AssignAnsi("TEXT");
    options.date.AssignAnsi("2023");
    options.objectType.Clear();
    options.detail3D.AssignAnsi("Solid");
    options.show2D = 0;
    options.contourPen = options.fillPen = options.backgroundPen = options.fillType = 7;
    options.pen3D = options.topMaterial = options.sideMaterial = options.bottomMaterial = 7;
    options.shadow = options.oneMaterial = 1;

    ResetConversionOptions(options);
    ExpectDefaultOptions(options);
}

TEST_F(GlobalsTest, UnloadWithoutInitialisingReleasesEverything)
{
    // Some use first, as a session would make.
    SettingGet(0, TQ_String("Language_str"), nullptr, true);
    gSosiObjectTypeMemory->Insert(SOSIOType(), -1);
    gPendingElementEvents->elementHeads.Resize(3, false);

    // Neither InitializeAddon nor ReleaseAddon has run, so the withdrawal alone must free what the
    // globals and the settings store hold.
    SetImportedFuncAddrs(nullptr);
    EXPECT_FALSE(gPalette.IsBuilt());
    EXPECT_FALSE(gConversionOptions.IsBuilt());
    EXPECT_FALSE(gVersionLanguageCodes.IsBuilt());
    EXPECT_TRUE(gLanguageCodes[TQ_LangItalian].IsNull());
    EXPECT_EQ(gSettingsScope0.entries, nullptr);
    EXPECT_EQ(gCurveDivision.segmentCount, 0);
    EXPECT_EQ(host.Mem().LiveHandles(), 0u);
    EXPECT_EQ(host.Mem().LiveBlocks(), 0u);
    EXPECT_EQ(host.Mem().BadReleases(), 0);
}

TEST_F(GlobalsTest, ANewHandoverStartsAfresh)
{
    // Initialising sets the segment count to 36, which makes the 0 expected after the second
    // handover a real change.
    ASSERT_EQ(InitializeAddon(), NoError);
    gPaletteClosed = false;
    gLanguageIndex = TQ_LangRussian;
    gProjectOffsetX = 12.5;
    gSubPaletteStates[0].enabled = false;

    SetImportedFuncAddrs(nullptr);
    SetImportedFuncAddrs(&host.Table());
    EXPECT_TRUE(gPaletteClosed);
    EXPECT_EQ(gLanguageIndex, TQ_LangEnglish);
    EXPECT_EQ(gProjectOffsetX, 0.0);
    EXPECT_TRUE(gSubPaletteStates[0].enabled);
    EXPECT_EQ(gCurveDivision.segmentCount, 0);
    // Two would mean that the second handover had added its layer name to the old list.
    EXPECT_EQ(gOperatorLayerNames->Count(), 1);
}

}  // namespace

}  // namespace LV_TEST_UNIT
