/*
 * Tests how an ElementTag is stored as an element's user data and read back, running on the host
 * fixture. The current layout is version 2: a block of 750 bytes with the kind's character in byte
 * 0 and zero-terminated texts at fixed offsets; version 1 is the older layout, read by ReadLegacy.
 * The tests put a tag or a handmade block on a hotspot and compare raw bytes as well as the
 * members read back, so a layout error cannot hide behind a reader and writer that agree. Some
 * tests inject host failures, and they end with a leak check.
 */
#include "params/ElementTag.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "APIOperations.h"
#include "ElementDatabase.h"
#include "HostFixture.h"

namespace LV_TEST_UNIT {

namespace {

// These 36 characters fill bytes 53 to 88 of a mesh block, so the stamp suffix starts at 89.
const char* const kMeshGuidText = "0123ABCD-4567-89EF-0123-456789ABCDEF";

// A null string gets a text of its own, so comparisons can tell a member that was never set from
// one that was set to nothing.
std::string Text(const TQ_String& text)
{
    return text.IsNull() ? "<null>" : text.ToUniString().ToUtf8();
}

using Texts = std::map<std::string, std::string>;

// Every text member by name, so rows can state only what they expect filled.
Texts TextsOf(const ElementTag& tag)
{
    // Only the string members are listed; number, value and the mesh numbers need checks of their
    // own. A text member added to ElementTag must be added here too, or the comparisons below will
    // not notice it.
    return {{"name", Text(tag.name)},
            {"comment", Text(tag.comment)},
            {"meshRef", Text(tag.meshRef)},
            {"contourSourceRef", Text(tag.contourSourceRef)},
            {"paintSourceRef", Text(tag.paintSourceRef)},
            {"resultRef", Text(tag.resultRef)},
            {"fillRef", Text(tag.fillRef)},
            {"cutRef", Text(tag.cutRef)},
            {"terrainRef", Text(tag.terrainRef)},
            {"ownerRef", Text(tag.ownerRef)},
            {"extraRef", Text(tag.extraRef)},
            {"curbRef", Text(tag.curbRef)},
            {"ditchOwnerRef", Text(tag.ditchOwnerRef)}};
}

// Starts from the texts of a fresh tag and overlays the given ones. Comparing whole maps therefore
// also fails when a member was filled that the row does not mention, and a misspelt member name in
// a row adds an entry that matches nothing.
Texts Expected(const Texts& filled)
{
    Texts all = TextsOf(ElementTag());
    for (const auto& [member, text] : filled) all[member] = text;
    return all;
}

// A tag with every member set to something of its own.
void FillAll(ElementTag& tag)
{
    tag.name.AssignAnsi("Station");
    tag.number = 42;
    // Has more digits than are stored: the block holds "1234.57", so the rounding can be seen when
    // the value is read back.
    tag.value = 1234.5678;
    // Makes Write append the number to the name, so the block holds "Station42".
    tag.joinNumber = true;
    tag.comment.AssignAnsi("note");
    tag.meshRef.AssignAnsi("meshref");
    // Write builds the mesh reference from meshGuid and meshStamp, not from meshRef: the row for
    // kind 4 expects the GUID text with "_567", and "meshref" appears in no row.
    tag.meshGuid = GuidFromTQString(TQ_String(kMeshGuidText));
    tag.meshStamp = 0x500000000ULL + 1234567;  // only the low 32 bits count
    tag.contourSourceRef.AssignAnsi("contour");
    tag.paintSourceRef.AssignAnsi("paint");
    tag.resultRef.AssignAnsi("result");
    tag.fillRef.AssignAnsi("fill");
    tag.cutRef.AssignAnsi("cut");
    tag.terrainRef.AssignAnsi("terrain");
    // ownerRef and ditchOwnerRef get different texts because both are stored at offset 403, each
    // by other kinds. The text found there tells which member was written: "owner" for 6 and 16,
    // "ditchowner" for 22.
    tag.ownerRef.AssignAnsi("owner");
    tag.extraRef.AssignAnsi("extra");
    tag.curbRef.AssignAnsi("curb");
    tag.ditchOwnerRef.AssignAnsi("ditchowner");
    tag.meshNumber1 = 1.5;
    tag.meshNumber2 = 2500000.0;
    tag.meshNumber3 = -3.25;
}

// One kind with the block Write must produce and the texts Parse must find in it. bytes leaves out
// the kind's character, which goes to byte 0, and whatever is not listed must be zero.
struct KindRow {
    Int32 kind;
    char character;
    std::vector<std::pair<size_t, std::string>> bytes;  // texts written at offsets
    Texts parsed;                                       // text members Parse fills
};

// The value has 26 bytes from 1, the name 26 from 27, the references 50 each from 53 on and the
// mesh numbers 20 each from 653. An offset can change its meaning with the kind: 203 holds
// resultRef for several kinds but curbRef for 23. Kind 17 has character 0; it can be written,
// giving a block of zeros, but no kind accepts that block afterwards.
const std::vector<KindRow> kRows = {
    {1,
     '1',
     {{1, "1234.57"}, {27, "Station42"}, {603, "note"}},
     {{"name", "Station42"}, {"comment", "note"}}},
    {2, '2', {}, {}},
    {3, '3', {}, {}},
    {4,
     '5',
     {{53, std::string(kMeshGuidText) + "_567"}, {653, "1.5"}, {673, "2.5e+06"}, {693, "-3.25"}},
     {{"meshRef", std::string(kMeshGuidText) + "_567"}}},
    {5,
     '4',
     {{103, "contour"}, {353, "terrain"}},
     {{"contourSourceRef", "contour"}, {"terrainRef", "terrain"}}},
    {6,
     'C',
     {{203, "result"}, {253, "fill"}, {303, "cut"}, {353, "terrain"}, {403, "owner"}},
     {{"resultRef", "result"},
      {"fillRef", "fill"},
      {"cutRef", "cut"},
      {"terrainRef", "terrain"},
      {"ownerRef", "owner"}}},
    {7,
     'D',
     {{203, "result"}, {253, "fill"}, {303, "cut"}, {353, "terrain"}},
     {{"resultRef", "result"}, {"fillRef", "fill"}, {"cutRef", "cut"}, {"terrainRef", "terrain"}}},
    {8,
     '6',
     {{153, "paint"}, {353, "terrain"}},
     {{"paintSourceRef", "paint"}, {"terrainRef", "terrain"}}},
    {9, '7', {{353, "terrain"}}, {{"terrainRef", "terrain"}}},
    {10, '8', {{353, "terrain"}}, {{"terrainRef", "terrain"}}},
    {11,
     'B',
     {{203, "result"}, {253, "fill"}, {303, "cut"}, {353, "terrain"}},
     {{"resultRef", "result"}, {"fillRef", "fill"}, {"cutRef", "cut"}, {"terrainRef", "terrain"}}},
    {12, '9', {{353, "terrain"}}, {{"terrainRef", "terrain"}}},
    {13, 'E', {}, {}},
    {14, 'F', {}, {}},
    {15, 'G', {{353, "terrain"}}, {{"terrainRef", "terrain"}}},
    {16, 'H', {{403, "owner"}}, {{"ownerRef", "owner"}}},
    {18, 'I', {}, {}},
    {19,
     'M',
     {{203, "result"}, {253, "fill"}, {303, "cut"}, {353, "terrain"}},
     {{"resultRef", "result"}, {"fillRef", "fill"}, {"cutRef", "cut"}, {"terrainRef", "terrain"}}},
    {20, 'N', {{353, "terrain"}}, {{"terrainRef", "terrain"}}},
    {21,
     'O',
     {{203, "result"}, {253, "fill"}, {303, "cut"}, {353, "terrain"}, {453, "extra"}},
     {{"resultRef", "result"},
      {"fillRef", "fill"},
      {"cutRef", "cut"},
      {"terrainRef", "terrain"},
      {"extraRef", "extra"}}},
    {22,
     'P',
     {{203, "result"}, {303, "cut"}, {353, "terrain"}, {403, "ditchowner"}},
     {{"resultRef", "result"},
      {"cutRef", "cut"},
      {"terrainRef", "terrain"},
      {"ownerRef", "ditchowner"},
      {"ditchOwnerRef", "ditchowner"}}},
    {23, 'R', {{203, "curb"}, {353, "terrain"}}, {{"curbRef", "curb"}, {"terrainRef", "terrain"}}},
    {24, 'S', {{353, "terrain"}}, {{"terrainRef", "terrain"}}},
    {17, 0, {}, {}},
};

// Lets the tests loop over plain numbers and also pass ones outside 1 to 24, such as 0 and 25.
TagKind Kind(Int32 number)
{
    return static_cast<TagKind>(number);
}

}  // namespace

// Adds helpers around one hotspot that carries the tag. StoredBlock and StoreRaw talk to the host
// directly and Block builds the expected bytes by hand, so none of them depends on the ElementTag
// code under test.
class ElementTagTest : public HostTest {
protected:
    API_Element NewHotspot()
    {
        API_Element element;
        std::memset(&element, 0, sizeof element);
        // The type has to be set after the memset and before the defaults are fetched, since the
        // header is what tells the host which kind of element is wanted.
        element.header.type = API_HotspotID;
        // EXPECT is used rather than ASSERT because a fatal assertion returns without a value,
        // which does not compile in a function that returns one.
        EXPECT_EQ(HostGetElementDefaults(&element, nullptr), NoError);
        EXPECT_EQ(HostCreateElement(&element, nullptr), NoError);
        return element;
    }

