/*
 * Exercises helpers that read and write the parameters and tags of objects placed in a simulated
 * host project, along with library part defaults, font checks, story levels and point transforms.
 * A typical test places an object built from ParamRecords, makes a view of some kind, calls a
 * helper, and then fetches the object's memo again, so it sees what the host stored and not what
 * the view holds. Host failures are armed by call name and count just before the call that should
 * meet them. The host log tells whether a request was made at all, and is cleared first where
 * earlier calls would blur the answer. Many tests end with a leak check, since memos and parameter
 * handles have to be released on the failure paths too.
 */
#include "params/PlacedObjectParams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "APIOperations.h"
#include "ElementDatabase.h"
#include "ElementFixture.h"
#include "FileSystem.h"
#include "HostFixture.h"
#include "ParamRecords.h"
#include "SimLibraries.h"
#include "foundation/LibPartLookup.h"
#include "params/ElementLPs.h"
#include "params/ElementTag.h"
#include "params/FontList.h"

namespace LV_TEST_UNIT {

namespace {

// Equal numbers give equal GUIDs, so a test can rebuild the GUID it expects instead of keeping it:
// an object tagged from 1 has MakeGuid(2) as its cut.
API_Guid MakeGuid(UInt32 n)
{
    API_Guid guid = APINULLGuid;
    guid.time = n;
    guid.node[7] = 0x5A;
    return guid;
}

// Placed objects in the simulated project, with scalar parameters given as
// ParamRecords, and their parameters and tags read back.
class PlacedObjectParamsTest : public HostTest {
protected:
    API_Element Place(const ParamRecords& records)
    {
        API_Element element;
        std::memset(&element, 0, sizeof element);
        element.header.type = API_ObjectID;
        element.header.layer = 1;
        API_ElementMemo memo;
        std::memset(&memo, 0, sizeof memo);
        memo.params = records.Build();
        // EXPECT and not ASSERT, because ASSERT leaves with a plain return, which a function
        // returning an element cannot do. It also means the parameter handle below is freed when
        // the creation fails.
        EXPECT_EQ(HostCreateElement(&element, &memo), NoError);
        FreeParamRecords(memo.params);
        // The header now carries the GUID of the created element, by which the read-back helpers
        // find it again.
        return element;
    }

    // A road-like object with the shared names the operations use.
    static ParamRecords SharedParams()
    {
        // The starting values differ from what the writers store, so a write shows: the ids are 11
        // to 14 where clearing gives -1, and change_level is 5 where the flag gives 0 or 1.
        return ParamRecords()
            .Number("IDresult", 11, APIParT_Integer)
            .Number("IDcut", 12, APIParT_Integer)
            .Number("IDfill", 13, APIParT_Integer)
            .Number("IDterrain", 14, APIParT_Integer)
            .Text("operatore", u"SCAVO")
            .Number("mesh_skirt_material", 0, APIParT_Mater)
            .Number("mesh_skirt", 0, APIParT_Length)
            .Number("change_level", 5, APIParT_Boolean)
            .Text("macro_name", u"CL00042")
            .Number("resol_arco", 36, APIParT_Integer)
            .Number("onlyCut", 0, APIParT_Boolean);
    }

    std::u16string Text(const API_Element& element, const char* name)
    {
        API_ElementMemo memo{};
        EXPECT_EQ(HostGetElementMemo(element.header.guid, &memo), NoError);
        // Keeps a parameter that is absent apart from one that is there but empty, which is what
        // clearing the macro name must leave.
        std::u16string value = u"(missing)";
        for (Int32 i = 0; i < ParamRecordCount(memo.params); ++i)
            if (std::strcmp(ParamRecord(memo.params, i).name, name) == 0)
                value = ParamText(memo.params, i);
        // The value was copied out of the memo in the loop, so it outlives the release here.
        HostDisposeElementMemo(&memo);
        return value;
    }

