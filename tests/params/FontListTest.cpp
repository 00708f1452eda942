/*
 * Registers fonts with a simulated host, has BuildFontList fill the global gFontList from them,
 * and reads that list back. The list holds whole font records, sorted without regard to case, with
 * one entry for names that differ only in case. Since gFontList is global, it keeps its entries
 * until the next build, so the tests build after they change the fonts or arm a failure. Failures
 * are armed by call name or allocation number just before the build that should meet them.
 */
#include "params/FontList.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "ElementDatabase.h"
#include "HostFixture.h"

namespace LV_TEST_UNIT {

namespace {

class FontListTest : public HostTest {
protected:
    void AddFonts(const std::vector<std::string>& names)
    {
        for (const std::string& name : names) host.Elements().AddFont(name, 0);
    }

    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        const TQ_List<API_FontType>& list = *gFontList;
        for (Int32 i = 0; i < list.Count(); ++i) names.push_back(list[i].head.name);
        return names;
    }

    // Names without case, for checks that do not depend on which of equal
    // names the sort keeps.
    std::vector<std::string> LowerNames() const
    {
        std::vector<std::string> names = Names();
        // The list order is kept as it is, so the checks still see how the build sorted. The cast
        // is needed because tolower is undefined for negative char values.
        for (std::string& name : names)
            for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
        return names;
    }
};

TEST_F(FontListTest, SortsByNameWithoutCaseAndKeepsEachNameOnce)
{
    // Eight fonts give five entries: three spellings of Arial and two of Times each shrink to one.
    AddFonts({"Verdana", "times", "arial", "Courier New", "Arial", "Times", "ARIAL", "Zapf"});
    ASSERT_TRUE(BuildFontList());
    EXPECT_EQ(LowerNames(),
              (std::vector<std::string>{"arial", "courier new", "times", "verdana", "zapf"}));
    // Entries are whole font records: the index goes with its name.
    const TQ_List<API_FontType>& list = *gFontList;
    for (Int32 i = 0; i < list.Count(); ++i) {
        EXPECT_EQ(list[i].head.typeID, API_FontAttrID);
        if (std::string(list[i].head.name) == "Verdana") {
            // Verdana was added first, so it keeps index 1 although it sorts fourth.
            EXPECT_EQ(list[i].head.index, 1);
        }
    }

    // A rebuild starts from an empty list.
    ASSERT_TRUE(BuildFontList());
    EXPECT_EQ(gFontList->Count(), 5);
}

TEST_F(FontListTest, TheSpecifiedExampleKeepsOneArialFirst)
{
    AddFonts({"arial", "Arial", "Times"});
    ASSERT_TRUE(BuildFontList());
    ASSERT_EQ(gFontList->Count(), 2);
    EXPECT_EQ(LowerNames(), (std::vector<std::string>{"arial", "times"}));
}

TEST_F(FontListTest, APositiveFlagsWordEndsTheScan)
{
    // Names count down as i goes up: i = 1 adds Font 10, i = 2 adds Font 9, and i = 3 adds Font 8
    // with the flag. The scan stops there and leaves Font 8 out as well. Font 10 sorts before Font
    // 9 because the names compare as text.
    for (int i = 1; i <= 10; ++i)
        host.Elements().AddFont("Font " + std::to_string(11 - i), 0, i == 3 ? 1 : 0);
    ASSERT_TRUE(BuildFontList());
    EXPECT_EQ(Names(), (std::vector<std::string>{"Font 10", "Font 9"}));
}

TEST_F(FontListTest, NoFontsAndFailedRequests)
{
    ASSERT_TRUE(BuildFontList());
    EXPECT_EQ(gFontList->Count(), 0);

    AddFonts({"B", "A", "C"});
    ASSERT_TRUE(BuildFontList());
    ASSERT_EQ(gFontList->Count(), 3);
    // A failed count empties the list.
    host.Failures().FailNthCall("HostGetAttributeCount", 1, APIERR_GENERAL);
    EXPECT_TRUE(BuildFontList());
    EXPECT_EQ(gFontList->Count(), 0);
    // A failed read skips that font only.
    host.Failures().FailNthCall("HostGetAttribute", 2, APIERR_GENERAL);
    // Fonts are read in the order they were added, so the second read is A.
    EXPECT_TRUE(BuildFontList());
    EXPECT_EQ(Names(), (std::vector<std::string>{"B", "C"}));
}

TEST_F(FontListTest, FailedAllocationsNeverBreakTheList)
{
    AddFonts({"d", "B", "a", "C", "b", "A"});
    for (int nth = 1; nth <= 40; ++nth) {
        SCOPED_TRACE(nth);
        host.Mem().FailNthAllocation(nth);
        EXPECT_TRUE(BuildFontList());
        // Switched off before the checks, and so that the last build below can expect all four
        // names.
        host.Mem().FailNthAllocation(0);
        // Whatever was lost, what is left names real fonts, and no two
        // neighbours share a name.
        const std::vector<std::string> names = LowerNames();
        for (size_t i = 0; i < names.size(); ++i) {
            EXPECT_TRUE(names[i] == "a" || names[i] == "b" || names[i] == "c" || names[i] == "d");
            if (i > 0) {
                EXPECT_NE(names[i], names[i - 1]);
            }
        }
    }
    ASSERT_TRUE(BuildFontList());
    EXPECT_EQ(LowerNames(), (std::vector<std::string>{"a", "b", "c", "d"}));
}

TEST_F(FontListTest, CompareFontNamesIgnoresCase)
{
    API_FontType a{}, b{};
    std::strcpy(a.head.name, "arial");
    std::strcpy(b.head.name, "Times");
    EXPECT_TRUE(CompareFontNames(a, b));
    EXPECT_FALSE(CompareFontNames(b, a));
    std::strcpy(b.head.name, "ARIAL");
    // Equal names give false both ways, as a sort needs from a strict less-than.
    EXPECT_FALSE(CompareFontNames(a, b));
    EXPECT_FALSE(CompareFontNames(b, a));
}

}  // namespace

}  // namespace LV_TEST_UNIT
