// The simulated host's libraries: library folders of the sandbox, parts found
// by name and type, and the requests that read, add and replace the list.

#include "SimLibraries.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "APIParams.h"
#include "FileSystem.h"
#include "HostSim.h"

namespace LV_TEST_UNIT {

namespace {

using Folders = std::vector<std::string>;

// gtest builds a new fixture object for each test, so each test starts with a host of its own. The
// helpers call the Libraries object directly through libs() and not through the global host
// functions.
class SimLibrariesTest : public ::testing::Test {
protected:
    // A failed ASSERT_TRUE leaves only this helper; the calling test runs on.
    void MakePart(const char* path) { ASSERT_TRUE(host.Files().PutFile(path, "part")); }

    // Overwrites the whole record before searching, so a location still held from an earlier
    // search must be given to Release first, or its pointer is lost.
    GSErrCode Search(const char16_t* name, Int32 type, API_LibPart* part)
    {
        std::memset(static_cast<void*>(part), 0, sizeof *part);
        part->typeId = type;
        // Copies the units without a terminator. The zero after the name comes from the memset, so
        // the name has to be shorter than part->name.
        std::char_traits<char16_t>::copy(part->name, name,
                                         std::char_traits<char16_t>::length(name));
        return libs().SearchLibPart(part);
    }

    // Locations are host objects the caller deletes; here the host's memory
    // takes them back.
    void Release(API_LibPart* part)
    {
        // A part without a location is fine here, as after a failed search or for a missing
        // definition.
        if (part->location == nullptr) return;
        // The destructor runs by hand and before Free, because the object must still lie in live
        // memory while it is destroyed.
        part->location->~Location();
        host.Mem().Free(part->location);
        part->location = nullptr;
    }

    // Environment answers twice: its bool says whether the code is one the libraries handle, and
    // the error goes through the last argument. The helper insists on the first and returns the
    // second.
    GSErrCode Request(UInt32 code, void* par1, void* par2 = nullptr)
    {
        GSErrCode result = NoError;
        EXPECT_TRUE(libs().Environment(code, par1, par2, &result));
        return result;
    }

    sim::Libraries& libs() { return host.Libs(); }

