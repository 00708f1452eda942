/*
 * Checks how the sections of a library part are read, written back, loaded as a list and turned
 * into new part files, all against a simulated host. The tests share one small part with four
 * parameters, whose index is looked up before each test. A section carries its type in the header
 * and its content either as a data handle or as text; the parameter section also carries the sizes
 * a and b. The usual path is to load the list from a source part and hand it to the creation of a
 * new one, after which the result is read back from the host. Host calls are made to fail one at a
 * time to see what the functions leave behind.
 */
#include "foundation/LibPartSections.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "APIAddon.h"
#include "FileSystem.h"
#include "HostFixture.h"
#include "SimLibraries.h"
#include "SimParams.h"
#include "SimSections.h"
#include "foundation/LibPartLookup.h"

namespace LV_TEST_UNIT {

namespace {

// Stands for a host call that fails; the tests only look at how the functions answer, not at this
// value coming back.
constexpr GSErrCode kRefused = GSErrCode(0x81060042);
constexpr UInt32 kScript = HostRequestCode("2DSC");

// Part has the parameters A, B, n and grid in this order, so they are entries 0 to 3 of the
// parameter section. The tests rely on these positions and on the sizes 2.5 and 1.5.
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

    // Runs after the test body has returned, when its local sections are already destroyed, so a
    // handle still alive at this point was not released by its owner.
    void TearDown() override { ExpectNoLeaks(); }

    // Unlike a plain lookup, a part that is not found counts as a test failure here. The location
    // that comes with the record is deleted, since only the index is used.
    Int32 Find(const char* name, Int32 type)
    {
        API_LibPart record;
        EXPECT_EQ(SearchLibPartRecord(TQ_String(name), type, &record), NoError) << name;
        delete record.location;
        return record.index;
    }

    Int32 index = -1;
};

TEST_F(LibPartSectionsTest, TheParameterSectionIsThePartsListWithItsSizes)
{
    TQ_LibPartSection section;
    // Starts at a value other than 0, so the check below proves that success writes the error too.
    Int32 error = 99;
    ASSERT_TRUE(GetLibPartSection(index, API_SectParamDef, section, &error));
    EXPECT_EQ(error, 0);
    EXPECT_EQ(section.header.sectType, API_SectParamDef);
    EXPECT_EQ(section.a, 2.5);
    EXPECT_EQ(section.b, 1.5);
    // One record for each of the four parameters; the array values of grid do not lie in this
    // handle but in one of their own.
    ASSERT_EQ(BMGetHandleSize(section.data), GSSize(4 * sizeof(API_AddParType)));
    auto* params = reinterpret_cast<API_AddParType*>(*section.data);
    EXPECT_STREQ(params[2].name, "n");

    // Written back with a new value, it becomes the part's default.
    params[2].value.real = 7;
    // The change was made directly in the section's handle, so the update has to take the
    // parameters from there.
    ASSERT_TRUE(UpdateLibPartSection(index, section));
    const std::vector<sim::PartParam>* stored = host.Params().PartParams("Part");
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->at(2).number, 7);
    // Entry 3 was not touched, and its array must survive the way out and back: 4 and 5 in one
    // row.
    EXPECT_EQ(stored->at(3).numbers, (std::vector<double>{4, 5}));
}

TEST_F(LibPartSectionsTest, OtherSectionsGoAsTextOrBytes)
{
    TQ_LibPartSection script;
    script.header.sectType = kScript;
    // Only the text is set and the data handle stays empty; text alone is enough for an update.
    script.text = TQ_String("LINE2 0, 0, 1, 1\r\n");
    ASSERT_TRUE(UpdateLibPartSection(index, script));

    TQ_LibPartSection read;
    ASSERT_TRUE(GetLibPartSection(index, kScript, read));
    EXPECT_EQ(read.text.ToUniString().ToUtf8(), "LINE2 0, 0, 1, 1\r\n");

    // The host cannot give it with its text: the bytes alone do.
    host.Failures().FailNthCall("HostGetLibPartSection", 1, kRefused);
    ASSERT_TRUE(GetLibPartSection(index, kScript, read));
    // The same object still held the script from the read before, so a null text also shows that
    // old content is cleared.
    EXPECT_TRUE(read.text.IsNull());

    TQ_LibPartSection empty;
    empty.header.sectType = kScript;
    // With neither text nor data there is nothing to write, and the update is refused.
    EXPECT_FALSE(UpdateLibPartSection(index, empty));
}

