#include "terrain/TerrainResultObject.h"

#include <filesystem>
#include <memory>
#include <string>

#include "APIAddon.h"
#include "FileSystem.h"
#include "SimLibraries.h"
#include "HostFixture.h"
#include "foundation/LibPartLookup.h"
#include "foundation/LibPartSections.h"

namespace {

constexpr UInt32 kScript2D = HostRequestCode("2DSC");
constexpr UInt32 kScript3D = HostRequestCode("3DSC");
const char kGuid[] = "6F9619FF-8B86-D011-B42D-00C04FC964FF";

std::string Utf8(const TQ_String& text)
{
    return text.ToUniString().ToUtf8();
}

class TerrainResultObjectTest : public HostTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(host.Files().PutFile(
            "C:\\Project\\Embedded\\tmpCL.gsm",
            "libpart \"tmpCL\" object\nparam A length 1\nparam B length 1\nend\n"));
        host.Libs().SetLoaded({"C:\\Project\\Embedded"});
        host.Libs().SetEmbeddedIndex(0);
        object.terrainBox = API_Box3D{1000.25, -20.5, 0, 1012.75, 10.0, 5};
    }
    void TearDown() override
    {
        holder.reset();
        ExpectNoLeaks();
    }

    Int32 Index(const char* name)
    {
        API_LibPart record;
        if (!FindLibPartByName(TQ_String(name), APILib_ObjectID, &record)) return -1;
        delete record.location;
        return record.index;
    }

    void SetScript(const char* text)
    {
        TQ_List<TQ_String> lines;
        lines.Insert(TQ_String(text), -1);
        ASSERT_TRUE(UpdateLibPartTextSection(Index("tmpCL"), kScript3D, lines));
    }

    std::string Script(Int32 index, UInt32 type)
    {
        TQ_LibPartSection section;
        return GetLibPartSection(index, type, section) ? Utf8(section.text) : "<none>";
    }

    std::unique_ptr<BaseCls> holder = std::make_unique<BaseCls>();
    BaseCls& object = *holder;
};

TEST_F(TerrainResultObjectTest, ThePartNameComesFromTheMeshReference)
{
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
    EXPECT_EQ(Utf8(ScriptNumberText(12.5)), "12.5");
    EXPECT_EQ(Utf8(ScriptNumberText(-6543210.123456789)), "-6543210.123456789");
    EXPECT_EQ(Utf8(ScriptNumberText(-0.0)), "0");
    EXPECT_EQ(Utf8(ScriptNumberText(1e20)), "100000000000000000000");
}

TEST_F(TerrainResultObjectTest, TheScriptsAreRewrittenAndTheFinalPartCreated)
{
    object.terrainTag.meshRef = TQ_String((std::string(kGuid) + "_007").c_str());
    SetScript(
        "! saved by the host: tmpCL.gsm\r\n"
        "MULX 1\r\nmulx 2\nMULY 1\rADDX 3\r\nADDY 4\r\n"
        "ADDZ 5\r\naddz 6\r\nAddZ 7\r\n"
        "BINARY 3, 1\r\nDEL 3\r\ntmpCL.gsm\r\n");
    TQ_String name;
    MakeGeneratedPartName(object, name);
    ASSERT_TRUE(WriteObject2DScript(object));
    ASSERT_TRUE(RewriteObject3DScript(object, name));
    const std::string final = Utf8(name);
    EXPECT_EQ(Script(Index("tmpCL"), kScript2D), "PROJECT2 3, 270, 2\r\n");
    EXPECT_EQ(Script(Index("tmpCL"), kScript3D),
              "! saved by the host: " + final +
                  ".gsm\r\n"
                  "MULX A/12.5\r\nmulx 2\r\nMULY B/30.5\r\nADDX -1000.25\r\nADDY 20.5\r\n"
                  "BINARY 0,1\r\nDEL 3\r\ntmpCL.gsm\r\n");

    ASSERT_TRUE(CreateGeneratedPart(object, name));
    const Int32 created = Index(final.c_str());
    ASSERT_GT(created, 0);
    std::string bytes;
    EXPECT_TRUE(
        host.Files().FileBytes(("C:\\Project\\Embedded\\" + final + ".gsm").c_str(), &bytes));
    EXPECT_EQ(Script(created, kScript3D), Script(Index("tmpCL"), kScript3D));
    API_LibPartParams params{};
    ASSERT_EQ(HostGetLibPartParams(created, &params), NoError);
    EXPECT_EQ(params.a, 12.5);
    EXPECT_EQ(params.b, 30.5);
    HostDisposeLibPartParams(&params.params);
}

TEST_F(TerrainResultObjectTest, ALongYOriginIsWrittenWhole)
{
    object.terrainBox = API_Box3D{-123456.78901234, 6543210.52123456, 0, 0, 6543299.0, 0};
    SetScript("ADDX 0\r\nADDY 0\r\n");
    ASSERT_TRUE(RewriteObject3DScript(object, TQ_String("CLx")));
    EXPECT_EQ(Script(Index("tmpCL"), kScript3D),
              "ADDX 123456.78901234\r\nADDY -6543210.52123456\r\n");
}

TEST_F(TerrainResultObjectTest, WithoutTheTemporaryPartNothingIsWritten)
{
    host.Libs().SetLoaded({});
    EXPECT_FALSE(WriteObject2DScript(object));
    EXPECT_FALSE(RewriteObject3DScript(object, TQ_String("CLx")));
    EXPECT_FALSE(CreateGeneratedPart(object, TQ_String("CLx")));
}

}  // namespace