    sim::HostSim host;
};

TEST_F(SimLibrariesTest, PartsAreFoundByStemAndTypeInLoadOrderWithStableIndexes)
{
    MakePart("C:\\L1\\Road.GSM");
    MakePart("C:\\L2\\Road.gsm");
    MakePart("C:\\L2\\Prefs.gsm");
    MakePart("C:\\L2\\Notes.txt");
    // One folder is given with a trailing backslash and one without; parts are found in both.
    libs().SetLoaded({"C:\\L1\\", "C:\\L2"});

    API_LibPart part;
    // Type 0 leaves the type open, and the search fills in the type it found. Both folders hold a
    // Road, and the one in the folder loaded first wins.
    ASSERT_EQ(Search(u"Road", 0, &part), NoError);
    ASSERT_NE(part.location, nullptr);
    EXPECT_EQ(part.location->HostPath().ToUtf8(), "C:\\L1\\Road.GSM");
    EXPECT_EQ(part.typeId, APILib_ObjectID);
    // Kept to show that a search for another part in between does not change the index.
    const Int32 road = part.index;
    Release(&part);

    ASSERT_EQ(Search(u"Prefs", APILib_ObjectID, &part), NoError);
    EXPECT_NE(part.index, road);
    Release(&part);
    ASSERT_EQ(Search(u"Road", APILib_ObjectID, &part), NoError);
    EXPECT_EQ(part.index, road);
    Release(&part);

    // Notes.txt is no part, "Road.gsm" is a file name and not a stem, and "road" differs in case.
    // Case matters in the name, though not in the extension, as Road.GSM was found.
    for (const char16_t* name : {u"Notes", u"Road.gsm", u"road"})
        EXPECT_EQ(Search(name, APILib_ObjectID, &part), APIERR_NOLIBPART);
    EXPECT_EQ(Search(u"Road", APILib_PictureID, &part), APIERR_NOLIBPART);
    // An empty name, with no id given either, is a bad parameter and not just a part that was not
    // found.
    EXPECT_EQ(Search(u"", 0, &part), APIERR_BADPARS);
    EXPECT_EQ(part.location, nullptr);
    // Holds only because each successful search above was followed by Release; the failed ones
    // left nothing behind.
    EXPECT_EQ(host.Mem().LiveBlocks(), 0u);
}

TEST_F(SimLibrariesTest, TheLibraryListIsReadAddedToAndReplaced)
{
    MakePart("C:\\L1\\a.gsm");
    MakePart("C:\\L2\\b.gsm");
    libs().SetLoaded({"C:\\L1"});

    IO::Location missing(GS::UniString("C:\\Nowhere"));
    EXPECT_EQ(Request(APIEnv_AddLibrariesID, &missing), IOERR_NOT_FOUND);
    IO::Location outside(GS::UniString("/etc"));
    EXPECT_EQ(Request(APIEnv_AddLibrariesID, &outside), IOERR_BAD_LOCATION);
    IO::Location second(GS::UniString("C:\\L2\\"));
    EXPECT_EQ(Request(APIEnv_AddLibrariesID, &second), NoError);
    IO::Location again(GS::UniString("C:\\L2"));
    EXPECT_EQ(Request(APIEnv_AddLibrariesID, &again), NoError);
    // The trailing backslash is dropped before folders are compared, so adding L2 a second time
    // succeeds without a second entry. The two refused folders left no trace.
    EXPECT_EQ(libs().Loaded(), (Folders{"C:\\L1", "C:\\L2"}));

    GS::Array<API_LibraryInfo> list;
    // Starts at a value the request does not give, so the -1 checked below must have been written
    // by it.
    Int32 embedded = 5;
    ASSERT_EQ(Request(APIEnv_GetLibrariesID, &list, &embedded), NoError);
    ASSERT_EQ(list.GetSize(), 2u);
    EXPECT_EQ(list[1].location.HostPath().ToUtf8(), "C:\\L2");
    // The name is the last folder of the path.
    EXPECT_EQ(list[1].name.ToUtf8(), "L2");
    EXPECT_EQ(embedded, -1);

    GS::Array<API_LibraryInfo> replaced;
    replaced.Push({IO::Location(GS::UniString("C:\\L2")), GS::UniString()});
    // The first entry is valid and the second has an empty location. The request must refuse both
    // together: if it stored entries as it went, the list would already have lost L1.
    replaced.Push({IO::Location(), GS::UniString()});
    EXPECT_EQ(Request(APIEnv_SetLibrariesID, &replaced), APIERR_BADPARS);
    EXPECT_EQ(libs().Loaded(), (Folders{"C:\\L1", "C:\\L2"}));
    GS::Array<API_LibraryInfo> one;
    one.Push({IO::Location(GS::UniString("C:\\L2")), GS::UniString()});
    EXPECT_EQ(Request(APIEnv_SetLibrariesID, &one), NoError);
    EXPECT_EQ(libs().Loaded(), Folders{"C:\\L2"});

    // The count starts when the failure is planted: the same request succeeded above, and the next
    // one fails.
    host.Failures().FailNthCall("HostEnvironment GLIB", 1, APIERR_GENERAL);
    EXPECT_EQ(Request(APIEnv_GetLibrariesID, &list), APIERR_GENERAL);
    GSErrCode unused = NoError;
    // Called without the helper, since here the expected answer is that the code does not belong
    // to the libraries.
    EXPECT_FALSE(libs().Environment(APIEnv_GetStories, nullptr, nullptr, &unused));
}

TEST_F(SimLibrariesTest, APartIsFoundByNameAsAScanOfTheIndexesFindsIt)
{
    // L2's file is made first, but the loading order below puts L1 first.
    MakePart("C:\\L2\\Road.gsm");
    MakePart("C:\\L1\\Road.gsm");
    MakePart("C:\\L1\\Wall.gsm");
    libs().MarkMissing("Gone");
    libs().SetLoaded({"C:\\L1", "C:\\L2"});
    API_LibPart gone;
    ASSERT_EQ(Search(u"Gone", APILib_ObjectID, &gone), NoError);
    ASSERT_TRUE(gone.missingDefinition);
    Int32 count = 0;
    ASSERT_EQ(libs().PartCount(&count), NoError);
    // Two Roads, one Wall and the missing Gone: a part hidden behind another of its name keeps an
    // index, and so does a missing one.
    ASSERT_EQ(count, 4);
    // The first index whose part has the name and is there.
    auto scan = [&](const std::string& name) {
        // Indexes start at 1, which leaves 0 free to mean that no part was found.
        for (Int32 index = 1; index <= count; ++index) {
            sim::Libraries::PartRef part;
            if (libs().PartOfIndex(index, &part) && !part.missing && part.name == name)
                return index;
        }
        return Int32(0);
    };
    // A name held twice, one held once, a missing part, a wrong case and an empty name.
    for (const char* name : {"Road", "Wall", "Gone", "road", ""}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(libs().IndexOfPartNamed(name), scan(name));
    }
    // Fixed answers as well, because two lookups that both gave 0 for everything would agree in
    // the loop above. Search does find Gone, with its flag set, but the lookup by name passes over
    // it.
    EXPECT_NE(libs().IndexOfPartNamed("Road"), 0);
    EXPECT_EQ(libs().IndexOfPartNamed("Gone"), 0);
}

TEST_F(SimLibrariesTest, AMissingDefinitionIsFoundWithoutALocation)
{
    // No folder is loaded, so the mark alone makes the part known to the search.
    libs().MarkMissing("Old");
    API_LibPart part;
    ASSERT_EQ(Search(u"Old", APILib_ObjectID, &part), NoError);
    EXPECT_TRUE(part.missingDefinition);
    EXPECT_GE(part.index, 1);
    EXPECT_EQ(part.location, nullptr);

    host.Failures().FailNthCall("HostSearchLibPart", 1, APIERR_GENERAL);
    EXPECT_EQ(Search(u"Old", APILib_ObjectID, &part), APIERR_GENERAL);
}

TEST_F(SimLibrariesTest, PartsCarryUniqueIdsAndAreFoundByThem)
{
    const char kOwn[] =
        "{AAAAAAAA-0000-0000-0000-000000000000}-{00000000-0000-0000-0000-000000000001}";
    const char kParent[] = "{BBBBBBBB-0000-0000-0000-000000000000}-{0}";
    MakePart("C:\\L1\\Tree.gsm");
    libs().SetLoaded({"C:\\L1"});
    libs().SetUniqueIds("Tree", kOwn, kParent);

    API_LibPart part;
    ASSERT_EQ(Search(u"Tree", 0, &part), NoError);
    EXPECT_STREQ(part.ownId, kOwn);
    EXPECT_STREQ(part.parentId, kParent);
    const Int32 index = part.index;
    Release(&part);

    // With the name left empty, the own id is the only key of this search.
    std::memset(static_cast<void*>(&part), 0, sizeof part);
    std::strcpy(part.ownId, kOwn);
    ASSERT_EQ(libs().SearchLibPart(&part), NoError);
    EXPECT_EQ(part.index, index);
    EXPECT_STREQ(part.parentId, kParent);
    Release(&part);
    std::memset(static_cast<void*>(&part), 0, sizeof part);
    // The parent's id is recorded in Tree, but a search compares own ids only, so it finds
    // nothing.
    std::strcpy(part.ownId, kParent);
    EXPECT_EQ(libs().SearchLibPart(&part), APIERR_NOLIBPART);

    // The main GUID names the part; the second one its revision.
    const struct {
        const char* other;
        GSErrCode answer;
    } cases[] = {{kOwn, NoError},
                 {"{aaaaaaaa-0000-0000-0000-000000000000}-{00000000-0000-0000-0000-000000000007}",
                  APIERR_SAMEMAINID},
                 {kParent, APIERR_GENERAL}};
    // The second case differs from kOwn in letter case and in the revision, 7 instead of 1. Case
    // is ignored, so the main GUIDs match and the answer is APIERR_SAMEMAINID; kParent has another
    // main GUID and gets the general error.
    for (const auto& c : cases) {
        GSErrCode result = NoError;
        EXPECT_TRUE(libs().Utility(APIAny_CompareLibPartUnIdsID, const_cast<char*>(kOwn),
                                   const_cast<char*>(c.other), &result));
        EXPECT_EQ(result, c.answer) << c.other;
    }
}

}  // namespace

}  // namespace LV_TEST_UNIT