TEST_F(LibPartSectionsTest, MissingOrUnreadableSectionsAreNotFound)
{
    TQ_LibPartSection section;
    Int32 error = 0;
    EXPECT_FALSE(GetLibPartSection(index, API_SectPreview, section, &error));
    EXPECT_EQ(error, TQ_SectionNotFound);
    EXPECT_EQ(section.data, nullptr);

    // Reading the parameter section takes both the section list and the parameters from the host.
    // Each is refused in turn, and either one is enough to make the read fail.
    host.Failures().FailNthCall("HostGetLibPartSectionList", 1, kRefused);
    EXPECT_FALSE(GetLibPartSection(index, API_SectParamDef, section, &error));
    host.Failures().FailNthCall("HostUtility GPAR", 1, kRefused);
    EXPECT_FALSE(GetLibPartSection(index, API_SectParamDef, section, &error));
    EXPECT_FALSE(GetLibPartSection(12345, API_SectParamDef, section, &error));

    // The module's built-in pictures cannot be written.
    ASSERT_EQ(HostRegisterBuiltInLibrary(0), NoError);
    const Int32 picture = Find("Pal_Road", APILib_PictureID);
    ASSERT_TRUE(GetLibPartSection(picture, API_SectPreview, section));
    // Both strings get an explicit length of 13, the 12 characters of the file name and its
    // closing zero; without it the comparison would stop before the zero.
    EXPECT_EQ(std::string(*section.data, 13), std::string("Pal_Road.jpg\0", 13));
    EXPECT_FALSE(UpdateLibPartSection(picture, section));
}

TEST_F(LibPartSectionsTest, AllSectionsAreLoadedAndScriptLinesJoinedAsTheyStand)
{
    TQ_List<TQ_String> lines;
    // Position -1 appends, so the lines keep the order A, B, C.
    for (const char* line : {"A", "B", "C"}) lines.Insert(TQ_String(line), -1);
    ASSERT_TRUE(UpdateLibPartTextSection(index, kScript, lines));

    TQ_List<TQ_LibPartSection> sections;
    ASSERT_TRUE(LoadLibPartSections(index, sections));
    ASSERT_EQ(sections.Count(), 2);
    EXPECT_EQ(sections[0].header.sectType, API_SectParamDef);
    EXPECT_EQ(sections[0].a, 2.5);
    EXPECT_EQ(sections[1].header.sectType, kScript);
    // Nothing is put between the lines: three lines without line ends become one run of letters. A
    // caller who wants line breaks has to put them into the lines.
    EXPECT_EQ(sections[1].text.ToUniString().ToUtf8(), "ABC");

    // A copy owns its own data, array handles included.
    TQ_List<TQ_LibPartSection> copy(sections);
    ASSERT_EQ(copy.Count(), 2);
    EXPECT_NE(copy[0].data, sections[0].data);
    // Entry 3 is grid, the one parameter of this part with an array, so it is the place where a
    // shallow copy would show as two equal handles.
    auto* params = reinterpret_cast<API_AddParType*>(*copy[0].data);
    EXPECT_NE(params[3].value.array,
              reinterpret_cast<API_AddParType*>(*sections[0].data)[3].value.array);

    host.Failures().FailNthCall("HostGetLibPartSectionList", 1, kRefused);
    EXPECT_FALSE(LoadLibPartSections(index, sections));
    // The list held two sections before the call; a failed load empties it instead of leaving the
    // old ones.
    EXPECT_EQ(sections.Count(), 0);
}