    // Returns the cells of the origin array, x before y, or an empty vector if the object has no
    // such parameter.
    std::vector<double> Origin(const API_Element& element)
    {
        API_ElementMemo memo{};
        EXPECT_EQ(HostGetElementMemo(element.header.guid, &memo), NoError);
        std::vector<double> cells;
        for (Int32 i = 0; i < ParamRecordCount(memo.params); ++i)
            if (std::strcmp(ParamRecord(memo.params, i).name, "origine") == 0)
                cells = ParamNumbers(memo.params, i);
        HostDisposeElementMemo(&memo);
        return cells;
    }

    void Tag(const API_Element& element, TagKind kind, const API_Guid& result, const API_Guid& cut,
             const API_Guid& fill, const API_Guid& terrain)
    {
        ElementTag tag;
        tag.Clear();
        tag.resultRef = GuidToTQString(result);
        // Both fields get the same GUID, so a reader finds it whichever of the two its tag kind
        // uses.
        tag.curbRef = GuidToTQString(result);
        tag.cutRef = GuidToTQString(cut);
        tag.fillRef = GuidToTQString(fill);
        tag.terrainRef = GuidToTQString(terrain);
        // A failed ASSERT returns from this helper only; the calling test carries on.
        ASSERT_TRUE(tag.Write(kind, element));
    }

    // An object tagged with the GUIDs first to first + 3 as its result, cut,
    // fill and terrain.
    API_Element PlaceTagged(TagKind kind, UInt32 first,
                            const ParamRecords& records = SharedParams())
    {
        const API_Element element = Place(records);
        Tag(element, kind, MakeGuid(first), MakeGuid(first + 1), MakeGuid(first + 2),
            MakeGuid(first + 3));
        return element;
    }