    // The stored user data as the host hands it out; the handle is released.
    std::vector<char> StoredBlock(const API_Element& element, API_ElementUserData* header = nullptr)
    {
        // The host fills in a handle that the caller has to release, so the bytes are copied out
        // first. An element without data leaves the result empty.
        API_ElementUserData record{};
        EXPECT_EQ(HostGetElementUserData(&element.header, &record), NoError);
        std::vector<char> bytes;
        if (record.dataHdl != nullptr)
            bytes.assign(*record.dataHdl, *record.dataHdl + BMGetHandleSize(record.dataHdl));
        BMKillHandle(&record.dataHdl);
        // Copied after the handle is released, so only the plain fields of header, such as
        // dataVersion and flags, may be used by the caller.
        if (header != nullptr) *header = record;
        return bytes;
    }

    // Plants bytes that Write would not produce, such as a block of 749 bytes or one of version 1.
    // The assertion below leaves only this helper when it fails; the calling test carries on.
    void StoreRaw(const API_Element& element, const std::vector<char>& bytes, Int32 version = 2)
    {
        API_ElementUserData record{};
        record.dataVersion = version;
        record.platformSign = API_PlatformSignWindows;
        record.dataHdl = BMAllocateHandle(GSSize(bytes.size()), ALLOCATE_CLEAR, 0);
        // An empty vector may have a null data pointer, so the copy is skipped for a block of size
        // 0.
        if (!bytes.empty()) std::memcpy(*record.dataHdl, bytes.data(), bytes.size());
        ASSERT_EQ(HostSetElementUserData(&element.header, &record), NoError);
        // The local handle is released right after storing, and later reads still find the block,
        // so the stored data does not depend on it.
        BMKillHandle(&record.dataHdl);
    }