TEST_F(LibPartSectionsTest, CreateLibPartFileNamesThePartFromThePathOrTheName)
{
    TQ_List<TQ_LibPartSection> sections;
    ASSERT_TRUE(LoadLibPartSections(index, sections));
    // With an empty name the last piece of the path names the part, and the extension is added
    // when it is not there. A path that ends in a backslash leaves no name and is refused. The dot
    // in the folder Lib.x must not be taken for an extension, so Bush still gets its own. With a
    // name given, the whole path is the folder.
    const struct {
        const char* path;
        const char* name;
        const char* created;  // null: refused
    } cases[] = {
        {"C:\\Lib\\Tree.gsm", "", "C:\\Lib\\Tree.gsm"},
        {"C:\\Lib\\Tree", "", "C:\\Lib\\Tree.gsm"},
        {"C:\\Lib\\", "", nullptr},
        {"C:\\Lib.x\\Bush", "", "C:\\Lib.x\\Bush.gsm"},
        {"C:\\Lib", "Named", "C:\\Lib\\Named.gsm"},
    };
    std::filesystem::path real;
    ASSERT_EQ(host.Files().MapPath("C:\\Lib.x", &real), NoError);
    // The fixture creates only the folder Lib, so this one has to be made on the real disk before
    // a part can be saved there.
    std::filesystem::create_directories(real);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        TQ_NewLibPart part;
        part.name = TQ_String(c.name);
        Int32 created = 0;
        EXPECT_EQ(CreateLibPartFile(index, TQ_String(c.path), sections, part, &created),
                  c.created != nullptr);
        if (c.created == nullptr) {
            // It was 0 before the call, so a refusal sets the index to -1.
            EXPECT_EQ(created, -1);
            continue;
        }
        std::string bytes;
        EXPECT_TRUE(host.Files().FileBytes(c.created, &bytes));
        TQ_LibPartSection params;
        EXPECT_TRUE(GetLibPartSection(created, API_SectParamDef, params));
        // The sizes come from the loaded parameter section, as the new part names none of its own.
        EXPECT_EQ(params.a, 2.5);
    }
}

TEST_F(LibPartSectionsTest, ANewPartTakesTheGivenSizesAndReplacesItsNamesake)
{
    TQ_List<TQ_LibPartSection> sections;
    ASSERT_TRUE(LoadLibPartSections(index, sections));
    TQ_NewLibPart part;
    part.name = TQ_String("Copy");
    const double a = 12.5, b = 3.0;
    // The part keeps only pointers to the sizes, so both values have to outlive the last call that
    // uses it. They replace the 2.5 and 1.5 of the loaded section.
    part.a = &a;
    part.b = &b;
    Int32 first = 0;
    ASSERT_TRUE(CreateLibPartFile(index, TQ_String("C:\\Lib"), sections, part, &first));
    API_LibPartParams params{};
    ASSERT_EQ(HostGetLibPartParams(first, &params), NoError);
    EXPECT_EQ(params.a, 12.5);
    EXPECT_EQ(params.b, 3.0);
    // The host allocated the parameter list for this call, and the caller has to release it.
    HostDisposeLibPartParams(&params.params);

    // Again under the same name: the same part, replaced; the overwrite
    // mode is off again afterwards.
    Int32 second = 0;
    ASSERT_TRUE(CreateLibPartFile(index, TQ_String("C:\\Lib"), sections, part, &second));
    EXPECT_EQ(second, first);
    EXPECT_FALSE(host.Sections().OverwriteMode());

    // A section without data or text stops the creation; nothing is saved.
    TQ_LibPartSection hollow;
    // Has a type but no content, and comes after a valid section, so the creation is already under
    // way when it is met.
    hollow.header.sectType = HostRequestCode("3DSC");
    sections.Insert(hollow, -1);
    part.name = TQ_String("Hollow");
    EXPECT_FALSE(CreateLibPartFile(index, TQ_String("C:\\Lib"), sections, part));
    std::string bytes;
    EXPECT_FALSE(host.Files().FileBytes("C:\\Lib\\Hollow.gsm", &bytes));

    host.Failures().FailNthCall("HostSaveLibPart", 1, kRefused);
    sections.Resize(2, true);
    EXPECT_FALSE(CreateLibPartFile(index, TQ_String("C:\\Lib"), sections, part));
    EXPECT_FALSE(CreateLibPartFile(999, TQ_String("C:\\Lib"), sections, part));
}

TEST_F(LibPartSectionsTest, APartIsSavedAgainOverItself)
{
    TQ_List<TQ_String> lines;
    lines.Insert(TQ_String("PROJECT2 3, 270, 2\r\n"), -1);
    ASSERT_TRUE(UpdateLibPartTextSection(index, kScript, lines));
    ASSERT_TRUE(ResaveLibPartWithFlag(TQ_String("Part.gsm"), false));
    // Saving over itself must not give the part a new index, or indexes held by callers would no
    // longer fit.
    EXPECT_EQ(Find("Part", APILib_ObjectID), index);
    TQ_LibPartSection script;
    ASSERT_TRUE(GetLibPartSection(index, kScript, script));
    EXPECT_EQ(script.text.ToUniString().ToUtf8(), "PROJECT2 3, 270, 2\r\n");
    // A name that no loaded part has gives false.
    EXPECT_FALSE(ResaveLibPartWithFlag(TQ_String("Nothing.gsm"), false));
}

