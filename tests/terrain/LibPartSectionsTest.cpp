/*
 * Reads and writes the sections of one library part in the simulated host. Each test finds the
 * part by name in a freshly loaded folder and then works through its index. The parameter section
 * travels as a handle of records that can be changed and written back, the script section as text
 * or as plain bytes. Failures injected into single host calls show which of them a read can
 * survive.
 */
#include "terrain/LibPartSections.h"

#include <cstring>
#include <string>

#include "APIAddon.h"
#include "FileSystem.h"
#include "HostFixture.h"
#include "SimLibraries.h"
#include "SimParams.h"
#include "foundation/LibPartLookup.h"

namespace {

constexpr GSErrCode kRefused = GSErrCode(0x81060042);
constexpr UInt32 kScript = HostRequestCode("2DSC");

class LibPartSectionsTest : public HostTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(
            host.Files().PutFile(GS::UniString("C:\\Lib\\Part.gsm"),
                                 "libpart \"Part\" object\nparam A length 2.5\nparam B length 1.5\n"
                                 "param n integer 3\nparam grid real[1,2] 4 5\nend\n"));
        host.Libs().SetLoaded({"C:\\Lib"});
        index = Find("Part", APILib_ObjectID);
    }

    void TearDown() override { ExpectNoLeaks(); }

    Int32 Find(const char* name, Int32 type)
    {
        API_LibPart record;
        EXPECT_EQ(SearchLibPartRecord(TQ_String(name), type, &record), NoError) << name;
        // The search leaves its caller a location object to free; only the index is kept, and
        // TearDown counts leaks.
        delete record.location;
        return record.index;
    }

    Int32 index = -1;
};

TEST_F(LibPartSectionsTest, TheParameterSectionIsThePartsListWithItsSizes)
{
    TQ_LibPartSection section;
    Int32 error = 99;
    ASSERT_TRUE(GetLibPartSection(index, API_SectParamDef, section, &error));
    EXPECT_EQ(error, 0);
    EXPECT_EQ(section.header.sectType, API_SectParamDef);
    EXPECT_EQ(section.a, 2.5);
    EXPECT_EQ(section.b, 1.5);
    // All four declared parameters have a record, A and B too, although their values also come
    // back as section.a and section.b.
    ASSERT_EQ(BMGetHandleSize(section.data), GSSize(4 * sizeof(API_AddParType)));
    auto* params = reinterpret_cast<API_AddParType*>(*section.data);
    EXPECT_STREQ(params[2].name, "n");

    // Written back with a new value, it becomes the part's default.
    params[2].value.real = 7;
    ASSERT_TRUE(UpdateLibPartSection(index, section));
    const std::vector<sim::PartParam>* stored = host.Params().PartParams("Part");
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->at(2).number, 7);
    // Only n was changed, so the array values must come through the write untouched.
    EXPECT_EQ(stored->at(3).numbers, (std::vector<double>{4, 5}));
}

TEST_F(LibPartSectionsTest, OtherSectionsGoAsTextOrBytes)
{
    TQ_LibPartSection script;
    script.header.sectType = kScript;
    script.text = TQ_String("LINE2 0, 0, 1, 1\r\n");
    ASSERT_TRUE(UpdateLibPartSection(index, script));

    TQ_LibPartSection read;
    ASSERT_TRUE(GetLibPartSection(index, kScript, read));
    EXPECT_EQ(read.text.ToUniString().ToUtf8(), "LINE2 0, 0, 1, 1\r\n");

    // The host cannot give it with its text: the bytes alone do.
    host.Failures().FailNthCall("HostGetLibPartSection", 1, kRefused);
    // The first host call fails, yet the read succeeds through a second one. The section still
    // holds the text of the read before, which must be cleared.
    ASSERT_TRUE(GetLibPartSection(index, kScript, read));
    EXPECT_TRUE(read.text.IsNull());

    // With neither text nor data there is nothing to write, and the update answers false.
    TQ_LibPartSection empty;
    empty.header.sectType = kScript;
    EXPECT_FALSE(UpdateLibPartSection(index, empty));
}

TEST_F(LibPartSectionsTest, MissingOrUnreadableSectionsAreNotFound)
{
    TQ_LibPartSection section;
    Int32 error = 0;
    EXPECT_FALSE(GetLibPartSection(index, API_SectPreview, section, &error));
    EXPECT_EQ(error, TQ_SectionNotFound);
    EXPECT_EQ(section.data, nullptr);

    // Each injected failure hits the first call of its kind, so the reads break off at different
    // steps.
    host.Failures().FailNthCall("HostGetLibPartSectionList", 1, kRefused);
    EXPECT_FALSE(GetLibPartSection(index, API_SectParamDef, section, &error));
    host.Failures().FailNthCall("HostUtility GPAR", 1, kRefused);
    EXPECT_FALSE(GetLibPartSection(index, API_SectParamDef, section, &error));
    EXPECT_FALSE(GetLibPartSection(12345, API_SectParamDef, section, &error));

    // The module's built-in pictures cannot be written.
    ASSERT_EQ(HostRegisterBuiltInLibrary(0), NoError);
    const Int32 picture = Find("Pal_Road", APILib_PictureID);
    ASSERT_TRUE(GetLibPartSection(picture, API_SectPreview, section));
    // Twelve characters and the closing zero make 13; the explicit length keeps that zero in the
    // comparison.
    EXPECT_EQ(std::string(*section.data, 13), std::string("Pal_Road.jpg\0", 13));
    EXPECT_FALSE(UpdateLibPartSection(picture, section));
}

}  // namespace