    // Copies the texts without a terminator; the zeros around them end each one. A text as long as
    // its field therefore has no end inside it: 26 characters at 27 run through byte 52, and 53
    // already belongs to the next field. Offset plus length must not exceed size, as nothing
    // checks it.
    static std::vector<char> Block(std::vector<std::pair<size_t, std::string>> texts, char kind,
                                   size_t size = 750)
    {
        std::vector<char> bytes(size, 0);
        bytes[0] = kind;
        for (const auto& [offset, text] : texts)
            std::memcpy(&bytes[offset], text.data(), text.size());
        return bytes;
    }
};

TEST_F(ElementTagTest, EveryKindWritesItsBytesAndReadsThemBack)
{
    // One element serves all kinds, so each Write also has to replace the block of the kind before
    // it without leaving any of its bytes.
    const API_Element element = NewHotspot();
    for (const KindRow& row : kRows) {
        SCOPED_TRACE("kind " + std::to_string(row.kind));
        ElementTag tag;
        FillAll(tag);
        ASSERT_TRUE(tag.Write(Kind(row.kind), element));

        API_ElementUserData header{};
        const std::vector<char> stored = StoredBlock(element, &header);
        EXPECT_EQ(header.dataVersion, 2);
        EXPECT_EQ(header.platformSign, 0x5757);
        EXPECT_EQ(header.flags, 0u);
        const std::vector<char> expected = Block(row.bytes, row.character);
        ASSERT_EQ(stored.size(), expected.size());
        // Comparing byte by byte names the offset that differs, which points to the field at
        // fault. The size is asserted first so that the index stays inside both vectors.
        for (size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ(stored[i], expected[i]) << "byte " << i;

        // Parse answers only for the kind's own character, and the kind test
        // alone answers as it does, leaving the tag as it was.
        API_ElementUserData record{};
        ASSERT_EQ(HostGetElementUserData(&element.header, &record), NoError);
        // Runs one past each end of 1 to 24. Kind 17 is refused even under its own number, which
        // is why the expectation carries the extra condition.
        for (Int32 other = 0; other <= 25; ++other) {
            ElementTag probe;
            EXPECT_EQ(probe.Parse(Kind(other), record), other == row.kind && row.kind != 17)
                << "parsed as " << other;
            ElementTag kept;
            FillAll(kept);
            EXPECT_EQ(kept.Is(Kind(other), record), other == row.kind && row.kind != 17)
                << "taken as " << other;
            ElementTag filled;
            FillAll(filled);
            EXPECT_EQ(TextsOf(kept), TextsOf(filled));
            EXPECT_EQ(kept.number, 42);
        }
        ElementTag parsed;
        EXPECT_EQ(parsed.Parse(Kind(row.kind), record), row.kind != 17);
        // Parse and Is only look at the record, so a single handle serves the whole loop and the
        // parse after it, and is released here by the test.
        BMKillHandle(&record.dataHdl);
        EXPECT_EQ(TextsOf(parsed), Expected(row.parsed));
        // Parse leaves the digits in the name, so number stays 0 even for "Station42".
        EXPECT_EQ(parsed.number, 0);

        ElementTag fields;
        // Unlike Parse and Read, ReadFields succeeds for kind 17 as well, with nothing filled. The
        // last argument says whether to switch to the floor plan first; false reads in the current
        // database.
        EXPECT_TRUE(fields.ReadFields(Kind(row.kind), element, false));
        Texts split = row.parsed;
        // Only ReadFields splits the digits off the name: "Station42" becomes "Station" and 42,
        // while the other texts match what Parse gives.
        if (row.kind == 1) split["name"] = "Station";
        EXPECT_EQ(TextsOf(fields), Expected(split));
        EXPECT_EQ(fields.number, row.kind == 1 ? 42 : 0);

        ElementTag read;
        EXPECT_EQ(read.Read(Kind(row.kind), element), row.kind != 17);
        EXPECT_EQ(TextsOf(read), TextsOf(parsed));
        if (row.kind == 1) {
            EXPECT_DOUBLE_EQ(parsed.value, 1234.57);
            EXPECT_DOUBLE_EQ(fields.value, 1234.57);
        }
        if (row.kind == 4) {
            EXPECT_DOUBLE_EQ(parsed.meshNumber1, 1.5);
            EXPECT_DOUBLE_EQ(parsed.meshNumber2, 2500000.0);
            EXPECT_DOUBLE_EQ(parsed.meshNumber3, -3.25);
        }
    }
    ExpectNoLeaks();
}

TEST_F(ElementTagTest, AWriterStoresEachTagAloneThroughTheBlockItKeeps)
{
    {
        // A full point tag, then tags with less: nothing of an earlier tag
        // may stay in the kept block.
        ElementTag full;
        FillAll(full);
        ElementTag point;
        point.value = 1.5;
        // The tag member is a reference, yet the ElementTag() in the second row may be a
        // temporary: binding it within the braces of the array makes it live as long as the array.
        const struct {
            const ElementTag& tag;
            TagKind kind;
            std::vector<char> stored;
        } rows[] = {
            {full, TagKind::TerrainPoint,
             Block({{1, "1234.57"}, {27, "Station42"}, {603, "note"}}, '1')},
            {ElementTag(), TagKind::ConstraintLine, Block({}, '2')},
            {point, TagKind::TerrainPoint, Block({{1, "1.5"}}, '1')},
        };
        // A single writer for all rows is the point of the test. After the first row its block
        // holds a name and a comment; the second must come out as '2' followed by zeros, and the
        // third with just "1.5" at offset 1.
        TagWriter writer;
        for (const auto& row : rows) {
            const API_Element element = NewHotspot();
            ASSERT_TRUE(writer.Write(row.tag, row.kind, element));
            EXPECT_EQ(StoredBlock(element), row.stored);
        }
    }
    // The check stands outside the inner braces so that the writer and the tags are destroyed
    // before leaks are counted.
    ExpectNoLeaks();
}

// Write takes a ditch's owner from ditchOwnerRef, while other kinds use ownerRef. Reading
// therefore has to fill both members from offset 403; with ownerRef alone the owner would vanish
// on the next Write.
TEST_F(ElementTagTest, DitchTagReadAndWrittenAgainKeepsItsOwner)
{
    const API_Element element = NewHotspot();
    {
        ElementTag tag;
        tag.resultRef.AssignAnsi("result");
        tag.ditchOwnerRef.AssignAnsi("ditchowner");
        ASSERT_TRUE(tag.Write(TagKind::Ditch, element));
    }
    const std::vector<char> first = StoredBlock(element);
    // Both ways of reading are tried, the second on the block the first pass wrote again, and each
    // result must equal the very first block.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "Read" : "ReadFields");
        ElementTag tag;
        ASSERT_TRUE(pass == 0 ? tag.Read(TagKind::Ditch, element)
                              : tag.ReadFields(TagKind::Ditch, element, false));
        EXPECT_EQ(Text(tag.ownerRef), "ditchowner");
        ASSERT_TRUE(tag.Write(TagKind::Ditch, element));
        EXPECT_EQ(StoredBlock(element), first);
    }
    ExpectNoLeaks();
}

TEST_F(ElementTagTest, TextsAreStoredInTheSystemCodePage)
{
    const API_Element element = NewHotspot();
    auto repeat = [](const std::string& text, int times) {
        std::string all;
        for (int i = 0; i < times; ++i) all += text;
        return all;
    };
    struct Case {
        std::string name;      // UTF-8
        std::string stored;    // Windows-1252 bytes
        std::string readBack;  // UTF-8
    };
    // Twelve characters that take 18 bytes in UTF-8 and 12 in the code page; the euro sign alone
    // shrinks from three bytes to one, 0x80.
    const std::string norwegian = "Bj\xC3\xB8rn\xC3\xB8ya \xC3\x86\xC3\xA9\xE2\x82\xAC";
    // The length limit counts code page bytes, not UTF-8 bytes. In the last row 27 letters are 54
    // bytes in UTF-8, but 25 of them are kept, because the field of 26 needs one byte for the
    // terminator.
    const Case cases[] = {
        {norwegian, "Bj\xF8rn\xF8ya \xC6\xE9\x80", norwegian},
        // A character outside the code page becomes the system's default one.
        {"\xCE\xA9-punkt", "?-punkt", "?-punkt"},
        // Letters of the code page take one byte each, so 25 of them fit.
        {repeat("\xC3\xA6", 27), std::string(25, '\xE6'), repeat("\xC3\xA6", 25)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        ElementTag tag;
        tag.name = TQ_String(c.name.c_str(), TQ_Enc_Utf8);
        ASSERT_TRUE(tag.Write(TagKind::TerrainPoint, element));
        const std::vector<char> stored = StoredBlock(element);
        // Reads up to the first zero, so this also depends on the name being terminated within its
        // field.
        EXPECT_EQ(std::string(&stored[27]), c.stored);
        ElementTag read;
        ASSERT_TRUE(read.Read(TagKind::TerrainPoint, element));
        EXPECT_EQ(Text(read.name), c.readBack);
    }
    ExpectNoLeaks();
}

TEST_F(ElementTagTest, PointNamesAreJoinedAndCut)
{
    const API_Element element = NewHotspot();
    struct Case {
        const char* name;
        Int32 number;
        bool join;
        const char* stored;
    };
    // With a number to join, the name is cut to 20 characters and the result to 25, so 1234567
    // keeps its first five digits. Without joining, the name itself may use all 25. A minus sign
    // is kept, and an empty name leaves just the number.
    const Case cases[] = {
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ1234", 1234567, true, "ABCDEFGHIJKLMNOPQRST12345"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ1234", 0, false, "ABCDEFGHIJKLMNOPQRSTUVWXY"},
        {"P", -12, true, "P-12"},
        {"", 7, true, "7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        ElementTag tag;
        tag.name.AssignAnsi(c.name);
        tag.number = c.number;
        tag.joinNumber = c.join;
        ASSERT_TRUE(tag.Write(TagKind::TerrainPoint, element));
        const std::vector<char> stored = StoredBlock(element);
        EXPECT_STREQ(&stored[27], c.stored);
    }
    ExpectNoLeaks();
}

TEST_F(ElementTagTest, ValuesAreStoredInShortestForm)
{
    const API_Element element = NewHotspot();
    // Values keep six significant digits, with an exponent for large ones: 2500000 has seven
    // digits before the point and becomes "2.5e+06".
    const std::pair<double, const char*> cases[] = {
        {1234.5678, "1234.57"}, {2500000.0, "2.5e+06"}, {0.0, "0"}, {-0.5, "-0.5"}};
    for (const auto& [value, text] : cases) {
        ElementTag tag;
        tag.value = value;
        ASSERT_TRUE(tag.Write(TagKind::TerrainPoint, element));
        // The pointer goes into a temporary vector, which lives until the end of this statement.
        // Keeping the pointer in a variable would leave it dangling.
        EXPECT_STREQ(&StoredBlock(element)[1], text);
        ElementTag read;
        ASSERT_TRUE(read.Read(TagKind::TerrainPoint, element));
        // Compared with the stored text rather than the value, since 1234.5678 comes back as
        // 1234.57.
        EXPECT_DOUBLE_EQ(read.value, TextToDouble(text));
    }
    ExpectNoLeaks();
}

TEST_F(ElementTagTest, MeshStampKeepsItsLastThreeDigits)
{
    const API_Element element = NewHotspot();
    const std::string guid = kMeshGuidText;
    struct Case {
        UInt64 stamp;
        std::string suffix;  // the bytes after the GUID text, zeros included
        std::string readBack;
    };
    // The last three digits stand right-aligned after the underscore, with zero bytes, not '0'
    // characters, in front: 7 gives an underscore, two zeros and '7'. Read as text, such a
    // reference ends at the underscore. The strings need an explicit length because of the zeros,
    // and "7" is a separate literal so that it does not become part of the octal escape before it.
    const Case cases[] = {
        {7,
         std::string("_\0\0"
                     "7",
                     4),
         guid + "_"},
        {42,
         std::string("_\0"
                     "42",
                     4),
         guid + "_"},
        {1234567, "_567", guid + "_567"},
        {0xFFFFFFFFULL, std::string("_\0-1", 4), guid + "_"},  // the low 32 bits read as -1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stamp);
        ElementTag tag;
        tag.meshGuid = GuidFromTQString(TQ_String(kMeshGuidText));
        tag.meshStamp = c.stamp;
        ASSERT_TRUE(tag.Write(TagKind::TerrainMesh, element));
        const std::vector<char> stored = StoredBlock(element);
        EXPECT_EQ(std::string(&stored[53], guid.size()), guid);
        // Compares all four bytes by count, since a comparison that stops at the first zero would
        // miss the digits behind it. The byte after them, 93, must be the terminator.
        EXPECT_EQ(std::string(&stored[53 + guid.size()], 4), c.suffix);
        EXPECT_EQ(stored[53 + guid.size() + 4], 0);
        ElementTag read;
        ASSERT_TRUE(read.Read(TagKind::TerrainMesh, element));
        EXPECT_EQ(Text(read.meshRef), c.readBack);
    }
    ExpectNoLeaks();
}

TEST_F(ElementTagTest, TrailingDigitsOfPointNames)
{
    const API_Element element = NewHotspot();
    struct Case {
        const char* stored;
        const char* name;
        Int32 number;
    };
    // All digits at the end go into the number, so "123" leaves an empty name. Leading zeros are
    // not kept: "P007" gives 7. Numbers too large stop at 2147483647, the largest Int32.
    const Case cases[] = {
        {"Station42", "Station", 42},
        {"123", "", 123},
        {"Point", "Point", 0},
        {"P007", "P", 7},
        {"P99999999999999999999999", "P", 2147483647},  // limited, not wrapped
        {"2147483647", "", 2147483647},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        StoreRaw(element, Block({{27, c.stored}}, '1'));
        ElementTag tag;
        ASSERT_TRUE(tag.ReadFields(TagKind::TerrainPoint, element, true));
        EXPECT_EQ(Text(tag.name), c.name);
        EXPECT_EQ(tag.number, c.number);
        // Parse keeps the name whole.
        ASSERT_TRUE(tag.Read(TagKind::TerrainPoint, element));
        EXPECT_EQ(Text(tag.name), c.stored);
        // The same tag held the split number a moment ago, so this also shows that Read resets
        // what an earlier read left behind.
        EXPECT_EQ(tag.number, 0);
    }
    ExpectNoLeaks();
}

TEST_F(ElementTagTest, CorruptBlocksAreRejectedAndLeaveTheTagCleared)
{
    const API_Element element = NewHotspot();
    struct Case {
        const char* what;
        Int32 kind;
        std::vector<char> bytes;
        Int32 version;
    };
    // Exactly as long as the value and name fields, which leaves no room for the terminator;
    // full50 does the same for a reference.
    const std::string full26(26, 'x');
    const std::string full50(50, 'x');
    // Three sorts of damage: a wrong size or version, a field without a terminator, and a number
    // that is not a complete finite decimal. "5." fails for lacking digits after the point, and
    // "1e999" because it exceeds the range of double.
    const Case cases[] = {
        {"short block", 9, Block({{353, "terrain"}}, '7', 749), 2},
        {"empty block", 2, {}, 2},
        {"wrong version", 9, Block({{353, "terrain"}}, '7'), 1},
        {"unterminated name", 1, Block({{27, full26}}, '1'), 2},
        {"unterminated value", 1, Block({{1, full26}}, '1'), 2},
        {"unterminated terrain reference", 9, Block({{353, full50}}, '7'), 2},
        {"unterminated mesh number", 4, Block({{693, std::string(20, '1')}}, '5'), 2},
        {"unterminated curb reference", 23, Block({{203, full50}}, 'R'), 2},
        {"value without digits", 1, Block({{1, "abc"}}, '1'), 2},
        {"value of a sign alone", 1, Block({{1, "-"}}, '1'), 2},
        {"infinite value", 1, Block({{1, "1e999"}}, '1'), 2},
        {"value without decimals", 1, Block({{1, "5."}}, '1'), 2},
        {"mesh number nan", 4, Block({{653, "nan"}}, '5'), 2},
        {"infinite mesh number", 4, Block({{673, "-1e999"}}, '5'), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StoreRaw(element, c.bytes, c.version);
        ElementTag tag;
        // Filled beforehand so that the comparison after the failed read proves the members were
        // cleared, not merely left untouched.
        FillAll(tag);
        EXPECT_FALSE(tag.Read(Kind(c.kind), element));
        EXPECT_EQ(TextsOf(tag), Expected({}));
        API_ElementUserData record{};
        ASSERT_EQ(HostGetElementUserData(&element.header, &record), NoError);
        // Is has to apply the same tests as Read, not just look at the character: most of these
        // blocks do carry the right one.
        EXPECT_FALSE(tag.Is(Kind(c.kind), record));
        BMKillHandle(&record.dataHdl);
        FillAll(tag);
        EXPECT_FALSE(tag.ReadFields(Kind(c.kind), element, false));
        EXPECT_EQ(TextsOf(tag), Expected({}));
        EXPECT_EQ(tag.number, 0);
    }
    ExpectNoLeaks();
}

// A point's height read alone answers as the whole read does, texts or not.
TEST_F(ElementTagTest, HeightAloneReadsAsTheWholeTag)
{
    const API_Element element = NewHotspot();
    struct Case {
        const char* what;
        std::vector<char> bytes;
        Int32 version;
    };
    const std::string full26(26, 'x');
    // ReadHeight wants only the value but must refuse whenever Read does, so damage elsewhere
    // counts too: the row with height "4" and an unterminated name has to fail. An empty value
    // text is no damage.
    const Case cases[] = {
        {"height alone", Block({{1, "152.25"}}, '1'), 2},
        {"empty height", Block({}, '1'), 2},
        {"with a name", Block({{1, "-3.5"}, {27, "P17"}}, '1'), 2},
        {"with a comment", Block({{1, "7"}, {603, "kerb"}}, '1'), 2},
        {"height without digits", Block({{1, "abc"}}, '1'), 2},
        {"infinite height", Block({{1, "1e999"}}, '1'), 2},
        {"unterminated height", Block({{1, full26}}, '1'), 2},
        {"unterminated name", Block({{1, "4"}, {27, full26}}, '1'), 2},
        {"another kind", Block({{1, "4"}}, '7'), 2},
        {"wrong version", Block({{1, "4"}}, '1'), 1},
        {"short block", Block({{1, "4"}}, '1', 749), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StoreRaw(element, c.bytes, c.version);
        ElementTag whole;
        const bool read = whole.Read(TagKind::TerrainPoint, element);
        ElementTag alone;
        // A start value that none of the rows stores; on failure it must still be there, because
        // ReadHeight may write its result only when it succeeds.
        double height = -1.0;
        EXPECT_EQ(alone.ReadHeight(element, &height), read);
        EXPECT_EQ(height, read ? whole.value : -1.0);
    }
    ExpectNoLeaks();
}

TEST_F(ElementTagTest, ElementsWithoutTagOrOutsideTheKindsAreNoTag)
{
    {
        const API_Element element = NewHotspot();
        ElementTag tag;
        EXPECT_FALSE(tag.Read(TagKind::Road, element));
        EXPECT_FALSE(tag.ReadFields(TagKind::Road, element, false));
        EXPECT_FALSE(tag.ReadLegacy(TagKind::Road, element));
        // Outside 1..24 ReadFields looks at nothing and answers a cleared tag.
        EXPECT_TRUE(tag.ReadFields(Kind(25), element, false));
        EXPECT_TRUE(tag.ReadFields(Kind(0), element, false));

        // A copy with the null GUID names no element in the host, so both directions have to
        // report failure.
        API_Element missing = element;
        missing.header.guid = APINULLGuid;
        EXPECT_FALSE(tag.Read(TagKind::Road, missing));
        EXPECT_FALSE(tag.Write(TagKind::Road, missing));
    }
    ExpectNoLeaks();
}

TEST_F(ElementTagTest, LegacyLayoutIsReadAndRewritten)
{
    {
        const API_Element element = NewHotspot();
        const std::string meshText = std::string(kMeshGuidText) + "_567";
        struct Case {
            Int32 kind;
            std::vector<char> bytes;
            bool accepted;
            Texts texts;
        };
        // In the old layout the value starts at 2 and the single text at 28, whichever member it
        // belongs to. Byte 1 is skipped, as the "x" in the first row shows. The block may be
        // short: one byte is enough for kind 2, but with 34 bytes "no end" fills 28 to 33 and has
        // no terminator. Kinds 16, 17 and 23 are refused.
        const Case cases[] = {
            {1, Block({{1, "x"}, {2, "12.5"}, {28, "Point7"}}, '1'), true, {{"name", "Point7"}}},
            {4, Block({{28, meshText}}, '5'), true, {{"meshRef", meshText}}},
            {5, Block({{28, "contour"}}, '4'), true, {{"contourSourceRef", "contour"}}},
            {8, Block({{28, "paint"}}, '6'), true, {{"paintSourceRef", "paint"}}},
            {6, Block({{28, "ignored"}}, 'C'), true, {}},
            {2, Block({}, '2', 1), true, {}},
            {16, Block({}, 'H'), false, {}},
            {23, Block({}, 'R'), false, {}},
            {17, Block({}, 0), false, {}},
            {5, Block({{28, "contour"}}, '5'), false, {}},     // another kind's character
            {4, Block({{28, "no end"}}, '5', 34), false, {}},  // text runs to the block's end
            {1, Block({{2, std::string(26, '1')}}, '1'), false, {}},
            {1, Block({{2, "abc"}, {28, "Point7"}}, '1'), false, {}},  // a damaged number
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.kind);
            StoreRaw(element, c.bytes, 1);
            ElementTag tag;
            EXPECT_EQ(tag.ReadLegacy(Kind(c.kind), element), c.accepted);
            EXPECT_EQ(TextsOf(tag), Expected(c.texts));
            if (c.kind == 1 && c.accepted) {
                EXPECT_DOUBLE_EQ(tag.value, 12.5);
            }
        }

        // The old point keeps the digits of its name when it is stored anew.
        StoreRaw(element, Block({{2, "12.5"}, {28, "Point7"}}, '1'), 1);
        ElementTag point;
        ASSERT_TRUE(point.ReadLegacy(TagKind::TerrainPoint, element));
        ASSERT_TRUE(point.Rewrite(TagKind::TerrainPoint, element));
        // Rewriting moves the value from 2 to 1 and the name from 28 to 27, and stores the block
        // as version 2 needs it.
        EXPECT_EQ(StoredBlock(element), Block({{1, "12.5"}, {27, "Point7"}}, '1'));

        StoreRaw(element, Block({{28, meshText}}, '5'), 1);
        ElementTag mesh;
        ASSERT_TRUE(mesh.ReadLegacy(TagKind::TerrainMesh, element));
        // The old text is carried over as it is. Building it from meshGuid and meshStamp, as Write
        // does, would lose the reference, since ReadLegacy filled only meshRef. The old layout has
        // no mesh numbers, so they become "0".
        ASSERT_TRUE(mesh.Rewrite(TagKind::TerrainMesh, element));
        EXPECT_EQ(StoredBlock(element),
                  Block({{53, meshText}, {653, "0"}, {673, "0"}, {693, "0"}}, '5'));

        // Other kinds are written in full.
        StoreRaw(element, Block({}, '7'), 1);
        ElementTag building;
        ASSERT_TRUE(building.ReadLegacy(TagKind::Building, element));
        // The old block gave no terrain reference, so it is set between reading and rewriting and
        // must show up at 353.
        building.terrainRef.AssignAnsi("terrain");
        ASSERT_TRUE(building.Rewrite(TagKind::Building, element));
        EXPECT_EQ(StoredBlock(element), Block({{353, "terrain"}}, '7'));
    }
    ExpectNoLeaks();
}

TEST_F(ElementTagTest, WriteGoesToTheFloorPlanWhileThe3DWindowIsCurrent)
{
    {
        // Created before the window changes, so the hotspot belongs to the floor plan and not to
        // the 3D database.
        const API_Element element = NewHotspot();
        API_WindowInfo window{};
        window.typeID = APIWind_3DModel;
        ASSERT_EQ(HostAutomate(APIDo_ChangeWindow, &window), NoError);

        ElementTag tag;
        tag.terrainRef.AssignAnsi("terrain");
        ASSERT_TRUE(tag.Write(TagKind::Building, element));
        // Write has to return to the database it found, or whatever the user does next would run
        // in the wrong one.
        EXPECT_EQ(host.Elements().CurrentDatabase(), APIWind_3DModel);
        EXPECT_TRUE(host.Log().Contains("HostDatabase CDAT 1: ok"));

        // Reading without the switch meets the 3D database and fails.
        ElementTag read;
        EXPECT_FALSE(read.ReadFields(TagKind::Building, element, false));
        ASSERT_TRUE(read.ReadFields(TagKind::Building, element, true));
        EXPECT_EQ(Text(read.terrainRef), "terrain");
        EXPECT_EQ(host.Elements().CurrentDatabase(), APIWind_3DModel);

        // A failed switch stores nothing.
        host.Failures().FailNthCall("HostDatabase CDAT", 1, APIERR_GENERAL);
        tag.terrainRef.AssignAnsi("other");
        EXPECT_FALSE(tag.Write(TagKind::Building, element));
        ASSERT_TRUE(read.ReadFields(TagKind::Building, element, true));
        EXPECT_EQ(Text(read.terrainRef), "terrain");
    }
    ExpectNoLeaks();
}

TEST_F(ElementTagTest, FailuresOfTheHostAreReported)
{
    {
        const API_Element element = NewHotspot();
        ElementTag tag;
        tag.terrainRef.AssignAnsi("terrain");

        // The failures are armed one at a time and each strikes once, so the next step starts from
        // a working host. A Write that fails must leave the element without user data.
        host.Mem().FailNthAllocation(1);
        EXPECT_FALSE(tag.Write(TagKind::Building, element));
        EXPECT_FALSE(host.Elements().HasUserData(element.header.guid));

        host.Failures().FailNthCall("HostSetElementUserData", 1, APIERR_GENERAL);
        EXPECT_FALSE(tag.Write(TagKind::Building, element));
        EXPECT_FALSE(host.Elements().HasUserData(element.header.guid));

        ASSERT_TRUE(tag.Write(TagKind::Building, element));
        // Rewrite clears the old data before storing. When the clearing fails it has to stop, and
        // the earlier tag must still be readable.
        host.Failures().FailNthCall("HostClearElementUserData", 1, APIERR_GENERAL);
        tag.terrainRef.AssignAnsi("other");
        EXPECT_FALSE(tag.Rewrite(TagKind::Building, element));
        ElementTag read;
        ASSERT_TRUE(read.Read(TagKind::Building, element));
        EXPECT_EQ(Text(read.terrainRef), "terrain");

        host.Failures().FailNthCall("HostGetElementUserData", 1, APIERR_GENERAL);
        EXPECT_FALSE(read.Read(TagKind::Building, element));
    }
    ExpectNoLeaks();
}

TEST_F(ElementTagTest, GuidTextsRoundTrip)
{
    {
        // The text shows time, mid and high as numbers, then the eight node bytes in order with a
        // dash after the second. Output is in upper case, while reading takes either case.
        API_Guid guid{};
        guid.time = 0x01234567;
        guid.mid = 0x89AB;
        guid.high = 0xCDEF;
        const unsigned char node[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
        std::memcpy(guid.node, node, 8);

        const TQ_String text = GuidToTQString(guid);
        EXPECT_EQ(Text(text), "01234567-89AB-CDEF-0123-456789ABCDEF");
        EXPECT_TRUE(GuidFromTQString(text) == guid);
        EXPECT_TRUE(GuidFromTQString(TQ_String("01234567-89ab-cdef-0123-456789abcdef")) == guid);
        EXPECT_EQ(Text(GuidToTQString(APINULLGuid)), "00000000-0000-0000-0000-000000000000");

        // Only the bare 36-character form is accepted. Some of these have that length and fail on
        // a misplaced dash, a letter beyond F or a leading space. The one with "_567" shows that a
        // mesh reference must be cut to its GUID part before it is converted.
        const char* const bad[] = {
            "",
            "{01234567-89AB-CDEF-0123-456789ABCDEF}",
            "01234567-89AB-CDEF-0123-456789ABCDE",
            "01234567-89AB-CDEF-0123-456789ABCDEF0",
            "01234567-89AB-CDEF-0123-456789ABCDEG",
            "0123456789AB-CDEF-0123-456789ABCDEF-",
            "01234567-89AB-CDEF-0123-456789ABCDEF_567",
            " 1234567-89AB-CDEF-0123-456789ABCDEF",
        };
        for (const char* text : bad) {
            // The null GUID is the answer for a text that cannot be read; there is no separate
            // error result.
            EXPECT_TRUE(IsNullGuid(GuidFromTQString(TQ_String(text)))) << text;
        }
        EXPECT_TRUE(IsNullGuid(GuidFromTQString(TQ_String())));
    }
    ExpectNoLeaks();
}

}  // namespace LV_TEST_UNIT