// A large section (a saved model) is read where the host keeps it and goes
// into a new part as the same bytes; once the add-on resizes its handle the
// handle holds bytes of its own, and only the new part has the change.
TEST_F(LibPartSectionsTest, ALargeSectionIsReadInPlaceAndCopiedOnlyWhenChanged)
{
    constexpr UInt32 kModel = HostRequestCode("3DBN");
    // Written through the simulated host itself, so the bytes of 131072 letters exist before the
    // add-on's functions touch them.
    std::vector<sim::SectionService::NewSection> written(1);
    written[0].type = kModel;
    written[0].data.assign(size_t(1) << 17, 'm');
    const Int32 source = host.Sections().WritePart("C:\\Lib", "Big", std::move(written));
    ASSERT_NE(source, 0);
    const auto original = host.Sections().WrittenBytes(source, kModel);
    ASSERT_TRUE(original);
    // Makes a new part from the given sections and returns the model bytes the host holds for it.
    const auto partFrom = [&](const char* name, const TQ_List<TQ_LibPartSection>& sections) {
        TQ_NewLibPart part;
        part.name = TQ_String(name);
        Int32 made = -1;
        EXPECT_TRUE(CreateLibPartFile(source, TQ_String("C:\\Lib"), sections, part, &made));
        return host.Sections().WrittenBytes(made, kModel);
    };

    TQ_List<TQ_LibPartSection> sections;
    ASSERT_TRUE(LoadLibPartSections(source, sections));
    // Borrowed from the list entry, which goes on owning it; it must not be disposed here.
    GSHandle model = nullptr;
    for (Int32 i = 0; i < sections.Count(); ++i)
        if (sections[i].header.sectType == kModel) model = sections[i].data;
    ASSERT_NE(model, nullptr);
    // Compares addresses, not content: the handle points straight into the host's bytes.
    EXPECT_EQ(*model, original->data());
    EXPECT_EQ(partFrom("Same", sections), original);

    // Growing by one byte forces the handle off the host's memory. The list still holds the same
    // handle, so the next part made from it takes the changed bytes.
    ASSERT_NE(BMReallocHandle(model, GSSize(original->size() + 1), REALLOC_CLEAR, 0), nullptr);
    EXPECT_NE(*model, original->data());
    (*model)[0] = 'x';
    const auto changed = partFrom("Changed", sections);
    ASSERT_TRUE(changed);
    EXPECT_NE(changed, original);
    EXPECT_EQ(changed->size(), original->size() + 1);
    EXPECT_EQ(changed->front(), 'x');
    // The write through the handle must not reach the source part, neither its old bytes nor what
    // the host now holds for it.
    EXPECT_EQ(original->front(), 'm');
    EXPECT_EQ(host.Sections().WrittenBytes(source, kModel), original);
}

}  // namespace

namespace {

// The list is copied in order, and only the first section of the given type is dropped. For
// example oAoA becomes ooA: the A at position 1 goes, the one at position 3 stays.
TEST_F(LibPartSectionsTest, OnlyTheFirstSectionOfTheTypeIsLeftOut)
{
    constexpr UInt32 kAncestry = HostRequestCode("ANCS");
    constexpr UInt32 kOther = HostRequestCode("2DSC");
    // Turns a list into one letter per section, so that whole lists can be compared as short
    // strings.
    auto types = [](const TQ_List<TQ_LibPartSection>& list) {
        std::string out;
        for (Int32 i = 0; i < list.Count(); ++i)
            out += list[i].header.sectType == kAncestry ? 'A' : 'o';
        return out;
    };
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"", ""}, {"oo", "oo"}, {"A", ""}, {"oAoA", "ooA"}, {"Aoo", "oo"}};
    for (const auto& c : cases) {
        TQ_List<TQ_LibPartSection> sections;
        const Int32 n = Int32(std::strlen(c.in));
        ASSERT_TRUE(sections.Resize(n, false));
        for (Int32 i = 0; i < n; ++i)
            sections[i].header.sectType = c.in[i] == 'A' ? kAncestry : kOther;
        TQ_List<TQ_LibPartSection> kept;
        // True is the answer also when no section has the type, as for the empty list and for oo,
        // which then comes out whole.
        ASSERT_TRUE(AppendSectionsWithoutFirst(sections, kAncestry, kept)) << c.in;
        EXPECT_EQ(types(kept), c.out) << c.in;
    }
}

}  // namespace

}  // namespace LV_TEST_UNIT
