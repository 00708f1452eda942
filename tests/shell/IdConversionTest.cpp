#include "shell/IdConversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "APIOperations.h"
#include "APIProject.h"
#include "ElementDatabase.h"
#include "ElementFixture.h"
#include "FileSystem.h"
#include "HostFixture.h"
#include "ParamRecords.h"
#include "SimInterface.h"
#include "SimLibraries.h"
#include "SimProjectData.h"
#include "foundation/LibPartLookup.h"
#include "params/AppData.h"
#include "params/ElementTag.h"
#include "shell/Globals.h"

namespace LV_TEST_UNIT {

namespace {

API_Guid MakeGuid(UInt32 n)
{
    API_Guid guid = APINULLGuid;
    guid.time = 0xA0000000u + n;
    guid.high = 0x4000;
    guid.node[0] = 0x80;
    guid.node[7] = static_cast<unsigned char>(n);
    return guid;
}

std::string Text(const TQ_String& text)
{
    return text.ToUniString().ToUtf8();
}

std::string GuidText(UInt32 n)
{
    return Text(GuidToTQString(MakeGuid(n)));
}

const std::string kNullText = "00000000-0000-0000-0000-000000000000";

// One project of an older version: two terrain meshes, the objects that
// hang on them, a legacy constraint line and outline, and the numbers the
// host had for the elements 5, 17 and 42.
class IdConversionTest : public HostTest {
protected:
    IdConversionTest()
    {
        EXPECT_TRUE(LoadAddonLibrary(host));
        for (UInt32 n : {5u, 17u, 42u}) host.Project().SetOldId(Int32(n), MakeGuid(n));
        EXPECT_EQ(HostDatabase(APIDb_GetDatabase, &database), NoError);

        meshA = PlaceMesh("17_3");
        meshB = PlaceMesh("42");
        contour = PlaceObject("LV_CONTOURLINES", '4', "17_3",
                              ParamRecords()
                                  .Number("IDterrain", 17, APIParT_Integer)
                                  .Text("macro_name", u"CL0000017_3")
                                  .Number("livello", 4.5));
        strayContour = PlaceObject("LV_CONTOURLINES", '4', "99_1",
                                   ParamRecords()
                                       .Number("IDterrain", 42, APIParT_Integer)
                                       .Text("macro_name", u"CL0099_1"));
        paint = PlaceObject(
            "LV_PAINTER", '6', "42",
            ParamRecords().Number("IDterrain", 42, APIParT_Integer).Text("macro_name", u"CL42"));
        road = PlaceObject("LV_ROAD", 'C', "",
                           ParamRecords()
                               .Number("IDresult", 5, APIParT_Integer)
                               .Number("IDcut", 42, APIParT_Integer)
                               .Number("IDfill", -1, APIParT_Integer)
                               .Number("IDterrain", 17, APIParT_Integer)
                               .Number("IDoriginal", -1, APIParT_Integer));
        secondRoad = PlaceObject("LV_ROAD", 'C', "",
                                 ParamRecords()
                                     .Number("IDresult", -1, APIParT_Integer)
                                     .Number("IDcut", -1, APIParT_Integer)
                                     .Number("IDfill", -1, APIParT_Integer)
                                     .Number("IDterrain", -1, APIParT_Integer)
                                     .Number("IDoriginal", 42, APIParT_Integer));
        // IDcut as text: no identifier it can use.
        plateau = PlaceObject("LV_PLATEAU", 'D', "",
                              ParamRecords()
                                  .Number("IDresult", 5, APIParT_Integer)
                                  .Text("IDcut", u"42")
                                  .Number("IDfill", 5, APIParT_Integer)
                                  .Number("IDterrain", 17, APIParT_Integer));
        section = PlaceObject("LV_ROAD", 'C', "",
                              ParamRecords()
                                  .Number("IDoriginal", 5, APIParT_Integer)
                                  .Number("sezione", 1, APIParT_Boolean));
        marker = PlaceObject("LV_LEVEL_MARKER", 0, "", ParamRecords());
        curb = PlaceObject("LV_CURB", 'R', "", ParamRecords().Number("IDterrain", 17));
        line = PlaceLegacyLine();
    }

