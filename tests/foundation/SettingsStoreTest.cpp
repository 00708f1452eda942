/*
 * Exercises a store of text settings with two scopes, each backed by its own file: scope 1 is the
 * add-on's own, other numbers mean the shared one. Values are set and read in memory, and loading
 * or saving converts between the entry list and lines of the form "$key: value", kept on disk with
 * the halves of each byte swapped. The scopes are global state, so the fixture releases them
 * before and after a test. Much of the weight lies on refusal: a scope that did not load
 * completely must not overwrite its file.
 */
#include "foundation/SettingsStore.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "FileSystem.h"
#include "HostFixture.h"
#include "IOFiles.h"
#include "TextUnits.h"

namespace LV_TEST_UNIT {

namespace {

using namespace std::string_literals;
using Entries = std::vector<std::pair<std::string, std::string>>;

// File behind scope 0 in the test host's settings folder.
const char16_t kSharedPath[] = u"C:\\Users\\User\\AppData\\Roaming\\Vornplugins.cfg";
// File behind scope 1.
const char16_t kOwnPath[] = u"C:\\Users\\User\\AppData\\Roaming\\Lomvandor_30.cfg";

// The stored form: both 4-bit halves of every byte exchanged.
std::string Stored(std::string plain)
{
    for (char& c : plain) {
        // Unsigned, because a negative char would fill the upper bits with ones when shifted
        // right. For example '$' is 0x24 and becomes 0x42. Swapping twice gives the byte back, so
        // the same routine would also decode.
        const unsigned char b = static_cast<unsigned char>(c);
        c = static_cast<char>((b << 4) | (b >> 4));
    }
    return plain;
}

TQ_String T(const char* ansi)
{
    return TQ_String(ansi);
}

class SettingsStoreTest : public HostTest {
protected:
    // Starts from an unloaded store even if an earlier test left the global scopes filled.
    SettingsStoreTest() { ReleaseSettingsStore(); }

    void TearDown() override
    {
        // Must come before the leak check, since the entries held by the global scopes would
        // otherwise be counted as leaks.
        ReleaseSettingsStore();
        EXPECT_EQ(host.Files().OpenFileCount(), 0u);
        ExpectNoLeaks();
    }

    // Takes readable text and stores it in the swapped form. A failed ASSERT here leaves only this
    // helper, not the calling test.
    void PutPlain(const char16_t* path, const std::string& plain)
    {
        ASSERT_TRUE(host.Files().PutFile(GS::UniString(path), Stored(plain)));
    }

    // Returns the raw bytes on disk, so expected text has to pass through Stored before it is
    // compared.
    std::string FileBytes(const char16_t* path)
    {
        std::string bytes;
        EXPECT_TRUE(host.Files().FileBytes(GS::UniString(path), &bytes));
        return bytes;
    }