    // Matches the start of a log line only, and sees everything logged since the last Clear,
    // including the calls made while placing objects. Clear the log first when one step is to be
    // judged.
    bool Logged(const std::string& prefix)
    {
        for (const std::string& line : host.Log().Lines())
            if (line.rfind(prefix, 0) == 0) return true;
        return false;
    }
};

TEST_F(PlacedObjectParamsTest, ReadOperatorNameByKind)
{
    struct Case {
        Int32 kind;
        ParamRecords params;
        bool ok;
        // Null means the test makes no claim about the name after the call.
        const char* name;
    };
    const std::vector<Case> cases = {
        {6, ParamRecords().Text("operatore", u"RIEMPI"), true, "RIEMPI"},
        // A railway's objects carry their operator like a road's.
        {21, ParamRecords().Text("operatore", u"cut"), true, "cut"},
        {22, ParamRecords().Number("onlyCut", 0, APIParT_Boolean), true, "result"},
        {23, ParamRecords().Number("onlyCut", 1, APIParT_Boolean), true, ""},
        {22, ParamRecords().Number("other", 0), false, ""},
        {7, ParamRecords().Number("operatore", 3), false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const API_Element element = Place(c.params);
        BaseIDLP view(c.kind);
        // Starts with other text, so a name the call should have replaced or emptied but left
        // alone is caught.
        TQ_String name("previous");
        EXPECT_EQ(ReadOperatorName(view, element, name), c.ok);
        if (c.name != nullptr) {
            // Even an empty name must be a real string and not a null one.
            ASSERT_FALSE(name.IsNull());
            EXPECT_EQ(name.Compare(TQ_String(c.name)), 0);
        }
    }

    // Not an operator: nothing is asked of the host.
    const API_Element wall = Place(ParamRecords().Text("operatore", u"X"));
    // Placing the object has logged calls of its own, which would spoil the check for an empty
    // log.
    host.Log().Clear();
    BaseIDLP view(10);
    TQ_String name("previous");
    // The object does have an operatore parameter, so the empty name shows that the view's kind
    // decides, not the object.
    EXPECT_TRUE(ReadOperatorName(view, wall, name));
    EXPECT_EQ(name.Length(), 0u);
    EXPECT_TRUE(host.Log().Lines().empty());

    // A memo that cannot be fetched.
    view.kind = 6;
    host.Failures().FailNthCall("HostGetElementMemo", 1, APIERR_GENERAL);
    EXPECT_FALSE(ReadOperatorName(view, wall, name));
}

TEST_F(PlacedObjectParamsTest, WritersStoreTheirValuesInThePlacedObject)
{
    const API_Element element = Place(SharedParams());
    BaseIDLP view(6);

    // The stored value is the inverse of the argument: true writes 0 and false writes 1.
    ASSERT_TRUE(SetChangeLevelFlag(view, element, true));
    EXPECT_EQ(ParamNumber(element, "change_level"), 0.0);
    ASSERT_TRUE(SetChangeLevelFlag(view, element, false));
    EXPECT_EQ(ParamNumber(element, "change_level"), 1.0);

    ASSERT_TRUE(ClearMacroName(view, element));
    EXPECT_EQ(Text(element, "macro_name"), u"");

    Int16 resolution = 0;
    ASSERT_TRUE(ReadArcResolution(view, element, resolution));
    EXPECT_EQ(resolution, 36);

    // A refused apply is reported and leaves the object as it was.
    host.Failures().FailNthCall("HostChangeElementParameters", 1, APIERR_GENERAL);
    EXPECT_FALSE(SetChangeLevelFlag(view, element, true));
    // The refused call would have stored 0, so the 1 from the earlier write proves nothing reached
    // the object.
    EXPECT_EQ(ParamNumber(element, "change_level"), 1.0);
    ExpectNoLeaks();
}

TEST_F(PlacedObjectParamsTest, ReadersLeaveTheCallersValueOnFailure)
{
    const API_Element digging = Place(ParamRecords().Number("livello", 2.75, APIParT_Length));
    DiggingLP diggingView;
    double level = 0.0;
    ASSERT_TRUE(ReadDiggingLevel(diggingView, digging, level));
    EXPECT_EQ(level, 2.75);

    const API_Element bare = Place(ParamRecords().Number("other", 1));
    BaseIDLP view(6);
    // A value the object does not hold, so any write by the failing reader would show.
    Int16 resolution = 99;
    EXPECT_FALSE(ReadArcResolution(view, bare, resolution));
    EXPECT_EQ(resolution, 99);
    // This object has the level and was read above, so only the failed memo can make the call
    // fail.
    host.Failures().FailNthCall("HostGetElementMemo", 1, APIERR_GENERAL);
    EXPECT_FALSE(ReadDiggingLevel(diggingView, digging, level));
    ExpectNoLeaks();
}

TEST_F(PlacedObjectParamsTest, MeshSkirtParamsComeFromTheMesh)
{
    API_Element mesh;
    std::memset(&mesh, 0, sizeof mesh);
    mesh.header.type = API_MeshID;
    mesh.mesh.sideMaterial.index = 33;
    mesh.mesh.skirtLevel = 4.5;
    const API_Element element = Place(SharedParams());
    BaseIDLP view(7);

    host.Log().Clear();
    // The two flags ask for the material and the skirt level, in that order. With neither set the
    // call succeeds without a single host request.
    EXPECT_TRUE(WriteMeshSkirtParams(view, element, mesh, false, false));
    EXPECT_TRUE(host.Log().Lines().empty());

    ASSERT_TRUE(WriteMeshSkirtParams(view, element, mesh, false, true));
    EXPECT_EQ(ParamNumber(element, "mesh_skirt"), 4.5);
    // Only the skirt was asked for, so the material keeps its starting 0 although the mesh has 33.
    EXPECT_EQ(ParamNumber(element, "mesh_skirt_material"), 0.0);
    ASSERT_TRUE(WriteMeshSkirtParams(view, element, mesh, true, false));
    EXPECT_EQ(ParamNumber(element, "mesh_skirt_material"), 33.0);

    // A part without the material: nothing is applied, not even the skirt.
    const API_Element other = Place(ParamRecords().Number("mesh_skirt", 1.0, APIParT_Length));
    host.Log().Clear();
    // Both values are asked for and the skirt could be written, but the missing material stops the
    // call before the apply.
    EXPECT_FALSE(WriteMeshSkirtParams(view, other, mesh, true, true));
    EXPECT_FALSE(Logged("HostChangeElementParameters"));
    EXPECT_EQ(ParamNumber(other, "mesh_skirt"), 1.0);
    ExpectNoLeaks();
}

TEST_F(PlacedObjectParamsTest, PaintOriginIsWrittenAndAppliedOnRequest)
{
    const API_Element paint = Place(ParamRecords().Numbers("origine", 1, 2, {0.0, 0.0}));
    PaintLP view;
    // With the last argument false the call still succeeds, but the new origin never reaches the
    // placed object, which reads back as 0, 0.
    ASSERT_TRUE(WritePaintOrigin(view, paint, 3.0, -4.0, false));
    EXPECT_EQ(Origin(paint), (std::vector<double>{0.0, 0.0}));
    ASSERT_TRUE(WritePaintOrigin(view, paint, 3.0, -4.0, true));
    EXPECT_EQ(Origin(paint), (std::vector<double>{3.0, -4.0}));

    // A part without the origin is not written, and says so.
    const API_Element other = Place(ParamRecords().Number("other", 1));
    EXPECT_FALSE(WritePaintOrigin(view, other, 1.0, 1.0, true));
    host.Failures().FailNthCall("HostChangeElementParameters", 1, APIERR_GENERAL);
    // The part has the origin this time and only the apply is refused, so the stored 3, -4 must
    // survive.
    EXPECT_FALSE(WritePaintOrigin(view, paint, 5.0, 5.0, true));
    EXPECT_EQ(Origin(paint), (std::vector<double>{3.0, -4.0}));
    ExpectNoLeaks();
}

TEST_F(PlacedObjectParamsTest, TheViewHasNoParametersOnceTheMemoIsReleased)
{
    const API_Element element = Place(SharedParams());
    const API_Guid terrain = MakeGuid(77);
    Tag(element, TagKind::Road, MakeGuid(1), MakeGuid(2), MakeGuid(3), terrain);
    BaseIDLP view(6);
    // Neither the terrain nor the null GUID, so each outcome below proves that the call wrote to
    // it.
    API_Guid meshGuid = MakeGuid(9);
    ASSERT_TRUE(OpenParamsOnElement(view, TagKind::Road, element, meshGuid, false));
    // The mesh GUID handed back is the terrain reference from the object's tag.
    EXPECT_EQ(meshGuid, terrain);

    Int16 value = 0;
    // The object has parameters and the open succeeded, yet the view is empty afterwards. Code
    // that needs values from the view cannot rely on this call to leave them there.
    EXPECT_FALSE(view.AccessShort(value, 34, 0));
    EXPECT_EQ(view.paramList.status, TQ_ParamEmptyList);

    // No tag of that kind: false with the null GUID.
    const API_Element untagged = Place(SharedParams());
    EXPECT_FALSE(OpenParamsOnElement(view, TagKind::Road, untagged, meshGuid, false));
    EXPECT_TRUE(IsNullGuid(meshGuid));
    // Set again because the call before has already left it null, which would hide a missing
    // reset.
    meshGuid = MakeGuid(9);
    host.Failures().FailNthCall("HostGetElementMemo", 1, APIERR_GENERAL);
    // The tag itself is intact here. A memo that cannot be fetched is enough to give false and the
    // null GUID.
    EXPECT_FALSE(OpenParamsOnElement(view, TagKind::Road, element, meshGuid, false));
    EXPECT_TRUE(IsNullGuid(meshGuid));
    ExpectNoLeaks();
}

TEST_F(PlacedObjectParamsTest, OperatorIdsComeFromTheTag)
{
    const API_Element road = PlaceTagged(TagKind::Road, 1);
    BaseIDLP view(6);
    API_Guid result{}, cut{}, fill{};
    TQ_String op;
    ASSERT_TRUE(ReadOperatorIds(view, road, &result, &cut, &fill, &op, TagKind::Road, false));
    EXPECT_EQ(result, MakeGuid(1));
    EXPECT_EQ(cut, MakeGuid(2));
    EXPECT_EQ(fill, MakeGuid(3));
    EXPECT_EQ(op.Compare(TQ_String("SCAVO")), 0);

    // The curb keeps its partner where the others keep their result.
    const API_Element curb = PlaceTagged(TagKind::Curb, 5);
    // The second GUID starts as 99 and must come back null, although the curb's tag does hold a
    // cut, MakeGuid(6).
    API_Guid first{}, second = MakeGuid(99);
    ASSERT_TRUE(ReadObjectIdPair(view, curb, &first, &second, TagKind::Curb, false));
    EXPECT_EQ(first, MakeGuid(5));
    EXPECT_TRUE(IsNullGuid(second));

    // Without the operator parameter the call fails before the tag is read.
    const API_Element bare = PlaceTagged(TagKind::Road, 1, ParamRecords().Number("other", 1));
    result = MakeGuid(50);
    // Outputs that are not wanted may be passed as null. The result is reset to null even though
    // this object's tag holds MakeGuid(1), so callers cannot count on keeping an old value after a
    // failure.
    EXPECT_FALSE(ReadOperatorIds(view, bare, &result, nullptr, nullptr, &op, TagKind::Road, false));
    EXPECT_TRUE(IsNullGuid(result));
    ExpectNoLeaks();
}

TEST_F(PlacedObjectParamsTest, CuttingAnObjectLooseClearsItsIdsAndLinks)
{
    {
        const API_Element road = PlaceTagged(TagKind::Road, 1);
        BaseIDLP view(6);

        // Only the terrain link is cut, in both places it is kept: the parameter becomes -1 and
        // the tag's reference the null GUID. The result id stays 11 and the cut reference stays
        // MakeGuid(2).
        ASSERT_TRUE(WriteTerrainIdParam(view, TagKind::Road, road));
        EXPECT_EQ(ParamNumber(road, "IDterrain"), -1.0);
        EXPECT_EQ(ParamNumber(road, "IDresult"), 11.0);
        ElementTag tag;
        ASSERT_TRUE(tag.ReadFields(TagKind::Road, road, false));
        EXPECT_EQ(tag.terrainRef.Compare(GuidToTQString(APINULLGuid)), 0);
        EXPECT_EQ(GuidFromTQString(tag.cutRef), MakeGuid(2));

        ASSERT_TRUE(WriteElementIdParams(view, road, TagKind::Road));
        for (const char* name : {"IDresult", "IDcut", "IDfill", "IDterrain"})
            EXPECT_EQ(ParamNumber(road, name), -1.0) << name;
        ASSERT_TRUE(tag.ReadFields(TagKind::Road, road, false));
        // A cleared reference is the null GUID written out as text, not an empty string, so
        // compare it in that form.
        const TQ_String nullText = GuidToTQString(APINULLGuid);
        for (const TQ_String* text : {&tag.resultRef, &tag.cutRef, &tag.fillRef, &tag.terrainRef})
            EXPECT_EQ(text->Compare(nullText), 0);

        // A part without the ids keeps its tag.
        const API_Element bare =
            PlaceTagged(TagKind::Road, 1, ParamRecords().Number("IDresult", 1, APIParT_Integer));
        // IDresult is there but the other three ids are not, and that is enough to fail the call
        // with the tag untouched.
        EXPECT_FALSE(WriteElementIdParams(view, bare, TagKind::Road));
        ASSERT_TRUE(tag.ReadFields(TagKind::Road, bare, false));
        EXPECT_EQ(GuidFromTQString(tag.resultRef), MakeGuid(1));
    }
    // The block above has ended, so its view, tag and strings are destroyed before this check
    // runs.
    ExpectNoLeaks();
}

TEST_F(PlacedObjectParamsTest, LibPartDefaultsAreHandedToTheCaller)
{
    ASSERT_TRUE(host.Files().PutFile(GS::UniString("C:\\Lib\\LV_SAMPLE.gsm"),
                                     "libpart \"LV_SAMPLE\" object\n"
                                     "param A length 2.5\n"
                                     "param B length 4\n"
                                     "param ZZYZX length 1\n"
                                     "param livello real[1,2] 1 2\n"
                                     "end\n"));
    host.Libs().SetLoaded({"C:\\Lib"});
    API_LibPart record;
    ASSERT_EQ(SearchLibPartRecord(TQ_String("LV_SAMPLE"), APILib_ObjectID, &record), NoError);
    // The search hands the location over to the caller, who has to delete it. Only the index is
    // needed from here on.
    delete record.location;
    Int32 index = record.index;

    API_AddParType** params = nullptr;
    double a = 0.0, b = 0.0;
    Int32 count = 0;
    ASSERT_TRUE(GetLibPartParams(index, &params, &a, &b, &count));
    EXPECT_EQ(a, 2.5);
    EXPECT_EQ(b, 4.0);
    // A and B are returned on their own and also count as records, so the four param lines give 4
    // and livello is the last, at position 3.
    EXPECT_EQ(count, 4);
    ASSERT_EQ(ParamRecordCount(params), 4);
    EXPECT_STREQ(ParamRecord(params, 3).name, "livello");
    // After a successful call the handle belongs to the caller, who must dispose of it.
    HostDisposeLibPartParams(&params);

    // Only what is asked for, and nothing left behind either way.
    EXPECT_TRUE(GetLibPartParams(index, nullptr, nullptr, nullptr, &count));
    host.Log().Clear();
    host.Failures().FailNthCall("HostUtility GPAR", 1, APIERR_GENERAL);
    // A bogus pointer that is not null, so the check below proves the call resets it on failure.
    // It must not be followed or disposed of.
    params = reinterpret_cast<API_AddParType**>(&a);
    EXPECT_FALSE(GetLibPartParams(index, &params, nullptr, nullptr, nullptr));
    EXPECT_EQ(params, nullptr);
    // The CPAR request still goes out after GPAR has failed.
    EXPECT_TRUE(Logged("HostUtility CPAR"));
    Int32 unknown = 999;
    EXPECT_FALSE(GetLibPartParams(unknown, &params, &a, nullptr, nullptr));
    ExpectNoLeaks();
}

TEST_F(PlacedObjectParamsTest, FontChecksUseTheTextToolsCharacterSet)
{
    host.Elements().AddFont("Arial", 0);
    host.Elements().AddFont("Arial", 238);
    const Int32 courier = host.Elements().AddFont("Courier New", 238);
    API_Element text;
    std::memset(&text, 0, sizeof text);
    text.header.type = API_TextID;
    text.text.fontIndex = courier;
    text.text.charCode = 238;
    host.Elements().SetElementDefaults(text);
    ASSERT_TRUE(BuildFontList());

    // Case is ignored but the whole name has to match, so "Courier" alone is not found.
    EXPECT_TRUE(FontListHasFont(TQ_String("courier NEW")));
    EXPECT_FALSE(FontListHasFont(TQ_String("Courier")));
    // Of the two Arial fonts the list keeps one; the other character set's
    // name does not match.
    const bool arial = FontListHasFont(TQ_String("arial"));
    // Which of the two Arial records survives is not fixed, so the expected answer comes from the
    // record itself. It is entry 0 because Arial sorts before Courier New.
    EXPECT_EQ(arial, (*gFontList)[0].charCode == 238);

    API_FontType font{};
    ASSERT_TRUE(GetDefaultTextFont(&font));
    EXPECT_STREQ(font.head.name, "Courier New");
    EXPECT_EQ(font.head.index, courier);
    // Null is accepted when the caller only wants to know whether the font can be read.
    EXPECT_TRUE(GetDefaultTextFont(nullptr));
    TQ_String name;
    GetDefaultFontName(name);
    EXPECT_EQ(name.ToUniString().ToUtf8(), "Courier New");
    host.Failures().FailNthCall("HostGetAttribute", 1, APIERR_GENERAL);
    EXPECT_FALSE(GetDefaultTextFont(&font));
    host.Failures().FailNthCall("HostGetAttribute", 1, APIERR_GENERAL);
    // The name still holds "Courier New" from the call above, so the empty text shows that a
    // failure clears it.
    GetDefaultFontName(name);
    EXPECT_EQ(name.ToUniString().ToUtf8(), "");

    gFontList->Clear();
    // The host still has the font; the check goes by gFontList alone, so the list has to be built
    // first.
    EXPECT_FALSE(FontListHasFont(TQ_String("Courier New")));
}

TEST_F(PlacedObjectParamsTest, StoriesAndGeometryHelpers)
{
    // The levels run upwards from story -1, so -1 is at -3.0, 0 at 0.0 and 1 at 3.5, and story 2
    // does not exist.
    host.Elements().SetStories(-1, {-3.0, 0.0, 3.5});
    EXPECT_EQ(GetStoryLevel(1), 3.5);
    EXPECT_EQ(GetStoryLevel(-1), -3.0);
    EXPECT_EQ(GetStoryLevel(2), kNoStoryLevel);
    // The marker is a finite number slightly below the largest double, so neither DBL_MAX nor a
    // test for infinity matches it. Compare with the constant before using a level in arithmetic.
    EXPECT_EQ(kNoStoryLevel, 1.79769313486231e308);
    host.Failures().FailNthCall("HostEnvironment GSTO", 1, APIERR_GENERAL);
    EXPECT_EQ(GetStoryLevel(0), kNoStoryLevel);
    // The armed failure was used up by the call above, so this request gets a real answer.
    EXPECT_TRUE(StoryExists(0));
    EXPECT_FALSE(StoryExists(5));
    ExpectNoLeaks();

    double x = 2.0, y = 1.0;
    const double cx = 1.0, cy = 1.0, angle = std::numbers::pi / 2;
    // The point is changed in place. Its offset from the centre, (1, 0), turns a quarter
    // counterclockwise into (0, 1), which gives (1, 2).
    RotatePoint(x, y, cx, cy, angle);
    EXPECT_NEAR(x, 1.0, 1e-12);
    EXPECT_NEAR(y, 2.0, 1e-12);

    host.Log().Clear();
    // The first flag decides whether anything happens; with it false the others have no effect.
    SwitchTo3DAndRebuild(false, true, 1);
    EXPECT_TRUE(host.Log().Lines().empty());
    SwitchTo3DAndRebuild(true, true, 1);
    EXPECT_EQ(host.Elements().CurrentDatabase(), APIWind_3DModel);
    EXPECT_TRUE(Logged("HostAutomate RBLD"));
}

class PlacedObjectTransformTest : public HostTest {};

// The order matters when both apply. Mirroring takes (3, 1) to (-3, 1), the quarter turn to (-1,
// -3), and the move by (10, 20) to (9, 17). Turning first would give (-1, 3), then (1, 3), and end
// at (11, 23).
TEST_F(PlacedObjectTransformTest, MirrorThenTurnThenMove)
{
    struct Case {
        const char* what;
        bool mirrored;
        double angle;
        double x, y;  // where (3, 1) lands
    };
    const Case cases[] = {
        {"placed only", false, 0.0, 13, 21},
        {"mirrored", true, 0.0, 7, 21},
        {"turned a quarter", false, 1.5707963267948966, 9, 23},
        {"mirrored and turned", true, 1.5707963267948966, 9, 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        API_Element object;
        std::memset(&object, 0, sizeof object);
        object.object.position = {10, 20};
        object.object.mirrored = c.mirrored;
        object.object.angle = c.angle;
        TQ_List<TQ_Coord3DLong> points;
        ASSERT_TRUE(points.Resize(1, false));
        points[0] = {3, 1, 4.5, 2};
        TransformPointsToPlacement(object, points);
        EXPECT_NEAR(points[0].x, c.x, 1e-12);
        EXPECT_NEAR(points[0].y, c.y, 1e-12);
        // Height and tag pass through unchanged, so they are compared exactly, while x and y carry
        // rounding from the sine and cosine.
        EXPECT_EQ(points[0].z, 4.5);
        EXPECT_EQ(points[0].tag, 2);
    }
}

TEST_F(PlacedObjectTransformTest, AnUnknownStoryWritesNoMeshLevel)
{
    // Nothing is written, so the view needs no parameters.
    WallLP view;
    EXPECT_FALSE(SetOriginalMeshLevel(view, 2.0, 77, 1));
}

}  // namespace

}  // namespace LV_TEST_UNIT