    void TearDown() override
    {
        links.reset();
        ExpectNoLeaks();
    }

    // The tag of an older version: its kind character, then at 28 its one
    // text.
    void WriteLegacyTag(const API_Element& element, char kind, const char* text)
    {
        GSHandle block = BMAllocateHandle(100, ALLOCATE_CLEAR, 0);
        (*block)[0] = kind;
        std::strncpy(*block + 28, text, 50);
        API_ElementUserData data{};
        data.dataVersion = 1;
        data.platformSign = API_PlatformSignWindows;
        data.dataHdl = block;
        EXPECT_EQ(HostSetElementUserData(&element.header, &data), NoError);
        BMKillHandle(&block);
    }

    API_Element PlaceMesh(const char* link)
    {
        API_Element element;
        std::memset(&element, 0, sizeof element);
        element.header.type = API_MeshID;
        element.header.layer = 1;
        EXPECT_EQ(HostCreateElement(&element, nullptr), NoError);
        WriteLegacyTag(element, '5', link);
        return element;
    }

    API_Element PlaceObject(const char* part, char kind, const char* link,
                            const ParamRecords& params)
    {
        API_LibPart record;
        EXPECT_EQ(SearchLibPartRecord(TQ_String(part), APILib_ObjectID, &record), NoError);
        delete record.location;
        API_Element element;
        std::memset(&element, 0, sizeof element);
        element.header.type = API_ObjectID;
        element.header.layer = 1;
        element.object.libPartIndex = record.index;
        API_ElementMemo memo;
        std::memset(&memo, 0, sizeof memo);
        memo.params = params.Build();
        EXPECT_EQ(HostCreateElement(&element, &memo), NoError);
        FreeParamRecords(memo.params);
        if (kind != 0) WriteLegacyTag(element, kind, link);
        return element;
    }

    API_Element PlaceLegacyLine()
    {
        API_Element element;
        std::memset(&element, 0, sizeof element);
        element.header.type = API_LineID;
        element.header.layer = 1;
        element.line.end = {1.0, 0.0};
        EXPECT_EQ(HostCreateElement(&element, nullptr), NoError);
        WriteLegacyTag(element, '2', "");
        return element;
    }

    void Convert() { ASSERT_EQ(ConvertElementIds(oldLinks, newLinks, database), NoError); }

    std::string MacroName(const API_Element& element)
    {
        API_ElementMemo memo{};
        EXPECT_EQ(HostGetElementMemo(element.header.guid, &memo), NoError);
        std::u16string value;
        for (Int32 i = 0; i < ParamRecordCount(memo.params); ++i)
            if (std::strcmp(ParamRecord(memo.params, i).name, "macro_name") == 0)
                value = ParamText(memo.params, i);
        HostDisposeElementMemo(&memo);
        return GS::UniString(value).ToUtf8();
    }

    // The user data's version and kind character.
    std::string RawTag(const API_Element& element)
    {
        API_ElementUserData data{};
        EXPECT_EQ(HostGetElementUserData(&element.header, &data), NoError);
        std::string text = std::to_string(data.dataVersion) + " ";
        if (data.dataHdl != nullptr) {
            text += (*data.dataHdl)[0];
            BMKillHandle(&data.dataHdl);
        }
        return text;
    }