    // Reads the entry list directly instead of through SettingGet, which shows order and
    // duplicates and does not set off a load. A scope without a list counts as empty.
    static Entries ScopeEntries(const TQ_SettingsScope& scope)
    {
        Entries result;
        if (scope.entries == nullptr) return result;
        for (Int32 i = 0; i < scope.entries->Count(); ++i)
            result.emplace_back(Utf8((*scope.entries)[i].key), Utf8((*scope.entries)[i].value));
        return result;
    }
};

// Covers what the file format must carry: keys differing only in case, the three kinds of line
// break inside a value, a colon in a value, an empty value, and non-ASCII text given as UTF-8.
const Entries kSampleEntries = {
    {"Language_str", "ger"},
    {"language_str", "ita"},
    {"Note", "line one\r\nline two\nline three\r"},
    {"Path", "C:\\a:b"},
    {"Empty", ""},
    {"Name", "\xc3\xa6\xc3\xb8\xc3\xa5"},
};

TEST_F(SettingsStoreTest, StoreWritesTheSampleFileByteForByteAndReadsItBack)
{
    ASSERT_TRUE(SettingsLoad(1, true));  // no file yet: loaded and empty
    for (const auto& [key, value] : kSampleEntries)
        ASSERT_TRUE(SettingSet(1, TQ_String(GS::UniString(key.c_str())),
                               TQ_String(GS::UniString(value.c_str())), true));
    ASSERT_EQ(SettingsSave(1), 1);

    // Opened in binary mode, since translated line breaks would spoil the byte comparison.
    std::ifstream fixture(LV_TEST_DATA_DIR "/SettingsStore_sample.cfg", std::ios::binary);
    ASSERT_TRUE(fixture);
    const std::string expected{std::istreambuf_iterator<char>(fixture),
                               std::istreambuf_iterator<char>()};
    EXPECT_EQ(FileBytes(kOwnPath), expected);

    // Forgets the entries in memory, so the next read has to come from the file just written.
    ReleaseSettingsStore();
    TQ_String value;
    ASSERT_TRUE(SettingGet(1, T("Note"), &value, true));
    EXPECT_EQ(Utf8(value), "line one\r\nline two\nline three\r");
    EXPECT_TRUE(gSettingsScope1.loaded);
    EXPECT_EQ(ScopeEntries(gSettingsScope1), kSampleEntries);
    ASSERT_TRUE(SettingGet(1, T("language_str"), &value, false));
    EXPECT_EQ(Utf8(value), "ita");
    // Keys are compared exactly: two spellings of this key exist, but not this one.
    EXPECT_FALSE(SettingGet(1, T("LANGUAGE_STR"), &value, false));
    // The shared scope is its own file.
    EXPECT_FALSE(SettingGet(0, T("Language_str"), nullptr, true));
    EXPECT_TRUE(gSettingsScope0.loaded);
}

TEST_F(SettingsStoreTest, SetAndSaveCreatesReplacesAndAddsOnlyWhenAsked)
{
    ASSERT_TRUE(SettingSetAndSave(0, T("Language_str"), T("ger"), true));
    EXPECT_EQ(FileBytes(kSharedPath), Stored("$Language_str: ger\r\n"));
    // The last argument decides whether a missing key may be added. Replacing an existing key
    // works without it, and for the unknown key on the next line the call still succeeds but
    // writes no new entry.
    ASSERT_TRUE(SettingSetAndSave(0, T("Language_str"), T("fra"), false));
    ASSERT_TRUE(SettingSetAndSave(0, T("Other"), T("x"), false));
    EXPECT_EQ(FileBytes(kSharedPath), Stored("$Language_str: fra\r\n"));

    // An emptied store writes an empty file, which loads as an empty scope.
    gSettingsScope0.entries->Clear();
    ASSERT_EQ(SettingsSave(0), 1);
    EXPECT_EQ(FileBytes(kSharedPath), "");
    // Passing false reads the file again even though the scope is already loaded.
    ASSERT_TRUE(SettingsLoad(0, false));
    EXPECT_EQ(gSettingsScope0.entries->Count(), 0);
}

// In the file a key runs up to the first colon, so an empty key or one with a colon could not be
// recovered. Values have no such limit: a null value is written as empty, and "c:d" survives
// because only the first colon separates.
TEST_F(SettingsStoreTest, KeysThatCannotBeReadBackAreRefused)
{
    ASSERT_TRUE(SettingsLoad(1, true));
    EXPECT_FALSE(SettingSet(1, T(""), T("v"), true));
    EXPECT_FALSE(SettingSet(1, TQ_String(), T("v"), true));
    EXPECT_FALSE(SettingSet(1, T("a:b"), T("v"), true));
    EXPECT_TRUE(SettingSet(1, T("a"), TQ_String(), true));
    EXPECT_TRUE(SettingSet(1, T("b"), T("c:d"), true));
    ASSERT_EQ(SettingsSave(1), 1);
    EXPECT_EQ(FileBytes(kOwnPath), Stored("$a: \r\n$b: c:d\r\n"));
}

TEST_F(SettingsStoreTest, MalformedFilesKeepTheEntriesBeforeTheFault)
{
    struct Case {
        const char* name;
        std::string plain;
        bool loaded;
        Entries entries;
    };
    // A break followed by '#' continues the value, so "$c: x\r#y\n#\r\n" reads as "x\ry\n". An
    // entry is kept only once the byte after its break is known to be good, which is why "two" is
    // lost before "!three". A zero byte anywhere rejects the file before the first entry is taken.
    // An unfinished last line is dropped without an error.
    const Case cases[] = {
        {"no dollar", "Language_str: ger\r\n", false, {}},
        {"no colon", "$a: 1\r\n$no colon here\r\n", false, {{"a", "1"}}},
        {"empty key", "$a: 1\r\n$: 2\r\n", false, {{"a", "1"}}},
        {"bad byte after a line break", "$a: 1\r\n$b: two\r\n!three\r\n", false, {{"a", "1"}}},
        {"line after a continuation", "$a: x\r\n#y\r\nz\r\n", false, {}},
        {"zero byte", "$a: 1\r\n$b: \0\r\n"s, false, {}},
        {"last line without a line break", "$a: 1\r\n$b: 2", true, {{"a", "1"}}},
        {"key at the very end", "$a: 1\r\n$b:", true, {{"a", "1"}}},
        {"empty file", "", true, {}},
        {"every kind of line break",
         "$a: 1\n$b: 2\r$c: x\r#y\n#\r\n",
         true,
         {{"a", "1"}, {"b", "2"}, {"c", "x\ry\n"}}},
        {"blank after the colon is not looked at", "$a:x1\r\n", true, {{"a", "1"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PutPlain(kSharedPath, c.plain);
        EXPECT_EQ(SettingsLoad(0, false), c.loaded);
        // The flag must agree with the return value, because saving depends on it.
        EXPECT_EQ(gSettingsScope0.loaded, c.loaded);
        EXPECT_EQ(ScopeEntries(gSettingsScope0), c.entries);
    }
}

TEST_F(SettingsStoreTest, ScopeThatFailedToLoadIsNeverWritten)
{
    // The third line has an empty key, so loading stops after two good entries.
    const std::string plain = "$Other_addon: keep\r\n$Language_str: ita\r\n$: unreadable\r\n";
    PutPlain(kSharedPath, plain);
    // Refused although the key itself was read. Saving the partial list would erase whatever
    // follows the fault in the file.
    EXPECT_FALSE(SettingSetAndSave(0, T("Language_str"), T("ger"), true));
    EXPECT_EQ(SettingsSave(0), 0);
    EXPECT_EQ(FileBytes(kSharedPath), Stored(plain));
    // Each use tries the load again.
    PutPlain(kSharedPath, "$Other_addon: keep\r\n");
    // With a readable file in place the same call now succeeds, and the new key goes behind the
    // existing entry.
    EXPECT_TRUE(SettingSetAndSave(0, T("Language_str"), T("ger"), true));
    EXPECT_EQ(FileBytes(kSharedPath), Stored("$Other_addon: keep\r\n$Language_str: ger\r\n"));
}

TEST_F(SettingsStoreTest, FileSizeIsCappedWithoutOverrun)
{
    const std::string head = "$k: ";
    const std::string tail = "\r\n";
    // The limit counts the whole file. Four bytes of head and two of tail leave the maximum minus
    // six for the value.
    const std::string atLimit =
        head + std::string(kSettingsFileMaxBytes - head.size() - tail.size(), 'v') + tail;
    PutPlain(kOwnPath, atLimit);
    ASSERT_TRUE(SettingsLoad(1, false));
    TQ_String value;
    ASSERT_TRUE(SettingGet(1, T("k"), &value, false));
    EXPECT_EQ(value.Length(), kSettingsFileMaxBytes - head.size() - tail.size());

    // One byte more is refused, and so is a store that would write more.
    const std::string overLimit = head + "v" + atLimit.substr(head.size());
    PutPlain(kOwnPath, overLimit);
    EXPECT_FALSE(SettingsLoad(1, false));
    EXPECT_FALSE(SettingSetAndSave(1, T("x"), T("y"), true));
    EXPECT_EQ(FileBytes(kOwnPath), Stored(overLimit));

    PutPlain(kOwnPath, atLimit);
    // This file does load, but the new line "$x: y\r\n" would add seven bytes, so the save is
    // refused and the file stays as it was.
    EXPECT_FALSE(SettingSetAndSave(1, T("x"), T("y"), true));
    EXPECT_EQ(FileBytes(kOwnPath), Stored(atLimit));
}

TEST_F(SettingsStoreTest, HostFileErrorsFailTheLoadExceptAnUnknownCloseError)
{
    struct Case {
        const char* operation;
        GSErrCode code;
        bool loads;
    };
    const Case cases[] = {
        {"GetSpecialLocation", APIERR_GENERAL, false},  {"GetItemType", IOERR_ACCESS_DENIED, false},
        {"OpenFile", IOERR_ACCESS_DENIED, false},       {"GetFileLength", APIERR_GENERAL, false},
        {"SetFilePosition", IOERR_BAD_LOCATION, false}, {"ReadFile", IOERR_END_OF_DATA, false},
        {"CloseFile", IOERR_NOT_FOUND, false},          {"CloseFile", APIERR_GENERAL, true},
    };
    const std::string plain = "$a: 1\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.operation) + " " + std::to_string(c.code));
        PutPlain(kOwnPath, plain);
        // Makes the first call of the named operation fail with the given code.
        host.Failures().FailNthCall(c.operation, 1, c.code);
        EXPECT_EQ(SettingsLoad(1, false), c.loads);
        // Saving reports 1 after a good load and 0 after a failed one. The file is the same in
        // both cases, since nothing was changed in memory.
        EXPECT_EQ(SettingsSave(1), c.loads ? 1 : 0);
        EXPECT_EQ(FileBytes(kOwnPath), Stored(plain));
    }

    host.Failures().FailNthCall("WriteFile", 1, IOERR_ACCESS_DENIED);
    EXPECT_FALSE(SettingSetAndSave(1, T("a"), T("2"), false));
    // The close error that a load tolerates counts as a failure when saving.
    host.Failures().FailNthCall("CloseFile", 1, APIERR_GENERAL);
    EXPECT_FALSE(SettingSetAndSave(1, T("a"), T("2"), false));
}

TEST_F(SettingsStoreTest, FilePathIsTheSettingsFolderAndTheScopesName)
{
    TQ_String path;
    ASSERT_EQ(SettingsFilePath(0, &path), NoError);
    EXPECT_EQ(path.ToUniString(), GS::UniString(kSharedPath));
    ASSERT_EQ(SettingsFilePath(1, &path), NoError);
    EXPECT_EQ(path.ToUniString(), GS::UniString(kOwnPath));

    // This folder already ends in a backslash, so no second one may be inserted before the file
    // name.
    host.Files().SetSpecialLocation(IO::FileSystem::UserSettingsFolder, GS::UniString(u"D:\\"));
    ASSERT_EQ(SettingsFilePath(1, &path), NoError);
    EXPECT_EQ(Utf8(path), "D:\\Lomvandor_30.cfg");

    host.Failures().FailNthCall("GetSpecialLocation", 1, IOERR_NOT_FOUND);
    EXPECT_EQ(SettingsFilePath(0, &path), IOERR_NOT_FOUND);
    // On failure the host's code is passed through and the caller's string keeps its former value.
    EXPECT_EQ(Utf8(path), "D:\\Lomvandor_30.cfg");
}

TEST_F(SettingsStoreTest, ScopesOtherThanOneAreTheSharedScope)
{
    // Scope 7 stands for any number other than 1: it ends up in the shared file and is found again
    // through scope 0.
    ASSERT_TRUE(SettingSetAndSave(7, T("k"), T("v"), true));
    EXPECT_EQ(FileBytes(kSharedPath), Stored("$k: v\r\n"));
    EXPECT_TRUE(SettingGet(0, T("k"), nullptr, false));
    EXPECT_FALSE(SettingGet(1, T("k"), nullptr, true));
}

// Four specific host codes have results of their own, 2 to 5. An error outside them, here the
// general one and -1, falls to 6, and 0 is kept for success.
TEST(FileResultCodeTest, HostFileErrorsMapToSmallCodes)
{
    EXPECT_EQ(FileResultCode(NoError), 0);
    EXPECT_EQ(FileResultCode(GSErrCode(0x81010102)), 2);
    EXPECT_EQ(FileResultCode(GSErrCode(0x81010100)), 3);
    EXPECT_EQ(FileResultCode(GSErrCode(0x81010103)), 4);
    EXPECT_EQ(FileResultCode(GSErrCode(0x81000100)), 5);
    EXPECT_EQ(FileResultCode(APIERR_GENERAL), 6);
    EXPECT_EQ(FileResultCode(-1), 6);
}

}  // namespace

}  // namespace LV_TEST_UNIT
