/*
 * Tests looking up a library part's index and its identifier by name, with or without the .gsm
 * extension. One part is registered but has no definition, to tell that case from an unknown name.
 * The host's call log shows which name was really searched.
 */
#include "import/gis/LibPartByName.h"

#include <algorithm>
#include <string>

#include "FileSystem.h"
#include "HostFixture.h"
#include "SimLibraries.h"

namespace LV_TEST_UNIT {

namespace {

class LibPartByNameTest : public HostTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(host.Files().PutFile("C:\\Lib\\GIS_SUBTYPE.gsm", "part"));
        ASSERT_TRUE(host.Files().PutFile("C:\\Lib\\a.b.gsm", "part"));
        host.Libs().SetLoaded({"C:\\Lib"});
        host.Libs().SetUniqueIds("GIS_SUBTYPE", "{11}-{22}", "");
        host.Libs().MarkMissing("Gone");
    }
    void TearDown() override { ExpectNoLeaks(); }
};

TEST_F(LibPartByNameTest, IndexAndIdentifierWithAndWithoutExtension)
{
    // Only a final .gsm is cut off: "a.b.gsm" is searched as "a.b", not as "a".
    const struct {
        const char* name;
        const char* searched;
        bool found;
    } cases[] = {
        {"GIS_SUBTYPE", "GIS_SUBTYPE", true},
        {"GIS_SUBTYPE.gsm", "GIS_SUBTYPE", true},
        {"a.b.gsm", "a.b", true},
        {"Gone.gsm", "Gone", false},  // the definition is missing
        {"None", "None", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.Log().Clear();
        // No lookup here should give 77, so a failed one must have written -1 itself.
        Int32 index = 77;
        EXPECT_EQ(FindLibPartIndexByName(TQ_String(c.name), 4, &index), c.found);
        const std::string prefix = "HostSearchLibPart " + std::string(c.searched) + " type 4";
        // The name alone could match through another call, so the log line must start with the
        // call, the name and the type.
        EXPECT_TRUE(
            std::any_of(host.Log().Lines().begin(), host.Log().Lines().end(),
                        [&](const std::string& line) { return line.rfind(prefix, 0) == 0; }));
        if (c.found)
            EXPECT_GE(index, 1);
        else
            EXPECT_EQ(index, -1);
    }

    TQ_String id("old");
    ASSERT_TRUE(FindLibPartUnIdByName(TQ_String("GIS_SUBTYPE.gsm"), 4, &id));
    EXPECT_EQ(id.ToUniString().ToUtf8(), "{11}-{22}");
    EXPECT_FALSE(FindLibPartUnIdByName(TQ_String("Gone"), 4, &id));
    // A failed lookup clears the identifier found before. It leaves an empty string rather than a
    // null one, so callers can still read it.
    EXPECT_EQ(id.Length(), 0u);
    EXPECT_FALSE(id.IsNull());
}

}  // namespace

}  // namespace LV_TEST_UNIT