    API_DatabaseInfo database{};
    // The old and the new link texts of the conversion.
    struct Links {
        TQ_List<TQ_String> oldLinks;
        TQ_List<TQ_String> newLinks;
    };
    std::optional<Links> links{std::in_place};
    TQ_List<TQ_String>& oldLinks = links->oldLinks;
    TQ_List<TQ_String>& newLinks = links->newLinks;
    API_Element meshA, meshB, contour, strayContour, paint, road, secondRoad, section, plateau,
        marker, curb, line;
};

TEST_F(IdConversionTest, TerrainLinkTextsGetTheGuidOfTheirMesh)
{
    Convert();
    ASSERT_EQ(oldLinks.Count(), 2);
    ASSERT_EQ(newLinks.Count(), 2);
    EXPECT_EQ(Text(oldLinks[0]), "17_3");
    EXPECT_EQ(Text(newLinks[0]), GuidText(17) + "_3");
    // Without "_" the whole text is number and suffix.
    EXPECT_EQ(Text(oldLinks[1]), "42");
    EXPECT_EQ(Text(newLinks[1]), GuidText(42) + "_42");

    ElementTag tag;
    ASSERT_TRUE(tag.Read(TagKind::TerrainMesh, meshA));
    EXPECT_EQ(Text(tag.meshRef), GuidText(17) + "_3");

    // The contour lines of the first mesh are found by the new link.
    EXPECT_TRUE(FindLinkedObject(*gAppData, meshA));
    EXPECT_FALSE(FindLinkedObject(*gAppData, meshB));

    // The legacy constraint line now has an empty tag of its kind.
    EXPECT_TRUE(tag.Read(TagKind::ConstraintLine, line));
}

TEST_F(IdConversionTest, ObjectTagsFollowTheirLibraryPart)
{
    Convert();
    ElementTag tag;
    ASSERT_TRUE(tag.Read(TagKind::ContourLine, contour));
    EXPECT_EQ(Text(tag.contourSourceRef), GuidText(17) + "_3");
    EXPECT_EQ(Text(tag.terrainRef), GuidText(17));

    ASSERT_TRUE(tag.Read(TagKind::Paint, paint));
    EXPECT_EQ(Text(tag.paintSourceRef), GuidText(42) + "_42");
    EXPECT_EQ(Text(tag.terrainRef), GuidText(42));

    ASSERT_TRUE(tag.Read(TagKind::Road, road));
    EXPECT_EQ(Text(tag.resultRef), GuidText(5));
    EXPECT_EQ(Text(tag.fillRef), kNullText);
    EXPECT_EQ(Text(tag.cutRef), GuidText(42));
    EXPECT_EQ(Text(tag.terrainRef), GuidText(17));
    EXPECT_EQ(Text(tag.ownerRef), kNullText);
    ASSERT_TRUE(tag.Read(TagKind::Road, secondRoad));
    EXPECT_EQ(Text(tag.ownerRef), GuidText(42));
    EXPECT_EQ(Text(tag.cutRef), kNullText);

    // A road object with "sezione" on is a cross-section, with the road it
    // belongs to.
    EXPECT_FALSE(tag.Read(TagKind::Road, section));
    ASSERT_TRUE(tag.Read(TagKind::RoadSection, section));
    EXPECT_EQ(Text(tag.ownerRef), GuidText(5));

    // A level marker without any tag gets an empty one of its kind.
    EXPECT_TRUE(tag.Read(TagKind::Marker, marker));

    // Skipped: a contour object whose link matches no mesh, an object whose
    // identifier is not a number, and parts outside the table.
    EXPECT_FALSE(tag.Read(TagKind::ContourLine, strayContour));
    EXPECT_TRUE(tag.ReadLegacy(TagKind::ContourLine, strayContour));
    EXPECT_FALSE(tag.Read(TagKind::Digging, plateau));
    EXPECT_TRUE(tag.ReadLegacy(TagKind::Digging, plateau));
    EXPECT_EQ(RawTag(curb), "1 R");
}

TEST_F(IdConversionTest, OnlyTheMacroNameOfLinkedObjectsIsRewritten)
{
    Convert();
    // "CL" and six zeros, the 36-character GUID text and the suffix "3".
    EXPECT_EQ(MacroName(contour), "CL000000" + GuidText(17) + "3");
    EXPECT_EQ(MacroName(contour).size(), 45u);
    EXPECT_EQ(ParamNumber(contour, "IDterrain"), 17.0);
    EXPECT_EQ(ParamNumber(contour, "livello"), 4.5);
    // Also when the tag stays as it was.
    EXPECT_EQ(MacroName(strayContour), "CL000000" + GuidText(42) + "1");
    EXPECT_EQ(MacroName(paint), "CL00000" + GuidText(42) + "42");
}

TEST_F(IdConversionTest, MacroNamesNeverExceedTheirLength)
{
    EXPECT_EQ(Text(MakeContourMacroName(TQ_String(""))),
              "CL0000000000000000000000000000000000000000000");
    const std::string guidText = GuidText(17);
    EXPECT_EQ(Text(MakeContourMacroName(TQ_String((guidText + "3").c_str()))),
              "CL000000" + guidText + "3");
    const std::string exact(45, 'x');
    EXPECT_EQ(Text(MakeContourMacroName(TQ_String(exact.c_str()))), exact);
    const std::string longer = guidText + "_suffix_far_too_long";
    EXPECT_EQ(Text(MakeContourMacroName(TQ_String(longer.c_str()))), longer.substr(0, 45));
}

TEST_F(IdConversionTest, AMissingPartLeavesEveryObjectAsItWas)
{
    std::filesystem::path bridge;
    ASSERT_EQ(host.Files().MapPath("C:\\Lib\\LV_BRIDGE.gsm", &bridge), NoError);
    std::filesystem::remove(bridge);
    host.UI().QueueFolderCancel();

    Convert();
    ASSERT_EQ(host.UI().Alerts().size(), 1u);
    EXPECT_EQ(host.UI().Alerts()[0].largeText, "Attention: Library not loaded.");
    ElementTag tag;
    EXPECT_TRUE(tag.Read(TagKind::TerrainMesh, meshA));
    EXPECT_TRUE(tag.ReadLegacy(TagKind::ContourLine, contour));
    EXPECT_TRUE(tag.ReadLegacy(TagKind::Road, road));
    EXPECT_FALSE(tag.Read(TagKind::Marker, marker));
    EXPECT_EQ(MacroName(contour), "CL0000017_3");
}

// The host's conversion event, around the conversion itself: the add-on's
// own library beside its file, and an older copy loaded with the project.
class ConversionEventTest : public HostTest {
protected:
    ConversionEventTest() { host.Files().SetOwnFileLocation("C:\\F\\Lomvandor.apx"); }

    void TearDown() override { ExpectNoLeaks(); }

    void MakeFolder(const char* path)
    {
        std::filesystem::path real;
        ASSERT_EQ(host.Files().MapPath(path, &real), NoError);
        std::filesystem::create_directories(real);
    }

    using Folders = std::vector<std::string>;
    static constexpr char kOwnLibrary[] = "C:\\F\\VRN_Library";
    static constexpr GSErrCode kRefused = GSErrCode(0x81060042);
};

TEST_F(ConversionEventTest, ConvertingElementIdsEndsWithTheRelocation)
{
    MakeFolder(kOwnLibrary);
    ASSERT_TRUE(host.Files().PutFile("C:\\F\\VRN_Library\\LV_PREFS.gsm", "part"));
    // An older installation's copy, loaded with the project.
    ASSERT_TRUE(host.Files().PutFile("C:\\Old\\VRN_Library\\LV_PREFS.gsm", "part"));
    host.Libs().SetLoaded({"C:\\L1", "C:\\Old\\VRN_Library"});
    // The conversion misses the element parts and asks for their folder.
    host.UI().QueueFolderCancel();

    host.Log().Keep(true);
    OnConvertElementIds();
    EXPECT_EQ(CountLogLines(host, "HostUndoableCommand \"External command\": begin"), 1u);
    EXPECT_EQ(host.Libs().Loaded(), (Folders{"C:\\L1", kOwnLibrary}));
}

TEST_F(ConversionEventTest, ConvertingElementIdsStopsWithoutThePreferencesPart)
{
    host.Libs().SetLoaded({"C:\\L1", "C:\\Old\\VRN_Library"});
    MakeFolder(kOwnLibrary);
    host.UI().QueueFolderCancel();
    host.Log().Keep(true);
    OnConvertElementIds();
    ASSERT_EQ(host.UI().Alerts().size(), 1u);
    EXPECT_EQ(host.UI().Alerts()[0].largeText, "Attention: Library not loaded.");
    EXPECT_EQ(CountLogLines(host, "HostUndoableCommand"), 0u);

    // The loaded copy counted as the add-on's library, and nothing was relocated.
    EXPECT_EQ(host.Libs().Loaded(), (Folders{"C:\\L1", "C:\\Old\\VRN_Library"}));

    host.Failures().FailNthCall("HostDatabase CDAT", 1, kRefused);
    OnConvertElementIds();
    EXPECT_EQ(host.UI().Alerts().size(), 1u);
}

}  // namespace

}  // namespace LV_TEST_UNIT
